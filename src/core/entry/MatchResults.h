#pragma once
// Match results entry: events that take one result per match (IMPs, VPs or board-a-match points)
// instead of board scores. The rules of a result (what may be typed, what the opponents get) are free
// functions over the event record; `MatchResults` is the state of the entry screen for one open event:
// the round shown, its grid of matches, the running totals, the information grid and the awaited list.
//
// A match sits at table t of a section: the line-1 component holds the result of the team sitting
// North-South there (the grid's first team), the line-2 component at the same table that of the
// line-1 East-West team (the grid's second team). Results live in the grid until the round is changed
// or "OK" is pressed; then storeResults writes them into the in-memory records.
//
// Typical use (the screen, the command line):
//     MatchResults mr(ctx, open, standings, names);
//     mr.open();               // saves the event, shows the last drawn round
//     mr.chooseRound(3);
//     if (mr.selectTeam("7")) mr.enterResult("-12");
//     mr.ok();                 // stores the grid and saves the event
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "app/Progress.h"
#include "events/OpenEvent.h"
#include "players/Names.h"
#include "standings/Standings.h"

namespace kestrova::entry {

/// What one match result is counted in.
enum class ResultUnit {
    Imps,    ///< `ResultsMode` 1: the IMP margin, converted by the event's scale
    VPs,     ///< `ResultsMode` 2 with IMPs scoring: victory points as entered
    Points,  ///< `ResultsMode` 2 with point-a-board scoring: board points as entered
};

/// The unit of the event's results: `ResultsMode` 1 is IMPs; otherwise VPs, or points for
/// point-a-board scoring.
ResultUnit resultUnit(const events::EventRecord& ev);
/// The caption of the result box: "IMPs", "VPs" or "Points".
std::string resultLabel(ResultUnit unit);

/// The largest VPs (or points) one team can score in a match of `boards` boards: 2 x boards for
/// point-a-board; 10 on a short-triple row; 25 on the scales WBF (2) and IRL (3); 30 on ACBL30 (5);
/// 20 otherwise. Not used for IMPs (whose limit is 200 either way).
double largestResult(const events::EventRecord& ev, int boards, bool shortTriple);

/// The opponents' VPs (or points) when one team scored `result`: F - result, F being 2 x boards for
/// point-a-board, 10 on a short-triple row, 30 on the scales 2, 3 and 5 and 20 otherwise; on the
/// 25-point scales (2, 3) at most 25. Rounded to hundredths (the unit results are stored in).
double opponentResult(const events::EventRecord& ev, int boards, bool shortTriple, double result);

/// The outcome of checking a typed result: the value, or the message that refuses it.
struct ResultCheck {
    std::optional<double> value;
    std::string message;
    bool ok() const { return value.has_value(); }
};

inline constexpr const char* kNonNumericInput = "Non-Numeric Input";
inline constexpr const char* kImpsRange = "Invalid Entry - Imps must be between -200 and 200";
inline constexpr const char* kImpsUnit = "Imps must be in minimum units of 1";
inline constexpr const char* kVPsUnit = "VPs must be in minimum units of 0.5";
inline constexpr const char* kInvalidTeamNumber = "Invalid Team Number";
inline constexpr const char* kResultAlreadyEntered = "Result already entered?";
inline constexpr const char* kPleaseEnterTeam = "Please enter Team Number";
inline constexpr const char* kConfirmCancel =
    "Confirm you wish to Cancel... All newly entered results will be lost ?";

/// `validResult` without the screen: checks `text` as a result of a row of `boards` boards, in the
/// event's unit. A plain decimal number (blanks around it allowed) below 32768 in absolute value;
/// IMPs whole and within -200..200; VPs on the band scales (codes below 6) in steps of 0.5; VPs and
/// points from 0 to `largestResult`. The message names the first rule broken.
ResultCheck checkResult(const events::EventRecord& ev, int boards, bool shortTriple, const std::string& text);

/// The whole number stored for a VP value: VPs x 100 rounded to the nearest whole number (halves away
/// from zero). events::kNoVPs (99) marks "no result" in the records, so a value that would store as 99
/// (0.99 VPs) is stored as 100 rather than be lost.
int vpHundredths(double vps);

/// One match of the round shown: a table of a section.
struct MatchRow {
    int line1 = 0;             ///< slot of the section's line-1 component
    int line2 = 0;             ///< slot of its line-2 component, 0 when the section has none
    int table = 0;             ///< table number within the components
    std::string section;       ///< the two components' section names, or "Short Triple" / "Long Triple"
    int team1 = 0;             ///< line-1 North-South team (event team number), 0 = none
    int team2 = 0;             ///< line-1 East-West team
    int boards = 0;            ///< boards of the match
    bool triple = false;       ///< one of the round's three triple tables
    bool shortTriple = false;  ///< a short-triple match
    /// The two results: IMPs in IMPs mode, else VPs or points. Empty = none entered.
    std::optional<double> result1, result2;
    /// IMPs mode: the VPs of each team from the scale (the grid's VP column).
    std::optional<double> vps1, vps2;

    bool hasTeams() const { return team1 > 0 && team2 > 0; }
    bool hasResult() const { return result1.has_value(); }
    /// Whether `team` plays in this match, and on which side (1, 2; 0 = not here).
    int sideOf(int team) const { return team <= 0 ? 0 : team == team1 ? 1 : team == team2 ? 2 : 0; }
};

/// The information grid ("Total Rounds", "Played Rounds", "Assigned Rounds", "Highest IMPs").
struct RoundInfo {
    int totalRounds = 0;
    /// The highest k such that every match of rounds 1..k has a result.
    int playedRounds = 0;
    int assignedRounds = 0;
    /// IMPs mode: the largest IMP result entered in the round shown (0 when none).
    std::optional<int> highestImps;
    /// The grid's lines as they are shown: caption and figure.
    std::vector<std::pair<std::string, std::string>> lines() const;
};

/// The awaited list: "Await " n " Scores" above "Awaiting Results".
struct AwaitedList {
    std::string head;
    std::vector<std::string> items;
};

/// One line of the totals list: the team's VPs up to the previous round plus its adjustment, and
/// in the round shown its results entered so far.
struct TotalLine {
    int team = 0;
    double total = 0;
};

/// The team chosen for the next result, with the totals shown beside it.
struct TeamSelection {
    int row = -1;  ///< index into rows()
    int side = 0;  ///< 1 or 2: the team's column in the row
    int team = 0;
    int opponent = 0;
    double teamTotal = 0;  ///< shown total: before the result, then with it
    double opponentTotal = 0;
};

class MatchResults {
  public:
    /// Works on the open event; the totals are gathered into `standings`, the team names read from
    /// `names`. A VP scale that cannot give the VPs of a result is reported to `reportError`; questions
    /// and refusals come back to the caller.
    MatchResults(app::Context& ctx, events::OpenEvent& open, standings::Standings& standings,
                 players::Names& names, app::ErrorReport reportError);

    /// Opening the screen: saves the event first when `saveFirst` (so "Cancel" can return to it), reads
    /// the "BigScreen" setting and shows the last drawn round (nothing when no round is drawn).
    void open(bool saveFirst = true);

    int eventSlot() const { return slot_; }
    const events::EventRecord& event() const;
    ResultUnit unit() const;
    bool impsMode() const { return unit() == ResultUnit::Imps; }
    /// Rounds 1..`CurrentRound`.
    std::vector<int> rounds() const;
    /// The round shown, 0 when none.
    int round() const { return round_; }

    /// Choosing a round: stores the grid of the round shown before, builds the grid of round `r` from
    /// its table assignments, reads its stored results and the totals up to round r - 1. Throws
    /// std::out_of_range for a round outside 1..15.
    void chooseRound(int r);

    const std::vector<MatchRow>& rows() const { return rows_; }

    /// `validResult`: checks a result typed for row `row`; refused with the check's message (warning
    /// icon).
    app::Expected<double> validResult(int row, const std::string& text) const;
    /// `validEntry`: whether row `row` holds two teams and a valid result; recomputes the row.
    bool validEntry(int row);

    /// Step 1 of an entry: a team number typed. Refused with "Invalid Team Number" or "Team n not
    /// found?"; done with the warning "Result already entered?" when its match already has a result
    /// (the team is still chosen). The team is looked up in the first team column first, then the
    /// second.
    app::Outcome selectTeam(const std::string& text);
    /// The team chosen, if any.
    const std::optional<TeamSelection>& selection() const { return selection_; }
    /// Forgets the team chosen (the boxes cleared).
    void clearSelection() { selection_.reset(); }

    /// Step 2: the chosen team's result. Validates it, gives the opponents theirs by the scale's rules,
    /// updates both shown totals and asks for confirmation (id "confirm", OK/Cancel, OK preselected; the
    /// text is lastConfirmation). OK writes the row and completes it by setResult; Cancel restores the
    /// totals and comes back declined. The selection is cleared either way. Refused, with the check's
    /// message, for a value that cannot be taken (the team stays chosen), and with "Please enter Team
    /// Number" without a team. Done when the row was written.
    app::Step<> enterResult(const std::string& text, const app::Answers& answers);
    /// A split result: the chosen team's and its opponents' results both given. Both are validated;
    /// on OK both are stored as given.
    app::Step<> enterSplit(const std::string& teamText, const std::string& opponentText,
                           const app::Answers& answers);
    /// The confirmation the last entry asked (empty before any).
    const std::string& lastConfirmation() const { return lastConfirmation_; }

    /// `setResult`: completes row `row` from its first result (unless `bothGiven`): the second
    /// result, the VPs of both in IMPs mode; refreshes the big-screen lines.
    void setResult(int row, bool bothGiven);
    /// `storeResults`: writes the grid of the round shown into TeamIMPResult and TeamVPResult of the
    /// in-memory records. A row without a result stores events::kNoResult and events::kNoVPs.
    void storeResults();
    /// `loadResults`: reads the stored results of the round shown into the grid.
    void loadResults();

    /// The totals list: every team of the event with its total (VPs up to the previous round, its VP
    /// adjustment, and the results entered in the round shown).
    std::vector<TotalLine> totalsList() const;
    /// The total of one team as the totals list shows it.
    double teamTotal(int team) const;
    /// `roundInfo`: the information grid.
    RoundInfo roundInfo() const;
    /// `missingScores`: the matches of the round shown that still have no result.
    AwaitedList missingScores() const;

    /// The "Big Screen" tick (read from the settings on opening, saved by "OK").
    bool bigScreen = false;
    /// The big-screen lines of the last result set: each team with its result and total.
    const std::vector<std::string>& bigScreenLines() const { return bigScreenLines_; }
    /// The grid's column heads in the unit of the event.
    std::vector<std::string> columnHeads() const;
    /// The cells of a row as the grid shows them.
    std::vector<std::string> rowCells(int row) const;

    /// "OK": stores the grid, saves the event and the "BigScreen" setting.
    void ok();
    /// "Cancel": asks kConfirmCancel (id "cancel", Yes/No, No preselected); on Yes reloads the event as
    /// it was saved when the screen opened. Done when cancelled, declined on No.
    app::Step<> cancel(const app::Answers& answers);

    /// A result value as the grid shows it: a whole number without decimals, else up to two decimals.
    static std::string formatValue(double v);

  private:
    const MatchRow& row(int i) const;
    MatchRow& row(int i);
    /// The VPs a side of a row scored (IMPs mode: from the scale), empty when none.
    std::optional<double> sideVPs(const MatchRow& r, int side) const;
    /// The VPs of `imps` for a row's team by the event's scale (0 when the scale gives nothing).
    double impsToVPs(const MatchRow& r, double imps) const;
    /// The total shown for `team` with row `row` (if any) counted as `rowVPs`.
    double totalWith(int team, int rowIndex, std::optional<double> rowVPs) const;
    bool roundComplete(int r) const;
    app::Step<> confirmAndWrite(const std::vector<double>& values, const app::Answers& answers);
    /// The check of a result typed for the chosen team's row.
    app::Expected<double> checked(const std::string& text) const;
    void buildRows(int r);
    void loadPreviousTotals();

    app::SettingsStore& settings_;
    events::OpenEvent& open_;
    standings::Standings& standings_;
    players::Names& names_;
    app::ErrorReport reportError_;
    int slot_ = 0;
    int round_ = 0;
    std::vector<MatchRow> rows_;
    /// [team 0..1000]: VPs up to the previous round plus the team's adjustment.
    std::vector<double> previous_;
    std::optional<TeamSelection> selection_;
    std::vector<std::string> bigScreenLines_;
    std::string lastConfirmation_;
    /// The entry the confirmation was asked for, with its VPs.
    struct AskedEntry {
        int row = 0, team = 0;
        double teamValue = 0, oppValue = 0, teamVPs = 0, oppVPs = 0;
    };
    std::optional<AskedEntry> asked_;
};

}  // namespace kestrova::entry
