/*
 * Checks the parts of event setup that rest on lists fetched from addresses kept in the settings:
 * the charge-code tables, a list download under a short time limit, and the club lookup by
 * country. Each test builds its own EventWorld, whose settings, context and prompter the functions
 * under test read and report through. Failed fetches must fall back to an earlier copy or a
 * built-in table and show no message.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "events/ClubLookup.h"
#include "events/EventCodes.h"
#include "events/ListDownload.h"
#include "support/EventTestWorld.h"
#include "support/LocalServer.h"

using namespace kestrova;
using namespace kestrova::events;
using kestrova::test::EventWorld;
using kestrova::test::TempDir;
namespace fs = std::filesystem;

namespace {
// Creates the parent folders first, so a list can be placed where nothing exists yet; binary mode
// keeps the CSV line endings byte for byte.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
}  // namespace

TEST(EventCodes, PublishedListsReplaceTheTablesAndFailuresAreSilent) {
    EventWorld t;
    fs::path src = t.dir / "published";
    // The rate with an empty code is dropped, while the one nested in a band and written with
    // id/text attributes is kept, giving codes 10 and 55.
    write(src / "rates.xml",
          "<rates><rate code=\"10\" desc=\"Normal Club Session\"/><rate code=\"\" desc=\"no code\"/>"
          "<band><rate id=\"55\" text=\"Special\"/></band></rates>");
    // The first line is the list's heading, the blank line is skipped and columns past the third
    // are ignored, so S2 keeps the club "All clubs".
    write(src / "events.csv", "MEMPAD events\r\nS1,Cup,Other Club\r\n\r\nS2,League,All clubs,x,y\r\n");
    auto& set = t.w().settings();
    set.save(app::kVortell, "Downloads", "EBUChargeRates", "file://" + (src / "rates.xml").string());
    set.save(app::kVortell, "Downloads", "SBUEvents", "file://" + (src / "events.csv").string());

    EventCodeTables tables = buildEventCodeTables(t.w().ctx());
    EXPECT_EQ(tables.england.codes, (std::vector<std::string>{"10", "55"}));
    EXPECT_EQ(tables.england.texts, (std::vector<std::string>{"10 Normal Club Session", "55 Special"}));
    EXPECT_EQ(tables.scotland.codes, (std::vector<std::string>{"S1", "S2"}));
    EXPECT_EQ(tables.scotland.clubs, (std::vector<std::string>{"Other Club", "All clubs"}));
    // The fetched rates are also kept as P2PChargeRates.xml in the common data folder.
    EXPECT_TRUE(fs::exists(t.w().ctx().commonDataFolder / "P2PChargeRates.xml"));

    // Addresses that fail: no message, the built-in English table, the SBU list fetched before.
    set.save(app::kVortell, "Downloads", "EBUChargeRates", "file://" + (src / "missing.xml").string());
    set.save(app::kVortell, "Downloads", "SBUEvents", "file://" + (src / "missing.csv").string());
    tables = buildEventCodeTables(t.w().ctx());
    EXPECT_EQ(tables.england.codes.size(), 18u);
    // 18 is the size of the built-in English table; the two Scottish codes come from the copy
    // fetched by the first build.
    EXPECT_EQ(tables.scotland.codes.size(), 2u);
    EXPECT_TRUE(t.prompter.shown.empty());

    // A list that is not the SBU's leaves a single empty entry.
    write(t.w().ctx().commonDataFolder / "EventsSBU.csv", "something else\nS1,Cup,Club\n");
    tables = buildEventCodeTables(t.w().ctx());
    EXPECT_EQ(tables.scotland.codes, std::vector<std::string>{""});

    // Countries without a table show "Unused"; an event code beyond the table is reset.
    ChargeCodeList other = chargeCodesFor(tables, "Wales", "Club");
    EXPECT_EQ(other.label, "Event Id");
    EXPECT_EQ(other.items, std::vector<std::string>{"Unused"});
    // FFFF is in no table and 40 lies past the end of the table used for Cyprus, so position 0 is
    // chosen and EventCode is written back as 0.
    EventRecord e;
    e.P2PEventCode = "FFFF";
    e.EventCode = 40;
    EventCodeChoice c = resolveChargeCode(tables, e, "Cyprus");
    EXPECT_EQ(c.position, 0);
    EXPECT_EQ(c.code, "00");
    EXPECT_EQ(e.EventCode, 0);
    // A position inside the table picks the code at that position: 3 gives B5 for Australia.
    e.EventCode = 3;
    EXPECT_EQ(resolveChargeCode(tables, e, "Australia").code, "B5");
}

TEST(ListDownload, AShortVisibleTimeLimit) {
    EventWorld t;
    auto& set = t.w().settings();
    // Start-up has settled the limit and written it beside the lists' addresses.
    EXPECT_EQ(set.get(app::kVortell, "Downloads", "TimeoutSeconds"), "5");
    EXPECT_EQ(listTimeoutSeconds(t.w().ctx()), 5);
    // A limit of 0 is raised to the minimum of one second.
    set.save(app::kVortell, "Downloads", "TimeoutSeconds", "0");
    EXPECT_EQ(listTimeoutSeconds(t.w().ctx()), 1);

    kestrova::test::LocalServer server(t.dir / "site");
    ASSERT_NE(server.port(), 0);
    write(t.dir / "site" / "clubs.csv", "new\n");
    const fs::path target = t.dir / "lists" / "clubs.csv";
    write(target, "old\n");
    const int before = t.prompter.progressCalls;
    const auto start = std::chrono::steady_clock::now();
    // With the limit now one second, the request must give up well within 4 seconds.
    EXPECT_FALSE(downloadList(t.w().ctx(), server.url("slow/10"), target));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // The wait was shown, and closed at the end; the failure itself is not reported.
    EXPECT_GE(t.prompter.progressCalls - before, 2);
    EXPECT_TRUE(t.prompter.shown.empty());
    std::ifstream old(target);
    std::string line;
    std::getline(old, line);
    EXPECT_EQ(line, "old");

    EXPECT_TRUE(downloadList(t.w().ctx(), server.url("clubs.csv"), target));
    std::ifstream fresh(target);
    std::getline(fresh, line);
    EXPECT_EQ(line, "new");
}

TEST(ClubLookup, ListsCompletionAndChoice) {
    EventWorld t;
    fs::path common = t.w().ctx().commonDataFolder;
    fs::path f;
    EXPECT_EQ(clubListFile(t.w().ctx(), "France", f).message,
              "Lookup only available if Country = England, Scotland or Wales!");
    EXPECT_FALSE(clubListFile(t.w().ctx(), "Wales", f).ok);  // no list there yet

    // Welsh rows hold the name first and the number third. The blank line and the one-column last
    // line are dropped, and "0012 " is trimmed and loses its leading zeros.
    write(common / "ClubsWBU.csv", "Cardiff BC,x,0012 \r\n\r\nCaerphilly Club,y,345\r\nlast line\r\n");
    ASSERT_TRUE(clubListFile(t.w().ctx(), "Wales", f).ok);
    auto clubs = readClubList(f, "Wales");
    ASSERT_EQ(clubs.size(), 2u);
    EXPECT_EQ(clubs[0].name, "Cardiff BC");
    // Completion is a case-blind prefix match that returns the first hit: "cae" matches only
    // Caerphilly Club, while "C" matches both and gives 0.
    EXPECT_EQ(completeClub(clubs, "cae"), 1);
    EXPECT_EQ(completeClub(clubs, "C"), 0);
    ClubEntry chosen;
    EXPECT_EQ(chooseClub(clubs, "Zed", chosen).message, "Invalid Club Name");
    ASSERT_TRUE(chooseClub(clubs, "cardiff", chosen).ok);
    EXPECT_EQ(chosen.name, "Cardiff BC");
    EXPECT_EQ(chosen.number, "12");

    // Scottish rows hold the number first and the name second. The list is fetched from the
    // SBUClubs address and stored as ClubsSBU.csv in the common folder.
    write(t.dir / "sbu.csv", "0042,Glasgow BC,x\n0007,Edinburgh BC,y\nend\n");
    t.w().settings().save(app::kVortell, "Downloads", "SBUClubs", "file://" + (t.dir / "sbu.csv").string());
    ASSERT_TRUE(clubListFile(t.w().ctx(), "Scotland", f).ok);
    EXPECT_EQ(f, common / "ClubsSBU.csv");
    clubs = readClubList(f, "Scotland");
    ASSERT_EQ(clubs.size(), 2u);
    ASSERT_TRUE(chooseClub(clubs, "Edin", chosen).ok);
    EXPECT_EQ(chosen.number, "7");
}
