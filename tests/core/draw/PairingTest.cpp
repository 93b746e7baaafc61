#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>

#include "draw/Pairing.h"

using namespace kestrova::draw;

namespace {

// A history of `rounds` rounds among n places, each round a random pairing of teams that have not
// met yet where possible (the way late rounds run out of opponents), plus `extra` random meetings.
PairingGraph randomHistory(std::mt19937& rng, int n, int rounds, int extra) {
    PairingGraph g(n);
    for (int r = 0; r < rounds; ++r) {
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<uint8_t> used(n, 0);
        for (int i = 0; i < n; ++i) {
            int a = order[i];
            if (used[a]) continue;
            int b = -1;
            for (int j = i + 1; j < n; ++j)
                if (!used[order[j]] && g.allowed(a, order[j])) {
                    b = order[j];
                    break;
                }
            if (b < 0)
                for (int j = i + 1; j < n && b < 0; ++j)
                    if (!used[order[j]]) b = order[j];
            if (b < 0) break;
            used[a] = used[b] = 1;
            g.forbid(a, b);
        }
    }
    std::uniform_int_distribution<int> any(0, n - 1);
    for (int e = 0; e < extra; ++e) g.forbid(any(rng), any(rng));
    return g;
}

bool isPerfectPairing(const PairingGraph& g, const std::vector<PlacePair>& pairs) {
    std::vector<int> seen(g.size(), 0);
    for (auto& p : pairs) {
        if (!g.allowed(p.top, p.partner)) return false;
        ++seen[p.top];
        ++seen[p.partner];
    }
    return std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; });
}

}  // namespace

TEST(Pairing, NoMeetingsGivesOneTwoThreeFour) {
    PairingGraph g(8);
    auto p = pairTopDown(g);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (std::vector<PlacePair>{{0, 1}, {2, 3}, {4, 5}, {6, 7}}));
}

TEST(Pairing, TopPairThatMetTakesTheNextTeamDown) {
    PairingGraph g(8);
    g.forbid(0, 1);
    auto p = pairTopDown(g);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (std::vector<PlacePair>{{0, 2}, {1, 3}, {4, 5}, {6, 7}}));
}

// The greedy choice at the top must give way when it would strand the foot of the ranking: places
// 4 and 5 have met each other and everyone but 0 and 1, so 0 and 1 must take them.
TEST(Pairing, GivesWayAtTheTopToPairTheFoot) {
    PairingGraph g(6);
    for (int a : {4, 5})
        for (int b : {2, 3, 4, 5})
            if (a != b) g.forbid(a, b);
    auto p = pairTopDown(g);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (std::vector<PlacePair>{{0, 4}, {1, 5}, {2, 3}}));
    EXPECT_EQ(pairByPlainSearch(g).pairs, p);
    EXPECT_EQ(pairByMatching(g), p);
}

TEST(Pairing, NoPairingWhenTheFootIsStranded) {
    PairingGraph g(6);
    for (int a = 0; a < 6; ++a)
        for (int b : {3, 4, 5}) g.forbid(a, b);
    g.allow(3, 4);
    EXPECT_FALSE(pairTopDown(g));
    EXPECT_FALSE(pairByMatching(g));
    auto plain = pairByPlainSearch(g);
    EXPECT_TRUE(plain.finished);
    EXPECT_FALSE(plain.pairs);
}

// The reference check: on thousands of random histories where the plain search finishes, both
// methods give the same draw, or both find none.
TEST(Pairing, SameDrawAsThePlainSearchOnRandomHistories) {
    std::mt19937 rng(20240611);
    int compared = 0, failures = 0, unfinished = 0, wentBack = 0;
    for (int c = 0; c < 4000; ++c) {
        int n = 2 * std::uniform_int_distribution<int>(1, 11)(rng);
        int rounds = std::uniform_int_distribution<int>(0, n - 1)(rng);
        int extra = std::uniform_int_distribution<int>(0, n)(rng);
        PairingGraph g = randomHistory(rng, n, rounds, extra);
        auto plain = pairByPlainSearch(g, 200000);
        if (!plain.finished) {
            ++unfinished;
            continue;
        }
        if (plain.pairs && plain.steps > n / 2 + 1) ++wentBack;
        auto fast = pairByMatching(g);
        ASSERT_EQ(fast.has_value(), plain.pairs.has_value()) << "case " << c << " n=" << n;
        if (fast) {
            ASSERT_EQ(*fast, *plain.pairs) << "case " << c << " n=" << n;
            ASSERT_TRUE(isPerfectPairing(g, *fast));
        } else {
            ++failures;
        }
        ASSERT_EQ(pairTopDown(g), fast);
        EXPECT_EQ(canPairAll(g, std::vector<uint8_t>(n, 1)), fast.has_value());
        ++compared;
    }
    EXPECT_GT(compared, 3500);
    EXPECT_GT(failures, 100);  // the dead ends are exercised too
    EXPECT_GT(wentBack, 100);  // and draws the search only found by going back
    RecordProperty("unfinished", unfinished);
    std::printf("compared %d, no draw %d, went back %d, unfinished %d\n", compared, failures, wentBack,
                unfinished);
}

// Odd fields: a triple of mutually allowed eligible teams plus a pairing of the rest, checked against
// trying every triple with the plain search.
TEST(Pairing, OddFieldFeasibilityMatchesTryingEveryTriple) {
    std::mt19937 rng(7);
    int feasible = 0, infeasible = 0;
    for (int c = 0; c < 600; ++c) {
        int n = 2 * std::uniform_int_distribution<int>(1, 6)(rng) + 1;
        PairingGraph g = randomHistory(rng, n, std::uniform_int_distribution<int>(0, n)(rng), n / 2);
        std::vector<uint8_t> eligible(n);
        for (auto& e : eligible) e = std::uniform_int_distribution<int>(0, 3)(rng) != 0;
        bool expected = false;
        for (int a = 0; a < n && !expected; ++a)
            for (int b = a + 1; b < n && !expected; ++b)
                for (int d = b + 1; d < n && !expected; ++d) {
                    if (!eligible[a] || !eligible[b] || !eligible[d]) continue;
                    if (!g.allowed(a, b) || !g.allowed(a, d) || !g.allowed(b, d)) continue;
                    std::vector<int> rest;
                    for (int v = 0; v < n; ++v)
                        if (v != a && v != b && v != d) rest.push_back(v);
                    PairingGraph h(static_cast<int>(rest.size()));
                    for (size_t i = 0; i < rest.size(); ++i)
                        for (size_t j = 0; j < rest.size(); ++j)
                            if (i != j && !g.allowed(rest[i], rest[j]))
                                h.forbid(static_cast<int>(i), static_cast<int>(j));
                    expected = pairByPlainSearch(h).pairs.has_value();
                }
        ASSERT_EQ(canPairAll(g, eligible), expected) << "case " << c;
        (expected ? feasible : infeasible)++;
    }
    EXPECT_GT(feasible, 50);
    EXPECT_GT(infeasible, 50);
}
