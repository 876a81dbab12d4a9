// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fuzzed bytes as the lines of a text: split at every CR and LF, the way a text area holds them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brenmar::fuzzing {

inline std::vector<std::string> SplitLines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

}  // namespace brenmar::fuzzing
