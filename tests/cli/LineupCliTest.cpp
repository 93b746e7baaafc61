// lineup from the command line: set, show, copy and initialise a team's seating, and the refusals.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "app/TextUtil.h"
#include "support/CliRun.h"
#include "support/Tools.h"

using namespace kestrova;
using kestrova::test::runCli;

namespace {
// Creates a demo event of 8 teams, 4 rounds and 2 boards a round in `home`, and returns the event
// number taken from the "Event N:" text that the command prints.
int demo(const std::filesystem::path& home) {
    const auto r = runCli(home, {"demo", "--teams", "8", "--rounds", "4", "--boards", "2"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::smatch m;
    EXPECT_TRUE(std::regex_search(r.out, m, std::regex("Event (\\d+):")));
    return std::stoi(m[1]);
}

/// The round rows of `lineup --show` (a round number, then the two pairs).
std::vector<std::string> seatRows(const std::string& shown) {
    // Keeps only lines that start with optional spaces, a number and a space, so headings and
    // blank lines of the `--show` output are dropped and only the round rows are returned.
    std::vector<std::string> out;
    for (const auto& line : app::split(shown, '\n'))
        if (std::regex_search(line, std::regex(R"(^\s*\d+\s)"))) out.push_back(line);
    return out;
}
}  // namespace

TEST(LineupCli, SetsShowsCopiesAndInitialisesTheSeating) {
    test::TempDir dir;
    const auto home = dir / "data";
    const std::string slot = std::to_string(demo(home));

    // Seats team 2 in round 2 as 5, 6, 0 and 8; the 0 leaves one seat unset, which the refusal
    // case "NS1 must be from 0 to 8" shows is allowed.
    auto set = runCli(home, {"lineup", slot, "2", "--round", "2", "5", "6", "0", "8"});
    ASSERT_EQ(set.code, 0) << set.err;
    auto shown = runCli(home, {"lineup", slot, "2", "--show"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    auto rows = seatRows(shown.out);
    // One row for each of the demo's four rounds.
    ASSERT_EQ(rows.size(), 4u) << shown.out;
    // Round 1 was never set, so it still shows the seating 1 & 2 and 3 & 4.
    EXPECT_TRUE(std::regex_search(rows[0], std::regex(R"(^\s*1\s+1\b.*&\s*2\b.*\s3\b.*&\s*4\b)"))) << rows[0];
    // An unset seat leaves its player out of the pair.
    EXPECT_TRUE(std::regex_search(rows[1], std::regex(R"(^\s*2\s+5\b.*&\s*6\b.*\s8\b)"))) << rows[1];
    // Looks for a second '&' after the first one: with seat 7 unset, only 5 & 6 form a pair and
    // member 8 stands alone.
    EXPECT_EQ(rows[1].find('&', rows[1].find('&') + 1), std::string::npos) << rows[1];

    // `--yes` answers the prompt printed on stderr. Copying round 2 forward fills rounds 2 to 4
    // with its lineup and leaves round 1 as it was.
    auto copied = runCli(home, {"--yes", "lineup", slot, "2", "--copy-from", "2"});
    ASSERT_EQ(copied.code, 0) << copied.err;
    EXPECT_NE(copied.out.find("Copying Complete"), std::string::npos);
    EXPECT_NE(copied.err.find("Copy above Lineup up to End of Play ?"), std::string::npos);
    rows = seatRows(copied.out);
    ASSERT_EQ(rows.size(), 4u) << copied.out;
    EXPECT_TRUE(std::regex_search(rows[0], std::regex(R"(^\s*1\s+1\b)"))) << "round 1 kept: " << rows[0];
    for (int r = 1; r < 4; ++r)
        EXPECT_TRUE(std::regex_search(rows[r], std::regex(R"(^\s*\d+\s+5\b)"))) << rows[r];

    // Declined: nothing changes.
    auto declined = runCli(home, {"--no", "lineup", slot, "--init"});
    EXPECT_EQ(declined.code, 1);
    rows = seatRows(runCli(home, {"lineup", slot, "2", "--show"}).out);
    EXPECT_TRUE(std::regex_search(rows[3], std::regex(R"(^\s*4\s+5\b)"))) << rows[3];
    // Once confirmed, `--init` brings the seating back to the start, and round 4 starts again with
    // member 1.
    auto init = runCli(home, {"--yes", "lineup", slot, "--init"});
    ASSERT_EQ(init.code, 0) << init.err;
    EXPECT_EQ(app::trim(init.out), "Initialisation Complete");
    rows = seatRows(runCli(home, {"lineup", slot, "2", "--show"}).out);
    EXPECT_TRUE(std::regex_search(rows[3], std::regex(R"(^\s*4\s+1\b)"))) << rows[3];

    // All teams from a later round.
    ASSERT_EQ(runCli(home, {"lineup", slot, "5", "--round", "3", "4", "3", "2", "1"}).code, 0);
    auto all = runCli(home, {"--yes", "lineup", slot, "--all", "--copy-from", "3"});
    ASSERT_EQ(all.code, 0) << all.err;
    EXPECT_NE(all.err.find("Copy all Round 3 Lineups to End of Play ?"), std::string::npos);
    rows = seatRows(runCli(home, {"lineup", slot, "5", "--show"}).out);
    EXPECT_TRUE(std::regex_search(rows[3], std::regex(R"(^\s*4\s+4\b)"))) << rows[3];
}

TEST(LineupCli, RefusesSeatsThatCannotBe) {
    test::TempDir dir;
    const auto home = dir / "data";
    const std::string slot = std::to_string(demo(home));
    // Each case gives the arguments, the exit code expected (1 for values that are out of range, 2
    // for wrong usage) and a piece of text that stderr must contain.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {{"lineup", slot, "2", "--round", "1", "5", "5", "3", "4"}, 1, "Member 5 cannot sit in two seats"},
        {{"lineup", slot, "2", "--round", "1", "9", "2", "3", "4"}, 1, "NS1 must be from 0 to 8"},
        {{"lineup", slot, "2", "--round", "5", "1", "2", "3", "4"}, 1, "ROUND must be from 1 to 4"},
        {{"lineup", slot, "99", "--show"}, 1, "TEAM must be from 1 to"},
        {{"lineup", slot, "2", "--round", "1", "1", "2"}, 2, "four seats"},
        {{"lineup", slot, "2"}, 2, "Give one of"},
        {{"lineup", slot, "2", "--init"}, 2, "TEAM goes with"},
    };
    for (const auto& c : cases) {
        const auto r = runCli(home, c.args);
        EXPECT_EQ(r.code, c.code) << c.args[3] << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args[3] << "\n" << r.err;
    }
}

// Writes both reports in all four formats to files. Each file must be non-empty, and each PDF must
// be accepted by `pdfinfo`.
TEST(LineupCli, ThePairsRankingAndTheLineUpsWriteEveryFormat) {
    test::TempDir dir;
    const auto home = dir / "data";
    const std::string slot = std::to_string(demo(home));
    // Team 3 in round 2 sits 5 and 1 North-South and 4 and 2 East-West, which changes who played
    // which boards.
    ASSERT_EQ(runCli(home, {"lineup", slot, "3", "--round", "2", "5", "1", "4", "2"}).code, 0);
    for (const std::string kind : {"pairs", "lineups"}) {
        for (const std::string format : {"txt", "htm", "csv", "pdf"}) {
            const auto file = dir / (kind + "." + format);
            const auto r = runCli(home, {"report", slot, kind, "--format", format, "--out", file.string()});
            ASSERT_EQ(r.code, 0) << kind << " " << format << ": " << r.err;
            ASSERT_TRUE(std::filesystem::file_size(file) > 0) << kind << " " << format;
            if (format == "pdf") {
                EXPECT_EQ(test::runTool("pdfinfo " + test::quoted(file)).code, 0) << kind;
            }
        }
    }
    // The seats of team 3 in round 2 as set: 5 and 1 North-South in the room where it sits
    // North-South, 4 and 2 East-West in the other.
    const auto lineups = runCli(home, {"report", slot, "lineups", "--round", "2", "--out", "-"});
    ASSERT_EQ(lineups.code, 0) << lineups.err;
    EXPECT_TRUE(std::regex_search(lineups.out, std::regex(R"(\n\s+(\d+\s+)?3\s+N 5, S 1\n)"))) << lineups.out;
    EXPECT_TRUE(std::regex_search(lineups.out, std::regex(R"(\n\s+(\d+\s+)?3\s+E 4, W 2\n)"))) << lineups.out;
    EXPECT_NE(lineups.out.find("TEAMS SEATING POSITIONS"), std::string::npos);
    EXPECT_NE(lineups.out.find("Round 2 Section A"), std::string::npos);

    // Member 5 of team 3 played round 2 only: two boards; members 1 and 2 all eight, 3 six.
    const auto pairs = runCli(home, {"report", slot, "pairs", "--format", "csv", "--out", "-"});
    ASSERT_EQ(pairs.code, 0) << pairs.err;
    std::map<std::string, std::string> boards;
    for (const auto& line : app::split(pairs.out, '\n')) {
        const auto cells = app::split(line, ',');
        if (cells.size() >= 6) boards[app::trim(cells[1])] = app::trim(cells[4]);
    }
    EXPECT_EQ(boards["3/5"], "2");
    EXPECT_EQ(boards["3/1"], "8");
    EXPECT_EQ(boards["3/2"], "8");
    EXPECT_EQ(boards["3/3"], "6");
    // With the ranking starting at round 3, member 5's only round falls outside it, so no "3/5"
    // row is expected.
    const auto from =
        runCli(home, {"report", slot, "pairs", "--from-round", "3", "--format", "csv", "--out", "-"});
    EXPECT_EQ(from.out.find("3/5,"), std::string::npos) << "round 2 is before the ranking's first round";
}
