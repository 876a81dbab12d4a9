// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Knowledge bases of the verifier's tests: UTF-8 lines in the test, cp1251 for the verifier.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/cp1251.h"
#include "shell/verify/Verify.h"

namespace vornik::verify::testing {

inline std::string C(std::string_view utf8) {
    std::string out;
    EXPECT_TRUE(common::Utf8ToCp1251(utf8, out)) << utf8;
    return out;
}

inline std::string U(std::string_view cp1251) { return common::Cp1251ToUtf8(cp1251); }

inline std::vector<std::string> Lines(const std::vector<std::string_view>& utf8) {
    std::vector<std::string> out;
    for (auto l : utf8) out.push_back(C(l));
    return out;
}

// Every finding as one line, for failure messages.
inline std::string Shown(const Result& r) {
    std::string s;
    for (const Finding& f : r.Findings) s += U(FormatFinding(f, "t.klb")) + "\n";
    return s.empty() ? "(no findings)\n" : s;
}

}  // namespace vornik::verify::testing
