/*
 * Drives the command line's event commands end to end, each test in its own temporary data folder:
 * creating events and showing their movement, then listing, deleting, merging, compressing,
 * copying between folders and exporting. Every check runs through runIn, so the tests judge only
 * exit codes, stdout and stderr text, and the event files left on disk. Exit 1 marks a refusal and
 * 2 bad usage, and refusals are also checked to leave no event behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/CliRun.h"

using namespace kestrova;
using kestrova::test::CliResult;
namespace fs = std::filesystem;

namespace {
// Passes the temporary folder as the data home, so each test's events stay apart from every other
// test's.
CliResult runIn(const test::TempDir& home, std::vector<std::string> args) {
    return test::runCli(home.path(), args);
}

// A UK-style event of one A/B pair of 6 tables, 7 rounds of 7 boards. On an empty folder it fills
// slots 1 and 2 and their control event in slot 3, and a second call takes slots 4 to 6. The
// options in `more` go after the fixed ones.
CliResult createUk(const test::TempDir& home, const std::string& date, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"events",   "create", "--name",   "Swiss", "--club",    "Club",
                                     "--date",   date,     "--rounds", "7",     "--section", "A/B:6",
                                     "--boards", "7",      "--short",  "3"};
    args.insert(args.end(), more.begin(), more.end());
    return runIn(home, args);
}
}  // namespace

TEST(EventsCli, CreateShowAndRefusedMovement) {
    test::TempDir home;
    auto refused = runIn(home, {"events", "create", "--rounds", "8,8", "--section", "A/B:6"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "Exceeded Max Round 15\n");
    // A refused create must leave the events file missing or empty, never holding part of an
    // event.
    EXPECT_TRUE(!fs::exists(home / "WexEvents.dat") || fs::file_size(home / "WexEvents.dat") == 0);
    EXPECT_EQ(runIn(home, {"events", "create", "--rounds", "7", "--section", "A:6"}).err,
              "--section must be PRIMARY/MIRROR:TABLES for the uk and usa styles\n");
    // A date with more after it is no date; nothing is created.
    for (const char* date : {"01/01/2026xyz", "01/01/20266", "+1/01/2026"}) {
        // Each date is refused with exit 1 and the dd/mm/yyyy hint, echoing the date as typed.
        auto r = createUk(home, date);
        EXPECT_EQ(r.code, 1) << date;
        EXPECT_EQ(r.err, "Invalid date " + std::string(date) + " (dd/mm/yyyy)\n");
    }
    EXPECT_TRUE(!fs::exists(home / "WexEvents.dat") || fs::file_size(home / "WexEvents.dat") == 0);

    auto made = createUk(home, "05/03/2024");
    ASSERT_EQ(made.code, 0) << made.err;
    // rfind from position 0 is a prefix check: the confirmation heading must open the output.
    EXPECT_EQ(made.out.rfind("Pls confirm the movement:\n\nUK Style\n", 0), 0u) << made.out;
    // Seven rounds of seven boards give boards 1 to 49.
    EXPECT_NE(made.out.find("- Session 1: 7 Rounds, Boards 1 - 49 in use\n"), std::string::npos);
    EXPECT_NE(made.out.find("\nEvents 1 2 combined to Multi Event 3 which will control the Event\n"),
              std::string::npos);

    auto show = runIn(home, {"event", "show", "3"});
    ASSERT_EQ(show.code, 0) << show.err;
    // Only the first line is compared, the heading with the event's kind, style and scoring.
    EXPECT_EQ(show.out.substr(0, show.out.find('\n')),
              "Event 3   Club Swiss 05/03/2024 MultiSection Session 1 UK  Imps->WBF-DVPs Board");
    // The control slot records both component slots and the whole event's 14 tables and 12 teams,
    // while section B below starts its teams at 8.
    EXPECT_NE(
        show.out.find("slot 3: EventKind=9 SessionNo=1 SectionName=\"Multi\" NumSessions=1 NumComponents=2 "
                      "Components=1,2 NumTables=14 NumTeams=12"),
        std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("slot 2: EventKind=1 SessionNo=1 SectionName=\"B\" NumSessions=1 NumComponents=1 "
                            "Components=2 NumTables=7 NumTeams=5 FirstTableNo=1 FirstTeamNo=8 NumRounds=7"),
              std::string::npos)
        << show.out;
    // Slot 9 holds no event, so show exits 1.
    EXPECT_EQ(runIn(home, {"event", "show", "9"}).code, 1);

    // The Australian styles name a section once; the round robin and the scale come through.
    auto aus = runIn(home, {"events", "create", "--style", "aus", "--rounds", "9", "--section", "Blue:9",
                            "--boards", "6", "--round-robin", "--scale", "ebu", "--results", "vps"});
    ASSERT_EQ(aus.code, 0) << aus.err;
    EXPECT_NE(
        aus.out.find("AUSTRALIAN Style\n\nManual VP Entry\nImps->VPs EBU VP Scale\n- Maximum Teams = 10\n"),
        std::string::npos)
        << aus.out;
    EXPECT_NE(aus.out.find("- Round Robin Assigned\n"), std::string::npos);
}

TEST(EventsCli, ListDeleteMergeCompress) {
    test::TempDir home;
    ASSERT_EQ(createUk(home, "05/01/2018").code, 0);
    ASSERT_EQ(createUk(home, "01/01/2018").code, 0);

    auto list = runIn(home, {"events", "list", "--by-date"});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out.substr(0, list.out.find('\n')),
              "No   Event Name  Date      Session  Section  Tables  Rounds  Bpr  Scoring  AtR  Typ  Upl  "
              "Components");
    // Event 6 is the control of the second create, dated 01/01/18 and listed with its components 4
    // 5.
    EXPECT_NE(list.out.find(
                  "\n  6  Swiss       01/01/18  1        Multi    14       7       7   Imps     0    EnB  "
                  "      4 5\n"),
              std::string::npos)
        << list.out;

    // A section slot cannot go while its control event still names it. Deleting control slot 3 is
    // allowed and frees that slot.
    auto refused = runIn(home, {"--yes", "events", "delete", "1"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "Cannot delete Event 1 as it is used by Event 3\n");
    auto deleted = runIn(home, {"--yes", "events", "delete", "3"});
    ASSERT_EQ(deleted.code, 0) << deleted.err;
    EXPECT_EQ(deleted.out, "Deleted Event 3\n");

    // Merging 1 and 2 again builds a new control event, and it takes the freed slot 3.
    auto merged = runIn(home, {"--yes", "events", "merge", "1", "2"});
    ASSERT_EQ(merged.code, 0) << merged.err;
    EXPECT_EQ(merged.out, "Combined to Multi-Event 3\n");
    // The alias "combine" is refused for slots that control event 6 already holds.
    EXPECT_EQ(runIn(home, {"--yes", "events", "combine", "4", "5"}).err,
              "Error - Event 4 already part of Multi Event 6\n");

    auto compressed = runIn(home, {"events", "compress"});
    ASSERT_EQ(compressed.code, 0) << compressed.err;
    EXPECT_EQ(compressed.out, "Compression complete. \n");
    auto show = runIn(home, {"event", "show", "3"});  // the control event of 01/01/2018 comes third
    EXPECT_NE(
        show.out.find("slot 3: EventKind=9 SessionNo=1 SectionName=\"Multi\" NumSessions=1 NumComponents=2 "
                      "Components=1,2"),
        std::string::npos)
        << show.out;
}

TEST(EventsCli, CopyAndExport) {
    test::TempDir home, other;
    ASSERT_EQ(createUk(other, "01/01/2018").code, 0);
    ASSERT_EQ(createUk(home, "02/02/2018").code, 0);
    // Both folders start with one event in slots 1 to 3, so the two copies from `other` land after
    // home's slot 3, in slots 4 and 5.
    auto copied =
        runIn(home, {"--yes", "events", "copy", "--from", other.path().string(), "2", "--copies", "2"});
    ASSERT_EQ(copied.code, 0) << copied.err;
    EXPECT_EQ(copied.out,
              "Selected Event 2 copied to Current Event 4\nSelected Event 2 copied to Current Event 5\n");
    EXPECT_EQ(runIn(home, {"--yes", "events", "copy", "--from", other.path().string(), "3"}).err,
              "Please select an Event\n");  // control events are not offered
    // With --to the copy overwrites slot 5 instead of taking a new slot.
    auto replaced =
        runIn(home, {"--yes", "events", "copy", "--from", other.path().string(), "1", "--to", "5"});
    ASSERT_EQ(replaced.code, 0) << replaced.err;
    EXPECT_EQ(replaced.out, "Selected Event 1 copied to Current Event 5\n");

    fs::path out = home / "export";
    auto exported = runIn(home, {"events", "export", out.string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    // Slots 1 to 5 are now in use, and they are exported as five records of 32690 bytes each.
    EXPECT_EQ(fs::file_size(out / "WexEvents.dat"), 5 * 32690u);
}

// The board lists of the set-up screen bound these options; a value outside them would be stored in a
// byte field as a wrapped number (boards per round 253, triple table 3 from board 251).
TEST(EventsCli, BoardOptionsOutsideTheScreenListsAreBadUsage) {
    test::TempDir home;
    // Each row on its own must be refused as bad usage (exit 2) before any event is written.
    const std::vector<std::vector<std::string>> bad = {{"--boards", "0", "--short", "0"},
                                                       {"--boards", "-3", "--short", "-2"},
                                                       {"--boards", "17"},
                                                       {"--short", "17"},
                                                       {"--t3-low", "-5"},
                                                       {"--t3-low", "54"},
                                                       {"--style", "usa", "--high-board", "700"},
                                                       {"--style", "usa", "--high-board", "14"},
                                                       {"--style", "usa", "--t1-low", "-40"},
                                                       {"--style", "usa", "--t1-low", "0"}};
    for (const auto& options : bad) {
        std::vector<std::string> args = {"events", "create", "--rounds", "3", "--section", "A/B:6"};
        args.insert(args.end(), options.begin(), options.end());
        auto r = runIn(home, args);
        EXPECT_EQ(r.code, 2) << options[0] << " " << options[1] << ": " << r.err;
    }
    // The list's first newline is its last character, so the output is the header line alone.
    EXPECT_EQ(runIn(home, {"events", "list"}).out.find("\n"), runIn(home, {"events", "list"}).out.size() - 1)
        << "no event may have been created";
    // Values inside the bounds still create an event, among them 16 boards, one below the refused
    // 17.
    auto edge = runIn(home, {"events", "create", "--rounds", "3", "--section", "A/B:6", "--boards", "16",
                             "--short", "8", "--t3-low", "41"});
    EXPECT_EQ(edge.code, 0) << edge.err;
}

// Declining the question deletes nothing: that is no success.
TEST(EventsCli, DeleteDeclinedExitsAsCancelled) {
    test::TempDir home;
    ASSERT_EQ(createUk(home, "05/01/2018").code, 0);
    // --no answers the confirmation with no. The prompt and "Cancelled" go to stderr, and stdout
    // stays empty.
    auto declined = runIn(home, {"--no", "events", "delete", "3"});
    EXPECT_EQ(declined.code, 1);
    EXPECT_EQ(declined.out, "");
    EXPECT_EQ(declined.err, "Confirm you want to delete Event 3? -> No\nCancelled\n");
    // A later yes still deletes event 3, which shows the declined run left it in place.
    auto deleted = runIn(home, {"--yes", "events", "delete", "3"});
    EXPECT_EQ(deleted.code, 0) << deleted.err;
    EXPECT_EQ(deleted.out, "Deleted Event 3\n");
}

// Before any event is saved some of the four files do not exist yet; the export must still give a
// whole set (it reported success with files missing).
TEST(EventsCli, ExportBeforeAnyEventGivesAWholeEmptySet) {
    test::TempDir home;
    fs::path out = home / "export";
    auto exported = runIn(home, {"events", "export", out.string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    // Each of the four event files must exist in the export and be empty.
    for (auto name : {"WexEvents.dat", "WexBoards.dat", "WexContracts.dat", "WexNames.dat"}) {
        ASSERT_TRUE(fs::exists(out / name)) << name;
        EXPECT_EQ(fs::file_size(out / name), 0u) << name;
    }
    // Copying from the empty export finds no event and exits 1 instead of copying nothing.
    auto copied = runIn(home, {"--yes", "events", "copy", "--from", out.string(), "1"});
    EXPECT_EQ(copied.code, 1);
    EXPECT_EQ(copied.err, "No Events found in imported file(s)?\n");
}

// The event details count a team a table and refuse more than 500; an event they build opens, so its
// first round is drawn, however its tables are shared among its sections.
TEST(EventsCli, EveryEventThatCanBeCreatedOpens) {
    // Builds the section options A/B, C/D and onward, with the letters advancing by two for each
    // section and every section given the same table count.
    auto sections = [](int count, int tables) {
        std::vector<std::string> args = {"events", "create", "--rounds", "3", "--boards", "4"};
        for (int i = 0; i < count; ++i) {
            args.push_back("--section");
            args.push_back(std::string(1, static_cast<char>('A' + 2 * i)) + "/" +
                           std::string(1, static_cast<char>('B' + 2 * i)) + ":" + std::to_string(tables));
        }
        return args;
    };
    struct Case {
        int sections, tables;
    };
    // Each shape is accepted by create and must then draw its first round and give standings.
    for (Case c : {Case{5, 50}, Case{3, 83}, Case{10, 25}}) {
        SCOPED_TRACE(std::to_string(c.sections) + " sections of " + std::to_string(c.tables));
        test::TempDir home;
        auto made = runIn(home, sections(c.sections, c.tables));
        ASSERT_EQ(made.code, 0) << made.err;
        // Each pair takes two slots and the control event follows them, so 5 sections use slots 1
        // to 10 with the control in 11.
        const std::string control = std::to_string(2 * c.sections + 1);
        auto drawn = runIn(home, {"draw", control});
        EXPECT_EQ(drawn.code, 0) << drawn.err;
        EXPECT_NE(drawn.out.find("Round 1 drawn"), std::string::npos) << drawn.out.substr(0, 300);
        auto standings = runIn(home, {"standings", control});
        EXPECT_EQ(standings.code, 0) << standings.err;
    }
    test::TempDir home;
    // 51 tables per section, one more than the accepted 5 of 50, goes past the 500 limit.
    auto refused = runIn(home, sections(5, 51));
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "Max Tables (500) exceeded\n");
}
