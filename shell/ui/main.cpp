// The vornik program: the desktop shell, or with --console, --check or --help the terminal
// front end unchanged.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "common/cp1251.h"
#include "common/locale.h"
#include "shell/console/Console.h"
#include "shell/console/Opener.h"
#include "shell/console/Program.h"
#include "shell/db/QtDatabase.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Icons.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/TForm1.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(gSignalPipe[0], &c, 1);
}

// SIGTERM and SIGINT close the main window as "Выход" does, so the program ends cleanly.
void CloseOnSignals(QWidget* mainWindow) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, mainWindow, [mainWindow] {
        char c = 0;
        [[maybe_unused]] ssize_t n = ::read(gSignalPipe[1], &c, 1);
        mainWindow->close();
    });
    struct sigaction sa {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && !args[0].empty() && args[0][0] == '-') vornik::console::RunTerminalProgram(args);
    if (args.size() > 1) {
        std::cerr << "Использование: vornik [ФАЙЛ.klb]  (терминальный режим: vornik --help)\n";
        return vornik::console::kExitBadOptions;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vornik"));
    QApplication::setWindowIcon(vornik::ui::ProgramIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    // After QApplication, which sets the C locale from the environment itself.
    const common::Locale locale = vornik::console::LocaleFromEnvironment(vornik::db::SystemDecimalPoint());
    common::SystemClock clock;
    vornik::console::DesktopOpener opener;
    vornik::ui::TDesktopShell shell(clock, locale, opener);
    vornik::ui::TForm1* form1 = shell.UI.Form1;
    CloseOnSignals(form1);
    // Without a window manager nothing maximises: the window then covers the screen itself.
    if (QScreen* screen = QGuiApplication::primaryScreen()) form1->setGeometry(screen->availableGeometry());
    form1->showMaximized();
    if (!args.empty()) {
        QTimer::singleShot(0, form1, [form1, name = args[0]] {
            std::string cp1251;
            if (!common::Utf8ToCp1251(name, cp1251)) {
                vornik::ui::TMessageBox::Show(
                    form1, vornik::ui::TMessageBox::Kind::Error,
                    QStringLiteral("Имя файла %1 содержит символы вне кодировки Windows-1251").arg(QString::fromUtf8(name)));
                return;
            }
            form1->OpenChosenFile(cp1251);
        });
    }
    return app.exec();
}
