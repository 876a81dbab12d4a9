// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The explanations as terminal lines: the "how" trees indented by their depth.
#include <string>
#include <vector>

#include "shell/engine/Explain.h"

namespace vornik::console {

// Each tree from its solution line down, two blanks deeper per level; "Решений нет" first
// line alone when there is none (cp1251).
std::vector<std::string> HowLines(const std::vector<THowTree>& trees);

}  // namespace vornik::console
