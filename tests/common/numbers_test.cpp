// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <utility>

#include "common/error.h"
#include "common/locale.h"
#include "common/numbers.h"

using namespace common;

// Pins how text becomes numbers and numbers become text under a given decimal separator. The Try
// functions report failure through their result, while StrToFloat and StrToIntRange throw
// RunTimeError. Parsing with a Locale accepts that locale's separator alone, whereas the parser
// for files takes a comma or a point. The tests share no state and run from tables, with the
// offending text printed on failure.
TEST(Numbers, FloatParsing) {
    Locale comma;  // ','
    Locale dot;
    dot.DecimalSeparator = '.';
    struct Case { const char* text; const Locale* loc; bool ok; double value; };
    const Case cases[] = {
        {"38", &comma, true, 38},      {" 36,6 ", &comma, true, 36.6}, {"36.6", &comma, false, 0},
        {"36.6", &dot, true, 36.6},    {"-1,5e3", &comma, true, -1500}, {"+2", &comma, true, 2},
        {",5", &comma, true, 0.5},     {"5,", &comma, true, 5},         {"", &comma, false, 0},
        {"  ", &comma, false, 0},      {"1e", &comma, false, 0},        {"1e999", &comma, false, 0},
        {"abc", &comma, false, 0},     {"1 2", &comma, false, 0},       {"-", &comma, false, 0},
    };
    for (const auto& c : cases) {
        // v is compared only after a successful parse, so its value after a failed one is left
        // open.
        double v = -7;
        EXPECT_EQ(TryStrToFloat(c.text, *c.loc, v), c.ok) << c.text;
        if (c.ok) { EXPECT_DOUBLE_EQ(v, c.value) << c.text; }
    }
    EXPECT_THROW(StrToFloat("x", comma), RunTimeError);
}

TEST(Numbers, IntegerParsingWithRange) {
    struct Case { const char* text; bool ok; long long value; };
    // The largest long long still parses; one more is refused instead of wrapping round.
    const Case cases[] = {{"70", true, 70},   {" 70 ", true, 70}, {"-5", true, -5},
                          {"7a", false, 0},   {"", false, 0},     {"0,5", false, 0},
                          {"9223372036854775807", true, 9223372036854775807LL},
                          {"9223372036854775808", false, 0},     {"+", false, 0}};
    for (const auto& c : cases) {
        long long v = -7;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
    // Both bounds belong to the range: 255 passes and 256 throws. Text that is no number throws
    // the same error as a number out of range.
    EXPECT_EQ(StrToIntRange("255", 0, 255), 255);
    EXPECT_THROW(StrToIntRange("256", 0, 255), RunTimeError);
    EXPECT_THROW(StrToIntRange("-1", 0, 255), RunTimeError);
    EXPECT_THROW(StrToIntRange("x", 0, 255), RunTimeError);
}

TEST(Numbers, Formatting) {
    Locale comma;
    // The second argument is the total width, filled with blanks on the left: "3,1416" has six
    // characters, so four blanks precede it.
    EXPECT_EQ(FormatFixed(3.14159, 10, 4, comma), "    3,1416");
    EXPECT_EQ(FormatFixed(-0.5, 10, 4, comma), "   -0,5000");
    struct Case { double v; const char* text; };
    // At most 15 significant digits are written, so 1/3 ends after fifteen threes. The exponent
    // has no plus sign or leading zeros.
    const Case cases[] = {{38, "38"}, {36.6, "36,6"}, {0.1, "0,1"}, {1e20, "1E20"}, {1.5e-7, "1,5E-7"},
                          {-2.25, "-2,25"}, {1.0 / 3, "0,333333333333333"}, {0, "0"}, {100, "100"}};
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v, comma), c.text) << c.v;
}

TEST(Numbers, RoundHalfEven) {
    // Only exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, but 2.5001 gives 3.
    const std::pair<double, long long> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2},
                                                  {2.4999, 2}, {2.5001, 3}, {79.5, 80}, {-0.6, -1}};
    for (auto [v, r] : cases) EXPECT_EQ(RoundHalfEven(v), r) << v;
}

// Files and answers come from machines of either separator and hold no thousands groups.
TEST(Numbers, EitherSeparatorInFiles) {
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {{"72.5", true, 72.5}, {"72,5", true, 72.5}, {" -1,5E3 ", true, -1500}, {"38", true, 38},
                          {"1.000,5", false, 0}, {"1,000.5", false, 0}, {"7;5", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(TryStrToFloatEither(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    Locale comma, point;
    point.DecimalSeparator = '.';
    // The separator is exchanged only in text that reads as a number, so "1.000,5" and "a.b" come
    // back unchanged.
    EXPECT_EQ(WithLocaleSeparator("72.5", comma), "72,5");
    EXPECT_EQ(WithLocaleSeparator("72,5", point), "72.5");
    EXPECT_EQ(WithLocaleSeparator("1.000,5", point), "1.000,5");
    EXPECT_EQ(WithLocaleSeparator("a.b", comma), "a.b");
}
