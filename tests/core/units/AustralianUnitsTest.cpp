// Unit databases of the Australian movements, where the units know each team by its home table:
// the movement written with home tables, the tables of the line-2 triples after them and their groups,
// the results of a simulated session landing on the right matches, in one section and in a later
// session of the multi-section movement, and the player numbers and names by home table.
#include <gtest/gtest.h>

#include <map>

#include "app/TextUtil.h"
#include "players/Lineups.h"
#include "scoring/Scores.h"
#include "support/DrawWorld.h"
#include "units/PlayerNumbers.h"
#include "units/ResultPoller.h"
#include "units/Simulator.h"
#include "units/UnitSchema.h"
#include "units/UnitSetup.h"

using namespace kestrova;
using namespace kestrova::units;

namespace {

struct AustWorld : test::DrawWorld {
    /// Ten places, team 10 missing (a short triple at tables 4-6 of both lines), rounds 1 and 2 drawn.
    void single() {
        events::NewEventSetup s;
        s.name = "Aust";
        s.date = "01/06/2024";
        s.style = events::MovementStyle::Australian;
        s.sessionRounds = {3};
        s.sections = {{"A", "", "9"}};
        s.boardsPerRound = 4;
        s.shortSet = 2;
        build(s);
        setMissing({10});
        draw(1);
        draw(2);
    }
    /// Two groups of six over two sessions of two rounds; session 1 played, round 3 drawn.
    void multi() {
        events::NewEventSetup s;
        s.name = "Aust";
        s.date = "01/06/2024";
        s.style = events::MovementStyle::AustralianMulti;
        s.sessionRounds = {2, 2};
        s.sections = {{"Blue", "", "6"}, {"Red", "", "6"}};
        s.boardsPerRound = 4;
        s.shortSet = 2;
        build(s);
        for (int r = 1; r <= 2; ++r) {
            draw(r);
            score(r, [](int a, int b) { return a < b; });
        }
        draw(3);
    }
    std::filesystem::path create(int session = 0) {
        UnitRequest req;
        req.session = session;
        auto r = app::runAsking(
            prompter, [&](const app::Answers& a) { return createUnitDatabase(ctx(), open(), req, a); });
        EXPECT_EQ(r.message, "");
        return r.path;
    }
    std::vector<Row> rows(const std::filesystem::path& db, const std::string& table, int round = 0) {
        Query q{table, {}, {table == "Section" ? "ID" : "Table"}, 0};
        if (round) q.where = {{"Round", "=", Value{static_cast<long long>(round)}}};
        return unitDatabase(db)->open(true)->select(q);
    }
    /// Simulates every board of the database with some bad rows, polls, and checks that each result
    /// is in the board cell of the match `where` gives for its (table, round).
    void playAndPoll(const std::filesystem::path& db,
                     const std::function<std::pair<int, int>(int table, int round)>& where) {
        SimulatorOptions o;
        o.badRowsPercent = 20;
        o.erasedPercent = 10;
        o.seed = 11;
        auto rep = simulateUnits(db, o);
        ASSERT_GT(rep.results.size(), 0u);
        auto p = ResultPoller(ctx(), open(), world->standings(), db).poll();
        EXPECT_EQ(static_cast<int>(p.anomalies.size()), rep.badRows);
        const auto comps = open().sessionComponents();
        for (const auto& [key, r] : rep.results) {
            auto [section, table, round, board] = key;
            EXPECT_EQ(section, 1);
            auto [pos, t] = where(table, round);
            ASSERT_GT(pos, 0) << "table " << table << " round " << round;
            auto& rec = store().slot(comps[static_cast<size_t>(pos - 1)]);
            const int cell = events::storedBoardNumber(rec.event, t, round, board);
            ASSERT_GT(cell, 0);
            const int expected = r.remarks == "ARB" ? 15050
                                 : r.contract == "PASS"
                                     ? 0
                                     : scoring::calculateScore(board, r.contract, r.side, r.result).score;
            EXPECT_EQ(rec.contracts.at(cell, t).NSScore, expected)
                << "home table " << table << " round " << round << " board " << board;
        }
        // Nothing else was scored: every scored cell of the session holds one of the results.
        size_t scored = 0;
        for (int s : comps) {
            const auto& rec = store().slot(s);
            for (int t = 1; t <= rec.event.NumTables; ++t)
                for (int b = 1; b <= events::kMaxBoards; ++b)
                    if (rec.boards.at(b, t).NSTeam > 0 && rec.contracts.at(b, t).NSScore != scoring::Unscored)
                        ++scored;
        }
        EXPECT_EQ(scored, rep.results.size());
    }
};

}  // namespace

TEST(AustralianUnits, TheMovementIsWrittenByHomeTable) {
    AustWorld w;
    w.single();
    const auto db = w.create();
    auto sections = w.rows(db, "Section");
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(asInt(sections[0].get("Tables")), 13) << "ten home tables and the three of the line-2 triple";

    // Round 1: 1-4, 2-5, 3-6 in pairs; the triple 7, 8, 9 (short: two boards) at tables 4-6.
    struct Expect {
        int table, ns, ew, low, high;
    };
    std::map<long long, Row> round1;
    for (const auto& r : w.rows(db, "RoundData", 1)) {
        EXPECT_EQ(asInt(r.get("Section")), 1);
        round1[asInt(r.get("Table"))] = r;
    }
    EXPECT_EQ(round1.size(), 13u);
    for (const auto& e : std::vector<Expect>{{1, 1, 4, 1, 4},
                                             {4, 4, 1, 1, 4},  // the second half of the match, at 4's table
                                             {3, 3, 6, 1, 4},
                                             {7, 7, 9, 1, 2},  // line 1 of the triple
                                             {8, 8, 7, 3, 4},
                                             {9, 9, 8, 1, 2},
                                             {11, 7, 8, 3, 4},  // line 2 of the triple, after the home tables
                                             {12, 8, 9, 1, 2},
                                             {13, 9, 7, 1, 2},
                                             {10, 0, 0, 0, 0}}) {  // the missing team's table stands empty
        const Row& r = round1[e.table];
        EXPECT_EQ(asInt(r.get("NSPair")), e.ns) << e.table;
        EXPECT_EQ(asInt(r.get("EWPair")), e.ew) << e.table;
        EXPECT_EQ(asInt(r.get("LowBoard")), e.low) << e.table;
        EXPECT_EQ(asInt(r.get("HighBoard")), e.high) << e.table;
    }
    EXPECT_EQ(w.rows(db, "RoundData").size(), 26u);

    // The two home tables of a match share a group; tables without a match of their own have none.
    std::map<long long, long long> group;
    auto readGroups = [&] {
        for (const auto& r : w.rows(db, "Tables")) group[asInt(r.get("Table"))] = asInt(r.get("Group"));
    };
    readGroups();
    ASSERT_EQ(group.size(), 13u);
    EXPECT_EQ(group[1], group[4]);
    EXPECT_EQ(group[2], group[5]);
    EXPECT_NE(group[1], group[2]);
    EXPECT_EQ(group[10], kUnusedGroup);
    EXPECT_EQ(group[11], kUnusedGroup);
    // The update from round 2 groups the tables of round 2's matches (1-7 among them).
    w.prompter.yes();
    UnitRequest req;
    req.fromRound = 2;
    ASSERT_TRUE(app::runAsking(w.prompter, [&](const app::Answers& a) {
                    return updateMovement(w.ctx(), w.open(), req, true, a);
                }).ok);
    readGroups();
    EXPECT_EQ(group[1], group[7]);
    EXPECT_NE(group[1], group[4]);
}

TEST(AustralianUnits, ASimulatedSessionLandsOnTheRightMatches) {
    AustWorld w;
    w.single();
    const auto db = w.create();
    // The home table is the North-South team's; the line-2 triple tables are its tables 4-6.
    const auto& line2 = w.comp(2).event;
    // The boards list names the units' tables, in their order.
    auto boards = ResultPoller(w.ctx(), w.open(), w.world->standings(), db).boardsInPlay(true);
    ASSERT_EQ(boards.size(), 12u) << "nine home tables and the three of the line-2 triple";
    EXPECT_EQ(boards[0].table, "A   1");
    EXPECT_EQ(boards[3].table, "A   4");
    EXPECT_EQ(boards[3].ns, 4);
    EXPECT_EQ(boards[11].table, "A  13 Sh");
    EXPECT_EQ(boards[11].ns, 9);
    w.playAndPoll(db, [&](int table, int round) -> std::pair<int, int> {
        if (table > 10) return {2, line2.TripleTable[round] + table - 11};
        for (int pos : {1, 2})
            for (int t = 1; t <= 6; ++t)
                if (w.comp(pos).event.TableAssign(t, round, 1) == table) return {pos, t};
        return {0, 0};
    });
    // The results list counts both lines in one section.
    auto counts = ResultPoller(w.ctx(), w.open(), w.world->standings(), db).receivedCounts();
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0].expected, 2 * (3 * 4 + 3 * 2));
    EXPECT_EQ(counts[0].received, counts[0].expected);
    EXPECT_EQ(counts[1].received, counts[1].expected);
}

TEST(AustralianUnits, ALaterSessionOfTheMultiSectionMovementNumbersItsHomeTables) {
    AustWorld w;
    w.multi();
    const auto db = w.create(2);
    // Round 3 seats Blue 1-5, 2-9, 3-6 and Red 7-10, 4-11, 8-12: the home tables follow that order.
    const std::map<int, int> teamAt{{1, 1}, {2, 5},  {3, 2}, {4, 9},   {5, 3},  {6, 6},
                                    {7, 7}, {8, 10}, {9, 4}, {10, 11}, {11, 8}, {12, 12}};
    for (const auto& r : w.rows(db, "RoundData", 3)) {
        const long long t = asInt(r.get("Table")), ns = asInt(r.get("NSPair"));
        if (t > 12) continue;
        EXPECT_EQ(ns, t) << "a team plays North-South at its home table";
    }
    auto r3 = w.rows(db, "RoundData", 3);
    ASSERT_GE(r3.size(), 3u);
    EXPECT_EQ(asInt(r3[0].get("EWPair")), 2) << "team 5 sits at table 2";
    EXPECT_EQ(asInt(r3[2].get("EWPair")), 4) << "team 2 (table 3) meets team 9 (table 4)";
    // The boards list names each team's home table after its number; in the first session they are
    // one and the same, and nothing follows the numbers.
    std::map<int, int> homeOf;
    for (auto [table, team] : teamAt) homeOf[team] = table;
    auto boards = ResultPoller(w.ctx(), w.open(), w.world->standings(), db).boardsInPlay(true);
    ASSERT_FALSE(boards.empty());
    EXPECT_EQ(boards[0].nsShown, "1  [1]");
    EXPECT_EQ(boards[0].ewShown, "5  [2]");
    for (const auto& b : boards) {
        EXPECT_EQ(b.nsShown, std::to_string(b.ns) + "  [" + std::to_string(homeOf[b.ns]) + "]");
        EXPECT_EQ(b.ewShown, std::to_string(b.ew) + "  [" + std::to_string(homeOf[b.ew]) + "]");
    }
    w.open().setSession(1);
    boards = ResultPoller(w.ctx(), w.open(), w.world->standings(), db).boardsInPlay(false, true);
    ASSERT_FALSE(boards.empty());
    for (const auto& b : boards) {
        EXPECT_EQ(b.nsShown, std::to_string(b.ns));
        EXPECT_EQ(b.ewShown, std::to_string(b.ew));
    }
    w.open().setSession(2);

    const auto comps = w.open().sessionComponents();
    w.playAndPoll(db, [&](int table, int round) -> std::pair<int, int> {
        for (size_t pos = 1; pos <= comps.size(); ++pos)
            for (int t = 1; t <= 4; ++t)
                if (w.store().slot(comps[pos - 1]).event.TableAssign(t, round, 1) == teamAt.at(table))
                    return {static_cast<int>(pos), t};
        return {0, 0};
    });

    // Names go to the home tables: at table 4 team 9's players North-South, team 2's East-West.
    auto places = players::eventTeamPlaces(w.store(), w.event);
    auto place = [&](int team) {
        return *std::find_if(places.begin(), places.end(), [&](const auto& p) { return p.team == team; });
    };
    w.store().slot(place(9).slot).names.PlayerName(place(9).t, 1) = "Nina Nine";
    w.store().slot(place(2).slot).names.PlayerName(place(2).t, 3) = "Ed Two";
    EXPECT_EQ(writeNamesToUnits(w.ctx(), w.open(), w.world->names(), db), "Names have been sent to BCS");
    std::map<std::pair<long long, std::string>, std::string> sent;
    for (const auto& r : w.rows(db, "PlayerNumbers")) {
        EXPECT_EQ(asInt(r.get("Section")), 1);
        sent[{asInt(r.get("Table")), asText(r.get("Direction"))}] = asText(r.get("Name"));
    }
    EXPECT_EQ(sent.size(), 48u) << "four seats at each of the twelve home tables";
    EXPECT_EQ((sent[{4, "N"}]), "Nina Nine");
    EXPECT_EQ((sent[{4, "E"}]), "Ed Two");
}

TEST(AustralianUnits, PlayerNumbersBelongToTheHomeTableAndItsVisitors) {
    AustWorld w;
    w.single();
    const auto db = w.create();
    auto seat = [&](int table, const char* dir, const std::string& name) {
        unitDatabase(db)->open()->update("PlayerNumbers",
                                         Row{{"Number", Value{std::string()}},
                                             {"Name", Value{name}},
                                             {"Round", Value{1LL}},
                                             {"Processed", Value{0LL}}},
                                         {{"Section", "=", Value{1LL}},
                                          {"Table", "=", Value{static_cast<long long>(table)}},
                                          {"Direction", "=", Value{std::string(dir)}}});
    };
    seat(4, "N", "Nora Four");   // team 4 at home
    seat(4, "W", "Walt One");    // team 1 visits team 4 in round 1
    seat(8, "E", "Ella Seven");  // team 7 visits team 8 at the triple
    seat(12, "N", "Not Read");   // a line-2 triple table: those players are met at their home tables
    auto r = app::runAsking(w.prompter, [&](const app::Answers& a) {
        return readPlayerNumbers(w.ctx(), w.open(), w.world->names(), db, true, false, a);
    });
    EXPECT_EQ(r.taken, 4);
    EXPECT_TRUE(r.refused.empty());
    auto entry = [&](int team, int member) {
        for (const auto& p : players::eventTeamPlaces(w.store(), w.event))
            if (p.team == team) return app::trim(w.store().slot(p.slot).names.PlayerName(p.t, member));
        return std::string("?");
    };
    EXPECT_EQ(entry(4, 1), "Nora Four");
    EXPECT_EQ(entry(1, 4), "Walt One");
    EXPECT_EQ(entry(7, 3), "Ella Seven");
    EXPECT_EQ(entry(8, 1), "");
    players::Lineups lu(w.store(), w.event);
    EXPECT_EQ(lu.seats(1, 1)[3], 4);

    // With entry at the home table a West player without a round is team 5's, at its home; the East
    // player who gives a round is read after and is the visitor there, team 3 at team 6's table.
    w.ctx().settings.saveInt(app::kWex, "Settings", "HomeTableEntry", 1);
    seat(5, "W", "Wes Five");
    seat(6, "E", "Eli Three");
    unitDatabase(db)->open()->update(
        "PlayerNumbers", Row{{"Round", Value{0LL}}},
        {{"Table", "=", Value{5LL}}, {"Direction", "=", Value{std::string("W")}}});
    r = app::runAsking(w.prompter, [&](const app::Answers& a) {
        return readPlayerNumbers(w.ctx(), w.open(), w.world->names(), db, true, false, a);
    });
    EXPECT_EQ(r.taken, 2);
    EXPECT_EQ(entry(5, 4), "Wes Five");
    EXPECT_EQ(entry(3, 3), "Eli Three");
}
