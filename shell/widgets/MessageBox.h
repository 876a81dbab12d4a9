// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every box of the shell goes through here, so a test can answer the next boxes in advance
// instead of having a modal box open; the texts of all boxes are kept for the test to read.
#include <QString>
#include <QStringList>

class QWidget;

namespace vornik::ui {

class TMessageBox {
public:
    enum class Kind { Message, Warning, Error, Information };

    // Shows a box with one OK button (modal), or, when answers were planned, only records it.
    static void Show(QWidget* parent, Kind kind, const QString& text);

    // The next count boxes are answered OK without being shown.
    static void AnswerNext(int count = 1);
    // Texts of every box since the last ClearHistory, oldest first, "warning: ..." etc.
    static const QStringList& History();
    static void ClearHistory();
    // The caption a box of that kind carries.
    static QString Caption(Kind kind);
};

}  // namespace vornik::ui
