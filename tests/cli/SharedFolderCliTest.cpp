// Two programs on one data folder: real kestrova-cli processes side by side, and the lock they share.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "events/EventStore.h"
#include "platform/Platform.h"
#include "support/CliRun.h"

using namespace kestrova;
using kestrova::test::CliResult;
using kestrova::test::runCli;
namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

/// One shell loop of kestrova-cli commands running beside the test: each command's exit code goes to
/// the log, one line each, "INDEX CODE".
class Loop {
  public:
    Loop(const fs::path& home, const fs::path& log, const std::vector<std::vector<std::string>>& commands)
        : log_(log) {
        std::string script;
        for (size_t i = 0; i < commands.size(); ++i) {
            script += quoted(KESTROVA_CLI_EXE) + " --home " + quoted(home.string());
            for (const auto& a : commands[i]) script += " " + quoted(a);
            script += " >/dev/null 2>>" + quoted(log.string() + ".err") + "; echo \"" + std::to_string(i) +
                      " $?\" >>" + quoted(log.string()) + "\n";
        }
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    /// Waits for the loop; the exit code of each command in order.
    std::vector<int> codes() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        std::vector<int> out;
        std::ifstream in(log_);
        for (int i, code; in >> i >> code;) out.push_back(code);
        return out;
    }
    std::string errors() const {
        std::ifstream in(log_.string() + ".err");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    fs::path log_;
    pid_t pid_ = -1;
};

/// A data folder with events made by the demonstration: 8 teams, 4 rounds of 2 boards, lines A and B
/// of four tables.
struct SharedFolder {
    test::TempDir dir;
    fs::path home = dir / "data";
    SharedFolder() { setenv("KESTROVA_COMMON_DATA", (dir / "common").c_str(), 1); }

    int demo() {
        CliResult r = runCli(home, {"demo", "--teams", "8", "--rounds", "4", "--boards", "2"});
        EXPECT_EQ(r.code, 0) << r.err;
        std::smatch m;
        std::regex_search(r.out, m, std::regex("Event (\\d+): "));
        return m.empty() ? 0 : std::stoi(m[1]);
    }
    /// Every cell a loop writes: round, line, table.
    struct Cell {
        int round;
        std::string line;
        int table;
    };
    static std::vector<Cell> cells(const std::string& line) {
        std::vector<Cell> c;
        for (int round = 1; round <= 4; ++round)
            for (int table = 1; table <= 4; ++table) c.push_back({round, line, table});
        return c;
    }
    /// A pair of scores of its own for the n-th entry of a loop.
    static std::pair<std::string, std::string> scores(int loop, int n) {
        static const char* made[] = {"420", "450", "620", "650", "110", "140", "170", "200", "630", "660"};
        return {made[n % 10], std::to_string(-50 * (loop * 10 + n / 10 + 1))};
    }
    /// The demonstration scored every table: the new results replace its results, on --yes.
    static std::vector<std::string> enter(int event, const Cell& c,
                                          const std::pair<std::string, std::string>& s) {
        return {
            "--yes",     "scores", "enter",   std::to_string(event),   "--round",   std::to_string(c.round),
            "--section", c.line,   "--table", std::to_string(c.table), "--any-vul", "--",
            s.first,     s.second};
    }
    /// The scores the files hold at a cell, as `scores show` prints them.
    std::string shown(int event, const Cell& c) {
        CliResult r =
            runCli(home, {"scores", "show", std::to_string(event), "--round", std::to_string(c.round),
                          "--section", c.line, "--table", std::to_string(c.table)});
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    /// Every data file whole: the list reports no damage and nothing is left half done.
    void expectWhole() {
        CliResult r = runCli(home, {"events", "list"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        for (const char* name : {"WexEvents.dat.journal", "WexEvents.dat.compress"})
            EXPECT_FALSE(fs::exists(home / name)) << name;
    }
};

/// Runs a loop of score entries per (event, line), side by side, and checks that every entry reported
/// stored is in the files at the end.
void enterSideBySide(SharedFolder& f, const std::vector<std::pair<int, std::string>>& writers) {
    std::vector<std::vector<SharedFolder::Cell>> cells;
    std::vector<std::unique_ptr<Loop>> loops;
    for (size_t w = 0; w < writers.size(); ++w) {
        cells.push_back(SharedFolder::cells(writers[w].second));
        std::vector<std::vector<std::string>> commands;
        for (size_t n = 0; n < cells[w].size(); ++n)
            commands.push_back(
                SharedFolder::enter(writers[w].first, cells[w][n],
                                    SharedFolder::scores(static_cast<int>(w), static_cast<int>(n))));
        static int runs = 0;
        loops.push_back(std::make_unique<Loop>(f.home, f.dir / ("loop" + std::to_string(++runs)), commands));
    }
    for (size_t w = 0; w < loops.size(); ++w) {
        std::vector<int> codes = loops[w]->codes();
        ASSERT_EQ(codes.size(), cells[w].size());
        for (size_t n = 0; n < codes.size(); ++n) {
            // Waiting for the other writer is normal; a refusal is not.
            EXPECT_EQ(codes[n], 0) << "writer " << w << " entry " << n << ": " << loops[w]->errors();
            if (codes[n] != 0) continue;
            std::string out = f.shown(writers[w].first, cells[w][n]);
            auto s = SharedFolder::scores(static_cast<int>(w), static_cast<int>(n));
            EXPECT_NE(out.find(" " + s.first + " "), std::string::npos)
                << "writer " << w << " entry " << n << "\n"
                << out;
            EXPECT_NE(out.find(s.second), std::string::npos) << "writer " << w << " entry " << n << "\n"
                                                             << out;
        }
    }
    f.expectWhole();
}

}  // namespace

TEST(SharedFolderCli, TwoScoreEntryLoopsLoseNothingOnTwoEventsOrOnOne) {
    SharedFolder f;
    int first = f.demo(), second = f.demo();
    ASSERT_GT(first, 0);
    ASSERT_NE(first, second);
    {
        SCOPED_TRACE("two events");
        enterSideBySide(f, {{first, "A"}, {second, "B"}});
    }
    {
        SCOPED_TRACE("one event, one line each");
        enterSideBySide(f, {{first, "A"}, {first, "B"}});
    }
}

TEST(SharedFolderCli, TwoCreationsAtOnceEachMakeAWholeEventOfItsOwn) {
    SharedFolder f;
    std::vector<std::unique_ptr<Loop>> loops;
    for (int w = 0; w < 2; ++w) {
        std::vector<std::vector<std::string>> commands;
        for (int n = 0; n < 3; ++n)
            commands.push_back({"events", "create", "--name",
                                "Loop " + std::to_string(w) + " event " + std::to_string(n), "--rounds", "2",
                                "--section", "A/B:2"});
        loops.push_back(std::make_unique<Loop>(f.home, f.dir / ("create" + std::to_string(w)), commands));
    }
    int created = 0;
    for (auto& loop : loops)
        for (int code : loop->codes()) {
            EXPECT_EQ(code, 0) << loop->errors();
            created += code == 0;
        }
    CliResult list = runCli(f.home, {"events", "list"});
    ASSERT_EQ(list.code, 0) << list.err;
    // Each event: two components and the control event, under its own name.
    for (int w = 0; w < 2; ++w)
        for (int n = 0; n < 3; ++n) {
            std::string name = "Loop " + std::to_string(w) + " event " + std::to_string(n);
            size_t count = 0;
            for (size_t at = list.out.find(name); at != std::string::npos; at = list.out.find(name, at + 1))
                ++count;
            EXPECT_EQ(count, 3u) << name << "\n" << list.out;
        }
    EXPECT_EQ(created, 6);
    f.expectWhole();
}

TEST(SharedFolderCli, ACompressionBesideOtherCommandsLosesNothing) {
    SharedFolder f;
    int event = f.demo();
    ASSERT_GT(event, 0);
    auto cells = SharedFolder::cells("A");
    std::vector<std::vector<std::string>> compressions(8, std::vector<std::string>{"events", "compress"});
    std::vector<std::vector<std::string>> others;
    for (size_t n = 0; n < cells.size(); ++n) {
        others.push_back(SharedFolder::enter(event, cells[n], SharedFolder::scores(0, static_cast<int>(n))));
        others.push_back({"events", "list"});
    }
    Loop compress(f.home, f.dir / "compress", compressions);
    Loop other(f.home, f.dir / "other", others);
    std::vector<int> otherCodes = other.codes(), compressCodes = compress.codes();
    for (int code : compressCodes) EXPECT_EQ(code, 0) << compress.errors();
    ASSERT_EQ(otherCodes.size(), others.size());
    for (size_t n = 0; n < cells.size(); ++n) {
        EXPECT_EQ(otherCodes[2 * n], 0) << other.errors();
        EXPECT_EQ(otherCodes[2 * n + 1], 0) << other.errors();
        if (otherCodes[2 * n] != 0) continue;
        // The demonstration's event is alone in its files: compressed, it keeps its slots.
        std::string out = f.shown(event, cells[n]);
        auto s = SharedFolder::scores(0, static_cast<int>(n));
        EXPECT_NE(out.find(" " + s.first + " "), std::string::npos) << "entry " << n << "\n" << out;
    }
    f.expectWhole();
}

TEST(SharedFolderCli, AWriterWaitsThenNamesTheHolderAndReadersGoOn) {
    SharedFolder f;
    int event = f.demo();
    ASSERT_GT(event, 0);
    const auto namesBefore = fs::last_write_time(f.home / "WexNames.dat");
    auto held = platform::acquireFolderLock(f.home / "kestrova.lock", "kestrova", 0);
    ASSERT_TRUE(held.lock);
    setenv("KESTROVA_LOCK_WAIT_MS", "200", 1);
    CliResult r = runCli(f.home, SharedFolder::enter(event, {1, "A", 1}, {"420", "-50"}));
    unsetenv("KESTROVA_LOCK_WAIT_MS");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("is in use by kestrova (process " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << r.err;
    // Reading needs no lock, and writes nothing.
    for (std::vector<std::string> args : {std::vector<std::string>{"events", "list"},
                                          {"names", std::to_string(event), "--list"},
                                          {"standings", std::to_string(event)},
                                          {"show-draw", std::to_string(event), "--round", "1"},
                                          {"event", "show", std::to_string(event)}}) {
        CliResult read = runCli(f.home, args);
        EXPECT_EQ(read.code, 0) << args[0] << ": " << read.err;
    }
    EXPECT_EQ(fs::last_write_time(f.home / "WexNames.dat"), namesBefore);
    held.lock.reset();
    EXPECT_EQ(runCli(f.home, SharedFolder::enter(event, {1, "A", 1}, {"420", "-50"})).code, 0);
}
