// The live results server run as the players' phones meet it: the real executable on a free port of
// the machine itself, over plain HTTP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <latch>
#include <map>
#include <sstream>
#include <thread>

#include "support/CliRun.h"
#include "support/Loopback.h"
#include "support/ResultsWorld.h"
#include "support/Tools.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

using test::connectLoopback;
using test::readReply;
using test::Reply;

/// Sends `request` as it stands and reads the reply until the server closes the connection.
Reply sendRaw(int port, const std::string& request) {
    Reply r;
    const int fd = connectLoopback(port);
    if (fd < 0) return r;
    for (size_t sent = 0; sent < request.size();) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // a server that refused may close before it has read everything
        sent += static_cast<size_t>(n);
    }
    std::string all;
    char buf[8192];
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) all.append(buf, static_cast<size_t>(n));
    close(fd);
    const size_t end = all.find("\r\n\r\n");
    r.head = all.substr(0, end);
    if (end != std::string::npos) r.body = all.substr(end + 4);
    if (all.rfind("HTTP/1.1 ", 0) == 0) r.status = std::atoi(all.c_str() + 9);
    return r;
}

Reply get(int port, const std::string& path) {
    return sendRaw(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

/// The rows of string arrays after `key` in a JSON text: [["a","b"],["c"]] (the escapes the server
/// writes are read back).
std::vector<std::vector<std::string>> stringRows(const std::string& json, const std::string& key) {
    std::vector<std::vector<std::string>> rows;
    size_t i = json.find("\"" + key + "\":[");
    if (i == std::string::npos) return rows;
    i += key.size() + 4;
    int depth = 1;
    while (i < json.size() && depth > 0) {
        const char c = json[i];
        if (c == '[') {
            ++depth;
            rows.emplace_back();
            ++i;
        } else if (c == ']') {
            --depth;
            ++i;
        } else if (c == '"') {
            std::string s;
            for (++i; i < json.size() && json[i] != '"'; ++i) {
                if (json[i] != '\\') {
                    s += json[i];
                    continue;
                }
                const char e = json[++i];
                if (e == 'u') {
                    s += static_cast<char>(std::stoi(json.substr(i + 1, 4), nullptr, 16));  // ASCII only here
                    i += 4;
                } else {
                    s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
            }
            ++i;
            if (!rows.empty()) rows.back().push_back(s);
        } else {
            ++i;
        }
    }
    return rows;
}

/// The processor time process `pid` has used, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::istringstream in(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && in >> field; ++i)
        if (i >= 14) ticks += std::stod(field);  // user and system time
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::map<std::string, std::string> filesOf(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        out[fs::relative(e.path(), root).string()] = s.str();
    }
    return out;
}

/// Four teams, two rounds of two boards; round 1 scored, round 2 scored but for board 2 at table 2 of
/// line B. Team 1 has a name that is markup.
struct LiveEvent : test::SavedFourTeamEvent {
    test::CliResult run(std::vector<std::string> args) { return test::runCli(home, std::move(args)); }
    void enter(int round, const std::string& section, int table, std::vector<std::string> entries) {
        std::vector<std::string> args{
            "scores", "enter",   std::to_string(event), "--round", std::to_string(round), "--section",
            section,  "--table", std::to_string(table), "--"};
        args.insert(args.end(), entries.begin(), entries.end());
        auto r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
    }
};

/// kestrova-cli serve run as its own process; stopped with Ctrl-C's signal.
struct Served {
    pid_t pid = -1;
    int port = 0;
    FILE* out = nullptr;
    std::string firstLine;
    Served(const fs::path& home, int slot) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            execl(KESTROVA_CLI_EXE, KESTROVA_CLI_EXE, "--home", home.c_str(), "serve",
                  std::to_string(slot).c_str(), "--port", "0", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        out = fdopen(fds[0], "r");
        char line[512];
        if (out && std::fgets(line, sizeof line, out)) firstLine = line;
        const size_t colon = firstLine.rfind(':');
        if (colon != std::string::npos) port = std::atoi(firstLine.c_str() + colon + 1);
    }
    /// Ctrl-C; the exit code and what was printed after the first line.
    std::pair<int, std::string> stop() {
        kill(pid, SIGINT);
        std::string rest;
        char line[512];
        while (out && std::fgets(line, sizeof line, out)) rest += line;
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, rest};
    }
    ~Served() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out) fclose(out);
    }
};

}  // namespace

TEST(LiveCli, ThePhonesSeeTheStandingsAndOnlyFinishedBoardsAndTheServerWritesNothing) {
    LiveEvent le;
    const std::string slot = std::to_string(le.event);
    ASSERT_EQ(le.run({"names", slot, "1", "--team-name", "<b>Kings & \"Q\"</b>"}).code, 0);
    le.enter(1, "A", 1, {"4S=N", "100-"});
    le.enter(1, "B", 1, {"420", "50"});
    le.enter(1, "A", 2, {"3NT=S", "-90"});
    le.enter(1, "B", 2, {"-400", "-90"});
    le.enter(2, "A", 1, {"420", "6H=N"});
    le.enter(2, "B", 1, {"450", "-1430"});
    le.enter(2, "A", 2, {"110", "140"});
    le.enter(2, "B", 2, {"140"});  // board 2 is still in play at this table
    const auto before = filesOf(le.home);

    Served served(le.home, le.event);
    ASSERT_GT(served.port, 0) << served.firstLine;
    EXPECT_EQ(served.firstLine,
              "Serving event " + slot + " at http://127.0.0.1:" + std::to_string(served.port) + "/\n");

    // Every team's place, number, name and VPs as the standings command gives them.
    Reply data = get(served.port, "/data/standings");
    ASSERT_EQ(data.status, 200) << data.head;
    EXPECT_NE(data.head.find("Content-Type: application/json"), std::string::npos) << data.head;
    const auto rows = stringRows(data.body, "rows");
    auto csv = le.run({"standings", slot, "--format", "csv"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    std::vector<std::vector<std::string>> expected;
    std::istringstream lines(csv.out);
    std::string line;
    std::getline(lines,
                 line);  // heads: Place,Team,VPs,CarryForward,Boards,Wins,Draws,TieBreak,ImpQuotient,Name
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream cs(line);
        for (std::string c; std::getline(cs, c, ',');) cells.push_back(c);
        expected.push_back(cells);
    }
    ASSERT_EQ(rows.size(), 4u) << data.body;
    ASSERT_EQ(expected.size(), 4u) << csv.out;
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_GE(rows[i].size(), 6u);
        EXPECT_EQ(rows[i][0], expected[i][0]) << "place of row " << i;
        EXPECT_EQ(rows[i][1], expected[i][1]) << "team of row " << i;
        EXPECT_EQ(rows[i][3], expected[i][2]) << "VPs of row " << i;
        // The CSV quotes a name that holds its quote; the data escapes it for JSON.
        if (rows[i][1] == "1")
            EXPECT_EQ(rows[i][2], "<b>Kings & \"Q\"</b>");
        else
            EXPECT_EQ(rows[i][2], expected[i].size() > 9 ? expected[i][9] : "");
    }
    // Markup in a name stays text: escaped in the data, never in the page.
    EXPECT_EQ(data.body.find("<b>"), std::string::npos);
    EXPECT_NE(data.body.find("\\u003cb\\u003eKings \\u0026 \\\"Q\\\"\\u003c/b\\u003e"), std::string::npos);
    Reply page = get(served.port, "/");
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.body.find("Kings"), std::string::npos);
    EXPECT_EQ(page.body.find("src=\"http"), std::string::npos) << "the page loads nothing from elsewhere";

    // Round 2's board 2 is in play: its traveller is not given, board 1's is.
    EXPECT_NE(data.body.find("\"travellers\":[[1,[1,2]],[2,[3]]]"), std::string::npos) << data.body;
    EXPECT_EQ(get(served.port, "/data/board/2/4").status, 404);
    Reply board = get(served.port, "/data/board/2/3");
    ASSERT_EQ(board.status, 200);
    EXPECT_EQ(stringRows(board.body, "rows").size(), 4u) << board.body;
    EXPECT_NE(board.body.find("\"NS-\",\"IMPs\"]"), std::string::npos) << board.body;
    Reply mine = get(served.port, "/data/team/2");
    ASSERT_EQ(mine.status, 200);
    EXPECT_NE(mine.body.find("\"inPlay\":true"), std::string::npos) << mine.body;

    // Nothing but the page and its data; only GET and HEAD; nothing oversized.
    for (const char* path : {"/../etc/passwd", "/data/../data/standings", "/%2e%2e/%2e%2e/etc/passwd",
                             "/data/team/99", "/data/standings/", "/favicon.ico", "/index.html"})
        EXPECT_EQ(get(served.port, path).status, 404) << path;
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"})
        EXPECT_EQ(sendRaw(served.port, std::string(method) +
                                           " /data/standings HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                           "0\r\nConnection: close\r\n\r\n")
                      .status,
                  405)
            << method;
    EXPECT_EQ(
        sendRaw(served.port, "HEAD /data/standings HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").status,
        200);
    const int longUri = get(served.port, "/" + std::string(20000, 'a')).status;
    EXPECT_TRUE(longUri == 414 || longUri == 400) << longUri;
    const int bigBody = sendRaw(served.port,
                                "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\nConnection: "
                                "close\r\n\r\n" +
                                    std::string(100000, 'x'))
                            .status;
    EXPECT_EQ(bigBody, 413);
    std::string manyHeads = "GET / HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 200; ++i) manyHeads += "X-" + std::to_string(i) + ": y\r\n";
    EXPECT_EQ(sendRaw(served.port, manyHeads + "Connection: close\r\n\r\n").status, 431);
    EXPECT_EQ(filesOf(le.home), before) << "the server wrote to the data folder";

    // A score entered while the server runs (the folder is not locked by it) shows within two seconds.
    le.enter(2, "B", 2, {"140", "-1430"});
    const auto entered = std::chrono::steady_clock::now();
    const auto after = filesOf(le.home);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() - entered < std::chrono::seconds(3)) {
        shown = get(served.port, "/data/board/2/4").status == 200;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto seen = std::chrono::steady_clock::now();
    ASSERT_TRUE(shown) << "the finished board is not shown";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(seen - entered).count(), 2000);
    csv = le.run({"standings", slot, "--format", "csv"});
    data = get(served.port, "/data/standings");
    const auto now = stringRows(data.body, "rows");
    std::istringstream again(csv.out);
    std::getline(again, line);
    for (size_t i = 0; std::getline(again, line) && i < now.size(); ++i) {
        std::vector<std::string> cells;
        std::istringstream cs(line);
        for (std::string c; std::getline(cs, c, ',');) cells.push_back(c);
        EXPECT_EQ(now[i][0] + " " + now[i][1] + " " + now[i][3], cells[0] + " " + cells[1] + " " + cells[2]);
    }

    const auto [code, printed] = served.stop();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(printed, "Stopped\n");
    EXPECT_EQ(filesOf(le.home), after) << "the server wrote to the data folder";
}

// A phone's browser (headless Chromium at 390 x 844) shows the standings and, for the team the link
// names, where it sits; the picture is kept beside the screens' pictures.
TEST(LiveCli, APhoneBrowserShowsTheStandingsAndWhereWeSit) {
    LiveEvent le;
    const std::string slot = std::to_string(le.event);
    ASSERT_EQ(le.run({"names", slot, "1", "--team-name", "North Stars"}).code, 0);
    ASSERT_EQ(le.run({"names", slot, "2", "--team-name", "The Finessers"}).code, 0);
    ASSERT_EQ(le.run({"names", slot, "3", "--team-name", "Grand Slammers"}).code, 0);
    ASSERT_EQ(le.run({"names", slot, "4", "--team-name", "<Doubled & Redoubled>"}).code, 0);
    le.enter(1, "A", 1, {"4S=N", "100-"});
    le.enter(1, "B", 1, {"420", "50"});
    le.enter(1, "A", 2, {"3NT=S", "-90"});
    le.enter(1, "B", 2, {"-400", "-90"});
    le.enter(2, "A", 1, {"420"});
    Served served(le.home, le.event);
    ASSERT_GT(served.port, 0) << served.firstLine;

    test::TempDir profile;
    const std::string url = "http://127.0.0.1:" + std::to_string(served.port) + "/?team=3";
    const std::string chromium =
        "chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --hide-scrollbars --user-data-dir=" +
        profile.path().string() + " --window-size=390,844 --virtual-time-budget=2500 ";
    auto dom = test::runTool(chromium + "--dump-dom " + test::quoted(url) + " 2>/dev/null");
    ASSERT_EQ(dom.code, 0);
    EXPECT_NE(dom.out.find("Team 3 · Grand Slammers"), std::string::npos) << dom.out;
    EXPECT_NE(dom.out.find("v Team 1"), std::string::npos) << "where team 3 sits in round 2";
    EXPECT_NE(dom.out.find("&lt;Doubled &amp; Redoubled&gt;"), std::string::npos) << "a name is text";
    EXPECT_NE(dom.out.find("The Finessers"), std::string::npos) << "the standings";

    fs::create_directories(KESTROVA_PNG_DIR);
    const fs::path png = fs::path(KESTROVA_PNG_DIR) / "live-phone.png";
    fs::remove(png);
    auto shot = test::runTool(chromium + "--screenshot=" + test::quoted(png.string()) + " " +
                              test::quoted(url) + " 2>/dev/null");
    ASSERT_EQ(shot.code, 0);
    std::ifstream f(png, std::ios::binary);
    std::string head(24, '\0');
    f.read(head.data(), 24);
    ASSERT_EQ(head.substr(1, 3), "PNG");
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(head[at]) << 24) |
               (static_cast<unsigned char>(head[at + 1]) << 16) |
               (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
    };
    EXPECT_EQ(be32(16), 390);
    EXPECT_EQ(be32(20), 844);
    EXPECT_EQ(served.stop().first, 0);
}

// A room of phones opens the page at the same moment, each keeping its connection as a browser does,
// after a few phones came and went: every one of 200 is answered straight away; none is left for the
// system to try again a second later or waits for another phone's kept connection to end.
TEST(LiveCli, AWholeRoomConnectingAtOnceIsAnsweredStraightAway) {
    LiveEvent le;
    le.enter(1, "A", 1, {"4S=N", "100-"});
    Served served(le.home, le.event);
    ASSERT_GT(served.port, 0) << served.firstLine;
    const std::string look = "GET /data/standings HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    for (const int phones : {5, 200}) {
        std::vector<int> status(static_cast<size_t>(phones), 0);
        std::vector<double> ms(static_cast<size_t>(phones), 0);
        std::vector<std::thread> room;
        std::latch go(1), done(phones);
        for (size_t i = 0; i < status.size(); ++i)
            room.emplace_back([&, i] {
                go.wait();
                const auto t0 = std::chrono::steady_clock::now();
                const int fd = connectLoopback(served.port);
                if (fd >= 0 &&
                    send(fd, look.data(), look.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(look.size()))
                    status[i] = readReply(fd).status;
                ms[i] =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                done.arrive_and_wait();  // the connection stays open until every phone has its answer
                if (fd >= 0) close(fd);
            });
        go.count_down();
        for (auto& t : room) t.join();
        EXPECT_EQ(std::count(status.begin(), status.end(), 200), phones);
        EXPECT_LT(*std::max_element(ms.begin(), ms.end()), 1000.0)
            << "of " << phones << " phones, one waited to be served";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the phones have gone
    }
    EXPECT_EQ(served.stop().first, 0);
}

// Phones keep their connection between two looks at the standings five seconds apart: while they wait,
// the server sleeps, and the kept connection answers the next look.
TEST(LiveCli, PhonesKeepTheirConnectionsBetweenLooksAndCostNothingMeanwhile) {
    LiveEvent le;
    le.enter(1, "A", 1, {"4S=N", "100-"});
    Served served(le.home, le.event);
    ASSERT_GT(served.port, 0) << served.firstLine;
    const std::string look = "GET /data/standings HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    std::vector<int> phones;
    for (int i = 0; i < 100; ++i) {
        const int fd = connectLoopback(served.port);
        ASSERT_GE(fd, 0);
        phones.push_back(fd);
        ASSERT_EQ(send(fd, look.data(), look.size(), MSG_NOSIGNAL), static_cast<ssize_t>(look.size()));
        ASSERT_EQ(readReply(fd).status, 200) << "phone " << i;
    }
    const double before = cpuSeconds(served.pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(5500));
    const double idle = cpuSeconds(served.pid) - before;
    EXPECT_LT(idle, 0.055) << "processor seconds used in 5.5 s by 100 kept connections";
    int answered = 0;
    for (int fd : phones) {
        if (send(fd, look.data(), look.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(look.size()) &&
            readReply(fd).status == 200)
            ++answered;
        close(fd);
    }
    EXPECT_EQ(answered, 100);

    // One phone looking again and again on its connection: the answer's head and body go out at once,
    // not the body after the phone's late acknowledgement of the head.
    const int fd = connectLoopback(served.port);
    ASSERT_GE(fd, 0);
    std::vector<double> ms;
    for (int i = 0; i < 30; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(send(fd, look.data(), look.size(), MSG_NOSIGNAL), static_cast<ssize_t>(look.size()));
        ASSERT_EQ(readReply(fd).status, 200);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    close(fd);
    std::sort(ms.begin(), ms.end());
    EXPECT_LT(ms[ms.size() / 2], 20.0) << "median ms of a look on a kept connection";
    EXPECT_EQ(served.stop().first, 0);
}
