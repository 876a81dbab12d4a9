// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program vornik-desktop: the desktop shell, with the vornik program's arguments
// exactly as they came (vornik runs the terminal front end itself and hands every other run here).
#include "shell/ui/Program.h"

int main(int argc, char** argv) { return vornik::ui::RunDesktop(argc, argv); }
