// SPDX-License-Identifier: GPL-3.0-or-later
// A whole consultation of a fuzzed knowledge base: the input holds the knowledge base text, the
// linguistic variable file and the answers, separated by zero bytes. Goal choice, search and two
// next solutions run as a front end runs them; only the run-time error may end a command.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptedUI.h"
#include "common/locale.h"
#include "shell/engine/Engine.h"
#include "shell/model/ShellState.h"

using namespace vornik;

namespace {
std::vector<std::string> SplitLines(std::string_view s) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t end = s.find('\n', start);
        if (end == std::string_view::npos) end = s.size();
        std::string line(s.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t a = input.find('\0');
    const std::string_view klb = input.substr(0, a);
    std::string_view lvd, answers;
    if (a != std::string_view::npos) {
        const std::size_t b = input.find('\0', a + 1);
        lvd = input.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
        if (b != std::string_view::npos) answers = input.substr(b + 1);
    }
    testing::ScriptedUI ui(answers);
    common::FixedClock clock{common::DateTime{2024, 1, 2, 3, 4, 5}};
    ShellState state(ui, clock);
    // No file name: the fact base is kept in memory only.
    try {
        LoadKnowledgeLines(state, "fuzz.klb", SplitLines(klb));
        if (!lvd.empty()) LoadLingvarLines(state, SplitLines(lvd));
    } catch (const common::RunTimeError&) {
        return 0;
    }
    TEngine engine(state);
    // Rules that ask the same cancelled question again and again, or a go loop, may use the
    // whole step budget, and every search's explanations are built below; a smaller budget keeps
    // each run short under the sanitizers without hiding any kind of step.
    engine.MaxInferenceSteps = 2000;
    RunCommand(ui, [&] { engine.Select_Goal(); });
    RunCommand(ui, [&] { engine.Solution_Search(); });
    // Each search's explanations are built as a front end shows them.
    (void)engine.HowTrees();
    RunCommand(ui, [&] { engine.NextSolution(); });
    (void)engine.HowTrees();
    RunCommand(ui, [&] { engine.NextSolution(); });
    // A person asks for one line at a time: the first and the last, so that a search of many
    // lines is not asked once per line.
    const std::vector<THowTree> trees = engine.HowTrees();
    if (!trees.empty()) {
        (void)engine.Explanations().HowTreeOfLine(trees.front().SolutionLine, state.FactBase, state.Locale);
        (void)engine.Explanations().HowTreeOfLine(trees.back().SolutionLine, state.FactBase, state.Locale);
    }
    // Another goal from the list, after the facts were cleared.
    if (!state.GoalContexts.empty()) {
        RunCommand(ui, [&] { engine.ClearFactBase(); });
        engine.ChooseGoal(state.GoalContexts.back()->Goal);
        RunCommand(ui, [&] { engine.Solution_Search(); });
        (void)engine.HowTrees();
    }
    return 0;
}
