// SPDX-License-Identifier: GPL-3.0-or-later
// Conclusion execution, every operation, and the frame listing.
#include "EngineFixture.h"

using namespace vornik;
using namespace vornik::testing;

namespace {

// Checks what carrying out a single conclusion returns and leaves behind: the result text, the
// certainty, the trace, the boxes, the reported solutions and the stored facts. Run builds a
// conclusion by hand and passes it straight to the engine, without a search, on a small base of
// four frames and one rule. Facts and recorded output carry over from one call to the next within
// a test, so the table loops reload the base or replace the recorder before each case.
const char* kBase = R"(Frame=Цель
  Parent:
  Диагноз: (грипп; ангина)
EndF
Frame=Пациент
  Parent: Человек
  Температура(численный): ()
  Симптом: ()
  Вес(численный): ()
EndF
Frame=Человек
  Parent:
  Возраст: ()
EndF
Frame(шаблон)=Образец
  Parent:
  Цвет: (белый; черный)
EndF
Rule 12
  =(П.А; any) 0
Do
  ms(м; двенадцать) 100
EndR
)";

class ConclusionTest : public EngineTest {
protected:
    // The stack is set by hand because no search has run. Its order matters: симптом without a
    // frame is expected to land in пациент, and диагноз, which пациент does not have, in Цель.
    void SetUp() override {
        EngineTest::SetUp();
        Load(kBase);
        Context().FrameStack = {Cp("пациент"), Cp("цель")};
    }
    std::string Run(const std::string& op, const std::string& subject, const std::string& value, int certainty = 100,
                    int running = 100) {
        conclusion_ = std::make_unique<TDo>();
        conclusion_->Operation = Cp(op);
        conclusion_->Subject = Cp(subject);
        conclusion_->Value = Cp(value);
        conclusion_->Certainty = static_cast<std::uint8_t>(certainty);
        // An operation that sets no certainty, such as gr or dl, is recognised by the 7 still
        // standing afterwards.
        cert = 7;  // the caller's value before the conclusion
        return U(engine->ExecuteConclusion(*conclusion_, running, cert));
    }
    // The frame belongs to the current state's fact base, so the pointer must not be used after
    // the next Load. Null means that no fact frame has that name.
    const TFrame* Fact(const std::string& frame) {
        int i = -1;
        return state->FactBase.Facts.Find(Cp(frame), i) ? state->FactBase.Facts.Items(i) : nullptr;
    }
    std::unique_ptr<TDo> conclusion_;
    std::uint8_t cert = 0;
};

TEST_F(ConclusionTest, AssignmentsStoreFactsAndReportSolutions) {
    struct Case {
        std::string op, subject, value;
        int certainty, running;
        std::string result;
        int cert;
        std::string trace0, solution, box, factFrame;
    };
    // The certainty is the conclusion's own times the running one over 100: 50 and 75 give 37.5,
    // kept as 38, and 90 and 80 give 72. An expression is stored as its formatted value, so #2*3
    // becomes 6,0000 padded to ten characters. When the frame or slot is not found, text and
    // certainty still come back, but a box appears and neither a fact nor a solution is recorded.
    const std::vector<Case> cases = {
        {"=", "пациент.симптом", "кашель", 100, 100, "кашель", 100, "     доказывается заключение пациент.симптом = кашель",
         "пациент.симптом = кашель с уверенностью 100 %", "", "пациент"},
        {"eq", "симптом", "жар", 50, 75, "жар", 38, "     доказывается заключение симптом = жар",
         "симптом = жар с уверенностью 38 %", "", "пациент"},
        {"=", "диагноз", "грипп", 90, 80, "грипп", 72, "     доказывается заключение диагноз = грипп",
         "диагноз = грипп с уверенностью 72 %", "", "Цель"},
        {"=", "цель.диагноз", "ангина", 100, 100, "ангина", 100, "     доказывается заключение цель.диагноз = ангина",
         "цель.диагноз = ангина с уверенностью 100 %", "", "цель"},
        {"=", "пациент.вес", "#2*3", 100, 100, "    6,0000", 100, "     доказывается заключение пациент.вес = #2*3",
         "пациент.вес =     6,0000 с уверенностью 100 %", "", "пациент"},
        {"=", "нигде.симптом", "x", 100, 100, "x", 100, "     доказывается заключение нигде.симптом = x", "",
         "message: Ошибка: не найден фрейм нигде, участвующий в заключении", ""},
        // Conclusions look at the named frame only: an inherited slot is not found.
        {"=", "пациент.возраст", "5", 100, 100, "5", 100, "     доказывается заключение пациент.возраст = 5", "",
         "message: Ошибка: не найден слот возраст, участвующий в заключении", ""},
        // A certainty above the slot's own is not found either.
        {"=", "пациент.симптом", "x", 150, 100, "x", 150, "     доказывается заключение пациент.симптом = x", "",
         "message: Ошибка: не найден слот симптом, участвующий в заключении", ""},
    };
    for (const auto& c : cases) {
        Load(kBase);
        // Load has just replaced the whole state, so the stack from SetUp is gone and must be set
        // again.
        Context().FrameStack = {Cp("пациент"), Cp("цель")};
        EXPECT_EQ(Run(c.op, c.subject, c.value, c.certainty, c.running), c.result) << c.subject;
        EXPECT_EQ(cert, c.cert) << c.subject;
        EXPECT_EQ(Trace().at(0), c.trace0);
        EXPECT_EQ(Solutions(), c.solution.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.solution});
        EXPECT_EQ(Boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        if (!c.factFrame.empty()) {
            const TFrame* f = Fact(c.factFrame);
            ASSERT_NE(f, nullptr) << c.subject;
            EXPECT_EQ(U(f->Slots.Items(f->Slots.Count() - 1)->Values.at(0)), c.result);
            EXPECT_NE(FactFile().find(c.result), std::string::npos);
        } else {
            EXPECT_EQ(state->FactBase.Facts.Count(), 0);
        }
    }
}

TEST_F(ConclusionTest, ExpressionResultIsTraced) {
    Run("=", "пациент.вес", "#10/4");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"     доказывается заключение пациент.вес = #10/4",
                                                 "      получено значение выражения     2,5000"}));
}

TEST_F(ConclusionTest, Actions) {
    struct Case {
        std::string op, value;
        std::string result;
        int cert;
        std::string trace0;
        std::vector<std::string> boxes;
    };
    // A certainty of 7 marks the operations that leave the caller's value alone: gr, a go without
    // a matching rule, and the unknown zz, which is traced but shows nothing. fr returns its name
    // in quotes, even when the frame does not exist.
    const std::vector<Case> cases = {
        {"ms", "привет", "привет", 100, "     доказывается заключение п ms привет", {"message: привет"}},
        {"ex", "doc.txt", "doc.txt", 100, "     доказывается заключение п ex doc.txt", {}},
        {"gr", "anim.gif", "anim.gif", 7, "     доказывается заключение п gr anim.gif", {}},
        {"fr", "образец", "\"образец\"", 100, "     доказывается заключение п fr образец", {}},
        {"fr", "нету", "\"нету\"", 100, "     доказывается заключение п fr нету", {"message: Фрейма нету нет"}},
        {"go", "правило 99", "правило 99", 7, "     доказывается заключение п go правило 99",
         {"message: Для запуска не найдено правило 99!"}},
        {"zz", "что-то", "что-то", 7, "     доказывается заключение п zz что-то", {}},
    };
    for (const auto& c : cases) {
        // The state was built on this same object, so assigning over it clears the recorded output
        // and the state goes on writing to it.
        ui = RecordingUI{};
        EXPECT_EQ(Run(c.op, "п", c.value), c.result) << c.op;
        EXPECT_EQ(cert, c.cert) << c.op;
        EXPECT_EQ(Trace().at(0), c.trace0);
        EXPECT_EQ(Boxes(), c.boxes) << c.op;
        EXPECT_TRUE(ui.Solutions.empty());
    }
    ui = RecordingUI{};
    Run("ex", "п", "doc.txt");
    EXPECT_EQ(U(ui.Opened), std::vector<std::string>{"doc.txt"});
    ui.OpenSucceeds = false;
    Run("ex", "п", "нет.exe");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"message: Ошибка: не удалось открыть нет.exe"});
    Run("gr", "п", "a.htm");
    ASSERT_EQ(ui.CommentFiles.size(), 1u);
    EXPECT_EQ(ui.CommentFiles[0].second, ckGif | ckAvi | ckWebPage);
}

// A template is listed as a dated instance with one value: цвет has белый and черный in the base,
// and only the first appears. The dates are exact because the fixture's clock stands still.
TEST_F(ConclusionTest, FrameListing) {
    Run("fr", "п", "образец");
    ASSERT_EQ(ui.FrameListings.size(), 1u);
    EXPECT_EQ(U(ui.FrameListings[0]), (std::vector<std::string>{
                                          "Frame(экземпляр) = образец  (05.03.2024,14:07:09)",
                                          "цвет:(белый) 100 (05.03.2024,14:07:09)", "EndF"}));
    // A fact frame wins over the knowledge base frame of the same name; a class has no dates.
    state->FactBase.AddFact(Cp("человек"), Cp("возраст"), stSymbolic, "30", 90, true);
    Run("fr", "п", "человек");
    EXPECT_EQ(U(ui.FrameListings[1]), (std::vector<std::string>{"Frame = человек ", "возраст:(30) 90", "EndF"}));
    // Given the knowledge base frame itself, the listing shows the empty slot with certainty 100
    // instead of the fact 30. Index 2 is Человек, the third frame of kBase, so the order there
    // matters.
    EXPECT_EQ(U(engine->FrameListing(*state->KnowledgeBase.Frames.Items(2))),
              (std::vector<std::string>{"Frame = человек ", "возраст:() 100", "EndF"}));
}

TEST_F(ConclusionTest, DeletingFacts) {
    struct Case {
        std::string value;
        bool removed;
        std::string box;
    };
    // 38 finds the numeric fact 38,0 although the texts differ, but not the symbolic fact 38. Case
    // does not count, as Кашель removes кашель, and the bare slot name температура matches without
    // a value.
    const std::vector<Case> cases = {
        {"пациент.температура=38", true, "message: Удален пациент.температура=38"},
        {"пациент.симптом=38", false, "message: Для удаления не найден пациент.симптом=38"},
        {"температура", true, "message: Удален пациент.температура="},
        {"симптом=Кашель", true, "message: Удален пациент.симптом=Кашель"},
        {"симптом=жар", false, "message: Для удаления не найден пациент.симптом=жар"},
        {"пациент.симптом", false, "message: Для удаления не найден пациент.="},
        {"человек.температура=38", false, "message: Для удаления не найден человек.температура=38"},
    };
    for (const auto& c : cases) {
        Load(kBase);
        Context().FrameStack = {Cp("пациент"), Cp("цель")};
        state->FactBase.AddFact(Cp("пациент"), Cp("температура"), stNumeric, "38,0", 100, true);
        state->FactBase.AddFact(Cp("пациент"), Cp("симптом"), stSymbolic, "38", 100, true);
        // With false as the last argument this second симптом is kept beside the first, which
        // gives the three slots counted below.
        state->FactBase.AddFact(Cp("пациент"), Cp("симптом"), stSymbolic, Cp("кашель"), 100, false);
        Run("dl", "п", c.value);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.value;
        EXPECT_EQ(Fact("пациент")->Slots.Count(), c.removed ? 2 : 3) << c.value;
        EXPECT_EQ(cert, 7);
    }
}

// Both spellings reach the same rule. Its condition has threshold 0 and the value any, so it is
// proved without a fact, and the rule's message is shown while the outer conclusion is still being
// carried out. The second pass runs on the same state and must give the same trace, so an earlier
// proof does not block go.
TEST_F(ConclusionTest, GoProvesTheNamedRuleAndKeepsTheFrameStack) {
    for (const std::string value : {"правило 12", "12"}) {
        ui = RecordingUI{};
        Run("go", "п", value);
        EXPECT_EQ(Trace(), (std::vector<std::string>{"     доказывается заключение п go " + value,
                                                     "ДОКАЗЫВАЕТСЯ Правило 12", "      доказано условие п.а = any",
                                                     "Правило 12 ДОКАЗАНО", "     доказывается заключение м ms двенадцать"}));
        EXPECT_EQ(Boxes(), std::vector<std::string>{"message: двенадцать"});
        EXPECT_EQ(Context().FrameStack, (std::deque<TInlineText>{Cp("пациент"), Cp("цель")}));
        // 11 is one less than the rule number 12, although kBase holds a single rule.
        EXPECT_EQ(Context().RuleIndex, 11);
    }
}

}  // namespace
