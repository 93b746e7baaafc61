// The match scores (each match's boards with both tables' scores, the IMPs and the result) and the
// table scores (each board of a match with the contracts at both tables).
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "reports/ReportParts.h"
#include "reports/TableReports.h"
#include "scoring/Adjustments.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"
#include "standings/MatchComputation.h"
#include "standings/Totals.h"

namespace kestrova::reports::detail {

namespace {

using events::ContractCell;

/// Where each seating of a board is played in one section pair: (North-South team, East-West team,
/// board) -> the component and its table. A board's twin table is the one with the teams swapped.
class SeatIndex {
  public:
    // Collects every board of the round's block at each table where both teams are set, from each
    // of the pair's two lines; a line of 0 or less is skipped. The entries are then sorted so find
    // can binary-search them. Tables are capped at 100 and boards at 56. Entries hold pointers
    // into the store's slot records, so the index must not outlive them.
    SeatIndex(events::EventStore& store, const SectionPair& pair, int round) {
        for (int cs : {pair.line1, pair.line2}) {
            if (cs <= 0) continue;
            const auto& rec = store.slot(cs);
            for (int t = 1; t <= std::min<int>(rec.event.NumTables, 100); ++t) {
                const auto blk = events::boardBlock(rec.event, t, round);
                for (int j = blk.first; blk.count > 0 && j < blk.first + blk.count && j <= 56; ++j) {
                    const auto& cell = rec.boards.at(j, t);
                    if (cell.NSTeam > 0 && cell.EWTeam > 0)
                        at_.push_back({key(cell.NSTeam, cell.EWTeam, j), {&rec, t}});
                }
            }
        }
        std::sort(at_.begin(), at_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    }
    struct Place {
        const events::SlotRecords* rec = nullptr;
        int table = 0;
    };
    // Returns the entry with exactly this key, or a Place with a null rec when none exists.
    // Callers look up a twin by passing the teams swapped.
    Place find(int ns, int ew, int board) const {
        const uint64_t k = key(ns, ew, board);
        auto it =
            std::lower_bound(at_.begin(), at_.end(), k, [](const Entry& e, uint64_t x) { return e.key < x; });
        return it == at_.end() || it->key != k ? Place{} : it->place;
    }

  private:
    struct Entry {
        uint64_t key;
        Place place;
    };
    // Packs the low 16 bits of each value: ns in bits 32-47, ew in bits 16-31 and board in bits
    // 0-15. For example, ns 3, ew 7, board 12 gives 0x00030007000C. Values above 65535 wrap and
    // can share a key.
    static uint64_t key(int ns, int ew, int board) {
        return (static_cast<uint64_t>(ns & 0xFFFF) << 32) | (static_cast<uint64_t>(ew & 0xFFFF) << 16) |
               static_cast<uint64_t>(board & 0xFFFF);
    }
    std::vector<Entry> at_;
};

/// One board of a match as the reports show it.
struct BoardLine {
    int stored = 0;
    int shown = 0;
    const ContractCell* here = nullptr;
    const ContractCell* twin = nullptr;
    bool homeSatEW = false;  ///< the first team sat East-West at this table (arrow switch)
    bool hasResult = false;
    double homeImps = 0, awayImps = 0;
};

/// One match of a round: the table's two teams, its boards, totals and result.
struct MatchBlock {
    int t = 0;
    int home = 0, away = 0;
    events::BoardBlock blk;
    std::vector<BoardLine> boards;
    double homeTotal = 0, awayTotal = 0;
    double homeVPs = 0, awayVPs = 0;
    float homeAdj = 0, awayAdj = 0;
};

// Builds one table's match for round r. It takes the home and away teams from TableAssign slots 1
// and 2, each board of the block with its contract here and at the twin table, and the IMPs from
// grid when it holds a result. grid may be null; then no board has a result, and the totals and
// VPs stay 0.
MatchBlock matchBlock(const events::SlotRecords& rec, const standings::BoardImpsGrid* grid,
                      const SeatIndex& seats, const events::EventRecord& ev, int t, int r) {
    MatchBlock m;
    m.t = t;
    m.home = rec.event.TableAssign(t, r, 1);
    m.away = rec.event.TableAssign(t, r, 2);
    m.blk = events::boardBlock(rec.event, t, r);
    bool any = false;
    for (int j = m.blk.first; m.blk.count > 0 && j < m.blk.first + m.blk.count && j <= 56; ++j) {
        BoardLine b;
        b.stored = j;
        b.shown = events::shownBoardNumber(rec.event, t, r, j);
        b.here = &rec.contracts.at(j, t);
        const auto& cell = rec.boards.at(j, t);
        // Compares the board's NS/EW teams to the table's teams. When they are the reverse, the
        // home team sat East-West, and the grid's EW IMPs become the home team's.
        b.homeSatEW = cell.NSTeam == m.away && cell.EWTeam == m.home;
        // The twin is the table where the same two teams sat the other way on this board. If none
        // is found, twin stays null and its score shows "--".
        const auto twin = seats.find(cell.EWTeam, cell.NSTeam, j);
        if (twin.rec) b.twin = &twin.rec->contracts.at(j, twin.table);
        if (grid && grid->ns(j, t) != events::kNoResult) {
            b.hasResult = true;
            const double ns = grid->ns(j, t), ew = grid->ew(j, t);
            b.homeImps = b.homeSatEW ? ew : ns;
            b.awayImps = b.homeSatEW ? ns : ew;
            m.homeTotal += b.homeImps;
            m.awayTotal += b.awayImps;
            any = true;
        }
        m.boards.push_back(b);
    }
    // The result as the match computation makes it: whole IMPs to VPs by the event's scale, or the
    // board points themselves, then the match's adjustments.
    auto whole = [](double v) { return standings::roundDecimalQuick(v, 0); };
    if (any) {
        // Point-a-board scoring uses the whole-rounded IMP totals themselves as the result.
        if (ev.ScoringMethod == scoring::MethodPointABoard) {
            m.homeVPs = whole(m.homeTotal);
            m.awayVPs = whole(m.awayTotal);
        } else {
            // Each side's total is rounded to whole IMPs and truncated before its own scale
            // lookup. A failed lookup leaves that side's VPs at 0.
            if (auto v =
                    scoring::impsToVPs(ev, std::trunc(whole(m.homeTotal)), m.blk.count, m.blk.shortMatch))
                m.homeVPs = v->team;
            if (auto v =
                    scoring::impsToVPs(ev, std::trunc(whole(m.awayTotal)), m.blk.count, m.blk.shortMatch))
                m.awayVPs = v->team;
        }
    }
    // Adjustments are kept apart from the VPs so the report can show both the adjusted result and
    // the adjustment itself.
    if (const auto* adj = scoring::findMatchAdjust(rec.event, t, r)) {
        m.homeAdj = adj->NSAdj;
        m.awayAdj = adj->EWAdj;
    }
    return m;
}

/// A score cell: "--" not played, "Pass", "Art" for a weighted score, an adjusted score's two
/// percentages (the row's own side first), else the score from the row's side.
std::string scoreText(const ContractCell* cell, bool ewRow) {
    if (!cell) return "--";
    const int v = cell->NSScore;
    switch (scoring::classifyScore(v)) {
        case scoring::ScoreKind::NotScored:
        case scoring::ScoreKind::Invalid:
            return "--";
        case scoring::ScoreKind::Weighted:
            return "Art";
        case scoring::ScoreKind::Adjusted: {
            // Pads percentages below 10 with a leading zero. For example, 5 and 60 give "05/60" on
            // a North-South row and "60/05" on an East-West row.
            auto two = [](int p) { return (p < 10 ? "0" : "") + std::to_string(p); };
            const int ns = scoring::adjustedNSPercent(v), ew = scoring::adjustedEWPercent(v);
            return ewRow ? two(ew) + "/" + two(ns) : two(ns) + "/" + two(ew);
        }
        case scoring::ScoreKind::Actual:
            break;
    }
    // A zero actual score is a pass. Other scores are negated on an East-West row so each row
    // shows its own side's sign; for example, NSScore 420 shows as -420 there.
    if (v == 0) return "Pass";
    return std::to_string(ewRow ? -v : v);
}

// Whole values print without decimals (3.0 gives "3") and others with one decimal (2.5 gives
// "2.5"). The 1e-9 tolerance absorbs floating error left from summing.
std::string figure(double v) {
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-9 ? std::to_string(static_cast<long long>(r)) : app::formatFixed(v, 1);
}

/// A total with one decimal ("-12.5", "3.0").
std::string oneDecimal(double v) {
    // Builds the text from whole tenths when the value already lies on a tenth. For example, -12.5
    // gives tenths -125, whole 12 and tenth 5, and the sign is added back as "-12.5". -0.5 keeps
    // its minus because the sign comes from n, not from whole.
    const double tenths = std::round(v * 10.0);
    if (std::fabs(v * 10.0 - tenths) > 1e-6) return app::formatFixed(v, 1);  // not on a tenth: round exactly
    const long long n = static_cast<long long>(tenths);
    const long long whole = (n < 0 ? -n : n) / 10, tenth = (n < 0 ? -n : n) % 10;
    return (n < 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(tenth);
}

std::string teamLineName(const players::EventNames& names, int team) {
    std::string n = names.teamName(team);
    // A team with a blank name is shown by its first four players' names, separated by commas.
    if (app::trim(n).empty()) n = playerNames(names, team, 1, 4, ", ");
    return n;
}

/// The matches of a section pair's round to print, in table order.
std::vector<int> chosenTables(const events::EventRecord& c, int r, const MatchScoresOptions& o) {
    std::vector<int> out;
    for (int t = 1; t <= std::min<int>(c.NumTables, 100); ++t) {
        const int a = c.TableAssign(t, r, 1), b = c.TableAssign(t, r, 2);
        if (a <= 0 || b <= 0) continue;
        if (o.team > 0 && a != o.team && b != o.team) continue;
        const auto blk = events::boardBlock(c, t, r);
        if (blk.count <= 0) continue;
        if (o.omitLongTriples && blk.triple && c.RoundTriple[r] == 1) continue;
        out.push_back(t);
    }
    return out;
}

/// The weighted scores of the round's boards in both lines of a pair.
void printAssignedScores(ReportWriter& w, events::EventStore& store, const SectionPair& pair, int r) {
    for (int cs : {pair.line1, pair.line2}) {
        if (cs <= 0) continue;
        const auto& rec = store.slot(cs);
        // lo starts at 57, one past the highest board this file reads. If hi < lo afterwards, no
        // table had boards and the line is skipped.
        int lo = 57, hi = 0;
        for (int t = 1; t <= std::min<int>(rec.event.NumTables, 100); ++t) {
            const auto blk = events::boardBlock(rec.event, t, r);
            if (blk.count <= 0) continue;
            lo = std::min(lo, blk.first);
            hi = std::max(hi, blk.first + blk.count - 1);
        }
        if (hi < lo) continue;
        if (w.isHtml()) {
            // HTML gets one block of markup for the whole board range; text gets one left-aligned
            // line per score line.
            w.html(assignedScoresHtml(rec.event, rec.boards, lo, hi));
            continue;
        }
        for (const auto& line : scoring::assignedScoreLines(rec.event, rec.boards, lo, hi)) {
            w.printCellLeft(line);
            w.endLine();
        }
    }
}

/// Runs `each(pair, round)` over the chosen rounds and section pairs, the totals refreshed first (they
/// compute every board's IMPs in every session), with a forced page break between section pairs when
/// printing and a line end after each.
template <class Each>
void forEachRoundAndPair(const ReportSources& src, ReportWriter& w, const ReportRequest& req, Each each) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    const bool multi = ev.EventKind == events::kKindMultiSession;
    // The totals run from round 1 to the last assigned round with setImps, so src.standings holds
    // the board IMPs that findBoardImps reads later. This must run before any pair is printed.
    standings::Totals totals(store, src.slot, src.standings, &src.names);
    const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    totals.computeTotals(
        {.fromRound = 1, .toRound = lastAssigned, .excludeAdjustments = false, .setImps = true});
    for (int r : tableReportRounds(store, src.slot, req)) {
        const SessionSpan span = sessionOfRound(store, src.slot, r);
        // A multi-session event takes the section pairs of the round's session; other events pass
        // session 0.
        const auto pairs = sectionPairs(store, src.slot, multi ? span.session : 0);
        bool first = true;
        for (size_t k = 0; k < pairs.size(); ++k) {
            // req.section counts pairs from 1 in this list. Pairs not chosen are skipped before
            // first is cleared, so no page break comes before the first pair printed.
            if (req.section > 0 && static_cast<int>(k) + 1 != req.section) continue;
            if (!first && linePrint(req.destination)) w.forcedPageBreak();
            first = false;
            each(pairs[k], r);
            w.endLine();
        }
    }
}

}  // namespace

// Writes the match scores report per round and section pair. With board results and not vpsOnly,
// it shows each match's boards with both tables' scores and the home IMPs; otherwise it writes a
// line per table with the stored IMPs and VP result. clubPrint writes anchor links instead of the
// page header, and in text it drops the heading.
void reportMatchScores(const ReportSources& src, ReportWriter& w, const ReportRequest& req, bool clubPrint) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    const auto& o = req.match;
    if (w.isHtml()) {
        if (clubPrint) {
            w.html("<h2><b><a name=MatchScores>MatchScores</a>&nbsp;&nbsp;&nbsp;&nbsp;</b></h2>\n");
            w.html("<a href='#Ranks'>Ranks</a>\n");
            if (ev.ResultsMode == events::ResultsMode::Boards)
                w.html("&nbsp;&nbsp;&nbsp;&nbsp;<a href='#Travellers'>Travellers</a>\n");
            w.html("<br>\n");
        } else {
            w.printHTMHeader("Match Scores", false, ev.Country);
            w.printTitle(eventHeadingLine(ev));
            w.printTitle("MatchScores");
        }
    } else if (!clubPrint) {
        w.printTitle(eventHeadingLine(ev));
        w.endLine();
    }
    const bool aust = ev.Australian == events::kTrue;
    // wbfc makes stored VP results print as plain two-decimal numbers instead of through vpText.
    const bool wbfc = ev.ScoringMethod == scoring::MethodImps && ev.VPScale == scoring::ScaleWBFC;
    const auto& names = src.names.event();

    forEachRoundAndPair(src, w, req, [&](const SectionPair& pair, int r) {
        printHeader(w, store, src.slot, req.session, pair, true);
        w.printSubTitle("ROUND " + std::to_string(r));
        w.endLine();
        w.printTableStart(false);
        const auto& rec = store.slot(pair.line1);
        if (ev.ResultsMode == events::ResultsMode::Boards && !o.vpsOnly) {
            const SeatIndex seats(store, pair, r);
            const auto* grid = src.standings.findBoardImps(pair.line1);
            for (int t : chosenTables(rec.event, r, o)) {
                const MatchBlock m = matchBlock(rec, grid, seats, ev, t, r);
                const int n = static_cast<int>(m.boards.size());
                if (linePrint(req.destination)) w.pageBreakHint();
                // The rule grows by 6 for each board column after the first: 8 boards give 46 + 42
                // = 88 characters.
                w.rule(static_cast<size_t>(46 + 6 * (n - 1)));
                // The title row: the table and the boards it played.
                w.rowStart(w.settings().htmTable);
                w.printTHCell(aust ? "Table    "
                                   : "Table " +
                                         leftIn(std::to_string(events::tablePosition(rec.event, t)), 4));
                w.printTHCell(" Board    ");
                for (const auto& b : m.boards) w.printTHCell(rightIn(std::to_string(b.shown), 6));
                w.printTHCell("   Total");
                w.printTHCell("          VPs");
                w.rowEnd();
                w.endLine();
                // The scores at both tables, from the first team's table.
                for (int side = 0; side < 2; ++side) {
                    w.rowStart(w.settings().htmCol);
                    w.printCell(rightIn(std::to_string(side == 0 ? m.home : m.away), 6));
                    w.printCellLeft(side == 0 ? "     NS Score " : "     EW Score ");
                    for (const auto& b : m.boards)
                        w.printCell(rightIn(scoreText(side == 0 ? b.here : b.twin, side == 1), 6));
                    // HTML pads the Total and VPs columns, which only the IMPs row fills, so the
                    // table stays rectangular.
                    if (w.isHtml()) {
                        w.printCell("");
                        w.printCell("");
                    }
                    w.rowEnd();
                    w.endLine();
                }
                // The first team's IMPs, the total and the result.
                w.rowStart(w.settings().htmRow);
                w.printCellLeft(" Team " + rightIn(std::to_string(m.home), 3));
                w.printCellLeft(" IMPs      ");
                // An "A" after a board's IMPs marks that the home team sat East-West at this
                // table. A board with no result shows "--".
                for (const auto& b : m.boards)
                    w.printCell(b.hasResult ? rightIn(figure(b.homeImps), 5) + (b.homeSatEW ? "A" : " ")
                                            : "   -- ");
                w.printCell(rightIn(oneDecimal(m.homeTotal), 8));
                // The VP result includes each side's adjustment, and the adjustment is also shown
                // on its own when either side has one.
                w.printCell(rightIn(
                    vpText(m.homeVPs + m.homeAdj, ev) + " - " + vpText(m.awayVPs + m.awayAdj, ev), 13));
                if (m.homeAdj != 0 || m.awayAdj != 0)
                    w.printCellLeft("  Adj = " + vpText(m.homeAdj, ev) + "/" + vpText(m.awayAdj, ev));
                w.rowEnd();
                w.endLine();
            }
        } else {
            // The entered (or stored) results of each match.
            const events::EventRecord* line2 = pair.line2 > 0 ? &store.slot(pair.line2).event : nullptr;
            w.rowStart(w.settings().htmTable);
            w.printTHCell(aust ? "     " : "Table");
            w.printTHCell(rightIn("   Team", 9));
            w.printTHCellLeft("  Name" + std::string(23, ' '));
            w.printTHCell(rightIn(" Team", 9));
            w.printTHCellLeft(leftIn("  Name" + std::string(19, ' '), 27));
            if (ev.ResultsMode == events::ResultsMode::MatchImps) w.printTHCell("      IMPs");
            w.printTHCell("    VP Score");
            w.rowEnd();
            w.endLine();
            bool colourCol = true;
            // Unlike chosenTables, this loop keeps tables with only one team set and does not look
            // at board blocks or triples.
            for (int t = 1; t <= std::min<int>(rec.event.NumTables, 100); ++t) {
                const int a = rec.event.TableAssign(t, r, 1), b = rec.event.TableAssign(t, r, 2);
                if (a <= 0 && b <= 0) continue;
                if (o.team > 0 && a != o.team && b != o.team) continue;
                w.rowStart(colourCol ? w.settings().htmCol : w.settings().htmRow);
                colourCol = !colourCol;
                w.printCell(aust ? "     " : rightIn(std::to_string(events::tablePosition(rec.event, t)), 5));
                w.printCell(rightIn(a > 0 ? std::to_string(a) : "", 9));
                w.printCellLeft("  " + leftIn(cutTo(teamLineName(names, a), 25), 27));
                w.printCell(rightIn(b > 0 ? std::to_string(b) : "", 9));
                w.printCellLeft("  " + leftIn(cutTo(teamLineName(names, b), 25), 25));
                if (ev.ResultsMode == events::ResultsMode::MatchImps) {
                    const int imps = rec.event.TeamIMPResult(t, r);
                    w.printCell(rightIn(imps == scoring::NoResult ? "" : std::to_string(imps), 10));
                }
                const int first = rec.event.TeamVPResult(t, r);
                // Stored VP results are in hundredths, so 1534 prints as 15.34, and 99 is treated
                // as no result. A missing first result leaves the cell blank, and a missing second
                // leaves the text after " - " empty. The second result comes from line2 at the
                // same table and round; with no line2 it counts as missing.
                const int second = line2 ? line2->TeamVPResult(t, r) : 99;
                std::string result;
                if (first != 99) {
                    auto v = [&](int x) {
                        return wbfc ? app::formatFixed(x / 100.0, 2) : vpText(x / 100.0, ev);
                    };
                    result = v(first) + " - " + (second != 99 ? v(second) : std::string());
                }
                w.printCell(rightIn(result, 12));
                w.rowEnd();
                w.endLine();
            }
        }
        if (w.isHtml()) {
            w.tableEnd();
            w.html("<BR>\n");
        }
        printAssignedScores(w, store, pair, r);
    });
    w.printHTMFooter();
}

// Writes the table scores report. For each chosen match it prints two team title rows with total,
// adjustment and VPs. It then prints a row per board with contract, declarer, lead and score at
// this table and its twin, and the home and away IMPs.
void reportTableScores(const ReportSources& src, ReportWriter& w, const ReportRequest& req) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    if (w.isHtml()) {
        w.printHTMHeader("Table Scores", false, ev.Country);
        w.printTitle(eventHeadingLine(ev));
        w.printTitle("TableScores");
    } else {
        w.printTitle(eventHeadingLine(ev));
        w.endLine();
    }
    const bool aust = ev.Australian == events::kTrue;
    const auto& names = src.names.event();

    forEachRoundAndPair(src, w, req, [&](const SectionPair& pair, int r) {
        printHeader(w, store, src.slot, req.session, pair, true);
        w.printSubTitle("ROUND " + std::to_string(r));
        w.endLine();
        w.printTableStart(false);
        const auto& rec = store.slot(pair.line1);
        const SeatIndex seats(store, pair, r);
        const auto* grid = src.standings.findBoardImps(pair.line1);

        // The strains each side declared on each board of the pair: a contract whose strain both sides
        // declared somewhere is marked.
        std::unordered_map<int, std::pair<unsigned, unsigned>> declared;  // board -> (NS strains, EW strains)
        // Scans every table of both lines, not only the printed matches, so the mark reflects the
        // whole pair's play of the board.
        for (int cs : {pair.line1, pair.line2}) {
            if (cs <= 0) continue;
            const auto& c = store.slot(cs);
            for (int t = 1; t <= std::min<int>(c.event.NumTables, 100); ++t) {
                const auto blk = events::boardBlock(c.event, t, r);
                for (int j = blk.first; blk.count > 0 && j < blk.first + blk.count && j <= 56; ++j) {
                    const auto& cc = c.contracts.at(j, t);
                    if (cc.Contract < 2) continue;
                    // The strain is (Contract - 2) mod 5, taken as one bit, so codes 2 and 7 share
                    // bit 0. Codes below 2 are skipped.
                    const unsigned strain = 1u << ((cc.Contract - 2) % 5);
                    if (cc.Declarer == 'N' || cc.Declarer == 'S') declared[j].first |= strain;
                    if (cc.Declarer == 'E' || cc.Declarer == 'W') declared[j].second |= strain;
                }
            }
        }
        auto declarerText = [&](const ContractCell* cc, int board) {
            if (!cc || cc->Contract < 2 || cc->Declarer == ' ' || cc->Declarer == '\0') return std::string();
            const unsigned strain = 1u << ((cc->Contract - 2) % 5);
            // operator[] inserts an empty entry for a board no one declared, and an empty entry
            // yields no mark.
            const auto& d = declared[board];
            return std::string(1, cc->Declarer) + ((d.first & strain) && (d.second & strain) ? "*" : "");
        };
        auto contract = [](const ContractCell* cc) {
            return cc && cc->Contract > 0 ? app::trim(scoring::contractText(cc->Contract)) : std::string();
        };
        auto lead = [](const ContractCell* cc) {
            return cc && cc->Lead > 0 ? app::trim(scoring::leadText(cc->Lead)) : std::string();
        };
        // The score in the plus or minus column of the side that sat there.
        auto plusMinus = [](const ContractCell* cc, bool ew) -> std::pair<std::string, std::string> {
            // Unscored cells are blank. Weighted, adjusted, invalid or passed scores go as text in
            // the plus column. An actual score goes to plus when positive for the row's side, and
            // to minus as its absolute value otherwise. For example, NSScore -420 on the East-West
            // twin gives EW+ 420.
            if (!cc || scoring::classifyScore(cc->NSScore) == scoring::ScoreKind::NotScored) return {"", ""};
            if (scoring::classifyScore(cc->NSScore) != scoring::ScoreKind::Actual || cc->NSScore == 0)
                return {scoreText(cc, ew), ""};
            const int v = ew ? -cc->NSScore : cc->NSScore;
            return v > 0 ? std::pair{std::to_string(v), std::string()}
                         : std::pair{std::string(), std::to_string(-v)};
        };

        for (int t : chosenTables(rec.event, r, req.match)) {
            const MatchBlock m = matchBlock(rec, grid, seats, ev, t, r);
            if (linePrint(req.destination)) w.pageBreakHint();
            for (int side = 0; side < 2; ++side) {
                const int team = side == 0 ? m.home : m.away;
                const double total = side == 0 ? m.homeTotal : m.awayTotal;
                const double vps = side == 0 ? m.homeVPs : m.awayVPs;
                const float adj = side == 0 ? m.homeAdj : m.awayAdj;
                w.rowStart(w.settings().htmTable);
                // Each team's title shows its first four players cut to 68 characters, its IMP
                // total, its adjustment, and its VPs including the adjustment.
                w.printTHLeftSpan("Team " + std::to_string(team) + " " +
                                      leftIn(cutTo(playerNames(names, team, 1, 4, ", "), 68), 68) +
                                      " Total " + oneDecimal(total) + " Adj " + vpText(adj, ev) + " VPs " +
                                      vpText(vps + adj, ev),
                                  13);
                w.rowEnd();
                w.endLine();
            }
            w.rule(108);
            w.rowStart(w.settings().htmCol);
            if (!aust)
                w.printTHCellLeft(leftIn("TABLE " + std::to_string(events::tablePosition(rec.event, t)), 9));
            for (const char* h : {"Board", " Contract", " Dec", " Lead", "    NS+", "  NS-", " Contract",
                                  " Dec", " Lead", "   EW+", "  EW-", "     HIMPs ", "     AIMPs "})
                w.printTHCell(h);
            w.rowEnd();
            w.endLine();
            bool colourCol = true;
            for (const auto& b : m.boards) {
                w.rowStart(colourCol ? w.settings().htmCol : w.settings().htmRow);
                colourCol = !colourCol;
                // Australian events have no TABLE column, so the blank lead cell is left out to
                // keep the columns aligned.
                if (!aust) w.printCell(std::string(9, ' '));
                w.printCell(rightIn(std::to_string(b.shown), 5));
                // The here cell is read from North-South's side and the twin from East-West's,
                // matching the NS and EW column heads.
                const auto [nsPlus, nsMinus] = plusMinus(b.here, false);
                const auto [ewPlus, ewMinus] = plusMinus(b.twin, true);
                w.printCellLeft(" " + leftIn(contract(b.here), 8));
                w.printCellLeft(" " + leftIn(declarerText(b.here, b.stored), 3));
                w.printCellLeft(" " + leftIn(lead(b.here), 4));
                w.printCell(rightIn(nsPlus, 7));
                w.printCell(rightIn(nsMinus, 5));
                w.printCellLeft(" " + leftIn(contract(b.twin), 8));
                w.printCellLeft(" " + leftIn(declarerText(b.twin, b.stored), 3));
                w.printCellLeft(" " + leftIn(lead(b.twin), 4));
                w.printCell(rightIn(ewPlus, 6));
                w.printCell(rightIn(ewMinus, 5));
                w.printCell(rightIn(b.hasResult ? figure(b.homeImps) : "--", 10) + " ");
                w.printCell(rightIn(b.hasResult ? figure(b.awayImps) : "--", 10) + " ");
                w.rowEnd();
                w.endLine();
            }
        }
        if (w.isHtml()) {
            w.tableEnd();
            w.html("<BR>\n");
        }
    });
    w.printHTMFooter();
}

}  // namespace kestrova::reports::detail
