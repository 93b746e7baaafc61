// The standings report: lines read from ranked standings, as the printed table and as data.
#include <gtest/gtest.h>

#include <memory>

#include "reports/GridWriters.h"
#include "reports/StandingsReport.h"
#include "scoring/VPScales.h"

using namespace kestrova;
using namespace kestrova::reports;

namespace {
/// Four teams ranked 3, 1, 4 (tied second with 1) and 2, which is missing; after two rounds.
struct Ranked {
    std::unique_ptr<standings::Standings> st = std::make_unique<standings::Standings>();
    players::EventNames names;
    events::EventRecord ev;

    Ranked() {
        auto& s = *st;
        const int order[] = {3, 1, 4, 2};
        for (int p = 1; p <= 4; ++p) s.CompRanked[p] = static_cast<int16_t>(order[p - 1]);
        s.RankTied[3] = 1;
        s.RankTied[1] = 2;
        s.RankTied[4] = 2;
        s.RankTied[2] = 4;
        s.EqualCompRank[1] = 1;
        s.EqualCompRank[2] = 2;
        s.EqualCompRank[4] = 1;
        s.TeamMissing[2] = 1;
        s.RankVPs[3] = 31;
        s.CarryForward[3] = 2.5f;
        s.RankVPs[1] = 28.5f;
        s.RankVPs[4] = 28.5f;
        s.BoardsPlayed(1, 3) = 8;
        s.BoardsPlayed(2, 3) = 8;
        s.BoardsPlayed(3, 3) = 8;  // after the round asked for: not counted
        s.BoardsPlayed(1, 1) = 8;
        s.MatchWins[3] = 2;
        s.MatchDraws[1] = 1;
        s.TieBreakPoints[3] = 1.5f;
        s.ImpQuotient[3] = 1.25f;

        names.teams = 4;
        names.teamNames.assign(5, "");
        names.displayNames.assign(5, {});
        names.teamNames[3] = "Smith, Jones & Co";
        // Team 1 has no name: its members stand in, at most 70 bytes, never half a character.
        names.displayNames[1][1] = "Ann";
        names.displayNames[1][2] = std::string(60, 'x');
        names.displayNames[1][3] = "Zoë";
        ev.ScoringMethod = scoring::MethodImps;
        ev.VPScale = scoring::ScaleEBU;
    }
};
}  // namespace

TEST(StandingsReport, LinesFollowTheRankingAndLeaveMissingTeamsOut) {
    Ranked r;
    auto lines = standingsLines(*r.st, r.names, 4, 2);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].place, "1");
    EXPECT_EQ(lines[0].team, 3);
    EXPECT_EQ(lines[0].boards, 16);
    EXPECT_EQ(lines[1].place, "=2");
    EXPECT_EQ(lines[2].place, "=2");
    EXPECT_EQ(lines[2].team, 4);
    // "Ann, " + 60 x's + ", Zo" would cut the two bytes of the last letter in half.
    EXPECT_EQ(lines[1].name, "Ann, " + std::string(60, 'x') + ", Zo");
    EXPECT_EQ(lines[2].name, "");
}

TEST(StandingsReport, PrintedAndDataForms) {
    Ranked r;
    auto lines = standingsLines(*r.st, r.names, 4, 2);
    lines.resize(1);
    EXPECT_EQ(
        gridText(standingsGrid(lines, r.ev), TextOptions{2, false}),
        "Place  Team  Name               VPs   C/F  Total  Bds  Win  Draw  Tie Break Points  ImpQuotn\n"
        "    1     3  Smith, Jones & Co   31  2.50  33.50   16    2     0              1.50      1.25\n");
    EXPECT_EQ(gridCsv(standingsDataGrid(lines, r.ev)),
              "Place,Team,VPs,CarryForward,Boards,Wins,Draws,TieBreak,ImpQuotient,Name\n"
              "1,3,31,2.50,16,2,0,1.50,1.25,\"Smith, Jones & Co\"\n");

    // On the continuous WBF scale every VP figure has two decimals; no carry-forward leaves C/F blank.
    r.ev.VPScale = scoring::ScaleWBFC;
    r.st->CarryForward[3] = 0;
    lines = standingsLines(*r.st, r.names, 4, 2);
    auto printed = standingsGrid(lines, r.ev);
    ASSERT_EQ(printed.rows.size(), 4u);
    EXPECT_EQ(printed.rows[1].cells[3].text, "31.00");
    EXPECT_EQ(printed.rows[1].cells[4].text, "");
    EXPECT_EQ(printed.rows[2].cells[5].text, "28.50");
    EXPECT_NE(gridCsv(standingsDataGrid(lines, r.ev)).find("\n1,3,31.00,0.00,"), std::string::npos);
}
