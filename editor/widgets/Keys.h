// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys of the editor's windows beyond what Qt gives: Esc that presses a window's own closing
// button (so it does what that button does, prompt included), and Enter on a list line that
// does what a double click does.
#include <functional>
#include <utility>

#include <QAbstractItemView>
#include <QEvent>
#include <QListWidget>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace brenmar::ui {

inline QShortcut* OnEscape(QWidget* window, std::function<void()> action) {
    auto* s = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    s->setObjectName("EscapeKey");
    QObject::connect(s, &QShortcut::activated, window, std::move(action));
    return s;
}

namespace detail {
class EnterFilter : public QObject {
public:
    EnterFilter(QAbstractItemView* list, std::function<void()> action) : QObject(list), action_(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        auto* list = static_cast<QAbstractItemView*>(watched);
        if (!list->currentIndex().isValid()) return false;
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};
}  // namespace detail

// Enter on the current line of a list runs action; without a current line Enter goes on to the
// window (its default button).
inline void OnEnter(QAbstractItemView* list, std::function<void()> action) {
    list->installEventFilter(new detail::EnterFilter(list, std::move(action)));
}

namespace detail {
// After the list's own handling of a moving key or Space: a line newly chosen is acted on.
class MoveFilter : public QObject {
public:
    MoveFilter(QListWidget* list, std::function<void()> action) : QObject(list), action_(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || busy_) return false;
        switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Home: case Qt::Key_End:
            case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Space: break;
            default: return false;
        }
        auto* list = static_cast<QListWidget*>(watched);
        const auto chosen = [list] {
            QListWidgetItem* item = list->currentItem();
            return std::pair{list->currentRow(), item && item->isSelected()};
        };
        const auto before = chosen();
        busy_ = true;
        static_cast<QObject*>(list)->event(e);
        busy_ = false;
        const auto after = chosen();
        if (after.second && after != before) action_();
        return true;
    }

private:
    std::function<void()> action_;
    bool busy_ = false;
};
}  // namespace detail

// A line chosen with the arrow, Home, End or page keys (or Space on the line that has the
// focus) does what a click on it does; changes of line made by the program or by a click are
// left to their own handling.
inline void OnKeyboardMove(QListWidget* list, std::function<void()> action) {
    list->installEventFilter(new detail::MoveFilter(list, std::move(action)));
}

}  // namespace brenmar::ui
