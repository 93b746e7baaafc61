#pragma once
// What the board score screen shows: the session, section, table and round choosers, the score and
// info grids of one table with its match computed, the cursor over the table's boards, the match
// adjustment lists and the missing-scores list. Storing a result is the board editor's
// (BoardEditor.h); the view is redrawn after it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Context.h"
#include "app/Outcome.h"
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
    std::string team;
    std::string mps;  ///< the team's IMPs of the match (board points in a point-a-board event)
    std::string vps, adj;
};

/// A row of the missing-scores / round-data list.
struct MissingRow {
    std::string table;  ///< section name and table number
    int round = 0;
    int ns = 0, ew = 0;
    int board = 0;       ///< the board as shown at the table
    std::string triple;  ///< " Lg", " Sh" or ""
    int position = 0;    ///< the component's position in the list in force (selectComponent)
    int tableNumber = 0;
};

class TableView {
  public:
    /// Opens on the open event: builds the adjustment lists for the event's scale and selects the
    /// session and section last used. Every match is computed into `standings`.
    TableView(app::Context& ctx, events::OpenEvent& open, standings::Standings& standings);
    /// What the opening has to tell, for the front end to show: the warning "Unrecognised VP Scale?"
    /// when the event's scale has no adjustments, else nothing.
    const app::Outcome& opened() const { return opened_; }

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
    /// Choosing a table or a round redraws and puts the cursor on the first board without a score.
    void selectTable(int table);
    void selectRound(int round);
    /// Where the scorer starts: the round in play (the last round of the chosen component whose
    /// tables have teams) and its first table with a board still to score (its first table when
    /// every board is scored).
    void selectRoundInPlay();
    /// The next (or previous) table of the component, wrapping round.
    void stepTable(bool next);
    /// Australian events pick a team's initial number instead of a table; refused with "Table unused".
    app::Outcome selectAustralianTeam(int number);
    /// Counts the choices that put another table in front of the scorer (another table, section or
    /// session): an entry to repeat belongs to the choice it was typed in.
    int choiceCount() const { return choices_; }
    /// Remembers the session and section chosen, for the next opening.
    void rememberChoice(app::SettingsStore& settings) const;

    // ---- The two grids ----
    /// Redraws the grids of the chosen table and round and computes its match.
    void updateTable();
    const std::vector<std::string>& scoreHeads() const { return heads_; }
    const std::vector<ScoreRow>& rows() const { return rows_; }
    const std::vector<InfoRow>& info() const { return info_; }
    /// The info grid's headings: "", "TEAM", the match figure ("IMPs", or "MPs" for the board points
    /// of a point-a-board event), "VPs", "ADJ".
    std::vector<std::string> infoHeads() const;
    const standings::MatchOutcome& match() const { return match_; }
    /// The row of the first board without a score (0 when all are scored or there is none).
    int firstUnscoredRow() const;
    /// The row the cursor is on.
    int cursorRow() const { return cursor_; }
    void setCursorRow(int row);
    /// The row under the cursor, if the table has boards.
    const ScoreRow* cursorBoard() const;

    // ---- Match adjustments (line-1 components only) ----
    /// "0", then +max down to -max in steps of 0.5 without 0; empty for an unknown scale.
    const std::vector<std::string>& adjustItems() const { return adjustItems_; }
    double adjustMax() const { return adjustMax_; }
    bool adjustListsShown() const;
    const scoring::MatchAdjustPanel& adjustPanel() const { return adjPanel_; }

    /// Every board still without a score (`missingOnly`) or every board in play, of round `round`
    /// (0 = all rounds), over the components in force.
    std::vector<MissingRow> missingScores(bool missingOnly, int round) const;

    /// The slot of the chosen component.
    int componentSlot() const;
    const events::EventRecord& componentRecord() const;
    std::string sectionName() const;
    /// The chosen component and its partner line: the slots a change of the table is saved to.
    std::vector<int> changedSlots() const;

  private:
    void fillTableAndRound();
    /// Table t's boards of round r that have teams: how many, and how many still have no score.
    std::pair<int, int> seatedAndUnscored(int t, int r) const;
    void chosen();
    int partnerPosition() const;
    std::vector<int> componentList() const;

    app::Context& ctx_;
    events::OpenEvent& open_;
    standings::Standings& standings_;
    app::Outcome opened_;
    int comp_ = 0;
    int table_ = 0;
    int round_ = 0;
    int cursor_ = 0;
    int choices_ = 0;
    std::vector<std::string> heads_;
    std::vector<ScoreRow> rows_;
    std::vector<InfoRow> info_;
    standings::MatchOutcome match_;
    std::vector<std::string> adjustItems_;
    double adjustMax_ = 0;
    scoring::MatchAdjustPanel adjPanel_;
};

}  // namespace kestrova::entry
