#pragma once
// The output formats of a report: a Grid in, text out (or a file written whole). Every front end
// writes its reports through these, so a report reads the same wherever it is shown or saved.
#include <filesystem>
#include <string>
#include <string_view>

#include "app/TextUtil.h"
#include "reports/Grid.h"

namespace kestrova::reports {

/// The exports of a grid: text, CSV, web table (.htm), Excel (the web table under an .xls name),
/// spreadsheet (.xlsx) and PDF (the text on A4 pages).
enum class Format { Text, Csv, Html, Xls, Xlsx, Pdf };

struct TextOptions {
    /// Blanks between two columns.
    int gap = 2;
    /// Cells lose their leading and trailing blanks before the columns are measured. Off, a cell's
    /// blanks count towards its width.
    bool trimCells = true;
};

/// The grid as plain text, one line a row ending "\n": every column as wide as its widest cell in the
/// rows that are not merged, right-aligned cells padded on the left (centred cells on both sides),
/// `gap` blanks between columns; a merged row writes its first cell alone. Trailing blanks are dropped.
std::string gridText(const Grid& g, const TextOptions& options = {});

/// The grid as CSV, one line a row ending "\n": cells joined by ","; a merged row writes its first
/// cell alone. A cell holding a comma, a double quote or a line end is quoted, its quotes doubled.
std::string gridCsv(const Grid& g);

/// The grid as a web table (UTF-8): the page head with the title and the style sheet (Arial, collapsed
/// borders, odd and even rows, alignment classes), then one table: heading rows as `th` cells, merged
/// rows as one `th` spanning every column (`colspan=100%`; for Excel the column count), other rows
/// `<tr class="odd">`/`"even"` alternately with `td` cells classed by alignment, bold cells in
/// `<strong>`, empty cells "&nbsp;". Excel's table has `border=1`. Every text is escaped.
std::string gridHtml(const Grid& g, bool excel = false);

/// "Web Text": the web table of gridHtml scrolling in a `<MARQUEE SCROLLAMOUNT="speed">`.
std::string gridWebText(const Grid& g, int speed);

/// A CSV field of a report: the text as spreadsheetText keeps it, quoted (its quotes doubled) when it
/// holds a comma, a double quote or a line end.
std::string csvField(std::string_view text);

/// A cell's text as a spreadsheet keeps it text: a text that a spreadsheet would evaluate (one that
/// begins with "=" or "@", or with "+" or "-" without being a plain number like -1 or -0.5) gets a
/// leading apostrophe; any other text is given back as it is.
std::string spreadsheetText(std::string_view text);

/// A cell of a web table that a spreadsheet opens (the .xls): the cell as it is, or, when a
/// spreadsheet would evaluate its trimmed text, that text as spreadsheetText keeps it.
std::string spreadsheetCell(std::string_view text);

/// The text with "&", "<", ">", '"' and "'" written as HTML entities.
using app::htmlEscape;

/// The grid in `format` with the default options: the text of the text formats, the file's bytes of
/// .xlsx and PDF (the text form in Courier 10). Throws app::KestrovaError when a PDF or spreadsheet
/// cannot be made.
std::string renderGrid(const Grid& g, Format format);

/// The file name extension of a format, with its dot (".txt", ".csv", ".htm", ".xls", ".xlsx", ".pdf").
std::string extensionOf(Format format);

/// Writes `bytes` to `target` whole: they go to a temporary file beside it which then replaces it, so
/// a failed write leaves the previous file as it was. Creates the folder when missing. Throws
/// app::FileError naming `target` when the file cannot be written.
void writeReportFile(const std::filesystem::path& target, std::string_view bytes);

/// Writes the grid in `format` to `target` (as writeReportFile).
void writeGridFile(const Grid& g, Format format, const std::filesystem::path& target);

}  // namespace kestrova::reports
