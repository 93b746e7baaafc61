#pragma once
// Hand diagrams of a deal set: the text layout, boards side by side in rows, and one board as an
// HTML table.
#include <filesystem>
#include <string>

#include "deals/Deals.h"

namespace kestrova::deals {

/// The text diagrams of the present boards `first` … `last`, `perRow` boards to a row, each in a
/// column 50 characters wide (69 when `wide`) from the second column. A board that is not a sound
/// deal shows its number and its problems in place of the hands. Lines end in "\n".
std::string printDealTXT(const DealSet& set, int first, int last, int perRow = 3, bool wide = false);

/// One board as a centred HTML table: North above, West and East beside the points compass, South
/// below, with the optimum results when the file gave them. A board that is not a sound deal gives its
/// number and its problems. Text of the file is escaped.
std::string printDealHTM(const DealSet& set, int board);

/// The hand-record printout of a deal file: "DealFile - " + the path, then the diagrams of the file's
/// board range, three to a row.
std::string handRecordText(const std::filesystem::path& dealFile, const DealSet& set);

}  // namespace kestrova::deals
