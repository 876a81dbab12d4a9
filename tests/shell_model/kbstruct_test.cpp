#include <gtest/gtest.h>

#include "TestSupport.h"
#include "shell/model/KBStruct.h"

namespace vornik {
namespace {

using testing::C;

std::unique_ptr<TFrame> Frame(const std::string& name, const std::string& parent = {}) {
    auto f = std::make_unique<TFrame>();
    f->Name = name;
    f->Parent = parent;
    return f;
}

std::unique_ptr<TSlot> Slot(const std::string& name, std::uint8_t certainty) {
    auto s = std::make_unique<TSlot>();
    s->Name = name;
    s->Certainty = certainty;
    return s;
}

TEST(FrameList, FindReturnsTheLastMatchIgnoringCase) {
    TFrameList list;
    list.Add(Frame(C("пациент"), "first"));
    list.Add(Frame("other"));
    list.Add(Frame(C("Пациент"), "second"));
    int index = -7;
    ASSERT_TRUE(list.Find(C("ПАЦИЕНТ"), index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list[index]->Parent, "second");
}

TEST(FrameList, FindOfAnAbsentNameLeavesTheIndexAlone) {
    TFrameList list;
    list.Add(Frame("a"));
    int index = 42;
    EXPECT_FALSE(list.Find("b", index));
    EXPECT_EQ(index, 42);
    TFrameList empty;
    EXPECT_FALSE(empty.Find("a", index));
    EXPECT_EQ(index, 42);
}

TEST(FrameList, FindSkipsEmptyEntries) {
    TFrameList list;
    list.Add(Frame("a"));
    list.Add(nullptr);
    int index = -1;
    ASSERT_TRUE(list.Find("A", index));
    EXPECT_EQ(index, 0);
}

TEST(SlotList, MinimumCertaintyDecidesWhichDuplicateIsFound) {
    TSlotList list;
    list.Add(Slot("x", 90));
    list.Add(Slot("x", 40));
    struct Case { std::uint8_t min; bool found; int index; };
    const Case cases[] = {{50, true, 0}, {30, true, 1}, {0, true, 1}, {90, true, 0}, {91, false, -5}};
    for (const Case& c : cases) {
        int index = -5;
        EXPECT_EQ(list.Find("X", index, c.min), c.found) << int(c.min);
        EXPECT_EQ(index, c.index) << int(c.min);
    }
}

TEST(RuleList, RuleNamesCompareExactly) {
    TRuleList list;
    auto r = std::make_unique<TRule>();
    r->Name = "a5";
    list.Add(std::move(r));
    int index = -1;
    EXPECT_FALSE(list.Find("A5", index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(list.Find("a5", index));
    EXPECT_EQ(index, 0);
}

TEST(ObjectList, SortOrdersByKeyAndSortedFindUsesBinarySearch) {
    TRuleList list;
    for (const char* n : {"d", "b", "e", "a", "c", "b"}) {
        auto r = std::make_unique<TRule>();
        r->Name = n;
        list.Add(std::move(r));
    }
    list.SetSorted(true);
    ASSERT_TRUE(list.Sorted());
    std::string order;
    for (const auto& r : list) order += r->Name;
    EXPECT_EQ(order, "abbcde");
    int index = -1;
    EXPECT_TRUE(list.Find("d", index));
    EXPECT_EQ(list[index]->Name, "d");
    EXPECT_FALSE(list.Find("bb", index));  // the index then holds the last probe
    EXPECT_GE(index, 0);
    auto r = std::make_unique<TRule>();
    r->Name = "z";
    list.Add(std::move(r));
    EXPECT_FALSE(list.Sorted());  // adding leaves sorted mode
}

TEST(ObjectList, OwnsAndHandsOutEntries) {
    TFrameList list;
    TFrame* a = list.Add(Frame("a"));
    list.Add(Frame("b"));
    list.Add(Frame("c"));
    list.MoveToEnd(0);
    EXPECT_EQ(list.IndexOf(a), 2);
    auto taken = list.Extract(2);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(list.IndexOf(a), -1);
    list.Delete(0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->Name, "c");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(KBase, NewestBindingOfANameWins) {
    TKBase kb;
    kb.AddBinding("a", "1");
    kb.AddBinding("A", "2");
    kb.AddBinding("b", "3");
    EXPECT_EQ(kb.FindBinding("a"), "2");
    EXPECT_EQ(kb.FindBinding("B"), "3");
    EXPECT_EQ(kb.FindBinding("c"), "");
    ASSERT_EQ(kb.Bindings.size(), 3u);
    EXPECT_EQ(kb.Bindings.front().Name, "b");
    EXPECT_EQ(kb.Bindings.back().Value, "1");
}

TEST(TextBetween, Cases) {
    struct Case { std::string open, close, text, expected; };
    const Case cases[] = {
        {"(", ")", "Frame(instance)=x", "instance"},
        {"", "(", "  name (a)", "name"},
        {":", "\r", "parent: x", "x"},
        {"[", "]", "abc", "abc"},
        {"(", ")", "a)b(c", ""},
        {"=", "\r", C("TITLE= Диагностика "), C("Диагностика")},
        {"E", "\r", "Rule 12", "12"},
        {"e", "\r", "RULE A5", "A5"},           // the opener is found ignoring case
        {C("Ц"), C("Ь"), C("xцельy"), C("ел")},  // Cyrillic too
        {"(", ";", "eq(x;y)", "x"},
        {"(", ";", "eq;x(y)", ""},              // closer before opener
        {"(", ")", "f(x", "x"},                 // no closer: to the end
        {"[", "]", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextBetween(c.open, c.close, c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace vornik
