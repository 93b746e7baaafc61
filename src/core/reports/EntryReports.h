#pragma once
// The printed forms of the entry screens: one table's board scores and one round's match results.
#include <filesystem>
#include <string>

#include "reports/Grid.h"

namespace kestrova::entry {
class TableView;
class MatchResults;
}  // namespace kestrova::entry

namespace kestrova::reports {

/// "Print Scores": the score grid of the table shown, headed "Board", captioned section + " Round " +
/// r + " Table " + t. The grid's save name is "Scores".
Grid scoresGrid(const entry::TableView& se);

/// Writes the printed score grid as text to "Scores.txt" in `reportsFolder` (created when missing),
/// replacing the file whole; gives the file.
/// Throws app::FileError when the file cannot be written.
std::string writeScoresText(const entry::TableView& se, const std::filesystem::path& reportsFolder);

/// The round shown on the match results screen as the report "Match Scores" (file name
/// "MatchScores"), under the event's short header when there is one.
Grid matchScoresGrid(const entry::MatchResults& mr, const std::string& eventHeaderShort);

}  // namespace kestrova::reports
