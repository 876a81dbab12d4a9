#pragma once
// Keys of the editor's windows beyond what Qt gives: Esc that presses a window's own closing
// button (so it does what that button does, prompt included), and Enter on a list line that
// does what a double click does.
#include <functional>

#include <QAbstractItemView>
#include <QEvent>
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

}  // namespace brenmar::ui
