// Polling the scoring units' database on the largest event the movement allows: 500 teams in five
// sections, 15 rounds of 3 boards, every board scored.
// Run: make bench && build-bench/bench/bench_units
//   BM_PollThousandRows  one poll that takes 1,000 new result rows: read, check, store, compute the
//                        matches, save the sections, record the ledger and mark the rows
//   BM_EmptyPoll         one poll with nothing new on a database holding 50,000 processed rows
//   BM_GetTotals         full computeTotals on the same event, the yardstick of the first
//   BM_FirstPollCommand  the first `kestrova-cli units poll` of the session when the units hold
//                        15,000 player-number rows, timed as the whole command a user runs, beside
//                        `cp` of the same unit database in the same run; "ratio" is poll / copy,
//                        "ratio_start" poll / (the program's start, `kestrova-cli --version`, + copy);
//                        "mark_ms" is SQLite's own shell doing nothing but mark the rows the poll
//                        reads (one UPDATE), "ratio_mark" that / copy: a floor under any poll
// As at the club, the units' control program keeps the database open all the while (here a connection
// held by the benchmark); the program opens it for each operation beside it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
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
        auto r = app::runAsking(event.prompter, [&](const app::Answers& a) {
            return units::createUnitDatabase(w.ctx(), w.openEvent(), units::UnitRequest{}, a);
        });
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
        totals.computeTotals({.fromRound = 1, .toRound = 15, .excludeAdjustments = false, .setImps = true});
        benchmark::DoNotOptimize(totals.standings().CompRanked[1]);
    }
}
BENCHMARK(BM_GetTotals)->Unit(benchmark::kMillisecond);

extern "C" char** environ;

/// Runs a command to its end; its wall time in seconds, or a negative number when it failed.
double timedCommand(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

/// The data folder of the same event as the command line finds it, the unit database of its session
/// holding 15,000 player-number rows not yet read: the seats of the first round and then, as when
/// numbers are entered every round, new rows for the rounds after it. Kept aside whole, so that every
/// run is the session's first poll.
struct FirstPoll {
    // Four sections: the command line opens events of up to 500 tables.
    bench::BigEvent event{"kestrova-bench-units-cli", true, 4};
    fs::path home = event.folder, kept = event.folder.parent_path() / "kestrova-bench-units-cli-kept";
    fs::path database, copy;
    FirstPoll() {
        setenv("KESTROVA_COMMON_DATA", (home / "common").c_str(), 1);
        auto& w = *event.world;
        std::vector<int> slots{event.slot};
        for (int k = 1; k <= w.store().slot(event.slot).event.NumComponents; ++k)
            slots.push_back(w.store().slot(event.slot).event.Components[k]);
        w.store().saveSlots(slots);
        w.openEvent().open(event.slot);
        auto r = app::runAsking(event.prompter, [&](const app::Answers& a) {
            return units::createUnitDatabase(w.ctx(), w.openEvent(), units::UnitRequest{}, a);
        });
        if (!r.message.empty()) throw std::runtime_error(r.message);
        database = r.path;
        copy = database.parent_path() / "copy.sqlite";
        // The program has run in this data folder before (its settings and version file are there):
        // what is timed is a session's first poll, not the first start of the program.
        if (timedCommand(
                {KESTROVA_CLI_EXE, "--home", home.string(), "units", "poll", std::to_string(event.slot)}) < 0)
            throw std::runtime_error("the first start failed");
        auto c = units::unitDatabase(database)->open();
        auto comps = w.openEvent().sessionComponents();
        c->transaction([&] {
            long long rows = c->count("PlayerNumbers");
            const char* seats = "NSEW";
            for (int round = 1; rows < 15000; ++round)
                for (size_t k = 0; k < comps.size() && rows < 15000; ++k) {
                    const auto& ev = w.store().slot(comps[k]).event;
                    for (int t = 1; t <= ev.NumTables && rows < 15000; ++t)
                        for (int d = 0; d < 4; ++d) {
                            // Each team's four players keep their numbers all evening.
                            const int team = ev.TableAssign(t, round, d < 2 ? 1 : 2);
                            const std::string number = std::to_string(200000 + team * 10 + d);
                            units::Row values{{"Number", units::Value{number}},
                                              {"TimeLog", units::Value{std::string("2024-06-01 19:00:00")}},
                                              {"Processed", units::Value{0LL}},
                                              {"Round", units::Value{static_cast<long long>(round)}}};
                            const units::Value section{static_cast<long long>(k + 1)},
                                table{static_cast<long long>(t)}, dir{std::string(1, seats[d])};
                            if (round == 1) {
                                c->update("PlayerNumbers", values,
                                          {{"Section", "=", section},
                                           {"Table", "=", table},
                                           {"Direction", "=", dir}});
                            } else {
                                values.set("Section", section);
                                values.set("Table", table);
                                values.set("Direction", dir);
                                c->insert("PlayerNumbers", values);
                                ++rows;
                            }
                        }
                }
        });
        c.reset();
        fs::remove_all(kept);
        fs::copy(home, kept, fs::copy_options::recursive);
    }
    /// Puts the data folder back as it was before the first poll.
    void restore() {
        fs::remove_all(home);
        fs::copy(kept, home, fs::copy_options::recursive);
    }
};

void BM_FirstPollCommand(benchmark::State& state) {
    static FirstPoll f;
    const std::string slot = std::to_string(f.event.slot);
    double poll = 0, copy = 0, start = 0, mark = 0;
    for (auto _ : state) {
        f.restore();
        const double m =
            timedCommand({"sqlite3", f.database.string(),
                          "UPDATE PlayerNumbers SET Processed = 1 WHERE rowid IN (SELECT rowid FROM "
                          "PlayerNumbers WHERE Processed = 0 ORDER BY rowid LIMIT 3999)"});
        f.restore();
        const double c = timedCommand({"cp", f.database.string(), f.copy.string()});
        const double s = timedCommand({KESTROVA_CLI_EXE, "--version"});
        const double p = timedCommand({KESTROVA_CLI_EXE, "--home", f.home.string(), "units", "poll", slot});
        if (c < 0 || s < 0 || p < 0 || m < 0) {
            state.SkipWithError("a command failed");
            break;
        }
        copy += c;
        start += s;
        poll += p;
        mark += m;
        state.SetIterationTime(p);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["poll_ms"] = poll / n * 1000;
    state.counters["copy_ms"] = copy / n * 1000;
    state.counters["start_ms"] = start / n * 1000;
    state.counters["ratio"] = copy > 0 ? poll / copy : 0;
    state.counters["ratio_start"] = copy + start > 0 ? poll / (copy + start) : 0;
    state.counters["mark_ms"] = mark / n * 1000;
    state.counters["ratio_mark"] = copy > 0 ? mark / copy : 0;
    state.counters["rows"] = static_cast<double>(
        units::unitDatabase(f.kept / fs::relative(f.database, f.home))->open(true)->count("PlayerNumbers"));
}
BENCHMARK(BM_FirstPollCommand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
