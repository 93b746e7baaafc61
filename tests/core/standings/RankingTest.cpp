// The ranking: shared places, the tie-break key and the head-to-head order of two and three teams.
#include <gtest/gtest.h>

#include "standings/Totals.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::test;
using standings::Totals;

namespace {

// Fixture over a ResultsWorld whose standings each case writes directly: reset puts every team on
// the same total, meet and pad fill in opponents and round VPs, and order runs the ranking over
// teams 1 to 10 and reads back the first positions.
struct RankingWorld : ResultsWorld {
    standings::Standings& s() { return w().standings(); }

    /// Ten teams, six rounds assigned, every team on `total` VPs.
    explicit RankingWorld(float total = 40) {
        build(10, 6, 4);
        ev().CurrentRound = 6;
        reset(total);
    }
    /// Starts a case afresh on the same event.
    void reset(float total = 40) {
        s().reset();
        // Teams are indexed from 1, so with every total equal all ten share first place unless a
        // case lowers the others.
        for (int t = 1; t <= 10; ++t) s().RankVPs[t] = total;
    }
    // Both rows are written, so each side of the meeting names the other as its round-r opponent
    // and holds its own VPs.
    void meet(int r, int x, int y, float vx, float vy) {
        s().Opponent(r, x) = static_cast<int16_t>(y);
        s().Opponent(r, y) = static_cast<int16_t>(x);
        s().RoundVPs(r, x) = vx;
        s().RoundVPs(r, y) = vy;
    }
    /// A round against an outside team (10) that only adds a win, a draw or a loss.
    void pad(int r, int x, float v) {
        // Only team x's row is written, and every case that pads keeps team 10's total below the
        // tied teams so it never joins the tie.
        s().Opponent(r, x) = 10;
        s().RoundVPs(r, x) = v;
    }
    // A new Totals is built on every call over the store, the open event's slot, the standings and
    // the names; CompRanked is read from position 1, so order(2) gives the teams in first and
    // second position.
    std::vector<int> order(int n) {
        Totals tot(store(), open().slot(), w().standings(), &w().names());
        tot.computeRanks(1, 10);
        std::vector<int> o;
        for (int p = 1; p <= n; ++p) o.push_back(s().CompRanked[p]);
        return o;
    }
};

}  // namespace

TEST(Ranking, TwoTeamsOnEqualTotalsThatMetAreOrderedByTheirMatch) {
    RankingWorld rw;
    // With 8 the meeting is an 8-12 loss for team 1; with 10 it is a 10-10 draw.
    for (float loserVPs : {8.0f, 10.0f}) {
        rw.reset();
        // Team 1 leads on the key (tie-break points), but lost to team 2 when they met in round 1.
        rw.meet(1, 1, 2, loserVPs, 20 - loserVPs);
        // The padding rounds level the records: after an 8-12 loss team 1 wins its pad with 15
        // while team 2 loses its pad with 5, and after a draw both win their pads, so only the
        // meeting tells them apart.
        rw.pad(2, 1, 15);
        rw.pad(2, 2, loserVPs == 10 ? 15 : 5);
        rw.s().TieBreakPoints[1] = 100;
        rw.s().TieBreakPoints[2] = 50;
        // Teams 3 to 10 drop to 10 VPs, so only teams 1 and 2 stay on 40, and team 3's place is 3,
        // not 2.
        for (int t = 3; t <= 10; ++t) rw.s().RankVPs[t] = 10;
        auto o = rw.order(2);
        if (loserVPs == 8)
            EXPECT_EQ(o, (std::vector<int>{2, 1})) << "the team that won the meeting goes first";
        else
            EXPECT_EQ(o, (std::vector<int>{1, 2})) << "a drawn meeting changes nothing";
        // RankTied is indexed by team and holds its place, which both teams share whichever of
        // them is listed first; EqualCompRank[1] counts the teams sharing first place.
        EXPECT_EQ(rw.s().RankTied[1], 1);
        EXPECT_EQ(rw.s().RankTied[2], 1);
        EXPECT_EQ(rw.s().EqualCompRank[1], 2) << "the place stays shared";
        EXPECT_EQ(rw.s().RankTied[3], 3);
    }
}

TEST(Ranking, TeamsThatNeverMetGoByWinsThenDrawsThenTieBreakThenTeamNumber) {
    struct Case {
        const char* name;
        float a1, a2, b1, b2;  // round 1 and 2 VPs of teams 4 and 7 (against outsiders)
        float tbA, tbB;
        std::vector<int> expected;
    };
    // Taking 10 as the draw, team 4's 12 and 8 are a win and a loss and team 7's 10 and 8 a draw
    // and a loss, so the first two cases go by wins whatever the tie-break. The third levels wins,
    // and team 4's draw decides it. The last two level wins and draws, leaving tie-break points
    // and then the team number.
    std::vector<Case> cases = {
        {"a win before a draw", 12, 8, 10, 8, 0, 0, {4, 7}},
        {"a win before a draw and tie-break points", 12, 8, 10, 8, 0, 99, {4, 7}},
        {"then draws", 12, 10, 12, 8, 0, 99, {4, 7}},
        {"then tie-break points", 12, 8, 12, 8, 10, 20, {7, 4}},
        {"all equal: lower number first", 12, 8, 12, 8, 10, 10, {4, 7}},
    };
    RankingWorld rw;
    for (const auto& c : cases) {
        rw.reset();
        for (int t = 1; t <= 10; ++t)
            if (t != 4 && t != 7) rw.s().RankVPs[t] = 0;
        rw.pad(1, 4, c.a1);
        rw.pad(2, 4, c.a2);
        rw.pad(1, 7, c.b1);
        rw.pad(2, 7, c.b2);
        rw.s().TieBreakPoints[4] = c.tbA;
        rw.s().TieBreakPoints[7] = c.tbB;
        EXPECT_EQ(rw.order(2), c.expected) << c.name;
        EXPECT_EQ(rw.s().RankTied[4], 1) << c.name;
        EXPECT_EQ(rw.s().RankTied[7], 1) << c.name;
    }
}

TEST(Ranking, ThreeTeamsOnEqualTotals) {
    // A, B, C are teams 1, 2, 3 in that key order (tie-break points 300, 200, 100). Wins and draws are
    // levelled with rounds against an outside team, so only the meetings can reorder them.
    struct Case {
        const char* name;
        int winAB, winAC, winBC;  // the winner of each meeting, 0 for a draw
        std::vector<int> expected;
    };
    std::vector<Case> cases = {
        {"each beat one other: key order", 1, 3, 2, {1, 2, 3}},
        {"A beat both and C beat B", 1, 1, 3, {1, 3, 2}},
        {"A beat both and B beat C: key order", 1, 1, 2, {1, 2, 3}},
        {"B beat both", 2, 1, 2, {2, 1, 3}},
        {"B beat both and C beat A", 2, 3, 2, {2, 3, 1}},
        {"C beat both, A and B drew", 0, 3, 3, {3, 2, 1}},
        {"C beat both and A beat B", 1, 3, 3, {3, 1, 2}},
    };
    RankingWorld rw;
    for (const auto& c : cases) {
        rw.reset();
        for (int t = 4; t <= 10; ++t) rw.s().RankVPs[t] = 0;
        int wins[4] = {}, draws[4] = {};
        auto play = [&](int r, int x, int y, int winner) {
            // A meeting is 15-5 to the winner or 10-10 for a draw, and the wins and draws it gives
            // are tallied per team.
            float vx = winner == x ? 15 : winner == 0 ? 10 : 5;
            rw.meet(r, x, y, vx, 20 - vx);
            if (winner == 0) {
                ++draws[x];
                ++draws[y];
            } else {
                ++wins[winner];
            }
        };
        play(1, 1, 2, c.winAB);
        play(2, 1, 3, c.winAC);
        play(3, 2, 3, c.winBC);
        // Each team has two meetings, so padding from round 4 tops it up to two wins and one draw.
        // For example, when C beats both and A and B draw, A is padded with wins in rounds 4 and 5
        // and C with a draw in round 4; no team needs more than rounds 4 to 6.
        for (int t = 1; t <= 3; ++t) {
            int r = 4;
            for (int i = wins[t]; i < 2; ++i) rw.pad(r++, t, 15);
            for (int i = draws[t]; i < 1; ++i) rw.pad(r++, t, 10);
        }
        // Tie-break points of 300, 200 and 100 give teams 1, 2 and 3 the key order A, B, C.
        for (int t = 1; t <= 3; ++t) rw.s().TieBreakPoints[t] = static_cast<float>(400 - 100 * t);
        EXPECT_EQ(rw.order(3), c.expected) << c.name;
        // All three share first place, whatever order the meetings put them in.
        EXPECT_EQ(rw.s().EqualCompRank[1], 3) << c.name;
        for (int t = 1; t <= 3; ++t) EXPECT_EQ(rw.s().RankTied[t], 1) << c.name;
    }
}

TEST(Ranking, AMissingTeamSortsLast) {
    RankingWorld rw;
    // Totals fall from 99 for team 1 to 90 for team 10, so without a missing team the order would
    // be 1 to 10.
    for (int t = 1; t <= 10; ++t) rw.s().RankVPs[t] = static_cast<float>(100 - t);
    // The first entry of the missing list names team 2, and setArrayMissing is called before
    // computeRanks. Team 2 then drops to position and place 10, and team 3 takes place 2.
    rw.ev().MissingTeams[1] = 2;
    Totals tot(rw.store(), rw.open().slot(), rw.w().standings(), &rw.w().names());
    tot.setArrayMissing();
    tot.computeRanks(1, 10);
    EXPECT_EQ(rw.s().CompRanked[10], 2);
    EXPECT_EQ(rw.s().RankTied[2], 10);
    EXPECT_EQ(rw.s().CompRanked[1], 1);
    EXPECT_EQ(rw.s().RankTied[3], 2);
}

TEST(Ranking, CarryForwardCountsInTheTotalOnlyWhenPositive) {
    RankingWorld rw;
    // Team 1 ends on 45 against everyone else's 40 and leads alone. Team 2's negative
    // carry-forward is left out, so it stays on 40, ties with teams 3 to 10, and its CarryForward
    // reads 0.
    rw.comp(1).event.CarryForwardVPs[1] = 5;   // team 1
    rw.comp(1).event.CarryForwardVPs[2] = -5;  // team 2: stored but not counted
    Totals tot(rw.store(), rw.open().slot(), rw.w().standings(), &rw.w().names());
    tot.computeRanks(1, 10);
    EXPECT_EQ(rw.s().CompRanked[1], 1);
    EXPECT_EQ(rw.s().RankTied[2], 2) << "teams 2..10 share second place";
    EXPECT_FLOAT_EQ(rw.s().CarryForward[2], 0);
}

TEST(Ranking, DrawnMatchDependsOnTheScale) {
    struct Case {
        int scale, method;
        float vps;
        int wins, draws;
    };
    // Each case gives team 1's round-1 VPs under one scale and scoring method, with the wins and
    // draws expected. A case expecting neither, such as 12 on scale 2 where 15 is the draw, counts
    // no win and no draw.
    std::vector<Case> cases = {
        {0, 0, 10, 0, 1},                    // EBU: 10-10 is a draw
        {0, 0, 11, 1, 0}, {2, 0, 15, 0, 1},  // WBF 25-point: 15-15
        {2, 0, 12, 0, 0}, {5, 0, 15, 0, 1},  // ACBL 30-point
        {7, 0, 10, 0, 1}, {0, 1, 8, 0, 1},   // point-a-board, 8 boards a match: 8 points
        {0, 1, 9, 1, 0},
    };
    ResultsWorld rw;
    rw.build(4, 2, 8);
    rw.ev().CurrentRound = 1;
    for (const auto& c : cases) {
        rw.ev().VPScale = static_cast<uint8_t>(c.scale);
        rw.ev().ScoringMethod = static_cast<uint8_t>(c.method);
        rw.w().standings().RoundVPs(1, 1) = c.vps;
        // Totals is built after the scale and method are set, and countMatchWins recounts
        // MatchWins and MatchDraws for each case.
        Totals tot(rw.store(), rw.open().slot(), rw.w().standings(), &rw.w().names());
        tot.countMatchWins();
        EXPECT_EQ(rw.w().standings().MatchWins[1], c.wins) << c.scale << "/" << c.method << " " << c.vps;
        EXPECT_EQ(rw.w().standings().MatchDraws[1], c.draws) << c.scale << "/" << c.method << " " << c.vps;
    }
}
