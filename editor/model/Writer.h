// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's knowledge base writer: the text is made from the model alone, and the files are
// replaced only as a whole, so a failed save leaves the previous files as they were.
#include <cstddef>
#include <string>

#include "editor/model/Model.h"

namespace brenmar {

// The comment line stored at the cursor when it belongs to the position letter + number; the
// cursor then moves past it. Empty, with the cursor left, otherwise.
std::string NextComment(const EditorState& state, char letter, long long number, std::size_t& cursor);

// The knowledge base file as the writer makes it: cp1251 lines, each ended by CR LF.
std::string KnowledgeBaseText(const EditorState& state);

// The file part of the save command: KBFileName := fileName, the knowledge base file is
// written, with the ".lvd" file as a pair when there are linguistic variables, then Modified
// is cleared.
// A failure raises the run-time error with Modified still set and both files as they were.
void SaveBase(EditorState& state, const std::string& fileName);

}  // namespace brenmar
