// SPDX-License-Identifier: GPL-3.0-or-later
// Whole consultations in which derivation reaches the database: the engine asks its front end
// for the loader, the loader reads the real table, derivation goes on with the value.
#include "DbFixture.h"

#include <algorithm>
#include <deque>

#include "shell/engine/Engine.h"

namespace vornik::testing {
namespace {

using Kind = db::LoaderChoice::Kind;
using Strings = std::vector<std::string>;

// A loader window that answers from a list: a value's text, "read", "ok", "cancel"; the end of
// the list closes the window.
class ScriptedWindow : public db::ILoaderWindow {
public:
    std::deque<std::string> Script;
    std::vector<db::LoaderScreen> Shown;

    void Show(const db::LoaderScreen& screen) override { Shown.push_back(screen); }
    std::optional<db::LoaderChoice> NextChoice(const db::LoaderScreen& screen) override {
        if (Script.empty()) return std::nullopt;
        const std::string next = Script.front();
        Script.pop_front();
        if (next == "read") return db::LoaderChoice{Kind::Read, -1};
        if (next == "ok") return db::LoaderChoice{Kind::Ok, -1};
        if (next == "cancel") return db::LoaderChoice{Kind::Cancel, -1};
        for (std::size_t i = 0; i < screen.ListBox1.size(); ++i)
            if (screen.ListBox1[i] == Cp(next)) return db::LoaderChoice{Kind::Choose, static_cast<int>(i)};
        ADD_FAILURE() << next << " is not offered";
        return std::nullopt;
    }
};

// The front end of these consultations: everything recorded, the loader run with the window.
class LoaderUI : public RecordingUI {
public:
    db::TFrameLoader* Loader = nullptr;
    ScriptedWindow Window;
    int Loads = 0;
    DatabaseResult LoadFrameFromDatabase(const DatabaseRequest& request) override {
        ++Loads;
        DatabaseRequests.push_back(request);
        return db::RunFrameLoader(*Loader, request, Window);
    }
};

const char* kRules = R"(
Rule 1
  <(Автомобиль.Цена; 1000000)
Do
  =(Совет; по карману) 100
EndR
Rule 2
  >(Автомобиль.Цена; 999999)
Do
  =(Совет; дорого) 100
EndR
)";

class ConsultationTest : public DbTest {
protected:
    void Consult(const std::vector<std::string>& script) {
        Load(std::string(kCarsKB) + kRules);
        // The consultation's own front end replaces the fixture's recording one.
        state = std::make_unique<ShellState>(front, clock);
        state->KBFileName = (dir_ / "kb.klb").string();
        LoadKnowledgeFile(*state, state->KBFileName);
        loader = std::make_unique<db::TFrameLoader>(*state, *counting);
        front.Loader = loader.get();
        front.Window.Script.assign(script.begin(), script.end());
        TEngine engine(*state);
        engine.RecordExplanations(true);
        ASSERT_TRUE(RunCommand(front, [&] { engine.Solution_Search(); })) << ::testing::PrintToString(U(front.Boxes));
        std::function<void(const THowNode&)> walk = [&](const THowNode& n) {
            How.push_back(U(n.Text));
            for (const THowNode& c : n.Children) walk(c);
        };
        for (const THowTree& t : engine.HowTrees()) walk(t.Root);
    }
    bool Explains(const std::string& text) const {
        return std::any_of(How.begin(), How.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    Strings How;
    // The solution pane after its goal header.
    Strings Answer() const {
        Strings lines = U(front.Solutions);
        auto at = std::find(lines.begin(), lines.end(), "РЕШЕНИЕ:");
        return at == lines.end() ? lines : Strings(at + 1, lines.end());
    }
    LoaderUI front;
};

TEST_P(ConsultationTest, DerivationTakesTheValueChosenFromTheTable) {
    Consult({"Lada", "Niva", "ok"});
    EXPECT_EQ(Answer(), (Strings{"совет = по карману с уверенностью 100 %", "(Правило 1)", ""}));
    ASSERT_EQ(front.DatabaseRequests.size(), 1u);
    EXPECT_EQ(U(front.DatabaseRequests[0].FrameName), "автомобиль");
    EXPECT_EQ(U(front.DatabaseRequests[0].SlotName), "цена");
    EXPECT_EQ(front.ValueQuestions.size(), 0u) << "nothing is asked: the value came from the database";
    EXPECT_EQ(U(front.Boxes), Strings{});
    EXPECT_TRUE(Explains("значение «850000» загружено из базы данных (источник автомобиль)"))
        << ::testing::PrintToString(How);
}

TEST_P(ConsultationTest, TheConfirmedRecordServesTheNextDerivationFromTheFactBase) {
    // Rule 1 fails on 1200000; rule 2 needs the price again and finds the loaded fact.
    Consult({"Ford", "Focus", "2018", "ok"});
    EXPECT_EQ(Answer(), (Strings{"совет = дорого с уверенностью 100 %", "(Правило 2)"}));
    EXPECT_EQ(front.Loads, 1);
    bool foundFact = false;
    for (const std::string& line : U(front.Trace))
        if (line.find("найден факт автомобиль.цена = (number)1200000") != std::string::npos) foundFact = true;
    EXPECT_TRUE(foundFact) << ::testing::PrintToString(U(front.Trace));
    // The fact came from the database in this run, not from the fact file.
    EXPECT_TRUE(Explains("найден факт автомобиль.цена = 1200000 (100 %) - загружено из базы данных (источник автомобиль)"))
        << ::testing::PrintToString(How);
    EXPECT_FALSE(Explains("до этой работы программы")) << ::testing::PrintToString(How);
}

TEST_P(ConsultationTest, ClosingWithoutAChoiceLeavesTheConditionUnproved) {
    Consult({});
    EXPECT_EQ(Answer(), Strings{});
    EXPECT_EQ(front.Loads, 2) << "each rule's condition opens the loader again";
    EXPECT_EQ(state->FactBase.Facts.Count(), 0);
    EXPECT_EQ(front.ValueQuestions.size(), 0u) << "a database frame is not asked for";
}

INSTANTIATE_TEST_SUITE_P(Backends, ConsultationTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         BackendName);

}  // namespace
}  // namespace vornik::testing
