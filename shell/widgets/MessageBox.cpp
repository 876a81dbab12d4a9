// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/widgets/MessageBox.h"

#include <QMessageBox>

namespace vornik::ui {

namespace {
// Boxes still to be answered without being shown: AnswerNext adds to it, Show takes one off for
// each box it skips.
int gPlanned = 0;
QStringList& HistoryList() {
    // Created on first use, so it is ready whenever the first box comes.
    static QStringList h;
    return h;
}
const char* Prefix(TMessageBox::Kind k) {
    switch (k) {
    case TMessageBox::Kind::Warning: return "warning: ";
    case TMessageBox::Kind::Error: return "error: ";
    case TMessageBox::Kind::Information: return "information: ";
    default: return "message: ";
    }
}
}  // namespace

QString TMessageBox::Caption(Kind kind) {
    switch (kind) {
    case Kind::Warning: return QStringLiteral("Предупреждение");
    case Kind::Error: return QStringLiteral("Ошибка");
    // Plain messages and information share the program's name as their caption.
    default: return QStringLiteral("Vornik");
    }
}

void TMessageBox::Show(QWidget* parent, Kind kind, const QString& text) {
    // Recorded before the planned answers are looked at, so skipped and shown boxes both appear in
    // the history.
    HistoryList().append(QString::fromLatin1(Prefix(kind)) + text);
    if (gPlanned > 0) {
        --gPlanned;
        return;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case Kind::Warning: icon = QMessageBox::Warning; break;
    case Kind::Error: icon = QMessageBox::Critical; break;
    case Kind::Information: icon = QMessageBox::Information; break;
    default: icon = QMessageBox::NoIcon; break;
    }
    QMessageBox box(icon, Caption(kind), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Returns only once the user has closed the box.
    box.exec();
}

void TMessageBox::AnswerNext(int count) { gPlanned += count; }
// A reference to the live list: later boxes and ClearHistory change what the caller sees.
const QStringList& TMessageBox::History() { return HistoryList(); }
void TMessageBox::ClearHistory() {
    HistoryList().clear();
    // Answers planned but not used are dropped too, so they cannot swallow a later box.
    gPlanned = 0;
}

}  // namespace vornik::ui
