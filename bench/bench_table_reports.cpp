// The reports of the tables on the largest event the movement allows (500 teams in five sections, 15
// rounds of 3 boards, every board of every table scored), against the totals they are built on.
// Run: make bench && build-bench/bench/bench_table_reports
//   BM_GetTotals                the totals with every board's IMPs recomputed (the yardstick)
//   BM_Travellers/<format>      every traveller of all 15 rounds, made in memory (no file written)
//   BM_CheckSlipsOneRound/<fmt> the check slips of round 15, made in memory
//   BM_HistoryChartPng          the chart of the places after every round, as PNG
#include <benchmark/benchmark.h>

#include "BigEvent.h"
#include "reports/Reports.h"
#include "reports/TableReports.h"
#include "standings/Totals.h"

using namespace kestrova;

namespace {

using bench::BigEvent;

BigEvent& bigEvent() {
    static BigEvent e("kestrova-bench-table-reports", false);
    return e;
}

reports::ReportSources sources(BigEvent& e) {
    return reports::ReportSources{e.world->ctx(), e.world->store(), e.world->standings(), e.world->names(),
                                  e.slot};
}

const reports::Destination kFormats[] = {reports::Destination::Notepad, reports::Destination::WebTable,
                                         reports::Destination::CsvFile, reports::Destination::Pdf};
const char* const kFormatNames[] = {"txt", "htm", "csv", "pdf"};

void BM_GetTotals(benchmark::State& state) {
    auto& e = bigEvent();
    standings::Totals totals(e.world->store(), e.slot, e.world->standings(), &e.world->names());
    for (auto _ : state) {
        totals.computeTotals({.fromRound = 1, .toRound = 15, .excludeAdjustments = false, .setImps = true});
        benchmark::DoNotOptimize(totals.standings().CompRanked[1]);
    }
}
BENCHMARK(BM_GetTotals)->Unit(benchmark::kMillisecond);

void reportBench(benchmark::State& state, reports::ReportKind kind, int round) {
    auto& e = bigEvent();
    reports::ReportRequest req;
    req.kind = kind;
    req.destination = kFormats[state.range(0)];
    req.round = round;
    req.writeFile = false;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto out = reports::produceReport(sources(e), req);
        if (!out.ok) state.SkipWithError(out.message.c_str());
        bytes = out.bytes.size();
    }
    state.SetLabel(kFormatNames[state.range(0)]);
    state.counters["kB"] = static_cast<double>(bytes) / 1024.0;
}

void BM_Travellers(benchmark::State& state) { reportBench(state, reports::ReportKind::Travellers, 0); }
BENCHMARK(BM_Travellers)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_CheckSlipsOneRound(benchmark::State& state) {
    reportBench(state, reports::ReportKind::CheckSlips, 15);
}
BENCHMARK(BM_CheckSlipsOneRound)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_HistoryChartPng(benchmark::State& state) {
    auto& e = bigEvent();
    reports::ReportRequest req;
    req.kind = reports::ReportKind::History;
    for (auto _ : state) {
        const auto chart = reports::historyChart(sources(e), req);
        if (!chart.ok) state.SkipWithError(chart.message.c_str());
        benchmark::DoNotOptimize(chart.png.data());
    }
}
BENCHMARK(BM_HistoryChartPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
