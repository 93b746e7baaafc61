// Conversions per second of the scoring engine: impsToVPs on the WBF continuous scale for random
// margins and board counts (each conversion builds its table), the WBF discrete and EBU scales for
// comparison, and calculateScore over every contract, result, declarer and vulnerability.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "scoring/Scores.h"
#include "scoring/VPScales.h"

using namespace kestrova::scoring;

namespace {

struct Match {
    double margin;
    int boards;
};

// Builds 4096 matches once, from a fixed seed, so every run converts the same list: margins drawn
// from a normal spread of deviation 30 and rounded to whole IMPs, and board counts from 4 to 64
// inclusive.
const std::vector<Match>& randomMatches() {
    static const std::vector<Match> matches = [] {
        std::mt19937 rng(20130101);
        std::uniform_int_distribution<int> boards(4, 64);
        std::normal_distribution<double> margin(0, 30);
        std::vector<Match> m(4096);
        for (auto& x : m) x = {std::round(margin(rng)), boards(rng)};
        return m;
    }();
    return matches;
}

void convert(benchmark::State& state, int scale) {
    const auto& matches = randomMatches();
    size_t i = 0;
    for (auto _ : state) {
        // The mask works as a modulo only because the list holds a power of two (4096): i = 4097
        // gives index 1. With any other size the index would skip entries instead of wrapping.
        const Match& m = matches[i++ & (matches.size() - 1)];
        benchmark::DoNotOptimize(impsToVPs(m.margin, m.boards, false, MethodImps, scale));
    }
    // One conversion per iteration, so the reported rate is conversions per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_ImpsToVPs_WBFContinuous(benchmark::State& state) { convert(state, ScaleWBFC); }
void BM_ImpsToVPs_WBFDiscrete(benchmark::State& state) { convert(state, ScaleWBFD); }
void BM_ImpsToVPs_EBU(benchmark::State& state) { convert(state, ScaleEBU); }

struct Contract {
    int board;
    std::string contract, declarer, result;
};

// Each level has 14 results, from -(6 + level) up to 7 - level: at 4, that is -10 to +3. That
// gives 4 × 7 × 5 × 3 × 14 × 2 = 11,760 entries. A result of 0 becomes "=", a positive one "+n",
// and to_string already puts the minus on a negative one.
const std::vector<Contract>& allContracts() {
    static const std::vector<Contract> all = [] {
        std::vector<Contract> v;
        const char* strains[] = {"C", "D", "H", "S", "NT"};
        const char* dbl[] = {"", " x", " xx"};
        for (int board = 1; board <= 4; ++board)  // the four vulnerabilities
            for (int level = 1; level <= 7; ++level)
                for (const char* s : strains)
                    for (const char* d : dbl)
                        for (int tricks = -6 - level; level + tricks <= 7; ++tricks)
                            for (const char* who : {"N", "E"})
                                v.push_back({board, std::to_string(level) + " " + s + d, who,
                                             tricks == 0  ? "="
                                             : tricks > 0 ? "+" + std::to_string(tricks)
                                                          : std::to_string(tricks)});
        return v;
    }();
    return all;
}

void BM_CalculateScore_AllContracts(benchmark::State& state) {
    const auto& all = allContracts();
    for (auto _ : state)
        for (const Contract& c : all)
            benchmark::DoNotOptimize(calculateScore(c.board, c.contract, c.declarer, c.result).score);
    // Counts every contract scored, not the passes over the list, so the rate compares with the
    // per-conversion rates above.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
    state.counters["contracts"] = static_cast<double>(all.size());
}

}  // namespace

BENCHMARK(BM_ImpsToVPs_WBFContinuous);
BENCHMARK(BM_ImpsToVPs_WBFDiscrete);
BENCHMARK(BM_ImpsToVPs_EBU);
BENCHMARK(BM_CalculateScore_AllContracts);
BENCHMARK_MAIN();
