/*
 * Runs the command-line program through runCli for its scoring commands (calc, imps, legal, vps
 * and vpscale) and compares exit code, standard output and standard error with fixed tables of
 * cases. Each test makes one temporary home folder and passes it to every run through runScoring.
 * In the cases shown, a refused input exits 1 with one message line on standard error and nothing
 * on standard output. An unknown vpscale format exits 2 instead.
 */
#include <gtest/gtest.h>

#include "support/CliRun.h"

using namespace kestrova;
using kestrova::test::CliResult;

namespace {
// The TempDir stays owned by the caller, so one folder lasts through a whole table of runs.
CliResult runScoring(const test::TempDir& home, std::vector<std::string> args) {
    return test::runCli(home.path(), args);
}
}  // namespace

TEST(ScoringCli, CalcImpsAndLegal) {
    test::TempDir home;
    // out and err are the entire expected streams and are compared exactly, so each trailing
    // newline counts.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out, err;
    } cases[] = {
        {{"calc", "2", "4S=N"}, 0, "score=620 contract=4S declarer=N result== lead=\n", ""},
        {{"calc", "4", "3NX-2E"}, 0, "score=500 contract=3NTx declarer=E result=-2 lead=\n", ""},
        {{"calc", "1", "1n+1w6h"}, 0, "score=-120 contract=1NT declarer=W result=+1 lead=6H\n", ""},
        {{"calc", "1", "4S10NHK"}, 0, "score=420 contract=4S declarer=N result== lead=HK\n", ""},
        {{"calc", "1", "4H4SS3", "--us"}, 0, "score=420 contract=4H declarer=S result== lead=S3\n", ""},
        // Without US style the count is of all tricks: four tricks is six down.
        {{"calc", "1", "4H4SS3"}, 0, "score=-300 contract=4H declarer=S result=-6 lead=S3\n", ""},
        {{"calc", "1", "4SNZZ"}, 1, "", "ZZ is an invalid lead\n"},
        {{"calc", "1", "7S+1N"}, 1, "", "Invalid contract details\n"},
        // Scores that are not contracts read as the screen reads them.
        {{"calc", "1", "60/40"}, 0, "score=16040\n", ""},
        {{"calc", "1", "100-"}, 0, "score=-100\n", ""},
        {{"calc", "1", "D"}, 1, "", "D is not a score\n"},
        {{"calc", "x", "4S=N"}, 1, "", "BOARD must be a whole number\n"},
        {{"imps", "20"}, 0, "1\n", ""},
        {{"imps", "-4000"}, 0, "-24\n", ""},
        {{"legal", "620", "1"}, 0, "no\n", ""},
        {{"legal", "620", "1", "--any-vul"}, 0, "yes\n", ""},
        {{"legal", "-620", "3"}, 0, "yes\n", ""},
    };
    // A worked case: on board 1, "1n+1w6h" is 1NT made with an overtrick by West, worth 120 to
    // East-West. It is printed as -120 because the score is reported from North-South's side.
    for (const Case& c : cases) {
        CliResult r = runScoring(home, c.args);
        // Every case has at least two arguments, so args[1] is always valid for labelling a
        // failure.
        EXPECT_EQ(r.code, c.code) << c.args[0] << " " << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1];
        EXPECT_EQ(r.err, c.err) << c.args[1];
    }
}

// "--" comes before "-51" so that the negative margin is not parsed as an option. At 24 boards on
// the EBU scale, -2 falls in the 2-4 band, which gives 11-9, reversed to "9 11" for the losing
// side.
TEST(ScoringCli, VictoryPoints) {
    test::TempDir home;
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
    } cases[] = {
        {{"vps", "--scale", "ebu", "--boards", "24", "51"}, 0, "20 0\n"},
        {{"vps", "--scale", "ebu", "--boards", "24", "--", "-51"}, 0, "0 20\n"},
        {{"vps", "--scale", "ebu", "--boards", "24", "-2"}, 0, "9 11\n"},
        {{"vps", "--scale", "wbf", "--boards", "32", "70"}, 0, "25 4\n"},
        {{"vps", "--scale", "acbl30", "--boards", "8", "1"}, 0, "18 12\n"},
        {{"vps", "--scale", "wbf-c", "--boards", "16", "10"}, 0, "12.80 7.20\n"},
        {{"vps", "--scale", "wbf-d", "--boards", "8", "0.5"}, 0, "11.00 9.00\n"},
        {{"vps", "--scale", "ebu", "--boards", "8", "--short", "16"}, 0, "10 0\n"},
        {{"vps", "--scale", "ebu", "--boards", "24", "29999"}, 0, "0 0\n"},
        {{"vps", "--scale", "ebu", "--boards", "14", "--bam", "14"}, 0, "14 -14\n"},
        {{"vps", "--scale", "irl", "--boards", "8", "--short", "5"}, 1, ""},
        {{"vps", "--scale", "ebu", "--boards", "0", "5"}, 1, ""},
        {{"vps", "--scale", "nope", "--boards", "8", "5"}, 1, ""},
        {{"vps", "--scale", "ebu", "--boards", "8", "five"}, 1, ""},
    };
    for (const Case& c : cases) {
        CliResult r = runScoring(home, c.args);
        // Every case puts the scale name at index 2, and the margin is always the last argument.
        EXPECT_EQ(r.code, c.code) << c.args[2] << " " << c.args.back() << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[2] << " " << c.args.back();
    }
    // Case has no err field, so these two refusal messages are checked by separate runs.
    EXPECT_EQ(runScoring(home, {"vps", "--scale", "irl", "--boards", "8", "--short", "5"}).err,
              "The IRL scale has no short-match form\n");
    EXPECT_EQ(runScoring(home, {"vps", "--scale", "ebu", "--boards", "0", "5"}).err,
              "BOARDS must be from 1 to 255\n");
}

TEST(ScoringCli, ScaleGridAsTextAndCsv) {
    test::TempDir home;
    // The long-match grid comes first, then the short-match grid under its own heading. Its top
    // band ends in "+" rather than a number.
    CliResult text = runScoring(home, {"vpscale", "--scale", "ebu", "--boards", "24", "--short-boards", "8"});
    ASSERT_EQ(text.code, 0) << text.err;
    const std::string expectedText =
        "Victory Point Scale\nVPScale : EBU\nScoring:\nMatches of 24 Boards\n"
        "Victory Points  Imp Difference\n"
        "10 - 10         0 - 1\n11 - 9          2 - 4\n12 - 8          5 - 8\n13 - 7          9 - 12\n"
        "14 - 6          13 - 16\n15 - 5          17 - 21\n16 - 4          22 - 26\n17 - 3          27 - 32\n"
        "18 - 2          33 - 39\n19 - 1          40 - 50\n20 - 0          51 +\n"
        "Triple Matches of 8 Boards\nVictory Points  Imp Difference\n"
        "5 - 5           0 - 1\n6 - 4           2 - 4\n7 - 3           5 - 7\n8 - 2           8 - 11\n"
        "9 - 1           12 - 15\n10 - 0          16 - +\n";
    EXPECT_EQ(text.out, expectedText);

    CliResult csv = runScoring(home, {"vpscale", "--scale", "wbf-c", "--boards", "4", "--format", "csv"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    // rfind with position 0 can only match at the start, so comparing the result with 0 checks
    // that the CSV output begins with this header.
    EXPECT_EQ(csv.out.rfind("Victory Point Scale\nVPScale : WBF-C\nScoring: \nMatches of 4 Boards\n"
                            "Victory Points,Imp Difference\n   10.00,0\n",
                            0),
              0u);
    // The last WBF-C band for 4 boards is open-ended, so it is written as "30+".
    EXPECT_NE(csv.out.find("   20.00,30+\n"), std::string::npos);

    struct Refusal {
        std::vector<std::string> args;
        std::string err;
    } refusals[] = {
        {{"vpscale", "--scale", "ebu", "--boards", "0"}, "Pls specify Number of Boards per Match\n"},
        {{"vpscale", "--scale", "ebu", "--boards", "8", "--bam"},
         "VP Scales not applicable to Point A Board?\n"},
        {{"vpscale", "--scale", "9", "--boards", "8"}, "No VP Scale Set\n"},
    };
    // Each refusal must leave standard output empty, not just set the exit code.
    for (const Refusal& r : refusals) {
        CliResult res = runScoring(home, r.args);
        EXPECT_EQ(res.code, 1);
        EXPECT_EQ(res.err, r.err);
        EXPECT_EQ(res.out, "");
    }
    // An unrecognised format exits with 2, which keeps it distinct from the exit code 1 that the
    // refusals above use.
    EXPECT_EQ(runScoring(home, {"vpscale", "--scale", "ebu", "--boards", "8", "--format", "xml"}).code, 2);
}
