// SPDX-License-Identifier: GPL-3.0-or-later
// One window command of the desktop programs in a process of its own, as a user starts it:
// the program's windows are made and shown (offscreen), a knowledge base is opened and painted,
// and the seconds of each step are printed; the whole process's time and peak memory are
// /usr/bin/time's to take (bench/whole_process.sh), beside `vornik --check` of the same file.
//   window_open shell FILE            the desktop shell opens FILE
//   window_open editor FILE           the editor opens FILE
//   window_open editor-edit FILE OUT  the editor opens FILE, a frame is typed at its end, the
//                                     text is reloaded ("Перезагрузить") into OUT, and saved to OUT
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/cp1251.h"
#include "common/locale.h"
#include "editor/ui/EditorWindows.h"
#include "editor/ui/MainWindow.h"
#include "editor/widgets/Boxes.h"
#include "shell/app/Opener.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/MainWindow.h"
#include "shell/widgets/MessageBox.h"

namespace {

double Seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double PeakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Lets the window lay itself out and paint as it does when the event loop is idle again.
void Settle(QWidget* w) {
    QCoreApplication::processEvents();
    w->repaint();
    QCoreApplication::processEvents();
}

void Step(const char* what, const QElapsedTimer& t) { std::printf("%-28s %8.3f s\n", what, Seconds(t)); }

// The next file dialog that comes up modally is answered with path.
void AnswerFileDialog(const QString& path) {
    auto* poll = new QTimer;
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [poll, path] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        poll->stop();
        poll->deleteLater();
        d->setOption(QFileDialog::DontConfirmOverwrite);  // the reload wrote the file just before
        d->setDirectory(QFileInfo(path).absolutePath());
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
        static_cast<QDialog*>(d)->accept();
    });
    poll->start();
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

void Type(QWidget* w, const QString& text) {
    for (const QChar c : text) Key(w, 0, Qt::NoModifier, QString(c));
}

int Shell(const std::string& file) {
    common::SystemClock clock;
    const common::Locale locale;
    vornik::app::DesktopOpener opener;
    vornik::ui::TDesktopShell shell(clock, locale, opener);
    vornik::ui::TForm1* form = shell.UI.Form1;
    if (QScreen* screen = QGuiApplication::primaryScreen()) form->setGeometry(screen->availableGeometry());
    form->showMaximized();
    Settle(form);
    vornik::ui::TMessageBox::AnswerNext(1000);
    QElapsedTimer t;
    t.start();
    std::string name;
    common::Utf8ToCp1251(file, name);
    form->OpenChosenFile(name);
    Settle(form);
    Step("shell: open and paint", t);
    for (const QString& box : vornik::ui::TMessageBox::History()) std::printf("box: %s\n", qPrintable(box));
    return shell.State.KnowledgeBase.Rules.Count() > 0 ? 0 : 1;
}

int Editor(const QString& file, const QString& out) {
    brenmar::ui::Boxes::SetAnswerer([](brenmar::ui::BoxKind, const std::string& text) {
        std::printf("box: %s\n", brenmar::ui::Q(text).toUtf8().constData());
        return true;
    });
    brenmar::ui::EditorWindows windows;
    brenmar::ui::TForm1* form = windows.F.Form1;
    form->showMaximized();
    Settle(form);
    QElapsedTimer t;
    t.start();
    form->OpenFile(file);
    Settle(form);
    Step("editor: open and paint", t);
    std::printf("frames %zu, rules %zu\n", windows.State.Frames.size(), windows.State.Rules.size());
    if (out.isEmpty()) return windows.State.Rules.empty() ? 1 : 0;

    auto* text = form->findChild<QWidget*>(QStringLiteral("RichEdit1"));
    text->setFocus();
    QElapsedTimer all;
    all.start();
    t.restart();
    Key(text, Qt::Key_End, Qt::ControlModifier);
    Key(text, Qt::Key_Return, Qt::ControlModifier);
    Type(text, QStringLiteral("Frame=Правка"));
    Key(text, Qt::Key_Return, Qt::ControlModifier);
    Type(text, QStringLiteral("  Имя: (a; b)"));
    Key(text, Qt::Key_Return, Qt::ControlModifier);
    Type(text, QStringLiteral("EndF"));
    Settle(form);
    Step("editor: typing at the end", t);
    const std::size_t frames = windows.State.Frames.size();
    t.restart();
    AnswerFileDialog(out);
    form->N19Click();
    Settle(form);
    Step("editor: reload", t);
    t.restart();
    AnswerFileDialog(out);
    const bool saved = form->N3Click();
    Settle(form);
    Step("editor: save", t);
    Step("editor: edit, reload, save", all);
    if (!saved || windows.State.Frames.size() != frames + 1) {
        std::printf("the round trip failed: saved %d, frames %zu before, %zu after\n", saved, frames,
                    windows.State.Frames.size());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_open shell|editor|editor-edit FILE [OUT]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argv[1];
    int rc = 2;
    if (mode == "shell") rc = Shell(argv[2]);
    else if (mode == "editor") rc = Editor(QString::fromLocal8Bit(argv[2]), {});
    else if (mode == "editor-edit" && argc > 3)
        rc = Editor(QString::fromLocal8Bit(argv[2]), QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath());
    std::printf("cpu %.3f s, peak %.1f MB\n", CpuSeconds(), PeakMB());
    std::fflush(stdout);
    // The windows are gone; what is left is the system's to take back.
    std::_Exit(rc);
}
