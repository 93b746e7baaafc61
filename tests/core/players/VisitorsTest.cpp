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
    // Run as the screen runs it: each answer runs it again, going on from the cell it stopped at.
    auto addVisitors = [&] {
        return app::runAsking(rw.prompter, AddVisitors(rw.ctx(), sheet, file, update)).outcome;
    };
    app::Outcome o = addVisitors();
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
    // Searching: Yes, No and Cancel, No preselected; the doubled name's warning: OK and Cancel.
    EXPECT_EQ(rw.prompter.shown[1].buttons, app::Buttons::YesNoCancel);
    EXPECT_EQ(rw.prompter.shown[1].preselected, app::Answer::No);
    EXPECT_EQ(rw.prompter.shown[2].buttons, app::Buttons::OkCancel);
    EXPECT_EQ(rw.prompter.shown[2].preselected, app::Answer::Ok);
    EXPECT_EQ(rw.prompter.shown[2].icon, app::Icon::Warning);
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
    ASSERT_TRUE(addVisitors());
    EXPECT_EQ(file.players().size(), 5u);

    // "Update Player" on the doubled name tells the scorer to do it by hand.
    const app::Told told = updateVisitor(sheet, file, 0, 4, {});
    EXPECT_TRUE(told.outcome);
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_EQ(told.messages[0].message,
              "You must manually update Mary Twice in the Player Database as there are multiple entries!");
    EXPECT_EQ(told.messages[0].icon, app::Icon::Warning);
}

TEST(Visitors, AVisitorAfterTheDoubledNameIsAddedOnceWhetherAskedOrAnsweredUpFront) {
    // Two cells before the doubled name add records; the run stops at its warning and goes on from
    // there: no cell is visited twice, so nobody is added twice. (Visited again, the second cell would
    // find its name doubled by the record it added, and ask.)
    for (const bool upFront : {false, true}) {
        ResultsWorld rw;
        rw.build(4, 2, 2);
        MembersFile& file = rw.w().members();
        MemberRecord twice = initialiseMember();
        twice.FirstName = "Mary";
        twice.Surname = "Twice";
        file.addMember(twice);
        file.addMember(twice);
        MemberRecord eve = initialiseMember();
        eve.FirstName = "Eve";
        eve.Surname = "Ash";
        eve.NBONumber = "111";
        file.addMember(eve);
        NamesSheet sheet(rw.ctx(), rw.open(), rw.w().names());
        sheet.finishEdit(0, 2, "Ann Lee");
        eve.NBONumber = "222";
        sheet.pickPlayer(0, 3, eve);  // her name, another number: a record of her own
        MemberRecord typed = *file.readRecord(1);
        typed.NBONumber = "999";
        sheet.pickPlayer(0, 4, typed);  // held by two records, neither with this number
        sheet.finishEdit(1, 2, "Cy Dee");
        int updates = 0;
        AddVisitors add(rw.ctx(), sheet, file, [&](int) {
            ++updates;
            return VisitorUpdate{};
        });
        app::Answers given{{"visitors", true}, {"search", true}};
        if (upFront) given.give("multiple 0 4", true);
        if (!upFront) rw.prompter.answer(app::Answer::Ok);
        const app::Told told = app::runAsking(rw.prompter, add, given);
        ASSERT_TRUE(told.outcome) << told.outcome.message;
        EXPECT_EQ(rw.prompter.questions().size(), upFront ? 0u : 1u);
        EXPECT_EQ(updates, 3) << upFront;
        std::vector<std::string> names;
        for (const auto& r : file.players()) names.push_back(r.fullName());
        EXPECT_EQ(names, (std::vector<std::string>{"Mary Twice", "Mary Twice", "Eve Ash", "Ann Lee",
                                                   "Eve Ash", "Cy Dee"}))
            << upFront;
    }
}
