// The player database's CSV and XML exchange: what round-trips, what is skipped and logged, and
// that a refused import leaves the members file byte for byte as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Settings.h"
#include "players/Exchange.h"
#include "players/PlayerDatabase.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::players;
using kestrova::test::fileBytes;
using kestrova::test::ScriptedPrompter;
using kestrova::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Members are built in declaration order, so settings exists before ctx takes it, and dir exists
// before the members file placed inside it. The constructor points the context's program, backups
// and reports folders into that same temporary folder, where the tests look for logs and backups.
struct Fixture {
    TempDir dir;
    ScriptedPrompter prompter;
    app::MemorySettingsStore settings;
    app::Context ctx{settings};
    MembersFile file{dir / "Members.dat"};
    Fixture() {
        ctx.programFolder = dir.path();
        ctx.backupsFolder = dir / "Backups";
        ctx.reportsFolder = dir / "Reports";
        // The exports below ask for the same "EBU".
        file.setNbo("EBU");
    }
    // Returns what addMember gives, which the tests use as the new player's PID, as in
    // deleteMember(f.add(...)).
    int add(const std::string& first, const std::string& surname, const std::string& number = "",
            const std::string& tag = "") {
        MemberRecord r = initialiseMember();
        r.FirstName = first;
        r.Surname = surname;
        r.NBONumber = number;
        r.Tag = tag;
        return file.addMember(r);
    }
    // Gives one "PID First Surname" string per entry of players(); deleted players do not appear,
    // as the tests that delete one show.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& r : file.players())
            out.push_back(std::to_string(r.PID) + " " + r.FirstName + " " + r.Surname);
        return out;
    }
};

// Every field is set, with non-ASCII letters, commas in House and Notes, a negative Handicap and
// grade fields the CSV lacks, so a round trip exercises each one.
MemberRecord full(int pid) {
    MemberRecord r = initialiseMember();
    r.PID = pid;
    r.FirstName = "Renée";
    r.Surname = "Weiß-Sørensen";
    r.Tag = "RW";
    r.NBONumber = "12345";
    r.County = "Yorkshire";
    r.House = "12, High Street";
    r.PostCode = "YO1 1AA";
    r.TelHome = "01234 567890";
    r.TelMobile = "07700 900000";
    r.Email = "renee@example.org";
    r.ClubMember = "Y";
    r.EmailResults = 2;
    r.Handicap = -3;
    r.StratLevel = "B";
    r.MPRank = 26;
    r.Partner = "Jørgen Øster";
    r.Notes = "plays Tuesdays, Fridays";
    r.NGSGrade = "57";
    r.GradeBand = 6;
    return r;
}

/// The import as the front ends run it: each question asked through the fixture's prompter.
template <class F>
app::Outcome importAsking(F& f, const std::string& csv, bool replace, const BeforeImport& before = {}) {
    // importCSV either finishes with an Outcome or asks a question. runAsking puts the questions
    // to the scripted prompter and passes the answers in as a; before is the step run ahead of the
    // first change.
    return app::runAsking(f.prompter, [&](const app::Answers& a) {
        return importCSV(f.ctx, f.file, csv, replace, a, nullptr, before);
    });
}

}  // namespace

TEST(PlayerCsv, ExportAndImportReproduceTheRecordsWithTheirCp1252Names) {
    Fixture f;
    // saveMember stores the player at PID 1; the two added players then get 2 and 3, and 3 is
    // deleted.
    f.file.saveMember(full(1));
    f.add("Zoë", "Ødegård", "777");
    f.file.deleteMember(f.add("Gone", "Away"));
    const std::string text = exportCsvText(f.file, "EBU");
    std::istringstream lines(text);
    std::string header, first;
    std::getline(lines, header);
    std::getline(lines, first);
    // getline strips only the '\n', so the trailing '\r' shows that each line ends in CRLF.
    EXPECT_EQ(header, std::string(kCsvHeader) + "\r");
    // Commas inside House and Notes come out as semicolons. The literal is broken after "\xE9"
    // because the following 'e' is a hex digit and would otherwise join the escape.
    EXPECT_EQ(first,
              "\"12345\",\"Ren\xE9"
              "e\",\"Wei\xDF-S\xF8rensen\",\"RW\",\"Yorkshire\",\"12; High Street\",\"YO1 1AA\","
              "\"01234 567890\",\"07700 900000\",\"renee@example.org\",\"Y\",\"2\",\"-3\",\"B\",\"9199\","
              "\"J\xF8rgen \xD8ster\",\"plays Tuesdays; Fridays\",\"1\"\r");
    // Three line ends: the header and two players, the deleted one left out.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);

    Fixture g;
    g.add("Old", "Player");
    g.prompter.answers.clear();
    // replace is true, so the existing Old Player is dropped and the file it replaced goes to
    // Backups.
    app::Outcome o = importAsking(g, text, true);
    ASSERT_TRUE(o) << o.message;
    EXPECT_EQ(o.message, "2 entry(s) added to Player Database");
    MemberRecord want = full(1);
    // The imported record differs from full(1) only where the CSV changed a field or does not
    // carry it.
    want.House = "12; High Street";
    want.Notes = "plays Tuesdays; Fridays";
    want.NGSGrade.clear();  // the CSV carries no grade
    want.GradeBand = 0;
    MemberRecord got = *g.file.readRecord(1);
    // Comparing the encoded records checks every field at once.
    EXPECT_EQ(encodeMember(got), encodeMember(want));
    EXPECT_EQ(g.names(), (std::vector<std::string>{"1 Renée Weiß-Sørensen", "2 Zoë Ødegård"}));
    // PID 3 belonged to the deleted player, so no record 3 exists after the import.
    EXPECT_FALSE(g.file.readRecord(3));  // the deleted player was not exported
    // The replaced file was kept in the backups folder.
    ASSERT_EQ(std::distance(fs::directory_iterator(g.dir / "Backups"), fs::directory_iterator()), 1);
    // Exporting the imported file gives back the same text, so the round trip is exact for what
    // the CSV carries.
    EXPECT_EQ(exportCsvText(g.file, "EBU"), text);
}

TEST(PlayerCsv, AddingSkipsKnownNumbersLogsKnownNamesAndTagsAndIgnoresIds) {
    Fixture f;
    f.add("Ann", "Able", "7", "AA");
    f.add("Bob", "Baker");
    f.file.deleteMember(2);
    // The header is the third line, after two lines of other text. Every row gives PID 1, which
    // adding ignores: the new players take 3 to 6, after Ann's 1 and the deleted 2.
    const std::string csv =
        "Version,2\nexported by a club program\nFirstname,Surname,NBONo,Tag,PID,Rank\n"
        "Carl,Cole,007,,1,9200\n"  // number held by Ann: skipped
        "ann,ABLE,,XY,1,11999\n"   // known name: added
        "Dora,Dean,9,aa,1,9150\n"  // known tag: added
        "Ed,Eve,88888888,,1,\n"    // never a duplicate number
        "Fay,Fox,88888888,,1,\n";
    // replace is false, so Ann stays and rows are added after her.
    app::Outcome o = importAsking(f, csv, false);
    ASSERT_TRUE(o) << o.message;
    EXPECT_EQ(o.message, "4 entry(s) added to Player Database");
    // Carl is refused because "007" matches Ann's "7", while name and tag matches only warn; both
    // rows sharing 88888888 are added.
    EXPECT_EQ(f.names(),
              (std::vector<std::string>{"1 Ann Able", "3 ann ABLE", "4 Dora Dean", "5 Ed Eve", "6 Fay Fox"}));
    // The Rank column is converted on the way in, not stored as given: 11999 becomes 8 and 9150
    // becomes 30.
    EXPECT_EQ(f.file.readRecord(3)->MPRank, 8);
    EXPECT_EQ(f.file.readRecord(4)->MPRank, 30);
    // Each warning starts in column 32.
    const std::string log = fileBytes(f.dir / "Reports" / "Import.txt");
    // "Carl Cole:" is 10 characters, padded with spaces so the text begins in column 32. The
    // number is quoted as 7, not as 007.
    EXPECT_NE(log.find("Carl Cole:                     Not Added. NBO No 7 duplicated"), std::string::npos)
        << log;
    // Name matching ignores case: "ann ABLE" matches Ann Able.
    EXPECT_NE(
        log.find("ann ABLE:                      Warning. 'ann ABLE' already exists in the Player Database"),
        std::string::npos)
        << log;
    // Tag matching also ignores case, and the message quotes the incoming "aa".
    EXPECT_NE(log.find("Dora Dean:                     Warning. Tag aa duplicated"), std::string::npos)
        << log;
    // A clean import leaves no log behind.
    ASSERT_TRUE(importAsking(f, "Firstname,Surname\nGil,Gray\n", false));
    EXPECT_FALSE(fs::exists(f.dir / "Reports" / "Import.txt"));
}

TEST(PlayerCsv, ReplacingWithIdsPlacesEachPlayerAndFillsTheGapsWithFreeRecords) {
    Fixture f;
    // Rows are placed by PID, 5 before 2 in the file; the record count becomes the highest PID, 5.
    ASSERT_TRUE(importAsking(f, "PID,Firstname,Surname\n5,Eve,Evans\n2,Bob,Baker\n", true));
    EXPECT_EQ(f.file.recordCount(), 5);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"2 Bob Baker", "5 Eve Evans"}));
    // The gaps 1, 3 and 4 become free records that still carry their own PID.
    for (int pid : {1, 3, 4}) EXPECT_EQ(f.file.getMember(pid).PID, pid);
    // The first PID column places the player; a second one, whatever it holds, is not read.
    ASSERT_TRUE(importAsking(f, "PID,Firstname,Surname,PID\n3,Cat,Cole,x\n1,Di,Dee,0\n", true));
    EXPECT_EQ(f.names(), (std::vector<std::string>{"1 Di Dee", "3 Cat Cole"}));
}

TEST(PlayerCsv, ARefusedImportLeavesTheFileByteIdenticalAndSaysWhy) {
    struct Case {
        const char* csv;
        bool replace;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Firstname,Surname\n", true, "Import File has no Member Entries?"},
        {"Names only\nAnn\n", true, "Invalid Header Line - Must contain comma separated entries"},
        {"12,Surname\nAnn,Able\n", true, "Header Line is mandatory."},
        {"Firstname,Tag\nAnn,AA\n", true, "Heading Tag for FIRSTNAME,SURNAME are mandatory"},
        {"PID,Firstname,Surname\n1,Ann,Able\nx,Bob,Baker\n", true,
         "Invalid PID on Line 2 Bob Baker\nEither omit PID Header or specify the PID for every player"},
        {"PID,Firstname,Surname\n350001,Ann,Able\n", true, "The file has an invalid PID > 350000"},
        {"Firstname,Surname\nAnn,Able\n,Baker\nCat,Cole\n", false,
         "Import stopped on Line 2: nothing was imported"},
    };
    for (const auto& c : cases) {
        // A fresh fixture per case, holding one numbered player, so each case starts from the same
        // file bytes.
        Fixture f;
        f.add("Zed", "Zulu", "99");
        const std::string before = fileBytes(f.file.path());
        // Cancel answers the case whose line lacks a first name, turning that question into a
        // refusal.
        f.prompter.answer(app::Answer::Cancel);
        app::Outcome o = importAsking(f, c.csv, c.replace);
        EXPECT_FALSE(o.ok) << c.csv;
        // Only the start of the message is compared, so text added after it does not matter.
        EXPECT_EQ(o.message.substr(0, std::string(c.message).size()), c.message) << c.csv;
        // None of these three may remain: a changed file, a Backups folder or a .tmp file.
        EXPECT_EQ(fileBytes(f.file.path()), before) << c.csv;
        EXPECT_FALSE(fs::exists(f.dir / "Backups")) << c.csv;
        for (const auto& e : fs::recursive_directory_iterator(f.dir.path()))
            EXPECT_NE(e.path().extension(), ".tmp") << c.csv << e.path();
        f.prompter.answers.clear();
    }
}

TEST(PlayerCsv, ALineWithoutANameIsSkippedOnOkAndListed) {
    Fixture f;
    f.prompter.answer(app::Answer::Ok);
    app::Outcome o = importAsking(f, "Firstname,Surname\nAnn,Able\n,Baker\n", false);
    ASSERT_TRUE(o) << o.message;
    // The question gives the line number and the raw line in parentheses.
    EXPECT_EQ(f.prompter.questions(),
              (std::vector<std::string>{"Error - Missing FirstName or Surname on Line 2(,Baker)"}));
    // Asked with OK and Cancel, OK preselected, as a warning.
    EXPECT_EQ(f.prompter.shown[0].buttons, app::Buttons::OkCancel);
    EXPECT_EQ(f.prompter.shown[0].preselected, app::Answer::Ok);
    EXPECT_EQ(f.prompter.shown[0].icon, app::Icon::Warning);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"1 Ann Able"}));
    // The skipped line is also written to the import log.
    EXPECT_NE(fileBytes(f.dir / "Reports" / "Import.txt").find("Line 2 has no FirstName or Surname"),
              std::string::npos);
}

TEST(PlayerCsv, TheQuestionsComeBeforeAnyChangeSoTheImportWritesOnce) {
    const std::string csv = "Firstname,Surname\nAnn,Able\n,Baker\nCat,\nDi,Dee\n";
    // Asked line by line: the work before the first change runs once, after the last answer.
    Fixture f;
    f.add("Zed", "Zulu");
    int before = 0;
    const uint64_t revision = f.file.revision();
    f.prompter.answer(app::Answer::Ok).answer(app::Answer::Ok);
    // before counts how often the pre-change step runs; it must run once, after both answers.
    ASSERT_TRUE(importAsking(f, csv, true, [&] {
        ++before;
        return app::Outcome::done();
    }));
    EXPECT_EQ(f.prompter.questions().size(), 2u);
    EXPECT_EQ(before, 1);
    // One backup, since the replacing import writes the file once.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir / "Backups"), fs::directory_iterator()), 1);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"1 Ann Able", "2 Di Dee"}));

    // The answers given up front: nothing is asked, the same players come in, and the members file
    // changes as often as it did above.
    Fixture g;
    g.add("Zed", "Zulu");
    const uint64_t gRevision = g.file.revision();
    const auto step = importCSV(g.ctx, g.file, csv, true, app::Answers{{"line 2", true}, {"line 3", true}});
    ASSERT_TRUE(std::holds_alternative<app::Outcome>(step));
    EXPECT_EQ(std::get<app::Outcome>(step).message, "2 entry(s) added to Player Database");
    EXPECT_EQ(g.names(), f.names());
    // Equal revision steps show that both paths changed the members file the same number of times.
    EXPECT_EQ(g.file.revision() - gRevision, f.file.revision() - revision);

    // Cancel on the second question: the work before the change never runs.
    Fixture h;
    h.add("Zed", "Zulu");
    const std::string old = fileBytes(h.file.path());
    // Cancel on the second question refuses the whole import: the before step is never reached and
    // the file keeps its bytes.
    h.prompter.answer(app::Answer::Ok).answer(app::Answer::Cancel);
    EXPECT_FALSE(importAsking(h, csv, true, [&] {
        ADD_FAILURE() << "ran before the questions were answered";
        return app::Outcome::done();
    }));
    EXPECT_EQ(fileBytes(h.file.path()), old);
}

TEST(PlayerXml, TheMemberListRoundTripsAndABadDocumentChangesNothing) {
    Fixture f;
    // PID 3 has every field, and PID 5 has only its names and PID, so empty fields are exercised
    // too.
    f.file.saveMember(full(3));
    MemberRecord sparse = initialiseMember();
    sparse.PID = 5;
    sparse.FirstName = "Åse";
    sparse.Surname = "Dahl";
    f.file.saveMember(sparse);
    int count = 0;
    // count receives how many members were written.
    app::Outcome o = exportXmlFile(f.file, "EBU", f.dir / "PlayerDB.xml", "1234", "Club & Co", &count);
    ASSERT_TRUE(o) << o.message;
    EXPECT_EQ(count, 2);
    const std::string xml = fileBytes(f.dir / "PlayerDB.xml");
    EXPECT_NE(xml.find("encoding=\"iso-8859-1\""), std::string::npos);
    // The "&" in the club name is escaped inside the attribute.
    EXPECT_NE(xml.find("<MEMBERLIST club=\"1234\" name=\"Club &amp; Co\">"), std::string::npos) << xml;
    // Split after the escape so that the following 'e' is not read into it.
    EXPECT_NE(xml.find("<FIRST_NAME>Ren\xE9"
                       "e</FIRST_NAME>"),
              std::string::npos);
    EXPECT_NE(xml.find("<RANK>9199</RANK>"), std::string::npos);
    // The empty tag of PID 5 is left out instead of written as an empty element.
    EXPECT_EQ(xml.find("<TAG></TAG>"), std::string::npos);

    Fixture g;
    g.add("Old", "Player");
    // An unclosed document, an empty list, a member with no fields and a member with only a
    // surname; each must be refused.
    const std::string bad[] = {"<MEMBERLIST><MEMBER>", "<MEMBERLIST/>", "<MEMBERLIST><MEMBER/></MEMBERLIST>",
                               "<MEMBERLIST><MEMBER><SURNAME>X</SURNAME></MEMBER></MEMBERLIST>"};
    const std::string before = fileBytes(g.file.path());
    for (const auto& b : bad) {
        std::ofstream(g.dir / "bad.xml", std::ios::binary | std::ios::trunc) << b;
        EXPECT_FALSE(importXML(g.ctx, g.file, g.dir / "bad.xml")) << b;
        // Each refusal leaves the members file exactly as it was.
        EXPECT_EQ(fileBytes(g.file.path()), before) << b;
    }
    // Importing the exported file replaces the members: both come back and count is set to 2.
    o = importXML(g.ctx, g.file, f.dir / "PlayerDB.xml", &count);
    ASSERT_TRUE(o) << o.message;
    EXPECT_EQ(o.message, "2 members imported");
    // Unlike the CSV, the XML carries every field, grades included, so record 3 matches full(3)
    // exactly.
    EXPECT_EQ(encodeMember(*g.file.readRecord(3)), encodeMember(full(3)));
    EXPECT_EQ(g.file.readRecord(5)->FirstName, "Åse");
    // The record count reaches the highest imported PID, 5.
    EXPECT_EQ(g.file.recordCount(), 5);
    // The previous members file is kept beside the new one under this name.
    EXPECT_TRUE(fs::exists(g.dir / "OldWexMembers.dat"));
}
