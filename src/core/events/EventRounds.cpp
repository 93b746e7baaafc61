/*
 * Derives the draw's view of one round from an event's records: which components (lines) play it,
 * how they pair into sections, which block of stored boards each table plays and under which shown
 * numbers, and whether results exist or are still awaited. A control event stands for its list of
 * components and a plain event for itself; every round query starts from that list through
 * eventComponents, then walks each component's tables through tableMatch and boardBlock. Board
 * numbers are converted both ways around a per-table shown base. The results queries read each
 * component's contracts in board mode or its match results otherwise, only through the store's
 * slot().
 */
#include "events/EventRounds.h"

#include <algorithm>

#include "app/TextUtil.h"

namespace kestrova::events {

using events::EventRecord;
using events::EventStore;

namespace {

// A round belongs to a component when it lies in FirstRound..LastRound inclusive, so a component
// whose FirstRound is above its LastRound plays no round.
bool hasRound(const EventRecord& c, int round) { return round >= c.FirstRound && round <= c.LastRound; }

}  // namespace

bool isTripleTable(const events::EventRecord& c, int t, int r) {
    if (r < 0 || r > kMaxRounds) return false;
    // TripleTable[r] holds the first of three consecutive triple tables, and 0 or less when the
    // round has none; e.g. TripleTable[3] = 5 makes tables 5, 6 and 7 triple in round 3.
    int tt = c.TripleTable[r];
    return tt >= 1 && t >= tt && t <= tt + 2;
}

// A short-triple table (RoundTriple[r] == 2) plays ShortSetBoards and every other table
// BoardsPerRound. A table or round out of range, or a stored first board outside 1..kMaxBoards,
// gives the empty block with first and count both 0.
BoardBlock boardBlock(const events::EventRecord& c, int t, int r) {
    BoardBlock b;
    if (t < 1 || t > kMaxTables || r < 1 || r > kMaxRounds) return b;
    b.first = tableMatch(c, t, r).firstBoard;
    // A table not in play stores first board 0, and first is reset to 0 here as well, so callers
    // can test either field.
    if (b.first <= 0 || b.first > kMaxBoards) {
        b.first = 0;
        return b;
    }
    b.triple = isTripleTable(c, t, r);
    b.shortMatch = b.triple && c.RoundTriple[r] == 2;
    b.count = b.shortMatch ? c.ShortSetBoards : c.BoardsPerRound;
    // The clamp keeps the block inside the board arrays: with first = kMaxBoards - 2 and 6 boards
    // per round, count becomes 3; a negative configured count becomes 0.
    b.count = std::clamp(b.count, 0, kMaxBoards - b.first + 1);
    return b;
}

namespace {
/// The shown number of the block's first board.
int shownBase(const events::EventRecord& c, int t, int r, const BoardBlock& blk) {
    int tt = (r >= 0 && r <= kMaxRounds) ? c.TripleTable[r] : 0;
    bool line2 = c.LinePart == 2;
    // In USAStyle numbering table b shows the set (b - 1) sets above the low board, wrapping
    // modulo HighBoard when it is set; e.g. BoardsPerRound 4, HighBoard 24 and table 8 give step
    // 28, so the base is 1 + 4 = 5. At a triple table b is its position 1..3 among the three and
    // the low board is T1LowBoard.
    if (c.USAStyle != 0) {
        int a = 1, b = t;
        if (blk.triple) {
            a = c.T1LowBoard;
            b = t - tt + 1;
            if (line2) b = (b % 3) + 1;
        }
        int step = (b - 1) * c.BoardsPerRound;
        return a + (c.HighBoard > 0 ? step % c.HighBoard : step);
    }
    if (blk.triple && !line2) {
        if (t == tt + 2 && c.T3LowBoard != 0) return c.T3LowBoard;
        if (t == tt + 1) return blk.first + blk.count;
    } else if (blk.triple && line2) {
        if (t == tt + 1 && c.T3LowBoard != 0) return c.T3LowBoard;
        if (t == tt) return blk.first + blk.count;
    }
    return blk.first;
}
}  // namespace

// Adds the board's offset within its block to the shown base; e.g. block first 9, shown base 1 and
// stored board 11 give 3. A table with no block returns the stored number unchanged, and no check
// is made that the board lies in the block.
int shownBoardNumber(const events::EventRecord& c, int t, int r, int storedBoard) {
    auto blk = boardBlock(c, t, r);
    if (blk.count == 0) return storedBoard;
    return shownBase(c, t, r, blk) + (storedBoard - blk.first);
}

// The inverse of shownBoardNumber inside one block: shown 3 with shown base 1 and block first 9
// gives stored 11. A result outside the block, or a table with no block, gives 0.
int storedBoardNumber(const events::EventRecord& c, int t, int r, int shown) {
    auto blk = boardBlock(c, t, r);
    if (blk.count == 0) return 0;
    int j = blk.first + (shown - shownBase(c, t, r, blk));
    return (j >= blk.first && j < blk.first + blk.count) ? j : 0;
}

int playedBoardNumber(const events::EventRecord& c, int t, int storedBoard) {
    // The component's rounds are clipped to 1..kMaxRounds and searched in order; the first round
    // whose block at table t holds the board decides the shown number.
    const int from = std::max<int>(c.FirstRound, 1), to = std::min<int>(c.LastRound, kMaxRounds);
    for (int r = from; r <= to; ++r) {
        const auto blk = boardBlock(c, t, r);
        if (blk.count > 0 && storedBoard >= blk.first && storedBoard < blk.first + blk.count)
            return shownBoardNumber(c, t, r, storedBoard);
    }
    return storedBoard;
}

// A slot that is not a control is its own only component. A control's Components list is read from
// index 1 up to NumComponents, capped at kMaxComponents, and entries of 0 or less are skipped, so
// the result may be empty.
std::vector<int> eventComponents(EventStore& store, int slot) {
    std::vector<int> out;
    const auto& ev = store.slot(slot).event;
    if (!ev.isControl()) return {slot};
    for (int k = 1; k <= ev.NumComponents && k <= kMaxComponents; ++k)
        if (ev.Components[k] > 0) out.push_back(ev.Components[k]);
    return out;
}

std::vector<int> componentsOfRound(EventStore& store, int slot, int round) {
    std::vector<int> out;
    for (int c : eventComponents(store, slot))
        if (hasRound(store.slot(c).event, round)) out.push_back(c);
    return out;
}

std::vector<SectionSlots> sectionsOfRound(EventStore& store, int slot, int round) {
    std::vector<SectionSlots> out;
    auto comps = eventComponents(store, slot);
    for (size_t i = 0; i < comps.size(); ++i) {
        const auto& c = store.slot(comps[i]).event;
        if (c.LinePart == 2 || !hasRound(c, round)) continue;
        SectionSlots s;
        s.line1 = comps[i];
        if (i + 1 < comps.size() && store.slot(comps[i + 1]).event.LinePart != 1) {
            s.line2 = comps[i + 1];
            ++i;
        }
        out.push_back(s);
    }
    return out;
}

bool startsNewSession(EventStore& store, int slot, int round) {
    for (int c : eventComponents(store, slot))
        if (store.slot(c).event.FirstRound == round) return true;
    return false;
}

namespace {

// Calls `each(component slot, component records, table, first board, block length)` for every table of the
// round that has a first board and two teams.
template <class F>
void forEachMatchTable(EventStore& store, int slot, int round, bool line1Only, F each) {
    // tableMatch throws std::out_of_range outside 1..kMaxRounds, so such a round yields no tables
    // at all.
    if (round < 1 || round > kMaxRounds) return;
    for (int cs : componentsOfRound(store, slot, round)) {
        auto& rec = store.slot(cs);
        const auto& c = rec.event;
        if (line1Only && c.LinePart == 2) continue;
        // NumTables is clamped so that a damaged count can neither drive the loop past kMaxTables
        // nor run it for a negative count.
        int tables = std::clamp<int>(c.NumTables, 0, kMaxTables);
        for (int t = 1; t <= tables; ++t) {
            const TableMatch m = tableMatch(c, t, round);
            // A table without both teams carries no result and is skipped.
            if (m.ns <= 0 || m.ew <= 0) continue;
            BoardBlock block = boardBlock(c, t, round);
            if (block.first > 0) each(cs, rec, t, block.first, block.count);
        }
    }
}

}  // namespace

// In board mode the round is started by any block board whose NSScore is no longer kUnscored,
// otherwise by any table whose TeamVPResult is not kNoVPs. The mode comes from the event at slot,
// not from each component.
bool roundStarted(EventStore& store, int slot, int round) {
    bool started = false;
    bool boards = store.slot(slot).event.ResultsMode == ResultsMode::Boards;
    forEachMatchTable(store, slot, round, false,
                      [&](int, events::SlotRecords& rec, int t, int first, int len) {
                          if (boards) {
                              for (int b = first; b < first + len; ++b)
                                  if (rec.contracts.at(b, t).NSScore != kUnscored) started = true;
                          } else if (rec.event.TeamVPResult(t, round) != kNoVPs) {
                              started = true;
                          }
                      });
    return started;
}

// A table counts once per unscored board, or once when it awaits a match result (its board list is
// empty); e.g. two tables missing 3 and 1 boards give 4.
int missingResults(EventStore& store, int slot, int round) {
    int missing = 0;
    for (const auto& t : tablesAwaitingResults(store, slot, round))
        missing += t.boards.empty() ? 1 : static_cast<int>(t.boards.size());
    return missing;
}

std::vector<TableAwaitingResults> tablesAwaitingResults(EventStore& store, int slot, int round) {
    std::vector<TableAwaitingResults> out;
    bool boards = store.slot(slot).event.ResultsMode == ResultsMode::Boards;
    // Board scores: every board of every table. Match results: one entry per match, kept on line 1.
    forEachMatchTable(store, slot, round, !boards,
                      [&](int cs, events::SlotRecords& rec, int t, int first, int len) {
                          const auto& c = rec.event;
                          const TableMatch m = tableMatch(c, t, round);
                          TableAwaitingResults row{cs,
                                                   t,
                                                   tablePosition(c, t),
                                                   round,
                                                   m.ns,
                                                   m.ew,
                                                   isTripleTable(c, t, round) ? c.RoundTriple[round] : 0,
                                                   {}};
                          // A table whose block boards are all scored, or in match mode whose VP
                          // result exists, is left out of the list.
                          if (boards) {
                              for (int b = first; b < first + len; ++b)
                                  if (rec.contracts.at(b, t).NSScore == kUnscored) row.boards.push_back(b);
                              if (row.boards.empty()) return;
                          } else if (c.TeamVPResult(t, round) != kNoVPs) {
                              return;
                          }
                          out.push_back(std::move(row));
                      });
    return out;
}

// Every table adds a seat under each team sitting there: the North-South seat is built first, then
// the same record is turned into the East-West seat with the North-South team as opponent.
// sectionPair counts from 1 in sectionsOfRound order, and 0 takes every section.
std::map<int, std::vector<TeamSeat>> teamSeats(EventStore& store, int slot, int round, int sectionPair) {
    std::map<int, std::vector<TeamSeat>> out;
    if (round < 1 || round > kMaxRounds) return out;
    const auto sections = sectionsOfRound(store, slot, round);
    for (size_t k = 0; k < sections.size(); ++k) {
        if (sectionPair > 0 && static_cast<int>(k) + 1 != sectionPair) continue;
        for (int cs : {sections[k].line1, sections[k].line2}) {
            // A section without a line-2 partner has line2 = 0, which is skipped here.
            if (cs <= 0) continue;
            const auto& c = store.slot(cs).event;
            const std::string section = app::trim(c.SectionName);
            for (int t = 1; t <= std::clamp<int>(c.NumTables, 0, kMaxTables); ++t) {
                const TableMatch m = tableMatch(c, t, round);
                TeamSeat seat{cs,
                              t,
                              tablePosition(c, t),
                              section,
                              true,
                              m.ew,
                              isTripleTable(c, t, round),
                              cs == sections[k].line1,
                              boardBlock(c, t, round)};
                if (m.ns > 0) out[m.ns].push_back(seat);
                seat.ns = false;
                seat.opponent = m.ns;
                if (m.ew > 0) out[m.ew].push_back(seat);
            }
        }
    }
    return out;
}

// The 1-based list ends at its first 0, so a team entered after a 0 is never found.
bool isMissingTeam(const EventRecord& ev, int team) {
    for (int i = 1; i <= kMaxMissingTeams; ++i) {
        if (ev.MissingTeams[i] == 0) return false;
        if (ev.MissingTeams[i] == team) return true;
    }
    return false;
}

std::vector<int> missingTeams(const EventRecord& ev) {
    std::vector<int> out;
    for (int i = 1; i <= kMaxMissingTeams && ev.MissingTeams[i] != 0; ++i) out.push_back(ev.MissingTeams[i]);
    return out;
}

// The teams come from the sections of the earliest first round among the components, each adding
// twice its line-1 tables less one; e.g. sections of 7 and 5 tables give 12 + 8 = 20. When that
// gives 0, the event's NumTeams is used, and the result is clamped to 0..kMaxTeams.
int drawTeamCount(EventStore& store, int slot) {
    int teams = 0;
    auto comps = eventComponents(store, slot);
    int firstRound = 1000;
    for (int c : comps) firstRound = std::min<int>(firstRound, store.slot(c).event.FirstRound);
    for (auto s : sectionsOfRound(store, slot, firstRound))
        teams += 2 * std::max(0, store.slot(s.line1).event.NumTables - 1);
    if (teams == 0) teams = store.slot(slot).event.NumTeams;
    return std::clamp(teams, 0, kMaxTeams);
}

}  // namespace kestrova::events
