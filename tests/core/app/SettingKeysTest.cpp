// The declared settings read the files earlier versions wrote, and write the same text they did.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/SettingKeys.h"
#include "app/Settings.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::app;
namespace fs = std::filesystem;

namespace {

// Makes the missing folders first; binary mode keeps the \r\n line endings exactly as given.
void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Binary mode reads the line endings as written, so the comparisons below see them.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Used as an application key for the program's own settings, next to the named applications.
const std::string kProgramApp = "/srv/kestrova";

}  // namespace

TEST(SettingKeys, ReadTheFilesOfEarlierVersions) {
    test::TempDir dir;
    IniSettingsStore store(dir / "settings");
    // As earlier versions left them: ticks as 1/0 or True/False, numbers and texts as typed.
    writeText(store.fileFor("Wex"),
              "[Names]\r\nchkNBOInput=1\r\n"
              "[Event Details]\r\noptAust=True\r\noptAmerican=False\r\ncboHighBoard=40\r\nVPScale=9\r\n"
              "[Assigns]\r\nZigZag=0\r\nDanish=-1\r\n"
              "[EmailResults]\r\nchkTravellers=0\r\n"
              "[Settings]\r\nMemberNumbers=0\r\nBM2PINCode=4321\r\n");
    writeText(store.fileFor("Vortell"),
              "[Members]\r\nNBO=SBU\r\nchkReportOnly=0\r\noptRank=True\r\nStratB=52\r\n"
              "[Printer]\r\nLeftMargin=0.5\r\nHTMTable=#102030\r\n"
              "[Email]\r\nPort=587\r\nchkSSL=1\r\nchkRemoteServer=0\r\n"
              "[Names]\r\nchkConvertPC=0\r\n");
    writeText(store.fileFor("RFCM"),
              "[Settings]\r\nExternalUpdateReport=no\r\nACBLscore_LoadPlayerDB=yes\r\nBMPlayerDBLocation=D:"
              "\\BM\r\n");
    writeText(store.fileFor(kProgramApp),
              "[Event Details]\r\nClubName=Hove BC\r\n[Club Defaults]\r\nClubEBUNumber=1234\r\n"
              "[ChangeData]\r\nNamesFile=/data/WexNames.dat\r\n");

    namespace s = settings;
    // Holds a reference to the setting, which points to a namespace-level constant and so stays
    // valid for the whole loop.
    struct FlagCase {
        const FlagSetting& setting;
        bool stored;
    };
    // Stored ticks in every form must read as written; settings absent from the files read as
    // their declared defaults.
    for (const auto& c : std::vector<FlagCase>{{s::kPidCheckOff, true},
                                               {s::kMovementStyleAustralian, true},
                                               {s::kMovementStyleUsa, false},
                                               {s::kDrawZigZag, false},
                                               {s::kDanishDraw, true},
                                               {s::kMailTravellers, false},
                                               {s::kPlayerNumberEntry, false},
                                               {s::kReportChangesOnly, false},
                                               {s::kStratifyByRank, true},
                                               {s::kMailSsl, true},
                                               {s::kMailRemoteServer, false},
                                               {s::kNamesInProperCase, false},
                                               {s::kExternalUpdateReport, false},
                                               {s::kControlProgramLoadsPlayerDatabase, true},
                                               // Not in the files: their defaults.
                                               {s::kSetHandicaps, true},
                                               {s::kDrawKeepsStartSection, false},
                                               {s::kMailMatchScores, true},
                                               {s::kFtpPassive, true}})
        EXPECT_EQ(read(store, c.setting), c.stored) << c.setting.section << "/" << c.setting.key;

    EXPECT_EQ(read(store, s::kHighBoardChoice), "40");
    // Absent from the files, so the declared default is read.
    EXPECT_EQ(read(store, s::kBoardsPerRoundChoice), "7");
    EXPECT_EQ(read(store, s::kVpScale), 9);
    // The stored 52 wins over the 48 passed in, while for C, which is absent, the 31 passed in is
    // read.
    EXPECT_EQ(read(store, s::kStratLimitB, 48), 52);
    EXPECT_EQ(read(store, s::kStratLimitC, 31), 31);
    EXPECT_EQ(read(store, s::kGradeBandC), 7);
    EXPECT_EQ(read(store, s::kMailPort), 587);
    EXPECT_EQ(read(store, s::kDirectorPin), "4321");
    EXPECT_EQ(read(store, s::kNationalOrganisation), "SBU");
    EXPECT_EQ(read(store, s::kPageTableColour), "#102030");
    EXPECT_EQ(read(store, s::kPageRowColour), "#EFEFEF");
    EXPECT_DOUBLE_EQ(read(store, s::kLeftMargin), 0.5);
    EXPECT_DOUBLE_EQ(read(store, s::kSimulatorRate), 5.0);
    EXPECT_EQ(read(store, s::kUnitPlayerDatabaseFolder), "D:\\BM");
    // Settings kept under the program's own name are read by passing that name.
    EXPECT_EQ(read(store, kProgramApp, s::kLastClubDetails.clubName), "Hove BC");
    EXPECT_EQ(read(store, kProgramApp, s::kClubDefaults.clubNumber), "1234");
    // A key absent from the file reads as an empty text.
    EXPECT_EQ(read(store, kProgramApp, s::kClubDefaults.clubName), "");
    EXPECT_EQ(read(store, s::kLastClubDetails.country), "England");
    // The fourth data file is the NamesFile key of the ChangeData section.
    EXPECT_EQ(read(store, kProgramApp, s::kDataFiles[3]), "/data/WexNames.dat");
}

// A stored tick reads by one rule whatever texts the setting itself writes: nonzero numbers, true
// and yes in any case read as on, 0, false and no as off, spaces are ignored, and a blank or
// unknown text falls back to the default.
TEST(SettingKeys, ATickReadsByOneRuleInEveryStoredForm) {
    const FlagSetting oneZero{SettingsApp::Wex, "Names", "chkNBOInput", false, "1", "0"};
    const FlagSetting onByDefault{SettingsApp::Wex, "Assigns", "ZigZag", true, "1", "0"};
    const FlagSetting yesNo{
        SettingsApp::ControlProgram, "Settings", "ExternalUpdateReport", true, "yes", "no"};
    struct Case {
        const char* text;
        bool whenOffByDefault, whenOnByDefault;
    };
    for (const auto& c : std::vector<Case>{{"1", true, true},
                                           {"0", false, false},
                                           {" 1 ", true, true},
                                           {"-1", true, true},
                                           {"2", true, true},
                                           {"True", true, true},
                                           {"false", false, false},
                                           {"yes", true, true},
                                           {"No", false, false},
                                           {"", false, true},
                                           {"   ", false, true},
                                           {"maybe", false, true}}) {
        EXPECT_EQ(flagValue(c.text, oneZero), c.whenOffByDefault) << c.text;
        EXPECT_EQ(flagValue(c.text, onByDefault), c.whenOnByDefault) << c.text;
        // The yes/no setting, on by default, must read just like the 1/0 setting that is on by
        // default.
        EXPECT_EQ(flagValue(c.text, yesNo), c.whenOnByDefault) << c.text;
    }
}

TEST(SettingKeys, WriteTheTextEarlierVersionsWrote) {
    test::TempDir dir;
    // The same settings written through the declarations, and as earlier versions wrote them, over
    // the same earlier file.
    const std::string earlier = "[Names]\r\nchkNBOInput=0\r\nInitDir=C:\\Names\r\n";
    IniSettingsStore declared(dir / "declared"), literal(dir / "literal");
    // Both stores start from the same earlier file, so the new values must merge into it in the
    // same way, keeping InitDir as it was.
    for (auto* st : {&declared, &literal}) writeText(st->fileFor("Wex"), earlier);

    namespace s = settings;
    // Each write must store the text that the matching literal save below stores, such as true as
    // "1" for one setting, "True" for another and false as "no" or "No" for others.
    write(declared, s::kPidCheckOff, true);
    write(declared, s::kMovementStyleAustralian, true);
    write(declared, s::kMovementStyleUsa, false);
    write(declared, s::kVpScale, 9);
    write(declared, s::kHighBoardChoice, "40");
    write(declared, s::kLeftMargin, 0.5);
    write(declared, s::kMailPort, 587);
    write(declared, s::kMailSsl, false);
    write(declared, s::kStratifyByRank, true);
    write(declared, s::kExternalUpdateReport, false);
    write(declared, s::kControlProgramOverridesOptions, false);
    // The club name goes to the program's own file, while the charge code goes to the Wex file
    // under P2PCharged.
    write(declared, kProgramApp, s::kClubDefaults.clubName, "Hove BC");
    write(declared, s::kClubDefaults.chargeCode, 3);

    // Saved in the same order as the declared writes, so any order the store gives to new keys is
    // the same in both files.
    literal.save("Wex", "Names", "chkNBOInput", "1");
    literal.save("Wex", "Event Details", "optAust", "True");
    literal.save("Wex", "Event Details", "optAmerican", "False");
    literal.save("Wex", "Event Details", "VPScale", "9");
    literal.save("Wex", "Event Details", "cboHighBoard", "40");
    literal.save("Vortell", "Printer", "LeftMargin", "0.5");
    literal.save("Vortell", "Email", "Port", "587");
    literal.save("Vortell", "Email", "chkSSL", "0");
    literal.save("Vortell", "Members", "optRank", "True");
    literal.save("RFCM", "Settings", "ExternalUpdateReport", "no");
    literal.save("RFCM", "Settings", "OverrideDBSettings", "No");
    literal.save(kProgramApp, "Club Defaults", "ClubName", "Hove BC");
    literal.save("Wex", "Club Defaults", "P2PCharged", "3");

    // Every application's file must exist in both stores and hold the same bytes.
    for (const std::string app : {"Wex", "Vortell", "RFCM", kProgramApp.c_str()}) {
        ASSERT_TRUE(fs::exists(literal.fileFor(app))) << app;
        EXPECT_EQ(readText(declared.fileFor(app)), readText(literal.fileFor(app))) << app;
    }
}
