// SPDX-License-Identifier: GPL-3.0-or-later
// Solution search, next solution, goal selection and rule proving, with their trace lines.
#include "EngineFixture.h"

using namespace vornik;
using namespace vornik::testing;

namespace {

// Runs the engine's commands on small knowledge bases written inline and compares what the user
// would see (trace, solution pane, questions, boxes) and what stays in the goal context. Answers
// are queued on ui before a command, because the command consumes them while it runs. The fact
// base and the context's rule index and frame stack outlive a command, so in tests with several
// commands the order matters. Such tests put a fresh RecordingUI in place between commands, so
// that each comparison sees just the lines of the last one.
const char* kDiagnosis = R"(TITLE=Диагностика
Frame=Цель
  Parent:
  Диагноз: (грипп; ангина; здоров)
EndF
Frame=Пациент
  Parent:
  Температура [Какая у Вас температура?](численный): ()
  Кашель [Есть ли кашель?]: (да; нет)
EndF
Rule 3
  GT(Пациент.Температура; 37)
  EQ(Пациент.Кашель; да)
Do
  =(Цель.Диагноз; грипп) 100
EndR
)";

TEST_F(EngineTest, TopLevelProofWritesTheDescribedTraceAndSolutionLines) {
    Load(kDiagnosis);
    ui.AnswerTyped("38");
    ui.AnswerChoice(0);
    ASSERT_TRUE(Search());
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           kHeaderLine, "ЦЕЛЬ >> диагноз", "", "ДОКАЗЫВАЕТСЯ Правило 3",
                           "      доказано условие пациент.температура > 37",
                           "      доказано условие пациент.кашель = да", "Правило 3 ДОКАЗАНО",
                           "     доказывается заключение цель.диагноз = грипп", "(Правило 3)"}));
    // The pane ends with an empty line here because the first candidate rule already proved the
    // goal; a solution from a later candidate has none.
    EXPECT_EQ(Solutions(), (std::vector<std::string>{"", "ЦЕЛЬ >> диагноз", "РЕШЕНИЕ:",
                                                     "цель.диагноз = грипп с уверенностью 100 %", "(Правило 3)", ""}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    // The synonyms were kept as their signs at load; the answers became facts in the file.
    EXPECT_EQ(state->KnowledgeBase.Rules.Items(0)->Conditions.Items(0)->Relation, ">");
    EXPECT_NE(FactFile().find("температура"), std::string::npos);
    EXPECT_NE(FactFile().find("грипп"), std::string::npos);
    // The index follows the rule's name, not its place in the list: the base has a single rule, at
    // position 0, but it is called 3, and 3 - 1 = 2.
    EXPECT_EQ(Context().RuleIndex, 2);
    EXPECT_EQ(Context().FrameStack, std::deque<TInlineText>{});
}

// The kind of question follows from the slot's declaration: the temperature slot is marked numeric
// and has an empty value list, so it is typed with no menu, while the cough slot offers its two
// listed values. AnswerChoice takes a zero-based menu position, so 1 picks "нет" and the rule
// fails.
TEST_F(EngineTest, QuestionsShowFrameSlotPromptAndMenu) {
    Load(kDiagnosis);
    ui.AnswerTyped("38");
    ui.AnswerChoice(1);
    Search();
    ASSERT_EQ(ui.ValueQuestions.size(), 2u);
    const ValueQuestion& t = ui.ValueQuestions[0];
    EXPECT_EQ(U(t.Caption), "ВВОД ЗНАЧЕНИЯ");
    EXPECT_EQ(U(t.FrameLabel), "пациент, температура");
    EXPECT_EQ(U(t.Prompt), "Какая у Вас температура?");
    EXPECT_TRUE(t.NumericInput);
    EXPECT_TRUE(t.Menu.empty());
    const ValueQuestion& k = ui.ValueQuestions[1];
    EXPECT_EQ(U(k.Caption), "ВЫБОР ЗНАЧЕНИЯ");
    EXPECT_EQ(U(k.Menu), (std::vector<std::string>{"да", "нет"}));
    EXPECT_FALSE(k.NumericInput);
    // "нет": the second condition fails, the solution pane has nothing after the header.
    EXPECT_EQ(Solutions(), (std::vector<std::string>{"", "ЦЕЛЬ >> диагноз", "РЕШЕНИЕ:"}));
    EXPECT_EQ(TraceBody().back(), "Правило 3 НЕ ДОКАЗАНО");
    // A failed search leaves the goal frame on the stack, whereas the successful one in the test
    // above ends with an empty stack.
    EXPECT_EQ(Context().FrameStack, std::deque<TInlineText>{Cp("цель")});
}

// Each rule depends on a slot of its own, so the queued answers alone decide which rule is proved:
// choice 0 is "да" and proves the rule, choice 1 is "нет" and moves the search on to the next.
const char* kThreeRules = R"(Frame=Цель
  Parent:
  Диагноз: (грипп; ангина; здоров)
EndF
Frame=П
  Parent:
  А: (да; нет)
  Б: (да; нет)
  В: (да; нет)
EndF
Rule 1
  =(П.А; да)
Do
  =(Цель.Диагноз; грипп) 100
EndR
Rule 2
  =(П.Б; да)
Do
  =(Цель.Диагноз; ангина) 100
EndR
Rule 3
  =(П.В; да)
Do
  =(Цель.Диагноз; здоров) 100
EndR
)";

// Covers the whole life of the rule index: the search stops at rule 2, Next goes on from rule 3
// without trying rules 1 and 2 again, further calls find nothing, and clearing the facts resets
// it.
TEST_F(EngineTest, NextSolutionResumesAfterTheRuleProvedLast) {
    Load(kThreeRules);
    ui.AnswerChoice(1);  // а = нет
    ui.AnswerChoice(0);  // б = да
    ASSERT_TRUE(Search());
    EXPECT_EQ(TraceBody(), (std::vector<std::string>{
                               "ДОКАЗЫВАЕТСЯ Правило 1", "      не доказано условие п.а = да", "Правило 1 НЕ ДОКАЗАНО",
                               "ДОКАЗЫВАЕТСЯ Правило 2", "      доказано условие п.б = да", "Правило 2 ДОКАЗАНО",
                               "     доказывается заключение цель.диагноз = ангина", "(Правило 2)"}));
    EXPECT_EQ(Context().RuleIndex, 1);
    // A solution found by a later candidate gets no closing empty line.
    EXPECT_EQ(Solutions(), (std::vector<std::string>{"", "ЦЕЛЬ >> диагноз", "РЕШЕНИЕ:",
                                                     "цель.диагноз = ангина с уверенностью 100 %", "(Правило 2)"}));

    // Drops the lines recorded by the search, so the trace compared below is that of Next alone.
    ui = RecordingUI{};
    ui.AnswerChoice(0);  // в = да
    ASSERT_TRUE(Next());
    EXPECT_EQ(TraceBody(), (std::vector<std::string>{
                               "ДОКАЗЫВАЕТСЯ Правило 3", "      доказано условие п.в = да", "Правило 3 ДОКАЗАНО",
                               "     доказывается заключение цель.диагноз = здоров", "(Правило 3)"}));
    EXPECT_EQ(Context().RuleIndex, 2);

    // A call that finds nothing still moves the index by one. It stands at 2 after rule 3, then
    // becomes 3 and 4 although the base has three rules, so code that uses the index as a list
    // position must expect values past the end.
    for (int expected : {3, 4}) {
        ui = RecordingUI{};
        ASSERT_TRUE(Next());
        EXPECT_EQ(Solutions(), (std::vector<std::string>{"РЕШЕНИЕ:", "Решений больше нет"}));
        EXPECT_EQ(Trace(), (std::vector<std::string>{"", "РЕШЕНИЕ:", "Решений больше нет"}));
        EXPECT_EQ(Context().RuleIndex, expected);
    }
    // Clearing the fact base starts again from the first rule.
    engine->ClearFactBase();
    EXPECT_EQ(Context().RuleIndex, 0);
    EXPECT_EQ(state->FactBase.Facts.Count(), 0);
}

// Next resumes after the current index, and a freshly loaded context has index 0. Rule 1 is
// therefore passed over without having been tried, and the single queued answer goes to the
// question of rule 2.
TEST_F(EngineTest, NextSolutionRightAfterLoadingStartsAtTheSecondRule) {
    Load(kThreeRules);
    ui.AnswerChoice(0);
    ASSERT_TRUE(Next());
    EXPECT_EQ(TraceBody().front(), "ДОКАЗЫВАЕТСЯ Правило 2");
}

// Each failed search adds one more goal entry to the stack, so two of them leave two equal
// entries. No answers are queued for the second search because the first one stored all three as
// facts.
TEST_F(EngineTest, FailedSearchLeavesTheGoalEntryAndASecondSearchBehavesTheSame) {
    Load(kThreeRules);
    for (int i = 0; i < 3; ++i) ui.AnswerChoice(1);
    Search();
    EXPECT_EQ(Context().FrameStack, std::deque<TInlineText>{Cp("цель")});
    const auto first = TraceBody();
    ui = RecordingUI{};
    Search();  // the answers are facts now
    EXPECT_EQ(Context().FrameStack, (std::deque<TInlineText>{Cp("цель"), Cp("цель")}));
    // The first run writes three lines for each of the three rules: start, failed condition, rule
    // not proved. That makes 9, and the second run has 12.
    EXPECT_EQ(TraceBody().size(), first.size() + 3);  // three "найден факт" lines
    EXPECT_EQ(TraceBody()[1], "     найден факт п.а = нет, KD=100%");
}

TEST_F(EngineTest, CommandsWithoutGoalOrRuleSayWhy) {
    struct Case {
        const char* kb;
        int command;  // 0 search, 1 next, 2 select goal, 3 search without a chosen goal, 4 next without
        std::vector<std::string> boxes;
    };
    const std::vector<Case> cases = {
        {"Frame=Цель\n  Parent:\n  А: (x; y)\n  Б: (x; y)\nEndF\n", 3, {"warning: Не выбрана цель!"}},
        {"Frame=Цель\n  Parent:\n  А: (x; y)\n  Б: (x; y)\nEndF\n", 4, {"warning: Не выбрана цель!"}},
        {"TITLE=x\n", 2, {"warning: База знаний не содержит фреймов!"}},
        {"Frame=Другой\n  Parent:\n  А: (x)\nEndF\n", 2, {"message: Ошибка: нет фрейма \"Цель\""}},
        {"Frame=Цель\n  Parent:\n  А: (x; y)\nEndF\n", 0,
         {"message: Нет правила в базе знаний, которое приводит к цели а"}},
    };
    for (const auto& c : cases) {
        Load(c.kb, {}, c.command != 2);
        // Discards whatever was recorded while loading, so that only the boxes of the command
        // itself are compared.
        ui = RecordingUI{};
        // Commands 3 and 4 need a base that has goals but a context without a chosen one, so the
        // goal is emptied after loading.
        if (c.command >= 3) Context().Goal.clear();
        if (c.command == 0 || c.command == 3) Search();
        if (c.command == 4) Next();
        if (c.command == 1) Next();
        if (c.command == 2) engine->Select_Goal();
        EXPECT_EQ(Boxes(), c.boxes) << c.kb;
    }
}

// Two slots in the goal frame make Select_Goal ask which one to take. The rule plays no part, as
// the test using this base runs no search.
const char* kTwoGoals = R"(Frame=Цель
  Parent:
  Первая: (x; y)
  Вторая: (x; y)
EndF
Rule 1
  =(П.А; да)
Do
  =(Первая; x) 100
EndR
)";

// TaskAnswers are used up in order, one for each Select_Goal call: position 1, position 0,
// position 1, then nullopt for a cancelled dialog. Each goal has a context of its own, and Index
// tells which one is current.
TEST_F(EngineTest, GoalSelectionSwitchesContextsAndKeepsTheirNames) {
    Load(kTwoGoals);
    ui.TaskAnswers = {1, 0, 1, std::nullopt};
    engine->Select_Goal();
    EXPECT_EQ(U(ui.TaskQuestions.at(0)), (std::vector<std::string>{"первая", "вторая"}));
    EXPECT_EQ(U(Context().Goal), "вторая");
    EXPECT_EQ(Context().Index, 1);
    EXPECT_EQ(U(ui.GoalLabel), "Цель: вторая");
    engine->Select_Goal();
    EXPECT_EQ(U(Context().Goal), "первая");
    engine->Select_Goal();
    EXPECT_EQ(U(Context().Goal), "вторая");
    EXPECT_EQ(Context().Index, 1);
    // The context that is not current must keep its own goal name; writing the new name into it
    // would lose the first goal.
    EXPECT_EQ(state->GoalContexts[0]->Goal, Cp("первая"));
    engine->Select_Goal();  // cancelled: nothing changes
    EXPECT_EQ(U(Context().Goal), "вторая");
    // The goal list: only an exact item chooses.
    engine->ChooseGoal(Cp("перв"));
    EXPECT_EQ(U(Context().Goal), "вторая");
    engine->ChooseGoal(Cp("первая"));
    EXPECT_EQ(U(Context().Goal), "первая");
    EXPECT_EQ(Context().Index, 0);
    EXPECT_EQ(U(ui.GoalLabel), "Цель: первая");
}

TEST_F(EngineTest, OneGoalIsChosenWithoutTheDialog) {
    Load("Frame=Цель\n  Parent:\n  Единственная: (x)\nEndF\n");
    // Emptied first, so that the name checked below can only come from Select_Goal.
    Context().Goal.clear();
    engine->Select_Goal();
    EXPECT_TRUE(ui.TaskQuestions.empty());
    EXPECT_EQ(U(Context().Goal), "единственная");
    EXPECT_EQ(U(ui.GoalLabel), "Цель: единственная");
}

// A conclusion without a frame matches whatever frame is asked for, while a request without a
// frame finds just such conclusions. Rule 3 qualifies for the goal frame through its second
// conclusion, so all conclusions of a rule count. Rule 2 shows that a message conclusion is a
// candidate as well. With the filter "грипп" rule 2 drops out, which leaves positions 0 and 2.
TEST_F(EngineTest, RuleCandidatesFollowFrameSlotAndValueFilter) {
    Load(R"(Frame=Цель
  Parent:
  Диагноз: (грипп; ангина)
EndF
Rule 1
  =(а; б)
Do
  =(Цель.Диагноз; грипп) 100
EndR
Rule 2
  =(а; б)
Do
  ms(Диагноз; ангина) 100
EndR
Rule 3
  =(а; б)
Do
  =(Другой.Диагноз; ангина) 100
  =(Диагноз; грипп) 100
EndR
Rule 4
  =(а; б)
Do
  =(Цель.Прочее; x) 100
EndR
)");
    struct Case {
        std::string frame, slot, filter;
        int start;
        bool next;
        std::vector<int> found;  // positions found by repeated FindNextRuleFor
    };
    // FindFirstRuleFor includes the start position and FindNextRuleFor begins after it: from 1 the
    // former finds 1 and 2, the latter just 2. The last row shows that letter case is ignored.
    const std::vector<Case> cases = {
        {"цель", "диагноз", "", 0, false, {0, 1, 2}},
        {"", "диагноз", "", 0, false, {1, 2}},
        {"другой", "диагноз", "", 0, false, {1, 2}},
        {"цель", "диагноз", "грипп", 0, false, {0, 2}},
        {"другой", "диагноз", "ангина", 0, false, {1, 2}},
        {"цель", "диагноз", "", 1, false, {1, 2}},
        {"цель", "диагноз", "", 1, true, {2}},
        {"цель", "нет", "", 0, false, {}},
        {"ЦЕЛЬ", "ДИАГНОЗ", "", 0, false, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        std::vector<int> found;
        int cursor = c.start;
        bool ok = c.next ? engine->FindNextRuleFor(Cp(c.frame), Cp(c.slot), Cp(c.filter), cursor)
                         : engine->FindFirstRuleFor(Cp(c.frame), Cp(c.slot), Cp(c.filter), cursor);
        while (ok) {
            found.push_back(cursor);
            // The position is reported twice, in the caller's cursor and in the knowledge base,
            // and the two must agree after every hit.
            EXPECT_EQ(state->KnowledgeBase.RuleCursor, cursor);
            ok = engine->FindNextRuleFor(Cp(c.frame), Cp(c.slot), Cp(c.filter), cursor);
        }
        EXPECT_EQ(found, c.found) << c.frame << "." << c.slot << " filter " << c.filter;
        // When nothing matches, the caller's cursor must stay where it was.
        if (c.found.empty()) {
            EXPECT_EQ(cursor, c.start);
        }
    }
}

// Rule 1 has no conditions and counts as not proved, so an empty condition list is no automatic
// success. In rule 2 the second answer is "нет", which ends the proof before the third slot is
// asked about; hence two questions for three conditions.
TEST_F(EngineTest, RuleProofStopsAtTheFirstFailedConditionAndNeedsOne) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x; y)
EndF
Frame=П
  Parent:
  А: (да; нет)
  Б: (да; нет)
  В: (да; нет)
EndF
Rule 1
Do
  =(Цель.Г; x) 100
EndR
Rule 2
  =(П.А; да)
  =(П.Б; да)
  =(П.В; да)
Do
  =(Цель.Г; y) 100
EndR
)");
    ui.AnswerChoice(0);
    ui.AnswerChoice(1);
    Search();
    EXPECT_EQ(TraceBody(), (std::vector<std::string>{
                               "ДОКАЗЫВАЕТСЯ Правило 1", "Правило 1 НЕ ДОКАЗАНО", "ДОКАЗЫВАЕТСЯ Правило 2",
                               "      доказано условие п.а = да", "      не доказано условие п.б = да",
                               "Правило 2 НЕ ДОКАЗАНО"}));
    EXPECT_EQ(ui.ValueQuestions.size(), 2u);
}

TEST_F(EngineTest, RuleNameThatIsNoNumberEndsTheConsultationBeforeItsConclusions) {
    Load("Frame=Цель\n  Parent:\n  Г: (x; y)\nEndF\nRule abc\n  =(Г; any) 0\nDo\n  ms(Г; привет) 100\nEndR\n");
    // The goal has one value, so "any" holds; the rule's name then fails to convert.
    Context().FrameStack = {Cp("старое")};
    EXPECT_FALSE(Search());
    ASSERT_EQ(ui.Errors.size(), 1u);
    EXPECT_NE(U(ui.Errors[0]).find("abc"), std::string::npos);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(TraceBody().back(), "      доказано условие Цель.г = any");
    // The consultation's entries are gone again.
    EXPECT_EQ(Context().FrameStack, std::deque<TInlineText>{Cp("старое")});
}

// Rule 1 needs a slot that rule 2 concludes, so the engine proves rule 2 in the middle of rule 1
// instead of asking for the value. That is why one answer, for the condition of rule 2, is enough.
TEST_F(EngineTest, NestedProofAndSolutionLines) {
    Load(R"(Frame=Цель
  Parent:
  Г: (x; y)
EndF
Frame=П
  Parent:
  А: (да; нет)
  Б: (да; нет)
EndF
Rule 1
  =(П.Б; да)
Do
  =(Цель.Г; x) 90
EndR
Rule 2
  =(П.А; да)
Do
  =(П.Б; да) 80
EndR
)");
    ui.AnswerChoice(0);
    ASSERT_TRUE(Search());
    EXPECT_EQ(TraceBody(), (std::vector<std::string>{
                               "ДОКАЗЫВАЕТСЯ Правило 1", "ДОКАЗЫВАЕТСЯ Правило 2", "      доказано условие п.а = да",
                               "Правило 2 ДОКАЗАНО", "     доказывается заключение п.б = да",
                               "Правило 1 НЕ ДОКАЗАНО"}));
    // The inner rule gave "да" with 80, below the condition's default threshold of 100: the
    // condition fails without a line; every established value reaches the solution pane.
    EXPECT_EQ(Solutions(), (std::vector<std::string>{"", "ЦЕЛЬ >> г", "РЕШЕНИЕ:", "п.б = да с уверенностью 80 %"}));
    EXPECT_TRUE(ui.Boxes.empty());
    // Index 1 belongs to rule 2, the one proved inside, even though the goal's own rule failed.
    EXPECT_EQ(Context().RuleIndex, 1);
}

// The expected figure is the smaller condition certainty times the conclusion's certainty, divided
// by 100, with halves rounded to the even neighbour. For 100, 80 and 90 it is 80 * 90 / 100 = 72;
// 75 with 50 gives 37.5 and so 38, while 85 with 50 gives 42.5 and so 42.
TEST_F(EngineTest, RunningCertaintyIsTheLeastOfTheConditionsAndScalesTheConclusion) {
    struct Case {
        int a, b, conclusion;
        const char* line;
    };
    const std::vector<Case> cases = {
        {100, 100, 100, "цель.г = x с уверенностью 100 %"},
        {75, 100, 50, "цель.г = x с уверенностью 38 %"},  // 37.5 to the even neighbour
        {100, 80, 90, "цель.г = x с уверенностью 72 %"},
        {70, 90, 100, "цель.г = x с уверенностью 70 %"},
        {85, 100, 50, "цель.г = x с уверенностью 42 %"},  // 42.5 to the even neighbour
        {0, 100, 100, "цель.г = x с уверенностью 0 %"},
    };
    // Names a failing case by its certainties.
    auto name = [](const Case& c) {
        return "а " + std::to_string(c.a) + ", б " + std::to_string(c.b) + ", заключение " + std::to_string(c.conclusion);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c));
        // The 0 after each condition lowers its threshold. With the default of 100, values of
        // lower certainty would fail the condition and no conclusion would be reached.
        Load("Frame=Цель\n  Parent:\n  Г: (x; y)\nEndF\nFrame=П\n  Parent:\n  А: (да)\n  Б: (да)\nEndF\n"
             "Rule 1\n  =(П.А; да) 0\n  =(П.Б; да) 0\nDo\n  =(Цель.Г; x) " +
             std::to_string(c.conclusion) + "\nEndR\n");
        // The certainties are set on the loaded slots of the second frame. Each slot has a single
        // value, so the search takes it without a question and no answers are queued.
        state->KnowledgeBase.Frames.Items(1)->Slots.Items(0)->Certainty = static_cast<std::uint8_t>(c.a);
        state->KnowledgeBase.Frames.Items(1)->Slots.Items(1)->Certainty = static_cast<std::uint8_t>(c.b);
        ASSERT_TRUE(Search());
        // Entries 0 to 2 are the empty line, the goal line and the solution heading; the
        // conclusion comes fourth.
        EXPECT_EQ(Solutions().at(3), c.line);
    }
}

TEST_F(EngineTest, FactFileRegistersNoGoals) {
    Load("Frame=Цель\n  Parent:\n  Г: (x; y)\nEndF\n");
    // The context pointers are copied before the fact file is loaded, so the comparison afterwards
    // notices an added, removed or replaced context.
    const std::vector<tcontext*> goals = state->GoalContexts;
    tcontext* const context = state->FactBase.Context;
    // The goal frame of a fact file holds solutions, not goals, whatever shape its lines have.
    std::ofstream((dir_ / "kb.dtb").string(), std::ios::binary)
        << Cp("Frame=Цель (05.03.2024,14:07:09)\r\n  г:(x) 100 (05.03.2024,14:07:09)\r\n  н: (y)\r\nEndF\r\n");
    LoadKnowledgeFile(*state, (dir_ / "kb.dtb").string());
    EXPECT_EQ(state->GoalContexts, goals);
    EXPECT_EQ(state->FactBase.Context, context);
    EXPECT_TRUE(ui.GoalItems.empty());
    EXPECT_EQ(state->FactBase.Facts.Count(), 1);
}

}  // namespace
