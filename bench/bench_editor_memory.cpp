// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's model of a 50 MB knowledge base: the file is read into lines and LoadBase builds
// the model; the figure is the process's peak memory (getrusage), reported as peak_MB. The
// generator writes its file line by line and never holds the whole text.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/cp1251.h"
#include "common/files.h"
#include "editor/model/Reader.h"

using namespace common::literals;

namespace {

double PeakRssMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Frames of five slots (menus of three, numeric and linguistic slots, questions) and rules of
// three conditions and one conclusion, until the file holds about 50 MB.
std::string Generate(std::uintmax_t bytes) {
    const auto dir = std::filesystem::temp_directory_path() / ("brenmar_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "big.klb").string();
    std::ofstream out(path, std::ios::binary);
    auto line = [&](const std::string& s) { out << s << "\r\n"; };
    line("TITLE="_cp + "Большая база"_cp);
    line("COMPANY=x");
    for (int f = 0; static_cast<std::uintmax_t>(out.tellp()) < bytes / 2; ++f) {
        line("");
        line("Frame=Фрейм"_cp + std::to_string(f));
        line("  Parent: ");
        line("  Кашель [Есть ли кашель?] {k.txt}: (да; нет; иногда)"_cp);
        line("  Температура [Какая температура?](численный): ()"_cp);
        line("  Самочувствие(лп): (плохое; хорошее)"_cp);
        line("  Пол: (мужской)"_cp);
        line("  Имя: ()"_cp);
        line("EndF");
    }
    for (int r = 0; static_cast<std::uintmax_t>(out.tellp()) < bytes; ++r) {
        const std::string f = "Фрейм"_cp + std::to_string(r);
        line("");
        line("Rule " + std::to_string(r + 1));
        line("  GT(" + f + ".Температура; 38) 50"_cp);
        line("  EQ(" + f + ".Кашель; да)"_cp);
        line("  =(" + f + ".Самочувствие; плохое)"_cp);
        line("Do");
        line("  =(Диагноз; грипп) 90"_cp);
        line("EndR");
    }
    return path;
}

void BM_EditorModelOf50MB(benchmark::State& st) {
    const std::string path = Generate(50ull * 1024 * 1024);
    const double before = PeakRssMB();
    std::size_t frames = 0;
    for (auto _ : st) {
        std::vector<std::string> lines;
        if (!common::ReadTextLines(path, lines)) st.SkipWithError("cannot read the generated file");
        brenmar::RecordingEditorUI ui;
        brenmar::EditorState state(ui);
        brenmar::LoadBase(state, lines);
        frames = state.Frames.size();
        benchmark::DoNotOptimize(state.Rules.size());
    }
    st.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    st.counters["frames"] = static_cast<double>(frames);
    st.counters["peak_MB"] = PeakRssMB();
    st.counters["peak_before_MB"] = before;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_EditorModelOf50MB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
