// SPDX-License-Identifier: GPL-3.0-or-later
// Solution search, rule proving, condition evaluation, value derivation and conclusions.
// Invariants: every proof leaves FrameStack with as many entries as it found (entry 0 restored);
// a consultation that ends by an error or a break leaves FrameStack as it was before it; a
// frame.slot is never derived by rules inside its own derivation; proofs never nest deeper than
// MaxProofDepth nor closer to the end of the thread's stack than a safety margin.
// Here: the engine object and the commands of the "Решение" menu. The search and rule proving
// are in Search.cpp, conditions in Conditions.cpp, derivation and questions in Derivation.cpp,
// conclusions in Conclusions.cpp, the consultation's own stack in DeepStack.cpp.
#include "shell/engine/Engine.h"

#include <climits>

#include "common/text.h"
#include "shell/engine/DeepStack.h"
#include "shell/engine/EngineDetail.h"

namespace vornik {

void SplitReference(std::string_view reference, std::string_view& frame, std::string_view& slot) {
    const std::size_t p = reference.find('.');
    if (p == std::string_view::npos) {
        frame = {};
        slot = common::TrimView(reference);
    } else {
        frame = common::TrimView(reference.substr(0, p));
        slot = common::TrimView(reference.substr(p + 1));
    }
}

void Frame_Slot(std::string_view reference, std::string& frame, std::string& slot) {
    std::string_view f, s;
    SplitReference(reference, f, s);
    common::AnsiLowerCaseInto(f, frame);
    common::AnsiLowerCaseInto(s, slot);
}

TEngine::TEngine(ShellState& state)
    : State(state), Express(*this), index_(std::make_unique<RuleIndex>()), outer_(std::make_unique<OuterFrames>()),
      deriving_(std::make_unique<Derivations>()), proofs_(std::make_unique<Proofs>()) {
    stackFloor_ = ThreadStackFloor();
}

TEngine::~TEngine() = default;

tcontext& TEngine::Context() {
    if (!State.FactBase.Context) State.FactBase.Context = State.NewContext(std::string());
    return *State.FactBase.Context;
}

void TEngine::Select_Goal() {
    SavingFacts(State.FactBase, [&] {
        TFrameList& frames = State.KnowledgeBase.Frames;
        if (frames.Count() == 0) {
            State.UI.ShowWarning("База знаний не содержит фреймов!"_cp);
            return;
        }
        int gi = -1;
        if (!frames.Find("цель"_cpv, gi)) {
            State.UI.ShowMessage("Ошибка: нет фрейма \"Цель\""_cp);
            return;
        }
        TFrame* goal = frames.Items(gi);
        State.CurrentFrame = goal;
        auto choose = [&](int i, const std::string& name) {
            if (i < 0 || i >= static_cast<int>(State.GoalContexts.size()) || !State.GoalContexts[static_cast<std::size_t>(i)])
                return;
            tcontext* c = State.GoalContexts[static_cast<std::size_t>(i)];
            State.FactBase.Context = c;
            c->Index = i;
            c->Goal = name;
            State.UI.SetGoalLabel("Цель: "_cp + name);
        };
        if (goal->Slots.Count() == 1) {
            State.CurrentSlot = goal->Slots.Items(0);
            choose(0, goal->Slots.Items(0)->Name);
            return;
        }
        std::vector<std::string> names;
        for (const auto& s : goal->Slots) {
            State.CurrentSlot = s.get();
            names.push_back(s->Name);
        }
        std::optional<int> answer = State.UI.SelectTask(names);
        if (answer && *answer >= 0 && *answer < static_cast<int>(names.size()))
            choose(*answer, names[static_cast<std::size_t>(*answer)]);
    });
}

void TEngine::ChooseGoal(const std::string& text) {
    SavingFacts(State.FactBase, [&] {
        for (std::size_t i = 0; i < State.GoalContexts.size(); ++i) {
            tcontext* c = State.GoalContexts[i];
            if (!c || c->Goal != text) continue;
            State.FactBase.Context = c;
            c->Index = static_cast<std::int32_t>(i);
            State.UI.SetGoalLabel("Цель: "_cp + text);
            return;
        }
    });
}

void TEngine::Solution_Search() {
    SavingFacts(State.FactBase, [&] {
        if (Context().Goal.empty()) {
            State.UI.ShowWarning("Не выбрана цель!"_cp);
            return;
        }
        const std::string goal = Context().Goal;
        BeginLogicalOut(false, goal);
    });
}

void TEngine::NextSolution() {
    SavingFacts(State.FactBase, [&] {
        tcontext& c = Context();
        if (c.Goal.empty()) {
            State.UI.ShowWarning("Не выбрана цель!"_cp);
            return;
        }
        // Held at the largest index instead of wrapping to a negative one.
        if (c.RuleIndex < INT32_MAX) ++c.RuleIndex;
        if (c.RuleIndex > State.KnowledgeBase.Rules.Count() - 1) {
            State.UI.AddSolutionLine("РЕШЕНИЕ:"_cp);
            State.UI.AddSolutionLine("Решений больше нет"_cp);
            State.UI.AddTraceLine("");
            State.UI.AddTraceLine("РЕШЕНИЕ:"_cp);
            State.UI.AddTraceLine("Решений больше нет"_cp);
            return;
        }
        const std::string goal = c.Goal;
        BeginLogicalOut(true, goal);
    });
}

void TEngine::ClearFactBase() {
    SavingFacts(State.FactBase, [&] {
        State.FactBase.ClearFacts();
        explain_.Clear();
        Context().RuleIndex = 0;
    });
}

}  // namespace vornik
