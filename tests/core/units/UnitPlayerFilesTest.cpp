// The player files the units read names from, written from the NBO's member list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Settings.h"
#include "players/MembersFile.h"
#include "support/TestSupport.h"
#include "units/UnitDatabase.h"
#include "units/UnitPlayerFiles.h"

using namespace kestrova;
using namespace kestrova::units;
using kestrova::test::fileBytes;

namespace {

// The list has a heading line, a quoted number with leading zeros, a line with no number, and a
// three-column line with non-ASCII letters.
const char* kList =
    "Number,First,Surname,County\r\n"  // a heading: not a player
    "\"0012345\",\"Ann\",\"Able\",YOR\r\n"
    "777,Bartholomew-James,Featherstonehaugh,LON\r\n"
    ",No,Number\r\n"
    "888,Zoë,Ødegård\r\n";

}  // namespace

TEST(UnitPlayerFiles, TheNationalDatabaseTakesTheListedPlayersInOneGo) {
    test::TempDir dir;
    // listedPlayers drops the heading and the line with no number, leaving 3 players. It reads
    // "0012345" as "12345".
    const auto listed = listedPlayers(kList);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].id, "12345");

    struct Case {
        bool withStrId;
    };
    // The player database is built once with a strId field and once without, and the write must
    // fit both layouts.
    for (const Case c : {Case{true}, Case{false}}) {
        const auto path = dir.path() / (c.withStrId ? "a" : "b") / "BMPlayerDB.sqlite";
        std::filesystem::create_directories(path.parent_path());
        auto db = sqliteDatabase(path);
        // Each database starts with one row of its own, which the write must remove.
        TableDef t{"PlayerNameDatabase", {{"id", FieldType::Long}, {"Name", FieldType::Text, 18}}};
        if (c.withStrId) t.fields.push_back({"strId", FieldType::Text, 10});
        db->create({t});
        db->open()->insert("PlayerNameDatabase",
                           Row{{"id", Value{1LL}}, {"Name", Value{std::string("Old")}}});

        // The listed players replace every old row in one call, and the message names the file
        // written.
        auto o = setNationalPlayerDatabase(path, "EBU", listed);
        ASSERT_TRUE(o) << o.message;
        EXPECT_EQ(o.message, "EBU Database now set for Bridgemate use in " + path.string());
        // Sorted by id, the rows come as 777, 888 and 12345.
        const auto rows = db->open(true)->select(Query{"PlayerNameDatabase", {}, {"id"}});
        ASSERT_EQ(rows.size(), 3u) << "the old rows are gone";
        EXPECT_EQ(asInt(rows[0].get("id")), 777);
        // "Bartholomew-James Featherstonehaugh" is cut to the Name field's 18 characters, which
        // leaves the first name and a space.
        EXPECT_EQ(asText(rows[0].get("Name")), "Bartholomew-James ") << "cut to 18 characters";
        EXPECT_EQ(asText(rows[2].get("Name")), "Ann Able");
        EXPECT_EQ(asText(rows[1].get("Name")), "Zoë Ødegård");
        // Without a strId field the row has no such cell, and asText gives "".
        EXPECT_EQ(asText(rows[2].get("strId")), c.withStrId ? "12345" : "");
    }

    // Missing: the message says where to set it, and nothing is created.
    const auto missing = dir.path() / "none" / "BMPlayerDB.sqlite";
    // The folder does not exist, so the Outcome is false and nothing is made on disk.
    auto o = setNationalPlayerDatabase(missing, "EBU", listed);
    EXPECT_FALSE(o);
    EXPECT_EQ(o.message.rfind("EBU National Database (BMPlayerDB.sqlite) for Bridgemate not found.\n", 0), 0u)
        << o.message;
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// setTabletNames writes only over a names file that is already there.
TEST(UnitPlayerFiles, TheTabletNamesFileIsRewrittenOnlyWhenItExists) {
    test::TempDir dir;
    players::MembersFile members{dir.path() / "Members.dat"};
    auto r = players::initialiseMember();
    r.FirstName = "Cat";
    r.Surname = "Cole";
    members.addMember(r);
    const auto listed = listedPlayers(kList);
    const auto names = dir.path() / "Tabulon" / "BridgeTab_names.txt";

    // With no file present, the call succeeds with an empty message and creates nothing.
    auto o = setTabletNames(members, "EBU", listed, names);
    EXPECT_TRUE(o);
    EXPECT_TRUE(o.message.empty());
    EXPECT_FALSE(std::filesystem::exists(names));

    std::filesystem::create_directories(names.parent_path());
    std::ofstream(names) << "old\r\n";
    // Once the file exists, its old contents are replaced entirely.
    o = setTabletNames(members, "EBU", listed, names);
    ASSERT_TRUE(o) << o.message;
    EXPECT_EQ(o.message, "EBU Database now set for BridgeTab use in " + names.string());
    // The members file's players come first, numbered from 1, then the listed players in list
    // order with full names uncut. The check is byte for byte, so the exact bytes written for the
    // accented names are fixed here.
    EXPECT_EQ(fileBytes(names),
              "1,Cat Cole\r\n12345,Ann Able\r\n777,Bartholomew-James Featherstonehaugh\r\n"
              "888,Zo\xEB \xD8"
              "deg\xE5rd\r\n");
}
