// The settings files of the INI store: one file per application name and no two names sharing one,
// files of earlier versions still read where they are unambiguous, and safe writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "app/IniFile.h"
#include "app/Settings.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::app;
namespace fs = std::filesystem;

TEST(SettingsFiles, NamesThatDifferAnywhereKeepApartTheirSettings) {
    test::TempDir dir;
    fs::create_directories(dir / "data" / "a" / "b");
    fs::create_directories(dir / "data" / "a_b");
    const std::string base = (dir / "data").string();
    // Two installations whose folders differ in a "/" and a "_", and names differing only in the bytes
    // an earlier version made into "_" or dropped.
    const std::vector<std::string> names = {base + "/a_b", base + "/a/b", "x y", "x_y", "x.y", "x/y", ".xy",
                                            "xy",          "_xy",         "Łx",  "Żx",  "",    "_",   "__"};
    IniSettingsStore s(dir / "settings");
    for (size_t i = 0; i < names.size(); ++i) s.save(names[i], "ChangeData", "EventsFile", std::to_string(i));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(s.get(names[i], "ChangeData", "EventsFile"), std::to_string(i)) << names[i];
        for (size_t j = 0; j < i; ++j) EXPECT_NE(s.fileFor(names[i]), s.fileFor(names[j])) << names[i];
    }
    EXPECT_EQ(s.fileFor(kWex), dir / "settings" / "Wex.ini");  // as before: its file needs no escape
    EXPECT_EQ(s.fileFor(base + "/a_b").filename().string().find('/'), std::string::npos);

    // A data folder deep enough for its escaped name to pass the length of a file name.
    std::string deep = base;
    for (int i = 0; i < 30; ++i) deep += "/folder" + std::to_string(i);
    s.save(deep, "Members", "MembersFile", "deep");
    EXPECT_EQ(IniSettingsStore(dir / "settings").get(deep, "Members", "MembersFile"), "deep");
}

TEST(SettingsFiles, AnEarlierFileIsReadOnlyWhereNoOtherNameClaimsIt) {
    test::TempDir dir;
    const fs::path settings = dir / "settings";
    fs::create_directories(settings);
    auto writeEarlier = [&](const std::string& app, const std::string& value) {
        IniSettingsStore s(settings);
        std::ofstream(s.earlierFileFor(app)) << "[ChangeData]\nEventsFile=" << value << "\n";
    };
    fs::create_directories(dir / "solo");
    fs::create_directories(dir / "two" / "a_b");
    fs::create_directories(dir / "two" / "a" / "b");
    const std::string solo = (dir / "solo").string(), ab = (dir / "two" / "a_b").string(),
                      aSlashB = (dir / "two" / "a" / "b").string();
    writeEarlier(solo, "solo.dat");
    writeEarlier(ab, "shared.dat");
    writeEarlier(".Wex", "not Wex");

    IniSettingsStore s(settings);
    // One folder maps to the earlier file: it is read, and the first save carries it over.
    EXPECT_EQ(s.get(solo, "ChangeData", "EventsFile"), "solo.dat");
    s.save(solo, "Members", "MembersFile", "m.dat");
    EXPECT_TRUE(fs::exists(s.fileFor(solo)));
    EXPECT_EQ(IniSettingsStore(settings).get(solo, "ChangeData", "EventsFile"), "solo.dat");
    // Two folders map to it: neither may take the other's event files.
    EXPECT_EQ(s.get(ab, "ChangeData", "EventsFile"), "");
    EXPECT_EQ(s.get(aSlashB, "ChangeData", "EventsFile"), "");
    // An earlier name that is also a present one belongs to that application.
    EXPECT_EQ(s.get(".Wex", "ChangeData", "EventsFile"), "");
    std::ofstream(s.fileFor(kWex)) << "[ChangeData]\nEventsFile=wex.dat\n";
    EXPECT_EQ(s.get(kWex, "ChangeData", "EventsFile"), "wex.dat");

    // Deleting an application removes the earlier file it was reading too.
    fs::create_directories(dir / "gone");
    const std::string gone = (dir / "gone").string();
    writeEarlier(gone, "gone.dat");
    EXPECT_EQ(s.get(gone, "ChangeData", "EventsFile"), "gone.dat");
    s.deleteApplication(gone);
    EXPECT_EQ(IniSettingsStore(settings).get(gone, "ChangeData", "EventsFile"), "");
}

TEST(SettingsFiles, AWriteUsesATemporaryNameOfItsOwnAndLeavesNoneBehind) {
    test::TempDir dir;
    const fs::path file = dir / "Wex.ini";
    // Another writer's temporary under the name every writer once shared.
    fs::create_directories(dir / "Wex.ini.tmp");
    writeFileAtomically(file, "[A]\nK=1\n");
    writeFileAtomically(file, "[A]\nK=2\n");
    EXPECT_EQ(IniFile::load(file).get("A", "K"), "2");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Wex.ini", "Wex.ini.tmp"}));
}

// The club's password in the settings: its file is its owner's alone, and so is the settings folder,
// however the user's umask leaves new files; a file without a password is left as the system makes it.
TEST(SettingsFiles, AFileHoldingAPasswordIsReadableByItsOwnerOnly) {
    test::TempDir dir;
    const fs::path folder = dir / "settings";
    IniSettingsStore s(folder);
    const std::string program = (dir / "data").string();
    const auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    const auto others = fs::perms::group_all | fs::perms::others_all;
    struct SharingUmask {
        mode_t was = ::umask(022);
        ~SharingUmask() { ::umask(was); }
    } umask;
    s.save(kWex, "Names", "InitDir", "/tmp");
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    s.save(program, "Admin", "ClubId", "12345678");
    ASSERT_NE(mode(s.fileFor(program)) & others, fs::perms::none);

    s.save(program, "Admin", "ClubPassword", "club-secret");
    EXPECT_EQ(mode(s.fileFor(program)), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(mode(folder), fs::perms::owner_all);
    s.save(program, "Admin", "ClubId", "87654321");  // rewritten, still holding the password
    EXPECT_EQ(mode(s.fileFor(program)), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(s.get(program, "Admin", "ClubPassword"), "club-secret");
    EXPECT_NE(mode(s.fileFor(kWex)) & others, fs::perms::none) << "a file without a password is as it was";

    s.save(kVortell, "Email", "Password", "mail-secret");
    EXPECT_EQ(mode(s.fileFor(kVortell)), fs::perms::owner_read | fs::perms::owner_write);
}
