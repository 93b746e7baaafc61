#pragma once
// The masterpoint scale of an event: its code and the tables and figures the awards read, set one
// named value at a time and checked as a whole before they are kept.
#include <string>
#include <utility>
#include <vector>

#include "app/Outcome.h"
#include "app/Settings.h"
#include "events/EventStore.h"

namespace kestrova::masterpoints {

/// The names setScaleValue knows, in the order scaleValues lists them.
const std::vector<std::string>& scaleKeys();

/// Sets one value of the scale on `ev`. Keys (any case): Scale (a code of the scale list, "No" for
/// none), Stratified, BluePointed, DeductGreen, RoundUpQuarter (Y/N), EventType (0 or 1 for a
/// qualifier), OriginalTables, WinAward (0..4), ClubFactor (4..6), MatchWonGreen, MatchDrawnGreen,
/// MatchWonLocal, MatchDrawnLocal, TopLocalAward, LowestLocalAward, NumberOfAwards, GreenAfterMatch,
/// BoardsPlayed (the "Total Boards Played (Override)" entry: 0 unused, 1 "1-11", 2 "12-17", 3 "18-35",
/// 4 "36+"), SmallStep (Y/N: the smaller local step per place of the letter scales),
/// EBU.A .. EBU.D ("top,lowest,percent") and SP.1 .. SP.20 ("low place,top,decrement"). Refuses a
/// key it does not know and a value that is not of its kind.
app::Outcome setScaleValue(events::EventRecord& ev, const std::string& key, const std::string& value);

/// Checks the scale as a whole, with the messages of the scale screen ("Percent must be between 0
/// and 100", "SP Scale - Low Place in Block must be in ascending order", ...).
app::Outcome checkScale(const events::EventRecord& ev);

/// Every value of the scale as setScaleValue reads it, in key order.
std::vector<std::pair<std::string, std::string>> scaleValues(const events::EventRecord& ev);

/// Sets `values` ("KEY=VALUE") on the open event `eventSlot` and its components, checks the result and
/// saves the event; a refused value or check keeps nothing.
app::Outcome setScale(events::EventStore& store, int eventSlot, const std::vector<std::string>& values);

/// The club defaults of the scale ("Store as Club Defaults"): the scale code, stratified, the original
/// tables, the event type and the match-win award, under Wex "Club Defaults"; and back onto `ev`.
void storeClubDefaults(app::SettingsStore& settings, const events::EventRecord& ev);
void restoreClubDefaults(const app::SettingsStore& settings, events::EventRecord& ev);

}  // namespace kestrova::masterpoints
