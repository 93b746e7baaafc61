// The cross-IMP pairs ranking of a small event worked out by hand: every table's score compared with
// the tables of the other match, the figures gathered by the seats of the lineups, and the ranking.
#include <gtest/gtest.h>

#include "app/TextUtil.h"
#include "players/Lineups.h"
#include "reports/Reports.h"
#include "scoring/VPScales.h"
#include "standings/PairTotals.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::test;
using standings::PairTables;

namespace {

/// Four teams, one round of two boards: 1 v 2 at table 1 and 3 v 4 at table 2 of both lines.
///
/// Board 1 (none vulnerable), North-South scores: A1 420, B1 420, A2 170, B2 -50.
///   A1 and B1 each against A2 and B2: +250 (6) and +470 (10): 8.00; A2: -6, -6: -6.00;
///   B2: -10, -10: -10.00.
/// Board 2 (North-South vulnerable): A1 100, B1 -620, A2 140, B2 140.
///   A1: -40 (-1) twice: -1.00; B1: -760 (-13) twice: -13.00; A2 and B2: +40 (1), +760 (13): 7.00.
/// East-West take the negation.
///
/// Team 1 plays member 5 in place of 2 in its North-South pair.
///   team 1: North-South (A1) members 1 and 5: 8 - 1 = 7 over 2 boards, 3.50 a board;
///           East-West (B1) members 3 and 4: -8 + 13 = 5, 2.50
///   team 2: North-South (B1) 1, 2: 8 - 13 = -5, -2.50; East-West (A1) 3, 4: -8 + 1 = -7, -3.50
///   team 3: North-South (A2) 1, 2: -6 + 7 = 1, 0.50; East-West (B2) 3, 4: 10 - 7 = 3, 1.50
///   team 4: North-South (B2) 1, 2: -10 + 7 = -3, -1.50; East-West (A2) 3, 4: 6 - 7 = -1, -0.50
void buildEvent(ResultsWorld& rw) {
    rw.build(4, 1, 2, scoring::ScaleEBU);
    rw.assign(1, {{1, 2}, {3, 4}});
    const int scores[2][2][2] = {{{420, 170}, {420, -50}},
                                 {{100, 140}, {-620, 140}}};  // [board][line][table]
    for (int b = 1; b <= 2; ++b)
        for (int line = 1; line <= 2; ++line)
            for (int t = 1; t <= 2; ++t) rw.score(line, t, b, scores[b - 1][line - 1][t - 1]);
    players::Lineups(rw.store(), rw.event).setSeats(1, 1, {1, 5, 3, 4});
    rw.w().names().combineNames(rw.store(), rw.event);
}

reports::ReportOutcome pairsReport(ResultsWorld& rw, reports::Destination d = reports::Destination::CsvFile) {
    reports::ReportRequest req;
    req.kind = reports::ReportKind::Ranks;
    req.ranks.ximpPairs = true;
    req.destination = d;
    req.writeFile = false;
    reports::ReportSources src{rw.ctx(), rw.store(), rw.w().standings(), rw.w().names(), rw.event};
    return reports::produceReport(src, req);
}

}  // namespace

TEST(PairRanking, AFourTeamEventRanksItsPlayersByCrossImpsABoard) {
    ResultsWorld rw;
    buildEvent(rw);
    const auto out = pairsReport(rw);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.message, "") << "every seat is known";

    const auto& p = rw.w().standings().Pairs;
    struct Expect {
        int team, member;
        double imps;
        int boards;
        double perBoard;
        int place;
    };
    const Expect expected[] = {
        {1, 1, 7, 2, 3.5, 1},    {1, 5, 7, 2, 3.5, 1},    {1, 3, 5, 2, 2.5, 3},    {1, 4, 5, 2, 2.5, 3},
        {3, 3, 3, 2, 1.5, 5},    {3, 4, 3, 2, 1.5, 5},    {3, 1, 1, 2, 0.5, 7},    {3, 2, 1, 2, 0.5, 7},
        {4, 3, -1, 2, -0.5, 9},  {4, 4, -1, 2, -0.5, 9},  {4, 1, -3, 2, -1.5, 11}, {4, 2, -3, 2, -1.5, 11},
        {2, 1, -5, 2, -2.5, 13}, {2, 2, -5, 2, -2.5, 13}, {2, 3, -7, 2, -3.5, 15}, {2, 4, -7, 2, -3.5, 15},
    };
    const auto& st = rw.w().standings();
    int position = 0;
    for (const auto& e : expected) {
        const int slot = PairTables::slotOf(e.team, e.member);
        ++position;
        EXPECT_DOUBLE_EQ(p.imps[static_cast<size_t>(slot)], e.imps) << e.team << "/" << e.member;
        EXPECT_EQ(p.boards[static_cast<size_t>(slot)], e.boards) << e.team << "/" << e.member;
        EXPECT_EQ(st.CompRanked[position], slot) << "position " << position;
        EXPECT_EQ(st.RankTied[slot], e.place) << e.team << "/" << e.member;
    }
    EXPECT_EQ(p.boards[static_cast<size_t>(PairTables::slotOf(1, 2))], 0) << "member 2 of team 1 sat out";
    // Each pairing is kept: team 1's member 1 played both boards with member 5.
    EXPECT_EQ(p.partnerBoards[static_cast<size_t>(PairTables::slotOf(1, 1))][5], 2);
    EXPECT_DOUBLE_EQ(p.partnerImps[static_cast<size_t>(PairTables::slotOf(1, 1))][5], 7);
    EXPECT_DOUBLE_EQ(p.sessionImps[static_cast<size_t>(PairTables::slotOf(2, 3))][1], -7);

    // The rows: place (shared ones marked), team/player, name, XIMPs, boards, XIMPs a board.
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : app::split(out.text, '\n')) {
        auto cells = app::split(line, ',');
        if (cells.size() >= 6 && app::trim(cells[1]).find('/') != std::string::npos) {
            for (auto& c : cells) c = app::trim(c);
            rows.push_back(cells);
        }
    }
    ASSERT_EQ(rows.size(), 16u) << out.text;
    EXPECT_EQ(rows[0][0], "'=1");
    EXPECT_EQ(rows[0][1], "1/1");
    EXPECT_EQ(rows[1][1], "1/5");
    EXPECT_EQ(rows[0][3], "7.00");
    EXPECT_EQ(rows[0][4], "2");
    EXPECT_EQ(rows[0][5], "3.50");
    EXPECT_EQ(rows[15][0], "'=15");
    EXPECT_EQ(rows[15][1], "2/4");
    EXPECT_EQ(rows[15][5], "-3.50");
    EXPECT_NE(out.text.find("RANKINGS after Round 1"), std::string::npos);

    // The report leaves the event's own scoring, and its match IMPs, as they were.
    EXPECT_EQ(rw.ev().ScoringMethod, scoring::MethodImps);
    const auto* grid = rw.w().standings().findBoardImps(rw.ev().Components[1]);
    ASSERT_TRUE(grid);
    EXPECT_FLOAT_EQ(grid->ns(1, 1), 0) << "420 against 420 at the twin table";
}

TEST(PairRanking, AnUnsetSeatWarnsAndTakesNothing) {
    ResultsWorld rw;
    buildEvent(rw);
    players::Lineups(rw.store(), rw.event).setSeats(3, 1, {1, 0, 3, 4});
    const auto out = pairsReport(rw, reports::Destination::Notepad);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.message,
              "Warning - Results will not be graded as the full Seating Lineup has not been set!");
    const auto& p = rw.w().standings().Pairs;
    EXPECT_EQ(p.boards[static_cast<size_t>(PairTables::slotOf(3, 1))], 2);
    EXPECT_EQ(p.partnerBoards[static_cast<size_t>(PairTables::slotOf(3, 1))][0], 0);
    EXPECT_EQ(p.boards[static_cast<size_t>(PairTables::slotOf(3, 2))], 0);
    EXPECT_TRUE(p.lineupIncomplete);
}

TEST(PairRanking, MatchResultEventsHaveNoBoardsToCompare) {
    ResultsWorld rw;
    buildEvent(rw);
    for (auto* e : rw.all()) e->ResultsMode = events::ResultsMode::MatchVPs;
    const auto out = pairsReport(rw);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, "Cross-IMP pairs need the board results: this event takes whole-match results");
}

TEST(PairRanking, TheFigureABoardRoundsHalvesToEven) {
    const std::pair<double, double> cases[] = {{0.125, 0.12},   {0.135, 0.14},     {-0.125, -0.12},
                                               {2.0 / 3, 0.67}, {-1.0 / 3, -0.33}, {3.5, 3.5}};
    for (auto [x, r] : cases) EXPECT_DOUBLE_EQ(standings::roundHalfEven2(x), r) << x;
}
