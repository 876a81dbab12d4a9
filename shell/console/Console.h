// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The vornik program without its main(): option handling, the open command, the scripted run,
// the check and the interactive session, all over streams so tests drive them directly.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale.h"
#include "shell/console/ConsoleUI.h"
#include "shell/console/Opener.h"
#include "shell/db/Database.h"
#include "shell/engine/Engine.h"

namespace vornik::console {

// Exit statuses. A failure is always reported on standard error before the program exits.
inline constexpr int kExitDone = 0;
// A file could not be read or written, the load of the knowledge base stopped part way, the
// search ended with an error, memory ran out, standard output could not be written; for
// --check also: the loader had messages.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadOptions = 2;  // wrong arguments

// What the program takes from its surroundings.
struct Environment {
    const common::Clock& Clock;
    common::Locale Locale;
    IOpener& Opener;
    // Rule proofs and derivations one search may take before it is ended with a message; 0:
    // as many as the knowledge base's size gives (TEngine::StepBudget).
    long long MaxInferenceSteps = 0;
    // Databases for the frame loader; null: database frames are unavailable.
    db::IConnector* Databases = nullptr;
    // The program is about to exit: the knowledge base, the facts and the engine are left to
    // the system instead of being freed one by one (a large base takes a noticeable time to
    // free). The facts are written before, as always; nothing else is given up.
    bool LeaveStateAtExit = false;
};

// The whole program: args are the arguments after the program name.
int RunVornik(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
              const Environment& env);


// The main window's open command for the cp1251 file name: goal list emptied, the current
// goal forgotten, the knowledge base and, when it has linguistic slots, its ".lvd" loaded.
// A run-time error or memory exhaustion ends the command in the error box; false then.
bool OpenKnowledgeBase(TEngine& engine, const std::string& fileName);


// The interactive session over an opened knowledge base: goal list, then the commands of the
// "Решение" menu until "Выход" or the end of the input.
void RunInteractive(TEngine& engine, ConsoleUI& ui, Terminal& terminal);

// The locale of the environment by the programs' one rule (common::UserLocale) over the decimal
// point Qt's locale gives. The C library's locale is set from the environment for its text
// functions; numbers are formatted by the program itself, so LC_NUMERIC goes back to "C".
common::Locale LocaleFromEnvironment(std::string_view decimalPoint);

}  // namespace vornik::console
