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
#include "shell/app/ExitCodes.h"
#include "shell/app/Locale.h"
#include "shell/app/Opener.h"
#include "shell/console/ConsoleUI.h"
#include "shell/db/Database.h"
#include "shell/engine/Engine.h"

namespace vornik::console {

// RunVornik's exit statuses and the locale rule are the program's, shared with the desktop.
using app::kExitBadOptions;
using app::kExitDone;
using app::kExitFailed;
using app::LocaleFromEnvironment;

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

}  // namespace vornik::console
