// The unit database of a session: created from the draw, its movement updated, and the results the
// units send checked and stored.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <tuple>

#include "app/TextUtil.h"
#include "app/UnitLog.h"
#include "events/EventRounds.h"
#include "players/Lineups.h"
#include "scoring/Scores.h"
#include "support/AccessFile.h"
#include "support/ResultsWorld.h"
#include "units/PlayerNumbers.h"
#include "units/ResultPoller.h"
#include "units/Simulator.h"
#include "units/UnitSchema.h"
#include "units/UnitSetup.h"
#include "units/UnitsScreen.h"

using namespace kestrova;
using namespace kestrova::units;

namespace {

/// Eight teams in one section (lines A and B), four boards a round, round 1 drawn.
struct UnitWorld : test::ResultsWorld {
    // build(8, 3, 4) makes eight teams, three rounds and four boards a round. Round 1 is drawn as
    // 1 v 2, 3 v 4, 5 v 6 and 7 v 8, and the slots are saved before open() reads them.
    UnitWorld() {
        build(8, 3, 4);
        assign(1, {{1, 2}, {3, 4}, {5, 6}, {7, 8}});
        saveAll();
        open().open(event);
    }
    void saveAll() {
        // The event slot and every component slot are saved, so a fresh open() sees the same draw.
        std::vector<int> slots{event};
        for (int k = 1; k <= ev().NumComponents; ++k) slots.push_back(ev().Components[k]);
        store().saveSlots(slots);
    }
    CreateResult create(UnitRequest req = {}) {
        // runAsking gives the step the prompter's queued answers for the questions it returns, and
        // reruns it until it finishes.
        return app::runAsking(
            prompter, [&](const app::Answers& a) { return createUnitDatabase(ctx(), open(), req, a); });
    }
    app::Outcome update(UnitRequest req, bool running) {
        return app::runAsking(
            prompter, [&](const app::Answers& a) { return updateMovement(ctx(), open(), req, running, a); });
    }
    PlayerNumbersResult readNumbers(const std::filesystem::path& database) {
        return app::runAsking(prompter, [&](const app::Answers& a) {
            // The two flags passed to readPlayerNumbers are the same in every test here.
            return readPlayerNumbers(ctx(), open(), w().names(), database, true, false, a);
        });
    }
    /// How many lines of the unit log hold `text`.
    int logged(const std::string& text) {
        std::ifstream in(ctx().unitLogFile);
        int n = 0;
        // Counts lines holding the text, not occurrences, so a text logged twice on one line
        // counts once.
        for (std::string l; std::getline(in, l);) n += l.find(text) != std::string::npos;
        return n;
    }
    // Each call opens a new connection, so no connection is held open from one call to the next.
    std::unique_ptr<UnitConnection> db() { return unitDatabase(path())->open(); }
    // The path is for this event's slot with session 0.
    std::filesystem::path path() { return unitDatabasePath(ctx(), ev(), event, 0); }

    /// A row as the units write it; the teams of table `table` of line `section` in round 1 unless given.
    long long send(int section, int table, int board, const std::string& contract, const std::string& result,
                   const std::string& side, const std::string& remarks = "", bool erased = false, int ns = -1,
                   int ew = -1, int round = 1) {
        // By default the teams are those that TableAssign gives for the table and round, so the
        // row fits the movement unless ns or ew are passed.
        if (ns < 0) ns = comp(section).event.TableAssign(table, round, 1);
        if (ew < 0) ew = comp(section).event.TableAssign(table, round, 2);
        // The new row's auto-increment ID is returned; tests compare it with anomaly rowIds.
        return db()->insert("ReceivedData", Row{{"Section", Value{static_cast<long long>(section)}},
                                                {"Table", Value{static_cast<long long>(table)}},
                                                {"Round", Value{static_cast<long long>(round)}},
                                                {"Board", Value{static_cast<long long>(board)}},
                                                {"PairNS", Value{static_cast<long long>(ns)}},
                                                {"PairEW", Value{static_cast<long long>(ew)}},
                                                {"NS/EW", Value{side}},
                                                {"Contract", Value{contract}},
                                                {"Result", Value{result}},
                                                {"LeadCard", Value{std::string("H5")}},
                                                {"Remarks", Value{remarks}},
                                                {"TimeLog", Value{std::string("2024-06-01 19:30:00")}},
                                                {"Processed", Value{0LL}},
                                                {"Erased", Value{erased ? 1LL : 0LL}}});
    }
    PollResult poll(bool all = false) {
        // Each poll builds a new ResultPoller, so no state carries over in memory. What one poll
        // knows of an earlier one comes only from the Processed marks and the ledger file.
        ResultPoller p(ctx(), open(), w().standings(), path());
        // 15 is the last round whose rows are read. all makes the poll read every row, marked or
        // not.
        return p.poll(15, all);
    }
    // The NS score stored for the board at the table, in that line's component.
    int cell(int line, int board, int table) { return comp(line).contracts.at(board, table).NSScore; }
};

}  // namespace

TEST(UnitSetup, FileNamesCarryTheSlotSessionAndEventDate) {
    UnitWorld u;
    // The name joins "Event", the slot number and the event date as month abbreviation, day and
    // year.
    EXPECT_EQ(unitBaseName(u.ctx(), u.ev(), u.event, 0), "Event" + std::to_string(u.event) + "-Jun01-2024");
    auto e = u.ev();
    e.EventKind = events::kKindMultiSession;
    e.EventDate = "16/03/2018";
    // A multi-session event adds -S and the session number. The date 16/03/2018 gives Mar16-2018.
    EXPECT_EQ(unitBaseName(u.ctx(), e, 12, 2), "Event12-S2-Mar16-2018");
    EXPECT_EQ(unitDatabasePath(u.ctx(), e, 12, 2).parent_path(), u.ctx().databasesFolder);
    // In kobar mode the file is named after kobarEventName and the session, and goes under
    // kobarFolder/<name>/data.
    u.ctx().kobarMode = true;
    u.ctx().kobarEventName = "Spring";
    u.ctx().kobarFolder = u.dir.path() / "kobar";
    EXPECT_EQ(unitDatabasePath(u.ctx(), e, 12, 2),
              u.dir.path() / "kobar" / "Spring" / "data" / "Spring-S2.sqlite");
}

TEST(UnitSetup, CreateWritesTheSectionsMovementTablesAndSeatsOfTheDraw) {
    UnitWorld u;
    u.ctx().unitLogFile = u.dir.path() / "BMLog.txt";
    // A fresh create asks nothing, so the message is empty and created is true.
    auto r = u.create();
    ASSERT_EQ(r.message, "");
    EXPECT_TRUE(r.created);
    auto db = u.db();
    auto sections = db->select(Query{"Section", {}, {"ID"}, 0});
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(asText(sections[0].get("Letter")), "A");
    EXPECT_EQ(asText(sections[1].get("Letter")), "B");
    EXPECT_EQ(asInt(sections[0].get("Tables")), 5) << "four tables and one for a triple";
    // Round 1 at table 2: line A has 3 v 4, line B 4 v 3, both on boards 1-4.
    auto rd = db->select(
        Query{"RoundData", {{"Table", "=", Value{2LL}}, {"Round", "=", Value{1LL}}}, {"Section"}, 0});
    ASSERT_EQ(rd.size(), 2u);
    EXPECT_EQ(asInt(rd[0].get("NSPair")), 3);
    EXPECT_EQ(asInt(rd[1].get("NSPair")), 4);
    EXPECT_EQ(asInt(rd[0].get("LowBoard")), 1);
    EXPECT_EQ(asInt(rd[0].get("HighBoard")), 4);
    // 10 rows are 2 lines × 5 tables × round 1, the only round drawn.
    EXPECT_EQ(db->count("RoundData"), 10) << "rounds up to the last drawn only";
    // Sorted by Section and then Table, line A's tables 1-5 sit at indexes 0-4 and line B's at
    // 5-9.
    auto tables = db->select(Query{"Tables", {}, {"Section", "Table"}, 0});
    ASSERT_EQ(tables.size(), 10u);
    // Every table starts with kNewMovement in UpdateFromRound.
    for (const auto& t : tables) EXPECT_EQ(asInt(t.get("UpdateFromRound")), kNewMovement);
    EXPECT_EQ(asInt(tables[1].get("Group")), 2);
    // Index 6 is table 2 of line B, which shares group 2 with table 2 of line A.
    EXPECT_EQ(asInt(tables[6].get("Group")), 2) << "the two lines of a match share a group";
    EXPECT_EQ(asInt(tables[4].get("Group")), kUnusedGroup) << "table 5 is not in use";
    // 40 rows are 10 tables × 4 seats.
    EXPECT_EQ(db->count("PlayerNumbers"), 40);
    EXPECT_EQ(db->count("Settings"), 1);
    EXPECT_EQ(db->count("Clients"), 1);
    EXPECT_EQ(db->count("Session"), 1);

    // Creating again: resume leaves every table as it was; a new session backs the old file up.
    db->insert("Clients", Row{{"Computer", Value{std::string("Other")}}});
    // The connection is dropped before create, which may replace the file.
    db.reset();
    u.prompter.answer(app::Answer::No);  // "Resume Existing Session"
    r = u.create();
    // Resume keeps the file, so created is false and the extra Clients row is still there.
    EXPECT_FALSE(r.created);
    EXPECT_EQ(u.db()->count("Clients"), 2);
    u.prompter.answer(app::Answer::Yes);  // "Start a New Session"
    r = u.create();
    ASSERT_EQ(r.message, "");
    // A new session recreates the file, so Clients is back to the single row the create writes.
    EXPECT_EQ(u.db()->count("Clients"), 1);
    EXPECT_FALSE(std::filesystem::is_empty(u.ctx().backupsFolder));
}

TEST(UnitSetup, AQuestionAnsweredWritesTheLogAndTheFilesOnce) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    u.ctx().unitLogFile = u.dir.path() / "BMLog.txt";
    u.ctx().backupsFolder = u.dir.path() / "backups";

    // The existing database: the run that stops at the question writes nothing, not even the log.
    const auto asked = std::get<app::Question>(createUnitDatabase(u.ctx(), u.open(), {}, {}));
    EXPECT_EQ(asked.text, "Warning - The Database already exists!");
    EXPECT_EQ(asked.choices, app::Choices::Captions);
    EXPECT_EQ(asked.firstCaption, "Start a New Session");
    EXPECT_EQ(asked.secondCaption, "Resume Existing Session");
    EXPECT_EQ(u.logged("clicked"), 0);
    EXPECT_FALSE(std::filesystem::exists(u.ctx().backupsFolder));
    u.prompter.answer(app::Answer::Yes);  // "Start a New Session"
    ASSERT_EQ(u.create().message, "");
    EXPECT_EQ(u.logged("Command Create Database clicked"), 1);
    EXPECT_EQ(u.logged("Database already exists - Start a New Event"), 1);
    EXPECT_EQ(u.logged("Created New Database"), 1);

    // Update Movement: the question comes before the log's first line; a No logs the click and the
    // refusal once each.
    u.assign(2, {{1, 3}, {2, 4}, {5, 7}, {6, 8}});
    // The update confirmation is likewise asked before the first log line is written.
    EXPECT_TRUE(std::holds_alternative<app::Question>(updateMovement(u.ctx(), u.open(), {0, 2}, true, {})));
    EXPECT_EQ(u.logged("Command Update Movement clicked"), 0);
    u.prompter.no();
    // A No ends the step as declined, and the click and the refusal are logged only in that run.
    EXPECT_TRUE(u.update(UnitRequest{0, 2}, true).wasDeclined());
    EXPECT_EQ(u.logged("Command Update Movement clicked"), 1);
    EXPECT_EQ(u.logged("User declined Update Confirmation"), 1);
    u.prompter.yes();
    ASSERT_TRUE(u.update(UnitRequest{0, 2}, true));
    EXPECT_EQ(u.logged("Command Update Movement clicked"), 2);
    EXPECT_EQ(u.logged("Movement updated from Round 2"), 1);
    // Three questions were asked: the create warning, then the update confirmation twice.
    EXPECT_EQ(u.prompter.questions().size(), 3u);
}

TEST(UnitSetup, CreateIsRefusedWithoutADrawnRoundOrDate) {
    UnitWorld u;
    u.ev().CurrentRound = 0;
    // The draw check comes first: CurrentRound 0 means no round is drawn yet.
    EXPECT_EQ(u.create().message, "Pls assign the first round");
    u.ev().CurrentRound = 1;
    u.ev().EventDate = "  ";
    EXPECT_EQ(u.create().message, "Pls set valid event date on Event Details screen");
    // Neither refusal creates the database file.
    EXPECT_FALSE(unitDatabase(u.path())->exists());
}

TEST(UnitSetup, ASettingsTableThatCannotBeFilledDropsTheStoredOptions) {
    UnitWorld u;
    auto& st = u.ctx().settings;
    st.save(app::kWex, "Settings", "AutopoweroffTime", "25");
    st.save(app::kWex, "ClubSettings", "AutopoweroffTime", "30");
    // A database without its Settings table: that step fails, the others go on.
    auto tables = unitTables(false);
    // Without a Settings table, only the settings step can fail.
    std::erase_if(tables, [](const TableDef& t) { return t.name == "Settings"; });
    std::filesystem::create_directories(u.path().parent_path());
    unitDatabase(u.path())->create(tables);
    // addNewRecords returns a message naming the failed step and carries on with the other steps.
    const std::string m = addNewRecords(u.ctx(), u.open(), u.path(), false, UnitRequest{});
    EXPECT_NE(m.find("in procedure BMSetSettingsTable"), std::string::npos) << m;
    // The failure deletes the stored Settings section; ClubSettings keeps its 30.
    EXPECT_EQ(st.get(app::kWex, "Settings", "AutopoweroffTime", "gone"), "gone");
    EXPECT_EQ(st.get(app::kWex, "ClubSettings", "AutopoweroffTime"), "30");
    EXPECT_GT(u.db()->count("RoundData"), 0);
    // Writing the table again after the options are saved fails the same way.
    st.save(app::kWex, "Settings", "AutopoweroffTime", "25");
    // writeSettingsTable on its own throws, and drops the section again.
    EXPECT_ANY_THROW(writeSettingsTable(u.ctx(), u.path()));
    EXPECT_EQ(st.get(app::kWex, "Settings", "AutopoweroffTime", "gone"), "gone");
}

TEST(UnitSetup, UpdateFromARoundWritesItsCodeForBridgemateUnitsOnly) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    u.assign(2, {{1, 3}, {2, 4}, {5, 7}, {6, 8}});
    // With running false the update is refused before any question is asked.
    EXPECT_FALSE(u.update(UnitRequest{0, 2}, false)) << "the control program must run";
    u.prompter.yes();
    auto o = u.update(UnitRequest{0, 2}, true);
    ASSERT_TRUE(o) << o.message;
    // For a round before the last, UpdateFromRound is 256 plus the round: 258 for round 2.
    EXPECT_EQ(asInt(u.db()->select(Query{"Tables", {}, {}, 1})[0].get("UpdateFromRound")), 256 + 2);
    // Round 2 adds 10 rows to the 10 of round 1.
    EXPECT_EQ(u.db()->count("RoundData"), 20) << "round 2 added";
    EXPECT_EQ(u.ev().UnitsRound, 2);
    u.prompter.yes();
    ASSERT_TRUE(u.update(UnitRequest{0, 3}, true));
    // Round 3 is the last of the three rounds, so the value is 3 alone.
    EXPECT_EQ(asInt(u.db()->select(Query{"Tables", {}, {}, 1})[0].get("UpdateFromRound")), 3)
        << "the last round";
    // With another unit type saved under BridgeUnit, the update writes 0.
    u.ctx().settings.save(app::kVortell, "Bridgemate", "BridgeUnit", "BridgePad");
    u.prompter.yes();
    ASSERT_TRUE(u.update(UnitRequest{0, 2}, true));
    EXPECT_EQ(asInt(u.db()->select(Query{"Tables", {}, {}, 1})[0].get("UpdateFromRound")), 0);
}

TEST(UnitPoll, EachKindOfRowIsStoredAsTheScoreScreenWouldStoreIt) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    // Board 1 is not vulnerable; board 2 is North-South vulnerable.
    struct Case {
        int board;
        const char* contract;
        const char* result;
        const char* side;
        const char* remarks;
        int score;
    } cases[] = {
        {1, "4 H", "+1", "N", "", 450}, {2, "3 NT x", "-2", "E", "", 300},      {3, "PASS", "", "N", "", 0},
        {4, "", "", "N", "ARB", 15050}, {1, "2 S", "=", "W", "70%-30%", 17030},
    };
    // Each case is one row and one poll. The last case sends board 1 again, and its cell takes the
    // new value, so a later row replaces an earlier one.
    for (const auto& c : cases) {
        u.send(1, 1, c.board, c.contract, c.result, c.side, c.remarks);
        auto p = u.poll();
        // The ARB and 70%-30% remarks are stored as the cell values listed in cases, not as bridge
        // scores.
        EXPECT_EQ(p.anomalies.size(), 0u) << c.contract;
        EXPECT_EQ(u.cell(1, c.board, 1), c.score) << c.contract << c.result << c.remarks;
    }
    EXPECT_EQ(u.comp(1).boards.at(3, 1).ResultFlag, 0) << "a pass has no result code";
    u.send(1, 1, 2, "3 NT x", "-2", "E");
    u.poll();
    // Contract, declarer and lead are stored in the forms the scoring functions give.
    EXPECT_EQ(u.comp(1).contracts.at(2, 1).Contract, scoring::encodeContract("3 NT x"));
    EXPECT_EQ(u.comp(1).contracts.at(2, 1).Declarer, 'E');
    EXPECT_EQ(u.comp(1).contracts.at(2, 1).Lead, scoring::leadIndex("H5"));
    // Saved at once: the store read again holds the results.
    EXPECT_EQ(u.store().readSlot(u.ev().Components[1]).contracts.at(2, 1).NSScore, 300);
}

TEST(UnitPoll, ARowTheMovementDoesNotAllowIsListedWithItsReasonAndStoresNothing) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    // A stored 420 at table 1 of line A, board 1, lets the test see that the bad rows leave it
    // alone.
    u.send(1, 1, 1, "4 H", "=", "N");
    u.poll();
    ASSERT_EQ(u.cell(1, 1, 1), 420);
    struct Case {
        int section, table, board, ns, ew, round;
        const char* contract;
        const char* reason;
    } cases[] = {
        {3, 1, 1, 1, 2, 1, "4 S", "No such section"},
        {1, 9, 1, 1, 2, 1, "4 S", "No such table"},
        {1, 1, 1, 1, 2, 2, "4 S", "The table has no match in that round"},
        {1, 1, 9, 1, 2, 1, "4 S", "The board is not played at that table in that round"},
        {1, 1, 1, 2, 1, 1, "4 S", "The teams do not match the movement"},
        {1, 1, 1, 1, 2, 1, "8 S", "The contract or result cannot be scored"},
    };
    std::vector<long long> ids;
    // Each row differs from a good one in one way: section 3, table 9, round 2 not drawn, board 9,
    // teams swapped, or the contract 8 S.
    for (const auto& c : cases)
        ids.push_back(
            u.send(c.section, c.table, c.board, c.contract, "=", "N", "", false, c.ns, c.ew, c.round));
    auto p = u.poll();
    // Anomalies come one per bad row, in the order the rows were written.
    ASSERT_EQ(p.anomalies.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(p.anomalies[i].reason, cases[i].reason);
        EXPECT_EQ(p.anomalies[i].rowId, ids[i]);
        EXPECT_EQ(p.anomalies[i].text.rfind("Error: Section ", 0), 0u) << p.anomalies[i].text;
    }
    EXPECT_EQ(u.cell(1, 1, 1), 420) << "a row that cannot be scored leaves the result there";
    // recordedAnomalies reads the ledger kept beside the database, which holds each bad row once.
    EXPECT_EQ(recordedAnomalies(u.path()).size(), std::size(cases));
    // Bad rows are marked processed too, so the next poll reads nothing.
    EXPECT_EQ(u.poll().read, 0) << "the rows are marked processed";
}

TEST(UnitPoll, ErasedAndRepeatedResultsKeepTheReceivedCountsTrue) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    // One poller is used for the whole test; receivedCounts and boardsInPlay follow its polls.
    ResultPoller p(u.ctx(), u.open(), u.w().standings(), u.path());
    auto counts = p.receivedCounts();
    ASSERT_EQ(counts.size(), 6u) << "two lines, three rounds";
    // 16 is 4 tables × 4 boards of line A in round 1.
    EXPECT_EQ(counts[0].expected, 16);
    EXPECT_EQ(counts[0].received, 0);
    EXPECT_EQ(counts[1].expected, 0) << "round 2 is not drawn";
    u.send(1, 1, 1, "4 H", "=", "N");
    u.send(1, 1, 1, "4 H", "+1", "N");  // sent again: replaces, not counted twice
    u.send(1, 1, 2, "1 NT", "=", "S");
    p.poll();
    EXPECT_EQ(u.cell(1, 1, 1), 450);
    // Boards 1 and 2 were received; board 1 counts once, though two rows came for it.
    EXPECT_EQ(p.receivedCounts()[0].received, 2);
    // The erased row clears board 2, and NOT PLAYED stores nothing for board 3, so only board 1 is
    // counted.
    u.send(1, 1, 2, "1 NT", "=", "S", "", true);
    u.send(1, 1, 3, "", "", "N", "NOT PLAYED");
    p.poll();
    EXPECT_EQ(u.cell(1, 2, 1), scoring::Unscored) << "an erased result clears the cell";
    EXPECT_EQ(u.cell(1, 3, 1), scoring::Unscored) << "a board not played stores nothing";
    EXPECT_EQ(p.receivedCounts()[0].received, 1);
    // The boards list: table 1 still plays boards 2-4 in round 1; every other table all four.
    auto inPlay = p.boardsInPlay(true);
    // 8 entries are 2 lines × 4 tables in use.
    ASSERT_EQ(inPlay.size(), 8u);
    EXPECT_EQ(inPlay[0].boards, (std::vector<int>{2, 3, 4}));
    // The label is the section letter, spaces, then the table number.
    EXPECT_EQ(inPlay[0].table, "A   1");
}

TEST(UnitPoll, RowsOfARoundAfterReceiveUpToWaitForIt) {
    UnitWorld u;
    u.assign(2, {{1, 3}, {2, 4}, {5, 7}, {6, 8}});
    ASSERT_EQ(u.create().message, "");
    // A round 2 row: board 5, teams 1 v 3 at table 1 of line A.
    u.send(1, 1, 5, "3 S", "=", "N", "", false, 1, 3, 2);
    ResultPoller p(u.ctx(), u.open(), u.w().standings(), u.path());
    // Reading up to round 1 skips the round 2 row and leaves it unmarked for later.
    EXPECT_EQ(p.poll(1).read, 0);
    auto r = p.poll(15);
    EXPECT_EQ(r.stored.size(), 1u);
    // 3 S made, not vulnerable, scores 140.
    EXPECT_EQ(u.cell(1, 5, 1), 140);
}

TEST(UnitPoll, APollCutShortBeforeItsMarksStoresNothingTwice) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    u.send(1, 1, 1, "4 H", "=", "N");
    u.send(1, 2, 9, "4 H", "=", "N");  // an anomaly
    auto first = u.poll();
    ASSERT_EQ(first.stored.size(), 1u);
    // The marks lost, as when the poller is stopped after saving the results; the scorer then keys a
    // different result on the board.
    u.db()->update("ReceivedData", Row{{"Processed", Value{0LL}}}, {});
    u.comp(1).contracts.at(1, 1).NSScore = 100;
    auto again = u.poll();
    // Both rows are read again, but the ledger knows them, so nothing is stored, listed or
    // recorded a second time.
    EXPECT_EQ(again.read, 2);
    EXPECT_EQ(again.alreadyHandled, 2);
    EXPECT_TRUE(again.stored.empty());
    EXPECT_TRUE(again.anomalies.empty());
    // The scorer's 100 stays, because the ledger stops the stored row being stored over it.
    EXPECT_EQ(u.cell(1, 1, 1), 100) << "a row already stored is not stored again";
    EXPECT_EQ(recordedAnomalies(u.path()).size(), 1u);
    EXPECT_EQ(u.poll().read, 0);
    // "Read All Results" reads every row again and stores it; anomalies are not listed twice.
    auto all = u.poll(true);
    EXPECT_EQ(all.read, 2);
    EXPECT_EQ(u.cell(1, 1, 1), 420);
    EXPECT_EQ(recordedAnomalies(u.path()).size(), 1u);
}

TEST(UnitPoll, RowsWhoseKeysCannotBeReadAreListedOnceWithTheReason) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    struct Case {
        const char* field;
        Value value;
        const char* reason;
    } cases[] = {
        {"Section", Value{}, "Section is empty"},
        {"Table", Value{std::string("T1")}, "Table is not a whole number"},
        {"Round", Value{}, "Round is empty"},
        {"Round", Value{std::string("one")}, "Round is not a whole number"},
        {"Round", Value{16LL}, "Round 16 is out of range"},
        {"Round", Value{0LL}, "Round 0 is out of range"},
        {"Round", Value{-3LL}, "Round -3 is out of range"},
        {"Board", Value{}, "Board is empty"},
        {"PairNS", Value{std::string("")}, "PairNS is not a whole number"},
        {"PairEW", Value{}, "PairEW is empty"},
    };
    std::vector<long long> ids;
    // Each row is sent whole, then one key field is overwritten by ID, so only that field is
    // unreadable. An empty string counts as not a whole number, not as empty.
    for (const auto& c : cases) {
        long long id = u.send(1, 1, 1, "4 S", "=", "N");
        u.db()->update("ReceivedData", Row{{c.field, c.value}}, {{"ID", "=", Value{id}}});
        ids.push_back(id);
    }
    // A good row for board 2 is sent beside the bad ones.
    u.send(1, 1, 2, "3 NT", "=", "S");
    auto p = u.poll();
    EXPECT_EQ(p.stored.size(), 1u) << "the good row beside them";
    ASSERT_EQ(p.anomalies.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(p.anomalies[i].rowId, ids[i]);
        EXPECT_EQ(p.anomalies[i].reason, cases[i].reason) << cases[i].field;
    }
    EXPECT_EQ(u.cell(1, 1, 1), scoring::Unscored);
    EXPECT_EQ(recordedAnomalies(u.path()).size(), std::size(cases));
    auto next = u.poll();
    // Unreadable rows are marked as well, so they are not read at the next poll.
    EXPECT_EQ(next.read, 0) << "listed once, not read again at every poll";
    EXPECT_EQ(recordedAnomalies(u.path()).size(), std::size(cases));
}

TEST(UnitPoll, ANewSessionsDatabaseStartsANewLedgerAndStoresEveryResult) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    u.send(1, 1, 1, "4 H", "=", "N");
    u.send(1, 2, 9, "4 H", "=", "N");  // an anomaly of the first session
    ASSERT_EQ(u.poll().stored.size(), 1u);
    ASSERT_EQ(u.cell(1, 1, 1), 420);

    u.prompter.answer(app::Answer::Yes);  // "Start a New Session"
    // A new session recreates the database and starts an empty ledger; the old pair goes to
    // backups.
    ASSERT_EQ(u.create().message, "");
    EXPECT_TRUE(recordedAnomalies(u.path()).empty()) << "the old session's anomalies stay with its backup";
    // The new database numbers its rows from 1 again.
    EXPECT_EQ(u.send(1, 1, 1, "3 NT", "+1", "N"), 1);
    u.send(1, 1, 2, "2 S", "=", "E");
    auto p = u.poll();
    EXPECT_EQ(p.stored.size(), 2u);
    EXPECT_EQ(p.alreadyHandled, 0);
    // 3 NT +1 gives 430, and 2 S made by East gives -110 to North-South.
    EXPECT_EQ(u.cell(1, 1, 1), 430);
    EXPECT_EQ(u.cell(1, 2, 1), -110);
    EXPECT_EQ(u.poll().read, 0);

    // The backup keeps its ledger beside it.
    std::vector<std::filesystem::path> backups;
    // Backup files with the database's extension count here, except those whose stem holds
    // "-Received". One database backup remains.
    for (const auto& e : std::filesystem::directory_iterator(u.ctx().backupsFolder))
        if (e.path().extension() == u.path().extension() &&
            e.path().stem().string().find("-Received") == std::string::npos)
            backups.push_back(e.path());
    ASSERT_EQ(backups.size(), 1u);
    ASSERT_EQ(recordedAnomalies(backups[0]).size(), 1u);
    // Its ledger still holds the first session's anomaly on board 9.
    EXPECT_EQ(recordedAnomalies(backups[0])[0].board, 9);
}

TEST(UnitPoll, ALedgerLeftFromAnotherDatabasePassesOverNoRowOfThisOne) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    u.send(1, 1, 1, "4 H", "=", "N");
    u.send(1, 1, 2, "4 H", "=", "N");
    ASSERT_EQ(u.poll().stored.size(), 2u);
    // The database replaced behind the program's back: its ledger file stays.
    for (const char* extra : {"", "-wal", "-shm"}) std::filesystem::remove(u.path().string() + extra);
    unitDatabase(u.path())->create(unitTables(false));
    // addNewRecords fills the empty database again before any row is sent.
    ASSERT_EQ(addNewRecords(u.ctx(), u.open(), u.path(), false, UnitRequest{}), "");
    u.send(1, 1, 1, "3 NT", "+1", "N");
    u.send(1, 1, 2, "4 H", "=", "N");  // the same content as the old database's row 2
    auto p = u.poll();
    // Row 2 may be taken as known or stored again; either way it is handled once.
    EXPECT_EQ(p.stored.size() + static_cast<size_t>(p.alreadyHandled), 2u);
    EXPECT_EQ(u.cell(1, 1, 1), 430) << "a different row under an ID the ledger knows is stored";
    // Every row ends up marked, whichever path it took.
    EXPECT_EQ(u.db()->count("ReceivedData", {{"Processed", "=", Value{0LL}}}), 0);
    // A row changed in place and handed over again is read as the new row it is.
    u.db()->update("ReceivedData",
                   Row{{"Contract", Value{std::string("1 NT")}},
                       {"Result", Value{std::string("=")}},
                       {"Processed", Value{0LL}}},
                   {{"ID", "=", Value{1LL}}});
    // The changed row under ID 1 is stored: 1 NT made gives 90.
    p = u.poll();
    EXPECT_EQ(p.stored.size(), 1u);
    EXPECT_EQ(u.cell(1, 1, 1), 90);
}

TEST(UnitPoll, ALedgerLeftWithoutItsTablesIsMadeAgain) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    // As a poller stopped between creating the ledger's file and its tables leaves it.
    std::ofstream(ledgerPath(u.path()), std::ios::binary).flush();
    u.send(1, 1, 1, "4 H", "=", "N");
    // A zero-length ledger file gets its tables made, and the row is stored once.
    auto p = u.poll();
    EXPECT_EQ(p.stored.size(), 1u);
    EXPECT_EQ(u.poll().read, 0);
}

TEST(UnitPoll, ALockedDatabaseIsLoggedAndReadAtTheNextPoll) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    u.ctx().unitLogFile = u.dir.path() / "BMLog.txt";
    u.send(1, 1, 1, "4 H", "=", "N");
    {
        // The other program holds the file in an exclusive lock for the whole poll.
        auto holder = u.db();
        // The holder's transaction writes to Tables and holds the write for the whole poll.
        holder->transaction([&] {
            holder->update("Tables", Row{{"Status", Value{1LL}}}, {});
            auto slowDb = sqliteDatabase(u.path(), 20);
            (void)slowDb;
            ResultPoller p(u.ctx(), u.open(), u.w().standings(), u.path());
            // The poll reads and stores under the lock. Only the marking fails, which sets locked.
            auto r = p.poll();
            // A reader is never blocked by a writer; only the marks wait, and they are made next time.
            EXPECT_EQ(r.stored.size(), 1u);
            EXPECT_TRUE(r.locked);
        });
    }
    auto next = u.poll();
    // The next poll, with no lock, finds the row unmarked. The ledger knows it, so it is counted
    // as already handled and is marked now.
    EXPECT_EQ(next.alreadyHandled, 1);
    EXPECT_EQ(u.poll().read, 0);
    std::ifstream log(u.ctx().unitLogFile);
    std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("locked"), std::string::npos) << text;
}

TEST(UnitSimulator, EveryResultItWritesIsStoredAndEveryBadRowListed) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    SimulatorOptions o;
    o.badRowsPercent = 30;
    o.erasedPercent = 20;
    o.players = true;
    o.seed = 7;
    // Seed 7 makes the run repeatable: 30% bad rows, 20% erased, and seats filled with player
    // numbers.
    auto rep = simulateUnits(u.path(), o);
    EXPECT_EQ(rep.results.size(), 32u) << "two lines of four tables, four boards";
    EXPECT_GT(rep.badRows, 0);
    // 32 is 2 lines × 4 tables × 4 seats.
    EXPECT_EQ(rep.playerNumbers, 32) << "the seats of the tables in play";
    auto p = u.poll();
    // Each bad row the simulator wrote becomes exactly one anomaly.
    EXPECT_EQ(static_cast<int>(p.anomalies.size()), rep.badRows);
    std::vector<long long> listed;
    for (const auto& a : recordedAnomalies(u.path())) listed.push_back(a.rowId);
    // The ledger lists the bad rows in the order simulateUnits reports them.
    EXPECT_EQ(listed, rep.badRowIds);
    for (const auto& [key, r] : rep.results) {
        auto [section, table, round, board] = key;
        // The expected cell is the ARB value, 0 for a pass, or else calculateScore for the board,
        // contract, side and result written.
        int expected = r.remarks == "ARB" ? 15050
                       : r.contract == "PASS"
                           ? 0
                           : scoring::calculateScore(board, r.contract, r.side, r.result).score;
        EXPECT_EQ(u.cell(section, board, table), expected) << section << " " << table << " " << board;
    }
    // Run again: every board has its result, so nothing more is written.
    EXPECT_EQ(simulateUnits(u.path(), o).rowsWritten, 0);
}

TEST(UnitPlayers, NumbersTypedAtTheTablesRegisterPlayersAndSetLineups) {
    UnitWorld u;
    u.assign(2, {{1, 3}, {2, 4}, {5, 7}, {6, 8}});
    ASSERT_EQ(u.create().message, "");
    // seat sets one PlayerNumbers row's number, name and round, and clears Processed as a new
    // entry would.
    auto seat = [&](int section, int table, const char* dir, const std::string& number,
                    const std::string& name, int round) {
        u.db()->update("PlayerNumbers",
                       Row{{"Number", Value{number}},
                           {"Name", Value{name}},
                           {"Round", Value{static_cast<long long>(round)}},
                           {"Processed", Value{0LL}}},
                       {{"Section", "=", Value{static_cast<long long>(section)}},
                        {"Table", "=", Value{static_cast<long long>(table)}},
                        {"Direction", "=", Value{std::string(dir)}}});
    };
    auto read = [&] { return u.readNumbers(u.path()); };
    // entry gives the trimmed name at a team's member place, or "?" when no slot holds the team.
    auto entry = [&](int team, int member) {
        for (const auto& p : players::eventTeamPlaces(u.store(), u.event))
            if (p.team == team) return app::trim(u.store().slot(p.slot).names.PlayerName(p.t, member));
        return std::string("?");
    };
    // Round 1: each player goes to the squad place of the seat.
    seat(1, 1, "N", "", "Ann North", 1);
    seat(1, 1, "E", "", "Eve East", 1);
    seat(1, 1, "W", "abc", "n/a", 1);  // neither a number nor a name: not taken
    // Line A, table 1, round 1 is team 1 v 2. North joins team 1 at place 1, and East joins team 2
    // at place 3.
    auto r = read();
    EXPECT_EQ(r.taken, 2);
    EXPECT_EQ(entry(1, 1), "Ann North");
    EXPECT_EQ(entry(2, 3), "Eve East");
    players::Lineups lu(u.store(), u.event);
    // seats(team, round)[i] is the member place at seat i, North first, so East is index 2.
    EXPECT_EQ(lu.seats(1, 1)[0], 1);
    EXPECT_EQ(lu.seats(1, 3)[0], 1) << "set to the end of play";
    EXPECT_EQ(lu.seats(2, 1)[2], 3);
    EXPECT_EQ(read().taken, 0) << "the rows are marked read";
    // Round 2: team 1 sits North-South at table 1 of line A again; a known player keeps her place, a
    // new one takes the first free place from 5 on.
    seat(1, 1, "S", "", "Ann North", 2);
    // In round 2, table 1 of line A is team 1 v 3, with team 1 North-South.
    seat(1, 1, "N", "", "Bob Extra", 2);
    read();
    EXPECT_EQ(entry(1, 5), "Bob Extra");
    EXPECT_EQ(lu.seats(1, 1)[0], 1) << "round 1 is left as it was";
    // North holds Bob at place 5, and South keeps Ann at place 1.
    EXPECT_EQ(lu.seats(1, 2)[0], 5);
    EXPECT_EQ(lu.seats(1, 2)[1], 1);
    // Places 6, 7 and 8 filled: a ninth player is refused after the question.
    for (int m = 6; m <= 8; ++m)
        u.store().slot(u.ev().Components[1]).names.PlayerName(1, m) = "P" + std::to_string(m);
    seat(1, 1, "N", "", "Carl Ninth", 2);
    // Ok lets the run continue, with Carl listed as refused.
    u.prompter.answer(app::Answer::Ok);
    r = read();
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0], "Carl Ninth cannot be registered. 8 players already registered for team 1");

    // The question stops the run before anything of the batch is kept or logged; the run with the
    // answer registers the rest of the batch and logs it once.
    u.ctx().unitLogFile = u.dir.path() / "BMLog.txt";
    // Places 5 to 8 of team 2 are filled.
    for (const auto& p : players::eventTeamPlaces(u.store(), u.event))
        if (p.team == 2)
            for (int m = 5; m <= 8; ++m)
                u.store().slot(p.slot).names.PlayerName(p.t, m) = "Q" + std::to_string(m);
    seat(1, 1, "E", "", "Dan Fresh", 2);  // team 3, a new player: place 5
    seat(1, 2, "N", "", "Eve Ninth", 2);  // team 2, every place taken
    const std::string full = "Eve Ninth cannot be registered. 8 players already registered for team 2";
    // Called with no answers, it returns the question about the full team before keeping anything.
    const auto asked = std::get<app::Question>(
        readPlayerNumbers(u.ctx(), u.open(), u.w().names(), u.path(), true, false, app::Answers{}));
    EXPECT_EQ(asked.text, full);
    EXPECT_EQ(asked.choices, app::Choices::OkCancel);
    EXPECT_EQ(asked.icon, app::Icon::Warning);
    EXPECT_TRUE(asked.defaultYes);
    EXPECT_EQ(entry(3, 5), "") << "nothing is kept from a run that stops at the question";
    EXPECT_EQ(u.logged("Player Numbers"), 0);
    u.prompter.answer(app::Answer::Ok);
    r = read();
    EXPECT_EQ(r.refused, std::vector<std::string>{full});
    EXPECT_EQ(entry(3, 5), "Dan Fresh");
    // The log line counts the two numbers of the batch.
    EXPECT_EQ(u.logged("Process 2 Player Numbers"), 1);
    EXPECT_EQ(read().taken, 0) << "both rows are marked read";

    // "Read Names" reads every row again: its click is logged once, in the run past the questions.
    u.prompter.answer(app::Answer::Ok).answer(app::Answer::Ok);  // Carl and Eve, still ninth players
    // The "read" answer is given up front. The run reads every row again, and Carl and Eve are
    // refused again, using both queued Oks.
    const auto all = app::runAsking(
        u.prompter,
        [&](const app::Answers& a) {
            return readNamesFromUnits(u.ctx(), u.open(), u.w().names(), u.path(), false, a);
        },
        app::Answers{{"read", true}});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->numbers.refused.size(), 2u);
    EXPECT_EQ(u.logged("Command Read Player Numbers clicked"), 1);
    EXPECT_TRUE(u.prompter.answers.empty());
}

TEST(UnitPlayers, SeatsAreLookedUpByAnIndexThatAddsNoFieldAndRowsReadAreMarkedWithoutIt) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    // The look-up as the control program's engine would plan it.
    auto plan = [&] {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open_v2(u.path().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw,
                           "EXPLAIN QUERY PLAN UPDATE PlayerNumbers SET Processed = 1 WHERE Section = ?1 AND "
                           "\"Table\" = ?2 AND Direction = ?3 AND Number = ?4",
                           -1, &st, nullptr);
        std::string detail;
        while (sqlite3_step(st) == SQLITE_ROW)
            detail += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return detail;
    };
    // The index over Section, Table, Direction and Number is used for the lookup.
    EXPECT_NE(plan().find("USING INDEX"), std::string::npos) << plan();
    std::vector<std::string> fields;
    for (const auto& f : u.db()->fields("PlayerNumbers")) fields.push_back(f.name);
    // The field list is unchanged, so the index adds no column.
    EXPECT_EQ(fields, (std::vector<std::string>{"Section", "Table", "Direction", "Number", "TimeLog",
                                                "Processed", "Round", "Name", "Updated"}));

    // A database made before the index was: the rows read are marked all the same.
    sqlite3* raw = nullptr;
    sqlite3_open_v2(u.path().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Dropping the index stands for a database made before the index existed.
    EXPECT_EQ(sqlite3_exec(raw, "DROP INDEX \"PlayerNumbers_Section_Table_Direction_Number\"", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_EQ(plan().find("USING INDEX"), std::string::npos) << plan();
    u.db()->update("PlayerNumbers", Row{{"Name", Value{std::string("Ann North")}}, {"Processed", Value{0LL}}},
                   {{"Section", "=", Value{1LL}},
                    {"Table", "=", Value{1LL}},
                    {"Direction", "=", Value{std::string("N")}}});
    // Without the index, the row is still found and marked by its key.
    EXPECT_EQ(u.readNumbers(u.path()).taken, 1);
    EXPECT_EQ(u.db()->count("PlayerNumbers", {{"Processed", "=", Value{0LL}}}), 0);
}

TEST(UnitPlayers, EntryAtTheHomeTableHoldsUntilAnEntryGivesARound) {
    // Round 1 of line A: team 1 is at home against 2 at table 1, team 3 against 4 at table 2. An East
    // player keys in at each table, table 1's read first; a round given marks an entry at its seat.
    struct Case {
        bool homeEntry;
        int round1, round2;  ///< the rounds given at tables 1 and 2 (0: none)
        int team1, team2;    ///< the teams the two players join
    };
    // In the first case, home entry is off, so the East players join the East-West teams, 2 and 4.
    // In the second, the home teams 1 and 3 take them. In the third, table 1's round, read first,
    // sends the whole batch by seat. In the fourth, table 1 has no round and goes home to team 1,
    // while table 2's round seats its player with team 4.
    for (const auto& c : std::vector<Case>{{false, 0, 0, 2, 4},
                                           {true, 0, 0, 1, 3},
                                           {true, 1, 0, 2, 4},  // a round first: the whole batch by seat
                                           {true, 0, 1, 1, 4}}) {
        SCOPED_TRACE(testing::Message()
                     << "home entry " << c.homeEntry << ", rounds " << c.round1 << " " << c.round2);
        UnitWorld u;
        u.ctx().settings.saveInt(app::kWex, "Settings", "HomeTableEntry", c.homeEntry ? 1 : 0);
        ASSERT_EQ(u.create().message, "");
        for (auto [table, name, round] :
             {std::tuple{1LL, "Eve One", c.round1}, std::tuple{2LL, "Eli Two", c.round2}})
            u.db()->update("PlayerNumbers",
                           Row{{"Number", Value{std::string()}},
                               {"Name", Value{std::string(name)}},
                               {"Round", Value{static_cast<long long>(round)}},
                               {"Processed", Value{0LL}}},
                           {{"Section", "=", Value{1LL}},
                            {"Table", "=", Value{table}},
                            {"Direction", "=", Value{std::string("E")}}});
        auto r = u.readNumbers(u.path());
        ASSERT_EQ(r.taken, 2);
        EXPECT_TRUE(r.refused.empty());
        auto member = [&](int team) {
            for (const auto& p : players::eventTeamPlaces(u.store(), u.event))
                if (p.team == team) return app::trim(u.store().slot(p.slot).names.PlayerName(p.t, 3));
            return std::string("?");
        };
        EXPECT_EQ(member(c.team1), "Eve One");
        EXPECT_EQ(member(c.team2), "Eli Two");
        players::Lineups lu(u.store(), u.event);
        // Every case puts the first player East, at place 3, in round 1 for the team joined.
        EXPECT_EQ(lu.seats(c.team1, 1)[2], 3) << "the player sits East for the team joined";
    }
}

TEST(UnitPlayers, WriteNamesSendsTheFirstFourOfEachTeamOrWarns) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    // Team 1 gets a name at place 1, and team 2 at place 4.
    u.store().slot(u.ev().Components[1]).names.PlayerName(1, 1) = "Ann North";
    u.store().slot(u.ev().Components[1]).names.PlayerName(2, 4) = "Will West";
    EXPECT_EQ(writeNamesToUnits(u.ctx(), u.open(), u.w().names(), u.path()), "Names have been sent to BCS");
    auto rows = u.db()->select(
        Query{"PlayerNumbers", {{"Table", "=", Value{1LL}}, {"Section", "=", Value{1LL}}}, {}, 0});
    ASSERT_EQ(rows.size(), 4u);
    // Among table 1's rows, Ann comes first and Will fourth, and each is marked processed.
    EXPECT_EQ(asText(rows[0].get("Name")), "Ann North");
    EXPECT_EQ(asText(rows[3].get("Name")), "Will West");
    EXPECT_EQ(asInt(rows[0].get("Processed")), 1);

    UnitWorld none;
    ASSERT_EQ(none.create().message, "");
    // Clearing round 1's matches at all five tables of both lines leaves no initial lineup.
    for (int k = 1; k <= 2; ++k)
        for (int t = 1; t <= 5; ++t) events::setTableMatch(none.comp(k).event, t, 1, {});
    EXPECT_EQ(writeNamesToUnits(none.ctx(), none.open(), none.w().names(), none.path()),
              "Warning - No names sent as Initial Round Lineup has not yet been defined");
}

TEST(UnitsScreen, SuspiciousScoresAndTheControlProgramsCommandLine) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    // Board 1: North-South make 6 hearts at one table, East-West 6 spades at another; board 2
    // sees spades declared by both sides; board 3 seven overtricks in one club.
    u.send(1, 1, 1, "6 H", "=", "N");
    u.send(1, 2, 1, "6 S", "=", "E");
    u.send(1, 3, 2, "2 S", "=", "N");
    u.send(1, 4, 2, "3 S", "-1", "W");
    u.send(1, 1, 3, "1 C", "+6", "S");
    u.poll();
    // suspiciousScores reads the stored results and returns each finding with board, reason, text
    // and slot.
    auto list = suspiciousScores(u.open());
    using R = SuspiciousReason;
    std::vector<std::pair<int, R>> seen;
    for (const auto& s : list) seen.push_back({s.board, s.reason});
    EXPECT_EQ(seen, (std::vector<std::pair<int, R>>{
                        {1, R::BigScoresBothWays}, {2, R::BothDeclaredSpades}, {3, R::SixOvertricks}}))
        << list.size();
    ASSERT_EQ(list.size(), 3u);
    // The text names the two teams at the table, then the reason.
    EXPECT_EQ(list[2].text, "1 v 2 > 6 Overtricks/Undertricks");
    // A ticked entry is left out of the next list.
    EXPECT_EQ(suspiciousScores(u.open(), {{R::BothDeclaredSpades, 2, list[1].slot}}).size(), 2u);

    struct Case {
        const char* type;
        bool reset, concurrent;
        int deals;
        const char* line;
    } cases[] = {
        {"Bridgemate", true, false, 3, "bcs.exe /f:[E.sqlite] /s /r /h:[1,2,3]"},
        {"Bridgemate", false, true, 0, "bcs.exe /f:[E.sqlite] /r/pi"},
        {"BridgePad", false, false, 0, "bcs.exe /f:\"[E.sqlite]\" /r"},
        {"BridgePhone", true, false, 0, "bcs.exe Brindlow E.sqlite Start  WLAN"},
    };
    // launchCommandLine joins the program, the database and the switches. Reset, concurrent play
    // and the number of deals change the switches, and each unit type quotes and arranges the
    // parts in its own way.
    for (const auto& c : cases)
        EXPECT_EQ(
            launchCommandLine(c.type, "bcs.exe", "E.sqlite", launchSwitches(c.reset, c.concurrent, c.deals)),
            c.line);
}

TEST(UnitsScreen, TheLaunchIsRefusedWithoutTheProgramThenAsksAndSendsTheSessionsHandRecords) {
    UnitWorld u;
    ASSERT_EQ(u.create().message, "");
    u.ctx().unitLogFile = u.dir.path() / "BMLog.txt";
    auto launch = [&](bool reset, const app::Answers& answers) {
        return prepareControlLaunch(u.ctx(), u.open(), u.path(), reset, answers);
    };
    auto logged = [&](const std::string& line) {
        std::ifstream in(u.ctx().unitLogFile);
        int n = 0;
        for (std::string l; std::getline(in, l);) n += l.find(line) != std::string::npos;
        return n;
    };
    const auto program = u.dir.path() / "Control.exe";
    u.ctx().settings.save("Vortell", "Bridgemate", "BMFile", program.string());
    // The program path is saved, but no file is there. Even with launch answered true, the launch
    // is refused as NotFound without a question.
    auto missing = std::get<0>(launch(true, {{"launch", true}}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.refusal().reason, app::Reason::NotFound);
    EXPECT_EQ(missing.refusal().message.rfind("BCS Program File does not exist?", 0), 0u);

    std::ofstream(program) << "installed, not running";
    // With the file present and no answer, the launch returns its question.
    const auto asked = std::get<app::Question>(launch(true, {}));
    EXPECT_EQ(asked.id, "launch");
    EXPECT_EQ(asked.text.rfind("Launch Bridgemate program with Server Reset / Player Number Entry?", 0), 0u);
    EXPECT_NE(asked.text.find("will start from Round 1"), std::string::npos) << asked.text;
    EXPECT_EQ(logged("Launch Tabulon Software"), 0) << "nothing is logged before the answer";
    // A declined launch is logged once, after the answer.
    EXPECT_TRUE(std::get<0>(launch(true, {{"launch", false}})).refusal().wasDeclined());
    EXPECT_EQ(logged("Launch Tabulon Software (with Server Reset)/ Player Number Entry"), 1);

    // The hand records go with the launch when the session's first component has its deal file.
    const std::string db = u.path().string();
    auto line = [&] { return std::get<0>(launch(false, {{"launch", true}}))->commandLine; };
    EXPECT_EQ(line(), program.string() + " /f:[" + db + "] /r");
    const auto comps = u.open().sessionComponents();
    std::filesystem::create_directories(u.ctx().programFolder / "Deals");
    // A deal file in programFolder/Deals, named by the first component's DealFile, adds /h.
    std::ofstream(u.ctx().programFolder / "Deals" / "Night.pbn") << "[Board \"1\"]";
    u.store().slot(comps[0]).event.DealFile = "Night.pbn";
    std::string sections;
    // The sections are numbered from 1 to the number of components, joined by commas.
    for (size_t i = 1; i <= comps.size(); ++i) sections += (i > 1 ? "," : "") + std::to_string(i);
    EXPECT_EQ(line(), program.string() + " /f:[" + db + "] /r /h:[" + sections + "]");
    EXPECT_EQ(logged("Command Launch BCS clicked"), 4) << "once a launch: missing, declined, two started";
}

TEST(UnitPoll, AnAccessUnitDatabaseIsPolledAndItsPlayersReadWithoutWritingIt) {
    UnitWorld u;
    u.ctx().unitLogFile = u.dir.path() / "BMLog.txt";
    // The .bws file is written by the test's Jet writer from the unit schema. It is only read
    // here.
    const auto bws = u.dir.path() / "Units.bws";
    const long long ns = u.comp(1).event.TableAssign(1, 1, 1), ew = u.comp(1).event.TableAssign(1, 1, 2);
    using Cells = std::map<std::string, test::JetCell>;
    // TimeLog's minute is "3" followed by the ID, so the rows read 19:31, 19:32 and 19:33.
    auto result = [&](long long id, long long board, const char* contract, const char* made,
                      const char* side) {
        return Cells{{"ID", id},
                     {"Section", 1LL},
                     {"Table", 1LL},
                     {"Round", 1LL},
                     {"Board", board},
                     {"PairNS", ns},
                     {"PairEW", ew},
                     {"NS/EW", std::string(side)},
                     {"Contract", std::string(contract)},
                     {"Result", std::string(made)},
                     {"LeadCard", std::string("H5")},
                     {"Remarks", std::string()},
                     {"DateLog", std::string("2024-06-01")},
                     {"TimeLog", std::string("2024-06-01 19:3") + std::to_string(id) + ":00"},
                     {"Processed", false},
                     {"Erased", false}};
    };
    auto seat = [](const char* dir, test::JetCell number, test::JetCell name) {
        return Cells{{"Section", 1LL},    {"Table", 1LL}, {"Direction", std::string(dir)},
                     {"Number", number},  {"Name", name}, {"Round", 1LL},
                     {"Processed", false}};
    };
    std::vector<test::JetTable> tables;
    for (const auto& t : unitTables(false)) {
        if (t.name == "ReceivedData") {
            // Row 3 has an empty Round.
            auto noRound = result(3, 3, "2 S", "=", "N");
            noRound["Round"] = test::JetCell{};
            tables.push_back(test::unitJetTable(
                t.name, {result(1, 1, "4 H", "+1", "N"), result(2, 2, "3 NT x", "-2", "E"), noRound}));
        } else if (t.name == "PlayerNumbers") {
            tables.push_back(test::unitJetTable(
                t.name, {seat("N", std::string(""), std::string("Renée North")),
                         seat("E", std::string(""), std::string("Jürgen Øst")), seat("W", {}, {})}));
        } else {
            tables.push_back(test::unitJetTable(t.name));
        }
    }
    test::writeJetFile(bws, tables);
    std::ifstream in(bws, std::ios::binary);
    // The file's bytes are kept so they can be compared after the polls.
    const std::string before((std::istreambuf_iterator<char>(in)), {});

    ResultPoller p(u.ctx(), u.open(), u.w().standings(), bws);
    auto r = p.poll(15, false);
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.locked) << "a file that is only read is not a lock to wait out";
    EXPECT_EQ(r.stored.size(), 2u);
    ASSERT_EQ(r.anomalies.size(), 1u);
    EXPECT_EQ(r.anomalies[0].reason, "Round is empty");
    EXPECT_EQ(u.cell(1, 1, 1), 450);
    EXPECT_EQ(u.cell(1, 2, 1), 300);
    EXPECT_EQ(u.cell(1, 3, 1), scoring::Unscored);
    EXPECT_EQ(u.comp(1).contracts.at(2, 1).Declarer, 'E');
    // 19:33 is the time of row 3, the anomaly, so the latest time is taken from all rows read, not
    // only those stored.
    EXPECT_EQ(r.latest, "Latest Result at 2024-06-01 19:33:00");
    // The rows cannot be marked in the file: the ledger keeps them from being stored or listed twice.
    auto again = p.poll(15, false);
    EXPECT_TRUE(again.stored.empty());
    EXPECT_TRUE(again.anomalies.empty());
    // The file has no marks, so all three rows are read again. The ledger knows each of them.
    EXPECT_EQ(again.alreadyHandled, 3);
    EXPECT_EQ(recordedAnomalies(bws).size(), 1u);

    auto players = u.readNumbers(bws);
    EXPECT_EQ(players.error, "");
    EXPECT_EQ(players.taken, 2) << "the seat with neither number nor name is passed over";
    auto entry = [&](int team, int member) {
        for (const auto& pl : players::eventTeamPlaces(u.store(), u.event))
            if (pl.team == team) return app::trim(u.store().slot(pl.slot).names.PlayerName(pl.t, member));
        return std::string("?");
    };
    // North joins team ns at place 1, and East joins team ew at place 3.
    EXPECT_EQ(entry(static_cast<int>(ns), 1), "Renée North");
    EXPECT_EQ(entry(static_cast<int>(ew), 3), "Jürgen Øst");

    std::ifstream after(bws, std::ios::binary);
    // The file is unchanged byte for byte.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), before);
    std::ifstream log(u.ctx().unitLogFile);
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("Rows not marked as read: Access databases are read here, never written"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("locked"), std::string::npos) << text;
}
