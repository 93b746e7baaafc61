/*
 * Builds the definition of every table a unit database is created with, the key PlayerNumbers rows
 * are found by, the list of unit types and the captions of the table viewer. Small helpers in the
 * anonymous namespace make each kind of FieldDef, and unitTables assembles the TableDef list in
 * creation order. ReceivedData and IntermediateData share one field list, and BiddingData and
 * PlayData share one builder. Both unitTables and viewerTables add the Results table only when
 * asked for Veltrix. The key and type lists are function-local statics, built on the first call
 * and returned by reference.
 */
#include "units/UnitSchema.h"

namespace kestrova::units {

namespace {

// A plain field: length 0 and both flags off. The fourth FieldDef member is the flag autoId sets,
// and the fifth is the one text fills from zeroLength.
FieldDef f(const std::string& name, FieldType t) { return FieldDef{name, t, 0, false, false}; }
// zeroLength fills the fifth FieldDef member and is true unless the caller passes false, as
// Clients.Computer, Section.Letter, Section.Description, PlayerNumbers.Direction and the Results
// text fields do.
FieldDef text(const std::string& name, int length, bool zeroLength = true) {
    return FieldDef{name, FieldType::Text, length, false, zeroLength};
}
// Always named "ID" and of type Long, with the fourth flag set. Only Clients, ReceivedData and
// IntermediateData start with it; the other tables that have an ID declare a plain field.
FieldDef autoId() { return FieldDef{"ID", FieldType::Long, 0, true, false}; }
FieldDef i16(const std::string& name) { return f(name, FieldType::Integer); }
FieldDef yes(const std::string& name) { return f(name, FieldType::Boolean); }
FieldDef when(const std::string& name) { return f(name, FieldType::DateTime); }

// One list for two tables, so ReceivedData and IntermediateData always have the same columns in
// the same order: the ID, seven Integer fields, five text fields, two DateTime fields and seven
// Boolean fields.
std::vector<FieldDef> receivedFields() {
    std::vector<FieldDef> v{autoId()};
    for (const char* n : {"Section", "Table", "Round", "Board", "PairNS", "PairEW", "Declarer"})
        v.push_back(i16(n));
    v.push_back(text("NS/EW", 2));
    v.push_back(text("Contract", 10));
    v.push_back(text("Result", 10));
    v.push_back(text("LeadCard", 10));
    v.push_back(text("Remarks", 255));
    v.push_back(when("DateLog"));
    v.push_back(when("TimeLog"));
    for (const char* n :
         {"Processed", "ExternalUpdate", "Processed1", "Processed2", "Processed3", "Processed4", "Erased"})
        v.push_back(yes(n));
    return v;
}

// The hand order North, East, South, West fixes the field order of HandRecord and HandEvaluation,
// for example NorthSpades through NorthClubs before EastSpades.
const char* kHands[] = {"North", "East", "South", "West"};

}  // namespace

// The PlayerNumbers definition in unitTables passes this same list as its key, so the key of the
// table and the fields a row is looked up by cannot drift apart.
const std::vector<std::string>& playerNumberKey() {
    static const std::vector<std::string> key{"Section", "Table", "Direction", "Number"};
    return key;
}

// unitType in UnitSetup.cpp accepts a setting only when it matches one of these names exactly.
const std::vector<std::string>& unitTypes() {
    static const std::vector<std::string> types{"Bridgemate",  "BridgePad",    "BridgeTab",
                                                "BridgePhone", "BridgeTablet", "Veltrix"};
    return types;
}

// The order of the push_back calls is the creation order. The Veltrix flag only decides whether
// Results is appended at the end.
std::vector<TableDef> unitTables(bool veltrix) {
    std::vector<TableDef> t;
    t.push_back({"Clients", {autoId(), text("Computer", 255, false)}});
    // Session.ID is a plain Integer rather than an auto-numbered field: Filler::session inserts
    // the value 1 itself.
    t.push_back({"Session",
                 {i16("ID"), text("Name", 40), when("Date"), when("Time"), text("GUID", 80), i16("Status"),
                  yes("ShowInApp")}});
    t.push_back(
        {"Section",
         {i16("ID"), text("Letter", 3, false), i16("Tables"), text("Description", 255, false),
          i16("MissingPair"), i16("EWMoveBeforePlay"), i16("Session"), i16("ScoringType"), i16("Winners")}});
    {
        // All nine fields of Tables are Integer. The movement codes and kUnusedGroup from
        // UnitSchema.h are written into UpdateFromRound and Group.
        TableDef d{"Tables", {}};
        for (const char* n : {"Section", "Table", "ComputerID", "Status", "LogOnOff", "CurrentRound",
                              "CurrentBoard", "UpdateFromRound", "Group"})
            d.fields.push_back(i16(n));
        t.push_back(d);
    }
    {
        TableDef d{"RoundData", {}};
        for (const char* n : {"Section", "Table", "Round", "NSPair", "EWPair", "LowBoard", "HighBoard"})
            d.fields.push_back(i16(n));
        d.fields.push_back(text("CustomBoards", 255));
        t.push_back(d);
    }
    // ReceivedData and IntermediateData are built from the same receivedFields list.
    t.push_back({"ReceivedData", receivedFields()});
    t.push_back({"IntermediateData", receivedFields()});
    // A player number read is marked by its seat and number.
    t.push_back({"PlayerNumbers",
                 {i16("Section"), i16("Table"), text("Direction", 2, false), text("Number", 16),
                  when("TimeLog"), yes("Processed"), i16("Round"), text("Name", 18), yes("Updated")},
                 {playerNumberKey()}});
    // PlayerNames.ID is a Long that is not auto-numbered, because the player's number is stored
    // there. Name is 18 characters, the length Filler::playerNames cuts names to.
    t.push_back({"PlayerNames", {f("ID", FieldType::Long), text("Name", 18), text("strID", 18)}});
    {
        // A single-row table: Filler::settings and writeSettingsTable delete all its rows and
        // insert one row from settingsRow.
        TableDef d{"Settings", {}};
        for (const char* n : {"ShowResults", "ShowOwnResult", "RepeatResults"}) d.fields.push_back(yes(n));
        d.fields.push_back(i16("MaximumResults"));
        d.fields.push_back(yes("ShowPercentage"));
        d.fields.push_back(yes("GroupSections"));
        d.fields.push_back(i16("ScorePoints"));
        d.fields.push_back(i16("EnterResultsMethod"));
        d.fields.push_back(yes("ShowPairNumbers"));
        d.fields.push_back(yes("IntermediateResults"));
        d.fields.push_back(i16("AutopoweroffTime"));
        d.fields.push_back(i16("VerificationTime"));
        d.fields.push_back(i16("ShowContract"));
        for (const char* n : {"LeadCard", "MemberNumbers", "MemberNumbersNoBlankEntry",
                              "BoardOrderVerification", "HandRecordValidation", "AutoShutDownBPC"})
            d.fields.push_back(yes(n));
        d.fields.push_back(text("BM2PINcode", 0, false));
        // The flag of each pair decides the field type: true gives an Integer field and false
        // gives a Boolean field.
        const std::vector<std::pair<const char*, bool>> bm2{{"BM2ConfirmNP", false},
                                                            {"BM2TDCall", false},
                                                            {"BM2RemainingBoards", false},
                                                            {"BM2NextSeatings", false},
                                                            {"BM2ScoreRecap", false},
                                                            {"BM2AutoShowScoreRecap", false},
                                                            {"BM2ScoreCorrection", false},
                                                            {"BM2AutoBoardNumber", false},
                                                            {"BM2FirstBoardManually", false},
                                                            {"BM2ValidateLeadCard", false},
                                                            {"BM2ResultsOverview", true},
                                                            {"BM2ShowPlayerNames", true},
                                                            {"BM2Ranking", true},
                                                            {"BM2GameSummary", false},
                                                            {"BM2SummaryPoints", true},
                                                            {"BM2PairNumberEntry", true},
                                                            {"BM2ResetFunctionKey", false},
                                                            {"BM2RecordBidding", false},
                                                            {"BM2RecordPlay", false},
                                                            {"BM2ValidateRecording", false},
                                                            {"BM2ShowHands", false},
                                                            {"BM2NumberValidation", true},
                                                            {"BM2NumberEntryEachRound", false},
                                                            {"BM2NumberEntryPreloadValues", false},
                                                            {"BM2NameSource", true},
                                                            {"BM2ViewHandRecord", false},
                                                            {"BM2EnterHandRecord", false},
                                                            {"BM2EnterHandRecordWhen", true},
                                                            {"BM2TextBasedNumber", false}};
        // For example, BM2Ranking becomes an Integer field and BM2TDCall becomes a Boolean field.
        for (const auto& [n, isInt] : bm2) d.fields.push_back(isInt ? i16(n) : yes(n));
        t.push_back(d);
    }
    // BiddingData and PlayData differ only in their name and in their 10-character text field,
    // "Bid" or "Card".
    auto recording = [](const std::string& name, const std::string& what) {
        TableDef d{name, {f("ID", FieldType::Long)}};
        for (const char* n : {"Section", "Table", "Round", "Board", "Counter"}) d.fields.push_back(i16(n));
        d.fields.push_back(text("Direction", 2));
        d.fields.push_back(text(what, 10));
        d.fields.push_back(when("DateLog"));
        d.fields.push_back(when("TimeLog"));
        d.fields.push_back(yes("Erased"));
        return d;
    };
    t.push_back(recording("BiddingData", "Bid"));
    t.push_back(recording("PlayData", "Card"));
    {
        // 16 text fields of length 13 follow Section and Board, named hand then suit, such as
        // "NorthSpades" and then "NorthHearts".
        TableDef d{"HandRecord", {i16("Section"), i16("Board")}};
        for (const char* h : kHands)
            for (const char* s : {"Spades", "Hearts", "Diamonds", "Clubs"})
                d.fields.push_back(text(std::string(h) + s, 13));
        t.push_back(d);
    }
    {
        // 20 Integer fields, five per hand including Notrump, followed by four Hcp fields in the
        // same hand order.
        TableDef d{"HandEvaluation", {i16("Section"), i16("Board")}};
        for (const char* h : kHands)
            for (const char* s : {"Spades", "Hearts", "Diamonds", "Clubs", "Notrump"})
                d.fields.push_back(i16(std::string(h) + s));
        for (const char* h : kHands) d.fields.push_back(i16(std::string(h) + "Hcp"));
        t.push_back(d);
    }
    // Only the Veltrix units get the Results table, as the last one created.
    if (veltrix)
        t.push_back({"Results",
                     {i16("Section"), text("Orientation", 1, false), i16("Number"), i16("Board"),
                      text("Score", 6, false), text("Rank", 4, false)}});
    return t;
}

// Each entry is a caption and the table it shows. There are 14 fixed entries, and Results is
// appended only for Veltrix.
std::vector<ViewerTable> viewerTables(bool veltrix) {
    std::vector<ViewerTable> v{{"Clients", "Clients"},
                               {"Player Numbers", "PlayerNumbers"},
                               {"Player Names", "PlayerNames"},
                               {"Intermediate Data", "IntermediateData"},
                               {"Received Data", "ReceivedData"},
                               {"Round Data", "RoundData"},
                               {"Section", "Section"},
                               {"Session", "Session"},
                               {"Settings", "Settings"},
                               {"Tables", "Tables"},
                               {"Hand Record", "HandRecord"},
                               {"Hand Evaluation", "HandEvaluation"},
                               {"Bidding Data", "BiddingData"},
                               {"Play Data", "PlayData"}};
    if (veltrix) v.push_back({"Results (Veltrix only)", "Results"});
    return v;
}

}  // namespace kestrova::units
