// The Administration screen's work: switching data files, backup and restore, tidying, the logs, the
// version check against a local server, and the fault report.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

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

}  // namespace

TEST(Administration, AFolderWithoutTheFilesGetsFourEmptyOnesAndNothingChangesUntilTheSwitch) {
    test::TestWorld t;
    auto& ctx = t.ctx();
    const auto before = events::currentDataFiles(ctx);
    fs::path club = t.dir / "club";
    fs::create_directories(club);

    t.prompter.no();
    EXPECT_TRUE(events::dataFilesInFolder(t.prompter, club, " Club ").refusal().wasDeclined());
    EXPECT_TRUE(fs::is_empty(club));

    t.prompter.yes();
    auto files = events::dataFilesInFolder(t.prompter, club, " Club ");
    ASSERT_TRUE(files.ok()) << files.refusal().message;
    EXPECT_EQ(t.prompter.questions().back(),
              "Selected Folder does not contain files ClubEvents.Dat, ClubBoards.Dat, ClubContracts.dat, "
              "ClubNames.dat\nDo you wish to create these new (empty) data files?");
    for (const auto& f : *files) {
        EXPECT_EQ(f.parent_path(), club);
        EXPECT_EQ(fs::file_size(f), 0u) << f;
    }
    EXPECT_EQ(events::currentDataFiles(ctx), before);

    t.prompter.no();
    EXPECT_TRUE(events::switchDataFiles(ctx, t.prompter, *files).wasDeclined());
    EXPECT_EQ(events::currentDataFiles(ctx), before);

    t.prompter.yes();
    ASSERT_TRUE(events::switchDataFiles(ctx, t.prompter, *files).ok);
    EXPECT_EQ(t.prompter.questions().back(), "Switch to using the new data files?");
    EXPECT_EQ(events::currentDataFiles(ctx), *files);
    EXPECT_EQ(ctx.settings.get(ctx.programApp(), "ChangeData", "NamesFile", ""),
              (club / "ClubNames.dat").string());
    // The store reads the new, empty set.
    t.w().reopenStore();
    EXPECT_TRUE(t.store().scan().problems.empty());

    // A file that is not there is never switched to.
    auto missing = *files;
    missing[2] = club / "absent.dat";
    EXPECT_EQ(events::switchDataFiles(ctx, t.prompter, missing).reason, app::Reason::NotFound);
}

TEST(Administration, RestoreKeepsWhatItReplacedAndRefusesAnIncompleteBackup) {
    test::TestWorld t;
    auto& ctx = t.ctx();
    const auto current = events::currentDataFiles(ctx);
    for (size_t i = 0; i < 4; ++i) write(current[i], "current " + std::to_string(i));
    write(ctx.membersFileName, "members");
    fs::path backup = t.dir / "backup";
    const auto names = events::backupFileNames();
    for (size_t i = 0; i < 3; ++i) write(backup / names[i], "backup " + std::to_string(i));

    auto refused = events::restoreDataFiles(ctx, backup, &t.store());
    EXPECT_EQ(refused.message, "Selected Backup Folder does not contain all the backup files?");
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(fileBytes(current[i]), "current " + std::to_string(i));
    EXPECT_FALSE(fs::exists(ctx.backupsFolder) && !fs::is_empty(ctx.backupsFolder));

    write(backup / names[3], "backup 3");
    write(backup / "WexMembers.dat", "old members");
    fs::path journal = current[0];
    journal += ".journal";
    write(journal, "an unfinished save of the replaced files");
    auto done = events::restoreDataFiles(ctx, backup, &t.store());
    ASSERT_TRUE(done.ok) << done.message;
    const std::string lead = "Backup Files now restored and old Event Files stored in ";
    ASSERT_EQ(done.message.substr(0, lead.size()), lead);
    fs::path saved = done.message.substr(lead.size());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(fileBytes(current[i]), "backup " + std::to_string(i));
        EXPECT_EQ(fileBytes(saved / names[i]), "current " + std::to_string(i));
        fs::path staged = current[i];
        staged += ".restoring";
        EXPECT_FALSE(fs::exists(staged));
    }
    EXPECT_EQ(fileBytes(ctx.membersFileName), "members");  // the members file is not restored
    EXPECT_FALSE(fs::exists(journal));                     // set aside, never completed over the backup
    EXPECT_TRUE(fs::exists(saved / journal.filename()));
}

TEST(Administration, BackupAsksAndTidyEmptiesOnlyTheWorkingFolders) {
    test::TestWorld t;
    auto& ctx = t.ctx();
    write(ctx.eventsFileName, "events");
    t.prompter.no();
    EXPECT_TRUE(events::backupDataFiles(ctx, t.prompter).wasDeclined());
    t.prompter.yes();
    auto b = events::backupDataFiles(ctx, t.prompter);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(t.prompter.questions().back(), "Backup current Scorer Data Files(s)?");
    EXPECT_EQ(b.message.rfind("Files have been saved in \n\n" + ctx.backupsFolder.string(), 0), 0u)
        << b.message;

    for (const char* f :
         {"Reports/r.txt", "Bridgewebs/x/y.csv", "P2P/a.xml", "Databases/u.bws", "Deals/n.pbn"})
        write(ctx.programFolder / f, "x");
    t.prompter.yes();
    EXPECT_EQ(events::tidyFolders(ctx, t.prompter).message, "Folders have been cleared");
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
    const Case cases[] = {{"2.10.3", "2.9.9", false}, {"2.9.9", "2.10.3", true}, {"1.0.0", "1.0.0", false},
                          {"1.0.0", "1.0.1", true},   {"3.6.6", "3.7.0", true},  {"1.0.100", "1.1.0", false}};
    for (const auto& c : cases) {
        auto r = events::parseVersion(c.running), p = events::parseVersion(c.published);
        ASSERT_TRUE(r && p);
        EXPECT_EQ(r->rank() < p->rank(), c.newer) << c.running << " against " << c.published;
    }
    for (const char* bad : {"", "1.2", "1.2.3.4", "1.2.x", "10.20.30.4", "<html>404", "12345.678.9"})
        EXPECT_FALSE(events::parseVersion(bad)) << bad;
    EXPECT_EQ(events::parseVersion(" 3.6.6\r\n")->text(), "3.6.6");
}

TEST(Administration, TheVersionCheckReadsThePublishedFileAtItsAddress) {
    test::TestWorld t;
    auto& ctx = t.ctx();
    fs::path site = t.dir / "site";
    test::LocalServer server(site);
    ASSERT_NE(server.port(), 0);
    ctx.settings.save(app::kVortell, "Admin", "DownloadLocation", server.url("download"));
    ctx.versionString = "2.10.3";
    net::Options quick;
    quick.connectTimeout = std::chrono::seconds(2);
    quick.totalTimeout = std::chrono::seconds(5);
    net::Client client(quick);

    write(site / "download" / "WexVersion.txt", "2.9.9\r\n");
    auto latest = events::checkForUpdates(ctx, t.prompter, client);
    EXPECT_FALSE(latest.update);
    EXPECT_EQ(latest.outcome.message, "You have the latest version 2.10.3");

    write(site / "download" / "WexVersion.txt", "2.11.0");
    t.prompter.no();
    EXPECT_TRUE(events::checkForUpdates(ctx, t.prompter, client).outcome.wasDeclined());
    EXPECT_EQ(t.prompter.questions().back(),
              "Confirm you wish to update from version 2.10.3 to version 2.11.0?");
    t.prompter.yes();
    EXPECT_TRUE(events::checkForUpdates(ctx, t.prompter, client).update);

    const std::string unable =
        "Unable to download Version file from " + server.url("download/WexVersion.txt");
    write(site / "download" / "WexVersion.txt", "<html>not a version</html>");
    EXPECT_EQ(events::checkForUpdates(ctx, t.prompter, client).outcome.message, unable);
    fs::remove(site / "download" / "WexVersion.txt");
    EXPECT_EQ(events::checkForUpdates(ctx, t.prompter, client).outcome.message, unable);

    // Nothing listens on port 1 of this machine.
    ctx.settings.save(app::kVortell, "Admin", "DownloadLocation", "http://127.0.0.1:1/download/");
    EXPECT_EQ(events::checkForUpdates(ctx, t.prompter, client).outcome.message,
              "You need an Internet Connection to check for Updates!");
}

TEST(Administration, TheFaultReportGathersTheFilesThatExist) {
    test::TestWorld t;
    auto& ctx = t.ctx();
    EXPECT_EQ(events::faultReport(ctx, "nobody").refusal().message,
              "Please set a valid Email Address for sending the Fault Report");
    write(ctx.eventsFileName, "e");
    write(ctx.namesFileName, "n");
    fs::path logs = t.dir / "bcs";
    ctx.settings.save("RFCM", "Settings", "LogFileLocation", logs.string() + "/");
    write(logs / "bmprolog.log", std::string(1500000, 'x'));
    auto mail = events::faultReport(ctx, " club@example.org ");
    ASSERT_TRUE(mail.ok());
    EXPECT_EQ(mail->recipient, "club@example.org");
    EXPECT_EQ(mail->subject, "Wex" + ctx.versionString + " Fault Report");
    std::vector<fs::path> want = {ctx.eventsFileName, ctx.namesFileName};
    if (fs::exists(ctx.membersFileName)) want.insert(want.begin(), ctx.membersFileName);
    EXPECT_EQ(mail->attachments, want);
    ASSERT_EQ(mail->warnings.size(), 1u);
    EXPECT_EQ(mail->warnings[0], "Warning: Bridgemate Log " + (logs / "bmprolog.log").string() +
                                     " too large (> 1.5Mb) to be attached");
    write(logs / "bmprolog.log", "short");
    EXPECT_EQ(events::faultReport(ctx, "club@example.org")->attachments.back(), logs / "bmprolog.log");
    // The unit database in use goes before the control software's log; one not made yet is left out.
    const fs::path unitDb = t.dir / "Databases" / "Event1-Jun01-2024.bws";
    auto withDb = events::faultReport(ctx, "club@example.org", unitDb);
    EXPECT_EQ(std::count(withDb->attachments.begin(), withDb->attachments.end(), unitDb), 0);
    write(unitDb, "db");
    withDb = events::faultReport(ctx, "club@example.org", unitDb);
    ASSERT_GE(withDb->attachments.size(), 2u);
    EXPECT_EQ(withDb->attachments[withDb->attachments.size() - 2], unitDb);

    EXPECT_EQ(events::unitLog(ctx).refusal().message, "Log File does not exist?");
    write(ctx.unitLogFile, "log");
    EXPECT_EQ(*events::unitLog(ctx), ctx.unitLogFile);
    EXPECT_EQ(*events::controlSoftwareLog(ctx), logs / "bmprolog.log");
}
