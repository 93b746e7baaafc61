// names, scores and standings from the command line, and a whole small event scored by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/CliRun.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using kestrova::test::CliResult;
namespace fs = std::filesystem;

namespace {

/// Four teams, two rounds of two boards on the EBU scale, both rounds assigned and saved.
struct ScoredEvent : test::SavedFourTeamEvent {
    CliResult run(std::vector<std::string> args) { return test::runCli(home, std::move(args)); }
    CliResult enter(int round, const std::string& section, int table, std::vector<std::string> entries,
                    std::vector<std::string> flags = {}) {
        std::vector<std::string> args{
            "scores", "enter",   std::to_string(event), "--round", std::to_string(round), "--section",
            section,  "--table", std::to_string(table)};
        args.insert(args.end(), flags.begin(), flags.end());
        args.push_back("--");
        args.insert(args.end(), entries.begin(), entries.end());
        return run(args);
    }
};

}  // namespace

TEST(ResultsCli, AWholeEventScoredByTheEntryFormsGivesTheStandingsWorkedByHand) {
    ScoredEvent se;
    // Round 1, table 1: team 1 North-South in line A, team 2 in line B.
    ASSERT_EQ(se.enter(1, "A", 1, {"4S=N", "100-"}).code, 0);
    ASSERT_EQ(se.enter(1, "B", 1, {"420", "50"}).code, 0);  // 0 and -4 IMPs for team 1: 7-13
    // Round 1, table 2: an average-plus to team 4 at line B, and a lead given with the contract.
    ASSERT_EQ(se.enter(1, "A", 2, {"3NT=S", "1N+1W6H"}).code, 0);
    ASSERT_EQ(se.enter(1, "B", 2, {"60/40", "-90"}).code, 0);  // -3 and -1 IMPs for team 3: 7-13
    // Round 2, table 1: numbers without their last zero; table 2 repeats with Enter on an empty box.
    ASSERT_EQ(se.enter(2, "A", 1, {"42", "6H=N"}, {"--omit-last-zero"}).code, 0);
    ASSERT_EQ(se.enter(2, "B", 1, {"45", "-1430"}, {"--omit-last-zero"}).code, 1) << "-14300 is not a score";
    ASSERT_EQ(se.enter(2, "B", 1, {"450", "-1430"}).code, 0);  // -1 and +21 IMPs for team 1: 19-1
    ASSERT_EQ(se.enter(2, "A", 2, {"110", ""}).code, 0);
    ASSERT_EQ(se.enter(2, "B", 2, {"140", "140"}).code, 0);  // -2 IMPs for team 2: 8-12

    auto r = se.run(
        {"scores", "show", std::to_string(se.event), "--round", "2", "--section", "A", "--table", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The match's IMPs under their name, and each board's.
    EXPECT_NE(r.out.find("    TEAM  IMPs  VPs  ADJ\n"
                         "NS     2    -2    8\n"
                         "EW     4     2   12\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("NS-  NSIMPs  EWIMPs  Score\n"), std::string::npos) << r.out;

    // Team 4 won IMPs and lost none: its quotient is the best there is, not 0.
    r = se.run({"standings", std::to_string(se.event), "--format", "csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Place,Team,VPs,CarryForward,Boards,Wins,Draws,TieBreak,ImpQuotient,Name\n"
              "1,1,26,0,4,1,0,29.00,4.20,\n"
              "2,4,25,0,4,2,0,29.00,no loss,\n"
              "3,2,21,0,4,1,0,51.00,2.00,\n"
              "4,3,8,0,4,0,0,51.00,0.04,\n");

    // After round 1 teams 2 and 4 share first place on 13, as do 1 and 3 on 7; never having met,
    // they stand by tie-break points (each other's opponents' totals) and then number. The IMP
    // quotients are round 1's alone: the winners lost nothing, the losers won nothing.
    r = se.run({"standings", std::to_string(se.event), "--round", "1", "--format", "csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Place,Team,VPs,CarryForward,Boards,Wins,Draws,TieBreak,ImpQuotient,Name\n"
              "'=1,2,13,0,2,1,0,7.00,no loss,\n"
              "'=1,4,13,0,2,1,0,7.00,no loss,\n"
              "'=3,1,7,0,2,0,0,13.00,0.00,\n"
              "'=3,3,7,0,2,0,0,13.00,0.00,\n");

    r = se.run({"standings", std::to_string(se.event)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Place  Team"), std::string::npos) << r.out;

    // Properties set from the command line: team 3's adjustment of 2.345 is kept as 2.35 and counts
    // in its VPs and in its opponents' tie-breaks; team 2 carries 5 VPs forward, and with 26 shares
    // first place with team 1, ahead of it for winning their match; team 4's negative carry-forward is
    // kept but never counted.
    const std::string slot = std::to_string(se.event);
    ASSERT_EQ(se.run({"properties", slot, "3", "--adjust", "2.345"}).code, 0);
    ASSERT_EQ(se.run({"properties", slot, "2", "--carry", "5"}).code, 0);
    ASSERT_EQ(se.run({"properties", slot, "4", "--carry", "-3", "--category", "l"}).code, 0);
    r = se.run({"properties", slot, "4", "--adjust", "1,5"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "1,5 is a Non-Numeric Adjust\n");
    r = se.run({"properties", slot, "4", "--adjust", "0x10"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "0x10 is a Non-Numeric Adjust\n");
    r = se.run({"properties", slot, "4", "--carry", "0x1p3"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "0x1p3 is a Non-Numeric Carry Forward\n");
    r = se.run({"standings", slot, "--format", "csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Place,Team,VPs,CarryForward,Boards,Wins,Draws,TieBreak,ImpQuotient,Name\n"
              "'=1,2,21,5,4,1,0,51.00,2.00,\n"
              "'=1,1,26,0,4,1,0,31.35,4.20,\n"
              "3,4,25,0,4,2,0,31.35,no loss,\n"
              "4,3,10.35,0,4,0,0,51.00,0.04,\n");
    r = se.run({"standings", slot, "--exclude-adjusts", "--format", "csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("4,3,8,0,4,0,0,51.00,0.04,"), std::string::npos) << r.out;
    r = se.run({"properties", slot});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("-3.00"), std::string::npos) << "the negative carry-forward is stored\n" << r.out;

    // The prizes of the leading place and of category L go to the ranking.
    ASSERT_EQ(se.run({"prizes", slot, "--set", "L=1", "P=1"}).code, 0);
    r = se.run({"prizes", slot, "--allot"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("=1     2  P"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("=1     1  P"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 3     4  L"), std::string::npos) << r.out;
    r = se.run({"report", slot, "ranks", "--prizes", "--format", "csv", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Rank,Team,Caty,Names,VPs,C/F,Total,Adj,Prize,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("'=1,2,,,21,5,26,,P,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3,4,l,,25,,25,,L,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("4,3,,,10.35,,10.35,2.35,,"), std::string::npos) << r.out;
}

TEST(ResultsCli, ARefusedEntryLeavesTheCellsAsTheyWere) {
    ScoredEvent se;
    auto r = se.enter(1, "A", 1, {"420", "42"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "42 is an Illegal Score\n");
    r = se.run(
        {"scores", "show", std::to_string(se.event), "--round", "1", "--section", "A", "--table", "1"});
    EXPECT_EQ(r.out.find("420"), std::string::npos) << "the accepted entry before it was not kept either\n"
                                                    << r.out;

    EXPECT_EQ(se.enter(1, "C", 1, {"420"}).code, 1);
    EXPECT_EQ(se.enter(1, "A", 9, {"420"}).code, 1);
    EXPECT_EQ(se.enter(3, "A", 1, {"420"}).code, 1);
    EXPECT_EQ(se.run({"standings", "200"}).code, 1);
}

// A script may enter a table's results again: the same results store without a question. A different
// result over a stored one asks, and without --yes (no answer, or --no) nothing of the list is stored.
TEST(ResultsCli, ReplacingAStoredResultNeedsYes) {
    ScoredEvent se;
    const std::string slot = std::to_string(se.event);
    auto table = [&] {
        return se.run({"scores", "show", slot, "--round", "1", "--section", "A", "--table", "1"}).out;
    };
    ASSERT_EQ(se.enter(1, "A", 1, {"4S=N", "100-"}).code, 0);
    auto r = se.enter(1, "A", 1, {"4S=N", "-100"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string held = table();

    const std::string question =
        "Board 2 at table 1 of section A, round 1, holds NS -100. Replace it with NS -200?";
    const std::string refusal =
        "Board 2 holds NS -100. Nothing was stored: the results are kept.\nAdd --yes to replace it\n";
    auto args = [&](std::vector<std::string> answer) {
        std::vector<std::string> a{"scores", "enter",   slot, "--round", "1",    "--section",
                                   "A",      "--table", "1",  "--",      "4S=N", "-200"};
        a.insert(a.begin(), answer.begin(), answer.end());
        return a;
    };
    r = se.run(args({}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, question + " -> No (default)\n" + refusal);
    EXPECT_EQ(table(), held);
    r = se.run(args({"--no"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, question + " -> No\n" + refusal);
    EXPECT_EQ(table(), held);

    r = se.run(args({"--yes"}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, question + " -> Yes\n") << "board 1 holds what was typed: no question";
    EXPECT_NE(table().find("  200 "), std::string::npos) << table();
}

// The entries are the results of the one table named, from its first board: a key of the score
// screen that would choose another table, or one entry too many, refuses the whole command.
TEST(ResultsCli, EntriesStayOnTheNamedTable) {
    ScoredEvent se;
    const std::string slot = std::to_string(se.event);
    auto table = [&](int t) {
        return se
            .run({"scores", "show", slot, "--round", "1", "--section", "A", "--table", std::to_string(t)})
            .out;
    };
    const std::string table1 = table(1), table2 = table(2);
    struct Case {
        int table;
        std::vector<std::string> entries;
        std::string refusal;
    };
    const Case cases[] = {
        {2, {"P", "7NT=S"}, "Invalid contract details (entry 1: P)"},
        {2, {"PASS", "1NT=N"}, "Invalid contract details (entry 1: PASS)"},
        {1, {"R"}, "Invalid contract details (entry 1: R)"},
        {1, {"420", "NP"}, "Invalid contract details (entry 2: NP)"},
        {1, {"AA"}, "Invalid contract details (entry 1: AA)"},
        {1, {"420", "-100", "50"}, "Too many entries: table 1 has 2 boards, entry 3 is 50"},
        {3, {"420"}, "Table 3 of section A has no match in round 1"},
    };
    for (const auto& c : cases) {
        auto r = se.enter(1, "A", c.table, c.entries);
        EXPECT_EQ(r.code, 1) << c.refusal;
        EXPECT_EQ(r.err, c.refusal + "\n");
        EXPECT_EQ(table(1), table1) << c.refusal;
        EXPECT_EQ(table(2), table2) << c.refusal;
    }
    auto r = se.enter(1, "Z", 1, {"420"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "The event has no section Z\n");

    // A round not drawn yet takes no results.
    test::TempDir fresh;
    ASSERT_EQ(test::runCli(fresh.path(), {"events", "create", "--date", "01/06/2024", "--club", "Club",
                                          "--rounds", "2", "--section", "A/B:2", "--boards", "2"})
                  .code,
              0);
    r = test::runCli(fresh.path(),
                     {"scores", "enter", "1", "--round", "1", "--section", "A", "--table", "1", "420"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Round 1 is not drawn in section A\n");
}

TEST(ResultsCli, NamesOfATeam) {
    ScoredEvent se;
    auto r = se.run({"names", std::to_string(se.event), "3", "--team-name", "The Aces", "JOHN MCDONALD",
                     "mary o'brien-smith", "Jan van der Berg", "Ann Lee", "Bob Ray"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = se.run({"names", std::to_string(se.event), "--list"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(" 3  The Aces  John McDonald  Mary O'Brien-Smith  Jan Van Der Berg  Ann Lee"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Bob Ray"), std::string::npos) << "a fifth player opens the second row\n" << r.out;
    r = se.run({"--no", "names", std::to_string(se.event), "4", "Ann Lee"});
    EXPECT_EQ(r.code, 1) << "a duplicated name stops unless confirmed";
    EXPECT_NE(r.err.find("Warning: The name ANN LEE (Team 4) has been duplicated ?"), std::string::npos)
        << r.err;
    EXPECT_EQ(se.run({"names", std::to_string(se.event), "9", "X"}).code, 1);
}

TEST(ResultsCli, ARefusedNamesCommandWritesNothingAndADamagedRecordIsNeverWritten) {
    ScoredEvent se;
    const std::string slot = std::to_string(se.event);
    const int component = se.ev().Components[2];
    auto snapshot = [&] {
        std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
        for (const char* name : {"WexEvents.dat", "WexBoards.dat", "WexContracts.dat", "WexNames.dat"})
            files[name] = {test::fileBytes(se.home / name), fs::last_write_time(se.home / name)};
        return files;
    };
    // A team the event does not have: refused, and not a byte written, not even the save of the
    // names screen's opening.
    auto before = snapshot();
    auto r = se.run({"names", slot, "9", "--team-name", "W"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Event " + slot + " has no team 9\n");
    EXPECT_EQ(snapshot(), before);

    // Garbage over a component's record: the list reports it, and nothing ever writes it.
    {
        std::fstream f(se.home / "WexEvents.dat", std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(static_cast<std::streamoff>(component - 1) * events::kEventRecordLength);
        f << std::string(events::kEventRecordLength, 'x');
    }
    const std::string problem = "Event file " + (se.home / "WexEvents.dat").string() +
                                " is not an event file of this program: record " + std::to_string(component) +
                                " holds slot number 120";
    EXPECT_NE(se.run({"events", "list"}).err.find(problem), std::string::npos);
    before = snapshot();
    r = se.run({"names", std::to_string(component), "1", "--team-name", "W"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind(problem, 0), 0u) << r.err;
    EXPECT_EQ(snapshot(), before);
    // Nor through the event it belongs to.
    EXPECT_EQ(se.run({"names", slot, "1", "--team-name", "W"}).code, 1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_NE(se.run({"events", "list"}).err.find(problem), std::string::npos);
}

TEST(ResultsCli, NamesPrintWhatTheEventFilesKeep) {
    ScoredEvent se;
    const std::string slot = std::to_string(se.event);
    // Longer than their fields: stored cut, said so, and printed as stored.
    auto r = se.run({"names", slot, "2", "--team-name", "The Extraordinarily Long Team",
                     "Zoë Aaaaaaaaaa Bbbbbbbbbbbbbbbbb"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err,
              "Team name cut to 25 characters: \"The Extraordinarily Long\"\n"
              "Player 1 cut to 28 characters: \"Zoë Aaaaaaaaaa Bbbbbbbbbbbbb\"\n");
    EXPECT_EQ(r.out, "2  The Extraordinarily Long  Zoë Aaaaaaaaaa Bbbbbbbbbbbbb\n");
    auto list = se.run({"names", slot, "--list"});
    EXPECT_NE(list.out.find(" 2  The Extraordinarily Long  Zoë Aaaaaaaaaa Bbbbbbbbbbbbb"), std::string::npos)
        << list.out;
    // An empty --team-name clears the name.
    r = se.run({"names", slot, "2", "--team-name", ""});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "2    Zoë Aaaaaaaaaa Bbbbbbbbbbbbb\n");
    EXPECT_EQ(se.run({"names", slot, "--list"}).out.find("Extraordinarily"), std::string::npos);
}

TEST(ResultsCli, MissingScoresListTheBoardsStillWithoutAScoreTableByTable) {
    ScoredEvent se;
    ASSERT_EQ(se.enter(1, "A", 1, {"420", "100-"}).code, 0);
    ASSERT_EQ(se.enter(1, "B", 1, {"420"}).code, 0);
    ASSERT_EQ(se.enter(2, "A", 2, {"110", "110"}).code, 0);
    std::string slot = std::to_string(se.event);

    auto r = se.run({"scores", "missing", slot, "--round", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Table 1 of line B lacks its second board; table 2 lacks both boards in both lines.
    EXPECT_EQ(r.out,
              "Missing Scores: Round 1\n"
              "Section  Table  Rd  NS  EW  Bd  Triple\n"
              "A            2   1   3   4   1\n"
              "A            2   1   3   4   2\n"
              "B            1   1   2   1   2\n"
              "B            2   1   4   3   1\n"
              "B            2   1   4   3   2\n"
              "5 entries\n");

    r = se.run({"scores", "missing", slot});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Missing Scores: Round All\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("11 entries\n"), std::string::npos) << r.out;
    EXPECT_EQ(se.run({"scores", "missing", slot, "--round", "9"}).code, 1);
}
