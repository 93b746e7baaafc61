// The reports of the largest event the movement allows (500 teams in five sections, 15 rounds of 3
// boards, every board of every table scored), against the totals they are built on.
// Run: make bench && build-bench/bench/bench_reports
//   BM_GetTotals               the totals with every board's IMPs recomputed (the yardstick)
//   BM_Ranks/<format>          the ranking after round 15, made in memory (no file written)
//   BM_MatchScores/<format>    the match scores of all 15 rounds, made in memory
//   BM_RanksWritten, BM_MatchScoresWritten   the text form written to its file (synced to the disk)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "BigEvent.h"
#include "World.h"
#include "app/Settings.h"
#include "events/EventDetails.h"
#include "reports/Reports.h"
#include "standings/Totals.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

using bench::BigEvent;

reports::ReportSources sources(BigEvent& e) {
    return reports::ReportSources{e.world->ctx(), e.world->store(), e.world->standings(), e.world->names(),
                                  e.slot};
}

BigEvent& bigEvent() {
    static BigEvent e("kestrova-bench-reports", false);
    return e;
}

const reports::Destination kFormats[] = {
    reports::Destination::Notepad,  reports::Destination::CsvFile, reports::Destination::WebTable,
    reports::Destination::ExcelXls, reports::Destination::Xlsx,    reports::Destination::Pdf,
};
const char* const kFormatNames[] = {"txt", "csv", "htm", "xls", "xlsx", "pdf"};

void BM_GetTotals(benchmark::State& state) {
    auto& e = bigEvent();
    standings::Totals totals(e.world->store(), e.slot, e.world->standings(), &e.world->names());
    for (auto _ : state) {
        totals.computeTotals({.fromRound = 1, .toRound = 15, .excludeAdjustments = false, .setImps = true});
        benchmark::DoNotOptimize(totals.standings().CompRanked[1]);
    }
    state.counters["teams"] = e.world->store().slot(e.slot).event.NumTeams;
}
BENCHMARK(BM_GetTotals)->Unit(benchmark::kMillisecond);

void reportBench(benchmark::State& state, reports::ReportKind kind, bool written = false) {
    auto& e = bigEvent();
    reports::ReportRequest req;
    req.kind = kind;
    req.destination = kFormats[state.range(0)];
    req.writeFile = written;
    req.ranks.winsDraws = req.ranks.swissPoints = true;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto out = reports::produceReport(sources(e), req);
        if (!out.ok) state.SkipWithError(out.message.c_str());
        bytes = out.bytes.size();
    }
    state.SetLabel(kFormatNames[state.range(0)]);
    state.counters["kB"] = static_cast<double>(bytes) / 1024.0;
}

void BM_Ranks(benchmark::State& state) { reportBench(state, reports::ReportKind::Ranks); }
BENCHMARK(BM_Ranks)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_MatchScores(benchmark::State& state) { reportBench(state, reports::ReportKind::MatchScores); }
BENCHMARK(BM_MatchScores)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_RanksWritten(benchmark::State& state) { reportBench(state, reports::ReportKind::Ranks, true); }
BENCHMARK(BM_RanksWritten)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_MatchScoresWritten(benchmark::State& state) {
    reportBench(state, reports::ReportKind::MatchScores, true);
}
BENCHMARK(BM_MatchScoresWritten)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
