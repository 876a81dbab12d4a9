// SPDX-License-Identifier: GPL-3.0-or-later
// A knowledge base made from nothing entirely through the windows, saved, and consulted by the
// shell's scripted front end.
#include <QComboBox>
#include <QProcess>

#include "UiTestSupport.h"
#include "editor/model/Model.h"
#include "editor/ui/RuleBrowser.h"

using namespace brenmar;
using namespace brenmar::uitest;

// Drives the editor's windows by simulated typing and clicks until a knowledge base exists, saves
// it, compares the saved text and, in builds that define VORNIK_EXE, runs the shell's program on
// that file. Modal dialogs are answered by steps queued in a ModalScript, so the steps must be
// queued before the click or trigger that opens the first dialog, and in the order the dialogs
// appear. AddSlot and Build do nothing but queue such steps. Frames are made before rules, because
// the rule builder picks its subjects and values from the frames' lists.
class WholeBaseTest : public QObject {
    Q_OBJECT

    // Steps of the frame editor that add a slot with its question and menu, then close it.
    static void AddSlot(ModalScript& s, const QString& name, const QString& question, const QStringList& values) {
        // The step runs after AddSlot has returned, so the lambda copies its arguments; references
        // to the callers' temporaries would dangle by then.
        s.Then([=](QWidget* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Form3"));
            Type(d, "Edit2", name);
            Click(d, "Button4");
            Type(d, "Edit3", question);
            for (const QString& v : values) {
                Type(d, "Edit1", v);
                Click(d, "Button6");
                Child<QListWidget>(d, "TextListBox2")->clearSelection();
            }
            Click(d, "Button11");
        });
    }
    // Steps of the builder: subject from the lists, relation, value from the menu, certainty.
    static void Build(ModalScript& s, int frame, int slot, const QString& relation, int value, const QString& certainty) {
        // Copies its arguments for the same reason as AddSlot. Frame, slot and value are line
        // numbers from 0: in the first test 1, 0, 0 picks Больной.Кашель and да, and 0, 0, 0 picks
        // the goal's Диагноз and грипп.
        s.Then([=](QWidget* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Form7"));
            ClickLine(d, "TextListBox3", frame);
            ClickLine(d, "TextListBox1", slot);
            ClickLine(d, "TextListBox2", value);
            Child<QComboBox>(d, "ComboBox1")->setEditText(relation);
            Type(d, "Edit3", certainty);
            Click(d, "Button1");
        });
    }

private slots:
    void builtThroughTheWindowsAndConsultedByTheShell() {
        BoxRecorder boxes;
        ui::EditorWindows w;
        w.F.Form1->show();
        QTemporaryDir dir;
        const QString klb = dir.filePath("cold.klb");

        ModalScript s;
        s.Then([](QWidget* d) {
            Type(d, "Edit1", QStringLiteral("Простуда"));
            Type(d, "Edit2", QStringLiteral("Кафедра"));
            Click(d, "Button1");
        });
        Trigger(w.F.Form1, "N16");
        QVERIFY(s.Done());

        // One queue covers the whole visit to the frame editor. A missing or extra dialog would
        // shift the later steps, which the form name checked in AddSlot's step catches.
        s.Then([](QWidget* d) {  // choose the goal frame
            Child<QComboBox>(d, "ComboBox1")->setCurrentIndex(0);
            Click(d, "Button1");
        });
        AddSlot(s, QStringLiteral("Диагноз"), QString(), {QStringLiteral("грипп"), QStringLiteral("здоров")});
        s.Then(Press("Button3")).Then([](QWidget* d) {
            Type(d, "Edit1", QStringLiteral("Больной"));
            Click(d, "Button1");
        });
        AddSlot(s, QStringLiteral("Кашель"), QStringLiteral("Есть ли кашель?"), {QStringLiteral("да"), QStringLiteral("нет")});
        s.Then(Press("Button2"));
        Trigger(w.F.Form1, "N7");
        QVERIFY(s.Done());

        Trigger(w.F.Form1, "N14");
        QWidget* browser = w.F.Form6;
        // Pass r takes line r of both menus: r = 0 gives Кашель = да with Диагноз = грипп at 90, r
        // = 1 gives нет with здоров at 80. Button8 starts a rule, Button5 opens the builder for
        // its condition and Button7 for its conclusion.
        for (int r = 0; r < 2; ++r) {
            Click(browser, "Button8");
            // The condition's certainty of 100 is not written out: the saved line is
            // =(Больной.Кашель; да) with no number after it.
            Build(s, 1, 0, QStringLiteral("="), r, QStringLiteral("100"));
            Click(browser, "Button5");
            QVERIFY(s.Done());
            Build(s, 0, 0, QStringLiteral("="), r, r == 0 ? QStringLiteral("90") : QStringLiteral("80"));
            Click(browser, "Button7");
            QVERIFY(s.Done());
        }
        QCOMPARE(Lines(browser, "TextListBox2"), QStringList({"Диагноз = здоров, 80"}));
        browser->close();

        s.Then(AnswerFile(klb));
        Trigger(w.F.Form1, "N3");
        QVERIFY(s.Done());
        // Only the frame editor's "save the changes?" questions, answered OK.
        QVERIFY2(boxes.Shown.filter(QStringLiteral("okcancel: ")).size() == boxes.Shown.size(), qPrintable(boxes.Shown.join('|')));
        // The editor writes cp1251, so the bytes are converted before they are compared with UTF-8
        // literals. The comparison covers the whole file, with its CR LF line ends, the empty line
        // before each block and the rules numbered from 1.
        const QString saved = QString::fromStdString(common::Cp1251ToUtf8(FileBytes(klb).toStdString()));
        QVERIFY2(saved == QString::fromStdString((
                                     "TITLE=Простуда\r\nCOMPANY=Кафедра\r\n"
                                     "\r\nFrame=Цель\r\n  Parent: \r\n  Диагноз: (грипп; здоров)\r\nEndF\r\n"
                                     "\r\nFrame=Больной\r\n  Parent: \r\n  Кашель [Есть ли кашель?]: (да; нет)\r\nEndF\r\n"
                                     "\r\nRule 1\r\n  =(Больной.Кашель; да)\r\nDo\r\n  =(Диагноз; грипп) 90\r\nEndR\r\n"
                                     "\r\nRule 2\r\n  =(Больной.Кашель; нет)\r\nDo\r\n  =(Диагноз; здоров) 80\r\nEndR\r\n")),
                 qPrintable(saved));

#ifdef VORNIK_EXE
        const QString answers = dir.filePath("answers.txt");
        QFile a(answers);
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write(QByteArray::fromStdString(Cp("да\r\n")));
        // Closed before the shell starts, so that the buffered answer is in the file when the
        // other process reads it.
        a.close();
        QProcess shell;
        shell.start(QStringLiteral(VORNIK_EXE),
                    {QStringLiteral("--console"), klb, QStringLiteral("--goal"), QStringLiteral("диагноз"),
                     QStringLiteral("--answers"), answers});
        QVERIFY(shell.waitForFinished(60000));
        const QString out = QString::fromUtf8(shell.readAllStandardOutput());
        QVERIFY2(shell.exitCode() == 0, qPrintable(out + QString::fromUtf8(shell.readAllStandardError())));
        QVERIFY2(out.contains(QStringLiteral("диагноз = грипп с уверенностью 90 %")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("(Правило 1)")));
#else
        // Comes after the comparison of the saved file, so a build without the shell still tests
        // the editor's part.
        QSKIP("the shell's terminal program is not part of this build");
#endif
    }

    // The example's pattern through the windows: a class frame with a question, an instance of
    // the same name that holds the answer, and a rule on the class frame's slot. The shell takes
    // the instance's value as a fact and asks nothing.
    void instanceNamedAfterItsClassIsBuiltAndConsultedWithoutAQuestion() {
        BoxRecorder boxes;
        ui::EditorWindows w;
        w.F.Form1->show();
        QTemporaryDir dir;
        const QString klb = dir.filePath("kit.klb");

        ModalScript s;
        s.Then([](QWidget* d) {  // the attributes, which make the goal frame
            Type(d, "Edit1", QStringLiteral("Аптечка"));
            Click(d, "Button1");
        });
        Trigger(w.F.Form1, "N16");
        QVERIFY(s.Done());
        s.Then([](QWidget* d) {  // the goal frame
            Child<QComboBox>(d, "ComboBox1")->setCurrentIndex(0);
            Click(d, "Button1");
        });
        AddSlot(s, QStringLiteral("Совет"), QString(), {QStringLiteral("принять"), QStringLiteral("купить")});
        s.Then(Press("Button3")).Then([](QWidget* d) {
            Type(d, "Edit1", QStringLiteral("Аптечка"));
            Click(d, "Button1");
        });
        AddSlot(s, QStringLiteral("Парацетамол"), QStringLiteral("Есть ли дома парацетамол?"),
                {QStringLiteral("есть"), QStringLiteral("нет")});
        s.Then(Press("Button3")).Then([](QWidget* d) {
            Type(d, "Edit1", QStringLiteral("Аптечка"));
            Click(d, "Button1");  // "Создать экземпляр этого фрейма?" answered yes
        });
        // AddSlot does not fit here: it types a question and adds menu entries with Button6, while
        // an instance takes its value straight from Edit1. The form opens as Экземпляр because the
        // name was already taken and the box was answered yes.
        s.Then([](QWidget* d) {
            QCOMPARE(d->objectName(), QStringLiteral("Form3"));
            QCOMPARE(Child<QComboBox>(d, "ComboBox3")->currentText(), QStringLiteral("Экземпляр"));
            Type(d, "Edit2", QStringLiteral("Парацетамол"));
            Click(d, "Button4");
            Type(d, "Edit1", QStringLiteral("есть"));  // an instance's value as typed
            Click(d, "Button11");
        });
        s.Then(Press("Button3")).Then([](QWidget* d) {  // a third frame of the name: refused
            // The name differs from the other two in case alone, so the refusal also shows that
            // frame names are compared without regard to case.
            Type(d, "Edit1", QStringLiteral("АПТЕЧКА"));
            Click(d, "Button1");
        });
        s.Then(Press("Button2"));
        Trigger(w.F.Form1, "N7");
        QVERIFY(s.Done());
        QVERIFY2(boxes.Shown.contains(QStringLiteral("yesno: Фрейм с таким именем уже есть. Создать экземпляр этого фрейма?")),
                 qPrintable(boxes.Shown.join('|')));
        QVERIFY(boxes.Shown.contains(QStringLiteral("message: Фрейм с таким именем уже есть. Выберите другое имя")));
        // The goal frame, the class frame and its instance; the refused name added none.
        QCOMPARE(w.State.Frames.size(), 3u);

        Trigger(w.F.Form1, "N14");
        QWidget* browser = w.F.Form6;
        Click(browser, "Button8");
        Build(s, 1, 0, QStringLiteral("="), 0, QStringLiteral("100"));  // the class frame's slot and menu
        Click(browser, "Button5");
        QVERIFY(s.Done());
        Build(s, 0, 0, QStringLiteral("="), 0, QStringLiteral("90"));
        Click(browser, "Button7");
        QVERIFY(s.Done());
        browser->close();

        s.Then(AnswerFile(klb));
        Trigger(w.F.Form1, "N3");
        QVERIFY(s.Done());
        const QString saved = QString::fromStdString(common::Cp1251ToUtf8(FileBytes(klb).toStdString()));
        // Compared as a part of the file, from the class frame to the end of the rule, so the
        // title and the goal frame are not covered. The class frame keeps its question and menu,
        // the instance just its value.
        QVERIFY2(saved.contains(QStringLiteral("\r\nFrame=Аптечка\r\n  Parent: \r\n"
                                               "  Парацетамол [Есть ли дома парацетамол?]: (есть; нет)\r\nEndF\r\n"
                                               "\r\nFrame(экземпляр)=Аптечка\r\n  Parent: \r\n  Парацетамол: (есть)\r\nEndF\r\n"
                                               "\r\nRule 1\r\n  =(Аптечка.Парацетамол; есть)\r\nDo\r\n  =(Совет; принять) 90\r\nEndR\r\n")),
                 qPrintable(saved));

#ifdef VORNIK_EXE
        const QString answers = dir.filePath("answers.txt");  // none: a question would go unanswered
        QFile a(answers);
        // The file has to exist even though it stays empty, since the shell ends with status 1
        // when the answers file cannot be read.
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.close();
        QProcess shell;
        shell.start(QStringLiteral(VORNIK_EXE), {QStringLiteral("--console"), klb, QStringLiteral("--goal"),
                                                 QStringLiteral("совет"), QStringLiteral("--answers"), answers});
        QVERIFY(shell.waitForFinished(60000));
        const QString out = QString::fromUtf8(shell.readAllStandardOutput());
        QVERIFY2(shell.exitCode() == 0, qPrintable(out + QString::fromUtf8(shell.readAllStandardError())));
        // With no answer available, rule 1 can be proved only from the instance's есть, so this
        // line shows that the fact was used.
        QVERIFY2(out.contains(QStringLiteral("совет = принять с уверенностью 90 %")), qPrintable(out));
#else
        QSKIP("the shell's terminal program is not part of this build");
#endif
    }
};

QTEST_MAIN(WholeBaseTest)
#include "whole_base_test.moc"
