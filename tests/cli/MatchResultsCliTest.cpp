// results: one match result per call, refused values with the screen's messages, the round shown as
// text, and a whole event in VPs mode run round by round with draw and results.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "app/TextUtil.h"
#include "support/CliRun.h"

using namespace kestrova;
using test::CliResult;

namespace {

// Runs one command with the given temporary folder as its home.
CliResult cli(const test::TempDir& home, std::vector<std::string> args) {
    return test::runCli(home.path(), args);
}

/// An event of 8 teams (one section, lines A and B, 7 rounds of 7 boards) in slot 3.
void createEvent(const test::TempDir& home, const std::string& results, const std::string& scale,
                 bool roundRobin) {
    // Section A/B:4 gives 4 tables of lines A and B, so 8 teams; results (imps or vps) and scale
    // decide how a match score is entered and turned into VPs.
    std::vector<std::string> args{"events",  "create",   "--rounds", "7",         "--section",
                                  "A/B:4",   "--boards", "7",        "--results", results,
                                  "--scale", scale,      "--date",   "01/06/2024"};
    // A round-robin event has its rounds fixed at creation; the other test instead draws each
    // round with the draw command.
    if (roundRobin) args.push_back("--round-robin");
    auto r = cli(home, args);
    // ASSERT in a void helper only returns from the helper, so the calling test carries on after a
    // failure.
    ASSERT_EQ(r.code, 0) << r.err;
}

/// The matches of a round from the grid that `results --show` prints: (first team, second team).
std::vector<std::pair<int, int>> matchesOf(const std::string& shown) {
    std::vector<std::pair<int, int>> out;
    std::istringstream in(shown);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::string section;
        int table = 0, a = 0, b = 0;
        // Only rows whose first cell is A-B followed by three integers (table, first team, second
        // team) count; headings and summary lines fail the extraction or the section test.
        if (cells >> section >> table >> a >> b && section == "A-B") out.emplace_back(a, b);
    }
    return out;
}

TEST(MatchResultsCli, EntersAResultAsTheScreenDoesAndRefusesWithItsMessages) {
    test::TempDir home;
    createEvent(home, "imps", "ebu", true);

    auto shown = cli(home, {"results", "3", "--round", "1", "--show"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    auto matches = matchesOf(shown.out);
    ASSERT_EQ(matches.size(), 4u);
    EXPECT_NE(shown.out.find("Await 4 Scores"), std::string::npos);
    // The first match's teams serve both the valid entry and the refusals aimed at the opponent.
    int team = matches[0].first, opponent = matches[0].second;

    // -12 IMPs over 7 boards on the EBU scale: 5 VPs to 15.
    auto entered = cli(home, {"results", "3", "--round", "1", std::to_string(team), "-12"});
    ASSERT_EQ(entered.code, 0) << entered.err;
    EXPECT_NE(entered.err.find("TEAM " + std::to_string(team) + "  -12 imps  VPs = 5"), std::string::npos);
    EXPECT_NE(entered.out.find("5 - 15  -12   12"), std::string::npos) << entered.out;

    shown = cli(home, {"results", "3", "--round", "1", "--show"});
    // One of the four matches now has a score, so three remain.
    EXPECT_NE(shown.out.find("Await 3 Scores"), std::string::npos);
    EXPECT_NE(shown.out.find("Highest IMPs     12"), std::string::npos) << shown.out;

    struct Refusal {
        std::vector<std::string> args;
        std::string message;
    };
    std::vector<Refusal> refusals{
        {{"results", "3", "--round", "1", std::to_string(opponent), "250"},
         "Invalid Entry - Imps must be between -200 and 200"},
        {{"results", "3", "--round", "1", std::to_string(opponent), "12.5"},
         "Imps must be in minimum units of 1"},
        {{"results", "3", "--round", "1", std::to_string(opponent), "x"}, "Non-Numeric Input"},
        {{"results", "3", "--round", "1", "99", "3"}, "Team 99 not found"},
        {{"results", "3", "--round", "1", "0", "3"}, "Invalid Team Number"},
        {{"results", "1", "--round", "1", "1", "3"}, "Event 1 does not take match results"},
        {{"results", "3", "--round", "8", "1", "3"}, "Round must be from 1 to 7"},
        {{"--no", "results", "3", "--round", "1", std::to_string(opponent), "3"}, "Cancelled"},
    };
    // Each refusal must exit 1 and its message must appear on stderr; the --no case answers the
    // question this second entry raises with No.
    for (const auto& r : refusals) {
        auto res = cli(home, r.args);
        EXPECT_EQ(res.code, 1) << r.message;
        EXPECT_NE(res.err.find(r.message), std::string::npos) << res.err;
    }
    // Nothing refused was stored: the opponent's side still shows the first entry.
    shown = cli(home, {"results", "3", "--round", "1", "--show"});
    EXPECT_NE(shown.out.find("Await 3 Scores"), std::string::npos);
    EXPECT_NE(shown.out.find("5 - 15  -12   12"), std::string::npos);
}

TEST(MatchResultsCli, AVPsEventRunsSevenRoundsAndTheStandingsAgree) {
    test::TempDir home;
    createEvent(home, "vps", "ebu", false);
    std::map<int, double> expected;
    // The expected map sums, for each team, the VPs this loop enters, to compare with the
    // standings at the end.
    for (int round = 1; round <= 7; ++round) {
        // Without a round-robin each round must be drawn before its results can be entered.
        auto drawn = cli(home, {"draw", "3"});
        ASSERT_EQ(drawn.code, 0) << "round " << round << ": " << drawn.err;
        auto shown = cli(home, {"results", "3", "--show"});
        ASSERT_EQ(shown.code, 0) << shown.err;
        ASSERT_NE(shown.out.find("Round " + std::to_string(round)), std::string::npos) << shown.out;
        auto matches = matchesOf(shown.out);
        ASSERT_EQ(matches.size(), 4u) << shown.out;
        for (auto [a, b] : matches) {
            // Example: a=1, b=2, round 1 gives (7+6+1)%41 = 14, so 7.0 VPs to team 1 and 13 to
            // team 2; the modulus 41 keeps the numerator from 0 to 40.
            double vps = ((a * 7 + b * 3 + round) % 41) / 2.0;  // 0 .. 20 in halves
            auto r = cli(home, {"results", "3", "--round", std::to_string(round), std::to_string(a),
                                app::formatFixed(vps, 1)});
            ASSERT_EQ(r.code, 0) << r.err;
            expected[a] += vps;
            expected[b] += 20 - vps;
        }
    }
    auto standings = cli(home, {"standings", "3", "--format", "csv"});
    ASSERT_EQ(standings.code, 0) << standings.err;
    std::istringstream in(standings.out);
    std::string line;
    std::getline(in, line);  // heads
    int teams = 0;
    double previous = 1e9;
    while (std::getline(in, line)) {
        auto cells = app::split(line, ',');
        ASSERT_GE(cells.size(), 3u) << line;
        // Cell 1 is the team and cell 2 its total VPs.
        int team = std::stoi(cells[1]);
        double vps = std::stod(cells[2]);
        // Exact comparison holds because every value is a sum of halves, which doubles store
        // exactly.
        EXPECT_DOUBLE_EQ(vps, expected.at(team)) << "team " << team;
        // Ties are allowed: a row may equal the one above but never exceed it.
        EXPECT_LE(vps, previous) << "ranked in order of VPs";
        previous = vps;
        ++teams;
    }
    // Every one of the 8 teams appears once in the standings.
    EXPECT_EQ(teams, 8);
}

}  // namespace
