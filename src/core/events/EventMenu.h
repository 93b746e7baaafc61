#pragma once
// Which commands of the event menu an event allows.
#include <string>

#include "events/EventRecord.h"

namespace kestrova::events {

struct EventMenuState {
    bool eventDetails = true;
    bool playerNames = false;
    bool seatingLineup = true;
    bool assignments = false;
    bool enterScores = false;
    bool matchResults = false;
    bool unitScoring = false;
    bool properties = false;
    bool reports = false;
    bool exitEvent = true;
    /// Caption of the unit-scoring command: the unit type followed by " Scoring".
    std::string unitScoringCaption;
};

EventMenuState eventMenuState(const EventRecord& event, const std::string& bridgeUnit);

}  // namespace kestrova::events
