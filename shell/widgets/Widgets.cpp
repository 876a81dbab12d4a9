// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/widgets/Widgets.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace vornik::ui {

namespace {

// Enter on a focused button presses that button, as Space does. Qt's own way (auto-default
// buttons) would also move the dialog's default button with the focus, which the dialogs'
// described default buttons forbid.
class EnterPresses : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                auto* b = static_cast<QPushButton*>(watched);
                if (b->isEnabled()) b->click();
                return true;
            }
        }
        return false;
    }
};

}  // namespace

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height, bool bold) {
    auto* b = Place(new QPushButton(caption, parent), name, left, top, width, height);
    b->setAutoDefault(false);
    b->installEventFilter(new EnterPresses(b));
    if (bold) b->setFont(PixelFont(b->font(), 13, true));
    return b;
}

QFont PixelFont(const QFont& base, int pixels, bool bold) {
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void CentreOnScreen(QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect r = s->availableGeometry();
    w->move(r.x() + (r.width() - w->width()) / 2, r.y() + (r.height() - w->height()) / 2);
}

bool PressOnEnter(const QKeyEvent* event, QAbstractButton* button) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter comes with the keypad modifier.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !button->isEnabled()) return false;
    button->click();
    return true;
}

}  // namespace vornik::ui
