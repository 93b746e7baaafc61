#pragma once
// Pairing one section of a round: a three-team match (triple) from the foot of the ranking when the
// count is odd, the top-down pairing of the rest, sitters at their own tables, and the placing of
// every pair on a table position. Works on plain data; the round's draw over the event records is
// in RoundDraw.h.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Outcome.h"
#include "events/Limits.h"

namespace kestrova::draw {

/// What the draw knows of the earlier rounds, by event team number (1..maxTeam).
class DrawHistory {
  public:
    explicit DrawHistory(int maxTeam = events::kMaxTeams);
    int maxTeam() const { return maxTeam_; }

    bool met(int x, int y) const { return valid(x) && valid(y) && met_[index(x, y)] != 0; }
    void setMet(int x, int y);
    bool playedTriple(int x) const { return valid(x) && playedTriple_[x] != 0; }
    void setPlayedTriple(int x) {
        if (valid(x)) playedTriple_[x] = 1;
    }
    /// The sitter's own table position, 0 for a team without one.
    int sitterTable(int x) const { return valid(x) ? sitterTable_[x] : 0; }
    bool isSitter(int x) const { return sitterTable(x) > 0; }
    void setSitter(int x, int tablePosition) {
        if (valid(x)) sitterTable_[x] = tablePosition;
    }
    /// Forgets Met and PlayedTriple (the sitters stay).
    void clearMeetings();

  private:
    bool valid(int x) const { return x >= 1 && x <= maxTeam_; }
    size_t index(int x, int y) const {
        return static_cast<size_t>(x) * (maxTeam_ + 1) + static_cast<size_t>(y);
    }
    int maxTeam_;
    std::vector<uint8_t> met_;
    std::vector<uint8_t> playedTriple_;
    std::vector<int> sitterTable_;
};

/// The ticks that change a section's pairing.
struct AssignOptions {
    bool danish = false;           ///< "Danish Draw": pair 1-2, 3-4, ... whatever has met
    bool retriple = false;         ///< "Allow Teams in Triple more than once"
    bool sittersInTriple = false;  ///< "Allow Sitters to play in a Triple"
    bool firstRound = false;       ///< round 1: sitters play no part in the placing
    /// When no draw avoids every repeat meeting: the draw with the fewest, nearest the Swiss order,
    /// instead of the refusal.
    bool fewestRepeats = false;
};

/// The pair drawn to one table position: the first team sits North-South in line 1 and East-West in
/// line 2. {0, 0} = no match there.
struct TablePair {
    int first = 0;
    int second = 0;
    bool empty() const { return first == 0 && second == 0; }
    bool operator==(const TablePair&) const = default;
};

/// The draw's table list: one pair per event-wide table position (1..).
class TableList {
  public:
    TablePair& at(int position);
    TablePair get(int position) const;
    int size() const { return static_cast<int>(pairs_.size()) - 1; }
    void clear() { pairs_.assign(1, {}); }

  private:
    std::vector<TablePair> pairs_ = std::vector<TablePair>(1);
};

/// Two sitters the pairing put at one table. Asked "Do you wish to reassign ?": Yes draws the
/// section again with the two kept apart; No lets them play, the second giving up its own table.
struct SitterClash {
    int first = 0;
    int second = 0;
    int table = 0;  ///< the second team's own table
    bool operator==(const SitterClash&) const = default;
    /// The question put to the scorer.
    std::string question() const;
};

/// The scorer's answers to sitter clashes in the order given, gathered before the draw runs; a clash
/// without an answer stops the draw so that the caller can ask it. A Yes draws its section again with
/// the two kept apart, and the section's clashes answered No before it are asked afresh.
struct SitterAnswers {
    std::vector<std::pair<SitterClash, bool>> given;  ///< each clash with its answer (true = reassign)
    void record(const SitterClash& clash, bool reassign);
};

/// The outcome of pairing one section.
struct SectionDraw {
    bool ok = false;
    /// Table position of the triple's first table, 0 when the section has none.
    int triplePosition = 0;
    /// Why the section cannot be drawn (when not ok and no clash waits for an answer).
    app::Outcome refusal;
    /// A clash the answers do not cover (when not ok): ask it, record the answer, and draw again.
    std::optional<SitterClash> clash;
    /// The pairs of teams that meet again (a draw with the fewest repeats), lower number first; a
    /// triple's repeats are among them.
    std::vector<TablePair> repeats;
};

/// The messages of the pairing.
inline constexpr const char* kTooFewTeams = "Error: Too few teams (minimum 2) in assignment";
inline constexpr const char* kTripleFailed =
    "Triple Assign failed - You must allow teams to play in Triples more than once";
/// The failed triple when teams may already play in triples more than once: what can still be allowed.
std::string tripleFailedMessage(const AssignOptions& options);
/// The message of a pairing that cannot be made, with its suggested ways out, one to a line.
std::string unableToAssignMessage();

/// `drawSection`: pairs one section's teams, `ranked` best first (event team numbers), onto the table
/// positions firstPosition .. firstPosition + sectionTables - 1 of `out`. Asks nothing: a clash of
/// two sitters is answered from `answers`, or comes back unanswered. Not ok when the section cannot
/// be drawn (with the refusal) or a clash waits; `out` may then hold part of the section.
///
/// With `options.fewestRepeats`, a section that cannot be drawn without a repeat meeting is drawn with
/// the fewest (`repeats` lists them); the triple still takes only teams the ticks let play one.
///
/// Layout: the pairs take positions from firstPosition on; with an odd count the triple {A, B, C}
/// (A < B < C) takes the three positions after them as {A, C}, {B, A}, {C, B}. In each pair the lower
/// team number comes first, except that a sitter plays at its own table, an odd-numbered sitter
/// first and an even-numbered one second.
SectionDraw drawSection(const std::vector<int>& ranked, int firstPosition, int sectionTables,
                        const DrawHistory& history, const AssignOptions& options,
                        const SitterAnswers& answers, TableList& out);

}  // namespace kestrova::draw
