// SPDX-License-Identifier: GPL-3.0-or-later
// Whole consultations of generated knowledge bases that ask no questions: chains of nested rules
// (each rule's condition proved by the next rule) and a goal concluded by many rules of which
// only the last holds. The fact file lives on the disk of the build folder, never in memory, and
// is saved where a consultation saves it. Each run prints its time and the process's peak
// memory during it (the high-water mark is reset before the run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/LineList.h"
#include "common/cp1251.h"
#include "common/locale.h"
#include "shell/engine/Engine.h"
#include "tests/support/RecordingUI.h"
#include "shell/model/ShellState.h"

using namespace vornik;

namespace {

std::string Cp(const std::string& utf8) { return common::Utf8ToCp1251Lossy(utf8); }

// The fact file's folder: inside the build folder, on the checkout's own disk.
std::filesystem::path WorkDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::path(VORNIK_BENCH_DIR) / ("bench_engine_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Resets the process's peak resident memory, so the next reading covers only what follows.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A line of /proc/self/status in megabytes: VmHWM (peak) or VmRSS (now).
double StatusMB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;  // kB
    return 0;
}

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

// Rule i (from 2) concludes П.Сi and starts rule i+1 with "go"; rule 1 starts the chain and then
// concludes the goal.
std::vector<std::string> GoChainLines(int n) {
    std::vector<std::string> l = {Cp("Frame=Цель"), "  Parent:", Cp("  Г: (x)"), "EndF", Cp("Frame=П"), "  Parent:",
                                  Cp("  А: (да)")};
    for (int i = 2; i <= n; ++i) l.push_back(Cp("  С" + std::to_string(i) + ": ()"));
    l.push_back("EndF");
    l.insert(l.end(), {"Rule 1", Cp("  =(П.А; да)"), "Do", Cp("  Go(П.А; правило 2)"), Cp("  =(Цель.Г; x) 100"), "EndR"});
    for (int i = 2; i <= n; ++i) {
        l.insert(l.end(), {"Rule " + std::to_string(i), Cp("  =(П.А; да)"), "Do",
                           Cp("  =(П.С" + std::to_string(i) + "; да) 100")});
        if (i < n) l.push_back(Cp("  Go(П.С" + std::to_string(i) + "; правило " + std::to_string(i + 1) + ")"));
        l.push_back("EndR");
    }
    return l;
}

// Rule 2 starts itself again with "go" while its counter П.К is below n and concludes the goal
// frame's slot Н twice each time: that frame gains two entries a level, which every level looks up.
std::vector<std::string> GoSelfLines(int n) {
    return {Cp("Frame=Цель"), "  Parent:", Cp("  Г: (x)"), Cp("  Н: (0)"), "EndF", Cp("Frame=П"), "  Parent:",
            Cp("  А: (да)"), Cp("  К(численный): (0)"), "EndF",
            "Rule 1", Cp("  =(П.А; да)"), "Do", Cp("  Go(П.А; правило 2)"), Cp("  =(Цель.Г; x) 100"), "EndR",
            "Rule 2", Cp("  LT(П.К; " + std::to_string(n) + ")"), Cp("  <>(цель.Н; z)"), "Do",
            Cp("  =(П.К; #П.К+1) 100"), Cp("  =(цель.Н; #П.К) 100"), Cp("  =(цель.Н; #П.К+1) 90"),
            Cp("  Go(П.К; правило 2)"), "EndR"};
}

// Keeps the trace and the solutions as the programs' own windows do, as text in chunks, not
// as a string apiece.
struct LinesUI : RecordingUI {
    common::LineList TraceText, SolutionText;
    void ClearSolutions() override { SolutionText.clear(); }
    void AddSolutionLine(const std::string& l) override { SolutionText.push_back(l); }
    void AddTraceLine(const std::string& l) override { TraceText.push_back(l); }
};

struct Consultation {
    common::FixedClock clock{common::DateTime{2024, 1, 2, 3, 4, 5}};
    LinesUI ui;
    ShellState state{ui, clock};
    std::unique_ptr<TEngine> engine;

    explicit Consultation(const std::vector<std::string>& lines) {
        state.KBFileName = (WorkDir() / "bench.klb").string();
        LoadKnowledgeLines(state, state.KBFileName, lines);
        engine = std::make_unique<TEngine>(state);
        // The goal frame may have other slots (the "go" benchmarks collect entries in one).
        engine->ChooseGoal(Cp("г"));
    }
    bool Solved() const {
        const std::string goalLine = Cp("цель.г = x");
        for (std::string_view s : ui.SolutionText)
            if (s.rfind(goalLine, 0) == 0) return true;
        return false;
    }
};

void RunConsultation(benchmark::State& st, const char* what, const std::vector<std::string>& lines) {
    double peak = 0, growth = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto c = std::make_unique<Consultation>(lines);
        ResetPeak();
        const double before = StatusMB("VmRSS:");
        st.ResumeTiming();
        const bool ok = RunCommand(c->ui, [&] { c->engine->Solution_Search(); });
        st.PauseTiming();
        peak = std::max(peak, StatusMB("VmHWM:"));
        growth = std::max(growth, StatusMB("VmHWM:") - before);
        if (!ok || !c->Solved() || !c->ui.ValueQuestions.empty()) st.SkipWithError("the consultation found no solution");
        c.reset();
        st.ResumeTiming();
    }
    st.counters["peak_MB"] = peak;
    st.counters["search_MB"] = growth;
    std::printf("%s of %lld rules: process peak %.1f MB, of which the search added %.1f MB\n", what,
                static_cast<long long>(st.range(0)), peak, growth);
}

void BM_Chain(benchmark::State& st) {
    const auto lines = ChainLines(static_cast<int>(st.range(0)));
    RunConsultation(st, "chain", lines);
}

void BM_LastOfMany(benchmark::State& st) {
    const auto lines = LastHoldsLines(static_cast<int>(st.range(0)));
    RunConsultation(st, "last of many", lines);
}

void BM_GoChain(benchmark::State& st) {
    const auto lines = GoChainLines(static_cast<int>(st.range(0)));
    RunConsultation(st, "go chain", lines);
}

void BM_GoSelf(benchmark::State& st) {
    const auto lines = GoSelfLines(static_cast<int>(st.range(0)));
    RunConsultation(st, "go to itself", lines);
}

}  // namespace

// Targets on one core: chain of 1,000 under 30 ms, chain of 100,000 under 1 s, chain of 1,000,000
// under 9.3 s; the last of 10,000 no slower than before (68 ms for the whole process), the last
// of 300,000 to its solution; both "go" cases linear, 100,000 levels under 1 s.
BENCHMARK(BM_Chain)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Chain)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Chain)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Chain)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LastOfMany)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LastOfMany)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GoChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GoSelf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(WorkDir(), ec);
    return 0;
}
