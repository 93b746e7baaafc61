#pragma once
// The report file: one writer that every report (ranks, match scores, table scores, the VP scale, the
// club print...) writes its titles, heading cells and cells into, in one of three output modes:
//   Text       fixed-width columns for the printer, Notepad and PDF, with page markers
//   HTMLTable  an HTML page of tables (web table, Excel .xls, the scrolling display)
//   CSV        every cell trimmed and followed by a comma
// The writer keeps the report in memory (UTF-8); the report's file is written whole when the report is
// done (ReportFiles.h), so a report that fails leaves the previous file of its name as it was.
// Alongside the stream the writer keeps the cells as a Grid, from which a spreadsheet is made.
#include <string>
#include <string_view>
#include <vector>

#include "reports/Grid.h"
#include "reports/PrinterSettings.h"

namespace kestrova::reports {

enum class OutputMode { Text, HTMLTable, CSV };

/// The output mode of a report file type: 1 Text, 2 HTMLTable, 3 CSV, 4 Text (a scrolling page).
OutputMode outputModeOf(int fileType);

/// A page may break here: a line of exactly 80 "." characters.
inline const std::string kPageBreakHint(80, '.');
/// A page must break here: a line of exactly 80 "," characters.
inline const std::string kForcedPageBreak(80, ',');

/// The number of characters (code points) of a UTF-8 text.
size_t textWidth(std::string_view text);
/// `text` right-aligned in `width` characters (padded on the left; a longer text is kept whole), as
/// the "@" format pictures of the fixed-width columns.
std::string rightIn(std::string_view text, size_t width);
/// `text` left-aligned in `width` characters (padded on the right; a longer text is kept whole).
std::string leftIn(std::string_view text, size_t width);
/// The first `limit` characters of a UTF-8 text.
std::string cutTo(std::string_view text, size_t limit);

/// How a cell goes into a spreadsheet.
enum class CellData {
    Auto,  ///< a number when it reads as one, else text
    Text,  ///< always text (places, "=2" next to "3")
};

class ReportWriter {
  public:
    /// With `keepCells` the cells are kept as a Grid as well (cells()), for a spreadsheet.
    explicit ReportWriter(OutputMode mode, PrinterSettings settings = reportDefaults(),
                          bool keepCells = true);

    OutputMode mode() const { return mode_; }
    bool isHtml() const { return mode_ == OutputMode::HTMLTable; }
    bool isCsv() const { return mode_ == OutputMode::CSV; }
    bool isText() const { return mode_ == OutputMode::Text; }
    const PrinterSettings& settings() const { return settings_; }
    /// The HTML goes to a spreadsheet (the .xls): every cell's text a spreadsheet would evaluate is
    /// written so that it stays text (spreadsheetText), as CSV cells always are.
    void setSpreadsheet(bool spreadsheet) { spreadsheet_ = spreadsheet; }

    // ---- cell writers: an empty or blank text is "&nbsp;" in HTML; CSV trims it and adds ","; Text
    // writes it as given, without a line end ----

    /// HTML `<H1>`; CSV text + ","; Text the text.
    void printTitle(std::string_view text);
    /// HTML `<H2>`; as printTitle otherwise.
    void printSubTitle(std::string_view text);
    /// HTML `<TH ALIGN=CENTER>`; CSV and Text append the text (CSV: trimmed, with ",") to the HeaderLine.
    void printHeadCell(std::string_view text);
    /// HTML `<TH ALIGN=LEFT>`; as printHeadCell otherwise.
    void printHeadCellLeft(std::string_view text);
    /// HTML `<TH ALIGN=CENTER>`; CSV text + ","; Text the text.
    void printTHCell(std::string_view text);
    void printTHCellLeft(std::string_view text);
    /// HTML `<TH ALIGN=CENTER COLSPAN=n>`; CSV text and n commas; Text the text.
    void printTHSpan(std::string_view text, int n);
    void printTHLeftSpan(std::string_view text, int n);
    /// HTML `<TD ALIGN=CENTER COLSPAN=n>`; CSV text and n commas; Text the text.
    void printCellSpan(std::string_view text, int n);
    /// HTML `<TD ALIGN=CENTER>`; CSV text + ","; Text the text.
    void printCell(std::string_view text, CellData data = CellData::Auto);
    /// HTML `<TD ALIGN=LEFT>`; otherwise as printCell. Always text in a spreadsheet.
    void printCellLeft(std::string_view text);
    /// HTML `<TD ALIGN=LEFT ROWSPAN=n>`; otherwise as printCell.
    void printCellRowSpan(std::string_view text, int n);
    /// HTML `<TD NOWRAP=NOWRAP ALIGN=LEFT>`; otherwise as printCellLeft.
    void printCellNoWrap(std::string_view text);
    /// Ends the line (CSV and Text); nothing in HTML.
    void endLine();

    // ---- markup written by the report routines (HTML only; nothing in the other modes) ----

    /// `<TR BGCOLOR="colour">`.
    void rowStart(std::string_view colour);
    /// `</TR>`.
    void rowEnd();
    /// `</TABLE>`.
    void tableEnd();
    /// `<TABLE STYLE="font-family:font;font-size:sizept">` with the ranks font or the normal font.
    void printTableStart(bool ranks);
    /// Lays items side by side, `perRow` to a row: opens the table of a new row when (item - first) is a
    /// multiple of `perRow` (closing the previous one unless `item` is the first). The last, short
    /// row is 66.666666666% wide with one item fewer than a row holds, 33.333333333% with fewer still.
    void printTrHTMTable(int item, int first, int last, int perRow);
    /// The head of the HTML page: document type, content type (charset gb2312 when `country` is "China"
    /// or "Chinese Taipei", else iso-8859-1), a refresh every 5 seconds when `refresh`, the title, the
    /// style sheet and the body with the page background.
    void printHTMHeader(std::string_view title, bool refresh, std::string_view country);
    /// `</BODY></HTML>`.
    void printHTMFooter();
    /// Written as is in HTML (anchors, links, breaks of the club print).
    void html(std::string_view markup);

    // ---- lines ----

    /// "(printed " + stamp + ")" as a sub-title, then `<BR>` in HTML or a line end. `stamp` is the time,
    /// the date, the program's name and its version.
    void printFooter(std::string_view stamp);
    /// The page markers, in Text mode only.
    void pageBreakHint();
    void forcedPageBreak();
    /// A line of `n` copies of `c` (Text and CSV, where it is a cell as csvField writes it; nothing in
    /// HTML).
    void rule(size_t n, char c = '=');
    /// Text and CSV: the HeaderLine between two rules of "=" as long as it, then a fresh HeaderLine.
    /// Nothing in HTML (the heading cells were written as they came).
    void printHeaderLine();
    const std::string& headerLine() const { return headerLine_; }

    /// The report so far (UTF-8).
    const std::string& text() const { return out_; }
    /// The report, moved out of the writer (which is left empty).
    std::string takeText() { return std::move(out_); }
    /// The cells written so far: titles as merged rows, heading cells as heading rows, every other
    /// line of cells as a row; each text trimmed. Rules and markers are not cells. Empty unless the
    /// writer keeps cells.
    const Grid& cells() const { return grid_; }

  private:
    void cellMarkup(std::string_view open, std::string_view text, std::string_view close);
    void plainCell(std::string_view text, int commas = 1);
    void capture(std::string_view text, Align align, bool heading, bool title, bool asText);
    void flushRow();

    OutputMode mode_;
    PrinterSettings settings_;
    bool keepCells_;
    bool spreadsheet_ = false;
    std::string out_;
    std::string headerLine_;
    Grid grid_;
    // The row being captured.
    std::vector<GridCell> row_;
    bool rowTitle_ = false;
    bool rowHeading_ = false;
    std::vector<GridCell> heads_;
};

/// Paging for the printer: keeps the page markers where a page of `linesPerPage` lines breaks and drops
/// the others. A marker line is a pageBreakHint or forcedPageBreak line other than the last line; the
/// last line closes the markers. Walking the markers with the page's first line and a count of the
/// markers on the page, the page breaks at a marker that is forced, or when the lines from the page's
/// start to the next marker, less the markers counted, exceed `linesPerPage` - 4. A kept marker is a
/// line of 80 "." (a forced one is rewritten so). An empty text is given back unchanged.
std::string filePaginate(std::string_view text, int linesPerPage);

/// The lines a printed page holds for a report font of `fontSize` points on A4 paper, portrait or
/// landscape, with the printer's usual half-inch margins: the usable height over the height of a
/// line of "Courier New". A screen with a printer asks the printer instead.
int linesPerA4Page(int fontSize, bool landscape);

}  // namespace kestrova::reports
