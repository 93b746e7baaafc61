// Players typed on the names screen who are not in the player database become records of it.
#include <gtest/gtest.h>

#include "players/Names.h"
#include "players/NamesSheet.h"
#include "players/Visitors.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::players;
using kestrova::test::ResultsWorld;

TEST(Visitors, AddVisitorsAddsThePlayersNotInTheDatabaseAndLeavesDoubledNamesAlone) {
    ResultsWorld rw;
    rw.build(4, 2, 2);
    MembersFile& file = rw.w().members();
    MemberRecord known = initialiseMember();
    known.FirstName = "John";
    known.Surname = "Smith";
    known.NBONumber = "12345";
    file.addMember(known);
    known.NBONumber = "";
    known.FirstName = "Mary";
    known.Surname = "Twice";
    file.addMember(known);
    file.addMember(known);
    NamesSheet sheet(rw.ctx(), rw.open(), rw.w().names());
    sheet.finishEdit(0, 2, "12345");    // in the database
    sheet.finishEdit(0, 3, "Ann Lee");  // a visitor
    // Two records carry this name, neither with the number typed: left for a manual update.
    MemberRecord typed = *file.readRecord(2);
    typed.NBONumber = "999";
    sheet.pickPlayer(0, 4, typed);
    sheet.finishEdit(1, 2, "Jan van Berg");
    EXPECT_EQ(sheet.colour(0, 3), CellColour::Yellow);

    // Searching the list: the update of the second visitor gives a chosen record, the first none.
    std::vector<int> updated;
    auto update = [&](int pid) {
        updated.push_back(pid);
        VisitorUpdate u;
        if (updated.size() == 2) {
            MemberRecord chosen = *file.readRecord(pid);
            chosen.NBONumber = "777";
            file.saveMember(chosen);
            u.chosen = chosen;
        }
        return u;
    };
    rw.prompter.yes().yes();
    rw.prompter.answer(app::Answer::Ok);  // the doubled name's warning: go on
    app::Outcome o = addVisitors(rw.ctx(), sheet, file, update);
    ASSERT_TRUE(o) << o.message;
    EXPECT_EQ(o.message, "Update complete");
    EXPECT_EQ(
        rw.prompter.questions(),
        (std::vector<std::string>{
            "Add Visitors (marked in yellow) to Player Database?\n(Visitors entered by EBU number would have "
            "been automatically added)",
            "Search EBU Database to include EBU number and details?",
            "Warning: Mary Twice needs manual update as there are multiple entries in the Player "
            "Database!"}));
    EXPECT_EQ(updated, (std::vector<int>{4, 5}));
    EXPECT_EQ(file.readRecord(4)->fullName(), "Ann Lee");
    EXPECT_EQ(file.readRecord(5)->FirstName, "Jan");
    EXPECT_EQ(file.readRecord(5)->Surname, "Van Berg");  // as the names screen capitalised it
    EXPECT_EQ(file.players().size(), 5u);
    EXPECT_EQ(sheet.rows()[1].cells[0].entry, "777");
    EXPECT_EQ(sheet.colour(0, 3), CellColour::Cyan);  // in the database now, not a club member

    // Nothing left to add: a second run changes nothing.
    rw.prompter.yes().no();
    rw.prompter.answer(app::Answer::Cancel);
    ASSERT_TRUE(addVisitors(rw.ctx(), sheet, file, update));
    EXPECT_EQ(file.players().size(), 5u);

    // "Update Player" on the doubled name tells the scorer to do it by hand.
    EXPECT_TRUE(updateVisitor(rw.ctx(), sheet, file, 0, 4, {}));
    EXPECT_EQ(rw.prompter.messages().back(),
              "You must manually update Mary Twice in the Player Database as there are multiple entries!");
}
