#pragma once
// The "Enter Names" screen as a model: the name grid (team names and squads, one or two rows per
// team), the stored entry kept beside each player cell, look-up on finishing an edit, cell colours,
// the player list, the duplicate check and storing the names into the event.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Told.h"
#include "events/OpenEvent.h"
#include "players/Names.h"

namespace kestrova::players {

/// A player cell: what it shows and the entry stored for it (a number stays a number while the cell
/// shows the number's name).
struct NameCell {
    std::string text;
    std::string entry;
};

/// One grid row: a team, or the second row of a team (members 5..8).
struct NamesRow {
    std::string no;  ///< the event team number, empty on a team's second row
    int team = 0;    ///< event team number
    int slot = 0;    ///< component holding the names
    int t = 0;       ///< team within that component
    int firstMember = 1;
    std::string teamName;
    std::array<NameCell, 4> cells;  ///< columns "N", "S", "E", "W"
};

enum class CellColour { White, Yellow, Cyan };

/// What "Import Names" did: the number of names put into cells and what to tell.
struct ImportedNames {
    int count = 0;
    app::Told told;
};

class NamesSheet {
  public:
    /// Grid columns: 0 "No", 1 "TEAMNAME", 2..5 "N", "S", "E", "W".
    static constexpr int kFirstPlayerColumn = 2;
    static constexpr int kColumns = 6;
    static const std::array<const char*, kColumns>& headings();

    /// Opens the screen on the open event: saves the event once (unless the store is open only for
    /// reading: a sheet that only lists), reads the settings and builds the grid. Look-ups go through
    /// `names`; the buttons that ask take their answers and give back their question.
    NamesSheet(app::Context& ctx, events::OpenEvent& open, Names& names);

    const std::vector<NamesRow>& rows() const { return rows_; }
    int maxPlayers() const { return maxPlayers_; }
    bool allowTeamNames() const { return allowTeamNames_; }
    /// "Proper Case" and "A-Z order" (saved by OK).
    bool properCase = true;
    bool azOrder = false;
    /// "PID Check Disabled" or "PID Check Enabled".
    std::string pidCheckLabel() const;

    /// The text of a cell (column 0..5).
    std::string cellText(int row, int col) const;
    /// Ends the edit of a cell (Enter, Up or Down): a player cell's text goes through the look-up
    /// (proper case as chosen, unknown numbers from the NBO list added to the database); the team name
    /// column takes the text as typed. Gives the text the cell now shows.
    std::string finishEdit(int row, int col, const std::string& text);
    /// Sets the name of the team of `row` whatever "Allow Team Names" says (the command line).
    void setTeamName(int row, const std::string& text);
    /// Delete: clears the cell.
    void clearCell(int row, int col);
    /// A player chosen in the list (or the partner box text) goes into the cell; a player with an NBO
    /// number keeps that number as the cell's entry.
    void pickPlayer(int row, int col, const MemberRecord& player);
    void pickText(int row, int col, const std::string& text);
    /// The cell Enter moves to: the next column, or the first player column of the next row.
    std::pair<int, int> nextCell(int row, int col) const;

    /// The cell's colour: empty cells and club members white, players not in the database yellow,
    /// players found but not club members cyan.
    CellColour colour(int row, int col);
    /// The database record of the cell's player (PID 0 when not found).
    MemberRecord details(int row, int col);
    /// The details panel: headings and values.
    std::vector<std::pair<std::string, std::string>> detailLines(int row, int col);
    /// The player's usual partner (the partner box).
    std::string partner(int row, int col);

    /// The player list: players in use whose surname starts with `letter` ("" = all), by surname.
    std::vector<MemberRecord> playerList(const std::string& letter);
    /// The letter the list starts with: "A" for a database of more than 40000 records, else "" (all).
    std::string startLetter();

    /// The first duplicated player name (rows top to bottom, columns left to right, compared trimmed in
    /// capitals) as the warning text, or nothing.
    std::optional<std::string> duplicateWarning() const;
    /// Writes the grid into the names records: unchanged cells keep their stored entry.
    void storeNames();
    /// "OK": duplicate check (its warning, id "duplicate", OK/Cancel with Cancel preselected; Cancel
    /// stops), store, save the event and the settings. Declined when stopped.
    app::Step<> ok(const app::Answers& answers);
    /// "Cancel": after "Confirm you wish to Cancel... All changes will be lost ?" (id "cancel") reloads
    /// the event.
    app::Step<> cancel(const app::Answers& answers);
    /// "Max Players per Team": stores the names, sets MaxPlayers (4..8) and rebuilds the grid.
    void setMaxPlayers(int n);
    /// "Allow Team Names".
    void setAllowTeamNames(bool allow);
    /// "Set Team Names": the first player's cell becomes the team name (after the question, id
    /// "team names").
    app::Step<> setTeamNames(const app::Answers& answers);
    /// "Clear Names": empties every player cell (after the question, id "clear", No preselected).
    app::Step<> clearNames(const app::Answers& answers);

    /// "Import Names" first tells the form of the file (id "import", OK/Cancel, OK preselected); then
    /// the front end chooses the file (starting in the folder kept in kLastNamesFolder) and imports it
    /// with importNamesFrom.
    static app::Step<> confirmImportNames(const app::Answers& answers);
    /// First name, surname pairs from the CSV file at `path` into the player cells, in order. Tells of
    /// names beyond the cells ("Too many Names ..."); done says how many were imported.
    ImportedNames importNamesFrom(const std::string& path);

  private:
    void build();
    NameCell& cell(int row, int col);
    const NameCell& cell(int row, int col) const;
    events::EventRecord& openEvent();

    app::Context& ctx_;
    events::OpenEvent& open_;
    Names& names_;
    int maxPlayers_ = 4;
    bool allowTeamNames_ = false;
    std::vector<NamesRow> rows_;
};

}  // namespace kestrova::players
