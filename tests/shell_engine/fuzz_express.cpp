// SPDX-License-Identifier: GPL-3.0-or-later
// The expression evaluator over any text after "#": names are derived in a small knowledge base
// (facts, a rule with expressions of its own, a symbolic slot, a slot that asks).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptedUI.h"
#include "common/error.h"
#include "common/locale.h"
#include "shell/engine/Engine.h"
#include "shell/model/ShellState.h"

using namespace vornik;

namespace {
const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = [] {
        const char* text[] = {"Frame=\xd6\xe5\xeb\xfc", "  Parent:", "  g: (x)", "EndF", "Frame=p", "  Parent:",
                              "  a(number): (4)", "  b(number): ()", "  c: (high)", "  d(number): ()", "EndF",
                              "Rule 1", "  >(p.a; #1+1) 0", "Do", "  =(p.b; #a*(a-1)/2) 100", "EndR"};
        return std::vector<std::string>(std::begin(text), std::end(text));
    }();
    return lines;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string text = "#" + input.substr(0, split);
    testing::ScriptedUI ui(split == std::string::npos ? std::string_view() : std::string_view(input).substr(split + 1));
    common::FixedClock clock{common::DateTime{}};
    ShellState state(ui, clock);
    LoadKnowledgeLines(state, "fuzz.klb", Lines());
    TEngine engine(state);
    state.FactBase.Context->FrameStack = {"p", "\xf6\xe5\xeb\xfc"};
    try {
        engine.Express.Evaluate(text);
    } catch (const common::RunTimeError&) {
    } catch (const InferenceInterrupted&) {
        // "Прервать" answered a question asked by a name outside a consultation.
    }
    return 0;
}
