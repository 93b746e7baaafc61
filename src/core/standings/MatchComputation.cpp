#include "standings/MatchComputation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>

#include "events/EventRounds.h"
#include "scoring/Adjustments.h"
#include "scoring/BoardComparisons.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"

namespace kestrova::standings {

using namespace scoring;
using events::BoardBlock;

namespace {

std::vector<int> listOf(const events::EventRecord& ev) {
    std::vector<int> out;
    for (int k = 1; k <= ev.NumComponents && k <= events::kMaxComponents; ++k)
        out.push_back(ev.Components[k]);
    return out;
}

/// VPs of a team without an opponent: the scale's, and 14 for a code no scale has.
float byeVPs(int scale) {
    const auto* info = events::vpScaleInfo(scale);
    return info ? info->byeVPs : 14.0f;
}

}  // namespace

double roundDecimalQuick(double x, int places) { return x == std::trunc(x) ? x : roundDecimal(x, places); }

MatchComputation::MatchComputation(events::EventStore& store, int eventSlot, standings::Standings& standings)
    : store_(store), slot_(eventSlot), s_(standings) {
    comps_ = listOf(store_.slot(slot_).event);
}

void MatchComputation::setComponents(std::vector<int> slots) { comps_ = std::move(slots); }

int MatchComputation::partnerOf(int k) const {
    int g = (k % 2 == 1) ? k + 1 : k - 1;
    return (g >= 1 && g <= static_cast<int>(comps_.size())) ? g : 0;
}

int MatchComputation::positionOf(int slot) const {
    for (size_t i = 0; i < comps_.size(); ++i)
        if (comps_[i] == slot) return static_cast<int>(i) + 1;
    return 0;
}

const events::EventRecord& MatchComputation::event() const { return store_.slot(slot_).event; }

events::SlotRecords& MatchComputation::component(int k) {
    return store_.slot(comps_.at(static_cast<size_t>(k - 1)));
}

void MatchComputation::setScoresPerBoard(int board) {
    int lo = board == 0 ? 1 : board, hi = board == 0 ? events::kMaxBoards : board;
    for (int b = lo; b <= hi; ++b) {
        s_.Scores.clearBoard(b);
        for (int slot : comps_) {
            auto& rec = store_.slot(slot);
            int tables = std::min<int>(rec.event.NumTables, events::kMaxTables);
            for (int t = 1; t <= tables; ++t) {
                const auto& cell = rec.boards.at(b, t);
                if (cell.NSTeam > 0 && cell.EWTeam > 0)
                    s_.Scores.set(cell.EWTeam, cell.NSTeam, b, rec.contracts.at(b, t).NSScore);
            }
        }
    }
}

/// Every table of the components in force that holds a board with two teams, by the deal it played:
/// (session, board played). Cross-IMPs compare the tables of one deal, whatever board of its block a
/// table stores it as.
struct MatchComputation::Deals {
    std::map<std::pair<int, int>, std::vector<CrossImpsTable>> tables;

    static std::pair<int, int> key(const events::EventRecord& c, int t, int storedBoard) {
        return {c.SessionNo, events::playedBoardNumber(c, t, storedBoard)};
    }
};

void MatchComputation::setBoardIMPs(int board) {
    int lo = board == 0 ? 1 : board, hi = board == 0 ? events::kMaxBoards : board;
    std::optional<Deals> deals;
    if (event().ScoringMethod == MethodCrossImps) {
        deals.emplace();
        for (int slot : comps_) {
            auto& rec = store_.slot(slot);
            int tables = std::min<int>(rec.event.NumTables, events::kMaxTables);
            for (int t = 1; t <= tables; ++t)
                for (int j = 1; j <= events::kMaxBoards; ++j) {
                    const auto& cell = rec.boards.at(j, t);
                    if (cell.NSTeam <= 0 || cell.EWTeam <= 0) continue;
                    deals->tables[Deals::key(rec.event, t, j)].push_back(
                        {&rec.event, rec.contracts.at(j, t).NSScore, cell.NSTeam, cell.EWTeam});
                }
        }
    }
    for (int b = lo; b <= hi; ++b) boardImps(b, deals ? &*deals : nullptr);
}

void MatchComputation::boardImps(int b, const Deals* deals) {
    setScoresPerBoard(b);
    int method = event().ScoringMethod;
    int n = static_cast<int>(comps_.size());
    for (int k = 1; k <= n; ++k) {
        auto& rec = component(k);
        int g = partnerOf(k);
        const auto& other = g ? component(g).event : rec.event;
        auto& grid = s_.boardImps(comps_[static_cast<size_t>(k - 1)]);
        rec.event.BoardScoredCount[b] = 0;
        int tables = std::min<int>(rec.event.NumTables, events::kMaxTables);
        for (int j = 1; j <= tables; ++j) {
            grid.ns(b, j) = events::kNoResult;
            grid.ew(b, j) = events::kNoResult;
            if (rec.contracts.at(b, j).NSScore == Unscored) continue;
            ++rec.event.BoardScoredCount[b];
            const auto& cell = rec.boards.at(b, j);
            int e = cell.NSTeam, f = cell.EWTeam;
            if (e <= 0 || f <= 0) continue;
            int here = s_.Scores.get(f, e, b);
            int there = s_.Scores.get(e, f, b);
            BoardResult res;
            if (method == MethodImps) {
                res = teamOf4Imps(rec.event, here, other, there);
            } else if (method == MethodPointABoard) {
                res = teamOf4Pab(rec.event, here, other, there, 0);
            } else if (method == MethodCrossImps) {
                bool ownSet = false;
                if (rec.event.T3LowBoard != 0) {
                    for (int r = 1; r <= kMaxRounds && !ownSet; ++r) {
                        int tt = rec.event.TripleTable[r];
                        if (tt < 1 || j != (rec.event.LinePart == 2 ? tt + 1 : tt + 2)) continue;
                        auto blk = boardBlock(rec.event, j, r);
                        ownSet = blk.count > 0 && b >= blk.first && b < blk.first + blk.count;
                    }
                }
                CrossImpsTable self{&rec.event, rec.contracts.at(b, j).NSScore, e, f};
                std::span<const CrossImpsTable> played;
                if (deals)
                    if (auto it = deals->tables.find(Deals::key(rec.event, j, b)); it != deals->tables.end())
                        played = it->second;
                res = pairCrossImps(self, played, ownSet);
            } else {
                continue;
            }
            grid.ns(b, j) = static_cast<float>(res.ns);
            grid.ew(b, j) = static_cast<float>(res.ew);
        }
    }
}

MatchOutcome MatchComputation::setMatchVPs(int k, int t, int r) { return matchVPs(k, t, r); }

MatchOutcome MatchComputation::matchVPs(int k, int t, int r) {
    MatchOutcome o;
    if (k < 1 || k > static_cast<int>(comps_.size()) || t < 1 || t > events::kMaxTables || r < 1 ||
        r > kMaxRounds)
        return o;
    auto& rec = component(k);
    const auto& c = rec.event;
    const auto& ev = event();
    int method = ev.ScoringMethod, scale = ev.VPScale;
    const events::TableMatch m = events::tableMatch(c, t, r);
    int b = m.ns, d = m.ew;
    if (b > standings::kMaxTeams) b = 0;
    if (d > standings::kMaxTeams) d = 0;
    o.nsTeam = std::max(b, 0);
    o.ewTeam = std::max(d, 0);
    if (b <= 0 && d <= 0) return o;

    BoardBlock blk = boardBlock(c, t, r);
    bool longTriple = blk.triple && c.RoundTriple[r] == 1;
    // The VPs of a long triple's East-West team count as its next round's (the triple's teams sit that
    // round out); the boards and IMPs of every match stay in the round it is played.
    int nsRound = r, ewRound = longTriple ? r + 1 : r;

    if (b <= 0 || d <= 0) {
        o.bye = true;
        int team = b > 0 ? b : d;
        int rnd = b > 0 ? nsRound : ewRound;
        if (method == MethodImps) s_.RoundVPs(rnd, team) = byeVPs(scale);
        (b > 0 ? o.nsVPs : o.ewVPs) = s_.RoundVPs(rnd, team);
    } else {
        // The match's IMPs, summed here and stored once: per team (RoundImps) and per opponent
        // (ImpsVersus[opponent][team]). After an arrow switch a board's North-South team is d.
        double impsB = 0, impsD = 0;
        const auto& grid = s_.boardImps(comps_[static_cast<size_t>(k - 1)]);
        int n = blk.count;
        for (int j = blk.first; j < blk.first + n; ++j) {
            const auto& cell = rec.boards.at(j, t);
            int cb = cell.NSTeam, cd = cell.EWTeam;
            if (cb <= 0 || cd <= 0 || cb > standings::kMaxTeams || cd > standings::kMaxTeams) return o;
            float nsI = grid.ns(j, t), ewI = grid.ew(j, t);
            if (nsI == events::kNoResult) {
                o.incomplete = true;
                continue;
            }
            if (cb == b && cd == d) {
                impsB += nsI;
                impsD += ewI;
            } else if (cb == d && cd == b) {
                impsD += nsI;
                impsB += ewI;
            } else {  // seats that are not this match's teams: kept apart under their own numbers
                s_.RoundImps(nsRound, cb) += nsI;
                s_.RoundImps(nsRound, cd) += ewI;
                s_.ImpsVersus.at(cd, cb) += nsI;
                s_.ImpsVersus.at(cb, cd) += ewI;
            }
            if (rec.contracts.at(j, t).NSScore != Unscored) {
                ++s_.BoardsPlayed(r, cb);
                ++s_.BoardsPlayed(r, cd);
                ++s_.TotalBoards[cb];
                ++s_.TotalBoards[cd];
            }
            o.anyBoard = true;
        }
        auto whole = [](double v) { return static_cast<float>(roundDecimalQuick(v, 0)); };
        s_.RoundImps(r, b) = whole(impsB);
        s_.RoundImps(r, d) = whole(impsD);
        s_.ImpsVersus.at(d, b) = whole(impsB);
        s_.ImpsVersus.at(b, d) = whole(impsD);
        o.nsImps = s_.RoundImps(r, b);
        o.ewImps = s_.RoundImps(r, d);
        s_.MatchUnfinished(nsRound, b) = 0;
        s_.MatchUnfinished(ewRound, d) = 0;

        float nsV = 0, ewV = 0;
        bool counts = o.anyBoard && !(o.incomplete && omitUnfinished);
        if (o.incomplete && omitUnfinished && o.anyBoard) {
            o.unfinished = true;
            s_.MatchUnfinished(nsRound, b) = 1;
            s_.MatchUnfinished(ewRound, d) = 1;
        }
        if (counts) {
            if (method == MethodPointABoard) {
                // Board-a-match points are kept to the half point, and the two teams' points add up
                // to what the match's boards share: the first team's are rounded, the other's are
                // the rest.
                auto toHalf = [](double v) { return roundDecimal(v * 2, 0) / 2; };
                nsV = static_cast<float>(toHalf(impsB));
                ewV = static_cast<float>(toHalf(impsB + impsD) - toHalf(impsB));
            } else {
                if (auto v = impsToVPs(ev, std::trunc(o.nsImps), n, blk.shortMatch))
                    nsV = static_cast<float>(v->team);
                if (auto v = impsToVPs(ev, std::trunc(o.ewImps), n, blk.shortMatch))
                    ewV = static_cast<float>(v->team);
            }
        }
        // A triple table's match is one of the team's two matches of the round: add to (short) or
        // set the round slot of (long) the team, never wipe the other match.
        if (blk.shortMatch) {
            s_.RoundVPs(nsRound, b) += nsV;
            s_.RoundVPs(ewRound, d) += ewV;
        } else {
            s_.RoundVPs(nsRound, b) = nsV;
            s_.RoundVPs(ewRound, d) = ewV;
        }
        o.nsVPs = nsV;
        o.ewVPs = ewV;
    }

    if (const auto* adj = findMatchAdjust(c, t, r)) {
        o.nsAdjust = adj->NSAdj;
        o.ewAdjust = adj->EWAdj;
        if (b > 0) {
            o.nsVPs += adj->NSAdj;
            s_.RoundVPs(nsRound, b) += adj->NSAdj;
        }
        if (d > 0) {
            o.ewVPs += adj->EWAdj;
            s_.RoundVPs(ewRound, d) += adj->EWAdj;
        }
    }
    if (b > 0 && d > 0) {
        s_.VPsVersus.at(d, b) = o.nsVPs;
        s_.VPsVersus.at(b, d) = o.ewVPs;
    }

    // The stored result: the North-South team's VPs here and the East-West team's at the same table of
    // the other line. At a triple table of line 2 the same table of line 1 holds another match, so the
    // result is stored from line 1 only.
    auto hundredths = [](float v) {
        return static_cast<int16_t>(roundDecimalQuick(static_cast<double>(v) * 100.0, 0));
    };
    if (!(blk.triple && c.LinePart == 2)) {
        rec.event.TeamVPResult(t, r) = hundredths(o.nsVPs);
        if (int g = partnerOf(k)) component(g).event.TeamVPResult(t, r) = hundredths(o.ewVPs);
    }
    return o;
}

}  // namespace kestrova::standings
