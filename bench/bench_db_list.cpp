// SPDX-License-Identifier: GPL-3.0-or-later
// The database loader window offering a list of a million distinct values, read from a real
// SQLite file: the time from the window's opening to the list shown, and the memory the
// shown list holds (resident set growth, and the process's peak over its start).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/cp1251.h"
#include "shell/db/QtDatabase.h"
#include "tests/support/RecordingUI.h"
#include "shell/model/ShellState.h"
#include "shell/ui/DatabaseWindow.h"

using namespace vornik;

namespace {

double StatusMB(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
    return 0;
}

constexpr long long kValues = 1000000;

// A folder with the table of distinct values and a knowledge base whose first parameter lists them.
std::string Prepare() {
    const std::filesystem::path dir = std::filesystem::path(VORNIK_BENCH_DIR) / "bench_db_list";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "shop.sqlite";
    if (!std::filesystem::exists(file)) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-make"));
            db.setDatabaseName(QString::fromStdString(file.string()));
            if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
            QSqlQuery q(db);
            const QString fill = QStringLiteral(
                                     "CREATE TABLE cars AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                     "WHERE x < %1) SELECT 'модель ' || x AS make, x AS price FROM c")
                                     .arg(kValues);
            if (!q.exec(fill)) throw std::runtime_error(q.lastError().text().toStdString());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-make"));
    }
    const std::string kb = (dir / "kb.klb").string();
    std::ofstream(kb, std::ios::binary) << R"(TITLE=Т
COMPANY=Т
Frame=Цель
  Совет: (да; нет)
EndF
Frame=shop
  table: (cars)
EndF
Frame=Машина
  Марка: (модель 1)
  Цена(численный): ()
EndF
Source=Машина
  Parent: shop
  Марка: (make)
  Цена [price](численный): ()
EndS
)";
    return kb;
}

void BM_LoaderShowsAMillionValues(benchmark::State& state) {
    const double startMB = StatusMB("VmRSS:");
    const std::string kb = Prepare();
    // The growth of the first showing: later ones reuse memory the allocator kept from it.
    double grownMB = 0;
    for (auto _ : state) {
        RecordingUI front;
        common::FixedClock clock{common::DateTime{2024, 1, 1, 0, 0, 0}};
        ShellState shell(front, clock);
        shell.KBFileName = kb;
        LoadKnowledgeFile(shell, kb);
        db::QtConnector connector((std::filesystem::path(kb).parent_path() / "databases.ini").string());
        const double before = StatusMB("VmRSS:");
        auto form = std::make_unique<ui::TForm8>(shell, connector);
        auto* rows = form->findChild<QLineEdit*>(QStringLiteral("Edit3"));
        QElapsedTimer timer;
        double seconds = 0, shownMB = 0;
        long long listed = 0;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
            if (rows->text().isEmpty() || form->Waiting()) return;
            // The list is painted once before the time is taken.
            QCoreApplication::processEvents();
            seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            shownMB = StatusMB("VmRSS:") - before;
            listed = rows->text().toLongLong();
            poll.stop();
            form->reject();
        });
        timer.start();
        poll.start();
        form->Run({common::Utf8ToCp1251Lossy("машина"), common::Utf8ToCp1251Lossy("цена")});
        state.SetIterationTime(seconds);
        state.counters["values"] = static_cast<double>(listed);
        grownMB = std::max(grownMB, shownMB);
        state.counters["shown_MB"] = grownMB;
        state.counters["peak_MB"] = StatusMB("VmHWM:");
        state.counters["start_MB"] = startMB;
        if (listed != kValues) state.SkipWithError("the list does not hold every value");
    }
}
BENCHMARK(BM_LoaderShowsAMillionValues)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
