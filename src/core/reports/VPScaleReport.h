#pragma once
// The printable victory point scale of an event: the scale's bands or continuous values as a grid.
#include <optional>
#include <string>

#include "reports/Grid.h"

namespace kestrova::reports {

/// The printable scale, or the message that refuses it.
struct VPScaleGrid {
    std::optional<Grid> grid;
    /// "Pls specify Number of Boards per Match", "VP Scales not applicable to Point A Board?" or
    /// "No VP Scale Set" when there is no grid.
    std::string message;
    bool ok() const { return grid.has_value(); }
};

/// The grid of a scale for matches of `boards` boards, and when `shortBoards` > 0 and the scale has
/// a short form (EBU, SBU, WBF-C, WBF-D) a second block for short matches of that many boards.
/// `scoringText` is shown after "Scoring: ". The grid's save name is "VPScale".
VPScaleGrid vpScaleGrid(int scoringMethod, int scale, int boards, int shortBoards,
                        const std::string& scoringText = "");

}  // namespace kestrova::reports
