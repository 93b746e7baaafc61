#include "draw/Pairing.h"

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

bool canPairAll(const PairingGraph& g, const std::vector<uint8_t>& tripleEligible) {
    const int n = g.size();
    if (n == 0) return true;
    Matcher m = matcherOf(g);
    m.maximise();
    if (n % 2 == 0) return m.perfect();
    if (n < 3) return false;

    // Odd: some mutually allowed eligible a, b, c must leave the rest perfectly matchable. Fix a and
    // b; the rest without them has an odd count, and c works exactly when a search from the one team
    // a maximum matching leaves over reaches c at even distance.
    const Matcher::State whole = m.state();
    for (int a = 0; a < n; ++a) {
        if (!tripleEligible[a]) continue;
        for (int b = a + 1; b < n; ++b) {
            if (!tripleEligible[b] || !g.allowed(a, b)) continue;
            bool common = false;
            for (int c = 0; c < n && !common; ++c)
                common = c != a && c != b && tripleEligible[c] && g.allowed(a, c) && g.allowed(b, c);
            if (!common) continue;
            m.setState(whole);
            Matcher& t = m;
            t.remove(a);
            t.remove(b);
            for (int v = 0; v < n; ++v)
                if (t.present(v) && t.mate(v) == -1) t.augmentFrom(v);
            int loose = -1, looseCount = 0;
            for (int v = 0; v < n; ++v)
                if (t.present(v) && t.mate(v) == -1) {
                    loose = v;
                    ++looseCount;
                }
            if (looseCount != 1) continue;
            t.augmentFrom(loose);  // fails, leaving the even marks of the search from `loose`
            const auto& even = t.evenMarks();
            for (int c = 0; c < n; ++c)
                if (c != a && c != b && tripleEligible[c] && even[c] && g.allowed(a, c) && g.allowed(b, c))
                    return true;
        }
    }
    return false;
}

}  // namespace kestrova::draw
