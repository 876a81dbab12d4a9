// SPDX-License-Identifier: GPL-3.0-or-later
// The editor as a process: its command line, its start without a display, and its end by a
// signal while a modal box is open, or by the display going away, with the unsaved work left
// beside the file. The program is this test executable itself started with --editor, which runs
// the editor's own start with a step that makes a change and opens a box, then says which box
// is up.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <QProcess>
#include <QSet>

#include "UiTestSupport.h"
#include "editor/model/Model.h"
#include "editor/ui/FrameChooser.h"
#include "editor/ui/Program.h"

using namespace brenmar;
using namespace brenmar::uitest;

namespace {

// What the started editor does before it waits: the change, then the box of the case.
void Scenario(const QString& name, ui::EditorWindows& w) {
    EditorState& st = w.State;
    // Every case but "unchanged" leaves the model differing from the file on disk. The title is
    // set in the state alone, not in the text area, so a copy taken from the model starts with the
    // new title while the text on screen still has the old one.
    if (name != "unchanged") {
        st.KBTitle = Cp("Изменённое название");
        st.Modified = true;
    }
    // These two cases also edit the text area itself. Only for them does the test expect a third
    // copy, the one with the .txt~ ending.
    if (name == "text" || name == "gone") {
        auto* text = Child<QWidget>(w.F.Form1, "RichEdit1");
        text->setFocus();
        TypeText(text, QStringLiteral("Правка"));
    }
    // The box has to open from the event loop, not from here: its call returns only when the box
    // closes, so a direct call would keep the poll below from being made. The name is captured by
    // value because the timer fires after this function has returned; w is held by reference and
    // must outlive the loop.
    QTimer::singleShot(0, w.F.Form1, [name, &w] {
        if (name == "error") ui::Boxes::Error(w.F.Form1, Cp("Ошибка для проверки"));
        else if (name == "chooser") w.F.Form1->N7Click();
        else w.F.Form1->N5Click();  // the save prompt, asked whether or not there are changes
    });
    // Says once which modal window is up, so the test knows when to send the signal.
    auto* poll = new QTimer(w.F.Form1);
    // A modal box runs an event loop of its own, so this timer goes on firing while the click
    // handler above is still waiting for an answer.
    QObject::connect(poll, &QTimer::timeout, [poll, name] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            // className() gives the name with its namespaces, which is why the test's table has
            // "brenmar::ui::TForm9" but plain "QMessageBox".
            std::printf("modal %s\n", qPrintable(m->metaObject()->className()));
            // Standard output is a pipe here and therefore buffered in full. Without the flush the
            // line would stay in this process and the waiting test would run into its time limit.
            std::fflush(stdout);
            poll->stop();
            // As Xlib ends the program when the display goes away: exit() from inside the loop.
            if (name == "gone") std::exit(1);
        }
    });
    poll->start(10);
}

// Code stays at -1 when the program did not end by itself, so it can't be taken for one of the
// expected codes 0, 1 and 2.
struct Run {
    int Code = -1;
    QString Out, Err;
    bool Crashed = false;
};

// A file that can't be opened yields "<missing>", which a comparison or a failure message tells
// apart from an empty file.
QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

Run RunProgram(const QString& exe, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(exe, args);
    Run r;
    // False comes back after a minute and also when the program could not be started. The second
    // wait lets the killed process really end before its QProcess is destroyed.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.Err = QStringLiteral("<did not end>");
        return r;
    }
    r.Code = p.exitCode();
    r.Crashed = p.exitStatus() == QProcess::CrashExit;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The offscreen platform lets the editor show windows on a machine without a display, and the
// given folder stands in for the user's configuration folder, so a run neither depends on the
// user's settings there nor changes them.
QProcessEnvironment Offscreen(const QString& config) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    return env;
}

}  // namespace

// Qt Test runs each test slot once for every row made by the slot of the same name with _data
// added.
class ProcessTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void commandLineTable_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        using L = ui::CommandLine;
        QTest::newRow("nothing") << QStringList{} << int(L::Run) << "" << "";
        QTest::newRow("one file") << QStringList{"a.klb"} << int(L::Run) << "a.klb" << "";
        QTest::newRow("file after --") << QStringList{"--", "-a.klb"} << int(L::Run) << "-a.klb" << "";
        // The parser has to know which of Qt's options take a value. If "offscreen" were not
        // consumed by -platform it would count as the file, and a.klb would become an extra
        // argument.
        QTest::newRow("Qt's own options") << QStringList{"-platform", "offscreen", "-reverse", "a.klb"} << int(L::Run)
                                          << "a.klb" << "";
        QTest::newRow("--help") << QStringList{"--help"} << int(L::Help) << "" << "";
        // Help wins over a file named beside it, and the file is then not reported.
        QTest::newRow("-h") << QStringList{"-h", "a.klb"} << int(L::Help) << "" << "";
        QTest::newRow("--version") << QStringList{"--version"} << int(L::Version) << "" << "";
        QTest::newRow("-v") << QStringList{"-v"} << int(L::Version) << "" << "";
        QTest::newRow("two files") << QStringList{"a.klb", "b.klb"} << int(L::Error) << ""
                                   << "лишний аргумент: b.klb";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << int(L::Error) << ""
                                        << "неизвестный параметр: --bogus";
        QTest::newRow("unknown short option") << QStringList{"-x"} << int(L::Error) << "" << "неизвестный параметр: -x";
        QTest::newRow("value for an option without one") << QStringList{"--version=2"} << int(L::Error) << ""
                                                         << "параметр --version не принимает значения";
    }
    void commandLineTable() {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, file);
        QFETCH(QString, message);
        const ui::CommandLine line = ui::ParseCommandLine(args);
        QCOMPARE(int(line.What), action);
        QCOMPARE(line.File, file);
        // Only the beginning is compared, as long as the expected text is; a row with an empty
        // message puts no demand on it.
        QCOMPARE(line.Message.left(message.size()), message);
    }

    void theProgramAnswersWithoutAWindow_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Использование: brenmar" << "";
        QTest::newRow("version") << QStringList{"-v"} << 0 << "brenmar " VORNIK_VERSION "\n" << "";
        QTest::newRow("two files") << QStringList{"a.klb", "b.klb"} << 2 << ""
                                   << "brenmar: лишний аргумент: b.klb";
        QTest::newRow("unknown option") << QStringList{"--help-all"} << 2 << "" << "brenmar: неизвестный параметр";
    }
    void theProgramAnswersWithoutAWindow() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // No display at all: these answers need none.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(v));
        const Run r = RunProgram(QStringLiteral(BRENMAR_EXE), args, env);
        QCOMPARE(r.Code, code);
        // An empty expectation means the stream must stay silent, any other is a required
        // beginning. So help goes to standard output with nothing on standard error, and a wrong
        // command line does the reverse and ends with code 2.
        QVERIFY2(out.isEmpty() ? r.Out.isEmpty() : r.Out.startsWith(out), qPrintable(r.Out));
        QVERIFY2(err.isEmpty() ? r.Err.isEmpty() : r.Err.startsWith(err), qPrintable(r.Err));
    }

    void withoutADisplayOneLineAndExitOne_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no display named") << "" << "не задана переменная DISPLAY";
        QTest::newRow("no X server there") << ":1987" << "X-сервер :1987 не отвечает";
    }
    void withoutADisplayOneLineAndExitOne() {
        QFETCH(QString, display);
        QFETCH(QString, reason);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM must go too: a test run often sets it to offscreen, and the program
        // inheriting that could start without any display.
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(v));
        // The first row leaves DISPLAY unset instead of setting it to an empty string.
        if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
        const Run r = RunProgram(QStringLiteral(BRENMAR_EXE), {}, env);
        // Qt by itself aborts when it can't reach a display, which would count as a crash here.
        // The program has to notice first and end in order.
        QVERIFY(!r.Crashed);
        QCOMPARE(r.Code, 1);
        QVERIFY2(r.Err.startsWith(QStringLiteral("Нет дисплея: ") + reason), qPrintable(r.Err));
        QCOMPARE(r.Err.count(QChar('\n')), 1);
    }

    void aSignalDuringAModalBoxEndsAndKeepsTheWork_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("box");
        QTest::newRow("SIGTERM, save prompt") << SIGTERM << "prompt" << "brenmar::ui::TForm9";
        QTest::newRow("SIGINT, error box") << SIGINT << "error" << "QMessageBox";
        QTest::newRow("SIGHUP, frame chooser") << SIGHUP << "chooser" << "brenmar::ui::TForm2";
        QTest::newRow("SIGTERM, edited text") << SIGTERM << "text" << "brenmar::ui::TForm9";
        QTest::newRow("SIGTERM, nothing changed") << SIGTERM << "unchanged" << "brenmar::ui::TForm9";
        // Signal 0 marks the row in which nothing is sent: the started editor calls exit(1) itself
        // once its box is up.
        QTest::newRow("the display gone, edited text") << 0 << "gone" << "brenmar::ui::TForm9";
    }
    void aSignalDuringAModalBoxEndsAndKeepsTheWork() {
        QFETCH(int, signal);
        QFETCH(QString, scenario);
        QFETCH(QString, box);
        QTemporaryDir work;
        const QString klb = work.filePath(QStringLiteral("база.klb"));
        QVERIFY(QFile::copy(VORNIK_SOURCE_DIR "/examples/diagnosis.klb", klb));
        QVERIFY(QFile::copy(VORNIK_SOURCE_DIR "/examples/diagnosis.lvd", work.filePath(QStringLiteral("база.lvd"))));
        const QByteArray before = Contents(klb);

        QProcess p;
        p.setProcessEnvironment(Offscreen(work.path()));
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--editor"), scenario, klb});
        QVERIFY(p.waitForStarted());
        QByteArray said;
        // Output through a pipe may arrive in pieces, so it is gathered until the line is whole.
        while (!said.contains('\n')) {
            QVERIFY2(p.waitForReadyRead(30000), "the editor never showed its box");
            said += p.readAllStandardOutput();
        }
        QCOMPARE(QString::fromUtf8(said).trimmed(), QStringLiteral("modal ") + box);
        // The line just read proves that the box is up, so the signal can't arrive before the
        // modal loop runs.
        if (signal) ::kill(static_cast<pid_t>(p.processId()), signal);
        QVERIFY2(p.waitForFinished(30000), "the editor did not end on the signal");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // A signal left to its default action would give CrashExit. NormalExit with code 0 shows
        // that the editor caught it and left its loops in order.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == (signal ? 0 : 1), qPrintable(err));

        QCOMPARE(Contents(klb), before);  // nothing saved without being asked
        const QString copy = klb + QChar('~');
        if (scenario == "unchanged") {
            QVERIFY(!QFile::exists(copy));
            return;
        }
        const QByteArray kept = Contents(copy);
        QVERIFY2(kept.startsWith(QByteArray::fromStdString(Cp("TITLE=Изменённое название\r\n"))), qPrintable(err));
        QVERIFY(kept.contains("Frame="));
        QVERIFY(err.contains(copy));
        QVERIFY(QFile::exists(work.filePath(QStringLiteral("база.lvd~"))));
        const QString text = work.filePath(QStringLiteral("база.txt~"));
        QCOMPARE(QFile::exists(text), scenario == "text" || scenario == "gone");
        // The word was typed with the cursor at the very start, so it stands directly before the
        // first line's "TITLE=".
        if (QFile::exists(text)) QVERIFY(Contents(text).startsWith(QByteArray::fromStdString(Cp("ПравкаTITLE="))));
    }
};

int main(int argc, char** argv) {
    if (argc >= 3 && qstrcmp(argv[1], "--editor") == 0) {
        const QString scenario = QString::fromLocal8Bit(argv[2]);
        // The program's name is moved up to stand just before the remaining arguments, after the
        // scenario has been read from that place. From {exe, --editor, text, base.klb} the editor
        // gets {exe, base.klb}, with a count of 4 - 2 = 2. This branch returns before the
        // QApplication below is made, since a process may hold only one.
        argv[2] = argv[0];
        return ui::RunBrenmar(argc - 2, argv + 2, [scenario](ui::EditorWindows& w) { Scenario(scenario, w); });
    }
    QApplication app(argc, argv);
    ProcessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "process_test.moc"
