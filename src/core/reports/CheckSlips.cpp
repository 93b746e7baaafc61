// The check slips: for each team and match of a round, the results at the table where the team sat
// North-South, for the players to check and sign; collated for cutting when printed.
#include <algorithm>
#include <cmath>
#include <map>

#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "reports/TableReports.h"
#include "scoring/Adjustments.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"
#include "standings/MatchComputation.h"
#include "standings/Totals.h"

namespace kestrova::reports {

// Lays out n blocks across pages of perPage slots so that, once the printed pages are stacked and
// cut into perPage columns, each column reads as a run of consecutive blocks. The result lists
// 1-based block numbers page by page; n <= 0 gives no pages.
std::vector<std::vector<int>> collatePages(int n, int perPage) {
    std::vector<std::vector<int>> pages;
    if (n <= 0) return pages;
    // With no usable page size, every block goes on a single page in order; callers pass 0 to get
    // this plain, uncollated order.
    if (perPage < 1) {
        pages.emplace_back();
        for (int b = 1; b <= n; ++b) pages.back().push_back(b);
        return pages;
    }
    const int k = perPage;
    // p is the number of pages and the height of the longest columns; r is how many columns are
    // one block longer. For example, n=7 and k=3 give p=3 and r=1, so the columns hold 1-3, 4-5
    // and 6-7.
    const int p = (n + k - 1) / k;
    const int r = n % k;
    for (int page = 1; page <= p; ++page) {
        std::vector<int> blocks;
        int block = page;
        // Tracing n=7, k=3: page 1 is [1,4,6], page 2 is [2,5,7], and page 3 starts at 3, steps by
        // 3 to 6 and stops at 8 > n, giving [3,6].
        for (int j = 1; j <= k && block <= n; ++j) {
            blocks.push_back(block);
            // Columns up to the r-th run one block longer than the rest.
            block += (r == 0 || j <= r) ? p : p - 1;
        }
        // On the last page only the longer columns still hold a block.
        if (page == p && r != 0) blocks.resize(std::min<size_t>(blocks.size(), static_cast<size_t>(r)));
        // In that trace, page 3's [3,6] is cut to [3]. Without the cut, block 6 would print twice.
        pages.push_back(std::move(blocks));
    }
    return pages;
}

namespace detail {

namespace {

/// One team's slip of one match: the table where it sat North-South.
struct Slip {
    // The team sat North-South at this table, and the opponent is the team sat East-West.
    int team = 0, opponent = 0;
    int component = 0, table = 0;
    int position = 0, otherPosition = 0;  ///< the table here, and where the team's other pair sat
    // Gives 1 or 2 for the section pair's first or second line. It breaks ties when two slips
    // share a table position.
    int lineIndex = 0;
    bool triple = false;
    events::BoardBlock blk;
};

// Prints near-whole values without decimals and others with one decimal: 3.0000001 gives "3" and
// 2.5 gives "2.5".
std::string figure(double v) {
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-6 ? std::to_string(static_cast<long long>(r)) : app::formatFixed(v, 1);
}

// Builds one slip for each occupied table of round r in both lines of a section pair. A line
// number of 0 or less means that line is absent and is skipped.
std::vector<Slip> roundSlips(events::EventStore& store, const SectionPair& pair, int r) {
    std::vector<Slip> out;
    int lineIndex = 0;
    const int comps[2] = {pair.line1, pair.line2};
    for (int cs : comps) {
        ++lineIndex;
        if (cs <= 0) continue;
        const auto& c = store.slot(cs).event;
        // Only the first 100 tables are read, whatever NumTables says.
        for (int t = 1; t <= std::min<int>(c.NumTables, 100); ++t) {
            const int ns = c.TableAssign(t, r, 1), ew = c.TableAssign(t, r, 2);
            const auto blk = events::boardBlock(c, t, r);
            // Tables without both teams or without any boards in this round make no slip.
            if (ns <= 0 || ew <= 0 || blk.count <= 0) continue;
            Slip s;
            s.team = ns;
            s.opponent = ew;
            s.component = cs;
            s.table = t;
            s.position = events::tablePosition(c, t);
            s.lineIndex = lineIndex;
            s.triple = blk.triple;
            s.blk = blk;
            // Where the team's East-West pair met the same opponents.
            for (int other : comps) {
                // In the other line, a table where the opponent sits North-South and this team
                // sits East-West is the team's other table in the match. If several tables match,
                // the last one found is kept.
                if (other <= 0 || other == cs) continue;
                const auto& o = store.slot(other).event;
                for (int u = 1; u <= std::min<int>(o.NumTables, 100); ++u)
                    if (o.TableAssign(u, r, 1) == ew && o.TableAssign(u, r, 2) == ns)
                        s.otherPosition = events::tablePosition(o, u);
            }
            out.push_back(s);
        }
    }
    // The stable sort orders slips by table position and then by line, so both lines' slips for
    // one position sit together.
    std::stable_sort(out.begin(), out.end(), [](const Slip& a, const Slip& b) {
        return a.position != b.position ? a.position < b.position : a.lineIndex < b.lineIndex;
    });
    return out;
}

}  // namespace

// Prints each team's check slips for every round of the request, laying out each round's slips on
// their own pages.
void reportCheckSlips(const ReportSources& src, ReportWriter& w, const ReportRequest& req) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    const auto& o = req.tables.checkSlips;
    const bool html = w.isHtml();
    const bool pab = ev.ScoringMethod == scoring::MethodPointABoard;
    const bool cross = ev.ScoringMethod == scoring::MethodCrossImps;
    const bool multi = ev.EventKind == events::kKindMultiSession;
    const bool printing = linePrint(req.destination);
    auto& st = src.standings;
    if (html) {
        w.printHTMHeader("Check Slips", false, ev.Country);
        w.printTitle(eventHeadingLine(ev));
        w.printTitle("CheckSlips");
    } else {
        w.printTitle(eventHeadingLine(ev));
        w.endLine();
    }
    standings::Totals totals(store, src.slot, src.standings, &src.names);
    const int perPageSetting = w.settings().checkPerPage;
    // Expanded slips carry the round history and take more room, so half as many fit on a page.
    const int perPage = o.expanded ? perPageSetting / 2 : perPageSetting;
    // Collation is only for printing to a line printer; it also needs a page size above zero.
    const bool collate = o.collated && printing && perPage > 0;

    for (int r : tableReportRounds(store, src.slot, req)) {
        // The standings after the round: the slips' current totals and places.
        totals.computeTotals({.fromRound = 1, .toRound = r, .excludeAdjustments = false, .setImps = true});
        // Any missing result in the round marks the printed standings as estimated.
        const bool estimated = events::missingResults(store, src.slot, r) > 0;
        double leader = 0;
        // CompRanked[1] is the top-ranked team, so leader is its total. With no teams, leader
        // stays 0.
        if (ev.NumTeams > 0) leader = st.RankTotal[st.CompRanked[1]];
        const SessionSpan span = sessionOfRound(store, src.slot, r);
        // A multi-session event only takes the sections of the round's own session; otherwise 0 is
        // passed.
        const auto pairs = sectionPairs(store, src.slot, multi ? span.session : 0);
        std::vector<Slip> slips;
        for (size_t k = 0; k < pairs.size(); ++k) {
            // req.section is 1-based, and 0 means every section pair.
            if (req.section > 0 && static_cast<int>(k) + 1 != req.section) continue;
            for (auto& s : roundSlips(store, pairs[k], r)) slips.push_back(s);
        }
        // The stable sort keeps each team's slips in table order.
        if (o.teamOrder)
            std::stable_sort(slips.begin(), slips.end(),
                             [](const Slip& a, const Slip& b) { return a.team < b.team; });
        if (req.match.team > 0) std::erase_if(slips, [&](const Slip& s) { return s.team != req.match.team; });

        // Prints one slip: the heading lines, optionally the current standing, then one row per
        // board of the block, the match total and, if expanded, the team's history.
        auto printSlip = [&](const Slip& s) {
            const auto& rec = store.slot(s.component);
            const auto* grid = st.findBoardImps(s.component);
            std::string head = "MATCH " + std::to_string(r) + " TABLE " + std::to_string(s.position);
            if (s.otherPosition > 0) head += "/" + std::to_string(s.otherPosition);
            head += " TEAM " + std::to_string(s.team);
            if (s.triple) head += " (TRIPLE)";
            w.printSubTitle(head);
            w.endLine();
            w.printSubTitle("Match " + std::to_string(r) + " at " + app::trim(rec.event.SectionName) +
                            " Table " + std::to_string(s.position) + " v Team " + std::to_string(s.opponent));
            w.endLine();
            if (!o.excRanks) {
                const double total = st.RankTotal[s.team];
                std::string lead = (pab ? "CURRENT PAB = " : "CURRENT VPs = ") + vpText(total, ev) +
                                   " RANK " + std::to_string(st.RankTied[s.team]) +
                                   " LEADING SCORE = " + vpText(leader, ev);
                if (estimated) lead += " Estimated";
                w.printSubTitle(lead);
                w.endLine();
            }
            w.printTableStart(false);
            w.rowStart(w.settings().htmCol);
            for (const char* h : {"Brd", " Contract", " D", "  Ld", " NSScr", " EWScr"}) w.printHeadCell(h);
            // Cross-IMP slips show both sides' IMPs. Other methods show only the North-South
            // figure, as match points for point-a-board and IMPs otherwise.
            if (cross) {
                w.printHeadCell(" NSXIMPs");
                w.printHeadCell(" EWXIMPs");
            } else {
                w.printHeadCell(pab ? " NSMPs" : " NSIMPs");
            }
            if (html)
                w.rowEnd();
            else
                w.printHeaderLine();
            double sum = 0;
            bool any = false;
            // Rows stop at board 56 even if the block runs further.
            for (int j = s.blk.first; j < s.blk.first + s.blk.count && j <= 56; ++j) {
                const auto& cc = rec.contracts.at(j, s.table);
                std::string contract, dec, lead, nsScr, ewScr, mps, ewMps;
                if (cc.Contract > 0) contract = app::trim(scoring::contractText(cc.Contract));
                if (cc.Contract >= 2 && cc.Declarer != ' ' && cc.Declarer != '\0')
                    dec = std::string(1, cc.Declarer);
                if (cc.Lead > 0) lead = app::trim(scoring::leadText(cc.Lead));
                // Actual scores are split by sign: 420 prints "420" under NS, -420 prints "420"
                // under EW, and 0 prints "Pass".
                switch (scoring::classifyScore(cc.NSScore)) {
                    case scoring::ScoreKind::Actual:
                        if (cc.NSScore >= 0)
                            nsScr = cc.NSScore == 0 ? "Pass" : std::to_string(cc.NSScore);
                        else
                            ewScr = std::to_string(-cc.NSScore);
                        break;
                    case scoring::ScoreKind::Weighted:
                        nsScr = "Art";
                        break;
                    case scoring::ScoreKind::Adjusted:
                        nsScr = std::to_string(scoring::adjustedNSPercent(cc.NSScore)) + "%";
                        ewScr = std::to_string(scoring::adjustedEWPercent(cc.NSScore)) + "%";
                        break;
                    default:
                        break;
                }
                // Only boards with a scored result add to the sum. If none do, the match total
                // stays 0 below.
                if (grid && grid->ns(j, s.table) != events::kNoResult) {
                    const double v = grid->ns(j, s.table);
                    mps = figure(v);
                    ewMps = figure(grid->ew(j, s.table));
                    sum += v;
                    any = true;
                }
                w.rowStart(w.settings().htmRow);
                w.printCell(rightIn(std::to_string(events::shownBoardNumber(rec.event, s.table, r, j)), 3));
                w.printCellLeft(" " + leftIn(contract, 8));
                w.printCellLeft(" " + leftIn(dec, 1));
                w.printCellLeft(" " + leftIn(lead, 3));
                w.printCell(rightIn(nsScr, 6));
                w.printCell(rightIn(ewScr, 6));
                w.printCell(rightIn(mps, cross ? 8 : pab ? 6 : 7));
                if (cross) w.printCell(rightIn(ewMps, 8));
                w.rowEnd();
                w.endLine();
            }
            // The team's result of the match.
            double vps = 0;
            if (any) {
                // The sum is rounded to a whole number. Point-a-board keeps that figure, while
                // other methods convert its truncated value to VPs using the block's board count.
                // If that conversion gives no value, the VPs stay 0.
                const double whole = standings::roundDecimalQuick(sum, 0);
                if (pab)
                    vps = whole;
                else if (auto v = scoring::impsToVPs(ev, std::trunc(whole), s.blk.count, s.blk.shortMatch))
                    vps = v->team;
            }
            // The table's North-South match adjustment goes into the printed total and is also
            // shown on its own.
            float adj = 0;
            if (const auto* a = scoring::findMatchAdjust(rec.event, s.table, r)) adj = a->NSAdj;
            std::string totalLine =
                "Totals = " + figure(sum) + (pab ? " P-A-B " : "  VPs ") + vpText(vps + adj, ev);
            if (adj != 0) totalLine += "  ADJ " + vpText(adj, ev);
            if (html) {
                w.rowStart(w.settings().htmCol);
                w.printCellSpan(totalLine, cross ? 8 : 7);
                w.rowEnd();
            } else {
                // In text output, the rule is as wide as the totals line but never narrower than
                // 45.
                w.rule(textWidth(totalLine) > 45 ? textWidth(totalLine) : 45, '-');
                w.printCellLeft(totalLine);
                w.endLine();
            }
            if (o.expanded) {
                // The team's match-by-match history up to this round.
                w.rowStart(w.settings().htmCol);
                w.printCellLeft("ROUND");
                for (int k = 1; k <= r; ++k) w.printCell(rightIn(std::to_string(k), 7));
                w.rowEnd();
                w.endLine();
                w.rowStart(w.settings().htmRow);
                w.printCellLeft(pab ? "P_A_B" : "VPs  ");
                // Rounds where the team had no opponent print "---" instead of VPs.
                for (int k = 1; k <= r; ++k)
                    w.printCell(st.Opponent(k, s.team) > 0 ? rightIn(vpText(st.RoundVPs(k, s.team), ev), 7)
                                                           : "    ---");
                w.rowEnd();
                w.endLine();
            }
            if (html)
                w.html("</TABLE>\n<BR>\n");
            else
                w.endLine();
        };

        // In table order, or laid out for cutting into columns. The unit is a table's block: its
        // slips one after the other (both teams'), in the order they come.
        std::vector<std::vector<size_t>> blocks;
        // Slips are grouped by table position. Blocks are numbered in the order positions first
        // appear, so the sort order decides block order.
        std::map<int, size_t> blockOfTable;
        for (size_t i = 0; i < slips.size(); ++i) {
            const auto [it, added] = blockOfTable.try_emplace(slips[i].position, blocks.size());
            if (added) blocks.emplace_back();
            blocks[it->second].push_back(i);
        }
        const int n = static_cast<int>(blocks.size());
        // When not collating, all blocks go on one page in order.
        const auto pages = collate ? collatePages(n, perPage) : collatePages(n, 0);
        for (size_t p = 0; p < pages.size(); ++p) {
            if (p > 0) w.forcedPageBreak();
            bool first = true;
            // Page entries are 1-based block numbers, hence b - 1.
            for (const int b : pages[p])
                for (const size_t i : blocks[static_cast<size_t>(b - 1)]) {
                    // When not collating, a printed run only suggests breaks between slips.
                    // Collated pages instead break hard between pages.
                    if (!collate && printing && !first) w.pageBreakHint();
                    first = false;
                    printSlip(slips[i]);
                }
        }
    }
    w.printHTMFooter();
}

}  // namespace detail

}  // namespace kestrova::reports
