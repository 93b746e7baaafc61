#pragma once
// A world over a temporary data folder for the event tests, with helpers that place events in
// chosen slots directly.
#include <cstdlib>
#include <memory>

#include "World.h"
#include "app/Settings.h"
#include "events/EventRecord.h"
#include "support/TestWorld.h"

namespace kestrova::test {

struct EventWorld : TestWorld {
    /// Writes a component event (or, with `components`, a control event) straight into `slot`.
    events::EventRecord& put(int slot, const std::string& date, uint8_t kind = events::kKindComponent,
                             int session = 1, int tables = 7, int rounds = 7, int boards = 49,
                             std::vector<int> components = {}) {
        events::SlotRecords& r = store().slot(slot);
        r = events::SlotRecords{};
        auto& e = r.event;
        e.EventName = "Event " + std::to_string(slot);
        e.EventDate = date;
        e.EventKind = kind;
        e.SessionNo = static_cast<int16_t>(session);
        e.NumTables = static_cast<int16_t>(tables);
        e.NumRounds = static_cast<uint8_t>(rounds);
        e.NumBoards = static_cast<uint8_t>(boards);
        e.BoardsPerRound = static_cast<uint8_t>(rounds ? boards / rounds : 0);
        e.Components[1] = static_cast<uint8_t>(slot);
        e.NumComponents = 1;
        if (!components.empty()) {
            for (size_t i = 0; i < components.size(); ++i)
                e.Components[static_cast<int>(i) + 1] = static_cast<uint8_t>(components[i]);
            e.NumComponents = static_cast<uint8_t>(components.size());
            e.NumSessions = static_cast<uint8_t>(session == 0 ? 2 : 1);
        }
        r.names.TeamName[1] = "Team of slot " + std::to_string(slot);
        store().saveSlots({slot});
        return e;
    }

    /// The four event files' bytes, to show that a refused command wrote nothing.
    std::array<std::string, 4> snapshot() {
        auto& p = store().paths();
        return {fileBytes(p.events), fileBytes(p.boards), fileBytes(p.contracts), fileBytes(p.names)};
    }
};

}  // namespace kestrova::test
