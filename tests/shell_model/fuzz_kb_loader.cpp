// The knowledge base loader over arbitrary bytes. The first byte picks the mode: knowledge
// base, fact file, or a file of neither kind. Whatever the input, the loader ends with its
// messages or the run-time error, and the current frame and slot stay alive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/files.h"
#include "common/locale.h"
#include "shell/model/RecordingUI.h"
#include "shell/model/ShellState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kNames[] = {"fuzz.klb", "fuzz.dtb", "fuzz.txt"};
    const std::string name = kNames[data[0] % 3];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    vornik::RecordingUI ui;
    common::FixedClock clock{common::DateTime{2001, 3, 12, 10, 15, 2}};
    vornik::ShellState state(ui, clock);
    try {
        const auto lines = common::DecodeTextLines(bytes, name);
        vornik::LoadKnowledgeLines(state, name, lines);
        // Loading twice exercises the clearing of a previous model.
        vornik::LoadKnowledgeLines(state, name, lines);
    } catch (const common::RunTimeError&) {
    }
    volatile std::size_t sink = state.CurrentFrame->Name.size() + state.CurrentFrame->Slots.Count();
    if (state.CurrentSlot) sink = sink + state.CurrentSlot->Name.size();
    (void)sink;

    // What the fact base would write is read back by the fact-file mode.
    const std::string text = state.FactBase.FactsText();
    try {
        vornik::ShellState back(ui, clock);
        vornik::LoadKnowledgeLines(back, "back.dtb", common::DecodeTextLines(text, "back.dtb"));
    } catch (const common::RunTimeError&) {
    }
    return 0;
}
