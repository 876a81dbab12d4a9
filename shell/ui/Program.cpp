// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/Program.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/locale.h"
#include "shell/app/ExitCodes.h"
#include "shell/app/Locale.h"
#include "shell/app/Opener.h"
#include "shell/app/Usage.h"
#include "shell/db/QtDatabase.h"
#include "shell/ui/CloseBox.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/SignalEnding.h"
#include "shell/widgets/DesktopSupport.h"
#include "shell/widgets/Icons.h"
#include "shell/widgets/MessageBox.h"
#include "shell/widgets/QtText.h"

namespace vornik::ui {

namespace {

// The fact base while the event loop runs. Xlib ends the program with exit() from inside the
// loop when the display goes away (a logout that closes the X server first, a crash of it),
// also in the middle of a search: the facts established until then are still written.
TBaseOfFacts* running = nullptr;

void WriteFactsAtExit() {
    TBaseOfFacts* facts = std::exchange(running, nullptr);
    if (!facts) return;
    try {
        facts->FlushFacts();
    } catch (const common::RunTimeError& e) {
        std::cerr << "vornik: базу фактов записать не удалось: " << common::Cp1251ToUtf8(e.Message()) << std::endl;
    } catch (const std::bad_alloc&) {
        std::cerr << "vornik: базу фактов записать не удалось: " << common::Cp1251ToUtf8(common::OutOfMemoryMessage())
                  << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "vornik: базу фактов записать не удалось: " << e.what() << std::endl;
    }
}

void PrintUsage() {
    std::cout << "Использование: vornik [ФАЙЛ.klb]\n"
                 "  Оболочка экспертных систем: открывает окно и в нём базу знаний ФАЙЛ.klb.\n\n"
                 "  -h, --help     этот текст\n"
                 "  -v, --version  версия программы\n"
                 "  --             дальше только имя файла, даже если оно начинается с \"-\"\n\n";
    for (const std::string& line : vornik::app::UsageLines()) std::cout << common::Cp1251ToUtf8(line) << '\n';
    std::cout.flush();
}

int BadArguments(const QString& message) {
    std::cerr << "vornik: " << message.toStdString() << "\nПодробнее: vornik --help\n";
    return vornik::app::kExitBadOptions;
}

// The platform plugin's own failure when a display is named but cannot be reached: said in
// one Russian line instead of Qt's text and the abort.
void NoDisplayHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::cerr << "Нет дисплея: не удалось подключиться к графическому окружению; используйте --console\n";
        std::cerr.flush();
        std::_Exit(1);
    }
    (void)message;  // the plugins' warnings before the fatal one say nothing more
}

}  // namespace

int RunDesktop(int argc, char** argv, const std::function<void(TDesktopShell&)>& started) {
    const std::vector<std::string> args(argv + 1, argv + argc);

    QStringList arguments{QStringLiteral("vornik")};
    for (const std::string& a : args) arguments << QString::fromLocal8Bit(a.c_str());
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("file"), QString());
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return BadArguments(QStringLiteral("неизвестный параметр \"%1\"").arg(parser.unknownOptionNames().constFirst()));
        return BadArguments(QStringLiteral("параметры -h, --help, -v и --version задаются без значения"));
    }
    if (parser.isSet(help)) {
        PrintUsage();
        return vornik::app::kExitDone;
    }
    if (parser.isSet(version)) {
        std::cout << "vornik " VORNIK_VERSION "\n";
        return vornik::app::kExitDone;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) return BadArguments(QStringLiteral("лишний аргумент \"%1\": открывается один файл").arg(files[1]));

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::cerr << "Нет дисплея: переменные DISPLAY и WAYLAND_DISPLAY не заданы; используйте --console\n";
        return vornik::app::kExitFailed;
    }

    vornik::ui::CatchEndingSignals();
    qInstallMessageHandler(NoDisplayHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    QApplication::setOrganizationName(QStringLiteral("Vornik"));
    QApplication::setApplicationName(QStringLiteral("vornik"));
    QApplication::setApplicationVersion(QStringLiteral(VORNIK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.vornik"));
    QApplication::setWindowIcon(vornik::ui::ProgramIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    // After QApplication, which sets the C locale from the environment itself, and before Qt's
    // default locale becomes Russian with its texts.
    const common::Locale locale = vornik::app::LocaleFromEnvironment(vornik::db::SystemDecimalPoint());
    vornik::ui::InstallQtTranslations(app);
    common::SystemClock clock;
    vornik::app::DesktopOpener opener;
    vornik::ui::TDesktopShell shell(clock, locale, opener);
    TForm1* form1 = shell.UI.Form1;
    vornik::ui::EndOnSignals(form1);
    if (!vornik::ui::RestoreWindowGeometry(form1)) {
        // Without a window manager nothing maximises: the window then covers the screen itself.
        if (QScreen* screen = QGuiApplication::primaryScreen()) form1->setGeometry(screen->availableGeometry());
        form1->setWindowState(Qt::WindowMaximized);
    }
    form1->show();
    vornik::ui::TCloseBoxFilter::InstallFor(form1);
    if (!files.isEmpty()) {
        // The name's own bytes from the command line: a Qt string cannot hold bytes that are no UTF-8.
        std::string name = vornik::ui::PathFromQt(files[0]);
        for (const std::string& a : args)
            if (QString::fromLocal8Bit(a.c_str()) == files[0]) name = common::PathFromNative(a);
        QTimer::singleShot(0, form1, [form1, name] { form1->OpenChosenFile(name); });
    }
    if (started) started(shell);
    running = &shell.State.FactBase;
    static const bool atExit = std::atexit(WriteFactsAtExit) == 0;
    (void)atExit;
    const int code = app.exec();
    running = nullptr;
    // Whatever ended the program, the facts are on the disk before it goes.
    shell.State.FactBase.FlushFacts();
    return code;
}

}  // namespace vornik::ui
