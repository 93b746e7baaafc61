#pragma once
// Seating lineups: which squad members of a team played in each round, and from them who sat in each
// seat of every board. A team's lineup of a round is four seats: 1 and 2 the pair that sits
// North-South (in the room where the team sits North-South), 3 and 4 the pair that sits East-West; each
// holds a squad member 1..8, or 0 when not set. The lineups are stored on the session-1 components.
//
//     players::Lineups lu(store, eventSlot);
//     lu.setPair(team, round, players::Pair::NorthSouth, 5, 6);
//     lu.copyLineup(team, round);                 // to every later round
//     auto seats = players::setAllPlayers(store, eventSlot);
//     int north = seats.at(componentSlot).at(board, table, 1);
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Outcome.h"
#include "events/EventStore.h"
#include "players/Names.h"

namespace kestrova::players {

/// The four seats of a team in a round: [0], [1] North-South, [2], [3] East-West.
using LineupSeats = std::array<int, 4>;

enum class Pair { NorthSouth, EastWest };

/// `findTeamPlace`: where event team `team` is held, walking the session-1 components in list order and
/// adding their tables; nothing for a team outside them.
std::optional<TeamPlace> findTeamPlace(events::EventStore& store, int eventSlot, int team);

/// The lineups of the open event `eventSlot` (read and written in the store's in-memory records; the
/// caller saves the event).
class Lineups {
  public:
    Lineups(events::EventStore& store, int eventSlot);

    /// The event's teams, 1..teamCount() (the tables of the session-1 components).
    int teamCount() const { return static_cast<int>(places_.size()); }
    /// The event's rounds, 1..roundCount().
    int roundCount() const;

    /// The seats of a team in a round; all 0 for a team or round outside the event.
    LineupSeats seats(int team, int round) const;
    /// Stores the four seats; false (nothing stored) for a team or round outside the event or a seat
    /// value other than 0..8.
    bool setSeats(int team, int round, const LineupSeats& seats);
    /// Stores one pair's two seats (the other pair is kept).
    bool setPair(int team, int round, Pair pair, int first, int second);
    /// Seats `member` at `seat` (1..4, N S E W) in `round` and every later round, taking them from any
    /// other seat they held; a round that would keep a stored value other than 0..8 is left as it is.
    /// False for a team, round, seat or member outside the event.
    bool seatFrom(int team, int round, int seat, int member);

    /// `copyLineup`: the four seats of `round` to every later round up to the number of rounds.
    void copyLineup(int team, int round);
    /// Round 1 of every team set to 1, 2, 3, 4 and copied to every later round.
    void initialiseAll();
    /// `copyLineup`(team, 1) for every team.
    void copyRound1All();

  private:
    uint8_t* cell(int team, int round, int seat);
    const uint8_t* cell(int team, int round, int seat) const;

    events::EventStore& store_;
    int slot_;
    std::vector<TeamPlace> places_;
};

/// Who sat in each seat of every board of one component: (board 1..56, table 1..100, seat 1..4), seats
/// 1 and 2 North-South and 3 and 4 East-West, each the squad member of the team sitting there; 0 when
/// not known.
class BoardSeats {
  public:
    BoardSeats() { seats_.fill(0); }
    int at(int board, int table, int seat) const { return seats_[index(board, table, seat)]; }
    uint8_t& at(int board, int table, int seat) { return seats_[index(board, table, seat)]; }

  private:
    static size_t index(int board, int table, int seat);
    std::array<uint8_t, (events::kMaxBoards + 1) * (events::kMaxTables + 1) * 4> seats_;
};

/// `setAllPlayers`: the board seats of every component of event `eventSlot`, by component slot. For
/// each round and table of a component, the North-South team's seats 1 and 2 of that round fill seats 1
/// and 2 of the table on each board of its block (the short set at the triple tables of a short-triple
/// round), the East-West team's seats 3 and 4 fill seats 3 and 4.
std::map<int, BoardSeats> setAllPlayers(events::EventStore& store, int eventSlot);

/// Whether every board with a result at a table with two teams has all four seats known.
bool fullLineupKnown(events::EventStore& store, const std::map<int, BoardSeats>& seats);

inline constexpr const char* kInitialiseQuestion = "Confirm you wish to initialise seating ?";
inline constexpr const char* kInitialiseDone = "Initialisation Complete";
inline constexpr const char* kCopyRound1Question = "Copy all Round 1 Lineups to End of Play ?";
inline constexpr const char* kCopyAboveQuestion = "Copy above Lineup up to End of Play ?";
inline constexpr const char* kCopyDone = "Copying Complete";

/// "Initialise All Lineups": asks (No preselected) until `answers` confirm, then sets every team's
/// lineup to 1, 2, 3, 4 in every round. Declined on No; done with "Initialisation Complete".
app::Step<> initialiseAllLineups(Lineups& lineups, const app::Answers& answers);
/// "Copy Round 1 Lineups to End of Play": asks, then copies every team's round 1 to the later rounds.
app::Step<> copyRound1Lineups(Lineups& lineups, const app::Answers& answers);
/// "Copy Above Lineup to End of Play": asks, then copies the team's lineup of `round` to the later
/// rounds.
app::Step<> copyAboveLineup(Lineups& lineups, int team, int round, const app::Answers& answers);

/// A squad list entry: the member number formatted "@@ " and the member's display name.
std::string squadEntry(int member, const std::string& name);
/// The member number of a squad or player list entry (its first two characters), 0 when none.
int memberOfEntry(const std::string& entry);

/// What the "PLAYER LINE UP" screen shows of one team and round, and the choosing of its players. Every
/// change stores the direction's two seats at once.
class LineupSheet {
  public:
    LineupSheet(Lineups& lineups, const EventNames& names);

    /// The team list: per team its number formatted "@@@  " and its name, or its first member's name
    /// followed by "..".
    std::vector<std::string> teamList() const;

    /// Shows team `team` in round `round`: both squad lists hold members 1..8 sorted as text, less the
    /// members of the stored seats, which are the players of their pair.
    void show(int team, int round);
    int team() const { return team_; }
    int round() const { return round_; }

    const std::vector<std::string>& squad(Pair p) const {
        return p == Pair::NorthSouth ? nsSquad_ : ewSquad_;
    }
    const std::vector<std::string>& players(Pair p) const {
        return p == Pair::NorthSouth ? nsPlayers_ : ewPlayers_;
    }
    /// The squad list of a pair takes no more choices once the pair has two players.
    bool squadEnabled(Pair p) const { return players(p).size() < 2; }
    /// `squadIndex`: the position of `member` in the North-South squad list, -1 when absent.
    int squadIndex(int member) const;

    /// Moves the squad member at `index` of a pair's squad list into its players (leaving both squad
    /// lists) and stores the pair's seats; false when the list is full or the index is outside it.
    bool choose(Pair p, int index);
    /// Puts the player at `index` of a pair's players back into both squad lists and stores the seats.
    bool release(Pair p, int index);

  private:
    void store(Pair p);
    std::string entryOf(int member) const;

    Lineups& lineups_;
    const EventNames& names_;
    int team_ = 0, round_ = 0;
    std::vector<std::string> nsSquad_, ewSquad_, nsPlayers_, ewPlayers_;
};

}  // namespace kestrova::players
