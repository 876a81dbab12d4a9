// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers as text in the user's locale. Parsing accepts blanks around the number and the
// locale's decimal separator; a text that is no number raises the run-time error.
#include <string>
#include <string_view>

#include "common/locale.h"

namespace common {

bool TryStrToFloat(std::string_view s, const Locale& locale, double& out);
double StrToFloat(std::string_view s, const Locale& locale);

// Numbers in files and answers: either separator, "." or ",", is the decimal one, since those
// texts were written under whatever locale their writer had and hold no thousands separators.
bool TryStrToFloatEither(std::string_view s, double& out);
double StrToFloatEither(std::string_view s);
// A number with either separator rewritten with the locale's; other text as it is.
std::string WithLocaleSeparator(std::string_view s, const Locale& locale);

// Whole numbers: optional sign and decimal digits, blanks around allowed.
bool TryStrToInt(std::string_view s, long long& out);
long long StrToInt(std::string_view s);
// A whole number that must lie in lo..hi: conversion error, else range error.
long long StrToIntRange(std::string_view s, long long lo, long long hi);

// "%<width>.<precision>f" with the locale's decimal separator.
std::string FormatFixed(double v, int width, int precision, const Locale& locale);
// Shortest general form with at most 15 significant digits ("0,1", "38", "1E20", "1,5E-7").
std::string FloatToStr(double v, const Locale& locale);

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
long long RoundHalfEven(double v);

}  // namespace common
