/*
 * Draws one round of a teams event and reports on the state of the draw. drawRound works through a
 * fixed order of checks: earlier rounds drawn, the way of drawing allowed, outstanding results
 * accepted. It then ranks the present teams, splits them into sections and pairs each section.
 * Only when every section is paired and any loss of results or later draws is confirmed does it
 * clear round n and all later rounds and write the pairs into each component. Each call returns a
 * DrawStep holding either a question, for the caller to answer and call again with DrawAnswers
 * set, or an outcome. redrawLoss, nextRoundOutlook and assignDetails read the same store without
 * changing it.
 */
#include "draw/RoundDraw.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/Settings.h"
#include "app/TextUtil.h"
#include "draw/Pairing.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "scoring/Adjustments.h"
#include "standings/MatchComputation.h"
#include "standings/Totals.h"

namespace kestrova::draw {

using events::BoardBlock;
using events::SectionSlots;

using app::Icon;
using events::EventRecord;
using events::EventStore;

namespace {

std::string str(int v) { return std::to_string(v); }

// The session of the round's first component, or 0 when no component plays the round;
// forEachMeeting and drawHistory treat 0 as every session.
int sessionOfRound(EventStore& store, int slot, int round) {
    auto comps = componentsOfRound(store, slot, round);
    return comps.empty() ? 0 : store.slot(comps.front()).event.SessionNo;
}

/// Every match of rounds 1..upToRound in every component of event `slot` (only those of session
/// `session` when it is not 0): fn(ns, ew, round, atATripleTable).
template <class Fn>
void forEachMeeting(EventStore& store, int slot, int upToRound, int session, Fn&& fn) {
    for (int cs : eventComponents(store, slot)) {
        const auto& c = store.slot(cs).event;
        if (session != 0 && c.SessionNo != session) continue;
        // Table and round counts are clamped so that a bad stored count cannot index past the
        // fixed-size tables.
        int tables = std::clamp<int>(c.NumTables, 0, events::kMaxTables);
        // Rounds run from the component's own first round to the smallest of its last round,
        // upToRound and kMaxRounds; with upToRound 0 no meeting is reported.
        for (int r = std::max<int>(1, c.FirstRound);
             r <= std::min<int>({c.LastRound, upToRound, events::kMaxRounds}); ++r) {
            for (int t = 1; t <= tables; ++t) {
                const events::TableMatch m = events::tableMatch(c, t, r);
                // Only tables with both teams set count as a meeting; the triple flag lets
                // drawHistory mark both teams as having played in a triple.
                if (m.ns > 0 && m.ew > 0) fn(m.ns, m.ew, r, events::isTripleTable(c, t, r));
            }
        }
    }
}

int numRounds(EventStore& store, int slot) {
    return std::clamp<int>(store.slot(slot).event.NumRounds, 0, events::kMaxRounds);
}

// The present teams of the draw, in number order: 1..teams without the missing ones.
std::vector<int> presentTeams(EventStore& store, int slot) {
    const auto& ev = store.slot(slot).event;
    std::vector<int> out;
    // Teams are numbered 1..drawTeamCount; missing teams leave gaps and do not shift the
    // numbering.
    int teams = drawTeamCount(store, slot);
    for (int t = 1; t <= teams; ++t)
        if (!isMissingTeam(ev, t)) out.push_back(t);
    return out;
}

// Whether the screen would draw `round` within sections, as assignDetails decides.
bool withinAllowed(EventStore& store, int slot, int round) {
    // Round 1, a round that opens a session and a round with a single section can only be drawn
    // across the field.
    return round > 1 && !startsNewSession(store, slot, round) &&
           sectionsOfRound(store, slot, round).size() > 1;
}

bool defaultWithin(EventStore& store, int slot, int round) {
    if (!withinAllowed(store, slot, round)) return false;
    // writeRound stores 1 for a round drawn across the field and 2 for one drawn within sections,
    // so only a round already drawn across defaults to across again.
    int drawn = store.slot(slot).event.RoundDrawn[round];
    if (drawn == 1) return false;
    return true;
}

// The teams of each section of `round` by the way the round is drawn, each in the order of `ranked`.
std::vector<std::vector<int>> sectionTeams(EventStore& store, int slot, int round,
                                           const std::vector<int>& ranked, bool blocks, bool within) {
    // Three modes share one output shape: fixed number blocks per section, the teams that sat in
    // each section last round, or consecutive chunks of the ranking. Every mode keeps the order of
    // `ranked` inside a section.
    auto sections = sectionsOfRound(store, slot, round);
    std::vector<std::vector<int>> out(sections.size());
    if (blocks) {
        int first = 1;
        for (size_t i = 0; i < sections.size(); ++i) {
            // A section of T tables takes the next 2*(T-1) team numbers. For example, sections of
            // 5 and 4 tables get teams 1..8 and 9..14.
            int size = 2 * std::max(0, store.slot(sections[i].line1).event.NumTables - 1);
            for (int t : ranked)
                if (t >= first && t < first + size) out[i].push_back(t);
            first += size;
        }
    } else if (within) {
        for (size_t i = 0; i < sections.size(); ++i) {
            const auto& c = store.slot(sections[i].line1).event;
            // The section's teams are those seated at any of its tables in round n-1.
            std::set<int> sat;
            int tables = std::clamp<int>(c.NumTables, 0, events::kMaxTables);
            for (int t = 1; t <= tables; ++t) {
                const events::TableMatch m = events::tableMatch(c, t, round - 1);
                if (m.ns > 0) sat.insert(m.ns);
                if (m.ew > 0) sat.insert(m.ew);
            }
            // Teams of a long triple in round n-2 were kept out of round n-1's draw, so they are
            // found at round n-2's three triple tables instead.
            if (round > 2 && c.RoundTriple[round - 2] == 1 && c.TripleTable[round - 2] >= 1) {
                for (int t = c.TripleTable[round - 2];
                     t <= c.TripleTable[round - 2] + 2 && t <= events::kMaxTables; ++t)
                    if (int ns = events::tableMatch(c, t, round - 2).ns; ns > 0) sat.insert(ns);
            }
            for (int t : ranked)
                if (sat.count(t)) out[i].push_back(t);
        }
    } else {
        size_t next = 0;
        for (size_t i = 0; i < sections.size(); ++i) {
            // Across the field the ranking is cut into chunks of each section's capacity in
            // section order; teams past the total capacity are left out.
            size_t size =
                static_cast<size_t>(2 * std::max(0, store.slot(sections[i].line1).event.NumTables - 1));
            for (size_t j = 0; j < size && next < ranked.size(); ++j) out[i].push_back(ranked[next++]);
        }
    }
    return out;
}

// Calls each(table, board) for every cell a round can hold in component `c`: the round's whole
// board set at every table, and any other board of a table's stored block.
template <class F>
void forEachRoundCell(const EventRecord& c, int r, F each) {
    if (r < 1 || r > events::kMaxRounds) return;
    const int tables = std::clamp<int>(c.NumTables, 0, events::kMaxTables);
    // The round's own board range follows from its offset. With FirstRound 1 and 8 boards a round,
    // round 3 covers boards 17..24.
    const int lo = std::max(1, (r - c.FirstRound) * c.BoardsPerRound + 1);
    const int hi = std::min<int>((r - c.FirstRound + 1) * c.BoardsPerRound, events::kMaxBoards);
    for (int t = 1; t <= tables; ++t) {
        for (int b = lo; b <= hi; ++b) each(t, b);
        const BoardBlock blk = boardBlock(c, t, r);
        // Boards of a table's stored block that fall outside that range are visited too, so a
        // block written with another first board is also reached.
        for (int b = std::max(blk.first, 1);
             blk.first > 0 && b < blk.first + blk.count && b <= events::kMaxBoards; ++b)
            if (b < lo || b > hi) each(t, b);
    }
}

// The results round `r` holds: scored boards at the tables with a match (board scores), or the
// matches with a result (match results, kept on line 1).
int resultsHeld(EventStore& store, int slot, int r) {
    const bool boards = store.slot(slot).event.ResultsMode == events::ResultsMode::Boards;
    int held = 0;
    for (int cs : componentsOfRound(store, slot, r)) {
        const auto& rec = store.slot(cs);
        const auto& c = rec.event;
        if (!boards && c.LinePart == 2) continue;
        const int tables = std::clamp<int>(c.NumTables, 0, events::kMaxTables);
        for (int t = 1; t <= tables; ++t) {
            const events::TableMatch m = events::tableMatch(c, t, r);
            if (m.ns <= 0 || m.ew <= 0) continue;
            if (!boards) {
                if (c.TeamVPResult(t, r) != events::kNoVPs) ++held;
                continue;
            }
            const BoardBlock blk = boardBlock(c, t, r);
            for (int b = std::max(blk.first, 1);
                 blk.first > 0 && b < blk.first + blk.count && b <= events::kMaxBoards; ++b)
                if (rec.contracts.at(b, t).NSScore != events::kUnscored) ++held;
        }
    }
    return held;
}

bool roundIsDrawn(EventStore& store, int slot, int r) {
    // A round counts as drawn when the control event marks it or any component has a team at any
    // table.
    if (store.slot(slot).event.RoundDrawn[r] != 0) return true;
    for (int cs : componentsOfRound(store, slot, r)) {
        const auto& c = store.slot(cs).event;
        const int tables = std::clamp<int>(c.NumTables, 0, events::kMaxTables);
        for (int t = 1; t <= tables; ++t) {
            const events::TableMatch m = events::tableMatch(c, t, r);
            if (m.ns > 0 || m.ew > 0) return true;
        }
    }
    return false;
}

// Clears round `r` in every component that plays it, as if it had never been drawn: the table
// assignments, every cell of its boards (score, contract, declarer, lead, result, seats) with their
// weighted scores, the match results and adjustments, the triple and the drawn marks.
void clearRound(EventStore& store, int slot, int r) {
    for (int cs : componentsOfRound(store, slot, r)) {
        auto& rec = store.slot(cs);
        auto& c = rec.event;
        // Every cell the round can hold is reset, including stray block boards outside the round's
        // range.
        forEachRoundCell(c, r, [&](int t, int b) {
            scoring::splitScoreDelete(c, b, t);
            auto& cell = rec.contracts.at(b, t);
            cell.NSScore = events::kUnscored;
            cell.Contract = 0;
            cell.Declarer = ' ';
            cell.Lead = 0;
            rec.boards.at(b, t) = events::BoardCell{};
        });
        // All kMaxTables tables are reset, not only NumTables, so assignments left at tables
        // beyond the current table count go too.
        for (int t = 1; t <= events::kMaxTables; ++t) {
            events::setTableMatch(c, t, r, {});
            c.TeamVPResult(t, r) = static_cast<int16_t>(events::kNoVPs);
            c.TeamIMPResult(t, r) = static_cast<int16_t>(events::kNoResult);
            scoring::matchAdjustDelete(c, t, r);
        }
        c.TripleTable[r] = 0;
        c.RoundTriple[r] = 0;
        c.RoundDrawn[r] = 0;
    }
    // The control event holds only the round-level marks, so it is cleared separately even when it
    // plays no tables.
    auto& control = store.slot(slot).event;
    if (control.isControl()) {
        control.RoundDrawn[r] = 0;
        control.RoundTriple[r] = 0;
    }
}

std::string undrawnRefusal(int undrawn, int round) {
    return "Round " + str(undrawn) + " must be drawn before round " + str(round);
}

std::string roundList(const std::vector<int>& rounds) {
    // For example, {3} gives "round 3" and {3, 4, 6} gives "rounds 3, 4 and 6".
    std::string s = rounds.size() == 1 ? "round " : "rounds ";
    for (size_t i = 0; i < rounds.size(); ++i)
        s += (i == 0 ? "" : i + 1 == rounds.size() ? " and " : ", ") + str(rounds[i]);
    return s;
}

// Writes the round's pairs into one component whose round `n` is cleared (clearRound): sets each
// table's teams, first board and seats.
void writeComponent(events::SlotRecords& rec, int n, const TableList& list, int triplePosition,
                    bool shortTriple, bool newSession) {
    auto& c = rec.event;
    const bool line2 = c.LinePart == 2;
    const int tables = std::clamp<int>(c.NumTables, 0, events::kMaxTables);
    // At a session start the component's assignments for earlier rounds are blanked, so meetings
    // before this session are no longer found in it.
    if (newSession) {
        for (int r = 1; r < n; ++r)
            for (int t = 1; t <= events::kMaxTables; ++t) events::setTableMatch(c, t, r, {});
    }
    // For example, with FirstRound 4 and 6 boards a round, round 5 starts at board 7.
    const int firstBoard = (n - c.FirstRound) * c.BoardsPerRound + 1;
    // triplePosition is an event-wide table position and is turned into the component's own table
    // number. With FirstTableNo 11, position 13 becomes table 3.
    const int tripleTable = triplePosition > 0 ? triplePosition - c.FirstTableNo + 1 : 0;
    c.TripleTable[n] = static_cast<int16_t>(tripleTable);
    // RoundTriple uses 1 for a long triple and 2 for a short one, the same codes writeRound puts
    // on the control event.
    c.RoundTriple[n] = static_cast<uint8_t>(tripleTable > 0 ? (shortTriple ? 2 : 1) : 0);
    for (int t = 1; t <= tables; ++t) {
        // The list is indexed by event-wide position, so both lines of a section read the same
        // pair for a table.
        const int pos = tablePosition(c, t);
        const TablePair pr = list.get(pos);
        const bool triple = tripleTable > 0 && t >= tripleTable && t <= tripleTable + 2;
        int ns, ew;
        if (!line2) {
            ns = pr.first;
            ew = pr.second;
        } else if (triple) {
            // Line 2 of a triple: A-B, B-C, C-A, so that each team meets both others.
            ns = pr.first;
            ew = list.get(t == tripleTable ? pos + 2 : pos - 1).second;
        } else {
            ns = pr.second;
            ew = pr.first;
        }
        // A position without a pair leaves the table empty; the cleared round keeps it so.
        if (ns <= 0 || ew <= 0) continue;
        // Only the three triple tables of a short triple play the shorter set.
        const int length = triple && shortTriple ? c.ShortSetBoards : c.BoardsPerRound;
        events::setTableMatch(c, t, n, {ns, ew, firstBoard});
        for (int b = firstBoard; b < firstBoard + length && b <= events::kMaxBoards; ++b) {
            // Board numbers below 1 can arise when n lies before the component's first round; they
            // are skipped.
            if (b < 1) continue;
            rec.boards.at(b, t).NSTeam = static_cast<int16_t>(ns);
            rec.boards.at(b, t).EWTeam = static_cast<int16_t>(ew);
        }
    }
}

std::string joinTeams(const std::vector<int>& teams) {
    std::string s;
    for (size_t i = 0; i < teams.size(); ++i) s += (i ? ", " : "") + str(teams[i]);
    return s;
}

app::Outcome refusal(std::string text) {
    return app::Outcome::refused(app::Reason::NotAllowed, std::move(text));
}

/// The ways of drawing that the round does not allow: across the field while teams must keep their
/// start section (when the round could be drawn within sections), and within sections at the start of
/// a session.
std::optional<app::Outcome> acrossRefused(EventStore& store, int slot, int n, const DrawChoices& ch,
                                          bool within) {
    // The only refused case is a draw across the field while start sections must be kept and the
    // round could have been drawn within sections.
    if (ch.keepStartSection && !within && withinAllowed(store, slot, n))
        return refusal(kAcrossWithStartSection);
    return std::nullopt;
}

/// The teams of the previous round's long triples, who play its second part in round `n`, with a note
/// for each section that has one.
std::set<int> longTripleSecondPart(EventStore& store, int slot, int n, std::vector<std::string>& notes) {
    // These teams are only noted here; drawOrder removes them from the ranking.
    std::set<int> excluded;
    if (n < 2) return excluded;
    for (auto s : sectionsOfRound(store, slot, n - 1)) {
        const auto& c = store.slot(s.line1).event;
        std::set<int> teams = longTripleTeams(store, s.line1, n - 1);
        if (c.RoundTriple[n - 1] != 1 || teams.empty()) continue;
        excluded.insert(teams.begin(), teams.end());
        notes.push_back(app::trim(c.SectionName) + " Long Triple Part 2 Teams " +
                        joinTeams(std::vector<int>(teams.begin(), teams.end())) +
                        " excluded from this assignment");
    }
    return excluded;
}

/// The order the draw takes the teams in: round 1 by number (or the Australian zigzag), later rounds
/// by the ranking after round n - 1, teams the ranking does not place after it. Missing teams and
/// `excluded` are left out. The ranking is gathered into `standings` (the names refreshed on the way).
std::vector<int> drawOrder(EventStore& store, standings::Standings& standings, players::Names& names,
                           int slot, int n, const DrawChoices& ch, const std::set<int>& excluded) {
    const auto& ev = store.slot(slot).event;
    const int teamCount = drawTeamCount(store, slot);
    std::vector<int> ranked;
    if (n == 1) {
        // The zigzag order applies only to round 1 of a single Australian event, and only when
        // chosen.
        if (ev.Australian != 0 && ev.AustMulti == 0 && ch.zigzag) {
            ranked = zigzagOrder(store, slot);
        } else {
            for (int t = 1; t <= teamCount; ++t) ranked.push_back(t);
        }
    } else {
        // The ranking comes from totals over rounds 1..n-1 and is read from standings.CompRanked.
        standings::Totals totals(store, slot, standings, &names);
        totals.computeTotals(
            {.fromRound = 1, .toRound = n - 1, .excludeAdjustments = false, .setImps = true});
        auto& s = standings;
        // `seen` keeps a team from being taken twice when the ranking lists it more than once.
        std::vector<uint8_t> seen(static_cast<size_t>(teamCount) + 1, 0);
        int positions = std::clamp<int>(std::max<int>(ev.NumTables, ev.NumTeams), 0, events::kMaxTeams);
        for (int p = 1; p <= positions; ++p) {
            int t = s.CompRanked[p];
            if (t >= 1 && t <= teamCount && !seen[t]) {
                seen[t] = 1;
                ranked.push_back(t);
            }
        }
        // Teams the ranking did not place go to the foot in number order, so every team
        // 1..teamCount appears once before filtering.
        for (int t = 1; t <= teamCount; ++t)
            if (!seen[t]) ranked.push_back(t);
    }
    // Missing and excluded teams are removed only after ranking, so they never shift another
    // team's place.
    ranked.erase(std::remove_if(ranked.begin(), ranked.end(),
                                [&](int t) { return isMissingTeam(ev, t) || excluded.count(t) > 0; }),
                 ranked.end());
    return ranked;
}

/// The pairs of every section of the round, none written yet.
struct RoundPairs {
    TableList list;
    std::vector<int> triplePositions;  ///< per section, 0 without a triple
    bool tripleAsked = false;          ///< a section needed a triple (and it was confirmed)
    std::vector<TablePair> repeats;    ///< the pairs that meet again, section by section
};

/// Pairs each section in turn. A triple needs its confirmation first (and a LONG one a round that
/// does not close a session); a sitter clash needs its answer.
RoundPairs pairSections(EventStore& store, int slot, int n, const std::vector<SectionSlots>& sections,
                        const std::vector<std::vector<int>>& teams, const DrawHistory& history,
                        const DrawChoices& ch, const DrawAnswers& answers, DrawStep& step) {
    // Sections are paired in order, and the first that needs a question or is refused stops the
    // loop. The partial result is then ignored by drawRound, which checks `step`.
    RoundPairs out;
    out.triplePositions.assign(sections.size(), 0);
    AssignOptions options;
    options.danish = ch.danish;
    options.retriple = ch.retriple;
    options.sittersInTriple = ch.sittersInTriple;
    options.firstRound = n == 1;
    options.fewestRepeats = ch.fewestRepeats;
    for (size_t i = 0; i < sections.size(); ++i) {
        // Only the first odd section asks for a triple; later odd sections reuse the same
        // confirmation.
        if (teams[i].size() % 2 != 0 && !out.tripleAsked) {
            // A long triple plays its second part in round n+1, so it is refused when round n
            // closes a session or is the last round.
            if (ch.longTriple && (startsNewSession(store, slot, n + 1) || n == numRounds(store, slot))) {
                step.outcome = refusal(kLongTripleLastRound);
                return out;
            }
            if (!answers.tripleConfirmed) {
                step.question = DrawQuestion{DrawQuestion::Kind::Triple,
                                             "Round " + str(n) + " needs a Triple: confirm a " +
                                                 (ch.longTriple ? "LONG" : "SHORT") + " Triple?",
                                             {},
                                             {}};
                return out;
            }
            out.tripleAsked = true;
        }
        const auto& c = store.slot(sections[i].line1).event;
        // out.list is shared by every section, so the whole round's pairs gather in one list that
        // writeRound later reads by table position.
        auto d = drawSection(teams[i], c.FirstTableNo, std::clamp<int>(c.NumTables, 0, events::kMaxTables),
                             history, options, answers.sitters, out.list);
        if (d.clash) {
            step.question = DrawQuestion{DrawQuestion::Kind::Sitters, d.clash->question(), *d.clash, {}};
            return out;
        }
        if (!d.ok) {
            step.outcome = d.refusal;
            return out;
        }
        out.triplePositions[i] = d.triplePosition;
        out.repeats.insert(out.repeats.end(), d.repeats.begin(), d.repeats.end());
    }
    // The outcome is set to done only once every section has been paired.
    step.outcome = app::Outcome::done();
    return out;
}

/// The repeat meetings of a draw with the fewest, as the end of its message, each with the last round
/// the two met before round n: " with 2 repeat meetings: 3 v 9 (round 2), 12 v 14 (round 5)".
std::string repeatsText(EventStore& store, int slot, int n, const std::vector<TablePair>& repeats,
                        int session) {
    if (repeats.empty()) return "";
    std::map<std::pair<int, int>, int> last;
    // Meetings are gathered with the same session filter as the draw's history, so a repeat is
    // dated by a round that was counted against it.
    forEachMeeting(store, slot, n - 1, session, [&](int ns, int ew, int round, bool) {
        int& r = last[{std::min(ns, ew), std::max(ns, ew)}];
        r = std::max(r, round);
    });
    std::string s = " with " + str(static_cast<int>(repeats.size())) +
                    (repeats.size() == 1 ? " repeat meeting: " : " repeat meetings: ");
    for (size_t i = 0; i < repeats.size(); ++i) {
        const auto& p = repeats[i];
        s += (i ? ", " : "") + str(p.first) + " v " + str(p.second);
        // A pair with no earlier meeting found keeps the map's default 0 and gets no round note.
        if (int r = last[{std::min(p.first, p.second), std::max(p.first, p.second)}]; r > 0)
            s += " (round " + str(r) + ")";
    }
    return s;
}

/// Writes the pairs into every component of the round (a component no section draws into is cleared
/// for the round), then marks the round drawn in the control event and every component.
void writeRound(EventStore& store, int slot, int n, const std::vector<SectionSlots>& sections,
                const RoundPairs& pairs, const DrawChoices& ch, bool within, bool newSession) {
    bool anyTriple = false;
    for (size_t i = 0; i < sections.size(); ++i) {
        anyTriple = anyTriple || pairs.triplePositions[i] > 0;
        // Both lines of a section receive the same list and triple position; a missing line-2 slot
        // is 0 and is skipped.
        for (int cs : {sections[i].line1, sections[i].line2})
            if (cs > 0)
                writeComponent(store.slot(cs), n, pairs.list, pairs.triplePositions[i], !ch.longTriple,
                               newSession);
    }
    // A component that plays the round but belongs to no drawn section is written from the list
    // without a triple.
    for (int cs : componentsOfRound(store, slot, n)) {
        bool written = std::any_of(sections.begin(), sections.end(),
                                   [&](const SectionSlots& s) { return s.line1 == cs || s.line2 == cs; });
        if (!written) writeComponent(store.slot(cs), n, pairs.list, 0, false, newSession);
    }

    // These codes are read back by defaultWithin and assignDetails.
    const uint8_t kind = within ? 2 : 1;
    const uint8_t tripleKind = anyTriple ? (ch.longTriple ? 1 : 2) : 0;
    std::vector<int> all = eventComponents(store, slot);
    // The control event is marked as well, even when it is not one of the components.
    if (std::find(all.begin(), all.end(), slot) == all.end()) all.push_back(slot);
    for (int cs : all) {
        auto& c = store.slot(cs).event;
        c.CurrentRound = static_cast<uint8_t>(n);
        c.RoundDrawn[n] = kind;
        // The triple length is remembered only when a triple was confirmed in this draw;
        // assignDetails offers it as the default later.
        if (pairs.tripleAsked) c.LongTriple = ch.longTriple ? events::kTrue : events::kFalse;
    }
    auto& control = store.slot(slot).event;
    if (control.isControl()) control.RoundTriple[n] = tripleKind;
}

}  // namespace

std::string RedrawLoss::text() const {
    // For example, results {(3, 5), (4, 2)} and later draw {4}, again, give "Drawing round 3 again
    // loses 5 results of round 3 and 2 of round 4, and clears the draw of round 4."
    std::string s = "Drawing round " + str(round) + (again ? " again" : "");
    if (!results.empty()) {
        s += " loses ";
        for (size_t i = 0; i < results.size(); ++i) {
            const auto [r, held] = results[i];
            s += (i == 0                    ? ""
                  : i + 1 == results.size() ? " and "
                                            : ", ") +
                 str(held) + (i == 0 ? (held == 1 ? " result" : " results") : "") + " of round " + str(r);
        }
        if (!laterDraws.empty()) s += ",";
    }
    if (!laterDraws.empty())
        s += std::string(results.empty() ? "" : " and") + " clears the " +
             (laterDraws.size() == 1 ? "draw of " : "draws of ") + roundList(laterDraws);
    return s + ".";
}

RedrawLoss redrawLoss(EventStore& store, int slot, int round) {
    RedrawLoss loss;
    loss.round = round;
    const int rounds = numRounds(store, slot);
    // An out-of-range round returns a loss with no results and no later draws.
    if (round < 1 || round > rounds) return loss;
    loss.again = roundIsDrawn(store, slot, round);
    for (int r = round; r <= rounds; ++r) {
        // Results are counted from round `round` itself onwards, because clearing removes them
        // too; later draws count only rounds after it.
        if (int held = resultsHeld(store, slot, r); held > 0) loss.results.push_back({r, held});
        if (r > round && roundIsDrawn(store, slot, r)) loss.laterDraws.push_back(r);
    }
    return loss;
}

namespace {

std::string resultsOutstanding(int missing) {
    return str(missing) + (missing == 1 ? " result" : " results") + " outstanding";
}

/// "n results outstanding at Tables 2, 5": the results a round still lacks and the (event-wide)
/// tables that lack them.
std::string outstandingText(EventStore& store, int slot, int round, int missing) {
    std::set<int> tables;
    // Tables are gathered into a set, so they come out in ascending order with each listed once.
    for (const auto& t : events::tablesAwaitingResults(store, slot, round)) tables.insert(t.position);
    std::string out = resultsOutstanding(missing);
    if (tables.empty()) return out;
    out += tables.size() == 1 ? " at Table " : " at Tables ";
    bool first = true;
    for (int t : tables) {
        out += (first ? "" : ", ") + str(t);
        first = false;
    }
    return out;
}

}  // namespace

int firstUndrawnRound(EventStore& store, int slot, int round) {
    // Returns the lowest round below `round` that has not been drawn, or 0 when all have been.
    for (int r = 1; r < round && r <= events::kMaxRounds; ++r)
        if (!roundIsDrawn(store, slot, r)) return r;
    return 0;
}

DrawStep drawRound(events::OpenEvent& open, standings::Standings& standings, players::Names& names, int n,
                   const DrawChoices& ch, const DrawAnswers& answers) {
    DrawStep step;
    auto& store = open.store();
    const int slot = open.slot();
    // No open event is a caller error and throws, unlike the refusals, which are returned as
    // outcomes.
    if (slot < 1) throw app::KestrovaError("No event is open");
    if (n < 1 || n > numRounds(store, slot)) {
        step.outcome = refusal(kSetRoundNumber);
        return step;
    }
    auto sections = sectionsOfRound(store, slot, n);
    if (sections.empty()) throw app::KestrovaError("The event has no section playing round " + str(n));
    const bool newSession = startsNewSession(store, slot, n);
    // Round 1 is always drawn across the field, whatever was chosen.
    const bool within = ch.withinSection && n > 1;

    if (int undrawn = firstUndrawnRound(store, slot, n); undrawn > 0) {
        step.outcome = refusal(undrawnRefusal(undrawn, n));
        return step;
    }
    if (auto r = acrossRefused(store, slot, n, ch, within)) {
        step.outcome = *r;
        return step;
    }
    // Missing results of the previous round only ask a question; once accepted, the draw goes on
    // with the ranking as it stands.
    if (int missing = n > 1 ? missingResults(store, slot, n - 1) : 0;
        missing > 0 && !answers.outstandingAccepted) {
        step.question =
            DrawQuestion{DrawQuestion::Kind::Outstanding,
                         outstandingText(store, slot, n - 1, missing) + ": Are you sure you want to Assign?",
                         {},
                         {}};
        return step;
    }
    if (within && newSession) {
        step.outcome = refusal(kWithinAtNewSession);
        return step;
    }

    // With rematches allowed, the history covers only the current session, so meetings from
    // earlier sessions do not forbid a pair.
    DrawHistory history =
        drawHistory(store, slot, n - 1, ch.allowRematch ? sessionOfRound(store, slot, n) : 0);
    std::set<int> excluded = longTripleSecondPart(store, slot, n, step.notes);
    auto ranked = drawOrder(store, standings, names, slot, n, ch, excluded);
    // Round 1 and keep-start-section draws split teams by fixed number blocks; otherwise by where
    // they sat or by ranking chunks.
    auto teams = sectionTeams(store, slot, n, ranked, n == 1 || ch.keepStartSection, within);

    // Nothing is written until every section is paired.
    RoundPairs pairs = pairSections(store, slot, n, sections, teams, history, ch, answers, step);
    // A question or a refusal from any section returns before anything is written.
    if (step.question || !step.outcome.ok) return step;

    // The redraw question comes after pairing, so a round that cannot be paired is refused without
    // first asking to lose results.
    RedrawLoss loss = redrawLoss(store, slot, n);
    if (!loss.empty() && !answers.redrawConfirmed) {
        step.question = DrawQuestion{DrawQuestion::Kind::Redraw,
                                     loss.text() + " Are you sure you want to draw round " + str(n) + "?",
                                     {},
                                     loss};
        return step;
    }
    // The later rounds were drawn from the ranking this draw changes: they go wholly, with round n's
    // old draw and results.
    for (int r = numRounds(store, slot); r >= n; --r) clearRound(store, slot, r);
    writeRound(store, slot, n, sections, pairs, ch, within, newSession);
    // The event is saved only after the write is complete.
    events::saveEvent(store, slot);
    const bool anyTriple =
        std::any_of(pairs.triplePositions.begin(), pairs.triplePositions.end(), [](int p) { return p > 0; });
    step.outcome = app::Outcome::done(
        "Round " + str(n) + " drawn (" + (within ? "Within Sections" : "Over All Sections") + ")" +
        (anyTriple ? (ch.longTriple ? ", Long Triple" : ", Short Triple") : "") +
        repeatsText(store, slot, n, pairs.repeats, ch.allowRematch ? sessionOfRound(store, slot, n) : 0));
    return step;
}

bool fewestRepeatsMayHelp(const app::Outcome& refusal, const DrawChoices& choices) {
    // Only an Impossible refusal can be helped, and only when neither the Danish draw nor the
    // fewest-repeats draw was already in use.
    if (refusal.ok || refusal.reason != app::Reason::Impossible || choices.danish || choices.fewestRepeats)
        return false;
    AssignOptions options;
    options.retriple = choices.retriple;
    options.sittersInTriple = choices.sittersInTriple;
    // The message must match one of the two pairing failures exactly; any other Impossible refusal
    // does not qualify.
    return refusal.message == unableToAssignMessage() || refusal.message == tripleFailedMessage(options);
}

DrawStep drawSelectedRound(events::OpenEvent& open, standings::Standings& standings, players::Names& names,
                           int round, const DrawChoices& choices, const DrawAnswers& answers) {
    DrawStep step;
    auto& store = open.store();
    // The range and undrawn checks run before the confirmation question, so a round that cannot be
    // drawn is never confirmed; drawRound repeats them.
    if (round < 1 || round > numRounds(store, open.slot())) {
        step.outcome = refusal(kSetRoundNumber);
        return step;
    }
    if (int undrawn = firstUndrawnRound(store, open.slot(), round); undrawn > 0) {
        step.outcome = refusal(undrawnRefusal(undrawn, round));
        return step;
    }
    if (choices.withinSection && startsNewSession(store, open.slot(), round)) {
        step.outcome = refusal(kSelectedWithinAtNewSession);
        return step;
    }
    // Once confirmed, the same answers go on to drawRound, which may still ask its own questions.
    if (!answers.roundConfirmed) {
        step.question = DrawQuestion{
            DrawQuestion::Kind::Round, "Confirm you wish to do a Round " + str(round) + " Draw ?", {}, {}};
        return step;
    }
    return drawRound(open, standings, names, round, choices, answers);
}

DrawChoices rememberedChoices(const app::SettingsStore& settings) {
    // Only these three choices persist between runs; every other field keeps its default.
    DrawChoices ch;
    ch.danish = app::read(settings, app::settings::kDanishDraw);
    ch.keepStartSection = app::read(settings, app::settings::kDrawKeepsStartSection);
    ch.zigzag = app::read(settings, app::settings::kDrawZigZag);
    return ch;
}

void rememberChoices(app::SettingsStore& settings, const DrawChoices& ch) {
    app::write(settings, app::settings::kDanishDraw, ch.danish);
    app::write(settings, app::settings::kDrawKeepsStartSection, ch.keepStartSection);
    app::write(settings, app::settings::kDrawZigZag, ch.zigzag);
}

DrawHistory drawHistory(EventStore& store, int slot, int upToRound, int session) {
    // The history is sized for every possible team number, not only the present teams.
    DrawHistory h(events::kMaxTeams);
    forEachMeeting(store, slot, upToRound, session, [&](int ns, int ew, int, bool triple) {
        h.setMet(ns, ew);
        if (triple) {
            h.setPlayedTriple(ns);
            h.setPlayedTriple(ew);
        }
    });
    const auto& ev = store.slot(slot).event;
    // The sitter list ends at the first zero entry.
    for (int i = 1; i <= events::kMaxSitters && ev.SitterTeam[i] != 0; ++i)
        h.setSitter(ev.SitterTeam[i], ev.SitterSetting[i]);
    return h;
}

std::set<int> longTripleTeams(EventStore& store, int componentSlot, int round) {
    std::set<int> out;
    if (round < 1 || round > events::kMaxRounds) return out;
    const auto& c = store.slot(componentSlot).event;
    if (c.RoundTriple[round] != 1 || c.TripleTable[round] < 1) return out;
    // A long triple's teams are the NS teams of the three consecutive tables starting at
    // TripleTable.
    for (int t = c.TripleTable[round]; t <= c.TripleTable[round] + 2 && t <= events::kMaxTables; ++t)
        if (int ns = events::tableMatch(c, t, round).ns; ns > 0) out.insert(ns);
    return out;
}

std::vector<int> zigzagOrder(EventStore& store, int slot) {
    const auto& ev = store.slot(slot).event;
    std::vector<int> order;
    int first = 1;
    for (auto s : sectionsOfRound(store, slot, 1)) {
        // Sections take team-number blocks the same way as sectionTeams's block mode.
        int size = 2 * std::max(0, store.slot(s.line1).event.NumTables - 1);
        std::vector<int> present;
        for (int t = first; t < first + size; ++t)
            if (!isMissingTeam(ev, t)) present.push_back(t);
        first += size;
        const int count = static_cast<int>(present.size());
        // An odd count keeps its last three teams out of the interleave for the triple. For
        // example, 8 teams give 1,5,2,6,3,7,4,8 and 7 teams give 1,3,2,4,5,6,7.
        const int e = count % 2 == 0 ? count : count - 3;
        for (int i = 0; i < e / 2; ++i) {
            order.push_back(present[i]);
            order.push_back(present[e / 2 + i]);
        }
        // With fewer than 3 present teams e is negative, and the max keeps the tail from starting
        // before 0.
        for (int i = std::max(e, 0); i < count; ++i) order.push_back(present[i]);
    }
    return order;
}

NextRoundOutlook nextRoundOutlook(events::OpenEvent& open, int round, const DrawChoices& ch) {
    NextRoundOutlook o;
    auto& store = open.store();
    const int slot = open.slot();
    // Out-of-range rounds return the default outlook with no text set.
    if (slot < 1 || round < 2 || round > numRounds(store, slot)) return o;
    o.round = round;
    bool repeatNeeded = false, tripleOnly = false;
    // With the Danish draw no check is made, so `possible` keeps its default.
    if (!ch.danish) {
        DrawHistory h =
            drawHistory(store, slot, round - 1, ch.allowRematch ? sessionOfRound(store, slot, round) : 0);
        std::set<int> excluded;
        for (auto s : sectionsOfRound(store, slot, round - 1)) {
            auto t = longTripleTeams(store, s.line1, round - 1);
            excluded.insert(t.begin(), t.end());
        }
        std::vector<int> present;
        for (int t : presentTeams(store, slot))
            if (!excluded.count(t)) present.push_back(t);
        std::vector<std::vector<int>> groups;
        // The grouping follows what the draw would use by default: start-section blocks, or within
        // sections when that is the default for the round.
        if (ch.keepStartSection || defaultWithin(store, slot, round))
            groups = sectionTeams(store, slot, round, present, ch.keepStartSection, true);
        else
            groups.push_back(present);
        for (auto& g : groups) {
            const int n = static_cast<int>(g.size());
            // A group with fewer than 2 teams is not checked.
            if (n < 2) continue;
            PairingGraph graph(n);
            std::vector<uint8_t> eligible(n, 1);
            for (int i = 0; i < n; ++i) {
                for (int j = i + 1; j < n; ++j)
                    if (h.met(g[i], g[j])) graph.forbid(i, j);
                // A team is barred from the triple when it played one before and re-tripling is
                // off, or when it is a sitter and sitters may not play in a triple.
                if ((h.playedTriple(g[i]) && !ch.retriple) || (h.isSitter(g[i]) && !ch.sittersInTriple))
                    eligible[i] = 0;
            }
            if (!canPairAll(graph, eligible)) {
                o.possible = false;
                // Would a triple of teams that played one before (or of sitters) get round it?
                if (canPairAll(graph, std::vector<uint8_t>(static_cast<size_t>(n), 1)))
                    tripleOnly = true;
                else
                    repeatNeeded = true;
            }
        }
    }
    const std::string r = "Round " + str(round);
    // A repeat needed in any group takes precedence over a triple-only group.
    if (o.possible)
        o.text = r + " can be drawn without a repeat meeting";
    else if (repeatNeeded)
        o.text = r + " cannot be drawn without a repeat meeting";
    else if (tripleOnly)
        o.text =
            r + " cannot be drawn unless a team plays in a Triple more than once (or a Sitter plays in one)";
    return o;
}

AssignDetails assignDetails(events::OpenEvent& open, const DrawChoices& choices) {
    AssignDetails d;
    auto& store = open.store();
    const int slot = open.slot();
    if (slot < 1) return d;
    const auto& ev = store.slot(slot).event;
    const int rounds = numRounds(store, slot);
    // CurrentRound is capped at kMaxRounds, so it can index the round arrays.
    const int c = std::min<int>(ev.CurrentRound, events::kMaxRounds);
    d.totalRounds = rounds;
    d.lastAssignedRound = c;
    d.numberOfTeams = static_cast<int>(presentTeams(store, slot).size());
    for (int r = 1; r <= c; ++r) {
        // Completed rounds are counted from round 1 and stop at the first round that is missing
        // results or has not started.
        if (missingResults(store, slot, r) != 0 || !roundStarted(store, slot, r)) break;
        d.lastCompletedRound = r;
    }

    const bool lastStarted = c > 0 && roundStarted(store, slot, c);
    // With nothing drawn the next round is 1. A started current round moves on to c+1, while an
    // unstarted one is offered for redrawing. A round past the last becomes 0.
    int n = c == 0 ? 1 : (lastStarted ? c + 1 : c);
    if (n > rounds) n = 0;
    d.roundToDraw = n;
    if (n > 0) {
        d.newSession = startsNewSession(store, slot, n);
        // An already drawn round with a triple keeps its length. Otherwise no long triple is
        // offered when no round follows in the session, and the remembered choice applies in every
        // other case.
        if (ev.RoundDrawn[n] != 0 && ev.RoundTriple[n] != 0)
            d.longTriple = ev.RoundTriple[n] == 1;
        else if (startsNewSession(store, slot, n + 1) || n == rounds)
            d.longTriple = false;
        else
            d.longTriple = ev.LongTriple == events::kTrue;
        d.withinSectionEnabled = withinAllowed(store, slot, n);
        d.withinSection = d.withinSectionEnabled && defaultWithin(store, slot, n);
    }

    // The checks run in order: the competition complete, then the current round in progress, then
    // the round to draw.
    if (c > 0 && c >= rounds && d.lastCompletedRound >= rounds) {
        d.status = "Competition Complete";
    } else if (int missing = lastStarted ? missingResults(store, slot, c) : 0; missing > 0) {
        d.status = "Round " + str(c) + " in progress: " + resultsOutstanding(missing);
    } else if (n > 0) {
        d.status =
            "Round " + str(n) + " Draw" +
            (d.withinSection ? std::string(" within Sections")
                             : std::string(" over all Sections") + (d.newSession ? " (New Session)" : ""));
    }
    // The outlook looks one round past the current round, whether or not that round is the one
    // offered for drawing.
    if (c >= 1) d.outlook = nextRoundOutlook(open, c + 1, choices);
    return d;
}

}  // namespace kestrova::draw
