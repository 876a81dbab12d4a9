// SPDX-License-Identifier: GPL-3.0-or-later
// The vornik program: the terminal front end over the shell's libraries, which links no
// widgets. A run without a terminal option (--console, --check, ...) is the desktop's: with the
// windows built, the desktop program takes this process over with the same arguments.
#include <iostream>
#include <string>
#include <vector>

#include "shell/app/Entry.h"
#include "shell/app/ExitCodes.h"
#include "shell/console/Program.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
#ifdef VORNIK_DESKTOP_DIR
    if (!vornik::app::IsTerminalRun(args)) {
        std::string error;
        vornik::app::ExecDesktopProgram(argv, VORNIK_DESKTOP_DIR, error);
        std::cerr << "vornik: не удалось запустить окна оболочки (" << error << "); используйте --console\n";
        return vornik::app::kExitFailed;
    }
#endif
    vornik::console::RunTerminalProgram(args);
}
