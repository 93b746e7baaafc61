#pragma once
// The properties the scorer gives each team of an event: a VP adjustment, a VP carry-forward, a
// category (for category prizes) and a strat level (for stratified awards); the players exempt from
// national grading; and the strat levels worked out from the players' own levels.
//
// The properties live on the components that hold the names (session 1 of a multi-session event);
// team j of such a component is the event team its place gives (players::eventTeamPlaces).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Outcome.h"
#include "events/EventStore.h"
#include "players/Names.h"

namespace kestrova::masterpoints {

/// One team's properties as stored.
struct TeamProperties {
    int team = 0;
    float adjust = 0;      ///< VPs added to the team's total
    float carry = 0;       ///< VPs carried forward (a negative one is kept but never counted)
    std::string category;  ///< one or more category letters, trimmed
    std::string strat;     ///< "A" .. "D" (blank read as "A")
};

/// Every event team's properties, in team order (teams 1 to the event's number of teams).
std::vector<TeamProperties> readProperties(events::EventStore& store, int eventSlot);

/// A typed adjustment or carry-forward: empty is 0; otherwise a number within ±32768, rounded to two
/// decimals (halves away from zero). `what` is "Adjust" or "Carry Forward" and names it in the
/// refusals "x is a Non-Numeric Adjust" and "x is an Invalid Adjust (> 32768 or < -32768)".
app::Expected<float> parseVPs(const std::string& typed, const std::string& what);

/// What one edit changes; an unset field stays as it was.
struct PropertyEdit {
    std::optional<std::string> adjust, carry;  ///< as typed (see parseVPs)
    std::optional<std::string> category;       ///< up to 4 characters, kept trimmed
    std::optional<std::string> strat;          ///< "A" .. "D" (any case), or empty for "A"
};

/// Checks every typed field of `edit` and stores them all on event team `team` of the open event
/// `eventSlot`, then saves the event; a refused field stores nothing.
app::Outcome setTeamProperties(events::EventStore& store, int eventSlot, int team, const PropertyEdit& edit);
/// The same for several teams at once, in one save: a refused field of any team stores nothing.
app::Outcome setProperties(events::EventStore& store, int eventSlot,
                           const std::vector<std::pair<int, PropertyEdit>>& edits);

/// The strat level of an event team from its players' levels: squad members 1 to 4 looked up in the
/// player database; when all four are found with a level, "A" with two or more A players, else "B"
/// with an A or two or more B players, else "C" with a B or two or more C players, else "D". A player
/// not found (or found without a level) makes the team "A".
std::string stratLevelOf(players::Names& names, int team);

/// Sets every team's strat level from its players' levels (and, with `categoriesToo`, its category
/// from the level: A none, B "B", C "BC", D "BCD"), marks the levels as set and saves the event.
/// Tells "Stratification Levels and Categories have been set" (without "and Categories" when only
/// the levels were set).
app::Outcome setDefaultStrats(events::EventStore& store, int eventSlot, players::Names& names,
                              bool categoriesToo);

/// The total scores of a result file written for the results services (as this program writes them):
/// the teams under the first PARTICIPANTS, each numbered by its first attribute, with the sum of its
/// TOTAL_SCORE values, in file order. Refused, with nothing given, by "XML File Load failed",
/// "Unexpected XML format - PARTICIPANTS has no child nodes", or "Team Number n too large" for a team
/// beyond `numTeams`.
app::Expected<std::vector<std::pair<int, double>>> readTotalScores(const std::filesystem::path& file,
                                                                   int numTeams);

/// "Set Carry-Forward (from XML File)" without the screen: the total scores of `file` become the teams'
/// adjustments (the column the screen writes them into), checked and stored as typed adjustments are,
/// then the event is saved. A refused file or value stores nothing.
app::Outcome setAdjustsFromFile(events::EventStore& store, int eventSlot, const std::filesystem::path& file);

/// The team whose players are exempt from grading and their squad positions (1..8).
struct Exemptions {
    int team = 0;  ///< 0 = none
    std::vector<int> members;
};
Exemptions readExemptions(const events::EventRecord& ev);
/// Stores the exempt players of `team` (no members clears the exemption). More than two members are
/// refused with "No more than two exemptions allowed" and nothing is stored.
app::Outcome setExemptions(events::EventStore& store, int eventSlot, int team,
                           const std::vector<int>& members);

/// Event-wide tables by event team number: the category (upper case, empty when none) and the strat
/// level ("A" when none) of each team.
std::map<int, std::string> eventCategories(events::EventStore& store, int eventSlot);
std::map<int, std::string> eventStrats(events::EventStore& store, int eventSlot);

}  // namespace kestrova::masterpoints
