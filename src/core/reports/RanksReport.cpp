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
    // The heading text, which is also the minimum width.
    std::string head;
    size_t width = 0;
    bool left = false;
};

// The width is at least the heading's, so col("Rank", 4) has width 4, and a column given width 0
// takes its heading's width.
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

// Only right-aligned cells pass `data` to the writer; left-aligned ones are always written as
// text.
void valueCell(ReportWriter& w, const Column& c, const std::string& v, CellData data = CellData::Auto) {
    if (c.left)
        w.printCellLeft(leftIn(v, c.width));
    else
        w.printCell(rightIn(v, c.width), data);
}

/// Where each team plays in round `round`, as the next-round assignment column shows it.
std::map<int, std::string> assignmentTexts(events::EventStore& store, int slot, int round) {
    using Seat = events::TeamSeat;
    // The text takes one of three forms, chosen by the event's flags, for every team that
    // teamSeats returns.
    const auto seats = events::teamSeats(store, slot, round);
    const auto& ev = store.slot(slot).event;
    std::map<int, std::string> out;
    for (const auto& [team, list] : seats) {
        std::string text;
        // Multi-table teams show their first NS seat and first EW seat, e.g. "3NS/5EW", with a
        // second EW seat as "3NS/5EW/7EW TRI"; a missing side shows "-".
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
            // Australian events list distinct opponents in seat order, e.g. "  TEAM 4", or "  TEAM
            // 4/9 TRI" with two.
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
            // Otherwise each seat is shown as section and position, joined by " / ", e.g. "A 3 / B
            // 5".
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
    // A blank category never passes. A category passes when it occurs anywhere in the filter, so
    // "Open" passes the filter "open, seniors".
    if (c.empty()) return false;
    return app::toUpper(filter).find(app::toUpper(c)) != std::string::npos;
}

/// What the ranking list shows, gathered before any of it is written.
struct Ranking {
    // The last round with assignments, held to 0..min(NumRounds, 15).
    int lastAssigned = 0;
    int at = 0;    ///< the round the ranking is after
    int next = 0;  ///< the round whose assignments the last column shows
    int teams = 0;
    SectionPair pair;  ///< the section pair shown; line1 0 shows every team
    // By team: the trimmed category and strat letter.
    std::map<int, std::string> category, strat;
    bool showAssigns = false;
    std::map<int, std::string> assigns;  ///< by team: where it plays in round `next`
    std::vector<bool> printed;           ///< by team: whether it has a row
    std::vector<int> order;              ///< the teams in the order of the rows
    // Whether any shown team has an adjustment or a category, or whether any team has a
    // carry-forward; each decides whether its column appears.
    bool anyAdjust = false, anyCategory = false, anyCarry = false;
    masterpoints::Awards awards;
    bool anyGreen = false, anyLocal = false;
    // Per stratum A-D (index 0-3): whether any shown team has green points, local points or a
    // stratum place.
    std::array<bool, 4> anyGreenIn{}, anyLocalIn{}, anyPlaceIn{};
    std::map<int, std::string> prizes;
    // The message reportRanks returns. A prize refusal replaces a masterpoint warning.
    std::string warning;
};

/// Marks the teams the list shows (the section pair's, present or asked for, within the category
/// filter), leaves the others out of the ranking and ranks the rest.
void selectTeams(const ReportSources& src, const RanksOptions& o, standings::Totals& totals, Ranking& r) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    auto& st = src.standings;
    const int at = r.at;
    // Team numbers run from 1 to n, with n held to 0..kMaxTeams.
    const int n = std::clamp<int>(ev.NumTeams, 0, standings::kMaxTeams);
    r.teams = n;
    std::set<int> seated;
    // With a section pair chosen, only teams seated at a table of either section in round `at` are
    // shown, checking up to 100 tables and both sides.
    if (r.pair.line1 > 0) {
        for (int cs : {r.pair.line1, r.pair.line2}) {
            if (cs <= 0) continue;
            const auto& c = store.slot(cs).event;
            for (int t = 1; t <= std::min<int>(c.NumTables, 100); ++t)
                for (int side = 1; side <= 2; ++side)
                    if (c.TableAssign(t, at, side) > 0) seated.insert(c.TableAssign(t, at, side));
        }
    }
    // Indexed by team number, so slot 0 is unused.
    r.printed.assign(static_cast<size_t>(n) + 1, false);
    for (int t = 1; t <= n; ++t) {
        bool print = r.pair.line1 == 0 || seated.count(t) > 0;
        if (st.TeamMissing[t]) {
            // Asking for missing teams clears their missing mark in the shared standings, so later
            // ranking treats them as present.
            if (o.incMissing)
                st.TeamMissing[t] = 0;
            else
                print = false;
        }
        // The category filter applies only when it is not blank.
        if (!app::trim(o.filter).empty() && !categoryPasses(r.category[t], o.filter)) print = false;
        r.printed[static_cast<size_t>(t)] = print;
        if (!print) {
            // A hidden team is marked kNotRanked before computeRanks runs, so it does not take a
            // place among the shown teams.
            st.RankVPs[t] = standings::kNotRanked;
            continue;
        }
        // Excluding adjustments takes them out of the ranking figure, and the Adj column is then
        // not shown.
        if (o.excAdjusts) st.RankVPs[t] -= st.AdjustVPs[t];
        if (!o.excAdjusts && st.AdjustVPs[t] != 0) r.anyAdjust = true;
        if (!r.category[t].empty()) r.anyCategory = true;
    }
    // Ranks are worked out only after every hidden team is marked and every adjustment removed;
    // ranking earlier would count them.
    totals.computeRanks(1, n);
    // Carry-forward is checked over all teams, shown or not.
    for (int t = 1; t <= n; ++t)
        if (st.CarryForward[t] > 0) r.anyCarry = true;
}

/// The awards and prizes of the teams, and which award columns hold anything for a team shown.
void addAwardsAndPrizes(const ReportSources& src, const RanksOptions& o, standings::Totals& totals,
                        Ranking& r) {
    auto& store = src.store;
    const int slot = src.slot;
    const auto& ev = store.slot(slot).event;
    auto& st = src.standings;
    const int n = r.teams;
    if (o.masterpoints) {
        const std::string code = app::trim(ev.MPScale);
        // A blank scale or "No" gives only a warning. No awards are computed, and every award flag
        // stays false, so no award column appears.
        if (code.empty() || app::iequals(code, "No")) {
            r.warning = "Warning - No MP Scale specified";
        } else {
            // Awards are computed from the totals just ranked, so this must follow selectTeams.
            r.awards = masterpoints::getMasterpoints(store, slot, totals, 1, n);
            const auto& awards = r.awards;
            if (!awards.messages.empty()) r.warning = awards.messages.front();
            for (int t = 1; t <= n; ++t) {
                // Only shown teams turn on an award column.
                if (!r.printed[static_cast<size_t>(t)]) continue;
                r.anyGreen = r.anyGreen || awards.greenOf(t) != 0;
                r.anyLocal = r.anyLocal || awards.localOf(t) != 0;
                for (size_t k = 0; k < 4; ++k) {
                    r.anyGreenIn[k] =
                        r.anyGreenIn[k] || awards.greenByStratum[k][static_cast<size_t>(t)] != 0;
                    r.anyLocalIn[k] =
                        r.anyLocalIn[k] || awards.localByStratum[k][static_cast<size_t>(t)] != 0;
                    r.anyPlaceIn[k] = r.anyPlaceIn[k] || awards.stratumPlace[k][static_cast<size_t>(t)] != 0;
                }
            }
        }
    }
    if (o.prizes) {
        auto allotted = masterpoints::assignPrizes(masterpoints::readPrizes(ev), n, st,
                                                   masterpoints::eventCategories(store, slot));
        // A refused allotment leaves the prize map empty and replaces any earlier warning with the
        // refusal's message.
        if (allotted)
            r.prizes = *allotted;
        else
            r.warning = allotted.refusal().message;
    }
}

/// Stores a changed note with the event, builds the totals after the report's round, leaves out
/// the teams the options hide, ranks the rest, and works out the awards and prizes.
Ranking gatherRanking(const ReportSources& src, const ReportRequest& req) {
    auto& store = src.store;
    const int slot = src.slot;
    auto& ev = store.slot(slot).event;
    auto& st = src.standings;
    const RanksOptions& o = req.ranks;
    Ranking r;

    // The note is stored, and the slot saved, only when its trimmed text differs from the stored
    // one; it is cut to 54 before storing.
    if (o.note && app::trim(*o.note) != app::trim(ev.RanksNote)) {
        ev.RanksNote = cutTo(app::trim(*o.note), 54);
        store.saveSlots({slot});
    }

    // The rounds of the ranking.
    r.lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    // An explicit round wins, otherwise the last assigned round is used.
    r.at = req.round > 0 ? req.round : r.lastAssigned;
    int from = std::max(req.fromRound, 1);
    // A session sets the first round and the round the ranking is after, capped at the last
    // assigned round; if several entries match, the last one wins.
    if (req.session > 0) {
        for (const auto& s : sessionsOf(store, slot))
            if (s.session == req.session) {
                from = s.firstRound;
                r.at = std::min(s.lastRound, r.lastAssigned);
            }
    }
    const int at = r.at;

    standings::Totals totals(store, slot, st, &src.names);
    totals.omitUnfinished = o.omitMatchInPlay;
    // The totals run from round 1 through `at`, adjustments included, which fills the cumulative
    // and per-round figures the columns show.
    totals.computeTotals({.fromRound = 1, .toRound = at, .excludeAdjustments = false, .setImps = true});
    // When the ranking starts later, the ranking VPs are worked out again over `from`..`at` only,
    // e.g. rounds 5-8 for a second session.
    if (from > 1) totals.computeRankVPs(from, at);

    // The teams' categories and strat letters, and where they play next.
    for (const auto& p : players::eventTeamPlaces(store, slot)) {
        const auto& rec = store.slot(p.slot).event;
        r.category[p.team] = app::trim(rec.TeamCategory[p.t]);
        r.strat[p.team] = app::trim(rec.TeamStrat[p.t]);
    }
    // The assignment column shows round at + 1, only when that round is already assigned. After
    // round 3 with round 4 assigned it shows round 4; after the last assigned round it shows
    // nothing.
    r.next = at + 1;
    r.showAssigns = o.assigns && r.next <= r.lastAssigned;
    if (r.showAssigns) r.assigns = assignmentTexts(store, slot, r.next);

    // The section number counts from 1. In a multi-session event the pairs are those of the
    // session that holds round `at`.
    if (req.section > 0) {
        const bool multi = ev.EventKind == events::kKindMultiSession;
        const auto pairs = sectionPairs(store, slot, multi ? sessionOfRound(store, slot, at).session : 0);
        r.pair = pairs.at(static_cast<size_t>(req.section - 1));
    }

    // The teams shown, ranked among themselves; their awards and prizes.
    selectTeams(src, o, totals, r);
    addAwardsAndPrizes(src, o, totals, r);
    const int n = r.teams;

    // The rows: in team order, or as ranked.
    if (o.teamOrder && r.pair.line1 == 0) {
        for (int t = 1; t <= n; ++t)
            if (r.printed[static_cast<size_t>(t)]) r.order.push_back(t);
    } else {
        for (int p = 1; p <= n; ++p) {
            const int t = st.CompRanked[p];
            if (t >= 1 && t <= n && r.printed[static_cast<size_t>(t)]) r.order.push_back(t);
        }
    }
    return r;
}

/// The member numbers of a team's first four players, as the numbers column shows them.
std::string memberNumbers(const players::EventNames& names, int team, const std::string& separator) {
    std::string out;
    for (int m = 1; m <= 4; ++m) {
        // Stops when the team lies outside the numbers list, so an unknown team gives an empty
        // text.
        if (team < 0 || static_cast<size_t>(team) >= names.numbers.size()) break;
        const long v = names.eventPlayerNumbers(m, team);
        // Players without a positive number are left out, e.g. "1234, 5678" when only two have
        // numbers.
        if (v <= 0) continue;
        if (!out.empty()) out += separator;
        out += std::to_string(v);
    }
    return out;
}

constexpr char kStrata[] = {'A', 'B', 'C', 'D'};

/// A round column: one match, the carried total before the current session, or one session.
struct RoundColumn {
    Column c;
    int round = 0;        ///< a match column
    SessionSpan session;  ///< a session column (round 0)
    // 0 or more marks the carried column, holding the last round before the session. A column with
    // round 0 and `before` -1 is a session column.
    int before = -1;      ///< the carried total before the current session
};

/// The columns of the list, as the options and the figures gathered choose them.
struct RanksColumns {
    bool stratShown = false, stratAwards = false, teamNames = false;
    std::string nameSep;
    Column rank, team, caty, strat, name, vps, cf, total, boards, adj, swiss, quot, win, draw, prize, green,
        local, numbers, assign;
    std::vector<RoundColumn> rounds;  ///< per session, the current session's rounds, every round or the last
};

RanksColumns columnsOf(const ReportSources& src, const ReportRequest& req, const ReportWriter& w,
                       const Ranking& r) {
    auto& store = src.store;
    const int slot = src.slot;
    const auto& ev = store.slot(slot).event;
    const RanksOptions& o = req.ranks;
    const int at = r.at;
    RanksColumns c;
    // The WBFC scale under IMP scoring gets round columns of width 7 instead of 6.
    const bool wbfc = ev.ScoringMethod == scoring::MethodImps && ev.VPScale == scoring::ScaleWBFC;
    const size_t roundWidth = wbfc ? 7 : 6;
    c.stratShown = o.stratDetail && ev.Stratified != 0;
    // Stratum award columns need both the strat details and computed awards.
    c.stratAwards = c.stratShown && r.awards.computed;
    c.teamNames = o.teamOnly || ev.AllowTeamNames == events::kTrue;
    const bool pab = ev.ScoringMethod == scoring::MethodPointABoard;
    // CSV output separates names with ";", and the other forms with ", ".
    c.nameSep = w.isCsv() ? ";" : ", ";
    c.rank = col("Rank", 4);
    c.team = col(" Team", 5);
    c.caty = col(" Caty", 5, true);
    c.strat = col(" St", 3);
    // The padded headings fix the name column's width: 8 + 21 = 29 for team names only, 8 + 64 =
    // 72 for player names.
    c.name = o.teamOnly ? col(" Name   " + std::string(21, ' '), 0, true)
                        : col(" Names  " + std::string(64, ' '), 0, true);
    c.vps = col(pab ? " Points" : "    VPs", 8);
    c.cf = col("    C/F", 8);
    c.total = col("   Total", 8);
    c.boards = col(" Bds", 4);
    c.adj = col("    Adj", 8);
    c.swiss = col(" Tie Break Points", 17);
    c.quot = col(" ImpQuotn", 9);
    c.win = col(" Win", 4);
    c.draw = col(" Draw", 5);
    c.prize = col(" Prize", 6);
    c.green = col(masterpoints::redPoints(ev) ? "   Red" : "   GPs", 6);
    c.local = col(ev.BluePointed != 0 ? "  BPs" : "  LPs", 5);
    c.assign = col("  R" + std::to_string(r.next) + "-Assignment", 24, true);

    const auto sessions = sessionsOf(store, slot);
    const SessionSpan current = sessionOfRound(store, slot, at);
    // The first option set wins, in this order. With none set there are no round columns. For
    // sessionCF with the current session in rounds 5-8 and `at` 6, the columns are " SessCF"
    // (through round 4), "5 M" and "6 M".
    if (o.sessionTotals) {
        for (const auto& s : sessions)
            c.rounds.push_back(
                {col(std::to_string(s.session) + " Sess", std::max<size_t>(roundWidth, 7)), 0, s});
    } else if (o.sessionCF) {
        if (current.firstRound > 1)
            c.rounds.push_back({col(" SessCF", roundWidth + 1), 0, {}, current.firstRound - 1});
        for (int rd = current.firstRound; rd <= at; ++rd)
            c.rounds.push_back({col(std::to_string(rd) + " M", roundWidth), rd, {}});
    } else if (o.matchVPs) {
        for (int rd = 1; rd <= at; ++rd)
            c.rounds.push_back({col(std::to_string(rd) + " M", roundWidth), rd, {}});
    } else if (o.lastRound) {
        c.rounds.push_back({col(std::to_string(at) + " M", roundWidth), at, {}});
    }

    // The member numbers, as wide as the longest list.
    size_t numbersWidth = 12;
    if (o.nboNumbers)
        for (int t = 1; t <= r.teams; ++t)
            if (r.printed[static_cast<size_t>(t)])
                numbersWidth =
                    std::max(numbersWidth, textWidth(memberNumbers(src.names.event(), t, c.nameSep)) + 1);
    c.numbers = col(" NBO Numbers", numbersWidth, true);
    return c;
}

/// The head of the report, the event's heading and staff, the title and the column heads. Gives the
/// width of the rule under the text form's table.
size_t printRanksHeader(ReportWriter& w, const ReportSources& src, const ReportRequest& req, const Ranking& r,
                        const RanksColumns& c, bool header, bool clubPrint) {
    auto& store = src.store;
    const int slot = src.slot;
    const auto& ev = store.slot(slot).event;
    const RanksOptions& o = req.ranks;
    if (w.isHtml()) {
        w.printHTMHeader("Ranks", o.htmRefresh, ev.Country);
        if (header) w.printTitle(eventHeadingLine(ev));
        // The club print adds a Ranks anchor and links to the other parts. The Travellers link
        // appears only when results are entered by boards.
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

    if (header) printHeaderAndStaff(w, store, slot, req.session, r.pair);

    // The awaiting count appears only when the whole event is shown and scores are missing, e.g.
    // "RANKINGS - Round 4 awaiting 2 scores".
    const int missing = events::missingResults(store, slot, r.at);
    const std::string title =
        (missing == 0 || r.pair.line1 > 0)
            ? "RANKINGS after Round " + std::to_string(r.at)
            : "RANKINGS - Round " + std::to_string(r.at) + " awaiting " + std::to_string(missing) + " scores";
    w.printSubTitle(title);
    w.endLine();

    if (w.isHtml()) {
        w.printTableStart(true);
        w.rowStart(w.settings().htmTable);
    }
    // These heads must match printRankRow's cells in order and in their conditions, or the values
    // would shift under the wrong headings.
    headCell(w, c.rank);
    headCell(w, c.team);
    if (r.anyCategory) headCell(w, c.caty);
    if (c.stratShown) headCell(w, c.strat);
    // Stratum place columns cover B-D only, since the loop starts at 1.
    if (c.stratAwards)
        for (size_t k = 1; k < 4; ++k)
            if (r.anyPlaceIn[k]) headCell(w, col(std::string("  ") + kStrata[k], 3));
    headCell(w, c.name);
    headCell(w, c.vps);
    if (r.anyCarry) {
        headCell(w, c.cf);
        headCell(w, c.total);
    }
    if (o.boards) headCell(w, c.boards);
    for (const auto& rc : c.rounds) headCell(w, rc.c);
    if (r.anyAdjust) headCell(w, c.adj);
    if (o.swissPoints) headCell(w, c.swiss);
    if (o.impQuotient) headCell(w, c.quot);
    if (o.winsDraws) {
        headCell(w, c.win);
        headCell(w, c.draw);
    }
    if (r.anyGreen) headCell(w, c.green);
    if (c.stratAwards)
        for (size_t k = 0; k < 4; ++k)
            if (r.anyGreenIn[k]) headCell(w, col(std::string("   GP") + kStrata[k], 6));
    if (r.anyLocal) headCell(w, c.local);
    if (c.stratAwards)
        for (size_t k = 0; k < 4; ++k)
            if (r.anyLocalIn[k]) headCell(w, col(std::string("  LP") + kStrata[k], 5));
    if (o.prizes) headCell(w, c.prize);
    if (o.nboNumbers) headCell(w, c.numbers);
    if (r.showAssigns) headCell(w, c.assign);
    // Measured after every head is written, so the closing rule matches the full table width.
    const size_t ruleWidth = textWidth(w.headerLine());
    if (w.isHtml())
        w.rowEnd();
    else
        w.printHeaderLine();
    return ruleWidth;
}

/// One team's row, then its other players four to a line.
void printRankRow(ReportWriter& w, const ReportSources& src, const ReportRequest& req, const Ranking& r,
                  const RanksColumns& c, int t, const std::string& colour) {
    const auto& ev = src.store.slot(src.slot).event;
    const auto& st = src.standings;
    const auto& names = src.names.event();
    const RanksOptions& o = req.ranks;
    const auto& awards = r.awards;
    const int at = r.at;
    auto textOf = [](const std::map<int, std::string>& m, int team) {
        const auto it = m.find(team);
        return it == m.end() ? std::string() : it->second;
    };

    w.rowStart(colour);
    // The tied place, shown with "=" when two or more teams share it, e.g. "=3".
    const int place = st.RankTied[t];
    const bool shared = place >= 1 && st.EqualCompRank[place] >= 2;
    valueCell(w, c.rank, (shared ? "=" : "") + std::to_string(place), CellData::Text);
    valueCell(w, c.team, std::to_string(t));
    if (r.anyCategory) valueCell(w, c.caty, " " + textOf(r.category, t));
    if (c.stratShown) valueCell(w, c.strat, textOf(r.strat, t));
    if (c.stratAwards)
        for (size_t k = 1; k < 4; ++k) {
            if (!r.anyPlaceIn[k]) continue;
            const int sp = awards.stratumPlace[k][static_cast<size_t>(t)];
            valueCell(w, col(std::string("  ") + kStrata[k], 3), sp > 0 ? std::to_string(sp) : "");
        }
    // Either the team name, or players 1-4 joined by the separator.
    const std::string name = c.teamNames ? names.teamName(t) : playerNames(names, t, 1, 4, c.nameSep);
    valueCell(w, c.name, " " + cutTo(name, 70));
    // The total is formed as the ranking forms it: from the single-precision figures.
    const float vps = st.RankVPs[t], cf = st.CarryForward[t];
    valueCell(w, c.vps, vpText(vps, ev));
    if (r.anyCarry) {
        valueCell(w, c.cf, cf != 0 ? vpText(cf, ev) : "");
        // The total is the sum of the two float figures, computed here rather than read from the
        // standings.
        valueCell(w, c.total, vpText(vps + cf, ev));
    }
    if (o.boards) {
        // The boards played up to the report's round, as the standings count them.
        int played = 0;
        // Sums the boards played in rounds 1 through `at`.
        for (int rd = 1; rd <= at; ++rd) played += st.BoardsPlayed(rd, t);
        valueCell(w, c.boards, std::to_string(played));
    }
    for (const auto& rc : c.rounds) {
        std::string v;
        if (rc.round > 0) {
            // A match still in play shows "--" when unfinished matches are omitted.
            v = (o.omitMatchInPlay && st.MatchUnfinished(rc.round, t)) ? "--"
                                                                       : vpText(st.RoundVPs(rc.round, t), ev);
        } else if (rc.before >= 0) {
            // The carried column shows the cumulative VPs through the round before the current
            // session.
            v = vpText(st.CumVPs(rc.before, t), ev);
        } else if (rc.session.firstRound <= at) {
            const int upTo = std::min(rc.session.lastRound, at);
            const float before = rc.session.firstRound > 1 ? st.CumVPs(rc.session.firstRound - 1, t) : 0.0f;
            v = vpText(st.CumVPs(upTo, t) - before, ev);
        }
        valueCell(w, rc.c, v);
    }
    if (r.anyAdjust) valueCell(w, c.adj, st.AdjustVPs[t] != 0 ? vpText(st.AdjustVPs[t], ev) : "");
    if (o.swissPoints) valueCell(w, c.swiss, app::formatFixed(st.TieBreakPoints[t], 2));
    if (o.impQuotient) valueCell(w, c.quot, standings::formatImpQuotient(st.ImpQuotient[t]));
    if (o.winsDraws) {
        valueCell(w, c.win, std::to_string(st.MatchWins[t]));
        valueCell(w, c.draw, std::to_string(st.MatchDraws[t]));
    }
    // A zero award shows as a blank cell.
    auto greenText = [](double g) { return g != 0 ? app::formatFixed(g, 2) : std::string(); };
    auto localText = [](int l) { return l != 0 ? std::to_string(l) : std::string(); };
    if (r.anyGreen) valueCell(w, c.green, greenText(awards.greenOf(t)));
    if (c.stratAwards)
        for (size_t k = 0; k < 4; ++k)
            if (r.anyGreenIn[k])
                valueCell(w, col(std::string("   GP") + kStrata[k], 6),
                          greenText(awards.greenByStratum[k][static_cast<size_t>(t)]));
    if (r.anyLocal) valueCell(w, c.local, localText(awards.localOf(t)));
    if (c.stratAwards)
        for (size_t k = 0; k < 4; ++k)
            if (r.anyLocalIn[k])
                valueCell(w, col(std::string("  LP") + kStrata[k], 5),
                          localText(awards.localByStratum[k][static_cast<size_t>(t)]));
    if (o.prizes) {
        const auto prize = r.prizes.find(t);
        valueCell(w, c.prize, prize != r.prizes.end() ? masterpoints::prizeText(prize->second) : "",
                  CellData::Text);
    }
    if (o.nboNumbers) valueCell(w, c.numbers, " " + memberNumbers(names, t, c.nameSep));
    // The tables start under the heading's round, two blanks in.
    if (r.showAssigns) valueCell(w, c.assign, "  " + textOf(r.assigns, t));
    if (w.isHtml())
        w.rowEnd();
    else
        w.endLine();

    // The other players, four to a line.
    if (o.teamOnly) return;
    // When team names are allowed, the row's name cell held the team name, so players 1-4 go on
    // the following lines too. Otherwise these lines start at player 5, and each covers four
    // players up to player 8.
    const int firstMore = ev.AllowTeamNames == events::kTrue ? 1 : 5;
    for (int m = firstMore; m <= 8; m += 4) {
        const std::string more = playerNames(names, t, m, m + 3, c.nameSep);
        if (more.empty()) continue;
        // The span covers the rank and team cells, plus the category and strat cells when shown,
        // so the names line up under the name column.
        const int before = 2 + (r.anyCategory ? 1 : 0) + (c.stratShown ? 1 : 0);
        // The text form has no spans; it indents the names 10 spaces instead.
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

/// The end of the table, the printing stamp and the end of the page (or the club print's page break).
void printRanksFooter(ReportWriter& w, const ReportSources& src, const ReportRequest& req, size_t ruleWidth,
                      bool header, bool clubPrint) {
    if (w.isHtml())
        w.tableEnd();
    else
        w.rule(ruleWidth);
    if (header) w.printFooter(footerStamp(src.ctx));
    if (clubPrint) {
        // The club print breaks the page only for line-printer destinations, and leaves the page
        // open for the parts that follow; otherwise the HTML page is closed.
        if (linePrint(req.destination)) w.forcedPageBreak();
    } else {
        w.printHTMFooter();
    }
}

}  // namespace

std::string reportRanks(const ReportSources& src, ReportWriter& w, const ReportRequest& req, bool clubPrint) {
    // The club print always carries the heading.
    const bool header = req.ranks.header || clubPrint;
    const Ranking ranking = gatherRanking(src, req);
    const RanksColumns columns = columnsOf(src, req, w, ranking);
    const size_t ruleWidth = printRanksHeader(w, src, req, ranking, columns, header, clubPrint);
    // Rows alternate between the two colours, starting with htmCol for the first row.
    bool colourCol = true;
    for (const int t : ranking.order) {
        printRankRow(w, src, req, ranking, columns, t, colourCol ? w.settings().htmCol : w.settings().htmRow);
        colourCol = !colourCol;
    }
    printRanksFooter(w, src, req, ruleWidth, header, clubPrint);
    // The warning is empty unless the awards or the prizes set one.
    return ranking.warning;
}

}  // namespace kestrova::reports::detail
