#include <gtest/gtest.h>

#include <sstream>

#include "support/CliRun.h"

using namespace kestrova;
using kestrova::test::CliResult;

namespace {
CliResult cliRun(const test::TempDir& home, std::vector<std::string> args) {
    return test::runCli(home.path(), args);
}
}  // namespace

TEST(AppCli, InitSettingsAndSlotDump) {
    test::TempDir home;
    auto init = cliRun(home, {"init"});
    ASSERT_EQ(init.code, 0) << init.err;
    EXPECT_NE(init.out.find("EventsFileName = " + (home / "WexEvents.dat").string()), std::string::npos);

    EXPECT_EQ(cliRun(home, {"settings", "set", "Wex", "Assigns", "Danish", "1"}).code, 0);
    EXPECT_EQ(cliRun(home, {"settings", "get", "Wex", "Assigns", "Danish"}).out, "1\n");
    EXPECT_EQ(cliRun(home, {"settings", "get", "Wex", "Assigns", "Nope", "dflt"}).out, "dflt\n");
    // "--" lets a value begin with "-".
    EXPECT_EQ(cliRun(home, {"settings", "set", "--", "Wex", "A", "K", "-5"}).code, 0);
    EXPECT_EQ(cliRun(home, {"settings", "get", "Wex", "A", "K"}).out, "-5\n");
    EXPECT_EQ(cliRun(home, {"settings", "delete", "Wex"}).code, 0);
    EXPECT_EQ(cliRun(home, {"settings", "get", "Wex", "Assigns", "Danish"}).out, "\n");

    auto dump = cliRun(home, {"slot", "dump", "4"});
    ASSERT_EQ(dump.code, 0) << dump.err;
    EXPECT_EQ(dump.out.rfind("SlotNo = 0\nEventName = \n", 0), 0u);
    EXPECT_NE(dump.out.find("TableAssign(100,15,3) = 0\n"), std::string::npos);
    EXPECT_NE(dump.out.find("Lineup(100,15,4) = 0\n"), std::string::npos);
}

TEST(AppCli, ExitCodes) {
    test::TempDir home;
    EXPECT_EQ(cliRun(home, {"slot", "dump", "251"}).code, 1);
    EXPECT_EQ(cliRun(home, {"slot", "dump", "x"}).code, 1);
    EXPECT_EQ(cliRun(home, {"nosuchcommand"}).code, 2);
    EXPECT_EQ(cliRun(home, {"settings", "get", "Wex"}).code, 2);
    EXPECT_EQ(cliRun(home, {"version", "--help"}).code, 0);
}

TEST(AppCli, VersionFlagNeedsNoCommand) {
    test::TempDir home;
    auto flag = cliRun(home, {"--version"});
    EXPECT_EQ(flag.code, 0) << flag.err;
    EXPECT_EQ(flag.out, cliRun(home, {"version"}).out);
    EXPECT_EQ(flag.out.rfind("Kestrova ", 0), 0u) << flag.out;
}
