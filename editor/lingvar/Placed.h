#pragma once
// Controls of the linguistic variable windows, placed at fixed positions under their component
// names, as those windows lay themselves out.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace brenmar::lingvar {

inline QLabel* PlacedLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(x, y);
    l->adjustSize();
    return l;
}

inline QLineEdit* PlacedEdit(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, w, h);
    return e;
}

// A button that Enter in a field does not press; hint, when given, is its tool tip.
inline QPushButton* PlacedButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                                 const QString& hint = QString()) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, w, h);
    b->setAutoDefault(false);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

}  // namespace brenmar::lingvar
