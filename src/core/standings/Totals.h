#pragma once
// Team totals and the ranking of the open event, gathered into the Standings.
//
// Typical use (the draw ranks on the totals after the previous round):
//     standings::Totals totals(store, slot, standings, &names);
//     totals.computeTotals({.fromRound = 1, .toRound = round - 1});
//     for (int p = 1; p <= ev.NumTables; ++p) use(standings.CompRanked[p]);
#include <string>
#include <vector>

#include "events/EventStore.h"
#include "standings/Standings.h"

namespace kestrova::players {
class Names;
}

namespace kestrova::standings {

/// What computeTotals gathers.
struct TotalsOptions {
    int fromRound = 1;
    int toRound = 0;                  ///< the round the totals are taken after; 0 = every round
    bool excludeAdjustments = false;  ///< leave the VP adjustments out
    bool setImps = true;              ///< recompute every board's IMPs from the stored scores first
                                      ///< (board-scored events)
};

class Totals {
  public:
    /// Works on event `eventSlot` of `store`; `names`, when given, is refreshed by computeTotals.
    Totals(events::EventStore& store, int eventSlot, Standings& standings, players::Names* names = nullptr);

    /// Leave matches with an unscored board out (0 VPs, MatchUnfinished set): a ranking that omits
    /// matches still in play.
    bool omitUnfinished = false;

    /// Rebuilds the Standings for the rounds of `options`: names, adjustments, missing teams, match
    /// VPs, running totals, tie-breaks and the ranking. A fault (records that cannot be read as an
    /// event) throws, leaving the tables as far as they got.
    void computeTotals(const TotalsOptions& options);

    /// RoundVPs, BoardsPlayed, TotalBoards (added to) and CumVPs of the components in force.
    void computeMatchVPs();
    /// RankVPs over `fromRound`..`atRound` (0 = every round) plus adjustments, TieBreakPoints (the
    /// opponents of the matches with a result up to `atRound`), the IMP quotient of those rounds, the
    /// ranking of every team and RankHistory[atRound].
    void computeRankVPs(int fromRound, int atRound);
    /// MatchWins and MatchDraws up to the ranking's round (or the last assigned round).
    void countMatchWins();
    /// ImpQuotient: IMPs won / IMPs lost over the boards of the components in force, every round.
    /// A team that won IMPs and lost none has an infinite quotient (see formatImpQuotient); one that
    /// won nothing has 0.
    void computeImpQuotient();
    /// Ranks teams 1..highP: CompRanked, RankTied (shared places) and EqualCompRank, with the
    /// head-to-head order inside groups of two and three equal totals. Missing teams, and places no
    /// team has taken (never seated at a table), rank last with the total NotRanked. Under cross-IMP
    /// pairs scoring it ranks player slots lowP..highP by their cross-IMPs a board instead (rankPairs).
    void computeRanks(int lowP, int highP);
    /// Cross-IMP pair totals (Standings::Pairs) over rounds `fromRound`..`atRound` (0 = every round),
    /// from the board seats of the seating lineups and the board IMPs, which must have been computed
    /// by cross-IMPs.
    void computePairTotals(int fromRound, int atRound);

    /// AdjustVPs: each team's VP adjustment (session-1 components of a multi-session event), or all 0
    /// with `exclude`.
    void setArrayAdjust(int firstSession, int lastSession, bool exclude);
    /// CarryForward: each team's positive carry-forward.
    void setArrayCarry();
    /// TeamMissing: the teams of the event's missing-team list.
    void setArrayMissing();

    /// The components in force (slots), in list order: the open event's `Components`.
    std::vector<int> components() const;
    /// The last assigned round of the open event (its CurrentRound, at most 15).
    int lastAssignedRound() const;

    Standings& standings() { return s_; }

  private:
    /// The single-session and multi-session halves of computeTotals.
    void computeSingleTotals(const TotalsOptions& options);
    void computeMultiTotals(const TotalsOptions& options);
    void matchVPs(const std::vector<int>& comps);
    void recomputeImps(const std::vector<int>& comps);
    void rankVPs(int fromRound, int atRound);
    void ranks(int lowP, int highP);
    void matchWins();
    /// The quotient over the boards of rounds 1..`atRound` (0 = every round).
    void impQuotient(const std::vector<int>& comps, int atRound);
    /// The event's team numbers run 1..teamCount().
    int teamCount() const;
    const events::EventRecord& ev() const;

    events::EventStore& store_;
    int slot_;
    Standings& s_;
    players::Names* names_ = nullptr;
};

/// The key computeRanks orders a team by: total x 100 + wins / 100 + draws / 200 + tie-break / 1,000,000.
double rankKey(double total, int wins, int draws, double tieBreak);

/// The VP figure as the ranking list prints it: two decimals on the WBF continuous scale under IMP
/// scoring, otherwise a whole number (two decimals when the value has a fraction, such as a half-VP
/// adjustment, so that no part of it is hidden).
std::string formatRankVPs(double value, const events::EventRecord& ev);

/// The IMP quotient as printed: two decimals, or "no loss" for a team that won IMPs and lost none.
std::string formatImpQuotient(double quotient);
/// What formatImpQuotient prints for a team that lost no IMPs.
inline constexpr const char* kNoLossQuotient = "no loss";

}  // namespace kestrova::standings
