// The history reports: each team's place after every round (with its picture), the links between
// sessions, each team's matches round by round, the ascenders and the opponents of every round.
#include <algorithm>
#include <map>

#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "events/Messages.h"
#include "reports/TableReports.h"
#include "standings/Totals.h"

namespace kestrova::reports {

// Totals are computed once over rounds 1 to n. Then, for each round r, the ranking is computed
// over rounds 1 to r, and each team's place, total and tie break are copied into byTeam[t][r-1].
// The teams kept for the report and the chart follow the order of CompRanked after the last
// ranking.
HistoryFigures gatherHistory(const ReportSources& src, int n, int onlyTeam) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    auto& st = src.standings;
    standings::Totals totals(store, src.slot, st, &src.names);
    totals.computeTotals({.fromRound = 1, .toRound = n, .excludeAdjustments = false, .setImps = true});
    HistoryFigures h;
    h.round = n;
    const int teams = ev.NumTeams;
    // byTeam is keyed by team number from 1 to NumTeams, and each team has n entries indexed by
    // round minus one.
    for (int t = 1; t <= teams; ++t) h.byTeam[t].resize(static_cast<size_t>(n));
    for (int r = 1; r <= n; ++r) {
        // Each call rewrites the shared standings, so the figures read just after it belong to
        // rounds 1 to r. After the loop, st holds the ranking over rounds 1 to n, which the
        // CompRanked walk below reads.
        totals.computeRankVPs(1, r);
        for (int t = 1; t <= teams; ++t) {
            auto& f = h.byTeam[t][static_cast<size_t>(r - 1)];
            const bool ranked = st.RankTotal[t] != standings::kNotRanked && !st.TeamMissing[t];
            // Place 0 means the team is unranked or missing, and its total and tie break are still
            // copied.
            f.place = ranked ? st.RankHistory(r, t) : 0;
            f.total = st.RankTotal[t];
            f.tieBreak = st.TieBreakPoints[t];
        }
    }
    for (int p = 1; p <= teams; ++p) {
        const int t = st.CompRanked[p];
        if (t < 1 || t > teams || st.TeamMissing[t]) continue;
        // A positive onlyTeam keeps just that team. Team numbers out of range and missing teams
        // are always skipped.
        if (onlyTeam > 0 && t != onlyTeam) continue;
        // A place of the field that no team took (room for more teams than came) has no history.
        bool played = false;
        // A team counts as having played when it has an opponent or boards played in any round up
        // to n.
        for (int r = 1; r <= n && !played; ++r) played = st.Opponent(r, t) > 0 || st.BoardsPlayed(r, t) > 0;
        if (played) h.teams.push_back(t);
    }
    h.chart.rounds = n;
    for (int t : h.teams) {
        RankChart::Line line;
        line.team = t;
        for (const auto& f : h.byTeam[t]) {
            line.places.push_back(f.place);
            // The chart's height is the worst place any kept team reached.
            h.chart.teams = std::max(h.chart.teams, f.place);
        }
        h.chart.lines.push_back(std::move(line));
    }
    return h;
}

// Returns a question for the user to confirm before the report is shown, or an empty string when
// there is none. For travellers with hand records, the first round whose session has no deals
// gives the question. For check slips, an unfinished round before the one requested gives it.
std::string tableReportQuestion(const ReportSources& src, const ReportRequest& req) {
    if (req.kind == ReportKind::Travellers && req.tables.travellers.handRecords) {
        for (int r : detail::tableReportRounds(src.store, src.slot, req))
            if (!detail::sessionHasDeals(src, r))
                return "Warning: No Hand Records imported for Session " +
                       std::to_string(detail::sessionOfRound(src.store, src.slot, r).session) + "?";
    }
    if (req.kind == ReportKind::CheckSlips) {
        const auto& ev = src.store.slot(src.slot).event;
        // CurrentRound is clamped between 0 and the smaller of NumRounds and 15. For example,
        // CurrentRound 20 with 12 rounds gives 12.
        const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
        const int n = req.round > 0 ? req.round : lastAssigned;
        // Round 1 has no round before it, and a round past the last assigned one is not checked.
        if (n > 1 && n <= lastAssigned && events::missingResults(src.store, src.slot, n - 1) > 0)
            return "Round " + std::to_string(n - 1) +
                   " not yet finished - Confirm you still want to display ?";
    }
    return "";
}

ChartOutcome historyChart(const ReportSources& src, const ReportRequest& req) {
    ChartOutcome out;
    const auto& ev = src.store.slot(src.slot).event;
    const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    if (lastAssigned == 0) {
        out.message = events::kAssignRoundOne;
        return out;
    }
    // Round 0 stands for the last assigned round. A negative round or one beyond the last assigned
    // round gets this message and no chart.
    if (req.round < 0 || req.round > lastAssigned) {
        out.message = "Round " + std::to_string(req.round) +
                      " has not been assigned: the last assigned round is " + std::to_string(lastAssigned);
        return out;
    }
    const HistoryFigures h = gatherHistory(src, req.round > 0 ? req.round : lastAssigned, req.match.team);
    out.chart = h.chart;
    out.png = rankChartPng(h.chart);
    out.ok = true;
    return out;
}

namespace detail {

// Writes the rank history, the link history (multi-session events only), each team's history, the
// ascenders (whole field only) and each round's opponents. Both HTML and text go through the same
// writer calls. HTML ends its tables and head rows, while text prints a line under each head.
void reportHistory(const ReportSources& src, ReportWriter& w, const ReportRequest& req) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    auto& st = src.standings;
    const bool html = w.isHtml();
    const bool printing = linePrint(req.destination);
    const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    const int n = req.round > 0 ? req.round : lastAssigned;
    const HistoryFigures h = gatherHistory(src, n, req.match.team);
    const auto& names = src.names.event();
    if (html) {
        w.printHTMHeader("History", false, ev.Country);
        w.printTitle(eventHeadingLine(ev));
    } else {
        w.printTitle(eventHeadingLine(ev));
        w.endLine();
    }
    auto teamText = [&](int t) {
        std::string s = app::trim(names.teamName(t));
        // A team with no name is shown by its players 1 to 4, joined by ", ".
        if (s.empty()) s = playerNames(names, t, 1, 4, ", ");
        return s;
    };
    auto endHeads = [&] {
        if (html)
            w.rowEnd();
        else
            w.printHeaderLine();
    };

    // Rank history.
    w.printSubTitle("RANK HISTORY");
    w.endLine();
    w.printTableStart(false);
    w.rowStart(w.settings().htmCol);
    w.printHeadCell("TEAM");
    w.printHeadCellLeft(leftIn("  NAMES", 42));
    w.printHeadCell(" NBO-No");
    // Round 1's column is 7 wide and later rounds' columns are 5 wide. The rows below use the same
    // widths.
    for (int r = 1; r <= n; ++r) w.printHeadCell(rightIn("R" + std::to_string(r), r == 1 ? 7 : 5));
    w.printHeadCell(" CATY");
    w.printHeadCell(" STRAT");
    endHeads();
    bool colourCol = false;
    // The name components are walked in order, each taking the next NumTables team numbers. With
    // components of 8 and 6 tables, team 11 is entry 3 of the second component. A team beyond all
    // of them gets an empty text.
    auto propertyOf = [&](int t, bool category) {
        // A team's category and strat are held by the component of its names.
        int before = 0;
        for (int cs : players::nameComponents(store, src.slot)) {
            const auto& c = store.slot(cs).event;
            if (t > before && t <= before + c.NumTables)
                return app::trim(category ? c.TeamCategory[t - before] : c.TeamStrat[t - before]);
            before += c.NumTables;
        }
        return std::string();
    };
    for (int t : h.teams) {
        // Row colours alternate, starting with htmRow.
        w.rowStart(colourCol ? w.settings().htmCol : w.settings().htmRow);
        colourCol = !colourCol;
        w.printCell(rightIn(std::to_string(t), 4));
        w.printCellLeft("  " + leftIn(cutTo(teamText(t), 40), 40));
        const long number = names.eventPlayerNumbers(1, t);
        // The number is shown only when it is positive, and otherwise the cell is blank.
        w.printCell(rightIn(number > 0 ? std::to_string(number) : "", 7));
        const auto& figures = h.byTeam.at(t);
        for (int r = 1; r <= n; ++r) {
            const int p = figures[static_cast<size_t>(r - 1)].place;
            w.printCell(rightIn(p > 0 ? std::to_string(p) : "--", r == 1 ? 7 : 5));
        }
        w.printCell(rightIn(propertyOf(t, true), 5));
        w.printCell(rightIn(propertyOf(t, false), 6));
        w.rowEnd();
        w.endLine();
    }
    if (html) {
        w.tableEnd();
        if (req.tables.history.chart && !h.chart.lines.empty())
            w.html("<P>\n" + rankChartSvg(h.chart) + "</P>\n");
    }
    w.endLine();

    // Links between sessions: the team's number in each session.
    const auto sessions = sessionsOf(store, src.slot);
    // An event of one session, or a kind other than multi-session, writes no link history.
    if (ev.EventKind == events::kKindMultiSession && sessions.size() > 1) {
        if (printing) w.pageBreakHint();
        w.printSubTitle("LINK HISTORY");
        w.endLine();
        w.printTableStart(false);
        w.rowStart(w.settings().htmCol);
        w.printHeadCell("TEAM");
        for (const auto& s : sessions) w.printHeadCell(rightIn("Sess" + std::to_string(s.session), 7));
        endHeads();
        for (int t : h.teams) {
            w.rowStart(w.settings().htmRow);
            w.printCell(rightIn(std::to_string(t), 4));
            for (const auto& s : sessions) {
                bool plays = false;
                // A session's rounds are cut at n, so a session not yet reached shows "--".
                for (int r = s.firstRound; r <= std::min(s.lastRound, n) && !plays; ++r)
                    plays = st.Opponent(r, t) > 0;
                w.printCell(plays ? rightIn(std::to_string(t), 7) : "     --");
            }
            w.rowEnd();
            w.endLine();
        }
        if (html) w.tableEnd();
        w.endLine();
    }

    // Each team's matches.
    struct Seat {
        std::string section;
        int table = 0;
    };
    // Keyed by (round, team). The count check keeps the first seat found in component order for
    // both sides.
    std::map<std::pair<int, int>, Seat> seats;  // (round, team)
    for (int r = 1; r <= n; ++r)
        for (int cs : events::componentsOfRound(store, src.slot, r)) {
            const auto& c = store.slot(cs).event;
            // At most 100 tables of a component are looked at.
            for (int t = 1; t <= std::min<int>(c.NumTables, 100); ++t)
                for (int side = 1; side <= 2; ++side) {
                    const int team = c.TableAssign(t, r, side);
                    if (team > 0 && !seats.count({r, team}))
                        seats[{r, team}] = {app::trim(c.SectionName), events::tablePosition(c, t)};
                }
        }
    if (printing) w.pageBreakHint();
    w.printSubTitle("TEAM HISTORY");
    w.endLine();
    std::vector<int> inTeamOrder = h.teams;
    // The team history and opponents sections go by team number, while the rank history follows
    // the ranking order of h.teams.
    std::sort(inTeamOrder.begin(), inTeamOrder.end());
    for (int t : inTeamOrder) {
        if (printing) w.pageBreakHint();
        const auto& figures = h.byTeam.at(t);
        std::string title = "TEAM " + std::to_string(t);
        const std::string cat = propertyOf(t, true);
        if (!cat.empty()) title += " Category " + cat;
        const std::string name = teamText(t);
        if (!name.empty()) title += "  " + name;
        w.printSubTitle(title);
        w.endLine();
        w.printTableStart(false);
        auto row = [&](const std::string& label, auto value) {
            w.rowStart(w.settings().htmRow);
            w.printCellLeft(label);
            for (int r = 1; r <= n; ++r) w.printCell(rightIn(value(r), 7));
            w.rowEnd();
            w.endLine();
        };
        w.rowStart(w.settings().htmCol);
        w.printCellLeft("   Round       ");
        for (int r = 1; r <= n; ++r) w.printCell(rightIn(std::to_string(r), 7));
        w.rowEnd();
        w.endLine();
        // For text only, the rule spans the 15-character label plus 7 characters per round.
        if (!html) w.rule(15 + 7 * static_cast<size_t>(n), '-');
        row("   Opponents   ", [&](int r) {
            const int a = st.Opponent(r, t), b = st.SecondOpponent(r, t);
            if (a <= 0) return std::string("--");
            return std::to_string(a) + (b > 0 ? "/" + std::to_string(b) : "");
        });
        row("   Section     ", [&](int r) {
            auto it = seats.find({r, t});
            return it == seats.end() ? std::string("--") : it->second.section;
        });
        row("   Table       ", [&](int r) {
            auto it = seats.find({r, t});
            return it == seats.end() ? std::string("--") : std::to_string(it->second.table);
        });
        // A round without a match of its own may still carry the second half of a long triple.
        auto scored = [&](int r) { return st.Opponent(r, t) > 0 || st.BoardsPlayed(r, t) > 0; };
        row("   IMPs        ",
            [&](int r) { return scored(r) ? vpText(st.RoundImps(r, t), ev) : std::string("--"); });
        row("   VPs         ",
            [&](int r) { return scored(r) ? vpText(st.RoundVPs(r, t), ev) : std::string("--"); });
        // The running total is printed for every round, including rounds without a match.
        row("   Current VPs ", [&](int r) { return vpText(figures[static_cast<size_t>(r - 1)].total, ev); });
        row("   Current Rank", [&](int r) {
            const int p = figures[static_cast<size_t>(r - 1)].place;
            return p > 0 ? std::to_string(p) : std::string("--");
        });
        w.rowStart(w.settings().htmRow);
        w.printCellLeft("   Tie Break Points  ");
        std::string tb;
        // The tie breaks fill one cell, as in "R1 = 3.00  R2 = 5.50".
        for (int r = 1; r <= n; ++r)
            tb += (r > 1 ? "  " : "") + ("R" + std::to_string(r) + " = " +
                                         vpText(figures[static_cast<size_t>(r - 1)].tieBreak, ev));
        w.printCellLeft(tb);
        w.rowEnd();
        w.endLine();
        w.rowStart(w.settings().htmRow);
        w.printCellLeft("   IMP Quotient      ");
        w.printCellLeft(standings::formatImpQuotient(st.ImpQuotient[t]));
        w.rowEnd();
        w.endLine();
        if (html) w.tableEnd();
        w.endLine();
    }

    // The ascenders of the whole field.
    if (req.match.team == 0) {
        // For n = 7 the two starting rounds are 3 and 4. For n = 1 they are 1 and 2, and the
        // second starts after n.
        const int from = std::max(n / 2, 1);
        const Ascenders first = ascenders(h.chart, from, n);
        const Ascenders second = ascenders(h.chart, from + 1, n);
        // Both lines are printed only when both starting rounds give a climb of at least one
        // place.
        if (first.places > 0 && second.places > 0) {
            for (const auto& [a, round] : {std::pair{first, from}, std::pair{second, from + 1}}) {
                std::string teams;
                // The teams tied for the climb are joined by commas.
                for (int t : a.teams) teams += (teams.empty() ? "" : ",") + std::to_string(t);
                w.printSubTitle("Ascenders Prize: Team " + teams + " climbed " + std::to_string(a.places) +
                                " places from Round " + std::to_string(round));
                w.endLine();
            }
            w.endLine();
        }
    }

    // Opponents of every round.
    if (printing) w.pageBreakHint();
    w.printSubTitle("Opponents In Each Round");
    w.endLine();
    w.printTableStart(false);
    w.rowStart(w.settings().htmCol);
    w.printHeadCell("Team/");
    for (int r = 1; r <= n; ++r) w.printHeadCell(rightIn("  Rd" + std::to_string(r), 9));
    endHeads();
    for (int t : inTeamOrder) {
        w.rowStart(w.settings().htmRow);
        w.printCell(rightIn(std::to_string(t), 5));
        for (int r = 1; r <= n; ++r) {
            // An opponent is shown as "a" or "a/b" when there is a second opponent. No opponent
            // shows "--".
            const int a = st.Opponent(r, t), b = st.SecondOpponent(r, t);
            w.printCell(
                rightIn(a <= 0 ? "--" : std::to_string(a) + (b > 0 ? "/" + std::to_string(b) : ""), 9));
        }
        w.rowEnd();
        w.endLine();
    }
    if (html) w.tableEnd();
    w.printHTMFooter();
}

}  // namespace detail

}  // namespace kestrova::reports
