// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/text.h"

using namespace common::literals;

namespace common {

// Converts between text and numbers: the Try functions report failure by their result, and the
// throwing ones wrap them and put the offending text in the error. TryStrToFloat checks the
// grammar itself and rewrites the text with ".", so the library parser sees one form whatever the
// locale. The formatting functions go the other way and put the locale's separator in last.
// Parsers write their output only on success.
bool TryStrToFloat(std::string_view s, const Locale& locale, double& out) {
    std::string_view t = TrimView(s);
    // Only sign, digits, one decimal separator and an exponent: no '.' when the locale has ','.
    std::string buf;
    buf.reserve(t.size());
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) buf += t[i++];
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') { buf += t[i++]; ++digits; }
    if (i < t.size() && t[i] == locale.DecimalSeparator) {
        buf += '.';
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') { buf += t[i++]; ++digits; }
    }
    // Digits on either side of the separator count, so ",5" and "5," pass with a comma locale, but
    // a lone sign or separator does not.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        buf += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) buf += t[i++];
        std::size_t expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') { buf += t[i++]; ++expDigits; }
        if (expDigits == 0) return false;
    }
    if (i != t.size()) return false;
    // At least one digit was copied, so buf[0] exists. The plus is skipped because from_chars
    // accepts only a minus sign.
    const char* b = buf.data() + (buf[0] == '+' ? 1 : 0);
    double v = 0;
    auto r = std::from_chars(b, buf.data() + buf.size(), v);
    // Values outside the range of double, such as 1e999, are refused here although their spelling
    // is correct.
    if (r.ec != std::errc() || r.ptr != buf.data() + buf.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

double StrToFloat(std::string_view s, const Locale& locale) {
    double v;
    if (!TryStrToFloat(s, locale, v))
        throw RunTimeError("'"_cp + std::string(s) + "' не является правильным числом"_cp);
    return v;
}

bool TryStrToFloatEither(std::string_view s, double& out) {
    static const Locale point = [] {
        Locale l;
        l.DecimalSeparator = '.';
        return l;
    }();
    static const Locale comma = [] {
        Locale l;
        l.DecimalSeparator = ',';
        return l;
    }();
    // Each attempt allows a single separator, so "1.5" and "1,5" pass while "1.234,5" fails both.
    return TryStrToFloat(s, point, out) || TryStrToFloat(s, comma, out);
}

double StrToFloatEither(std::string_view s) {
    double v;
    if (!TryStrToFloatEither(s, v))
        throw RunTimeError("'"_cp + std::string(s) + "' не является правильным числом"_cp);
    return v;
}

std::string WithLocaleSeparator(std::string_view s, const Locale& locale) {
    std::string out(s);
    double ignored;
    // Only a text that is a number as a whole is rewritten, so a date or a list keeps its points
    // and commas. Blanks around the number stay.
    if (!TryStrToFloatEither(s, ignored)) return out;
    for (char& c : out)
        if (c == '.' || c == ',') c = locale.DecimalSeparator;
    return out;
}

bool TryStrToInt(std::string_view s, long long& out) {
    std::string_view t = TrimView(s);
    if (t.empty()) return false;
    bool neg = false;
    std::size_t i = 0;
    if (t[0] == '+' || t[0] == '-') { neg = t[0] == '-'; ++i; }
    if (i == t.size()) return false;
    unsigned long long v = 0;
    // The negative side reaches one further, so the smallest long long can be read.
    const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        unsigned d = static_cast<unsigned>(t[i] - '0');
        // Tests before multiplying, so v never wraps. With 922337203685477580 read so far and the
        // positive limit, a next digit 7 passes, but 8 lowers the quotient to 922337203685477579
        // and is refused.
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    // Negating while still unsigned also works for 9223372036854775808, which has no positive long
    // long.
    out = neg ? static_cast<long long>(0 - v) : static_cast<long long>(v);
    return true;
}

long long StrToInt(std::string_view s) {
    long long v;
    if (!TryStrToInt(s, v))
        throw RunTimeError("'"_cp + std::string(s) + "' не является правильным целым числом"_cp);
    return v;
}

long long StrToIntRange(std::string_view s, long long lo, long long hi) {
    long long v = StrToInt(s);
    // Both bounds are allowed values. Text that is no whole number has already raised its own
    // error in StrToInt.
    if (v < lo || v > hi)
        throw RunTimeError("Число "_cp + Trim(s) + " вне допустимого диапазона "_cp + std::to_string(lo) + ".." +
                           std::to_string(hi));
    return v;
}

std::string FormatFixed(double v, int width, int precision, const Locale& locale) {
    char buf[512];
    // The width is a minimum that includes sign and separator; shorter results are padded with
    // blanks on the left when it is positive.
    std::snprintf(buf, sizeof buf, "%*.*f", width, precision, v);
    std::string out(buf);
    for (char& c : out)
        if (c == '.') c = locale.DecimalSeparator;
    return out;
}

std::string FloatToStr(double v, const Locale& locale) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[64];
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 comes out as 0.3.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s(buf);
    std::string out;
    std::size_t e = s.find('e');
    std::string mant = e == std::string::npos ? s : s.substr(0, e);
    for (char c : mant) out += c == '.' ? locale.DecimalSeparator : c;
    if (e != std::string::npos) {
        // C writes "1e+20" and "1.5e-07"; the locale form is "1E20" and "1,5E-7".
        out += 'E';
        // Drops a plus sign and leading zeros but keeps the last digit: "e-07" becomes "E-7" and
        // "e+20" becomes "E20".
        std::size_t i = e + 1;
        if (s[i] == '-') out += '-';
        if (s[i] == '+' || s[i] == '-') ++i;
        while (i + 1 < s.size() && s[i] == '0') ++i;
        out += s.substr(i);
    }
    return out;
}

// Working from the floor makes negative halves follow the same rule: -2.5 has floor -3 and
// remainder 0.5, and since -3 is odd the result is -2.
long long RoundHalfEven(double v) {
    double f = std::floor(v);
    double diff = v - f;
    double r;
    if (diff > 0.5) r = f + 1;
    else if (diff < 0.5) r = f;
    else r = std::fmod(f, 2.0) == 0.0 ? f : f + 1;
    // The negated test also catches NaN, for which every comparison is false. The bounds lie just
    // inside the range of long long, so the cast below is always defined.
    if (!(r >= -9.2e18 && r <= 9.2e18))
        throw RunTimeError("Число вне допустимого диапазона"_cp);
    return static_cast<long long>(r);
}

}  // namespace common
