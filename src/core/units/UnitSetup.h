#pragma once
// Creating the unit database of a session from the draw, and later rewriting its movement from a
// chosen round: the file's name and backups, the section list, the tables and round data of the
// movement, the unit options, empty player-number rows, the club's player names and the hand records.
// Also the two signals to the units through the Tables table (reset all units, reload the options)
// and the test whether the control program runs.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "events/OpenEvent.h"
#include "players/PlayerLookup.h"
#include "units/UnitDatabase.h"
#include "units/UnitOptions.h"

namespace kestrova::units {

/// The unit type (Vortell/"Bridgemate"/"BridgeUnit"); a stored value not in the list reads as
/// "Bridgemate".
std::string unitType(const app::SettingsStore& settings);

/// The engine a unit database file is read and written with, chosen by its extension: Access files
/// (".bws", ".mdb") are read only, any other is SQLite.
std::unique_ptr<UnitDatabase> unitDatabase(const std::filesystem::path& path);

/// The base name of the unit database of event `slot` (record `ev`), "Event12-S2-Mar16-2018": the
/// session part only for a multi-session event; the date part from the event's date (dd/mm/yyyy)
/// whatever the session's day. In the partner-suite mode the base is the suite's event name.
std::string unitBaseName(const app::Context& ctx, const events::EventRecord& ev, int slot, int session);
/// The unit database of event `slot` for `session` (0 when the event has one session).
std::filesystem::path unitDatabasePath(const app::Context& ctx, const events::EventRecord& ev, int slot,
                                       int session);
/// The backup copy made before the file is replaced or updated: base + "-hhmm-ss" in the backups folder.
std::filesystem::path unitBackupPath(const app::Context& ctx, const std::filesystem::path& database);

/// The section letters of the components in force: their own names when "BMLetters" is set and every
/// name is one of A..Z, AA..ZZ, AAA..ZZZ, else those letters in order.
std::vector<std::string> sectionLetters(const app::Context& ctx, events::OpenEvent& open);

/// The home tables of the Australian movements. Every team plays its North-South matches at a table
/// of its own, and the units know each team by that table: the team's own number, except in the
/// later sessions of the multi-section movement, where the teams take the tables 1, 2, ... in the
/// order they sit (North-South, then East-West, table by table, the odd lines only) in the session's
/// first round. The line-2 triple tables, where a triple's North-South teams play a second time, are
/// numbered after every home table: three to a section.
class HomeTables {
  public:
    /// The maps of the components in force of `open` (one session).
    explicit HomeTables(events::OpenEvent& open);

    bool australian() const { return australian_; }
    /// A later session of the multi-section movement: the home tables are not the team numbers.
    bool renumbered() const { return mapped_; }
    /// The home table of `team` (0 for none).
    int homeOf(int team) const;
    /// The team at home table `table` (0 for none).
    int teamAt(int table) const;
    /// The tables the units have: every home table and the line-2 triple tables.
    int tableCount() const { return tableCount_; }
    /// The last home table: the tables after it are the line-2 triple tables.
    int homeTableCount() const { return teams_; }
    /// The units' table of table `t` of component `position` (1-based in the session) in round `r`:
    /// the home table of the North-South team, or for a triple table of a line-2 component its own
    /// number after the home tables. 0 when no team sits there.
    int unitTable(int position, int t, int r) const;
    /// The component (1-based in the session) and table where the teams at home tables `nsTable`
    /// and `ewTable` meet in round `r`, the North-South team at home; {0, 0} when they do not.
    std::pair<int, int> matchAt(int nsTable, int ewTable, int r) const;
    /// The team that plays East-West at home table `table` in round `r` (0 for none).
    int visitorAt(int table, int r) const;

  private:
    events::OpenEvent& open_;
    std::vector<int> comps_;
    bool australian_ = false;
    bool mapped_ = false;  ///< a later session of the multi-section movement
    std::map<int, int> homeOf_, teamAt_;
    int teams_ = 0, tableCount_ = 0;
};

/// What the create and update commands work with.
struct UnitRequest {
    /// The session chosen (multi-session events; 0 otherwise).
    int session = 0;
    /// The round chosen under "Update From" (1-based).
    int fromRound = 1;
    /// The index chosen in the Section list: 0 "All", p the p-th section (lines 2p - 1 and 2p).
    int section = 0;
    /// The club's player database, for the PlayerNames table (none: the table stays empty).
    const players::PlayerLookup* members = nullptr;
};

struct CreateResult {
    /// Empty when the database stands (created or resumed); else the refusal shown and logged.
    std::string message;
    /// False when the scorer chose to resume an existing file.
    bool created = true;
    std::filesystem::path path;
};

/// "Create Database": refused without a drawn round, without a session in a multi-session event,
/// with more than 40 sections or without an event date. An existing file asks "Warning - The Database
/// already exists!" with the buttons "Start a New Session" (Yes) and "Resume Existing Session" (id
/// "existing"); a new session backs the old file up and replaces it. A new file is filled from the
/// movement. Every step is logged to the unit log, in the run that goes on past the question.
app::Step<CreateResult> createUnitDatabase(app::Context& ctx, events::OpenEvent& open, const UnitRequest& req,
                                           const app::Answers& answers);

/// Fills (`update` false) or updates (`update` true) the tables of the database at `path`; the
/// message of a step that failed ("" when all went well). When the Settings table cannot be filled the
/// stored options (Wex/"Settings") are deleted, so that every option has its default next time.
std::string addNewRecords(app::Context& ctx, events::OpenEvent& open, const std::filesystem::path& path,
                          bool update, const UnitRequest& req);

/// "Update Movement": refused when the control program is not running (`controlRunning`), without a
/// drawn round or when the scorer declines the question "... Update movement data from Round n
/// onwards? ..." (id "update", No preselected, the warning icon when that round has results); backs the
/// file up and rewrites the movement from round `req.fromRound`, which the units see by the
/// UpdateFromRound code.
app::Step<> updateMovement(app::Context& ctx, events::OpenEvent& open, const UnitRequest& req,
                           bool controlRunning, const app::Answers& answers);

/// "Reset All Bridgemates": asks "Confirm you wish to Reset All Bridgemates ...?" (id "reset"), then
/// signals every unit to reset (code 998) when the control program runs; the refusal otherwise.
app::Step<> resetUnits(app::Context& ctx, const std::filesystem::path& database, bool controlRunning,
                       const app::Answers& answers);
/// Tells a running control program to reload the options (code 997).
void signalOptionsChanged(app::Context& ctx, const std::filesystem::path& database);
/// Rewrites the Settings table of the database from the stored options. When that fails the stored
/// options are deleted (every option takes its default next time) and the error is thrown on.
void writeSettingsTable(app::Context& ctx, const std::filesystem::path& database);

/// The unit options' OK: stores `values` and, when there is a database, rewrites its Settings table.
/// When the control program runs (`controlRunning`) it is told to reload them, after "BCS Running -
/// Confirm you wish to update BCS Settings?" (id "reload"); refused while it runs without a database
/// or in a version that cannot reload them. The options kept apart are stored last, once all is done.
app::Step<> saveUnitOptions(app::Context& ctx, const OptionValues& values,
                            const std::filesystem::path& database, bool controlRunning,
                            const app::Answers& answers);

/// The control program's path (Vortell/"Bridgemate"/"BMFile", default under the program-files folder).
std::string controlProgramPath(const app::Context& ctx);
/// Whether a running process has the control program's file name (compared in capitals).
bool controlProgramRunning(const app::Context& ctx);

}  // namespace kestrova::units
