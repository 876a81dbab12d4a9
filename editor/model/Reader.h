// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's knowledge base reader: a forgiving walk over the lines of a text that builds the
// model, keeping every name and value with the letter case in which it was written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/Model.h"

namespace brenmar {

// The delimiter that means "up to the end of the line": text lines never hold one.
inline constexpr std::string_view kEndOfLine = "\r";

// The trimmed (blanks and tabs) text of line from the 1-based position from up to the first
// occurrence of delim anywhere in the line; an absent delimiter, or one standing before from,
// runs the field to the end of the line. Lines of up to 255 characters count positions and
// lengths in 8 bits, exactly as the file format was first read; longer lines are read whole.
std::string GetField(long long from, std::string_view delim, std::string_view line);

// A rule number or certainty as stored: the low 8 bits of the whole number the text starts
// with (blanks, then an optional sign and decimal digits); fallback when it starts with none.
std::uint8_t LowByteOfNumber(std::string_view text, std::uint8_t fallback);

// Empties Frames, Sources, Rules, Lingvars and Comments and fills them from the lines. Sets
// HasLingvarSlots when a linguistic slot is read (never clears it). Reports nothing but the
// value-menu overflow.
void LoadBase(EditorState& state, const std::vector<std::string>& lines);

}  // namespace brenmar
