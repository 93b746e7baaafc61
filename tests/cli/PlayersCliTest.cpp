// players: the player database from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/CliRun.h"
#include "support/TestSupport.h"

using namespace kestrova;
using kestrova::test::CliResult;
using kestrova::test::fileBytes;
namespace fs = std::filesystem;

namespace {
// Runs one command with the given temporary folder as its home.
CliResult runIn(const test::TempDir& home, std::vector<std::string> args) {
    return test::runCli(home.path(), args);
}

}  // namespace

TEST(PlayersCli, AddSearchShowSetAndDelete) {
    test::TempDir home;
    // The first add without a PID gets PID 1.
    auto added = runIn(home, {"players", "add", "FirstName=Ann", "Surname=Able", "NBONumber=0042", "Tag=AA"});
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_EQ(added.out, "Player 1 Ann Able added\n");
    // An explicit PID as the first argument places this player at 5.
    ASSERT_EQ(runIn(home, {"players", "add", "5", "FirstName=Bob", "Surname=Baker", "Rank=Master"}).code, 0);
    // 42 clashes with 0042, so the numbers compare by value, and the message names the player who
    // holds it.
    auto shared = runIn(home, {"players", "add", "FirstName=Cat", "Surname=Cole", "NBONumber=42"});
    EXPECT_EQ(shared.code, 1);
    EXPECT_EQ(shared.err, "Player 1 Ann Able already has EBU No 42\n");
    // Strat takes only A to D.
    EXPECT_EQ(runIn(home, {"players", "add", "FirstName=Cat", "Surname=Cole", "Strat=E"}).err,
              "Strat: A, B, C or D\n");
    // A surname without a first name is refused.
    EXPECT_EQ(runIn(home, {"players", "add", "Surname=Cole"}).err, "Please supply Surname and Firstname\n");

    // The search matches part of a surname regardless of case, and only the matching player is
    // listed.
    auto list = runIn(home, {"players", "list", "--search", "bak"});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out, "PID  Forename  Surname  Tag  EBU No  CM\n  5  Bob       Baker                 N\n");
    // A search also finds a player by number.
    EXPECT_NE(runIn(home, {"players", "list", "--search", "42"}).out.find("Ann"), std::string::npos);

    // Numeric, yes/no and county-code fields change in one set, and show prints the county by its
    // full name.
    ASSERT_EQ(runIn(home, {"players", "set", "5", "Handicap=-4", "ClubMember=Y", "County=YOR"}).code, 0);
    auto show = runIn(home, {"players", "show", "5"});
    EXPECT_NE(show.out.find("Rank          Master\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("Handicap      -4\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("County        Yorkshire\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("ClubMember    Y\n"), std::string::npos) << show.out;

    EXPECT_EQ(runIn(home, {"players", "delete", "5"}).code, 1);  // the question preselects No
    ASSERT_EQ(runIn(home, {"--yes", "players", "delete", "5"}).code, 0);
    // A deleted player is reported as missing from the database.
    EXPECT_EQ(runIn(home, {"players", "show", "5"}).err, "Player 5 is not in the Player Database\n");
}

TEST(PlayersCli, ExportImportAndARefusedImportThatChangesNothing) {
    test::TempDir home;
    // Non-ASCII names check that export and import keep the bytes of each name.
    ASSERT_EQ(runIn(home, {"players", "add", "FirstName=Renée", "Surname=Weiß", "NBONumber=7"}).code, 0);
    ASSERT_EQ(runIn(home, {"players", "add", "FirstName=Søren", "Surname=Ødegård"}).code, 0);
    const fs::path csv = home / "out.csv", xml = home / "out.xml";
    auto exported = runIn(home, {"players", "export", csv.string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.out, "Completed Export to " + csv.string() + "\n");
    // The XML export with --club 99 is the input of the last import below.
    ASSERT_EQ(runIn(home, {"players", "export", xml.string(), "--club", "99"}).code, 0);

    const fs::path members = home / "WexMembers.dat";
    // The database file's bytes are kept to prove that the refused import wrote nothing at all.
    const std::string before = fileBytes(members);
    // The second data row has an empty PID while the heading promises one for every row.
    std::ofstream(home / "bad.csv") << "PID,Firstname,Surname\n1,Ann,Able\n,Bob,Baker\n";
    auto refused = runIn(home, {"players", "import", (home / "bad.csv").string(), "--replace"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(
        refused.err,
        "Invalid PID on Line 2 Bob Baker\nEither omit PID Header or specify the PID for every player\n");
    EXPECT_EQ(fileBytes(members), before);

    // Re-importing the CSV without --replace skips the row whose number 7 is already held and adds
    // the numberless row, which takes PID 3.
    auto again = runIn(home, {"players", "import", csv.string()});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find("Not Added. NBO No 7 duplicated"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("1 entry(s) added to Player Database"), std::string::npos) << again.out;
    EXPECT_NE(runIn(home, {"players", "list"}).out.find("  3  Søren     Ødegård"), std::string::npos);

    // --yes answers the question the XML import asks.
    auto fromXml = runIn(home, {"--yes", "players", "import", xml.string()});
    ASSERT_EQ(fromXml.code, 0) << fromXml.err;
    EXPECT_EQ(fromXml.out, "2 members imported\n");
    // The accented first name survives the export and both imports.
    EXPECT_NE(runIn(home, {"players", "show", "1"}).out.find("FirstName     Renée\n"), std::string::npos);
}

TEST(PlayersCli, MatchListsTheCandidatesAndSavesThePick) {
    test::TempDir home;
    ASSERT_EQ(runIn(home, {"players", "add", "FirstName=John", "Surname=Smith"}).code, 0);
    ASSERT_EQ(runIn(home, {"players", "add", "FirstName=Ann", "Surname=Jones", "NBONumber=300"}).code, 0);
    const fs::path list = home / "list.csv";
    // Rows of number, forename, surname, county code, town and a last number, with no heading row.
    std::ofstream(list) << "300,Jon,Smith,KEN,Canterbury,13000\n200,John,Smith,YOR,York,9500\n";
    // No grading service answers here: the grade is reported as failed and the rest is saved.
    ASSERT_EQ(
        runIn(home, {"settings", "set", "Vortell", "Members", "GradeServiceAddress", "http://127.0.0.1:9"})
            .code,
        0);
    // Without --pick the candidates are only listed, ordered by the Match column: the exact name
    // scores 1, the other spelling 4.
    auto listed = runIn(home, {"players", "match", "1", "--list", list.string()});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "John Smith   from the list of EBU Members below:\n"
              "#  Forename  Surname  EBU No.  County     Town        Rank             Match\n"
              "1  John      Smith    200      Yorkshire  York        Premier Master       1\n"
              "2  Jon       Smith    300      Kent       Canterbury  Advanced Master      4\n");
    // Picking row 1 saves its number and rank; the failed grade read goes only to stderr, and the
    // exit stays 0.
    auto saved = runIn(home, {"players", "match", "1", "--list", list.string(), "--pick", "1"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(saved.out, "Player 1 saved\n");
    EXPECT_NE(saved.err.find("Read Grade failed - http://127.0.0.1:9/members/api-3.1/ngs/00000200: "),
              std::string::npos)
        << saved.err;
    auto show = runIn(home, {"players", "show", "1"});
    EXPECT_NE(show.out.find("NBONumber     200\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("Rank          Premier Master\n"), std::string::npos) << show.out;
    // Number 300 is Ann's: without --choice nothing changes and the choices are shown.
    auto taken = runIn(home, {"players", "match", "1", "--list", list.string(), "--pick", "2"});
    // Number 300 already belongs to the second player, so the pick is refused with exit 1 and the
    // numbered choices are printed.
    EXPECT_EQ(taken.code, 1);
    EXPECT_NE(taken.err.find("--choice 4: Create a new Record for John Smith (without an EBU number)"),
              std::string::npos)
        << taken.err;

    // --all runs the match for every player in the database against the list.
    auto all = runIn(home, {"players", "match", "--all", "--list", list.string()});
    ASSERT_EQ(all.code, 0) << all.err;
    EXPECT_EQ(all.out.substr(all.out.find("Ann")),
              "Ann Jones                  EBU No 300 not in downloaded EBU Database\nUpdate Complete\n");
}
