// Seating lineups: where a team's lineup is held, copying it, the screen's squad lists, the commands'
// questions, and the board seats built from the lineups and the table assignments.
#include <gtest/gtest.h>

#include "players/Lineups.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::test;
using players::Lineups;
using players::LineupSeats;
using players::Pair;

TEST(Lineups, ANewEventSeatsMembersOneToFourEverywhereAndTeamsFollowTheComponents) {
    ResultsWorld rw;
    rw.build(8, 5, 4);
    // Each line counts its tables, the triple table included: teams 1..n on line A, n+1..2n on B.
    const int n = rw.comp(1).event.NumTables;
    Lineups lu(rw.store(), rw.event);
    ASSERT_EQ(lu.teamCount(), 2 * n);
    for (int team = 1; team <= 2 * n; ++team)
        for (int r = 1; r <= 5; ++r) EXPECT_EQ(lu.seats(team, r), (LineupSeats{1, 2, 3, 4}));

    auto ref = players::findTeamPlace(rw.store(), rw.event, n + 2);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->slot, rw.ev().Components[2]);
    EXPECT_EQ(ref->t, 2);
    EXPECT_FALSE(players::findTeamPlace(rw.store(), rw.event, 2 * n + 1));
    EXPECT_FALSE(players::findTeamPlace(rw.store(), rw.event, 0));

    // Stored on the component that holds the team, nowhere else.
    ASSERT_TRUE(lu.setSeats(n + 2, 2, {5, 6, 7, 8}));
    EXPECT_EQ(rw.comp(2).event.lineup(2, 2, 1), 5);
    EXPECT_EQ(rw.comp(1).event.lineup(2, 2, 1), 1);
    EXPECT_FALSE(lu.setSeats(2 * n + 1, 1, {1, 2, 3, 4})) << "no such team";
    EXPECT_FALSE(lu.setSeats(1, 1, {1, 2, 3, 9})) << "a squad has eight members";
    EXPECT_FALSE(lu.setSeats(1, 16, {1, 2, 3, 4})) << "no such round";
}

TEST(Lineups, CopyingARoundChangesOnlyTheLaterRounds) {
    ResultsWorld rw;
    rw.build(8, 5, 4);
    Lineups lu(rw.store(), rw.event);
    lu.setSeats(3, 3, {5, 1, 6, 2});
    lu.copyLineup(3, 3);
    const LineupSeats start{1, 2, 3, 4}, copied{5, 1, 6, 2};
    const LineupSeats expected[] = {start, start, copied, copied, copied};
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(lu.seats(3, r), expected[r - 1]) << "round " << r;
    EXPECT_EQ(lu.seats(4, 4), start) << "other teams are left alone";
    EXPECT_EQ(rw.comp(1).event.lineup(3, 6, 1), 1) << "nothing beyond the event's rounds";
}

// A player seated from a round on: that seat in that round and every later one, taken from any other
// seat they held there; earlier rounds, other teams and a round holding a stored value that is not a
// member are left as they were.
TEST(Lineups, SeatingAPlayerFromARoundMovesThemInEveryLaterRound) {
    ResultsWorld rw;
    rw.build(8, 5, 4);
    Lineups lu(rw.store(), rw.event);
    lu.setSeats(3, 2, {5, 1, 6, 2});
    lu.setSeats(3, 3, {2, 5, 3, 4});
    lu.setSeats(3, 4, {1, 2, 3, 4});
    rw.comp(1).event.lineup(3, 5, 4) = 200;  // not a member: round 5 is not rewritten
    ASSERT_TRUE(lu.seatFrom(3, 3, 3, 5));    // member 5 sits East from round 3
    const LineupSeats expected[] = {{1, 2, 3, 4}, {5, 1, 6, 2}, {2, 0, 5, 4}, {1, 2, 5, 4}};
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(lu.seats(3, r), expected[r - 1]) << "round " << r;
    EXPECT_EQ(rw.comp(1).event.lineup(3, 5, 3), 3);
    EXPECT_EQ(lu.seats(4, 3), (LineupSeats{1, 2, 3, 4})) << "other teams are left alone";
    EXPECT_FALSE(lu.seatFrom(3, 3, 5, 1)) << "four seats";
    EXPECT_FALSE(lu.seatFrom(3, 3, 1, 9)) << "eight members";
    EXPECT_FALSE(lu.seatFrom(99, 3, 1, 1)) << "no such team";
}

TEST(Lineups, TheCommandsAskFirstAndDoNothingOnNo) {
    ResultsWorld rw;
    rw.build(8, 4, 4);
    Lineups lu(rw.store(), rw.event);
    lu.setSeats(2, 1, {2, 1, 4, 3});
    lu.setSeats(2, 3, {5, 6, 7, 8});

    rw.prompter.no();
    EXPECT_TRUE(app::runAsking(rw.prompter, [&](const app::Answers& a) {
                    return players::copyRound1Lineups(lu, a);
                }).wasDeclined());
    EXPECT_EQ(lu.seats(2, 3), (LineupSeats{5, 6, 7, 8}));
    rw.prompter.yes();
    auto o =
        app::runAsking(rw.prompter, [&](const app::Answers& a) { return players::copyRound1Lineups(lu, a); });
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.message, "Copying Complete");
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(lu.seats(2, r), (LineupSeats{2, 1, 4, 3}));

    lu.setSeats(2, 2, {8, 7, 6, 5});
    rw.prompter.yes();
    EXPECT_EQ(app::runAsking(rw.prompter,
                             [&](const app::Answers& a) { return players::copyAboveLineup(lu, 2, 2, a); })
                  .message,
              "Copying Complete");
    EXPECT_EQ(lu.seats(2, 1), (LineupSeats{2, 1, 4, 3}));
    EXPECT_EQ(lu.seats(2, 4), (LineupSeats{8, 7, 6, 5}));
    EXPECT_EQ(app::runAsking(rw.prompter,
                             [&](const app::Answers& a) { return players::copyAboveLineup(lu, 99, 1, a); })
                  .reason,
              app::Reason::NotFound)
        << "refused before anything is asked";

    rw.prompter.yes();
    EXPECT_EQ(app::runAsking(rw.prompter,
                             [&](const app::Answers& a) { return players::initialiseAllLineups(lu, a); })
                  .message,
              "Initialisation Complete");
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(lu.seats(2, r), (LineupSeats{1, 2, 3, 4}));
    EXPECT_EQ(rw.prompter.questions(),
              (std::vector<std::string>{
                  "Copy all Round 1 Lineups to End of Play ?", "Copy all Round 1 Lineups to End of Play ?",
                  "Copy above Lineup up to End of Play ?", "Confirm you wish to initialise seating ?"}));
}

TEST(Lineups, ChoosingAPlayerMovesItOutOfBothSquadsAndStoresThePairAtOnce) {
    ResultsWorld rw;
    rw.build(8, 3, 4);
    auto& names = rw.comp(1).names;
    names.TeamName[1] = "Lions";
    names.PlayerName(2, 1) = "Ann Lee";
    Lineups lu(rw.store(), rw.event);
    const auto& en = rw.w().names().combineNames(rw.store(), rw.event);
    players::LineupSheet sheet(lu, en);
    EXPECT_EQ(sheet.teamList()[0], "  1  Lions");
    EXPECT_EQ(sheet.teamList()[1], "  2  Ann Lee..");

    sheet.show(1, 2);
    EXPECT_EQ(sheet.players(Pair::NorthSouth), (std::vector<std::string>{" 1 ", " 2 "}));
    EXPECT_EQ(sheet.players(Pair::EastWest), (std::vector<std::string>{" 3 ", " 4 "}));
    EXPECT_EQ(sheet.squad(Pair::NorthSouth), (std::vector<std::string>{" 5 ", " 6 ", " 7 ", " 8 "}));
    EXPECT_FALSE(sheet.squadEnabled(Pair::NorthSouth));
    EXPECT_FALSE(sheet.choose(Pair::NorthSouth, 0)) << "a pair has two players";

    ASSERT_TRUE(sheet.release(Pair::NorthSouth, 1));  // member 2 back into both squads
    EXPECT_EQ(sheet.squad(Pair::EastWest), (std::vector<std::string>{" 2 ", " 5 ", " 6 ", " 7 ", " 8 "}));
    EXPECT_EQ(lu.seats(1, 2), (LineupSeats{1, 0, 3, 4}));
    EXPECT_TRUE(sheet.squadEnabled(Pair::NorthSouth));

    EXPECT_EQ(sheet.squadIndex(5), 1);
    ASSERT_TRUE(sheet.choose(Pair::NorthSouth, sheet.squadIndex(5)));
    EXPECT_EQ(sheet.squadIndex(5), -1);
    EXPECT_EQ(sheet.squad(Pair::EastWest), (std::vector<std::string>{" 2 ", " 6 ", " 7 ", " 8 "}));
    EXPECT_EQ(lu.seats(1, 2), (LineupSeats{1, 5, 3, 4}));
    EXPECT_EQ(lu.seats(1, 1), (LineupSeats{1, 2, 3, 4})) << "only the shown round";

    ASSERT_TRUE(sheet.release(Pair::NorthSouth, 1));
    EXPECT_EQ(sheet.squad(Pair::EastWest), (std::vector<std::string>{" 2 ", " 5 ", " 6 ", " 7 ", " 8 "}));
    EXPECT_EQ(players::memberOfEntry(" 7 Ann"), 7);
    EXPECT_EQ(players::memberOfEntry(""), 0);
}

TEST(Lineups, BoardSeatsOfAShortTripleCoverOnlyTheShortSet) {
    ResultsWorld rw;
    rw.build(7, 2, 4);  // 4 tables a line; a short triple plays 2 boards
    ASSERT_EQ(rw.comp(1).event.ShortSetBoards, 2);
    rw.assign(1, {{1, 2}}, ResultsWorld::Triple{3, 4, 5, true});
    Lineups lu(rw.store(), rw.event);
    lu.setSeats(1, 1, {5, 6, 7, 8});
    lu.setSeats(2, 1, {2, 3, 4, 1});
    lu.setSeats(3, 1, {3, 4, 1, 2});
    lu.setSeats(5, 1, {7, 8, 5, 6});
    const auto seats = players::setAllPlayers(rw.store(), rw.event);
    const auto& a = seats.at(rw.ev().Components[1]);
    const auto& b = seats.at(rw.ev().Components[2]);
    for (int board = 1; board <= 4; ++board) {
        // Table 1: team 1 North-South against team 2 in line A, the other way round in line B.
        EXPECT_EQ((LineupSeats{a.at(board, 1, 1), a.at(board, 1, 2), a.at(board, 1, 3), a.at(board, 1, 4)}),
                  (LineupSeats{5, 6, 4, 1}));
        EXPECT_EQ((LineupSeats{b.at(board, 1, 1), b.at(board, 1, 2), b.at(board, 1, 3), b.at(board, 1, 4)}),
                  (LineupSeats{2, 3, 7, 8}));
        // Table 2 of line A holds the triple's teams 3 (North-South) and 5 on the short set only.
        const bool inSet = board <= 2;
        EXPECT_EQ((LineupSeats{a.at(board, 2, 1), a.at(board, 2, 2), a.at(board, 2, 3), a.at(board, 2, 4)}),
                  inSet ? (LineupSeats{3, 4, 5, 6}) : (LineupSeats{0, 0, 0, 0}))
            << "board " << board;
    }
    EXPECT_EQ(a.at(5, 1, 1), 0) << "round 2 is not drawn";

    // Every board with a result needs its four seats.
    EXPECT_TRUE(players::fullLineupKnown(rw.store(), seats));
    rw.score(1, 2, 1, 420);
    EXPECT_TRUE(players::fullLineupKnown(rw.store(), seats));
    lu.setPair(3, 1, Pair::NorthSouth, 3, 0);
    EXPECT_FALSE(players::fullLineupKnown(rw.store(), players::setAllPlayers(rw.store(), rw.event)));
}
