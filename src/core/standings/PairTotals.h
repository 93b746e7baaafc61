#pragma once
// The cross-IMP figures of the players of a teams event: each squad member's cross-IMPs and boards over
// a range of rounds, per partner and per session, from the board seats of the seating lineups and the
// cross-IMPs of every board. A player is known by its slot (team - 1) x 8 + member.
#include <array>
#include <map>
#include <vector>

#include "events/EventStore.h"
#include "players/Lineups.h"

namespace kestrova::standings {

class Standings;

/// The cross-IMP pair tables, by player slot 1..(teams x 8).
struct PairTables {
    static constexpr int kSessions = 12;

    std::vector<double> imps;                                    ///< [slot] cross-IMPs
    std::vector<int> boards;                                     ///< [slot] boards counted
    std::vector<std::array<double, 9>> partnerImps;              ///< [slot][partner member 1..8]
    std::vector<std::array<int, 9>> partnerBoards;               ///< [slot][partner member 1..8]
    std::vector<std::array<double, kSessions + 1>> sessionImps;  ///< [slot][session 1..12]
    /// Some board with a result had a seat whose player is not set.
    bool lineupIncomplete = false;

    /// Empties the tables for `teams` teams.
    void clear(int teams);
    int slots() const { return static_cast<int>(imps.size()) - 1; }

    static int slotOf(int team, int member) { return (team - 1) * 8 + member; }
    static int teamOf(int slot) { return (slot - 1) / 8 + 1; }
    static int memberOf(int slot) { return (slot - 1) % 8 + 1; }
};

/// Fills `out` from the cross-IMPs of the boards of rounds `fromRound`..`atRound` (the board IMPs of
/// `s`, computed by cross-IMPs) and the board seats `seats`: for every board with a result at a table
/// with two teams, the North-South figure goes to North, South and their partnership, the East-West
/// figure to East, West and theirs, and to each player's session. The board counts for each partnership
/// and for each of the four players, except, in a triple round, at the triple's third table of a line-1
/// component and its second table of a line-2 component, where it counts only for the partnerships. A
/// seat whose player is not set takes nothing and marks the lineup incomplete.
void pairTotals(events::EventStore& store, int eventSlot, const Standings& s,
                const std::map<int, players::BoardSeats>& seats, int fromRound, int atRound, PairTables& out);

/// x rounded to 2 decimals, halves to the even hundredth.
double roundHalfEven2(double x);

/// The ranking figure of a player slot: cross-IMPs per board rounded to 2 decimals (halves to even),
/// or kNotRanked without boards.
double pairKey(const PairTables& t, int slot);

}  // namespace kestrova::standings

namespace kestrova::standings {
/// Ranks player slots `lowP`..`highP` by pairKey, best first: CompRanked (positions from `lowP`),
/// RankTied (the first position of a run of equal figures, shared) and EqualCompRank (the run's length
/// at its first position). Equal figures stand in slot order; players without boards go last.
void rankPairs(Standings& s, const PairTables& t, int lowP, int highP);
}  // namespace kestrova::standings
