// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <utility>

#include "common/locale.h"

using namespace common;

// Checks the locale built from a decimal point string: of the strings tried only "," gives a
// comma, the rest fall back to '.', and the date and time patterns stay the same.
TEST(Locale, OneRuleFromTheDecimalPointQtGives) {
    const std::pair<const char*, char> cases[] = {{",", ','}, {".", '.'}, {"\xD9\xAB", '.'}, {"", '.'}, {" ", '.'}};
    for (const auto& [point, sep] : cases) {
        const Locale l = UserLocale(point);
        EXPECT_EQ(l.DecimalSeparator, sep) << point;
        EXPECT_EQ(l.ShortDateFormat, "dd.mm.yyyy");
        EXPECT_EQ(l.LongTimeFormat, "hh:nn:ss");
    }
}

TEST(Locale, DateAndTimePatterns) {
    DateTime t{2001, 3, 12, 9, 5, 2};
    Locale l;
    EXPECT_EQ(FormatDate(t, l), "12.03.2001");
    EXPECT_EQ(FormatTime(t, l), "09:05:02");
    // In the patterns mm is the month and nn the minute.
    EXPECT_EQ(FormatDateTime("d/m/yy h:nn", t), "12/3/01 9:05");
    FixedClock clock(t);
    EXPECT_EQ(clock.Now().Year, 2001);
}
