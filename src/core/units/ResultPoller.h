#pragma once
// Reading what the units wrote: every new result row is checked against the movement and stored in
// the board records as a result keyed on the score screen is (its match computed, the section saved);
// a row that fails a check goes to the anomaly list with the reason, never dropped. Rows are marked
// processed in the unit database only after what they brought is saved, and a ledger beside the
// database remembers the rows already handled, each with what it held, so a poller stopped at any
// moment loses nothing and stores nothing twice when it starts again. A ledger belongs to its
// database: a new database starts a new one, and a row is passed over only as the very row handled.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "events/OpenEvent.h"
#include "standings/Standings.h"
#include "units/UnitDatabase.h"
#include "units/UnitSetup.h"

namespace kestrova::units {

/// One row of ReceivedData as read.
struct ReceivedResult {
    long long id = 0;
    int section = 0, table = 0, round = 0, board = 0, pairNS = 0, pairEW = 0;
    std::string side, contract, result, lead, remarks;  ///< remarks in capitals
    bool erased = false;
    std::string timeLog;
};

/// A received row that was not stored, with the reason.
struct Anomaly {
    long long rowId = 0;
    int section = 0, table = 0, round = 0, board = 0;
    std::string reason;  ///< why it was not stored
    std::string text;    ///< the row as logged, beginning "Error: Section "
};

/// What one poll did.
struct PollResult {
    int read = 0;                     ///< rows read from the database
    std::vector<std::string> stored;  ///< one log line per row stored (or erased, or not played)
    std::vector<Anomaly> anomalies;   ///< rows of this poll that were not stored
    int alreadyHandled = 0;           ///< rows the ledger knew from a poll cut short: only marked now
    bool locked = false;              ///< the other program held the file; nothing was lost, try again
    std::string latest;               ///< "Latest Result at " + the newest row's time ("" when none)
    std::string error;                ///< an engine error other than a lock
};

/// The results list: one row per component and round of the session.
struct ReceivedCount {
    int session = 0;
    std::string section;  ///< the unit letter
    int round = 0;
    int expected = 0;  ///< board cells of the round's tables that hold both teams
    int received = 0;  ///< those scored
};

/// A row of the boards list: the boards of a table still in play.
struct BoardsInPlay {
    int session = 0;
    std::string table;  ///< section name, the table right-aligned in three, " Lg"/" Sh" at a triple
    int round = 0;
    int ns = 0, ew = 0;
    /// The NS and EW columns: the team numbers, each followed by "  [" + its home table + "]" in the
    /// later sessions of the Australian multi-section movement, where the units know the teams by them.
    std::string nsShown, ewShown;
    std::vector<int> boards;  ///< as numbered at the table
};

/// The ledger file kept beside a unit database.
std::filesystem::path ledgerPath(const std::filesystem::path& database);
/// Moves the ledger of database `from` to go with `to` (the backup made before a new database
/// replaces it): the new database starts a new ledger. False when the ledger could not be moved; then
/// it stays where it was.
bool moveLedger(const std::filesystem::path& from, const std::filesystem::path& to);
/// Every anomaly recorded for the database, in row order.
std::vector<Anomaly> recordedAnomalies(const std::filesystem::path& database);

class ResultPoller {
  public:
    /// Polls `database` for the open (control) event of `open`, narrowed to its session in force.
    ResultPoller(app::Context& ctx, events::OpenEvent& open, standings::Standings& standings,
                 std::filesystem::path database);

    /// Reads the rows not yet processed of rounds up to `upToRound` (15: "End of Play"), or with `all`
    /// every row ("Read All Results"), at most 8000, in ID order; stores them, saves the sections,
    /// records the anomalies and marks the rows processed.
    PollResult poll(int upToRound = 15, bool all = false);

    /// The results list of the session in force.
    std::vector<ReceivedCount> receivedCounts();
    /// The boards still without a score (every board with `allRoundData`) of each table and round; with
    /// `roundInPlay` only the first round that has a row.
    std::vector<BoardsInPlay> boardsInPlay(bool roundInPlay, bool allRoundData = false);

    /// The log line of a row ("A Table 1, NS1-EW2,  Round 1,  Board 1, 4H= by N").
    std::string describe(const ReceivedResult& r) const;

  private:
    struct Stored {
        bool stored = false;
        std::string reason;
    };
    Stored store(const ReceivedResult& r, std::vector<std::array<int, 3>>& matches, std::vector<int>& slots);
    void recompute(const std::vector<std::array<int, 3>>& matches);

    app::Context& ctx_;
    events::OpenEvent& open_;
    standings::Standings& standings_;
    std::filesystem::path database_;
    std::vector<int> comps_;
    std::unique_ptr<HomeTables> homes_;
};

/// "Read All Results": asks "Read all results from the Database?" (id "readAll"; the answer is
/// logged either way), then reads every row again up to round `upToRound` through `poller`.
app::Step<app::Expected<PollResult>> readAllResults(app::Context& ctx, ResultPoller& poller, int upToRound,
                                                    const app::Answers& answers);

}  // namespace kestrova::units
