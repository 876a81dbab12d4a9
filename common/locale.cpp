// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/locale.h"

#include <cstdio>
#include <ctime>

namespace common {

// Supplies number and date conventions, reads the machine's clock and expands a date pattern into
// text. The patterns UserLocale sets reach FormatDateTime through FormatDate and FormatTime. A
// one-byte separator such as "," is kept, while an empty, blank or multi-byte one falls back to
// ".".
Locale UserLocale(std::string_view decimalPoint) {
    Locale l;
    l.DecimalSeparator = decimalPoint.size() == 1 && static_cast<unsigned char>(decimalPoint[0]) < 0x80 &&
                                 decimalPoint[0] > ' '
                             ? decimalPoint[0]
                             : '.';
    l.ShortDateFormat = "dd.mm.yyyy";
    l.LongTimeFormat = "hh:nn:ss";
    return l;
}

DateTime SystemClock::Now() const {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string FormatDateTime(const std::string& pattern, const DateTime& t) {
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        std::size_t run = 1;
        auto lower = [](char x) { return (x >= 'A' && x <= 'Z') ? static_cast<char>(x + 32) : x; };
        while (i + run < pattern.size() && lower(pattern[i + run]) == lc) ++run;
        int value = -1;
        switch (lc) {
            case 'd': value = t.Day; break;
            case 'm': value = t.Month; break;
            case 'y': value = t.Year; break;
            case 'h': value = t.Hour; break;
            case 'n': value = t.Minute; break;
            case 's': value = t.Second; break;
            default: break;
        }
        // Only this one character is copied, so a run of equal separators passes through one by
        // one.
        if (value < 0) {
            out += c;
            ++i;
            continue;
        }
        // Four or more letters give the full year; fewer give two digits, so 2005 becomes "05"
        // even for a single "y".
        if (lc == 'y') {
            if (run >= 4) std::snprintf(buf, sizeof buf, "%04d", value);
            else std::snprintf(buf, sizeof buf, "%02d", value % 100);
        } else {
            std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", value);
        }
        out += buf;
        i += run;
    }
    return out;
}

}  // namespace common
