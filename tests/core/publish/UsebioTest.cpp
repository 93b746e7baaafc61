// The results interchange file: its counts and names, and a small event written and read back with a
// real XML parser.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>

#include "app/TextUtil.h"
#include "masterpoints/Prizes.h"
#include "masterpoints/Properties.h"
#include "players/Lineups.h"
#include "players/Names.h"
#include "publish/Usebio.h"
#include "scoring/Scores.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::publish;
namespace fs = std::filesystem;

TEST(Usebio, SessionCountFollowsTheBoardsPlayed) {
    struct Case {
        int rounds, boards, sessions;
        bool overall, one;
        int count;
    };
    // The cases as given: 7x5 (35 boards) gives 1 file, 9x4 (36) gives 2, 72 boards give 3 and 100
    // give 4. A larger session count wins (6 sessions of 100 boards gives 6), but 4 sessions of 99
    // boards still gives 4. `overall` takes 2 up to 3, and `one` gives 1.
    for (const auto& c : std::vector<Case>{{7, 5, 1, false, false, 1},
                                           {9, 4, 1, false, false, 2},
                                           {8, 9, 1, false, false, 3},
                                           {9, 8, 1, false, false, 3},
                                           {9, 11, 4, false, false, 4},
                                           {10, 10, 1, false, false, 4},
                                           {10, 10, 6, false, false, 6},
                                           {9, 4, 2, true, false, 3},
                                           {10, 10, 3, false, true, 1}})
        EXPECT_EQ(usebioSessionCount(c.rounds, c.boards, c.sessions, c.overall, c.one), c.count)
            << c.rounds << "x" << c.boards;
}

TEST(Usebio, FileNamesFromTheDateAndNeverAPathOfTheirOwn) {
    events::EventRecord e;
    e.EventDate = "07/03/2025";
    e.ClubNumber = "SC/12";
    // "07/03/2025" is read day first: 7 March, so "Mar07-2025". A session number above 0 adds
    // "-S2". The club-number form puts the date year first, and each '/' in the club number and
    // the title becomes '-', so no separator can make a path.
    EXPECT_EQ(usebioFileName(e, 12, 0, false, "", ""), "WexMar07-2025-12.xml");
    EXPECT_EQ(usebioFileName(e, 12, 2, false, "", ""), "WexMar07-2025-12-S2.xml");
    EXPECT_EQ(usebioFileName(e, 12, 0, true, "A12", "Teams/Pairs ../x"),
              "WexXML-SC-12-2025-03-07-A12-Teams-Pairs ..-x.xml");
}

namespace {

struct UsebioWorld : test::ResultsWorld {
    UsebioWorld() {
        // Four teams and two boards. Round 1 pairs team 1 with 2 and team 3 with 4.
        build(4, 1, 2);
        assign(1, {{1, 2}, {3, 4}});
        for (auto* e : all()) {
            // The '&', '<' and '>' in the club name check the escaping on write and the unescaping
            // on read-back.
            e->ClubName = "Smith & Jones <Club>";
            e->ClubNumber = "123";
        }
        // Board 1 at table 1: 4 S made with an overtrick by North, then an adjusted 60%/40% in the
        // other room; every other board a plain score.
        auto& c = comp(1).contracts.at(1, 1);
        c.Contract = static_cast<uint8_t>(scoring::encodeContract("4S"));
        c.Declarer = 'N';
        c.Lead = static_cast<uint8_t>(scoring::leadIndex("HK"));
        c.NSScore = 450;
        comp(1).boards.at(1, 1).ResultFlag = static_cast<uint8_t>(scoring::resultIndex("+1"));
        score(2, 1, 1, 16040);
        for (int line = 1; line <= 2; ++line)
            for (int t = 1; t <= 2; ++t)
                for (int j = 1; j <= 2; ++j)
                    if (!(j == 1 && t == 1)) score(line, t, j, line == 1 ? 420 : -50);
        // A -1.5 VP adjustment for team 3 only, which the file writes as "-1.50".
        if (auto place = players::findTeamPlace(store(), event, 3))
            store().slot(place->slot).event.TeamAdjustVPs[place->t] = -1.5f;
    }

    app::Expected<UsebioResult> write(UsebioRequest req) {
        reports::ReportSources src{ctx(), store(), w().standings(), w().names(), event};
        return writeUsebio(src, w().eventCodes(), req);
    }
};

pugi::xml_document parse(const fs::path& path) {
    pugi::xml_document doc;
    const auto ok = doc.load_file(path.c_str());
    // EXPECT rather than ASSERT, so a failed load returns an empty document and the checks that
    // follow fail on their own.
    EXPECT_TRUE(ok) << ok.description();
    return doc;
}

}  // namespace

TEST(Usebio, AnEventWrittenAndReadBack) {
    UsebioWorld w;
    players::Lineups(w.store(), w.event).setSeats(2, 1, {0, 0, 0, 0});
    auto r = w.write({});
    ASSERT_TRUE(r) << r.refusal().message;
    EXPECT_EQ(r->path, w.ctx().xmlFolder / ("WexJun01-2024-" + std::to_string(w.event) + ".xml"));
    EXPECT_EQ(r->warning, kUsebioLineupWarning);

    // The raw bytes are read in binary mode so the exact declaration, the CRLF line ends and the
    // indentation can be checked before any parser normalises them.
    std::ifstream in(r->path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<!DOCTYPE USEBIO SYSTEM \"", 0),
              0u);
    EXPECT_NE(text.find("<!--Wex Event " + std::to_string(w.event) + "-->\r\n\r\n<USEBIO Version=\"1.2\">"),
              std::string::npos);
    EXPECT_NE(text.find("   </CLUB>\r\n\r\n   <EVENT EVENT_TYPE=\"SWISS_TEAMS\">\r\n      <PROGRAM_NAME>"),
              std::string::npos);
    EXPECT_NE(text.find("<CLUB_NAME>Smith &amp; Jones &lt;Club&gt;</CLUB_NAME>"), std::string::npos);

    const auto doc = parse(r->path);
    const auto usebio = doc.child("USEBIO");
    EXPECT_STREQ(usebio.child("CLUB").child_value("CLUB_NAME"), "Smith & Jones <Club>");
    const auto event = usebio.child("EVENT");
    EXPECT_STREQ(event.child_value("EVENT_DESCRIPTION"), "Test Swiss Session 1");
    EXPECT_STREQ(event.child_value("TEAM_PAIRING_AVAILABLE"), "N") << "the lineup is not set";
    EXPECT_STREQ(event.child_value("BOARDS_PLAYED"), "2");
    ASSERT_EQ(std::distance(event.children("SESSION").begin(), event.children("SESSION").end()), 1);
    const auto session = event.child("SESSION");
    EXPECT_STREQ(session.attribute("SESSION_ID").value(), "1");

    int teams = 0;
    for (auto team : session.child("PARTICIPANTS").children("TEAM")) {
        ++teams;
        const int id = team.attribute("TEAM_ID").as_int();
        // Only the team with an adjustment has the element; none has an empty one.
        EXPECT_EQ(team.child("ADJUSTMENT").empty(), id != 3) << id;
        if (id == 3) {
            EXPECT_STREQ(team.child_value("ADJUSTMENT"), "-1.50");
        }
        EXPECT_FALSE(team.child("PLACE").empty());
    }
    EXPECT_EQ(teams, 4);

    const auto match = session.child("MATCH");
    EXPECT_STREQ(match.child_value("TEAM"), "1");
    EXPECT_STREQ(match.child_value("OPPOSING_TEAM"), "2");
    const auto board = match.child("BOARD");
    EXPECT_STREQ(board.child_value("BOARD_NUMBER"), "1");
    const auto room1 = board.child("TRAVELLER_LINE");
    const auto room2 = room1.next_sibling("TRAVELLER_LINE");
    EXPECT_STREQ(room1.child_value("DIRECTION"), "NS");
    EXPECT_STREQ(room1.child_value("PLAYED_BY"), "N");
    // 4 S needs 10 tricks, and the "+1" result flag makes it 11.
    EXPECT_STREQ(room1.child_value("TRICKS"), "11");
    EXPECT_STREQ(room1.child_value("SCORE"), "450");
    EXPECT_STREQ(room2.child_value("DIRECTION"), "EW");
    // The adjusted score stored as 16040 is written as "6040A", and that line has no contract
    // element.
    EXPECT_STREQ(room2.child_value("SCORE"), "6040A");
    EXPECT_TRUE(room2.child("CONTRACT").empty());

    // The event is marked as sent, components too, and saved.
    EXPECT_EQ(w.ev().P2PSent, events::kTrue);
    EXPECT_EQ(w.comp(1).event.P2PSent, events::kTrue);
}

TEST(Usebio, PianolaFileAndVersionOneOne) {
    UsebioWorld w;
    UsebioRequest req;
    req.pianola = true;
    req.version12 = false;
    req.out = w.dir.path() / "pianola.xml";
    auto r = w.write(req);
    ASSERT_TRUE(r) << r.refusal().message;
    // The pianola request writes to the given `out` path instead of the dated name in the XML
    // folder.
    const auto doc = parse(req.out);
    const auto event = doc.child("USEBIO").child("EVENT");
    EXPECT_STREQ(doc.child("USEBIO").attribute("Version").value(), "1.1");
    EXPECT_STREQ(event.child_value("EVENT_DESCRIPTION"), "Test Swiss Pianola Results File");
    EXPECT_STREQ(event.child_value("TEAM_PAIRING_AVAILABLE"), "N");
    EXPECT_STREQ(event.child_value("P2P_CHARGE_RATE"), "02");
    EXPECT_TRUE(event.child("BOARD_SCORING_METHOD").empty()) << "1.2 only";
    EXPECT_TRUE(event.child("LABELS").empty()) << "1.2 only";
    auto sessions = event.children("SESSION");
    auto it = sessions.begin();
    ASSERT_NE(it, sessions.end());
    // The pianola file opens with an "All" session that carries no matches, ahead of session 1.
    EXPECT_STREQ(it->attribute("SESSION_ID").value(), "All");
    EXPECT_TRUE(it->child("MATCH").empty());
    ++it;
    ASSERT_NE(it, sessions.end());
    EXPECT_STREQ(it->attribute("SESSION_ID").value(), "1");
    EXPECT_TRUE(it->child("PARTICIPANTS").child("TEAM").attribute("TEAM_NAME").empty()) << "1.2 only";
}

TEST(Usebio, AKnownLineupGivesPairsAndCrossImps) {
    UsebioWorld w;
    // This time the lineup is left as built, so there is no warning and the pairs are written.
    auto r = w.write({});
    ASSERT_TRUE(r) << r.refusal().message;
    EXPECT_TRUE(r->warning.empty());
    const auto doc = parse(r->path);
    const auto event = doc.child("USEBIO").child("EVENT");
    EXPECT_STREQ(event.child_value("TEAM_PAIRING_AVAILABLE"), "Y");
    EXPECT_STREQ(event.child_value("PAIRWISE_SCORING_METHOD"), "CROSS_IMPS");
    const auto team = event.child("SESSION").child("PARTICIPANTS").child("TEAM");
    const auto pair = team.child("PAIR");
    // The pair number's leading part is the team: the other test reads the team back with atoi on
    // this string.
    EXPECT_STREQ(pair.child_value("PAIR_NUMBER"), "1-1-2");
    EXPECT_STREQ(pair.child_value("BOARDS_PLAYED"), "2");
    const auto line = event.child("SESSION").child("MATCH").child("BOARD").child("TRAVELLER_LINE");
    EXPECT_STREQ(line.child_value("NS_PAIR_NUMBER"), "1-1-2");
    EXPECT_STREQ(line.child_value("EW_PAIR_NUMBER"), "2-3-4");
    EXPECT_FALSE(line.child("NS_CROSS_IMP_POINTS").empty());
    // The event's own scoring is back, and its board IMPs with it.
    EXPECT_EQ(w.ev().ScoringMethod, 0);
}

TEST(Usebio, NoClubNumberWritesNothing) {
    UsebioWorld w;
    // A club number of blanks alone counts as missing.
    w.ev().ClubNumber = "  ";
    auto r = w.write({});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.refusal().message, kUsebioClubNumberMissing);
    // The refusal comes before anything is touched: the XML folder is not even created, and the
    // event is not marked sent.
    EXPECT_FALSE(fs::exists(w.ctx().xmlFolder)) << "nothing written";
    EXPECT_EQ(w.ev().P2PSent, 0);
}

// Version 1.2 names each team's prize by the final ranking: a qualifying place as its flight, any other
// prize as its letter; version 1.1 has neither.
TEST(Usebio, PrizesAndQualifiersOfTheFinalRanking) {
    UsebioWorld w;
    // Prizes are stored per award, and every team is put in category "L" so that the "L" prize can
    // reach a team.
    ASSERT_TRUE(masterpoints::storePrizes(w.ev(), {{"1", "1"}, {"P", "2"}, {"L", "1"}}));
    for (int t = 1; t <= 4; ++t) {
        masterpoints::PropertyEdit e;
        e.category = "L";
        ASSERT_TRUE(masterpoints::setTeamProperties(w.store(), w.event, t, e));
    }
    auto r = w.write({});
    ASSERT_TRUE(r) << r.refusal().message;
    std::map<std::string, std::string> byPlace;
    const auto doc = parse(r->path);
    for (auto team :
         doc.child("USEBIO").child("EVENT").child("SESSION").child("PARTICIPANTS").children("TEAM")) {
        std::string prize;
        if (!team.child("QUALIFY").empty()) prize += std::string("QUALIFY ") + team.child_value("QUALIFY");
        if (!team.child("PRIZE").empty()) prize += std::string("PRIZE ") + team.child_value("PRIZE");
        byPlace[team.child_value("PLACE")] = prize;
        // The prize follows the category label and comes before the figures.
        if (!prize.empty()) {
            // The text before the first space is the element name, QUALIFY or PRIZE, which must be
            // the team's second child.
            EXPECT_STREQ(team.first_child().next_sibling().name(), prize.substr(0, prize.find(' ')).c_str());
        }
    }
    const std::map<std::string, std::string> expected{
        {"1", "QUALIFY 1Q"}, {"2", "PRIZE P"}, {"3", "PRIZE L"}, {"4", ""}};
    EXPECT_EQ(byPlace, expected);

    UsebioRequest v11;
    v11.version12 = false;
    r = w.write(v11);
    ASSERT_TRUE(r) << r.refusal().message;
    std::ifstream in(r->path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The raw bytes are searched because version 1.1 must carry neither element anywhere in the
    // file.
    EXPECT_EQ(bytes.str().find("<PRIZE>"), std::string::npos);
    EXPECT_EQ(bytes.str().find("<QUALIFY>"), std::string::npos);
}

// The report lists each player's award: green points when above 0, and local points, or blue points
// in a blue-pointed event. Four teams, two rounds of six boards; team 1 wins both of its matches and
// the others draw.
TEST(Usebio, TheReportGivesEachPlayersAward) {
    test::ResultsWorld w;
    w.build(4, 2, 6);
    w.assign(1, {{1, 2}, {3, 4}});
    w.assign(2, {{1, 3}, {2, 4}});
    for (int round = 1; round <= 2; ++round) {
        // Match 1 swings 470 a board in team 1's favour. Match 2 has 420 in both rooms, so it
        // cancels.
        w.scoreMatch(round, 1, 420, -50);
        w.scoreMatch(round, 2, 420, 420);  // the other matches drawn
    }
    for (auto* e : w.all()) e->ClubNumber = "123";
    for (const auto& p : players::eventTeamPlaces(w.store(), w.event))
        if (p.team == 1) w.store().slot(p.slot).names.PlayerName(p.t, 1) = "Ann Lee";
    w.ev().Country = "England";
    struct Case {
        const char* scale;
        bool blue;
        const char* award;
    };
    // The county one-day scale: 1.00 for the place and 0.21 for each won match; the club scale: one
    // place of 10 local points.
    for (const auto& c :
         std::vector<Case>{{"CG", false, " GP 1.42 "}, {"A", false, " LP 10"}, {"A", true, " BP 10     "}}) {
        w.ev().MPScale = c.scale;
        w.ev().BluePointed = c.blue;
        reports::ReportSources src{w.ctx(), w.store(), w.w().standings(), w.w().names(), w.event};
        auto r = writeUsebio(src, w.w().eventCodes(), {});
        ASSERT_TRUE(r) << r.refusal().message;
        EXPECT_EQ(r->report.find("No Masterpoints Awarded"), std::string::npos) << c.scale;
        const auto at = r->report.find(" Ann Lee");
        ASSERT_NE(at, std::string::npos) << r->report;
        // The line runs from the name up to its CRLF, so substr(68) holds only the award field.
        const std::string line = r->report.substr(at, r->report.find("\r\n", at) - at);
        EXPECT_EQ(line.substr(68), c.award) << c.scale << "|" << line << "|";
    }
}
