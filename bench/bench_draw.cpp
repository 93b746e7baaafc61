// Timings of the Swiss draw's pairing on late rounds whose history leaves few legal opponents, beside
// the plain depth-first search on the same input (stopped after a minute).
//
//   make bench && build-bench/bench/bench_draw            (all cases, plain search included)
//   build-bench/bench/bench_draw --no-plain               (the matching method only)
//   build-bench/bench/bench_draw --no-event               (without the whole draw of a 500-team event)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "DrawAsking.h"
#include "World.h"
#include "app/QuietPrompter.h"
#include "app/Settings.h"
#include "draw/Pairing.h"
#include "draw/RoundDraw.h"
#include "events/EventDetails.h"
#include "events/EventRounds.h"

using namespace kestrova::draw;

namespace {

struct Case {
    std::string name;
    int teams;
    int rounds;
    PairingGraph graph;  // places in ranked order
    std::string note;
};

// Met pairs among team numbers 0..n-1; the graph is built over a ranking at the end.
struct History {
    int n;
    std::vector<uint8_t> met;
    explicit History(int teams) : n(teams), met(static_cast<size_t>(teams) * teams, 0) {}
    void meet(int a, int b) {
        met[static_cast<size_t>(a) * n + b] = 1;
        met[static_cast<size_t>(b) * n + a] = 1;
    }
    bool hasMet(int a, int b) const { return met[static_cast<size_t>(a) * n + b] != 0; }
    PairingGraph graph(const std::vector<int>& ranking) const {
        const int k = static_cast<int>(ranking.size());
        PairingGraph g(k);
        for (int i = 0; i < k; ++i)
            for (int j = i + 1; j < k; ++j)
                if (hasMet(ranking[i], ranking[j])) g.forbid(i, j);
        return g;
    }
};

// Teams a[0..na) and b[0..nb) (na >= nb): every team of b meets every team of a over na rounds, the
// two teams of a left over in each round meeting each other. Afterwards the two groups can no longer
// be paired among themselves when both are odd.
void crossRounds(History& h, const std::vector<int>& a, const std::vector<int>& b) {
    const int na = static_cast<int>(a.size()), nb = static_cast<int>(b.size());
    for (int k = 0; k < na; ++k) {
        std::vector<uint8_t> busy(na, 0);
        for (int j = 0; j < nb; ++j) {
            int i = (j + k) % na;
            h.meet(a[i], b[j]);
            busy[i] = 1;
        }
        std::vector<int> left;
        for (int i = 0; i < na; ++i)
            if (!busy[i]) left.push_back(a[i]);
        for (size_t i = 0; i + 1 < left.size(); i += 2) h.meet(left[i], left[i + 1]);
    }
}

// A Swiss run of `rounds` rounds among `teams` (numbers), with random match scores, drawn with the
// draw's own pairing (re-matches allowed only when nothing else is possible). Returns the ranking.
std::vector<int> swissRounds(History& h, std::vector<int> teams, int rounds, std::mt19937& rng) {
    const int n = static_cast<int>(teams.size());
    std::vector<double> score(h.n, 0.0);
    std::uniform_real_distribution<double> vp(0.0, 20.0);
    for (int r = 0; r < rounds; ++r) {
        std::stable_sort(teams.begin(), teams.end(), [&](int x, int y) { return score[x] > score[y]; });
        PairingGraph g(n);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (h.hasMet(teams[i], teams[j])) g.forbid(i, j);
        auto pairs = pairTopDown(g);
        if (!pairs) pairs = pairTopDown(PairingGraph(n));
        for (auto& p : *pairs) {
            int x = teams[p.top], y = teams[p.partner];
            h.meet(x, y);
            double s = vp(rng);
            score[x] += s;
            score[y] += 20.0 - s;
        }
    }
    std::stable_sort(teams.begin(), teams.end(), [&](int x, int y) { return score[x] > score[y]; });
    return teams;
}

// Reorders `teams` (best first) until pairing each with the first team below it that it has not met
// pairs them all: a top half that pairs among itself without any going back, so that the plain
// search meets the stranded foot only after settling the whole top.
void topPairsAmongItself(const History& h, std::vector<int>& teams, std::mt19937& rng) {
    for (int attempt = 0; attempt < 100000; ++attempt) {
        std::vector<uint8_t> used(teams.size(), 0);
        bool ok = true;
        for (size_t i = 0; i < teams.size() && ok; ++i) {
            if (used[i]) continue;
            ok = false;
            for (size_t j = i + 1; j < teams.size(); ++j)
                if (!used[j] && !h.hasMet(teams[i], teams[j])) {
                    used[i] = used[j] = 1;
                    ok = true;
                    break;
                }
        }
        if (ok) return;
        std::shuffle(teams.begin(), teams.end(), rng);
    }
}

std::vector<int> range(int from, int count) {
    std::vector<int> v(count);
    std::iota(v.begin(), v.end(), from);
    return v;
}

std::vector<Case> buildCases() {
    std::vector<Case> cases;
    std::mt19937 rng(42);

    {  // 20 teams after 11 rounds: 11 and 9 teams that have met all of the other group.
        History h(20);
        crossRounds(h, range(0, 11), range(11, 9));
        auto ranking = range(0, 20);
        std::shuffle(ranking.begin(), ranking.end(), rng);
        cases.push_back({"no-draw/20 teams/11 rounds", 20, 11, h.graph(ranking), "no draw without a repeat"});
    }
    {  // 26 teams after 13 rounds: two groups of 13 that have met all of the other group.
        History h(26);
        crossRounds(h, range(0, 13), range(13, 13));
        auto ranking = range(0, 26);
        std::shuffle(ranking.begin(), ranking.end(), rng);
        cases.push_back({"no-draw/26 teams/13 rounds", 26, 13, h.graph(ranking), "no draw without a repeat"});
    }
    {  // 16 teams after 14 rounds of a complete round robin: exactly one draw is left.
        History h(16);
        for (int r = 0; r < 14; ++r) {
            h.meet(15, r);
            for (int i = 1; i < 8; ++i) h.meet((r + i) % 15, (r + 15 - i) % 15);
        }
        auto ranking = range(0, 16);
        std::shuffle(ranking.begin(), ranking.end(), rng);
        cases.push_back({"one-draw/16 teams/14 rounds", 16, 14, h.graph(ranking), "exactly one draw"});
    }
    // Mid-size fields whose foot cannot be paired among itself: the draw exists only by reaching
    // across from the upper half, which the plain search finds only after undoing the whole top.
    {
        History h(40);
        auto top = swissRounds(h, range(0, 20), 11, rng);
        topPairsAmongItself(h, top, rng);
        crossRounds(h, range(20, 11), range(31, 9));
        auto foot = range(20, 20);
        std::shuffle(foot.begin(), foot.end(), rng);
        top.insert(top.end(), foot.begin(), foot.end());
        cases.push_back({"stranded-foot/40 teams/11 rounds", 40, 11, h.graph(top),
                         "draws exist; the foot's 20 teams have no draw among themselves"});
    }
    {
        History h(60);
        auto top = swissRounds(h, range(0, 34), 13, rng);
        topPairsAmongItself(h, top, rng);
        crossRounds(h, range(34, 13), range(47, 13));
        auto foot = range(34, 26);
        std::shuffle(foot.begin(), foot.end(), rng);
        top.insert(top.end(), foot.begin(), foot.end());
        cases.push_back({"stranded-foot/60 teams/13 rounds", 60, 13, h.graph(top),
                         "draws exist; the foot's 26 teams have no draw among themselves"});
    }
    {  // 60 teams, 14 rounds of the draw itself.
        History h(60);
        auto ranking = swissRounds(h, range(0, 60), 14, rng);
        cases.push_back({"swiss/60 teams/14 rounds", 60, 14, h.graph(ranking), "ordinary late round"});
    }
    {  // 500 teams whose foot of 26 cannot be paired among itself.
        History h(500);
        auto top = swissRounds(h, range(0, 474), 13, rng);
        topPairsAmongItself(h, top, rng);
        crossRounds(h, range(474, 13), range(487, 13));
        auto foot = range(474, 26);
        std::shuffle(foot.begin(), foot.end(), rng);
        top.insert(top.end(), foot.begin(), foot.end());
        cases.push_back({"stranded-foot/500 teams/13 rounds", 500, 13, h.graph(top),
                         "draws exist; the foot's 26 teams have no draw among themselves"});
    }
    {  // 500 teams whose foot is two groups of 13 that have met all of the other group and, made up
       // for the test (no 15 rounds can do it), every team above them: no draw without a repeat, the
       // fewest being one, and a dense history for the matching to work through.
        History h(500);
        auto top = swissRounds(h, range(0, 474), 13, rng);
        crossRounds(h, range(474, 13), range(487, 13));
        for (int a = 0; a < 474; ++a)
            for (int b = 474; b < 500; ++b) h.meet(a, b);
        auto foot = range(474, 26);
        std::shuffle(foot.begin(), foot.end(), rng);
        top.insert(top.end(), foot.begin(), foot.end());
        cases.push_back({"no-draw/500 teams/13 rounds", 500, 13, h.graph(top),
                         "no draw without a repeat: the foot's two groups of 13"});
        // The same field less its top team: 499 teams, a triple at the foot.
        top.erase(top.begin());
        cases.push_back({"no-draw/499 teams/13 rounds", 499, 13, h.graph(top),
                         "odd field: a triple and no draw without a repeat"});
    }
    // Odd fields whose foot of 27 has met every team above it (made up: no 15 rounds can do it), the
    // foot having played a few rounds among itself: the triple must come from the foot, which the
    // look-ahead of the next round has to find below every pair of the top.
    for (int teams : {99, 199, 499}) {
        const int foot = 27;
        History h(teams);
        auto top = swissRounds(h, range(0, teams - foot), 13, rng);
        auto low = range(teams - foot, foot);
        for (int r = 0; r < 6; ++r) {  // random rounds among the foot, one team out each time
            std::shuffle(low.begin(), low.end(), rng);
            for (int i = 0; i + 1 < foot; i += 2) h.meet(low[i], low[i + 1]);
        }
        for (int a = 0; a < teams - foot; ++a)
            for (int b = teams - foot; b < teams; ++b) h.meet(a, b);
        top.insert(top.end(), low.begin(), low.end());
        cases.push_back({"odd-foot/" + std::to_string(teams) + " teams/27 met all above", teams, 13,
                         h.graph(top), "odd field: the triple must come from the foot"});
    }
    {  // The same, but the foot of 27 has met itself so often that no triple is left among it.
        History h(499);
        auto top = swissRounds(h, range(0, 472), 13, rng);
        for (int a = 472; a < 499; ++a)
            for (int b = 0; b < 499; ++b)
                if (a != b && (b < 472 || (a + b) % 2 == 0)) h.meet(a, b);
        auto foot = range(472, 27);
        top.insert(top.end(), foot.begin(), foot.end());
        cases.push_back({"odd-foot/499 teams/no triple left", 499, 13, h.graph(top),
                         "odd field: no triple in the foot, no draw"});
    }
    {  // An ordinary late round of an odd field of 499.
        History h(499);
        auto ranking = swissRounds(h, range(0, 498), 14, rng);
        ranking.insert(ranking.begin() + 250, 498);  // a team that joined late, in mid-field
        cases.push_back({"swiss/499 teams/14 rounds", 499, 14, h.graph(ranking), "odd field, late round"});
    }
    {  // The last round of a 500-team event (14 rounds played), drawn as one field.
        History h(500);
        auto ranking = swissRounds(h, range(0, 500), 14, rng);
        cases.push_back({"swiss/500 teams/14 rounds", 500, 14, h.graph(ranking), "last round, one field"});
    }
    return cases;
}

std::vector<Case>& cases() {
    static std::vector<Case> c = buildCases();
    return c;
}

// ---- The whole draw of a round over a real event -------------------------------------------------

/// Answers Yes to every question and takes the first button of a two-button box.
class YesPrompter : public kestrova::app::QuietPrompter {
  public:
    kestrova::app::Answer ask(const std::string&, kestrova::app::Buttons, kestrova::app::Answer,
                              kestrova::app::Icon) override {
        return kestrova::app::Answer::Yes;
    }
    kestrova::app::BoxChoice messBox(const std::string&, const std::string&, const std::string&) override {
        return kestrova::app::BoxChoice::First;
    }
};

// 500 teams in three sections (84, 83 and 83 tables a line), 15 rounds of 3 boards; rounds 1 to 14 drawn by
// the draw (within sections, as the screen offers) and scored at random straight into the cells.
struct EventCase {
    std::filesystem::path dir;
    YesPrompter prompter;
    std::unique_ptr<kestrova::World> world;
    int slot = 0;

    EventCase() {
        namespace ev = kestrova::events;
        dir = std::filesystem::temp_directory_path() /
              ("kestrova-bench-draw-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        setenv("KESTROVA_COMMON_DATA", (dir / "common").c_str(), 1);
        world = std::make_unique<kestrova::World>(std::make_unique<kestrova::app::MemorySettingsStore>(),
                                                  dir / "data");
        ev::NewEventSetup setup;
        setup.date = "01/06/2024";
        setup.club = "Bench";
        setup.country = "England";
        setup.sessionRounds = {15};
        setup.sections = {{"A", "B", "84"}, {"C", "D", "83"}, {"E", "F", "83"}};
        setup.boardsPerRound = 3;
        setup.shortSet = 1;
        setup.t3LowBoard = 0;
        auto o = ev::createNewEvent(world->ctx(), world->openEvent(), world->eventCodes(), setup);
        if (!o.ok) throw std::runtime_error(o.message);
        slot = o.slot;
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> score(-20, 20);
        for (int r = 1; r <= 14; ++r) {
            if (!draw(r)) throw std::runtime_error("round " + std::to_string(r) + " not drawn");
            for (int s : kestrova::events::componentsOfRound(world->store(), slot, r)) {
                auto& rec = world->store().slot(s);
                for (int t = 1; t <= rec.event.NumTables; ++t) {
                    int first = rec.event.TableAssign(t, r, 3);
                    if (first <= 0) continue;
                    for (int b = first; b < first + 3; ++b)
                        if (rec.boards.at(b, t).NSTeam > 0)
                            rec.contracts.at(b, t).NSScore = static_cast<int16_t>(10 * score(rng));
                }
            }
        }
    }
    ~EventCase() {
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    bool draw(int round) {
        auto details = kestrova::draw::assignDetails(world->openEvent(), {});
        kestrova::draw::DrawChoices ch;
        ch.withinSection = details.withinSection;
        return kestrova::draw::drawRoundAsking(prompter, world->openEvent(), world->standings(),
                                               world->names(), round, ch)
            .ok;
    }
};

double cpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void runPlainSearches() {
    std::printf(
        "\nPlain depth-first search on the same inputs (stopped after a minute of processor time):\n");
    for (auto& c : cases()) {
        const double start = cpuMs();
        auto r = pairByPlainSearch(c.graph, 0, [&] { return cpuMs() - start > 60000.0; });
        const double ms = cpuMs() - start;
        if (r.finished)
            std::printf("  %-36s %12.3f ms  %s, %lld steps\n", c.name.c_str(), ms,
                        r.pairs ? "draw found" : "no draw", r.steps);
        else
            std::printf("  %-36s did not finish in a minute (%lld steps)\n", c.name.c_str(), r.steps);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool plain = true;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-plain") == 0)
            plain = false;
        else
            args.push_back(argv[i]);
    }
    for (auto& c : cases()) {
        // The draw with the fewest repeats, offered when no draw avoids every repeat.
        if (c.graph.size() % 2 != 0) {
            auto t = tripleFewestRepeats(c.graph, std::vector<uint8_t>(c.graph.size(), 1));
            std::printf("%-36s fewest repeats %d (triple and pairs)\n", c.name.c_str(), t ? t->repeats : -1);
            benchmark::RegisterBenchmark(("tripleFewestRepeats/" + c.name).c_str(), [&c](benchmark::State&
                                                                                             st) {
                std::vector<uint8_t> eligible(c.graph.size(), 1);
                for (auto _ : st) benchmark::DoNotOptimize(tripleFewestRepeats(c.graph, eligible));
            })->Unit(benchmark::kMillisecond);
            // The look-ahead every draw makes of the round after it (and the assignments screen too).
            std::vector<uint8_t> eligible(c.graph.size(), 1);
            const auto t0 = std::chrono::steady_clock::now();
            const bool can = canPairAll(c.graph, eligible);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            std::printf("%-36s look-ahead %s in %.2f ms (wanted under 100 ms: %s)\n", c.name.c_str(),
                        can ? "finds a draw" : "finds no draw", ms, ms < 100.0 ? "yes" : "NO");
            benchmark::RegisterBenchmark(("nextRoundCheck/" + c.name).c_str(), [&c](benchmark::State& st) {
                std::vector<uint8_t> eligible(c.graph.size(), 1);
                for (auto _ : st) benchmark::DoNotOptimize(canPairAll(c.graph, eligible));
            })->Unit(benchmark::kMillisecond);
            continue;
        }
        if (!pairTopDown(c.graph)) {
            auto f = pairFewestRepeats(c.graph);
            std::printf("%-36s fewest repeats %d\n", c.name.c_str(), f ? f->repeats : -1);
            benchmark::RegisterBenchmark(("pairFewestRepeats/" + c.name).c_str(), [&c](benchmark::State& st) {
                for (auto _ : st) benchmark::DoNotOptimize(pairFewestRepeats(c.graph));
            })->Unit(benchmark::kMillisecond);
        }
        auto result = pairTopDown(c.graph);
        std::printf("%-36s %s (%s)\n", c.name.c_str(), result ? "draw found" : "no draw", c.note.c_str());
        benchmark::RegisterBenchmark(("pairTopDown/" + c.name).c_str(), [&c](benchmark::State& st) {
            for (auto _ : st) benchmark::DoNotOptimize(pairTopDown(c.graph));
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("pairByMatching/" + c.name).c_str(), [&c](benchmark::State& st) {
            for (auto _ : st) benchmark::DoNotOptimize(pairByMatching(c.graph));
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("nextRoundCheck/" + c.name).c_str(), [&c](benchmark::State& st) {
            std::vector<uint8_t> eligible(c.graph.size(), 1);
            for (auto _ : st) benchmark::DoNotOptimize(canPairAll(c.graph, eligible));
        })->Unit(benchmark::kMillisecond);
    }
    std::unique_ptr<EventCase> event;
    bool withEvent = true;
    for (auto* a : args)
        if (std::strcmp(a, "--no-event") == 0) withEvent = false;
    args.erase(
        std::remove_if(args.begin(), args.end(), [](char* a) { return std::strcmp(a, "--no-event") == 0; }),
        args.end());
    if (withEvent) {
        event = std::make_unique<EventCase>();
        benchmark::RegisterBenchmark(
            "DrawRound/500 teams, 3 sections/round 15 (totals, pairing, writing, saving)",
            [&event](benchmark::State& st) {
                for (auto _ : st)
                    if (!event->draw(15)) st.SkipWithError("not drawn");
            })
            ->Unit(benchmark::kMillisecond);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (plain) runPlainSearches();
    return 0;
}
