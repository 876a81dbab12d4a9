// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's entry: which front end a command line is for, and the start of the desktop
// program, which is a program of its own so that a terminal run never loads the windows'
// libraries. The command line reaches either front end exactly as it came.
#include <string>
#include <vector>

namespace vornik::app {

// The name of the desktop program, beside the vornik program in the build tree and in the
// package's private folder when installed.
inline constexpr const char* kDesktopProgramName = "vornik-desktop";

// A terminal run: an option before "--" that is not one of the desktop's own (-h, --help,
// -v, --version, with or without a value). args are the arguments after the program name.
bool IsTerminalRun(const std::vector<std::string>& args);

// Replaces this process by the desktop program with argv (the program's own, argv[0]
// included): the one beside the running program first, else the one in installedDir (relative
// to the running program's folder unless it starts with "/"). Returns only when neither could
// be started, with why (UTF-8) in error.
void ExecDesktopProgram(char** argv, const std::string& installedDir, std::string& error);

}  // namespace vornik::app
