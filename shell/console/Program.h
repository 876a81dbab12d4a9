// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal program as both executables start it: the terminal's own, and the desktop's when
// its first argument starts with "-".
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/locale.h"
#include "shell/app/Opener.h"
#include "shell/console/Console.h"
#include "shell/db/QtDatabase.h"

namespace vornik::console {

// Runs the terminal front end on args (the arguments after the program name) and ends the
// process with its exit status.
[[noreturn]] inline void RunTerminalProgram(const std::vector<std::string>& args) {
    const common::Locale locale = LocaleFromEnvironment(db::SystemDecimalPoint());
    common::SystemClock clock;
    DesktopOpener opener;
    int code = 0;
    {
        db::QtConnector databases;  // its connections are closed at the end of this block
        Environment env{clock, locale, opener};
        env.Databases = &databases;
        env.LeaveStateAtExit = true;
        code = RunVornik(args, std::cin, std::cout, std::cerr, env);
    }
    // Everything is written and closed now. The libraries' own clean-up at exit would only bring
    // their code back into memory to free what the system takes back anyway.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace vornik::console
