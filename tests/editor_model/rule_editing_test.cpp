// SPDX-License-Identifier: GPL-3.0-or-later
// The operations the rule browser and the builder perform on the rules: numbers and positions
// at the edges, empty rules and lists, and what a certainty that is no number leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "common/cp1251.h"
#include "common/error.h"
#include "editor/model/Model.h"
#include "editor/model/RuleEditing.h"

namespace brenmar {
namespace {

using namespace common::literals;
using testing::EditorTest;

// The tests build small rules with the helpers below, run one editing operation on them and
// compare what is left: item subjects, rule numbers and the current selection. Items differ by
// subject, so a list of subjects is enough to show which were kept and in what order. Several
// tests loop over a table of cases on the one state of the fixture and therefore call ThreeRules
// again for each case, since the operation before may have changed the lists. The operations count
// rules and items from 1, while the vectors that the checks read directly are indexed from 0.
Ref<TIf> Item(const std::string& subject, std::uint8_t certainty = 100) {
    auto item = std::make_shared<TIf>();
    item->Subject = subject;
    item->SetRelation("EQ");
    item->Certainty = certainty;
    return item;
}

Ref<TRule> Rule(std::uint8_t number, std::vector<std::string> conditions, std::vector<std::string> conclusions) {
    auto rule = std::make_shared<TRule>();
    rule->Number = number;
    for (const auto& s : conditions) rule->Conditions.push_back(Item(s));
    for (const auto& s : conclusions) rule->Conclusions.push_back(Item(s));
    return rule;
}

// Keeps the order of the list, so a comparison also fails when the right items stand in the wrong
// places.
std::vector<std::string> Subjects(const RefList<TIf>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i->Subject);
    return out;
}

// Number is a single byte; widened to int, a failed comparison prints it as a number and not as a
// character.
std::vector<int> Numbers(const RefList<TRule>& rules) {
    std::vector<int> out;
    for (const auto& r : rules) out.push_back(r->Number);
    return out;
}

const char* PartName(RulePart part) { return part == RulePart::Conditions ? "conditions" : "conclusions"; }

class RuleEditingTest : public EditorTest {
protected:
    // Rules 1, 2, 3: the first with conditions a, b, c and conclusion x; the others empty.
    void ThreeRules() {
        // Replaces the whole list but leaves CurrentRuleNumber, CurrentRule and CurrentCondition
        // alone, so a test that depends on them sets them itself.
        state.Rules = {Rule(1, {"a", "b", "c"}, {"x"}), Rule(2, {}, {}), Rule(3, {}, {})};
    }
};

TEST_F(RuleEditingTest, RuleAtNamesOnlyNumbersFromOneToTheCount) {
    ThreeRules();
    struct Case { int number; int found; };  // found: the rule's Number, 0 for none
    // With three rules, 3 is the last number that finds one and 4 is the first past the end; 0 and
    // -1 must give null and not reach before the list.
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 0}}) {
        const Ref<TRule> rule = RuleAt(state, c.number);
        EXPECT_EQ(rule ? rule->Number : 0, c.found) << "number " << c.number;
    }
    // On an empty list even 1, the lowest valid number, is past the end.
    state.Rules.clear();
    EXPECT_EQ(RuleAt(state, 1), nullptr);
}

TEST_F(RuleEditingTest, AddedRuleIsBlankLastAndCurrent) {
    for (std::size_t before : {0u, 3u}) {
        state.Rules.clear();
        if (before) ThreeRules();
        // Starts on the first rule so that the selection has to move: with three rules it goes
        // from 1 to 4. With none, the new rule is number 1 itself.
        state.CurrentRuleNumber = 1;
        const int number = AddRule(state);
        EXPECT_EQ(number, static_cast<int>(before) + 1);
        ASSERT_EQ(state.Rules.size(), before + 1);
        EXPECT_EQ(state.CurrentRuleNumber, number);
        // Compares pointers: CurrentRule must be the very object in the list, or later edits
        // through it would miss the stored rule.
        EXPECT_EQ(state.CurrentRule, state.Rules.back());
        EXPECT_EQ(state.Rules.back()->Number, number);
        EXPECT_TRUE(state.Rules.back()->Conditions.empty() && state.Rules.back()->Conclusions.empty());
    }
}

TEST_F(RuleEditingTest, RemovingTheCurrentRule) {
    struct Case { int current; bool removed; std::vector<int> left; int currentAfter; };
    // The number stays unless it would pass the new end: removing 2 of 3 leaves 2, which now falls
    // on the old third rule, while removing 3 leaves 2. The remaining rules keep their Number, and
    // a refused removal keeps even the invalid 4.
    for (const Case& c : {Case{1, true, {2, 3}, 1}, Case{2, true, {1, 3}, 2}, Case{3, true, {1, 2}, 2},
                          Case{0, false, {1, 2, 3}, 0}, Case{4, false, {1, 2, 3}, 4}}) {
        ThreeRules();
        state.CurrentRuleNumber = c.current;
        // Removal goes by CurrentRuleNumber; the CurrentRule pointer is expected to come through
        // unchanged in every case.
        const Ref<TRule> currentRule = state.CurrentRule;
        EXPECT_EQ(RemoveCurrentRule(state), c.removed) << "current " << c.current;
        EXPECT_EQ(Numbers(state.Rules), c.left) << "current " << c.current;
        EXPECT_EQ(state.CurrentRuleNumber, c.currentAfter) << "current " << c.current;
        EXPECT_EQ(state.CurrentRule, currentRule);
    }
    // The last remaining rule takes the number from 1 down to 0, and with no rule under 0 the
    // second removal is refused.
    state.Rules = {Rule(1, {}, {})};
    state.CurrentRuleNumber = 1;
    EXPECT_TRUE(RemoveCurrentRule(state));
    EXPECT_TRUE(state.Rules.empty());
    EXPECT_EQ(state.CurrentRuleNumber, 0);
    EXPECT_FALSE(RemoveCurrentRule(state));
}

TEST_F(RuleEditingTest, SelectingAnItemOfTheCurrentRule) {
    // selected: the subject of CurrentCondition afterwards ("" for the blank one it starts as).
    struct Case { int current; RulePart part; int position; bool result; bool ruleSet; const char* selected; };
    // There are two kinds of refusal. Position 4 of rule 1, or position 1 of the empty rule 2,
    // fails after CurrentRule has been set; position 0, or a rule number of 0 or 4, fails with
    // CurrentRule untouched.
    const Case cases[] = {
        {1, RulePart::Conditions, 1, true, true, "a"},    {1, RulePart::Conditions, 3, true, true, "c"},
        {1, RulePart::Conclusions, 1, true, true, "x"},   {1, RulePart::Conditions, 4, false, true, ""},
        {1, RulePart::Conclusions, 2, false, true, ""},   {2, RulePart::Conditions, 1, false, true, ""},
        {1, RulePart::Conditions, 0, false, false, ""},   {0, RulePart::Conditions, 1, false, false, ""},
        {4, RulePart::Conditions, 1, false, false, ""},
    };
    for (const Case& c : cases) {
        ThreeRules();
        // Fresh blanks for each case: a selection left by the case before could pass for a result
        // of this one, or hide that nothing was selected.
        state.CurrentRule = std::make_shared<TRule>();
        state.CurrentCondition = std::make_shared<TIf>();
        state.CurrentRuleNumber = c.current;
        const Ref<TRule> blankRule = state.CurrentRule;
        const auto where = ::testing::Message() << "rule " << c.current << ", " << PartName(c.part) << " " << c.position;
        EXPECT_EQ(SelectItem(state, c.part, c.position), c.result) << where;
        // An identity check again: either the rule in the list or the same blank object as before
        // the call.
        EXPECT_EQ(state.CurrentRule, c.ruleSet ? RuleAt(state, c.current) : blankRule) << where;
        EXPECT_EQ(state.CurrentCondition->Subject, c.selected) << where;
    }
}

// The conclusion is added between the two conditions, which shows that it neither joins them nor
// disturbs their order.
TEST_F(RuleEditingTest, ItemsAreAddedAtTheEndOfTheirPartOnly) {
    TRule rule;
    AddItem(rule, RulePart::Conditions, Item("a"));
    AddItem(rule, RulePart::Conclusions, Item("x"));
    AddItem(rule, RulePart::Conditions, Item("b"));
    EXPECT_EQ(Subjects(rule.Conditions), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Subjects(rule.Conclusions), (std::vector<std::string>{"x"}));
}

TEST_F(RuleEditingTest, RemovingAnItemByPosition) {
    struct Case { RulePart part; int position; bool removed; std::vector<std::string> conditions; std::vector<std::string> conclusions; };
    // The limit is that of the chosen part: position 2 is valid among the three conditions but
    // refused for the single conclusion. Both lists are listed for each case, so a removal from
    // the wrong part shows too.
    const Case cases[] = {
        {RulePart::Conditions, 1, true, {"b", "c"}, {"x"}},      {RulePart::Conditions, 2, true, {"a", "c"}, {"x"}},
        {RulePart::Conditions, 3, true, {"a", "b"}, {"x"}},      {RulePart::Conclusions, 1, true, {"a", "b", "c"}, {}},
        {RulePart::Conditions, 0, false, {"a", "b", "c"}, {"x"}}, {RulePart::Conditions, 4, false, {"a", "b", "c"}, {"x"}},
        {RulePart::Conclusions, 2, false, {"a", "b", "c"}, {"x"}},
    };
    for (const Case& c : cases) {
        // A new rule for each case, because a successful removal shortens the list that the next
        // positions are meant for.
        const Ref<TRule> rule = Rule(1, {"a", "b", "c"}, {"x"});
        const auto where = ::testing::Message() << PartName(c.part) << " " << c.position;
        EXPECT_EQ(RemoveItem(*rule, c.part, c.position), c.removed) << where;
        EXPECT_EQ(Subjects(rule->Conditions), c.conditions) << where;
        EXPECT_EQ(Subjects(rule->Conclusions), c.conclusions) << where;
    }
    TRule empty;
    EXPECT_FALSE(RemoveItem(empty, RulePart::Conditions, 1));
    EXPECT_FALSE(RemoveItem(empty, RulePart::Conclusions, 1));
}

TEST_F(RuleEditingTest, ItemSetFromTheBuildersTexts) {
    struct Case { const char* relation; const char* certainty; const char* stored; int expected; };
    // An empty certainty means 100, but "0" is a real zero. A relation of eight characters is cut
    // to seven, and a certainty over 255 wraps in its byte: 300 becomes 300 - 256 = 44.
    const Case cases[] = {
        {"EQ", "", "EQ", 100}, {"GT", "50", "GT", 50}, {"=", "0", "=", 0},
        {"12345678", "7", "1234567", 7}, {"in", "300", "in", 300 % 256},
    };
    for (const Case& c : cases) {
        TIf item;
        // 37 is none of the expected values, so a certainty that SetItem failed to write would be
        // noticed.
        item.Certainty = 37;
        // The texts go in the order subject, relation, value, certainty.
        SetItem(item, {"Цель"_cp, c.relation, "есть"_cp, c.certainty});
        const auto where = ::testing::Message() << c.relation << " " << c.certainty;
        EXPECT_EQ(item.Subject, "Цель"_cp) << where;
        EXPECT_EQ(item.Value, "есть"_cp) << where;
        EXPECT_EQ(item.Relation(), c.stored) << where;
        EXPECT_EQ(item.Certainty, c.expected) << where;
    }
}

TEST_F(RuleEditingTest, CertaintyThatIsNoNumberRaisesAfterTheOtherFieldsAreSet) {
    // A number followed by anything else is refused as a whole: "1x" is not read as 1, nor "5,5"
    // as 5.
    for (const char* certainty : {"abc", "5,5", "1x"}) {
        TIf item;
        item.Certainty = 37;
        EXPECT_THROW(SetItem(item, {"A.b", "GT", "3", certainty}), common::RunTimeError) << certainty;
        EXPECT_EQ(item.Subject, "A.b");
        EXPECT_EQ(item.Relation(), "GT");
        EXPECT_EQ(item.Value, "3");
        // The old 37 is gone although the call threw: the item is left with the new texts and a
        // certainty of 100, so a caller that catches the error holds a changed item.
        EXPECT_EQ(item.Certainty, 100);
    }
}

TEST_F(RuleEditingTest, BuiltItemGoesToTheCurrentRule) {
    struct Case { int current; RulePart part; bool newItem; bool applied; std::vector<std::string> conditions; std::vector<std::string> conclusions; };
    const Case cases[] = {
        // A new item is appended to its part of the current rule.
        {1, RulePart::Conditions, true, true, {"a", "b", "c", "new"}, {"x"}},
        {1, RulePart::Conclusions, true, true, {"a", "b", "c"}, {"x", "new"}},
        // An item built over the current one changes it where it stands, in either part.
        {1, RulePart::Conditions, false, true, {"a", "new", "c"}, {"x"}},
        {1, RulePart::Conclusions, false, true, {"a", "new", "c"}, {"x"}},
        // No rule under the number: nothing is built.
        {0, RulePart::Conditions, true, false, {"a", "b", "c"}, {"x"}},
        {4, RulePart::Conditions, true, false, {"a", "b", "c"}, {"x"}},
        {4, RulePart::Conditions, false, false, {"a", "b", "c"}, {"x"}},
    };
    for (const Case& c : cases) {
        ThreeRules();
        state.CurrentRuleNumber = c.current;
        // Points at the object "b" inside the list, not at a copy, so an edit in place shows up in
        // rule 1.
        state.CurrentCondition = state.Rules[0]->Conditions[1];
        const auto where = ::testing::Message() << "rule " << c.current << ", " << PartName(c.part) << (c.newItem ? ", new" : ", in place");
        // With newItem false the part has no effect: the case with Conclusions still changes the
        // second condition.
        EXPECT_EQ(ApplyBuiltItem(state, c.part, c.newItem, {"new", "GT", "5", "60"}), c.applied) << where;
        EXPECT_EQ(Subjects(state.Rules[0]->Conditions), c.conditions) << where;
        EXPECT_EQ(Subjects(state.Rules[0]->Conclusions), c.conclusions) << where;
        // A refused call built nothing, so there is no item with GT, 5 and 60 to look at.
        if (!c.applied) continue;
        const Ref<TIf> built = c.newItem ? Items(*state.Rules[0], c.part).back() : state.Rules[0]->Conditions[1];
        EXPECT_EQ(built->Relation(), "GT") << where;
        EXPECT_EQ(built->Value, "5") << where;
        EXPECT_EQ(built->Certainty, 60) << where;
    }
    // A rule that has no items yet takes the first.
    state.CurrentRuleNumber = 2;
    // An assertion that ends the test on failure, since the check of Conclusions[0] below would
    // otherwise read an element that is not there.
    ASSERT_TRUE(ApplyBuiltItem(state, RulePart::Conclusions, true, {"z", "=", "1", ""}));
    EXPECT_EQ(Subjects(state.Rules[1]->Conclusions), (std::vector<std::string>{"z"}));
    EXPECT_EQ(state.Rules[1]->Conclusions[0]->Certainty, 100);
}

TEST_F(RuleEditingTest, BuiltItemWithABadCertaintyIsNotAddedButAnEditKeepsItsFields) {
    ThreeRules();
    state.CurrentRuleNumber = 1;
    // The error comes before the new item reaches the rule, so the list keeps its three
    // conditions.
    EXPECT_THROW(ApplyBuiltItem(state, RulePart::Conditions, true, {"new", "GT", "5", "много"_cp}), common::RunTimeError);
    EXPECT_EQ(Subjects(state.Rules[0]->Conditions), (std::vector<std::string>{"a", "b", "c"}));
    // The third condition is edited where it stands. The same error now leaves its mark, because
    // the subject "new" is already in the rule's own item, and its certainty goes from 37 to 100.
    state.CurrentCondition = state.Rules[0]->Conditions[2];
    state.CurrentCondition->Certainty = 37;
    EXPECT_THROW(ApplyBuiltItem(state, RulePart::Conditions, false, {"new", "GT", "5", "много"_cp}), common::RunTimeError);
    EXPECT_EQ(Subjects(state.Rules[0]->Conditions), (std::vector<std::string>{"a", "b", "new"}));
    EXPECT_EQ(state.Rules[0]->Conditions[2]->Certainty, 100);
}

}  // namespace
}  // namespace brenmar
