// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/widgets/TextPane.h"

#include "common/LineList.h"
#include "common/files.h"

namespace vornik::ui {

// Decodes a file's bytes into a local line list, then moves that list whole into the selectable
// line view.
TTextPane::TTextPane(QWidget* parent) : TLineView(parent) { SetSelectable(true); }

void TTextPane::SetFileText(std::string_view bytes, std::string_view fileName) {
    // Emptied before decoding, which may throw, so no earlier file's lines remain.
    Clear();
    common::LineList lines;
    common::DecodeTextLines(bytes, fileName, lines);
    SetLines(std::move(lines));
}

}  // namespace vornik::ui
