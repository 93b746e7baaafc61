#pragma once
// Text to PDF: the text form of a report (or of a grid) on A4 pages in Courier, 60 lines a page.
#include <string>
#include <string_view>

namespace kestrova::reports {

/// Lines on a page of a PDF report.
inline constexpr int kPdfLinesPerPage = 60;

/// The number of pages of a PDF of `lines` lines: lines / 60 rounded down, plus 1.
int pdfPageCount(int lines);

/// A PDF (the bytes of the file) of `text` (UTF-8, lines ended by "\n"; a last line without one
/// counts too): A4 pages, the standard Courier font in Windows-1252 encoding at `fontSize` points with
/// 12 points between lines, 60 lines a page from 50 points in from the left and 40 from the top.
/// Lines are not wrapped: when the widest line would run off the page at `fontSize`, the font is made
/// smaller so that it fits (4 points at the least). The page count follows pdfPageCount. `title` goes
/// into the document's information. Throws app::KestrovaError when the PDF library fails.
std::string textToPdf(std::string_view text, int fontSize, std::string_view title = "");

}  // namespace kestrova::reports
