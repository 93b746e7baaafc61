/*
 * Turns the cross-IMPs of every board into per-player totals and ranks the players by IMPs per
 * board. pairTotals walks each component's rounds, tables and boards. It reads the board IMPs grid
 * from Standings and the four seated players from the board seats, and adds each side's figure to
 * both its players' slots in PairTables. rankPairs then reads those tables through pairKey and
 * writes Standings' ranking arrays, so pairTotals has to run first.
 */
#include "standings/PairTotals.h"

#include <algorithm>
#include <cmath>

#include "events/EventRounds.h"
#include "standings/Standings.h"

namespace kestrova::standings {

// Slots run 1..teams x 8 with index 0 unused: 3 teams give 25 entries and slots() 24.
void PairTables::clear(int teams) {
    const size_t n = static_cast<size_t>(std::max(teams, 0)) * 8 + 1;
    imps.assign(n, 0.0);
    boards.assign(n, 0);
    partnerImps.assign(n, {});
    partnerBoards.assign(n, {});
    sessionImps.assign(n, {});
    lineupIncomplete = false;
}

// A tie is taken within 1e-9 of half a hundredth, since x * 100 seldom lands exactly on .5. For
// example, 0.125 gives 12.5, whose floor 12 is even, so the result is 0.12, while 0.135 gives 14
// and so 0.14.
double roundHalfEven2(double x) {
    const double y = x * 100.0;
    const double fl = std::floor(y);
    const double frac = y - fl;
    double r;
    if (std::fabs(frac - 0.5) < 1e-9)
        r = std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
    else
        r = std::round(y);
    return r / 100.0;
}

double pairKey(const PairTables& t, int slot) {
    // Slots outside the tables and slots without a counted board get kNotRanked and sort last. For
    // example, 17 IMPs over 8 boards is 2.125, which rounds to 2.12.
    if (slot < 1 || slot > t.slots() || t.boards[static_cast<size_t>(slot)] <= 0) return kNotRanked;
    return roundHalfEven2(t.imps[static_cast<size_t>(slot)] / t.boards[static_cast<size_t>(slot)]);
}

void pairTotals(events::EventStore& store, int eventSlot, const Standings& s,
                const std::map<int, players::BoardSeats>& seats, int fromRound, int atRound,
                PairTables& out) {
    const auto& ev = store.slot(eventSlot).event;
    const int teams = std::clamp<int>(std::max<int>(ev.NumTables, ev.NumTeams), 0, kMaxTeams);
    out.clear(teams);
    const int from = std::max(fromRound, 1);
    // A toRound of 0 or less means every round.
    const int at = atRound > 0 ? std::min(atRound, kMaxRounds) : kMaxRounds;
    for (int slot : events::eventComponents(store, eventSlot)) {
        const auto* grid = s.findBoardImps(slot);
        const auto seatIt = seats.find(slot);
        // A component without computed board IMPs or without seats adds nothing.
        if (!grid || seatIt == seats.end()) continue;
        const players::BoardSeats& bs = seatIt->second;
        const auto& rec = store.slot(slot);
        const auto& c = rec.event;
        const int session = std::clamp<int>(c.SessionNo, 1, PairTables::kSessions);
        const int tables = std::clamp<int>(c.NumTables, 0, events::kMaxTables);
        for (int r = std::max<int>(from, c.FirstRound); r <= std::min<int>(at, c.LastRound); ++r) {
            const int tt = c.TripleTable[r];
            const int partnersOnly =
                (tt > 0 && c.RoundTriple[r] != 0) ? (c.LinePart == 2 ? tt + 1 : tt + 2) : 0;
            for (int t = 1; t <= tables; ++t) {
                const events::BoardBlock blk = events::boardBlock(c, t, r);
                for (int b = blk.first; b < blk.first + blk.count; ++b) {
                    const auto& cell = rec.boards.at(b, t);
                    if (cell.NSTeam <= 0 || cell.EWTeam <= 0 || cell.NSTeam > teams || cell.EWTeam > teams)
                        continue;
                    const float nsImps = grid->ns(b, t), ewImps = grid->ew(b, t);
                    if (nsImps == events::kNoResult || ewImps == events::kNoResult) continue;
                    struct Side {
                        int team;
                        int first, second;
                        double imps;
                    };
                    const Side sides[] = {{cell.NSTeam, bs.at(b, t, 1), bs.at(b, t, 2), nsImps},
                                          {cell.EWTeam, bs.at(b, t, 3), bs.at(b, t, 4), ewImps}};
                    for (const Side& sd : sides) {
                        const int pair[] = {sd.first, sd.second};
                        for (int i = 0; i < 2; ++i) {
                            const int member = pair[i], partner = pair[1 - i];
                            // An empty seat adds nothing for itself. Its partner still scores the
                            // IMPs and the board, but gets no partner-column entry because partner
                            // is not above 0.
                            if (member <= 0) {
                                out.lineupIncomplete = true;
                                continue;
                            }
                            const auto p = static_cast<size_t>(PairTables::slotOf(sd.team, member));
                            // At the partnerships-only table the player still takes the IMPs; only
                            // the player's board count is held back, while the partnership count
                            // below still rises.
                            if (t != partnersOnly) ++out.boards[p];
                            out.imps[p] += sd.imps;
                            out.sessionImps[p][static_cast<size_t>(session)] += sd.imps;
                            if (partner > 0) {
                                ++out.partnerBoards[p][static_cast<size_t>(partner)];
                                out.partnerImps[p][static_cast<size_t>(partner)] += sd.imps;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace kestrova::standings

namespace kestrova::standings {

void rankPairs(Standings& s, const PairTables& t, int lowP, int highP) {
    const int lo = std::max(lowP, 1), hi = std::min(highP, kMaxRankPositions);
    if (hi < lo) return;
    std::vector<double> keys(static_cast<size_t>(hi + 1), 0.0);
    std::vector<double> sorted;
    for (int p = lo; p <= hi; ++p) {
        keys[static_cast<size_t>(p)] = pairKey(t, p);
        s.RankTotal[p] = keys[static_cast<size_t>(p)];
        sorted.push_back(keys[static_cast<size_t>(p)]);
    }
    std::sort(sorted.begin(), sorted.end(), std::greater<double>());
    for (int p = lo; p <= hi; ++p) {
        s.EqualCompRank[p] = 0;
        s.CompRanked[p] = 0;
    }
    // Equal figures share the first position of their run, in ascending slot order.
    for (int slot = lo; slot <= hi; ++slot) {
        // lower_bound on the descending copy finds the first position of an equal figure, and each
        // further slot with that figure takes the next position after it. For example, figures
        // 2.0, 3.5, 2.0 for slots 1..3 give slot 2 position 1 and slots 1 and 3 positions 2 and 3,
        // both tied at 2, with EqualCompRank[2] = 2.
        const auto it = std::lower_bound(sorted.begin(), sorted.end(), keys[static_cast<size_t>(slot)],
                                         std::greater<double>());
        const int p = lo + static_cast<int>(it - sorted.begin());
        s.CompRanked[p + s.EqualCompRank[p]] = static_cast<int16_t>(slot);
        s.RankTied[slot] = static_cast<int16_t>(p);
        ++s.EqualCompRank[p];
    }
}

}  // namespace kestrova::standings
