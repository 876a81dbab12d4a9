// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exit statuses of the vornik program, the same for the terminal front end and the desktop.
// A failure is always reported on standard error before the program exits.

namespace vornik::app {

inline constexpr int kExitDone = 0;
// A file could not be read or written, the load of the knowledge base stopped part way, the
// search ended with an error, memory ran out, standard output could not be written; for
// --check also: the loader had messages. The desktop: no display to open a window on.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadOptions = 2;  // wrong arguments

}  // namespace vornik::app
