// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop program's objects in the order of start-up: the program-wide state first (with
// the windows' router, which has no windows yet), then the engine, then every window.
#include "common/locale.h"
#include "shell/app/Opener.h"
#include "shell/engine/Engine.h"
#include "shell/model/ShellState.h"
#include "shell/ui/ShellWindows.h"

namespace vornik::ui {

class TDesktopShell {
public:
    TDesktopShell(const common::Clock& clock, const common::Locale& locale, app::IOpener& opener)
        : UI(opener), State(UI, clock, locale), Engine(State) {
        UI.CreateWindows(State, Engine);
    }
    TDesktopShell(const TDesktopShell&) = delete;
    TDesktopShell& operator=(const TDesktopShell&) = delete;

    TShellWindows UI;
    ShellState State;
    TEngine Engine;
};

}  // namespace vornik::ui
