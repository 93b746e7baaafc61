// The Administration screen's work: switching data files, backup and restore, tidying, the logs, the
// version check against a local server, and the fault report.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "app/Settings.h"
#include "events/Administration.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;
using namespace kestrova;
using app::Answer;
using kestrova::test::fileBytes;

namespace {

void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Turns a DataFiles set into store paths in the order events, boards, contracts, names; the second
// overload joins a folder with four file names, such as the backup names, in that same order.
events::EventFilePaths pathsIn(const events::DataFiles& f) { return {f[0], f[1], f[2], f[3]}; }
events::EventFilePaths pathsIn(const fs::path& folder, const std::array<std::string, 4>& names) {
    return {folder / names[0], folder / names[1], folder / names[2], folder / names[3]};
}

/// Saves event `slot` named `name`, with a score and a team name of the same name.
void nameEvent(events::EventStore& store, int slot, const std::string& name) {
    // Writes a recognisable event into `slot` and saves it at once; the score is ten times the
    // name's length, so "Current" stores 70.
    auto& s = store.slot(slot);
    s.event.EventName = name;
    s.event.EventKind = events::kKindComponent;
    s.contracts.at(1, 1).NSScore = static_cast<int16_t>(name.size() * 10);
    s.names.TeamName[1] = name;
    store.save(slot);
}

// Reads the four files in order so a whole set can be compared byte for byte before and after an
// operation.
std::array<std::string, 4> bytesOf(const events::EventFilePaths& p) {
    return {fileBytes(p.events), fileBytes(p.boards), fileBytes(p.contracts), fileBytes(p.names)};
}

/// What stands beside the events file other than the four event files: temporary files, notes, journals.
std::vector<std::string> leftBeside(const fs::path& events) {
    // Any name containing ".dat." counts as something left behind, which covers the temporary
    // files, notes and journals named beside the events file; an empty result proves a restore
    // left nothing there.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(events.parent_path())) {
        const std::string name = e.path().filename().string();
        if (name.find(".dat.") != std::string::npos) left.push_back(name);
    }
    return left;
}

}  // namespace

// Creating files in a new folder is a separate step from switching to them, and each step asks its
// own question.
TEST(Administration, AFolderWithoutTheFilesGetsFourEmptyOnesAndNothingChangesUntilTheSwitch) {
    test::TestWorld t;
    auto& ctx = t.ctx();
    const auto before = events::currentDataFiles(ctx);
    fs::path club = t.dir / "club";
    fs::create_directories(club);

    // Declining the creation question must leave the folder empty, so nothing is written before
    // the answer.
    t.prompter.no();
    EXPECT_TRUE(
        app::runAsking(t.prompter,
                       [&](const app::Answers& a) { return events::dataFilesInFolder(club, " Club ", a); })
            .refusal()
            .wasDeclined());
    EXPECT_TRUE(fs::is_empty(club));

    // The folder name " Club " is trimmed before it prefixes the file names, as the question text
    // below shows.
    t.prompter.yes();
    auto files = app::runAsking(
        t.prompter, [&](const app::Answers& a) { return events::dataFilesInFolder(club, " Club ", a); });
    ASSERT_TRUE(files.ok()) << files.refusal().message;
    EXPECT_EQ(t.prompter.questions().back(),
              "Selected Folder does not contain files ClubEvents.Dat, ClubBoards.Dat, ClubContracts.dat, "
              "ClubNames.dat\nDo you wish to create these new (empty) data files?");
    for (const auto& f : *files) {
        EXPECT_EQ(f.parent_path(), club);
        EXPECT_EQ(fs::file_size(f), 0u) << f;
    }
    // Having created the files, the program still uses the old set until the switch.
    EXPECT_EQ(events::currentDataFiles(ctx), before);

    t.prompter.no();
    EXPECT_TRUE(app::runAsking(t.prompter, [&](const app::Answers& a) {
                    return events::switchDataFiles(ctx, *files, a);
                }).wasDeclined());
    EXPECT_EQ(events::currentDataFiles(ctx), before);

    t.prompter.yes();
    ASSERT_TRUE(app::runAsking(t.prompter, [&](const app::Answers& a) {
                    return events::switchDataFiles(ctx, *files, a);
                }).ok);
    EXPECT_EQ(t.prompter.questions().back(), "Switch to using the new data files?");
    EXPECT_EQ(events::currentDataFiles(ctx), *files);
    // The switch is stored in the program's settings, so the new set is used the next time the
    // program starts.
    EXPECT_EQ(ctx.settings.get(ctx.programApp(), "ChangeData", "NamesFile", ""),
              (club / "ClubNames.dat").string());
    // The store reads the new, empty set.
    t.w().reopenStore();
    // Four empty files scan without problems, so an empty set is a valid new set of data files.
    EXPECT_TRUE(t.store().scan().problems.empty());

    // A file that is not there is never switched to.
    auto missing = *files;
    // The contracts path is pointed at a file that does not exist, and the switch is refused with
    // NotFound even though the prompter would still answer yes.
    missing[2] = club / "absent.dat";
    EXPECT_EQ(app::runAsking(t.prompter,
                             [&](const app::Answers& a) { return events::switchDataFiles(ctx, missing, a); })
                  .reason,
              app::Reason::NotFound);
}

TEST(Administration, RestoreKeepsWhatItReplacedAndRefusesAnIncompleteBackup) {
    test::TestWorld t;
    auto& ctx = t.ctx();
    const auto current = events::currentDataFiles(ctx);
    nameEvent(t.store(), 1, "Current");
    write(ctx.membersFileName, "members");
    fs::path backup = t.dir / "backup";
    const auto names = events::backupFileNames();
    {
        // The scope closes the backup store before its bytes are captured.
        events::EventStore b(pathsIn(backup, names));
        nameEvent(b, 1, "Backup");
        nameEvent(b, 2, "Backup two");
    }
    const auto backupSet = bytesOf(pathsIn(backup, names));
    // Moving the names file aside makes the backup incomplete; it is moved back after the refusal.
    fs::rename(backup / names[3], t.dir / "aside");

    auto refused = events::restoreDataFiles(ctx, backup, t.store());
    EXPECT_EQ(refused.message, "Selected Backup Folder does not contain all the backup files?");
    EXPECT_EQ(t.store().readSlot(1).event.EventName, "Current");
    // The refused restore must not have made a copy of the current files in the backups folder.
    EXPECT_FALSE(fs::exists(ctx.backupsFolder) && !fs::is_empty(ctx.backupsFolder));

    fs::rename(t.dir / "aside", backup / names[3]);
    // A members file in the backup lets the test show that restore leaves the members file in use
    // alone.
    write(backup / "WexMembers.dat", "old members");
    // A save of the files in use stopped after its journal stood: it is completed into them first, so
    // the backup of what was replaced holds it, and it is never completed over the restored files.
    {
        // A file layer whose piece writing always throws, so a save stops after its journal is on
        // disk but before the data files change.
        struct StopsAfterTheJournal : events::FileIo {
            void writePieces(const fs::path&, const std::vector<Piece>&) override {
                throw std::runtime_error("stopped");
            }
        };
        events::EventStore dying(pathsIn(current), std::make_shared<StopsAfterTheJournal>());
        dying.load(1);
        dying.slot(1).event.EventName = "Unfinished";
        EXPECT_THROW(dying.save(1), std::runtime_error);
    }
    // The half-done save must leave its journal beside the current files for restore to find.
    ASSERT_TRUE(fs::exists(t.store().journalPath()));
    auto done = events::restoreDataFiles(ctx, backup, t.store());
    ASSERT_TRUE(done.ok) << done.message;
    const std::string lead = "Backup Files now restored and old Event Files stored in ";
    ASSERT_EQ(done.message.substr(0, lead.size()), lead);
    // The folder holding the replaced files is read from the tail of the success message.
    fs::path saved = done.message.substr(lead.size());
    EXPECT_EQ(bytesOf(pathsIn(current)), backupSet);
    // The saved copy holds "Unfinished", so the journal was completed into the old files before
    // they were moved aside.
    EXPECT_EQ(events::EventStore(pathsIn(saved, names)).readSlot(1).event.EventName, "Unfinished");
    EXPECT_EQ(fileBytes(ctx.membersFileName), "members");  // the members file is not restored
    EXPECT_FALSE(fs::exists(t.store().journalPath()));
    EXPECT_EQ(leftBeside(current[0]), std::vector<std::string>{});
    // The test's own store, reopened by the restore, now reads the backup's slot 2.
    EXPECT_EQ(t.store().readSlot(2).event.EventName, "Backup two");
}

TEST(Administration, ADamagedBackupIsRefusedBeforeAnythingIsReplaced) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        std::string problem;  // after "Event file <file> "
        int file;
    };
    // Each case damages one backup file (index 0 is events, 2 contracts, 3 names) and gives the
    // exact problem text the restore must report.
    const Case cases[] = {
        {"an events file of 1,000 bytes", [](const fs::path& f) { fs::resize_file(f, 1000); },
         "is damaged: record 1 is cut short (1000 of 32690 bytes)", 0},
        {"a names file cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 10); },
         "is damaged: record 2 is cut short (32757 of 32767 bytes)", 3},
        {"an event without its contracts record",
         [](const fs::path& f) { fs::resize_file(f, events::kContractsRecordLength); },
         "is damaged: it has no record 2 for event 2", 2},
        {"a record of another slot",
         [](const fs::path& f) {
             // Opened for both reading and writing so the stream does not truncate; put overwrites
             // only the first byte.
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             io.put(9);
         },
         "is not an event file of this program: record 1 holds slot number 9", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case, so no damage or folder carries over between cases.
        test::TestWorld t;
        auto& ctx = t.ctx();
        nameEvent(t.store(), 1, "Current");
        const auto current = events::currentDataFiles(ctx);
        const auto before = bytesOf(pathsIn(current));
        const fs::path backup = t.dir / "backup";
        const auto names = events::backupFileNames();
        {
            events::EventStore b(pathsIn(backup, names));
            nameEvent(b, 1, "Backup");
            nameEvent(b, 2, "Backup two");
        }
        c.damage(backup / names[static_cast<size_t>(c.file)]);
        auto o = events::restoreDataFiles(ctx, backup, t.store());
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, "The backup in " + backup.string() +
                                 " is damaged and was not restored: Event file " +
                                 (backup / names[static_cast<size_t>(c.file)]).string() + " " + c.problem);
        // A damaged backup leaves the current files unchanged, creates no copy in the backups
        // folder and leaves nothing beside the events file.
        EXPECT_EQ(bytesOf(pathsIn(current)), before);
        EXPECT_FALSE(fs::exists(ctx.backupsFolder) && !fs::is_empty(ctx.backupsFolder));
        EXPECT_EQ(leftBeside(current[0]), std::vector<std::string>{});
    }
}

TEST(Administration, ARestoreKilledAtAnyRenameIsCompletedByTheNextWriter) {
    // The file layer of a restore that is killed just before its rename number `before`, or just after
    // its rename number `after`.
    class KilledAtRename : public events::FileIo {
      public:
        // `before` and `after` are 1-based rename numbers; 0 means no kill at that point.
        KilledAtRename(int before, int after) : before_(before), after_(after) {}
        // Counts every rename the restore makes and sends SIGKILL to the process either just
        // before the chosen rename or just after it completes, so no cleanup in the restore runs.
        std::error_code rename(const fs::path& from, const fs::path& to) override {
            if (++count_ == before_) raise(SIGKILL);
            std::error_code ec = FileIo::rename(from, to);
            if (count_ == after_) raise(SIGKILL);
            return ec;
        }

      private:
        int before_, after_, count_ = 0;
    };
    // The note of the files to put in place, then the four files.
    const int renames = 5;
    // Counts how many kill points leave the old set and how many leave the backup's set.
    int killedBefore = 0, restoredAfter = 0;
    // k = 1..5 kills before rename k, k = 6 kills after rename 5, and k = 7 runs to the end; for
    // example k = 6 gives before 0 and after 5.
    for (int k = 1; k <= renames + 2; ++k) {
        const int before = k <= renames ? k : 0, after = k == renames + 1 ? renames : 0;
        SCOPED_TRACE(before  ? "killed before rename " + std::to_string(before)
                     : after ? "killed after the last rename"
                             : "not killed");
        test::TestWorld t;
        auto& ctx = t.ctx();
        nameEvent(t.store(), 1, "Current");
        nameEvent(t.store(), 3, "Current three");
        const auto current = events::currentDataFiles(ctx);
        const auto currentSet = bytesOf(pathsIn(current));
        const fs::path backup = t.dir / "backup";
        const auto names = events::backupFileNames();
        {
            events::EventStore b(pathsIn(backup, names));
            nameEvent(b, 1, "Backup");
            nameEvent(b, 2, "Backup two");
        }
        const auto backupSet = bytesOf(pathsIn(backup, names));

        // The restore runs in a child process so SIGKILL ends only the child; `_exit` skips the
        // child's exit handlers and the test framework's teardown.
        const pid_t child = fork();
        if (child == 0) {
            events::EventStore store(pathsIn(current), std::make_shared<KilledAtRename>(before, after));
            const bool ok = events::restoreDataFiles(ctx, backup, store).ok;
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The child must die exactly when a kill point is set, and otherwise exit with 0 after a
        // successful restore.
        ASSERT_EQ(WIFSIGNALED(status), before != 0 || after != 0);
        if (!WIFSIGNALED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
        }

        // Until the next writer comes, a reader sees one whole set: the old one, or the backup's.
        const bool restored = before != 1;
        {
            // A read-only store does not finish the interrupted restore, yet it must already see
            // one whole set.
            events::EventStore reader(pathsIn(current), std::make_shared<events::FileIo>(),
                                      events::StoreAccess::ReadOnly);
            EXPECT_EQ(reader.readSlot(1).event.EventName, restored ? "Backup" : "Current");
            // The backup has no event in slot 3, so a restored set shows slot 3 unused.
            EXPECT_EQ(reader.scan().slotInUse[3], restored ? 0 : 3);
        }
        // The next writer leaves one whole set and nothing of the restore beside it.
        { events::EventStore next(pathsIn(current)); }
        // Opening a writable store finishes or discards the interrupted restore, leaving exactly
        // one of the two sets.
        EXPECT_EQ(bytesOf(pathsIn(current)), restored ? backupSet : currentSet);
        EXPECT_EQ(leftBeside(current[0]), std::vector<std::string>{});
        (restored ? restoredAfter : killedBefore)++;
    }
    // Exactly one kill point, before rename 1, loses the restore; the other six end with the
    // backup in place.
    EXPECT_EQ(killedBefore, 1);
    EXPECT_EQ(restoredAfter, renames + 1);
}

TEST(Administration, BackupAsksAndTidyEmptiesOnlyTheWorkingFolders) {
    test::TestWorld t;
    auto& ctx = t.ctx();
    write(ctx.eventsFileName, "events");
    t.prompter.no();
    EXPECT_TRUE(app::runAsking(t.prompter, [&](const app::Answers& a) {
                    return events::backupDataFiles(ctx, a);
                }).wasDeclined());
    t.prompter.yes();
    auto b =
        app::runAsking(t.prompter, [&](const app::Answers& a) { return events::backupDataFiles(ctx, a); });
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(t.prompter.questions().back(), "Backup current Scorer Data Files(s)?");
    // rfind at position 0 checks that the message starts with the backups folder path.
    EXPECT_EQ(b.message.rfind("Files have been saved in \n\n" + ctx.backupsFolder.string(), 0), 0u)
        << b.message;

    // One file in each working folder, plus one in Deals, which tidying must leave alone.
    for (const char* f :
         {"Reports/r.txt", "Bridgewebs/x/y.csv", "P2P/a.xml", "Databases/u.bws", "Deals/n.pbn"})
        write(ctx.programFolder / f, "x");
    t.prompter.yes();
    EXPECT_EQ(app::runAsking(t.prompter, [&](const app::Answers& a) { return events::tidyFolders(ctx, a); })
                  .message,
              "Folders have been cleared");
    // Tidying empties the working folders, including Backups with the backup just made, but keeps
    // each folder in place.
    for (const char* folder : {"Backups", "Reports", "Bridgewebs", "P2P", "Databases"}) {
        EXPECT_TRUE(fs::is_directory(ctx.programFolder / folder)) << folder;
        EXPECT_TRUE(fs::is_empty(ctx.programFolder / folder)) << folder;
    }
    EXPECT_TRUE(fs::exists(ctx.programFolder / "Deals/n.pbn"));
    EXPECT_EQ(fileBytes(ctx.eventsFileName), "events");
}

TEST(Administration, VersionsCompareByTheirWeightedSum) {
    struct Case {
        const char* running;
        const char* published;
        bool newer;
    };
    // The last case shows the three parts are summed with weights rather than compared part by
    // part: 1.0.100 does not rank below 1.1.0.
    const Case cases[] = {{"2.10.3", "2.9.9", false}, {"2.9.9", "2.10.3", true}, {"1.0.0", "1.0.0", false},
                          {"1.0.0", "1.0.1", true},   {"3.6.6", "3.7.0", true},  {"1.0.100", "1.1.0", false}};
    for (const auto& c : cases) {
        auto r = events::parseVersion(c.running), p = events::parseVersion(c.published);
        ASSERT_TRUE(r && p);
        EXPECT_EQ(r->rank() < p->rank(), c.newer) << c.running << " against " << c.published;
    }
    // Only a plain three-part number is accepted; fewer or more parts, letters, an HTML page and
    // "12345.678.9" are all refused.
    for (const char* bad : {"", "1.2", "1.2.3.4", "1.2.x", "10.20.30.4", "<html>404", "12345.678.9"})
        EXPECT_FALSE(events::parseVersion(bad)) << bad;
    // Surrounding spaces and the CRLF ending are trimmed before parsing.
    EXPECT_EQ(events::parseVersion(" 3.6.6\r\n")->text(), "3.6.6");
}

TEST(Administration, TheVersionCheckReadsThePublishedFileAtItsAddress) {
    test::TestWorld t;
    auto& ctx = t.ctx();
    fs::path site = t.dir / "site";
    // A local server serves the files under `site`, and the DownloadLocation setting points the
    // check at its download folder.
    test::LocalServer server(site);
    ASSERT_NE(server.port(), 0);
    ctx.settings.save(app::kVortell, "Admin", "DownloadLocation", server.url("download"));
    ctx.versionString = "2.10.3";
    // Short timeouts keep the connection-failure case quick.
    net::Options quick;
    quick.connectTimeout = std::chrono::seconds(2);
    quick.totalTimeout = std::chrono::seconds(5);
    net::Client client(quick);

    // A published version older than the running one needs no update.
    write(site / "download" / "WexVersion.txt", "2.9.9\r\n");
    auto latest = app::runAsking(
        t.prompter, [&](const app::Answers& a) { return events::checkForUpdates(ctx, client, a); });
    EXPECT_FALSE(latest.update);
    EXPECT_EQ(latest.outcome.message, "You have the latest version 2.10.3");

    // A newer published version asks for confirmation; declining gives no update, while answering
    // yes sets the update flag.
    write(site / "download" / "WexVersion.txt", "2.11.0");
    t.prompter.no();
    EXPECT_TRUE(app::runAsking(t.prompter, [&](const app::Answers& a) {
                    return events::checkForUpdates(ctx, client, a);
                }).outcome.wasDeclined());
    EXPECT_EQ(t.prompter.questions().back(),
              "Confirm you wish to update from version 2.10.3 to version 2.11.0?");
    t.prompter.yes();
    EXPECT_TRUE(app::runAsking(t.prompter, [&](const app::Answers& a) {
                    return events::checkForUpdates(ctx, client, a);
                }).update);

    const std::string unable =
        "Unable to download Version file from " + server.url("download/WexVersion.txt");
    // A body that is not a version and a missing file both produce the same message, naming the
    // full file address.
    write(site / "download" / "WexVersion.txt", "<html>not a version</html>");
    EXPECT_EQ(app::runAsking(t.prompter,
                             [&](const app::Answers& a) { return events::checkForUpdates(ctx, client, a); })
                  .outcome.message,
              unable);
    fs::remove(site / "download" / "WexVersion.txt");
    EXPECT_EQ(app::runAsking(t.prompter,
                             [&](const app::Answers& a) { return events::checkForUpdates(ctx, client, a); })
                  .outcome.message,
              unable);

    // Nothing listens on port 1 of this machine.
    ctx.settings.save(app::kVortell, "Admin", "DownloadLocation", "http://127.0.0.1:1/download/");
    // A refused connection is reported as a missing Internet connection, not as a download
    // failure.
    EXPECT_EQ(app::runAsking(t.prompter,
                             [&](const app::Answers& a) { return events::checkForUpdates(ctx, client, a); })
                  .outcome.message,
              "You need an Internet Connection to check for Updates!");
}

TEST(Administration, TheFaultReportGathersTheFilesThatExist) {
    test::TestWorld t;
    auto& ctx = t.ctx();
    // An address without an @ is refused before any files are gathered.
    EXPECT_EQ(events::faultReport(ctx, "nobody").refusal().message,
              "Please set a valid Email Address for sending the Fault Report");
    write(ctx.eventsFileName, "e");
    write(ctx.namesFileName, "n");
    fs::path logs = t.dir / "bcs";
    ctx.settings.save("RFCM", "Settings", "LogFileLocation", logs.string() + "/");
    // 1,500,000 bytes is over the limit, so the log is left out with a warning instead of being
    // attached.
    write(logs / "bmprolog.log", std::string(1500000, 'x'));
    // Spaces around the address are trimmed from the recipient.
    auto mail = events::faultReport(ctx, " club@example.org ");
    ASSERT_TRUE(mail.ok());
    EXPECT_EQ(mail->recipient, "club@example.org");
    EXPECT_EQ(mail->subject, "Wex" + ctx.versionString + " Fault Report");
    // The members file comes first, but only when it exists in this world, followed by the events
    // and names files.
    std::vector<fs::path> want = {ctx.eventsFileName, ctx.namesFileName};
    if (fs::exists(ctx.membersFileName)) want.insert(want.begin(), ctx.membersFileName);
    EXPECT_EQ(mail->attachments, want);
    ASSERT_EQ(mail->warnings.size(), 1u);
    EXPECT_EQ(mail->warnings[0], "Warning: Bridgemate Log " + (logs / "bmprolog.log").string() +
                                     " too large (> 1.5Mb) to be attached");
    write(logs / "bmprolog.log", "short");
    // Once small enough, the control software's log is attached, as the last file.
    EXPECT_EQ(events::faultReport(ctx, "club@example.org")->attachments.back(), logs / "bmprolog.log");
    // The unit database in use goes before the control software's log; one not made yet is left out.
    const fs::path unitDb = t.dir / "Databases" / "Event1-Jun01-2024.bws";
    auto withDb = events::faultReport(ctx, "club@example.org", unitDb);
    // A unit database that does not exist yet is left out.
    EXPECT_EQ(std::count(withDb->attachments.begin(), withDb->attachments.end(), unitDb), 0);
    write(unitDb, "db");
    withDb = events::faultReport(ctx, "club@example.org", unitDb);
    ASSERT_GE(withDb->attachments.size(), 2u);
    // Once it exists, it is attached just before the control software's log.
    EXPECT_EQ(withDb->attachments[withDb->attachments.size() - 2], unitDb);

    // unitLog refuses when the log file is missing and returns its path once it exists.
    EXPECT_EQ(events::unitLog(ctx).refusal().message, "Log File does not exist?");
    write(ctx.unitLogFile, "log");
    EXPECT_EQ(*events::unitLog(ctx), ctx.unitLogFile);
    // The control software's log is found in the folder given by the LogFileLocation setting.
    EXPECT_EQ(*events::controlSoftwareLog(ctx), logs / "bmprolog.log");
}
