#pragma once
// The board score screen as a model: the session, section, table and round choosers, the score and
// info grids of one table, the entry box key by key, the match adjustment lists, the weighted-score
// panel, "Clear Scores", the missing-scores list and the entry help. The desktop screen and the
// command line drive the same object; every decision is made here.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Context.h"
#include "events/OpenEvent.h"
#include "scoring/Adjustments.h"
#include "standings/MatchComputation.h"

namespace kestrova::entry {

/// One row of the score grid: a board of the block.
struct ScoreRow {
    int storedBoard = 0;
    int shownBoard = 0;
    std::string vul;       ///< "Vul": the shown board's VulShort label
    std::string contract;  ///< contract text followed by the result text
    std::string by;        ///< declarer
    std::string lead;
    std::string nsPlus, nsMinus;  ///< "NS+", "NS-"
    std::string nsImp, ewImp;     ///< two decimals, "A" after an arrow-switched board; empty without result
    std::string score;            ///< the stored score value, empty when unscored
    bool scored = false;
};

/// One row of the info grid ("NS" or "EW").
struct InfoRow {
    std::string side;  ///< "NS", "EW"
    std::string team, mps, vps, adj;
};

/// What became of a key or an entry.
struct EntryResult {
    /// Something was acted on (an Enter or a command key); false while the key only edits the text.
    bool acted = false;
    /// The entry was stored (a score, "D", an arrow switch).
    bool stored = false;
    /// The refusal shown ("" when none); the entry is cleared and stays on its row.
    std::string message;
    /// The edit text after the key (cleared after an action).
    std::string text;
    /// The row the cursor is on afterwards (0-based).
    int row = 0;
};

/// A row of the missing-scores / round-data list.
struct MissingRow {
    std::string table;  ///< section name and table number
    int round = 0;
    int ns = 0, ew = 0;
    int board = 0;       ///< the board as shown at the table
    std::string triple;  ///< " Lg", " Sh" or ""
};

class ScoreEntry {
  public:
    /// Opens the screen on the open event: reads the four settings, builds the adjustment lists for
    /// the event's scale and selects the last session and component used. Messages and questions go
    /// to the prompter of `ctx`; every match is computed into `standings`.
    ScoreEntry(app::Context& ctx, events::OpenEvent& open, standings::Standings& standings);

    // ---- Settings ("Vortell"/"Scoring", each 0 or 1) ----
    bool omitLastZero = false;   ///< "NoTrailZeros": a typed plain number is multiplied by 10
    bool autoNextTable = false;  ///< "AutoBoard"
    bool omitVulCheck = false;   ///< "OmitVulCheck": any vulnerability is legal
    bool usStyle = false;        ///< "USStyle": tricks above book in contract entries
    void loadSettings();
    void saveSettings();

    // ---- Choosers ----
    /// Session numbers offered: 1..NumSessions of a multi-session event, else the event's one session.
    std::vector<int> sessions() const;
    int session() const { return open_.session(); }
    /// Narrows the open event to `session` (multi-session events: the records are left as they are)
    /// and selects its first component.
    void selectSession(int session);
    /// Section names of the components in force, in list order.
    std::vector<std::string> sections() const;
    /// The chosen component's position (1-based) in the list in force.
    int component() const { return comp_; }
    void selectComponent(int position);
    /// Selects the component whose section name is `name`; false when there is none.
    bool selectSection(const std::string& name);
    /// Tables and rounds of the chosen component.
    std::vector<int> tables() const;
    std::vector<int> rounds() const;
    int table() const { return table_; }
    int round() const { return round_; }
    /// Choosing a table or a round redraws and puts the cursor on the first board without a score;
    /// choosing another table forgets the last entry.
    void selectTable(int table);
    void selectRound(int round);
    /// Australian events pick a team's initial number instead of a table; false with "Table unused".
    bool selectAustralianTeam(int number);

    // ---- The two grids ----
    /// Redraws the grids of the chosen table and round and computes its match.
    void UpdateTable();
    const std::vector<std::string>& scoreHeads() const { return heads_; }
    const std::vector<ScoreRow>& rows() const { return rows_; }
    const std::vector<InfoRow>& info() const { return info_; }
    const standings::MatchOutcome& match() const { return match_; }
    /// The row of the first board without a score (0 when all are scored or there is none).
    int firstUnscoredRow() const;
    /// The row the cursor is on.
    int cursorRow() const { return cursor_; }
    void setCursorRow(int row);

    // ---- Entry ----
    /// One key typed into the entry box holding `text` on the cursor row; '\r' is Enter. Keys that
    /// act at once ("+", "-" after a number; ".", "*", "/" and the command letters in an empty box)
    /// and Enter handle the entry.
    EntryResult keyPress(const std::string& text, char key);
    /// Types `typed` key by key as the scorer would, then Enter when something is left in the box.
    EntryResult typeEntry(const std::string& typed);
    /// Handles an entry on the cursor row as Enter does.
    EntryResult enter(const std::string& entry);
    /// Forgets the last entry (the repeat command then does nothing).
    void forgetLastEntry() { last_.reset(); }

    /// "Clear Scores": after "Pls confirm you want to clear all the displayed scores?" clears every
    /// board of the block. False when the scorer answered No.
    bool clearScores();

    // ---- Match adjustments (line-1 components only) ----
    /// "0", then +max down to -max in steps of 0.5 without 0; empty for an unknown scale.
    const std::vector<std::string>& adjustItems() const { return adjustItems_; }
    bool adjustListsShown() const;
    const scoring::MatchAdjustPanel& adjustPanel() const { return adjPanel_; }
    /// Chooses a value in the NS or EW list; stores the adjustment and redraws.
    scoring::MatchAdjustOutcome chooseAdjust(const std::string& nsValue, const std::string& ewValue);

    // ---- Weighted scores ----
    scoring::WeightedScoresPanel panel;

    // ---- Lists and help ----
    /// Every board still without a score (`missingOnly`) or every board in play, of round `round`
    /// (0 = all rounds), over the components in force.
    std::vector<MissingRow> missingScores(bool missingOnly, int round) const;
    /// The "Score Entry Help" table: ("Score", "Meaning") rows, every cell beginning with a blank.
    static std::vector<std::pair<std::string, std::string>> helpRows();

    /// "Return to Event Menu": saves the settings, the chosen session and component, and the event.
    void returnToMenu();

    /// Refusals are shown through the prompter; the command line reports them itself.
    bool showRefusals = true;

    /// How an accepted change is saved (the component and its partner). The command line replaces it
    /// to save a whole batch of entries at once.
    std::function<void(const std::vector<int>& slots)> save;

    /// The slot of the chosen component.
    int componentSlot() const;
    const events::EventRecord& componentRecord() const;
    std::string sectionName() const;

  private:
    struct LastEntry {
        int score = 1;
        bool weighted = false;
        std::string contract, declarer, lead, result;
    };
    EntryResult act(const std::string& entry, bool fromEnter);
    EntryResult refuse(const std::string& message);
    bool store(int row, const LastEntry& e, bool remember);
    void saveChosen();
    void autoNext();
    void fillTableAndRound();
    int partnerPosition() const;
    std::vector<int> componentList() const;
    int storedBoardOfRow(int row) const;
    int shownBoardOfRow(int row) const;

    app::Context& ctx_;
    events::OpenEvent& open_;
    standings::Standings& standings_;
    int comp_ = 0;
    int table_ = 0;
    int round_ = 0;
    int cursor_ = 0;
    std::optional<LastEntry> last_;
    std::vector<std::string> heads_;
    std::vector<ScoreRow> rows_;
    std::vector<InfoRow> info_;
    standings::MatchOutcome match_;
    std::vector<std::string> adjustItems_;
    double adjustMax_ = 0;
    scoring::MatchAdjustPanel adjPanel_;
};

}  // namespace kestrova::entry
