#pragma once
// Pairing a ranked list of teams top-down. The draw pairs the best-ranked team still free with the
// next team down the list it may meet, and goes back on a choice only when the teams left over can
// no longer all be paired; the pairing it finds is the top-down pairing nearest to 1-2, 3-4, ...
//
// Two ways to find it are kept: `pairTopDown`, which settles each pair at once with a maximum-matching
// check of the teams left over (polynomial in the number of teams), and `pairByPlainSearch`, the
// depth-first search with per-position exclusion lists, which gives the same pairing but can take
// exponential time when late rounds leave few legal opponents. The draw uses the first; the second is
// the reference the first is tested against.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kestrova::draw {

/// Which places of a ranked list may be paired: place 0 is the best-ranked team.
class PairingGraph {
  public:
    explicit PairingGraph(int n) : n_(n), allowed_(static_cast<size_t>(n) * n, 1) {
        for (int i = 0; i < n; ++i) allowed_[static_cast<size_t>(i) * n + i] = 0;
    }
    int size() const { return n_; }
    bool allowed(int i, int j) const { return allowed_[static_cast<size_t>(i) * n_ + j] != 0; }
    void forbid(int i, int j) {
        allowed_[static_cast<size_t>(i) * n_ + j] = 0;
        allowed_[static_cast<size_t>(j) * n_ + i] = 0;
    }
    void allow(int i, int j) {
        if (i == j) return;
        allowed_[static_cast<size_t>(i) * n_ + j] = 1;
        allowed_[static_cast<size_t>(j) * n_ + i] = 1;
    }

  private:
    int n_;
    std::vector<uint8_t> allowed_;
};

/// One pair of places: `top` is the better-ranked one.
struct PlacePair {
    int top = 0;
    int partner = 0;
    bool operator==(const PlacePair&) const = default;
};

/// The top-down pairing of all n places (n even), in the order the pairs are made (pair q takes table
/// position q of the section), or nullopt when the places cannot all be paired. The plain search is
/// given O(n) steps (O(n^2) time), which settles most rounds; past that, pairByMatching.
std::optional<std::vector<PlacePair>> pairTopDown(const PairingGraph& g);

/// The same pairing found with a maximum-matching check before each pair is fixed: O(n) searches of
/// O(n^2) each, whatever the history.
std::optional<std::vector<PlacePair>> pairByMatching(const PairingGraph& g);

/// The plain depth-first search. It stops after `stepLimit` steps (0 = no limit) or when `stop`
/// (when given, asked every 65536 steps) says so; `finished` then is false and `pairs` empty.
struct PlainSearchResult {
    bool finished = true;
    std::optional<std::vector<PlacePair>> pairs;
    long long steps = 0;
};
PlainSearchResult pairByPlainSearch(const PairingGraph& g, long long stepLimit = 0,
                                    const std::function<bool()>& stop = {});

/// A pairing that may repeat meetings: the pairs in the order they are made, and how many of them
/// are pairs the graph does not allow (repeat meetings).
struct RepeatPairing {
    std::vector<PlacePair> pairs;
    int repeats = 0;
};

/// The fewest repeat meetings a pairing of all n places (n even) needs: n/2 less the most allowed
/// pairs that can be made at once.
int fewestRepeats(const PairingGraph& g);

/// When no pairing avoids every repeat meeting: the top-down pairing with the fewest. Each place from
/// the top takes the best-ranked partner it may meet that leaves the rest pairable with no more
/// repeats than the fewest; only when it has none, the best-ranked team it has met that does. With no
/// repeat needed this is pairByMatching's pairing. `mayMeet` (when given) says which pairs may meet at
/// all, met or not (teams kept apart); nullopt when n is odd or those leave no pairing.
std::optional<RepeatPairing> pairFewestRepeats(const PairingGraph& g, const PairingGraph* mayMeet = nullptr);

/// An odd field's draw with the fewest repeat meetings: a triple of three places marked in
/// `tripleEligible` (its meetings count as repeats too) and the pairing of the rest.
struct TripleRepeatPairing {
    std::array<int, 3> triple{};  ///< places, the lowest-ranked first
    RepeatPairing rest;           ///< over the other places, numbered as in the whole field
    int repeats = 0;              ///< the triple's and the pairs' together
};

/// The triple is the one nearest the foot of the ranking among those that allow the fewest repeats in
/// all, looked for in the order the plain draw looks for its triple (the smallest window at the foot
/// first). The search stops at the first triple that reaches the lower bound (no triple can leave the
/// rest more allowed pairs than the whole field has). Every triple is weighed on fields of up to
/// `exhaustiveUpTo` places; on larger ones the first `triesOnLargeFields` (those among the 13 or so
/// lowest-ranked places), so that a large field's draw stays quick.
/// nullopt when n is even or below 3, or no three eligible places exist.
std::optional<TripleRepeatPairing> tripleFewestRepeats(const PairingGraph& g,
                                                       const std::vector<uint8_t>& tripleEligible,
                                                       const PairingGraph* mayMeet = nullptr,
                                                       int exhaustiveUpTo = 40, int triesOnLargeFields = 300);

/// True when every place can be paired: for n even, a perfect matching exists; for n odd, some three
/// mutually allowed places, each marked in `tripleEligible` (size n), leave the rest perfectly matchable.
bool canPairAll(const PairingGraph& g, const std::vector<uint8_t>& tripleEligible);

}  // namespace kestrova::draw
