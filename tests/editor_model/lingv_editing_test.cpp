// SPDX-License-Identifier: GPL-3.0-or-later
// The operations the linguistic variable windows perform: what becomes current, and nothing
// done without a current variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "editor/model/LingvEditing.h"
#include "editor/model/Model.h"

namespace brenmar {
namespace {

using testing::EditorTest;

// Checks AddLingv, AddTerm and StartTermsOver on an EditorState held in memory, with no file
// involved. The tests start from the fixture's two variables or from an empty list, run an
// operation, then compare the term lists with the state's current variable, current term and term
// number, which have to move together. TermNames reads the names out in list order, so one
// comparison covers order and count at once.
std::vector<std::string> TermNames(const TLingv& v) {
    std::vector<std::string> out;
    for (const auto& t : v.Terms) out.push_back(t->Name);
    return out;
}

class LingvEditingTest : public EditorTest {
protected:
    // A variable "t" with terms "low" and "high", the second current; a second variable "p".
    Ref<TLingv> TwoVariables() {
        auto v = std::make_shared<TLingv>();
        v->Name = "t";
        for (const char* name : {"low", "high"}) {
            auto term = std::make_shared<tvalue>();
            term->Name = name;
            term->Grades = {0, 50};
            v->Terms.push_back(term);
        }
        auto p = std::make_shared<TLingv>();
        p->Name = "p";
        state.Lingvars = {v, p};
        state.CurrentLingv = v;
        state.CurrentTerm = v->Terms[1];
        // The number counts from 1 while the vector index counts from 0, so Terms[1] goes with
        // number 2.
        state.CurrentTermNumber = 2;
        return v;
    }
};

TEST_F(LingvEditingTest, NewVariableIsLastWithOneBlankTermAllCurrent) {
    // Both starts must end alike: the new variable is appended, which gives 1 entry from an empty
    // list and 3 after the two of the fixture.
    for (bool empty : {true, false}) {
        state.Lingvars.clear();
        if (!empty) TwoVariables();
        const Ref<TLingv> v = AddLingv(state);
        EXPECT_EQ(state.Lingvars.back(), v);
        EXPECT_EQ(state.Lingvars.size(), empty ? 1u : 3u);
        EXPECT_TRUE(v->Name.empty() && v->Points.empty());
        ASSERT_EQ(v->Terms.size(), 1u);
        EXPECT_TRUE(v->Terms[0]->Name.empty() && v->Terms[0]->Grades.empty());
        EXPECT_EQ(state.CurrentLingv, v);
        EXPECT_EQ(state.CurrentTerm, v->Terms[0]);
        EXPECT_EQ(state.CurrentTermNumber, 1);
    }
}

TEST_F(LingvEditingTest, AddedTermIsLastOfTheCurrentVariableAndCurrent) {
    const Ref<TLingv> v = TwoVariables();
    const Ref<tvalue> t = AddTerm(state, "mid");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TermNames(*v), (std::vector<std::string>{"low", "high", "mid"}));
    EXPECT_TRUE(t->Grades.empty());
    EXPECT_EQ(state.CurrentTerm, t);
    EXPECT_EQ(state.CurrentTermNumber, 3);
    // The term goes to the current variable "t", not to the last one in the list, so "p" is still
    // without terms.
    EXPECT_TRUE(state.Lingvars[1]->Terms.empty());

    // A variable without terms takes its first.
    state.CurrentLingv = state.Lingvars[1];
    ASSERT_NE(AddTerm(state, "only"), nullptr);
    EXPECT_EQ(TermNames(*state.Lingvars[1]), (std::vector<std::string>{"only"}));
    EXPECT_EQ(state.CurrentTermNumber, 1);
}

TEST_F(LingvEditingTest, TermsStartedOverLeaveOneBlankTerm) {
    const Ref<TLingv> v = TwoVariables();
    const Ref<tvalue> t = StartTermsOver(state);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(v->Terms.size(), 1u);
    EXPECT_EQ(v->Terms[0], t);
    EXPECT_TRUE(t->Name.empty() && t->Grades.empty());
    EXPECT_EQ(state.CurrentTerm, t);
    EXPECT_EQ(state.CurrentTermNumber, 1);
    EXPECT_EQ(state.Lingvars.size(), 2u);
}

TEST_F(LingvEditingTest, WithoutACurrentVariableNothingChanges) {
    TwoVariables();
    // The variable alone is cleared. The current term stays on "high" with number 2, so the checks
    // below also show that a refused call leaves those two as they were.
    state.CurrentLingv.reset();
    const Ref<tvalue> term = state.CurrentTerm;
    EXPECT_EQ(AddTerm(state, "mid"), nullptr);
    EXPECT_EQ(StartTermsOver(state), nullptr);
    EXPECT_EQ(TermNames(*state.Lingvars[0]), (std::vector<std::string>{"low", "high"}));
    EXPECT_EQ(state.CurrentTerm, term);
    EXPECT_EQ(state.CurrentTermNumber, 2);
}

}  // namespace
}  // namespace brenmar
