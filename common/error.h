// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one run-time error of both programs: a command that meets it stops, and its top level
// shows the message (cp1251, Russian) in the error box. What was done before it stays.
#include <new>
#include <stdexcept>
#include <string>

#include "common/cp1251.h"

namespace common {

class RunTimeError : public std::runtime_error {
public:
    explicit RunTimeError(const std::string& cp1251Message) : std::runtime_error(cp1251Message) {}
    // The message in cp1251, as every text inside the programs.
    std::string Message() const { return what(); }
};

// "Недостаточно памяти" in cp1251: what a command that ran out of memory reports.
inline std::string OutOfMemoryMessage() {
    using namespace literals;
    return "Недостаточно памяти"_cp;
}

// Runs command, which returns whether it succeeded. Memory exhaustion inside it ends it: report
// gets OutOfMemoryMessage() and the result is false. By then the unwinding has let go of what
// the command was building, so the program can report and go on. Every front end wraps each
// command in this, around the engine's RunCommand:
//     CatchOutOfMemory([&] { return RunCommand(ui, command); }, [&](const std::string& m) { ui.ShowError(m); });
template <class Command, class Report>
bool CatchOutOfMemory(Command&& command, Report&& report) {
    try {
        return command();
    } catch (const std::bad_alloc&) {
        report(OutOfMemoryMessage());
        return false;
    }
}

}  // namespace common
