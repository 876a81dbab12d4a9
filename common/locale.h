// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's conventions for numbers, dates and times, and the clock. Both are handed to the
// core by the front end, so tests fix them.
#include <string>
#include <string_view>

namespace common {

struct Locale {
    char DecimalSeparator = ',';
    // Patterns: d dd m mm yy yyyy for dates; h hh n nn s ss for times; other characters verbatim.
    std::string ShortDateFormat = "dd.mm.yyyy";
    std::string LongTimeFormat = "hh:nn:ss";
};

// The one rule of both programs: the decimal separator is the one the user's locale gives in
// Qt (decimalPoint, UTF-8), which knows locales the C library may not have; a separator that
// is not one ASCII character gives ".". Dates and times take the Russian patterns.
Locale UserLocale(std::string_view decimalPoint);

struct DateTime {
    int Year = 2000, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime Now() const = 0;
};

// The machine's local time.
class SystemClock : public Clock {
public:
    DateTime Now() const override;
};

// A clock that always shows the time it was given (tests, scripted runs).
class FixedClock : public Clock {
public:
    explicit FixedClock(DateTime t) : t_(t) {}
    DateTime Now() const override { return t_; }
    void Set(DateTime t) { t_ = t; }
private:
    DateTime t_;
};

std::string FormatDateTime(const std::string& pattern, const DateTime& t);
inline std::string FormatDate(const DateTime& t, const Locale& l) { return FormatDateTime(l.ShortDateFormat, t); }
inline std::string FormatTime(const DateTime& t, const Locale& l) { return FormatDateTime(l.LongTimeFormat, t); }

}  // namespace common
