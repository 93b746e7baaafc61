#pragma once
// Team totals and the ranking of the open event, gathered into the Standings.
//
// Typical use (the draw ranks on the totals after the previous round):
//     standings::Totals totals(store, slot, standings, prompter, &names);
//     totals.GetTotals(1, round - 1, false, true);
//     for (int p = 1; p <= ev.NumTables; ++p) use(standings.CompRanked[p]);
#include <functional>
#include <string>
#include <vector>

#include "app/Prompter.h"
#include "events/EventStore.h"
#include "standings/Standings.h"

namespace kestrova::players {
class Names;
}

namespace kestrova::standings {

class Totals {
  public:
    /// Works on event `eventSlot` of `store`; `names`, when given, is refreshed by GetTotals.
    Totals(events::EventStore& store, int eventSlot, Standings& standings, app::Prompter& prompter,
           players::Names* names = nullptr);

    /// Leave matches with an unscored board out (0 VPs, MatchUnfinished set): a ranking that omits
    /// matches still in play.
    bool omitUnfinished = false;

    /// Rebuilds the Standings for rounds `lowRound`..`atRound` (0 = every round): names, adjustments
    /// (left out with `excAdjs`), missing teams, match VPs, running totals, tie-breaks and the ranking.
    /// `setImps` recomputes every board's IMPs from the stored scores first (board-scored events).
    /// Errors are reported with the standard message naming the procedure; returns false then, with
    /// the tables as far as they got.
    bool GetTotals(int lowRound, int atRound, bool excAdjs, bool setImps);
    /// The single-session and multi-session halves of GetTotals.
    bool GetSingleTotals(int lowRound, int atRound, bool setImps);
    bool GetMultiTotals(int lowRound, int atRound, bool setImps);

    /// RoundVPs, BoardsPlayed, TotalBoards (added to) and CumVPs of the components in force.
    bool GetMatchVPs();
    /// RankVPs over `fromRound`..`atRound` (0 = every round) plus adjustments, TieBreakPoints, the IMP
    /// quotient, the ranking of every team and RankHistory[atRound].
    bool GetRankVPs(int fromRound, int atRound);
    /// MatchWins and MatchDraws up to the ranking's round (or the last assigned round).
    bool GetMatchWins();
    /// ImpQuotient: IMPs won / IMPs lost over every board of the components in force.
    bool GetImpQuotient();
    /// Ranks teams 1..highP: CompRanked, RankTied (shared places) and EqualCompRank, with the
    /// head-to-head order inside groups of two and three equal totals.
    bool GetRanks(int lowP, int highP);
    /// Cross-IMP pair totals. They need the seating lineups, which this program does not hold yet:
    /// always throws app::KestrovaError.
    void GetPairTotals(int fromRound, int atRound);

    /// AdjustVPs: each team's VP adjustment (session-1 components of a multi-session event), or all 0
    /// with `exclude`.
    void SetArrayAdjust(int firstSession, int lastSession, bool exclude);
    /// CarryForward: each team's positive carry-forward.
    void SetArrayCarry();
    /// TeamMissing: the teams of the event's missing-team list.
    void SetArrayMissing();

    /// The components in force (slots), in list order: the open event's `Components`.
    std::vector<int> components() const;
    /// The last assigned round of the open event (its CurrentRound, at most 15).
    int lastAssignedRound() const;

    Standings& standings() { return s_; }

  private:
    bool guarded(const char* procedure, const std::function<void()>& body);
    void matchVPs(const std::vector<int>& comps);
    void recomputeImps(const std::vector<int>& comps);
    void rankVPs(int fromRound, int atRound);
    void ranks(int lowP, int highP);
    void matchWins();
    void impQuotient(const std::vector<int>& comps);
    /// The event's team numbers run 1..teamCount().
    int teamCount() const;
    const events::EventRecord& ev() const;

    events::EventStore& store_;
    int slot_;
    Standings& s_;
    app::Prompter& prompter_;
    players::Names* names_ = nullptr;
};

/// The key GetRanks orders a team by: total x 100 + wins / 100 + draws / 200 + tie-break / 1,000,000.
double rankKey(double total, int wins, int draws, double tieBreak);

/// The VP figure as the ranking list prints it: two decimals on the WBF continuous scale under IMP
/// scoring, otherwise a whole number (two decimals when the value has a fraction, such as a half-VP
/// adjustment, so that no part of it is hidden).
std::string formatRankVPs(double value, const events::EventRecord& ev);

}  // namespace kestrova::standings
