#include "draw/Pairing.h"

#include <algorithm>

#include "draw/Matching.h"

namespace kestrova::draw {

namespace {

Matcher matcherOf(const PairingGraph& g) {
    Matcher m(g.size());
    for (int i = 0; i < g.size(); ++i)
        for (int j = i + 1; j < g.size(); ++j)
            if (g.allowed(i, j)) m.addEdge(i, j);
    return m;
}

}  // namespace

std::optional<std::vector<PlacePair>> pairTopDown(const PairingGraph& g) {
    const int n = g.size();
    if (n % 2 != 0) return std::nullopt;
    // Most rounds need little or no going back: the plain search settles them in a few steps a team.
    // Whatever it finishes with, draw or no draw, is the answer; past its budget the matching takes over.
    auto quick = pairByPlainSearch(g, 8LL * n + 64);
    if (quick.finished) return quick.pairs;
    return pairByMatching(g);
}

std::optional<std::vector<PlacePair>> pairByMatching(const PairingGraph& g) {
    const int n = g.size();
    if (n % 2 != 0) return std::nullopt;
    Matcher m = matcherOf(g);
    m.maximise();
    if (!m.perfect()) return std::nullopt;

    std::vector<PlacePair> pairs;
    pairs.reserve(n / 2);
    int top = 0;
    while (m.presentCount() > 0) {
        while (!m.present(top)) ++top;
        int first = -1;
        for (int v = top + 1; v < n && first < 0; ++v)
            if (m.present(v) && g.allowed(top, v)) first = v;
        // Most of the time the next team down can be taken: try it directly, which costs one search.
        int partner = first;
        const Matcher::State before = m.state();
        if (first < 0 || !m.removePair(top, first)) {
            m.setState(before);
            // Every partner that keeps the rest pairable; the best-ranked of them is the one the
            // depth-first search settles on at this position.
            std::vector<uint8_t> ok = m.partnersKeepingPerfect(top);
            partner = -1;
            for (int v = top + 1; v < n; ++v) {
                if (m.present(v) && ok[v] && g.allowed(top, v)) {
                    partner = v;
                    break;
                }
            }
            if (partner < 0 || !m.removePair(top, partner)) return std::nullopt;  // cannot happen
        }
        pairs.push_back({top, partner});
    }
    return pairs;
}

PlainSearchResult pairByPlainSearch(const PairingGraph& g, long long stepLimit,
                                    const std::function<bool()>& stop) {
    PlainSearchResult r;
    const int n = g.size();
    if (n % 2 != 0) return r;
    const int positions = n / 2;
    std::vector<uint8_t> placed(n, 0);
    std::vector<PlacePair> chosen(positions);
    // Exclusions of each position: opponents already tried there under the current choices above it.
    std::vector<std::vector<uint8_t>> excluded(positions, std::vector<uint8_t>(n, 0));
    int q = 0;
    while (q < positions) {
        ++r.steps;
        if (stepLimit > 0 && r.steps > stepLimit) {
            r.finished = false;
            return r;
        }
        if (stop && (r.steps & 0xFFFF) == 0 && stop()) {
            r.finished = false;
            return r;
        }
        int top = 0;
        while (placed[top]) ++top;
        int opp = -1;
        for (int v = top + 1; v < n; ++v) {
            if (!placed[v] && g.allowed(top, v) && !excluded[q][v]) {
                opp = v;
                break;
            }
        }
        if (opp >= 0) {
            placed[top] = placed[opp] = 1;
            chosen[q] = {top, opp};
            ++q;
            continue;
        }
        if (q == 0) return r;  // failed: pairs stays empty
        std::fill(excluded[q].begin(), excluded[q].end(), 0);
        --q;
        excluded[q][chosen[q].partner] = 1;
        placed[chosen[q].top] = placed[chosen[q].partner] = 0;
    }
    r.pairs = chosen;
    return r;
}

int fewestRepeats(const PairingGraph& g) {
    Matcher m = matcherOf(g);
    return g.size() / 2 - m.maximise();
}

std::optional<RepeatPairing> pairFewestRepeats(const PairingGraph& g, const PairingGraph* mayMeet) {
    const int n = g.size();
    if (n % 2 != 0) return std::nullopt;
    const int fewest = fewestRepeats(g);
    // Each repeat meeting is modelled as its two places taking a stand-in each: 2 x fewest stand-ins
    // joined to every place. A perfect matching of places and stand-ins is then a pairing with at most
    // that many repeats, and the draw keeps one in hand while it fixes the pairs from the top.
    const int all = n + 2 * fewest;
    Matcher m(all);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (g.allowed(i, j)) m.addEdge(i, j);
    for (int s = n; s < all; ++s)
        for (int v = 0; v < n; ++v) m.addEdge(v, s);
    m.maximise();
    if (!m.perfect()) return std::nullopt;  // cannot happen: the stand-ins cover what the pairs leave
    auto mayPair = [&](int a, int b) { return mayMeet == nullptr || mayMeet->allowed(a, b); };

    RepeatPairing out;
    out.pairs.reserve(n / 2);
    for (int top = 0;; ++top) {
        while (top < n && !m.present(top)) ++top;
        if (top >= n) break;
        // A partner it has not met, the next one down when that keeps the rest whole.
        int first = -1;
        for (int v = top + 1; v < n && first < 0; ++v)
            if (m.present(v) && g.allowed(top, v)) first = v;
        int partner = -1;
        const Matcher::State before = m.state();
        if (first >= 0 && m.removePair(top, first)) {
            partner = first;
        } else {
            m.setState(before);
            std::vector<uint8_t> ok = m.partnersKeepingPerfect(top);
            for (int v = top + 1; v < n && partner < 0; ++v)
                if (m.present(v) && ok[v] && g.allowed(top, v)) partner = v;
            if (partner >= 0 && !m.removePair(top, partner)) return std::nullopt;  // cannot happen
        }
        if (partner >= 0) {
            out.pairs.push_back({top, partner});
            continue;
        }
        // No partner it has not met keeps the rest whole: every perfect matching gives it a stand-in,
        // and the best-ranked place that can take a second stand-in is its opponent.
        const int standIn = m.mate(top);
        if (standIn < n || !m.removePair(top, standIn)) return std::nullopt;  // cannot happen
        int second = n;
        while (second < all && !m.present(second)) ++second;
        if (second >= all) return std::nullopt;
        std::vector<uint8_t> ok = m.partnersKeepingPerfect(second);
        for (int v = top + 1; v < n && partner < 0; ++v)
            if (m.present(v) && ok[v] && mayPair(top, v)) partner = v;
        if (partner < 0 || !m.removePair(second, partner)) return std::nullopt;
        out.pairs.push_back({top, partner});
        ++out.repeats;
    }
    return out;
}

std::optional<TripleRepeatPairing> tripleFewestRepeats(const PairingGraph& g,
                                                       const std::vector<uint8_t>& tripleEligible,
                                                       const PairingGraph* mayMeet, int exhaustiveUpTo,
                                                       int triesOnLargeFields) {
    const int n = g.size();
    if (n % 2 == 0 || n < 3) return std::nullopt;
    auto mayPair = [&](int a, int b) { return mayMeet == nullptr || mayMeet->allowed(a, b); };
    Matcher m = matcherOf(g);
    const int most = m.maximise();
    const Matcher::State whole = m.state();
    // No triple can leave the rest more allowed pairs than the whole field has.
    const int bound = std::max(0, (n - 3) / 2 - most);

    // The rest's fewest repeats without the three: the whole field's matching less the three, grown
    // again from every place it leaves unmatched. A place no search can match stays unmatched in every
    // larger matching, so once those make `enough` repeats the count stops there.
    auto restRepeats = [&](int a, int b, int c, int enough) {
        m.setState(whole);
        m.remove(a);
        m.remove(b);
        m.remove(c);
        int stranded = 0;
        for (int v = 0; v < n; ++v) {
            if (!m.present(v) || m.mate(v) != -1 || m.augmentFrom(v)) continue;
            if ((++stranded + 1) / 2 >= enough) return (stranded + 1) / 2;
        }
        int pairs = 0;
        for (int v = 0; v < n; ++v)
            if (m.present(v) && m.mate(v) > v) ++pairs;
        return (n - 3) / 2 - pairs;
    };

    std::optional<std::array<int, 3>> best;
    int bestRepeats = 0;
    long long tried = 0;
    const bool capped = n > exhaustiveUpTo;
    // Weighs one triple; false once the search can stop.
    auto weigh = [&](int x, int y, int z) {
        if (!tripleEligible[x] || !tripleEligible[y] || !tripleEligible[z]) return true;
        if (!mayPair(x, y) || !mayPair(x, z) || !mayPair(y, z)) return true;
        const int inside = !g.allowed(x, y) + !g.allowed(x, z) + !g.allowed(y, z);
        if (best && inside >= bestRepeats) return true;
        ++tried;
        const int total = inside + restRepeats(x, y, z, best ? bestRepeats - inside : n);
        if (!best || total < bestRepeats) {
            best = std::array<int, 3>{x, y, z};
            bestRepeats = total;
        }
        return bestRepeats > bound && !(capped && tried >= triesOnLargeFields);
    };
    // The plain draw's order: the smallest window at the foot first, the lowest-ranked places in it first.
    [&] {
        for (int c = 2; c <= n - 1; ++c)
            for (int a = 0; a < c - 1; ++a)
                for (int b = a + 1; b < c; ++b)
                    if (!weigh(n - 1 - a, n - 1 - b, n - 1 - c)) return;
    }();
    if (!best) return std::nullopt;
    // The rest, renumbered without the three and paired top-down.
    const auto [x, y, z] = *best;
    std::vector<int> places;
    for (int v = 0; v < n; ++v)
        if (v != x && v != y && v != z) places.push_back(v);
    const int k = static_cast<int>(places.size());
    PairingGraph rest(k), restMay(k);
    for (int i = 0; i < k; ++i)
        for (int j = i + 1; j < k; ++j) {
            if (!g.allowed(places[i], places[j])) rest.forbid(i, j);
            if (!mayPair(places[i], places[j])) {
                rest.forbid(i, j);
                restMay.forbid(i, j);
            }
        }
    auto paired = pairFewestRepeats(rest, &restMay);
    if (!paired) return std::nullopt;
    TripleRepeatPairing out;
    out.triple = *best;
    out.rest.repeats = paired->repeats;
    for (auto& p : paired->pairs) out.rest.pairs.push_back({places[p.top], places[p.partner]});
    out.repeats = bestRepeats;
    if (out.repeats != paired->repeats + !g.allowed(x, y) + !g.allowed(x, z) + !g.allowed(y, z))
        return std::nullopt;  // the kept-apart pairs cost more than counted: no such draw
    return out;
}

bool canPairAll(const PairingGraph& g, const std::vector<uint8_t>& tripleEligible) {
    const int n = g.size();
    if (n == 0) return true;
    Matcher m = matcherOf(g);
    m.maximise();
    if (n % 2 == 0) return m.perfect();
    if (n < 3) return false;

    // Odd: some mutually allowed eligible a, b, c must leave the rest perfectly matchable. Then the
    // field without any one of the three is perfectly matchable too (the rest's pairs and the other
    // two), so a maximum matching of the field leaves exactly one team over and each of the three is
    // one that some maximum matching leaves over: reached at even distance by the search from it.
    int loose = -1;
    for (int v = 0; v < n; ++v)
        if (m.mate(v) == -1) {
            if (loose >= 0) return false;
            loose = v;
        }
    m.augmentFrom(loose);  // fails, leaving the even marks
    std::vector<uint8_t> candidate(static_cast<size_t>(n), 0);
    int candidates = 0;
    for (int v = 0; v < n; ++v)
        if (tripleEligible[v] && m.evenMarks()[v]) candidate[v] = 1, ++candidates;
    if (candidates < 3) return false;

    // For each a, the field without a is matched once (the whole matching less a, grown by one path);
    // for each b with it, that matching less b leaves b's partner over, and c works exactly when the
    // search from that partner reaches c at even distance.
    const Matcher::State whole = m.state();
    auto third = [&](int a, int b, const std::vector<uint8_t>& even) {
        for (int c = 0; c < n; ++c)
            if (c != a && c != b && candidate[c] && even[c] && g.allowed(a, c) && g.allowed(b, c))
                return true;
        return false;
    };
    for (int a = n - 1; a >= 0; --a) {  // the foot first: that is where a triple is usually found
        if (!candidate[a]) continue;
        m.setState(whole);
        m.remove(a);
        for (int v = 0; v < n; ++v)
            if (m.present(v) && m.mate(v) == -1) m.augmentFrom(v);
        const Matcher::State withoutA = m.state();
        for (int b = a - 1; b >= 0; --b) {  // each two once: b above a
            if (!candidate[b] || !g.allowed(a, b)) continue;
            bool common = false;
            for (int c = 0; c < n && !common; ++c)
                common = c != a && c != b && candidate[c] && g.allowed(a, c) && g.allowed(b, c);
            if (!common) continue;
            // b's own partner is the quickest third to try.
            const int partner = withoutA.match[static_cast<size_t>(b)];
            if (partner >= 0 && candidate[partner] && g.allowed(a, partner)) return true;
            m.setState(withoutA);
            m.remove(b);
            if (partner < 0) continue;  // cannot happen: the field without a is perfectly matched
            m.augmentFrom(partner);     // fails, leaving the even marks of the search from the partner
            if (third(a, b, m.evenMarks())) return true;
        }
    }
    return false;
}

}  // namespace kestrova::draw
