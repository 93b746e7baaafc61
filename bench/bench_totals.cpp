// Totals and score entry on the largest event the movement allows: 500 teams in five sections,
// 15 rounds of 3 boards, every board of every table scored.
// Run: make bench && build-bench/bench/bench_totals
//   BM_GetTotals        full GetTotals with every board's IMPs recomputed
//   BM_ScoreEntry       one entry typed on the score screen: store, recompute and redraw the table
//   BM_ScoreEntrySaved  the same with the component and its partner written to the event files
// The counter maxRSS_MB is the process's peak resident memory after the benchmark.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "World.h"
#include "app/Settings.h"
#include "entry/BoardEditor.h"
#include "entry/TableView.h"
#include "events/EventDetails.h"
#include "standings/Totals.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

class QuietPrompter : public app::Prompter {
  public:
    void message(const std::string&, app::Icon) override {}
    app::Answer ask(const std::string&, app::Buttons, app::Answer d, app::Icon) override { return d; }
    int messBox(const std::string&, const std::string&, const std::string&) override { return 7; }
    std::optional<std::string> chooseFile(const std::string&, const std::string&, const std::string&,
                                          bool) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

double maxRssMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

struct BigEvent {
    QuietPrompter prompter;
    fs::path folder;
    std::unique_ptr<World> world;
    int slot = 0;

    BigEvent() {
        folder = fs::temp_directory_path() / "kestrova-bench-totals";
        fs::remove_all(folder);
        fs::create_directories(folder);
        world = std::make_unique<World>(std::make_unique<app::MemorySettingsStore>(), prompter, folder);
        events::NewEventSetup setup;
        setup.name = "Bench Swiss";
        setup.date = "01/06/2024";
        setup.sessionRounds = {15};
        setup.sections = {
            {"A", "B", "50"}, {"C", "D", "50"}, {"E", "F", "50"}, {"G", "H", "50"}, {"I", "J", "50"}};
        setup.boardsPerRound = 3;
        setup.shortSet = 1;
        setup.vpScale = 0;
        auto o = events::createNewEvent(world->ctx(), world->openEvent(), world->eventCodes(), setup,
                                        [](const std::string&) { return true; });
        if (!o.ok) throw std::runtime_error("cannot build the event: " + o.message);
        slot = o.slot;
        fill();
    }

    /// Every section's 100 teams meet by the circle method, one round after another; every board is
    /// scored at both tables of every match.
    void fill() {
        auto& store = world->store();
        auto& ev = store.slot(slot).event;
        static const int scores[] = {420, -420, 450, -50,  100,  -100, 110, -110,
                                     140, 0,    620, -620, 1430, -200, 500};
        unsigned seed = 12345;
        for (int k = 1; k + 1 <= ev.NumComponents; k += 2) {
            auto& l1 = store.slot(ev.Components[k]);
            auto& l2 = store.slot(ev.Components[k + 1]);
            int base = ((k - 1) / 2) * 100;
            for (int r = 1; r <= 15; ++r) {
                int first = (r - 1) * 3 + 1;
                for (int t = 1; t <= 50; ++t) {
                    int a, b;
                    if (t == 50) {
                        a = 99;
                        b = r % 99;
                    } else {
                        a = (r + t) % 99;
                        b = (r - t + 99) % 99;
                    }
                    a += base + 1;
                    b += base + 1;
                    for (int line = 1; line <= 2; ++line) {
                        auto& c = line == 1 ? l1 : l2;
                        int ns = line == 1 ? a : b, ew = line == 1 ? b : a;
                        c.event.TableAssign(t, r, 1) = static_cast<int16_t>(ns);
                        c.event.TableAssign(t, r, 2) = static_cast<int16_t>(ew);
                        c.event.TableAssign(t, r, 3) = static_cast<int16_t>(first);
                        for (int j = first; j < first + 3; ++j) {
                            c.boards.at(j, t).NSTeam = static_cast<int16_t>(ns);
                            c.boards.at(j, t).EWTeam = static_cast<int16_t>(ew);
                            seed = seed * 1103515245u + 12345u;
                            c.contracts.at(j, t).NSScore = static_cast<int16_t>(scores[(seed >> 16) % 15]);
                        }
                    }
                }
                l1.event.CurrentRound = l2.event.CurrentRound = static_cast<uint8_t>(r);
            }
        }
        ev.CurrentRound = 15;
    }
};

BigEvent& bigEvent() {
    static BigEvent e;
    return e;
}

void BM_GetTotals(benchmark::State& state) {
    auto& e = bigEvent();
    standings::Totals totals(e.world->store(), e.world->openEvent().slot(), e.world->standings(),
                             &e.world->names());
    for (auto _ : state) {
        totals.GetTotals(1, 15, false, true);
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
        auto r = editor.enter(i++ % 2 ? "420" : "450");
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
