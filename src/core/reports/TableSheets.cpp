// The sheets of the tables: the next round's assignments (where each team plays) and the movement
// cards (each table's teams and board set round by round).
#include <algorithm>
#include <map>

#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "reports/TableReports.h"
#include "standings/Totals.h"

namespace kestrova::reports::detail {

namespace {

using Place = events::TeamSeat;

// Turns one team's seats for a round into the "Plays" text of the assignments sheet. An empty list
// gives an empty string. If any seat has the triple flag, the text ends in " TRI".
std::string whereText(const std::vector<Place>& list, bool australian) {
    if (list.empty()) return "";
    bool triple = false;
    for (const auto& p : list) triple = triple || p.triple;
    // In the Australian style each direction shows its own table. For example, an NS seat at 3 and
    // an EW seat at 7 give "NS 3 EW 7", both at 5 give "NS/EW at 5", and a direction with no seat
    // shows "-".
    if (australian) {
        const Place* ns = nullptr;
        const Place* ew = nullptr;
        for (const auto& p : list) {
            // Only the first seat found for each direction counts; later seats of the same
            // direction are ignored.
            if (p.ns && !ns) ns = &p;
            if (!p.ns && !ew) ew = &p;
        }
        std::string text;
        if (ns && ew && ns->position == ew->position)
            text = "NS/EW at " + std::to_string(ns->position);
        else
            text = "NS " + (ns ? std::to_string(ns->position) : std::string("-")) + " EW " +
                   (ew ? std::to_string(ew->position) : std::string("-"));
        return text + (triple ? " TRI" : "");
    }
    // The first line's table, North-South first; every opponent of the round.
    const Place* home = nullptr;
    for (const auto& p : list)
        if (p.line1 && (!home || (p.ns && !home->ns))) home = &p;
    if (!home) home = &list.front();
    std::vector<int> opponents;
    // Opponents are kept once each, in the order first seen, and numbers of zero or less are
    // dropped. For example, opponents 4, 4, 9 with home table 2 give "at Table 2 v TEAM 4/9".
    for (const auto& p : list)
        if (p.opponent > 0 && std::find(opponents.begin(), opponents.end(), p.opponent) == opponents.end())
            opponents.push_back(p.opponent);
    std::string text = "at Table " + std::to_string(home->position) + " v TEAM ";
    for (size_t i = 0; i < opponents.size(); ++i) text += (i ? "/" : "") + std::to_string(opponents[i]);
    return text + (triple ? " TRI" : "");
}

}  // namespace

// Writes the assignments sheet for one round. Teams are listed in the ranking order the round was
// drawn from, each with rank, total, names and where it plays; only teams that have seats in the
// chosen section appear.
void reportAssigns(const ReportSources& src, ReportWriter& w, const ReportRequest& req) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    const auto& o = req.tables.assigns;
    const bool html = w.isHtml();
    // The latest assigned round is CurrentRound held to 0..min(NumRounds, 15); for example,
    // CurrentRound 20 with 12 rounds gives 12. A request round of zero or less falls back to it.
    const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    const int round = req.round > 0 ? req.round : lastAssigned;
    auto& st = src.standings;
    standings::Totals totals(store, src.slot, st, &src.names);
    // The order of the ranking the round was drawn from.
    std::vector<int> order;
    // Round 1 has no earlier results, so teams go in number order and the rank and total cells
    // stay blank. Later rounds total rounds 1..round-1 and follow CompRanked, skipping zero
    // entries.
    const bool ranked = round > 1;
    if (ranked) {
        totals.computeTotals(
            {.fromRound = 1, .toRound = round - 1, .excludeAdjustments = false, .setImps = true});
        for (int p = 1; p <= ev.NumTeams; ++p)
            if (st.CompRanked[p] > 0) order.push_back(st.CompRanked[p]);
    } else {
        // Names are combined here only on the unranked path, before src.names.event() is read
        // below.
        src.names.combineNames(store, src.slot);
        for (int t = 1; t <= ev.NumTeams; ++t) order.push_back(t);
    }
    const auto& names = src.names.event();
    // Seats of the round per team, limited to the requested section; teams with no entry are
    // skipped in the loop.
    const auto places = events::teamSeats(store, src.slot, round, req.section);

    if (html) {
        w.printHTMHeader("Assignments", false, ev.Country);
        w.printTitle(eventHeadingLine(ev));
    } else {
        w.printTitle(eventHeadingLine(ev));
        w.endLine();
    }
    w.printTitle(" ASSIGNMENTS");
    w.endLine();
    w.printSubTitle("ROUND " + std::to_string(round));
    w.endLine();
    const auto choices = sectionChoices(store, src.slot);
    std::string heading = "Overall";
    // The section number is 1-based into the section choices. Its "/"-separated parts are trimmed
    // and joined with " / "; a number of zero or out of range keeps the heading "Overall".
    if (req.section > 0 && req.section <= static_cast<int>(choices.size())) {
        heading = "Sections ";
        const auto parts = app::split(choices[static_cast<size_t>(req.section - 1)], '/');
        for (size_t i = 0; i < parts.size(); ++i) heading += (i ? " / " : "") + app::trim(parts[i]);
    }
    w.printSubTitle(heading);
    w.endLine();
    const bool aust = ev.Australian == events::kTrue;
    // The condensed form puts two teams on each row, so the heads are repeated twice and the names
    // column narrows from 60 to 30.
    const int perLine = o.condensed ? 2 : 1;
    // A negative per-page setting is held at 0, which turns off forced page breaks.
    const int perPage = std::max(w.settings().assignsPerPage, 0);
    const bool printing = linePrint(req.destination);

    // On a web page the list moves across the screen, for the playing room.
    if (html) w.html("<MARQUEE SCROLLAMOUNT=\"" + std::to_string(w.settings().scrollSpeed) + "\">\n");
    w.printTableStart(false);
    w.rowStart(w.settings().htmCol);
    for (int i = 0; i < perLine; ++i) {
        w.printHeadCell("Team");
        w.printHeadCell(" Rank");
        w.printHeadCell("  Total");
        if (!o.teamsOnly) w.printHeadCellLeft(leftIn("  Names", o.condensed ? 30 : 60));
        w.printHeadCellLeft(leftIn("  Plays", 26));
    }
    if (html)
        w.rowEnd();
    else
        w.printHeaderLine();
    int entries = 0, onLine = 0;
    bool colourCol = false;
    for (int team : order) {
        auto it = places.find(team);
        if (it == places.end()) continue;
        // Breaks fall only on line print and only at the start of a row, after every perPage
        // entries; with perPage 20 a break comes before the 21st and 41st teams.
        if (printing && perPage > 0 && entries > 0 && entries % perPage == 0 && onLine == 0)
            w.forcedPageBreak();
        // The colour alternates per row, so both teams of a condensed row share a colour.
        if (onLine == 0) {
            w.rowStart(colourCol ? w.settings().htmCol : w.settings().htmRow);
            colourCol = !colourCol;
        }
        w.printCell(rightIn(std::to_string(team), 4));
        w.printCell(rightIn(ranked ? std::to_string(st.RankTied[team]) : "", 5));
        w.printCell(rightIn(ranked ? vpText(st.RankTotal[team], ev) : "", 7));
        if (!o.teamsOnly) {
            std::string n = names.teamName(team);
            // A blank team name falls back to players 1..4 joined with ", ".
            if (app::trim(n).empty()) n = playerNames(names, team, 1, 4, ", ");
            w.printCellLeft("  " + leftIn(cutTo(app::trim(n), o.condensed ? 28 : 58), o.condensed ? 28 : 58));
        }
        w.printCellLeft("  " + leftIn(whereText(it->second, aust), 24));
        ++entries;
        if (++onLine == perLine) {
            onLine = 0;
            w.rowEnd();
            w.endLine();
        }
    }
    // Closes a half-filled condensed row, for example when the number of teams listed is odd.
    if (onLine != 0) {
        w.rowEnd();
        w.endLine();
    }
    if (html) {
        w.tableEnd();
        w.html("</MARQUEE>\n");
    }
    w.printHTMFooter();
}

// Writes one movement card per table. It covers each session (or only the requested one), each
// section pair (or only the requested 1-based one) and both lines of the pair. Each card lists the
// round, NS team, EW team and board set of each round.
void reportMovement(const ReportSources& src, ReportWriter& w, const ReportRequest& req) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    const bool html = w.isHtml();
    const bool printing = linePrint(req.destination);
    const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    if (html) {
        w.printHTMHeader("Movement", false, ev.Country);
        w.printTitle(eventHeadingLine(ev));
    } else {
        w.printTitle(eventHeadingLine(ev));
        w.endLine();
    }
    // Multi-session events take their section pairs per session; others use session 0.
    const bool multi = ev.EventKind == events::kKindMultiSession;
    const auto sessions = sessionsOf(store, src.slot);
    bool firstCard = true;
    for (const auto& session : sessions) {
        if (req.session > 0 && session.session != req.session) continue;
        const auto pairs = sectionPairs(store, src.slot, multi ? session.session : 0);
        for (size_t k = 0; k < pairs.size(); ++k) {
            if (req.section > 0 && static_cast<int>(k) + 1 != req.section) continue;
            for (int cs : {pairs[k].line1, pairs[k].line2}) {
                if (cs <= 0) continue;
                const auto& c = store.slot(cs).event;
                // Rounds run from FirstRound (at least 1) to LastRound (at least firstRound),
                // capped at the latest assigned round. For example, FirstRound 4, LastRound 9 and
                // lastAssigned 6 give rows 4..6; if lastAssigned is below firstRound, the card has
                // no rows.
                const int firstRound = std::max<int>(c.FirstRound, 1);
                const int lastRound = std::min<int>(std::max<int>(c.LastRound, firstRound), lastAssigned);
                for (int t = 1; t <= std::min<int>(c.NumTables, 100); ++t) {
                    // A page-break hint goes before every card but the first, and only on line
                    // print.
                    if (!firstCard && printing) w.pageBreakHint();
                    firstCard = false;
                    if (html)
                        w.html("<TABLE STYLE=\"background-color:" + w.settings().moveCardColor +
                               ";font-family:" + w.settings().htmNormalFont +
                               ";font-size:" + std::to_string(w.settings().htmNormalFontSize) + "pt\">\n");
                    w.rowStart(w.settings().htmTable);
                    w.printTHSpan("Section " + app::trim(c.SectionName) + " Table " +
                                      std::to_string(events::tablePosition(c, t)),
                                  4);
                    w.rowEnd();
                    w.endLine();
                    w.rowStart(w.settings().moveCardColor);
                    for (const char* h : {"Round", " NS", "  EW", "   Set"}) w.printHeadCell(h);
                    if (html)
                        w.rowEnd();
                    else
                        w.printHeaderLine();
                    for (int r = firstRound; r <= lastRound; ++r) {
                        const int ns = c.TableAssign(t, r, 1), ew = c.TableAssign(t, r, 2);
                        const auto blk = events::boardBlock(c, t, r);
                        // A round where the table has no teams and no boards gets no row.
                        if (ns <= 0 && ew <= 0 && blk.count <= 0) continue;
                        // Holding boards per round at 1 or more keeps the set division below from
                        // dividing by zero.
                        const int bpr = std::max<int>(c.BoardsPerRound, 1);
                        w.rowStart(w.settings().moveCardColor);
                        w.printCell(rightIn(std::to_string(r), 5));
                        w.printCell(rightIn(ns > 0 ? std::to_string(ns) : "-", 3));
                        w.printCell(rightIn(ew > 0 ? std::to_string(ew) : "-", 4));
                        // The set of the boards the table plays (a later one at some triple tables).
                        const int played = blk.count > 0 ? events::shownBoardNumber(c, t, r, blk.first) : 0;
                        // The set is (board - 1) / bpr + 1; with 4 boards per round, board 9 is
                        // set 3 and board 8 is set 2.
                        w.printCell(rightIn(played > 0 ? std::to_string((played - 1) / bpr + 1) : "-", 6));
                        w.rowEnd();
                        w.endLine();
                    }
                    if (html)
                        w.html("</TABLE>\n<BR>\n");
                    else
                        w.endLine();
                }
            }
        }
    }
    w.printHTMFooter();
}

}  // namespace kestrova::reports::detail
