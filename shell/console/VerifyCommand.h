// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// vornik --verify: the verifier's findings at the terminal, as lines or as JSON, and the
// dependency graph drawn into a file.
#include "shell/console/Console.h"
#include "shell/console/Options.h"
#include "shell/console/Terminal.h"

namespace vornik::console {

// kExitFailed when a finding is an "ошибка" or a file could not be read or written.
int RunVerify(Terminal& term, const Options& options, const Environment& env);

}  // namespace vornik::console
