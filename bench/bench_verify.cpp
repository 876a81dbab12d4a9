// SPDX-License-Identifier: GPL-3.0-or-later
// Verifying a generated base of 100,000 rules, the shell's loading of the file included (and,
// apart, the checks alone over a base read once): it must stay near linear (target: under 2 s). The base is layered like a real one:
// rules on asked slots give intermediate slots, rules on those give the goals; some rules
// repeat, conflict or lead nowhere, so every check has work to do.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/cp1251.h"
#include "tests/support/RecordingUI.h"
#include "shell/verify/Verify.h"

using namespace common::literals;

namespace {

constexpr int kInputs = 1000;   // asked slots, each with a menu of three values
constexpr int kMiddle = 10000;  // intermediate slots
constexpr int kGoals = 10;

std::string Generate(int rules) {
    const auto dir = std::filesystem::path(VORNIK_BENCH_DIR) / ("bench_verify_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / ("base" + std::to_string(rules) + ".klb")).string();
    std::ofstream out(path, std::ios::binary);
    auto line = [&](const std::string& s) { out << s << "\r\n"; };
    line("TITLE="_cp + "Проверка"_cp);
    line("Frame=Цель"_cp);
    for (int g = 0; g < kGoals; ++g) line("  g" + std::to_string(g) + ": ()");
    line("EndF");
    line("Frame=Д"_cp);
    for (int i = 0; i < kInputs; ++i) line("  a" + std::to_string(i) + " [?]: ("_cp + "да; нет; иногда)"_cp);
    line("EndF");
    line("Frame=П"_cp);
    for (int i = 0; i < kMiddle; ++i) line("  p" + std::to_string(i) + ": ()");
    line("EndF");
    const int toGoals = rules / 10;
    for (int r = 0; r < rules; ++r) {
        line("Rule " + std::to_string(r + 1));
        const unsigned h = static_cast<unsigned>(r) * 2654435761u;
        line("  EQ("_cp + "Д.a"_cp + std::to_string(h % kInputs) + "; "_cp + "да)"_cp);
        line("  EQ("_cp + "Д.a"_cp + std::to_string((h >> 10) % kInputs) + "; "_cp + "нет)"_cp);
        if (r < rules - toGoals) {
            const int p = r % kMiddle;
            if (p > 0) line("  EQ("_cp + "П.p"_cp + std::to_string(p / 2) + "; x)");
            line("Do");
            line("  =("_cp + "П.p"_cp + std::to_string(p) + "; x) 100");
        } else {
            line("  EQ("_cp + "П.p"_cp + std::to_string(h % kMiddle) + "; x)");
            line("Do");
            line("  =(g" + std::to_string(r % kGoals) + "; "_cp + "да) 90"_cp);
        }
        line("EndR");
    }
    return path;
}

// Loads and checks the file a generator writes for state.range(0) rules, each iteration.
void VerifyGenerated(benchmark::State& state, std::string (*generate)(int)) {
    const int rules = static_cast<int>(state.range(0));
    const std::string path = generate(rules);
    std::size_t findings = 0;
    for (auto _ : state) {
        const vornik::verify::Result r = vornik::verify::VerifyFile(path, {});
        findings = r.Findings.size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["rules"] = rules;
    state.counters["findings"] = static_cast<double>(findings);
    state.SetComplexityN(rules);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

void BM_VerifyFile(benchmark::State& state) { VerifyGenerated(state, Generate); }
BENCHMARK(BM_VerifyFile)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// Rules with many conditions and one conclusion, the hardest case of the subsumed rules: half
// the rules test ten slots "да", the others one to nine slots "нет" (many of these take each
// other in), so that every part of a ten-condition rule has the size of some rule and none is one.
std::string GenerateWide(int rules) {
    const auto dir = std::filesystem::path(VORNIK_BENCH_DIR) / ("bench_verify_wide_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / ("base" + std::to_string(rules) + ".klb")).string();
    std::ofstream out(path, std::ios::binary);
    auto line = [&](const std::string& s) { out << s << "\r\n"; };
    line("Frame=Цель"_cp);
    line("  g: ()");
    line("EndF");
    line("Frame=Д"_cp);
    for (int i = 0; i < kInputs; ++i) line("  a" + std::to_string(i) + " [?]: ("_cp + "да; нет)"_cp);
    line("EndF");
    for (int r = 0; r < rules; ++r) {
        line("Rule " + std::to_string(r + 1));
        const int conditions = r % 2 ? 10 : (r / 2) % 9 + 1;
        const std::string value = conditions == 10 ? "да"_cp : "нет"_cp;
        unsigned h = static_cast<unsigned>(r + 1) * 2654435761u;
        for (int c = 0; c < conditions; ++c) {
            h = h * 1103515245u + 12345u;
            // Ten different slots: a tenth of the inputs each.
            line("  EQ("_cp + "Д.a"_cp + std::to_string(c * (kInputs / 10) + static_cast<int>((h >> 8) % (kInputs / 10))) + "; " +
                 value + ")");
        }
        line("Do");
        line("  =(g; "_cp + "да) 100"_cp);
        line("EndR");
    }
    return path;
}

void BM_VerifyWideRules(benchmark::State& state) { VerifyGenerated(state, GenerateWide); }
BENCHMARK(BM_VerifyWideRules)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

class NoClock : public common::Clock {
public:
    common::DateTime Now() const override { return {}; }
};

// The checks alone, over a base read once.
void BM_VerifyLoaded(benchmark::State& state) {
    const int rules = static_cast<int>(state.range(0));
    const std::string path = Generate(rules);
    vornik::RecordingUI ui;
    NoClock clock;
    vornik::ShellState shell(ui, clock);
    vornik::KnowledgeLines lines;
    shell.Lines = &lines;
    vornik::LoadKnowledgeFile(shell, path);
    shell.Lines = nullptr;
    for (auto _ : state) {
        const vornik::verify::Result r = vornik::verify::Verify(shell, lines, std::string());
        benchmark::DoNotOptimize(r.Findings.size());
    }
    state.counters["rules"] = rules;
    state.SetComplexityN(rules);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_VerifyLoaded)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
