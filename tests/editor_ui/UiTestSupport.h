// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared set-up of the window tests: a fresh editor (state and every window) per test, boxes
// answered in advance and recorded, and modal dialogs driven by a script of steps that run
// when a modal window is up.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/cp1251.h"
#include "common/files.h"
#include "editor/ui/EditorWindows.h"
#include "editor/ui/MainWindow.h"
#include "editor/widgets/Boxes.h"

namespace brenmar::uitest {

// What the editor remembers goes to a folder of the test run, never the user's: set before
// anything reads the settings, and emptied by ForgetSettings.
inline const QString& SettingsFolder() {
    static QTemporaryDir dir;
    static const bool set = [] {
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        return true;
    }();
    (void)set;
    static const QString path = dir.path();
    return path;
}
inline const bool settingsIsolated = !SettingsFolder().isEmpty();

inline void ForgetSettings() {
    QSettings settings(QStringLiteral("Vornik"), QStringLiteral("brenmar"));
    settings.clear();
    settings.sync();
}

using ui::BoxKind;
using ui::Boxes;

// Every box shown, as "kind: text" in UTF-8; confirmations answered from Answers (true when empty).
struct BoxRecorder {
    QStringList Shown;
    std::deque<bool> Answers;
    BoxRecorder() {
        Boxes::SetAnswerer([this](BoxKind kind, const std::string& text) {
            static const char* names[] = {"message", "warning", "error", "yesno", "okcancel"};
            Shown.push_back(QString::fromLatin1(names[static_cast<int>(kind)]) + ": " + ui::Q(text));
            if (kind != BoxKind::YesNo && kind != BoxKind::OkCancel) return true;
            if (Answers.empty()) return true;
            const bool a = Answers.front();
            Answers.pop_front();
            return a;
        });
    }
    ~BoxRecorder() { Boxes::SetAnswerer(nullptr); }
    bool Saw(const QString& text) const {
        for (const QString& s : Shown)
            if (s.contains(text)) return true;
        return false;
    }
};

// Steps run one per poll while a modal window is up; each gets the modal window. A step that
// leaves it open lets the next step act on the same window.
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;
    ModalScript() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A step still acting on this window is not interrupted; a window it opened itself
            // (a nested modal) gets the next step.
            if (!modal || busy_.contains(modal)) return;
            if (steps_.empty()) {
                // A window no step was written for would wait for ever: it is closed and the
                // test fails on what it then finds, instead of hanging.
                if (++idle_ > 400) {
                    qWarning("closing a modal window no step expected: %s", qPrintable(modal->objectName()));
                    if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
                    idle_ = 0;
                }
                return;
            }
            idle_ = 0;
            auto s = std::make_shared<Step>(std::move(steps_.front()));
            steps_.pop_front();
            busy_.append(modal);
            // Run outside the poll, which Qt does not re-enter while it runs: a step that opens
            // a nested modal window must let the poll reach it.
            QTimer::singleShot(0, modal, [this, s, modal] {
                (*s)(modal);
                busy_.removeOne(modal);
            });
        });
        timer_.start();
    }
    ModalScript& Then(Step s) {
        steps_.push_back(std::move(s));
        return *this;
    }
    bool Done() const { return steps_.empty() && busy_.isEmpty(); }

private:
    QTimer timer_;
    std::deque<Step> steps_;
    QList<QWidget*> busy_;
    int idle_ = 0;
};

template <class T>
T* Child(QObject* root, const char* name) {
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
}

inline void Click(QObject* root, const char* button) { QTest::mouseClick(Child<QPushButton>(root, button), Qt::LeftButton); }

inline void Trigger(QObject* root, const char* action) { Child<QAction>(root, action)->trigger(); }

// Key presses carrying the text of each character, Cyrillic included (QTest's own key
// clicks know ASCII only).
inline void TypeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// Replaces the text of a field as a user would: select all, then type (an empty text deletes).
inline void Type(QObject* root, const char* edit, const QString& text) {
    auto* e = Child<QLineEdit>(root, edit);
    e->setFocus();
    e->selectAll();
    if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
    else TypeText(e, text);
}

// Clicks (or double-clicks) a line of a list as a user would.
inline void ClickLine(QObject* root, const char* list, int row, bool twice = false) {
    auto* l = Child<QListWidget>(root, list);
    QListWidgetItem* item = l->item(row);
    if (!item) qFatal("list %s has no line %d", list, row);
    l->scrollToItem(item);
    const QPoint p = l->visualItemRect(item).center();
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, p);
    if (twice) QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, p);
}

inline QStringList Lines(QObject* root, const char* list) {
    QStringList out;
    auto* l = Child<QListWidget>(root, list);
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

// Chooses an item of a combo box as a user would (the "activated" path).
inline void Choose(QObject* root, const char* combo, int index) {
    auto* c = Child<QComboBox>(root, combo);
    c->setCurrentIndex(index);
    emit c->activated(index);
}

// A file dialog step: picks the path and accepts, or cancels with an empty path.
inline ModalScript::Step AnswerFile(const QString& path) {
    return [path](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (!d) qFatal("expected a file dialog, got %s", qPrintable(w->objectName()));
        if (path.isEmpty()) {
            d->reject();
            return;
        }
        // The whole path typed into the name field, the way a user may type it.
        d->setDirectory(QFileInfo(path).absolutePath());
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) qFatal("the file dialog has no name field");
        name->setText(path);
        static_cast<QDialog*>(d)->accept();
    };
}

inline ModalScript::Step Press(const char* button) {
    return [button](QWidget* w) { Click(w, button); };
}

inline std::string Cp(const char* utf8) { return common::Utf8ToCp1251Lossy(utf8); }
inline QString U(const std::string& cp) { return ui::Q(cp); }

inline QByteArray FileBytes(const QString& path) {
    std::string b;
    if (!common::ReadFileBytes(path.toStdString(), b)) return "<missing>";
    return QByteArray::fromStdString(b);
}

}  // namespace brenmar::uitest
