#pragma once
// A stand-in for the units and their control program, for tests, demonstrations and training: it
// reads the movement of a unit database (RoundData, Tables) and writes what the players would enter
// at the tables into ReceivedData (random legal results, some erased and entered again, and on
// request rows that no movement allows) and PlayerNumbers, at a chosen pace, while the program
// polls the same file.
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace kestrova::units {

struct SimulatorOptions {
    /// Rows written a second; 0 writes as fast as the file allows.
    double rate = 0;
    /// The chance, in percent, of a bad row (a board not played at the table, teams that do not sit
    /// there, a contract or result that cannot be scored) written beside a good one.
    double badRowsPercent = 0;
    /// Also fill the player numbers of every seat.
    bool players = false;
    unsigned seed = 1;
    /// The chance, in percent, that a result is entered, erased and entered again.
    double erasedPercent = 10;
    /// Stops the simulator between rows when set.
    const std::atomic<bool>* stop = nullptr;
};

/// A result as the units entered it, for a board at a table (section, table, round, board).
struct SimulatedResult {
    std::string contract;  ///< "4 H", "3 NT x", "PASS"
    std::string result;    ///< "=", "+1", "-2" ("" for a pass)
    std::string side;      ///< "N", "E", "S", "W"
    std::string lead;      ///< "H5" ("" for a pass)
    std::string remarks;   ///< "" or "ARB"
    int pairNS = 0, pairEW = 0;
};

using CellKey = std::tuple<int, int, int, int>;  // section, table, round, board

struct SimulatorReport {
    int rowsWritten = 0;
    int badRows = 0;
    int playerNumbers = 0;
    /// The last result that stands on each board (an erased one gone), in the order first entered.
    std::map<CellKey, SimulatedResult> results;
    /// The row IDs of the bad rows.
    std::vector<long long> badRowIds;
};

/// Plays every board of the movement that has no standing result yet, then returns. `progress`, when
/// given, hears each row written.
SimulatorReport simulateUnits(const std::filesystem::path& database, const SimulatorOptions& options,
                              const std::function<void(const std::string&)>& progress = {});

/// The entry a scorer would type for `r` on the score screen ("4H+1NH5", "0" for a pass, "50/50" for
/// an arbitral average).
std::string keyedEntry(const SimulatedResult& r);

}  // namespace kestrova::units
