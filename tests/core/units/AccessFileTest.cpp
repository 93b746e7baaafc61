// Access files read back through the Access reader: files written at test time by
// tests/support/make_jet4.py, with every column type, Nulls, accented names and tables spanning pages.
#include <gtest/gtest.h>

#include <fstream>

#include "support/AccessFile.h"
#include "support/TestSupport.h"
#include "units/UnitDatabase.h"
#include "units/UnitNames.h"
#include "units/UnitSetup.h"

using namespace kestrova;
using namespace kestrova::units;
using kestrova::test::fileBytes;
using test::JetCell;
using test::JetTable;

namespace {

// The exact message every refused change must carry, compared with UnitDbError::what.
const std::string kRefused = "Access databases are read here, never written";

// Shorthands for the text and integer Values that the expected rows are written in.
Value text(const char* s) { return Value{std::string(s)}; }
Value num(long long n) { return Value{n}; }

/// One row of each kind: every type set, every field Null, zeros and empty text, the extremes with
/// text beyond Latin-1 (kept as two bytes a character).
JetTable everything() {
    // Each column is a name and an Access type, with a length for Text; the rows are set below.
    JetTable t{"Everything",
               {{"ID", "Counter"},
                {"Flag", "Yes/No"},
                {"Small", "Byte"},
                {"Count", "Integer"},
                {"Big", "Long"},
                {"Ratio", "Single"},
                {"Score", "Double"},
                {"Played", "Date/Time"},
                {"Name", "Text", 20},
                {"Note", "Memo"}},
               {}};
    using S = std::string;
    // An empty first cell leaves the Counter to the writer, which numbers rows 1 to 3, while the
    // fourth row sets it to 4711. Row 2 sets only Flag, row 3 has a time without a date, and row 4
    // holds the type limits 255, 32767 and -2147483648.
    t.rows = {
        {{},
         true,
         7LL,
         -3LL,
         123456LL,
         1.5,
         2.25,
         S("2024-05-01 14:05:30"),
         S("Renée Groß"),
         S("Søren Ødegård")},
        {{}, false, {}, {}, {}, {}, {}, {}, {}, {}},
        {{}, false, 0LL, 0LL, 0LL, 0.0, 0.0, S("19:30:00"), S(""), S("")},
        {4711LL, true, 255LL, 32767LL, -2147483648LL, -0.5, 1e10, S("1999-12-31"), S("Łukasz Żak"),
         S("Δ 10%")},
    };
    return t;
}

/// 600 players: enough rows for several data pages.
JetTable many() {
    // ID is left to the Counter, so row i gets ID i + 1, and each name whose i divides by 7 begins
    // with Zoë. Since 37 and 600 share no factor, Rank (i * 37) % 600 takes each value from 0 to
    // 599 exactly once.
    JetTable t{"Many", {{"ID", "Counter"}, {"Name", "Text", 30}, {"Rank", "Long"}}, {}};
    for (long long i = 0; i < 600; ++i)
        t.rows.push_back(
            {JetCell{}, std::string(i % 7 == 0 ? "Zoë " : "Player ") + std::to_string(i), (i * 37) % 600});
    return t;
}

// Writes a fresh file in a temporary directory for each test; open(true) opens it for reading, and
// opening it for writing is refused.
struct AccessFile {
    test::TempDir dir;
    std::filesystem::path path = dir / "Sample.mdb";
    AccessFile() { test::writeJetFile(path, {everything(), many()}); }
    std::unique_ptr<UnitConnection> open() { return accessDatabase(path)->open(true); }
};

}  // namespace

TEST(AccessFile, TablesFieldsAndTypesAreThoseOfTheFile) {
    AccessFile f;
    auto c = f.open();
    EXPECT_EQ(c->tables(), (std::vector<std::string>{"Everything", "Many"}))
        << "the catalog and its containers are no tables of the user";
    // Counter reads as an auto-increment Long and Byte as Integer. Single, Double and Memo read as
    // Text of length 0, and Text keeps its declared length of 20.
    struct Expected {
        const char* name;
        FieldType type;
        int length;
        bool autoIncrement;
    } expected[] = {
        {"ID", FieldType::Long, 0, true},        {"Flag", FieldType::Boolean, 0, false},
        {"Small", FieldType::Integer, 0, false}, {"Count", FieldType::Integer, 0, false},
        {"Big", FieldType::Long, 0, false},      {"Ratio", FieldType::Text, 0, false},
        {"Score", FieldType::Text, 0, false},    {"Played", FieldType::DateTime, 0, false},
        {"Name", FieldType::Text, 20, false},    {"Note", FieldType::Text, 0, false},
    };
    // The table is asked for in lower case and still found.
    auto fields = c->fields("everything");
    ASSERT_EQ(fields.size(), std::size(expected));
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, expected[i].name);
        EXPECT_EQ(fields[i].type, expected[i].type) << expected[i].name;
        EXPECT_EQ(fields[i].length, expected[i].length) << expected[i].name;
        EXPECT_EQ(fields[i].autoIncrement, expected[i].autoIncrement) << expected[i].name;
    }
    EXPECT_TRUE(c->fieldExists("EVERYTHING", "played")) << "names are matched without regard to case";
    EXPECT_FALSE(c->fieldExists("Everything", "Nothing"));
    EXPECT_FALSE(c->fieldExists("MSysObjects", "Name")) << "the catalog is not reachable as a table";
    EXPECT_FALSE(c->fieldExists("NoTable", "ID"));
    // An unknown table yields no fields rather than an error. A query on an unknown table, on an
    // unknown condition field or with an unknown selected field throws UnitDbError.
    EXPECT_TRUE(c->fields("NoTable").empty());
    EXPECT_THROW(c->select(Query{"NoTable", {}, {}, 0}), UnitDbError);
    EXPECT_THROW(c->select(Query{"Many", {{"Nothing", "=", num(1)}}, {}, 0}), UnitDbError);
    EXPECT_THROW(c->select(Query{"Many", {}, {}, 0, {"Nothing"}}), UnitDbError);
}

TEST(AccessFile, EveryValueReadsBackAsWrittenNullsIncluded) {
    AccessFile f;
    // Query holds the table, the conditions, the sort fields, a limit where 0 means none, and
    // optionally the fields to return.
    auto rows = f.open()->select(Query{"Everything", {}, {}, 0});
    const Value null;
    // Yes/No reads as 1 or 0, and floating values read as their shortest text (1e10 as
    // 10000000000). Dates read as YYYY-MM-DD HH:MM:SS: a date alone gains 00:00:00, and a time
    // alone gains the base date 1899-12-30.
    const std::vector<std::vector<Value>> expected{
        {num(1), num(1), num(7), num(-3), num(123456), text("1.5"), text("2.25"), text("2024-05-01 14:05:30"),
         text("Renée Groß"), text("Søren Ødegård")},
        {num(2), num(0), null, null, null, null, null, null, null, null},
        {num(3), num(0), num(0), num(0), num(0), text("0"), text("0"), text("1899-12-30 19:30:00"), text(""),
         text("")},
        {num(4711), num(1), num(255), num(32767), num(-2147483648LL), text("-0.5"), text("10000000000"),
         text("1999-12-31 00:00:00"), text("Łukasz Żak"), text("Δ 10%")},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& cells = rows[r].cells();
        ASSERT_EQ(cells.size(), expected[r].size());
        for (size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(cells[i].second, expected[r][i]) << "row " << r + 1 << " field " << cells[i].first
                                                       << " read as '" << asText(cells[i].second) << "'";
    }
}

TEST(AccessFile, AQueryFindsSortsLimitsAndCountsAcrossPages) {
    AccessFile f;
    auto c = f.open();
    EXPECT_EQ(c->count("Many"), 600);
    auto all = c->select(Query{"Many", {}, {}, 0});
    ASSERT_EQ(all.size(), 600u);
    // With no sort the rows come in ID order from 1 to 600, though they span several data pages.
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(asInt(all[i].get("ID")), static_cast<long long>(i + 1)) << "table order, page after page";
    EXPECT_EQ(asText(all[599].get("Name")), "Player 599");

    // i = 497 divides by 7, so the row is named Zoë 497, has ID 498 and has Rank 497 * 37 % 600 =
    // 389.
    auto zoe = c->select(Query{"Many", {{"Name", "=", text("Zoë 497")}}, {}, 0});
    ASSERT_EQ(zoe.size(), 1u);
    EXPECT_EQ(asInt(zoe[0].get("ID")), 498);
    EXPECT_EQ(asInt(zoe[0].get("Rank")), (497 * 37) % 600);
    // Only the fields asked for, in the order asked.
    auto fields = c->select(Query{"Many", {{"Name", "=", text("Zoë 497")}}, {}, 0, {"Rank", "ID"}});
    ASSERT_EQ(fields.size(), 1u);
    ASSERT_EQ(fields[0].cells().size(), 2u);
    EXPECT_EQ(fields[0].cells()[0].second, num((497 * 37) % 600));
    EXPECT_EQ(fields[0].cells()[1].second, num(498));

    // Each Rank occurs once, so Rank >= 590 and Rank < 10 each match ten rows. Of the latter, only
    // i = 357, 373, 438, 519 and 584 have IDs above 300, hence 5.
    struct Case {
        std::vector<Condition> where;
        long long count;
    } cases[] = {
        {{{"Rank", ">=", num(590)}}, 10},
        {{{"Rank", "<", num(10)}, {"ID", ">", num(300)}}, 5},
        {{{"Name", "<>", text("Player 1")}}, 599},
        {{{"ID", "<=", num(0)}}, 0},
    };
    for (const auto& k : cases) EXPECT_EQ(c->count("Many", k.where), k.count) << k.where[0].op;

    // Sorted by Rank and limited to 3, the result holds ranks 0, 1 and 2.
    auto lowest = c->select(Query{"Many", {}, {"Rank"}, 3});
    ASSERT_EQ(lowest.size(), 3u);
    for (long long i = 0; i < 3; ++i) EXPECT_EQ(asInt(lowest[static_cast<size_t>(i)].get("Rank")), i);
    // IDs 1 to 14 are i = 0 to 13. Sorted as text, Player 1 precedes Player 10 and every Player
    // name precedes Zoë 0 and Zoë 7, so Zoë 7 is last.
    auto named = c->select(Query{"Many", {{"ID", "<=", num(14)}}, {"Name"}, 0});
    EXPECT_EQ(asText(named.front().get("Name")), "Player 1");
    EXPECT_EQ(asText(named.back().get("Name")), "Zoë 7");
}

TEST(AccessFile, EveryChangeIsRefusedAndTheFileStaysAsItWas) {
    AccessFile f;
    // The file's bytes are kept to show that no refused change touched them.
    const std::string before = fileBytes(f.path);
    // A change that returns without throwing is a failure; one that throws must carry kRefused and
    // must not report a lock.
    auto expectRefused = [&](const char* what, const std::function<void()>& change) {
        try {
            change();
            ADD_FAILURE() << what << " went through";
        } catch (const UnitDbError& e) {
            EXPECT_EQ(e.what(), kRefused) << what;
            EXPECT_FALSE(e.locked()) << what << ": a refusal is not a lock to wait out";
        }
    };
    auto db = accessDatabase(f.path);
    auto c = f.open();
    // open(false) asks for writing and is refused, while the connection c was opened with
    // open(true) for reading.
    expectRefused("open for writing", [&] { db->open(false); });
    expectRefused("create", [&] { db->create(unitTables(false)); });
    expectRefused("insert", [&] { c->insert("Many", Row{{"Name", text("New")}}); });
    expectRefused("update", [&] { c->update("Many", Row{{"Rank", num(1)}}, {}); });
    expectRefused("delete", [&] { c->deleteAll("Many"); });
    expectRefused("a transaction that writes", [&] {
        c->transaction([&] { c->insert("Many", Row{{"Name", text("New")}}); });
    });
    EXPECT_EQ(fileBytes(f.path), before);
    EXPECT_EQ(c->count("Many"), 600) << "the connection still reads";

    // Through the engine chosen by the file's extension, as the program opens a unit database.
    auto bws = f.dir / "Event1.bws";
    // A copy named .bws goes through unitDatabase, which picks the engine by extension. It reads
    // the four rows of Everything, and open() without an argument is refused like a write.
    std::filesystem::copy_file(f.path, bws);
    EXPECT_EQ(unitDatabase(bws)->open(true)->count("Everything"), 4);
    expectRefused("open a .bws for writing", [&] { unitDatabase(bws)->open(); });
}

TEST(AccessFile, MdbtoolsOwnCommandsReadTheFileAlike) {
    AccessFile f;
    // runTool runs a shell command line and gives back its exit code and output, so the mdbtools
    // commands act as a second reader of the same file.
    const std::string file = test::quoted(f.path);
    auto tables = test::runTool("mdb-tables -1 " + file);
    ASSERT_EQ(tables.code, 0);
    EXPECT_EQ(tables.out, "Everything\nMany\n");
    auto schema = test::runTool("mdb-schema -T Everything " + file);
    ASSERT_EQ(schema.code, 0);
    for (const char* column : {"[ID]\t\t\tLong Integer", "[Flag]\t\t\tBoolean NOT NULL", "[Small]\t\t\tByte",
                               "[Ratio]\t\t\tSingle", "[Score]\t\t\tDouble", "[Played]\t\t\tDateTime",
                               "[Name]\t\t\tText (20)", "[Note]\t\t\tMemo/Hyperlink"})
        EXPECT_NE(schema.out.find(column), std::string::npos) << column << "\n" << schema.out;
    // -T gives mdb-export the same date format the reader uses; Nulls export as empty fields and
    // text comes quoted.
    auto rows = test::runTool("mdb-export -T '%Y-%m-%d %H:%M:%S' " + file + " Everything");
    ASSERT_EQ(rows.code, 0);
    EXPECT_EQ(
        rows.out,
        "ID,Flag,Small,Count,Big,Ratio,Score,Played,Name,Note\n"
        "1,1,7,-3,123456,1.5,2.25,\"2024-05-01 14:05:30\",\"Renée Groß\",\"Søren Ødegård\"\n"
        "2,0,,,,,,,,\n"
        "3,0,0,0,0,0,0,\"1899-12-30 19:30:00\",,\n"
        "4711,1,255,32767,-2147483648,-0.5,10000000000,\"1999-12-31 00:00:00\",\"Łukasz Żak\",\"Δ 10%\"\n");
    // 601 lines are the header plus the 600 rows.
    auto count = test::runTool("mdb-export " + file + " Many | wc -l");
    EXPECT_EQ(count.out, "601\n");
}

TEST(AccessFile, AFileThatIsNoAccessDatabaseIsRefusedByName) {
    test::TempDir dir;
    // A file that does not exist reports so and refuses to open; 5000 bytes of x named .mdb are
    // refused with an error that names the file.
    auto missing = accessDatabase(dir / "None.mdb");
    EXPECT_FALSE(missing->exists());
    EXPECT_THROW(missing->open(true), UnitDbError);
    std::ofstream(dir / "Text.mdb") << std::string(5000, 'x');
    try {
        accessDatabase(dir / "Text.mdb")->open(true);
        ADD_FAILURE() << "a text file opened";
    } catch (const UnitDbError& e) {
        EXPECT_NE(std::string(e.what()).find("Text.mdb"), std::string::npos) << e.what();
    }
}

TEST(AccessFile, TheNationalPlayerDatabaseGivesItsNamesToThePlayerImport) {
    test::TempDir dir;
    const auto path = dir / "BMPlayerDB.mdb";
    // The table holds a numeric id, a name and a text id. The row whose id and StrId are both Null
    // is left out of the CSV, while row 103, whose StrId is Null, is kept with its id.
    JetTable national{
        "PlayerNameDatabase", {{"id", "Long"}, {"Name", "Text", 18}, {"StrId", "Text", 18}}, {}};
    national.rows = {{101LL, std::string("Renée Dubois"), std::string("101")},
                     {{}, std::string("No Number"), {}},
                     {102LL, std::string("Jørgen Bloggs III"), std::string("102")},
                     {103LL, std::string("Groß, Ulrike"), {}}};
    test::writeJetFile(path, {national});
    // The CSV has the header EBU,Firstname,Surname and CRLF line ends. Each name is split into two
    // fields: Bloggs III becomes Bloggs-III, and Groß, Ulrike becomes Groß and Ulrike.
    EXPECT_EQ(unitNamesCsv(path, "PlayerNameDatabase"),
              "EBU,Firstname,Surname\r\n101,Renée,Dubois\r\n102,Jørgen,Bloggs-III\r\n103,Groß,Ulrike\r\n");
}
