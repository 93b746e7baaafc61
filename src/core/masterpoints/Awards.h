#pragma once
// Masterpoint awards: what each ranked team earns under the rules of the club's national bridge
// organisation, by place and by matches won and drawn, with shares for tied places and, in a
// stratified event, the awards within each stratum. Every player of a team earns the team's award.
//
// Green points carry two decimals; local points (blue points in a blue-pointed event) are whole.
// Award lists by place are indexed by place (element 0 unused).
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/Outcome.h"
#include "events/EventStore.h"
#include "standings/Standings.h"
#include "standings/Totals.h"

namespace kestrova::players {
class Names;
}

namespace kestrova::masterpoints {

/// The smallest multiple of `step` not below x, and the largest not above, as the scales count them:
/// a quotient within a hair of a whole number counts as that number (4.34 / 0.01 is 434).
double roundUpTo(double x, double step);
double roundDownTo(double x, double step);

/// Shares the awards of tied places: each place p with an award above 0 that starts a group of
/// `equal[p]` > 1 teams gets the sum of the awards of places p .. p + size - 1 (to two decimals),
/// divided by the size, rounded up to a multiple of `step` and raised to `minAward`. Places beyond
/// `numPlaces` add nothing. `lastPairShare`: a tie that starts at the last awarded place shares that
/// place's award between two.
void adjustForTies(std::vector<double>& awards, int numPlaces, double minAward, double step,
                   const std::vector<int>& equal, bool lastPairShare = false);

/// The green curve of `n` places from `top` to `bottom` (places 1 .. n).
std::vector<double> ebCurveAwards(int n, double top, double bottom);

/// The local list: place i of `numPlaces` gets top - (i - 1) x top / numPlaces rounded up to a whole
/// number, at least `min`, with ties shared in whole points. More places than teams is refused with
/// "Invalid Masterpoint Scale - NumPlaces too large".
app::Expected<std::vector<double>> localScaleAwards(int numTeams, double top, double min, int numPlaces,
                                                    const std::vector<int>& equal);

/// The special scale: blocks of places, each from its top down by its decrement; a block whose top is
/// 0 ends the scale. Ties are shared to multiples of 0.25 (`roundQuarter`) or 0.001, never below the
/// last place's award.
app::Expected<std::vector<double>> spScaleAwards(const events::EventRecord& ev, int numTeams,
                                                 const std::vector<int>& equal);

/// The scale factor of a masterpoint scale code at `boards` boards; 0 for the codes without one, and
/// -1 for a code that is no scale.
double scaleFactor(const std::string& code, int boards);

/// The "Total Boards Played (Override)" choices, "Unused" first; an entry other than "Unused" puts the
/// board count into its band (a count inside the band is kept, one outside becomes the band's nearest
/// end), and the scales read that count.
const std::vector<std::string>& boardsPlayedChoices();
int boardsPlayed(const events::EventRecord& ev, int boards);

/// The two tables of the Cyprus rules: the local awards of the top places by the number of tables, and
/// by event code the green awards by place and the multiplier of the local awards. The program holds
/// the rows it knows (4, 5, 6, 7, 8, 10 and 12 tables; no event codes); a club adds the other rows of
/// its NBO's published scale in the file "CyprusMPScale.txt" of the data folder, one row a line:
///     tables 9: 27, 18, 12
///     event 3: 1.5; 2.00, 1.50, 1.00      (multiplier; green awards by place, none after the ";")
/// Blank lines and lines starting "#" are passed over; a row of the file replaces the held one.
struct CyprusEventRow {
    double multiplier = 1;
    std::vector<double> green;  ///< by place from place 1
};
struct CyprusScale {
    std::map<int, std::vector<int>> ranks;  ///< tables -> local awards by place from place 1
    std::map<int, CyprusEventRow> events;   ///< event code -> its row
    std::string fault;                      ///< why the file was refused ("" when read or absent)
};
CyprusScale cyprusScale(const std::filesystem::path& dataFolder);
inline constexpr const char* kCyprusScaleFile = "CyprusMPScale.txt";

/// Boards, tables and teams of the awards, and whether the event earns any.
struct Eligibility {
    int boards = 0, tables = 0, teams = 0;
    bool ok = false;
    std::string message;  ///< why no awards are given
};
/// `MPOriginalTables` when set, else the teams less the missing ones; the boards played (rounds x boards
/// a round, put into the band of the boards override when one is chosen), at least 12; at least 3
/// teams (4 in Cyprus) unless the scale is "SP".
Eligibility masterpointEligibility(const events::EventRecord& ev, const standings::Standings& st);

/// The awards of one computation, by event team number.
struct Awards {
    bool computed = false;
    std::vector<std::string> messages;  ///< warnings and refusals met on the way
    std::vector<double> green;          ///< [team], two decimals
    std::vector<int> local;             ///< [team], whole local (or blue) points
    /// Stratified events: the awards within strata A..D, and the places in strata B..D.
    std::array<std::vector<double>, 4> greenByStratum;
    std::array<std::vector<int>, 4> localByStratum;
    std::array<std::vector<int>, 4> stratumPlace;

    double greenOf(int team) const;
    int localOf(int team) const;
};

/// Works out the awards of teams `lowP` .. `highP` of the event `eventSlot` from the ranking in the
/// standings of `totals` (computeRanks must have run): eligibility, then the Irish rules in Ireland, the
/// Cyprus rules in Cyprus (with the tables of cyprusScale for the data folder of the events file), else
/// the EBU rules (stratified when the event is). The standings are left ranked as they came.
Awards getMasterpoints(events::EventStore& store, int eventSlot, standings::Totals& totals, int lowP,
                       int highP);

/// Ranks every team of event `eventSlot` into `st` on the totals after round `atRound` (0: every
/// round), each board's IMPs worked out afresh from the scores; gives the count of teams ranked (the
/// event's, at most kMaxTeams).
int rankTeams(events::EventStore& store, int eventSlot, standings::Standings& st, players::Names& names,
              int atRound);

/// The awards of an event ranked after a round, and the count of teams ranked.
struct RankedAwards {
    int teams = 0;
    Awards awards;
    /// Why an action that needs awards stops when none were computed: the first warning met, else
    /// "No masterpoints awarded".
    app::Outcome refusal() const;
};
/// rankTeams, then the awards of that ranking (getMasterpoints of every team ranked).
RankedAwards awardsAfterRound(events::EventStore& store, int eventSlot, standings::Standings& st,
                              players::Names& names, int atRound);

/// The tables of a printed award list: the original tables when set, else the teams less the missing ones.
int awardListTables(const events::EventRecord& ev);

/// Red points instead of green: an Australian event whose charge code is "B4" or "B5".
bool redPoints(const events::EventRecord& ev);

/// One place of a printed award list.
struct PlaceAward {
    int place = 0;
    double green = 0;
    int local = 0;
};
/// The award lists by place that the scale screen prints, for the event's tables (awardListTables) and no
/// ties: "EB" the EBU scale (the green curve of
/// the row of `stratum` 0..3, A..D, and the local rank awards), "SP" the special scale (its blocks and
/// the local rank awards), "CG" the county one-day Swiss scale (its green curve). Refused with the
/// scale's messages ("Warning: No GP Rank Awards set for EBU scale", "SP Scale - No entries",
/// "Invalid Masterpoint Scale - ...").
app::Expected<std::vector<PlaceAward>> scaleAwardList(const events::EventRecord& ev, const std::string& code,
                                                      int stratum = 0);

/// The title of masterpoint rank position `index` for national organisation `nbo` ("EBU" when blank).
std::string masterPointLevel(const std::string& nbo, int index);

/// The codes of the masterpoint scale list with their descriptions, "None" first (code "No").
struct ScaleChoice {
    const char* code;
    const char* description;
};
const std::vector<ScaleChoice>& scaleChoices();

}  // namespace kestrova::masterpoints
