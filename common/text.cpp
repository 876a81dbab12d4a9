// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/text.h"

namespace common {

// Trims, searches and cuts byte strings, with 0 for "not found" and positions from 1. TrimView
// returns a part of the caller's own characters, valid only as long as they are; the other
// trimming functions return copies.
std::string_view TrimView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlankOrControl(s[b])) ++b;
    while (e > b && IsBlankOrControl(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string TrimLeft(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && IsBlankOrControl(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && IsBlankOrControl(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::size_t Pos(std::string_view sub, std::string_view s) {
    // find would report an empty sub at the start, which would make Contains true for it.
    if (sub.empty()) return 0;
    std::size_t p = s.find(sub);
    return p == std::string_view::npos ? 0 : p + 1;
}

std::size_t Pos(char c, std::string_view s) {
    std::size_t p = s.find(c);
    return p == std::string_view::npos ? 0 : p + 1;
}

std::string Copy(std::string_view s, long long from, long long count) {
    // A start before the string moves to 1 without shortening count: Copy("abc", -1, 2) gives
    // "ab".
    if (from < 1) from = 1;
    long long size = static_cast<long long>(s.size());
    if (from > size || count <= 0) return {};
    // Subtracting from size avoids overflow with a huge count. Copy("abcde", 4, 10) is cut to 2
    // characters, "de".
    if (count > size - from + 1) count = size - from + 1;
    return std::string(s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count)));
}

}  // namespace common
