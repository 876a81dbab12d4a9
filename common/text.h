// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Trimming and searching of cp1251 byte strings. Positions are 1-based, 0 meaning "absent",
// the way the file formats' rules count characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// Blanks and control characters: every byte up to and including the blank.
constexpr bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string_view TrimView(std::string_view s);

// Position (1-based) of sub in s, exact bytes; 0 when absent or sub is empty.
std::size_t Pos(std::string_view sub, std::string_view s);
// The same for one character.
std::size_t Pos(char c, std::string_view s);
inline bool Contains(std::string_view s, std::string_view sub) { return Pos(sub, s) != 0; }
inline bool Contains(std::string_view s, char c) { return Pos(c, s) != 0; }

// Characters [from, from + count) with 1-based from, clipped to the string (Copy of the formats).
std::string Copy(std::string_view s, long long from, long long count);

}  // namespace common
