// Totals and score entry on the largest event the movement allows: 500 teams in five sections,
// 15 rounds of 3 boards, every board of every table scored.
// Run: make bench && build-bench/bench/bench_totals
//   BM_GetTotals        full computeTotals with every board's IMPs recomputed
//   BM_ScoreEntry       one entry typed on the score screen: store, recompute and redraw the table
//   BM_ScoreEntrySaved  the same with the component and its partner written to the event files
// The counter maxRSS_MB is the process's peak resident memory after the benchmark.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "BigEvent.h"
#include "EntryAsking.h"
#include "World.h"
#include "app/Settings.h"
#include "entry/BoardEditor.h"
#include "entry/TableView.h"
#include "events/EventDetails.h"
#include "standings/Totals.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

double maxRssMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

using bench::BigEvent;

BigEvent& bigEvent() {
    static BigEvent e("kestrova-bench-totals", true);
    return e;
}

void BM_GetTotals(benchmark::State& state) {
    auto& e = bigEvent();
    standings::Totals totals(e.world->store(), e.world->openEvent().slot(), e.world->standings(),
                             &e.world->names());
    for (auto _ : state) {
        totals.computeTotals({.fromRound = 1, .toRound = 15, .excludeAdjustments = false, .setImps = true});
        benchmark::DoNotOptimize(totals.standings().CompRanked[1]);
    }
    auto& s = e.world->standings();
    state.counters["teams"] = e.world->store().slot(e.slot).event.NumTeams;
    state.counters["leader"] = s.CompRanked[1];
    state.counters["maxRSS_MB"] = maxRssMB();
}
BENCHMARK(BM_GetTotals)->Unit(benchmark::kMillisecond);

void entryBench(benchmark::State& state, bool saved) {
    auto& e = bigEvent();
    entry::TableView se(e.world->ctx(), e.world->openEvent(), e.world->standings());
    entry::BoardEditor editor(e.world->ctx(), e.world->openEvent(), se);
    if (!saved) editor.save = [](const std::vector<int>&) {};
    se.selectComponent(3);
    se.selectRound(8);
    se.selectTable(25);
    int i = 0;
    for (auto _ : state) {
        se.setCursorRow(0);
        auto r = entry::enterAsking(e.prompter, editor, i++ % 2 ? "420" : "450");
        benchmark::DoNotOptimize(r);
    }
    state.counters["maxRSS_MB"] = maxRssMB();
}

void BM_ScoreEntry(benchmark::State& state) { entryBench(state, false); }
BENCHMARK(BM_ScoreEntry)->Unit(benchmark::kMillisecond);

void BM_ScoreEntrySaved(benchmark::State& state) { entryBench(state, true); }
BENCHMARK(BM_ScoreEntrySaved)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
