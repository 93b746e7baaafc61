/*
 * Searches the player names of every component event for a piece of text and writes each match to
 * Player.txt in the reports folder. The query is trimmed and upper-cased. Slots that are unused or
 * damaged in the store's scan are skipped, as are events that are not components. One line per
 * matching name gives the slot, event name, date, section and team. The text is converted to
 * CP1252 before it is written.
 */
#include "reports/FindPlayer.h"

#include <algorithm>

#include "app/TextUtil.h"
#include "events/Cp1252.h"
#include "events/EventList.h"
#include "reports/GridWriters.h"

namespace kestrova::reports {

FindPlayerOutcome findPlayer(const app::Context& ctx, events::EventStore& store, const std::string& text) {
    FindPlayerOutcome out;
    const std::string wanted = app::toUpper(app::trim(text));
    // A blank or all-space query returns this message with ok false, and no file is written.
    if (wanted.empty()) {
        out.message = "Pls specify part of/full Player Name";
        return out;
    }
    const auto scan = store.scan();
    // The scan's arrays are indexed by slot number directly, from 1 to kMaxSlots.
    for (int slot = 1; slot <= events::kMaxSlots; ++slot) {
        if (!scan.slotInUse[static_cast<size_t>(slot)] || scan.damaged[static_cast<size_t>(slot)]) continue;
        // The open event as it stands in memory; the others as saved.
        const events::SlotRecords rec = store.hasSlot(slot) ? store.slot(slot) : store.readSlot(slot);
        if (rec.event.EventKind != events::kKindComponent) continue;
        // When the date does not parse, the trimmed raw date is printed instead.
        const auto date = events::parseEventDate(rec.event.EventDate);
        const std::string event = "Event " + std::to_string(slot) + " " + app::trim(rec.event.EventName) +
                                  " " +
                                  (date ? events::formatEventDate(*date) : app::trim(rec.event.EventDate)) +
                                  " Section " + app::trim(rec.event.SectionName);
        // Tables past kMaxTables are not searched, even when NumTables is larger.
        for (int t = 1; t <= std::min<int>(rec.event.NumTables, events::kMaxTables); ++t)
            for (int m = 1; m <= events::kMaxPlayers; ++m) {
                const std::string name = app::trim(rec.names.PlayerName(t, m));
                // Both sides are upper-cased and matched as a substring, so "ann" finds "Joanne".
                if (name.empty() || app::toUpper(name).find(wanted) == std::string::npos) continue;
                out.text += event + " Team " +
                            std::to_string(rec.event.FirstTeamNo > 0 ? rec.event.FirstTeamNo + t - 1 : t) +
                            ": " + name + "\n";
            }
    }
    // With no match, nothing is written and any earlier Player.txt stays as it was.
    if (out.text.empty()) {
        out.message = "No match with any player name";
        return out;
    }
    out.path = ctx.reportsFolder / "Player.txt";
    // ok is set only after the write, and a failed write throws instead of returning.
    writeReportFile(out.path, events::utf8ToCp1252(out.text));
    out.ok = true;
    return out;
}

}  // namespace kestrova::reports
