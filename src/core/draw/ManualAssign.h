#pragma once
// Changing a round's draw by hand, and the teams the draw leaves out or seats at a fixed table:
// the assignment grid of a round, "Set Manual Assignments" with its checks and its report of
// duplications and omissions, present and missing teams, and sitters.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Context.h"
#include "app/Outcome.h"
#include "draw/RoundDraw.h"
#include "events/EventStore.h"
#include "events/OpenEvent.h"
#include "players/Names.h"
#include "standings/Standings.h"

namespace kestrova::draw {

/// One row of the assignment grid: a table of a section of the shown round.
struct AssignRow {
    int line1 = 0;        ///< the section's line-1 component (slot)
    int line2 = 0;        ///< its line-2 partner (slot), 0 when none
    int table = 0;        ///< table number within the component
    std::string label;    ///< "Section - Table" column
    int ns = 0;           ///< line-1 North-South team
    int ew = 0;           ///< line-1 East-West team
    bool triple = false;  ///< one of the round's triple tables
};

/// `cboInRound_Click`: the grid of `round` of the open event, one row per table of every section.
std::vector<AssignRow> assignmentGrid(events::OpenEvent& open, int round);

/// The typed text of a row's two team cells, in grid order.
struct RowEntry {
    std::string ns, ew;
};

inline constexpr const char* kEntriesNumeric = "Entries must be Numeric";
inline constexpr const char* kNotAssigned =
    " - Not Assigned (or in Long Triple II or Assigned against Missing Team)";
inline constexpr const char* kConfirmManual = "Please confirm you wish to set these Assignments?";

/// The checked grid of "Set Manual Assignments", ready to be written.
struct ManualCheck {
    int round = 0;
    std::vector<AssignRow> rows;
    std::vector<std::pair<int, int>> teams;  ///< per row: NS and EW team (0 = empty)
    std::vector<std::string> report;         ///< duplications, repeats, omissions; empty when none
    std::filesystem::path reportFile;        ///< "AssignReport.txt" in the reports folder
    /// The report as the scorer is shown it ("" when there is nothing to report).
    std::string reportText() const;
};

/// The checks of "Set Manual Assignments" for `round` (0 = none chosen) of the open event with the
/// grid's `entries` (one per row of assignmentGrid, same order): the cells, the triple's cycle, and
/// the report, which is written to its file. Refused when a check fails; nothing is changed.
/// The report's VPs are the ranking after the round before, gathered into `standings` (the names
/// refreshed on the way); the report file goes into the context's reports folder.
app::Expected<ManualCheck> checkManualAssignments(const app::Context& ctx, events::OpenEvent& open,
                                                  standings::Standings& standings, players::Names& names,
                                                  int round, const std::vector<RowEntry>& entries);

/// Writes a checked grid into both lines' `TableAssign` and seat cells (scores are kept) and saves
/// the event: "Assignments set OK".
app::Outcome applyManualAssignments(events::OpenEvent& open, const ManualCheck& check);

/// What "Set Manual Assignments" did.
struct ManualResult {
    app::Outcome outcome;              ///< done, refused, or declined at the confirmation
    bool stored = false;               ///< the assignment was written and saved
    std::vector<std::string> report;   ///< lines reported (duplications, repeats, omissions); empty when none
    std::filesystem::path reportFile;  ///< "AssignReport.txt" in the reports folder
};

/// A team of the present or missing list: its number right-aligned in four characters, two blanks
/// and its name.
struct TeamItem {
    int team = 0;
    std::string text;
};

/// Present teams (not missing), in number order, named from `names`.
std::vector<TeamItem> presentTeamList(events::OpenEvent& open, players::Names& names);
/// Missing teams, in number order, named from `names`.
std::vector<TeamItem> missingTeamList(events::OpenEvent& open, players::Names& names);

using events::kMaxMissingTeams;
using events::kMaxSitters;

/// Moves a present team to the missing list, or back; saves the lists (saveMissingDetails). Refused,
/// with nothing changed, for a team that is not in the list it leaves or when 100 teams are missing.
/// These ask nothing: a team with results leaves the standings (markMissingAsking asks first).
app::Outcome markMissing(events::OpenEvent& open, standings::Standings& standings, int team);
app::Outcome markPresent(events::OpenEvent& open, standings::Standings& standings, int team);
/// Moves several teams at once, saving once: when any of them cannot move (as above, or named twice)
/// nothing changes and the refusal names the first such team.
app::Outcome markMissing(events::OpenEvent& open, standings::Standings& standings,
                         const std::vector<int>& teams);
app::Outcome markPresent(events::OpenEvent& open, standings::Standings& standings,
                         const std::vector<int>& teams);

/// The rounds in which `team` has results in the open event: a scored board (board scores) or a match
/// result (match results) at a table where it plays.
std::vector<int> roundsWithResults(events::OpenEvent& open, int team);

/// The answers to the questions of marking teams missing.
struct MissingAnswers {
    bool resultsAccepted = false;  ///< teams that have results leave the standings
};

/// One run of marking teams missing with the answers given so far.
struct MissingStep {
    /// Done when the teams were marked and saved; refused (nothing changed) as markMissing refuses.
    /// Not meaningful while `question` is set.
    app::Outcome outcome;
    /// Asked before anything is stored when a team has results: which rounds, and that a missing team
    /// leaves the standings.
    std::optional<std::string> question;
    /// Once marked: the first round whose draw holds one of the teams without a result of that team in
    /// it, and the question offering to draw that round again (0 and "" when there is none).
    int redrawRound = 0;
    std::string redrawQuestion;
};

/// Marks `teams` missing, as markMissing, once `answers` accept what it takes away.
MissingStep markMissingStep(events::OpenEvent& open, standings::Standings& standings,
                            const std::vector<int>& teams, const MissingAnswers& answers);

/// The note of a drawn round that still holds a team now missing, its draw not run again.
std::string drawStillHoldsMissingTeam(int round);

/// `saveMissingDetails`: `missing` (sorted, at most 100) into `MissingTeams` of the control event and
/// every component, the TeamMissing flags of `standings`, and saves the event.
void saveMissingDetails(events::OpenEvent& open, standings::Standings& standings, std::vector<int> missing);

/// A sitter and its table position.
struct Sitter {
    int team = 0;
    int table = 0;
    bool operator==(const Sitter&) const = default;
};

/// A table a sitter can be given: its label ("A/B - Table 3") and table position.
struct TableChoice {
    std::string label;
    int position = 0;
};

/// The sitters in team-number order.
std::vector<Sitter> sitterList(events::OpenEvent& open);
/// "Team": present teams without a fixed table.
std::vector<TeamItem> sitterTeamChoices(events::OpenEvent& open, players::Names& names);
/// "Table": the table positions of the first session's sections not yet given to a sitter.
std::vector<TableChoice> freeTables(events::OpenEvent& open);

/// Makes `team` a sitter at `tablePosition` (a free table), or releases it; saves (saveSitterDetails).
/// Refused, with nothing changed, for an unknown or missing team, a table that is taken or not in the
/// event, a team that already sits, or a 41st sitter.
app::Outcome addSitter(events::OpenEvent& open, players::Names& names, int team, int tablePosition);
app::Outcome removeSitter(events::OpenEvent& open, int team);

/// `saveSitterDetails`: `sitters` in team-number order into `SitterTeam` / `SitterSetting` of the
/// control event and every component (the rest 0), and saves the event.
void saveSitterDetails(events::OpenEvent& open, std::vector<Sitter> sitters);

/// The screen's notes about sitters for the open event's movement.
std::vector<std::string> sitterNotes(events::OpenEvent& open);

}  // namespace kestrova::draw
