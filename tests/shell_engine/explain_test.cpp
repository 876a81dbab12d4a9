// SPDX-License-Identifier: GPL-3.0-or-later
// "Why is this asked" at an open question and "how was this concluded" after a search, on small
// knowledge bases that put every kind of source on one path.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "EngineFixture.h"

namespace vornik::testing {
namespace {

// A RecordingUI that lets a test look at the engine while a question is open.
class AskingUI : public RecordingUI {
public:
    // Runs while the engine is waiting for an answer, so the callback sees the chain of rules
    // behind the open question. Left empty, the class behaves like RecordingUI.
    std::function<void()> OnAsk;
    // The callback comes before the base class takes its queued answer, because once the answer is
    // returned the engine moves on and the state to be looked at is gone.
    ValueAnswer AskValue(const ValueQuestion& q) override {
        if (OnAsk) OnAsk();
        return RecordingUI::AskValue(q);
    }
    AllValuesAnswer AskAllValues(const AllValuesQuestion& q) override {
        if (OnAsk) OnAsk();
        return RecordingUI::AskAllValues(q);
    }
};

// A test first calls LoadAsking, which replaces both state and engine, then adjusts slots or facts
// and queues answers, and only then calls SearchGoal. Anything set on the state before LoadAsking
// is lost with the old one.
class ExplainTest : public EngineTest {
protected:
    // The fixture's loader, then a fresh state over an AskingUI with the same knowledge base.
    void LoadAsking(const std::string& klb) {
        // Has to come first: the knowledge base is read again below from kb.klb in the test's
        // directory.
        Load(klb);
        // The engine was built over the old state, which the next assignment destroys, so the
        // engine goes first.
        engine.reset();
        // From here the engine's questions reach asking, so answers queued on the fixture's own UI
        // would not be used.
        state = std::make_unique<ShellState>(asking, clock);
        state->KBFileName = (dir_ / "kb.klb").string();
        LoadKnowledgeFile(*state, state->KBFileName);
        engine = std::make_unique<TEngine>(*state);
    }
    // The goal is picked inside the same command as the search that needs it. The result is that
    // of RunCommand, which the tests assert before they read any explanation.
    bool SearchGoal(const std::string& goal) {
        return RunCommand(asking, [&] {
            engine->ChooseGoal(Cp(goal));
            engine->Solution_Search();
        });
    }
    // Changes the slot in the loaded knowledge base, so a later load would undo it. A failed
    // lookup ends only this helper, not the calling test, but it does mark the test as failed.
    void SetSlotCertainty(const std::string& frame, const std::string& slot, std::uint8_t cert) {
        int fi = -1, si = -1;
        ASSERT_TRUE(state->KnowledgeBase.Frames.Find(Cp(frame), fi));
        ASSERT_TRUE(state->KnowledgeBase.Frames.Items(fi)->Slots.Find(Cp(slot), si));
        state->KnowledgeBase.Frames.Items(fi)->Slots.Items(si)->Certainty = cert;
    }
    // A tree as indented lines (UTF-8).
    static void Print(const THowNode& n, int depth, std::vector<std::string>& out) {
        // Two spaces per level, the same indentation the expected texts are written with. A parent
        // is printed before its children, so the output reads top down.
        out.push_back(std::string(2 * depth, ' ') + U(n.Text));
        for (const auto& c : n.Children) Print(c, depth + 1, out);
    }
    static std::string Tree(const THowTree& t) {
        std::vector<std::string> lines;
        Print(t.Root, 0, lines);
        return Joined(lines);
    }

    AskingUI asking;
};

// Rule 1 needs п.б, which only rule 2 concludes, and rule 2 needs a default and an asked answer.
// The number after a condition is the lowest certainty it accepts, the one after a conclusion is
// the certainty of that conclusion. With п.т at 70, rule 2 gives 52, just enough for the 50 that
// rule 1 demands.
const std::string kTwoDeep =
    "Frame=Цель\n  Parent:\n  Г: ()\nEndF\n"
    "Frame=П\n  Parent:\n  Т: (да)\n  А [Есть ли кашель?]: (да; нет)\n  Б: ()\nEndF\n"
    "Rule 1\n  =(П.Б; x) 50\nDo\n  =(Цель.Г; итог) 100\nEndR\n"
    "Rule 2\n  =(П.Т; да) 50\n  EQ(П.А; да)\nDo\n  =(П.Б; x) 75\nEndR\n";

TEST_F(ExplainTest, WhyAtAQuestionTwoRulesDeepAndNothingOnceItIsAnswered) {
    LoadAsking(kTwoDeep);
    SetSlotCertainty("П", "Т", 70);  // the single value stands as a default with certainty 70
    std::vector<std::string> why;
    // The lines have to be copied here, during the question: after the search WhyLines is empty,
    // as checked below.
    asking.OnAsk = [&] { why = U(engine->WhyLines()); };
    // Choice 0 is the first listed value, "да", which condition 2 of rule 2 asks for.
    asking.AnswerChoice(0);
    ASSERT_TRUE(SearchGoal("г"));
    ASSERT_EQ(asking.ValueQuestions.size(), 1u);
    // The order runs from the open question outwards to the goal: for each rule, the condition
    // being proved, the conditions already met, and then what the rule is wanted for. Condition 1
    // of rule 1 is the one being worked on, so no proved condition is listed there.
    const std::vector<std::string> expected = {
        "Спрашивается значение п.а: «Есть ли кашель?»",
        "Это нужно правилу 2 для условия 2: п.а = да",
        "    уже доказано условие 1: п.т = да, уверенность 70 %",
        "Правило 2 выводит значение п.б",
        "Это нужно правилу 1 для условия 1: п.б = x (уверенность не ниже 50 %)",
        "Правило 1 выводит значение цели консультации: г",
    };
    EXPECT_EQ(Joined(why), Joined(expected));
    EXPECT_TRUE(engine->WhyLines().empty()) << "no question is open after the search";

    // The same proof told the other way round, with the rounding of 70 * 75 %.
    const auto trees = engine->HowTrees();
    // One tree per established conclusion, in the order of proof: rule 2 finishes before rule 1,
    // which was waiting for it.
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(U(trees[0].SolutionLine), "п.б = x с уверенностью 52 %");
    // The goal keeps 52 because its only condition has 52 and the conclusion has 100: 52 * 100 /
    // 100.
    EXPECT_EQ(U(trees[1].SolutionLine), "цель.г = итог с уверенностью 52 %");
    EXPECT_EQ(Tree(trees[0]), Joined({
                                  "п.б = x с уверенностью 52 %",
                                  "  Установлено правилом 2",
                                  "  Условие 1: п.т = да (уверенность не ниже 50 %) - выполнено с уверенностью 70 %",
                                  "    значение «да» - единственное значение слота п.т, взятое по умолчанию с "
                                  "уверенностью слота 70 %",
                                  "  Условие 2: п.а = да - выполнено с уверенностью 100 %",
                                  "    значение «да» - ответ пользователя на вопрос «Есть ли кашель?»",
                                  "  Уверенность 52 %",
                                  "    наименьшая из уверенностей условий: 70, 100 -> 70 %",
                                  "    с уверенностью заключения 75 %: 70 * 75 / 100 = 52,5, округлено до 52 %",
                              }));

    // A knowledge base loaded again has new rules: the proofs of the old ones are not told.
    LoadKnowledgeFile(*state, state->KBFileName);
    EXPECT_TRUE(engine->HowTrees().empty());
    // The solution line kept from before the reload finds no proof either, so a stale line cannot
    // be explained with the new rules.
    EXPECT_FALSE(engine->Explanations().HowTreeOfLine(trees[1].SolutionLine, state->FactBase, state->Locale));
}

// Goal Г rests on an answer, two nested rules that give п.в twice (combined), and a template.
const std::string kSources =
    "Frame=Цель\n  Parent:\n  Г: ()\nEndF\n"
    "Frame=П\n  Parent:\n  Т [Есть ли температура?]: (да; нет)\n  Б: ()\n  Х: ()\n  В: ()\n"
    "  Картина: (орви; другое)\nEndF\n"
    "Frame(шаблон)=ОРВИ\n  Parent:\n  Насморк: (есть)\nEndF\n"
    "Rule 1\n  =(П.Т; да)\n  =(П.Б; x) 80\n  =(П.Х; z)\n  =(П.Картина; орви)\nDo\n  =(Цель.Г; итог) 90\nEndR\n"
    "Rule 2\n  =(П.Т; да)\nDo\n  =(П.Б; x) 80\n  =(П.В; y) 60\nEndR\n"
    "Rule 3\n  =(П.Т; да)\nDo\n  =(П.Х; z) 100\n  =(П.В; y) 50\nEndR\n";

TEST_F(ExplainTest, HowTreeShowsNestedRulesTemplateCombinationAndEarlierConsultation) {
    LoadAsking(kSources);
    // The single answer to п.т serves all three rules: rule 1 asks the question, rules 2 and 3
    // then find the stored fact. That is why the trees word the same value differently.
    asking.AnswerChoice(0);
    // Confirms the template with certainty 90. Only one such answer is queued, and the first
    // search uses it up.
    asking.AllValuesAnswers.push_back({true, "90"});
    ASSERT_TRUE(SearchGoal("г"));
    auto trees = engine->HowTrees();
    // Rules 2 and 3 have two conclusions each and rule 1 has one, which makes five lines.
    ASSERT_EQ(trees.size(), 5u);  // п.б, п.в, п.х, п.в again, цель.г: as the solution pane shows them
    // The line shows what rule 3 itself gives, 50, not the 80 that the fact base holds after
    // combining it with the earlier 60.
    EXPECT_EQ(U(trees[3].SolutionLine), "п.в = y с уверенностью 50 %");
    EXPECT_EQ(Tree(trees[3]), Joined({
                                  "п.в = y с уверенностью 50 %",
                                  "  Установлено правилом 3",
                                  "  Условие 1: п.т = да - выполнено с уверенностью 100 %",
                                  "    найден факт п.т = да (100 %) - ответ пользователя, данный ранее в этой консультации",
                                  "  Уверенность 50 %",
                                  "    наименьшая из уверенностей условий: 100 -> 100 %",
                                  "    с уверенностью заключения 50 %: 100 * 50 / 100 = 50 %",
                                  "    в базе фактов объединено с прежним значением того же факта (60 %): "
                                  "60 + 50 * (1 - 60 / 100) = 80 %",
                              }));
    // All lines of a search together unfold each proof once; a line alone unfolds it all.
    EXPECT_NE(Tree(trees[4]).find("    значение «x» (80 %) выведено правилом 2\n"
                                  "      (доказательство правила 2 показано выше, в строке «п.б = x с уверенностью 80 %»)\n"),
              std::string::npos)
        << Tree(trees[4]);
    // Asked for by its line alone, the goal has no earlier tree to refer to, so the proofs of
    // rules 2 and 3 are written out in place. The template's 90 appears only in the text: the fact
    // п.картина counts as 100, so the lowest condition is the 80 of п.б, and 80 * 90 / 100 gives
    // 72.
    const auto goal = engine->Explanations().HowTreeOfLine(trees[4].SolutionLine, state->FactBase, state->Locale);
    ASSERT_TRUE(goal.has_value());
    EXPECT_EQ(Tree(*goal), Joined({
                                  "цель.г = итог с уверенностью 72 %",
                                  "  Установлено правилом 1",
                                  "  Условие 1: п.т = да - выполнено с уверенностью 100 %",
                                  "    значение «да» - ответ пользователя на вопрос «Есть ли температура?»",
                                  "  Условие 2: п.б = x (уверенность не ниже 80 %) - выполнено с уверенностью 80 %",
                                  "    значение «x» (80 %) выведено правилом 2",
                                  "      Условие 1: п.т = да - выполнено с уверенностью 100 %",
                                  "        найден факт п.т = да (100 %) - ответ пользователя, данный ранее в этой "
                                  "консультации",
                                  "      Уверенность 80 %",
                                  "        наименьшая из уверенностей условий: 100 -> 100 %",
                                  "        с уверенностью заключения 80 %: 100 * 80 / 100 = 80 %",
                                  "  Условие 3: п.х = z - выполнено с уверенностью 100 %",
                                  "    значение «z» (100 %) выведено правилом 3",
                                  "      Условие 1: п.т = да - выполнено с уверенностью 100 %",
                                  "        найден факт п.т = да (100 %) - ответ пользователя, данный ранее в этой "
                                  "консультации",
                                  "      Уверенность 100 %",
                                  "        наименьшая из уверенностей условий: 100 -> 100 %",
                                  "        с уверенностью заключения 100 %: 100 * 100 / 100 = 100 %",
                                  "  Условие 4: п.картина = орви - выполнено с уверенностью 100 %",
                                  "    найден факт п.картина = орви (100 %): шаблон орви подтверждён пользователем с "
                                  "уверенностью 90 %",
                                  "  Уверенность 72 %",
                                  "    наименьшая из уверенностей условий: 100, 80, 100, 100 -> 80 %",
                                  "    с уверенностью заключения 90 %: 80 * 90 / 100 = 72 %",
                              }));

    // A second consultation finds what the first established and says where it came from; the
    // template is declined this time, so the fact of the first confirmation decides.
    ASSERT_TRUE(SearchGoal("г"));
    trees = engine->HowTrees();
    // Rules 2 and 3 are not proved again because п.б and п.х are already facts, so only the goal
    // is concluded anew.
    ASSERT_EQ(trees.size(), 1u);
    const std::string second = Tree(trees[0]);
    // Each part ties a fact to its source in the earlier consultation. For п.б the proof by rule 2
    // is still unfolded below the fact, so proofs must outlive the search that made them.
    for (const char* part : {
             "    найден факт п.т = да (100 %) - ответ пользователя в предыдущей консультации\n",
             "    найден факт п.б = x (80 %), установленный правилом 2 в предыдущей консультации\n"
             "      Условие 1: п.т = да - выполнено с уверенностью 100 %\n",
             "    найден факт п.картина = орви (100 %): шаблон орви подтверждён пользователем в предыдущей "
             "консультации с уверенностью 90 %\n",
         })
        EXPECT_NE(second.find(part), std::string::npos) << part << "\n---\n" << second;
    // The line of the first search still has its own proof.
    auto first = engine->Explanations().HowTreeOfLine(Cp("п.х = z с уверенностью 100 %"), state->FactBase, state->Locale);
    // HowTrees now covers only the latest search, while a lookup by line also reaches proofs of
    // earlier ones.
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(U(first->Root.Children.front().Text), "Установлено правилом 3");

    // Emptying the fact base forgets the proofs with the facts.
    RunCommand(asking, [&] { engine->ClearFactBase(); });
    EXPECT_FALSE(engine->Explanations().HowTreeOfLine(Cp("п.х = z с уверенностью 100 %"), state->FactBase, state->Locale));
}

// The conditions of rule 1 fix the order: п.а brings in rule 2, then п.б brings in rule 3. Unlike
// the combined case above, the two rules give different values for п.в, so z at 100 takes the
// place of y at 70 instead of being added to it.
TEST_F(ExplainTest, ValueThatReplacedAnotherSaysWhichAndOnlyThat) {
    // Rule 2 gives п.в = y, rule 3 then п.в = z in its place.
    LoadAsking(
        "Frame=Цель\n  Parent:\n  Г: ()\nEndF\n"
        "Frame=П\n  Parent:\n  Т: (да)\n  А: ()\n  Б: ()\n  В: ()\nEndF\n"
        "Rule 1\n  =(П.А; да)\n  =(П.Б; да)\nDo\n  =(Цель.Г; итог) 100\nEndR\n"
        "Rule 2\n  =(П.Т; да)\nDo\n  =(П.А; да) 100\n  =(П.В; y) 70\nEndR\n"
        "Rule 3\n  =(П.Т; да)\nDo\n  =(П.Б; да) 100\n  =(П.В; z) 100\nEndR\n");
    ASSERT_TRUE(SearchGoal("г"));
    std::map<std::string, std::string> byLine;
    for (const THowTree& t : engine->HowTrees()) byLine[U(t.SolutionLine)] = Tree(t);
    // Checked before the lookups below, since operator[] on a missing key would insert an empty
    // tree and hide the real cause.
    ASSERT_TRUE(byLine.count("п.в = z с уверенностью 100 %")) << byLine.size();
    EXPECT_NE(byLine["п.в = z с уверенностью 100 %"].find(
                  "    в базе фактов заменило прежнее значение «y» (70 %)\n"),
              std::string::npos)
        << byLine["п.в = z с уверенностью 100 %"];
    for (const auto& [line, tree] : byLine) {
        if (line != "п.в = z с уверенностью 100 %") {
            // This phrase introduces both the combining and the replacing remark, so its absence
            // shows that the other conclusions report neither, including the y that was replaced
            // later.
            EXPECT_EQ(tree.find("в базе фактов"), std::string::npos) << tree;
        }
    }
}

TEST_F(ExplainTest, ChainAsDeepAsTheEngineAllowsIsExplainedInLinearSize) {
    // Stays one below the engine's depth limit so that the search itself succeeds, and is capped
    // at 100000 to bound the generated text.
    const int n = std::min(TEngine::DefaultMaxProofDepth - 1, 100000);
    std::string klb = "Frame=Цель\n  Parent:\n  Г: (x)\nEndF\nFrame=П\n  Parent:\n";
    // Slots 1 to n - 1 have no value of their own and can only come from a rule. The last slot has
    // a single value, which ends the chain.
    for (int i = 1; i < n; ++i) klb += "  С" + std::to_string(i) + ": ()\n";
    klb += "  С" + std::to_string(n) + ": (да)\nEndF\nRule 1\n  =(П.С1; да)\nDo\n  =(Цель.Г; x) 100\nEndR\n";
    // Rule i concludes slot i - 1 from slot i: rule 2 gives С1 from С2, rule 3 gives С2 from С3.
    // Together with rule 1 for the goal that makes n rules nested in one another.
    for (int i = 2; i <= n; ++i)
        klb += "Rule " + std::to_string(i) + "\n  =(П.С" + std::to_string(i) + "; да)\nDo\n  =(П.С" +
               std::to_string(i - 1) + "; да) 100\nEndR\n";
    LoadAsking(klb);
    state->KBFileName.clear();
    ASSERT_TRUE(SearchGoal("г"));
    std::size_t nodes = 0;
    // Counts a node and everything below it. The recursion is only as deep as a tree, and the
    // trees from HowTrees stay shallow because a proof already shown is referred to, not repeated.
    std::function<std::size_t(const THowNode&)> count = [&](const THowNode& x) {
        std::size_t k = 1;
        for (const auto& c : x.Children) k += count(c);
        return k;
    };
    const auto trees = engine->HowTrees();
    ASSERT_EQ(trees.size(), static_cast<std::size_t>(n));
    for (const auto& t : trees) nodes += count(t.Root);
    // A rule with one condition needs only a handful of lines. If every tree repeated the proofs
    // below it, the total would grow with the square of n and pass this bound.
    EXPECT_LT(nodes, 12u * n) << "every proof unfolds once over all the lines";
    // The goal's line alone unfolds the whole chain, on the calling thread's own stack.
    const auto goal = engine->Explanations().HowTreeOfLine(Cp("цель.г = x с уверенностью 100 %"), state->FactBase,
                                                           state->Locale);
    ASSERT_TRUE(goal.has_value());
    int depth = 0;
    // Follows the chain in a loop, not by recursion, because this tree is as deep as the chain.
    // For n = 2 it visits the goal, С1 from rule 2 and the default of С2, which is a depth of 3.
    for (const THowNode* x = &goal->Root; x; ++depth) {
        const THowNode* next = nullptr;
        // Of a node's children only the condition lines lead further down, and the first child of
        // a condition tells where its value came from. Each rule here has one condition, so at
        // most one child matches; the default has none and ends the loop.
        for (const auto& c : x->Children)
            if (!c.Children.empty() && U(c.Text).rfind("Условие", 0) == 0) next = &c.Children.front();
        x = next;
    }
    EXPECT_EQ(depth, n + 1);  // the goal's rule, the n - 1 rules below it, the default at the bottom
}

TEST_F(ExplainTest, FactsThatWereThereBeforeSaySo) {
    // An instance frame of the knowledge base, and a fact frame as a fact file brings it.
    LoadAsking("Frame=Цель\n  Parent:\n  Г: ()\nEndF\n"
               "Frame=П\n  Parent:\n  А: (да; нет)\n  Б: (да; нет)\nEndF\n"
               "Frame(экземпляр)=П\n  Parent:\n  А: (да)\nEndF\n"
               "Rule 1\n  =(П.А; да)\n  =(П.Б; да) 90\nDo\n  =(Цель.Г; итог) 100\nEndR\n");
    // Added directly, without an answer or a rule, so there is no origin to report. Its certainty
    // of 90 exactly meets the 90 that condition 2 demands, which shows that the bound is
    // inclusive.
    state->FactBase.AddFact(Cp("п"), Cp("б"), stSymbolic, Cp("да"), 90, true);
    ASSERT_TRUE(SearchGoal("г"));
    const auto trees = engine->HowTrees();
    // Both conditions are met by facts, so the goal is the only conclusion proved.
    ASSERT_EQ(trees.size(), 1u);
    const std::string tree = Tree(trees[0]);
    EXPECT_NE(tree.find("найден факт п.а = да (100 %) - значение экземпляра фрейма п, заданное в базе знаний"),
              std::string::npos)
        << tree;
    EXPECT_NE(tree.find("найден факт п.б = да (90 %) - он был в базе фактов до этой работы программы (из файла базы "
                        "фактов); как он получен, не записано"),
              std::string::npos)
        << tree;
    // Both slots offer two values and no rule concludes them, so a fact that was overlooked would
    // show up here as a question.
    EXPECT_TRUE(asking.ValueQuestions.empty());
}

}  // namespace
}  // namespace vornik::testing
