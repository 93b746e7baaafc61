// Reading a deal file: a 200-board PBN file with an optimum result table on every board, as a
// dealing program writes it (random deals, the full tag set, 20 result lines a board), read from
// memory and from the disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>

#include "deals/Deals.h"

using namespace kestrova::deals;

namespace {

// Builds the 200-board text once, on the first call, and gives every caller the same string; the
// fixed seed makes every run read the same deals.
const std::string& bigPbn() {
    static const std::string text = [] {
        std::mt19937 rng(20261213);
        std::array<int, 52> deck;
        std::iota(deck.begin(), deck.end(), 0);
        const std::string ranks = "AKQJT98765432";
        const char* hands = "NESW";
        std::string out = "% PBN 2.1\n% EXPORT\n";
        for (int b = 1; b <= 200; ++b) {
            std::shuffle(deck.begin(), deck.end(), rng);
            std::array<std::array<std::string, 4>, 4> h;
            std::array<int, 52> owner{};
            // After the shuffle, deck position i goes to hand i / 13 (positions 0 to 12 to hand 0,
            // 13 to 25 to hand 1), and owner records that hand for each card number.
            for (int i = 0; i < 52; ++i) owner[static_cast<size_t>(deck[static_cast<size_t>(i)])] = i / 13;
            // Card c falls in suit c / 13 with rank letter c % 13, so card 14 is suit 1, 'K';
            // since cards are visited in order, every suit string comes out highest rank first.
            for (int c = 0; c < 52; ++c)
                h[static_cast<size_t>(owner[static_cast<size_t>(c)])][static_cast<size_t>(c / 13)] +=
                    ranks[static_cast<size_t>(c % 13)];
            // The dealer turns with the board: board 1 is 'N', board 2 'E', board 5 'N' again.
            out += "[Event \"Club Swiss Teams\"]\n[Site \"\"]\n[Date \"2026.12.13\"]\n[Board \"" +
                   std::to_string(b) +
                   "\"]\n[West \"\"]\n[North \"\"]\n[East \"\"]\n[South \"\"]\n[Dealer \"" +
                   hands[(b - 1) % 4] + "\"]\n[Vulnerable \"None\"]\n[Deal \"N:";
            // Hands follow "N:" in the order N E S W, separated by spaces, their suits by dots.
            for (int p = 0; p < 4; ++p) {
                if (p) out += ' ';
                for (int s = 0; s < 4; ++s)
                    out += (s ? "." : "") + h[static_cast<size_t>(p)][static_cast<size_t>(s)];
            }
            out +=
                "\"]\n[Scoring \"\"]\n[Declarer \"\"]\n[Contract \"\"]\n[Result \"\"]\n[DoubleDummyTricks "
                "\"a98b7a98b7a98b7a98b7\"]\n[OptimumResultTable \"Declarer;Denomination\\2R;Result\\2R\"]\n";
            // Four declarers times five denominations make the 20 result lines, each trick count
            // drawn from 0 to 13.
            for (char d : std::string("NSEW"))
                for (const char* den : {"NT", "S", "H", "D", "C"})
                    out += std::string(1, d) + " " + den + " " + std::to_string(rng() % 14) + "\n";
            // A blank line ends each board's tag block.
            out += "\n";
        }
        return out;
    }();
    return text;
}

void ReadPbn200Boards(benchmark::State& state) {
    const std::string& text = bigPbn();
    for (auto _ : state) {
        DealSet set = readPbn(text);
        if (!set.sound(200)) state.SkipWithError("board 200 is not sound");
        benchmark::DoNotOptimize(set);
    }
    // The whole text counts once per iteration, so the report gives a read rate over the file's
    // size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(ReadPbn200Boards)->Unit(benchmark::kMillisecond);

void SetDealPbnFile200Boards(benchmark::State& state) {
    auto path = std::filesystem::temp_directory_path() / "kestrova-bench-deals.pbn";
    // Written once, before timing; every iteration reads the same file back through readDeals.
    std::ofstream(path, std::ios::binary) << bigPbn();
    for (auto _ : state) {
        DealSet set = readDeals(path);
        benchmark::DoNotOptimize(set);
    }
    std::filesystem::remove(path);
}
BENCHMARK(SetDealPbnFile200Boards)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
