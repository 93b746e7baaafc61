/*
 * Builds the per-country charge-code tables and turns them into the charge-code list of the event
 * details screen. The built-in Australian, Cypriot, English and Scottish tables come first. The
 * English table can then be replaced from a downloaded XML rate list, and the Scottish one from a
 * downloaded CSV event list. `chargeCodesFor` turns one table into screen items, each paired in
 * `entries` with its table position. `resolveChargeCode` finds the table position an event record
 * points at, and `listIndexOfEntry` maps that position to an item of the list.
 */
#include "events/EventCodes.h"

#include <fstream>
#include <pugixml.hpp>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/ListDownload.h"

namespace kestrova::events {

namespace fs = std::filesystem;
using app::trim;

namespace {

// Moves the three arguments in; `clubs` stays empty, so only Scotland's table ever carries clubs.
CodeTable makeTable(std::vector<std::string> codes, std::vector<std::string> texts, std::string label) {
    CodeTable t;
    t.codes = std::move(codes);
    t.texts = std::move(texts);
    t.label = std::move(label);
    return t;
}

}  // namespace

// Returns the address of a member, so the pointer lives as long as `*this`. `chargeCodesFor`
// compares it with `&tables.scotland`, so it must point into the same object it was looked up in.
// The country is trimmed and compared without regard to case.
const CodeTable* EventCodeTables::forCountry(const std::string& country) const {
    std::string c = trim(country);
    if (app::iequals(c, "Australia")) return &australia;
    if (app::iequals(c, "Cyprus")) return &cyprus;
    if (app::iequals(c, "England")) return &england;
    if (app::iequals(c, "Scotland")) return &scotland;
    return nullptr;
}

EventCodeTables builtInEventCodeTables() {
    EventCodeTables t;
    t.australia =
        makeTable({"0E", "0F", "B4", "B5"},
                  {"0E Basic Duplicates (Green Points)", "0F Supervised Duplicates (Blue/Green Points)",
                   "B4 Special Duplicates (Red Points)", "B5 InterClub Tournaments (Red Points)"},
                  "ABF Grade");
    t.cyprus =
        makeTable({"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"},
                  {"00 Normal Club Game", "01 Open Pairs Final", "02 Open Pairs Qualifier", "03 Swiss Pairs",
                   "04 Open Teams Round Robin", "05 Open Teams Knockout", "06 Open Teams Swiss",
                   "07 Open Teams BAM", "08 Festival Pairs", "09 Festival Teams", "10 Mixed Pairs",
                   "11 InterClub League", "12 Club Gold Point Event"},
                  "CBF Event Id");
    // Codes pair with texts by index. "10" appears both first and seventh, so a stored code "10"
    // resolves to position 0.
    t.england = makeTable(
        {"10", "02", "03", "04", "06", "07", "10", "11", "20", "21", "22", "30", "40", "50", "60", "70", "71",
         "99"},
        {"10 Normal Club Session", "02 Null Session", "03 Annual Club Free Session",
         "04 Teaching/Supervised Play, No MPs, No NGS", "06 Children In Need Sim Pairs",
         "07 Special Sim Pairs (Non-EBU Clubs only)", "10 Normal Club Session",
         "11 Charged Novice Event, no MPs or NGS", "20 County Event", "21 League/Knockout Event",
         "22 Approved Novice Session", "30 Licensed Affiliated Event", "40 Licensed Affiliated Charity Event",
         "50 Blue Point Event", "60 Licensed County Green Point Event", "70 Commercial Event in England",
         "71 Commercial Event outside of England", "99 EBU Event (EBU Staff use only)"},
        "EBU Charge Code");
    // With one empty club, `chargeCodesFor` shows the empty entry only when the trimmed club name
    // is also empty; any named club gets "Unused".
    t.scotland = makeTable({""}, {""}, "SBU Event Id");
    t.scotland.clubs = {""};
    return t;
}

// Attributes are taken by position, not by name. A `rate` node with no attributes reads as two
// empty values and is skipped. The table is only touched when at least one row qualifies, and
// `label` is never changed.
bool readChargeRates(const fs::path& file, CodeTable& england) {
    pugi::xml_document doc;
    if (!doc.load_file(file.string().c_str())) return false;
    std::vector<std::string> codes, texts;
    for (const pugi::xpath_node& n : doc.select_nodes("//rate")) {
        pugi::xml_attribute first = n.node().first_attribute();
        pugi::xml_attribute second = first ? first.next_attribute() : pugi::xml_attribute();
        std::string code = trim(first.value()), description = trim(second.value());
        if (code.empty() || description.empty()) continue;
        codes.push_back(code);
        // The shown text repeats the code, e.g. code "10" and description "Normal Club Session"
        // give "10 Normal Club Session".
        texts.push_back(code + " " + description);
    }
    if (codes.empty()) return false;
    england.codes = std::move(codes);
    england.texts = std::move(texts);
    // The XML list has no clubs, so stale club entries from an earlier fill must not stay paired
    // with the new codes.
    england.clubs.clear();
    return true;
}

// The table is reset to a single empty entry before anything is read, so every failure path leaves
// that entry rather than the previous contents.
bool readSbuEvents(const fs::path& file, CodeTable& scotland) {
    scotland.codes = {""};
    scotland.texts = {""};
    scotland.clubs = {""};
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // `rfind(..., 0) == 0` is a starts-with test. The header line is consumed here and never
    // becomes a row.
    if (!in || !std::getline(in, line) || line.rfind("MEMPAD", 0) != 0) return false;
    std::vector<std::string> codes, texts, clubs;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so a CRLF line still carries its '\r' and it is
        // dropped here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (trim(line).empty()) continue;
        std::vector<std::string> fields;
        size_t start = 0;
        // At most three commas split the line. For example, "E1, Club Night ,Leith,x,y" gives code
        // "E1", text "Club Night", club "Leith", and an unused fourth field "x,y".
        while (fields.size() < 3) {
            size_t comma = line.find(',', start);
            if (comma == std::string::npos) break;
            fields.push_back(line.substr(start, comma - start));
            start = comma + 1;
        }
        fields.push_back(line.substr(start));  // the fourth field keeps the rest of the line
        // A line with fewer fields is padded with empty strings, so a row without a club gets club
        // "".
        fields.resize(4);
        codes.push_back(trim(fields[0]));
        texts.push_back(trim(fields[1]));
        clubs.push_back(trim(fields[2]));
    }
    if (codes.empty()) return false;
    scotland.codes = std::move(codes);
    scotland.texts = std::move(texts);
    scotland.clubs = std::move(clubs);
    return true;
}

EventCodeTables buildEventCodeTables(app::Context& ctx) {
    EventCodeTables t = builtInEventCodeTables();
    try {
        fs::path xml = ctx.commonDataFolder / "P2PChargeRates.xml";
        std::string ebu = app::read(ctx.settings, app::settings::kEbuChargeRatesAddress);
        std::error_code ec;
        // The XML is only read after a download reported success, so an old file is not reused for
        // England.
        if (downloadList(ctx, ebu, xml) && fs::exists(xml, ec)) readChargeRates(xml, t.england);

        fs::path csv = ctx.commonDataFolder / "EventsSBU.csv";
        std::string sbu = app::read(ctx.settings, app::settings::kSbuEventsAddress);
        downloadList(ctx, sbu, csv);  // a list fetched earlier still serves when this fails
        readSbuEvents(csv, t.scotland);
    } catch (...) {
        // The published lists are a convenience: any failure leaves the built-in tables.
    }
    return t;
}

// `entries[k]` is the table position behind `items[k]`; Scotland's filtering leaves gaps. For
// example, clubs {"All clubs", "Leith", "Perth"} with club "Perth" give entries {0, 2}.
ChargeCodeList chargeCodesFor(const EventCodeTables& tables, const std::string& country,
                              const std::string& clubName) {
    ChargeCodeList list;
    const CodeTable* t = tables.forCountry(country);
    if (!t) {
        list.label = "Event Id";
        list.items = {"Unused"};
        list.entries = {-1};
        return list;
    }
    list.label = t->label;
    bool scotland = t == &tables.scotland;
    std::string club = trim(clubName);
    for (size_t i = 0; i < t->texts.size(); ++i) {
        if (scotland) {
            std::string c = i < t->clubs.size() ? t->clubs[i] : "";
            // The club must match exactly and case-sensitively; the "All" prefix is case-sensitive
            // too.
            if (c != club && c.rfind("All", 0) != 0) continue;
        }
        list.items.push_back(t->texts[i]);
        list.entries.push_back(static_cast<int>(i));
    }
    if (list.items.empty()) {
        list.items = {"Unused"};
        list.entries = {-1};
    }
    return list;
}

// Writes to `e` only in the "FFFF" case, when the stored `EventCode` lies beyond the table.
EventCodeChoice resolveChargeCode(const EventCodeTables& tables, EventRecord& e, const std::string& country) {
    EventCodeChoice choice;
    const CodeTable* t = tables.forCountry(country);
    // An empty table is treated like a missing one, which keeps `codes[position]` below in range.
    if (!t || t->codes.empty()) return choice;
    std::string stored = trim(e.P2PEventCode);
    // A stored code that matches nothing keeps position 0, so `code` then becomes the table's
    // first code.
    if (stored != "FFFF") {
        for (size_t i = 0; i < t->codes.size(); ++i)
            if (t->codes[i] == stored) {
                choice.position = static_cast<int>(i);
                break;
            }
    } else {
        choice.position = e.EventCode;
        if (choice.position >= static_cast<int>(t->codes.size())) {
            e.EventCode = 0;
            choice.position = 0;
        }
    }
    choice.code = t->codes[static_cast<size_t>(choice.position)];
    return choice;
}

// A linear search. The 0 it falls back to selects the first item, which is "Unused" when the list
// holds no table entry.
int listIndexOfEntry(const ChargeCodeList& list, int position) {
    for (size_t i = 0; i < list.entries.size(); ++i)
        if (list.entries[i] == position) return static_cast<int>(i);
    return 0;
}

}  // namespace kestrova::events
