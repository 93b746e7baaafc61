/*
 * Decides which event-menu commands an event enables: control events open most commands, and their
 * ResultsMode chooses between board-by-board score entry and match-result entry.
 */
#include "events/EventMenu.h"

namespace kestrova::events {

EventMenuState eventMenuState(const EventRecord& e, const std::string& bridgeUnit) {
    EventMenuState s;
    bool control = e.isControl();
    // Player names are offered for every kind except 99, the value a newly created event starts
    // with.
    s.playerNames = e.EventKind != kKindCreated;
    s.assignments = control;
    s.enterScores = control && e.ResultsMode == ResultsMode::Boards;
    s.matchResults =
        control && (e.ResultsMode == ResultsMode::MatchImps || e.ResultsMode == ResultsMode::MatchVPs);
    s.unitScoring = s.enterScores;
    s.properties = control;
    s.reports = control;
    s.unitScoringCaption = bridgeUnit + " Scoring";
    return s;
}

}  // namespace kestrova::events
