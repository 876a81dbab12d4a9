// SPDX-License-Identifier: GPL-3.0-or-later
// The value menu, the relation width and the program-wide state of the editor.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "common/cp1251.h"
#include "editor/model/Model.h"
#include "editor/model/Reader.h"

namespace brenmar {
namespace {

using namespace common::literals;
using testing::EditorTest;

// Exercises a slot's value menu, the length limit of a rule item's relation, and what an
// EditorState holds when new and after a second load. InsertValue and DeleteValue work on
// positions counted from 1, with ValueCount telling how many are in use. A refused insertion
// returns false, and a full menu also reports through the UI. Menu copies just the positions up to
// ValueCount, so a comparison says nothing about what lies beyond them.
std::vector<std::string> Menu(const TSlot& slot) {
    std::vector<std::string> out;
    for (int i = 1; i <= slot.ValueCount; ++i) out.push_back(slot.Values(i));
    return out;
}

class ValueMenuTest : public EditorTest {
protected:
    TSlot slot;
    void Fill(std::initializer_list<const char*> texts) {
        // ValueCount + 1 is the one position that appends. A failing ASSERT leaves this helper but
        // not the test that called it, so later checks still run on a half-filled menu.
        for (const char* t : texts) ASSERT_TRUE(InsertValue(ui, slot, slot.ValueCount + 1, t));
    }
};

TEST_F(ValueMenuTest, AppendsAtTheEnd) {
    Fill({"a", "b"});
    EXPECT_TRUE(InsertValue(ui, slot, 3, "c"));
    EXPECT_EQ(Menu(slot), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(ui.Boxes.empty());
}

TEST_F(ValueMenuTest, InsertingInsideMovesLaterEntriesUp) {
    struct Case { int position; std::vector<std::string> expected; };
    for (const Case& c : {Case{1, {"x", "a", "b", "c"}}, Case{2, {"a", "x", "b", "c"}}, Case{3, {"a", "b", "x", "c"}}}) {
        slot = TSlot{};
        Fill({"a", "b", "c"});
        EXPECT_TRUE(InsertValue(ui, slot, c.position, "x"));
        EXPECT_EQ(Menu(slot), c.expected) << "position " << c.position;
        EXPECT_EQ(slot.ValueCount, 4);
    }
}

TEST_F(ValueMenuTest, FullMenuRefusesTheFiftyFirstWithAMessage) {
    for (int i = 1; i <= 50; ++i) ASSERT_TRUE(InsertValue(ui, slot, i, "v" + std::to_string(i)));
    const auto before = Menu(slot);
    EXPECT_FALSE(InsertValue(ui, slot, 51, "extra"));
    // Position 1 is valid in itself, so this refusal comes from the full menu alone. Both calls
    // report, which makes two equal messages.
    EXPECT_FALSE(InsertValue(ui, slot, 1, "extra"));
    EXPECT_EQ(Menu(slot), before);
    EXPECT_EQ(slot.ValueCount, 50);
    EXPECT_EQ(ui.Boxes, (std::vector<std::string>{"message: " + "Слишком много значений у слота"_cp,
                                                 "message: " + "Слишком много значений у слота"_cp}));
}

TEST_F(ValueMenuTest, PositionOutsideTheMenuChangesNothing) {
    // With two entries, insertion accepts 1 to 3, as 3 appends, while deletion accepts 1 and 2.
    // The calls below use the nearest positions outside those ranges.
    Fill({"a", "b"});
    EXPECT_FALSE(InsertValue(ui, slot, 0, "x"));
    EXPECT_FALSE(InsertValue(ui, slot, 4, "x"));
    DeleteValue(slot, 0);
    DeleteValue(slot, 3);
    EXPECT_EQ(Menu(slot), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ValueMenuTest, DeletingMovesLaterEntriesDown) {
    struct Case { int position; std::vector<std::string> expected; };
    for (const Case& c : {Case{1, {"b", "c"}}, Case{2, {"a", "c"}}, Case{3, {"a", "b"}}}) {
        slot = TSlot{};
        Fill({"a", "b", "c"});
        DeleteValue(slot, c.position);
        EXPECT_EQ(Menu(slot), c.expected) << "position " << c.position;
        EXPECT_EQ(slot.ValueCount, 2);
    }
}

TEST_F(ValueMenuTest, DeletedEntryDoesNotComeBackWhenTheMenuGrowsAgain) {
    Fill({"a", "b", "c"});
    DeleteValue(slot, 3);
    ASSERT_TRUE(InsertValue(ui, slot, 3, "d"));
    EXPECT_EQ(Menu(slot), (std::vector<std::string>{"a", "b", "d"}));
}

TEST(TIfTest, RelationKeepsItsFirstSevenCharacters) {
    struct Case { const char* text; const char* stored; };
    // The cut is silent: eight characters go in and seven come back, while seven fit whole.
    for (const Case& c : {Case{"EQ", "EQ"}, Case{"1234567", "1234567"}, Case{"12345678", "1234567"}, Case{"", ""}}) {
        TIf item;
        item.SetRelation(c.text);
        EXPECT_EQ(item.Relation(), c.stored);
    }
}

TEST_F(EditorTest, FreshStateHasBlankCurrentObjectsOutsideEveryList) {
    // The current frame, rule and condition exist from the start, so code may use them without a
    // null check. The current slot and variable start as null and do need one.
    ASSERT_NE(state.CurrentFrame, nullptr);
    ASSERT_NE(state.CurrentRule, nullptr);
    ASSERT_NE(state.CurrentCondition, nullptr);
    EXPECT_EQ(state.CurrentSlot, nullptr);
    EXPECT_EQ(state.CurrentLingv, nullptr);
    EXPECT_EQ(state.CurrentFrame->Kind, fkClass);
    EXPECT_TRUE(state.CurrentFrame->Slots.empty());
    EXPECT_EQ(state.CurrentCondition->Certainty, 100);
    EXPECT_TRUE(state.Frames.empty() && state.Sources.empty() && state.Rules.empty() && state.Lingvars.empty());
    EXPECT_EQ(state.CurrentRuleNumber, 1);
    EXPECT_EQ(state.CurrentTermNumber, 0);
    EXPECT_FALSE(state.Modified || state.TextEdited || state.SaveAnswer || state.HasLingvarSlots);
}

TEST_F(EditorTest, CurrentObjectsStayUsableAfterTheModelIsEmptied) {
    LoadBase(state, {"Frame=A", "  Slot: (x; y)", "EndF", "Rule 1", "EQ(A.Slot; x)", "Do", "=(B; c) 50", "EndR"});
    ASSERT_NE(state.CurrentSlot, nullptr);
    // A raw pointer, so that the test itself does not keep the slot alive. Once Frames is emptied,
    // the slot lives on through what the state's current objects still hold.
    auto* slotBefore = state.CurrentSlot.get();
    LoadBase(state, {"TITLE=other"});
    EXPECT_TRUE(state.Frames.empty());
    // Not reset by a reading: they still lead to the objects of the previous one.
    EXPECT_EQ(state.CurrentSlot.get(), slotBefore);
    EXPECT_EQ(state.CurrentSlot->Name, "Slot");
    EXPECT_EQ(state.CurrentSlot->Values(2), "y");
    EXPECT_EQ(state.CurrentFrame->Name, "A");
    ASSERT_EQ(state.CurrentRule->Conclusions.size(), 1u);
    EXPECT_EQ(state.CurrentRule->Conclusions[0]->Certainty, 50);
}

}  // namespace
}  // namespace brenmar
