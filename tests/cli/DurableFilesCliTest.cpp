// The files the command line writes whole reach the disk before they take the place of the old ones,
// and a command that only reads writes nothing, not even the version file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "app/Startup.h"
#include "support/CliRun.h"

using namespace kestrova;
using kestrova::test::runCli;
namespace fs = std::filesystem;

namespace {

/// A finished demonstration event with a club number and a results-pages account whose address answers
/// nothing; its slot.
std::string demo(const fs::path& home) {
    const std::string folder = home.string();
    for (std::vector<std::string> set :
         {std::vector<std::string>{folder, "Event Details", "ClubEBUNumber", "4321"},
          {folder, "Event Details", "BridgeWebsClub", "club"},
          {folder, "Event Details", "BridgeWebsCode", "secret"},
          {"Wex", "BridgeWebs", "Address", "https://127.0.0.1:1/"}}) {
        set.insert(set.begin(), {"settings", "set"});
        EXPECT_EQ(runCli(home, set).code, 0);
    }
    const auto r = runCli(home, {"demo", "--teams", "6", "--rounds", "2", "--boards", "2"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::smatch m;
    EXPECT_TRUE(std::regex_search(r.out, m, std::regex("Event (\\d+):")));
    return m[1];
}

/// Runs the built command line with the recorder of syncs and renames loaded; what it noted, in order.
std::vector<std::string> recorded(const fs::path& home, const fs::path& log,
                                  const std::vector<std::string>& args) {
    fs::remove(log);
    std::vector<std::string> all = {KESTROVA_CLI_EXE, "--home", home.string()};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("LD_PRELOAD", KESTROVA_SYNC_RECORDER, 1);
        setenv("KESTROVA_SYNC_LOG", log.c_str(), 1);
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(KESTROVA_CLI_EXE, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 127);
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// The renames into `folder` (all of them) or onto `target`, each with whether the file renamed was
/// forced to the disk before it.
std::vector<std::pair<std::string, bool>> renamesInto(const std::vector<std::string>& lines,
                                                      const fs::path& at) {
    std::vector<std::pair<std::string, bool>> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, std::regex("rename (.*) (.*)"))) continue;
        const fs::path from = m[1].str(), to = m[2].str();
        if (to != at && to.parent_path() != at) continue;
        bool synced = false;
        for (size_t j = 0; j < i; ++j)
            synced = synced || (lines[j].starts_with("fsync ") &&
                                fs::path(lines[j].substr(6)).filename() == from.filename());
        out.emplace_back(to.filename().string(), synced);
    }
    return out;
}

}  // namespace

TEST(DurableFilesCli, TheResultsFilesAndReportsReachTheDiskBeforeTheyReplaceTheOldOnes) {
    test::TempDir dir;
    const fs::path home = dir / "data", log = dir / "log";
    const std::string slot = demo(home);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        fs::path written;  // a file, or the folder that gets the file
    };
    const Case cases[] = {
        {"the USEBIO file",
         {"publish", "usebio", slot, "--out", (dir / "event.xml").string()},
         dir / "event.xml"},
        {"the results pages' file", {"publish", "bridgewebs", slot}, home / "BridgeWebs"},
        {"a report",
         {"report", slot, "ranks", "--format", "htm", "--out", (dir / "ranks.htm").string()},
         dir / "ranks.htm"},
        {"the scrolling results page",
         {"publish", "scroll", slot, "ranks", "--out", (dir / "scroll.htm").string()},
         dir / "scroll.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto renames = renamesInto(recorded(home, log, c.args), c.written);
        ASSERT_FALSE(renames.empty());
        for (const auto& [file, synced] : renames)
            EXPECT_TRUE(synced) << file << " was renamed before its sync";
    }
}

TEST(DurableFilesCli, ACommandThatOnlyReadsLeavesTheVersionFileAlone) {
    test::TempDir dir;
    const fs::path home = dir / "data";
    const std::string slot = demo(home);
    const fs::path version = home / "WexVersion.txt";
    std::ofstream(version, std::ios::binary) << "0.0.1\r\n";
    for (std::vector<std::string> args :
         {std::vector<std::string>{"events", "list"}, {"names", slot, "--list"}, {"standings", slot}}) {
        const auto r = runCli(home, args);
        EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(test::fileBytes(version), "0.0.1\r\n") << args[0];
    }
    // A writer sets it to the running version, replacing it whole.
    EXPECT_EQ(runCli(home, {"names", slot, "1", "--team-name", "Winners"}).code, 0);
    EXPECT_EQ(test::fileBytes(version), app::programVersion() + "\r\n");
}
