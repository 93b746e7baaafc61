// publish from the command line: the files written from a finished demonstration event agree with what
// the standings and the reports show.
#include <gtest/gtest.h>

#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>

#include "app/TextUtil.h"
#include "support/CliRun.h"

using namespace kestrova;
using kestrova::test::runCli;
namespace fs = std::filesystem;

namespace {
/// A finished demonstration event of nine teams (a triple every round) with a club number; gives its
/// slot.
std::string demo(const fs::path& home) {
    EXPECT_EQ(runCli(home, {"settings", "set", home.string(), "Event Details", "ClubEBUNumber", "4321"}).code,
              0);
    const auto r = runCli(home, {"demo", "--teams", "9", "--rounds", "3", "--boards", "2"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::smatch m;
    EXPECT_TRUE(std::regex_search(r.out, m, std::regex("Event (\\d+):")));
    return m[1];
}
}  // namespace

TEST(PublishCli, TheResultsFileCarriesTheStandingsAndEveryMatch) {
    test::TempDir dir;
    const auto home = dir / "data";
    const std::string slot = demo(home);
    const fs::path file = dir / "event.xml";
    auto r = runCli(home, {"publish", "usebio", slot, "--out", file.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Wrote " + file.string() + "\n", 0), 0u) << r.out;

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    const auto session = doc.child("USEBIO").child("EVENT").child("SESSION");

    // Place and VPs of every team, as the standings give them.
    std::map<std::string, std::pair<std::string, std::string>> fromStandings, fromFile;
    for (const auto& line : app::split(runCli(home, {"standings", slot, "--format", "csv"}).out, '\n')) {
        const auto f = app::split(line, ',');
        if (f.size() > 3 && f[0] != "Place") fromStandings[f[1]] = {f[0], f[2]};
    }
    for (auto team : session.child("PARTICIPANTS").children("TEAM"))
        fromFile[team.attribute("TEAM_ID").value()] = {team.child_value("PLACE"),
                                                       team.child_value("TOTAL_SCORE")};
    EXPECT_EQ(fromFile, fromStandings);
    EXPECT_EQ(fromFile.size(), 9u);

    // Every match result of the match scores report, each pairing of a triple once.
    std::set<std::string> fromReport, matches;
    const std::regex row(R"(^\s+\d+\s+(\d+)\s+(\d+)\s+(\d+) - (\d+)\s*$)");
    int round = 0;
    for (const auto& line : app::split(
             runCli(home, {"report", slot, "match-scores", "--results-only", "--out", "-"}).out, '\n')) {
        std::smatch m;
        if (line.rfind("ROUND ", 0) == 0) round = std::stoi(line.substr(6));
        if (!std::regex_match(line, m, row)) continue;
        const int a = std::stoi(m[1]), b = std::stoi(m[2]);
        const std::string va = m[3], vb = m[4];
        fromReport.insert(std::to_string(round) + ":" +
                          (a < b ? m[1].str() + "-" + m[2].str() + " " + va + "-" + vb
                                 : m[2].str() + "-" + m[1].str() + " " + vb + "-" + va));
    }
    for (auto match : session.children("MATCH")) {
        const int a = std::stoi(match.child_value("TEAM")), b = std::stoi(match.child_value("OPPOSING_TEAM"));
        const std::string va = match.child_value("TEAM_SCORE"), vb = match.child_value("OPPOSING_TEAM_SCORE");
        matches.insert(std::string(match.child_value("ROUND_NUMBER")) + ":" +
                       (a < b ? std::to_string(a) + "-" + std::to_string(b) + " " + va + "-" + vb
                              : std::to_string(b) + "-" + std::to_string(a) + " " + vb + "-" + va));
        // Every board of the match with both rooms' results.
        for (auto board : match.children("BOARD"))
            EXPECT_EQ(std::distance(board.children("TRAVELLER_LINE").begin(),
                                    board.children("TRAVELLER_LINE").end()),
                      2);
    }
    EXPECT_EQ(matches, fromReport);
    EXPECT_GE(matches.size(), 12u);
}

TEST(PublishCli, TheNationalFileGoesToTheXmlFolderWithItsReport) {
    test::TempDir dir;
    const auto home = dir / "data";
    const std::string slot = demo(home);
    auto r = runCli(home, {"publish", "nbo", slot});
    ASSERT_EQ(r.code, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("Wrote (.*\\.xml)\n")));
    EXPECT_TRUE(fs::exists(m[1].str()));
    EXPECT_TRUE(fs::exists(home / "P2P" / "UMSReport.txt"));
    EXPECT_NE(r.out.find("CLUB NUMBER        4321"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("EBU CHARGE CODE    "), std::string::npos);

    // Refusals: no such event, and a version that does not exist.
    EXPECT_EQ(runCli(home, {"publish", "usebio", "77"}).code, 1);
    EXPECT_NE(runCli(home, {"publish", "usebio", slot, "--version", "2.0"}).code, 0);
}
