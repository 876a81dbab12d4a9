// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// HelpWindow: class THelpWindow, the help window.
// The help window: the one HTML help document of the programs in a browser, opened at its
// contents. The document is looked for where it is installed, then in the source tree.
#include <QDialog>
#include <QString>

class QTextBrowser;

namespace vornik::ui {

class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // Shows the contents; false (with a message) when the document is nowhere to be found.
    bool ShowContents();
    // Where the document is; empty when it is nowhere.
    static QString HelpFile();

    QTextBrowser* HelpBrowser = nullptr;
};

}  // namespace vornik::ui
