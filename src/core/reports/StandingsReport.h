#pragma once
// The standings of an event after a round: one line a team in ranking order, as a printed table and
// as a data table for other programs.
#include <string>
#include <vector>

#include "events/EventRecord.h"
#include "players/Names.h"
#include "reports/Grid.h"
#include "standings/Standings.h"

namespace kestrova::reports {

/// One team's line of the standings.
struct StandingsLine {
    /// The place, "=" in front when it is shared ("=3").
    std::string place;
    int team = 0;
    /// The team's name, or its members' names joined by ", " when it has none; at most 70 bytes.
    std::string name;
    double vps = 0;
    double carryForward = 0;
    int boards = 0;
    int wins = 0;
    int draws = 0;
    double tieBreak = 0;
    double impQuotient = 0;
};

/// The name a list shows for a team: its name, or its members' names joined by ", " when it has none;
/// at most 70 bytes, no character cut.
std::string teamLineName(const players::EventNames& names, int team);
/// The lines of teams 1..`teams` in ranking order, read from standings ranked after round `round`
/// (the totals and the ranks computed); missing teams and empty positions are left out.
std::vector<StandingsLine> standingsLines(const standings::Standings& st, const players::EventNames& names,
                                          int teams, int round);

/// The totals of the open event `slot` of `store` after round `at` (adjustments left out with
/// `excludeAdjusts`, matches with an unscored board with `omitUnfinished`), ranked, as standings lines.
std::vector<StandingsLine> standingsAfter(events::EventStore& store, int slot, standings::Standings& st,
                                          players::Names& names, int at, bool excludeAdjusts,
                                          bool omitUnfinished);

/// The printed standings: a heading row "Place", "Team", "Name", "VPs", "C/F", "Total", "Bds", "Win",
/// "Draw", "SwissPts", "ImpQuotn", then one row a line (the name left-aligned, the rest right-aligned;
/// VP figures as the ranking list prints them, C/F blank when there is none). Save name "Standings".
Grid standingsGrid(const std::vector<StandingsLine>& lines, const events::EventRecord& ev);

/// The standings as data: a heading row "Place", "Team", "VPs", "CarryForward", "Boards", "Wins",
/// "Draws", "TieBreak", "ImpQuotient", "Name", then one row a line (every figure written; the name
/// last, so that the figures keep their columns).
/// Save name "Standings".
Grid standingsDataGrid(const std::vector<StandingsLine>& lines, const events::EventRecord& ev);

}  // namespace kestrova::reports
