// SPDX-License-Identifier: GPL-3.0-or-later
// Condition evaluation, driven one condition at a time.
#include "ConditionFixture.h"

using namespace vornik;
using namespace vornik::testing;

namespace {

// Checks how one condition is decided: whether it holds, which trace lines and boxes it writes,
// and what it does to the running certainty. Facts are stored or answers queued first, then Prove
// builds the condition and hands it to the engine. The threshold comes before the comparison: a
// fact whose certainty falls short fails without a result line, so a test that wants to see the
// comparison fail passes 0. Facts stay until a test clears them or loads a base again.
TEST_F(ConditionTest, RelationsOnFoundValues) {
    struct Case {
        std::string rel, subject, value;
        SlotType type;
        std::string fact;
        bool holds;
        std::string line;       // the trace line written
        std::string relAfter;   // the relation code afterwards: as written, never rewritten
    };
    const std::vector<Case> cases = {
        {"=", "пациент.цвет", "красный", stSymbolic, "Красный", true, "      доказано условие пациент.цвет = красный", "="},
        {"eq", "пациент.цвет", "синий", stSymbolic, "красный", false, "      не доказано условие пациент.цвет = синий", "eq"},
        {"ne", "пациент.имя", "иван", stSymbolic, "пётр", true, "      доказано условие пациент.имя <> иван", "ne"},
        {"<>", "пациент.имя", "иван", stSymbolic, "Иван", false, "      не доказано условие пациент.имя <> иван", "<>"},
        {"lt", "пациент.температура", "10", stNumeric, "8", true, "      доказано условие пациент.температура < 10", "lt"},
        {"gt", "пациент.температура", "10", stNumeric, "8", false, "      не доказано условие пациент.температура > 10", "gt"},
        {">", "пациент.температура", "37,5", stNumeric, "38", true, "      доказано условие пациент.температура > 37,5", ">"},
        // Both order relations are strict: an equal value holds neither.
        {"<", "пациент.температура", "10", stNumeric, "10", false, "      не доказано условие пациент.температура < 10", "<"},
        {">", "пациент.температура", "10", stNumeric, "10", false, "      не доказано условие пациент.температура > 10", ">"},
        // "<>" on a numeric slot compares numbers.
        {"<>", "пациент.температура", "38", stNumeric, "38,0", false, "      не доказано условие пациент.температура <> 38", "<>"},
        {"<>", "пациент.температура", "38", stNumeric, "39", true, "      доказано условие пациент.температура <> 38", "<>"},
        {"=", "пациент.температура", "38", stNumeric, "38", true, "      доказано условие пациент.температура = 38", "="},
        {"=", "пациент.цвет", "any", stSymbolic, "синий", true, "      доказано условие пациент.цвет = any", "="},
        {"<", "пациент.цвет", "any", stSymbolic, "синий", true, "      доказано условие пациент.цвет < any", "<"},
        {"??", "пациент.цвет", "красный", stSymbolic, "красный", false, "      не доказано условие пациент.цвет ?? красный", "??"},
    };
    for (const auto& c : cases) {
        // This drops the frame stack and the linguistic variable added by the fixture; the cases
        // do without them because each subject names its frame and none uses рост.
        Load(kPatient);
        std::string f, s;
        Frame_Slot(Cp(c.subject), f, s);
        Fact(U(f), U(s), c.type, c.fact);
        ui = RecordingUI{};
        EXPECT_EQ(Prove(c.rel, c.subject, c.value), c.holds) << c.rel << " " << c.value;
        EXPECT_EQ(LastTrace(), c.line);
        EXPECT_EQ(U(last_->Relation), c.relAfter);
    }
}

TEST_F(ConditionTest, OrderRelationsOnSymbolicSlotsAreRefused) {
    Fact("пациент", "цвет", stSymbolic, "синий");
    EXPECT_FALSE(Prove("<", "пациент.цвет", "10"));
    EXPECT_FALSE(Prove(">", "пациент.цвет", "10"));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"message: Ошибка: условие \"<\" не применимо к символьному слоту",
                                                 "message: Ошибка: условие \">\" не применимо к символьному слоту"}));
}

TEST_F(ConditionTest, NumbersThatDoNotConvertEndTheConsultation) {
    Fact("пациент", "температура", stNumeric, "высокая");
    EXPECT_THROW(Prove("<", "пациент.температура", "10"), common::RunTimeError);
    // The fact is readable this time, so the throw comes from the right-hand side, where a minus
    // directly after the multiplication sign is not accepted.
    Fact("пациент", "температура", stNumeric, "5");
    EXPECT_THROW(Prove("<", "пациент.температура", "#2*-3"), common::RunTimeError);
}

TEST_F(ConditionTest, CertaintyThresholdAndRunningCertainty) {
    Fact("пациент", "цвет", stSymbolic, "синий", 80);
    ui = RecordingUI{};
    EXPECT_FALSE(Prove("=", "пациент.цвет", "any"));
    EXPECT_TRUE(ui.Trace.size() == 1);  // only the "найден факт" line: the failure is silent
    EXPECT_EQ(U(ui.Trace[0]), "     найден факт пациент.цвет = синий, KD=80%");
    // Meeting the threshold exactly is enough: 80 against 80.
    EXPECT_TRUE(Prove("=", "пациент.цвет", "any", 80));
    EXPECT_EQ(running, 80);
    // The running certainty takes the fact's 80, not the threshold 50. Prove sets it back to 100
    // before each call, so the 80 is not left over from the call before.
    EXPECT_TRUE(Prove("=", "пациент.цвет", "синий", 50));
    EXPECT_EQ(running, 80);
}

TEST_F(ConditionTest, ShownFrameOfSubjectsWithoutFrame) {
    Fact("цель", "диагноз", stSymbolic, "грипп");
    // A goal slot without frame is never taken from facts: it is only derived by rules.
    EXPECT_FALSE(Prove("=", "диагноз", "грипп"));
    EXPECT_TRUE(ui.Trace.empty());  // nothing found: certainty 0 fails the threshold silently
    // At threshold 0 the comparison is reached and its failure traced. The line names Цель, the
    // frame that has диагноз; for прочее, which no frame has, the part before the dot is empty.
    EXPECT_FALSE(Prove("=", "диагноз", "грипп", 0));
    EXPECT_EQ(LastTrace(), "      не доказано условие Цель.диагноз = грипп");
    EXPECT_FALSE(Prove("=", "прочее", "x", 0));
    EXPECT_EQ(LastTrace(), "      не доказано условие .прочее = x");
}

// красный is a value of цвет and also a slot of Пациент, so that slot is settled before цвет is
// asked for. The answers must be queued in the same order.
TEST_F(ConditionTest, ValueNamingAnotherSlotIsDerivedFirst) {
    ui.AnswerChoice(0);  // красный = да
    ui.AnswerChoice(0);  // цвет = красный
    EXPECT_TRUE(Prove("=", "пациент.цвет", "красный"));
    ASSERT_EQ(ui.ValueQuestions.size(), 2u);
    EXPECT_EQ(U(ui.ValueQuestions[0].SlotName), "красный");
    EXPECT_EQ(U(ui.ValueQuestions[1].SlotName), "цвет");
}

TEST_F(ConditionTest, SlotReferenceGivesTheComparisonValue) {
    Fact("пациент", "температура", stNumeric, "38");
    Fact("ребенок", "температура", stNumeric, "36");
    EXPECT_TRUE(Prove(">", "пациент.температура", "ребенок.температура", 0));
    EXPECT_FALSE(Prove("<", "пациент.температура", "ребенок.температура", 0));
}

TEST_F(ConditionTest, ExpressionValues) {
    Fact("пациент", "температура", stNumeric, "14");
    // "=" compares with the text of the expression itself, "<" and ">" with its value.
    EXPECT_FALSE(Prove("=", "пациент.температура", "#7*2"));
    // Counted from the end because two more lines follow the value of the expression.
    EXPECT_EQ(U(ui.Trace[ui.Trace.size() - 3]), "      получено значение выражения    14,0000");
    // 2*(3+3) is 12, which 14 exceeds; 10/4 is 2.5, which 14 is not below.
    EXPECT_TRUE(Prove(">", "пациент.температура", "#2*(3+3)"));
    EXPECT_FALSE(Prove("<", "пациент.температура", "#10/4"));
}

TEST_F(ConditionTest, Membership) {
    struct Case {
        std::string subject, value;
        bool holds;
        std::string line, box;
    };
    // Membership is read from the Owner of the object's frame: животное for собака, растение for
    // кошка, while лиса has no frame at all. A dotted name on either side is refused with a box,
    // and the failure is still traced.
    const std::vector<Case> cases = {
        {"собака", "животное", true, "      доказано условие собака. in животное", ""},
        {"кошка", "животное", false, "      не доказано условие кошка. in животное", ""},
        {"лиса", "животное", false, "      не доказано условие лиса. in животное", ""},
        {"собака", "мир.животное", false, "      не доказано условие собака. in мир.животное",
         "message: Ошибка: неверное имя фрейма мир.животное"},
        {"<>.собака", "животное", false, "      не доказано условие <>.собака in животное",
         "message: Ошибка: неверное имя фрейма <>.собака"},
    };
    for (const auto& c : cases) {
        ui = RecordingUI{};
        EXPECT_EQ(Prove("in", c.subject, c.value), c.holds) << c.subject;
        EXPECT_EQ(LastTrace(), c.line);
        EXPECT_EQ(Boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    }
    // A fact frame of the object alone decides nothing: the knowledge base frames do.
    state->FactBase.AddFactFrame(Cp("собака"), "");
    EXPECT_TRUE(Prove("in", "собака", "животное"));
    state->ForgetCurrent();
    state->FactBase.Facts.Clear();
    // When both frames are facts, their owner decides and the knowledge base is not consulted.
    state->FactBase.AddFactFrame(Cp("собака"), "");
    state->FactBase.AddFactFrame(Cp("животное"), "");
    // Item 0 is собака, added first to the emptied list. Its owner now contradicts the knowledge
    // base, so the false result shows which side decided.
    state->FactBase.Facts.Items(0)->Owner = Cp("растение");
    EXPECT_FALSE(Prove("in", "собака", "животное"));
    state->FactBase.Facts.Items(0)->Owner = Cp("Животное");
    EXPECT_TRUE(Prove("in", "собака", "животное"));
}

// A grade is read at the nearest listed point, not interpolated. The points are 0, 10 and 20,
// where высокий has 0, 50 and 100: 14 is nearest to 10 and gives 50, while interpolation would
// give 70. -5 and 25 fall back to the end points. A fact that is itself another term is first
// turned into a typical value, the point of its largest grade.
TEST_F(ConditionTest, LinguisticGrade) {
    struct Case {
        std::string fact;
        SlotType type;
        std::string term;
        int running;  // the grade, as the rule's certainty
        int factCert = 100, threshold = 100;
    };
    const std::vector<Case> cases = {
        {"14", stNumeric, "высокий", 50},
        {"15", stNumeric, "высокий", 100},  // a tie goes to the upper point
        {"-5", stNumeric, "высокий", 0},    // a grade of 0 still proves
        {"25", stNumeric, "высокий", 100},
        {"4", stNumeric, "низкий", 100},
        {"5", stNumeric, "низкий", 50},
        {"высокий", stLingvar, "высокий", 100},  // the asked term itself
        {"низкий", stLingvar, "высокий", 0},     // another term: its typical value 0 graded
        {"высокий", stLingvar, "низкий", 0},     // typical value 20
        {"высокий", stLingvar, "высокий", 100, 80, 50},  // the term itself is certain, whatever the fact's
        {"средний", stLingvar, "высокий", 50},  // a tie of largest grades: the first point, 10, is typical
    };
    for (const auto& c : cases) {
        // Facts are cleared rather than the base reloaded, because Load would build a new state
        // without the variable рост added in SetUp.
        state->ForgetCurrent();
        state->FactBase.Facts.Clear();
        Fact("пациент", "рост", c.type, c.fact, c.factCert);
        EXPECT_TRUE(Prove("=", "пациент.рост", c.term, c.threshold)) << c.fact << " " << c.term;
        EXPECT_EQ(running, c.running) << c.fact << " " << c.term;
    }
    EXPECT_TRUE(ui.Boxes.empty());
}

// Without the variable the number 14 cannot be graded, so the condition fails with a box although
// the fact is certain.
TEST_F(ConditionTest, LinguisticSlotWithoutDescription) {
    state->KnowledgeBase.Lingvars.Clear();
    Fact("пациент", "рост", stNumeric, "14");
    EXPECT_FALSE(Prove("=", "пациент.рост", "высокий"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"message: Ошибка: нет описания лингвистической переменной  пациент.рост"});
}

// When the value names a template frame, the whole template is confirmed in one question. It lists
// the first value of each slot, empty for сыпь; the fact copy keeps both values of кашель and
// takes the entered 75 as its certainty. The condition holds at threshold 100 although 75 was
// entered.
TEST_F(ConditionTest, TemplateIsConfirmedWithTheCertaintyEntered) {
    Load(R"(Frame=Цель
  Parent:
  Болезнь: (x)
EndF
Frame(шаблон)=Грипп
  Parent:
  Жар: (да)
  Кашель: (сухой; влажный)
  Сыпь: ()
EndF
Frame=Пациент
  Parent:
  Болезнь: ()
EndF
)");
    Context().FrameStack = {Cp("цель")};
    ui.AllValuesAnswers.push_back({true, "75"});
    EXPECT_TRUE(Prove("=", "пациент.болезнь", "грипп"));
    ASSERT_EQ(ui.AllValuesQuestions.size(), 1u);
    EXPECT_EQ(U(ui.AllValuesQuestions[0].TemplateName), "грипп");
    EXPECT_EQ(U(ui.AllValuesQuestions[0].Lines), (std::vector<std::string>{"жар: да", "кашель: сухой", "сыпь: "}));
    EXPECT_FALSE(ui.AllValuesQuestions[0].LockList);
    int fi = -1;
    ASSERT_TRUE(state->FactBase.Facts.Find(Cp("грипп"), fi));
    const TFrame* copy = state->FactBase.Facts.Items(fi);
    EXPECT_EQ(copy->Kind, fkFact);
    ASSERT_EQ(copy->Slots.Count(), 3);
    EXPECT_EQ(copy->Slots.Items(1)->Certainty, 75);
    EXPECT_EQ(copy->Slots.Items(1)->Values.size(), 2u);
    // The file must also hold the patient's own fact: no slot of the copied template is called
    // болезнь.
    EXPECT_NE(FactFile().find("болезнь"), std::string::npos);

    struct Case {
        AllValuesAnswer answer;
        bool throws;
    };
    // 300 is no percentage and много is no number, so both end the consultation; an unconfirmed
    // answer merely fails the condition.
    for (const Case& c : std::vector<Case>{{{true, "300"}, true}, {{true, "много"}, true}, {{false, "75"}, false}}) {
        Load(R"(Frame=Цель
  Parent:
  Болезнь: (x)
EndF
Frame(шаблон)=Грипп
  Parent:
  Жар: (да)
EndF
)");
        // Queued after Load, which replaces the recorder and with it any waiting answers.
        ui.AllValuesAnswers.push_back(c.answer);
        if (c.throws) EXPECT_THROW(Prove("=", "болезнь", "грипп"), common::RunTimeError);
        else EXPECT_FALSE(Prove("=", "болезнь", "грипп"));
    }
}

}  // namespace
