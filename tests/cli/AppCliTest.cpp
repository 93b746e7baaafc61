#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <sstream>

#include "Cli.h"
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

namespace {
// The help text with each "Excludes:" list in name order: the library lists them in the order of the
// options' addresses, which differ from one registration to the next.
std::string sortedExcludes(const std::string& help) {
    static const std::regex list("Excludes:((?: --?[A-Za-z0-9-]+)+)");
    std::string out;
    auto at = help.cbegin();
    for (std::sregex_iterator m(help.begin(), help.end(), list), end; m != end; ++m) {
        std::istringstream names((*m)[1].str());
        std::vector<std::string> sorted{std::istream_iterator<std::string>(names), {}};
        std::sort(sorted.begin(), sorted.end());
        out.append(at, (*m)[0].first).append("Excludes:");
        for (const auto& n : sorted) out += " " + n;
        at = (*m)[0].second;
    }
    return out.append(at, help.cend());
}
}  // namespace

// A run registers only the commands of the word it was given. Every command of the whole program
// belongs to one group, and registered alone that group gives each of its commands exactly as the
// whole program has it (options, help and the commands another group adds to it).
TEST(AppCli, EachCommandIsWholeWhenOnlyItsGroupIsRegistered) {
    std::ostringstream out, err;
    cli::Env env(out, err);
    CLI::App all;
    cli::registerCommands(all, env, "");
    const auto commands = all.get_subcommands({});
    std::vector<std::string> names, words;
    for (const auto* command : commands) names.push_back(command->get_name());
    for (const auto& g : cli::commandGroups()) words.insert(words.end(), g.words.begin(), g.words.end());
    std::sort(names.begin(), names.end());
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, names) << "each command in one group, each word a command";
    for (const auto* command : commands) {
        const std::string word = command->get_name();
        SCOPED_TRACE(word);
        CLI::App alone;
        cli::registerCommands(alone, env, word);
        ASSERT_NO_THROW(alone.get_subcommand(word));
        EXPECT_EQ(sortedExcludes(alone.get_subcommand(word)->help("", CLI::AppFormatMode::All)),
                  sortedExcludes(command->help("", CLI::AppFormatMode::All)));
    }
    // The word is found past the global options; anything else registers everything.
    const char* line[] = {"kestrova-cli", "--home", "players", "--yes", "units", "poll", "9"};
    EXPECT_EQ(cli::commandWord(7, line), "units");
    const char* bare[] = {"kestrova-cli", "--version"};
    EXPECT_EQ(cli::commandWord(2, bare), "");
}
