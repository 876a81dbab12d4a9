// SPDX-License-Identifier: GPL-3.0-or-later
// LoadBase over any text, then the writer over what it built: reading what the writer wrote
// must give the same model again, and writing that must give the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include "FuzzLines.h"
#include "ModelText.h"
#include "common/cp1251.h"
#include "common/text.h"
#include "editor/model/Reader.h"
#include "editor/model/Writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brenmar::RecordingEditorUI ui;
    brenmar::EditorState first(ui), second(ui);
    brenmar::LoadBase(first, brenmar::fuzzing::SplitLines(data, size));
    // A block that opened as a frame and closed as a source keeps a name the source header
    // cannot carry when it holds "ENDF": the one text the format cannot write back.
    for (const auto& f : first.Sources)
        if (common::Contains(common::AsciiUpperCase(f->Name), "ENDF")) return 0;
    const std::string text = brenmar::KnowledgeBaseText(first);
    brenmar::LoadBase(second, brenmar::fuzzing::SplitLines(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    const std::string a = brenmar::testing::ModelText(first), b = brenmar::testing::ModelText(second);
    if (a != b || brenmar::KnowledgeBaseText(second) != text) {
        std::fprintf(stderr, "model read back differs:\n%s\n---\n%s\n", a.c_str(), b.c_str());
        std::abort();
    }
    return 0;
}
