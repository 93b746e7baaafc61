// The results file of the club's results pages: its score pairs, and the file of a small event.
#include <gtest/gtest.h>

#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "masterpoints/Properties.h"
#include "publish/BridgeWebsFile.h"
#include "scoring/Scores.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::publish;
namespace fs = std::filesystem;

TEST(ResultsFile, ScorePairs) {
    struct Case {
        int score;
        const char* pair;
    };
    for (const auto& c : std::vector<Case>{{16040, "60%;40%"},
                                           {10505, "05%;05%"},
                                           {8002, "50%;50%"},
                                           {-12400, "50%;50%"},
                                           {-50, ";50"},
                                           {420, "420;"},
                                           {0, "0;"}})
        EXPECT_EQ(scorePair(c.score), c.pair) << c.score;
}

namespace {

struct FileWorld : test::ResultsWorld {
    FileWorld() {
        build(6, 1, 2);
        assign(1, {{1, 2}, {3, 4}, {5, 6}});
        ev().Director = "Ann";
        // Table 1, board 1: 4 S made with an overtrick by North, lead the king of hearts; the other
        // room passed it out. Board 2: an adjusted 60%/40% and a split score.
        auto& c = comp(1).contracts.at(1, 1);
        c.Contract = static_cast<uint8_t>(scoring::encodeContract("4S"));
        c.Declarer = 'N';
        c.Lead = static_cast<uint8_t>(scoring::leadIndex("HK"));
        c.NSScore = 450;
        comp(1).boards.at(1, 1).ResultFlag = static_cast<uint8_t>(scoring::resultIndex("+1"));
        score(2, 1, 1, 0);
        score(1, 1, 2, 16040);
        score(2, 1, 2, 8001);
        for (int line = 1; line <= 2; ++line)
            for (int t = 2; t <= 3; ++t)
                for (int j = 1; j <= 2; ++j) score(line, t, j, line == 1 ? 100 : -100);
        // Team 6 is missing from the event; the event has no masterpoint scale.
        ev().MissingTeams[1] = 6;
        ev().MPScale = "No";
    }
    reports::ReportSources src() { return {ctx(), store(), w().standings(), w().names(), event}; }
};

}  // namespace

TEST(ResultsFile, TheFileOfAnEvent) {
    FileWorld w;
    ResultsFileRequest req;
    req.note = " After round one ";
    auto path = writeResultsFile(w.src(), req);
    ASSERT_TRUE(path) << path.refusal().message;
    EXPECT_EQ(*path, w.ctx().bridgeWebsFolder / ("WexJun01-2024-" + std::to_string(w.event) + ".csv"));
    const std::string text = resultsFileText(w.src(), req);
    const auto lines = app::split(app::replaceAll(text, "\r\n", "\n"), '\n');
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0].rfind("#Version;Kestrova v", 0), 0u);
    EXPECT_EQ(lines[2], "#Date;01/06/2024");
    EXPECT_EQ(lines[3], "#Title;Test Swiss");
    EXPECT_EQ(lines[4], "Event Number;" + std::to_string(w.event));
    EXPECT_EQ(lines[5], "#Director;Ann" + std::string(27, ' '));
    EXPECT_EQ(lines[7], "#Teams;1");
    EXPECT_NE(text.find("\r\n#Description;After round one\r\n"), std::string::npos);
    EXPECT_NE(
        text.find("\r\nPosition;Team;TeamName;Name1;Name2;Name3;Name4;Name5;Name6;Name7;Name8;Cat;Adjust;"
                  "VPs;Matches\r\n"),
        std::string::npos)
        << "no masterpoint columns without awards";

    int scoreLines = 0;
    bool inScores = false;
    for (const auto& l : lines) {
        if (l == "#Scores") inScores = true;
        if (l == "#Boardformat;Board;Session") inScores = false;
        if (!inScores || l.empty() || l[0] == '#' || l.rfind("Position", 0) == 0) continue;
        ++scoreLines;
        const auto f = app::split(l, ';');
        ASSERT_EQ(f.size(), 15u) << l;
        EXPECT_NE(f[1], "6") << "a missing team is left out";
    }
    EXPECT_EQ(scoreLines, 5);

    // Travellers: the contract with its tricks, the passed-out board, the adjusted and split scores.
    EXPECT_NE(text.find("\r\n#Board;1;1\r\n1;2;450;;"), std::string::npos) << text;
    EXPECT_NE(text.find(";4S;11;N;HK\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("2;1;0;;"), std::string::npos);
    EXPECT_NE(text.find(";PASS;0;;\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n1;2;60%;40%;"), std::string::npos);
    EXPECT_NE(text.find("\r\n2;1;50%;50%;"), std::string::npos);
}

TEST(ResultsFile, NoNameOrDateWritesNothing) {
    for (const char* field : {"name", "date"}) {
        FileWorld w;
        (std::string(field) == "name" ? w.ev().EventName : w.ev().EventDate) = " ";
        auto path = writeResultsFile(w.src(), {});
        ASSERT_FALSE(path);
        EXPECT_EQ(path.refusal().message, kSetNameAndDate);
        EXPECT_FALSE(
            fs::exists(w.ctx().bridgeWebsFolder / ("WexJun01-2024-" + std::to_string(w.event) + ".csv")));
    }
}

namespace {

/// Four teams, two rounds of six boards on the county one-day green scale: team 1 beats teams 2 and 3,
/// team 4 beats team 2 and draws with team 3. Green points: 0.21 a won match (six boards), 0.11 a
/// drawn one, and one place of roundUp(4 / 24 + 0.5, 0.5) = 1.00.
struct AwardsWorld : test::ResultsWorld {
    AwardsWorld() {
        playFourTeamsTwoRounds();
        ev().MPScale = "CG";
        ev().Country = "England";
    }
    reports::ReportSources src() { return {ctx(), store(), w().standings(), w().names(), event}; }
    /// The score lines by team number, split at ";", and the column line.
    std::map<std::string, std::vector<std::string>> scores(const ResultsFileRequest& req, std::string& head) {
        std::map<std::string, std::vector<std::string>> out;
        bool in = false;
        for (const auto& l : app::split(app::replaceAll(resultsFileText(src(), req), "\r\n", "\n"), '\n')) {
            if (l == "#Scores") {
                in = true;
            } else if (l.rfind("Position;", 0) == 0) {
                head = l;
            } else if (in && !l.empty() && l[0] != '#') {
                const auto f = app::split(l, ';');
                out[f.at(1)] = f;
            } else if (l.rfind("#Boardformat", 0) == 0) {
                in = false;
            }
        }
        return out;
    }
};

const std::string kColumns =
    "Position;Team;TeamName;Name1;Name2;Name3;Name4;Name5;Name6;Name7;Name8;Cat;Adjust;VPs;Matches";

}  // namespace

TEST(ResultsFile, MasterpointColumnsCarryEachTeamsAward) {
    AwardsWorld w;
    std::string head;
    auto rows = w.scores({}, head);
    EXPECT_EQ(head, kColumns + ";MPTS;Green");
    ASSERT_EQ(rows.size(), 4u);
    // Team 1: the place award and two wins; team 4 a win and a draw; team 3 a draw; team 2 nothing.
    const std::map<std::string, std::pair<std::string, std::string>> expected{
        {"1", {"1", "1.42"}}, {"4", {"2", "0.32"}}, {"3", {"3", "0.11"}}, {"2", {"4", "0.00"}}};
    for (const auto& [team, award] : expected) {
        const auto& f = rows.at(team);
        ASSERT_EQ(f.size(), 18u) << team;  // a VPs field for each of the two rounds
        EXPECT_EQ(f[0], award.first) << team;
        EXPECT_EQ(f[16], award.first) << team;
        EXPECT_EQ(f[17], award.second) << team;
    }

    // Red points in Australia only with the charge codes B4 and B5.
    struct Case {
        const char* country;
        const char* code;
        const char* kind;
    };
    for (const auto& c : std::vector<Case>{{"Australia", "B4", "Red"},
                                           {"Australia", "B5", "Red"},
                                           {"Australia", "0E", "Green"},
                                           {"England", "B4", "Green"}}) {
        w.ev().Country = c.country;
        w.ev().P2PEventCode = c.code;
        w.scores({}, head);
        EXPECT_EQ(head, kColumns + ";MPTS;" + c.kind) << c.country << " " << c.code;
    }

    // Left out, or no scale: the columns of an event without masterpoints.
    ResultsFileRequest exclude;
    exclude.excludeMasterpoints = true;
    rows = w.scores(exclude, head);
    EXPECT_EQ(head, kColumns);
    EXPECT_EQ(rows.at("1").size(), 16u);
    w.ev().MPScale = "No";
    rows = w.scores({}, head);
    EXPECT_EQ(head, kColumns);
    EXPECT_EQ(rows.at("1").size(), 16u);
}

// Stratified: teams 2 to 4 also make up stratum B and are awarded among themselves, team 4 first of
// them (1.00 for the place, 0.21 + 0.11 for its matches).
TEST(ResultsFile, StratifiedColumnsCarryTheAwardOfEachStratum) {
    AwardsWorld w;
    w.ev().Stratified = events::kTrue;
    for (int t = 2; t <= 4; ++t) {
        masterpoints::PropertyEdit e;
        e.strat = "B";
        ASSERT_TRUE(masterpoints::setTeamProperties(w.store(), w.event, t, e));
    }
    std::string head;
    auto rows = w.scores({}, head);
    EXPECT_EQ(head, kColumns + ";MPTS;Green;Strat;Mptsa;Mptsb;Mptsc;Mptsd");
    const std::map<std::string, std::vector<std::string>> expected{
        {"1", {"1.42", "A", "1.42", "0.00", "0.00", "0.00"}},
        {"4", {"1.32", "B", "0.32", "1.32", "0.00", "0.00"}},
        {"3", {"0.11", "B", "0.11", "0.11", "0.00", "0.00"}},
        {"2", {"0.00", "B", "0.00", "0.00", "0.00", "0.00"}}};
    for (const auto& [team, tail] : expected) {
        const auto& f = rows.at(team);
        ASSERT_EQ(f.size(), 23u) << team;
        EXPECT_EQ(std::vector<std::string>(f.begin() + 17, f.end()), tail) << team;
    }

    ResultsFileRequest exclude;
    exclude.excludeMasterpoints = true;
    rows = w.scores(exclude, head);
    EXPECT_EQ(head, kColumns + ";Strat");
    EXPECT_EQ(rows.at("4").back(), "B");
}
