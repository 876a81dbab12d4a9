// SPDX-License-Identifier: GPL-3.0-or-later
// The fact file where a person or another program can see it: at every question and box of a
// consultation and after every command it holds exactly the facts established up to then.
#include "EngineFixture.h"

#include <functional>

using namespace vornik;
using namespace vornik::testing;

namespace {

// Reads the fact file at every question and box, before answering it.
class WatchingUI : public RecordingUI {
public:
    std::function<void(const std::string&)> Seen;
    bool Prints = false;    // messages are printed lines, as in the terminal
    bool Scripted = false;  // answers come from a prepared list, as in a scripted terminal run
    bool PrintsMessages() const override { return Prints; }
    bool AnswersWithoutWaiting() const override { return Scripted; }

    ValueAnswer AskValue(const ValueQuestion& q) override {
        Seen("question " + U(q.SlotName));
        return RecordingUI::AskValue(q);
    }
    void ShowMessage(const std::string& t) override {
        Seen("message " + U(t));
        RecordingUI::ShowMessage(t);
    }
    void ShowError(const std::string& t) override {
        Seen("error " + U(t));
        RecordingUI::ShowError(t);
    }
};

class SavingTest : public EngineTest {
protected:
    struct Sight {
        std::string what, file, facts;
    };

    void Start(const std::string& klbUtf8) {
        const std::string klb = (dir_ / "kb.klb").string();
        std::ofstream(klb, std::ios::binary) << klbUtf8;
        std::filesystem::remove(dir_ / "kb.dtb");
        engine.reset();
        state = std::make_unique<ShellState>(watching, clock);
        state->KBFileName = klb;
        LoadKnowledgeFile(*state, klb);
        engine = std::make_unique<TEngine>(*state);
        engine->ChooseGoal(Cp("г"));
        watching.Seen = [this](const std::string& what) { seen.push_back({what, FileNow(), FactsNow()}); };
    }
    // The file as it is on the disk, without asking for it to be brought up to date.
    std::string FileNow() const {
        std::string bytes;
        common::ReadFileBytes((dir_ / "kb.dtb").string(), bytes);
        return U(bytes);
    }
    std::string FactsNow() const { return U(state->FactBase.FactsText()); }

    WatchingUI watching;
    std::vector<Sight> seen;
};

constexpr const char* kFrames = "Frame=Цель\n  Parent:\n  Г: (x; y)\nEndF\nFrame=П\n  Parent:\n  А: ()\n  Б: ()\n"
                                "  Больной: ()\n  Д: (да)\nEndF\nFrame=Больной\n  Parent: П\n  Рост: ()\nEndF\n";

TEST_F(SavingTest, FactFileHoldsTheFactsAtEveryQuestionBoxAndCommandEnd) {
    enum Command { Search, Next, Clear };
    struct Case {
        const char* name;
        const char* rules;
        std::vector<std::string> answers;
        std::vector<Command> commands;
        std::vector<std::string> sights;  // what was seen, in order
        bool prints = false;              // a printed message is no save point: the next question is
        bool scripted = false;            // nor is a question answered from a list: the command's end is
    };
    const Case cases[] = {
        {"questions", "Rule 1\n  EQ(П.А; 1)\n  EQ(П.Б; 2)\nDo\n  =(Цель.Г; x) 100\nEndR\n", {"1", "2"}, {Search},
         {"question а", "question б"}},
        {"conclusions and a message",
         "Rule 1\n  EQ(П.Д; да)\nDo\n  =(П.А; 5) 90\n  ms(П; готово) 100\n  =(Цель.Г; x) 100\n  ms(П; всё) 100\nEndR\n",
         {}, {Search}, {"message готово", "message всё"}},
        {"an instance named by an answer",
         "Rule 1\n  EQ(П.Больной; any)\n  EQ(П.А; 1)\nDo\n  =(Цель.Г; x) 100\nEndR\n", {"иванов", "1"}, {Search},
         {"question больной", "question а"}},
        {"next solution and clearing",
         "Rule 1\n  EQ(П.А; 1)\nDo\n  =(Цель.Г; x) 100\nEndR\nRule 2\n  EQ(П.Б; 2)\nDo\n  =(Цель.Г; y) 100\nEndR\n",
         {"1", "2"}, {Search, Next, Clear}, {"question а", "question б"}},
        {"printed messages, then a question",
         "Rule 1\n  EQ(П.А; 5)\n  EQ(П.Б; 2)\nDo\n  =(Цель.Г; x) 100\nEndR\n"
         "Rule 2\n  EQ(П.Д; да)\nDo\n  =(П.А; 5) 100\n  ms(П; готово) 100\nEndR\n",
         {"2"}, {Search}, {"message готово", "question б"}, true},
        {"printed messages and scripted questions",
         "Rule 1\n  EQ(П.А; 5)\n  EQ(П.Б; 2)\nDo\n  =(Цель.Г; x) 100\nEndR\n"
         "Rule 2\n  EQ(П.Д; да)\nDo\n  =(П.А; 5) 100\n  ms(П; готово) 100\nEndR\n",
         {"2"}, {Search}, {"message готово", "question б"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        Start(std::string(kFrames) + c.rules);
        watching = WatchingUI{};
        watching.Prints = c.prints;
        watching.Scripted = c.scripted;
        watching.Seen = [this](const std::string& what) { seen.push_back({what, FileNow(), FactsNow()}); };
        for (const auto& a : c.answers) watching.AnswerTyped(Cp(a));
        for (Command command : c.commands) {
            const bool ok = RunCommand(watching, [&] {
                if (command == Search) engine->Solution_Search();
                else if (command == Next) engine->NextSolution();
                else engine->ClearFactBase();
            });
            ASSERT_TRUE(ok) << U(watching.Errors.empty() ? "" : watching.Errors[0]);
            EXPECT_EQ(FileNow(), FactsNow()) << "after command " << command;
        }
        std::vector<std::string> what;
        for (const auto& s : seen) {
            what.push_back(s.what);
            if ((c.prints && s.what.rfind("message", 0) == 0) || (c.scripted && s.what.rfind("question", 0) == 0)) {
                // Nothing waits on a printed line or a listed answer: the file is brought up to date later.
                EXPECT_EQ(s.file.find("а:(5)"), std::string::npos) << s.file;
            } else {
                EXPECT_EQ(s.file, s.facts) << s.what;
            }
        }
        EXPECT_EQ(what, c.sights);
    }
}

TEST_F(SavingTest, RemovedFactStaysInTheFileUntilTheNextChange) {
    // "dl" is no change the file follows: at its message, and after the command, the file holds
    // what it held before the removal; the next change writes the fact base without it.
    Start(std::string(kFrames) +
          "Rule 1\n  EQ(П.Д; да)\nDo\n  =(Цель.Г; x) 100\n  =(П.А; ой) 100\n  dl(П; п.а=ой) 100\nEndR\n");
    ASSERT_TRUE(RunCommand(watching, [&] { engine->Solution_Search(); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].what, "message Удален п.а=ой");
    EXPECT_NE(seen[0].file.find("а:(ой) 100"), std::string::npos) << seen[0].file;
    EXPECT_EQ(seen[0].facts.find("а:(ой)"), std::string::npos);
    EXPECT_EQ(FileNow(), seen[0].file);
    state->FactBase.AddFact(Cp("п"), Cp("б"), stSymbolic, "1", 100, true);
    state->FactBase.MarkChanged();
    state->FactBase.FlushFacts();
    EXPECT_EQ(FileNow(), FactsNow());
}

TEST_F(SavingTest, SaveThatFailsStopsTheCommandAtTheNextSavePoint) {
    Start(std::string(kFrames) +
          "Rule 1\n  EQ(П.Д; да)\nDo\n  =(П.Б; 7) 100\n  ms(П; готово) 100\n  =(Цель.Г; x) 100\nEndR\n");
    state->KBFileName = (dir_ / "no such folder" / "kb.klb").string();
    EXPECT_FALSE(RunCommand(watching, [&] { engine->Solution_Search(); }));
    // The save before the message failed: no message, the goal not reached, the error box once.
    ASSERT_EQ(watching.Errors.size(), 1u);
    EXPECT_NE(U(watching.Errors[0]).find("kb.dtb"), std::string::npos) << U(watching.Errors[0]);
    EXPECT_TRUE(watching.Messages.empty());
    EXPECT_EQ(FactsNow().find("г:(x)"), std::string::npos);
    // The change stays in memory.
    EXPECT_NE(FactsNow().find("б:(7) 100"), std::string::npos) << FactsNow();
}

TEST_F(SavingTest, RuleThatRunsItselfStopsAfterTheStepBudgetWithItsFactsSaved) {
    // Each round adds two solutions to the goal frame; the rounds are counted as steps.
    Start("Frame=Цель\n  Parent:\n  г: (x)\nEndF\nRule 1\n  EQ(г; any)\nDo\n  =(г; a) 100\n  =(г; b) 100\n"
          "  go(г; правило 1) 100\nEndR\n");
    engine->MaxInferenceSteps = 3000;
    EXPECT_FALSE(RunCommand(watching, [&] { engine->Solution_Search(); }));
    ASSERT_EQ(watching.Errors.size(), 1u);
    EXPECT_NE(U(watching.Errors[0]).find("более 3000 шагов"), std::string::npos) << U(watching.Errors[0]);
    const TFrame* goal = state->FactBase.FindFrame(Cp("цель"));
    ASSERT_NE(goal, nullptr);
    EXPECT_GT(goal->Slots.Count(), 1000);
    EXPECT_LT(goal->Slots.Count(), 3000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].file, seen[0].facts);
}

}  // namespace
