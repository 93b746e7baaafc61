#pragma once
// A grid as a real spreadsheet (.xlsx): numbers as numbers with the decimals shown, the heading rows
// bold with the first of them frozen, title rows merged across the columns, column widths fitted.
#include <string>

#include "reports/Grid.h"

namespace kestrova::reports {

/// The bytes of an .xlsx workbook of one sheet (named after the grid's title) holding the grid. A cell
/// whose text reads as a decimal number ("12", "-3.50") becomes that number with as many decimals
/// shown, unless it is marked `asText` or left-aligned (the alignment of names and other texts);
/// empty cells stay empty. Throws app::KestrovaError when
/// the workbook cannot be made.
std::string gridXlsx(const Grid& g);

}  // namespace kestrova::reports
