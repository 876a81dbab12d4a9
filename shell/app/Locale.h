// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's locale as both front ends take it from the environment, by the programs' one rule.
#include <string_view>

#include "common/locale.h"

namespace vornik::app {

// The locale of the environment by the programs' one rule (common::UserLocale) over the decimal
// point Qt's locale gives. The C library's locale is set from the environment for its text
// functions; numbers are formatted by the program itself, so LC_NUMERIC goes back to "C".
common::Locale LocaleFromEnvironment(std::string_view decimalPoint);

}  // namespace vornik::app
