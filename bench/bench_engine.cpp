// Generated consultations that ask no questions: a chain of nested rules, and a goal concluded
// by many rules of which only the last holds. Fact base saves are part of every run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/cp1251.h"
#include "common/locale.h"
#include "shell/engine/Engine.h"
#include "shell/model/RecordingUI.h"
#include "shell/model/ShellState.h"

using namespace vornik;

namespace {

std::string Cp(const std::string& utf8) { return common::Utf8ToCp1251Lossy(utf8); }

// Goal rule 1 needs П.С1, rule i concludes С(i-1) from Сi, and Сn has a default value.
std::vector<std::string> ChainLines(int n) {
    std::vector<std::string> l = {Cp("Frame=Цель"), "  Parent:", Cp("  Г: (x)"), "EndF", Cp("Frame=П"), "  Parent:"};
    for (int i = 1; i < n; ++i) l.push_back(Cp("  С" + std::to_string(i) + ": ()"));
    l.push_back(Cp("  С" + std::to_string(n) + ": (да)"));
    l.push_back("EndF");
    l.insert(l.end(), {"Rule 1", Cp("  =(П.С1; да)"), "Do", Cp("  =(Цель.Г; x) 100"), "EndR"});
    for (int i = 2; i <= n; ++i)
        l.insert(l.end(), {"Rule " + std::to_string(i), Cp("  =(П.С" + std::to_string(i) + "; да)"), "Do",
                           Cp("  =(П.С" + std::to_string(i - 1) + "; да) 100"), "EndR"});
    return l;
}

// n rules conclude the goal; rule i holds when П.А is vi, and П.А is v(n).
std::vector<std::string> LastHoldsLines(int n) {
    std::vector<std::string> l = {Cp("Frame=Цель"), "  Parent:", Cp("  Г: (x)"), "EndF", Cp("Frame=П"), "  Parent:",
                                  Cp("  А: (v" + std::to_string(n) + ")"), "EndF"};
    for (int i = 1; i <= n; ++i)
        l.insert(l.end(), {"Rule " + std::to_string(i), Cp("  =(П.А; v" + std::to_string(i) + ")"), "Do",
                           Cp("  =(Цель.Г; x) 100"), "EndR"});
    return l;
}

struct Consultation {
    common::FixedClock clock{common::DateTime{2024, 1, 2, 3, 4, 5}};
    RecordingUI ui;
    ShellState state{ui, clock};
    std::unique_ptr<TEngine> engine;

    Consultation(const std::vector<std::string>& lines, bool memoryFolder) {
        // The fact file lives in the temporary folder, or in a memory-backed folder to show the
        // engine's own share apart from the file system's cost of replacing a file.
        const std::filesystem::path base =
            memoryFolder && std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        const auto dir = base / ("vornik_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        state.KBFileName = (dir / "bench.klb").string();
        LoadKnowledgeLines(state, state.KBFileName, lines);
        engine = std::make_unique<TEngine>(state);
    }
    bool Solved() const {
        const std::string goalLine = Cp("цель.г = x");
        for (const auto& s : ui.Solutions)
            if (s.rfind(goalLine, 0) == 0) return true;
        return false;
    }
};

void RunConsultation(benchmark::State& st, const std::vector<std::string>& lines) {
    for (auto _ : st) {
        st.PauseTiming();
        auto c = std::make_unique<Consultation>(lines, st.range(1) != 0);
        st.ResumeTiming();
        const bool ok = RunCommand(c->ui, [&] { c->engine->Solution_Search(); });
        st.PauseTiming();
        if (!ok || !c->Solved() || !c->ui.ValueQuestions.empty()) st.SkipWithError("the consultation found no solution");
        c.reset();
        st.ResumeTiming();
    }
}

void BM_Chain(benchmark::State& st) {
    const auto lines = ChainLines(static_cast<int>(st.range(0)));
    RunConsultation(st, lines);
}

void BM_LastOfMany(benchmark::State& st) {
    const auto lines = LastHoldsLines(static_cast<int>(st.range(0)));
    RunConsultation(st, lines);
}

}  // namespace

// Targets: 1,000 nested rules under 0.1 s; the last of 10,000 under 0.2 s; 5,000 nested complete.
// Second argument: 0 the fact file in the temporary folder, 1 in a memory-backed folder.
BENCHMARK(BM_Chain)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LastOfMany)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Chain)->Args({TEngine::MaxProofDepth, 0})->Args({TEngine::MaxProofDepth, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
