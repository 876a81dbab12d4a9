// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app/Locale.h"

#include <clocale>

namespace vornik::app {

// Sets the C library's locale, LC_NUMERIC second because LC_ALL overwrites it, then asks
// common::UserLocale.
common::Locale LocaleFromEnvironment(std::string_view decimalPoint) {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    return common::UserLocale(decimalPoint);
}

}  // namespace vornik::app
