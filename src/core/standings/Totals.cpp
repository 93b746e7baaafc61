/*
 * Turns the results of an event's components into team totals and rankings in the shared
 * Standings. computeTotals clears board counts and loads adjustments and the missing-team list,
 * then runs single- or multi-session totals. Board IMPs are recomputed through MatchComputation
 * when asked, match VPs fill RoundVPs and CumVPs, and rankVPs derives RankVPs, tie-break points,
 * the IMP quotient and the ranking arrays. Cross-IMP events stop at the players' pair totals
 * instead. The order matters, because rankVPs reads the adjustments and cumulative VPs the earlier
 * steps left, and ranks reads the opponents setOpponents rebuilt.
 */
#include "standings/Totals.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "players/Lineups.h"
#include "players/Names.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"
#include "standings/MatchComputation.h"

namespace kestrova::standings {

namespace {

/// The VPs of a drawn match: the scale's (15 on the 25- and 30-point scales, 10 on the others), 0
/// for a code no scale has; the boards of a match for point-a-board (a drawn match scores one point a board);
/// 0 for cross-IMP pairs.
double drawValue(const events::EventRecord& ev) {
    if (ev.ScoringMethod == scoring::MethodPointABoard) return ev.BoardsPerRound;
    if (ev.ScoringMethod == scoring::MethodCrossImps) return 0;
    const auto* scale = events::vpScaleInfo(ev.VPScale);
    return scale ? scale->drawVPs : 0;
}

/// The VPs of a team without an opponent: the scale's, and 14 for a code no scale has.
float byeVPs(const events::EventRecord& ev) {
    const auto* info = events::vpScaleInfo(ev.VPScale);
    return info ? info->byeVPs : 14.0f;
}

/// Every team of the components that hold the team properties (session 1 of a multi-session event).
template <class F>
void forEachPropertyTeam(events::EventStore& store, int slot, F&& f) {
    // Each callback gets the record of the component holding the place, the place's index into
    // that record's team arrays, and the team seated there.
    for (const auto& p : players::eventTeamPlaces(store, slot)) f(store.slot(p.slot).event, p.t, p.team);
}

/// Places 1..n of event `slot` that hold a team ([place]): seated at a table in some round up to
/// `last`, or in the missing-team list. Every place before the first round is drawn.
std::vector<bool> placesInPlay(events::EventStore& store, int slot, const std::vector<int>& comps, int last,
                               int n) {
    // Index 0 is unused, and a negative count leaves a single entry.
    std::vector<bool> seated(static_cast<size_t>(std::max(n, 0)) + 1, false);
    bool any = false;
    for (int c : comps) {
        const auto& rec = store.slot(c).event;
        const int lastRound = std::min<int>(rec.LastRound, last);
        // Rounds stop at both the component's last round and `last`; sides holding 0 or a number
        // above n are ignored.
        for (int r = std::max<int>(rec.FirstRound, 1); r <= lastRound; ++r)
            for (int t = 1; t <= std::min<int>(rec.NumTables, events::kMaxTables); ++t)
                for (int side = 1; side <= 2; ++side) {
                    const int team = rec.TableAssign(t, r, side);
                    if (team < 1 || team > n) continue;
                    seated[static_cast<size_t>(team)] = true;
                    any = true;
                }
    }
    // Before the first draw every place counts; a team of the missing-team list is a team of the
    // event all the same.
    const auto& e = store.slot(slot).event;
    // `any` stays false only when no side of any table holds a team, and then every place counts.
    for (int team = 1; team <= n; ++team)
        if (!any || events::isMissingTeam(e, team)) seated[static_cast<size_t>(team)] = true;
    return seated;
}

}  // namespace

Totals::Totals(events::EventStore& store, int eventSlot, Standings& standings, players::Names* names)
    : store_(store), slot_(eventSlot), s_(standings), names_(names) {}

const events::EventRecord& Totals::ev() const { return store_.slot(slot_).event; }

std::vector<int> Totals::components() const {
    std::vector<int> out;
    const auto& e = ev();
    for (int k = 1; k <= e.NumComponents && k <= events::kMaxComponents; ++k)
        if (e.Components[k] >= 1 && e.Components[k] <= events::kMaxSlots) out.push_back(e.Components[k]);
    return out;
}

int Totals::lastAssignedRound() const { return std::clamp<int>(ev().CurrentRound, 0, kMaxRounds); }

int Totals::teamCount() const {
    // The larger of the table and team counts is used, clamped to 0..kMaxTeams; for example,
    // NumTables 10 and NumTeams 18 give 18.
    return std::clamp<int>(std::max<int>(ev().NumTables, ev().NumTeams), 0, kMaxTeams);
}

void Totals::computeTotals(const TotalsOptions& options) {
    // Rows 0..kMaxRounds + 1 are every row of the table. TotalBoards is emptied too, because
    // matchVPs only adds to both.
    for (int r = 0; r <= kMaxRounds + 1; ++r) s_.BoardsPlayed.clearRound(r);
    s_.TotalBoards.clear();
    if (names_) names_->combineNames(store_, slot_);
    // Adjustments and the missing list are loaded before any VPs, because rankVPs, the tie-break
    // and ranks read them.
    setArrayAdjust(1, 1, options.excludeAdjustments);
    setArrayMissing();
    if (ev().EventKind == events::kKindMultiSession)
        computeMultiTotals(options);
    else
        computeSingleTotals(options);
}

void Totals::computeSingleTotals(const TotalsOptions& options) {
    const int lowRound = options.fromRound, atRound = options.toRound;
    auto comps = components();
    // Board IMPs are recomputed only when asked and only for board-by-board results. A cross-IMP
    // event then stops at the pair totals and computes no VPs or team ranks.
    if (options.setImps && ev().ResultsMode == events::ResultsMode::Boards) recomputeImps(comps);
    if (ev().ScoringMethod == scoring::MethodCrossImps) {
        computePairTotals(lowRound, atRound);
        return;
    }
    matchVPs(comps);
    rankVPs(1, atRound);
}

void Totals::computeMultiTotals(const TotalsOptions& options) {
    const int lowRound = options.fromRound, atRound = options.toRound;
    std::vector<int> all = components();
    // A toRound of 0 means the whole event.
    int at = atRound == 0 ? ev().NumRounds : atRound;
    bool cross = ev().ScoringMethod == scoring::MethodCrossImps;
    for (int session = 1; session <= ev().NumSessions; ++session) {
        // Components are grouped by their SessionNo, and a session with no component is skipped.
        std::vector<int> list;
        for (int c : all)
            if (store_.slot(c).event.SessionNo == session) list.push_back(c);
        if (list.empty()) continue;
        const auto& first = store_.slot(list.front()).event;
        // A session starting after the ranking's round has its RoundVPs rows cleared and gets
        // neither IMPs nor VPs, so earlier values cannot count.
        if (at < first.FirstRound) {
            // A session after the ranking's round: its rounds hold nothing yet.
            for (int r = first.FirstRound; r <= std::min<int>(first.LastRound, kMaxRounds); ++r)
                s_.RoundVPs.clearRound(r);
            continue;
        }
        if (options.setImps && ev().ResultsMode == events::ResultsMode::Boards) recomputeImps(list);
        // Cross-IMP sessions are only recomputed here; the pair totals run once afterwards over
        // every component of the event.
        if (!cross) matchVPs(list);
    }
    if (cross)
        computePairTotals(lowRound, atRound);
    else
        rankVPs(1, atRound);
}

void Totals::recomputeImps(const std::vector<int>& comps) {
    standings::MatchComputation mc(store_, slot_, s_);
    mc.setComponents(comps);
    // Board 0 asks for boards 1..56 of every component in the list.
    mc.setBoardIMPs(0);
}

void Totals::computeMatchVPs() { matchVPs(components()); }

void Totals::matchVPs(const std::vector<int>& comps) {
    const auto& e = ev();
    // RoundVPs of the components' rounds are cleared first, because the entered-VPs path below
    // adds into them.
    for (int c : comps) {
        const auto& rec = store_.slot(c).event;
        for (int r = std::max<int>(rec.FirstRound, 1); r <= std::min<int>(rec.LastRound, kMaxRounds); ++r)
            s_.RoundVPs.clearRound(r);
    }
    int last = lastAssignedRound();
    standings::MatchComputation mc(store_, slot_, s_);
    mc.setComponents(comps);
    mc.omitUnfinished = omitUnfinished;
    // Components are taken in pairs: comps[i] is the line-1 position k = i + 1, and comps[i + 1],
    // when there is one, is its line-2 partner holding the second team's VPs.
    for (size_t i = 0; i < comps.size(); i += 2) {
        auto& S = store_.slot(comps[i]).event;
        const events::EventRecord* T = i + 1 < comps.size() ? &store_.slot(comps[i + 1]).event : nullptr;
        int k = static_cast<int>(i) + 1;
        int tables = std::min<int>(S.NumTables, events::kMaxTables);
        for (int r = std::max<int>(S.FirstRound, 1); r <= std::min<int>(S.LastRound, last); ++r) {
            for (int t = 1; t <= tables; ++t) {
                const events::TableMatch m = events::tableMatch(S, t, r);
                int first = m.ns, second = m.ew;
                // A table with no team on either side is skipped, but a single team is still
                // handled as a bye below.
                if (first <= 0 && second <= 0) continue;
                if (e.ResultsMode == events::ResultsMode::Boards) {
                    // With board results, MatchComputation derives and stores this table's match
                    // from the line-1 position.
                    mc.setMatchVPs(k, t, r);
                    continue;
                }
                int fv = S.TeamVPResult(t, r);
                // When no VPs are entered and one side is empty, the team present is the larger of
                // the two numbers. It gets the bye VPs, but only under IMP scoring.
                if (fv == events::kNoVPs && (first <= 0 || second <= 0) && first <= kMaxTeams &&
                    second <= kMaxTeams) {
                    // A team sitting alone without a result entered: the bye score of board scores.
                    if (e.ScoringMethod == scoring::MethodImps)
                        s_.RoundVPs(r, std::max(first, second)) = byeVPs(e);
                    continue;
                }
                if (fv == events::kNoVPs) continue;
                int gv = T ? T->TeamVPResult(t, r) : events::kNoVPs;
                // Entered VPs are stored in hundredths: 1534 reads as 15.34, and a partner without
                // an entry counts 0.
                float F = static_cast<float>(fv) / 100.0f;
                float G = gv == events::kNoVPs ? 0.0f : static_cast<float>(gv) / 100.0f;
                bool triple = events::isTripleTable(S, t, r);
                bool inRange = first >= 0 && first <= kMaxTeams && second >= 0 && second <= kMaxTeams;
                if (!inRange) continue;
                // In a first-half triple, the first team's VPs belong to round r and the second
                // team's to round r + 1, and both are assigned rather than added.
                if (triple && S.RoundTriple[r] == 1) {
                    if (first > 0) s_.RoundVPs(r, first) = F;
                    if (second > 0) s_.RoundVPs(r + 1, second) = G;
                } else {
                    // Otherwise VPs are added, so a team met at two tables in one round collects
                    // both results.
                    if (first > 0) s_.RoundVPs(r, first) += F;
                    if (second > 0) s_.RoundVPs(r, second) += G;
                }
                // A second-half triple counts the short set's boards, and every other match counts
                // a full round.
                int boards = (triple && S.RoundTriple[r] == 2) ? S.ShortSetBoards : e.BoardsPerRound;
                for (int team : {first, second}) {
                    if (team <= 0) continue;
                    s_.BoardsPlayed(r, team) = static_cast<int16_t>(s_.BoardsPlayed(r, team) + boards);
                    s_.TotalBoards[team] = static_cast<int16_t>(s_.TotalBoards[team] + boards);
                }
            }
        }
    }
    int rounds = std::min<int>(e.NumRounds, kMaxRounds);
    int teams = teamCount();
    for (int team = 1; team <= teams; ++team) {
        double sum = 0;
        for (int r = 1; r <= rounds; ++r) {
            // The running total is rounded to 2 decimals after each round, so float error cannot
            // pile up. For example, 12.5 and then 14.25 give 12.5 and 26.75, and rounds without a
            // match repeat the total.
            sum = standings::roundDecimalQuick(sum + s_.RoundVPs(r, team), 2);
            s_.CumVPs(r, team) = static_cast<float>(sum);
        }
    }
}

void Totals::computeRankVPs(int fromRound, int atRound) { rankVPs(fromRound, atRound); }

void Totals::rankVPs(int fromRound, int atRound) {
    const auto& e = ev();
    // An atRound of 0 means the last round, and the value is clamped to 0..kMaxRounds.
    int at = std::clamp(atRound == 0 ? static_cast<int>(e.NumRounds) : atRound, 0, kMaxRounds);
    int teams = teamCount();
    for (int team = 1; team <= teams; ++team) {
        float v = s_.CumVPs(at, team) + s_.AdjustVPs[team];
        // With fromRound 4 and at 7, RankVPs holds rounds 4..7 plus all adjustments.
        if (fromRound > 1 && fromRound - 1 <= kMaxRounds) v -= s_.CumVPs(fromRound - 1, team);
        s_.RankVPs[team] = v;
    }
    setOpponents(s_, store_, slot_);
    int numTeams = std::clamp<int>(e.NumTeams, 0, kMaxTeams);
    // The totals and adjustments hold two decimals; the sum is kept exact in thousandths (a three-team
    // match halves a total), so 1011.095 stays 1011.095 and rounds to 1011.10 wherever it is shown.
    auto hundredths = [](double v) { return std::llround(v * 100.0); };
    for (int team = 1; team <= numTeams; ++team) {
        long long thousandths = 0;
        for (int r = 1; r <= at; ++r) {
            int opp = s_.Opponent(r, team);
            if (opp <= 0 || opp > kMaxTeams) continue;
            // A drawn match counts its opponents only once it has a result.
            if (s_.BoardsPlayed(r, team) == 0) continue;
            // Each counted meeting adds the opponent's total at `at` plus its adjustment, in
            // thousandths.
            thousandths += 10 * (hundredths(s_.CumVPs(at, opp)) + hundredths(s_.AdjustVPs[opp]));
            int opp2 = s_.SecondOpponent(r, team);
            if (opp2 > 0 && opp2 <= kMaxTeams)
                thousandths += 5 * (hundredths(s_.CumVPs(at, opp2)) - hundredths(s_.CumVPs(at, opp)));
        }
        s_.TieBreakPoints[team] = static_cast<double>(thousandths) / 1000.0;
    }
    // The last round ranks every board the components hold.
    impQuotient(components(), at < e.NumRounds ? at : 0);
    s_.atRound = at;
    // Positions 1..NumTables are ranked, and each team's shared place is recorded in RankHistory
    // for round `at`.
    ranks(1, std::clamp<int>(e.NumTables, 0, kMaxTeams));
    for (int team = 1; team <= teams; ++team) s_.RankHistory(at, team) = s_.RankTied[team];
}

void Totals::computeImpQuotient() { impQuotient(components(), 0); }

void Totals::impQuotient(const std::vector<int>& comps, int atRound) {
    std::vector<double> won(kMaxTeams + 1, 0.0), lost(kMaxTeams + 1, 0.0);
    for (int c : comps) {
        const auto* grid = s_.findBoardImps(c);
        if (!grid) continue;
        const auto& rec = store_.slot(c);
        int tables = std::min<int>(rec.event.NumTables, events::kMaxTables);
        // Only the boards of the rounds ranked: a board belongs to the round whose block holds it.
        std::vector<uint8_t> counted(static_cast<size_t>(events::kMaxBoards + 1) * (events::kMaxTables + 1),
                                     0);
        // The mask marks every board and table cell whose round is ranked, using the round's board
        // block.
        const int last = atRound > 0 ? std::min<int>(rec.event.LastRound, atRound) : rec.event.LastRound;
        for (int r = std::max<int>(rec.event.FirstRound, 1); r <= std::min(last, events::kMaxRounds); ++r)
            for (int t = 1; t <= tables; ++t) {
                const events::BoardBlock blk = events::boardBlock(rec.event, t, r);
                for (int b = blk.first; b < blk.first + blk.count; ++b)
                    counted[static_cast<size_t>(b) * (events::kMaxTables + 1) + static_cast<size_t>(t)] = 1;
            }
        for (int b = 1; b <= events::kMaxBoards; ++b) {
            for (int t = 1; t <= tables; ++t) {
                if (atRound > 0 &&
                    !counted[static_cast<size_t>(b) * (events::kMaxTables + 1) + static_cast<size_t>(t)])
                    continue;
                // Only the North-South figure is read, and it counts for the table's North-South
                // team.
                float v = grid->ns(b, t);
                if (v == events::kNoResult) continue;
                int team = rec.boards.at(b, t).NSTeam;
                if (team <= 0 || team > kMaxTeams) continue;
                if (v >= 0)
                    won[static_cast<size_t>(team)] += v;
                else
                    lost[static_cast<size_t>(team)] -= v;
            }
        }
    }
    for (int team = 0; team <= kMaxTeams; ++team) {
        auto i = static_cast<size_t>(team);
        // For example, 45 IMPs won against 30 lost give 1.50.
        if (lost[i] > 0)
            s_.ImpQuotient[team] = static_cast<float>(scoring::roundDecimal(won[i] / lost[i], 2));
        else  // nothing lost: the best quotient there is, unless nothing was won either
            s_.ImpQuotient[team] = won[i] > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    }
}

void Totals::countMatchWins() { matchWins(); }

void Totals::matchWins() {
    const auto& e = ev();
    double dv = drawValue(e);
    int last = lastAssignedRound();
    // Wins and draws stop at the round of the last ranking when one was made.
    if (s_.atRound > 0) last = std::min(last, s_.atRound);
    s_.MatchWins.clear();
    s_.MatchDraws.clear();
    int teams = teamCount();
    for (int team = 1; team <= teams; ++team) {
        int wins = 0, draws = 0;
        for (int r = 1; r <= last; ++r) {
            double v = s_.RoundVPs(r, team);
            // A match counts as a win only above the draw value and as a draw only on exactly it;
            // with a draw value of 10, 10.00 is a draw and 10.01 a win.
            if (v > dv)
                ++wins;
            else if (v == dv)
                ++draws;
        }
        s_.MatchWins[team] = static_cast<uint8_t>(wins);
        s_.MatchDraws[team] = static_cast<uint8_t>(draws);
    }
}

double rankKey(double total, int wins, int draws, double tieBreak) {
    // Within equal totals, more wins come first, one win weighing as two draws, and tie-break
    // points decide the rest. For example, total 150.25 with 5 wins, 1 draw and tie-break 1234.5
    // gives 15025 + 0.05 + 0.005 + 0.0012345.
    return total * 100.0 + wins / 100.0 + draws / 200.0 + tieBreak / 1000000.0;
}

void Totals::computeRanks(int lowP, int highP) { ranks(lowP, highP); }

void Totals::ranks(int lowP, int highP) {
    const auto& e = ev();
    if (e.ScoringMethod == scoring::MethodCrossImps) {
        rankPairs(s_, s_.Pairs, lowP, highP);
        return;
    }
    int n = std::clamp(highP, 0, kMaxTeams);
    // Wins, draws and carry-forwards are refreshed first because the keys below read them.
    matchWins();
    setArrayCarry();
    const std::vector<bool> inPlay = placesInPlay(store_, slot_, components(), lastAssignedRound(), n);
    std::vector<double> keys(static_cast<size_t>(n) + 1, 0.0);
    for (int team = 1; team <= n; ++team) {
        // An empty place (a section with room for more teams than came) never ranks: its total of 0
        // would stand above a team whose total is below 0.
        const bool ranked = !s_.TeamMissing[team] && inPlay[static_cast<size_t>(team)];
        // Teams of the missing-team list are also given kNotRanked.
        double total = !ranked ? static_cast<double>(kNotRanked)
                               : static_cast<double>(s_.RankVPs[team] + s_.CarryForward[team]);
        s_.RankTotal[team] = total;
        keys[static_cast<size_t>(team)] =
            rankKey(total, s_.MatchWins[team], s_.MatchDraws[team], s_.TieBreakPoints[team]);
    }
    std::vector<double> sorted(keys.begin() + 1, keys.end());
    std::sort(sorted.begin(), sorted.end(), std::greater<double>());
    for (int p = 1; p <= n; ++p) {
        s_.EqualCompRank[p] = 0;
        s_.CompRanked[p] = 0;
    }
    // First pass: positions by full key, with equal keys taking successive positions in team order
    // through EqualCompRank as a running offset.
    for (int team = 1; team <= n; ++team) {
        double key = keys[static_cast<size_t>(team)];
        auto it = std::lower_bound(sorted.begin(), sorted.end(), key, std::greater<double>());
        int p = static_cast<int>(it - sorted.begin()) + 1;
        s_.CompRanked[p + s_.EqualCompRank[p]] = static_cast<int16_t>(team);
        s_.RankTied[team] = static_cast<int16_t>(p);
        ++s_.EqualCompRank[p];
    }

    // Places by total: teams of equal total share the first position of their run.
    for (int p = 1; p <= n; ++p) s_.EqualCompRank[p] = 1;
    int last = lastAssignedRound();
    if (s_.atRound > 0) last = std::min(last, s_.atRound);
    int p = 1;
    while (p <= n) {
        int q = p;
        double total = s_.RankTotal[s_.CompRanked[p]];
        while (q + 1 <= n && s_.RankTotal[s_.CompRanked[q + 1]] == total) ++q;
        int size = q - p + 1;
        s_.EqualCompRank[p] = static_cast<int16_t>(size);
        for (int i = p; i <= q; ++i) s_.RankTied[s_.CompRanked[i]] = static_cast<int16_t>(p);

        if (size == 2) {
            int a = s_.CompRanked[p], b = s_.CompRanked[p + 1];
            for (int r = 1; r <= last; ++r) {
                // In a two-team group, the first meeting the upper team lost swaps the pair, and a
                // win or tie keeps the key order.
                if (s_.Opponent(r, a) == b && s_.RoundVPs(r, a) < s_.RoundVPs(r, b)) {
                    std::swap(s_.CompRanked[p], s_.CompRanked[p + 1]);
                    break;
                }
            }
        } else if (size == 3) {
            int t[3] = {s_.CompRanked[p], s_.CompRanked[p + 1], s_.CompRanked[p + 2]};
            bool beat[3][3] = {};
            for (int r = 1; r <= last; ++r) {
                for (int x = 0; x < 3; ++x) {
                    for (int y = 0; y < 3; ++y) {
                        if (x == y || s_.Opponent(r, t[x]) != t[y]) continue;
                        float vx = s_.RoundVPs(r, t[x]), vy = s_.RoundVPs(r, t[y]);
                        if (vx > vy) beat[x][y] = true;
                        if (vy > vx) beat[y][x] = true;
                    }
                }
            }
            const int A = 0, B = 1, C = 2;
            int order[3] = {A, B, C};
            // The key order stays unless one team beat both others. When it did, it goes first,
            // and the other two are ordered by their own meeting; with A first, B stays ahead of C
            // unless C beat B. Groups of four or more keep the key order.
            if (beat[A][B] && beat[A][C] && beat[C][B]) {
                order[1] = C, order[2] = B;
            } else if (beat[B][A] && beat[B][C]) {
                order[0] = B;
                order[1] = beat[C][A] ? C : A;
                order[2] = beat[C][A] ? A : C;
            } else if (beat[C][A] && beat[C][B]) {
                order[0] = C;
                order[1] = beat[A][B] ? A : B;
                order[2] = beat[A][B] ? B : A;
            }
            for (int i = 0; i < 3; ++i) s_.CompRanked[p + i] = static_cast<int16_t>(t[order[i]]);
        }
        p = q + 1;
    }
}

void Totals::computePairTotals(int fromRound, int atRound) {
    // setAllPlayers supplies the board seats, and the results replace s_.Pairs.
    pairTotals(store_, slot_, s_, players::setAllPlayers(store_, slot_), fromRound, atRound, s_.Pairs);
}

void Totals::setArrayAdjust(int /*firstSession*/, int /*lastSession*/, bool exclude) {
    s_.AdjustVPs.clear();
    if (exclude) return;
    // Adjustments are summed over every place a team holds, and with exclude set they all stay 0.
    forEachPropertyTeam(store_, slot_, [&](const events::EventRecord& rec, int j, int team) {
        s_.AdjustVPs[team] += rec.TeamAdjustVPs[j];
    });
}

void Totals::setArrayCarry() {
    s_.CarryForward.clear();
    forEachPropertyTeam(store_, slot_, [&](const events::EventRecord& rec, int j, int team) {
        float v = rec.CarryForwardVPs[j];
        // Only positive carry-forwards are added.
        if (v > 0) s_.CarryForward[team] += v;
    });
}

void Totals::setArrayMissing() {
    s_.TeamMissing.clear();
    const auto& e = ev();
    for (int i = 1; i <= events::kMaxTables; ++i) {
        int team = e.MissingTeams[i];
        // The list ends at the first 0, and negative or out-of-range entries are skipped.
        if (team == 0) break;
        if (team > 0 && team <= kMaxTeams) s_.TeamMissing[team] = true;
    }
}

std::string formatImpQuotient(double quotient) {
    // An infinite quotient, meaning nothing was lost, is shown as kNoLossQuotient.
    return std::isinf(quotient) ? kNoLossQuotient : app::formatFixed(quotient, 2);
}

std::string formatRankVPs(double value, const events::EventRecord& ev) {
    if (ev.ScoringMethod == scoring::MethodImps && ev.VPScale == scoring::ScaleWBFC)
        return app::formatFixed(value, 2);
    double whole = std::round(value);
    // Elsewhere a total within 0.005 of a whole number is shown without decimals, so 152.003 shows
    // as 152 and 152.25 as 152.25.
    if (std::fabs(value - whole) < 0.005) return app::formatFixed(whole, 0);
    return app::formatFixed(value, 2);
}

}  // namespace kestrova::standings
