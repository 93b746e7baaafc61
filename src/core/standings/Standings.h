#pragma once
// The standings of the open event: per-round and per-team tables gathered from the match results,
// the ranking arrays, and the in-memory board results (board IMPs per component, the score matrix).
// One object lives for the whole run, held by the front ends; totals, score entry, the draw and the
// reports read and write it. Nothing here is written to the event files.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "events/EventRecord.h"
#include "events/EventStore.h"
#include "standings/PairTotals.h"

namespace kestrova::standings {

using events::kMaxRounds;
using events::kMaxTeams;
/// Positions of a cross-IMP pairs ranking: a player slot per member of every team.
inline constexpr int kMaxRankPositions = kMaxTeams * events::kMaxPlayers;
/// The score that puts a team at the foot of a ranking.
inline constexpr float kNotRanked = -32000.0f;

/// A table indexed by round 0..16 and team 0..1000 (round 16 only receives the second half of a long
/// triple played in round 15, which the draw does not allow; it keeps the index safe).
template <class T>
class RoundTeamTable {
  public:
    static constexpr int kRounds = kMaxRounds + 2;
    RoundTeamTable() : v_(static_cast<size_t>(kRounds) * (kMaxTeams + 1)) {}
    T& operator()(int round, int team) { return v_[index(round, team)]; }
    const T& operator()(int round, int team) const { return v_[index(round, team)]; }
    void clear() { std::fill(v_.begin(), v_.end(), T{}); }
    /// Clears teams 1..1000 of one round.
    void clearRound(int round) {
        auto b = v_.begin() + static_cast<std::ptrdiff_t>(index(round, 0));
        std::fill(b, b + kMaxTeams + 1, T{});
    }

  private:
    static size_t index(int round, int team) {
        if (round < 0 || round >= kRounds || team < 0 || team > kMaxTeams)
            throw std::out_of_range("standings index out of range");
        return static_cast<size_t>(round) * (kMaxTeams + 1) + static_cast<size_t>(team);
    }
    std::vector<T> v_;
};

/// A table indexed by team (or ranking position) 0..N.
template <class T, int N = kMaxTeams>
class TeamTable {
  public:
    TeamTable() : v_(N + 1) {}
    T& operator[](int i) { return v_.at(static_cast<size_t>(i)); }
    const T& operator[](int i) const { return v_.at(static_cast<size_t>(i)); }
    void clear() { std::fill(v_.begin(), v_.end(), T{}); }
    void fill(const T& x) { std::fill(v_.begin(), v_.end(), x); }

  private:
    std::vector<T> v_;
};

/// What one team scored against one opponent, kept only for the pairs that met ([opponent][team]).
class VersusTable {
  public:
    float operator()(int opponent, int team) const {
        auto it = m_.find(key(opponent, team));
        return it == m_.end() ? 0.0f : it->second;
    }
    float& at(int opponent, int team) { return m_[key(opponent, team)]; }
    void clear() { m_.clear(); }
    size_t size() const { return m_.size(); }

  private:
    static uint32_t key(int opponent, int team) {
        return (static_cast<uint32_t>(opponent & 0xFFFF) << 16) | static_cast<uint32_t>(team & 0xFFFF);
    }
    std::unordered_map<uint32_t, float> m_;
};

/// The computed IMPs (or board points) of one component: [board 0..56][table 0..100], one value for
/// the team sitting North-South and one for the team sitting East-West; events::kNoResult when none.
class BoardImpsGrid {
  public:
    BoardImpsGrid() {
        ns_.fill(events::kNoResult);
        ew_.fill(events::kNoResult);
    }
    float& ns(int board, int table) { return ns_[index(board, table)]; }
    float& ew(int board, int table) { return ew_[index(board, table)]; }
    float ns(int board, int table) const { return ns_[index(board, table)]; }
    float ew(int board, int table) const { return ew_[index(board, table)]; }

  private:
    static size_t index(int board, int table) {
        if (board < 0 || board > events::kMaxBoards || table < 0 || table > events::kMaxTables)
            throw std::out_of_range("board IMPs index");
        return static_cast<size_t>(board) * (events::kMaxTables + 1) + static_cast<size_t>(table);
    }
    std::array<float, (events::kMaxBoards + 1) * (events::kMaxTables + 1)> ns_, ew_;
};

/// The North-South score at the table where team x sat East-West and team y North-South on a board
/// (1 when there was no such table). Held per board as a small hash of the pairs that actually met,
/// so the largest event costs a few hundred kilobytes rather than a thousand-by-thousand cube.
class ScoreMatrix {
  public:
    ScoreMatrix();
    /// Forgets every pair of one board (0..56).
    void clearBoard(int board);
    void clearAll();
    void set(int ew, int ns, int board, int16_t score);
    int16_t get(int ew, int ns, int board) const;

  private:
    struct Entry {
        uint32_t key = 0;
        uint32_t gen = 0;
        int16_t score = 1;
    };
    struct Board {
        std::vector<Entry> cells;
        uint32_t gen = 1;
        size_t used = 0;
    };
    void grow(Board& b);
    std::array<Board, events::kMaxBoards + 1> boards_;
};

class Standings {
  public:
    Standings();

    // Per round and team.
    RoundTeamTable<float> RoundImps;
    RoundTeamTable<float> RoundVPs;
    RoundTeamTable<float> CumVPs;
    RoundTeamTable<int16_t> MatchUnfinished;
    RoundTeamTable<int16_t> BoardsPlayed;
    RoundTeamTable<int16_t> RankHistory;
    RoundTeamTable<int16_t> Opponent;
    RoundTeamTable<int16_t> SecondOpponent;

    // Per opponent and team.
    VersusTable ImpsVersus;
    VersusTable VPsVersus;

    // Per team.
    TeamTable<float> AdjustVPs;
    TeamTable<float> CarryForward;
    TeamTable<float> RankVPs;
    TeamTable<uint8_t> MatchWins;
    TeamTable<uint8_t> MatchDraws;
    TeamTable<double> TieBreakPoints;
    TeamTable<float> ImpQuotient;
    TeamTable<int16_t> TotalBoards;
    TeamTable<uint8_t> TeamMissing;  ///< 1 when the team is in the missing-team list

    // Ranking arrays (filled by computeRanks): team at each position, place shown for each team, number of
    // teams sharing the place at the first position of each group.
    TeamTable<int16_t, kMaxRankPositions> CompRanked;
    TeamTable<int16_t, kMaxRankPositions> RankTied;
    TeamTable<int16_t, kMaxRankPositions> EqualCompRank;
    /// The ranking total of each team (RankVPs + CarryForward, or kNotRanked) as computeRanks last used it.
    TeamTable<double, kMaxRankPositions> RankTotal;

    /// The round the last ranking was made after (computeRankVPs' AtRound); wins, draws and head-to-head
    /// meetings are counted up to it.
    int atRound = 0;

    /// The cross-IMP figures of the players (the cross-IMP pairs ranking).
    PairTables Pairs;

    /// The score matrix of the board results (rebuilt per board by the match computation).
    ScoreMatrix Scores;

    /// The board IMPs of a slot's component, created (all events::kNoResult) on first use.
    BoardImpsGrid& boardImps(int slot);
    const BoardImpsGrid* findBoardImps(int slot) const;

    /// Forgets every table and the board results (a different event was opened).
    void reset();

  private:
    std::array<std::unique_ptr<BoardImpsGrid>, events::kMaxSlots + 1> boardImps_;
};

/// Rebuilds Opponent and SecondOpponent of every round from the table assignments of the open event
/// `eventSlot` (its components in list order, then rounds, then tables). A table whose North-South
/// team is 0 or less contributes nothing; the second team a North-South team meets in a round (a
/// three-team match) becomes its SecondOpponent.
void setOpponents(Standings& s, events::EventStore& store, int eventSlot);

}  // namespace kestrova::standings
