// SPDX-License-Identifier: GPL-3.0-or-later
// The expression evaluator: left-to-right arithmetic over texts, groups, faults and errors.
#include "EngineFixture.h"

#include <cmath>

#include "common/numbers.h"

using namespace vornik;
using namespace vornik::testing;

namespace {

// Evaluates expressions directly through the engine, with no search running. The loaded frame П
// supplies the slots that names in an expression can refer to, and rule 1 supplies a value that
// must itself be derived with two more expressions.
class ExpressTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=П
  Parent:
  А(численный): ()
  Икс(численный): ()
  Б(численный): ()
  Флаг: (да; нет)
EndF
Rule 1
  >(П.Икс; #1+1) 0
Do
  =(П.Б; #3*3) 100
EndR
)");
        // A search would fill this stack; here it is set by hand so that a bare name such as "а"
        // in "#а+1" is found in frame "п".
        Context().FrameStack = {Cp("п"), Cp("цель")};
    }
    double Eval(const std::string& text) { return engine->Express.Evaluate(Cp(text)); }
};

TEST_F(ExpressTest, ArithmeticStrictlyLeftToRight) {
    struct Case {
        const char* text;
        double value;
    };
    // Operators have no precedence: "#2+3*4" is (2+3)*4 = 20, and only a group changes the order,
    // so "#2*(3+4)" is 14. An unclosed group as in "#(2+3" still gives 5. The last value shows a
    // quotient kept to 15 digits: 0.333333333333333*3.
    const std::vector<Case> cases = {
        {"#7", 7},          {"# 7", 7},           {"#10/4", 2.5},       {"#2+3*4", 20},  {"#2*3+4", 10},
        {"#2*(3+4)", 14},   {"#(2+3)*(4+1)", 25}, {"#-2+3", 5},         {"#(2+3)", 5},   {"#2 + 3", 5},
        {"#1,5*2", 3},      {"#8-2-1", 5},        {"#((2))", 2},        {"#(2+3", 5},    {"#2+(3*(4-1))", 11},
        {"#1/3*3", 0.999999999999999},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Eval(c.text), c.value) << c.text;
        // Tolerated spellings, the unclosed group among them, must not raise a message either.
        EXPECT_TRUE(ui.Boxes.empty()) << c.text;
    }
    // Rounding to four decimals hides the missing last digit; the text is padded on the left to
    // ten characters.
    EXPECT_EQ(common::FormatFixed(Eval("#1/3*3"), 10, 4, state->Locale), "    1,0000");
}

TEST_F(ExpressTest, StructuralFaultsAreReportedAndEvaluationGoesOn) {
    struct Case {
        const char* text;
        double value;
    };
    const std::vector<Case> cases = {
        {"#(2+)", 2},  // an operator directly before ")"
        {"#)3", 3},    // ")" with an empty stack
    };
    for (const auto& c : cases) {
        // Boxes accumulate, so each expression needs an empty log for the exact comparison below.
        ui = RecordingUI{};
        EXPECT_DOUBLE_EQ(Eval(c.text), c.value) << c.text;
        EXPECT_EQ(Boxes(), std::vector<std::string>{"message: Ошибка в выражении: " + std::string(c.text)}) << c.text;
    }
}

TEST_F(ExpressTest, OperandRightAfterAValueIsDroppedWithItsOperator) {
    // The value before is taken as the operator and dropped, the operand is not kept: nothing
    // is left on the stack.
    EXPECT_THROW(Eval("#(2)3"), common::RunTimeError);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"message: Ошибка в выражении: #(2)3"});
    ui = RecordingUI{};
    // Only the final 4 survives: what was computed before the stray 3 is lost with it, yet
    // evaluation continues and one message is shown.
    EXPECT_DOUBLE_EQ(Eval("#1+(2)3+4"), 4);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"message: Ошибка в выражении: #1+(2)3+4"});
}

TEST_F(ExpressTest, CharacterThatStartsNoTokenEndsTheEvaluation) {
    for (const char* text : {"#2+X", "#2+.5", "#2+,", "#2%3", "#2+3?"}) {
        ui = RecordingUI{};
        double v = 0;
        try {
            v = Eval(text);
        } catch (const common::RunTimeError&) {
            // NAN equals nothing, so a throw on "#2+3?" cannot pass the value check below.
            v = NAN;  // what was left did not form a number
        }
        EXPECT_EQ(Boxes(), std::vector<std::string>{"message: Ошибка в выражении: " + std::string(text)}) << text;
        // Here the sum is complete before the bad character, so 5 must remain; for the other texts
        // only the message is fixed.
        if (std::string(text) == "#2+3?") {
            EXPECT_DOUBLE_EQ(v, 5);
        }
    }
}

TEST_F(ExpressTest, RunTimeErrors) {
    state->FactBase.AddFact(Cp("п"), Cp("икс"), stSymbolic, Cp("высокий"), 100, true);
    for (const char* text : {"#", "#2*-3", "#1/0", "#икс*2", "#нет+1", "#1 2", "#(1-1)/(2-2)"}) {
        EXPECT_THROW(Eval(text), common::RunTimeError) << text;
    }
    struct Case { const char* text; const char* message; };
    // The overflow cases pass the largest double, about 1.8e308: the product would be 1e400, the
    // sum 2e308 and the quotient 1e309.
    const Case messages[] = {
        {"#4/0", "Деление на ноль"},
        {"#1e200*1e200", "Переполнение в выражении: #1e200*1e200"},
        {"#1e308+1e308", "Переполнение в выражении: #1e308+1e308"},
        {"#1e308/0,1", "Переполнение в выражении: #1e308/0,1"},
    };
    for (const auto& c : messages) {
        try {
            Eval(c.text);
            // Without this, an expression that returned a value would pass unnoticed.
            ADD_FAILURE() << "no error: " << c.text;
        } catch (const common::RunTimeError& e) {
            EXPECT_EQ(U(e.Message()), c.message);
        }
    }
}

TEST_F(ExpressTest, SlotReferencesAreDerivedAndLoseTheMarker) {
    state->FactBase.AddFact(Cp("п"), Cp("а"), stNumeric, "4", 100, true);
    EXPECT_DOUBLE_EQ(Eval("#а+1"), 5);
    EXPECT_DOUBLE_EQ(Eval("#п.а * 0,5"), 2);
    EXPECT_EQ(Trace().back(), "     найден факт п.а = (number)4, KD=100%");
}

TEST_F(ExpressTest, NestedEvaluationsKeepTheirOwnState) {
    // б is concluded by rule 1, whose condition evaluates "#1+1" and whose conclusion "#3*3",
    // while the outer "#б*2+1" is half read.
    state->FactBase.AddFact(Cp("п"), Cp("икс"), stNumeric, "5", 100, true);
    // Rule 1 holds because 5 > 1+1, so б becomes 3*3 = 9 and the outer text gives 9*2+1 = 19.
    // State shared between evaluations would lose the unread "*2+1".
    EXPECT_DOUBLE_EQ(Eval("#б*2+1"), 19);
    EXPECT_TRUE(ui.Boxes.empty());
}

}  // namespace
