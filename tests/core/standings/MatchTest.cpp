// From board scores to match VPs, totals and tie-break points.
#include <gtest/gtest.h>

#include <cmath>

#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"
#include "standings/MatchComputation.h"
#include "standings/Totals.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::test;
using standings::Totals;

namespace {
standings::Standings& st(ResultsWorld& rw) { return rw.w().standings(); }
}  // namespace

TEST(Match, AnUnscoredBoardCountsOnlyWhenUnfinishedMatchesAreKept) {
    ResultsWorld rw;
    rw.build(4, 2, 4);  // EBU scale, 4 boards a match
    rw.assign(1, {{1, 2}, {3, 4}});
    // Team 1 sits North-South at table 1 of line A and East-West at table 1 of line B.
    int lineA[] = {620, 420, 100, 1}, lineB[] = {420, 620, -50, 420};
    for (int b = 1; b <= 4; ++b) {
        rw.score(1, 1, b, lineA[b - 1]);
        rw.score(2, 1, b, lineB[b - 1]);
    }
    // +5, -5, +4 IMPs and board 4 without a result at line A: a 4 IMP margin, 13-7 on the EBU scale.
    for (bool omit : {false, true}) {
        Totals t(rw.store(), rw.open().slot(), rw.w().standings(), &rw.w().names());
        t.omitUnfinished = omit;
        t.computeTotals({.fromRound = 1, .toRound = 1, .excludeAdjustments = false, .setImps = true});
        auto& s = st(rw);
        EXPECT_FLOAT_EQ(s.RoundImps(1, 1), 4);
        EXPECT_FLOAT_EQ(s.RoundImps(1, 2), -4);
        EXPECT_FLOAT_EQ(s.RoundVPs(1, 1), omit ? 0 : 13);
        EXPECT_FLOAT_EQ(s.RoundVPs(1, 2), omit ? 0 : 7);
        EXPECT_EQ(s.MatchUnfinished(1, 1), omit ? 1 : 0);
        EXPECT_EQ(s.MatchUnfinished(1, 2), omit ? 1 : 0);
        EXPECT_EQ(s.BoardsPlayed(1, 1), 3);
        EXPECT_EQ(s.TotalBoards[2], 3);
        EXPECT_FLOAT_EQ(s.RoundVPs(1, 3), 0) << "a match without any result scores nothing";
        EXPECT_EQ(rw.comp(1).event.TeamVPResult(1, 1), omit ? 0 : 1300);
        EXPECT_EQ(rw.comp(2).event.TeamVPResult(1, 1), omit ? 0 : 700);
        // IMP quotient from the North-South cells: team 1 won 9 and lost 5; team 2 won 5 and lost 9.
        EXPECT_FLOAT_EQ(s.ImpQuotient[1], 1.8f);
        EXPECT_FLOAT_EQ(s.ImpQuotient[2], 0.56f);
        EXPECT_FLOAT_EQ(s.ImpQuotient[3], 0) << "nothing played: quotient 0";
    }
    EXPECT_EQ(rw.comp(1).event.BoardScoredCount[4], 0);
    EXPECT_EQ(rw.comp(2).event.BoardScoredCount[4], 1);
}

TEST(Match, ATeamAloneAtItsTableGets14Or18) {
    ResultsWorld rw;
    rw.build(3, 2, 4);
    rw.assign(1, {{1, 2}, {3, 0}});
    for (auto [scale, vps] :
         std::vector<std::pair<int, float>>{{0, 14}, {4, 14}, {7, 14}, {2, 18}, {3, 18}, {5, 18}}) {
        rw.ev().VPScale = static_cast<uint8_t>(scale);
        Totals t(rw.store(), rw.open().slot(), rw.w().standings(), &rw.w().names());
        t.computeTotals({.fromRound = 1, .toRound = 1, .excludeAdjustments = false, .setImps = true});
        EXPECT_FLOAT_EQ(st(rw).RoundVPs(1, 3), vps) << "scale " << scale;
        EXPECT_EQ(rw.comp(1).event.TeamVPResult(2, 1), static_cast<int>(vps * 100)) << "scale " << scale;
    }
}

namespace {
/// Board 1 of the triple tests: A beats C by 5 IMPs on board 1, B and A tie, B beats C by 5.
void scoreTriple(ResultsWorld& rw) {
    // Line A: 1-3, 2-1, 3-2; line B: 1-2, 2-3, 3-1 (North-South first).
    rw.score(1, 1, 1, 620);   // A v C
    rw.score(2, 3, 1, 420);   // C v A
    rw.score(1, 2, 1, 100);   // B v A
    rw.score(2, 1, 1, 100);   // A v B
    rw.score(1, 3, 1, -100);  // C v B
    rw.score(2, 2, 1, 110);   // B v C
}
}  // namespace

TEST(Match, AShortTripleAddsBothShortMatchesToTheRound) {
    ResultsWorld rw;
    rw.build(3, 2, 4);  // short set of 2 boards
    rw.assign(1, {}, ResultsWorld::Triple{1, 2, 3, true});
    scoreTriple(rw);
    for (int t = 1; t <= 3; ++t)
        for (int line = 1; line <= 2; ++line) rw.score(line, t, 2, 0);
    Totals tot(rw.store(), rw.open().slot(), rw.w().standings(), &rw.w().names());
    tot.computeTotals({.fromRound = 1, .toRound = 1, .excludeAdjustments = false, .setImps = true});
    auto& s = st(rw);
    // Short EBU scale for 2 boards: +5 gives 8-2, a tie 5-5.
    EXPECT_FLOAT_EQ(s.RoundVPs(1, 1), 13);  // 8 against C, 5 against B
    EXPECT_FLOAT_EQ(s.RoundVPs(1, 2), 13);  // 5 against A, 8 against C
    EXPECT_FLOAT_EQ(s.RoundVPs(1, 3), 4);
    EXPECT_EQ(s.BoardsPlayed(1, 1), 4);
    EXPECT_EQ(rw.comp(1).event.TeamVPResult(1, 1), 800);
    EXPECT_EQ(rw.comp(2).event.TeamVPResult(1, 1), 200) << "C's VPs beside A's, as match results are kept";
    // Each team meets both others; the first found (line A) is its opponent.
    EXPECT_EQ(s.Opponent(1, 1), 3);
    EXPECT_EQ(s.SecondOpponent(1, 1), 2);
    EXPECT_EQ(s.Opponent(1, 2), 1);
    EXPECT_EQ(s.SecondOpponent(1, 2), 3);
    EXPECT_EQ(s.Opponent(1, 3), 2);
    EXPECT_EQ(s.SecondOpponent(1, 3), 1);
    // A three-team round counts each opponent's total at half.
    EXPECT_FLOAT_EQ(s.TieBreakPoints[1], 8.5f);
    EXPECT_FLOAT_EQ(s.TieBreakPoints[2], 8.5f);
    EXPECT_FLOAT_EQ(s.TieBreakPoints[3], 13);
}

TEST(Match, ATieBreakTotalIsTheExactDecimalSumRoundedHalfAwayFromZero) {
    // A three-team round halves the opponents' totals: 1011.10 and 1011.09 give 1011.095 exactly,
    // shown as 1011.10 (not 1011.09, the float nearest to the sum, rounded); 1000.04 and 1000.05 give
    // 1000.045, which a sum of the stored floats puts a little below.
    ResultsWorld rw;
    rw.build(3, 2, 4);
    rw.assign(1, {}, ResultsWorld::Triple{1, 2, 3, true});
    auto& s = st(rw);
    const std::vector<std::pair<long long, long long>> totals = {
        {101110, 101109}, {100004, 100005}, {200000, 2219}, {1, 2}};
    for (const auto& [second, first] : totals) {
        s.CumVPs(1, 2) = static_cast<float>(static_cast<double>(second) / 100);
        s.CumVPs(1, 3) = static_cast<float>(static_cast<double>(first) / 100);
        for (int t = 1; t <= 3; ++t) s.BoardsPlayed(1, t) = 4;
        Totals tot(rw.store(), rw.open().slot(), rw.w().standings(), &rw.w().names());
        tot.computeRankVPs(1, 1);
        ASSERT_EQ(s.Opponent(1, 1), 3);
        ASSERT_EQ(s.SecondOpponent(1, 1), 2);
        // Team 1's tie-break: half of each opponent's total, in thousandths, rounded half away from zero.
        const long long thousandths = 5 * (second + first);
        const long long cents = (thousandths + 5) / 10;
        const std::string want =
            std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
        EXPECT_EQ(app::formatFixed(s.TieBreakPoints[1], 2), want) << second << " " << first;
    }
}

TEST(Match, ALongTriplePutsTheEastWestVPsInTheNextRoundAndItsBoardsInTheRoundPlayed) {
    ResultsWorld rw;
    rw.build(3, 3, 4);
    rw.assign(1, {}, ResultsWorld::Triple{1, 2, 3, false});
    scoreTriple(rw);
    Totals tot(rw.store(), rw.open().slot(), rw.w().standings(), &rw.w().names());
    tot.computeTotals({.fromRound = 1, .toRound = 2, .excludeAdjustments = false, .setImps = true});
    auto& s = st(rw);
    // Full EBU scale for 4 boards: +5 gives 14-6, a tie 10-10.
    EXPECT_FLOAT_EQ(s.RoundVPs(1, 1), 14);  // A (North-South) against C
    EXPECT_FLOAT_EQ(s.RoundVPs(2, 1), 10);  // A (East-West) against B
    EXPECT_FLOAT_EQ(s.RoundVPs(1, 2), 10);
    EXPECT_FLOAT_EQ(s.RoundVPs(2, 2), 14);
    EXPECT_FLOAT_EQ(s.RoundVPs(1, 3), 6);
    EXPECT_FLOAT_EQ(s.RoundVPs(2, 3), 6);
    EXPECT_FLOAT_EQ(s.CumVPs(2, 1), 24);
    // Both matches of the triple are played in round 1, whether kept as boards (one board scored
    // per match) or as match results (a full match each).
    for (auto mode : {events::ResultsMode::Boards, events::ResultsMode::MatchVPs}) {
        rw.ev().ResultsMode = mode;
        Totals again(rw.store(), rw.open().slot(), rw.w().standings(), &rw.w().names());
        again.computeTotals({.fromRound = 1, .toRound = 2, .excludeAdjustments = false, .setImps = true});
        int perMatch = mode == events::ResultsMode::Boards ? 1 : 4;
        for (int team = 1; team <= 3; ++team) {
            EXPECT_EQ(s.BoardsPlayed(1, team), 2 * perMatch) << "team " << team;
            EXPECT_EQ(s.BoardsPlayed(2, team), 0) << "team " << team;
        }
        EXPECT_FLOAT_EQ(s.RoundVPs(2, 1), 10);
    }
}

TEST(Match, RankVPsOverARoundRangeWhileTieBreaksUseTheWholeTotals) {
    ResultsWorld rw;
    rw.build(4, 5, 2);
    std::vector<std::vector<std::pair<int, int>>> draw = {
        {{1, 2}, {3, 4}}, {{1, 3}, {2, 4}}, {{1, 4}, {2, 3}}, {{1, 2}, {3, 4}}, {{1, 3}, {2, 4}}};
    for (int r = 1; r <= 5; ++r) rw.assign(r, draw[static_cast<size_t>(r - 1)]);
    auto& s = st(rw);
    for (int r = 1; r <= 5; ++r)
        for (int t = 1; t <= 4; ++t) {
            s.CumVPs(r, t) = static_cast<float>(10 * r + t);
            s.BoardsPlayed(r, t) = 2;
        }
    s.AdjustVPs[1] = 2.5f;
    Totals tot(rw.store(), rw.open().slot(), rw.w().standings(), &rw.w().names());
    tot.computeRankVPs(3, 5);
    EXPECT_FLOAT_EQ(s.RankVPs[1], 51 - 21 + 2.5f);
    EXPECT_FLOAT_EQ(s.RankVPs[2], 52 - 22);
    // Opponents 2, 3, 4, 2, 3 of team 1 at their round-5 totals; team 1's adjustment counts for team 2.
    EXPECT_FLOAT_EQ(s.TieBreakPoints[1], 52 + 53 + 54 + 52 + 53);
    EXPECT_FLOAT_EQ(s.TieBreakPoints[2], 53.5f + 54 + 53 + 53.5f + 54);
    EXPECT_EQ(s.RankHistory(5, 1), 1);
    EXPECT_EQ(s.CompRanked[1], 1);
}

TEST(Match, AnEarlierRoundRanksOnItsOwnResults) {
    // Round 1: team 1 beats team 2 by 10 IMPs (lost nothing). Round 2 is played (team 1 loses 5 IMPs
    // to team 3); round 3 is drawn but has no result yet.
    ResultsWorld rw;
    rw.build(4, 3, 2);
    rw.assign(1, {{1, 2}, {3, 4}});
    rw.assign(2, {{1, 3}, {2, 4}});
    rw.assign(3, {{1, 4}, {2, 3}});
    rw.score(1, 1, 1, 420);  // team 1 North-South in line A, team 2 in line B: 8 IMPs to team 1
    rw.score(2, 1, 1, 100);
    rw.score(1, 2, 1, 100);  // teams 3 and 4 level
    rw.score(2, 2, 1, 100);
    rw.score(1, 1, 3, -100);  // round 2 (boards 3 and 4): 5 IMPs to team 3
    rw.score(2, 1, 3, 100);
    auto& s = st(rw);
    auto totalsAt = [&](int round) {
        Totals t(rw.store(), rw.open().slot(), rw.w().standings(), &rw.w().names());
        t.computeTotals({.fromRound = 1, .toRound = round, .excludeAdjustments = false, .setImps = true});
    };
    totalsAt(1);
    EXPECT_TRUE(std::isinf(s.ImpQuotient[1])) << "round 2's loss is after the ranked round";
    EXPECT_EQ(standings::formatImpQuotient(s.ImpQuotient[1]), "no loss");
    EXPECT_FLOAT_EQ(s.ImpQuotient[2], 0) << "nothing won";
    EXPECT_EQ(standings::formatImpQuotient(s.ImpQuotient[2]), "0.00");
    EXPECT_FLOAT_EQ(s.TieBreakPoints[1], s.CumVPs(1, 2));
    totalsAt(0);
    EXPECT_FALSE(std::isinf(s.ImpQuotient[1]));
    EXPECT_GT(s.ImpQuotient[1], 1);
    // Round 3 is drawn (team 1 meets team 4) but unplayed: team 4 adds nothing to team 1's tie-break.
    EXPECT_EQ(s.Opponent(3, 1), 4);
    EXPECT_FLOAT_EQ(s.TieBreakPoints[1], s.CumVPs(3, 2) + s.CumVPs(3, 3));
}

TEST(Match, BoardAMatchPointsStayToTheHalfPointAndAddUpToTheBoards) {
    ResultsWorld rw;
    // Team 1 wins boards 1 and 2, loses board 4, and board 3 is adjusted: 60/40 to team 1 in line A,
    // 50/50 in line B, which is 1.5 board points to 0.5. The match is 5.5 to 2.5, not 6 to 3.
    rw.build(4, 1, 4, 0, scoring::MethodPointABoard);
    rw.assign(1, {{1, 2}, {3, 4}});
    const int lineA[] = {420, 420, scoring::AdjustedBase + 6040, -100};
    const int lineB[] = {100, 100, scoring::AdjustedBase + 5050, 100};
    for (int b = 1; b <= 4; ++b) {
        rw.score(1, 1, b, lineA[b - 1]);
        rw.score(2, 1, b, lineB[b - 1]);
    }
    Totals t(rw.store(), rw.open().slot(), rw.w().standings(), &rw.w().names());
    t.computeTotals({.fromRound = 1, .toRound = 1, .excludeAdjustments = false, .setImps = true});
    auto& s = st(rw);
    EXPECT_FLOAT_EQ(s.RoundVPs(1, 1), 5.5f);
    EXPECT_FLOAT_EQ(s.RoundVPs(1, 2), 2.5f);
}

TEST(Match, OpponentsComeFromTheAssignedTablesOnly) {
    ResultsWorld rw;
    rw.build(6, 3, 2);
    rw.assign(1, {{1, 2}, {3, 4}});  // teams 5 and 6 have no table; table 3 is unused
    standings::setOpponents(st(rw), rw.store(), rw.event);
    auto& s = st(rw);
    EXPECT_EQ(s.Opponent(1, 1), 2);
    EXPECT_EQ(s.Opponent(1, 2), 1) << "found at line B";
    EXPECT_EQ(s.SecondOpponent(1, 1), 0);
    EXPECT_EQ(s.Opponent(1, 5), 0);
    EXPECT_EQ(s.Opponent(2, 1), 0) << "a round not drawn yet";
}

TEST(Match, ShownBoardNumbersAtTripleTables) {
    events::EventRecord c;
    c.BoardsPerRound = 4;
    c.ShortSetBoards = 2;
    c.TripleTable[2] = 3;
    c.RoundTriple[2] = 2;
    for (int t = 1; t <= 5; ++t) c.TableAssign(t, 2, 3) = 5;
    struct Case {
        int line, t3, table, shownFirst;
    };
    // Line 1: the middle triple table plays the boards after the block, the third the T3 set.
    std::vector<Case> cases = {{1, 0, 1, 5},   {1, 0, 3, 5}, {1, 0, 4, 7},   {1, 0, 5, 5},
                               {1, 30, 5, 30}, {2, 0, 3, 7}, {2, 30, 4, 30}, {2, 0, 5, 5}};
    for (const auto& k : cases) {
        c.LinePart = static_cast<uint8_t>(k.line);
        c.T3LowBoard = static_cast<uint8_t>(k.t3);
        EXPECT_EQ(events::shownBoardNumber(c, k.table, 2, 5), k.shownFirst) << k.line << "/" << k.table;
        EXPECT_EQ(events::shownBoardNumber(c, k.table, 2, 6), k.shownFirst + 1);
        EXPECT_EQ(events::storedBoardNumber(c, k.table, 2, k.shownFirst + 1), 6) << "the inverse";
    }
    // USA movement: each table starts its own set, wrapping at the high board.
    c.USAStyle = events::kTrue;
    c.HighBoard = 12;
    c.LinePart = 1;
    c.TripleTable[2] = 0;
    EXPECT_EQ(events::shownBoardNumber(c, 2, 2, 5), 5);
    EXPECT_EQ(events::shownBoardNumber(c, 4, 2, 5), 1 + (12 % 12));
    EXPECT_EQ(events::storedBoardNumber(c, 2, 2, 6), 6);
}
