// The ranking list: who is where after a round, with the columns the scorer ticks.
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "masterpoints/Awards.h"
#include "masterpoints/Prizes.h"
#include "masterpoints/Properties.h"
#include "reports/ReportParts.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"
#include "standings/Totals.h"

namespace kestrova::reports::detail {

namespace {

/// A fixed-width column of the text form: its heading and width; values right-aligned unless `left`.
struct Column {
    std::string head;
    size_t width = 0;
    bool left = false;
};

Column col(std::string head, size_t width = 0, bool left = false) {
    const size_t w = std::max(width, textWidth(head));
    return Column{std::move(head), w, left};
}

void headCell(ReportWriter& w, const Column& c) {
    if (c.left)
        w.printHeadCellLeft(leftIn(c.head, c.width));
    else
        w.printHeadCell(rightIn(c.head, c.width));
}

void valueCell(ReportWriter& w, const Column& c, const std::string& v, CellData data = CellData::Auto) {
    if (c.left)
        w.printCellLeft(leftIn(v, c.width));
    else
        w.printCell(rightIn(v, c.width), data);
}

/// Where each team plays in round `round`, as the next-round assignment column shows it.
std::map<int, std::string> assignmentTexts(events::EventStore& store, int slot, int round) {
    using Seat = events::TeamSeat;
    const auto seats = events::teamSeats(store, slot, round);
    const auto& ev = store.slot(slot).event;
    std::map<int, std::string> out;
    for (const auto& [team, list] : seats) {
        std::string text;
        if (ev.AustMulti == events::kTrue) {
            const Seat* ns = nullptr;
            std::vector<const Seat*> ew;
            for (const auto& s : list) {
                if (s.ns && !ns) ns = &s;
                if (!s.ns) ew.push_back(&s);
            }
            text = (ns ? std::to_string(ns->position) : std::string("-")) + "NS/" +
                   (ew.empty() ? std::string("-") : std::to_string(ew[0]->position)) + "EW";
            if (ew.size() > 1) text += "/" + std::to_string(ew[1]->position) + "EW TRI";
        } else if (ev.Australian == events::kTrue) {
            std::vector<int> opponents;
            for (const auto& s : list)
                if (s.opponent > 0 &&
                    std::find(opponents.begin(), opponents.end(), s.opponent) == opponents.end())
                    opponents.push_back(s.opponent);
            if (!opponents.empty()) {
                text = "  TEAM " + std::to_string(opponents[0]);
                if (opponents.size() > 1) text += "/" + std::to_string(opponents[1]) + " TRI";
            }
        } else {
            for (const auto& s : list) {
                if (!text.empty()) text += " / ";
                text += s.section + " " + std::to_string(s.position);
            }
        }
        out[team] = text;
    }
    return out;
}

/// Does `category` occur, ignoring case, within the filter text?
bool categoryPasses(const std::string& category, const std::string& filter) {
    const std::string c = app::trim(category);
    if (c.empty()) return false;
    return app::toUpper(filter).find(app::toUpper(c)) != std::string::npos;
}

}  // namespace

std::string reportRanks(const ReportSources& src, ReportWriter& w, const ReportRequest& req, bool clubPrint) {
    auto& store = src.store;
    const int slot = src.slot;
    auto& ev = store.slot(slot).event;
    auto& st = src.standings;
    const RanksOptions& o = req.ranks;
    const bool header = o.header || clubPrint;

    // The head of the report.
    if (w.isHtml()) {
        w.printHTMHeader("Ranks", o.htmRefresh, ev.Country);
        if (header) w.printTitle(eventHeadingLine(ev));
        if (clubPrint) {
            w.html("<h2><b><a name=Ranks>Ranks</a>&nbsp;&nbsp;&nbsp;&nbsp;</b></h2>\n");
            if (ev.ResultsMode == events::ResultsMode::Boards)
                w.html("<a href='#Travellers'>Travellers</a>&nbsp;&nbsp;&nbsp;&nbsp;\n");
            w.html("<a href='#MatchScores'>MatchScores</a>\n<br>\n");
        } else if (header) {
            w.printTitle("Ranks");
        }
    } else if (header) {
        w.printTitle(eventHeadingLine(ev));
        w.endLine();
    }

    // A changed note is stored with the event.
    if (o.note && app::trim(*o.note) != app::trim(ev.RanksNote)) {
        ev.RanksNote = cutTo(app::trim(*o.note), 54);
        store.saveSlots({slot});
    }

    // The rounds of the ranking.
    const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    int at = req.round > 0 ? req.round : lastAssigned;
    int from = std::max(req.fromRound, 1);
    if (req.session > 0) {
        for (const auto& s : sessionsOf(store, slot))
            if (s.session == req.session) {
                from = s.firstRound;
                at = std::min(s.lastRound, lastAssigned);
            }
    }

    standings::Totals totals(store, slot, st, &src.names);
    totals.omitUnfinished = o.omitMatchInPlay;
    totals.computeTotals({.fromRound = 1, .toRound = at, .excludeAdjustments = false, .setImps = true});
    if (from > 1) totals.computeRankVPs(from, at);

    // The teams' categories and strat letters, and where they play next.
    std::map<int, std::string> category, strat;
    for (const auto& p : players::eventTeamPlaces(store, slot)) {
        const auto& rec = store.slot(p.slot).event;
        category[p.team] = app::trim(rec.TeamCategory[p.t]);
        strat[p.team] = app::trim(rec.TeamStrat[p.t]);
    }
    const int next = at + 1;
    std::map<int, std::string> assigns;
    const bool showAssigns = o.assigns && next <= lastAssigned;
    if (showAssigns) assigns = assignmentTexts(store, slot, next);

    SectionPair pair;
    if (req.section > 0) {
        const bool multi = ev.EventKind == events::kKindMultiSession;
        const auto pairs = sectionPairs(store, slot, multi ? sessionOfRound(store, slot, at).session : 0);
        pair = pairs.at(static_cast<size_t>(req.section - 1));
    }

    // ---- PrintRanks ----
    if (header) {
        printHeader(w, store, slot, req.session, pair, true);
        std::string staff;
        if (!app::trim(ev.Director).empty()) staff += "Director: " + app::trim(ev.Director);
        if (!app::trim(ev.Scorer).empty()) staff += "  Scorer: " + app::trim(ev.Scorer);
        if (!app::trim(ev.RanksNote).empty()) staff += "  Note: " + app::trim(ev.RanksNote);
        if (!staff.empty()) {
            w.printSubTitle(staff);
            w.endLine();
        }
    }

    const int n = std::clamp<int>(ev.NumTeams, 0, standings::kMaxTeams);
    std::set<int> seated;
    if (pair.line1 > 0) {
        for (int cs : {pair.line1, pair.line2}) {
            if (cs <= 0) continue;
            const auto& c = store.slot(cs).event;
            for (int t = 1; t <= std::min<int>(c.NumTables, 100); ++t)
                for (int side = 1; side <= 2; ++side)
                    if (c.TableAssign(t, at, side) > 0) seated.insert(c.TableAssign(t, at, side));
        }
    }
    std::vector<bool> printed(static_cast<size_t>(n) + 1, false);
    bool anyAdjust = false, anyCategory = false, anyCarry = false;
    for (int t = 1; t <= n; ++t) {
        bool print = pair.line1 == 0 || seated.count(t) > 0;
        if (st.TeamMissing[t]) {
            if (o.incMissing)
                st.TeamMissing[t] = 0;
            else
                print = false;
        }
        if (!app::trim(o.filter).empty() && !categoryPasses(category[t], o.filter)) print = false;
        printed[static_cast<size_t>(t)] = print;
        if (!print) {
            st.RankVPs[t] = standings::kNotRanked;
            continue;
        }
        if (o.excAdjusts) st.RankVPs[t] -= st.AdjustVPs[t];
        if (!o.excAdjusts && st.AdjustVPs[t] != 0) anyAdjust = true;
        if (!category[t].empty()) anyCategory = true;
    }
    totals.computeRanks(1, n);
    for (int t = 1; t <= n; ++t)
        if (st.CarryForward[t] > 0) anyCarry = true;

    std::string warning;
    // The awards, and which of their columns hold anything.
    masterpoints::Awards awards;
    bool anyGreen = false, anyLocal = false;
    std::array<bool, 4> anyGreenIn{}, anyLocalIn{}, anyPlaceIn{};
    if (o.masterpoints) {
        const std::string code = app::trim(ev.MPScale);
        if (code.empty() || app::iequals(code, "No")) {
            warning = "Warning - No MP Scale specified";
        } else {
            awards = masterpoints::getMasterpoints(store, slot, totals, 1, n);
            if (!awards.messages.empty()) warning = awards.messages.front();
            for (int t = 1; t <= n; ++t) {
                if (!printed[static_cast<size_t>(t)]) continue;
                anyGreen = anyGreen || awards.greenOf(t) != 0;
                anyLocal = anyLocal || awards.localOf(t) != 0;
                for (size_t k = 0; k < 4; ++k) {
                    anyGreenIn[k] = anyGreenIn[k] || awards.greenByStratum[k][static_cast<size_t>(t)] != 0;
                    anyLocalIn[k] = anyLocalIn[k] || awards.localByStratum[k][static_cast<size_t>(t)] != 0;
                    anyPlaceIn[k] = anyPlaceIn[k] || awards.stratumPlace[k][static_cast<size_t>(t)] != 0;
                }
            }
        }
    }
    std::map<int, std::string> prizes;
    if (o.prizes) {
        auto allotted = masterpoints::assignPrizes(masterpoints::readPrizes(ev), n, st,
                                                   masterpoints::eventCategories(store, slot));
        if (allotted)
            prizes = *allotted;
        else
            warning = allotted.refusal().message;
    }

    const int missing = events::missingResults(store, slot, at);
    const std::string title =
        (missing == 0 || pair.line1 > 0)
            ? "RANKINGS after Round " + std::to_string(at)
            : "RANKINGS - Round " + std::to_string(at) + " awaiting " + std::to_string(missing) + " scores";
    w.printSubTitle(title);
    w.endLine();

    // The columns.
    const bool wbfc = ev.ScoringMethod == scoring::MethodImps && ev.VPScale == scoring::ScaleWBFC;
    const size_t roundWidth = wbfc ? 7 : 6;
    const bool stratShown = o.stratDetail && ev.Stratified != 0;
    const bool pab = ev.ScoringMethod == scoring::MethodPointABoard;
    const std::string nameSep = w.isCsv() ? ";" : ", ";
    const Column cRank = col("Rank", 4), cTeam = col(" Team", 5), cCaty = col(" Caty", 5, true),
                 cStrat = col(" St", 3);
    const Column cName = o.teamOnly ? col(" Name   " + std::string(21, ' '), 0, true)
                                    : col(" Names  " + std::string(64, ' '), 0, true);
    const Column cVPs = col(pab ? " Points" : "    VPs", 8), cCF = col("    C/F", 8),
                 cTotal = col("   Total", 8);
    const Column cBoards = col(" Bds", 4), cAdj = col("    Adj", 8), cSwiss = col(" Tie Break Points", 17),
                 cQuot = col(" ImpQuotn", 9), cWin = col(" Win", 4), cDraw = col(" Draw", 5),
                 cPrize = col(" Prize", 6);
    const bool red = masterpoints::redPoints(ev);
    const Column cGreen = col(red ? "   Red" : "   GPs", 6),
                 cLocal = col(ev.BluePointed != 0 ? "  BPs" : "  LPs", 5);
    const char kStrata[] = {'A', 'B', 'C', 'D'};
    const bool stratAwards = stratShown && awards.computed;
    const Column cAssign = col("  R" + std::to_string(next) + "-Assignment", 24, true);

    // Round columns: per session, the current session's rounds, every round, or the latest round.
    struct RoundColumn {
        Column c;
        int round = 0;        ///< a match column
        SessionSpan session;  ///< a session column (round 0)
        int before = -1;      ///< the carried total before the current session
    };
    std::vector<RoundColumn> rounds;
    const auto sessions = sessionsOf(store, slot);
    const SessionSpan current = sessionOfRound(store, slot, at);
    if (o.sessionTotals) {
        for (const auto& s : sessions)
            rounds.push_back(
                {col(std::to_string(s.session) + " Sess", std::max<size_t>(roundWidth, 7)), 0, s});
    } else if (o.sessionCF) {
        if (current.firstRound > 1)
            rounds.push_back({col(" SessCF", roundWidth + 1), 0, {}, current.firstRound - 1});
        for (int r = current.firstRound; r <= at; ++r)
            rounds.push_back({col(std::to_string(r) + " M", roundWidth), r, {}});
    } else if (o.matchVPs) {
        for (int r = 1; r <= at; ++r) rounds.push_back({col(std::to_string(r) + " M", roundWidth), r, {}});
    } else if (o.lastRound) {
        rounds.push_back({col(std::to_string(at) + " M", roundWidth), at, {}});
    }

    // The member numbers, as wide as the longest list.
    const auto& names = src.names.event();
    auto numbersOf = [&](int team) {
        std::string out;
        for (int m = 1; m <= 4; ++m) {
            if (team < 0 || static_cast<size_t>(team) >= names.numbers.size()) break;
            const long v = names.eventPlayerNumbers(m, team);
            if (v <= 0) continue;
            if (!out.empty()) out += nameSep;
            out += std::to_string(v);
        }
        return out;
    };
    size_t numbersWidth = 12;
    if (o.nboNumbers)
        for (int t = 1; t <= n; ++t)
            if (printed[static_cast<size_t>(t)])
                numbersWidth = std::max(numbersWidth, textWidth(numbersOf(t)) + 1);
    const Column cNumbers = col(" NBO Numbers", numbersWidth, true);

    if (w.isHtml()) {
        w.printTableStart(true);
        w.rowStart(w.settings().htmTable);
    }
    headCell(w, cRank);
    headCell(w, cTeam);
    if (anyCategory) headCell(w, cCaty);
    if (stratShown) headCell(w, cStrat);
    if (stratAwards)
        for (size_t k = 1; k < 4; ++k)
            if (anyPlaceIn[k]) headCell(w, col(std::string("  ") + kStrata[k], 3));
    headCell(w, cName);
    headCell(w, cVPs);
    if (anyCarry) {
        headCell(w, cCF);
        headCell(w, cTotal);
    }
    if (o.boards) headCell(w, cBoards);
    for (const auto& rc : rounds) headCell(w, rc.c);
    if (anyAdjust) headCell(w, cAdj);
    if (o.swissPoints) headCell(w, cSwiss);
    if (o.impQuotient) headCell(w, cQuot);
    if (o.winsDraws) {
        headCell(w, cWin);
        headCell(w, cDraw);
    }
    if (anyGreen) headCell(w, cGreen);
    if (stratAwards)
        for (size_t k = 0; k < 4; ++k)
            if (anyGreenIn[k]) headCell(w, col(std::string("   GP") + kStrata[k], 6));
    if (anyLocal) headCell(w, cLocal);
    if (stratAwards)
        for (size_t k = 0; k < 4; ++k)
            if (anyLocalIn[k]) headCell(w, col(std::string("  LP") + kStrata[k], 5));
    if (o.prizes) headCell(w, cPrize);
    if (o.nboNumbers) headCell(w, cNumbers);
    if (showAssigns) headCell(w, cAssign);
    const size_t ruleWidth = textWidth(w.headerLine());
    if (w.isHtml())
        w.rowEnd();
    else
        w.printHeaderLine();

    // The rows.
    std::vector<int> order;
    if (o.teamOrder && pair.line1 == 0) {
        for (int t = 1; t <= n; ++t)
            if (printed[static_cast<size_t>(t)]) order.push_back(t);
    } else {
        for (int p = 1; p <= n; ++p) {
            const int t = st.CompRanked[p];
            if (t >= 1 && t <= n && printed[static_cast<size_t>(t)]) order.push_back(t);
        }
    }
    const bool teamNames = o.teamOnly || ev.AllowTeamNames == events::kTrue;
    bool colourCol = true;
    for (const int t : order) {
        const std::string colour = colourCol ? w.settings().htmCol : w.settings().htmRow;
        colourCol = !colourCol;
        w.rowStart(colour);
        const int place = st.RankTied[t];
        const bool shared = place >= 1 && st.EqualCompRank[place] >= 2;
        valueCell(w, cRank, (shared ? "=" : "") + std::to_string(place), CellData::Text);
        valueCell(w, cTeam, std::to_string(t));
        if (anyCategory) valueCell(w, cCaty, " " + category[t]);
        if (stratShown) valueCell(w, cStrat, strat[t]);
        if (stratAwards)
            for (size_t k = 1; k < 4; ++k) {
                if (!anyPlaceIn[k]) continue;
                const int sp = awards.stratumPlace[k][static_cast<size_t>(t)];
                valueCell(w, col(std::string("  ") + kStrata[k], 3), sp > 0 ? std::to_string(sp) : "");
            }
        const std::string name = teamNames ? names.teamName(t) : playerNames(names, t, 1, 4, nameSep);
        valueCell(w, cName, " " + cutTo(name, 70));
        // The total is formed as the ranking forms it: from the single-precision figures.
        const float vps = st.RankVPs[t], cf = st.CarryForward[t];
        valueCell(w, cVPs, vpText(vps, ev));
        if (anyCarry) {
            valueCell(w, cCF, cf != 0 ? vpText(cf, ev) : "");
            valueCell(w, cTotal, vpText(vps + cf, ev));
        }
        if (o.boards) {
            // The boards played up to the report's round, as the standings count them.
            int played = 0;
            for (int r = 1; r <= at; ++r) played += st.BoardsPlayed(r, t);
            valueCell(w, cBoards, std::to_string(played));
        }
        for (const auto& rc : rounds) {
            std::string v;
            if (rc.round > 0) {
                v = (o.omitMatchInPlay && st.MatchUnfinished(rc.round, t))
                        ? "--"
                        : vpText(st.RoundVPs(rc.round, t), ev);
            } else if (rc.before >= 0) {
                v = vpText(st.CumVPs(rc.before, t), ev);
            } else if (rc.session.firstRound <= at) {
                const int upTo = std::min(rc.session.lastRound, at);
                const float before =
                    rc.session.firstRound > 1 ? st.CumVPs(rc.session.firstRound - 1, t) : 0.0f;
                v = vpText(st.CumVPs(upTo, t) - before, ev);
            }
            valueCell(w, rc.c, v);
        }
        if (anyAdjust) valueCell(w, cAdj, st.AdjustVPs[t] != 0 ? vpText(st.AdjustVPs[t], ev) : "");
        if (o.swissPoints) valueCell(w, cSwiss, app::formatFixed(st.TieBreakPoints[t], 2));
        if (o.impQuotient) valueCell(w, cQuot, standings::formatImpQuotient(st.ImpQuotient[t]));
        if (o.winsDraws) {
            valueCell(w, cWin, std::to_string(st.MatchWins[t]));
            valueCell(w, cDraw, std::to_string(st.MatchDraws[t]));
        }
        auto greenText = [](double g) { return g != 0 ? app::formatFixed(g, 2) : std::string(); };
        auto localText = [](int l) { return l != 0 ? std::to_string(l) : std::string(); };
        if (anyGreen) valueCell(w, cGreen, greenText(awards.greenOf(t)));
        if (stratAwards)
            for (size_t k = 0; k < 4; ++k)
                if (anyGreenIn[k])
                    valueCell(w, col(std::string("   GP") + kStrata[k], 6),
                              greenText(awards.greenByStratum[k][static_cast<size_t>(t)]));
        if (anyLocal) valueCell(w, cLocal, localText(awards.localOf(t)));
        if (stratAwards)
            for (size_t k = 0; k < 4; ++k)
                if (anyLocalIn[k])
                    valueCell(w, col(std::string("  LP") + kStrata[k], 5),
                              localText(awards.localByStratum[k][static_cast<size_t>(t)]));
        if (o.prizes)
            valueCell(w, cPrize, prizes.count(t) ? masterpoints::prizeText(prizes[t]) : "", CellData::Text);
        if (o.nboNumbers) valueCell(w, cNumbers, " " + numbersOf(t));
        // The tables start under the heading's round, two blanks in.
        if (showAssigns) valueCell(w, cAssign, "  " + (assigns.count(t) ? assigns[t] : ""));
        if (w.isHtml())
            w.rowEnd();
        else
            w.endLine();

        // The other players, four to a line.
        if (o.teamOnly) continue;
        const int firstMore = ev.AllowTeamNames == events::kTrue ? 1 : 5;
        for (int m = firstMore; m <= 8; m += 4) {
            const std::string more = playerNames(names, t, m, m + 3, nameSep);
            if (more.empty()) continue;
            const int before = 2 + (anyCategory ? 1 : 0) + (stratShown ? 1 : 0);
            if (w.isText()) {
                w.printCellLeft(std::string(10, ' ') + more);
                w.endLine();
                continue;
            }
            w.rowStart(colour);
            w.printCellSpan("", before);
            w.printCellLeft(more);
            if (w.isHtml())
                w.rowEnd();
            else
                w.endLine();
        }
    }
    if (w.isHtml())
        w.tableEnd();
    else
        w.rule(ruleWidth);

    if (header) w.printFooter(footerStamp(src.ctx));
    if (clubPrint) {
        if (linePrint(req.destination)) w.forcedPageBreak();
    } else {
        w.printHTMFooter();
    }
    return warning;
}

}  // namespace kestrova::reports::detail
