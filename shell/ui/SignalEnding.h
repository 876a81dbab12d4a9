// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGINT and SIGHUP (logout, `timeout`, Ctrl+C) end the desktop shell as "Выход"
// does, also while a question or another box is open: the handler only writes a byte to a
// pipe, and the event loop, woken by it, ends the program (TForm1::EndProgram).
namespace vornik::ui {

class TForm1;

// Installs the handlers before any window exists: a signal that comes early waits in the
// pipe. False when the pipe could not be made.
bool CatchEndingSignals();
// From now on the main window ends the program on those signals (also one that came before).
bool EndOnSignals(TForm1* mainWindow);

}  // namespace vornik::ui
