// report from the command line for the tables and the players: travellers, check slips,
// assignments, movement cards and history, with their options and the questions before them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "app/TextUtil.h"
#include "support/CliRun.h"

using namespace kestrova;
using kestrova::test::runCli;

namespace {
int demo(const std::filesystem::path& home) {
    const auto r = runCli(home, {"demo", "--teams", "8", "--rounds", "3", "--boards", "3"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::smatch m;
    EXPECT_TRUE(std::regex_search(r.out, m, std::regex("Event (\\d+):")));
    return std::stoi(m[1]);
}
}  // namespace

TEST(TableReportCli, EachReportWithItsOptions) {
    kestrova::test::TempDir dir;
    const auto home = dir / "data";
    const std::string slot = std::to_string(demo(home));

    // Travellers of boards 4 and 5 only, in suit order.
    auto r = runCli(home, {"report", slot, "travellers", "--round", "2", "--from-board", "4", "--to-board",
                           "5", "--suit-order", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("BOARD 4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("BOARD 5\n"), std::string::npos);
    EXPECT_EQ(r.out.find("BOARD 6\n"), std::string::npos);
    EXPECT_EQ(runCli(home, {"report", slot, "travellers", "--from-board", "9", "--to-board", "3"}).code, 1);
    // Cross-IMPs on the travellers, as the "Ximp Pairs" box gives them; not for other reports.
    r = runCli(home, {"report", slot, "travellers", "--round", "2", "--cross-imps", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("  XIMPs\n"), std::string::npos) << r.out;
    EXPECT_EQ(runCli(home, {"report", slot, "history", "--cross-imps"}).code, 1);

    // One team's expanded check slip, its history line up to the round.
    r = runCli(home,
               {"report", slot, "check-slips", "--round", "3", "--team", "2", "--expanded", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("TEAM 2"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("TEAM 3\n"), std::string::npos);
    EXPECT_NE(r.out.find("ROUND      1      2      3"), std::string::npos) << r.out;

    r = runCli(home, {"report", slot, "assignments", "--teams-only", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(" ASSIGNMENTS\nROUND 3\nOverall\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Names"), std::string::npos);

    r = runCli(home, {"report", slot, "movement-cards", "--section", "A", "--format", "pdf"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, (home / "Reports" / ("MoveCards" + slot + ".pdf")).string() + "\n");

    // History as a web page with its chart, and the chart as a PNG file too.
    const auto png = dir / "places.png";
    r = runCli(home, {"report", slot, "history", "--format", "htm", "--chart-png", png.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    std::ifstream page(home / "Reports" / ("History" + slot + ".htm"));
    const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<svg "), std::string::npos);
    EXPECT_EQ(runCli(home, {"report", slot, "ranks", "--chart-png", png.string()}).code, 1);

    // Hand records that were never imported: the question, and No abandons the report.
    r = runCli(home, {"--no", "report", slot, "travellers", "--hand-records", "--out", "-"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Warning: No Hand Records imported for Session 1?"), std::string::npos)
        << r.out << r.err;
    r = runCli(home, {"--yes", "report", slot, "travellers", "--hand-records", "--out", "-"});
    EXPECT_EQ(r.code, 0) << r.err;

    // Find a player: the events and teams that name them; a refusal when none does.
    ASSERT_EQ(runCli(home, {"names", slot, "3", "Ann Oakley", "Bob Stone"}).code, 0);
    r = runCli(home, {"find-player", "OAK"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(" Team 3: Ann Oakley\n"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(home / "Reports" / "Player.txt"));
    r = runCli(home, {"find-player", "Zebedee"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No match with any player name"), std::string::npos);
}

// Six teams in a section with room for eight: the two empty places have a total of 0, and a team
// below 0 must still be on every sheet, last, and its slip must give it its real place.
TEST(TableReportCli, ATeamBelowZeroStaysOnEverySheetAboveTheEmptyPlaces) {
    kestrova::test::TempDir dir;
    auto run = [&](std::vector<std::string> args) { return runCli(dir.path(), std::move(args)); };
    ASSERT_EQ(run({"events", "create", "--date", "01/06/2024", "--club", "Club", "--rounds", "3", "--teams",
                   "6", "--boards", "2"})
                  .code,
              0);
    ASSERT_EQ(run({"--yes", "draw", "3"}).code, 0);
    // Round 1: team 1 beats team 2 by every IMP there is; the other matches are drawn.
    ASSERT_EQ(
        run({"scores", "enter", "3", "--round", "1", "--section", "A", "--table", "1", "1520", "2220"}).code,
        0);
    ASSERT_EQ(
        run({"scores", "enter", "3", "--round", "1", "--section", "B", "--table", "1", "1520-", "1520-"})
            .code,
        0);
    for (const char* section : {"A", "B"})
        for (const char* table : {"2", "3"})
            ASSERT_EQ(run({"scores", "enter", "3", "--round", "1", "--section", section, "--table", table,
                           "0", "0"})
                          .code,
                      0);
    ASSERT_EQ(run({"properties", "3", "2", "--adjust", "-1"}).code, 0);
    ASSERT_EQ(run({"--yes", "draw", "3"}).code, 0);
    auto standings = run({"standings", "3", "--format", "csv"});
    ASSERT_NE(standings.out.find("\n6,2,"), std::string::npos) << "team 2 is last of six: " << standings.out;

    // The assignments list every team of the round, team 2 last.
    auto r = run({"report", "3", "assignments", "--round", "2", "--teams-only", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<int> listed;
    for (const auto& line : app::split(r.out, '\n')) {
        const auto f = app::split(app::trim(line), ' ');
        if (f.size() > 3 && app::isNumeric(f[0]) && line.find("Table") != std::string::npos)
            listed.push_back(std::stoi(f[0]));
    }
    EXPECT_EQ(listed.size(), 6u) << r.out;
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back(), 2) << r.out;

    // The rank history: six teams, team 2 sixth after round 1.
    r = run({"report", "3", "history", "--round", "1", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto history = r.out.substr(0, r.out.find("TEAM HISTORY"));
    std::map<int, int> places;
    for (const auto& line : app::split(history, '\n')) {
        const auto f = app::split(app::trim(line), ' ');
        std::vector<std::string> w;
        for (const auto& x : f)
            if (!x.empty()) w.push_back(x);
        if (w.size() >= 2 && app::isNumeric(w[0]) && app::isNumeric(w[1]))
            places[std::stoi(w[0])] = std::stoi(w[1]);
    }
    EXPECT_EQ(places, (std::map<int, int>{{1, 1}, {2, 6}, {3, 2}, {4, 2}, {5, 2}, {6, 2}})) << history;

    // Its check slip gives the total and the place it has among the six.
    r = run({"report", "3", "check-slips", "--round", "1", "--team", "2", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("CURRENT VPs = -1 RANK 6 LEADING SCORE = 20\n"), std::string::npos) << r.out;
}
