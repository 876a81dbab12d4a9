// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of every window of the editor, for looking at them and for the help document: run
// under a display with a window manager (scripts/editor-shots starts Xvfb and openbox). Each
// window is shown as a user would open it and the whole screen taken, frame included. Not a
// test: it waits fixed times for the window manager to draw.
#include <deque>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include "editor/ui/TextArea.h"
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "editor/lingvar/LingvarList.h"
#include "editor/lingvar/MembershipEditor.h"
#include "editor/ui/AboutBox.h"
#include "editor/ui/BaseAttributes.h"
#include "editor/ui/EditorWindows.h"
#include "editor/ui/MainWindow.h"
#include "editor/ui/Program.h"
#include "editor/ui/RuleBrowser.h"

using namespace brenmar;

namespace {

QString folder;
std::deque<std::function<void()>> steps;

void Next() {
    if (steps.empty()) {
        QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
        return;
    }
    auto step = std::move(steps.front());
    steps.pop_front();
    QTimer::singleShot(700, std::move(step));
}

QString helpFolder;

// The whole screen; with a window and a help folder, also that window with its frame, as the
// help document shows it.
void Shot(const QString& name, QWidget* window = nullptr, QSize part = {}) {
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    screen.save(folder + "/editor-" + name + ".png");
    if (!window || helpFolder.isEmpty()) return;
    QRect r = window->frameGeometry();
    if (part.isValid()) r.setSize(part.boundedTo(r.size()));
    screen.copy(r).save(helpFolder + "/brenmar-" + name + ".png");
}

template <class T>
T* Find(QWidget* root, const char* name) {
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
}

QWidget* Modal() { return QApplication::activeModalWidget(); }

// Adds steps: each runs once the one before has had its time on the screen.
void Then(std::function<void()> s) { steps.push_back([s] { s(); Next(); }); }
// A step that opens a modal window: the next steps are started first, then the window opens.
void ThenModal(std::function<void()> s) { steps.push_back([s] { Next(); s(); }); }

void Script(ui::EditorWindows& w) {
    ui::TForm1* main = w.F.Form1;
    Then([main] { Shot("main", main, QSize(760, 420)); });
    Then([main] {
        main->menuBar()->setActiveAction(Find<QMenu>(main, "N1")->menuAction());
    });
    Then([main] {
        Shot("menu", main, QSize(520, 260));
        Find<QMenu>(main, "N1")->close();
    });
    ThenModal([main] { Find<QAction>(main, "N2")->trigger(); });
    Then([] { Shot("open"); static_cast<QDialog*>(Modal())->reject(); });
    Then([main] { main->N9Click(); });
    Then([&w] { Shot("attributes", w.F.Form4); w.F.Form4->close(); });
    ThenModal([main] { main->N7Click(); });
    Then([] { Shot("chooser", Modal()); });
    Then([] { Find<QPushButton>(Modal(), "Button3")->click(); });
    Then([] { Shot("chooser-new"); Find<QPushButton>(Modal(), "Button2")->click(); });
    ThenModal([main] { main->N7Click(); });
    Then([] {
        auto* combo = Find<QComboBox>(Modal(), "ComboBox1");
        combo->setCurrentIndex(1);
        Find<QPushButton>(Modal(), "Button1")->click();
    });
    Then([] {
        auto* slotList = Find<QListWidget>(Modal(), "TextListBox1");
        slotList->setCurrentRow(1);
        emit slotList->itemClicked(slotList->item(1));
    });
    Then([] { Shot("frame", Modal()); Find<QPushButton>(Modal(), "Button11")->click(); });
    Then([] { Find<QPushButton>(Modal(), "Button2")->click(); });
    Then([main] { Find<QAction>(main, "N14")->trigger(); });
    Then([&w] {
        auto* conditions = Find<QListWidget>(w.F.Form6, "TextListBox1");
        conditions->setCurrentRow(0);
        Shot("rules", w.F.Form6);
    });
    ThenModal([&w] { Find<QPushButton>(w.F.Form6, "Button5")->click(); });
    Then([] {
        auto* frames = Find<QListWidget>(Modal(), "TextListBox3");
        frames->setCurrentRow(1);
        emit frames->itemClicked(frames->item(1));
        auto* slotList = Find<QListWidget>(Modal(), "TextListBox1");
        slotList->setCurrentRow(1);
        emit slotList->itemClicked(slotList->item(1));
    });
    Then([] { Shot("builder", Modal()); static_cast<QDialog*>(Modal())->reject(); });
    Then([&w] { w.F.Form6->close(); Find<QAction>(w.F.Form1, "N12")->trigger(); });
    Then([&w] {
        auto* list = Find<QListWidget>(w.F.Form5, "ListBox1");
        list->setCurrentRow(0);
        emit list->itemClicked(list->item(0));
        auto* terms = Find<QListWidget>(w.F.Form5, "ListBox2");
        terms->setCurrentRow(0);
        emit terms->itemClicked(terms->item(0));
    });
    Then([&w] { Shot("lingvars", w.F.Form5); Find<QPushButton>(w.F.Form5, "Button2")->click(); });
    Then([&w] { Shot("fuzzy", w.F.Fuzzy); w.F.Fuzzy->close(); w.F.Form5->close(); });
    ThenModal([main] { main->N5Click(); });
    Then([] { Shot("save-prompt"); Find<QPushButton>(Modal(), "Button3")->click(); });
    Then([main] { main->N17Click(); });
    Then([&w] { Shot("about"); w.F.Form11->close(); });
    Then([main] { main->N18Click(); });
    Then([main] { Shot("help"); main->findChild<QWidget*>("HelpWindow")->close(); });
    Then([main] {
        QStringList lines;
        for (int i = 0; i < 20000; ++i) lines << QStringLiteral("  Слот%1: (значение)").arg(i);
        Find<brenmar::ui::TTextArea>(main, "RichEdit1")->setPlainText(lines.join('\n'));
    });
    ThenModal([main] { Find<QAction>(main, "N4")->trigger(); });
    Then([] {
        Shot("print-file");
        auto* d = static_cast<QFileDialog*>(Modal());
        d->findChild<QLineEdit*>("fileNameEdit")->setText(folder + "/print.pdf");
        static_cast<QDialog*>(d)->accept();
    });
    steps.push_back([] {
        // Taken while the pages go out, then cancelled.
        QTimer::singleShot(150, [] {
            Shot("print-progress");
            if (QWidget* m = Modal()) m->findChild<QPushButton*>()->click();
            Next();
        });
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) qFatal("usage: editor_shots FOLDER HELP-FOLDER|- FILE.klb");
    folder = QString::fromLocal8Bit(argv[1]);
    if (qstrcmp(argv[2], "-") != 0) helpFolder = QString::fromLocal8Bit(argv[2]);
    argv[2] = argv[0];
    return ui::RunBrenmar(argc - 2, argv + 2, [](ui::EditorWindows& w) {
        Script(w);
        Next();
    });
}
