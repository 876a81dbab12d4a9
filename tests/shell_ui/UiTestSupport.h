// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window tests share: a fresh desktop shell per case over a temporary folder with
// copies of the fixture files, and the way a modal window is answered: a queued callback that
// waits for the window to be the active modal one, acts, and lets the test wait until it is done.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "common/cp1251.h"
#include "common/locale.h"
#include "shell/app/Opener.h"
#include "shell/ui/Desktop.h"
#include "shell/widgets/DesktopSupport.h"
#include "shell/widgets/MessageBox.h"
#include "shell/widgets/QtText.h"

namespace vornik::ui::testing {

inline std::string Cp(const QString& s) { return FromQtLossy(s); }

// A control of a window by its component name, as a user's script would find it; a control
// that is not there (or of another class) ends the test run with its name.
template <class T>
T* Child(const QObject* window, const char* name) {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s of the class wanted", name);
    return w;
}

// A caption as the user reads it: the mnemonic's "&" is only the underline.
inline QString Shown(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

// Documents the conclusion "ex" would open, kept instead of starting the desktop's opener.
class KeptOpener : public app::IOpener {
public:
    std::vector<std::string> Opened;
    app::OpenOutcome Open(const std::string& nativeName) override {
        Opened.push_back(nativeName);
        return {app::OpenOutcome::Kind::Opened, {}};
    }
};

struct Shell {
    QTemporaryDir dir;
    common::FixedClock clock{common::DateTime{2024, 5, 17, 10, 30, 0}};
    common::Locale locale;
    KeptOpener opener;
    std::unique_ptr<TDesktopShell> shell;

    Shell() {
        // What the windows remember goes to a folder of the test run, and each case starts
        // with nothing remembered.
        static QTemporaryDir settingsDir;
        static const bool redirected = [] {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
            return true;
        }();
        (void)redirected;
        TSettings().clear();
        locale.DecimalSeparator = ',';
        shell = std::make_unique<TDesktopShell>(clock, locale, opener);
        TMessageBox::ClearHistory();
    }
    ~Shell() { TMessageBox::ClearHistory(); }

    QString Path(const QString& name) const { return dir.filePath(name); }
    // A copy of a file of examples/ in the temporary folder.
    QString CopyExample(const QString& name) const {
        const QString to = Path(name);
        QFile::remove(to);
        QFile::copy(QStringLiteral(VORNIK_EXAMPLES_DIR "/") + name, to);
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    // A knowledge base written as cp1251 with CR LF from UTF-8 lines.
    QString Write(const QString& name, const QString& utf8Text) const {
        QFile f(Path(name));
        if (!f.open(QIODevice::WriteOnly)) return QString();
        QString text = utf8Text;
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        const std::string bytes = FromQtLossy(text);
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return Path(name);
    }
};

// A file typed into a file dialog and confirmed, as the user's "Открыть" or "Сохранить".
inline void AcceptFile(QFileDialog* d, const QString& path) {
    QVERIFY(d);
    // The full name typed into the name field: the dialog's folder view loads in the background.
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(path);
    static_cast<QDialog*>(d)->accept();
    QVERIFY2(!d->isVisible(), qPrintable(path));
}

// Whether the file is a PDF whose document information carries this title (UTF-16 with its
// byte-order mark), as a print with no printer installed writes it.
inline bool IsPdfTitled(const QString& path, const QString& title) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    QByteArray info("/Title (\xFE\xFF");
    for (QChar c : title) {
        info += char(c.unicode() >> 8);
        info += char(c.unicode() & 0xFF);
    }
    info += ')';
    return bytes.startsWith("%PDF") && bytes.contains(info);
}

// Types text key by key as a keyboard does, Cyrillic included.
inline void Type(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Answers the modal windows of a test in the order they open: each modal window that is shown
// gets the next step, run from a queued callback once its own event loop runs. A modal window
// with no step left is closed and counted, so a test never hangs on a question it did not expect.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget*)>;
    ModalScript() { qApp->installEventFilter(this); }
    ~ModalScript() override { qApp->removeEventFilter(this); }

    ModalScript& Then(Step step) {
        steps_.push_back(std::move(step));
        return *this;
    }
    // Object names of the modal windows shown, in order.
    QStringList Shown;
    int Unexpected = 0;
    bool Finished() const { return steps_.empty() && running_ == 0; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || !w->isModal()) return false;
        Shown << w->objectName();
        QPointer<QWidget> p(w);
        if (steps_.empty()) {
            ++Unexpected;
            QTimer::singleShot(0, w, [p] {
                if (p) p->close();
            });
            return false;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        ++running_;
        QTimer::singleShot(0, this, [this, p, step] {
            if (p) step(p);
            // A step that failed half-way leaves its window open: closed, so the test goes on.
            if (p && p->isVisible() && QTest::currentTestFailed()) p->close();
            --running_;
        });
        return false;
    }

private:
    std::deque<Step> steps_;
    int running_ = 0;
};

}  // namespace vornik::ui::testing
