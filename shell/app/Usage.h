// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The usage text of the terminal front end's options: printed by its own --help and after the
// desktop's lines by the desktop's.
#include <string>
#include <vector>

namespace vornik::app {

// The usage text, cp1251 lines.
std::vector<std::string> UsageLines();

}  // namespace vornik::app
