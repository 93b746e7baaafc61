/*
 * Builds the player database's views of events: one row per event slot taken from the events
 * store's list rows, the squad members of one event split by whether their record has an NBO
 * number, and the text of a seeding file for an event's teams. Both event functions walk teams
 * from 1 to `event.teams` and squad places 1 to 8. They skip empty entries and look up each
 * entry's record through `Names`.
 */
#include "players/EventMembers.h"

#include "app/TextUtil.h"
#include "events/EventList.h"

namespace kestrova::players {

std::vector<MembersEventRow> membersEventRows(events::EventStore& store) {
    std::vector<MembersEventRow> rows;
    // Rows are appended in the order `buildSlotSummary` calls back, one per slot it reports, and
    // the texts are taken from the events list's own cells.
    events::buildSlotSummary(store, [&](int n, const events::EventRecord& e) {
        const events::EventListRow list = events::eventListRow(n, e);
        MembersEventRow r;
        r.slot = n;
        r.no = list.cells[events::kColNo];
        r.date = list.cells[events::kColDate];
        r.event = list.cells[events::kColEventName];
        // A multi-session event shows "Multi" whatever its session cell holds.
        r.session = e.EventKind == events::kKindMultiSession ? "Multi" : list.cells[events::kColSession];
        r.section = list.cells[events::kColSection];
        r.revDate = list.cells[events::kColRevDate];
        rows.push_back(std::move(r));
    });
    return rows;
}

namespace {

/// Calls `each(team, member, entry)` for every non-empty squad member, in team then squad order.
template <class F>
void forEachPlayer(const EventNames& event, F each) {
    // The bound on `entries.size()` keeps `t` a valid index even when `teams` counts more teams
    // than there are entries. Index 0 is never used.
    for (int t = 1; t <= event.teams && t < static_cast<int>(event.entries.size()); ++t)
        for (int m = 1; m <= 8; ++m) {
            const std::string& entry = event.eventPlayerEntries(m, t);
            if (!entry.empty()) each(t, m, entry);
        }
}

}  // namespace

EventMembership splitMembers(Names& names, const EventNames& event) {
    EventMembership split;
    forEachPlayer(event, [&](int t, int m, const std::string& entry) {
        const MemberRecord r = names.getNameDetails(entry);
        const std::string number = app::trim(r.NBONumber);
        std::string name = event.eventPlayerNames(m, t);
        // A member with no stored display name is listed under the entry text itself.
        if (name.empty()) name = entry;
        (number.empty() ? split.nonMembers : split.members).push_back({name, number});
    });
    return split;
}

std::string seedingFile(Names& names, const EventNames& event, const std::string& eventCode) {
    std::string out;
    for (int t = 1; t <= event.teams && t < static_cast<int>(event.entries.size()); ++t) {
        std::vector<std::string> lines;
        for (int m = 1; m <= 8; ++m) {
            const std::string& entry = event.eventPlayerEntries(m, t);
            if (entry.empty()) continue;
            const MemberRecord r = names.getNameDetails(entry);
            std::string number = app::trim(r.NBONumber);
            std::string surname = app::trim(r.Surname), first = app::trim(r.FirstName);
            if (number.empty() && entry.size() >= 3 && entry.ends_with("???")) {
                number = entry.size() > 6 ? app::trim(entry.substr(0, entry.size() - 6)) : "";
                surname = entry;
                first.clear();
            }
            // For example, "123456" (6 characters) becomes "123456#", while a 7-character number
            // is kept as it is.
            if (!number.empty() && number.size() < 7) number += "#";
            lines.push_back(number + "," + surname + "," + first + ",,,,,");
        }
        // A team whose entries are all empty writes no block at all, not even its header line.
        if (lines.empty()) continue;
        // Lines end in CR LF. The count is the number of non-empty entries, not the squad size of
        // 8.
        out += eventCode + ",N," + std::to_string(t) + "," + std::to_string(lines.size()) + ",\r\n";
        for (const std::string& l : lines) out += l + "\r\n";
        out += "\r\n";
    }
    return out;
}

}  // namespace kestrova::players
