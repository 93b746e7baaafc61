#pragma once
// Stores board results at the table the view shows: an entry read by the entry parser, checked on the
// board as it is numbered at the table, written into the component with its contract codes, the
// match recomputed and the component saved. Also the weighted-score panel, the arrow switch,
// "Clear Scores" and the match adjustments of the table.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "entry/TableView.h"
#include "events/OpenEvent.h"
#include "scoring/Adjustments.h"
#include "scoring/EntryParser.h"

namespace kestrova::entry {

/// The ticks of the score screen ("Vortell"/"Scoring", each 0 or 1).
struct EntrySettings {
    bool omitLastZero = false;   ///< "NoTrailZeros": a typed plain number is multiplied by 10
    bool autoNextTable = false;  ///< "AutoBoard"
    bool omitVulCheck = false;   ///< "OmitVulCheck": any vulnerability is legal
    bool usStyle = false;        ///< "USStyle": tricks above book in contract entries
    static EntrySettings load(app::SettingsStore& settings);
    void save(app::SettingsStore& settings) const;
    scoring::EntryOptions options() const { return {omitLastZero, omitVulCheck, usStyle}; }
};

/// What became of an entry.
struct EntryResult {
    /// The entry was stored (a score, "D", an arrow switch).
    bool stored = false;
    /// The refusal ("" when none); nothing was stored and the cursor stays on its row.
    std::string message;
    /// The row the cursor is on afterwards (0-based).
    int row = 0;
};

/// A question an entry needs answered before anything is stored.
struct EntryQuestion {
    enum class Kind {
        /// The entry would replace a different result the board holds (a delete included). The
        /// default answer, No, keeps what is stored.
        Replace,
        /// "Pls confirm Arrowswitch".
        ArrowSwitch,
    };
    Kind kind = Kind::Replace;
    std::string text;
    int board = 0;       ///< Replace: the board as numbered at the table
    std::string stored;  ///< Replace: the result it holds, as described in the text
};

/// The answers given so far to the questions of one entry.
struct EntryAnswers {
    bool replaceConfirmed = false;
    bool arrowSwitchConfirmed = false;
};

/// One run of an entry with the answers given so far.
struct EntryStep {
    /// What became of the entry; not meaningful while `question` is set.
    EntryResult result;
    /// The question to ask before running the entry again with its answer; nothing was stored.
    std::optional<EntryQuestion> question;
    /// "Auto Next Table" after a stored entry that completed the table: the table to offer with
    /// kMoveToNextTable (0 when none is offered), or the note that every table is scored.
    int nextTable = 0;
    std::string note;
};

inline constexpr const char* kMoveToNextTable = "Move to next unscored Table?";
/// The end of the command line's refusal when a replacement was not agreed to.
inline constexpr const char* kStoredResultsKept = "Nothing was stored: the results are kept.";

/// A list of results refused because a replacement was not agreed to: the board, what it holds, and
/// kStoredResultsKept.
app::Outcome replacementRefused(const EntryQuestion& question);

/// A result as the questions name it: the contract with its result, declarer and lead when there is
/// one, then the score ("NS 420", "NS -100", "passed out", "60%/40%", "a weighted score").
std::string describeResult(int score, int contractCode, char declarer, int leadCode, int resultCode);

class BoardEditor {
  public:
    /// Edits the table `view` shows; reads the ticks from the settings of `ctx`. Questions, notes and
    /// refusals come back to the caller.
    BoardEditor(app::Context& ctx, events::OpenEvent& open, TableView& view);

    /// The table edited.
    TableView& view() { return view_; }

    EntrySettings settings;
    scoring::WeightedScoresPanel panel;

    /// How an accepted change is saved (the component and its partner). The command line replaces it
    /// to save a whole batch of entries at once.
    std::function<void(const std::vector<int>& slots)> save;

    /// Handles one entry (as parseEntry reads it) on the cursor row with `answers`. A score, "D" or
    /// "W" is stored and the cursor moves to the next board, wrapping; an entry that would replace a
    /// different result the board holds stops first at a Replace question naming the board and that
    /// result. "R" repeats the last entry typed at this table, "A" switches the board's seats after
    /// "Pls confirm Arrowswitch", "S" shows the board's weighted score in the panel, "N" and "P" choose
    /// the next or previous table. An empty entry repeats on a board without a score and moves on from
    /// a scored one. Without a board only "N" and "P" do anything. With "Auto Next Table", a stored
    /// entry that leaves no board of the table without a result offers the next table that has one.
    /// Asks nothing and shows nothing itself.
    EntryStep step(const std::string& entry, const EntryAnswers& answers);

    /// The results of the shown table typed as a list, as the command line takes them: entry i goes to
    /// the i-th board of the block. Each must be a result form: a score, an adjusted score, a contract,
    /// "D", or "R" (or an empty entry on a board without a score) repeating an entry before it; an
    /// empty entry on a scored board leaves it as it is. The keys that choose another table, switch
    /// seats or work the weighted-score panel are not results here. Every entry is stored or none:
    /// refused, with the records as they were, when the table has no match in the round (or the round
    /// is not drawn in the section), when there are more entries than boards, or at the first entry
    /// that is not a result form ("Invalid contract details", naming the entry) or is refused on its
    /// board (the refusal as `enter` gives it). An entry that would replace a different result the
    /// board holds stops the run at its Replace question, with the records as they were, unless its
    /// row (0-based) is in `replaceConfirmed`. Done: the changed slots saved once through `save`.
    struct ResultsStep {
        app::Outcome outcome;
        std::optional<EntryQuestion> question;
        int row = 0;  ///< the row of the question
    };
    ResultsStep enterResults(const std::vector<std::string>& entries, const std::set<int>& replaceConfirmed);

    /// "Clear Scores": after "Pls confirm you want to clear all the displayed scores?" (id "clear")
    /// clears every board of the block. Done when cleared; declined on No; refused without a section.
    app::Step<> clearScores(const app::Answers& answers);

    /// Chooses a value in the NS or EW adjustment list; stores the adjustment and redraws. The
    /// outcome's messages are the caller's to show.
    scoring::MatchAdjustOutcome chooseAdjust(const std::string& nsValue, const std::string& ewValue);

    /// "Return to Event Menu": saves the ticks, the chosen session and section, and the event.
    void returnToMenu();

  private:
    struct LastEntry {
        int score = 1;
        bool weighted = false;
        std::string contract, declarer, lead, result;
    };
    EntryResult refuse(const std::string& message) const;
    /// Stores `e` on the row's board and remembers it as the entry a repeat gives.
    void store(int row, const LastEntry& e);
    void saveChosen();
    /// The Replace question for `e` on the row's board, or nothing when the board holds no result or
    /// the same one.
    std::optional<EntryQuestion> replacement(const ScoreRow& row, const LastEntry* e) const;
    void autoNext(EntryStep& s) const;
    /// The last entry, while the table it was typed at is still chosen.
    const LastEntry* last() const;

    app::Context& ctx_;
    events::OpenEvent& open_;
    TableView& view_;
    std::optional<LastEntry> last_;
    int lastChoice_ = 0;
};

}  // namespace kestrova::entry
