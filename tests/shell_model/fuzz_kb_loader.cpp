// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "tests/support/RecordingUI.h"
#include "shell/model/ShellState.h"
#include "tests/support/TempFolder.h"

namespace {

// Everything a load leaves in the model and on the window, as one text.
std::string Dump(const vornik::ShellState& s, const vornik::RecordingUI& ui) {
    std::string out = ui.Caption + "|" + ui.GoalLabel + "\n";
    for (const auto& b : ui.Boxes) out += "box " + b + "\n";
    for (const auto& g : ui.GoalItems) out += "goal " + g + "\n";
    auto frames = [&](const char* what, const vornik::TFrameList& list) {
        for (int i = 0; i < list.Count(); ++i) {
            const vornik::TFrame& f = *list[i];
            out += std::string(what) + " " + f.Name + "|" + f.Parent + "|" + f.Owner + "|" + f.Date + "|" + f.Time + "|" +
                   std::to_string(f.Kind) + "\n";
            for (int j = 0; j < f.Slots.Count(); ++j) {
                const vornik::TSlot& t = *f.Slots[j];
                out += " slot " + t.Name + "|" + t.Question + "|" + t.CommentFile + "|" + t.Date + "|" + t.Time + "|" +
                       std::to_string(t.SlotType) + std::to_string(t.Certainty) + std::to_string(t.Remembered);
                for (const auto& v : t.Values) out += "|" + v;
                out += "\n";
            }
        }
    };
    frames("frame", s.KnowledgeBase.Frames);
    frames("source", s.KnowledgeBase.Sources);
    frames("fact", s.FactBase.Facts);
    for (int i = 0; i < s.KnowledgeBase.Rules.Count(); ++i) {
        const vornik::TRule& r = *s.KnowledgeBase.Rules[i];
        out += "rule " + r.Name + "\n";
        for (const auto* c : r.Conditions)
            out += " if " + c->Relation + "|" + c->Subject + "|" + c->Value + "|" + std::to_string(c->Certainty) + "\n";
        for (const auto* d : r.Conclusions)
            out += " do " + d->Operation + "|" + d->Subject + "|" + d->Value + "|" + std::to_string(d->Certainty) + "\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kNames[] = {"fuzz.klb", "fuzz.dtb", "fuzz.txt"};
    const std::string name = kNames[data[0] % 3];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    vornik::RecordingUI ui;
    common::FixedClock clock{common::DateTime{2001, 3, 12, 10, 15, 2}};
    vornik::ShellState state(ui, clock);
    // From a file in memory where there is a memory file system, so that a run spares the disk.
    static const testsupport::TempFolder folder{
        "vornik_fuzz", std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path()};
    const std::string file = folder.File(name);
    const bool fromFile = data[0] & 0x80;
    if (fromFile) std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    std::string error;
    try {
        if (fromFile) {
            vornik::LoadKnowledgeFile(state, file);
            vornik::LoadKnowledgeFile(state, file);  // a second load empties the first
        } else {
            const auto lines = common::DecodeTextLines(bytes, name);
            vornik::LoadKnowledgeLines(state, name, lines);
            vornik::LoadKnowledgeLines(state, name, lines);
        }
    } catch (const common::RunTimeError& e) {
        error = e.Message();
    }
    if (fromFile) {
        std::remove(file.c_str());
        // The file, read as it comes in blocks, gives what its lines read whole give.
        vornik::RecordingUI wholeUI;
        vornik::ShellState whole(wholeUI, clock);
        std::string wholeError;
        try {
            // A file that is almost UTF-8 is announced at each load of the file.
            std::string warning;
            const auto lines = common::DecodeTextLines(bytes, file, &warning);
            for (int load = 0; load < 2; ++load) {
                if (!warning.empty()) wholeUI.ShowMessage(warning);
                vornik::LoadKnowledgeLines(whole, file, lines);
            }
        } catch (const common::RunTimeError& e) {
            wholeError = e.Message();
        }
        const std::string a = Dump(state, ui) + error, b = Dump(whole, wholeUI) + wholeError;
        if (a != b) {
            std::fprintf(stderr, "read from the file:\n%s\nread as whole lines:\n%s\n", a.c_str(), b.c_str());
            __builtin_trap();
        }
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
