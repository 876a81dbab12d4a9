// SPDX-License-Identifier: GPL-3.0-or-later
// The vornik program run as a process: its command line (the desktop's own options, and the
// terminal front end's handed over unchanged), a missing display, and SIGTERM while a box is
// open, offscreen. The ending signals during a question or the database loader run the desktop
// program's own start in this test executable (started with --desktop), with a step that starts
// the search and answers the first question, then says which box is open next.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <csignal>
#include <cstdio>

#include "common/cp1251.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/Program.h"

namespace {

// One goal that needs two answers, П.А and then П.В.
const char kTwoQuestions[] =
    "Frame=Цель\r\n  Parent:\r\n  Г: ()\r\nEndF\r\nFrame=П\r\n  Parent:\r\n  А: (да; нет)\r\n  В: (x; y)\r\nEndF\r\n"
    "Rule 1\r\n  EQ(П.А; да)\r\n  EQ(П.В; x)\r\nDo\r\n  =(Цель.Г; итог) 100\r\nEndR\r\n";

// What the started desktop program does before it waits: the search, "да" to the first
// question, and a line on the standard output that names the next box when it is open (the
// second question, or the database loader's window).
void Scenario(vornik::ui::TDesktopShell& shell) {
    QWidget* form1 = shell.UI.Form1;
    QTimer::singleShot(0, form1, [form1] { form1->findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click(); });
    auto* poll = new QTimer(form1);
    auto* answered = new bool(false);
    QObject::connect(poll, &QTimer::timeout, [poll, answered] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible()) return;
        if (box->objectName() == QStringLiteral("Form4") && !*answered) {
            *answered = true;
            box->findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(0);
            box->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            return;
        }
        std::printf("open %s\n", qPrintable(box->objectName()));
        std::fflush(stdout);
        poll->stop();
        delete answered;
    });
    poll->start(10);
}

// A search far longer than the busy delay that concludes П.Б before it goes on, with no
// question on the way: the fact waits in memory for the command's end.
QByteArray LongSearchWithAnEarlyFact() {
    std::string kb = "Frame=Цель\r\n  Parent:\r\n  Г: (x)\r\nEndF\r\nFrame=П\r\n  Parent:\r\n  А: (да)\r\n  Б: ()\r\nEndF\r\n"
                     "Rule 1\r\n  =(П.А; any)\r\nDo\r\n  =(П.Б; ранний) 100\r\n  go(п; 2) 100\r\n  =(Цель.Г; x) 100\r\nEndR\r\n";
    for (int i = 2; i <= 26; ++i) {
        kb += "Rule " + std::to_string(i) + "\r\n  =(П.А; any)\r\nDo\r\n";
        if (i < 26) kb += "  go(п; " + std::to_string(i + 1) + ") 100\r\n  go(п; " + std::to_string(i + 1) + ") 100\r\n";
        kb += "EndR\r\n";
    }
    return QByteArray::fromStdString(common::Utf8ToCp1251Lossy(kb));
}

// The search started; once it shows its busy state the program ends with exit(1) from inside
// the event loop, as Xlib ends it when the display goes away.
void DisplayGoneInASearch(vornik::ui::TDesktopShell& shell) {
    shell.Engine.MaxInferenceSteps = 100000000;
    QWidget* form1 = shell.UI.Form1;
    QTimer::singleShot(0, form1, [form1] { form1->findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click(); });
    auto* poll = new QTimer(form1);
    QObject::connect(poll, &QTimer::timeout, [form1] {
        if (form1->findChild<QPushButton*>(QStringLiteral("StopButton"))->isVisible()) std::exit(1);
    });
    poll->start(5);
}

struct Run {
    int code = -1;
    QString out, err;
};

QProcessEnvironment Environment(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // What the program remembers goes to the test's folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("HOME"), home.path());
    return env;
}

Run Start(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VORNIK_PROGRAM), args);
    Run r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not end");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128 + p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(bytes);
    return f.fileName();
}

// The main thread waits in the event loop and has used no processor time since the last look:
// the box opened at start is on view.
bool WaitsInItsEventLoop(qint64 pid, QByteArray& lastTimes) {
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid)), stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!wchan.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
    const QByteArray times = fields.value(12) + ' ' + fields.value(13);  // utime, stime
    const bool idle = wchan.readAll().contains("poll") && times == lastTimes;
    lastTimes = times;
    return idle;
}

}  // namespace

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void noDisplay();
    void sigtermWhileABoxIsOpen();
    void aSignalDuringABoxEndsAndWritesTheFacts_data();
    void aSignalDuringABoxEndsAndWritesTheFacts();
    void displayGoneDuringASearchKeepsTheFacts();
};

void ProgramTest::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");  // a part of the standard output
    QTest::addColumn<QString>("err");  // a part of the standard error
    const QString version = QStringLiteral("vornik " VORNIK_VERSION "\n");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
    // The desktop's usage, then the terminal front end's.
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QStringLiteral("vornik --console ФАЙЛ.klb") << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringLiteral("Использование: vornik [ФАЙЛ.klb]") << QString();
    QTest::newRow("a value given to --version") << QStringList{"--version=2"} << 2 << QString()
                                                << QStringLiteral("задаются без значения");
    QTest::newRow("two files") << QStringList{"a.klb", "b.klb"} << 2 << QString()
                               << QStringLiteral("лишний аргумент \"b.klb\"");
    QTest::newRow("after -- a name is a name") << QStringList{"--", "-a.klb", "-b.klb"} << 2 << QString()
                                               << QStringLiteral("лишний аргумент \"-b.klb\"");
    // The terminal front end's options and its own messages and exit codes.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QString()
                                    << QStringLiteral("Неизвестный параметр \"--bogus\"");
    QTest::newRow("--check of a missing file") << QStringList{"--check", "/nonexistent/x.klb"} << 1 << QString()
                                               << QString();
    QTest::newRow("--help among terminal options") << QStringList{"--console", "x.klb", "--help"} << 0
                                                   << QStringLiteral("vornik --check ФАЙЛ.klb") << QString();
    QTest::newRow("--goal without --console") << QStringList{"--goal", "г"} << 2 << QString() << QString();
}

void ProgramTest::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir home;
    const Run r = Start(args, Environment(home));
    QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1, stderr: %2").arg(r.code).arg(r.err)));
    if (!out.isEmpty()) QVERIFY2(r.out.contains(out), qPrintable(r.out));
    if (!err.isEmpty()) QVERIFY2(r.err.contains(err), qPrintable(r.err));
    if (args.first() == QStringLiteral("--version")) QCOMPARE(r.out, out);
}

void ProgramTest::noDisplay() {
    QTemporaryDir home;
    struct Case {
        const char* name;
        const char* display;  // nullptr: unset
    };
    // No X server has that number here.
    for (const Case& c : {Case{"no display named", nullptr}, Case{"a display that is not there", ":1987"}}) {
        QProcessEnvironment env = Environment(home);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DISPLAY"));
        if (c.display) env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        const Run r = Start({}, env);
        QVERIFY2(r.code == 1, c.name);
        QVERIFY2(r.err.startsWith(QStringLiteral("Нет дисплея: ")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("используйте --console")), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);  // one line, no plugin text
    }
}

void ProgramTest::sigtermWhileABoxIsOpen() {
    QTemporaryDir home;
    // A name that is not there: the warning box opens at start and waits for its OK.
    QProcess p;
    p.setProcessEnvironment(Environment(home));
    p.start(QStringLiteral(VORNIK_PROGRAM), {home.filePath(QStringLiteral("missing.klb"))});
    QVERIFY(p.waitForStarted());
    // Two looks in a row that find it idle, by the clock rather than by a count of tries, so a
    // busy machine only makes the wait longer.
    QByteArray times;
    QElapsedTimer clock;
    clock.start();
    int idleLooks = 0;
    while (idleLooks < 2 && clock.elapsed() < 60000 && p.state() == QProcess::Running) {
        QTest::qWait(100);
        idleLooks = WaitsInItsEventLoop(p.processId(), times) ? idleLooks + 1 : 0;
    }
    QVERIFY2(p.state() == QProcess::Running, qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
    QVERIFY2(idleLooks == 2, "the program did not come to wait in its box within a minute");
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    QVERIFY2(p.waitForFinished(20000), "SIGTERM ends the program while the box is open");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    // It ended as "Выход" ends it: the window's size and place are remembered.
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("Vornik/vornik.conf"))));
}

void ProgramTest::aSignalDuringABoxEndsAndWritesTheFacts_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("base");  // an example's name, or empty for two questions
    QTest::addColumn<QString>("box");
    QTest::newRow("SIGTERM, the second question") << int(SIGTERM) << QString() << "Form4";
    QTest::newRow("SIGINT, the second question") << int(SIGINT) << QString() << "Form4";
    QTest::newRow("SIGHUP, the second question") << int(SIGHUP) << QString() << "Form4";
    QTest::newRow("SIGTERM, the database loader") << int(SIGTERM) << "autoshop" << "Form8";
}

void ProgramTest::aSignalDuringABoxEndsAndWritesTheFacts() {
    QFETCH(int, signal);
    QFETCH(QString, base);
    QFETCH(QString, box);
    QTemporaryDir home;
    QString klb;
    if (base.isEmpty()) {
        klb = Write(home, QStringLiteral("two.klb"), QByteArray::fromStdString(common::Utf8ToCp1251Lossy(kTwoQuestions)));
    } else {
        klb = home.filePath(base + QStringLiteral(".klb"));
        for (const QString& ext : {QStringLiteral(".klb"), QStringLiteral(".sqlite")})
            QVERIFY(QFile::copy(QStringLiteral(VORNIK_EXAMPLES_DIR "/") + base + ext, home.filePath(base + ext)));
    }
    QProcess p;
    p.setProcessEnvironment(Environment(home));
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--desktop"), klb});
    QVERIFY(p.waitForStarted());
    QByteArray said;
    while (!said.contains('\n')) {
        QVERIFY2(p.waitForReadyRead(30000), qPrintable(QStringLiteral("the box never came: ") +
                                                        QString::fromUtf8(p.readAllStandardError())));
        said += p.readAllStandardOutput();
    }
    QCOMPARE(QString::fromUtf8(said), QStringLiteral("open ") + box + QLatin1Char('\n'));
    ::kill(static_cast<pid_t>(p.processId()), signal);
    QVERIFY2(p.waitForFinished(20000), "the signal ends the program while the box is open");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    if (!base.isEmpty()) return;
    // The first answer is in the fact file; the question left open gave none.
    QFile facts(home.filePath(QStringLiteral("two.dtb")));
    QVERIFY(facts.open(QIODevice::ReadOnly));
    const QString text = QString::fromStdString(common::Cp1251ToUtf8(facts.readAll().toStdString()));
    QVERIFY2(text.contains(QStringLiteral("а:(да)")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("в:(")), qPrintable(text));
}

// A display that goes away during a search: the facts established until then are written.
void ProgramTest::displayGoneDuringASearchKeepsTheFacts() {
    QTemporaryDir home;
    const QString klb = Write(home, QStringLiteral("long.klb"), LongSearchWithAnEarlyFact());
    QProcessEnvironment env = Environment(home);
    // exit() from inside the loop leaves the program's live objects unfreed, as Xlib's exit does:
    // under the leak checker they are no leak to report.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty() ? QStringLiteral("detect_leaks=0") : asan + QStringLiteral(":detect_leaks=0"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--desktop-display-gone"), klb});
    QVERIFY2(p.waitForFinished(60000), "the program ends when its display goes");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QFile facts(home.filePath(QStringLiteral("long.dtb")));
    QVERIFY2(facts.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(p.readAllStandardError())));
    const QString text = QString::fromStdString(common::Cp1251ToUtf8(facts.readAll().toStdString()));
    QVERIFY2(text.contains(QStringLiteral("б:(ранний)")), qPrintable(text));
}

int main(int argc, char** argv) {
    if (argc >= 2 && qstrcmp(argv[1], "--desktop") == 0) {
        argv[1] = argv[0];
        return vornik::ui::RunDesktop(argc - 1, argv + 1, Scenario);
    }
    if (argc >= 2 && qstrcmp(argv[1], "--desktop-display-gone") == 0) {
        argv[1] = argv[0];
        return vornik::ui::RunDesktop(argc - 1, argv + 1, DisplayGoneInASearch);
    }
    QCoreApplication app(argc, argv);
    ProgramTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "program_test.moc"
