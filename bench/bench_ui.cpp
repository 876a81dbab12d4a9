// SPDX-License-Identifier: GPL-3.0-or-later
// Trace and solution lines appended to the real windows (offscreen), as a deep consultation
// writes them: the cost per batch of lines, the memory a million lines take, and how long
// showing the trace window at its last line takes afterwards.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <fstream>
#include <memory>
#include <string>

#include "common/cp1251.h"
#include "common/locale.h"
#include "shell/app/Opener.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/TraceWindow.h"
#include "shell/widgets/LineView.h"
#include <QPushButton>

using namespace vornik;
using namespace vornik::ui;

namespace {

double RssMB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// A trace line as the engine writes them, different each time.
std::string TraceLine(long long i) {
    static const std::string head = common::Utf8ToCp1251Lossy("      доказано условие пациент.температура = высокая, правило ");
    return head + std::to_string(i);
}

struct Windows {
    common::FixedClock clock{common::DateTime{2024, 1, 1, 0, 0, 0}};
    common::Locale locale;
    app::DesktopOpener opener;
    TDesktopShell shell{clock, locale, opener};
};

// Appends n lines to the trace and to the solution pane, then lets the windows refresh.
void Append(Windows& w, long long n) {
    for (long long i = 0; i < n; ++i) {
        const std::string line = TraceLine(i);
        w.shell.UI.AddTraceLine(line);
        w.shell.UI.AddSolutionLine(line);
    }
    QCoreApplication::processEvents();
}

void BM_AppendTraceAndSolutionLines(benchmark::State& state) {
    const long long n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Windows>();
        w->shell.UI.Form1->show();
        w->shell.UI.Form2->show();
        state.ResumeTiming();
        Append(*w, n);
        w->shell.UI.Form2->RichEdit1->ScrollToEnd();
        w->shell.UI.Form2->repaint();
        w->shell.UI.Form1->repaint();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_AppendTraceAndSolutionLines)->Arg(100000)->Unit(benchmark::kMillisecond);

// A million lines each, appended while the trace window is hidden; then the window is opened
// and shown at its last line, as the user does after a deep consultation.
void BM_MillionLinesMemoryAndOpening(benchmark::State& state) {
    for (auto _ : state) {
        Windows w;
        w.shell.UI.Form1->show();
        QCoreApplication::processEvents();
        const double before = RssMB();
        Append(w, 1000000);
        const double grown = RssMB() - before;
        QElapsedTimer opening;
        opening.start();
        w.shell.UI.Form1->N6Click();
        w.shell.UI.Form2->RichEdit1->ScrollToEnd();
        w.shell.UI.Form2->repaint();
        const double openMs = static_cast<double>(opening.nsecsElapsed()) / 1e6;
        state.counters["rss_growth_MB"] = grown;
        state.counters["open_at_end_ms"] = openMs;
        state.counters["rss_after_open_MB"] = RssMB() - before;
    }
}
BENCHMARK(BM_MillionLinesMemoryAndOpening)->Iterations(1)->Unit(benchmark::kMillisecond);

// Printing a long trace to a PDF (no printer installed) through the trace window's "Печать":
// the time per page and the longest the event loop waited meanwhile, which is how long the
// windows do not answer; the progress box counts the pages.
void BM_PrintLongTrace(benchmark::State& state) {
    Windows w;
    for (long long i = 0; i < state.range(0); ++i) w.shell.UI.Form2->AddLine(TraceLine(i));
    const QString pdf = QDir::temp().filePath(QStringLiteral("vornik-bench-trace.pdf"));
    struct Answer : QObject {
        QString file;
        int pages = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show)
                if (auto* d = qobject_cast<QFileDialog*>(o))
                    QTimer::singleShot(0, d, [this, d] {
                        d->selectFile(file);
                        static_cast<QDialog*>(d)->accept();
                    });
            return false;
        }
    } answer;
    answer.file = pdf;
    qApp->installEventFilter(&answer);
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.restart());
    });
    for (auto _ : state) {
        longest = 0;
        turns.start(0);
        sinceTurn.start();
        QElapsedTimer clock;
        clock.start();
        w.shell.UI.Form2->Button2->click();
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        turns.stop();
        QFile f(pdf);
        f.open(QIODevice::ReadOnly);
        const int pages = static_cast<int>(f.readAll().count("/Type /Page\n"));
        state.counters["pages"] = pages;
        state.counters["ms_per_page"] = pages ? ms / pages : 0;
        state.counters["longest_wait_ms"] = static_cast<double>(longest);
    }
    qApp->removeEventFilter(&answer);
    QFile::remove(pdf);
}
BENCHMARK(BM_PrintLongTrace)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
