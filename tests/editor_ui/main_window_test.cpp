// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: new, open, reload and save, the exits with their save prompt, and opening a
// file that cannot be read.
#include "editor/ui/TextArea.h"
#include <QImage>
#include <QRegularExpression>
#include <QPrinterInfo>
#include <QTextBrowser>

#include "UiTestSupport.h"
#include "editor/model/Model.h"
#include "editor/ui/AboutBox.h"
#include "editor/ui/BaseAttributes.h"

using namespace brenmar;
using namespace brenmar::uitest;

// Qt Test runs init before and cleanup after every test function, and for each row of a data
// table, so no test sees the windows, boxes or files of another. Modal dialogs are answered by
// steps queued in a ModalScript before the menu item is triggered, and Done then tells whether the
// queued steps were used up. Plain message boxes are not scripted but looked up afterwards in
// boxes.
class MainWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ui::EditorWindows> w;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<QTemporaryDir> dir;
    QObject* main() { return w->F.Form1; }
    EditorState& st() { return w->State; }
    // Only joins the name to the temporary folder and creates nothing, so it also serves for paths
    // that must not exist, such as "missing.klb" or one below "no/such/folder".
    QString File(const QString& name) { return dir->filePath(name); }

private slots:
    void init() {
        // The recorder exists before the windows are built, so it covers their whole life.
        boxes = std::make_unique<BoxRecorder>();
        w = std::make_unique<ui::EditorWindows>();
        dir = std::make_unique<QTemporaryDir>();
        w->F.Form1->show();
    }
    void cleanup() {
        // The order matters: the windows go first, while the recorder and the folder still exist.
        // Left to the destructor, the members would go in reverse order of declaration, the folder
        // first and the windows last. Destroying the QTemporaryDir removes the folder with
        // everything the test wrote.
        w.reset();
        boxes.reset();
        dir.reset();
    }

    void newBaseHasOnlyTheGoalFrameAndSavesIt() {
        ModalScript script;
        script.Then([](QWidget* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Form4"));
            Type(d, "Edit1", QStringLiteral("Простуда"));
            Type(d, "Edit2", QStringLiteral("Кафедра"));
            Click(d, "Button1");
        });
        // A rule and a comment are put in beforehand, so the checks that both lists are empty
        // prove they were cleared rather than never filled.
        st().Rules.push_back(std::make_shared<TRule>());
        st().Comments.push_back("f0=// old");
        Trigger(main(), "N16");
        QVERIFY(script.Done());
        QCOMPARE(st().Frames.size(), 1u);
        QCOMPARE(U(st().Frames[0]->Name), QStringLiteral("Цель"));
        QVERIFY(st().Rules.empty());
        QVERIFY(st().Comments.empty());
        QVERIFY(!st().Modified);
        QCOMPARE(U(st().KBTitle), QStringLiteral("Простуда"));

        const QString path = File("new.klb");
        // The same script takes a further step once its first is done; this one answers the save
        // dialog, which appears because the new base has no file name yet.
        script.Then(AnswerFile(path));
        Trigger(main(), "N3");
        QVERIFY(script.Done());
        // The whole file is compared, so every detail counts: the empty line after the heading,
        // the space after "Parent:", the CRLF line ends, and no trace of the old rule or comment.
        QCOMPARE(FileBytes(path),
                 QByteArray::fromStdString(Cp("TITLE=Простуда\r\nCOMPANY=Кафедра\r\n\r\nFrame=Цель\r\n  Parent: \r\nEndF\r\n")));
        QCOMPARE(U(st().KBFileName), path);
        QVERIFY(!st().Modified);
    }

    void newBaseClosedWithoutOkKeepsTitleAndLeavesNoFrames() {
        st().KBTitle = "t";
        st().Frames.push_back(std::make_shared<TFrame>());
        ModalScript script;
        // Rejecting stands for closing the dialog without OK. The frame put in above is gone all
        // the same, so the old base is dropped whatever the answer, while the title changes only
        // on OK.
        script.Then([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        Trigger(main(), "N16");
        QVERIFY(st().Frames.empty());
        QCOMPARE(st().KBTitle, std::string("t"));
    }

    void openShowsTheTextAndReadsTheLinguisticVariables() {
        const QString klb = File("diagnosis.klb");
        QVERIFY(QFile::copy(VORNIK_SOURCE_DIR "/examples/diagnosis.klb", klb));
        // The dialog is answered with the .klb alone. The one variable expected below can only
        // come from the .lvd of the same base name lying beside it.
        QVERIFY(QFile::copy(VORNIK_SOURCE_DIR "/examples/diagnosis.lvd", File("diagnosis.lvd")));
        ModalScript script;
        script.Then(AnswerFile(klb));
        Trigger(main(), "N2");
        QVERIFY(script.Done());
        auto* text = Child<ui::TTextArea>(main(), "RichEdit1");
        QVERIFY(text->isVisible());
        QVERIFY(text->toPlainText().startsWith(QStringLiteral("TITLE=Диагностика")));
        QCOMPARE(U(st().KBFileName), klb);
        QCOMPARE(st().Frames.size(), 5u);
        QCOMPARE(st().Rules.size(), 10u);
        QCOMPARE(st().Lingvars.size(), 1u);
        QVERIFY(!st().Modified);
        // Putting the loaded text into the edit box must not count as typing, or a freshly opened
        // base would already ask to be saved.
        QVERIFY(!st().TextEdited);
        QVERIFY(boxes->Shown.empty());
    }

    void anyFileNameIsOpenedSavedAndShown_data() {
        QTest::addColumn<QString>("base");
        QTest::newRow("chinese") << QStringLiteral("知识");
        QTest::newRow("latin with a space") << QStringLiteral("ü é");
        QTest::newRow("cyrillic") << QStringLiteral("база");
    }
    // Names are the file system's: one cp1251 cannot hold opens with its .lvd, saves under
    // its own name and is shown as it is.
    void anyFileNameIsOpenedSavedAndShown() {
        QFETCH(QString, base);
        const QString klb = File(base + ".klb");
        QVERIFY(QFile::copy(VORNIK_SOURCE_DIR "/examples/diagnosis.klb", klb));
        QVERIFY(QFile::copy(VORNIK_SOURCE_DIR "/examples/diagnosis.lvd", File(base + ".lvd")));
        ModalScript script;
        script.Then(AnswerFile(klb));
        Trigger(main(), "N2");
        QVERIFY(script.Done());
        QVERIFY2(boxes->Shown.isEmpty(), qPrintable(boxes->Shown.join('|')));
        QCOMPARE(ui::PathToQt(st().KBFileName), klb);
        QCOMPARE(st().Lingvars.size(), 1u);
        QVERIFY2(w->F.Form1->windowTitle().contains(base + ".klb"), qPrintable(w->F.Form1->windowTitle()));

        // The Cyrillic suffix gives the first two rows a name that mixes scripts, so saving is
        // tried with a harder name than opening was.
        const QString copy = File(base + " копия.klb");
        script.Then(AnswerFile(copy));
        Trigger(main(), "N3");
        QVERIFY(script.Done());
        QVERIFY2(boxes->Shown.isEmpty(), qPrintable(boxes->Shown.join('|')));
        QFile saved(copy);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().startsWith(QByteArray::fromStdString(Cp("TITLE=Диагностика"))));
        // Saving under a new name writes the variables too, beside the base and with the same base
        // name; the file name held in the state then moves to the copy.
        QVERIFY(QFileInfo(File(base + " копия.lvd")).isFile());
        QCOMPARE(ui::PathToQt(st().KBFileName), copy);

        // OpenFile is called directly, without the menu and its file dialog, and the warning must
        // carry the full path unaltered.
        w->F.Form1->OpenFile(File(base + "-нет.klb"));
        QVERIFY2(boxes->Saw(QStringLiteral("warning: Не найден файл ") + File(base + "-нет.klb")),
                 qPrintable(boxes->Shown.join('|')));
    }

    void openThatFailsChangesNothingAndSaysWhy_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("character outside cp1251") << QByteArray("TITLE=\xe4\xb8\xad\r\n") << false << QStringLiteral("В строке 1");
        QTest::newRow("folder") << QByteArray() << true << QStringLiteral("Не удалось прочитать файл");
    }
    void openThatFailsChangesNothingAndSaysWhy() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        const QString bad = File("bad.klb");
        if (folder) {
            // A folder bearing the file's name does exist, so it gets past the "not found" warning
            // and fails only when read, which gives an error instead. The bytes column is not used
            // in this row.
            QVERIFY(QDir().mkdir(bad));
        } else {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        w->F.Form1->OpenFile(File("missing.klb"));
        QVERIFY(boxes->Saw(QStringLiteral("warning: Не найден файл ")));
        auto* text = Child<ui::TTextArea>(main(), "RichEdit1");
        // Text, file name and Modified get values of their own first, so that a failed open which
        // had already replaced one of them would show.
        text->setPlainText(QStringLiteral("TITLE=keep"));
        st().KBFileName = "old.klb";
        st().Modified = true;
        w->F.Form1->OpenFile(bad);
        QVERIFY2(boxes->Saw(QStringLiteral("error: ") + reason), qPrintable(boxes->Shown.join('|')));
        QVERIFY(boxes->Saw(QStringLiteral("bad.klb")));
        QVERIFY(st().Modified);
        QCOMPARE(st().KBFileName, std::string("old.klb"));
        QCOMPARE(text->toPlainText(), QStringLiteral("TITLE=keep"));
    }

    void reloadWithoutEditsShowsNoDialog() {
        ModalScript script;
        bool dialogShown = false;
        // The step is there only to notice a dialog and close it, so that an unexpected one fails
        // the check below instead of waiting for an answer. Done is not checked, since the step
        // should stay unused.
        script.Then([&](QWidget* d) {
            dialogShown = true;
            static_cast<QDialog*>(d)->reject();
        });
        Trigger(main(), "N19");
        QVERIFY(!dialogShown);
    }

    void reloadAnsweredWritesFileAndModel() {
        auto* text = Child<ui::TTextArea>(main(), "RichEdit1");
        text->show();
        text->setFocus();
        TypeText(text, QStringLiteral("Frame=A"));
        QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
        TypeText(text, QStringLiteral("  Имя: (x; y)"));
        // Return and Ctrl+Return are both pressed here, yet the file expected below has a single
        // line break between the slot and "EndF".
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
        TypeText(text, QStringLiteral("EndF"));
        const QString path = File("reload.klb");
        ModalScript script;
        script.Then(AnswerFile(path));
        // With the frames emptied, the one found afterwards must have been read back from the
        // typed text. TextEdited, set by the typing, is left alone.
        st().Frames.clear();
        st().Modified = false;
        Trigger(main(), "N19");
        QVERIFY(script.Done());
        QVERIFY2(boxes->Shown.isEmpty(), qPrintable(boxes->Shown.join('|')));
        QCOMPARE(FileBytes(path), QByteArray::fromStdString(Cp("Frame=A\r\n  Имя: (x; y)\r\nEndF\r\n")));
        // The first line of an .lvd is the number of variables, so a base without any still gets a
        // file, holding just the zero.
        QCOMPARE(FileBytes(File("reload.lvd")), QByteArray("0\r\n"));
        QCOMPARE(st().Frames.size(), 1u);
        // The list "(x; y)" is split at the semicolon into two values.
        QCOMPARE(st().Frames[0]->Slots.at(0)->ValueCount, 2);
        QVERIFY(!st().TextEdited);
        QVERIFY(!st().Modified);  // reload leaves Modified as it was
    }

    void openWithChangesAsksFirst() {
        st().Modified = true;
        ModalScript script;
        script.Then(Press("Button3"));  // "Отмена": no file dialog, nothing changes
        Trigger(main(), "N2");
        QVERIFY(script.Done());
        QVERIFY(st().Modified);
    }

    void reloadThatCannotWriteKeepsTheEditedFlag() {
        auto* text = Child<ui::TTextArea>(main(), "RichEdit1");
        text->show();
        text->setFocus();
        TypeText(text, QStringLiteral("TITLE=x"));
        ModalScript script;
        // The parent folders do not exist, so the write fails after the dialog was answered.
        // TextEdited must stay set, or the typed text would pass for saved.
        script.Then(AnswerFile(File("no/such/folder/r.klb")));
        Trigger(main(), "N19");
        QVERIFY(script.Done());
        QVERIFY(boxes->Saw(QStringLiteral("error: Не удалось записать файл")));
        QVERIFY(st().TextEdited);
    }

    void printWithoutAPrinterWritesAPdf() {
        // The file dialog is expected only where no printer is installed, so the test depends on
        // the machine and is skipped elsewhere.
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("a printer is installed here");
        auto* text = Child<ui::TTextArea>(main(), "RichEdit1");
        text->setPlainText(QStringLiteral("TITLE=Печать"));
        const QString pdf = File("base.pdf");
        ModalScript script;
        script.Then(AnswerFile(pdf));
        Trigger(main(), "N4");
        QVERIFY(script.Done());
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(boxes->Shown.isEmpty());
    }

    // "N10" and the window frame ask when there are changes, while "N5" asks even when there are
    // none. In the prompt Button1 is yes, Button2 no and Button3 cancel. After yes, the window
    // closes only if the save succeeds: cancelling the file dialog or failing to write keeps it
    // open.
    void exits_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("answer");     // save prompt button, empty: no prompt expected
        QTest::addColumn<QString>("saveTo");     // file chosen in the save dialog, "-" cancels it
        QTest::addColumn<bool>("closes");
        QTest::newRow("bar, nothing changed") << "N10" << false << "" << "" << true;
        QTest::newRow("bar, cancel") << "N10" << true << "Button3" << "" << false;
        QTest::newRow("bar, no") << "N10" << true << "Button2" << "" << true;
        QTest::newRow("bar, yes, saved") << "N10" << true << "Button1" << "x.klb" << true;
        QTest::newRow("bar, yes, save cancelled") << "N10" << true << "Button1" << "-" << false;
        QTest::newRow("bar, yes, save failed") << "N10" << true << "Button1" << "no/such/x.klb" << false;
        QTest::newRow("file menu, nothing changed, asks") << "N5" << false << "Button2" << "" << true;
        QTest::newRow("file menu, cancel") << "N5" << true << "Button3" << "" << false;
        QTest::newRow("file menu, yes, save cancelled") << "N5" << true << "Button1" << "-" << false;
        QTest::newRow("file menu, yes, saved") << "N5" << true << "Button1" << "x.klb" << true;
        QTest::newRow("window frame, cancel") << "close" << true << "Button3" << "" << false;
        QTest::newRow("window frame, no") << "close" << true << "Button2" << "" << true;
    }
    void exits() {
        QFETCH(QString, menu);
        QFETCH(bool, modified);
        QFETCH(QString, answer);
        QFETCH(QString, saveTo);
        QFETCH(bool, closes);
        st().Modified = modified;
        bool prompted = false;
        ModalScript script;
        if (!answer.isEmpty()) {
            script.Then([&](QWidget* d) {
                QCOMPARE(d->objectName(), QStringLiteral("Form9"));
                // Set only after the name check: a failing QCOMPARE returns from the lambda, so
                // another dialog does not count as the prompt.
                prompted = true;
                Click(d, answer.toLatin1().constData());
            });
            // The steps run in the order queued, prompt first, then file dialog. A "-" becomes an
            // empty name, which cancels the dialog: "bar, yes, save cancelled" thus presses
            // Button1, gives no file, and the window stays.
            if (!saveTo.isEmpty()) script.Then(AnswerFile(saveTo == "-" ? QString() : File(saveTo)));
        }
        if (menu == "close") w->F.Form1->close();
        else Trigger(main(), menu.toLatin1().constData());
        QVERIFY(script.Done());
        QCOMPARE(prompted, !answer.isEmpty());
        QCOMPARE(w->F.Form1->isVisible(), !closes);
        // An exit that was called off must leave the changes marked as unsaved, so that the next
        // attempt asks again.
        if (!closes) QCOMPARE(st().Modified, modified);
        if (saveTo == "x.klb") QVERIFY2(QFile::exists(File("x.klb")), st().KBFileName.c_str());
        if (saveTo == "no/such/x.klb") QVERIFY(boxes->Saw(QStringLiteral("error: ")));
    }

    void attributesChangeOnlyTitleAndCompany() {
        st().Frames.push_back(std::make_shared<TFrame>());
        st().KBTitle = "old";
        // Here Form4 is not run as a modal dialog: Trigger returns with it still open, so the test
        // works on it directly and needs no script.
        Trigger(main(), "N9");
        auto* d = w->F.Form4;
        QVERIFY(d->isVisible());
        QCOMPARE(Child<QLineEdit>(d, "Edit1")->text(), QStringLiteral("old"));
        Type(d, "Edit1", QStringLiteral("Новое"));
        Click(d, "Button1");
        QVERIFY(!d->isVisible());
        QCOMPARE(U(st().KBTitle), QStringLiteral("Новое"));
        QCOMPARE(st().Frames.size(), 1u);
    }

    void helpNamesTheMissingDocumentAndAboutOpens() {
        // The build finds the editor's own help document in the source tree.
        Trigger(main(), "N18");
        auto* help = main()->findChild<QTextBrowser*>(QStringLiteral("HelpWindow"));
        QVERIFY(help);
        QVERIFY(help->isVisible());
        // Only the end of the path is compared, since the part before it depends on where the
        // source tree lies.
        QVERIFY(help->source().toLocalFile().endsWith(QStringLiteral("/help/Brenmar.html")));
        QVERIFY(help->toPlainText().contains(QStringLiteral("Brenmar — редактор баз знаний")));
        // Every picture it shows is there beside it, and it leads to the chapter on checking.
        QFile page(help->source().toLocalFile());
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        QVERIFY(html.contains(QStringLiteral("href=\"Verification.html\"")));
        const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
        int pictures = 0;
        for (auto m = img.globalMatch(html); m.hasNext(); ++pictures) {
            // The src values are relative, so they are resolved against the folder of the page,
            // not the working directory.
            const QString file = QFileInfo(page).dir().filePath(m.next().captured(1));
            // QImage gives a width of 0 for a file that is missing or cannot be decoded, so this
            // one check covers both, besides pictures that are too small.
            QVERIFY2(QImage(file).width() > 100, qPrintable(file));
        }
        // Without a minimum count, a page in which the pattern matched nothing would pass the loop
        // unchecked.
        QVERIFY(pictures >= 6);
        Trigger(main(), "N17");
        QVERIFY(w->F.Form11->isVisible());
    }
};

// Supplies main, which creates the application object and runs the private slots. The .moc file is
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
