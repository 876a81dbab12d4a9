// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers the forms share: a control placed at its design position under its name.
#include <QAbstractButton>
#include <QFont>
#include <QKeyEvent>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace vornik::ui {

template <class W>
W* Place(W* w, const char* name, int left, int top, int width = -1, int height = -1) {
    w->setObjectName(QString::fromLatin1(name));
    if (width < 0) w->move(left, top);
    else w->setGeometry(left, top, width, height);
    return w;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height, bool bold);
// A font of the given pixel height (the forms' design heights), bold or not.
QFont PixelFont(const QFont& base, int pixels, bool bold = false);
// Centres a top-level window on the screen it is on.
void CentreOnScreen(QWidget* w);
// Enter without modifiers presses the button while it is enabled, whether or not it is the
// dialog's default (a dialog's own OK that is described as no default); true when it did.
bool PressOnEnter(const QKeyEvent* event, QAbstractButton* button);

}  // namespace vornik::ui
