#pragma once
// The charge-code (event code) tables of the countries whose national bridge organisation charges
// per event: built in for Australia, Cyprus and England, and refreshed from the published lists of
// the English and Scottish organisations at start-up.
#include <string>
#include <vector>

#include "app/Context.h"
#include "events/EventRecord.h"

namespace kestrova::events {

/// One country's codes: `codes[i]` is shown as `texts[i]`; `clubs[i]` (Scotland only) names the club
/// the event belongs to, or a text beginning "All" for every club.
struct CodeTable {
    std::vector<std::string> codes, texts, clubs;
    std::string label;
};

struct EventCodeTables {
    CodeTable australia, cyprus, england, scotland;
    /// The table of a country, nullptr for a country without one.
    const CodeTable* forCountry(const std::string& country) const;
};

/// The built-in tables; Scotland holds a single empty entry.
EventCodeTables builtInEventCodeTables();
/// Replaces `england` with the "//rate" nodes of an EBU charge-rate XML file (first attribute the
/// code, second the description); false, leaving it as it was, when the file holds no such node.
bool readChargeRates(const std::filesystem::path& file, CodeTable& england);
/// Fills `scotland` from an SBU event list (first line beginning "MEMPAD"); otherwise it holds a
/// single empty entry. False in that case.
bool readSbuEvents(const std::filesystem::path& file, CodeTable& scotland);

/// Builds the tables: the built-in ones, then the downloaded lists in `CommonDataFolder`.
/// A failed download is silent. Start-up builds the program's tables with it; whoever holds the
/// context keeps them.
EventCodeTables buildEventCodeTables(app::Context& ctx);

/// The charge-code list of the event details screen for a country and a club.
struct ChargeCodeList {
    std::string label;
    std::vector<std::string> items;
    /// For each item the table entry it stands for (-1 for "Unused").
    std::vector<int> entries;
};
/// `chargeCodesFor`: the list of `country` (for Scotland only the events of `clubName` or of "All"
/// clubs; "Unused" when none qualifies); other countries show "Unused" with label "Event Id".
ChargeCodeList chargeCodesFor(const EventCodeTables& tables, const std::string& country,
                              const std::string& clubName);

/// The table position of the event's charge code for `country` and its code text; position 0 and an
/// empty code for a country without a table. A stored `P2PEventCode` is looked up in the table (not
/// found gives 0); "FFFF" means the position is the `EventCode`, which is reset to 0 on `e` when it
/// lies beyond the table.
struct EventCodeChoice {
    int position = 0;
    std::string code;
};
EventCodeChoice resolveChargeCode(const EventCodeTables& tables, EventRecord& e, const std::string& country);

/// The list item showing table entry `position` (0 when the list does not show it).
int listIndexOfEntry(const ChargeCodeList& list, int position);

}  // namespace kestrova::events
