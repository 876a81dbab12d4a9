// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop program's start: its command line, the display, Qt's Russian texts, the signals
// that end it, the windows and the file to open; then the event loop until the program ends,
// with the facts on the disk whatever ended it.
#include <functional>

namespace vornik::ui {

class TDesktopShell;

// Runs the desktop program over argc/argv and returns its exit status; started, when given, is
// called once the windows are up and the file is on its way, before the event loop.
int RunDesktop(int argc, char** argv, const std::function<void(TDesktopShell&)>& started = {});

}  // namespace vornik::ui
