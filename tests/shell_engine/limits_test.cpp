// SPDX-License-Identifier: GPL-3.0-or-later
// The guards of a consultation: cycles, depth, "Прервать", and the state an error leaves.
#include "EngineFixture.h"

#include <sstream>

using namespace vornik;
using namespace vornik::testing;

namespace {

// A goal rule over a chain of n rules, each needing the next slot; the last slot has a default.
std::string Chain(int n) {
    std::ostringstream s;
    s << "Frame=Цель\n  Parent:\n  Г: (x)\nEndF\nFrame=П\n  Parent:\n";
    for (int i = 1; i < n; ++i) s << "  С" << i << ": ()\n";
    s << "  С" << n << ": (да)\nEndF\n";
    s << "Rule 1\n  =(П.С1; да)\nDo\n  =(Цель.Г; x) 100\nEndR\n";
    for (int i = 2; i <= n; ++i)
        s << "Rule " << i << "\n  =(П.С" << i << "; да)\nDo\n  =(П.С" << i - 1 << "; да) 100\nEndR\n";
    return s.str();
}

TEST_F(EngineTest, ChainsUpToTheDepthCeilingCompleteAndDeeperOnesEndWithAMessage) {
    struct Case {
        int ceiling;  // 0: the engine's own
        int rules;
        bool completes;
    };
    const Case cases[] = {
        {1000, 999, true},
        {1000, 1001, false},
#ifndef VORNIK_ASAN
        // Deeper than any fixed limit the engine ever had: only memory bounds a chain.
        {0, 100001, true},
#endif
    };
    for (const Case& c : cases) {
        Load(Chain(c.rules));
        if (c.ceiling) engine->MaxProofDepth = c.ceiling;
        const auto before = Context().FrameStack;
        EXPECT_EQ(Search(), c.completes) << c.rules;
        if (c.completes) {
            // Every nested conclusion reports its value, the goal's comes last.
            const auto sol = Solutions();
            ASSERT_EQ(sol.size(), 3u + c.rules + 2u);
            EXPECT_EQ(sol.at(3), "п.с" + std::to_string(c.rules - 1) + " = да с уверенностью 100 %");
            EXPECT_EQ(sol.at(sol.size() - 3), "цель.г = x с уверенностью 100 %");
            EXPECT_EQ(sol.at(sol.size() - 2), "(Правило 1)");
            // Every fact of the chain reached the file, saved once at the end of the search.
            EXPECT_EQ(FactFile(), FactsText());
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{"error: Цепочка вывода слишком глубока: более " +
                                                        std::to_string(c.ceiling) +
                                                        " вложенных правил. Консультация прекращена"});
            EXPECT_EQ(Solutions().size(), 3u);
        }
        EXPECT_EQ(Context().FrameStack, before);
    }
}

TEST_F(EngineTest, MoreSiblingProofsThanTheDepthLimitAreNotNested) {
    // One proof after another at the same level, more of them than proofs may nest: the last
    // rule, the only one whose condition holds, gives the solution.
    const int ceiling = 1000;
    const int rules = ceiling + 1;
    std::ostringstream s;
    s << "Frame=Цель\n  Parent:\n  Г: (да; нет)\nEndF\nFrame=П\n  Parent:\n  X: (1)\nEndF\n";
    for (int i = 1; i < rules; ++i) s << "Rule " << i << "\n  EQ(П.X; 2)\nDo\n  =(Цель.Г; нет) 100\nEndR\n";
    s << "Rule " << rules << "\n  EQ(П.X; 1)\nDo\n  =(Цель.Г; да) 100\nEndR\n";
    Load(s.str());
    engine->MaxProofDepth = ceiling;
    ASSERT_TRUE(Search()) << Joined(Boxes());
    const auto sol = Solutions();
    ASSERT_EQ(sol.size(), 5u) << Joined(sol);
    EXPECT_EQ(sol.at(3), "цель.г = да с уверенностью 100 %");
    EXPECT_EQ(sol.at(4), "(Правило " + std::to_string(rules) + ")");
}

// A rule that starts itself without end is stopped by whichever limit it meets first.
TEST_F(EngineTest, RuleThatStartsItselfEndsAtTheFirstLimitItMeets) {
    struct Case {
        int ceiling;
        long long steps;
        std::string error;
    };
    const Case cases[] = {
        {300, 1000000, "error: Цепочка вывода слишком глубока: более 300 вложенных правил. Консультация прекращена"},
        {1000000, 3000, "error: Консультация прекращена: вывод потребовал более 3000 шагов "
                        "(доказательств правил и выводов значений)"},
    };
    for (const Case& c : cases) {
        Load("Frame=Цель\n  Parent:\n  Г: (x)\nEndF\nRule 1\n  =(П.А; any) 0\nDo\n  go(п; 1) 100\n  =(Цель.Г; x) 100\nEndR\n");
        engine->MaxProofDepth = c.ceiling;
        engine->MaxInferenceSteps = c.steps;
        EXPECT_FALSE(Search());
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.error});
        EXPECT_EQ(Context().FrameStack, std::deque<TInlineText>{});
    }
}

// The budget grows with the knowledge base and never falls below its floor; a budget given
// is taken as it is.
TEST_F(EngineTest, StepBudgetFollowsTheKnowledgeBaseUnlessGiven) {
    struct Case {
        int rules;
        long long given;
        long long budget;
    };
    for (const Case c : {Case{10, 0, TEngine::DefaultMaxInferenceSteps}, Case{20000, 0, 100LL * (20000 + 20000 + 1)},
                         Case{20000, 5000, 5000}}) {
        Load(Chain(c.rules));
        engine->MaxInferenceSteps = c.given;
        EXPECT_EQ(engine->StepBudget(), c.budget) << c.rules;
    }
}

TEST_F(EngineTest, SlotAlreadyBeingDerivedFindsNothing) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=П
  Parent:
  А: ()
  Б: ()
EndF
Rule 1
  =(П.А; да)
Do
  =(Цель.Г; x) 100
EndR
Rule 2
  =(П.Б; да)
Do
  =(П.А; да) 100
EndR
Rule 3
  =(П.А; да)
Do
  =(П.Б; да) 100
EndR
)");
    ui.AnswerTyped(Cp("да"));  // б, asked once its rule failed
    ASSERT_TRUE(Search());
    EXPECT_EQ(Joined(TraceBody()), Joined({
                               "ДОКАЗЫВАЕТСЯ Правило 1", "ДОКАЗЫВАЕТСЯ Правило 2", "ДОКАЗЫВАЕТСЯ Правило 3",
                               // once for the frame named, once for the outer entries "п" of FrameStack
                               "     значение п.а уже выводится выше по цепочке: значение не найдено",
                               "     значение п.а уже выводится выше по цепочке: значение не найдено",
                               "Правило 3 НЕ ДОКАЗАНО", "      доказано условие п.б = да", "Правило 2 ДОКАЗАНО",
                               "     доказывается заключение п.а = да", "      доказано условие п.а = да",
                               "Правило 1 ДОКАЗАНО", "     доказывается заключение цель.г = x", "(Правило 1)"}));
    EXPECT_EQ(U(ui.ValueQuestions.at(0).SlotName), "б");
}

const char* kTwoCandidates = R"(Frame=Цель
  Parent:
  Г: (x; y)
EndF
Frame=П
  Parent:
  А: (да; нет)
  Б: (да; нет)
  Т(численный): ()
EndF
Rule 1
  =(П.А; да)
Do
  =(Цель.Г; x) 100
EndR
Rule 2
  =(П.Б; да)
Do
  =(Цель.Г; y) 100
EndR
Rule 3
  <(П.Т; 5)
Do
  =(Цель.Г; y) 100
EndR
)";

TEST_F(EngineTest, BreakStopsTheWholeSearchAndSaysSoOnce) {
    Load(kTwoCandidates);
    Context().FrameStack = {Cp("раньше")};
    ui.AnswerBreak();
    ASSERT_TRUE(Search());
    EXPECT_EQ(TraceBody(), (std::vector<std::string>{"ДОКАЗЫВАЕТСЯ Правило 1", "Логический вывод прерван пользователем"}));
    EXPECT_EQ(Solutions(), (std::vector<std::string>{"", "ЦЕЛЬ >> г", "РЕШЕНИЕ:", "Логический вывод прерван пользователем"}));
    EXPECT_EQ(ui.ValueQuestions.size(), 1u);
    EXPECT_FALSE(state->ContinueInference);
    EXPECT_EQ(Context().FrameStack, std::deque<TInlineText>{Cp("раньше")});
    // The next search starts afresh.
    ui = RecordingUI{};
    Context().FrameStack.clear();
    ui.AnswerChoice(0);
    ASSERT_TRUE(Search());
    EXPECT_EQ(Solutions().back(), "");
    EXPECT_EQ(Solutions().at(4), "(Правило 1)");
}

TEST_F(EngineTest, ErrorEndsTheConsultationAndRestoresTheFrameStack) {
    Load(kTwoCandidates);
    Context().FrameStack = {Cp("раньше")};
    ui.AnswerChoice(1);
    ui.AnswerChoice(1);
    state->FactBase.AddFact(Cp("п"), Cp("т"), stNumeric, Cp("много"), 100, true);
    EXPECT_FALSE(Search());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"error: 'много' не является правильным числом"});
    EXPECT_EQ(Context().FrameStack, std::deque<TInlineText>{Cp("раньше")});
    // What was done stays: the answers are facts and saved.
    EXPECT_NE(FactFile().find("нет"), std::string::npos);
}

TEST_F(EngineTest, LinguisticConsultationFromTheDescriptionFile) {
    Load(R"(Frame=Цель
  Parent:
  Лечение: (покой; врач)
EndF
Frame=Больной
  Parent:
  Температура(лп): (нормальная; высокая)
EndF
Rule 1
  =(Больной.Температура; высокая) 0
Do
  =(Цель.Лечение; врач) 100
EndR
)",
         "1\nтемпература\n35\n41\n3\n2\nнормальная\n100\n30\n0\nвысокая\n0\n60\n100\n");
    ASSERT_EQ(state->KnowledgeBase.Lingvars.Count(), 1);
    ui.ValueAnswers.push_back({DialogResult::Ok, -1, "39"});
    ASSERT_TRUE(Search());
    // 39 lies between 38 and 41, nearer to 38: the grade there is 60.
    EXPECT_EQ(Solutions().at(3), "цель.лечение = врач с уверенностью 60 %");
    EXPECT_EQ(TraceBody().at(1), "      доказано условие больной.температура = высокая");
}

}  // namespace

namespace {

TEST_F(EngineTest, SlotReportedByAnEarlierDerivationAndReplacedSinceIsNotUsed) {
    // The comparison value п.y comes from rule 2, whose fact entry rule 3 then replaces while
    // п.x is derived; п.x itself gets no value, so only the replaced entry would describe it.
    Load(R"(Frame=Цель
  Parent:
  Г: (x)
EndF
Frame=П
  Parent:
  Y(лп): ()
  Z: (да)
EndF
Rule 1
  =(П.X; п.y) 0
Do
  =(Цель.Г; x) 100
EndR
Rule 2
  =(П.Z; да)
Do
  =(П.Y; первое) 100
EndR
Rule 3
  =(П.Z; да)
Do
  =(П.Y; второе) 100
  ms(П.X; x) 100
EndR
)");
    EXPECT_TRUE(Search());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"message: x", "message: Ошибка: не верен найденный факт"}));
    const auto t = Trace();
    EXPECT_EQ(t.at(t.size() - 2), "      не доказано условие п.x = п.y");
    EXPECT_EQ(t.back(), "Правило 1 НЕ ДОКАЗАНО");
}

}  // namespace

namespace {

TEST_F(EngineTest, SearchThatBranchesWithoutEndStopsAfterTheStepLimit) {
    // Rule i starts rule i+1 twice: 2^12 proofs, beyond the limit set here.
    std::ostringstream kb;
    kb << "Frame=Цель\n  Parent:\n  Г: (x)\nEndF\nFrame=П\n  Parent:\n  А: (да)\nEndF\n";
    for (int i = 1; i <= 12; ++i) {
        kb << "Rule " << i << "\n  =(П.А; any)\nDo\n";
        if (i < 12) kb << "  go(п; " << i + 1 << ") 100\n  go(п; " << i + 1 << ") 100\n";
        if (i == 1) kb << "  =(Цель.Г; x) 100\n";
        kb << "EndR\n";
    }
    Load(kb.str());
    engine->MaxInferenceSteps = 2000;  // each proof also derives П.А once
    Context().FrameStack = {Cp("раньше")};
    EXPECT_FALSE(Search());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"error: Консультация прекращена: вывод потребовал более 2000 шагов "
                                                "(доказательств правил и выводов значений)"});
    EXPECT_EQ(Context().FrameStack, std::deque<TInlineText>{Cp("раньше")});
    // The same search within the limit completes.
    Load(kb.str());
    EXPECT_TRUE(Search());
    EXPECT_EQ(Solutions().at(Solutions().size() - 3), "цель.г = x с уверенностью 100 %");
}

// A front end that answers its progress call with "stop": the search ends as "Прервать" ends it,
// after exactly one interval of steps; a front end that lets it go on sees every interval.
TEST_F(EngineTest, ProgressCallEveryIntervalCanStopTheSearch) {
    struct ProgressUI : RecordingUI {
        bool goOn = true;
        std::vector<long long> calls;
        bool SearchProgress(long long steps) override {
            calls.push_back(steps);
            return goOn;
        }
    };
    std::ostringstream kb;
    kb << "Frame=Цель\n  Parent:\n  Г: (x)\nEndF\nFrame=П\n  Parent:\n  А: (да)\nEndF\n";
    for (int i = 1; i <= 13; ++i) {
        kb << "Rule " << i << "\n  =(П.А; any)\nDo\n";
        if (i < 13) kb << "  go(п; " << i + 1 << ") 100\n  go(п; " << i + 1 << ") 100\n";
        if (i == 1) kb << "  =(Цель.Г; x) 100\n";
        kb << "EndR\n";
    }
    for (bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "goes on" : "stops");
        const std::string klb = (dir_ / "progress.klb").string();
        std::ofstream(klb, std::ios::binary) << kb.str();
        ProgressUI progress;
        progress.goOn = goOn;
        ShellState own(progress, clock);
        own.KBFileName = klb;
        LoadKnowledgeFile(own, klb);
        TEngine searching(own);
        ASSERT_TRUE(RunCommand(progress, [&] { searching.Solution_Search(); }));
        ASSERT_FALSE(progress.calls.empty());
        for (std::size_t i = 0; i < progress.calls.size(); ++i)
            EXPECT_EQ(progress.calls[i], static_cast<long long>(i + 1) * SearchProgressInterval);
        if (goOn) {
            EXPECT_GT(progress.calls.size(), 1u);
            EXPECT_EQ(U(progress.Solutions.at(progress.Solutions.size() - 3)), "цель.г = x с уверенностью 100 %");
        } else {
            EXPECT_EQ(progress.calls.size(), 1u);
            EXPECT_EQ(U(progress.Solutions.back()), "Логический вывод прерван пользователем");
        }
    }
}

}  // namespace
