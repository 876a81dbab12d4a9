// LoadBase over any text, then the writer over what it built and the reader over that again.
#include <cstddef>
#include <cstdint>

#include "FuzzLines.h"
#include "editor/model/Reader.h"
#include "editor/model/Writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brenmar::RecordingEditorUI ui;
    brenmar::EditorState state(ui);
    brenmar::LoadBase(state, brenmar::fuzzing::SplitLines(data, size));
    const std::string text = brenmar::KnowledgeBaseText(state);
    brenmar::LoadBase(state, brenmar::fuzzing::SplitLines(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    (void)brenmar::KnowledgeBaseText(state);
    return 0;
}
