// Polling the scoring units' database on the largest event the movement allows: 500 teams in five
// sections, 15 rounds of 3 boards, every board scored.
// Run: make bench && build-bench/bench/bench_units
//   BM_PollThousandRows  one poll that takes 1,000 new result rows: read, check, store, compute the
//                        matches, save the sections, record the ledger and mark the rows
//   BM_EmptyPoll         one poll with nothing new on a database holding 50,000 processed rows
//   BM_GetTotals         full GetTotals on the same event, the yardstick of the first
// As at the club, the units' control program keeps the database open all the while (here a connection
// held by the benchmark); the program opens it for each operation beside it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BigEvent.h"
#include "standings/Totals.h"
#include "units/ResultPoller.h"
#include "units/UnitSetup.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

struct UnitsBench {
    bench::BigEvent event{"kestrova-bench-units", false};
    fs::path database;
    std::unique_ptr<units::UnitConnection> controlProgram;
    UnitsBench() {
        auto& w = *event.world;
        w.openEvent().open(event.slot);
        auto r = units::createUnitDatabase(w.ctx(), w.openEvent(), units::UnitRequest{});
        if (!r.message.empty()) throw std::runtime_error(r.message);
        database = r.path;
        controlProgram = units::unitDatabase(database)->open(true);
        controlProgram->count("Tables");
    }

    /// Rows of round `round` at every table of every line, three boards each, as the units send them,
    /// until `count` rows are written; `processed` marks them as read already.
    void send(int round, int count, bool processed) {
        auto& w = *event.world;
        auto comps = w.openEvent().sessionComponents();
        auto c = units::unitDatabase(database)->open();
        static const char* contracts[] = {"4 S", "3 NT", "2 H", "5 D", "1 C"};
        int n = 0;
        c->transaction([&] {
            for (size_t k = 0; k < comps.size() && n < count; ++k) {
                const auto& ev = w.store().slot(comps[k]).event;
                for (int t = 1; t <= 50 && n < count; ++t)
                    for (int b = 0; b < 3 && n < count; ++b, ++n) {
                        int first = ev.TableAssign(t, round, 3);
                        c->insert(
                            "ReceivedData",
                            units::Row{
                                {"Section", units::Value{static_cast<long long>(k + 1)}},
                                {"Table", units::Value{static_cast<long long>(t)}},
                                {"Round", units::Value{static_cast<long long>(round)}},
                                {"Board", units::Value{static_cast<long long>(first + b)}},
                                {"PairNS", units::Value{static_cast<long long>(ev.TableAssign(t, round, 1))}},
                                {"PairEW", units::Value{static_cast<long long>(ev.TableAssign(t, round, 2))}},
                                {"NS/EW", units::Value{std::string(n % 2 ? "N" : "E")}},
                                {"Contract", units::Value{std::string(contracts[n % 5])}},
                                {"Result", units::Value{std::string(n % 3 ? "=" : "-1")}},
                                {"LeadCard", units::Value{std::string("H5")}},
                                {"Remarks", units::Value{std::string()}},
                                {"TimeLog", units::Value{std::string("2024-06-01 20:00:00")}},
                                {"Processed", units::Value{processed ? 1LL : 0LL}},
                                {"Erased", units::Value{0LL}}});
                    }
            }
        });
    }
};

UnitsBench& unitsBench() {
    static UnitsBench b;
    return b;
}

void BM_PollThousandRows(benchmark::State& state) {
    auto& b = unitsBench();
    auto& w = *b.event.world;
    units::ResultPoller poller(w.ctx(), w.openEvent(), w.standings(), b.database);
    int round = 1;
    size_t stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.send(round, 1000, false);
        round = round % 15 + 1;
        state.ResumeTiming();
        auto r = poller.poll();
        stored = r.stored.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["stored"] = static_cast<double>(stored);
}
BENCHMARK(BM_PollThousandRows)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EmptyPoll(benchmark::State& state) {
    auto& b = unitsBench();
    auto& w = *b.event.world;
    auto c = units::unitDatabase(b.database)->open();
    long long have = c->count("ReceivedData");
    c.reset();
    for (int round = 1; have < 50000; round = round % 15 + 1, have += 1500) b.send(round, 1500, true);
    units::ResultPoller poller(w.ctx(), w.openEvent(), w.standings(), b.database);
    poller.poll();  // anything left unprocessed by the benchmark before
    for (auto _ : state) {
        auto r = poller.poll();
        if (r.read != 0) state.SkipWithError("rows left to read");
        benchmark::DoNotOptimize(r);
    }
    state.counters["rows"] =
        static_cast<double>(units::unitDatabase(b.database)->open(true)->count("ReceivedData"));
}
BENCHMARK(BM_EmptyPoll)->Unit(benchmark::kMillisecond);

void BM_GetTotals(benchmark::State& state) {
    auto& b = unitsBench();
    auto& w = *b.event.world;
    standings::Totals totals(w.store(), w.openEvent().slot(), w.standings(), &w.names());
    for (auto _ : state) {
        totals.GetTotals(1, 15, false, true);
        benchmark::DoNotOptimize(totals.standings().CompRanked[1]);
    }
}
BENCHMARK(BM_GetTotals)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
