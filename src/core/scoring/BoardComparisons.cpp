/*
 * Computes per-board team results: IMPs and board-a-match points between the two tables of a
 * match, and the cross-IMPs of one table against the rest of the room. Each comparison classifies
 * both scores first. Two actual scores are compared directly, adjusted and weighted scores go to
 * the adjustment helpers, and a pairing not covered gives an empty BoardResult (NoResult).
 * pairCrossImps calls teamOf4Imps once per eligible table and averages the results.
 */
#include "scoring/BoardComparisons.h"

#include "scoring/Adjustments.h"

namespace kestrova::scoring {

BoardResult teamOf4Imps(const events::EventRecord& componentA, int scoreA,
                        const events::EventRecord& componentB, int scoreB) {
    const ScoreKind a = classifyScore(scoreA), b = classifyScore(scoreB);
    if (a == ScoreKind::NotScored || b == ScoreKind::NotScored) return {};
    if (a == ScoreKind::Actual && b == ScoreKind::Actual) {
        // Example: 420 at table A against -100 at table B is a difference of 520, which
        // impsForDifference puts at 11 IMPs, giving {11, -11}.
        const int imps = impsForDifference(scoreA - scoreB);
        return {static_cast<double>(imps), static_cast<double>(-imps)};
    }
    // Adjusted is tested before the weighted cases, so an adjusted score paired with a weighted
    // one still goes to adjImps.
    if (a == ScoreKind::Adjusted || b == ScoreKind::Adjusted) return adjImps(3, scoreA, scoreB);
    if (a == ScoreKind::Weighted && b == ScoreKind::Actual)
        return splitScoreImps(componentA, scoreA, -scoreB, true);
    if (b == ScoreKind::Weighted && a == ScoreKind::Actual)
        return splitScoreImps(componentB, scoreB, scoreA, false);
    return {};
}

BoardResult teamOf4Pab(const events::EventRecord& componentA, int scoreA,
                       const events::EventRecord& componentB, int scoreB, int tolerance) {
    const ScoreKind a = classifyScore(scoreA), b = classifyScore(scoreB);
    if (a == ScoreKind::NotScored || b == ScoreKind::NotScored) return {};
    if (a == ScoreKind::Actual && b == ScoreKind::Actual) {
        // With tolerance 10, 420 against 410 falls through to the tie {1, 1}, while 420 against
        // 400 gives {2, 0}.
        if (scoreA - scoreB > tolerance) return {2, 0};
        if (scoreB - scoreA > tolerance) return {0, 2};
        return {1, 1};
    }
    if (a == ScoreKind::Adjusted || b == ScoreKind::Adjusted) return adjPab(scoreA, scoreB);
    if (a == ScoreKind::Weighted && b == ScoreKind::Actual) return splitScorePab(componentA, scoreA, scoreB);
    if (b == ScoreKind::Weighted && a == ScoreKind::Actual) {
        const BoardResult r = splitScorePab(componentB, scoreB, scoreA);
        // splitScorePab was given table B's weighted score first, so its two values are swapped to
        // put table A's team in ns.
        return {r.ew, r.ns};
    }
    return {};
}

BoardResult pairCrossImps(const CrossImpsTable& self, std::span<const CrossImpsTable> board,
                          bool ownBoardSet) {
    static const events::EventRecord noComponent{};
    // ownBoardSet is tested first, so such a table gives NoResult even when its own score is
    // adjusted.
    if (ownBoardSet) return {};
    const ScoreKind kind = classifyScore(self.nsScore);
    if (kind == ScoreKind::Adjusted) return adjImps(2, self.nsScore, Unscored);
    if (kind == ScoreKind::NotScored || kind == ScoreKind::Invalid) return {};

    // Because this table's own teams count as ours, the table itself is skipped when board
    // contains it, as is any table sharing a team with it.
    auto ours = [&](int team) { return team == self.nsTeam || team == self.ewTeam; };
    // A table without a component record is compared using an empty record, which is read only for
    // weighted scores.
    const events::EventRecord& mine = self.component ? *self.component : noComponent;
    double sumNS = 0, sumEW = 0;
    int valid = 0;
    for (const CrossImpsTable& other : board) {
        if (other.nsTeam <= 0 || other.ewTeam <= 0 || ours(other.nsTeam) || ours(other.ewTeam)) continue;
        // Adjusted scores elsewhere are counted apart: they take no part in the average.
        if (classifyScore(other.nsScore) == ScoreKind::Adjusted) continue;
        const BoardResult r =
            teamOf4Imps(mine, self.nsScore, other.component ? *other.component : noComponent, other.nsScore);
        if (!r.hasResult()) continue;
        sumNS += r.ns;
        sumEW += r.ew;
        ++valid;
    }
    if (valid == 0) return {};
    // Example: comparisons of +6, -2 and +3 IMPs give sumNS 7 over 3 valid tables, rounded to
    // 2.33.
    return {roundDecimal(sumNS / valid, 2), roundDecimal(sumEW / valid, 2)};
}

}  // namespace kestrova::scoring
