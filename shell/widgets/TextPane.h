// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's knowledge base pane: the text of the open file, read-only, kept once as
// cp1251 lines in a line view (as the trace is), so a base of hundreds of thousands of rules is
// shown at the cost of its bytes. The user scrolls it, selects with the mouse and copies.
#include <string_view>

#include "shell/widgets/LineView.h"

namespace vornik::ui {

class TTextPane : public TLineView {
    Q_OBJECT
public:
    explicit TTextPane(QWidget* parent = nullptr);

    // The decoded lines of a file's bytes; a character cp1251 cannot hold raises the run-time
    // error naming its line, and the pane is then left empty.
    void SetFileText(std::string_view bytes, std::string_view fileName);
    void clear() { Clear(); }
    QString toPlainText() const { return Text(); }
};

}  // namespace vornik::ui
