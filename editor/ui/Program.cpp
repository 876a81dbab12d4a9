// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/Program.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>

#include "common/error.h"
#include "common/files.h"
#include "editor/ui/EditorWindows.h"
#include "editor/ui/MainWindow.h"
#include "editor/widgets/Boxes.h"
#include "editor/widgets/Printing.h"

namespace brenmar::ui {

namespace {

// The handler writes to end 0 and the event loop reads from end 1. Both stay -1 unless socketpair
// succeeds, and the handlers are installed only after it has, so OnSignal does not meet an
// unopened descriptor.
int signalPipe[2] = {-1, -1};
// Set in the event loop when a signal has been handled. RunBrenmar reads it before starting the
// main loop, because an exit() that arrived during an earlier box has no effect on a loop started
// later.
bool endRequested = false;

void OnSignal(int signo) {
    // The signal number travels as one byte, so SIGTERM arrives as 15. A handler may call only
    // async-signal-safe functions such as write(); Qt calls, allocation and file saving have to
    // wait for the event loop.
    const char c = static_cast<char>(signo);
    [[maybe_unused]] const auto n = ::write(signalPipe[0], &c, 1);
}

const char* SignalName(int signo) {
    switch (signo) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
    }
    // Reached for a number outside the three handled ones, such as the 0 that stays in the
    // reader's byte when its read() fails.
    return "?";
}

void PrintLine(FILE* to, const QString& text) {
    const QByteArray bytes = (text + QChar('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
    // Flushed at once, so the line is out even if the process ends abnormally soon after.
    std::fflush(to);
}

// The windows while the event loop runs. Xlib ends the program with exit() from inside the
// loop when the display goes away (a logout that closes the X server first, a crash of it):
// the unsaved work is then still left beside the file.
EditorWindows* running = nullptr;

void KeepWorkAtExit() {
    // Taking the pointer and clearing it in one step makes a second call do nothing. It is null
    // whenever the main loop is not running, so a normal exit writes no copy here.
    EditorWindows* w = std::exchange(running, nullptr);
    if (!w) return;
    // An exception leaving a function registered with atexit would end in std::terminate, so a
    // failed copy is only reported on stderr.
    try {
        for (const QString& copy : w->F.Form1->WriteRecoveryCopy())
            PrintLine(stderr, QStringLiteral("brenmar: несохранённые изменения записаны в ") + copy);
    } catch (const common::RunTimeError& e) {
        PrintLine(stderr, QStringLiteral("brenmar: копию несохранённых изменений записать не удалось: ") + Q(e.Message()));
    } catch (const std::exception& e) {
        PrintLine(stderr, QStringLiteral("brenmar: копию несохранённых изменений записать не удалось: ") + QString::fromLocal8Bit(e.what()));
    }
}

// Qt's own options that take a value, which QApplication reads itself.
bool IsQtOptionWithValue(const QString& a) {
    static const QStringList names = {"-platform", "-platformpluginpath", "-platformtheme", "-display", "-style",
                                      "-stylesheet", "-qwindowgeometry", "-qwindowtitle", "-qwindowicon", "-session",
                                      "-plugin", "-name", "-title", "-geometry"};
    return names.contains(a);
}
bool IsQtFlag(const QString& a) {
    static const QStringList names = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
    if (names.contains(a)) return true;
    const qsizetype eq = a.indexOf(QChar('='));
    // The joined form is one argument with no separate value to skip: in "-platform=xcb" eq is 9
    // and the left part is "-platform". The test eq > 0 rules out both a missing "=" (-1) and a
    // leading one.
    return eq > 0 && IsQtOptionWithValue(a.left(eq));
}

// Leaves what ParseCommandLine has to judge itself, since its parser would report Qt's options as
// unknown. For example, "-platform xcb a.klb" becomes "a.klb".
QStringList WithoutQtOptions(const QStringList& arguments) {
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QStringLiteral("--")) {
            // The "--" is copied along with the rest, so the parser also stops looking for options
            // there and a file named like a Qt option survives.
            out << arguments.mid(i);
            break;
        }
        if (IsQtOptionWithValue(a)) {
            // Steps over the option's value too. If the option is the last argument, i simply
            // passes the end and the loop stops.
            ++i;
            continue;
        }
        if (IsQtFlag(a)) continue;
        out << a;
    }
    return out;
}

// Whether a local X server answers at DISPLAY (":N", ":N.S", "unix:N"); a display on another
// host is taken on trust.
bool XServerAnswers(const QString& display) {
    QString d = display;
    // Drops four characters and keeps the colon, so "unix:0" becomes ":0" and passes the next
    // test.
    if (d.startsWith(QStringLiteral("unix:"))) d = d.mid(4);
    if (!d.startsWith(QChar(':'))) return true;
    // The screen part is cut off, as the socket is named by display alone: ":0.1" gives "0".
    const QString number = d.mid(1).section(QChar('.'), 0, 0);
    bool ok = false;
    number.toInt(&ok);
    // A display that cannot be interpreted counts as answering, so the start is not refused on a
    // guess and Qt makes its own attempt.
    if (!ok) return true;
    const QByteArray path = QByteArrayLiteral("/tmp/.X11-unix/X") + number.toLatin1();
    auto tryConnect = [](const QByteArray& p, bool abstract) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // A Linux abstract socket name begins with a zero byte. addr is zero-initialised, so
        // copying the path one byte further in is enough to form it.
        const std::size_t offset = abstract ? 1 : 0;
        // Using >= keeps at least one zero byte after the name, which a file system path needs as
        // its end.
        if (static_cast<std::size_t>(p.size()) + offset >= sizeof(addr.sun_path)) {
            ::close(fd);
            return false;
        }
        std::memcpy(addr.sun_path + offset, p.constData(), static_cast<std::size_t>(p.size()));
        // The exact length matters for the abstract form, where trailing zeros would count as part
        // of the name. For display 0 the path has 17 bytes, so the length is the offset of
        // sun_path plus 1 plus 17.
        const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + static_cast<std::size_t>(p.size()));
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
        ::close(fd);
        return connected;
    };
    // The two forms are separate sockets and a server may listen on just one of them, so the file
    // is tried when the abstract name fails.
    return tryConnect(path, true) || tryConnect(path, false);
}

// Texts of Qt's file dialogs that Debian's Russian translation of Qt lacks.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // The texts are in the code and no translation file is loaded, so the base class would report
    // this translator as empty.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        // A null string means "not translated here", and Qt then asks the next installed
        // translator.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        if (qstrcmp(source, "Folder") == 0) return QStringLiteral("Папка");
        if (qstrcmp(source, "Drive") == 0) return QStringLiteral("Диск");
        if (qstrcmp(source, "File") == 0) return QStringLiteral("Файл");
        // The %1 has to stay in the translation, because Qt puts the file's suffix there
        // afterwards.
        if (qstrcmp(source, "%1 File") == 0) return QStringLiteral("Файл %1");
        return {};
    }
};

}  // namespace

// Faults in the options come first, then help, then version, then the count of files. So "--help a
// b" shows the help, while "--help --nonsense" is an error.
CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // With this mode "-help" is read as the long option "help" and not as the letters h, e, l and
    // p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("file"), QString());
    CommandLine result;
    const QStringList own = WithoutQtOptions(arguments);
    // Neither option takes a value ("--help=x"); said here, in Russian, like every other fault.
    for (const QString& a : own) {
        // Words after "--" are file names, so even "--help=x" is accepted there.
        if (a == QStringLiteral("--")) break;
        const qsizetype eq = a.indexOf(QChar('='));
        if (a.startsWith(QChar('-')) && eq > 0) {
            const QString name = a.left(eq);
            if (QStringList{"-h", "--help", "-v", "--version"}.contains(name)) {
                result.What = CommandLine::Error;
                result.Message = QStringLiteral("параметр ") + name + QStringLiteral(" не принимает значения");
                return result;
            }
        }
    }
    // The parser takes the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("brenmar")} + own)) {
        result.What = CommandLine::Error;
        const QStringList unknown = parser.unknownOptionNames();
        // The parser gives unknown names without their dashes, so they are put back: one for a
        // single letter, two for a longer name.
        if (!unknown.isEmpty())
            result.Message = QStringLiteral("неизвестный параметр: ") + (unknown.front().size() == 1 ? "-" : "--") + unknown.front();
        else
            result.Message = parser.errorText();
        return result;
    }
    if (parser.isSet(help)) {
        result.What = CommandLine::Help;
        return result;
    }
    if (parser.isSet(version)) {
        result.What = CommandLine::Version;
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        result.What = CommandLine::Error;
        result.Message = QStringLiteral("лишний аргумент: ") + files.at(1) + QStringLiteral(" (открывается один файл)");
        return result;
    }
    // Without a file argument File stays empty, and RunBrenmar then opens nothing.
    if (!files.isEmpty()) result.File = files.front();
    return result;
}

QString HelpText() {
    return QStringLiteral(
        "Использование: brenmar [ПАРАМЕТР] [--] [ФАЙЛ.klb]\n"
        "Brenmar — редактор баз знаний оболочки экспертных систем Vornik.\n"
        "\n"
        "Параметры:\n"
        "  -h, --help     показать эту справку и выйти\n"
        "  -v, --version  показать версию программы и выйти\n"
        "  --             конец параметров: дальше имя файла, даже если оно начинается с «-»\n"
        "\n"
        "ФАЙЛ.klb — база знаний, которая открывается при запуске (необязательно).\n"
        "Коды завершения: 0 — программа закрыта, 1 — нет дисплея, 2 — неверная командная строка.");
}

QString VersionText() { return QStringLiteral("brenmar " VORNIK_VERSION); }

// Returns an empty string when at least one candidate platform looks usable, else the line to
// print. It has to run before QApplication is constructed, as that constructor aborts the process
// when no platform can start.
QString MissingDisplay(const QStringList& arguments) {
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The command line overrides QT_QPA_PLATFORM, and a later option overrides an earlier one.
        if (arguments[i] == QStringLiteral("-platform") && i + 1 < arguments.size()) platform = arguments[i + 1];
        else if (arguments[i].startsWith(QStringLiteral("-platform="))) platform = arguments[i].mid(10);
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QStringList candidates;
    // The setting may be a list with parameters: "wayland;xcb" gives two candidates, and anything
    // after a colon, as in "vnc:size=800x600", is dropped from the name.
    for (const QString& p : platform.split(QChar(';'), Qt::SkipEmptyParts)) candidates << p.section(QChar(':'), 0, 0);
    if (candidates.isEmpty()) candidates = {QStringLiteral("wayland"), QStringLiteral("xcb")};
    QString reason;
    for (const QString& c : candidates) {
        if (c == QStringLiteral("xcb")) {
            if (display.isEmpty()) {
                if (reason.isEmpty()) reason = QStringLiteral("не задана переменная DISPLAY (и WAYLAND_DISPLAY)");
                continue;
            }
            // One usable candidate is enough, whatever the earlier ones lacked. If the server is
            // silent, the line below replaces an earlier "variable not set" reason, since a dead
            // server tells the user more.
            if (XServerAnswers(display)) return {};
            reason = QStringLiteral("X-сервер ") + display + QStringLiteral(" не отвечает");
        } else if (c.startsWith(QStringLiteral("wayland"))) {
            if (!wayland.isEmpty()) return {};
            if (reason.isEmpty()) reason = QStringLiteral("не задана переменная DISPLAY (и WAYLAND_DISPLAY)");
        } else {
            return {};  // offscreen, vnc, eglfs and the like need no display server
        }
    }
    return QStringLiteral("Нет дисплея: ") + reason;
}

void InstallQtTranslations(QCoreApplication& app) {
    // The kinds of files and the dates in the file dialogs follow Qt's default locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The application owns both translators. Qt searches the one installed last first, so
    // MissingQtTexts is asked before qtbase and passes on every text it does not know.
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
}

// Help, version, usage errors and a missing display are settled before QApplication exists, so
// they work without a screen. After that the order is windows, signal handling, the file from the
// command line, the started callback and the main loop.
int RunBrenmar(int argc, char** argv, const std::function<void(EditorWindows&)>& started) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.What) {
        case CommandLine::Help: PrintLine(stdout, HelpText()); return ExitOk;
        case CommandLine::Version: PrintLine(stdout, VersionText()); return ExitOk;
        case CommandLine::Error:
            PrintLine(stderr, QStringLiteral("brenmar: ") + line.Message + QStringLiteral("\nСправка: brenmar --help"));
            return ExitUsage;
        case CommandLine::Run: break;
    }
    // Qt would abort with its plugin text; one line and exit 1 instead.
    const QString missing = MissingDisplay(arguments);
    if (!missing.isEmpty()) {
        PrintLine(stderr, missing);
        return ExitNoDisplay;
    }

    // QApplication keeps a reference to argc and removes the options it recognises from argv, so
    // the later search for the file name goes through the shortened list.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vornik"));
    QApplication::setApplicationName(QStringLiteral("brenmar"));
    QApplication::setApplicationVersion(QStringLiteral(VORNIK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.vornik.brenmar"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brenmar/brenmar.svg")));
    // The numbers of the knowledge base follow the user's locale, taken before Qt's own texts
    // are made Russian.
    const common::Locale locale = common::UserLocale(QLocale::system().decimalPoint().toStdString());
    InstallQtTranslations(app);
    // Declared after app and therefore destroyed before it, as widgets must not outlive the
    // QApplication.
    EditorWindows windows(locale);

    // The signal only writes its number; the rest happens in the event loop: the unsaved work
    // is copied beside its file, and every loop ends, those of the open boxes first, so no
    // box is left waiting and nothing is asked.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&windows, notifier] {
            char c = 0;
            [[maybe_unused]] const auto n = ::read(signalPipe[1], &c, 1);
            // Only the first signal is acted on; the byte of a further one stays unread while the
            // program ends.
            notifier->setEnabled(false);
            PrintLine(stderr, QStringLiteral("brenmar: получен сигнал %1, работа завершается").arg(SignalName(c)));
            // This way out does not pass through closeEvent, which otherwise stores the window's
            // place.
            windows.F.Form1->SaveSettings();
            // No box here: it would wait for an answer nobody gives.
            try {
                const QStringList copies = windows.F.Form1->WriteRecoveryCopy();
                for (const QString& copy : copies)
                    PrintLine(stderr, QStringLiteral("brenmar: несохранённые изменения записаны в ") + copy);
            } catch (const common::RunTimeError& e) {
                PrintLine(stderr, QStringLiteral("brenmar: копию несохранённых изменений записать не удалось: ") + Q(e.Message()));
            } catch (const std::exception& e) {
                PrintLine(stderr, QStringLiteral("brenmar: копию несохранённых изменений записать не удалось: ") + QString::fromLocal8Bit(e.what()));
            }
            StopPrinting();
            // Needed besides exit(), which ends just the loops running at this moment.
            endRequested = true;
            QCoreApplication::exit(ExitOk);
        });
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        // System calls interrupted by the signal are resumed where possible instead of failing
        // with EINTR in code that does not expect it.
        sa.sa_flags = SA_RESTART;
        for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
    }

    windows.F.Form1->ShowAtStart();
    if (!line.File.isEmpty()) {
        // The name's own bytes from the command line: a Qt string cannot hold bytes that are no UTF-8.
        std::string name = PathFromQt(line.File);
        // Finds the original argument by decoding each one the same way and comparing. If none
        // matches, the name converted from the Qt string above is kept.
        for (int i = 1; i < argc; ++i)
            if (QString::fromLocal8Bit(argv[i]) == line.File) name = common::PathFromNative(argv[i]);
        windows.F.Form1->OpenFile(name);
    }
    // A signal during a box of the start (a missing file) has ended that box; the main loop
    // would not know of it.
    if (endRequested) return ExitOk;
    // The callback is optional, and calling an empty std::function would throw. It runs before the
    // main loop, so work that needs events has to be queued from it.
    if (started) started(windows);
    running = &windows;
    // A static initialiser runs once, so calling RunBrenmar again in the same process does not
    // register the exit function twice.
    static const bool atExit = std::atexit(KeepWorkAtExit) == 0;
    (void)atExit;
    const int code = QApplication::exec();
    // windows is a local object. Without this reset, KeepWorkAtExit would later reach it through a
    // dangling pointer.
    running = nullptr;
    return code;
}

}  // namespace brenmar::ui
