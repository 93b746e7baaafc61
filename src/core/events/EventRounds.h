#pragma once
// How the draw sees an event's records: its components in line pairs, the sections of a round, the
// board block of a table, and whether a round is started, complete or opens a session.
#include <map>
#include <string>
#include <vector>

#include "events/EventRecord.h"
#include "events/EventRounds.h"
#include "events/EventStore.h"

namespace kestrova::events {

/// One section of a session: its line-1 component and the line-2 partner (slots).
struct SectionSlots {
    int line1 = 0;
    int line2 = 0;
};

/// The match at a table in a round of a component, as its `TableAssign` keeps it: the teams sitting
/// North-South and East-West there, and the first stored board of the table's block (0 when the
/// table is not in play). A table without a match has all three 0.
struct TableMatch {
    int ns = 0;
    int ew = 0;
    int firstBoard = 0;
    bool operator==(const TableMatch&) const = default;
};

/// The match at table t (1..kMaxTables) in round r (1..kMaxRounds) of component `c`; throws
/// std::out_of_range outside those.
inline TableMatch tableMatch(const EventRecord& c, int t, int r) {
    return {c.TableAssign(t, r, 1), c.TableAssign(t, r, 2), c.TableAssign(t, r, 3)};
}
/// Stores `m` as the match at table t in round r of component `c` (an empty match clears the table).
inline void setTableMatch(EventRecord& c, int t, int r, const TableMatch& m) {
    c.TableAssign(t, r, 1) = static_cast<int16_t>(m.ns);
    c.TableAssign(t, r, 2) = static_cast<int16_t>(m.ew);
    c.TableAssign(t, r, 3) = static_cast<int16_t>(m.firstBoard);
}

/// The block of boards a table plays in a round: first stored board and count (0 when not in play).
struct BoardBlock {
    int first = 0;
    int count = 0;
    bool triple = false;      ///< the table is one of the round's three triple tables
    bool shortMatch = false;  ///< a short-triple match
};

/// The block of component `c`'s table t in round r.
BoardBlock boardBlock(const events::EventRecord& c, int t, int r);
/// Whether table t is one of the triple tables of round r in component `c`.
bool isTripleTable(const events::EventRecord& c, int t, int r);

/// The board number shown at a table for stored board j of its block (it decides the vulnerability),
/// and back. `c` is the component, t the table, r the round.
int shownBoardNumber(const events::EventRecord& c, int t, int r, int storedBoard);
/// The stored board of the block whose shown number is `shown`, or 0 when none.
int storedBoardNumber(const events::EventRecord& c, int t, int r, int shown);
/// The board (the deal) table t of component `c` plays for its stored board `storedBoard`: its shown
/// number in the round whose block at the table holds that board. In a short triple the later tables
/// store the round's first boards but play a later block; tables that play the same deal are compared
/// with each other. The stored number itself when no round's block holds the board.
int playedBoardNumber(const events::EventRecord& c, int t, int storedBoard);

/// The components of event `slot` in list order (a plain component is its own list).
std::vector<int> eventComponents(events::EventStore& store, int slot);

/// The components whose rounds include `round`.
std::vector<int> componentsOfRound(events::EventStore& store, int slot, int round);

/// The sections of `round` in order: each line-1 component of the round with the component after it.
std::vector<SectionSlots> sectionsOfRound(events::EventStore& store, int slot, int round);

/// `startsNewSession`: true when `round` is the first round of some component (it opens a session).
bool startsNewSession(events::EventStore& store, int slot, int round);

/// `roundStarted`: true when any result of the round exists (a scored board of a table's block in a
/// board-scored event, else a table whose `TeamVPResult` is not kNoVPs).
bool roundStarted(events::EventStore& store, int slot, int round);

/// The number of results still missing in the round (0 = complete): unscored boards
/// of every table with two teams (board scores), or matches without a result (match results).
int missingResults(events::EventStore& store, int slot, int round);

/// A table of a round that still lacks results.
struct TableAwaitingResults {
    int component = 0;  ///< slot of the component (line) the table belongs to
    int table = 0;      ///< the table within the component
    int position = 0;   ///< the event-wide table number
    int round = 0;
    int ns = 0;
    int ew = 0;
    int triple = 0;  ///< 0, or the round's `RoundTriple` at a triple table (1 long, 2 short)
    /// The stored boards of the block without a score (board scores); empty for a match without
    /// a result (match results).
    std::vector<int> boards;
};

/// The tables of `round` with two teams that still lack results, in component and table order: board
/// scores list every component's tables with an unscored board, match results the line-1 tables
/// without a result. The results missing are as `missingResults` counts them.
std::vector<TableAwaitingResults> tablesAwaitingResults(events::EventStore& store, int slot, int round);

/// Where a team sits at one table of a round.
struct TeamSeat {
    int component = 0;  ///< slot of the component (line) the table belongs to
    int table = 0;      ///< the table within the component
    int position = 0;   ///< the event-wide table number
    std::string section;
    bool ns = false;   ///< North-South (else East-West)
    int opponent = 0;  ///< the team at the other side of the table (0 when none)
    bool triple = false;
    bool line1 = true;  ///< the table is of a line-1 component
    BoardBlock block;   ///< the boards the table plays
};

/// Every seat of every team in `round`, by team, in component and table order; with `sectionPair`
/// (1.. in the order of sectionsOfRound) only the tables of that pair.
std::map<int, std::vector<TeamSeat>> teamSeats(EventStore& store, int slot, int round, int sectionPair = 0);

/// `isMissingTeam`: the team is in the event's `MissingTeams` (the list ends at its first 0).
bool isMissingTeam(const events::EventRecord& ev, int team);

/// The event's missing teams in list order.
std::vector<int> missingTeams(const events::EventRecord& ev);

/// The round's event-wide table position of table t of a component.
inline int tablePosition(const events::EventRecord& component, int table) {
    return component.FirstTableNo + table - 1;
}

/// The number of teams the draw works with: twice the tables (less the triple table) of every
/// section of the first session, which is the control event's `NumTeams` for events built by the
/// event details screen.
int drawTeamCount(events::EventStore& store, int slot);

}  // namespace kestrova::events
