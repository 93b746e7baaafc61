#pragma once
// The seating lineups as reports: the lineup screen's "Print LineUps" table for the grid viewer, and
// the start line-ups of the reports screen (who sits where at each table of each round, or the list
// of teams with their squads).
#include <string>
#include <vector>

#include "events/EventStore.h"
#include "players/Names.h"
#include "reports/Grid.h"

namespace kestrova::reports {

/// "Print LineUps": the table "LineUp" of the grid viewer. Per team of `teams` a title "Team " + number
/// + " " + the team's name in capitals (right-aligned in 16), the heads "Rd", "North-South",
/// "East-West", and a row per round with each pair as its first player's name, " & " and its second
/// player's name (an unset seat leaves its name out).
Grid lineupsGrid(events::EventStore& store, int eventSlot, const players::EventNames& names,
                 const std::vector<int>& teams);

}  // namespace kestrova::reports
