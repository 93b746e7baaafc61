/*
 * Builds the seating lineups two ways from a players::Lineups read of one event slot. lineupsGrid
 * fills a Grid with each chosen team's pairs per round. detail::reportLineUp writes through a
 * ReportWriter either the list of teams with category and squad, or, per round and section, each
 * table's teams and who sat in which seat. The report path shares local lambdas for heads, rows
 * and table ends, so text and HTML output differ only inside them.
 */
#include "reports/LineupReport.h"

#include <algorithm>

#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "players/Lineups.h"
#include "reports/ReportParts.h"

namespace kestrova::reports {

namespace {

// Joins the two seats' names with " & ". A member number of 0 or less gives an empty name, so a
// pair with only its first seat set ends in " & ".
std::string pairNames(const players::EventNames& names, int team, int first, int second) {
    auto name = [&](int m) { return m > 0 ? names.playerName(team, m) : std::string(); };
    return name(first) + " & " + name(second);
}

/// The pair that sat in one direction, seat by seat, each as its seat, member number and name:
/// "N 1 Ann Lee, S 2 Bob Hart" or "E 3 ..., W 4 ..."; an unset seat is left out.
std::string seatedNames(const players::EventNames& names, int team, const players::LineupSeats& s, bool ns) {
    // Seats are held as North, South, East, West in s[0..3], so North-South takes the first two
    // and East-West the last two.
    const int a = ns ? s[0] : s[2], b = ns ? s[1] : s[3];
    std::string out;
    auto add = [&](const char* seat, int m) {
        if (m <= 0) return;
        if (!out.empty()) out += ", ";
        const std::string name = names.playerName(team, m);
        out += std::string(seat) + " " + std::to_string(m) + (name.empty() ? "" : " " + name);
    };
    add(ns ? "N" : "E", a);
    add(ns ? "S" : "W", b);
    return out;
}

}  // namespace

// Teams outside 1..teamCount are skipped without notice. Every round from 1 to roundCount gets a
// row, even one with no seats set; its pair cells then show only " & ".
Grid lineupsGrid(events::EventStore& store, int eventSlot, const players::EventNames& names,
                 const std::vector<int>& teams) {
    Grid g;
    g.title = "LineUp";
    g.saveName = "LineUp";
    const players::Lineups lineups(store, eventSlot);
    for (int team : teams) {
        if (team < 1 || team > lineups.teamCount()) continue;
        g.addTitle("Team " + std::to_string(team) + " " + rightIn(app::toUpper(names.teamName(team)), 16));
        g.addRow({{"Rd", Align::Right}, {"North-South"}, {"East-West"}}, true);
        for (int r = 1; r <= lineups.roundCount(); ++r) {
            const auto s = lineups.seats(team, r);
            g.addRow({{std::to_string(r), Align::Right},
                      {pairNames(names, team, s[0], s[1])},
                      {pairNames(names, team, s[2], s[3])}});
        }
    }
    return g;
}

namespace detail {

// Writes the start line-ups report. With req.lineup.teamsList it writes the list of teams and
// returns early; otherwise it writes the seating per round and section. Both end with the footer
// stamp and the HTML footer.
void reportLineUp(const ReportSources& src, ReportWriter& w, const ReportRequest& req) {
    auto& store = src.store;
    const int slot = src.slot;
    const auto& ev = store.slot(slot).event;
    const auto& names = src.names.combineNames(store, slot);
    const players::Lineups lineups(store, slot);

    w.printHTMHeader("LineUp", false, ev.Country);
    w.printTitle(eventHeadingLine(ev));
    w.endLine();

    auto tableEnd = [&](size_t ruleWidth) {
        if (w.isHtml())
            w.tableEnd();
        else
            w.rule(ruleWidth);
    };
    // Starts an HTML table and row before the heads, then measures the header line's text width
    // before it is ended or printed. The returned width is the one tableEnd later uses for its
    // text rule.
    auto heads = [&](const std::vector<std::string>& cells) {
        if (w.isHtml()) {
            w.printTableStart(false);
            w.rowStart(w.settings().htmTable);
        }
        for (const auto& c : cells) w.printHeadCellLeft(c);
        const size_t width = textWidth(w.headerLine());
        if (w.isHtml())
            w.rowEnd();
        else
            w.printHeaderLine();
        return width;
    };
    // The first two cells go through printCell and any later ones through printCellLeft. colour
    // picks the HTML row class htmCol or htmRow.
    auto row = [&](const std::vector<std::string>& cells, bool colour) {
        w.rowStart(colour ? w.settings().htmCol : w.settings().htmRow);
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i < 2)
                w.printCell(cells[i]);
            else
                w.printCellLeft(cells[i]);
        }
        if (w.isHtml())
            w.rowEnd();
        else
            w.endLine();
    };

    if (req.lineup.teamsList) {
        // PrintLineUp2: every team with its category and squad.
        w.printSubTitle("LIST OF TEAMS");
        w.endLine();
        const size_t width = heads({"Team", " Cat ", "  TeamName            ", " Names"});
        bool colour = true;
        // An event with NumTeams of 0 or less is bounded by events::kMaxTeams instead.
        const int teams = ev.NumTeams > 0 ? ev.NumTeams : events::kMaxTeams;
        for (const auto& p : players::eventTeamPlaces(store, slot)) {
            // Stops at the first place numbered past the bound rather than skipping it, so no
            // place after it is listed.
            if (p.team > teams) break;
            // The category is read from the team's own component slot p.slot at index p.t, not
            // from the main slot.
            const std::string cat = app::trim(store.slot(p.slot).event.TeamCategory[p.t]);
            row({rightIn(std::to_string(p.team), 4), " " + leftIn(cat, 4),
                 "  " + leftIn(names.teamName(p.team), 22), " " + playerNames(names, p.team, 1, 8, ", ")},
                colour);
            // Colour flips on every team row here, giving alternate shading.
            colour = !colour;
        }
        tableEnd(width);
        w.printFooter(footerStamp(src.ctx));
        w.printHTMFooter();
        return;
    }

    // PrintLineUp: per round and section, who sits where at each table.
    w.printSubTitle("TEAMS SEATING POSITIONS");
    w.endLine();
    // Example: CurrentRound 9 with NumRounds 20 gives 9; the caps of 15 and NumRounds only bite
    // when CurrentRound exceeds them. A negative CurrentRound gives 0, which leaves the round loop
    // empty unless req.round is set.
    const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    // A positive req.round prints only that round; otherwise the range runs from fromRound (at
    // least 1) to the last assigned round.
    const int first = req.round > 0 ? req.round : std::max(req.fromRound, 1);
    const int last = req.round > 0 ? req.round : lastAssigned;
    int shownSession = 0;
    for (int r = first; r <= last; ++r) {
        const SessionSpan session = sessionOfRound(store, slot, r);
        // A session heading is printed only when the round's session differs from the last one
        // shown, so consecutive rounds of one session share a heading.
        if (session.session != shownSession) {
            shownSession = session.session;
            w.printSubTitle("SESSION " + std::to_string(shownSession));
            w.endLine();
        }
        for (int cs : events::componentsOfRound(store, slot, r)) {
            const auto& c = store.slot(cs).event;
            w.printSubTitle("Round " + std::to_string(r) + " Section " + app::trim(c.SectionName));
            w.endLine();
            const size_t width =
                heads({"Table", " Team", "  TeamName" + std::string(16, ' '), "           Names"});
            bool colour = true;
            // Tables run up to the component's NumTables, capped at events::kMaxTables.
            for (int t = 1; t <= std::min<int>(c.NumTables, events::kMaxTables); ++t) {
                const auto m = events::tableMatch(c, t, r);
                // Tables with no first board, or with neither team set, are left out.
                if (m.firstBoard <= 0 || (m.ns <= 0 && m.ew <= 0)) continue;
                const std::string table = rightIn(std::to_string(events::tablePosition(c, t)), 5);
                for (bool ns : {true, false}) {
                    const int team = ns ? m.ns : m.ew;
                    if (team <= 0) continue;
                    // The table number appears only on the North-South row. The East-West row gets
                    // five spaces so the two rows read as one block.
                    row({ns ? table : std::string(5, ' '), rightIn(std::to_string(team), 5),
                         "  " + leftIn(cutTo(names.teamName(team), 24), 24),
                         "           " + seatedNames(names, team, lineups.seats(team, r), ns)},
                        colour);
                }
                // Colour flips per table, not per row, so both teams of a table share a shade.
                colour = !colour;
            }
            tableEnd(width);
            // A page break hint after each section's table is given only for line printing.
            if (linePrint(req.destination)) w.pageBreakHint();
        }
    }
    w.printFooter(footerStamp(src.ctx));
    w.printHTMFooter();
}

}  // namespace detail

}  // namespace kestrova::reports
