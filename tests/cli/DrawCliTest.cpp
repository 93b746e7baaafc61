// draw, show-draw, assign, missing, sitters and demo from the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/TextUtil.h"
#include "support/CliRun.h"

using kestrova::test::CliResult;
using kestrova::test::TempDir;

namespace {

/// A fresh data folder with one UK section of 4 tables a line (8 teams), 3 rounds of 4 boards: the
/// components are slots 1 and 2, the control event slot 3.
struct DrawCli {
    TempDir dir;
    DrawCli() {
        auto r = run({"events", "create", "--date", "01/06/2024", "--club", "Club", "--rounds", "3",
                      "--section", "A/B:4", "--boards", "4", "--short", "2"});
        EXPECT_EQ(r.code, 0) << r.err;
    }
    CliResult run(std::vector<std::string> args) {
        return kestrova::test::runCli(dir.path(), std::move(args));
    }
};

}  // namespace

TEST(DrawCli, DrawsTheOfferedRoundAndShowsIt) {
    DrawCli c;
    auto r = c.run({"draw", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Round 1 drawn (Over All Sections)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("A/B - Table 2     3         4           1-4"), std::string::npos) << r.out;
    r = c.run({"show-draw", "3", "--round", "1", "--format", "csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Section,Table,NS,EW,FirstBoard,Boards,NSName,EWName\n"
              "A,1,1,2,1,4,,\nA,2,3,4,1,4,,\nA,3,5,6,1,4,,\nA,4,7,8,1,4,,\nA,5,0,0,0,0,,\n");

    // Drawing a chosen round asks to confirm; without an answer the default is No.
    r = c.run({"draw", "3", "--round", "1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Confirm you wish to do a Round 1 Draw ?"), std::string::npos) << r.err;
    EXPECT_EQ(c.run({"draw", "3", "--within-section", "--across"}).code, 2);
    EXPECT_EQ(c.run({"draw", "3", "--round", "9"}).code, 1);
}

TEST(DrawCli, MissingTeamsAndTheTripleQuestion) {
    DrawCli c;
    auto r = c.run({"missing", "3", "add", "8"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("   8  "), std::string::npos);
    r = c.run({"--no", "draw", "3"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Round 1 needs a Triple: confirm a LONG Triple? -> No\nRound 1 not drawn\n");
    r = c.run({"--yes", "draw", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Round 1 drawn (Over All Sections), Long Triple"), std::string::npos) << r.out;
    r = c.run({"show-draw", "3", "--round", "1", "--format", "csv"});
    // The long triple's second part (line A's second table, line B's first) plays the next four boards.
    EXPECT_NE(r.out.find("A,3,5,7,1,4,,\nB,3,5,6,5,4,,\nA,4,6,5,5,4,,\nB,4,6,7,1,4,,\nA,5,7,6,1,4,,\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(c.run({"missing", "3", "remove", "8"}).code, 0);
    // The refusals are the core's own words.
    r = c.run({"missing", "3", "remove", "8"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Team 8 is not missing\n");
    r = c.run({"missing", "3", "add", "9"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Team 9 is not a present team\n");
}

// Results are lost only on --discard-results: --yes alone confirms the draw but keeps them.
TEST(DrawCli, DrawingARoundAgainLosesResultsOnlyWhenToldTo) {
    DrawCli c;
    ASSERT_EQ(c.run({"draw", "3"}).code, 0);
    auto r =
        c.run({"scores", "enter", "1", "--round", "1", "--section", "A", "--table", "1", "0", "0", "0", "0"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string refusal =
        "Drawing round 1 again loses 4 results of round 1. Nothing was drawn: the results are kept.\n"
        "Add --discard-results to draw it and lose them\n";
    for (int i = 0; i < 2; ++i) {  // the second time shows the results are still there
        r = c.run({"--yes", "draw", "3", "--round", "1"});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
    }
    r = c.run({"--yes", "draw", "3", "--round", "1", "--discard-results"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(c.run({"--yes", "draw", "3", "--round", "1"}).code, 0) << "nothing is left to lose";

    r = c.run({"--yes", "draw", "3", "--round", "3"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Round 2 must be drawn before round 3\n"), std::string::npos) << r.err;
}

// A team with results is marked missing only when the question is answered Yes; a team drawn in a
// round it has not played yet leaves the draw holding a missing team unless the round is drawn again.
TEST(DrawCli, MissingTeamsAfterTheDraw) {
    DrawCli c;
    ASSERT_EQ(c.run({"draw", "3"}).code, 0);
    ASSERT_EQ(c.run({"scores", "enter", "1", "--round", "1", "--section", "A", "--table", "1", "0"}).code, 0);
    auto r = c.run({"missing", "3", "add", "2"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Team 2 has results in round 1: marking it missing takes it out of the standings. "
                         "Are you sure? -> No"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(c.run({"missing", "3", "list"}).out, "Missing:\n");

    r = c.run({"--yes", "missing", "3", "add", "8"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(
        r.err.find(
            "Round 1 is drawn with team 8, now missing, in it. Do you wish to draw round 1 again? -> Yes"),
        std::string::npos)
        << r.err;
    EXPECT_NE(
        r.out.find("The draw of round 1 still holds a missing team: Drawing round 1 again loses 1 result of "
                   "round 1. Nothing was drawn: the results are kept.\nAdd --discard-results"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("   8  "), std::string::npos) << r.out;
    ASSERT_EQ(c.run({"missing", "3", "remove", "8"}).code, 0);
    r = c.run({"--yes", "missing", "3", "add", "8", "--discard-results"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Round 1 drawn (Over All Sections), Long Triple"), std::string::npos) << r.out;
}

TEST(DrawCli, ManualAssignmentAndSitters) {
    DrawCli c;
    ASSERT_EQ(c.run({"draw", "3"}).code, 0);
    auto r = c.run({"--yes", "assign", "3", "--round", "1", "1:1-3", "2:2-4"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Assignments set OK"), std::string::npos) << r.out;
    r = c.run({"show-draw", "3", "--round", "1", "--format", "csv"});
    EXPECT_NE(r.out.find("A,1,1,3,1,4,,\nA,2,2,4,1,4,,\n"), std::string::npos) << r.out;
    r = c.run({"--yes", "assign", "3", "--round", "1", "1:x-3"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Entries must be Numeric\n");
    EXPECT_EQ(c.run({"--yes", "assign", "3", "--round", "1", "7:1-3"}).code, 1);

    r = c.run({"sitters", "3", "set", "5", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Sitter  Table\n5           2"), std::string::npos) << r.out;
    r = c.run({"sitters", "3", "set", "6", "2"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Table 2 is taken by another sitter\n");
    EXPECT_EQ(c.run({"sitters", "3", "clear", "5"}).code, 0);
    EXPECT_EQ(c.run({"sitters", "3", "clear", "5"}).code, 1);
}

TEST(DrawCli, DemoRunsAnEventToTheEnd) {
    TempDir dir;
    auto r = kestrova::test::runCli(dir.path(), {"demo", "--teams", "9", "--rounds", "4", "--boards", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Round 4 drawn"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Standings after round 4"), std::string::npos);
    EXPECT_NE(r.out.find("Final standings"), std::string::npos);
    EXPECT_NE(r.out.find("Repeat meetings: 0\n"), std::string::npos) << r.out;
}

// Twelve-board matches make two sessions of three rounds. Scoring one session through the board score
// screen must not hide the other session's boards from the ranking, and a round's standings count
// only that round and those before it: the standings the demonstration prints after each round are
// those the standings command gives for that round afterwards.
TEST(DrawCli, DemoStandingsOfATwoSessionEventAreTheStandingsOfEachSession) {
    TempDir dir;
    auto r = kestrova::test::runCli(dir.path(), {"demo", "--teams", "12", "--rounds", "6", "--boards", "12"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_NE(r.out.find("6 rounds of 12 boards in 2 session(s)"), std::string::npos) << r.out;
    size_t at = r.out.find("\nEvent ");
    ASSERT_NE(at, std::string::npos);
    std::string slot = r.out.substr(at + 7, r.out.find(':', at) - at - 7);
    for (int round = 1; round <= 6; ++round) {
        std::string head = "Standings after round " + std::to_string(round) + "\n";
        size_t from = r.out.find(head);
        ASSERT_NE(from, std::string::npos) << head;
        from += head.size();
        std::string printed = r.out.substr(from, r.out.find("\n\n", from) + 1 - from);
        auto later =
            kestrova::test::runCli(dir.path(), {"standings", slot, "--round", std::to_string(round)});
        ASSERT_EQ(later.code, 0) << later.err;
        EXPECT_EQ(printed, later.out) << "round " << round;
    }
}

// An odd field needs a triple every round, and jams once the teams left for it have all played in
// one; a field too large for one section is split. Without --home the demonstration leaves nothing
// behind in the temporary folder.
TEST(DrawCli, DemoRunsOddAndLargeFieldsAndCleansUpItsFolder) {
    TempDir tmp;
    const char* was = std::getenv("TMPDIR");
    const std::string saved = was ? was : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    std::ostringstream out, err;
    const int code = kestrova::cli::run({"demo", "--teams", "7", "--rounds", "6", "--boards", "2"}, out, err);
    if (was)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_EQ(code, 0) << err.str();
    EXPECT_NE(out.str().find("Round 6 drawn"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Final standings"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "the demonstration folder is left behind";

    TempDir dir;
    auto r = kestrova::test::runCli(dir.path(), {"demo", "--teams", "200", "--rounds", "2", "--boards", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("200 teams in 2 section(s)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Round 2 drawn"), std::string::npos);
}

// Forty teams in two sections over fifteen rounds (two sessions of four-board matches): every round
// is drawn, scored through the board score screen and ranked, and no two teams meet twice.
TEST(DrawCli, DemoOfFortyTeamsOverFifteenRoundsRepeatsNoMeeting) {
    TempDir dir;
    auto r =
        kestrova::test::runCli(dir.path(), {"demo", "--teams", "40", "--sections", "2", "--rounds", "15"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("40 teams in 2 section(s), 15 rounds of 4 boards in 2 session(s)"),
              std::string::npos);
    EXPECT_NE(r.out.find("Round 15 drawn"), std::string::npos);
    EXPECT_NE(r.out.find("Repeat meetings: 0\n"), std::string::npos) << r.out.substr(r.out.size() - 500);
}

TEST(DrawCli, AnOddFieldSetUpByItsTeamsShowsBothRoomsOfItsTripleAndWhoSitsOut) {
    TempDir dir;
    auto run = [&](std::vector<std::string> args) {
        return kestrova::test::runCli(dir.path(), std::move(args));
    };
    auto r = run({"events", "create", "--date", "01/06/2024", "--club", "Club", "--rounds", "3", "--teams",
                  "9", "--boards", "4", "--short", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(run({"missing", "3", "list"}).out, "Missing:\n  10  \n")
        << "the seat of a tenth team stays empty";
    ASSERT_EQ(run({"names", "3", "5", "--team-name", "The Aces", "Ann Lee"}).code, 0);
    ASSERT_EQ(run({"--yes", "draw", "3"}).code, 0);

    // The long triple's three teams play each other once in each room.
    r = run({"show-draw", "3", "--round", "1", "--format", "csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Section,Table,NS,EW,FirstBoard,Boards,NSName,EWName\n"
              "A,1,1,2,1,4,,\nA,2,3,4,1,4,,\nA,3,5,6,1,4,The Aces,\n"
              "A,4,7,9,1,4,,\nB,4,7,8,5,4,,\nA,5,8,7,5,4,,\nB,5,8,9,1,4,,\nA,6,9,8,1,4,,\nB,6,9,7,1,4,,\n");
    r = run({"show-draw", "3", "--round", "1"});
    EXPECT_NE(r.out.find("A/B - Table 3      5  The Aces   6           1-4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("B - Table 6 LONG   9             7           1-4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("A - Table 5 LONG   8             7           5-8\n"), std::string::npos) << r.out;
    // The movement card of that table gives the second set of boards in round 1.
    r = run({"report", "3", "movement-cards", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto card = r.out.find("Section A Table 5");
    ASSERT_NE(card, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    1  8   7     2\n", card), std::string::npos) << r.out.substr(card, 300);

    // Round 2 leaves them out: they play the triple's second part.
    ASSERT_EQ(run({"scores", "enter", "3", "--round", "1", "--section", "A", "--table", "1", "420"}).code, 0);
    ASSERT_EQ(run({"--yes", "draw", "3"}).code, 0);
    r = run({"show-draw", "3", "--round", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(
        r.out.find(
            "\nTeams 7, 8, 9 sit out: they play the second part of Section A's Long Triple of Round 1\n"),
        std::string::npos)
        << r.out;
    r = run({"show-draw", "3", "--round", "2", "--format", "csv"});
    for (const char* seat : {",7,", ",8,", ",9,"}) EXPECT_EQ(r.out.find(seat), std::string::npos) << r.out;
}

// Fifteen teams play a short triple of three boards out of seven: the triple's second table of line A
// and its first of line B store boards 1 to 3 but play boards 4 to 6.
TEST(DrawCli, TheTablesOfAShortTripleShowTheBoardsTheyPlay) {
    TempDir dir;
    auto run = [&](std::vector<std::string> args) {
        return kestrova::test::runCli(dir.path(), std::move(args));
    };
    ASSERT_EQ(run({"events", "create", "--date", "01/06/2024", "--club", "Club", "--rounds", "3", "--teams",
                   "15", "--boards", "7", "--short", "3"})
                  .code,
              0);
    auto r = run({"--yes", "draw", "3", "--short"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = run({"show-draw", "3", "--round", "1", "--format", "csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream in(r.out);
    std::string line;
    std::getline(in, line);
    ASSERT_EQ(line, "Section,Table,NS,EW,FirstBoard,Boards,NSName,EWName");
    std::vector<std::vector<std::string>> rows;
    int firstTriple = 100;
    while (std::getline(in, line)) {
        rows.push_back(kestrova::app::split(line, ','));
        if (rows.back()[5] == "3") firstTriple = std::min(firstTriple, std::stoi(rows.back()[1]));
    }
    ASSERT_EQ(firstTriple, 7) << r.out;
    int later = 0;
    for (const auto& row : rows) {
        const int table = std::stoi(row[1]);
        const bool playsLater =
            (row[0] == "A" && table == firstTriple + 1) || (row[0] == "B" && table == firstTriple);
        later += playsLater;
        EXPECT_EQ(row[4], playsLater ? "4" : "1") << row[0] << " table " << table;
    }
    EXPECT_EQ(later, 2);
    r = run({"show-draw", "3", "--round", "1"});
    EXPECT_NE(r.out.find("A - Table 7 SHORT"), std::string::npos) << r.out;
    for (const char* table : {"A - Table 8 SHORT", "B - Table 7 SHORT"}) {
        const auto at = r.out.find(table);
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(r.out.find('\n', at) - 3, 3), "4-6") << r.out;
    }
    for (const char* table :
         {"A - Table 7 SHORT", "A - Table 9 SHORT", "B - Table 8 SHORT", "B - Table 9 SHORT"})
        EXPECT_EQ(r.out.substr(r.out.find('\n', r.out.find(table)) - 3, 3), "1-3") << table << "\n" << r.out;
}

// Four teams after three rounds have all met: the draw refuses and says how to go on; with
// --fewest-repeats it draws the round and names the repeats. The demonstration does the same.
TEST(DrawCli, AJammedRoundIsDrawnWithTheFewestRepeatsOnlyWhenAsked) {
    TempDir dir;
    auto run = [&](std::vector<std::string> args) {
        return kestrova::test::runCli(dir.path(), std::move(args));
    };
    ASSERT_EQ(run({"events", "create", "--date", "01/06/2024", "--club", "Club", "--rounds", "4", "--section",
                   "A/B:2", "--boards", "2", "--short", "1"})
                  .code,
              0);
    for (int r = 1; r <= 3; ++r)
        ASSERT_EQ(run({"--yes", "draw", "3", "--round", std::to_string(r)}).code, 0) << r;
    auto r = run({"--yes", "draw", "3", "--round", "4"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Sorry - Unable to do an Assignment."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Add --fewest-repeats to draw it with the fewest repeat meetings"),
              std::string::npos);
    r = run({"--yes", "draw", "3", "--round", "4", "--fewest-repeats"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(
        r.out.find(
            "Round 4 drawn (Over All Sections) with 2 repeat meetings: 1 v 2 (round 1), 3 v 4 (round 1)"),
        std::string::npos)
        << r.out;

    TempDir demo;
    r = kestrova::test::runCli(demo.path(), {"demo", "--teams", "4", "--rounds", "5", "--boards", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Repeat meetings: 4 (rounds drawn with the fewest repeats, as no draw without one "
                         "existed: 4 5)"),
              std::string::npos)
        << r.out.substr(r.out.size() - 300);
}
