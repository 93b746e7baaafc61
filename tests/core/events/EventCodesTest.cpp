#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "events/ClubLookup.h"
#include "events/EventCodes.h"
#include "net/Download.h"
#include "support/EventTestWorld.h"

using namespace kestrova;
using namespace kestrova::events;
using kestrova::test::EventWorld;
using kestrova::test::TempDir;
namespace fs = std::filesystem;

namespace {
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

/// A web server on 127.0.0.1 serving `folder`, stopped at the end of the test.
class LocalServer {
  public:
    explicit LocalServer(const fs::path& folder) {
        fs::path portFile = folder / ".port";
        pid_ = fork();
        if (pid_ == 0) {
            std::string script =
                "import http.server,functools,sys\n"
                "h=functools.partial(http.server.SimpleHTTPRequestHandler,directory=sys.argv[1])\n"
                "s=http.server.HTTPServer(('127.0.0.1',0),h)\n"
                "open(sys.argv[2],'w').write(str(s.server_address[1]))\n"
                "s.serve_forever()\n";
            execlp("python3", "python3", "-c", script.c_str(), folder.c_str(), portFile.c_str(),
                   (char*)nullptr);
            _exit(127);
        }
        for (int i = 0; i < 100 && port_ == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream in(portFile);
            in >> port_;
        }
    }
    ~LocalServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
    }
    int port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};
}  // namespace

TEST(EventCodes, PublishedListsReplaceTheTablesAndFailuresAreSilent) {
    EventWorld t;
    fs::path src = t.dir / "published";
    write(src / "rates.xml",
          "<rates><rate code=\"10\" desc=\"Normal Club Session\"/><rate code=\"\" desc=\"no code\"/>"
          "<band><rate id=\"55\" text=\"Special\"/></band></rates>");
    write(src / "events.csv", "MEMPAD events\r\nS1,Cup,Other Club\r\n\r\nS2,League,All clubs,x,y\r\n");
    auto& set = t.w().settings();
    set.save(app::kVortell, kDownloadsSection, kEbuChargeRatesKey, "file://" + (src / "rates.xml").string());
    set.save(app::kVortell, kDownloadsSection, kSbuEventsKey, "file://" + (src / "events.csv").string());

    EventCodeTables tables = buildEventCodeTables(t.w().ctx());
    EXPECT_EQ(tables.england.codes, (std::vector<std::string>{"10", "55"}));
    EXPECT_EQ(tables.england.texts, (std::vector<std::string>{"10 Normal Club Session", "55 Special"}));
    EXPECT_EQ(tables.scotland.codes, (std::vector<std::string>{"S1", "S2"}));
    EXPECT_EQ(tables.scotland.clubs, (std::vector<std::string>{"Other Club", "All clubs"}));
    EXPECT_TRUE(fs::exists(t.w().ctx().commonDataFolder / "P2PChargeRates.xml"));

    // Addresses that fail: no message, the built-in English table, the SBU list fetched before.
    set.save(app::kVortell, kDownloadsSection, kEbuChargeRatesKey,
             "file://" + (src / "missing.xml").string());
    set.save(app::kVortell, kDownloadsSection, kSbuEventsKey, "file://" + (src / "missing.csv").string());
    tables = buildEventCodeTables(t.w().ctx());
    EXPECT_EQ(tables.england.codes.size(), 18u);
    EXPECT_EQ(tables.scotland.codes.size(), 2u);
    EXPECT_TRUE(t.prompter.shown.empty());

    // A list that is not the SBU's leaves a single empty entry.
    write(t.w().ctx().commonDataFolder / "EventsSBU.csv", "something else\nS1,Cup,Club\n");
    tables = buildEventCodeTables(t.w().ctx());
    EXPECT_EQ(tables.scotland.codes, std::vector<std::string>{""});

    // Countries without a table show "Unused"; an event code beyond the table is reset.
    ChargeCodeList other = LoadEventCode(tables, "Wales", "Club");
    EXPECT_EQ(other.label, "Event Id");
    EXPECT_EQ(other.items, std::vector<std::string>{"Unused"});
    EventRecord e;
    e.P2PEventCode = "FFFF";
    e.EventCode = 40;
    EventCodeChoice c = SetEventCode(tables, e, "Cyprus");
    EXPECT_EQ(c.position, 0);
    EXPECT_EQ(c.code, "00");
    EXPECT_EQ(e.EventCode, 0);
    e.EventCode = 3;
    EXPECT_EQ(SetEventCode(tables, e, "Australia").code, "B5");
}

TEST(EventCodes, DownloadFromALocalWebServer) {
    TempDir dir;
    write(dir / "site" / "list.csv", "a,b,c\n");
    LocalServer server(dir / "site");
    ASSERT_NE(server.port(), 0);
    fs::path target = dir / "out" / "list.csv";
    ASSERT_TRUE(net::downloadToFile(server.url("list.csv"), target));
    std::ifstream in(target);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "a,b,c");
    // A missing page fails and keeps the copy fetched before.
    EXPECT_FALSE(net::downloadToFile(server.url("nothing.csv"), target));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(net::downloadToFile("", dir / "empty"));
    EXPECT_FALSE(fs::exists(dir / "empty"));
}

TEST(ClubLookup, ListsCompletionAndChoice) {
    EventWorld t;
    fs::path common = t.w().ctx().commonDataFolder;
    fs::path f;
    EXPECT_EQ(clubListFile(t.w().ctx(), "France", f).message,
              "Lookup only available if Country = England, Scotland or Wales!");
    EXPECT_FALSE(clubListFile(t.w().ctx(), "Wales", f).ok);  // no list there yet

    write(common / "ClubsWBU.csv", "Cardiff BC,x,0012 \r\n\r\nCaerphilly Club,y,345\r\nlast line\r\n");
    ASSERT_TRUE(clubListFile(t.w().ctx(), "Wales", f).ok);
    auto clubs = readClubList(f, "Wales");
    ASSERT_EQ(clubs.size(), 2u);
    EXPECT_EQ(clubs[0].name, "Cardiff BC");
    EXPECT_EQ(completeClub(clubs, "cae"), 1);
    EXPECT_EQ(completeClub(clubs, "C"), 0);
    ClubEntry chosen;
    EXPECT_EQ(chooseClub(clubs, "Zed", chosen).message, "Invalid Club Name");
    ASSERT_TRUE(chooseClub(clubs, "cardiff", chosen).ok);
    EXPECT_EQ(chosen.name, "Cardiff BC");
    EXPECT_EQ(chosen.number, "12");

    write(t.dir / "sbu.csv", "0042,Glasgow BC,x\n0007,Edinburgh BC,y\nend\n");
    t.w().settings().save(app::kVortell, kDownloadsSection, kSbuClubsKey,
                          "file://" + (t.dir / "sbu.csv").string());
    ASSERT_TRUE(clubListFile(t.w().ctx(), "Scotland", f).ok);
    EXPECT_EQ(f, common / "ClubsSBU.csv");
    clubs = readClubList(f, "Scotland");
    ASSERT_EQ(clubs.size(), 2u);
    ASSERT_TRUE(chooseClub(clubs, "Edin", chosen).ok);
    EXPECT_EQ(chosen.number, "7");
}
