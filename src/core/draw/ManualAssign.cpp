/*
 * Handles hand edits of a round's draw, and the missing-team and sitter lists kept in the open
 * event. assignmentGrid lays out one row per table of every section of a round.
 * checkManualAssignments parses the typed cells against that grid, refuses a broken triple, then
 * builds a report of doubled teams, repeat meetings and unplaced teams and writes it to a file.
 * applyManualAssignments writes the checked rows into both lines of each section and saves. The
 * missing and sitter lists are rebuilt whole, copied into the control event and every component,
 * and saved; every entry point first requires an open event.
 */
#include "draw/ManualAssign.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "draw/RoundDraw.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "standings/MatchComputation.h"
#include "standings/Totals.h"

namespace kestrova::draw {

using app::Icon;
using events::EventRecord;
using events::EventStore;

namespace {

std::string str(long v) { return std::to_string(v); }

// Strings already at or past `width` come back unchanged, never cut; the report uses width 35 to
// align its second column.
std::string padRight(std::string s, size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// Right-aligns the number in four characters, so team 7 with name "Reds" gives "   7  Reds";
// numbers of four or more digits are not padded.
std::string teamText(int team, const std::string& name) {
    std::string n = str(team);
    if (n.size() < 4) n.insert(0, 4 - n.size(), ' ');
    return n + "  " + name;
}

// A slot below 1 means no event is open, so each public function that starts here throws instead
// of reading slot 0.
int openEvent(events::OpenEvent& open) {
    int slot = open.slot();
    if (slot < 1) throw app::KestrovaError("No event is open");
    return slot;
}

// The control event and every component: where the draw's lists are kept.
std::vector<int> eventAndComponents(events::EventStore& store, int slot) {
    // The control slot is put first only when the component list lacks it, so list writes reach
    // the control event exactly once.
    auto list = eventComponents(store, slot);
    if (std::find(list.begin(), list.end(), slot) == list.end()) list.insert(list.begin(), slot);
    return list;
}

// Gives "A/B" for a section with a line-2 partner and just "A" without one, both names trimmed.
std::string sectionLabel(const EventRecord& l1, const EventRecord* l2) {
    std::string s = app::trim(l1.SectionName);
    if (l2) {
        s += '/';
        s += app::trim(l2->SectionName);
    }
    return s;
}

int firstSessionRound(events::EventStore& store, int slot) {
    // 1000 marks "nothing seen yet". When no component lowers it, the session is taken to start at
    // round 1. Otherwise the smallest FirstRound wins, e.g. components starting at 3 and 1 give 1.
    int first = 1000;
    for (int c : eventComponents(store, slot)) first = std::min<int>(first, store.slot(c).event.FirstRound);
    return first == 1000 ? 1 : first;
}

}  // namespace

// Rows come section by section, and within a section in table order from 1. writeAssignments and
// brokenTriple index rows by that order. A round outside 1..kMaxRounds gives an empty grid.
std::vector<AssignRow> assignmentGrid(events::OpenEvent& open, int round) {
    std::vector<AssignRow> rows;
    auto& store = open.store();
    int slot = openEvent(open);
    if (round < 1 || round > events::kMaxRounds) return rows;
    const bool australian = store.slot(slot).event.Australian != 0;
    for (auto sec : sectionsOfRound(store, slot, round)) {
        const auto& c = store.slot(sec.line1).event;
        const EventRecord* partner = sec.line2 > 0 ? &store.slot(sec.line2).event : nullptr;
        // Clamping keeps a damaged NumTables from reading past the table arrays; a negative count
        // yields no rows.
        int tables = std::clamp<int>(c.NumTables, 0, events::kMaxTables);
        for (int t = 1; t <= tables; ++t) {
            AssignRow r;
            r.line1 = sec.line1;
            r.line2 = sec.line2;
            r.table = t;
            const events::TableMatch m = events::tableMatch(c, t, round);
            r.ns = m.ns;
            r.ew = m.ew;
            r.triple = events::isTripleTable(c, t, round);
            if (australian) {
                // Triple tables are renumbered from the round's TripleTable. With TripleTable 5,
                // table 6 shows "Triple 2"; other tables show "ns/ew".
                r.label =
                    r.triple ? "Triple " + str(t - c.TripleTable[round] + 1) : str(r.ns) + "/" + str(r.ew);
            } else {
                r.label = sectionLabel(c, partner) + " - Table " + str(t);
            }
            // RoundTriple 2 marks the short triple. writeAssignments gives those rows
            // ShortSetBoards boards instead of BoardsPerRound.
            if (r.triple && c.RoundTriple[round] == 2) r.label += " SHORT";
            rows.push_back(r);
        }
    }
    return rows;
}

namespace {

app::Outcome refusal(app::Reason why, std::string text) {
    return app::Outcome::refused(why, std::move(text));
}

/// The typed cells as team numbers (a blank cell is 0): whole numbers up to the event's last team.
app::Expected<std::vector<std::pair<int, int>>> teamsOfCells(const std::vector<AssignRow>& rows,
                                                             const std::vector<RowEntry>& entries,
                                                             long maxTeam) {
    // Stops at the first bad cell. A blank cell is team 0. Non-numeric text gets kEntriesNumeric,
    // a value outside 0..32768 is named by row and seat, and a value above maxTeam names the team.
    // The caller has already made sure `entries` has one entry per row.
    std::vector<std::pair<int, int>> teams(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // Pointer pairs let one loop serve the NS cell (k 0) and the EW cell (k 1).
        int* cell[2] = {&teams[i].first, &teams[i].second};
        const std::string* text[2] = {&entries[i].ns, &entries[i].ew};
        for (int k = 0; k < 2; ++k) {
            std::string t = app::trim(*text[k]);
            long v = 0;
            if (!t.empty()) {
                auto n = app::parseInt(t);
                if (!n) return refusal(app::Reason::Invalid, kEntriesNumeric);
                v = *n;
            }
            if (v < 0 || v > 32768)
                return refusal(app::Reason::Invalid,
                               rows[i].label + (k == 0 ? " NS" : " EW") + ": " + str(v) + " entry invalid");
            if (v > maxTeam)
                return refusal(app::Reason::Invalid, "Invalid Team " + str(v) + " at " + rows[i].label +
                                                         " (the event has " + str(maxTeam) +
                                                         " team numbers)");
            *cell[k] = static_cast<int>(v);
        }
    }
    return teams;
}

/// Each triple must keep its cycle: c's NS is a's EW, a's NS is b's EW, b's NS is c's EW.
std::optional<app::Outcome> brokenTriple(EventStore& store, int round, const std::vector<AssignRow>& rows,
                                         const std::vector<std::pair<int, int>>& teams) {
    // A triple starts at the row whose table equals its line-1 TripleTable, and the next two rows
    // are taken as its other tables. A start with fewer than two rows after it is skipped.
    // Example: a (1,2), b (3,1), c (2,3) passes, since c's NS 2 is a's EW, a's NS 1 is b's EW and
    // b's NS 3 is c's EW.
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& c = store.slot(rows[i].line1).event;
        if (rows[i].table != c.TripleTable[round] || i + 2 >= rows.size()) continue;
        auto a = teams[i], b = teams[i + 1], cc = teams[i + 2];
        if (cc.first != a.second || a.first != b.second || b.first != cc.second)
            return refusal(app::Reason::NotAllowed, "The Triple must stay as a Triple - North-South Teams " +
                                                        str(a.first) + "," + str(b.first) + "," +
                                                        str(cc.first));
    }
    return std::nullopt;
}

/// Each team's VPs after the rounds before `round`, for the report.
std::map<int, double> vpsBefore(EventStore& store, standings::Standings& standings, players::Names& names,
                                int slot, int round, const EventRecord& ev) {
    // Round 1 has no earlier rounds, so the map stays empty and withVPs shows 0. Otherwise this
    // fills `standings` with totals of rounds 1 to round-1, adjustments included, then copies
    // RankVPs for every team number.
    std::map<int, double> vps;
    if (round > 1) {
        standings::Totals totals(store, slot, standings, &names);
        totals.computeTotals(
            {.fromRound = 1, .toRound = round - 1, .excludeAdjustments = false, .setImps = true});
        totals.computeRanks(1, std::max<int>(ev.NumTables, 1));
        for (int t = 1; t <= events::kMaxTeams; ++t) vps[t] = standings.RankVPs[t];
    }
    return vps;
}

/// The report of the changed round: teams placed twice, repeated meetings and teams left out.
std::vector<std::string> assignmentReport(EventStore& store, standings::Standings& standings,
                                          players::Names& names, int slot, int round,
                                          const std::vector<AssignRow>& rows,
                                          const std::vector<std::pair<int, int>>& teams) {
    const auto& ev = store.slot(slot).event;
    std::map<int, double> vps = vpsBefore(store, standings, names, slot, round, ev);
    // A team missing from the map shows 0 VPs rather than inserting an entry.
    auto withVPs = [&](int team) {
        return "Team " + str(team) + " (" + standings::formatRankVPs(vps.count(team) ? vps[team] : 0.0, ev) +
               " VPs)";
    };
    // Covers only rounds before this one, so met() flags pairs that already played earlier.
    auto history = drawHistory(store, slot, round - 1);
    std::vector<std::string> rep;
    // Only the first row a team appears in is kept, so a third appearance is reported against that
    // first row.
    std::map<int, size_t> seenAt;  // team -> first row
    for (size_t i = 0; i < rows.size(); ++i) {
        auto [a, b] = teams[i];
        // A row with an empty cell is left out of the duplicate and repeat checks, and its filled
        // team then shows as not assigned below.
        if (a <= 0 || b <= 0) continue;
        // Both orientations let a team be caught whether it sits NS or EW.
        for (auto [team, opp] : {std::pair{a, b}, std::pair{b, a}}) {
            auto it = seenAt.find(team);
            if (it == seenAt.end()) {
                seenAt[team] = i;
                continue;
            }
            size_t j = it->second;
            // The teams of a triple play at two of its tables.
            if (rows[i].triple && rows[j].triple && rows[i].line1 == rows[j].line1) continue;
            // Finds the team's opponent in its earlier row. Example: row 2 holds (5,7) and row 4
            // holds (9,5). At row 4 team 5 gives j 2 and jOpp 7, so both meetings of team 5 are
            // listed.
            int jOpp = teams[j].first == team ? teams[j].second : teams[j].first;
            rep.push_back(padRight(rows[j].label, 35) + withVPs(team) + " v " + withVPs(jOpp));
            rep.push_back(padRight(rows[i].label, 35) + withVPs(team) + " v " + withVPs(opp));
        }
        if (history.met(a, b))
            rep.push_back(padRight(rows[i].label, 35) + withVPs(a) + " already played " + withVPs(b));
    }
    std::set<int> placed;
    for (auto [a, b] : teams) {
        // A pair with a missing team places neither team, which is why kNotAssigned mentions being
        // assigned against a missing team.
        if (a <= 0 || b <= 0 || isMissingTeam(ev, a) || isMissingTeam(ev, b)) continue;
        placed.insert(a);
        placed.insert(b);
    }
    for (int t = 1; t <= drawTeamCount(store, slot); ++t)
        if (!placed.count(t) && !isMissingTeam(ev, t)) rep.push_back(withVPs(t) + kNotAssigned);
    return rep;
}

void writeReportFile(const std::filesystem::path& file, const std::vector<std::string>& rep) {
    std::filesystem::create_directories(file.parent_path());
    // The folder is created first and any old report is truncated. The header goes out even when
    // the report is empty, with CRLF line ends.
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) throw app::FileError("Cannot write " + file.string());
    f << "Assignment Duplications and Omissions\r\n\r\nNote that you cannot set up a new Triple in these "
         "changes\r\n\r\n";
    for (auto& line : rep) f << line << "\r\n";
    // Checking again after the writes catches a failure during writing, not just on opening.
    if (!f) throw app::FileError("Cannot write " + file.string());
}

/// Writes the rows' teams into both lines of each section: table assignment, first board and the
/// board cells' seats (scores are kept). Line 2 swaps the seats, and in a triple takes its East-West
/// team from the row that closes the cycle.
void writeAssignments(EventStore& store, int round, const std::vector<AssignRow>& rows,
                      const std::vector<std::pair<int, int>>& teams) {
    // rowOf finds a table by offset from the section's first row. It therefore needs that
    // section's rows to be consecutive and numbered from table 1, as assignmentGrid builds them.
    std::map<int, size_t> firstRowOf;  // line-1 slot -> index of its first row
    for (size_t i = 0; i < rows.size(); ++i)
        if (!firstRowOf.count(rows[i].line1)) firstRowOf[rows[i].line1] = i;
    auto rowOf = [&](int line1, int table) -> const std::pair<int, int>& {
        return teams[firstRowOf[line1] + static_cast<size_t>(table - 1)];
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const int t = rows[i].table;
        // Each row goes into its line-1 component and, when one exists, its line-2 partner.
        for (int cs : {rows[i].line1, rows[i].line2}) {
            if (cs <= 0) continue;
            auto& rec = store.slot(cs);
            auto& c = rec.event;
            const bool line2 = cs == rows[i].line2;
            const int tt = store.slot(rows[i].line1).event.TripleTable[round];
            int ns = teams[i].first, ew = teams[i].second;
            if (line2) {
                if (rows[i].triple) {
                    ew = t == tt ? rowOf(rows[i].line1, t + 2).second : rowOf(rows[i].line1, t - 1).second;
                } else {
                    std::swap(ns, ew);
                }
            }
            // With FirstRound 1, round 3 and 8 boards per round, firstBoard is 17 and boards 17 to
            // 24 are written.
            const int firstBoard = (round - c.FirstRound) * c.BoardsPerRound + 1;
            const int length =
                rows[i].triple && c.RoundTriple[round] == 2 ? c.ShortSetBoards : c.BoardsPerRound;
            // A row with both teams 0 is stored with first board 0. Its board cells still get zero
            // teams.
            const bool inPlay = ns > 0 || ew > 0;
            events::setTableMatch(c, t, round, {ns, ew, inPlay ? firstBoard : 0});
            // The loop stays within boards 1..kMaxBoards whatever firstBoard and length work out
            // to.
            for (int bd = std::max(firstBoard, 1); bd < firstBoard + length && bd <= events::kMaxBoards;
                 ++bd) {
                // Only the seat teams change; the boards' scores stay as they were.
                rec.boards.at(bd, t).NSTeam = static_cast<int16_t>(ns);
                rec.boards.at(bd, t).EWTeam = static_cast<int16_t>(ew);
            }
        }
    }
}

}  // namespace

// Round 0 or any round past the event's NumRounds is refused with kSetRoundNumber. A grid whose
// size differs from `entries` throws rather than refuses. Event records are not touched here, but
// `standings` is refilled and, once the cells and triple pass, the report file is written.
app::Expected<ManualCheck> checkManualAssignments(const app::Context& ctx, events::OpenEvent& open,
                                                  standings::Standings& standings, players::Names& names,
                                                  int round, const std::vector<RowEntry>& entries) {
    auto& store = open.store();
    const int slot = openEvent(open);
    if (round < 1 || round > std::min<int>(store.slot(slot).event.NumRounds, events::kMaxRounds))
        return refusal(app::Reason::Invalid, kSetRoundNumber);
    const auto& ev = store.slot(slot).event;
    ManualCheck check;
    check.round = round;
    check.rows = assignmentGrid(open, round);
    if (entries.size() != check.rows.size())
        throw app::KestrovaError("The grid does not match the round's tables");
    // The highest team allowed is twice the control event's table count, e.g. 8 tables allow teams
    // 1 to 16.
    auto teams = teamsOfCells(check.rows, entries, 2L * ev.NumTables);
    if (!teams) return teams.refusal();
    check.teams = std::move(*teams);
    // The triple check comes before the report, so a refused grid writes no report file.
    if (auto r = brokenTriple(store, round, check.rows, check.teams)) return *r;
    check.report = assignmentReport(store, standings, names, slot, round, check.rows, check.teams);
    check.reportFile = ctx.reportsFolder / "AssignReport.txt";
    writeReportFile(check.reportFile, check.report);
    return check;
}

// Unlike the file, an empty report gives "" and lines end in a plain newline.
std::string ManualCheck::reportText() const {
    if (report.empty()) return "";
    std::string text = "Assignment Duplications and Omissions\n\n";
    for (auto& line : report) text += line + "\n";
    return text;
}

// The check is not repeated here; `check` must come from checkManualAssignments on the same open
// event. CurrentRound in the control event and components is raised to the round, never lowered,
// before the save.
app::Outcome applyManualAssignments(events::OpenEvent& open, const ManualCheck& check) {
    auto& store = open.store();
    const int slot = openEvent(open);
    writeAssignments(store, check.round, check.rows, check.teams);
    for (int cs : eventAndComponents(store, slot)) {
        auto& c = store.slot(cs).event;
        if (c.CurrentRound < check.round) c.CurrentRound = static_cast<uint8_t>(check.round);
    }
    events::saveEvent(store, slot);
    return app::Outcome::done("Assignments set OK");
}

// Covers teams 1 to drawTeamCount, skipping those the event lists as missing.
std::vector<TeamItem> presentTeamList(events::OpenEvent& open, players::Names& teamNames) {
    int slot = openEvent(open);
    auto& store = open.store();
    const auto& names = teamNames.combineNames(store, slot);
    const auto& ev = store.slot(slot).event;
    std::vector<TeamItem> out;
    for (int t = 1; t <= drawTeamCount(store, slot); ++t)
        if (!isMissingTeam(ev, t)) out.push_back({t, teamText(t, names.teamName(t))});
    return out;
}

// The stored list is sorted on a copy, so the event's own order is untouched.
std::vector<TeamItem> missingTeamList(events::OpenEvent& open, players::Names& teamNames) {
    int slot = openEvent(open);
    auto& store = open.store();
    const auto& names = teamNames.combineNames(store, slot);
    auto list = missingTeams(store.slot(slot).event);
    std::sort(list.begin(), list.end());
    std::vector<TeamItem> out;
    for (int t : list) out.push_back({t, teamText(t, names.teamName(t))});
    return out;
}

// Sorts and removes duplicates, then keeps at most kMaxMissingTeams, the lowest numbers. Each
// record's list is 1-based with the rest zeroed. Every standings flag is cleared before only
// in-range teams are set.
void saveMissingDetails(events::OpenEvent& open, standings::Standings& standings, std::vector<int> missing) {
    int slot = openEvent(open);
    auto& store = open.store();
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    if (missing.size() > kMaxMissingTeams) missing.resize(kMaxMissingTeams);
    for (int cs : eventAndComponents(store, slot)) {
        auto& c = store.slot(cs).event;
        c.MissingTeams.fill(0);
        for (size_t i = 0; i < missing.size(); ++i)
            c.MissingTeams[static_cast<int>(i) + 1] = static_cast<int16_t>(missing[i]);
    }
    for (int t = 1; t <= events::kMaxTeams; ++t) standings.TeamMissing[t] = false;
    for (int t : missing)
        if (t >= 1 && t <= events::kMaxTeams) standings.TeamMissing[t] = true;
    events::saveEvent(store, slot);
}

namespace {

/// The missing list with `teams` added, or the refusal naming the first team that cannot be added.
app::Expected<std::vector<int>> missingListWith(events::OpenEvent& open, const std::vector<int>& teams) {
    // Works on a copy, so a refusal leaves the stored list as it was. A team found in the list
    // that the stored event does not count as missing was added earlier in this same call, so it
    // is "named twice". A team already missing, or outside 1..present, is "not a present team".
    int slot = openEvent(open);
    const auto& ev = open.store().slot(slot).event;
    auto list = missingTeams(ev);
    const int present = drawTeamCount(open.store(), slot);
    for (int team : teams) {
        const bool listed = std::find(list.begin(), list.end(), team) != list.end();
        if (listed && !isMissingTeam(ev, team))
            return app::Outcome::refused(app::Reason::Invalid, "Team " + str(team) + " is named twice");
        if (team < 1 || team > present || listed)
            return app::Outcome::refused(app::Reason::NotFound,
                                         "Team " + str(team) + " is not a present team");
        if (list.size() >= static_cast<size_t>(kMaxMissingTeams))
            return app::Outcome::refused(app::Reason::NotAllowed,
                                         "At most " + str(kMaxMissingTeams) + " teams can be missing");
        list.push_back(team);
    }
    return list;
}

/// "rounds 1 to 3 and 5", "round 2".
std::string roundsText(const std::vector<int>& rounds) {
    // Assumes ascending rounds. {1,2,3,5} gives "rounds 1 to 3 and 5", {4,6,7} gives "rounds 4 and
    // 6 to 7", and {2} gives "round 2".
    std::vector<std::string> runs;
    for (size_t i = 0; i < rounds.size();) {
        size_t j = i;
        while (j + 1 < rounds.size() && rounds[j + 1] == rounds[j] + 1) ++j;
        runs.push_back(j > i ? str(rounds[i]) + " to " + str(rounds[j]) : str(rounds[i]));
        i = j + 1;
    }
    std::string s = rounds.size() == 1 ? "round " : "rounds ";
    for (size_t i = 0; i < runs.size(); ++i)
        s += (i == 0 ? "" : i + 1 == runs.size() ? " and " : ", ") + runs[i];
    return s;
}

std::string teamsText(const std::vector<int>& teams) {
    // Joins with commas and a final "and": {3,5,9} gives "teams 3, 5 and 9".
    std::string s = teams.size() == 1 ? "team " : "teams ";
    for (size_t i = 0; i < teams.size(); ++i)
        s += (i == 0 ? "" : i + 1 == teams.size() ? " and " : ", ") + str(teams[i]);
    return s;
}

/// Calls each(round, component, table) for every table where `team` plays, round by round.
template <class F>
void forEachTableOf(EventStore& store, int slot, int team, F each) {
    // Reads the stored table matches of every round up to the clamped NumRounds. A team seated at
    // more than one table in a round calls `each` once for each of them.
    const int rounds = std::clamp<int>(store.slot(slot).event.NumRounds, 0, events::kMaxRounds);
    for (int r = 1; r <= rounds; ++r)
        for (int cs : componentsOfRound(store, slot, r)) {
            const auto& c = store.slot(cs).event;
            for (int t = 1; t <= std::clamp<int>(c.NumTables, 0, events::kMaxTables); ++t) {
                const events::TableMatch m = events::tableMatch(c, t, r);
                if (m.ns == team || m.ew == team) each(r, cs, t);
            }
        }
}

}  // namespace

app::Outcome markMissing(events::OpenEvent& open, standings::Standings& standings,
                         const std::vector<int>& teams) {
    // All or nothing: one team that cannot move refuses the whole call before anything is saved.
    auto list = missingListWith(open, teams);
    if (!list) return list.refusal();
    saveMissingDetails(open, standings, *list);
    return app::Outcome::done();
}

std::vector<int> roundsWithResults(events::OpenEvent& open, int team) {
    const int slot = openEvent(open);
    auto& store = open.store();
    // In match-results mode a round counts when the table's VP result is set. In board mode it
    // counts when any board of the table's block is scored. The set removes repeats and keeps
    // rounds in ascending order.
    const bool boards = store.slot(slot).event.ResultsMode == events::ResultsMode::Boards;
    std::set<int> rounds;
    forEachTableOf(store, slot, team, [&](int r, int cs, int t) {
        const auto& rec = store.slot(cs);
        if (!boards) {
            if (rec.event.TeamVPResult(t, r) != events::kNoVPs) rounds.insert(r);
            return;
        }
        const auto blk = events::boardBlock(rec.event, t, r);
        // A block whose first board is 0 has no boards and is skipped.
        for (int b = std::max(blk.first, 1);
             blk.first > 0 && b < blk.first + blk.count && b <= events::kMaxBoards; ++b)
            if (rec.contracts.at(b, t).NSScore != events::kUnscored) rounds.insert(r);
    });
    return {rounds.begin(), rounds.end()};
}

// Refusal, question and save happen in that order. While `question` is set nothing is stored, and
// the caller runs again with resultsAccepted set. After the save, the earliest drawn round holding
// a marked team where it has no result is offered for a redraw.
MissingStep markMissingStep(events::OpenEvent& open, standings::Standings& standings,
                            const std::vector<int>& teams, const MissingAnswers& answers) {
    MissingStep step;
    auto list = missingListWith(open, teams);
    if (!list) {
        step.outcome = list.refusal();
        return step;
    }
    std::map<int, std::vector<int>> played;  // team -> rounds with its results
    for (int team : teams)
        if (auto rounds = roundsWithResults(open, team); !rounds.empty()) played[team] = rounds;
    if (!played.empty() && !answers.resultsAccepted) {
        std::string q;
        for (const auto& [team, rounds] : played)
            q += (q.empty() ? "Team " : "; team ") + str(team) + " has results in " + roundsText(rounds);
        q += played.size() == 1 ? ": marking it missing takes it out of the standings. Are you sure?"
                                : ": marking them missing takes them out of the standings. Are you sure?";
        step.question = q;
        return step;
    }
    saveMissingDetails(open, standings, *list);
    step.outcome = app::Outcome::done();

    // The first drawn round that holds one of them where it has not played yet.
    auto& store = open.store();
    const int slot = open.slot();
    std::map<int, std::set<int>> drawnWith;  // round -> teams its draw holds
    for (int team : teams) {
        // operator[] gives an empty list for a team without results, so each round its draw holds
        // it counts.
        const auto& rounds = played[team];
        forEachTableOf(store, slot, team, [&](int r, int, int) {
            if (std::find(rounds.begin(), rounds.end(), r) == rounds.end()) drawnWith[r].insert(team);
        });
    }
    if (!drawnWith.empty()) {
        // The map is ordered by round, so its first entry is the earliest such round.
        const auto& [round, held] = *drawnWith.begin();
        step.redrawRound = round;
        const std::vector<int> heldTeams(held.begin(), held.end());
        step.redrawQuestion = "Round " + str(round) + " is drawn with " + teamsText(heldTeams) +
                              ", now missing, in it. Do you wish to draw round " + str(round) + " again?";
    }
    return step;
}

std::string drawStillHoldsMissingTeam(int round) {
    return "The draw of round " + str(round) + " still holds a missing team";
}

// Removes from a copy. A team not missing, or named a second time after its first removal, is
// refused before anything is saved.
app::Outcome markPresent(events::OpenEvent& open, standings::Standings& standings,
                         const std::vector<int>& teams) {
    int slot = openEvent(open);
    auto list = missingTeams(open.store().slot(slot).event);
    for (int team : teams) {
        auto it = std::find(list.begin(), list.end(), team);
        if (it == list.end())
            return app::Outcome::refused(app::Reason::NotFound, "Team " + str(team) + " is not missing");
        list.erase(it);
    }
    saveMissingDetails(open, standings, list);
    return app::Outcome::done();
}

// Single-team form of the list version, with the same refusals.
app::Outcome markMissing(events::OpenEvent& open, standings::Standings& standings, int team) {
    return markMissing(open, standings, std::vector<int>{team});
}

app::Outcome markPresent(events::OpenEvent& open, standings::Standings& standings, int team) {
    return markPresent(open, standings, std::vector<int>{team});
}

std::vector<Sitter> sitterList(events::OpenEvent& open) {
    int slot = openEvent(open);
    const auto& ev = open.store().slot(slot).event;
    std::vector<Sitter> out;
    // Reads the 1-based slots until the first team 0 or kMaxSitters; the list is then sorted by
    // team.
    for (int i = 1; i <= kMaxSitters && ev.SitterTeam[i] != 0; ++i)
        out.push_back({ev.SitterTeam[i], ev.SitterSetting[i]});
    std::sort(out.begin(), out.end(), [](const Sitter& a, const Sitter& b) { return a.team < b.team; });
    return out;
}

// Present teams with sitters removed, still in number order.
std::vector<TeamItem> sitterTeamChoices(events::OpenEvent& open, players::Names& names) {
    auto sitters = sitterList(open);
    std::vector<TeamItem> out;
    for (auto& item : presentTeamList(open, names))
        if (std::none_of(sitters.begin(), sitters.end(),
                         [&](const Sitter& s) { return s.team == item.team; }))
            out.push_back(item);
    return out;
}

std::vector<TableChoice> freeTables(events::OpenEvent& open) {
    int slot = openEvent(open);
    auto& store = open.store();
    auto sitters = sitterList(open);
    std::vector<TableChoice> out;
    // Only the sections of the first session's round are offered. A table position already given
    // to a sitter is left out.
    for (auto sec : sectionsOfRound(store, slot, firstSessionRound(store, slot))) {
        const auto& c = store.slot(sec.line1).event;
        const EventRecord* partner = sec.line2 > 0 ? &store.slot(sec.line2).event : nullptr;
        for (int t = 1; t <= std::clamp<int>(c.NumTables, 0, events::kMaxTables); ++t) {
            int pos = tablePosition(c, t);
            if (std::any_of(sitters.begin(), sitters.end(), [&](const Sitter& s) { return s.table == pos; }))
                continue;
            out.push_back({sectionLabel(c, partner) + " - Table " + str(t), pos});
        }
    }
    return out;
}

// Sorts by team, keeps at most kMaxSitters, and zeroes both arrays in every record before filling
// them 1-based.
void saveSitterDetails(events::OpenEvent& open, std::vector<Sitter> sitters) {
    int slot = openEvent(open);
    auto& store = open.store();
    std::sort(sitters.begin(), sitters.end(),
              [](const Sitter& a, const Sitter& b) { return a.team < b.team; });
    if (sitters.size() > kMaxSitters) sitters.resize(kMaxSitters);
    for (int cs : eventAndComponents(store, slot)) {
        auto& c = store.slot(cs).event;
        c.SitterTeam.fill(0);
        c.SitterSetting.fill(0);
        for (size_t i = 0; i < sitters.size(); ++i) {
            c.SitterTeam[static_cast<int>(i) + 1] = static_cast<int16_t>(sitters[i].team);
            c.SitterSetting[static_cast<int>(i) + 1] = static_cast<int16_t>(sitters[i].table);
        }
    }
    events::saveEvent(store, slot);
}

// Checks run in this order: sitter count, team already sitting, team present, table already taken,
// table among the free positions. The first failure refuses with nothing saved.
app::Outcome addSitter(events::OpenEvent& open, players::Names& names, int team, int tablePosition) {
    auto sitters = sitterList(open);
    if (sitters.size() >= static_cast<size_t>(kMaxSitters))
        return app::Outcome::refused(app::Reason::NotAllowed,
                                     "At most " + str(kMaxSitters) + " teams can be sitters");
    auto isTeam = [&](const auto& s) { return s.team == team; };
    if (std::any_of(sitters.begin(), sitters.end(), isTeam))
        return app::Outcome::refused(app::Reason::NotAllowed, "Team " + str(team) + " is a sitter already");
    auto teams = sitterTeamChoices(open, names);
    if (std::none_of(teams.begin(), teams.end(), isTeam))
        return app::Outcome::refused(app::Reason::NotFound, "Team " + str(team) + " is not a present team");
    auto atTable = [&](const auto& s) { return s.table == tablePosition; };
    if (std::any_of(sitters.begin(), sitters.end(), atTable))
        return app::Outcome::refused(app::Reason::NotAllowed,
                                     "Table " + str(tablePosition) + " is taken by another sitter");
    auto tables = freeTables(open);
    if (std::none_of(tables.begin(), tables.end(),
                     [&](const TableChoice& t) { return t.position == tablePosition; }))
        return app::Outcome::refused(app::Reason::NotFound,
                                     "The event has no table " + str(tablePosition) + " for a sitter");
    sitters.push_back({team, tablePosition});
    saveSitterDetails(open, sitters);
    return app::Outcome::done();
}

// Removes only the first matching entry, then saves the remaining list.
app::Outcome removeSitter(events::OpenEvent& open, int team) {
    auto sitters = sitterList(open);
    auto it = std::find_if(sitters.begin(), sitters.end(), [&](const Sitter& s) { return s.team == team; });
    if (it == sitters.end())
        return app::Outcome::refused(app::Reason::NotFound, "Team " + str(team) + " is not a sitter");
    sitters.erase(it);
    saveSitterDetails(open, sitters);
    return app::Outcome::done();
}

// The first note is always given; the second depends on the control event's Australian flag.
std::vector<std::string> sitterNotes(events::OpenEvent& open) {
    int slot = openEvent(open);
    const auto& ev = open.store().slot(slot).event;
    std::vector<std::string> notes{"Sitters only applicable for Round 2 onwards"};
    if (ev.Australian != 0)
        notes.push_back(
            "Australian - All teams have their Home Table as a Sitter Table, so this is only used to prevent "
            "Sitters "
            "playing in the Triple ");
    else
        notes.push_back(
            "UK/US - Sitters placed in Primary Section for Odd Numbered Teams, Mirror Section for Even "
            "Numbered Teams");
    return notes;
}

}  // namespace kestrova::draw
