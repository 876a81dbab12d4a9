// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Controls of the linguistic variable windows under their component names; the windows lay
// them out with Qt layouts.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace brenmar::lingvar {

// A label; with a field, its Alt letter puts the focus there.
inline QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text, QWidget* field = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    if (field) l->setBuddy(field);
    return l;
}

inline QLineEdit* NamedEdit(QWidget* parent, const char* name, int w, int h) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(w);
    e->setFixedHeight(h);
    return e;
}

// A button that Enter in a field does not press; hint, when given, is its tool tip. It keeps
// at least its designed size.
inline QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text, int w, int h,
                                const QString& hint = QString()) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumSize(w, h);
    b->setAutoDefault(false);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

}  // namespace brenmar::lingvar
