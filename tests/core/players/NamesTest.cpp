// Team and player names: splitting and capitalising, the look-up chain, the event-wide tables and
// the names screen's grid.
#include <gtest/gtest.h>

#include <fstream>

#include "players/EventMembers.h"
#include "players/Names.h"
#include "players/NamesSheet.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::players;
using kestrova::test::ResultsWorld;

// Each case fixes how a full name splits. Runs of spaces collapse and the ends are trimmed. A
// one-word name is all surname, and an empty name gives two empty parts. Particles after the first
// word start the surname in any case, so "Jan van der Berg" and "Maria DE LA Cruz" keep them with
// the surname. A name that opens with particles still splits at its last word.
TEST(Names, SplitName) {
    struct Case {
        const char *full, *first, *surname;
    };
    for (auto c : std::vector<Case>{{"Jan van der Berg", "Jan", "van der Berg"},
                                    {"van der berg", "van der", "berg"},
                                    {"Smith", "", "Smith"},
                                    {"  John   Paul  Smith ", "John Paul", "Smith"},
                                    {"Maria DE LA Cruz", "Maria", "DE LA Cruz"},
                                    {"", "", ""}}) {
        auto [first, surname] = splitName(c.full);
        EXPECT_EQ(first, c.first) << c.full;
        EXPECT_EQ(surname, c.surname) << c.full;
    }
}

// A capital follows each space, hyphen and apostrophe, and "Mc" also capitalises the letter after
// it ("McDonald"). A bare "mc" or a single letter only gets its first letter raised.
TEST(Names, ProperCelt) {
    for (auto [in, out] :
         std::vector<std::pair<std::string, std::string>>{{"JOHN MCDONALD", "John McDonald"},
                                                          {"mary o'brien-smith", "Mary O'Brien-Smith"},
                                                          {"d'arcy", "D'Arcy"},
                                                          {"mc", "Mc"},
                                                          {"x", "X"},
                                                          {"anne smith-jones", "Anne Smith-Jones"}})
        EXPECT_EQ(properCelt(in), out) << in;
}

namespace {

// Sets up an event world with a two-record in-memory database and a two-line member list. Record 1
// is John Smith (NBO 12345, tag JS, club member "Y"). Record 2 is Mary Jones, who has no number
// and is not a club member.
struct NamesWorld : ResultsWorld {
    // Kept as a shared pointer so tests can count and read the records that Names itself adds to
    // the database.
    std::shared_ptr<MemoryPlayerLookup> db = std::make_shared<MemoryPlayerLookup>();
    Names& names() { return w().names(); }

    NamesWorld() {
        build(4, 2, 2);
        auto add = [&](const char* first, const char* surname, const char* number, const char* club,
                       const char* tag = "") {
            // Starts from the default record, so only the fields set below differ between the two
            // players.
            MemberRecord r = initialiseMember();
            r.FirstName = first;
            r.Surname = surname;
            r.NBONumber = number;
            r.ClubMember = club;
            r.Tag = tag;
            // Every record gets this partner; the sheet's partner() check reads it back for John
            // Smith.
            r.Partner = "Mary Jones";
            db->addMember(r);
        };
        add("John", "Smith", "12345", "Y", "JS");
        add("Mary", "Jones", "", "N");
        // The database is attached before the member list file is written.
        names().setDatabase(db);
        w().ctx().nboListFile = dir.path() / "members.csv";
        // The list keeps a leading zero on its first number. Its second line has a quoted first
        // name and extra fields, yet it still reads as "Ann Lee" below.
        std::ofstream(w().ctx().nboListFile) << "012345,Peter,Pan\n54321,\"Ann\",Lee,extra,fields\n";
        // Called once both sources are in place, so the look-ups the tests make see the database
        // and the file together.
        names().invalidate();
    }
};

}  // namespace

TEST(Names, NumbersBecomeNamesThroughTheDatabaseThenTheMemberList) {
    NamesWorld nw;
    auto& n = nw.names();
    // decodeNumber trims the text and tries the database first, then the member list. A number
    // found in neither comes back unchanged.
    EXPECT_EQ(n.decodeNumber("12345"), "John Smith");
    EXPECT_EQ(n.decodeNumber(" 12345 "), "John Smith");
    // The database's 12345 does not answer "012345" here, unlike decodeName below, which drops the
    // zero.
    EXPECT_EQ(n.decodeNumber("012345"), "Peter Pan") << "looked up with its leading zero";
    EXPECT_EQ(n.decodeNumber("99999"), "99999");
    // Text that is not a known number is capitalised while the chkConvertPC setting is on, and
    // comes back as typed once it is "0".
    EXPECT_EQ(n.decodeNumber("fred bloggs"), "Fred Bloggs");
    nw.w().settings().save("Vortell", "Names", "chkConvertPC", "0");
    EXPECT_EQ(n.decodeNumber("fred bloggs"), "fred bloggs");

    // Typed text: a player id first, then an NBO number, the member list, a tag.
    auto d = n.decodeName("2", true, false);
    // "2" is taken as player id 2. Mary Jones's record has no NBO number, so the number comes back
    // empty.
    EXPECT_EQ(d.name, "Mary Jones");
    EXPECT_EQ(d.number, "");
    d = n.decodeName("012345", true, false);
    EXPECT_EQ(d.name, "John Smith") << "the leading zero is dropped from typed numbers";
    EXPECT_EQ(d.number, "12345");
    // The tag is matched whatever its case: "js" finds the record tagged "JS".
    EXPECT_EQ(n.decodeName("js", true, false).name, "John Smith");
    // With the second argument false, text that matches nothing comes back upper-cased rather than
    // capitalised.
    EXPECT_EQ(n.decodeName("fred bloggs", false, false).name, "FRED BLOGGS");

    nw.w().settings().save("Wex", "Names", "chkNBOInput", "1");
    EXPECT_EQ(n.decodeName("2", true, false).name, "2") << "with the id check off, 2 is an NBO number";

    // With the last argument true, a player found only in the member list is written to the
    // database. The quoted first name and the fields after the surname are dropped on the way.
    d = n.decodeName("54321", true, true);
    EXPECT_EQ(d.name, "Ann Lee");
    EXPECT_EQ(d.number, "54321");
    ASSERT_EQ(nw.db->recordCount(), 3) << "a member-list player is added to the database";
    // Once added, the number resolves through the database path, and record 3 shows in
    // getNameDetails without an explicit invalidate.
    EXPECT_EQ(n.decodeNumber("54321"), "Ann Lee");
    EXPECT_EQ(n.getNameDetails("54321").PID, 3) << "the tables follow the database";
}

TEST(Names, GetNameDetails) {
    NamesWorld nw;
    auto& n = nw.names();
    // A full name matches whatever its case, and so does a number; both give record 1.
    EXPECT_EQ(n.getNameDetails("john smith").PID, 1);
    EXPECT_EQ(n.getNameDetails("12345").PID, 1);
    // With no match, PID is 0 and the text is split as splitName would split it. Digits fill
    // NBONumber instead of the name fields.
    auto none = n.getNameDetails("Nobody van Here");
    EXPECT_EQ(none.PID, 0);
    EXPECT_EQ(none.FirstName, "Nobody");
    EXPECT_EQ(none.Surname, "van Here");
    auto number = n.getNameDetails("777");
    EXPECT_EQ(number.PID, 0);
    EXPECT_EQ(number.NBONumber, "777");
}

// The event tables take their arguments as (member, team), the reverse of PlayerName(team,
// member). Component 1's team 2, member 1 is therefore read as (1, 2), and component 2's team 1
// becomes event team 4.
TEST(Names, EventTablesNumberTeamsAcrossTheComponents) {
    NamesWorld nw;
    // Line A holds teams 1..3, line B teams 4..6.
    nw.comp(1).names.TeamName[2] = "Aces  ";
    nw.comp(1).names.PlayerName(2, 1) = "12345";
    // The entry carries a trailing NUL byte in a four-character string; the tables drop it, just
    // as they trim the team name's trailing spaces.
    nw.comp(2).names.PlayerName(1, 3) = std::string("kim\0", 4);
    const auto& t = nw.names().combineNames(nw.store(), nw.event);
    EXPECT_EQ(t.teams, 6);
    EXPECT_EQ(t.eventTeamNames(2), "Aces");
    EXPECT_EQ(t.eventPlayerEntries(1, 2), "12345");
    // An entry made of digits also gives a number, which resolves to a name. A non-numeric entry
    // gives 0 and is only capitalised.
    EXPECT_EQ(t.eventPlayerNumbers(1, 2), 12345);
    EXPECT_EQ(t.eventPlayerNames(1, 2), "John Smith");
    EXPECT_EQ(t.eventPlayerEntries(3, 4), "kim");
    EXPECT_EQ(t.eventPlayerNumbers(3, 4), 0);
    EXPECT_EQ(t.eventPlayerNames(3, 4), "Kim");
}

// Cell columns start at 2 for member 1, so column 5 is member 4. A number stays stored as typed,
// and only cellText shows the decoded name.
TEST(NamesSheet, NumbersStayNumbersUntilTheCellIsEdited) {
    NamesWorld nw;
    nw.comp(1).names.PlayerName(1, 1) = "12345";
    nw.comp(1).names.PlayerName(1, 2) = "12345";
    NamesSheet sheet(nw.ctx(), nw.open(), nw.w().names());
    ASSERT_EQ(sheet.rows().size(), 4u);
    EXPECT_EQ(sheet.cellText(0, 2), "John Smith");
    // An edited cell stores the text typed. A player id ("2") is stored as the name it resolves
    // to, while a typed NBO number stays a number.
    sheet.finishEdit(0, 3, "Jack Smith");
    sheet.finishEdit(0, 4, "2");  // a player id
    sheet.finishEdit(0, 5, "54321");
    EXPECT_EQ(sheet.cellText(0, 5), "Ann Lee");
    // ok() is run through the prompter as the screen runs it. It writes the grid back into
    // component 1 and saves the event to the store.
    ASSERT_TRUE(app::runAsking(nw.prompter, [&](const app::Answers& a) { return sheet.ok(a); }));
    const auto& names = nw.comp(1).names;
    EXPECT_EQ(names.PlayerName(1, 1), "12345");
    EXPECT_EQ(names.PlayerName(1, 2), "Jack Smith");
    EXPECT_EQ(names.PlayerName(1, 3), "Mary Jones");
    EXPECT_EQ(names.PlayerName(1, 4), "54321");
    // Reads the slot back from the store, so the check sees what was written and not the in-memory
    // component.
    auto onDisk = nw.store().readSlot(nw.ev().Components[1]);
    EXPECT_EQ(onDisk.names.PlayerName(1, 1), "12345") << "OK saves the event";
}

TEST(NamesSheet, ColoursDuplicatesAndTheTeamCommands) {
    NamesWorld nw;
    NamesSheet sheet(nw.ctx(), nw.open(), nw.w().names());
    // pickPlayer puts a database record straight into the cell, here John Smith, record 1.
    sheet.pickPlayer(0, 2, *nw.db->readRecord(1));
    sheet.finishEdit(0, 3, "mary jones");
    sheet.finishEdit(0, 4, "Someone Else");
    // White marks a club member, Cyan a database player who is not one, and Yellow a name not in
    // the database. An empty cell is also White.
    EXPECT_EQ(sheet.colour(0, 2), CellColour::White);
    EXPECT_EQ(sheet.colour(0, 3), CellColour::Cyan) << "in the database, not a club member";
    EXPECT_EQ(sheet.colour(0, 4), CellColour::Yellow);
    EXPECT_EQ(sheet.colour(0, 5), CellColour::White);
    EXPECT_EQ(sheet.partner(0, 2), "Mary Jones");
    // The third detail line labels the number with the NBO code set in the context.
    EXPECT_EQ(sheet.detailLines(0, 2)[2], (std::pair<std::string, std::string>{"EBU No", "12345"}));

    // Row 2 is team 3. The warning quotes the name as typed and gives the team of the second
    // entry.
    sheet.finishEdit(2, 5, "JOHN SMITH");
    ASSERT_TRUE(sheet.duplicateWarning());
    EXPECT_EQ(*sheet.duplicateWarning(), "Warning: The name JOHN SMITH (Team 3) has been duplicated ?");
    // Runs a button handler, given as a member-function pointer, through the prompter so its
    // questions are answered from the script.
    auto run = [&](auto button) {
        return app::runAsking(nw.prompter, [&](const app::Answers& a) { return (sheet.*button)(a); });
    };
    // Cancel on the duplicate warning makes ok() fail; Ok lets it go through.
    nw.prompter.answer(app::Answer::Cancel);
    EXPECT_FALSE(run(&NamesSheet::ok));
    // The duplicate's warning: OK and Cancel, Cancel preselected.
    EXPECT_EQ(nw.prompter.shown.back().buttons, app::Buttons::OkCancel);
    EXPECT_EQ(nw.prompter.shown.back().preselected, app::Answer::Cancel);
    EXPECT_EQ(nw.prompter.shown.back().icon, app::Icon::Warning);
    nw.prompter.answer(app::Answer::Ok);
    EXPECT_TRUE(run(&NamesSheet::ok));

    // After a Yes, team 1's name is taken from its players, and here it becomes "John Smith", the
    // name in its first cell.
    nw.prompter.yes();
    ASSERT_TRUE(run(&NamesSheet::setTeamNames));
    EXPECT_EQ(sheet.rows()[0].teamName, "John Smith");
    nw.prompter.yes();
    ASSERT_TRUE(run(&NamesSheet::clearNames));
    EXPECT_EQ(sheet.cellText(0, 2), "");
    EXPECT_EQ(sheet.rows()[0].teamName, "John Smith") << "team names stay";

    // Raising the limit to 5 gives each team a second row. That row has no team number and starts
    // at member 5, so the first row holds members 1 to 4. The event's MaxPlayers changes with it.
    sheet.setMaxPlayers(5);
    EXPECT_EQ(sheet.rows().size(), 8u) << "two rows per team";
    EXPECT_EQ(sheet.rows()[1].no, "");
    EXPECT_EQ(sheet.rows()[1].firstMember, 5);
    EXPECT_EQ(nw.ev().MaxPlayers, 5);
}

// Values are taken in first-name/surname pairs across lines, with the quotes stripped.
// "Bob,Ray,Cy,Dee" therefore fills two cells, and three names are imported in all.
TEST(NamesSheet, ImportNamesFillsThePlayerCellsInOrder) {
    NamesWorld nw;
    NamesSheet sheet(nw.ctx(), nw.open(), nw.w().names());
    auto file = nw.dir.path() / "names.csv";
    std::ofstream(file) << "\"Ann\",\"Lee\"\nBob,Ray,Cy,Dee\n";
    // As the screen imports: the note on the file's form (OK/Cancel, OK preselected), then the file
    // chosen there, then what the import told.
    auto importFrom = [&](const std::string& path) {
        // Shows the messages first and the outcome last, so the last message is the outcome's
        // count.
        const ImportedNames imported = sheet.importNamesFrom(path);
        for (const app::Outcome& m : (imported.told).messages) m.show(nw.prompter);
        (imported.told).outcome.show(nw.prompter);
        return imported.count;
    };
    nw.prompter.answer(app::Answer::Ok);
    // The note before the file is chosen is a static step that needs no sheet.
    ASSERT_TRUE(app::runAsking(nw.prompter, NamesSheet::confirmImportNames));
    EXPECT_EQ(nw.prompter.shown.back().buttons, app::Buttons::OkCancel);
    EXPECT_EQ(nw.prompter.shown.back().preselected, app::Answer::Ok);
    EXPECT_EQ(nw.prompter.shown.back().icon, app::Icon::Information);
    EXPECT_EQ(importFrom(file.string()), 3);
    EXPECT_EQ(sheet.cellText(0, 2), "Ann Lee");
    EXPECT_EQ(sheet.cellText(0, 4), "Cy Dee");
    EXPECT_EQ(nw.prompter.messages().back(), "3 names have been imported");

    std::string many;
    // Seventeen pairs, but the grid has sixteen player cells. Sixteen are imported, and the
    // warning naming 17 is shown just before the outcome.
    for (int i = 0; i < 17; ++i) many += "F" + std::to_string(i) + ",S\n";
    std::ofstream(file) << many;
    EXPECT_EQ(importFrom(file.string()), 16);
    EXPECT_EQ(nw.prompter.messages()[nw.prompter.messages().size() - 2],
              "Too many Names (17) supplied in csv file?");

    // Values are read in pairs as they stand: an empty first name keeps its place, line ends of any
    // kind end a line, and the name left over still counts.
    std::ofstream(file) << "Ann,Lee\r\n,Ray\r\nCy,Dee\r\n";
    EXPECT_EQ(importFrom(file.string()), 3);
    EXPECT_EQ(sheet.cellText(0, 2), "Ann Lee");
    EXPECT_EQ(sheet.cellText(0, 3), "Ray");
    EXPECT_EQ(sheet.cellText(0, 4), "Cy Dee");
    // The first pair has an empty first name but still takes a place, so seventeen are counted
    // again.
    many = ",S\n";
    for (int i = 1; i <= 16; ++i) many += "F" + std::to_string(i) + ",S\n";
    std::ofstream(file) << many;
    EXPECT_EQ(importFrom(file.string()), 16);
    EXPECT_EQ(nw.prompter.messages()[nw.prompter.messages().size() - 2],
              "Too many Names (17) supplied in csv file?");
}

TEST(NamesSheet, PlayerListBySurname) {
    NamesWorld nw;
    NamesSheet sheet(nw.ctx(), nw.open(), nw.w().names());
    // An empty letter lists every record, sorted by surname. "s" keeps only surnames starting with
    // it, and the sheet's start letter is still empty afterwards.
    auto all = sheet.playerList("");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Surname, "Jones");
    auto s = sheet.playerList("s");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].Surname, "Smith");
    EXPECT_EQ(sheet.startLetter(), "");
}

TEST(Names, EventMembersAndTheSeedingFile) {
    NamesWorld nw;
    // PlayerName(team, member)
    nw.comp(1).names.PlayerName(1, 1) = "12345";           // John Smith, NBO 12345
    // Team 1 gets three players and team 3 one; team 2 stays empty.
    nw.comp(1).names.PlayerName(1, 2) = "mary jones";      // in the database without a number
    nw.comp(1).names.PlayerName(1, 3) = "X123456 (ID???";  // a visitor waiting for a number
    nw.comp(1).names.PlayerName(3, 1) = "Peter Pan";       // not in the database
    const auto& t = nw.names().combineNames(nw.store(), nw.event);

    // Only John Smith, a database record with an NBO number, counts as a member. The rest keep
    // table order, and the visitor's text comes back with "ID" lowered by the capitalising.
    const EventMembership split = splitMembers(nw.names(), t);
    ASSERT_EQ(split.members.size(), 1u);
    EXPECT_EQ(split.members[0].name, "John Smith");
    EXPECT_EQ(split.members[0].number, "12345");
    std::vector<std::string> others;
    for (const auto& p : split.nonMembers) others.push_back(p.name);
    // The seeding file has one "ST,N,team,players," header per team that has players. It then has
    // a line per player with the number, surname and first name, and a blank line after each team,
    // all with CRLF line ends. A visitor's first word goes in the number column and its whole text
    // in the surname column.
    EXPECT_EQ(others, (std::vector<std::string>{"Mary Jones", "X123456 (id???", "Peter Pan"}));

    // Team 2 has nobody and is left out; a short number is marked with "#".
    EXPECT_EQ(seedingFile(nw.names(), t, "ST"),
              "ST,N,1,3,\r\n"
              "12345#,Smith,John,,,,,\r\n"
              ",Jones,Mary,,,,,\r\n"
              "X123456,X123456 (ID???,,,,,,\r\n"
              "\r\n"
              "ST,N,3,1,\r\n"
              ",Pan,Peter,,,,,\r\n"
              "\r\n");

    // The events tab lists the events without opening one.
    const int before = nw.w().openEvent().slot();
    // Reading the rows for every event leaves the open event's slot as it was.
    const auto rows = membersEventRows(nw.store());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(nw.w().openEvent().slot(), before);
    // The "no" column is two spaces and then the slot number.
    EXPECT_EQ(rows.front().no, "  " + std::to_string(rows.front().slot));
}

// A poll's player numbers are looked up as one batch, reading the database once: the answers are
// those of single look-ups, a player the batch adds is found by the look-ups after it, and a change of
// the database after the batch is seen.
TEST(Names, ABatchOfLookUpsAnswersAsSingleLookUps) {
    // Two identical worlds: one answers each text alone, the other inside a batch, and the answers
    // must match.
    NamesWorld single, batched;
    const std::vector<std::string> texts = {"1",     "2", "3",     "12345", "012345",
                                            "54321", "3", "54321", "js",    "99999"};
    auto answer = [](NamesWorld& nw, const std::string& t) {
        const auto d = nw.names().decodeName(t, true, true);
        // Each answer joins decodeName's name and number with decodeNumber's result, so one string
        // compares both calls.
        return d.name + "|" + d.number + "|" + nw.names().decodeNumber(t);
    };
    std::vector<std::string> want;
    for (const auto& t : texts) want.push_back(answer(single, t));
    // Before 54321 is added, "3" matches no record and comes back as both name and number.
    EXPECT_EQ(want[2], "3|3|3");
    EXPECT_EQ(want[6], "Ann Lee|54321|3") << "player 3 is the one the member list added";
    {
        // Two batches are open at once on the same Names, and both close at the end of the block.
        Names::Batch batch(batched.names());
        Names::Batch inner(batched.names());
        for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(answer(batched, texts[i]), want[i]) << texts[i];
    }
    // Equal counts show the batch added the member-list player once, as the single look-ups did.
    EXPECT_EQ(batched.db->recordCount(), single.db->recordCount());
    MemberRecord r = initialiseMember();
    r.FirstName = "Zoe";
    r.Surname = "Ray";
    r.NBONumber = "777";
    // Added after the batch has closed. decodeName finding it shows the batch's reading of the
    // database is not kept past its end.
    batched.db->addMember(r);
    EXPECT_EQ(batched.names().decodeName("777", true, false).name, "Zoe Ray");
}
