// SPDX-License-Identifier: GPL-3.0-or-later
// What a question shows and what each answer does to the fact base.
#include "EngineFixture.h"

using namespace vornik;
using namespace vornik::testing;

namespace {

// Frame П has one slot for each form a question can take. Text in square brackets becomes the
// prompt, a file in braces becomes the comment, and the list in parentheses becomes the menu; an
// empty list asks for typed input.
const char* kSlots = R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=П
  Parent:
  Возраст [Сколько лет пациенту?]: ()
  Имя: ()
  Вес(численный): ()
  Кашель {kashel.txt}: (да; нет)
  Сыпь {syp.bmp}: (есть; нет)
  Один: (единственный)
  Рост(лп): (низкий; высокий)
  Когда(дата): ()
  Шаблон: ()
EndF
Frame(шаблон)=Грипп
  Parent:
  Жар: (да)
  Озноб: ()
EndF
)";

// Asks about one slot at a time without a search, so a test sees exactly what a single question
// shows, returns and stores. Ask leaves the certainty of the answer in cert, and StoredValue reads
// the resulting fact back from the fact base.
class QuestionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Load(kSlots);
        Context().FrameStack = {Cp("п"), Cp("цель")};
    }
    // Find reports positions through fi and si and its result is not checked, so the name must be
    // a slot of "п". Names are given in lower case although the knowledge base text writes them
    // with capitals.
    TSlot& Slot(const std::string& name) {
        int fi = -1, si = -1;
        state->KnowledgeBase.Frames.Find(Cp("п"), fi);
        state->KnowledgeBase.Frames.Items(fi)->Slots.Find(Cp(name), si);
        return *state->KnowledgeBase.Frames.Items(fi)->Slots.Items(si);
    }
    // The certainty is cleared first so that a question without an answer cannot show the one left
    // by the question before.
    std::string Ask(const std::string& slot, const std::string& frame = "п") {
        cert = 0;
        return U(engine->AskSlotValue(Slot(slot), Cp(frame), true, cert));
    }
    // A missing fact gives "(none)", which keeps it apart from a fact stored with an empty value.
    // The type is written only when the fact is found.
    std::string StoredValue(const std::string& frame, const std::string& slot, SlotType* type = nullptr) {
        std::uint8_t min = 0;
        SlotType t = stSymbolic;
        std::string v;
        if (!state->FactBase.FindFact(Cp(frame), Cp(slot), min, t, v)) return "(none)";
        if (type) *type = t;
        return U(v);
    }
    std::uint8_t cert = 0;
};

TEST_F(QuestionTest, WhatEachKindOfSlotShows) {
    struct Case {
        std::string slot, caption, prompt;
        std::vector<std::string> menu;
        bool numeric, numberAllowed, textComment;
        std::string comment;
    };
    // A numeric slot restricts typing to a number, while the linguistic slot "рост" offers its
    // terms and also accepts a number. Both files are passed on as comments, but only the .txt one
    // is marked as text.
    const std::vector<Case> cases = {
        {"возраст", "ВВОД ЗНАЧЕНИЯ", "Сколько лет пациенту?", {}, false, false, false, ""},
        {"имя", "ВВОД ЗНАЧЕНИЯ", "ВВЕДИТЕ ЗНАЧЕНИЕ:", {}, false, false, false, ""},
        {"вес", "ВВОД ЗНАЧЕНИЯ", "ВВЕДИТЕ ЗНАЧЕНИЕ:", {}, true, false, false, ""},
        {"кашель", "ВЫБОР ЗНАЧЕНИЯ", "ВЫБЕРИТЕ ЗНАЧЕНИЕ:", {"да", "нет"}, false, false, true, "kashel.txt"},
        {"сыпь", "ВЫБОР ЗНАЧЕНИЯ", "ВЫБЕРИТЕ ЗНАЧЕНИЕ:", {"есть", "нет"}, false, false, false, "syp.bmp"},
        {"рост", "ВЫБОР ЗНАЧЕНИЯ", "ВЫБЕРИТЕ ЗНАЧЕНИЕ:", {"низкий", "высокий"}, false, true, false, ""},
    };
    for (const auto& c : cases) {
        ui = RecordingUI{};
        Ask(c.slot);
        ASSERT_EQ(ui.ValueQuestions.size(), 1u) << c.slot;
        const ValueQuestion& q = ui.ValueQuestions[0];
        EXPECT_EQ(U(q.Caption), c.caption) << c.slot;
        EXPECT_EQ(U(q.Prompt), c.prompt) << c.slot;
        EXPECT_EQ(U(q.Menu), c.menu) << c.slot;
        EXPECT_EQ(q.NumericInput, c.numeric) << c.slot;
        EXPECT_EQ(q.NumberAllowed, c.numberAllowed) << c.slot;
        EXPECT_EQ(q.TextComment, c.textComment) << c.slot;
        EXPECT_EQ(q.CommentFile, c.comment) << c.slot;
        EXPECT_EQ(U(q.FrameLabel), "п, " + c.slot);
    }
    // A date slot and a one-entry menu are never shown.
    ui = RecordingUI{};
    // The date slot yields nothing, while the single menu entry is taken as the answer with
    // certainty 100 and stored as if it had been chosen.
    EXPECT_EQ(Ask("когда"), "");
    EXPECT_EQ(Ask("один"), "единственный");
    EXPECT_EQ(cert, 100);
    EXPECT_EQ(StoredValue("п", "один"), "единственный");
    EXPECT_TRUE(ui.ValueQuestions.empty());
}

TEST_F(QuestionTest, WhatEachAnswerStores) {
    struct Case {
        std::string slot;
        int ok;  // 1 "OK", 0 "Отмена"
        int chosen;
        std::string typed, returned, stored;
        SlotType type;
        std::vector<std::string> boxes;
    };
    // Chosen is an index from zero, with -1 for no choice: 1 picks "нет" from (да; нет), and 2
    // lies past the end and stores nothing. A number is returned with the "(number)" marker but
    // stored without it. For "рост" the typed 37 wins over the chosen entry 0.
    const std::vector<Case> cases = {
        {"имя", 1, -1, Cp("Иван"), "Иван", "Иван", stSymbolic, {}},
        {"вес", 1, -1, "72,5", "(number)72,5", "72,5", stNumeric, {}},
        {"вес", 1, -1, "12a", "", "(none)", stSymbolic, {"message: Ошибка: неверный символ"}},
        {"кашель", 1, 1, "", "нет", "нет", stSymbolic, {}},
        {"кашель", 1, 2, "", "", "(none)", stSymbolic, {}},
        {"кашель", 0, 0, "", "", "(none)", stSymbolic, {}},
        {"кашель", 1, 0, "5", "да", "да", stSymbolic, {}},  // a typed number only counts for a linguistic slot
        {"рост", 1, 0, "37", "(number)37", "37", stNumeric, {}},
        // No description of the variable: the chosen term itself is kept.
        {"рост", 1, 1, "", "высокий", "высокий", stLingvar, {}},
    };
    for (const auto& c : cases) {
        // Several cases ask about the same slot and some expect no fact or no message, so each one
        // has to start from a fresh load. The frame stack is set again after it.
        Load(kSlots);
        Context().FrameStack = {Cp("п"), Cp("цель")};
        ValueAnswer a;
        a.Result = c.ok ? DialogResult::Ok : DialogResult::Cancel;
        a.Chosen = c.chosen;
        a.Typed = c.typed;
        ui.ValueAnswers.push_back(a);
        EXPECT_EQ(Ask(c.slot), c.returned) << c.slot << " " << c.typed;
        SlotType t = stSymbolic;
        EXPECT_EQ(StoredValue("п", c.slot, &t), c.stored) << c.slot;
        if (c.stored != "(none)") {
            EXPECT_EQ(t, c.type) << c.slot;
            EXPECT_EQ(cert, 100);
            // The answer must also have reached the fact file, although no search has ended to
            // save it.
            EXPECT_NE(FactFile().find(c.stored), std::string::npos);
        }
        EXPECT_EQ(Boxes(), c.boxes) << c.slot;
    }
}

// A frame filled from a database, and a template it can confirm.
const char* const kStore = R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame(шаблон)=Грипп
  Parent:
  Жар: (да)
  Озноб: ()
EndF
Frame=Склад
  Parent:
  Болезнь: ()
EndF
Source=Склад
  Parent: база
  Болезнь: (name)
EndS
)";

TEST_F(QuestionTest, AllValuesOfATemplateFromTheDatabaseBranch) {
    Load(kStore);
    Context().FrameStack = {Cp("цель")};
    struct Case {
        bool confirmed;
        std::string value;
        int cert;
    };
    for (const Case& c : {Case{true, "грипп", 80}, Case{false, "", 0}}) {
        // Facts stored by the confirmed case would otherwise answer the second derivation, and its
        // question would never be asked.
        state->ForgetCurrent();
        state->FactBase.Facts.Clear();
        ui = RecordingUI{};
        // With no value from the database, the derivation goes on to the value it was asked to
        // find: "грипп" names a template frame, so the user is asked to confirm all of its slots
        // at once. The typed "80" becomes the certainty.
        ui.DatabaseResults.push_back({false, "", false});  // the loader leaves no value
        ui.AllValuesAnswers.push_back({c.confirmed, "80"});
        std::uint8_t got = 0;
        TSlot* obj = nullptr;
        EXPECT_EQ(U(engine->DeriveSlotValue(Cp("склад"), Cp("болезнь"), Cp("грипп"), got, obj)), c.value);
        EXPECT_EQ(got, c.cert);
        ASSERT_EQ(ui.AllValuesQuestions.size(), 1u);
        EXPECT_TRUE(ui.AllValuesQuestions[0].LockList);
        EXPECT_EQ(U(ui.AllValuesQuestions[0].Lines), (std::vector<std::string>{"жар: да", "озноб: "}));
        // Confirming stores the slot that was asked about and every slot of the template,
        // including "озноб" with an empty value; refusing stores none of them.
        EXPECT_EQ(StoredValue("склад", "болезнь"), c.confirmed ? "грипп" : "(none)");
        EXPECT_EQ(StoredValue("грипп", "жар"), c.confirmed ? "да" : "(none)");
        EXPECT_EQ(StoredValue("грипп", "озноб"), c.confirmed ? "" : "(none)");
        EXPECT_TRUE(ui.ValueQuestions.empty());
    }
}

// A name that no frame has as a slot and no rule concludes finds nothing, except through the
// loader of a frame with a database source, which is still asked.
TEST_F(QuestionTest, NameOfNoSlotStillReachesTheDatabaseOfItsFrame) {
    Load(kStore);
    Context().FrameStack = {Cp("цель")};
    // Only one result is queued, for the first derivation; the second must not reach the loader.
    ui.DatabaseResults.push_back({false, Cp("грипп"), false});
    std::uint8_t got = 0;
    TSlot* obj = nullptr;
    EXPECT_EQ(U(engine->DeriveSlotValue(Cp("склад"), Cp("цена"), "", got, obj)), "грипп");
    ASSERT_EQ(ui.DatabaseRequests.size(), 1u);
    EXPECT_EQ(U(ui.DatabaseRequests[0].SlotName), "цена");
    // Frame "грипп" has no source, so the same unknown name finds nothing and the request count
    // stays at one.
    EXPECT_EQ(engine->DeriveSlotValue(Cp("грипп"), Cp("цена"), "", got, obj), "");
    EXPECT_EQ(ui.DatabaseRequests.size(), 1u);
    EXPECT_TRUE(ui.ValueQuestions.empty());
}

TEST_F(EngineTest, EmptyConditionValueIsNeitherExpressionNorReference) {
    Load("Frame=Цель\n  Parent:\n  Г: (x)\nEndF\nFrame=П\n  Parent:\n  А: ()\nEndF\n");
    Context().FrameStack = {Cp("цель")};
    // The empty value is a real fact, so the condition finds it and has no reason to ask the user.
    state->FactBase.AddFact(Cp("п"), Cp("а"), stSymbolic, "", 100, true);
    // The condition's value is left empty: it equals the empty fact, and the condition is proved.
    TIf c;
    c.Relation = "=";
    c.Subject = Cp("п.а");
    int running = 100;
    EXPECT_TRUE(engine->ProveCondition(c, running));
    EXPECT_TRUE(ui.ValueQuestions.empty());
    EXPECT_EQ(Trace(), (std::vector<std::string>{"     найден факт п.а = , KD=100%", "      доказано условие п.а = "}));
}

TEST_F(EngineTest, NestedProofsKeepTheirOwnRunningCertainty) {
    // Rule 1 needs а and в; rule 2 derives в from б. Each proof runs at the least certainty of
    // its own conditions only.
    struct Case { int a, b; const char* v; const char* g; };
    // In the first case rule 2 runs at 40, so в gets 40 and rule 1 ends at min(90, 40) = 40. In
    // the second, rule 2 must start afresh and give в 100, although rule 1 already stands at 30;
    // the goal then gets min(30, 100) = 30.
    const Case cases[] = {
        {90, 40, "п.в = да с уверенностью 40 %", "цель.г = x с уверенностью 40 %"},    // б's 40 reaches rule 1
        {30, 100, "п.в = да с уверенностью 100 %", "цель.г = x с уверенностью 30 %"},  // а's 30 stays in rule 1
    };
    for (const Case& c : cases) {
        Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=П
  Parent:
  А: (да)
  Б: (да)
  В: ()
EndF
Rule 1
  =(П.А; да) 0
  =(П.В; да) 0
Do
  =(Цель.Г; x) 100
EndR
Rule 2
  =(П.Б; да) 0
Do
  =(П.В; да) 100
EndR
)");
        int fi = -1;
        ASSERT_TRUE(state->KnowledgeBase.Frames.Find(Cp("п"), fi));
        // Items 0 and 1 are а and б, in the order of the text. Their default values carry these
        // certainties into the proofs, so they must be set before the search.
        state->KnowledgeBase.Frames.Items(fi)->Slots.Items(0)->Certainty = static_cast<std::uint8_t>(c.a);
        state->KnowledgeBase.Frames.Items(fi)->Slots.Items(1)->Certainty = static_cast<std::uint8_t>(c.b);
        ASSERT_TRUE(Search());
        // Three heading lines come first in the solutions; the nested conclusion is reported
        // before the goal that needed it.
        EXPECT_EQ(Solutions().at(3), c.v) << c.a;
        EXPECT_EQ(Solutions().at(4), c.g) << c.a;
    }
}

}  // namespace
