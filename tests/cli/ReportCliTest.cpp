// report from the command line: files in every format, standard output, and the refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "app/TextUtil.h"
#include "support/CliRun.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using kestrova::test::CliResult;
using kestrova::test::runCli;

namespace {
/// A demonstration event (nine teams over three rounds unless told); gives its slot.
int demo(const std::filesystem::path& home,
         std::vector<std::string> args = {"--teams", "9", "--rounds", "3", "--boards", "2"}) {
    // Prepending the subcommand turns either the default flags or the caller's own list into the
    // flags of "demo"; `args` is taken by value, so the caller's vector is left unchanged.
    args.insert(args.begin(), "demo");
    const auto r = runCli(home, args);
    EXPECT_EQ(r.code, 0) << r.err;
    std::smatch m;
    // The slot number is read from the first "Event N:" that demo prints on standard output, and
    // the number alone is returned.
    EXPECT_TRUE(std::regex_search(r.out, m, std::regex("Event (\\d+):")));
    return std::stoi(m[1]);
}
}  // namespace

TEST(ReportCli, TheRankingAgreesWithTheStandingsAndGoesWhereAsked) {
    kestrova::test::TempDir dir;
    const auto home = dir / "data";
    // The slot is kept as a string because every later command takes it as a plain argument.
    const std::string slot = std::to_string(demo(home));

    // CSV on standard output: the same places, teams and VPs as the standings command.
    const auto standings = runCli(home, {"standings", slot, "--format", "csv"});
    const auto report = runCli(home, {"report", slot, "ranks", "--format", "csv", "--out", "-"});
    ASSERT_EQ(report.code, 0) << report.err;
    std::vector<std::string> fromStandings, fromReport;
    for (const auto& line : app::split(standings.out, '\n')) {
        const auto f = app::split(line, ',');
        // From the standings CSV, each row with more than two fields, except the "Place" heading,
        // keeps place, team and VPs (fields 0, 1 and 2).
        if (f.size() > 2 && f[0] != "Place") fromStandings.push_back(f[0] + "," + f[1] + "," + f[2]);
    }
    for (const auto& line : app::split(report.out, '\n')) {
        const auto f = app::split(line, ',');
        // A ranking row begins with a digit, or with "'=" when the place is shared (as "'=1"). Its
        // VPs sit in field 3, behind the names column, so fields 0, 1 and 3 build the same triple
        // as the standings.
        if (f.size() > 4 && (std::isdigit(static_cast<unsigned char>(f[0][0])) || f[0].rfind("'=", 0) == 0))
            fromReport.push_back(f[0] + "," + f[1] + "," + f[3]);
    }
    // Vectors compare in order, so shared places and their order must match the standings row for
    // row.
    EXPECT_EQ(fromReport, fromStandings);
    // Nine rows are expected, one for each team that demo's default "--teams 9" creates.
    ASSERT_EQ(fromReport.size(), 9u);

    // A file: its path is printed; the standard name in the reports folder, or the one given.
    auto r = runCli(home, {"report", slot, "match-scores", "--format", "htm"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Without --out, the file is named after the report and the slot, takes the format as its
    // extension and goes in home/Reports. Standard output holds only its path and a newline.
    EXPECT_EQ(r.out, (home / "Reports" / ("MatchScores" + slot + ".htm")).string() + "\n");
    EXPECT_TRUE(std::filesystem::exists(home / "Reports" / ("MatchScores" + slot + ".htm")));
    r = runCli(home, {"report", slot, "ranks", "--format", "xlsx", "--out", (dir / "ranks.xlsx").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // Over 1000 bytes shows only that a real workbook was written; its cells are not read.
    EXPECT_GT(std::filesystem::file_size(dir / "ranks.xlsx"), 1000u);
    // No --format is given here. Asking for section B still heads the page with the pair "A/B",
    // and --round 2 names the round in the title.
    r = runCli(home, {"report", slot, "ranks", "--section", "B", "--round", "2", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Session 1 Section A/B\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("RANKINGS after Round 2\n"), std::string::npos) << r.out;

    // The ranking as a self-scrolling page for the playing room, and as a still one.
    r = runCli(home, {"report", slot, "ranks", "--format", "scroll"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, (home / "Reports" / ("Ranks" + slot + ".htm")).string() + "\n");
    std::ifstream page(home / "Reports" / ("Ranks" + slot + ".htm"));
    const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(html.starts_with("<SCRIPT Language=\"JavaScript\">\n")) << html.substr(0, 200);
    EXPECT_NE(html.find("RANKINGS after Round"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(home / "Reports" / "ScrollFile.htm"));
    r = runCli(home, {"report", slot, "ranks", "--format", "still", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The still page reloads itself through a 20-second refresh meta tag.
    EXPECT_NE(r.out.find("<meta http-equiv=\"Refresh\" content=\"20\" />"), std::string::npos);
}

TEST(ReportCli, RefusesWhatCannotBeReported) {
    kestrova::test::TempDir dir;
    const auto home = dir / "data";
    const std::string slot = std::to_string(demo(home));
    // Each case adds its flags after "report <slot> ranks" and gives a piece of the expected error
    // text.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--round", "4"}, "Round 4 has not been assigned: the last assigned round is 3"},
        {{"--section", "C"}, "Section C does not exist: the sections are A/B"},
        {{"--session", "2"}, "Session 2 does not exist: the event has 1 session(s)"},
        {{"--out", (dir / "data" / "Reports" / "x.txt" / "in-a-file.txt").string()}, "Cannot write"},
    };
    // A file where the last case wants a folder.
    std::filesystem::create_directories(home / "Reports");
    // The path in the last case runs through x.txt, which is made here as a plain file, so no
    // folder can be created there and the write is refused.
    std::ofstream(home / "Reports" / "x.txt") << "kept";
    for (const auto& c : cases) {
        std::vector<std::string> args{"report", slot, "ranks"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runCli(home, args);
        // Every refusal exits with 1, puts its message on standard error and prints nothing on
        // standard output.
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }

    // An event with no round drawn.
    kestrova::test::ResultsWorld rw;
    rw.build(4, 2, 2);
    rw.store().saveSlots({rw.event});
    // The ResultsWorld event lives under its own data folder, which is passed as home, and it is
    // saved through saveSlots before the command runs.
    const auto r = runCli(rw.dir.path() / "data", {"report", std::to_string(rw.event), "ranks"});
    EXPECT_EQ(r.code, 1);
    // The whole error output is compared, so this message must be the only line.
    EXPECT_EQ(r.err, "Please assign Round 1\n");
}

TEST(ReportCli, SessionScoresAddUpAndASessionRanksItsOwnRounds) {
    kestrova::test::TempDir dir;
    const auto home = dir / "data";
    // Four rounds of 28 boards: two sessions of two rounds.
    const std::string slot = std::to_string(demo(home, {"--teams", "8", "--rounds", "4", "--boards", "28"}));
    // `--no-header` still leaves the column heading row, which is kept under the key "heading".
    // Ranking rows are keyed by their team number in field 1.
    auto rows = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"report", slot,    "ranks", "--format",
                                      "csv",    "--out", "-",     "--no-header"};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto r = runCli(home, args);
        EXPECT_EQ(r.code, 0) << r.err;
        std::map<std::string, std::vector<std::string>> byTeam;
        for (const auto& line : app::split(r.out, '\n')) {
            const auto f = app::split(line, ',');
            if (f[0] == "Rank") byTeam["heading"] = f;
            if (f.size() > 4 &&
                (std::isdigit(static_cast<unsigned char>(f[0][0])) || f[0].rfind("'=", 0) == 0))
                byTeam[f[1]] = f;
        }
        return byTeam;
    };
    auto whole = rows({"--session-scores"});
    EXPECT_EQ(whole["heading"],
              (std::vector<std::string>{"Rank", "Team", "Names", "VPs", "1 Sess", "2 Sess", ""}));
    whole.erase("heading");
    ASSERT_EQ(whole.size(), 8u);
    const auto second = rows({"--session", "2"});
    for (const auto& [team, f] : whole) {
        // With --session-scores, field 3 is the total VPs and fields 4 and 5 are the two sessions.
        // For example, 30 VPs must split as 14 and 16 or some other pair that adds to 30.
        EXPECT_EQ(std::stoi(f[3]), std::stoi(f[4]) + std::stoi(f[5])) << "team " << team;
        // `at` throws when a team is absent, so every team must also appear in the session-2
        // ranking, and its VPs there must equal its second-session column.
        EXPECT_EQ(second.at(team)[3], f[5]) << "the second session ranks its own rounds";
    }
}
