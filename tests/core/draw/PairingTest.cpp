#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <random>

#include "draw/Matching.h"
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

namespace {

// The odd-field check as it was first written, kept as the reference: for every eligible pair a, b
// with a common eligible opponent, the whole field's matching less a and b, grown again, and the
// search from the team it leaves over.
bool canPairAllByEveryPair(const PairingGraph& g, const std::vector<uint8_t>& eligible) {
    const int n = g.size();
    Matcher m(n);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (g.allowed(i, j)) m.addEdge(i, j);
    m.maximise();
    const Matcher::State whole = m.state();
    for (int a = 0; a < n; ++a) {
        if (!eligible[a]) continue;
        for (int b = a + 1; b < n; ++b) {
            if (!eligible[b] || !g.allowed(a, b)) continue;
            bool common = false;
            for (int c = 0; c < n && !common; ++c)
                common = c != a && c != b && eligible[c] && g.allowed(a, c) && g.allowed(b, c);
            if (!common) continue;
            m.setState(whole);
            m.remove(a);
            m.remove(b);
            for (int v = 0; v < n; ++v)
                if (m.present(v) && m.mate(v) == -1) m.augmentFrom(v);
            int loose = -1, looseCount = 0;
            for (int v = 0; v < n; ++v)
                if (m.present(v) && m.mate(v) == -1) loose = v, ++looseCount;
            if (looseCount != 1) continue;
            m.augmentFrom(loose);
            for (int c = 0; c < n; ++c)
                if (c != a && c != b && eligible[c] && m.evenMarks()[c] && g.allowed(a, c) && g.allowed(b, c))
                    return true;
        }
    }
    return false;
}

// A foot of `foot` teams that has met every team above it, and within itself the meetings of
// `footRounds` random rounds; the top has played `topRounds` random rounds.
PairingGraph strandedFoot(std::mt19937& rng, int n, int foot, int topRounds, int footRounds) {
    PairingGraph top = randomHistory(rng, n - foot, topRounds, 0);
    PairingGraph low = randomHistory(rng, foot, footRounds, foot / 3);
    PairingGraph g(n);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const bool inTop = j < n - foot, inFoot = i >= n - foot;
            if ((inTop && !top.allowed(i, j)) || (inFoot && !low.allowed(i - (n - foot), j - (n - foot))) ||
                (!inTop && !inFoot))
                g.forbid(i, j);
        }
    return g;
}

}  // namespace

// The look-ahead of odd fields gives the answer of the first method on larger fields and every kind of
// history: random rounds, random eligibility, and a foot stranded below teams it has all met.
TEST(Pairing, OddFieldLookAheadMatchesCheckingEveryPair) {
    std::mt19937 rng(32);
    int feasible = 0, infeasible = 0;
    for (int c = 0; c < 1500; ++c) {
        const int n = 2 * std::uniform_int_distribution<int>(1, 30)(rng) + 1;
        PairingGraph g(n);
        switch (c % 3) {
            case 0:
                g = randomHistory(rng, n, std::uniform_int_distribution<int>(0, n)(rng), n / 2);
                break;
            case 1: {
                const int foot = 2 * std::uniform_int_distribution<int>(0, (n - 1) / 4)(rng) + 1;
                g = strandedFoot(rng, n, foot, std::uniform_int_distribution<int>(0, n / 2)(rng),
                                 std::uniform_int_distribution<int>(0, foot)(rng));
                break;
            }
            default:
                g = randomHistory(rng, n, n - 2, std::uniform_int_distribution<int>(0, 2 * n)(rng));
        }
        std::vector<uint8_t> eligible(n, 1);
        const int ineligible = std::uniform_int_distribution<int>(0, 4)(rng);
        for (auto& e : eligible) e = std::uniform_int_distribution<int>(0, 9)(rng) >= ineligible;
        const bool expected = canPairAllByEveryPair(g, eligible);
        ASSERT_EQ(canPairAll(g, eligible), expected) << "case " << c << " n=" << n;
        (expected ? feasible : infeasible)++;
    }
    EXPECT_GT(feasible, 300);
    EXPECT_GT(infeasible, 300);
}

// ---- the draw with the fewest repeat meetings ------------------------------------------------------

namespace {

// The reference: every pairing of the places in `free`, each top place trying first the partners it
// has not met, best-ranked first, then those it has met; the first pairing with the fewest repeats in
// that order is the one the draw must give.
struct Exhaustive {
    const PairingGraph& g;
    int best = 1 << 30;
    std::vector<PlacePair> bestPairs, current;

    void search(std::vector<uint8_t>& used, int repeats) {
        if (repeats >= best) return;
        int top = 0;
        while (top < g.size() && used[top]) ++top;
        if (top == g.size()) {
            best = repeats;
            bestPairs = current;
            return;
        }
        used[top] = 1;
        for (bool met : {false, true})
            for (int v = top + 1; v < g.size(); ++v) {
                if (used[v] || g.allowed(top, v) == met) continue;
                used[v] = 1;
                current.push_back({top, v});
                search(used, repeats + met);
                current.pop_back();
                used[v] = 0;
            }
        used[top] = 0;
    }
    // Strictly fewer repeats replace the best, so the first pairing found with the fewest is kept.
    static std::pair<int, std::vector<PlacePair>> of(const PairingGraph& g, std::vector<uint8_t> used) {
        Exhaustive e{g, 1 << 30, {}, {}};
        e.search(used, 0);
        return {e.best, e.bestPairs};
    }
};

// Teams of two groups, every team of one having met every team of the other (the rounds of a field
// that split in two early), the groups interleaved in the ranking.
PairingGraph twoGroups(int n) {
    PairingGraph g(n);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (i % 2 != j % 2) g.forbid(i, j);
    return g;
}

}  // namespace

TEST(FewestRepeats, TwoGroupsOfThirteenAfterThirteenRoundsNeedOneRepeat) {
    PairingGraph g = twoGroups(26);
    EXPECT_FALSE(pairByMatching(g));
    EXPECT_EQ(fewestRepeats(g), 1);
    auto p = pairFewestRepeats(g);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->repeats, 1);
    // Each group pairs down its own ranking; the foot of the two groups meets again.
    std::vector<PlacePair> expected;
    for (int q = 0; q < 24; q += 4) {
        expected.push_back({q, q + 2});
        expected.push_back({q + 1, q + 3});
    }
    expected.push_back({24, 25});
    EXPECT_EQ(p->pairs, expected);
}

// Random jammed histories on small fields: the draw finds the fewest repeats of the exhaustive search
// and the same pairing; without a repeat needed it is the ordinary draw.
TEST(FewestRepeats, SameAsTheExhaustiveSearchOnSmallFields) {
    std::mt19937 rng(99);
    int jammed = 0;
    for (int c = 0; c < 1500; ++c) {
        int n = 2 * std::uniform_int_distribution<int>(1, 5)(rng);
        PairingGraph g = c % 10 == 0 ? twoGroups(n)
                                     : randomHistory(rng, n, std::uniform_int_distribution<int>(0, n)(rng),
                                                     std::uniform_int_distribution<int>(0, 2 * n)(rng));
        auto [fewest, pairs] = Exhaustive::of(g, std::vector<uint8_t>(n, 0));
        auto p = pairFewestRepeats(g);
        ASSERT_TRUE(p) << "case " << c;
        ASSERT_EQ(p->repeats, fewest) << "case " << c;
        ASSERT_EQ(fewestRepeats(g), fewest) << "case " << c;
        ASSERT_EQ(p->pairs, pairs) << "case " << c << " n=" << n;
        if (fewest == 0)
            ASSERT_EQ(p->pairs, *pairByMatching(g)) << "case " << c;
        else
            ++jammed;
    }
    EXPECT_GT(jammed, 300);
}

// Odd fields: the triple nearest the foot among those allowing the fewest repeats in all (its own
// meetings counted), then the rest as above; checked against weighing every triple exhaustively.
TEST(FewestRepeats, OddFieldsWeighEveryTripleLikeTheExhaustiveSearch) {
    std::mt19937 rng(5);
    int jammed = 0;
    for (int c = 0; c < 400; ++c) {
        int n = 2 * std::uniform_int_distribution<int>(1, 5)(rng) + 1;
        PairingGraph g = randomHistory(rng, n, std::uniform_int_distribution<int>(0, n)(rng), n);
        std::vector<uint8_t> eligible(n);
        for (auto& e : eligible) e = std::uniform_int_distribution<int>(0, 4)(rng) != 0;
        int best = 1 << 30;
        std::array<int, 3> bestTriple{};
        std::vector<PlacePair> bestRest;
        for (int w = 2; w <= n - 1; ++w)
            for (int a = 0; a < w - 1; ++a)
                for (int b = a + 1; b < w; ++b) {
                    int x = n - 1 - a, y = n - 1 - b, z = n - 1 - w;
                    if (!eligible[x] || !eligible[y] || !eligible[z]) continue;
                    std::vector<uint8_t> used(n, 0);
                    used[x] = used[y] = used[z] = 1;
                    auto [rest, pairs] = Exhaustive::of(g, used);
                    int total = rest + !g.allowed(x, y) + !g.allowed(x, z) + !g.allowed(y, z);
                    if (total < best) {
                        best = total;
                        bestTriple = {x, y, z};
                        bestRest = pairs;
                    }
                }
        auto t = tripleFewestRepeats(g, eligible);
        if (best == 1 << 30) {
            ASSERT_FALSE(t) << "case " << c;
            continue;
        }
        ASSERT_TRUE(t) << "case " << c;
        ASSERT_EQ(t->repeats, best) << "case " << c;
        ASSERT_EQ(t->triple, bestTriple) << "case " << c;
        ASSERT_EQ(t->rest.pairs, bestRest) << "case " << c;
        jammed += best > 0;
    }
    EXPECT_GT(jammed, 100);
}

// Teams that must be kept apart never meet, even as a repeat.
TEST(FewestRepeats, KeptApartPairsNeverMeet) {
    PairingGraph g(4), may(4);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) g.forbid(i, j);
    may.forbid(0, 1);
    g.forbid(0, 1);
    auto p = pairFewestRepeats(g, &may);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->repeats, 2);
    EXPECT_EQ(p->pairs, (std::vector<PlacePair>{{0, 2}, {1, 3}}));
}
