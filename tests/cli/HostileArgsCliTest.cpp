// Every command fed hostile arguments: numbers that would wrap, huge, negative and empty ones,
// unknown slots and sections, text the event files cannot hold. Each must be refused (exit 1, or 2 for
// bad usage) with a message on stderr, and leave the event files byte for byte as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "support/CliRun.h"

namespace fs = std::filesystem;
using kestrova::test::CliResult;
using kestrova::test::TempDir;

namespace {

/// One hostile command line. The data folder is put in front as --home unless the row names its own
/// (where "{home}" stands for the data folder). `err`, when set, must be part of the message.
struct Hostile {
    std::vector<std::string> args;
    std::string err = "";
};

// The fixture event (from the demonstration): slots 1 and 2 are sections A and B of 4 tables with
// 7 teams (8 missing), slot 3 their control event; 3 rounds of 4 boards, all drawn and scored.
const std::vector<Hostile>& hostileRows() {
    static const std::vector<Hostile> rows = {
        // Numbers that once wrapped around into a valid slot, round, table or team.
        {{"--yes", "events", "delete", "4294967299"}, "SLOT must be from 1 to 250"},
        {{"--yes", "events", "delete", "1", "251"}},
        {{"event", "show", "4294967297"}, "SLOT must be from 1 to 250"},
        {{"slot", "dump", "4294967297"}},
        {{"standings", "99999999999999999999"}, "SLOT must be from 1 to 250"},
        {{"standings", "3", "--round", "4294967297"}, "ROUND must be from 1 to 3"},
        {{"show-draw", "3", "--round", "4294967297"}},
        {{"draw", "3", "--round", "4294967297"}},
        {{"assign", "3", "--round", "1", "4294967297:1-2"}},
        {{"assign", "3", "--round", "1", "1:4294967297-2"}},
        {{"missing", "3", "add", "4294967297"}},
        {{"sitters", "3", "set", "4294967297", "1"}},
        {{"sitters", "3", "clear", "4294967297"}},
        {{"names", "1", "4294967297", "--team-name", "X"}},
        {{"scores", "enter", "1", "--round", "4294967297", "--section", "A", "--table", "1", "420"}},
        {{"scores", "enter", "1", "--round", "1", "--section", "A", "--table", "4294967297", "420"}},
        {{"scores", "enter", "4294967297", "--round", "1", "--section", "A", "--table", "1", "420"}},
        {{"results", "4294967299", "1", "10"}},
        {{"results", "3", "--round", "4294967297", "1", "10"}},
        {{"imps", "2147483648"}, "DIFF must be from -2147483648 to 2147483647"},
        {{"imps", "--", "-99999999999999999999"}},
        {{"legal", "2147483648", "1"}},
        {{"legal", "620", "4294967297"}},
        {{"calc", "4294967297", "4S=N"}},
        {{"vps", "--scale", "ebu", "--boards", "4294967304", "10"}},
        {{"events", "copy", "--from", "{home}", "1", "--to", "4294967297"}},
        {{"events", "copy", "--from", "{home}", "1", "--copies", "4294967297"}},
        {{"events", "create", "--rounds", "4294967297", "--section", "C/D:3"}},
        {{"events", "create", "--rounds", "3", "--section", "C/D:4294967298"}},
        {{"events", "create", "--rounds", "3", "--section", "C/D:3", "--boards", "4294967300"}},
        {{"demo", "--teams", "4294967304"}},
        // Typed scores that once wrapped into a pass out and into -420.
        {{"scores", "enter", "1", "--round", "1", "--section", "A", "--table", "1", "--",
          "-9223372036854775808"},
         "Illegal Score"},
        {{"scores", "enter", "1", "--round", "1", "--section", "A", "--table", "1", "--omit-last-zero",
          "9223372036854775766"},
         "Illegal Score"},
        // A refusal after a valid argument leaves the valid one undone too.
        {{"missing", "3", "add", "1", "251"}, "Team 251"},
        {{"missing", "3", "remove", "8", "1"}, "Team 1 is not missing"},
        {{"missing", "3", "add", "1", "1"}},
        {{"scores", "enter", "1", "--round", "1", "--section", "A", "--table", "1", "420", "99999"}},
        // Names the event files cannot hold: refused rather than stored as "?", or stored with tabs
        // and line ends.
        {{"names", "1", "1", "--team-name", "Łódź"}, "cannot hold: Ł ź"},
        {{"names", "1", "1", "李", "Ann"}, "Player 1 \"李\""},
        {{"names", "1", "1", "Ann", "Emoji 😀"}, "Player 2"},
        {{"names", "1", "1", "--team-name", "Tab\tName"}, "a tab or a line end"},
        {{"names", "1", "1", "Two\nLines"}, "a tab or a line end"},
        {{"names", "1", "1", "--team-name", "x\xC0\x80y"}, "\\xC0 \\x80"},
        {{"events", "create", "--name", "Łódź Swiss", "--rounds", "3", "--section", "C/D:3"}},
        {{"events", "create", "--club", "Klub 李", "--rounds", "3", "--section", "C/D:3"}},
        {{"events", "create", "--rounds", "3", "--section", "C/Ż:3"}, "Section name"},
        // Empty arguments.
        {{"event", "show", ""}},
        {{"events", "delete", ""}},
        {{"standings", "3", "--round", ""}, "ROUND must be a whole number"},
        {{"draw", "3", "--round", ""}, "ROUND must be a whole number"},
        {{"names", "1", ""}},
        {{"missing", "3", "add", ""}},
        {{"sitters", "3", "set", "", "1"}},
        {{"assign", "3", "--round", "1", ""}},
        {{"scores", "enter", "1", "--round", "", "--section", "A", "--table", "1", "420"}},
        {{"scores", "enter", "1", "--round", "1", "--section", "", "--table", "1", "420"}},
        {{"calc", "", "4S=N"}},
        {{"imps", ""}},
        {{"vps", "--scale", "", "--boards", "8", "1"}},
        {{"vps", "--scale", "ebu", "--boards", "", "1"}},
        {{"vps", "--scale", "ebu", "--boards", "8", ""}},
        {{"events", "create", "--rounds", "", "--section", "C/D:3"}},
        {{"--home", "", "init"}, "--home"},
        {{"events", "export", ""}},
        {{"--home", "{home}/WexEvents.dat", "init"}, "is not a folder"},
        {{"--home", "{home}/WexEvents.dat/x", "standings", "3"}},
        {{"--home", "/proc", "init"}},
        // Negative numbers.
        {{"event", "show", "-1"}},
        {{"events", "delete", "--", "-3"}},
        {{"standings", "3", "--round", "-1"}},
        {{"show-draw", "3", "--round", "-1"}},
        {{"names", "1", "--", "-1"}},
        {{"missing", "3", "add", "--", "-1"}},
        {{"sitters", "3", "set", "--", "-1", "1"}},
        {{"assign", "3", "--round", "1", "--", "-1:1-2"}},
        {{"scores", "enter", "1", "--round", "-1", "--section", "A", "--table", "1", "420"}},
        {{"vps", "--scale", "ebu", "--boards", "-1", "1"}},
        {{"vpscale", "--scale", "ebu", "--boards", "-8"}},
        // Unknown slots and sections, and boards no scale is made for.
        {{"event", "show", "200"}},
        {{"events", "delete", "200"}},
        {{"standings", "200"}},
        {{"standings", "1"}},
        {{"draw", "200"}},
        {{"names", "200", "1"}},
        {{"scores", "enter", "1", "--round", "1", "--section", "Z", "--table", "1", "420"}},
        {{"scores", "show", "1", "--round", "1", "--section", "Z", "--table", "1"}},
        {{"vps", "--scale", "wbf-d", "--boards", "0", "10"}, "BOARDS must be from 1 to 255"},
        {{"vps", "--scale", "ebu", "--boards", "0", "5"}, "BOARDS must be from 1 to 255"},
        {{"vpscale", "--scale", "wbf-c", "--boards", "200"}, "at most 177 boards"},
        {{"vpscale", "--scale", "ebu", "--boards", "8", "--short-boards", "256"}},
    };
    return rows;
}

std::map<std::string, std::string> eventFiles(const fs::path& home) {
    std::map<std::string, std::string> files;
    for (const char* name : {"WexEvents.dat", "WexBoards.dat", "WexContracts.dat", "WexNames.dat"})
        files[name] = kestrova::test::fileBytes(home / name);
    return files;
}

std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) s += (s.empty() ? "\"" : " \"") + a + "\"";
    return s;
}

}  // namespace

TEST(HostileArgsCli, EveryRowIsRefusedWithAMessageAndChangesNoEventFile) {
    TempDir home;
    CliResult demo = kestrova::test::runCli(home.path(), {"demo", "--teams", "7", "--rounds", "3"});
    ASSERT_EQ(demo.code, 0) << demo.err;
    std::map<std::string, std::string> before = eventFiles(home.path());
    ASSERT_FALSE(before["WexEvents.dat"].empty());

    for (const Hostile& row : hostileRows()) {
        std::vector<std::string> args;
        if (std::find(row.args.begin(), row.args.end(), "--home") == row.args.end())
            args = {"--home", home.path().string()};
        for (std::string a : row.args) {
            if (auto at = a.find("{home}"); at != std::string::npos) a.replace(at, 6, home.path().string());
            args.push_back(a);
        }
        std::ostringstream out, err;
        int code = kestrova::cli::run(args, out, err);
        EXPECT_TRUE(code == 1 || code == 2) << joined(row.args) << " exited " << code << "\n" << out.str();
        EXPECT_FALSE(err.str().empty()) << joined(row.args) << " said nothing on stderr";
        EXPECT_NE(err.str().find(row.err), std::string::npos) << joined(row.args) << ": " << err.str();
        auto after = eventFiles(home.path());
        for (const auto& [name, bytes] : before)
            EXPECT_TRUE(after[name] == bytes) << joined(row.args) << " changed " << name;
        before = std::move(after);  // a faulty row must not be blamed on the rows after it
    }
}
