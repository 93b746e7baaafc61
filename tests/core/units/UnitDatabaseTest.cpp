// The unit database engine and its tables, and the unit options.
#include <gtest/gtest.h>

#include "app/Settings.h"
#include "support/TestSupport.h"
#include "units/UnitDatabase.h"
#include "units/UnitOptions.h"
#include "units/UnitSchema.h"

using namespace kestrova;
using namespace kestrova::units;

// The schema from unitTables(false) is created in a new SQLite file and read back through a
// connection. The table order, and each field's position, type, length and empty-text rule, are
// checked here by index. Moving a field in the schema therefore moves these indexes.
TEST(UnitDatabase, TheTablesKeepTheirOrderFieldsAndTypes) {
    test::TempDir dir;
    auto db = sqliteDatabase(dir.path() / "u.sqlite");
    db->create(unitTables(false));
    auto c = db->open();
    auto tables = c->tables();
    // unitTables(false) gives 14 tables. Clients is first, ReceivedData is sixth at index 5 and
    // HandEvaluation is last.
    ASSERT_EQ(tables.size(), 14u);
    EXPECT_EQ(tables.front(), "Clients");
    EXPECT_EQ(tables[5], "ReceivedData");
    EXPECT_EQ(tables.back(), "HandEvaluation");

    auto received = c->fields("ReceivedData");
    // ReceivedData has 22 fields. Index 0 is the auto-increment ID, which is the value insert
    // returns for a new row of this table.
    ASSERT_EQ(received.size(), 22u);
    EXPECT_TRUE(received[0].autoIncrement);
    // This field name holds a slash, so it can reach SQL only as a quoted name. Its length of 2
    // and its allowZeroLength flag are what insert checks text against.
    EXPECT_EQ(received[8].name, "NS/EW");
    EXPECT_EQ(received[8].type, FieldType::Text);
    EXPECT_EQ(received[8].length, 2);
    EXPECT_TRUE(received[8].allowZeroLength);
    EXPECT_EQ(received[1].type, FieldType::Integer);
    EXPECT_EQ(received[15].type, FieldType::Boolean);
    EXPECT_EQ(received[14].type, FieldType::DateTime);
    auto section = c->fields("Section");
    EXPECT_FALSE(section[1].allowZeroLength) << "Letter takes no empty string";
    // fieldExists gives false, not an exception, both for an unknown field of a real table and for
    // a table that does not exist.
    EXPECT_TRUE(c->fieldExists("tables", "LogonOff")) << "names are matched without regard to case";
    EXPECT_FALSE(c->fieldExists("Tables", "Nothing"));
    EXPECT_FALSE(c->fieldExists("NoTable", "ID"));

    // unitTables(true) ends with a Results table, where the false form ends with HandEvaluation.
    auto veltrix = sqliteDatabase(dir.path() / "v.sqlite");
    veltrix->create(unitTables(true));
    EXPECT_EQ(veltrix->open()->tables().back(), "Results");
    // create throws UnitDbError on a path whose file already exists, so a caller must remove or
    // move the old file first.
    EXPECT_THROW(db->create(unitTables(false)), UnitDbError) << "an existing file is never created over";
}

// Values are bound as parameters, and table and field names are checked against the schema. So
// text full of quotes and SQL words is stored and read back unchanged, and the table list stays as
// it was.
TEST(UnitDatabase, ValuesTravelAsParametersAndTextKeepsItsLimits) {
    test::TempDir dir;
    auto db = sqliteDatabase(dir.path() / "u.sqlite");
    db->create(unitTables(false));
    auto c = db->open();
    // Only the first 18 characters are used, which fits the Name field. Text longer than its field
    // is refused, as the 256-character Computer value below shows.
    const std::string hostile = "O'Neil\"); DROP TABLE Clients; --";
    long long id = c->insert(
        "PlayerNames",
        Row{{"ID", Value{7LL}}, {"Name", Value{hostile.substr(0, 18)}}, {"strID", Value{std::string("7")}}});
    // insert returns the new auto-increment value, or 0 for a table without one. Clients below
    // gives 1 and then 2.
    EXPECT_EQ(id, 0) << "PlayerNames has no auto-increment field";
    auto rows = c->select(Query{"PlayerNames", {{"Name", "=", Value{hostile.substr(0, 18)}}}, {}, 0});
    ASSERT_EQ(rows.size(), 1u);
    // get looks a field up without regard to case, so "name" reads the Name field.
    EXPECT_EQ(asText(rows[0].get("name")), hostile.substr(0, 18));
    // Still 14 tables: the SQL words inside the stored text were never run.
    EXPECT_EQ(c->tables().size(), 14u);
    // A query may take only the fields it reads, in its order; a field outside the schema is refused.
    auto named = c->select(Query{"PlayerNames", {}, {}, 0, {"strID", "ID"}});
    ASSERT_EQ(named.size(), 1u);
    ASSERT_EQ(named[0].cells().size(), 2u);
    EXPECT_EQ(named[0].cells()[0].second, Value{std::string("7")});
    EXPECT_EQ(named[0].cells()[1].second, Value{7LL});
    // A field name outside the schema is refused before any SQL text is built.
    EXPECT_THROW(c->select(Query{"PlayerNames", {}, {}, 0, {"ID\" FROM Clients --"}}), UnitDbError);

    // Text longer than its field, or empty where the field takes none, is refused.
    EXPECT_THROW(c->insert("Clients", Row{{"Computer", Value{std::string(256, 'x')}}}), UnitDbError);
    // An empty string is refused because Computer does not allow zero-length text.
    EXPECT_THROW(c->insert("Clients", Row{{"Computer", Value{std::string()}}}), UnitDbError);
    // A valid insert after the refused ones gets ID 1, so a refused insert used up no ID.
    EXPECT_EQ(c->insert("Clients", Row{{"Computer", Value{std::string("PC1")}}}), 1);
    EXPECT_EQ(c->insert("Clients", Row{{"Computer", Value{std::string("PC2")}}}), 2);
    // Names of tables and fields outside the schema are refused, never spliced in.
    EXPECT_THROW(c->select(Query{"Clients; DROP TABLE Clients", {}, {}, 0}), UnitDbError);
    // An operator text such as "= 1 OR" is refused rather than placed in the WHERE clause.
    EXPECT_THROW(c->select(Query{"Clients", {{"ID", "= 1 OR", Value{1LL}}}, {}, 0}), UnitDbError);
    // An update naming a field the table lacks throws, even with no conditions given.
    EXPECT_THROW(c->update("Clients", Row{{"Nope", Value{1LL}}}, {}), UnitDbError);
}

// One update run for many keys marks exactly the rows of those keys: each key's values bound in turn,
// a key that names no row changing nothing.
TEST(UnitDatabase, AnUpdateForEachKeyMarksOnlyThoseRows) {
    test::TempDir dir;
    auto db = sqliteDatabase(dir.path() / "u.sqlite");
    db->create(unitTables(false));
    auto c = db->open();
    const std::string seats = "NSEW";
    // Twelve rows are made: tables 1 to 3, each with seats N, S, E and W. Number is table × 10,
    // plus 1 at North. So 2N holds "21", 3W holds "30", 1N holds "11", and 1S, 1E and 1W hold
    // "10".
    for (long long table = 1; table <= 3; ++table)
        for (char d : seats)
            c->insert("PlayerNumbers", Row{{"Section", Value{1LL}},
                                           {"Table", Value{table}},
                                           {"Direction", Value{std::string(1, d)}},
                                           {"Number", Value{std::to_string(table * 10 + (d == 'N'))}},
                                           {"Processed", Value{0LL}}});
    // Each key gives Section, Table, Direction and Number in playerNumberKey order. The third key
    // has a Number that no row holds, and the fourth has a Section that no row holds.
    const std::vector<std::vector<Value>> keys = {
        {Value{1LL}, Value{2LL}, Value{std::string("N")}, Value{std::string("21")}},
        {Value{1LL}, Value{3LL}, Value{std::string("W")}, Value{std::string("30")}},
        {Value{1LL}, Value{3LL}, Value{std::string("W")}, Value{std::string("31")}},   // no such row
        {Value{2LL}, Value{1LL}, Value{std::string("N")}, Value{std::string("11")}}};  // nor this
    // The empty last argument gives no row IDs, so rows are matched by their key values alone.
    c->updateEach("PlayerNumbers", Row{{"Processed", Value{1LL}}}, playerNumberKey(), keys, {});
    const auto marked = [&] {
        std::vector<std::string> at;
        for (const auto& r : c->select(Query{"PlayerNumbers", {{"Processed", "=", Value{1LL}}}, {}, 0}))
            at.push_back(std::to_string(asInt(r.get("Table"))) + asText(r.get("Direction")));
        return at;
    };
    // Only 2N and 3W are marked. Two keys each match one row, and the other two match none.
    EXPECT_EQ(marked(), (std::vector<std::string>{"2N", "3W"}));
    // The 12 rows, less the 2 marked, leave 10 unmarked.
    EXPECT_EQ(c->count("PlayerNumbers", {{"Processed", "=", Value{0LL}}}), 10);
    // A key with one value for a four-field key throws; it does not match on Section alone.
    EXPECT_THROW(
        c->updateEach("PlayerNumbers", Row{{"Processed", Value{1LL}}}, playerNumberKey(), {{Value{1LL}}}, {}),
        UnitDbError)
        << "a key without all its fields";

    // Rows named by the numbers they were read with: only those rows, and only while they still hold
    // the key they were read with. A second row with the same key as a row read is not marked.
    c->insert("PlayerNumbers", Row{{"Section", Value{1LL}},
                                   {"Table", Value{1LL}},
                                   {"Direction", Value{std::string("S")}},
                                   {"Number", Value{std::string("10")}},
                                   {"Processed", Value{0LL}}});
    // This second 1S row has the same key (1, 1, S, "10") as the 1S row inserted earlier.
    std::vector<std::vector<Value>> read;
    std::vector<long long> ids;
    // The query reads only the key fields, but each row still carries its ID. Returning false from
    // the callback ends the walk.
    c->forEach(Query{"PlayerNumbers", {{"Processed", "=", Value{0LL}}}, {}, 0, playerNumberKey()},
               [&](const Row& r) {
                   EXPECT_GT(r.id(), 0);
                   read.push_back({r.get("Section"), r.get("Table"), r.get("Direction"), r.get("Number")});
                   ids.push_back(r.id());
                   return read.size() < 3;  // stops after the third row: 1N, 1S, 1E
               });
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2][2], Value{std::string("E")});
    // Since the read, the units changed the number typed at 1E.
    c->update("PlayerNumbers", Row{{"Number", Value{std::string("99")}}},
              {{"Table", "=", Value{1LL}}, {"Direction", "=", Value{std::string("E")}}});
    // With the IDs given, each key marks only its own row. 1N and 1S match both key and ID. 1E's
    // ID matches, but its Number is now "99". The second 1S row has the key but another ID. So
    // three keys mark two rows.
    c->updateEach("PlayerNumbers", Row{{"Processed", Value{1LL}}}, playerNumberKey(), read, ids);
    EXPECT_EQ(marked(), (std::vector<std::string>{"1N", "1S", "2N", "3W"}));
    // The 13 rows, less the 4 now marked, leave 9.
    EXPECT_EQ(c->count("PlayerNumbers", {{"Processed", "=", Value{0LL}}}), 9) << "the later 1S row is left";
    // One ID for three keys is refused, so IDs and keys must pair one to one.
    EXPECT_THROW(c->updateEach("PlayerNumbers", Row{{"Processed", Value{1LL}}}, playerNumberKey(), read, {1}),
                 UnitDbError);
}

// The second insert fails on the empty Computer value, and the error passes out of transaction.
// The first insert is rolled back with it, so Clients stays empty.
TEST(UnitDatabase, ATransactionLandsWholeOrNotAtAll) {
    test::TempDir dir;
    auto db = sqliteDatabase(dir.path() / "u.sqlite");
    db->create(unitTables(false));
    auto c = db->open();
    EXPECT_THROW(c->transaction([&] {
        c->insert("Clients", Row{{"Computer", Value{std::string("PC1")}}});
        c->insert("Clients", Row{{"Computer", Value{std::string()}}});
    }),
                 UnitDbError);
    EXPECT_EQ(c->count("Clients"), 0);
}

TEST(UnitDatabase, AWriterHoldingTheFileMakesAReadOrWriteReportLockedNotFail) {
    test::TempDir dir;
    auto db = sqliteDatabase(dir.path() / "u.sqlite", 50);
    db->create(unitTables(false));
    auto writer = db->open();
    // A reader still sees the file while a write is under way (write-ahead journal).
    writer->transaction([&] {
        writer->insert("Clients", Row{{"Computer", Value{std::string("PC1")}}});
        // open(true) gives a reading connection. It sees only committed data, where PC1 is not yet
        // written, so the count is 0.
        EXPECT_EQ(db->open(true)->count("Clients"), 0);
        try {
            // A second writing connection cannot get the write while the transaction holds it. The
            // error it throws reports locked(), which callers can tell apart from other failures.
            db->open()->insert("Clients", Row{{"Computer", Value{std::string("PC2")}}});
            ADD_FAILURE() << "a second writer waits, then is told the file is locked";
        } catch (const UnitDbError& e) {
            EXPECT_TRUE(e.locked()) << e.what();
        }
    });
    // After the commit only PC1 is there; the second writer's PC2 was never written.
    EXPECT_EQ(db->open(true)->count("Clients"), 1);
}

TEST(UnitOptions, DefaultsSwissTeamsValuesAndTheirChecks) {
    app::MemorySettingsStore st;
    // loadOptions fills each option known for the NBO code from the store, or from its default
    // when the store lacks it.
    auto values = loadOptions(st, "EBU");
    EXPECT_EQ(values["AutopoweroffTime"], "20");
    EXPECT_EQ(values["LeadCard"], "1");
    EXPECT_EQ(values["BM2PINcode"], "1234");
    EXPECT_EQ(values["BM2NextSeatings"], "0") << "always unticked on the screen";
    // restoreSwissDefaults overwrites only the options that have a Swiss value and leaves every
    // other option as it was.
    restoreSwissDefaults(values, "EBU");
    EXPECT_EQ(values["AutopoweroffTime"], "25");
    EXPECT_EQ(values["ShowContract"], "1");
    EXPECT_EQ(values["BM2Ranking"], "0");
    EXPECT_EQ(values["ExternalUpdateReport"], "1") << "no Swiss value: left as it was";

    // checkOptionValue returns an empty string for an accepted value and a message otherwise. The
    // cases show MaximumResults stopping at 127, a name source of -1 refused, a PIN of 9876
    // accepted and 98765 refused, and unknown keys and non-numbers refused.
    const auto opts = unitOptions("EBU");
    struct Case {
        const char* key;
        const char* value;
        bool ok;
    } cases[] = {{"LeadCard", "1", true},         {"LeadCard", "2", false},
                 {"MaximumResults", "127", true}, {"MaximumResults", "128", false},
                 {"BM2NameSource", "3", true},    {"BM2NameSource", "-1", false},
                 {"BM2PINcode", "9876", true},    {"BM2PINcode", "98765", false},
                 {"NoSuchKey", "1", false},       {"ScorePoints", "x", false}};
    for (const auto& c : cases)
        EXPECT_EQ(checkOptionValue(opts, c.key, c.value).empty(), c.ok) << c.key << "=" << c.value;

    // Saving writes every option but the two kept apart, and tells the control program to take them.
    saveOptions(st, values, "EBU");
    // The Settings section gets the value 25 set by the Swiss defaults. BMLetters is not written
    // at all, so the fallback "absent" comes back.
    EXPECT_EQ(st.get(app::kWex, "Settings", "AutopoweroffTime"), "25");
    EXPECT_EQ(st.get(app::kWex, "Settings", "BMLetters", "absent"), "absent");
    EXPECT_EQ(st.get("RFCM", "Settings", "OverrideDBSettings"), "No");
    // Saving into ClubSettings keeps a separate copy, so later changes to Settings leave what
    // loadOptions reads from ClubSettings at 25.
    saveOptions(st, values, "EBU", "ClubSettings");
    st.save(app::kWex, "Settings", "AutopoweroffTime", "5");
    EXPECT_EQ(loadOptions(st, "EBU", "ClubSettings")["AutopoweroffTime"], "25");
}

// The same steps run against the memory store and the INI-file store, so deleting a section must
// behave alike in both.
TEST(UnitOptions, AStoredValueThatCannotBeReadDeletesItsWholeSection) {
    test::TempDir dir;
    app::MemorySettingsStore memory;
    app::IniSettingsStore ini(dir / "settings");
    for (app::SettingsStore* st : std::vector<app::SettingsStore*>{&memory, &ini}) {
        // Ticks kept as True/False and -1 by earlier versions read.
        st->save(app::kWex, "Settings", "LeadCard", "True");
        st->save(app::kWex, "Settings", "ShowResults", "-1");
        st->save(app::kWex, "Settings", "AutopoweroffTime", "25");
        // "True" and "-1" are read as ticks, so this read succeeds and returns the stored 25.
        EXPECT_EQ(readStoredOptions(*st, "EBU")["AutopoweroffTime"], "25");

        struct Case {
            const char* section;
            const char* key;
            const char* value;
        };
        // The cases are a non-number, a value above MaximumResults' limit, a tick in neither
        // accepted form, and a negative name source in the ClubSettings section.
        for (const auto& c : std::vector<Case>{{"Settings", "AutopoweroffTime", "x"},
                                               {"Settings", "MaximumResults", "128"},
                                               {"Settings", "LeadCard", "yes"},
                                               {"ClubSettings", "BM2NameSource", "-1"}}) {
            // AutopoweroffTime is saved first, so its removal shows that the whole section went,
            // not just the bad key.
            st->save(app::kWex, c.section, "AutopoweroffTime", "25");
            st->save(app::kWex, c.section, c.key, c.value);
            st->save(app::kWex, "Names", "chkNBOInput", "1");  // another section of the same application
            // other is the options section not under test; its value of 30 must survive the
            // delete.
            const std::string other = std::string(c.section) == "Settings" ? "ClubSettings" : "Settings";
            st->save(app::kWex, other, "AutopoweroffTime", "30");
            EXPECT_THROW(readStoredOptions(*st, "EBU", c.section), UnreadableOption)
                << c.key << "=" << c.value;
            // Every option of the section takes its default; the rest stays.
            EXPECT_EQ(st->get(app::kWex, c.section, "AutopoweroffTime", "gone"), "gone") << c.key;
            // With the section gone, MaximumResults falls back to its default of "0".
            EXPECT_EQ(loadOptions(*st, "EBU", c.section)["MaximumResults"], "0");
            EXPECT_EQ(st->get(app::kWex, other, "AutopoweroffTime"), "30");
            EXPECT_EQ(st->get(app::kWex, "Names", "chkNBOInput"), "1");
            // Nothing unreadable is left, so the read succeeds. The next case writes its own
            // values into the emptied section.
            EXPECT_NO_THROW(readStoredOptions(*st, "EBU", c.section));
        }
    }
}

TEST(UnitOptions, TheSettingsRowTakesEachFieldsOwnDefault) {
    app::MemorySettingsStore st;
    // settingsRow builds the row for the Settings table. Its defaults come from the database fill
    // and can differ from the option defaults, as ShowOwnResult being 1 shows.
    Row r = settingsRow(st);
    EXPECT_EQ(asInt(r.get("ShowOwnResult")), 1) << "the database fill has defaults of its own";
    EXPECT_EQ(asInt(r.get("LeadCard")), 0);
    EXPECT_EQ(asInt(r.get("BM2NameSource")), 3);
    EXPECT_EQ(asInt(r.get("ShowPairNumbers")), 1);
    EXPECT_EQ(asInt(r.get("IntermediateResults")), 0);
    EXPECT_EQ(asText(r.get("BM2PINcode")), "1234");
    // Stored keys map to table fields with other names: BoardOrder goes to BoardOrderVerification,
    // and NoBlankEntry goes to MemberNumbersNoBlankEntry.
    st.save(app::kWex, "Settings", "BoardOrder", "1");
    st.save(app::kWex, "Settings", "NoBlankEntry", "0");
    r = settingsRow(st);
    EXPECT_EQ(asInt(r.get("BoardOrderVerification")), 1);
    EXPECT_EQ(asInt(r.get("MemberNumbersNoBlankEntry")), 0);

    test::TempDir dir;
    auto db = sqliteDatabase(dir.path() / "u.sqlite");
    db->create(unitTables(false));
    // insert throws on any field the table lacks, so this single insert succeeding shows that the
    // row fits the Settings schema.
    db->open()->insert("Settings", r);  // every field of the row is a field of the table
    EXPECT_EQ(db->open()->count("Settings"), 1);
}

TEST(UnitOptions, NameSourceLabelsAndControlProgramVersions) {
    app::MemorySettingsStore st;
    // The labels depend on the NBO code, chkNBOInput in the Names section, BM2NameSource and
    // MemberNumbers.
    auto l = nameSourceLabels(st, "EBU");
    EXPECT_EQ(l.numbers, "PID / EBU Numbers handled");
    EXPECT_EQ(l.source, "BCS uses Player/EBU Tables");
    st.save(app::kWex, "Names", "chkNBOInput", "1");
    st.save(app::kWex, "Settings", "BM2NameSource", "2");
    l = nameSourceLabels(st, "ABF");
    EXPECT_EQ(l.numbers, "Only ABF Numbers handled");
    EXPECT_EQ(l.source, "Names Preset by Scorer");
    st.save(app::kWex, "Settings", "MemberNumbers", "0");
    // A name source of 7 gives an empty source label, and MemberNumbers 0 gives "Not used" for the
    // numbers label.
    st.save(app::kWex, "Settings", "BM2NameSource", "7");
    l = nameSourceLabels(st, "EBU");
    EXPECT_EQ(l.numbers, "Not used");
    EXPECT_EQ(l.source, "");

    for (const char* v : {"3.2.0.9", "3.1.5.0"}) EXPECT_FALSE(versionAtLeast(v, "3.2.0.18")) << v;
    for (const char* v : {"3.2.0.18", "3.2.1.0", "3.10.0.0"}) EXPECT_TRUE(versionAtLeast(v, "3.2.0.18")) << v;
}
