// SPDX-License-Identifier: GPL-3.0-or-later
// The editor as a desktop program: Qt's own texts in Russian, the keys of the menus and the
// dialogs, what is remembered between runs, a dropped knowledge base, the title, the windows'
// sizes and places, and a print cancelled part way.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QToolButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMimeDatabase>
#include "editor/ui/TextArea.h"
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QSplitter>
#include <QTextBrowser>

#include "UiTestSupport.h"
#include "editor/lingvar/LingvarList.h"
#include "editor/lingvar/MembershipEditor.h"
#include "editor/model/Model.h"
#include "editor/ui/AboutBox.h"
#include "editor/ui/BaseCheck.h"
#include "editor/ui/BaseAttributes.h"
#include "editor/ui/ConditionBuilder.h"
#include "editor/ui/FrameChooser.h"
#include "editor/ui/FrameEditor.h"
#include "editor/ui/Program.h"
#include "editor/ui/RuleBrowser.h"
#include "editor/ui/SavePrompt.h"

using namespace brenmar;
using namespace brenmar::uitest;

namespace {

// The title the main window shows while no file is open. The title test builds its longer forms
// from it, first adding " — title.klb" and then "*" once the text is changed.
const QString kCaption = QStringLiteral("Создание и редактирование базы знаний");

// Only the name is set, so the frame keeps its default slots and parent. The name goes through Cp
// because the model does not hold its texts as QString; the tests read such texts back with U.
Ref<TFrame> Frame(const char* name) {
    auto f = std::make_shared<TFrame>();
    f->Name = Cp(name);
    return f;
}

// The texts come back raw, with the "&" and the leading number still in them, so callers compare
// by ending or cut the front off with mid(3).
QStringList ActionTexts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << a->text();
    return out;
}

}  // namespace

// Drives the real editor windows by menu actions, clicks and keys, and checks the state, the
// widgets and the files that result. A modal dialog blocks the call that opens it, so a test first
// queues its steps in a ModalScript, then triggers the command, then asks Done() whether the steps
// were run. The windows are built anew for each test with the settings cleared. Restart replaces
// only the windows, so the settings and the test's folder carry over, which is how the tests of
// remembered things imitate a second run.
class DesktopTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ui::EditorWindows> w;
    // Keeps the texts of the message boxes, which tests look up with Saw or Shown. The test of Alt
    // letters drops it first, because it needs the real boxes on the screen.
    std::unique_ptr<BoxRecorder> boxes;
    // The folder and all in it are deleted when this pointer is reset, so files written by one
    // test are not there for the next.
    std::unique_ptr<QTemporaryDir> dir;
    // Looked up through w at each call, so it stays right after Restart. A pointer to a window or
    // child kept from before Restart does not.
    ui::TForm1* main() { return w->F.Form1; }
    EditorState& st() { return w->State; }

    // A small knowledge base file of its own name in the test's folder.
    QString Base(const QString& name) {
        // Writes the least the tests need, a title "t" and one frame "A" with an empty parent. The
        // QFile closes as it goes out of scope, so the whole text is on disk before the caller
        // opens the path.
        const QString path = dir->filePath(name);
        QFile f(path);
        // QVERIFY would not compile here, since it returns without a value; qFatal ends the whole
        // run instead.
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        f.write("TITLE=t\r\n\r\nFrame=A\r\n  Parent: \r\nEndF\r\n");
        return path;
    }

    // The editor started afresh, as at the next run of the program.
    void Restart() {
        // The old windows are destroyed before the new ones are made. Assigning straight away
        // would build the second set while the first was still alive, which never happens between
        // two runs.
        w.reset();
        w = std::make_unique<ui::EditorWindows>();
    }

    // Waits until the window is active, because keys and focusWidget() depend on it. A failed
    // QVERIFY here marks the test as failed but returns only from this helper, so the test's next
    // lines still run.
    void Show(QWidget* window) {
        window->show();
        window->raise();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

private slots:
    // Done once, before init builds the first windows. The translations are set up on the
    // application, so they outlast the windows that each test makes and destroys.
    void initTestCase() { ui::InstallQtTranslations(*QCoreApplication::instance()); }
    void init() {
        // Must come before the windows are built, or they could start with the places, folders and
        // recent files left by the test before.
        ForgetSettings();
        boxes = std::make_unique<BoxRecorder>();
        dir = std::make_unique<QTemporaryDir>();
        w = std::make_unique<ui::EditorWindows>();
        Show(main());
    }
    void cleanup() {
        // The windows go first, while the recorder and the folder are still there for whatever
        // they do as they are destroyed.
        w.reset();
        boxes.reset();
        dir.reset();
    }

    void standardDialogsSpeakRussian() {
        ModalScript script;
        QString title, cancel, lookIn;
        // Runs while the dialog is open and only collects texts. A QCOMPARE failing in here would
        // return from the lambda alone and leave the dialog open, so the comparing is done after
        // the dialog is gone.
        script.Then([&](QWidget* d) {
            title = d->windowTitle();
            if (auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
                cancel = box->button(QDialogButtonBox::Cancel)->text();
            // "lookInLabel" and "buttonBox" are the names of children in Qt's own file dialog.
            // With a dialog of the platform neither would be found, the strings would stay empty
            // and the comparisons below would fail.
            if (auto* l = d->findChild<QLabel*>(QStringLiteral("lookInLabel"))) lookIn = l->text();
            static_cast<QDialog*>(d)->reject();
        });
        Trigger(main(), "N2");
        QVERIFY(script.Done());
        QCOMPARE(title, QStringLiteral("Открыть"));
        QCOMPARE(cancel, QStringLiteral("Отмена"));
        QCOMPARE(lookIn, QStringLiteral("Перейти к:"));
        // The file dialog's column of kinds: a folder is a "Папка", not a "Folder".
        QCOMPARE(QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment(), QStringLiteral("Папка"));
        // Context, source text and disambiguation must all match the entry in the translation;
        // otherwise translate() hands back "Folder" unchanged.
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"), QStringLiteral("Папка"));
    }

    void menusHaveAltLetters() {
        // Every caption of the menu bar and of its menus has one letter for Alt, and no two
        // captions of one menu share it.
        auto check = [](const QList<QAction*>& actions, const QString& where) {
            // One set for each call, so the same letter may serve in two different menus but not
            // twice in one.
            QSet<QChar> letters;
            for (QAction* a : actions) {
                // Separators have no caption, and the recent entries take their texts from file
                // names rather than from fixed captions.
                if (a->isSeparator() || a->objectName().startsWith(QStringLiteral("RecentFile"))) continue;
                const QString t = a->text();
                const qsizetype amp = t.indexOf(QChar('&'));
                // The "&" must have a character after it: in "&Файл" amp is 0 and the letter is
                // "Ф", while a caption ending in "&" fails.
                QVERIFY2(amp >= 0 && amp + 1 < t.size(), qPrintable(where + ": " + t));
                // Lower case, because Alt does not tell "С" from "с"; two captions marked with
                // them would clash.
                const QChar letter = t.at(amp + 1).toLower();
                QVERIFY2(!letters.contains(letter), qPrintable(where + ": " + t));
                letters.insert(letter);
                // Taking out all the ampersands must shorten the caption by exactly one, as from 5
                // characters to 4 for "&Файл". A second mark or a doubled "&&" makes the
                // difference larger and fails.
                QCOMPARE(QString(t).remove(QChar('&')).size(), t.size() - 1);
            }
        };
        auto* bar = Child<QMenuBar>(main(), "MainMenu1");
        check(bar->actions(), QStringLiteral("bar"));
        // Goes one level down from the bar. The bar's own caption is passed as the place, so a
        // failure names the menu it was found in.
        for (QAction* a : bar->actions())
            if (a->menu()) check(a->menu()->actions(), a->text());
        // The underline is all that differs from the described captions.
        QCOMPARE(Child<QAction>(main(), "N19")->text().remove(QChar('&')), QStringLiteral("Перезагрузить"));
    }

    void everyButtonHasAnAltLetter() {
        // Every captioned button of every window carries one letter for Alt, and no two buttons
        // of a window share one; buttons of arrows only ("<", ">") have no letter to carry.
        const QList<QWidget*> windows{main(),      w->F.Form2, w->F.Form3,  w->F.Form4, w->F.Form5, w->F.Form6,
                                      w->F.Form7, w->F.Form9, w->F.Form11, w->F.Fuzzy, w->F.VerifyWindow};
        for (QWidget* win : windows) {
            // Keyed by the Alt sequence and holding the caption, so that a clash can report both
            // buttons.
            QMap<QKeySequence, QString> letters;
            for (QAbstractButton* b : win->findChildren<QAbstractButton*>()) {
                const QString t = b->text();
                // findChildren also goes into windows that are children of this one. Their buttons
                // are left to their own window, as equal letters in two windows do not clash.
                if (b->window() != win || qobject_cast<QToolButton*>(b) ||
                    std::none_of(t.begin(), t.end(), [](QChar c) { return c.isLetter(); }))
                    continue;
                // Gives the Alt combination for the marked letter, Alt+Д for "&Да", and an empty
                // sequence for a caption with no mark.
                const QKeySequence letter = QKeySequence::mnemonic(b->text());
                QVERIFY2(!letter.isEmpty(), qPrintable(win->objectName() + ": " + b->text()));
                QVERIFY2(!letters.contains(letter), qPrintable(win->objectName() + ": " + b->text() + " / " + letters.value(letter)));
                letters.insert(letter, b->text());
            }
        }
        // The question boxes, as a person meets them: their answer by Alt and its letter.
        boxes.reset();
        struct Case {
            BoxKind kind;
            QStringList captions;
        };
        // In both cases the first caption is the one that makes the call return true, so pressing
        // its letter proves the answer and not just that the box closed.
        for (const Case& c : {Case{BoxKind::YesNo, {"&Да", "&Нет"}}, Case{BoxKind::OkCancel, {"&OK", "&Отмена"}}}) {
            ModalScript script;
            QStringList captions;
            script.Then([&](QWidget* box) {
                for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                    if (!b->text().isEmpty()) captions << b->text();
                // Takes the key out of the Alt combination again. For a letter the key code equals
                // the code of its capital, so QChar(key) is "Д" for "&Да" and the event carries
                // "д" as its text.
                const Qt::Key key = QKeySequence::mnemonic(c.captions.first())[0].key();
                QTest::sendKeyEvent(QTest::Click, box, key, QString(QChar(key)).toLower(), Qt::AltModifier);
            });
            const bool first = c.kind == BoxKind::YesNo ? ui::Boxes::YesNo(main(), Cp("Вопрос"))
                                                        : ui::Boxes::OkCancel(main(), Cp("Вопрос"));
            QVERIFY(first);  // the first caption's letter answered it
            QVERIFY(script.Done());
            // Both lists are sorted because the order in which findChildren returns the buttons is
            // not part of what is tested.
            captions.sort();
            QStringList expected = c.captions;
            expected.sort();
            QCOMPARE(captions, expected);
        }
    }

    void shortcutsReachTheirCommands_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("window");  // the window the command opens
        QTest::newRow("new") << "Ctrl+N" << "Form4";
        QTest::newRow("open") << "Ctrl+O" << "OpenDialog1";
        QTest::newRow("save") << "Ctrl+S" << "SaveDialog1";
        // The print command depends on the machine: with no printer installed it asks for a PDF
        // file, so the expected dialog is chosen here at run time.
        QTest::newRow("print") << "Ctrl+P"
                               << (QPrinterInfo::availablePrinters().isEmpty() ? "PrintPdfDialog" : "PrintDialog");
        QTest::newRow("exit, with changes") << "Ctrl+Q" << "Form9";
        QTest::newRow("help") << "F1" << "HelpWindow";
        // The " browser" ending is no key. It tells the test to send F1 to the rule browser
        // instead of the main window.
        QTest::newRow("help from the rule browser") << "F1 browser" << "HelpWindow";
        QTest::newRow("menu bar") << "F10" << "N1";
    }
    void shortcutsReachTheirCommands() {
        QFETCH(QString, keys);
        QFETCH(QString, window);
        st().Modified = keys == "Ctrl+Q";  // the exit asks only then; the others would ask first
        QWidget* target = main();
        if (keys.endsWith(QStringLiteral(" browser"))) {
            // Cuts off the 8 characters of " browser", so "F1 browser" becomes "F1" before it is
            // read as a key sequence.
            keys.chop(8);
            target = w->F.Form6;
            Show(target);
        }
        ModalScript script;
        QString opened;
        // Used only by the rows that open a dialog. The help and menu rows leave this step waiting
        // and do not ask for Done().
        script.Then([&](QWidget* d) {
            opened = d->objectName();
            static_cast<QDialog*>(d)->reject();
        });
        QTest::keySequence(target, QKeySequence(keys));
        if (window == "HelpWindow") {
            // The help window is looked up as a child of the main window even when F1 came from
            // the rule browser, so both rows must end at the same place.
            auto* help = main()->findChild<QTextBrowser*>(QStringLiteral("HelpWindow"));
            QVERIFY(help && help->isVisible());
        } else if (window == "N1") {
            auto* bar = Child<QMenuBar>(main(), "MainMenu1");
            QTRY_VERIFY(bar->activeAction() == Child<QMenu>(main(), "N1")->menuAction());
            QTRY_VERIFY(Child<QMenu>(main(), "N1")->isVisible());
            // Closes the open menu, which would otherwise go on holding the keyboard and mouse.
            QTest::keyClick(Child<QMenu>(main(), "N1"), Qt::Key_Escape);
        } else {
            QTRY_VERIFY(script.Done());
            QCOMPARE(opened, window);
        }
        // In the Ctrl+Q row this shows that rejecting the save prompt also calls off the exit.
        QVERIFY(main()->isVisible());
    }

    void enterAndEscapeInTheFrameWindows() {
        st().Frames = {Frame("А"), Frame("Б")};
        // One command opens three dialogs in turn: the chooser, the frame's window, and the
        // chooser again once that window is closed. The steps are queued in that order, and each
        // checks the name of the dialog it was given.
        ModalScript script;
        script.Then([](QWidget* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Form2"));
            Choose(d, "ComboBox1", 1);
            QTest::keyClick(d, Qt::Key_Return);  // "ОК"
        });
        script.Then([this](QWidget* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Form3"));
            QTest::keyClick(d, Qt::Key_Return);  // "OK": the frame is put back, with its message
            QVERIFY(boxes->Saw(QStringLiteral("message: Фрейм отредактирован")));
            QTest::keyClick(d, Qt::Key_Escape);  // "Закрыть"
        });
        script.Then([](QWidget* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Form2"));
            QTest::keyClick(d, Qt::Key_Escape);  // "Отмена" ends the command
        });
        Trigger(main(), "N7");
        QVERIFY(script.Done());
        // Row 1 counted from 0 is "Б", the frame chosen in the first step. FrameChosen is false
        // because the second chooser was left with Escape.
        QCOMPARE(st().CurrentFrameIndex, 1);
        QVERIFY(!w->F.Form2->FrameChosen);
        QVERIFY(!w->F.Form3->isVisible());
    }

    void enterAndEscapeInTheBuilder() {
        auto rule = std::make_shared<TRule>();
        // The model shares the rule with this test through the pointer, so conditions added by the
        // windows can be counted in rule->Conditions.
        st().Rules = {rule};
        // Rules are numbered from 1 here, unlike CurrentFrameIndex, so 1 means the only rule in
        // the list.
        st().CurrentRuleNumber = 1;
        Show(w->F.Form6);
        ModalScript script;
        script.Then([](QWidget* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Form7"));
            Type(d, "Edit1", QStringLiteral("Пациент.Кашель"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // "ОК" from a field
        });
        Click(w->F.Form6, "Button5");
        QVERIFY(script.Done());
        QCOMPARE(rule->Conditions.size(), 1u);
        // The same button opens the builder again, but Escape must add nothing, so the count stays
        // at 1.
        script.Then([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });  // "Отмена"
        Click(w->F.Form6, "Button5");
        QVERIFY(script.Done());
        QCOMPARE(rule->Conditions.size(), 1u);
        // Enter on a condition's line changes it, as a double click does.
        auto* list = Child<QListWidget>(w->F.Form6, "TextListBox1");
        QCOMPARE(list->count(), 1);
        // Enter acts on the current line, so a line must be current and the list must have the
        // focus before the key is sent.
        list->setCurrentRow(0);
        list->setFocus();
        QString opened;
        script.Then([&](QWidget* d) {
            opened = Child<QLineEdit>(d, "Edit1")->text();
            static_cast<QDialog*>(d)->reject();
        });
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(script.Done());
        QCOMPARE(opened, QStringLiteral("Пациент.Кашель"));
    }

    void enterAndEscapeInTheSavePrompt_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Enter is Да, then the save") << int(Qt::Key_Return) << true;
        QTest::newRow("Esc is Отмена") << int(Qt::Key_Escape) << false;
    }
    void enterAndEscapeInTheSavePrompt() {
        QFETCH(int, key);
        QFETCH(bool, closes);
        st().Modified = true;
        const QString path = dir->filePath(QStringLiteral("saved.klb"));
        ModalScript script;
        script.Then([key](QWidget* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Form9"));
            QTest::keyClick(d, Qt::Key(key));
        });
        // Enter goes on to a save, and as no file has been named yet a file dialog follows. After
        // Escape none comes, and a step queued for it would leave the script unfinished.
        if (closes) script.Then(AnswerFile(path));
        Trigger(main(), "N10");
        QVERIFY(script.Done());
        // Enter must both close the window and write the file; Escape must do neither.
        QCOMPARE(main()->isVisible(), !closes);
        QCOMPARE(QFile::exists(path), closes);
    }

    void enterAndEscapeInTheAttributes() {
        // Trigger comes back with this window still open, so it is filled in directly, without a
        // ModalScript.
        Trigger(main(), "N9");
        Type(w->F.Form4, "Edit1", QStringLiteral("Новое"));
        QTest::keyClick(Child<QLineEdit>(w->F.Form4, "Edit1"), Qt::Key_Return);
        QVERIFY(!w->F.Form4->isVisible());
        QCOMPARE(U(st().KBTitle), QStringLiteral("Новое"));
        Trigger(main(), "N9");
        Type(w->F.Form4, "Edit1", QStringLiteral("Другое"));
        QTest::keyClick(Child<QLineEdit>(w->F.Form4, "Edit1"), Qt::Key_Escape);
        QVERIFY(!w->F.Form4->isVisible());
        // Still the title accepted by Enter above: what was typed before Escape must not reach the
        // state.
        QCOMPARE(U(st().KBTitle), QStringLiteral("Новое"));
    }

    void escapeClosesTheViewingWindows_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::newRow("rule browser") << "N14" << "Form6";
        QTest::newRow("variable list") << "N12" << "Form5";
        QTest::newRow("about") << "N17" << "Form11";
        QTest::newRow("help") << "N18" << "HelpWindow";
        QTest::newRow("membership functions") << "Fuzzy" << "Fuzzy";
        QTest::newRow("verification") << "VerifyAction" << "VerifyWindow";
    }
    void escapeClosesTheViewingWindows() {
        QFETCH(QString, command);
        QFETCH(QString, window);
        // The membership function editor is reached through the variable list, not by a menu
        // action, so this row takes two steps.
        if (command == "Fuzzy") {
            Trigger(main(), "N12");
            Click(w->F.Form5, "Button3");  // "Новая" opens the membership function editor
        } else {
            Trigger(main(), command.toLatin1().constData());
        }
        QWidget* win = nullptr;
        // Searched by object name among all top-level widgets, so one loop serves all the rows,
        // the help window included.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == window) win = t;
        QVERIFY(win);
        QVERIFY(win->isVisible());
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        QWidget* focus = QApplication::focusWidget();
        // The key goes where a user's would, to the widget with the focus, which may use it or
        // pass it on to its parents. The window itself gets it only if the focus is elsewhere.
        QTest::keyClick(focus && focus->window() == win ? focus : win, Qt::Key_Escape);
        QTRY_VERIFY(!win->isVisible());
    }

    void tabFollowsTheBuilderColumns() {
        st().Rules = {std::make_shared<TRule>()};
        st().CurrentRuleNumber = 1;
        Show(w->F.Form6);
        QStringList visited;
        ModalScript script;
        script.Then([&](QWidget* d) {
            Child<QLineEdit>(d, "Edit1")->setFocus();
            // Each name is noted before Tab is pressed, so the first is "Edit1" itself. Ten stops
            // leave room for one nameless widget beside the nine compared below.
            for (int i = 0; i < 10; ++i) {
                visited << QApplication::focusWidget()->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            static_cast<QDialog*>(d)->reject();
        });
        Click(w->F.Form6, "Button5");
        QVERIFY(script.Done());
        // The relation's box has a line edit of its own inside.
        visited.removeAll(QString());
        QCOMPARE(visited.mid(0, 9), QStringList({"Edit1", "ComboBox1", "Edit2", "TextListBox3", "TextListBox1",
                                                 "TextListBox2", "Edit3", "ComboBox2", "Button3"}));
    }

    void listLinesAreChosenWithTheArrowKeys() {
        const QString klb = dir->filePath(QStringLiteral("diagnosis.klb"));
        // Works on copies in the test's folder, so the examples stay untouched. The .lvd file is
        // put beside the .klb under the same base name.
        QVERIFY(QFile::copy(VORNIK_SOURCE_DIR "/examples/diagnosis.klb", klb));
        QVERIFY(QFile::copy(VORNIK_SOURCE_DIR "/examples/diagnosis.lvd", dir->filePath(QStringLiteral("diagnosis.lvd"))));
        main()->OpenFile(klb);
        Trigger(main(), "N12");
        Show(w->F.Form5);
        auto* variables = Child<QListWidget>(w->F.Form5, "ListBox1");
        variables->setFocus();
        // Home makes the first variable current, and its three terms must then fill the second
        // list without a click.
        QTest::keyClick(variables, Qt::Key_Home);
        QCOMPARE(Lines(w->F.Form5, "ListBox2"), QStringList({"нормальная", "повышенная", "высокая"}));
        auto* terms = Child<QListWidget>(w->F.Form5, "ListBox2");
        terms->setFocus();
        // End goes to the last of the three terms, "высокая", and the edit must follow with its
        // value, 35.
        QTest::keyClick(terms, Qt::Key_End);
        QCOMPARE(Child<QLineEdit>(w->F.Form5, "Edit1")->text(), QStringLiteral("35"));

        // In the builder: a frame, then its slot, from the keyboard.
        st().CurrentRuleNumber = 1;
        Show(w->F.Form6);
        QString subject;
        ModalScript script;
        script.Then([&](QWidget* d) {
            auto* frames = Child<QListWidget>(d, "TextListBox3");
            frames->setFocus();
            QTest::keyClick(frames, Qt::Key_Home);
            QTest::keyClick(frames, Qt::Key_Down);  // "Пациент"
            auto* slotList = Child<QListWidget>(d, "TextListBox1");
            slotList->setFocus();  // the first line gets the focus frame; Space chooses it
            QTest::keyClick(slotList, Qt::Key_Space);
            subject = Child<QLineEdit>(d, "Edit1")->text();
            static_cast<QDialog*>(d)->reject();
        });
        Click(w->F.Form6, "Button5");
        QVERIFY(script.Done());
        // The frame and its first slot, joined by a dot, as the builder writes them when both are
        // chosen from the lists.
        QCOMPARE(subject, QStringLiteral("Пациент.Температура"));
    }

    void recentFilesAreKeptCappedAndPruned() {
        // One file more than the list holds: after nine openings it runs from f9 down to f2, and
        // f1 has dropped out.
        for (int i = 1; i <= 9; ++i) main()->OpenFile(Base(QStringLiteral("f%1.klb").arg(i)));
        auto* recent = Child<QMenu>(main(), "RecentFiles");
        QStringList texts = ActionTexts(recent);
        QCOMPARE(texts.size(), 8);
        // An entry is "&1 " and then the full path. That prefix is three characters long, which is
        // why mid(3) further down gives the bare path.
        QVERIFY2(texts.front().startsWith(QStringLiteral("&1 ")) && texts.front().endsWith(QStringLiteral("f9.klb")),
                 qPrintable(texts.front()));
        QVERIFY(texts.back().endsWith(QStringLiteral("f2.klb")));
        QVERIFY(!texts.join('|').contains(QStringLiteral("f1.klb")));

        // Kept for the next run; an entry opens its file; a vanished file leaves the list.
        Restart();
        // The old menu was destroyed with its window, so it must be found again in the new one.
        recent = Child<QMenu>(main(), "RecentFiles");
        QCOMPARE(ActionTexts(recent).size(), 8);
        // The third of f9, f8, f7. Opening it moves it to the front, making the order f7, f9, f8,
        // f6 and so on.
        Trigger(main(), "RecentFile3");  // f7
        QCOMPARE(U(st().KBFileName), dir->filePath(QStringLiteral("f7.klb")));
        QCOMPARE(ActionTexts(recent).front().mid(3), dir->filePath(QStringLiteral("f7.klb")));
        QVERIFY(QFile::remove(dir->filePath(QStringLiteral("f5.klb"))));
        QAction* gone = nullptr;
        for (QAction* a : recent->actions())
            if (a->text().endsWith(QStringLiteral("f5.klb"))) gone = a;
        QVERIFY(gone);
        // The file was deleted behind the editor's back. Choosing its entry must warn, leave f7
        // open and take the entry out, bringing the list from 8 to 7.
        gone->trigger();
        QVERIFY2(boxes->Saw(QStringLiteral("warning: Файл ")) && boxes->Saw(QStringLiteral("f5.klb")),
                 qPrintable(boxes->Shown.join('|')));
        QCOMPARE(U(st().KBFileName), dir->filePath(QStringLiteral("f7.klb")));
        texts = ActionTexts(recent);
        QCOMPARE(texts.size(), 7);
        QVERIFY(!texts.join('|').contains(QStringLiteral("f5.klb")));
    }

    void lastFolderOfEachDialog() {
        const QString sub = dir->filePath(QStringLiteral("sub"));
        QVERIFY(QDir().mkdir(sub));
        const QString path = sub + QStringLiteral("/b.klb");
        // The same name in two folders: only the copy in "sub" is opened, so the folder remembered
        // afterwards must be "sub" and not its parent.
        QFile::copy(Base(QStringLiteral("b.klb")), path);
        ModalScript script;
        script.Then(AnswerFile(path));
        Trigger(main(), "N2");
        QVERIFY(script.Done());
        Restart();
        QString openFolder, saveFolder;
        // Looked at only after the restart, so the folder must have come from the stored settings
        // and not from the dialog used before.
        script.Then([&](QWidget* d) {
            openFolder = static_cast<QFileDialog*>(d)->directory().absolutePath();
            static_cast<QDialog*>(d)->reject();
        });
        Trigger(main(), "N2");
        script.Then([&](QWidget* d) {
            saveFolder = static_cast<QFileDialog*>(d)->directory().absolutePath();
            static_cast<QDialog*>(d)->reject();
        });
        Trigger(main(), "N3");
        QVERIFY(script.Done());
        QCOMPARE(openFolder, sub);
        QCOMPARE(saveFolder, QDir(QStringLiteral(".")).absolutePath());  // the save dialog has its own
    }

    void windowPlacesAreRestored() {
        // The first run shows the main window maximised.
        w->F.Form1->close();
        // Comes after the close, because closing the main window stores the places. Cleared
        // earlier, the settings would be filled again and the restart would not count as a first
        // run.
        ForgetSettings();
        Restart();
        w->F.Form1->ShowAtStart();
        QVERIFY(main()->isMaximized());
        // Leaves the maximised state before a geometry is set, so that an ordinary place is what
        // gets stored.
        main()->showNormal();
        main()->setGeometry(QRect(40, 50, 600, 400));
        // Read back rather than taken from the numbers above, as the window system may not grant
        // exactly what was asked.
        const QRect mainPlace = main()->geometry();
        Show(w->F.Form6);
        w->F.Form6->setGeometry(QRect(120, 130, 500, 380));
        const QRect browserPlace = w->F.Form6->geometry();
        // Hidden before the main window closes, so its place must be kept even though it is not on
        // the screen at the end.
        w->F.Form6->hide();
        main()->close();
        Restart();
        main()->ShowAtStart();
        // Waits, since the window system may apply a restored geometry only some time after the
        // window is shown.
        QTRY_COMPARE(main()->geometry(), mainPlace);
        w->F.Form6->show();
        QTRY_COMPARE(w->F.Form6->geometry(), browserPlace);
    }

    void verificationWindowKeepsItsPlaceAndSplitter() {
        const QString klb = dir->filePath(QStringLiteral("diagnosis.klb"));
        QVERIFY(QFile::copy(VORNIK_SOURCE_DIR "/examples/diagnosis.klb", klb));
        QVERIFY(QFile::copy(VORNIK_SOURCE_DIR "/examples/diagnosis.lvd", dir->filePath(QStringLiteral("diagnosis.lvd"))));
        main()->OpenFile(klb);
        Trigger(main(), "VerifyAction");
        QWidget* check = w->F.VerifyWindow;
        Click(check, "GraphButton");  // the findings above, the graph below
        check->setGeometry(QRect(60, 70, 600, 420));
        const QRect place = check->geometry();
        auto* splitter = Child<QSplitter>(check, "Splitter");
        const QList<int> before = splitter->sizes();
        // Moves 60 pixels from the lower pane to the upper. The splitter may grant less because of
        // the panes' smallest sizes, so the sizes are read back on the next line.
        splitter->setSizes({before.value(0) + 60, before.value(1) - 60});
        const QList<int> sizes = splitter->sizes();
        QVERIFY2(sizes.value(0) > before.value(0), "the user's own division");
        check->close();
        main()->close();
        Restart();
        Show(main());
        main()->OpenFile(klb);
        Trigger(main(), "VerifyAction");
        // Taken anew from the new set of windows; the pointer used until now died with Restart.
        // The same goes for the splitter below.
        check = w->F.VerifyWindow;
        QTRY_COMPARE(check->geometry(), place);
        Click(check, "GraphButton");
        // Within the few pixels of handing the room out again to panes of the same size.
        splitter = Child<QSplitter>(check, "Splitter");
        QTRY_VERIFY2(std::abs(splitter->sizes().value(0) - sizes.value(0)) <= 3,
                     qPrintable(QStringLiteral("%1 for %2").arg(splitter->sizes().value(0)).arg(sizes.value(0))));
    }

    void windowsFitTheScreen() {
        const QRect avail = w->F.Form6->screen()->availableGeometry();
        // Starts 100 pixels from the right edge and is 300 wider than the screen, so moving the
        // window is not enough: it must be made narrower too.
        w->F.Form6->setGeometry(QRect(avail.right() - 100, avail.bottom() - 50, avail.width() + 300, 400));
        w->F.Form6->show();
        QTRY_VERIFY(avail.contains(w->F.Form6->geometry()));
    }

    void frameChooserKeepsOneSizeAndPlace() {
        st().Frames = {Frame("А")};
        QSize first, asNew, again;
        QPoint place, placeAgain;
        ModalScript script;
        script.Then([&](QWidget* d) {
            first = d->size();
            place = d->pos();
            Click(d, "Button3");  // "Новый фрейм": the name field instead of the list
            // Read after the list has given way to the name field, in the same open dialog, so a
            // change of size caused by the swap would show.
            asNew = d->size();
            // One Escape ends the whole dialog even after "Новый фрейм" was pressed, so no further
            // step is queued.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        Trigger(main(), "N7");
        QVERIFY(script.Done());
        script.Then([&](QWidget* d) {
            again = d->size();
            placeAgain = d->pos();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        Trigger(main(), "N7");
        QVERIFY(script.Done());
        QCOMPARE(asNew, first);
        QCOMPARE(again, first);
        QCOMPARE(placeAgain, place);
    }

    void variableWindowsKeepTheirSizesAndGrow() {
        Trigger(main(), "N12");
        QWidget* list = w->F.Form5;
        QCOMPARE(list->size(), QSize(414, 280));
        Click(list, "Button3");
        QWidget* fuzzy = w->F.Fuzzy;
        QCOMPARE(fuzzy->size(), QSize(698, 421));
        // Larger: the lists take the room, the drawing keeps its size; every button stays inside.
        list->resize(700, 500);
        fuzzy->resize(1000, 700);
        // The lists must take a real share of the new room: over 400 pixels in windows made 500
        // and 700 high.
        QTRY_VERIFY(Child<QListWidget>(list, "ListBox1")->height() > 400);
        QTRY_VERIFY(Child<QListWidget>(fuzzy, "ListBox1")->height() > 400);
        QCOMPARE(Child<QWidget>(fuzzy, "PaintBox1")->size(), QSize(454, 198));
        for (QWidget* win : {list, fuzzy})
            for (QPushButton* b : win->findChildren<QPushButton*>())
                QVERIFY2(win->rect().contains(b->geometry()), qPrintable(b->objectName()));
    }

    void droppedKnowledgeBaseOpensAfterTheSavePrompt() {
        const QString path = Base(QStringLiteral("dropped.klb"));
        st().Modified = true;
        // The events keep only a pointer to this data, so it must live until the drop has been
        // dealt with.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        auto* text = Child<brenmar::ui::TTextArea>(main(), "RichEdit1");
        // A scrolling text widget gets its drag events at the viewport, so sending them to the
        // text area itself would not follow the path of a real drop.
        QWidget* target = text->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        ModalScript script;
        script.Then(Press("Button2"));  // "Нет": the changes are dropped, the file opened
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // The prompt and the opening may come after sendEvent has returned, so the test waits for
        // the file name before it asks whether the script is done.
        QTRY_COMPARE(U(st().KBFileName), path);
        QVERIFY(script.Done());
        QVERIFY(text->toPlainText().startsWith(QStringLiteral("TITLE=t")));
        // A text widget left to itself would insert the dropped address as text; the drop must
        // open the file instead.
        QVERIFY(!text->toPlainText().contains(QStringLiteral("file://")));

        // Anything but a knowledge base is not taken by the window.
        QMimeData other;
        other.setUrls({QUrl::fromLocalFile(dir->filePath(QStringLiteral("notes.txt")))});
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main(), &refused);
        QVERIFY(!refused.isAccepted());
    }

    void titleShowsTheFileAndUnsavedChanges() {
        QCOMPARE(main()->windowTitle(), kCaption);
        const QString path = Base(QStringLiteral("title.klb"));
        main()->OpenFile(path);
        // Only the file's own name is shown, not its folder.
        QCOMPARE(main()->windowTitle(), kCaption + QStringLiteral(" — title.klb"));
        auto* text = Child<brenmar::ui::TTextArea>(main(), "RichEdit1");
        text->setFocus();
        TypeText(text, QStringLiteral("x"));
        QCOMPARE(main()->windowTitle(), kCaption + QStringLiteral(" — title.klb*"));
        ModalScript script;
        const QString other = dir->filePath(QStringLiteral("другое.klb"));
        script.Then(AnswerFile(other));
        // Saving under another name must do two things to the title: change the name and take the
        // star away.
        Trigger(main(), "N3");
        QVERIFY(script.Done());
        QCOMPARE(main()->windowTitle(), kCaption + QStringLiteral(" — другое.klb"));
        Trigger(main(), "N14");  // the rules command counts as a change
        QCOMPARE(main()->windowTitle(), kCaption + QStringLiteral(" — другое.klb*"));
    }

    void printCancelledPartWay() {
        // With a printer the command opens the print dialog, and the file step queued below would
        // meet the wrong window.
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("a printer is installed here");
        QStringList lines;
        // Long enough for more than 50 pages, which leaves time to cancel after the third; a short
        // text could be finished before that.
        for (int i = 0; i < 6000; ++i) lines << QStringLiteral("  Слот%1: (значение)").arg(i);
        Child<brenmar::ui::TTextArea>(main(), "RichEdit1")->setPlainText(lines.join('\n'));
        const QString pdf = dir->filePath(QStringLiteral("big.pdf"));
        // Stays at -1 if the cancelling never happens, which then fails the range check at the
        // end.
        int cancelledAt = -1, pages = 0;
        ModalScript script;
        script.Then(AnswerFile(pdf));
        script.Then([&](QWidget* d) {
            auto* progress = qobject_cast<QProgressDialog*>(d);
            QVERIFY(progress);
            pages = progress->maximum();
            // Cancelled once a few pages are out, as a user would press "Отмена".
            auto* poll = new QTimer(progress);
            // The progress dialog is the context and the timer's parent, so the timer dies with
            // it. The test's own variables are captured by reference, and they live until the test
            // ends.
            QObject::connect(poll, &QTimer::timeout, progress, [&, progress, poll] {
                if (progress->value() < 3) return;
                // Taken before cancel(), which resets the dialog and its value with it.
                cancelledAt = progress->value();
                poll->stop();
                progress->cancel();
            });
            // A timer of 0 fires whenever the event loop has nothing else to do, so it looks at
            // the value each time the printing lets events through.
            poll->start(0);
        });
        Trigger(main(), "N4");
        QTRY_VERIFY(script.Done());
        QVERIFY2(pages > 50, qPrintable(QString::number(pages)));
        QVERIFY(cancelledAt >= 3 && cancelledAt < pages);
        // The part already printed must not be left behind as a file, and a cancel by the user is
        // no error, so no message may appear either.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY2(boxes->Shown.isEmpty(), qPrintable(boxes->Shown.join('|')));
    }
};

// Makes the application object and runs the private slots. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
