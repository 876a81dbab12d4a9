// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/SignalEnding.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "shell/ui/MainWindow.h"

namespace vornik::ui {

namespace {
// Turns SIGTERM, SIGINT and SIGHUP into an ordinary call inside the Qt event loop, because a
// signal handler may use only async-signal-safe functions such as write. The handler writes to end
// 0 of a socket pair, and a notifier owned by the main window reads end 1.
int gSignalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(gSignalPipe[0], &c, 1);
}
}  // namespace

bool CatchEndingSignals() {
    // -1 marks a pair not yet made; a repeated call keeps the first pair, so a byte already
    // waiting is not lost.
    if (gSignalPipe[0] >= 0) return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return false;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &sa, nullptr);
    return true;
}

bool EndOnSignals(TForm1* mainWindow) {
    if (!CatchEndingSignals()) return false;
    auto* notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, mainWindow);
    notifier->setObjectName(QStringLiteral("SignalNotifier"));
    QObject::connect(notifier, &QSocketNotifier::activated, mainWindow, [mainWindow] {
        char c = 0;
        // The notifier fires as long as data is waiting, so the byte has to be taken out.
        [[maybe_unused]] ssize_t n = ::read(gSignalPipe[1], &c, 1);
        mainWindow->EndProgram();
    });
    return true;
}

}  // namespace vornik::ui
