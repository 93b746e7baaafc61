// The travellers: every result of each board of the chosen rounds, board by board.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "app/TextUtil.h"
#include "deals/DealPrint.h"
#include "deals/SessionDeals.h"
#include "events/EventRounds.h"
#include "reports/TableReports.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"
#include "standings/Totals.h"

namespace kestrova::reports {

namespace {

/// 0..4 for clubs..no-trumps, 5 for no contract (none, or passed out).
int strainGroup(int contract) { return contract >= 2 ? (contract - 2) % 5 : 5; }

// kNoResult gives an empty cell. A value within 1e-6 of a whole number prints as an integer,
// otherwise with one decimal: 3.0 gives "3" and -2.5 gives "-2.5".
std::string impsText(float v) {
    if (v == events::kNoResult) return "";
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-6 ? std::to_string(static_cast<long long>(r)) : app::formatFixed(v, 1);
}

// Declarers sort N, S, E, W, and any other character last.
int declarerRank(char d) {
    switch (d) {
        case 'N':
            return 0;
        case 'S':
            return 1;
        case 'E':
            return 2;
        case 'W':
            return 3;
        default:
            return 4;
    }
}

}  // namespace

// Returns an order of indices into lines; the lines themselves are not moved. Both sorts are
// stable, so with both options on, NS team order survives among equal strain groups and declarers.
// With neither option, the incoming order is kept.
std::vector<size_t> travellerOrder(const std::vector<TravellerKey>& lines, bool nsOrder, bool suitOrder) {
    std::vector<size_t> order(lines.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (nsOrder)
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return lines[a].nsTeam < lines[b].nsTeam; });
    if (suitOrder)
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            // Contracts whose codes differ by a multiple of 5 fall in the same group; for example,
            // codes 2 and 7 are both group 0.
            const int ga = strainGroup(lines[a].contract), gb = strainGroup(lines[b].contract);
            if (ga != gb) return ga < gb;
            return declarerRank(lines[a].declarer) < declarerRank(lines[b].declarer);
        });
    return order;
}

// Collects every result of the round's boards for the two lines of a section pair, keyed by shown
// board number. Each board's results are sorted by table position. Tables are capped at 100 and
// stored boards at 56. Results missing either team, or shown outside low..high, are left out.
std::map<int, std::vector<TravellerLine>> travellerLines(events::EventStore& store,
                                                         const standings::Standings& standings, int round,
                                                         const detail::SectionPair& pair, int low, int high) {
    std::map<int, std::vector<TravellerLine>> boards;
    int lineIndex = 0;
    for (int cs : {pair.line1, pair.line2}) {
        // The index is counted before the skip, so the second line is always 2 even when the first
        // line is absent.
        ++lineIndex;
        if (cs <= 0) continue;
        const auto& rec = store.slot(cs);
        // May be null; the lines then keep TravellerLine's default nsImps.
        const auto* grid = standings.findBoardImps(cs);
        for (int t = 1; t <= std::min<int>(rec.event.NumTables, 100); ++t) {
            const auto blk = events::boardBlock(rec.event, t, round);
            for (int j = blk.first; blk.count > 0 && j < blk.first + blk.count && j <= 56; ++j) {
                const auto& seat = rec.boards.at(j, t);
                if (seat.NSTeam <= 0 || seat.EWTeam <= 0) continue;
                // The shown number can differ from the stored board j, and both the board range
                // filter and the map key use the shown number.
                const int shown = events::shownBoardNumber(rec.event, t, round, j);
                if (shown < low || shown > high) continue;
                TravellerLine l;
                l.shown = shown;
                l.stored = j;
                l.lineIndex = lineIndex;
                l.position = events::tablePosition(rec.event, t);
                l.section = app::trim(rec.event.SectionName);
                l.ns = seat.NSTeam;
                l.ew = seat.EWTeam;
                l.component = cs;
                l.table = t;
                // Holds a pointer into the slot's contract grid rather than a copy, so the store
                // must stay in place while the lines are used.
                l.cell = &rec.contracts.at(j, t);
                if (grid) l.nsImps = grid->ns(j, t);
                boards[shown].push_back(l);
            }
        }
    }
    for (auto& [board, lines] : boards)
        std::stable_sort(lines.begin(), lines.end(), [](const TravellerLine& a, const TravellerLine& b) {
            return a.position != b.position ? a.position < b.position : a.lineIndex < b.lineIndex;
        });
    return boards;
}

// Returns one set of display texts per line, in the same order as lines, so indices from
// travellerOrder fit both.
std::vector<TravellerCells> travellerCells(const std::vector<TravellerLine>& lines) {
    // A strain both sides declared on the board is marked at its declarer.
    unsigned nsStrains = 0, ewStrains = 0;
    for (const auto& l : lines) {
        const int c = l.cell->Contract;
        if (c < 2) continue;
        const unsigned bit = 1u << ((c - 2) % 5);
        if (l.cell->Declarer == 'N' || l.cell->Declarer == 'S') nsStrains |= bit;
        if (l.cell->Declarer == 'E' || l.cell->Declarer == 'W') ewStrains |= bit;
    }
    std::vector<TravellerCells> out;
    for (const auto& l : lines) {
        const auto* cc = l.cell;
        TravellerCells x;
        if (cc->Contract > 0) x.contract = app::trim(scoring::contractText(cc->Contract));
        // There is no declarer text for contracts below 2 or for a blank or NUL declarer.
        if (cc->Contract >= 2 && cc->Declarer != ' ' && cc->Declarer != '\0') {
            const unsigned bit = 1u << ((cc->Contract - 2) % 5);
            x.declarer = std::string(1, cc->Declarer) + ((nsStrains & bit) && (ewStrains & bit) ? "*" : "");
        }
        if (cc->Lead > 0) x.lead = app::trim(scoring::leadText(cc->Lead));
        // Actual scores go to NS+ when positive, to NS- (negated) when negative, and show "Pass"
        // at zero. Weighted scores show "Art". Adjusted scores show NS/EW percentages in two
        // digits, for example 60/40 or 05/95. Other kinds leave both cells empty.
        switch (scoring::classifyScore(cc->NSScore)) {
            case scoring::ScoreKind::Actual:
                if (cc->NSScore > 0)
                    x.plus = std::to_string(cc->NSScore);
                else if (cc->NSScore < 0)
                    x.minus = std::to_string(-cc->NSScore);
                else
                    x.plus = "Pass";
                break;
            case scoring::ScoreKind::Weighted:
                x.plus = "Art";
                break;
            case scoring::ScoreKind::Adjusted: {
                auto two = [](int p) { return (p < 10 ? "0" : "") + std::to_string(p); };
                x.plus = two(scoring::adjustedNSPercent(cc->NSScore)) + "/" +
                         two(scoring::adjustedEWPercent(cc->NSScore));
                break;
            }
            default:
                break;
        }
        x.imps = impsText(l.nsImps);
        out.push_back(std::move(x));
    }
    return out;
}

namespace detail {

// Picks the rounds a table report covers. A session gives its rounds, capped at the latest
// assigned round; if several sessions match, the last one wins. A round gives fromRound (or the
// round itself) up to that round, without the cap. Only a fromRound runs up to the latest assigned
// round. For example, round 5 with fromRound 3 gives 3, 4, 5. The start is held at 1, and the list
// is empty when the end is below the start.
std::vector<int> tableReportRounds(events::EventStore& store, int slot, const ReportRequest& req) {
    const auto& ev = store.slot(slot).event;
    const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    int from = 1, to = lastAssigned;
    if (req.session > 0) {
        for (const auto& s : sessionsOf(store, slot))
            if (s.session == req.session) {
                from = s.firstRound;
                to = std::min(s.lastRound, lastAssigned);
            }
    } else if (req.round > 0) {
        to = req.round;
        from = req.fromRound > 0 ? req.fromRound : req.round;
    } else if (req.fromRound > 0) {
        from = req.fromRound;
    }
    std::vector<int> out;
    for (int r = std::max(from, 1); r <= to; ++r) out.push_back(r);
    return out;
}

// True only when the deal set of the round's session has a non-empty board range.
bool sessionHasDeals(const ReportSources& src, int round) {
    const SessionSpan span = sessionOfRound(src.store, src.slot, round);
    const auto set = deals::sessionDeals(src.ctx.programFolder, src.store, src.slot, span.session);
    return set.firstBoard > 0 && set.lastBoard >= set.firstBoard;
}

namespace {

/// The member of team `team` in seat `seat` (1..4) of round `round`, from the seating lineups of the
/// session-1 components (0 when not set).
int seatedMember(events::EventStore& store, int slot, int team, int round, int seat) {
    // Team numbers run on across the components in order. With 6 tables in the first and 8 in the
    // second, team 9 is entry 3 of the second. A round outside 1..kMaxRounds, or a team beyond all
    // components, gives 0.
    int before = 0;
    const bool multi = store.slot(slot).event.EventKind == events::kKindMultiSession;
    for (int cs : sessionComponents(store, slot, multi ? 1 : 0)) {
        const auto& c = store.slot(cs).event;
        if (team > before && team <= before + c.NumTables) {
            if (round < 1 || round > events::kMaxRounds) return 0;
            return c.Lineup(seat, round, team - before);
        }
        before += c.NumTables;
    }
    return 0;
}

// Joins the trimmed names of the members in seats 1 and 2 (NS) or 3 and 4 (EW) with " & ". Member
// numbers outside 1..8 and blank names are skipped, so the result can be empty.
std::string pairName(const ReportSources& src, const players::EventNames& names, int team, int round,
                     bool ns) {
    std::string out;
    for (int seat : ns ? std::array<int, 2>{1, 2} : std::array<int, 2>{3, 4}) {
        const int m = seatedMember(src.store, src.slot, team, round, seat);
        if (m < 1 || m > 8) continue;
        const std::string n = app::trim(names.playerName(team, m));
        if (n.empty()) continue;
        out += (out.empty() ? "" : " & ") + n;
    }
    return out;
}

// The dealer rotates N, E, S, W from board 1: board 5 is N and board 6 is E. Boards below 1 count
// as board 1.
std::string dealerOf(int board) {
    static const char* d[4] = {"N", "E", "S", "W"};
    return d[(std::max(board, 1) - 1) % 4];
}

}  // namespace

// Writes the travellers round by round and section by section, one table per board. The heading
// depends on the mode. A club print on a web page writes an anchored heading with links. A web
// page otherwise gets a full header. Text without club print gets the event title. Text club print
// writes no heading here.
void reportTravellers(const ReportSources& src, ReportWriter& w, const ReportRequest& req, bool clubPrint) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    const auto& o = req.tables.travellers;
    const bool html = w.isHtml();
    const bool pab = ev.ScoringMethod == scoring::MethodPointABoard;
    const bool multi = ev.EventKind == events::kKindMultiSession;
    const bool printing = linePrint(req.destination);
    if (html && clubPrint) {
        w.html("<h2><b><a name=Travellers>Travellers</a>&nbsp;&nbsp;&nbsp;&nbsp;</b></h2>\n");
        w.html(
            "<a href='#Ranks'>Ranks</a>&nbsp;&nbsp;&nbsp;&nbsp;\n<a "
            "href='#MatchScores'>MatchScores</a>\n<br>\n");
    } else if (html) {
        w.printHTMHeader("Travellers", false, ev.Country);
        w.printTitle(eventHeadingLine(ev));
        w.printTitle("Travellers");
    } else if (!clubPrint) {
        w.printTitle(eventHeadingLine(ev));
        w.endLine();
    }
    // With "Ximp Pairs" each result is compared with every other table of its board.
    std::optional<CrossImpsScoring> crossImps;
    // Created only for Ximp Pairs outside a club print; its restore() is called once every board
    // has been written.
    if (req.ranks.ximpPairs && !clubPrint) crossImps.emplace(src);
    standings::Totals totals(store, src.slot, src.standings, &src.names);
    const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    // Totals over every assigned round, with setImps on, are worked out before any board is
    // gathered from src.standings.
    totals.computeTotals(
        {.fromRound = 1, .toRound = lastAssigned, .excludeAdjustments = false, .setImps = true});
    const auto& names = src.names.event();
    const bool cross = ev.ScoringMethod == scoring::MethodCrossImps;
    const std::string scoreHead = pab ? "   Pnts" : cross ? "  XIMPs" : "   IMPs";
    // The board range defaults to 1..56, and a high board of zero or less means 56.
    const int low = std::max(o.lowBoard, 1), high = o.highBoard > 0 ? o.highBoard : 56;

    // The hands of each session, read once when they are asked for.
    std::map<int, deals::DealSet> dealSets;
    // Deal sets are read at most once per session and kept in the map; references into a std::map
    // stay valid when later sessions are added.
    auto handsOf = [&](int session) -> const deals::DealSet& {
        auto it = dealSets.find(session);
        if (it == dealSets.end())
            it = dealSets
                     .emplace(session, deals::sessionDeals(src.ctx.programFolder, store, src.slot, session))
                     .first;
        return it->second;
    };
    const bool csv = w.isCsv();

    const auto rounds = tableReportRounds(store, src.slot, req);
    // "ROUND ALL" is shown only when neither a round nor a session was asked for.
    if (html && req.round == 0 && req.session == 0) w.printSubTitle("ROUND ALL");
    for (int r : rounds) {
        const SessionSpan span = sessionOfRound(store, src.slot, r);
        const auto pairs = sectionPairs(store, src.slot, multi ? span.session : 0);
        for (size_t k = 0; k < pairs.size(); ++k) {
            if (req.section > 0 && static_cast<int>(k) + 1 != req.section) continue;
            const SectionPair& pair = pairs[k];
            auto boards = travellerLines(store, src.standings, r, pair, low, high);
            // A section with no boards in range gets no header at all.
            if (boards.empty()) continue;
            printHeader(w, store, src.slot, req.session, pair, true);
            w.printSubTitle("ROUND " + std::to_string(r));
            w.endLine();
            const int last = static_cast<int>(boards.size());
            int item = 0;
            for (auto& [board, lines] : boards) {
                std::vector<TravellerKey> keys;
                // Keys are built in lines order, so the indices travellerOrder returns also select
                // the matching cells entry.
                for (const auto& l : lines) keys.push_back({l.ns, l.cell->Contract, l.cell->Declarer});
                const auto cells = travellerCells(lines);
                const auto order = travellerOrder(keys, o.nsOrder, o.suitOrder);
                if (html) {
                    w.printTrHTMTable(item + 1, 1, last, 3);
                    w.html("<TD Width='33.3333333333333%'>\n");
                    if (o.handRecords && handsOf(span.session).present(board))
                        w.html(deals::printDealHTM(handsOf(span.session), board));
                    w.printTableStart(false);
                    w.html("<TR><TH COLSPAN=10>Board " + std::to_string(board) + " Dealer&nbsp;" +
                           dealerOf(board) + "</TH></TR>\n");
                } else {
                    if (printing) w.pageBreakHint();
                    // The rule is wider when pair names take two 30-character columns.
                    w.rule(o.pairNames ? 114 : 64);
                    w.printTitle("BOARD " + std::to_string(board));
                    w.endLine();
                    // The hands of the board above its results (a spreadsheet of cells has no room
                    // for a diagram).
                    if (o.handRecords && !csv && handsOf(span.session).present(board)) {
                        for (const auto& line :
                             app::split(deals::printDealTXT(handsOf(span.session), board, board, 1), '\n')) {
                            w.printCellLeft(line);
                            w.endLine();
                        }
                    }
                }
                ++item;
                // Column heads.
                w.rowStart(w.settings().htmCol);
                if (html) {
                    for (const char* h : {"Section", "Tbl", "NS", "EW", "Cont", "By", "Ld", "NS+", "NS-"})
                        w.printHeadCell(h);
                    w.printHeadCell(pab ? "Pnts" : cross ? "XIMPs" : "IMPs");
                    w.rowEnd();
                    w.html("<TBODY ALIGN=CENTER>\n");
                } else {
                    w.printHeadCellLeft(leftIn("Section", 8));
                    w.printHeadCell(" Table");
                    w.printHeadCell(o.pairNames ? leftIn(" NS", 30) : rightIn(" NS", 5));
                    w.printHeadCell(o.pairNames ? leftIn("  EW", 30) : rightIn("  EW", 5));
                    w.printHeadCell(leftIn("  Contract", 11));
                    w.printHeadCell(" Dec");
                    w.printHeadCell(leftIn(" Lead", 6));
                    w.printHeadCell("    NS+");
                    w.printHeadCell("  NS-");
                    w.printHeadCell(scoreHead);
                    w.printHeaderLine();
                }
                bool colourCol = false;
                for (size_t i : order) {
                    const TravellerLine& l = lines[i];
                    // The cell texts are unpacked in TravellerCells field order.
                    const auto& [contract, dec, lead, plus, minus, imps] = cells[i];
                    std::string nsText = std::to_string(l.ns), ewText = std::to_string(l.ew);
                    if (o.pairNames) {
                        // Names come from the seating lineup of this round r, so they follow
                        // substitutions between rounds.
                        const std::string a = pairName(src, names, l.ns, r, true);
                        const std::string b = pairName(src, names, l.ew, r, false);
                        if (!a.empty()) nsText += " " + a;
                        if (!b.empty()) ewText += " " + b;
                    }
                    w.rowStart(colourCol ? w.settings().htmCol : w.settings().htmRow);
                    colourCol = !colourCol;
                    if (html) {
                        w.printCell(l.section);
                        w.printCell(std::to_string(l.position));
                        w.printCell(nsText);
                        w.printCell(ewText);
                        w.printCell(contract);
                        w.printCell(dec);
                        w.printCell(lead);
                        w.printCell(plus);
                        w.printCell(minus);
                        w.printCell(imps);
                    } else {
                        w.printCellLeft(leftIn(l.section, 8));
                        w.printCell(rightIn(std::to_string(l.position), 6));
                        if (o.pairNames) {
                            w.printCellLeft(" " + leftIn(cutTo(nsText, 29), 29));
                            w.printCellLeft(" " + leftIn(cutTo(ewText, 29), 29));
                        } else {
                            w.printCell(rightIn(nsText, 5));
                            w.printCell(rightIn(ewText, 5));
                        }
                        w.printCellLeft("  " + leftIn(contract, 9));
                        w.printCellLeft(" " + leftIn(dec, 3));
                        w.printCellLeft(" " + leftIn(lead, 5));
                        w.printCell(rightIn(plus, 7));
                        w.printCell(rightIn(minus, 5));
                        w.printCell(rightIn(imps, 7));
                    }
                    w.rowEnd();
                    w.endLine();
                }
                // What the mark after a declarer means, under the boards that show it.
                const bool marked = std::any_of(cells.begin(), cells.end(), [](const TravellerCells& c) {
                    return c.declarer.ends_with('*');
                });
                if (marked) {
                    if (html) {
                        w.rowStart(w.settings().htmCol);
                        w.printCellSpan(kTravellerMarkNote, 10);
                        w.rowEnd();
                    } else {
                        w.printCellLeft(kTravellerMarkNote);
                        w.endLine();
                    }
                }
                if (html) w.html("</TBODY></TABLE>\n</TD>\n");
            }
            if (html) w.html("</TR></TABLE>\n<BR>\n");
            w.endLine();
        }
    }
    // Restore runs only when crossImps was created above.
    if (crossImps) crossImps->restore();
    // A club print writes no footer and, on line print, ends with a forced page break instead.
    if (!clubPrint)
        w.printHTMFooter();
    else if (printing)
        w.forcedPageBreak();
}

}  // namespace detail

}  // namespace kestrova::reports
