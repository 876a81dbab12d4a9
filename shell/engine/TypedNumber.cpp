// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/engine/TypedNumber.h"

#include "common/cp1251.h"
#include "common/numbers.h"

using namespace common::literals;

namespace vornik {

// Tries to read the text as a floating-point number under the given locale and drops the result,
// since only acceptance matters.
std::string TypedNumberError(std::string_view text, const common::Locale& locale) {
    double ignored = 0;
    if (common::TryStrToFloat(text, locale, ignored)) return {};
    return "Ошибка: неверный символ"_cp;
}

}  // namespace vornik
