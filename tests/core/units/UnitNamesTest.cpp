// Player names from the units' databases copied into the club's player database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Settings.h"
#include "players/MembersFile.h"
#include "support/TestSupport.h"
#include "units/UnitDatabase.h"
#include "units/UnitNames.h"
#include "units/UnitSchema.h"

using namespace kestrova;
using namespace kestrova::units;

TEST(UnitNames, NamesAreSplitAsTheUnitsWriteThem) {
    struct Case {
        const char* name;
        const char* first;
        const char* surname;
    } cases[] = {
        {"John Smith", "John", "Smith"},
        {"O'Neil, Mary", "O'Neil", "Mary"},
        {"Joe Bloggs III", "Joe", "Bloggs-III"},
        {"John Smith Jr.", "John", "Smith-Jr"},
        {"Madonna", "??", "Madonna"},
        {"Anne de la Tour", "Anne", "de la Tour"},
    };
    for (const auto& c : cases) {
        auto [first, surname] = splitUnitPlayerName(c.name);
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(surname, c.surname) << c.name;
    }
}

TEST(UnitNames, ThePlayerNamesOfAUnitDatabaseReplaceThePlayerDatabaseWithTheOldOneKept) {
    test::TempDir dir;
    auto path = dir.path() / "Event1.sqlite";
    auto db = sqliteDatabase(path);
    // A fresh unit database holds three PlayerNames rows, one of which has a null ID.
    db->create(unitTables(false));
    {
        auto c = db->open();
        c->insert("PlayerNames", Row{{"ID", Value{101LL}}, {"Name", Value{std::string("Ann Smith")}}});
        c->insert("PlayerNames",
                  Row{{"ID", Value{}}, {"Name", Value{std::string("No Number")}}});  // left out
        c->insert("PlayerNames", Row{{"ID", Value{102LL}}, {"Name", Value{std::string("Joe Bloggs III")}}});
    }
    // unitNamesCsv writes a header and one CRLF-ended line per row with an ID. Each name is split
    // as in the test above, and the row with no ID is skipped.
    EXPECT_EQ(unitNamesCsv(path, "PlayerNames"),
              "EBU,Firstname,Surname\r\n101,Ann,Smith\r\n102,Joe,Bloggs-III\r\n");

    test::ScriptedPrompter prompter;
    app::MemorySettingsStore settings;
    app::Context ctx{settings};
    ctx.programFolder = dir.path();
    ctx.backupsFolder = dir.path() / "Backups";
    ctx.reportsFolder = dir.path() / "Reports";
    players::MembersFile members{dir.path() / "Members.dat"};
    members.setNbo("EBU");
    auto old = players::initialiseMember();
    old.FirstName = "Old";
    old.Surname = "Player";
    members.addMember(old);
    const auto kept = dir.path() / "Backups" / "Members-kept";
    // std::get unwraps the Outcome and would throw if importUnitNames returned a Question, so this
    // import is expected to ask nothing.
    auto import = [&](const std::filesystem::path& source) {
        return std::get<app::Outcome>(importUnitNames(ctx, members, source, "PlayerNames", kept, {}));
    };
    auto o = import(path);
    // A true Outcome means the members file was replaced. Its message is shown if the import
    // fails.
    ASSERT_TRUE(o) << o.message;
    auto all = members.players();
    // Only the two unit players are left; the old member is no longer in the file.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].FirstName, "Ann");
    EXPECT_EQ(all[0].NBONumber, "101");
    EXPECT_EQ(all[1].Surname, "Bloggs-III");
    // The previous members file is copied to kept before it is replaced, and it still holds the
    // single old player.
    EXPECT_TRUE(std::filesystem::exists(kept));
    players::MembersFile before{kept};
    ASSERT_EQ(before.players().size(), 1u);
    EXPECT_EQ(before.players()[0].Surname, "Player");

    // A source that is not a database changes nothing.
    std::ofstream(dir.path() / "Broken.sqlite") << "not a database";
    // A file that cannot be opened as a database gives a false Outcome, and the members file keeps
    // its two players.
    EXPECT_FALSE(import(dir.path() / "Broken.sqlite"));
    EXPECT_EQ(members.players().size(), 2u);
}
