#pragma once
// Text to PDF: the text form of a report (or of a grid) on A4 pages in Courier, 60 lines a page, every
// letter inside the page's margins.
#include <string>
#include <string_view>

namespace kestrova::reports {

/// Lines on a page of a PDF report.
inline constexpr int kPdfLinesPerPage = 60;

/// The number of pages of a PDF of `lines` lines: lines / 60 rounded down, plus 1.
int pdfPageCount(int lines);

/// Every letter of a PDF report lies at least this far (half an inch, in points) inside the edges of
/// its page, where any printer prints.
inline constexpr double kPdfMargin = 36;
/// Lines start this far in from the left edge, the first line's baseline a line below this far down
/// from the top.
inline constexpr double kPdfLeft = 50;
inline constexpr double kPdfTop = 40;
/// On a page turned to landscape the lines stand this far apart, and the letters are no larger than
/// this, so that 60 lines fit its height.
inline constexpr double kPdfLandscapeLeading = 8.5;
inline constexpr double kPdfLandscapeMaxSize = 7.5;

/// The page and the letters of a PDF report.
struct PdfLayout {
    double width = 595, height = 842;  ///< A4 in points; 842 by 595 turned to landscape
    double fontSize = 10;
    double leading = 12;
};
/// The layout of a report whose widest line has `widestLine` letters, asked for at `fontSize` points:
/// A4 upright at that size when the line fits within the margins; else the size that fits, upright or
/// turned to landscape when that is larger by half a point or more (a report of short lines is never
/// turned).
PdfLayout pdfLayout(int widestLine, int fontSize);

/// A PDF (the bytes of the file) of `text` (UTF-8, lines ended by "\n"; a last line without one
/// counts too): A4 pages, the standard Courier font in Windows-1252 encoding at `fontSize` points with
/// 12 points between lines, 60 lines a page from 50 points in from the left and 40 from the top.
/// Lines are not wrapped: when the widest line would run into the right margin at `fontSize`, the
/// font is made smaller, and the page turned to landscape when that keeps it larger (pdfLayout).
/// The page count follows pdfPageCount. `title` goes into the document's information. Throws
/// app::KestrovaError when the PDF library fails.
std::string textToPdf(std::string_view text, int fontSize, std::string_view title = "");

}  // namespace kestrova::reports
