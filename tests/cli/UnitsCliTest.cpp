// A session scored with table-top units from the command line: the simulator fills the unit database
// while the program polls it, and the standings come out as if every result had been keyed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "support/AccessFile.h"
#include "support/CliRun.h"
#include "units/ResultPoller.h"
#include "units/Simulator.h"
#include "units/UnitDatabase.h"
#include "units/UnitSchema.h"

using namespace kestrova;
using kestrova::test::CliResult;
using kestrova::test::runCli;
namespace fs = std::filesystem;

namespace {

/// Two data folders holding the same 20-team event (lines A and B of ten tables, three rounds of four
/// boards): one scored by the units, one by keying the same results.
struct TwoHomes {
    // Both data folders and the common data folder live under one temporary folder, so every test
    // starts from empty folders and leaves nothing behind.
    test::TempDir dir;
    fs::path units = dir / "units", keyed = dir / "keyed";
    // Passed as the event argument to every command; database() spells the same 3 into the
    // database file name, so the two must change together.
    const std::string slot = "3";

    TwoHomes() {
        // Set before any command runs, so both homes share one common data folder; the last
        // argument 1 overwrites a value an earlier test in the same process left in the
        // environment.
        setenv("KESTROVA_COMMON_DATA", (dir / "common").c_str(), 1);
        for (const auto& home : {units, keyed}) {
            // Both homes get the same event: 3 rounds, sections A and B of 10 tables, and 4 boards
            // a round, so each round has 2 x 10 x 4 = 80 results.
            auto r = runCli(home, {"events", "create", "--rounds", "3", "--section", "A/B:10", "--boards",
                                   "4", "--date", "01/06/2024"});
            EXPECT_EQ(r.code, 0) << r.err;
        }
    }
    // Only the units home has a unit database; its file name carries the slot number and the
    // event's date.
    fs::path database() const { return units / "Databases" / "Event3-Jun01-2024.sqlite"; }
    // Runs a command and records a failure with its error and normal output, but still returns the
    // result so the caller can check the output; EXPECT rather than ASSERT lets the test go on
    // after a failed command.
    CliResult ok(const fs::path& home, std::vector<std::string> args) {
        auto r = runCli(home, args);
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        return r;
    }
    /// Draws round r in both folders; the draws must agree, the standings being the same.
    void draw(int r) {
        // Each folder draws from its own standings, so equal draws show that the standings still
        // agreed before this round.
        ok(units, {"draw", slot});
        ok(keyed, {"draw", slot});
        const std::vector<std::string> show{"show-draw", slot, "--round", std::to_string(r)};
        // A failed ASSERT here returns only from draw; the calling test goes on.
        ASSERT_EQ(ok(units, show).out, ok(keyed, show).out);
    }
    /// Keys every simulated result of `rep` on the score screen of the other folder.
    void key(const units::SimulatorReport& rep) {
        // One entry per section, table and round; the map orders the commands section by section,
        // then table by table, then round by round.
        std::map<std::tuple<int, int, int>, std::vector<std::string>> tables;
        for (const auto& [k, res] : rep.results) {
            auto [section, table, round, board] = k;
            tables[{section, table, round}].push_back(units::keyedEntry(res));  // boards in order
        }
        for (const auto& [t, entries] : tables) {
            auto [section, table, round] = t;
            // Section 1 is keyed as A and any other section as B; the results follow "--", the
            // usual end-of-options marker.
            std::vector<std::string> args{"scores",
                                          "enter",
                                          slot,
                                          "--round",
                                          std::to_string(round),
                                          "--section",
                                          section == 1 ? "A" : "B",
                                          "--table",
                                          std::to_string(table),
                                          "--"};
            args.insert(args.end(), entries.begin(), entries.end());
            // One scores command per table and round, always in the keyed home.
            ok(keyed, args);
        }
    }
    std::string standings(const fs::path& home) {
        // CSV output, so the two homes' standings can be compared as plain text.
        return ok(home, {"standings", slot, "--format", "csv"}).out;
    }
};

// The seed and rate vary by caller; every caller asks for 8% bad rows and 10% erased rows, which
// the tests then look for in the anomaly list and in the stored counts.
units::SimulatorOptions simulator(unsigned seed, double rate) {
    units::SimulatorOptions o;
    o.seed = seed;
    o.rate = rate;
    o.badRowsPercent = 8;
    o.erasedPercent = 10;
    return o;
}

/// The anomaly row ids `units anomalies` lists.
std::vector<long long> listedAnomalies(const std::string& out) {
    // Keeps the order of the lines, so a comparison with the simulator's list also checks that
    // order.
    std::vector<long long> ids;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Row ", 0) == 0) ids.push_back(std::stoll(line.substr(4)));
    return ids;
}

/// Whether a row of a printed table holds exactly `cells`.
bool hasRow(const std::string& table, const std::vector<std::string>& cells) {
    // Splits each line on whitespace and compares whole rows, so the count and order of cells must
    // match; a name like "Mary O'Neil" therefore shows up as the two cells "Mary" and "O'Neil".
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;) row.push_back(w);
        if (row == cells) return true;
    }
    return false;
}

}  // namespace

// Plays three rounds in turn; each round is drawn from the standings left by the one before, so a
// difference in any round shows up in the next draw.
TEST(UnitsCli, ASessionPolledWhileTheUnitsPlayEndsAsTheSameResultsKeyed) {
    TwoHomes h;
    std::vector<long long> badRows;
    for (int r = 1; r <= 3; ++r) {
        h.draw(r);
        // Round 1 makes the unit database; later rounds keep it and update it for round r, with
        // --yes answering any question.
        if (r == 1)
            h.ok(h.units, {"units", "create", h.slot});
        else
            h.ok(h.units, {"--yes", "units", "update", h.slot, "--round", std::to_string(r), "--simulated"});

        // Atomic because the polling loop reads the flag while the simulator thread sets it.
        std::atomic<bool> done{false};
        units::SimulatorReport rep;
        // The simulator fills the unit database on its own thread, using the round as its seed and
        // a rate of 100, while this thread polls it.
        std::thread play([&] {
            rep = units::simulateUnits(h.database(), simulator(static_cast<unsigned>(r), 100));
            done = true;
        });
        int polls = 0;
        // One poll per pass until the simulator finishes; rep is read only after join, which
        // orders its write before those reads.
        while (!done) {
            h.ok(h.units, {"units", "poll", h.slot, "--once"});
            ++polls;
        }
        play.join();
        // A last poll without --once stores the rows written after the final polling pass started.
        h.ok(h.units, {"units", "poll", h.slot});
        // More than one poll shows that polling overlapped the writing and did not just run once
        // after it.
        EXPECT_GT(polls, 1) << "the polls ran while the units wrote";
        // 80 = 2 sections x 10 tables x 4 boards.
        EXPECT_EQ(rep.results.size(), 80u);
        // Bad rows are gathered across all three rounds in the order they were reported, for the
        // anomaly check at the end.
        badRows.insert(badRows.end(), rep.badRowIds.begin(), rep.badRowIds.end());

        // The results list: every board of the round expected and received, in both lines.
        auto received = h.ok(h.units, {"units", "received", h.slot}).out;
        // Each line has 10 tables x 4 boards = 40 boards, which must be both expected and received
        // for round r.
        for (const char* line : {"A", "B"})
            EXPECT_TRUE(hasRow(received, {"1", line, std::to_string(r), "40", "40"})) << received;

        // The same results are keyed in the other home; the standings must agree after every
        // round, not just at the end.
        h.key(rep);
        ASSERT_EQ(h.standings(h.units), h.standings(h.keyed)) << "after round " << r;
    }
    // Without bad rows the anomaly comparison below would pass with two empty lists.
    EXPECT_FALSE(badRows.empty());
    EXPECT_EQ(listedAnomalies(h.ok(h.units, {"units", "anomalies", h.slot}).out), badRows);
    auto boards = h.ok(h.units, {"units", "boards", h.slot}).out;
    // The first newline is the last character only when the output is one line, such as "Header\n"
    // of size 7 with find returning 6, so only a heading is printed and no board rows.
    EXPECT_EQ(boards.find('\n'), boards.size() - 1) << "no board is still in play: " << boards;
}

TEST(UnitsCli, APollerKilledAtRandomMomentsLosesNothingAndStoresNothingTwice) {
    TwoHomes h;
    h.draw(1);
    h.ok(h.units, {"units", "create", h.slot});
    std::atomic<bool> done{false};
    units::SimulatorReport rep;
    // A different seed and rate than the first test, with the poller started and killed over and
    // over while this runs.
    std::thread play([&] {
        rep = units::simulateUnits(h.database(), simulator(11, 150));
        done = true;
    });
    // A fixed seed makes the kill moments repeat from run to run.
    std::mt19937 rng(5);
    int kills = 0;
    while (!done) {
        pid_t pid = fork();
        if (pid == 0) {
            // The child's output goes to /dev/null so the killed pollers do not write into the
            // test's output.
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // The poller watches the database every 15 units of its interval until it is killed;
            // execl returns only on failure, and _exit then ends the child without running the
            // parent's exit handlers.
            execl(KESTROVA_CLI_EXE, KESTROVA_CLI_EXE, "--home", h.units.c_str(), "units", "poll", "3",
                  "--watch", "--interval", "15", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Waits 40 to 400 ms, then kills with SIGKILL, which cannot be caught, so the poller gets
        // no chance to finish its work.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(40, 400)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // Reaps the child so no zombie is left before the next poller starts.
        waitpid(pid, &status, 0);
        ++kills;
    }
    play.join();
    // A last full poll handles whatever the killed pollers left undone.
    h.ok(h.units, {"units", "poll", h.slot});
    // More than two kills, so the poller was stopped at several different moments.
    EXPECT_GT(kills, 2);

    // Every row was handled once, every bad row listed once, every result stored.
    auto ledger = units::sqliteDatabase(units::ledgerPath(h.database()))->open(true);
    std::multiset<long long> handled;
    // A multiset keeps duplicates, so a row handled twice adds a second entry.
    for (const auto& row : ledger->select(units::Query{"HandledRows", {}, {}, 0}))
        handled.insert(units::asInt(row.get("RowId")));
    auto db = units::sqliteDatabase(h.database())->open(true);
    // One handled entry per received row: no row was lost.
    EXPECT_EQ(static_cast<long long>(handled.size()), db->count("ReceivedData"));
    // The distinct ids equal the entries, so no row id was handled twice.
    EXPECT_EQ(std::set<long long>(handled.begin(), handled.end()).size(), handled.size());
    // No received row is left unprocessed.
    EXPECT_EQ(db->count("ReceivedData", {{"Processed", "=", units::Value{0LL}}}), 0);
    // Each bad row is listed once, in the order the simulator reported.
    EXPECT_EQ(listedAnomalies(h.ok(h.units, {"units", "anomalies", h.slot}).out), rep.badRowIds);
    h.key(rep);
    EXPECT_EQ(h.standings(h.units), h.standings(h.keyed));
}

TEST(UnitsCli, ANewSessionAfterAPolledOneStoresEveryResultTheUnitsSend) {
    TwoHomes h;
    h.draw(1);
    h.ok(h.units, {"units", "create", h.slot});
    // The first session's results are simulated and then all polled before the database is made
    // again.
    units::simulateUnits(h.database(), simulator(1, 0));
    h.ok(h.units, {"units", "poll", h.slot});
    // "Start a New Session": the database made again, its rows numbered from 1 again.
    EXPECT_EQ(h.ok(h.units, {"--yes", "units", "create", h.slot}).out.rfind("Created ", 0), 0u);
    // The second session's results must all be stored even though their row ids repeat those of
    // the first session.
    auto rep = units::simulateUnits(h.database(), simulator(2, 0));
    auto polled = h.ok(h.units, {"units", "poll", h.slot}).out;
    // Every row stored (the erased ones too) but the bad ones, which are listed.
    EXPECT_NE(polled.find(std::to_string(rep.rowsWritten - rep.badRows) + " stored, " +
                          std::to_string(rep.badRows) + " anomalies"),
              std::string::npos)
        << polled;
    EXPECT_EQ(listedAnomalies(h.ok(h.units, {"units", "anomalies", h.slot}).out), rep.badRowIds);
    auto db = units::sqliteDatabase(h.database())->open(true);
    // Every row of the new session was processed, none skipped as already seen.
    EXPECT_EQ(db->count("ReceivedData", {{"Processed", "=", units::Value{0LL}}}), 0);
    h.key(rep);
    EXPECT_EQ(h.standings(h.units), h.standings(h.keyed));
}

TEST(UnitsCli, OptionsAreCheckedSavedAndWrittenToTheDatabase) {
    TwoHomes h;
    // A value out of range is refused with exit code 1 and a message giving the allowed range.
    auto r = runCli(h.units, {"units", "options", "--set", "AutopoweroffTime=99"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("AutopoweroffTime takes 0 to 55"), std::string::npos) << r.err;
    // This setting is refused as well.
    EXPECT_EQ(runCli(h.units, {"units", "options", "--set", "BM2NextSeatings=1"}).code, 1);
    // The defaults are applied first and then the --set value, so LeadCard ends up 0 while
    // AutopoweroffTime keeps the default of 25.
    h.ok(h.units, {"units", "options", "--swiss-defaults", "--set", "LeadCard=0"});
    r = h.ok(h.units, {"units", "options"});
    // The listing pads each name to a fixed column, so the spacing is part of the match.
    EXPECT_NE(r.out.find("AutopoweroffTime             25"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("LeadCard                     0"), std::string::npos) << r.out;
    h.draw(1);
    // Creating the unit database writes the saved options into its Settings table, as a single
    // row.
    h.ok(h.units, {"units", "create", h.slot});
    auto settings =
        units::sqliteDatabase(h.database())->open(true)->select(units::Query{"Settings", {}, {}, 0});
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(units::asInt(settings[0].get("AutopoweroffTime")), 25);
    EXPECT_EQ(units::asInt(settings[0].get("LeadCard")), 0);
    // With --slot the changed option is also written into that event's unit database.
    h.ok(h.units, {"units", "options", "--set", "LeadCard=1", "--slot", h.slot});
    settings = units::sqliteDatabase(h.database())->open(true)->select(units::Query{"Settings", {}, {}, 0});
    EXPECT_EQ(units::asInt(settings[0].get("LeadCard")), 1);
    // Without the control program running the units cannot be reset or the movement updated.
    r = runCli(h.units, {"--yes", "units", "update", h.slot, "--round", "1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Movement may only be updated when Bridgemate Control Software is running"),
              std::string::npos)
        << r.err;
    r = runCli(h.units, {"--yes", "units", "reset", h.slot});
    EXPECT_NE(r.err.find("Bridgemate Scorer not yet running"), std::string::npos) << r.err;

    // With the control program running (this test program stands in for it), options written to the
    // database are sent to it once the scorer agrees, as the options screen's OK sends them.
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string self;
    std::getline(cmdline, self, '\0');
    h.ok(h.units, {"settings", "set", "Vortell", "Bridgemate", "BMFile", self});
    // Gathers the UpdateFromRound value of every table row; a set shows which distinct values are
    // present.
    auto reloadCodes = [&] {
        std::set<long long> codes;
        for (const auto& row :
             units::sqliteDatabase(h.database())->open(true)->select(units::Query{"Tables", {}, {}, 0}))
            codes.insert(units::asInt(row.get("UpdateFromRound")));
        return codes;
    };
    const auto before = reloadCodes();
    // Before any change no table carries the options-changed value.
    EXPECT_EQ(before.count(units::kOptionsChanged), 0u);
    // --no declines the question; the command fails and the tables are left as they were.
    r = runCli(h.units, {"--no", "units", "options", "--set", "LeadCard=0", "--slot", h.slot});
    EXPECT_EQ(r.code, 1) << "declined";
    EXPECT_EQ(reloadCodes(), before);
    h.ok(h.units, {"--yes", "units", "options", "--set", "LeadCard=0", "--slot", h.slot});
    // After agreeing, every table row carries the options-changed value and nothing else.
    EXPECT_EQ(reloadCodes(), std::set<long long>{units::kOptionsChanged});
}

TEST(UnitsCli, PlayersFromAUnitDatabaseReplaceThePlayerDatabase) {
    TwoHomes h;
    auto path = h.dir / "Names.sqlite";
    auto db = units::sqliteDatabase(path);
    // Makes the unit tables in a new file and stores one player with the number 4711.
    db->create(units::unitTables(false));
    db->open()->insert("PlayerNames", units::Row{{"ID", units::Value{4711LL}},
                                                 {"Name", units::Value{std::string("Mary O'Neil")}}});
    // --no declines replacing the player database, so the command fails.
    auto r = runCli(h.units, {"--no", "players", "from-units", path.string()});
    EXPECT_EQ(r.code, 1) << "declined";
    h.ok(h.units, {"--yes", "players", "from-units", path.string()});
    auto list = h.ok(h.units, {"players", "list"}).out;
    // The first cell is the list's row, followed by the name split in two by hasRow and then the
    // number.
    EXPECT_TRUE(hasRow(list, {"1", "Mary", "O'Neil", "4711", "N"})) << list;
    // A unit database that does not exist makes the command fail.
    EXPECT_EQ(runCli(h.units, {"--yes", "players", "from-units", (h.dir / "none.sqlite").string()}).code, 1);
}

TEST(UnitsCli, PlayersFromAnAccessUnitDatabaseOrNationalDatabase) {
    TwoHomes h;
    const auto bws = h.dir / "Event1.bws", national = h.dir / "BMPlayerDB.mdb";
    // The second player has an empty ID cell, which is why the list below must not contain him.
    test::writeJetFile(
        bws,
        {test::unitJetTable("PlayerNames", {{{"ID", 4711LL}, {"Name", std::string("Zoë Ørsted")}},
                                            {{"ID", test::JetCell{}}, {"Name", std::string("No Number")}}})});
    // 300 national players numbered 1001 to 1300, with the same number stored again as text in
    // StrId.
    test::JetTable names{
        "PlayerNameDatabase", {{"id", "Long"}, {"Name", "Text", 18}, {"StrId", "Text", 18}}, {}};
    for (long long i = 1; i <= 300; ++i)
        names.rows.push_back({1000 + i, "Player" + std::to_string(i) + " Groß", std::to_string(1000 + i)});
    test::writeJetFile(national, {names});

    h.ok(h.units, {"--yes", "players", "from-units", bws.string()});
    auto list = h.ok(h.units, {"players", "list"}).out;
    EXPECT_TRUE(hasRow(list, {"1", "Zoë", "Ørsted", "4711", "N"})) << list;
    EXPECT_EQ(list.find("No Number"), std::string::npos) << "a name without a number is left out";

    // --national reads the national table and replaces the players that the unit database import
    // left.
    h.ok(h.units, {"--yes", "players", "from-units", "--national", national.string()});
    list = h.ok(h.units, {"players", "list"}).out;
    EXPECT_TRUE(hasRow(list, {"1", "Player1", "Groß", "1001", "N"})) << list;
    EXPECT_TRUE(hasRow(list, {"300", "Player300", "Groß", "1300", "N"})) << list;
    EXPECT_EQ(list.find("Ørsted"), std::string::npos) << "the import replaces the player database";
    // The national database is no unit database: it has no PlayerNames table.
    auto r = runCli(h.units, {"--yes", "players", "from-units", national.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No table PlayerNames"), std::string::npos) << r.err << r.out;
}
