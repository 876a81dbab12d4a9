// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "common/cp1251.h"

using namespace common;
using namespace common::literals;

// Checks the cp1251 conversions against UTF-8 text: bytes there and back, literals made at compile
// time, refusal of foreign characters, and the case and search functions.
TEST(Cp1251, RoundTripsEveryAssignedByte) {
    for (int b = 1; b < 256; ++b) {
        // 0x98 has no character in the code page, so it cannot come back as itself.
        if (b == 0x98) continue;
        std::string one(1, static_cast<char>(b));
        std::string back;
        ASSERT_TRUE(Utf8ToCp1251(Cp1251ToUtf8(one), back)) << b;
        EXPECT_EQ(back, one) << b;
    }
}

TEST(Cp1251, CompileTimeLiteralMatchesRuntimeConversion) {
    std::string runtime;
    ASSERT_TRUE(Utf8ToCp1251("Не там: Ёж ё №", runtime));
    EXPECT_EQ("Не там: Ёж ё №"_cp, runtime);
    EXPECT_EQ(static_cast<unsigned char>("Ё"_cp[0]), 0xA8);
    // Eight bytes in UTF-8, four in cp1251.
    EXPECT_EQ("цель"_cpv.size(), 4u);
}

TEST(Cp1251, RejectsWhatTheCodePageCannotHold) {
    std::string out;
    // Starts at a value no case expects, so the 2 must come from the call: "a" and "b" take
    // offsets 0 and 1.
    std::size_t bad = 99;
    EXPECT_FALSE(Utf8ToCp1251("ab\xe4\xb8\xad", out, &bad));  // a CJK character
    EXPECT_EQ(bad, 2u);
    EXPECT_FALSE(Utf8ToCp1251("\xc3", out, &bad));  // truncated sequence
    EXPECT_EQ(Utf8ToCp1251Lossy("a\xe4\xb8\xad" "b"), "a?b");
}

TEST(Cp1251, CaseMapping) {
    struct Case { const char* lower; const char* upper; };
    const Case cases[] = {{"abcxyz", "ABCXYZ"}, {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
                          {"ґєії", "ҐЄІЇ"}, {"ђѓљњќћџўјѕ", "ЂЃЉЊЌЋЏЎЈЅ"}, {"1;(x)", "1;(X)"}};
    for (const auto& c : cases) {
        std::string lo, up;
        ASSERT_TRUE(Utf8ToCp1251(c.lower, lo));
        ASSERT_TRUE(Utf8ToCp1251(c.upper, up));
        EXPECT_EQ(AnsiLowerCase(up), lo) << c.upper;
        EXPECT_EQ(AnsiUpperCase(lo), up) << c.lower;
    }
    // Only ASCII letters change here; the Cyrillic one stays small.
    EXPECT_EQ(AsciiUpperCase("eq"_cp + "ф"_cp), "EQ"_cp + "ф"_cp);
    EXPECT_TRUE(AnsiSameText("Цель"_cp, "ЦЕЛЬ"_cp));
    EXPECT_EQ(AnsiCompareText("a", "B"), -1);
    // Positions count from 1, so after two spaces the match is at 3, and 0 means no match, as for
    // an empty pattern.
    EXPECT_EQ(AnsiPosText("FRAME", "  frame=x"), 3u);
    EXPECT_EQ(AnsiPosText("", "x"), 0u);
}
