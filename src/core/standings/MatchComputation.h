#pragma once
// Where board results become match results: the score matrix of a board, the IMPs (or board points)
// of every table, and one match's totals, VPs and stored result. Score entry and the totals both go
// through here.
#include <vector>

#include "events/EventStore.h"
#include "standings/Standings.h"

namespace kestrova::standings {

/// What setMatchVPs computed for one table (the teams of the round's assignment).
struct MatchOutcome {
    int nsTeam = 0;
    int ewTeam = 0;
    float nsImps = 0, ewImps = 0;  ///< the match's rounded IMPs (or board points)
    float nsVPs = 0, ewVPs = 0;    ///< the VPs shown for the match, adjustments included
    float nsAdjust = 0, ewAdjust = 0;
    bool anyBoard = false;    ///< at least one board of the block has a result
    bool incomplete = false;  ///< some board of the block has no result
    bool unfinished = false;  ///< left out as unfinished (omitUnfinished)
    bool bye = false;         ///< one team without an opponent
};

/// roundDecimal(x, places), without the decimal round trip for a whole number (which it returns
/// unchanged); the totals round tens of thousands of whole values on a large event.
double roundDecimalQuick(double x, int places);

class MatchComputation {
  public:
    /// Works on event `eventSlot` of `store` and `standings`.
    MatchComputation(events::EventStore& store, int eventSlot, standings::Standings& standings);

    /// The components in force, by slot in list order (position k = index + 1). Defaults to the open
    /// event's `Components`; a caller working on one session passes that session's list.
    void setComponents(std::vector<int> slots);
    const std::vector<int>& components() const { return comps_; }
    /// The partner (other line) position of position k: k + 1 for odd k, k - 1 for even k; 0 when
    /// the list has no such position.
    int partnerOf(int k) const;
    /// The position of a slot in the list, 0 when not there.
    int positionOf(int slot) const;

    /// Leave out matches with an unscored board: 0 VPs and MatchUnfinished set.
    bool omitUnfinished = false;

    /// Fills the score matrix of one board, or of boards 1..56 when `board` is 0.
    void setScoresPerBoard(int board);
    /// The board IMPs of one board (or of boards 1..56 when 0) at every table of every component in
    /// force, and each component's BoardScoredCount.
    void setBoardIMPs(int board);
    /// One match (position k, table t, round r): RoundImps, ImpsVersus, BoardsPlayed, TotalBoards,
    /// RoundVPs, VPsVersus and MatchUnfinished of its teams, and the stored TeamVPResult.
    MatchOutcome setMatchVPs(int k, int t, int r);

    const events::EventRecord& event() const;
    events::SlotRecords& component(int k);

  private:
    struct Deals;
    void boardImps(int board, const Deals* deals);
    MatchOutcome matchVPs(int k, int t, int r);

    events::EventStore& store_;
    int slot_;
    standings::Standings& s_;
    std::vector<int> comps_;
};

}  // namespace kestrova::standings
