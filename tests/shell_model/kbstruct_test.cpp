// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "shell/model/KBStruct.h"
#include "shell/model/SmallBlocks.h"

namespace vornik {
namespace {

using testing::C;

// The parent serves only as a label that tells frames of one name apart.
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
    // No search can return -7, so a later match proves that Find wrote the index.
    int index = -7;
    ASSERT_TRUE(list.Find(C("ПАЦИЕНТ"), index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list[index]->Parent, "second");
}

// Callers may keep an earlier index across a failed search, in an empty list as well.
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
    // The null entry stands behind the match, where a search for the last match has to pass it
    // without reading a name.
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
    // The later x has 40 and the earlier 90. A minimum of 30 is met by the later one, 50 only by
    // the earlier one. The limit is inclusive, so 90 still finds the earlier one, while 91 finds
    // nothing and leaves the index at -5.
    const Case cases[] = {{50, true, 0}, {30, true, 1}, {0, true, 1}, {90, true, 0}, {91, false, -5}};
    for (const Case& c : cases) {
        int index = -5;
        EXPECT_EQ(list.Find("X", index, c.min), c.found) << int(c.min);
        EXPECT_EQ(index, c.index) << int(c.min);
    }
}

// Unlike frame and slot names, rule names are case-sensitive.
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
    // Turning sorted mode on reorders the entries at once, so positions taken before this call no
    // longer hold.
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
    // The name z would belong at the end anyway, but Add does not check this and drops sorted mode
    // regardless.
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
    // The order becomes b, c, a. Extract then hands a over with its address unchanged and without
    // destroying it, and Delete destroys b, which leaves c.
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

// A rule made with its conditions and conclusions holds them in its own block; changing such
// a list moves its entries into a block of the list's own, and either kind is freed once.
TEST(ObjectList, EntriesKeptByValueSurviveEveryChange) {
    auto entry = [](const char* rel, const char* subject) {
        TIf c;
        c.Relation = rel;
        c.Subject = subject;
        c.Value = std::string(40, 'v');  // held outside the entry, so a lost or doubled one shows
        return c;
    };
    std::vector<TIf> conditions = {entry("eq", "a"), entry("gt", "b"), entry("lt", "c")};
    std::vector<TDo> conclusions(1);
    conclusions[0].Operation = "=";
    conclusions[0].Subject = "goal";
    auto rule = TRule::Make("7", conditions, conclusions);
    // Joins the subjects in list order, so one string shows the count, the order and the identity
    // of the entries.
    auto subjects = [&] {
        std::string out;
        for (const auto& c : rule->Conditions) out += c->Subject;
        return out;
    };
    EXPECT_EQ(rule->Name, "7");
    EXPECT_EQ(subjects(), "abc");
    EXPECT_EQ(rule->Conditions[1]->Relation, "gt");
    EXPECT_EQ(rule->Conditions[2]->Value, std::string(40, 'v'));
    ASSERT_EQ(rule->Conclusions.Count(), 1);
    EXPECT_EQ(rule->Conclusions[0]->Subject, "goal");

    std::uint64_t stamp = rule->Conditions.Stamp();
    // Compares with the stamp of the previous call and remembers the new one. Each call therefore
    // covers everything since the last: the second one below covers the move, the insertion, the
    // extraction and the deletion together.
    auto changed = [&] {
        const bool moved = rule->Conditions.Stamp() != stamp;
        stamp = rule->Conditions.Stamp();
        return moved;
    };
    rule->Conditions.Add(std::make_unique<TIf>(entry("in", "d")));
    EXPECT_TRUE(changed());
    EXPECT_EQ(subjects(), "abcd");
    rule->Conditions.MoveToEnd(0);
    EXPECT_EQ(subjects(), "bcda");
    rule->Conditions.Insert(1, std::make_unique<TIf>(entry("ne", "e")));
    EXPECT_EQ(subjects(), "becda");
    // From becda, position 2 is c, which leaves beda; deleting position 0 then gives eda. The
    // extracted entry must keep its long value after it has left the list's block.
    auto taken = rule->Conditions.Extract(2);
    EXPECT_EQ(taken->Subject, "c");
    EXPECT_EQ(taken->Value, std::string(40, 'v'));
    rule->Conditions.Delete(0);
    EXPECT_EQ(subjects(), "eda");
    // IndexOf compares addresses, and changes to the list can move its entries, so the pointer is
    // fetched anew here.
    EXPECT_EQ(rule->Conditions.IndexOf(rule->Conditions[2]), 2);
    EXPECT_EQ(rule->Conditions.IndexOf(taken.get()), -1);
    EXPECT_TRUE(changed());
    rule->Conditions.Clear();
    EXPECT_TRUE(changed());
    EXPECT_EQ(rule->Conditions.Count(), 0);
    rule->Conditions.Add(entry("eq", "f"));
    EXPECT_EQ(subjects(), "f");
    // The conclusions were never changed: they go with the rule's own block.
    rule.reset();

    // A rule made empty, and one made the usual way, are freed as well.
    std::vector<TIf> none;
    std::vector<TDo> noConclusions;
    // The rule is a temporary and is destroyed at the end of this statement, which tests freeing a
    // block without entries.
    EXPECT_EQ(TRule::Make("", none, noConclusions)->Conditions.Count(), 0);
    auto plain = std::make_unique<TRule>();
    plain->Conclusions.Add(std::make_unique<TDo>());
    EXPECT_EQ(plain->Conclusions[0]->Certainty, 100);
}

// Short texts live inside the holder and longer ones in a block of their own; every text keeps
// its bytes through copies, moves and being given a part of itself.
TEST(InlineText, KeepsEveryTextThroughCopiesMovesAndItsOwnParts) {
    const std::string texts[] = {"", "a", std::string(15, 'x'), std::string(16, 'y'), std::string(300, 'z'),
                                 std::string("a\0b", 3), C("слот") + std::string(14, '1')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        TInlineText t(text);
        EXPECT_EQ(t, text);
        EXPECT_EQ(t.size(), text.size());
        EXPECT_EQ(t.empty(), text.empty());
        TInlineText copy = t;
        TInlineText moved = std::move(copy);
        EXPECT_EQ(moved, text);
        EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from text is empty
        for (const std::string& other : texts) {
            TInlineText assigned(other);
            assigned = t;
            EXPECT_EQ(assigned, text);
            assigned = std::move(moved);
            EXPECT_EQ(assigned, text);
            moved = assigned;
        }
        if (!text.empty()) {
            t = t.view().substr(1);  // the part read from the text it replaces
            EXPECT_EQ(t, text.substr(1));
        }
        EXPECT_EQ("<" + TInlineText(text) + ">", "<" + text + ">");
    }
}

#ifndef VORNIK_SMALL_BLOCKS_FROM_HEAP
// A block given back is taken again for its own size only; a rule goes back whole, with the
// room of the entries it was made with, even after they moved into a block of their own.
TEST(SmallBlocks, ABlockGoesBackToItsOwnSize) {
    void* a = TakeSmallBlock(48);
    GiveSmallBlock(a, 48);
    void* other = TakeSmallBlock(56);
    EXPECT_NE(other, a);
    void* again = TakeSmallBlock(44);  // rounded to the same size
    EXPECT_EQ(again, a);
    GiveSmallBlock(other, 56);
    GiveSmallBlock(again, 44);

    std::vector<TIf> conditions(2);
    std::vector<TDo> conclusions(1);
    auto rule = TRule::Make("1", conditions, conclusions);
    const void* at = rule.get();
    rule->Conditions.Add(TIf{});
    rule.reset();
    const std::size_t size = sizeof(TRule) + 2 * sizeof(TIf) + sizeof(TDo);
    void* taken = TakeSmallBlock(size);
    EXPECT_EQ(taken, at);
    GiveSmallBlock(taken, size);
}
#endif

// A relation code is cut to 7 characters on every assignment and keeps every byte it holds.
TEST(TIf, RelationHoldsAtMostSevenCharacters) {
    // These are std::string and not const char* because one case has a zero byte inside, where a C
    // string would end after the a.
    struct Case { std::string given, kept; };
    const Case cases[] = {{"", ""}, {"eq", "eq"}, {"1234567", "1234567"}, {"12345678", "1234567"},
                          {std::string("a\0b", 3), std::string("a\0b", 3)}, {C("сравнить"), C("сравнит")}};
    for (const Case& c : cases) {
        TIf condition;
        // A longer text is assigned first, so that leftovers of it would show behind a shorter one
        // such as "eq" or the empty string.
        condition.Relation = "previous";
        condition.Relation = c.given;
        const std::string kept = condition.Relation;
        EXPECT_EQ(kept, c.kept) << c.given;
        EXPECT_EQ(condition.Relation, c.kept) << c.given;
        EXPECT_EQ(std::string_view(condition.Relation).size(), c.kept.size()) << c.given;
        EXPECT_EQ("<" + condition.Relation + ">", "<" + c.kept + ">") << c.given;
    }
}

// A slot's values behave as the vector they stand for, whatever the steps that made them.
TEST(SlotValues, EveryChangeLeavesWhatAVectorWouldHold) {
    const std::string longText(40, 'x');  // beyond a string's own room: its text is moved, not copied
    struct Case {
        const char* what;
        std::function<void(TValues&, std::vector<std::string>&)> change;
    };
    const Case cases[] = {
        {"nothing", [](TValues&, std::vector<std::string>&) {}},
        {"one value", [&](TValues& v, std::vector<std::string>& w) { v.push_back(longText), w.push_back(longText); }},
        {"growing past the room, own value added again",
         [&](TValues& v, std::vector<std::string>& w) {
             for (int i = 0; i < 9; ++i) {
                 v.push_back(longText + std::to_string(i));
                 w.push_back(longText + std::to_string(i));
             }
             v.push_back(v.front());
             w.push_back(w.front());
         }},
        {"reserved, then assigned",
         [&](TValues& v, std::vector<std::string>& w) {
             v.reserve(5);
             v.push_back("a");
             v.assign(3, longText);
             w.assign(3, longText);
         }},
        {"from a list, one changed in place",
         [](TValues& v, std::vector<std::string>& w) {
             v = {"a", "b", "c"};
             w = {"a", "b", "c"};
             v[1] = "z";
             w[1] = "z";
             v.at(2) += "!";
             w.at(2) += "!";
         }},
        {"emptied", [&](TValues& v, std::vector<std::string>& w) { v = {"a"}, v.clear(), w.clear(); }},
        {"copied and moved",
         [&](TValues& v, std::vector<std::string>& w) {
             TValues other{"p", longText};
             v = other;
             TValues moved(std::move(other));
             v.push_back(moved.back());
             w = {"p", longText, longText};
         }},
    };
    for (const Case& c : cases) {
        TValues v;
        std::vector<std::string> w;
        c.change(v, w);
        EXPECT_EQ(v, w) << c.what;
        EXPECT_EQ(v.size(), w.size()) << c.what;
        EXPECT_EQ(v.empty(), w.empty()) << c.what;
        EXPECT_EQ(std::vector<std::string>(v), w) << c.what;
        EXPECT_EQ(std::vector<std::string>(v.begin(), v.end()), w) << c.what;
        const TValues copy = v;
        EXPECT_EQ(copy, v) << c.what;
        EXPECT_THROW(v.at(w.size()), std::out_of_range) << c.what;
    }
    EXPECT_FALSE((TValues{"a"} == TValues{"a", "b"}));
    EXPECT_FALSE((TValues{"a"} == std::vector<std::string>{"b"}));
}

// New bindings go to the front and older ones of the same name stay, hidden: the list ends as b,
// A, a, and a search for a meets A with 2 first. An absent name gives the empty string, just as a
// binding with an empty value would.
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
    // The result is trimmed of blanks. An empty or absent opener means the start of the text, and
    // an absent closer means its end, which is why "\r" works as "up to the end of the line". For
    // "E" and "Rule 12" the opener matches the e, leaving " 12", which is trimmed to "12".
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
