#pragma once
// The board comparisons of a team match: team-of-four IMPs, board-a-match points and the cross-IMPs
// of one table. They bring together the plain scores (scoring/Scores.h) and the adjusted and
// weighted scores (scoring/Adjustments.h); neither of those depends on this file.
#include <span>

#include "events/EventRecord.h"
#include "scoring/Scores.h"

namespace kestrova::scoring {

/// Team-of-four IMPs. Table A is the table being computed, table B the other table of the match
/// (the two teams sitting the other way round). `componentA`/`componentB` are the component records
/// holding the tables; they are read only for weighted scores (their SplitScores). An unscored or
/// invalid score, or two weighted scores, give NoResult; an adjusted score gives adjImps with a unit
/// of 3 IMPs.
BoardResult teamOf4Imps(const events::EventRecord& componentA, int scoreA,
                        const events::EventRecord& componentB, int scoreB);

/// Board-a-match points (2 win, 1 tie, 0 loss; fractions for adjusted and weighted scores).
/// Actual scores within `tolerance` points of each other tie.
BoardResult teamOf4Pab(const events::EventRecord& componentA, int scoreA,
                       const events::EventRecord& componentB, int scoreB, int tolerance = 0);

/// One table's result of a board, as cross-IMPs gather them.
struct CrossImpsTable {
    const events::EventRecord* component = nullptr;  ///< holds the table (for weighted scores)
    int nsScore = Unscored;
    int nsTeam = 0;
    int ewTeam = 0;
};

/// Cross-IMPs of one table on a board: its North-South score is compared (teamOf4Imps) with every
/// table of `board` (which may include the table itself) except tables where either team is one of
/// this table's two teams, tables without both teams, and tables holding an adjusted score. The
/// result is the sum of the valid comparisons divided by their number, to 2 decimals; NoResult when
/// none was valid or when `ownBoardSet` (the third table of a triple playing its own boards).
/// Adjusted scores at other tables are counted apart: they neither add to the sum nor dilute the
/// average (the sum is scaled by (valid + adjusted) / valid and divided by valid + adjusted, which
/// is the plain average over the valid comparisons). An adjusted score at this table gives adjImps
/// with a unit of 2 IMPs against nothing.
BoardResult pairCrossImps(const CrossImpsTable& self, std::span<const CrossImpsTable> board,
                          bool ownBoardSet = false);

}  // namespace kestrova::scoring
