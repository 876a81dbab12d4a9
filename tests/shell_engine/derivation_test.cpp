// SPDX-License-Identifier: GPL-3.0-or-later
// Slot value derivation: facts, defaults, questions, inheritance, outer frames, rules and
// databases, driven one slot at a time.
#include "ConditionFixture.h"

using namespace vornik;
using namespace vornik::testing;

namespace {

class DerivationTest : public ConditionTest {
protected:
    std::string Derive(const std::string& frame, const std::string& slot, std::uint8_t& cert) {
        TSlot* obj = nullptr;
        return U(engine->DeriveSlotValue(Cp(frame), Cp(slot), "", cert, obj));
    }
};

TEST_F(DerivationTest, AskedAnswerBecomesAFactFoundNextTime) {
    ui.AnswerChoice(1);
    std::uint8_t cert = 0;
    EXPECT_EQ(Derive("пациент", "цвет", cert), "синий");
    EXPECT_EQ(cert, 100);
    EXPECT_TRUE(ui.Trace.empty());
    EXPECT_EQ(Derive("пациент", "цвет", cert), "синий");
    EXPECT_EQ(Trace(), std::vector<std::string>{"     найден факт пациент.цвет = синий, KD=100%"});
    EXPECT_EQ(ui.ValueQuestions.size(), 1u);
}

TEST_F(DerivationTest, SingleValuesDefaultsAndForgetfulSlots) {
    struct Case {
        std::string slot;
        int slotCert;
        std::string value;
        int cert;
        std::vector<std::string> trace;
        std::size_t questions;
    };
    const std::vector<Case> cases = {
        {"группа", 70, "первая", 70, {"     найден факт пациент.группа = первая, KD=70%"}, 0},
        {"погода", 70, "ясно", 100, {}, 0},  // not remembered: the one value, certainty 100, no line
        {"настроение", 100, "плохое", 100, {}, 1},
        {"настроение", 100, "плохое", 100, {}, 1},  // asked every time
        {"дата", 100, "", 0, {}, 0},                // date slots are never asked
    };
    for (const auto& c : cases) {
        int fi = -1, si = -1;
        state->KnowledgeBase.Frames.Find(Cp("пациент"), fi);
        state->KnowledgeBase.Frames.Items(fi)->Slots.Find(Cp(c.slot), si);
        state->KnowledgeBase.Frames.Items(fi)->Slots.Items(si)->Certainty = static_cast<std::uint8_t>(c.slotCert);
        ui = RecordingUI{};
        ui.AnswerChoice(1);
        std::uint8_t cert = 0;
        EXPECT_EQ(Derive("пациент", c.slot, cert), c.value) << c.slot;
        EXPECT_EQ(cert, c.cert) << c.slot;
        EXPECT_EQ(Trace(), c.trace) << c.slot;
        EXPECT_EQ(ui.ValueQuestions.size(), c.questions) << c.slot;
    }
}

TEST_F(DerivationTest, NumericValuesCarryTheMarker) {
    ui.AnswerTyped("38");
    std::uint8_t cert = 0;
    EXPECT_EQ(Derive("пациент", "температура", cert), "(number)38");
    EXPECT_EQ(Derive("пациент", "температура", cert), "(number)38");
    EXPECT_EQ(Trace(), std::vector<std::string>{"     найден факт пациент.температура = (number)38, KD=100%"});
    EXPECT_NE(FactFile().find("температура"), std::string::npos);
    // A typed text that is no number is refused and nothing is stored.
    ui = RecordingUI{};
    ui.AnswerTyped("12a");
    cert = 0;
    EXPECT_EQ(Derive("ребенок", "температура", cert), "");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"message: Ошибка: неверный символ"});
}

TEST_F(DerivationTest, InheritedSlotIsAskedAndStoredUnderTheChild) {
    ui.AnswerTyped("36,6");
    std::uint8_t cert = 0;
    EXPECT_EQ(Derive("ребенок", "температура", cert), "(number)36,6");
    EXPECT_EQ(U(ui.ValueQuestions.at(0).FrameLabel), "ребенок, температура");
    int fi = -1;
    EXPECT_TRUE(state->FactBase.Facts.Find(Cp("ребенок"), fi));
    EXPECT_FALSE(state->FactBase.Facts.Find(Cp("пациент"), fi));
}

TEST_F(DerivationTest, ParentCycleStopsAtAFrameSeenBefore) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=А
  Parent: Б
EndF
Frame=Б
  Parent: А
EndF
)");
    std::string resolved;
    TSlot* obj = nullptr;
    EXPECT_FALSE(engine->FindSlotInFrame(Cp("а"), Cp("нет"), true, resolved, obj));
    std::uint8_t cert = 0;
    EXPECT_EQ(Derive("а", "нет", cert), "");
}

TEST_F(DerivationTest, LongParentChainsFindTheLastFrameAndStopAtACycle) {
    // Past the few frames compared directly, the frames seen are kept in a set.
    struct Case {
        int frames;
        int lastParent;  // -1: none
        bool found;
    };
    for (const Case c : {Case{30, -1, true}, Case{30, 12, false}, Case{3, 1, false}}) {
        std::string kb = "Frame=Цель\n  Parent:\n  Г: (x)\nEndF\n";
        for (int i = 0; i < c.frames; ++i) {
            const int parent = i + 1 < c.frames ? i + 1 : c.lastParent;
            kb += "Frame=Ф" + std::to_string(i) + "\n  Parent: " + (parent >= 0 ? "Ф" + std::to_string(parent) : "") + "\n";
            if (i + 1 == c.frames && c.lastParent < 0) kb += "  Х: (да)\n";
            kb += "EndF\n";
        }
        Load(kb);
        std::string resolved;
        TSlot* obj = nullptr;
        EXPECT_EQ(engine->FindSlotInFrame(Cp("ф0"), Cp("х"), true, resolved, obj), c.found) << c.frames << " " << c.lastParent;
        std::uint8_t cert = 0;
        EXPECT_EQ(Derive("ф0", "х", cert), c.found ? "да" : "");
    }
}

TEST_F(DerivationTest, InstanceNamingBindsTheFrameToTheAnswer) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=Дом
  Parent:
  Собака: ()
EndF
Frame=Собака
  Parent: Дом
  Кличка: ()
  Порода: (овчарка; такса)
EndF
)");
    Context().FrameStack = {Cp("цель")};
    ui.AnswerTyped(Cp("шарик"));
    std::uint8_t cert = 0;
    EXPECT_EQ(Derive("дом", "собака", cert), "шарик");
    EXPECT_EQ(U(state->KnowledgeBase.FindBinding(Cp("собака"))), "шарик");
    int fi = -1;
    ASSERT_TRUE(state->FactBase.Facts.Find(Cp("шарик"), fi));
    EXPECT_EQ(U(state->FactBase.Facts.Items(fi)->Parent), "дом");
    // The bound frame is asked and stored under the instance name.
    ui.AnswerChoice(1);
    cert = 0;
    EXPECT_EQ(Derive("собака", "порода", cert), "такса");
    EXPECT_EQ(U(ui.ValueQuestions.at(1).FrameLabel), "шарик, порода");
    std::uint8_t min = 0;
    SlotType t;
    std::string v;
    EXPECT_TRUE(state->FactBase.FindFact(Cp("шарик"), Cp("порода"), min, t, v));
}

TEST_F(DerivationTest, OnlyAFrameWhoseParentAsksIsBoundToTheAnswer) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=Дом
  Parent:
  Собака: ()
EndF
Frame=Собака
  Parent: Улица
  Кличка: ()
EndF
)");
    Context().FrameStack = {Cp("цель")};
    ui.AnswerTyped(Cp("шарик"));
    std::uint8_t cert = 0;
    EXPECT_EQ(Derive("дом", "собака", cert), "шарик");
    EXPECT_EQ(state->KnowledgeBase.FindBinding(Cp("собака")), "");
    int fi = -1;
    EXPECT_FALSE(state->FactBase.Facts.Find(Cp("шарик"), fi));
}

TEST_F(DerivationTest, OuterFramesAreSearchedForRulesConcludingTheValueAsked) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=П
  Parent:
  Вывод: ()
  Да: (да)
EndF
Rule 1
  =(П.Да; да)
Do
  =(П.Вывод; 1) 100
EndR
Rule 2
  =(П.Да; да)
Do
  =(П.Вывод; 2) 100
EndR
)");
    // The slot has no frame and the current one has no such slot: the outer frame п is asked
    // for a rule concluding "2", so rule 1's "1" is never established.
    Context().FrameStack = {Cp("цель"), Cp("п")};
    EXPECT_TRUE(Prove("=", "вывод", "2"));
    const auto t = Trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "ДОКАЗЫВАЕТСЯ Правило 1"), 0) << Joined(t);
}

TEST_F(DerivationTest, ARuleConcludingOneSlotNameInTwoFramesGivesTheNamedFramesValue) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=P
  Parent:
  X: (1; 2)
  Z: (да)
EndF
Frame=Q
  Parent:
  X: (1; 2)
EndF
Rule 1
  EQ(P.Z; да)
Do
  =(P.X; 1) 100
  =(Q.X; 2) 100
EndR
)");
    // Both conclusions name x; only p's is the value derived for p.x.
    EXPECT_TRUE(Prove("=", "p.x", "1"));
    EXPECT_EQ(LastTrace(), "      доказано условие p.x = 1");
    EXPECT_TRUE(ui.ValueQuestions.empty());
}

// Entry 1 of the frame stack is the goal frame, as is its last entry, and the frame between them
// is the only one with the slot: the walk over the outer frames must reach it.
TEST_F(DerivationTest, OuterFrameWalkReachesAFrameBetweenTwoEntriesOfAnotherName) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x)
  С: ()
EndF
Frame=А
  Parent:
  Б: ()
  Z: (да)
EndF
Rule 1
  EQ(А.Б; да)
Do
  =(Цель.Г; x) 100
EndR
Rule 2
  EQ(Цель.С; да)
Do
  =(А.Б; да) 100
EndR
Rule 3
  EQ(Z; да)
Do
  =(Цель.С; да) 100
EndR
)");
    engine->ChooseGoal(Cp("г"));
    ASSERT_TRUE(Search()) << Joined(Boxes());
    EXPECT_EQ(Solutions().at(Solutions().size() - 3), "цель.г = x с уверенностью 100 %") << Joined(Solutions());
    EXPECT_TRUE(ui.ValueQuestions.empty());
}

// A binding made in the walk over the outer frames: an earlier entry that found nothing is
// tried again once it names a bound frame, and the rule that made the binding is not proved
// again nor its question asked again.
TEST_F(DerivationTest, OuterFrameWalkRetriesAnEntryThatABindingMadeInTheWalkChanged) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=Дом
  Parent:
  Собака: ()
EndF
Frame=Собака
  Parent: Дом
EndF
Frame=Пёс
  Parent:
  S: (да)
EndF
Rule 5
  EQ(Дом.Собака; бобик)
Do
  =(Дом.S; да) 100
EndR
)");
    // Entry 1 finds no s at first; entry 2 asks for the dog, whose answer binds "собака" to
    // the frame "пёс" that has s, and its rule fails; entry 3 is entry 1's name again.
    Context().FrameStack = {Cp("цель"), Cp("собака"), Cp("дом"), Cp("собака")};
    ui.AnswerTyped(Cp("пёс"));
    EXPECT_TRUE(Prove("=", "s", "да"));
    EXPECT_EQ(U(state->KnowledgeBase.FindBinding(Cp("собака"))), "пёс");
    const auto t = Trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "ДОКАЗЫВАЕТСЯ Правило 5"), 1) << Joined(t);
    EXPECT_EQ(ui.ValueQuestions.size(), 1u) << Joined(t);
}

// A name whose derivation asked and proved without a value is not derived again later in the
// same walk, also after another entry's derivation did something: its rule is proved once and
// its question, on a slot that keeps no answer, asked once.
TEST_F(DerivationTest, OuterFrameWalkDerivesANameThatAskedOnlyOnce) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=Дом
  Parent:
  *Собака: ()
EndF
Frame=А
  Parent:
  Ключ: ()
EndF
Rule 5
  EQ(Дом.Собака; бобик)
Do
  =(Дом.S; 1) 100
EndR
Rule 6
  EQ(А.Ключ; есть)
Do
  =(А.S; 1) 100
EndR
)");
    // Entry 1 asks for the dog and fails; entry 2 asks for the key and fails; entry 3 is
    // entry 1's name again.
    Context().FrameStack = {Cp("цель"), Cp("дом"), Cp("а"), Cp("дом")};
    ui.AnswerTyped(Cp("шарик"));
    ui.AnswerTyped(Cp("нет"));
    ui.AnswerTyped(Cp("шарик"));
    EXPECT_FALSE(Prove("=", "s", "1"));  // a number: no slot of that name is derived first
    const auto t = Trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "ДОКАЗЫВАЕТСЯ Правило 5"), 1) << Joined(t);
    EXPECT_EQ(std::count(t.begin(), t.end(), "ДОКАЗЫВАЕТСЯ Правило 6"), 1) << Joined(t);
    EXPECT_EQ(ui.ValueQuestions.size(), 2u) << Joined(t);
}

TEST_F(DerivationTest, GoalSlotsAreNotInheritedFromTheGoalFramesParent) {
    Load(R"(Frame=Цель
  Parent: П
  Г: (x)
EndF
Frame=П
  Parent:
  Т(численный): ()
EndF
)");
    // т is no goal: it is looked for in the current frame, where the fact is, and the trace
    // names no frame for it.
    Context().FrameStack = {Cp("п")};
    Fact("п", "т", stNumeric, "38");
    EXPECT_TRUE(Prove(">", "т", "37"));
    EXPECT_EQ(LastTrace(), "      доказано условие .т > 37");
}

TEST_F(DerivationTest, RulesAreTriedInOrderUntilOneIsProved) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=П
  Parent:
  Вывод: (а; б; в)
  Да: (да)
  Нет: (нет)
EndF
Rule 1
  =(П.Нет; да)
Do
  =(П.Вывод; а) 100
EndR
Rule 2
  =(П.Да; да)
Do
  =(П.Вывод; б) 90
EndR
Rule 3
  =(П.Да; да)
Do
  =(П.Вывод; в) 100
EndR
)");
    Context().FrameStack = {Cp("цель")};
    std::uint8_t cert = 0;
    EXPECT_EQ(Derive("п", "вывод", cert), "б");
    EXPECT_EQ(cert, 90);
    const auto t = Trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "ДОКАЗЫВАЕТСЯ Правило 3"), 0);
    EXPECT_EQ(t.back(), "     доказывается заключение п.вывод = б");
    EXPECT_TRUE(ui.Boxes.empty());
    EXPECT_EQ(Context().RuleIndex, 1);
}

TEST_F(DerivationTest, DatabaseSourceIsLoadedOrFallsBackToAsking) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=Склад
  Parent:
  Товар: (болт; гайка)
  Цена(численный): ()
EndF
Source=Склад
  Parent: база
  Товар: (name)
  Цена: (price)
EndS
)");
    Context().FrameStack = {Cp("цель")};
    ui.AnswerChoice(1);
    std::uint8_t cert = 0;
    EXPECT_EQ(Derive("склад", "товар", cert), "гайка");  // no database here: a message, then the question
    ASSERT_EQ(ui.DatabaseRequests.size(), 1u);
    EXPECT_EQ(U(ui.DatabaseRequests[0].FrameName), "склад");
    EXPECT_EQ(U(ui.DatabaseRequests[0].SlotName), "товар");
    EXPECT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.ValueQuestions.size(), 1u);

    ui.DatabaseResults.push_back({false, "12", true});
    cert = 0;
    EXPECT_EQ(Derive("склад", "цена", cert), "(number)12");
    EXPECT_EQ(cert, 100);
    EXPECT_EQ(ui.ValueQuestions.size(), 1u);
    ui.DatabaseResults.push_back({false, "", false});
    cert = 0;
    EXPECT_EQ(Derive("склад", "цена", cert), "");  // the loader left nothing: no question either
    EXPECT_EQ(ui.ValueQuestions.size(), 1u);
}

TEST_F(DerivationTest, ChosenLinguisticTermIsStoredAsItsTypicalValue) {
    state->KnowledgeBase.Lingvars.Clear();
    TLingvar l;
    l.Name = Cp("рост");
    l.Points = {0, 10, 20, 30};
    l.Terms = {TValue{Cp("низкий"), {100, 100, 0, 0}}, TValue{Cp("высокий"), {0, 20, 100, 100}}};
    state->KnowledgeBase.Lingvars.Add(std::make_unique<TLingvar>(l));
    ui.AnswerChoice(1);
    std::uint8_t cert = 0;
    EXPECT_EQ(Derive("пациент", "рост", cert), "высокий");
    std::uint8_t min = 0;
    SlotType t = stSymbolic;
    std::string v;
    ASSERT_TRUE(state->FactBase.FindFact(Cp("пациент"), Cp("рост"), min, t, v));
    EXPECT_EQ(t, stNumeric);
    EXPECT_EQ(v, "20");
    EXPECT_TRUE(ui.ValueQuestions.at(0).NumberAllowed);
    // A number typed instead of a choice.
    ui.ValueQuestions.clear();
    ui.ValueAnswers.push_back({DialogResult::Ok, 0, "37"});
    cert = 0;
    EXPECT_EQ(Derive("ребенок", "рост", cert), "(number)37");
    min = 0;
    ASSERT_TRUE(state->FactBase.FindFact(Cp("ребенок"), Cp("рост"), min, t, v));
    EXPECT_EQ(v, "37");
}

TEST_F(DerivationTest, CancelledQuestionGivesNothing) {
    ui.AnswerCancel();
    std::uint8_t cert = 0;
    EXPECT_EQ(Derive("пациент", "цвет", cert), "");
    EXPECT_EQ(cert, 0);
    EXPECT_EQ(state->FactBase.Facts.Count(), 0);
    // A menu answer without a valid entry counts as cancelled too.
    ui.ValueAnswers.push_back({DialogResult::Ok, 7, ""});
    EXPECT_EQ(Derive("пациент", "цвет", cert), "");
    EXPECT_EQ(state->FactBase.Facts.Count(), 0);
}

}  // namespace
