// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon (painted here, the same drawing as the installed vornik.svg) and the tool
// bar glyphs: the desktop's icon theme first, the style's built-in pixmaps where it has none.
#include <QIcon>
#include <QStyle>

namespace vornik::ui {

QIcon ProgramIcon();
QIcon ToolIcon(const char* themeName, QStyle::StandardPixmap fallback);

}  // namespace vornik::ui
