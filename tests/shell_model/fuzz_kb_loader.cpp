// The knowledge base loader over arbitrary bytes. The first byte picks the mode (knowledge
// base, fact file, or a file of neither kind) and, with its high bit, whether the bytes are
// read from a file or handed over as lines. Whatever the input, the loader ends with its
// messages or the run-time error, and the current frame and slot stay alive.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
    // From a file in memory where there is a memory file system, so that a run spares the disk.
    static const std::string folder =
        std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string();
    const std::string file = folder + "/vornik_fuzz_" + std::to_string(::getpid()) + name.substr(4);
    const bool fromFile = data[0] & 0x80;
    if (fromFile) std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    try {
        if (fromFile) {
            vornik::LoadKnowledgeFile(state, file);
            vornik::LoadKnowledgeFile(state, file);  // a second load empties the first
        } else {
            const auto lines = common::DecodeTextLines(bytes, name);
            vornik::LoadKnowledgeLines(state, name, lines);
            vornik::LoadKnowledgeLines(state, name, lines);
        }
    } catch (const common::RunTimeError&) {
    }
    if (fromFile) std::remove(file.c_str());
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
