// SPDX-License-Identifier: GPL-3.0-or-later
// brenmar: the knowledge base editor. "brenmar FILE.klb" opens that file at start; --help and
// --version answer without a window.
#include "editor/ui/Program.h"

int main(int argc, char** argv) { return brenmar::ui::RunBrenmar(argc, argv); }
