/*
 * Exercises the settings stores, the INI helpers, start-up, backups and control scaling against
 * temporary folders. Each start-up test builds a fresh Started, whose context reads and writes the
 * in-memory store, and calls start. start answers any command-line questions from the scripted
 * prompter, calls commonInitialise and replays every returned message through that same prompter.
 * Assertions then check the context's folders and file names, the files left on disk, and what the
 * prompter recorded as shown or asked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "app/FormResize.h"
#include "app/IniFile.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "app/TextUtil.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::app;
namespace fs = std::filesystem;

// A second store opened on the same folder sees what the first saved, so values live on disk.
// Deleting one application leaves another application's values in place.
TEST(Settings, IniStoreKeepsTextFormsPerApplicationAndDeletesWholeApplications) {
    test::TempDir dir;
    IniSettingsStore s(dir.path());
    s.saveBool(kWex, "Assigns", "Danish", true);
    s.saveInt(kVortell, "Printer", "ScrollLines", 2);
    s.save("/home/club/kestrova", "ChangeData", "EventsFile", "/data/a=b.dat");
    EXPECT_EQ(s.get(kWex, "Assigns", "Danish"), "True");
    EXPECT_TRUE(s.getBool(kWex, "assigns", "DANISH", false));  // names compare without case
    EXPECT_EQ(s.getInt(kVortell, "Printer", "ScrollLines", 0), 2);
    EXPECT_EQ(s.get("/home/club/kestrova", "ChangeData", "EventsFile"), "/data/a=b.dat");
    EXPECT_EQ(s.get(kWex, "Assigns", "Missing", "dflt"), "dflt");
    EXPECT_EQ(s.getInt(kWex, "Assigns", "Danish", 0), -1);  // "True" reads back as the yes value

    IniSettingsStore again(dir.path());
    EXPECT_EQ(again.get(kWex, "Assigns", "Danish"), "True");
    again.deleteApplication(kWex);
    EXPECT_EQ(again.get(kWex, "Assigns", "Danish", "gone"), "gone");
    EXPECT_EQ(again.getInt(kVortell, "Printer", "ScrollLines", 0), 2);
}

// Each text is saved and then read with 7 as the default. Text that rounds to a value inside int
// reads as that value, with "2.6" rounding up to 3. Anything beyond the int range, or not a
// number, reads as 7. "True" reads as -1, as in the INI store.
TEST(Settings, AWholeNumberNoIntHoldsReadsAsTheDefault) {
    MemorySettingsStore s;
    struct Case {
        const char* stored;
        int read;
    } cases[] = {{"12", 12},
                 {"-2147483648", -2147483648},
                 {"2147483647", 2147483647},
                 {"2.6", 3},
                 {"2147483648", 7},
                 {"-2147483649", 7},
                 {"1e10", 7},
                 {"-1e300", 7},
                 {"99999999999999999999", 7},
                 {"True", -1},
                 {"x", 7}};
    for (const auto& c : cases) {
        s.save(kWex, "S", "K", c.stored);
        EXPECT_EQ(s.getInt(kWex, "S", "K", 7), c.read) << c.stored;
    }
}

// A missing file reads as empty text. A 300-character value reads back cut to 255 characters, and
// section and key match without regard to case.
TEST(Settings, IniReadAndWrite) {
    test::TempDir dir;
    fs::path f = dir / "unit.ini";
    EXPECT_EQ(readIniValue("Section", "Key", f), "");
    EXPECT_TRUE(writeIniValue("Section", "Key", std::string(300, 'v'), f));
    EXPECT_EQ(readIniValue("section", "key", f).size(), 255u);
    EXPECT_TRUE(writeIniValue("Other", "K", "1", f));
    EXPECT_EQ(readIniValue("Other", "K", f), "1");
}

namespace {
// ctx is built from settings; members are constructed in declaration order, so settings must stay
// declared before ctx.
struct Started {
    test::TempDir dir;
    MemorySettingsStore settings;
    test::ScriptedPrompter prompter;
    Context ctx{settings};
};

// Start-up as the front ends run it: the command line read with its questions answered from the
// prompter's script, then start-up, its messages shown through the prompter.
app::StartReport start(Started& s, const std::string& folder, const std::string& commandLine = "") {
    // readKobarLine runs inside runAsking, which supplies the prompter's scripted answers to any
    // question the line raises.
    const auto line =
        app::runAsking(s.prompter, [&](const app::Answers& a) { return app::readKobarLine(commandLine, a); });
    auto report = commonInitialise(s.ctx, folder, line);
    // Messages are replayed in order, so tests read them from the prompter rather than from the
    // report.
    for (const auto& m : report.messages) m.show(s.prompter);
    return report;
}
}  // namespace

// A folder given with a trailing separator settles to the same program folder. The default data
// file names sit in that folder, Reports and BridgeWebs are made, and the members file is created
// empty. A plain start shows nothing.
TEST(Startup, SettlesFoldersFilesAndVersion) {
    Started s;
    std::string folder = s.dir.path().string();
    ASSERT_TRUE(start(s, folder + "/").started);
    EXPECT_EQ(s.ctx.programFolder, s.dir.path());  // a trailing separator makes no difference
    EXPECT_EQ(s.ctx.eventsFileName, s.dir / "WexEvents.dat");
    EXPECT_EQ(s.ctx.namesFileName, s.dir / "WexNames.dat");
    EXPECT_TRUE(fs::is_directory(s.dir / "Reports"));
    EXPECT_TRUE(fs::is_directory(s.dir / "BridgeWebs"));
    EXPECT_TRUE(fs::exists(s.dir / "WexMembers.dat"));
    EXPECT_EQ(fs::file_size(s.dir / "WexMembers.dat"), 0u);
    std::ifstream v(s.dir / "WexVersion.txt");
    std::string line;
    std::getline(v, line);
    EXPECT_EQ(line.substr(0, s.ctx.versionString.size()), s.ctx.versionString);
    EXPECT_EQ(s.ctx.letters.size(), 27u);
    EXPECT_EQ(s.ctx.letters[26], "");
    EXPECT_EQ(s.ctx.unitLogFile.filename().string(), "BMLog" + s.ctx.isoDate() + ".txt");
    EXPECT_TRUE(s.prompter.shown.empty());
}

// The version file is written when it does not hold the running version, and left alone (not
// replaced, so nothing is forced to the disk) when it does.
TEST(Startup, TheVersionFileIsReplacedOnlyWhenItsLineDiffers) {
    Started s;
    const std::string folder = s.dir.path().string();
    const fs::path file = s.dir / "WexVersion.txt";
    // A file written anew under the name normally gets a fresh inode, so an unchanged inode shows
    // the file was left alone. 0 stands for a file that cannot be stat-ed.
    auto inode = [&] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    ASSERT_TRUE(start(s, folder).started);
    const auto first = inode();
    ASSERT_TRUE(start(s, folder).started);
    EXPECT_EQ(inode(), first) << "the same line: left alone";
    // Each content differs from the wanted bytes: another version, the right version without CR
    // LF, or the right line followed by more text. Every one is rewritten to exactly the version
    // plus CR LF, so the whole content counts and not just the first line.
    for (const std::string& stale :
         {std::string("0.0.1\r\n"), s.ctx.versionString, s.ctx.versionString + "\r\nx"}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << stale;
        ASSERT_TRUE(start(s, folder).started);
        EXPECT_EQ(test::fileBytes(file), s.ctx.versionString + "\r\n") << stale;
    }
}

// The events and contracts files are missing, while boards points at an existing file. Only one
// message appears, naming contracts, the last missing file. All four names return to their
// defaults, boards included.
TEST(Startup, MissingDataFilesResetAllFourWithOneMessageNamingTheLast) {
    Started s;
    std::string app = s.dir.path().string();
    std::ofstream(s.dir / "present.dat") << "";
    std::ofstream(s.dir / "WexNames.dat") << "kept";
    s.settings.save(app, "ChangeData", "EventsFile", "/nowhere/ev.dat");
    s.settings.save(app, "ChangeData", "BoardsFile", (s.dir / "present.dat").string());
    s.settings.save(app, "ChangeData", "ContractsFile", "/nowhere/co.dat");
    start(s, app);
    ASSERT_EQ(s.prompter.messages().size(), 1u);
    // rfind from position 0 checks only that the message begins with this text.
    EXPECT_EQ(s.prompter.messages()[0].rfind(
                  "Data File /nowhere/co.dat no longer exists. \n\nAll Data Files will be "
                  "reset to their default names in " +
                      app + "\n",
                  0),
              0u);
    EXPECT_EQ(s.ctx.boardsFileName, s.dir / "WexBoards.dat");
    EXPECT_EQ(s.settings.get(app, "ChangeData", "EventsFile"), (s.dir / "WexEvents.dat").string());
    EXPECT_EQ(s.settings.get(app, "ChangeData", "NamesFile"), (s.dir / "WexNames.dat").string());

    // The reset names files that exist, so the next start-up has nothing to report.
    for (const char* name : {"WexEvents.dat", "WexBoards.dat", "WexContracts.dat", "WexNames.dat"})
        EXPECT_TRUE(fs::exists(s.dir / name)) << name;
    // The four bytes are the "kept" written above: the reset does not overwrite a data file that
    // already exists.
    EXPECT_EQ(fs::file_size(s.dir / "WexNames.dat"), 4u);
    s.prompter.shown.clear();
    start(s, app);
    EXPECT_TRUE(s.prompter.messages().empty());
}

// A missing members file gets its own message. Its default name is stored in settings and the file
// is created.
TEST(Startup, AMissingPlayerDatabaseIsResetToTheDefaultAndCreated) {
    Started s;
    std::string app = s.dir.path().string();
    s.settings.save(app, "Members", "MembersFile", "/gone/members.dat");
    start(s, app);
    ASSERT_EQ(s.prompter.messages().size(), 1u);
    EXPECT_EQ(s.prompter.messages()[0].rfind("Player Database /gone/members.dat no longer exists. ", 0), 0u);
    EXPECT_EQ(s.ctx.membersFileName, s.dir / "WexMembers.dat");
    EXPECT_TRUE(fs::exists(s.dir / "WexMembers.dat"));
    EXPECT_EQ(s.settings.get(app, "Members", "MembersFile"), (s.dir / "WexMembers.dat").string());
}

// Keys match without regard to case, and the event name and partner folder are lowered. A missing
// event data folder is offered for creation. A line lacking Session or Kobar asks whether to
// continue, and answering no stops start-up.
TEST(Startup, PartnerSuiteCommandLines) {
    {
        Started s;
        std::string kobar = (s.dir / "Kobar").string();
        s.prompter.yes();  // create the missing event folder
        ASSERT_TRUE(start(s, s.dir.path().string(), "Event=Club Night SESSION=2 Kobar=" + kobar).started);
        EXPECT_TRUE(s.ctx.kobarMode);
        EXPECT_EQ(s.ctx.kobarEventName, "club night");
        EXPECT_EQ(s.ctx.kobarSession, 2);
        EXPECT_EQ(s.ctx.kobarFolder.string(), app::toLower(kobar));
        ASSERT_EQ(s.prompter.questions().size(), 1u);
        EXPECT_EQ(s.prompter.questions()[0],
                  "Folder " + (fs::path(app::toLower(kobar)) / "club night" / "data").string() +
                      " does not exist - Create it now ?");
        EXPECT_EQ(s.ctx.reportsFolder, s.ctx.kobarFolder / "club night" / "Data");
        EXPECT_EQ(s.settings.get("Software\\Tremark Forlag AB\\Kobar", "Settings", "PresetScoring"),
                  "C:\\Kobar\\Brindlow\\Brindlow.exe");
    }
    {
        Started s;
        s.prompter.no();
        EXPECT_FALSE(start(s, s.dir.path().string(), "event=Pairs").started);
        EXPECT_EQ(s.prompter.questions()[0],
                  "Warning: Missing Parameter (one of Event=,Session=,Kobar=).  Continue?");
    }
    {
        Started s;
        s.prompter.yes();
        EXPECT_TRUE(start(s, s.dir.path().string(), "event=Pairs").started);
        EXPECT_FALSE(s.ctx.kobarMode);
    }
    // "-4294967297" is minus two to the 32nd, minus one; cut to 32 bits it would read as -1. Like
    // the other two, it must leave partner mode off with a message while start-up still succeeds.
    for (const char* session : {"two", "1e300", "-4294967297"}) {
        Started s;
        EXPECT_TRUE(start(s, s.dir.path().string(), std::string("event=x session=") + session + " kobar=/tmp")
                        .started);
        EXPECT_FALSE(s.ctx.kobarMode) << session;
        EXPECT_EQ(s.prompter.messages().at(0), "NonNumeric Session specified?") << session;
    }
}

// A backup is a folder under backupsFolder named Backup, the ISO date and a dash. The dated log is
// copied as BMLog.txt, and a file never written is not copied.
TEST(Startup, BackupCopiesWhatExistsAndExitBacksUpOnlyWhenDue) {
    Started s;
    start(s, s.dir.path().string());
    std::ofstream(s.ctx.eventsFileName) << "events";
    std::ofstream(s.ctx.unitLogFile) << "log";
    fs::path b = backupData(s.ctx);
    EXPECT_EQ(b.parent_path(), s.ctx.backupsFolder);
    EXPECT_EQ(b.filename().string().rfind("Backup" + s.ctx.isoDate() + "-", 0), 0u);
    EXPECT_TRUE(fs::exists(b / "WexEvents.dat"));
    EXPECT_TRUE(fs::exists(b / "WexMembers.dat"));
    EXPECT_TRUE(fs::exists(b / "BMLog.txt"));
    EXPECT_FALSE(fs::exists(b / "WexBoards.dat"));  // never written, so not copied

    // A check that finds a backup due stores today, so a second check that day finds none due; a
    // stored date long past makes one due again.
    EXPECT_FALSE(exitBackupCheck(s.ctx).empty());  // no date stored: due
    EXPECT_TRUE(exitBackupCheck(s.ctx).empty());   // the same day: not due
    s.settings.save(kWex, "MainMenu", "BackupDate", "2000-01-01");
    EXPECT_FALSE(exitBackupCheck(s.ctx).empty());
}

// scaleControls takes the old width and height, then the new ones. The first and third numbers
// follow width, the other three height. Width 800 to 400 turns 100 and 200 into 50 and 100. Height
// 600 to 900 (times 1.5) turns 50, 30 and 10 into 75, 45 and 15.
TEST(FormResize, HalfTheWidthHalvesWidthsAndLeftsAndFontsFollowTheHeight) {
    std::vector<ControlGeometry> c = {{100, 50, 200, 30, 10}, {0, 0, 40, 40, 8}};
    auto half = scaleControls(c, 800, 600, 400, 600);
    EXPECT_EQ(half[0], (ControlGeometry{50, 50, 100, 30, 10}));
    EXPECT_EQ(half[1], (ControlGeometry{0, 0, 20, 40, 8}));
    auto tall = scaleControls(c, 800, 600, 800, 900);
    EXPECT_EQ(tall[0], (ControlGeometry{100, 75, 200, 45, 15}));
}
