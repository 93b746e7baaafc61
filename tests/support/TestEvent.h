#pragma once
// A small event built through the real set-up path, for tests of the screens and commands that work
// on an open event.
#include <algorithm>
#include <string>

#include "World.h"
#include "app/Errors.h"
#include "events/EventDetails.h"

namespace kestrova::test {

/// One UK section with room for `teams` teams, one session of `rounds` rounds of `boardsPerRound`
/// boards. Returns the control event's slot (open and loaded); throws app::KestrovaError when it
/// cannot be built.
inline int makeTestEvent(World& world, int teams = 8, int rounds = 5, int boardsPerRound = 4,
                         events::ResultsMode resultsMode = events::ResultsMode::Boards) {
    events::NewEventSetup setup;
    setup.name = "Test Swiss";
    setup.date = "01/06/2024";
    setup.club = "Test Club";
    setup.country = "England";
    setup.sessionRounds = {rounds};
    setup.sections = {{"A", "B", std::to_string((teams + 1) / 2)}};
    setup.boardsPerRound = boardsPerRound;
    setup.shortSet = std::max(1, std::min(3, boardsPerRound / 2));
    setup.resultsMode = resultsMode;
    events::Outcome o = events::createNewEvent(world.ctx(), world.openEvent(), world.eventCodes(), setup);
    if (!o.ok) throw app::KestrovaError("Cannot build the test event: " + o.message);
    return o.slot;
}

}  // namespace kestrova::test
