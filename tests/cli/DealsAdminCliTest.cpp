// deals and admin from the command line.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "support/CliRun.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using kestrova::test::runCli;

namespace {

const char* kPbn = R"([Board "1"]
[Deal "N:AKQJ.T98.765.432 T98.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98.AKQJ"]
[Board "2"]
[Deal "E:.AKQJT98765432.. ..AKQJT98765432. ...AKQJT98765432 AKQJT98765432..."]
)";

// Creates the parent folders first. Writing in binary keeps the bytes exactly as given, with no
// newline translation.
void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A two-session event (four rounds of 28 boards); gives the control event's slot.
std::string twoSessions(const fs::path& home) {
    // Twenty-eight-board matches over four rounds give two sessions, so session 2 exists and
    // session 3 does not. The slot is the number after the first "Event " in the output.
    auto r = runCli(home, {"demo", "--teams", "8", "--rounds", "4", "--boards", "28"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::smatch m;
    EXPECT_TRUE(std::regex_search(r.out, m, std::regex("Event (\\d+):")));
    return m[1];
}

}  // namespace

TEST(DealsCli, AFileAttachedToASessionShowsItsDiagrams) {
    kestrova::test::TempDir dir;
    const auto home = dir / "data";
    const std::string slot = twoSessions(home);
    write(dir / "night.pbn", kPbn);

    // Attaching copies the file into the data folder's Deals folder and reports the board range
    // the file holds.
    auto r = runCli(home, {"deals", "attach", slot, "--session", "2", (dir / "night.pbn").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Session 2: night.pbn (boards 1 to 2)\n");
    EXPECT_TRUE(fs::exists(home / "Deals" / "night.pbn"));

    // "--boards 2-2" limits the listing to board 2. The output must begin with the stored file's
    // path and must leave out board 1.
    r = runCli(home, {"deals", "show", slot, "--session", "2", "--boards", "2-2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("DealFile - " + (home / "Deals" / "night.pbn").string() + "\n Board 2 ", 0), 0u)
        << r.out;
    EXPECT_EQ(r.out.find("Board 1"), std::string::npos);
    // The htm format writes suit symbols as HTML entities.
    r = runCli(home, {"deals", "show", slot, "--session", "2", "--format", "htm"});
    EXPECT_NE(r.out.find("&spades;&nbsp;AKQJ"), std::string::npos);

    // Session 1 has no file; session 3 does not exist; a text file is no deal file.
    EXPECT_EQ(runCli(home, {"deals", "show", slot, "--session", "1"}).code, 1);
    EXPECT_EQ(runCli(home, {"deals", "show", slot, "--session", "3"}).code, 1);
    write(dir / "night.txt", kPbn);
    // The PBN text under a .txt name is refused for its extension alone, with exit code 1.
    r = runCli(home, {"deals", "attach", slot, "--session", "1", (dir / "night.txt").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Filename must have file type .pbn, .dlm, .dup or .bri\n");
}

TEST(DealsCli, CheckPrintsTheHandsOrTheProblems) {
    kestrova::test::TempDir dir;
    write(dir / "good.pbn", kPbn);
    auto r = runCli(dir / "data", {"deals", "check", (dir / "good.pbn").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    // Board 2's deal starts from East, while the check lists hands from North, so its hands appear
    // rotated. Empty suits print as "-".
    EXPECT_EQ(r.out,
              "Boards 1 to 2\n"
              "Board 1  N AKQJ.T98.765.432  E T98.AKQJ.432.765  S 765.432.AKQJ.T98  W 432.765.T98.AKQJ\n"
              "Board 2  N AKQJT98765432.-.-.-  E -.AKQJT98765432.-.-  S -.-.AKQJT98765432.-  W "
              "-.-.-.AKQJT98765432\n");

    // Board 3 has only two hands. It is reported both in the board listing and in a detail line,
    // and the exit code is 1.
    write(dir / "bad.pbn",
          std::string(kPbn) + "[Board \"3\"]\n[Deal \"N:AKQJ.T98.765.432 T98.AKQJ.432.765\"]\n");
    r = runCli(dir / "data", {"deals", "check", (dir / "bad.pbn").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Board 3  not a sound deal\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Board 3: The deal"), std::string::npos) << r.out;

    // A board dealt with another dealer or vulnerability than its number gives is listed.
    write(dir / "tags.pbn",
          "[Board \"2\"]\n[Dealer \"S\"]\n[Vulnerable \"NS\"]\n"
          "[Deal \"N:AKQJ.T98.765.432 T98.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98.AKQJ\"]\n");
    r = runCli(dir / "data", {"deals", "check", (dir / "tags.pbn").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out,
              "Boards 2 to 2\n"
              "Board 2  N AKQJ.T98.765.432  E T98.AKQJ.432.765  S 765.432.AKQJ.T98  W 432.765.T98.AKQJ\n"
              "Board 2: The file gives dealer S; the board number gives E\n");
    // The count of problems goes to the error stream, and the listing goes to standard output.
    EXPECT_EQ(r.err, "1 problem(s) in " + (dir / "tags.pbn").string() + "\n");
}

TEST(AdminCli, BackupRestoreAndDataFiles) {
    kestrova::test::TempDir dir;
    const auto home = dir / "data";
    const std::string slot = twoSessions(home);
    auto r = runCli(home, {"--yes", "admin", "backup"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string lead = "Files have been saved in \n\n";
    ASSERT_EQ(r.out.substr(0, lead.size()), lead);
    // The backup folder is the text between the fixed lead and the final newline.
    const fs::path backup = r.out.substr(lead.size(), r.out.size() - lead.size() - 1);

    // A folder with four new empty files, switched to: the event is no longer there.
    fs::create_directories(dir / "club");
    // With the prefix Club, the new events file is ClubEvents.Dat in the chosen folder. The event
    // made earlier cannot be shown from there.
    r = runCli(home,
               {"--yes", "admin", "data-files", "--folder", (dir / "club").string(), "--prefix", "Club"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("EventsFile = " + (dir / "club" / "ClubEvents.Dat").string()), std::string::npos);
    EXPECT_EQ(runCli(home, {"event", "show", slot}).code, 1);
    // Restored from the backup into the files in use, the event is back.
    r = runCli(home, {"--yes", "admin", "restore", backup.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(runCli(home, {"event", "show", slot}).code, 0);
    // The restore copies the backup's events file over the file now in use, so the two sizes
    // match.
    EXPECT_EQ(fs::file_size(dir / "club" / "ClubEvents.Dat"), fs::file_size(backup / "WexEvents.dat"));

    // With one backup file removed, the restore refuses. Answering No also ends with exit code 1.
    fs::remove(backup / "WexNames.dat");
    r = runCli(home, {"--yes", "admin", "restore", backup.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Selected Backup Folder does not contain all the backup files?\n");
    EXPECT_EQ(runCli(home, {"--no", "admin", "restore", backup.string()}).code, 1);

    // Tidying empties the Backups folder, which includes the backup made above.
    r = runCli(home, {"--yes", "admin", "tidy"});
    EXPECT_EQ(r.out, "Folders have been cleared\n");
    EXPECT_TRUE(fs::is_empty(home / "Backups"));
}

TEST(AdminCli, LogAndVersionCheck) {
    kestrova::test::TempDir dir;
    const auto home = dir / "data";
    // A fresh data folder has no log file, so the command fails with code 1.
    auto r = runCli(home, {"admin", "log"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Log File does not exist?\n");

    kestrova::test::LocalServer server(dir / "site");
    // A port of 0 means the local server did not start.
    ASSERT_NE(server.port(), 0);
    write(dir / "site" / "WexVersion.txt", "999.0.0\n");
    // The DownloadLocation setting points the version check at the local server, which serves the
    // site folder.
    ASSERT_EQ(runCli(home, {"settings", "set", "Vortell", "Admin", "DownloadLocation", server.url("")}).code,
              0);
    r = runCli(home, {"--yes", "admin", "check-version"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Download the new version from " + server.url("") + "\n");
    // An older version, written without a newline, makes the check report the latest version,
    // without --yes.
    write(dir / "site" / "WexVersion.txt", "0.0.1");
    r = runCli(home, {"admin", "check-version"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("You have the latest version ", 0), 0u) << r.out;
}
