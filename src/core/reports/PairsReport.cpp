// The cross-IMP pairs ranking: every squad member of a teams event ranked by the cross-IMPs it scored
// a board, from the seating lineups and every board's result compared with the whole field.
#include <algorithm>

#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "reports/ReportParts.h"
#include "scoring/VPScales.h"
#include "standings/MatchComputation.h"
#include "standings/PairTotals.h"
#include "standings/Totals.h"

namespace kestrova::reports::detail {

// Writes the cross-IMP ranking of single squad members, as HTML or text through the ReportWriter.
// It first settles the round range: a requested round or the last assigned one, from a starting
// round or a session's span. It then runs the totals and ranks while a CrossImpsScoring object is
// in place and restores it. Finally it prints one row per ranked player from the standings' Pairs
// tables and ranking arrays. It returns the lineup warning when those tables are marked
// incomplete, otherwise an empty string.
std::string reportPairRanks(const ReportSources& src, ReportWriter& w, const ReportRequest& req) {
    auto& store = src.store;
    const int slot = src.slot;
    const auto& ev = store.slot(slot).event;
    auto& st = src.standings;
    const RanksOptions& o = req.ranks;

    if (w.isHtml()) {
        w.printHTMHeader("Ranks", o.htmRefresh, ev.Country);
        if (o.header) {
            w.printTitle(eventHeadingLine(ev));
            w.printTitle("Ranks");
        }
    } else if (o.header) {
        w.printTitle(eventHeadingLine(ev));
        w.endLine();
    }

    // The current round is held to 0 through the smaller of the round count and 15; with
    // CurrentRound 18 and NumRounds 20 this gives 15.
    const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    // A positive requested round overrides the last assigned one; fromRound below 1 starts at
    // round 1.
    int at = req.round > 0 ? req.round : lastAssigned;
    int from = std::max(req.fromRound, 1);
    // A requested session sets both ends: its first round, and its last round but no later than
    // lastAssigned. If no session matches, the earlier range stands; if several match, the last
    // one wins.
    if (req.session > 0) {
        for (const auto& s : sessionsOf(store, slot))
            if (s.session == req.session) {
                from = s.firstRound;
                at = std::min(s.lastRound, lastAssigned);
            }
    }

    // Each team owns eight player positions, so teams * 8 bounds both the ranking and the row loop
    // below.
    const int teams = std::clamp<int>(std::max<int>(ev.NumTables, ev.NumTeams), 0, standings::kMaxTeams);
    {
        // The scoring object and the totals live only in this block; restore() runs before pt is
        // read, so the tables hold the results of this computation.
        CrossImpsScoring scoring(src);
        standings::Totals totals(store, slot, st, &src.names);
        totals.computeTotals(
            {.fromRound = from, .toRound = at, .excludeAdjustments = false, .setImps = true});
        totals.computeRanks(1, teams * 8);
        scoring.restore();
    }
    const standings::PairTables& pt = st.Pairs;

    if (o.header) printHeaderAndStaff(w, store, slot, req.session, SectionPair{});
    // Any results still missing at round `at` switch the subtitle to "awaiting N scores" in place
    // of "after Round".
    const int missing = events::missingResults(store, slot, at);
    w.printSubTitle(missing == 0 ? "RANKINGS after Round " + std::to_string(at)
                                 : "RANKINGS - Round " + std::to_string(at) + " awaiting " +
                                       std::to_string(missing) + " scores");
    w.endLine();

    // Per-session columns for the session totals of a multi-session event taken whole.
    std::vector<SessionSpan> sessions;
    // Session columns appear only for a multi-session event reported whole with the option on, so
    // a single-session request never gets them.
    if (o.sessionTotals && req.session == 0 && ev.EventKind == events::kKindMultiSession)
        sessions = sessionsOf(store, slot);

    if (w.isHtml()) {
        w.printTableStart(true);
        w.rowStart(w.settings().htmTable);
    }
    w.printHeadCell("Rank");
    w.printHeadCellLeft(" Player");
    w.printHeadCellLeft(" Names" + std::string(40, ' '));
    for (const auto& s : sessions) w.printHeadCell(rightIn(std::to_string(s.session) + " Sess", 8));
    w.printHeadCell("   XIMPs");
    w.printHeadCell("  Boards");
    w.printHeadCell(" XIMPs/Bd");
    // Measured before the header is printed, so the closing text rule matches the header's width.
    const size_t ruleWidth = textWidth(w.headerLine());
    if (w.isHtml())
        w.rowEnd();
    else
        w.printHeaderLine();

    const auto& names = src.names.event();
    bool colourCol = true;
    for (int p = 1; p <= teams * 8; ++p) {
        // CompRanked maps a rank position to a player number; unknown numbers and players with no
        // boards are skipped, so rank positions can leave gaps.
        const int player = st.CompRanked[p];
        if (player < 1 || player > pt.slots() || pt.boards[static_cast<size_t>(player)] <= 0) continue;
        const int team = standings::PairTables::teamOf(player),
                  member = standings::PairTables::memberOf(player);
        // Rows alternate between the two colours, starting with htmCol.
        w.rowStart(colourCol ? w.settings().htmCol : w.settings().htmRow);
        colourCol = !colourCol;
        const int place = st.RankTied[player];
        // A place held by two or more players is marked, so two players tied third both show "=3".
        const bool shared = place >= 1 && st.EqualCompRank[place] >= 2;
        w.printCell(rightIn((shared ? "=" : "") + std::to_string(place), 4), CellData::Text);
        w.printCellLeft(rightIn(std::to_string(team), 4) + "/" + leftIn(std::to_string(member), 2));
        w.printCellLeft(" " + leftIn(cutTo(names.playerName(team, member), 45), 45));
        for (const auto& s : sessions)
            w.printCell(
                rightIn(app::formatFixed(
                            pt.sessionImps[static_cast<size_t>(player)][static_cast<size_t>(s.session)], 2),
                        8));
        w.printCell(rightIn(app::formatFixed(pt.imps[static_cast<size_t>(player)], 2), 8));
        w.printCell(rightIn(std::to_string(pt.boards[static_cast<size_t>(player)]), 8));
        // The per-board column comes from RankTotal, the value the ranking was computed on, not
        // from dividing here.
        w.printCell(rightIn(app::formatFixed(st.RankTotal[player], 2), 9));
        if (w.isHtml())
            w.rowEnd();
        else
            w.endLine();
    }
    if (w.isHtml())
        w.tableEnd();
    else
        w.rule(ruleWidth);
    if (o.header) w.printFooter(footerStamp(src.ctx));
    w.printHTMFooter();
    return pt.lineupIncomplete ? kLineupIncompleteWarning : "";
}

}  // namespace kestrova::reports::detail
