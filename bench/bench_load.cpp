// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a large generated knowledge base, and the cost of one save of the fact file. Peak memory is the process's high-water mark
// (getrusage), so the generator writes its file line by line and never holds the whole text.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/cp1251.h"
#include "common/locale.h"
#include "tests/support/RecordingUI.h"
#include "shell/model/ShellState.h"

using namespace common::literals;

namespace {

constexpr int kFrames = 10000;
constexpr int kSlotsPerFrame = 5;
constexpr int kRules = 100000;

double PeakRssMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

std::filesystem::path WorkDir() {
    static const std::filesystem::path dir = [] {
        // In the build folder, on the checkout's own disk.
        auto d = std::filesystem::path(VORNIK_BENCH_DIR) / ("bench_load_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A knowledge base in the editor's layout: a goal frame, frames of five slots of every kind of
// slot line, and rules of three conditions and one conclusion over those slots.
std::string GenerateKnowledgeBase(int frames, int rules) {
    const std::string path = (WorkDir() / "generated.klb").string();
    std::ofstream out(path, std::ios::binary);
    auto line = [&](const std::string& s) { out << s << "\r\n"; };
    line("TITLE="_cp + "Сгенерированная база"_cp);
    line("COMPANY="_cp + "Лаборатория"_cp);
    line("");
    line("Frame=Цель"_cp);
    line("  Parent: ");
    line("  Диагноз: (грипп; ангина; простуда)"_cp);
    line("EndF");
    for (int f = 0; f < frames; ++f) {
        const std::string name = "Фрейм"_cp + std::to_string(f);
        line("");
        line("Frame=" + name);
        line("  Parent: " + (f > 0 ? "Фрейм"_cp + std::to_string(f / 2) : std::string()));
        for (int s = 0; s < kSlotsPerFrame; ++s) {
            const std::string slot = "Слот"_cp + std::to_string(s);
            switch (s) {
                case 0: line("  " + slot + " [Какая температура?](численный): ()"_cp); break;
                case 1: line("  " + slot + " [Есть ли кашель?] {kashel.txt}: (да; нет; не знаю)"_cp); break;
                case 2: line("  *" + slot + ": (значение)"_cp); break;
                case 3: line("  " + slot + "(дата): ()"_cp); break;
                default: line("  " + slot + " [Цвет?]: (красный; зелёный; синий; жёлтый)"_cp); break;
            }
        }
        line("EndF");
    }
    for (int r = 0; r < rules; ++r) {
        auto subject = [&](int k, int s) {
            return "Фрейм"_cp + std::to_string((r * 7 + k * 13) % frames) + ".Слот"_cp + std::to_string(s);
        };
        line("");
        line("Rule " + std::to_string(r + 1));
        line("  GT(" + subject(0, 0) + "; 38) 70");
        line("  EQ(" + subject(1, 1) + "; да)"_cp);
        line("  <>(" + subject(2, 4) + "; (" + std::to_string(r % 10) + "+2)*3)");
        line("Do");
        line("  =(Диагноз; грипп) 90"_cp);
        line("EndR");
    }
    return path;
}

const std::string& KnowledgeBaseFile() {
    static const std::string path = GenerateKnowledgeBase(kFrames, kRules);
    return path;
}

// What the loaded model holds, by structure: the objects' own sizes and the heap blocks of
// their strings and vectors (a std::string longer than its inline buffer of 15 bytes owns a
// block), without the allocator's own bookkeeping; in MB.
struct Breakdown {
    double rules = 0, entries = 0, frames = 0, slots = 0, values = 0, strings = 0;
};

std::size_t HeapOf(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }
// An own text holds a string of its own when it is not empty; a shared one is in the pool once.
std::size_t HeapOf(const vornik::TOwnText& s) { return s.empty() ? 0 : sizeof(std::string) + HeapOf(s.str()); }
std::size_t HeapOf(const vornik::TSharedText&) { return 0; }

Breakdown Measure(const vornik::TKBase& kb) {
    constexpr double mb = 1024.0 * 1024.0;
    std::size_t rules = 0, entries = 0, frames = 0, slots = 0, values = 0, strings = 0;
    for (int i = 0; i < kb.Rules.Count(); ++i) {
        const vornik::TRule& r = *kb.Rules[i];
        rules += sizeof(void*) + sizeof(vornik::TRule);
        strings += HeapOf(r.Name);
        entries += r.Conditions.Count() * sizeof(vornik::TIf) + r.Conclusions.Count() * sizeof(vornik::TDo);
        for (const auto* c : r.Conditions) strings += HeapOf(c->Subject) + HeapOf(c->Value);
        for (const auto* d : r.Conclusions) strings += HeapOf(d->Subject) + HeapOf(d->Value);
    }
    for (int i = 0; i < kb.Frames.Count(); ++i) {
        const vornik::TFrame& f = *kb.Frames[i];
        frames += sizeof(void*) + sizeof(vornik::TFrame);
        strings += HeapOf(f.Name) + HeapOf(f.Parent) + HeapOf(f.Owner) + HeapOf(f.Date) + HeapOf(f.Time);
        for (int j = 0; j < f.Slots.Count(); ++j) {
            const vornik::TSlot& s = *f.Slots[j];
            slots += sizeof(void*) + sizeof(vornik::TSlot);
            values += s.Values.capacity() * sizeof(std::string);
            strings += HeapOf(s.Name) + HeapOf(s.Question) + HeapOf(s.CommentFile) + HeapOf(s.Date) + HeapOf(s.Time);
            for (const std::string& v : s.Values) strings += HeapOf(v);
        }
    }
    return {rules / mb, entries / mb, frames / mb, slots / mb, values / mb, strings / mb};
}

void BM_LoadKnowledgeBase(benchmark::State& bench) {
    const std::string& path = KnowledgeBaseFile();
    common::FixedClock clock{common::DateTime{2001, 3, 12, 10, 15, 2}};
    const double before = PeakRssMB();
    int rules = 0, frames = 0;
    Breakdown held;
    for (auto _ : bench) {
        vornik::RecordingUI ui;
        vornik::ShellState state(ui, clock);
        vornik::LoadKnowledgeFile(state, path);
        rules = state.KnowledgeBase.Rules.Count();
        frames = state.KnowledgeBase.Frames.Count();
        if (!ui.Boxes.empty()) bench.SkipWithError("the generated knowledge base gave messages");
        bench.PauseTiming();
        held = Measure(state.KnowledgeBase);
        bench.ResumeTiming();
    }
    const double peak = PeakRssMB();
    bench.counters["rules"] = rules;
    bench.counters["frames"] = frames;
    bench.counters["peak_rss_MB"] = peak;
    bench.counters["rss_before_MB"] = before;
    std::printf("load: %d rules, %d frames; peak RSS %.1f MB (%.1f MB before the first load)\n", rules, frames,
                peak, before);
    std::printf("held: rules %.1f MB, their conditions and conclusions %.1f MB, frames %.1f MB, slots %.1f MB, "
                "slot menus %.1f MB, text outside the objects %.1f MB\n",
                held.rules, held.entries, held.frames, held.slots, held.values, held.strings);
}
BENCHMARK(BM_LoadKnowledgeBase)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One save of the fact file, durable as every save is (written, forced to the disk, renamed
// over the old file), with n facts in it; the folder decides the file system. A consultation
// saves only where the file can be seen, so this is paid per question, box or command, not per
// fact.
void BM_SaveFacts(benchmark::State& bench, std::filesystem::path folder) {
    common::FixedClock clock{common::DateTime{2001, 3, 12, 10, 15, 2}};
    vornik::RecordingUI ui;
    vornik::ShellState state(ui, clock);
    state.KBFileName = (folder / "facts.klb").string();
    for (int i = 0; i < bench.range(0); ++i)
        state.FactBase.AddFact("пациент"_cp + std::to_string(i / 10), "слот"_cp + std::to_string(i % 10),
                               vornik::stSymbolic, "значение "_cp + std::to_string(i), 90, true);
    for (auto _ : bench) {
        state.FactBase.MarkChanged();
        state.FactBase.FlushFacts();
    }
    std::error_code ec;
    std::filesystem::remove(folder / "facts.dtb", ec);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_SaveFacts/disk", BM_SaveFacts, WorkDir())
        ->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
    const std::filesystem::path memory = "/dev/shm/vornik_bench_" + std::to_string(::getpid());
    std::error_code ec;
    if (std::filesystem::create_directories(memory, ec))
        benchmark::RegisterBenchmark("BM_SaveFacts/memory", BM_SaveFacts, memory)
            ->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(WorkDir(), ec);
    std::filesystem::remove_all(memory, ec);
    return 0;
}
