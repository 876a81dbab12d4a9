// SPDX-License-Identifier: GPL-3.0-or-later
// The vornik program: the terminal front end over the shell's libraries.
#include <string>
#include <vector>

#include "shell/console/Program.h"

int main(int argc, char** argv) { vornik::console::RunTerminalProgram(std::vector<std::string>(argv + 1, argv + argc)); }
