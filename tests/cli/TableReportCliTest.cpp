// report from the command line for the tables and the players: travellers, check slips,
// assignments, movement cards and history, with their options and the questions before them.
#include <gtest/gtest.h>

#include <fstream>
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
