// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "common/cp1251.h"
#include "common/locale.h"
#include "shell/engine/TypedNumber.h"

using namespace common::literals;

namespace vornik {
namespace {

// Checks that TypedNumberError returns an empty string for a number written with the locale's
// decimal separator and the cp1251 error message for other text. "38,5" passes with a comma and
// fails with a point. Surrounding spaces, a sign and a complete exponent are accepted; empty text,
// "1e" and a lone separator are not.
TEST(TypedNumber, ANumberInTheLocaleOrTheMessage) {
    struct Case {
        std::string text;
        char separator;
        bool number;
    };
    const Case cases[] = {
        {"38", ',', true},     {"38,5", ',', true},  {"38.5", '.', true},  {" -1 ", ',', true},
        {"+2e3", ',', true},   {"38.5", ',', false}, {"38,5", '.', false}, {"", ',', false},
        {"abc", ',', false},   {"1?", ',', false},   {"1e", ',', false},   {",", ',', false},
        {"38 5", ',', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " with " + c.separator);
        common::Locale locale;
        locale.DecimalSeparator = c.separator;
        const std::string expected = c.number ? std::string() : "Ошибка: неверный символ"_cp;
        EXPECT_EQ(TypedNumberError(c.text, locale), expected);
    }
}

}  // namespace
}  // namespace vornik
