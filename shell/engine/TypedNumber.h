// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one check of a number typed in answer to a value question (a numeric slot, or a number
// given for a linguistic slot), made by the value dialog as the user types and by the engine
// when the answer comes back, so both refuse the same texts with the same words.
#include <string>
#include <string_view>

#include "common/locale.h"

namespace vornik {

// Empty when text is a number in the user's locale; otherwise the message the user is shown.
std::string TypedNumberError(std::string_view text, const common::Locale& locale);

}  // namespace vornik
