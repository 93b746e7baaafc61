#pragma once
// A match-results event in a temporary data folder, with a helper that lays out a round's matches
// directly in the components' table assignments (the way the draw writes them).
#include <cstdlib>
#include <memory>
#include <vector>

#include "World.h"
#include "app/Settings.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "events/EventRecord.h"
#include "support/TestEvent.h"
#include "support/TestWorld.h"

namespace kestrova::test {

struct MatchWorld : TestWorld {
    int slot = 0;
    int line1 = 0, line2 = 0;

    /// An event of one section (lines "A" and "B") for `teams` teams, its results entered per match.
    explicit MatchWorld(events::ResultsMode resultsMode, int teams = 6, int rounds = 7,
                        int boardsPerRound = 7) {
        slot = test::makeTestEvent(*world, teams, rounds, boardsPerRound, resultsMode);
        line1 = ev().Components[1];
        line2 = ev().Components[2];
    }

    events::EventRecord& ev() { return world->store().slot(slot).event; }
    events::EventRecord& comp(int line) { return world->store().slot(line == 1 ? line1 : line2).event; }

    /// Scale and scoring method on the control event and its components.
    void setScale(int vpScale, int scoringMethod = 0) {
        for (int s : {slot, line1, line2}) {
            auto& e = world->store().slot(s).event;
            e.VPScale = static_cast<uint8_t>(vpScale);
            e.ScoringMethod = static_cast<uint8_t>(scoringMethod);
        }
    }

    /// Draws round `r`: pair i (first, second) at table i + 1, the first team North-South in line 1 and
    /// East-West in line 2. With `tripleTable` the three tables from it hold a triple (short when
    /// `shortTriple`).
    void drawRound(int r, const std::vector<std::pair<int, int>>& pairs, int tripleTable = 0,
                   bool shortTriple = true) {
        for (int line : {1, 2}) {
            auto& c = comp(line);
            for (int t = 1; t <= 100; ++t)
                for (int k = 1; k <= 3; ++k) c.TableAssign(t, r, k) = 0;
            for (size_t i = 0; i < pairs.size(); ++i) {
                int t = static_cast<int>(i) + 1;
                auto [a, b] = pairs[i];
                c.TableAssign(t, r, 1) = static_cast<int16_t>(line == 1 ? a : b);
                c.TableAssign(t, r, 2) = static_cast<int16_t>(line == 1 ? b : a);
                c.TableAssign(t, r, 3) = static_cast<int16_t>((r - 1) * c.BoardsPerRound + 1);
            }
            c.TripleTable[r] = static_cast<int16_t>(tripleTable);
            c.RoundTriple[r] = static_cast<uint8_t>(tripleTable ? (shortTriple ? 2 : 1) : 0);
            c.CurrentRound = static_cast<uint8_t>(std::max<int>(c.CurrentRound, r));
        }
        ev().CurrentRound = static_cast<uint8_t>(std::max<int>(ev().CurrentRound, r));
        events::saveEvent(store(), slot);
    }
};

}  // namespace kestrova::test
