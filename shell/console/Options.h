// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of the vornik program. Parsing never touches a file: it only decides what
// the run is, so every bad combination is refused before anything is opened.
#include <optional>
#include <string>
#include <vector>

#include "shell/app/Usage.h"

namespace vornik::console {

struct Options {
    enum class Mode { Help, Console, Check, Verify };
    Mode RunMode = Mode::Help;
    std::string KBFile;                     // as given on the command line (UTF-8)
    std::optional<std::string> Goal;        // cp1251; set for a scripted run
    std::optional<std::string> AnswersFile;  // UTF-8 path
    std::optional<std::string> TraceFile;    // UTF-8 path
    int Next = 0;                           // next-solution searches after the first search
    bool Explain = false;                   // print how each solution was concluded
    bool Json = false;                      // --verify: the findings as JSON
    std::optional<std::string> GraphFile;   // --verify: the dependency graph drawn there (UTF-8 path)
    long long MaxSteps = 0;                 // --max-steps: a search's step budget; 0: the engine's own

    bool Scripted() const { return Goal.has_value(); }
};

// Parses the arguments after the program name (UTF-8 as the terminal gave them). False with a
// cp1251 message for bad options.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// The usage text is the program's (the desktop's --help prints it too).
using app::UsageLines;

}  // namespace vornik::console
