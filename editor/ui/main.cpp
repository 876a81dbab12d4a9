// brenmar: the knowledge base editor. "brenmar FILE.klb" opens that file at start. A request to
// end (SIGTERM, SIGINT, SIGHUP) closes the main window the way its "Выход" does, so changes are
// not lost and an unchanged editor exits with 0.
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QSocketNotifier>

#include "common/locale.h"
#include "editor/ui/Forms.h"
#include "editor/ui/TForm1.h"

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[0], &c, 1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brenmar"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brenmar/brenmar.svg")));
    // The rule the shell follows too, so a .lvd one writes the other reads.
    const common::Locale locale = common::UserLocale(QLocale().decimalPoint().toStdString());
    brenmar::ui::EditorWindows windows(locale);

    // The signal only writes a byte; the window is closed from the event loop.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&windows] {
            char c;
            [[maybe_unused]] const auto n = ::read(signalPipe[1], &c, 1);
            windows.F.Form1->close();
        });
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
    }

    windows.F.Form1->showMaximized();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) windows.F.Form1->OpenFile(args.at(1));
    return QApplication::exec();
}
