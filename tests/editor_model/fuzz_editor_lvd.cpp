// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's ".lvd" reader over any text; what it read is written and read once more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzLines.h"
#include "common/error.h"
#include "common/files.h"
#include "editor/model/LingvFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brenmar::RecordingEditorUI ui;
    brenmar::EditorState state(ui);
    try {
        brenmar::LoadLingvLines(state, brenmar::fuzzing::SplitLines(data, size));
    } catch (const common::RunTimeError&) {
        // A damaged file stops with the run-time error; what was read before stays.
    }
    const std::string text = brenmar::LingvText(state);
    brenmar::RecordingEditorUI otherUi;
    brenmar::EditorState other(otherUi);
    try {
        brenmar::LoadLingvLines(other, brenmar::fuzzing::SplitLines(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    } catch (const common::RunTimeError&) {
        // Names that hold nothing the writer can keep apart from a line end are the one way
        // back that can fail; it must fail cleanly.
    }
    return 0;
}
