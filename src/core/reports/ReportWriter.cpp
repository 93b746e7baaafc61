/*
 * Formats report output as HTML markup, CSV fields or plain text into one string buffer and, when
 * keepCells is set, also captures every printed cell into a grid. Each print method writes the
 * mode's form to out_, then passes the text to capture, which gathers cells in row_ or heads_
 * until endLine, rowEnd, tableEnd or printHeaderLine flushes them into grid_ as a row or a title.
 * Header cells in text and CSV build up in headerLine_ until printHeaderLine frames them with
 * rules. The free helpers measure, pad and cut UTF-8 text by characters, and filePaginate decides
 * which page-break marker lines stay, given a page length.
 */
#include "reports/ReportWriter.h"

#include <cmath>

#include "app/TextUtil.h"
#include "reports/GridWriters.h"

namespace kestrova::reports {

// File type 2 is HTML and 3 is CSV; any other value, including out-of-range ones, gives plain
// text.
OutputMode outputModeOf(int fileType) {
    switch (fileType) {
        case 2:
            return OutputMode::HTMLTable;
        case 3:
            return OutputMode::CSV;
        default:
            return OutputMode::Text;
    }
}

// Bytes of the form 10xxxxxx are UTF-8 continuation bytes and are not counted, so each character
// counts once: "é", two bytes long, counts 1.
size_t textWidth(std::string_view text) {
    size_t n = 0;
    for (char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

// Pads on the left to width characters; text that is already as wide or wider is returned whole,
// not cut.
std::string rightIn(std::string_view text, size_t width) {
    const size_t w = textWidth(text);
    std::string out = w < width ? std::string(width - w, ' ') : std::string();
    out += text;
    return out;
}

std::string leftIn(std::string_view text, size_t width) {
    std::string out(text);
    const size_t w = textWidth(text);
    if (w < width) out.append(width - w, ' ');
    return out;
}

// The cut is made at the lead byte of character number limit, so no multi-byte character is split;
// a limit of 0 gives an empty string.
std::string cutTo(std::string_view text, size_t limit) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == limit) return std::string(text.substr(0, i));
        ++chars;
    }
    return std::string(text);
}

namespace {
// An empty string also counts as blank.
bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// These lines are written one per line into the HTML head by printHTMHeader.
const char* const kStyleSheet[] = {
    "<STYLE TYPE=\"text/css\">",
    "H1 {text-align:center; font-family:Arial;            font-weight:bold; font-size:16pt; color:#0000A0}",
    "H2 {text-align:center; font-family:Arial,sans-serif; font-weight:bold; font-size:12pt;}",
    "TABLE {margin-left: auto; margin-right: auto; text-align:center; cellpadding:2; width:80%; "
    "font-weight:normal; border:4px ridge; padding:2px; border-collapse: collapse; "
    "background-color:#FFFFFF;}",
    "TH {border:solid 1px #aaa}",
    "TD {border:solid 1px #aaa}",
    "CAPTION { margin-left: inherit; margin-right: inherit;}",
    "</STYLE>",
};
}  // namespace

ReportWriter::ReportWriter(OutputMode mode, PrinterSettings settings, bool keepCells)
    : mode_(mode), settings_(std::move(settings)), keepCells_(keepCells) {}

// Nothing is kept unless keepCells was set. Heading cells wait in heads_. A title flushes the
// pending row before and after itself, so it always fills a row on its own. Titles and headings
// are flagged as headings and always kept as text.
void ReportWriter::capture(std::string_view text, Align align, bool heading, bool title, bool asText) {
    if (!keepCells_) return;
    GridCell cell{app::trim(text), align, heading || title, asText || heading || title};
    if (heading) {
        heads_.push_back(std::move(cell));
        return;
    }
    if (title) {
        flushRow();
        rowTitle_ = true;
    }
    row_.push_back(std::move(cell));
    if (title) flushRow();
}

// Waiting heading cells go out as a heading row before the pending body row. A title row keeps
// only its first cell's text, marked as text. Both flags reset so the next row starts plain.
void ReportWriter::flushRow() {
    if (!heads_.empty()) {
        grid_.addRow(std::move(heads_), true);
        heads_.clear();
    }
    if (row_.empty()) return;
    if (rowTitle_)
        grid_.addTitle(row_.front().text).cells.front().asText = true;
    else
        grid_.addRow(std::move(row_), rowHeading_);
    row_.clear();
    rowTitle_ = rowHeading_ = false;
}

// A blank cell gets a non-breaking space so that the HTML cell is not empty; other text is
// escaped, after spreadsheetCell when spreadsheet_ is set.
void ReportWriter::cellMarkup(std::string_view open, std::string_view text, std::string_view close) {
    out_ += open;
    if (blank(text))
        out_ += "&nbsp;";
    else
        out_ += htmlEscape(spreadsheet_ ? spreadsheetCell(text) : std::string(text));
    out_ += close;
}

// CSV fields are trimmed and followed by the given number of commas: a span of 3 writes the field
// and ",,,". Text mode writes the text untrimmed, so padded column widths survive.
void ReportWriter::plainCell(std::string_view text, int commas) {
    if (mode_ == OutputMode::CSV) {
        out_ += csvField(app::trim(text));
        out_.append(static_cast<size_t>(std::max(commas, 0)), ',');
    } else {
        out_ += text;
    }
}

void ReportWriter::printTitle(std::string_view text) {
    if (isHtml())
        cellMarkup("<H1>", text, "</H1>\n");
    else
        plainCell(text);
    capture(text, Align::Centre, false, true, true);
}

void ReportWriter::printSubTitle(std::string_view text) {
    if (isHtml())
        cellMarkup("<H2>", text, "</H2>\n");
    else
        plainCell(text);
    capture(text, Align::Centre, false, true, true);
}

// In text and CSV, header cells go to headerLine_ rather than out_ and appear only when
// printHeaderLine is called; each CSV header field carries its own trailing comma.
void ReportWriter::printHeadCell(std::string_view text) {
    if (isHtml())
        cellMarkup("<TH ALIGN=CENTER>", text, "</TH>");
    else if (isCsv())
        headerLine_ += csvField(app::trim(text)) + ",";
    else
        headerLine_ += text;
    capture(text, Align::Centre, true, false, true);
}

void ReportWriter::printHeadCellLeft(std::string_view text) {
    if (isHtml())
        cellMarkup("<TH ALIGN=LEFT>", text, "</TH>");
    else if (isCsv())
        headerLine_ += csvField(app::trim(text)) + ",";
    else
        headerLine_ += text;
    capture(text, Align::Left, true, false, true);
}

void ReportWriter::printTHCell(std::string_view text) {
    if (isHtml())
        cellMarkup("<TH ALIGN=CENTER>", text, "</TH>");
    else
        plainCell(text);
    // Setting the flag marks the whole pending row as a heading row when it is flushed.
    rowHeading_ = true;
    capture(text, Align::Centre, false, false, true);
}

void ReportWriter::printTHCellLeft(std::string_view text) {
    if (isHtml())
        cellMarkup("<TH ALIGN=LEFT>", text, "</TH>");
    else
        plainCell(text);
    rowHeading_ = true;
    capture(text, Align::Left, false, false, true);
}

// One captured cell plus n-1 blank ones keep the grid's columns aligned with the HTML COLSPAN.
void ReportWriter::printTHSpan(std::string_view text, int n) {
    if (isHtml())
        cellMarkup("<TH ALIGN=CENTER COLSPAN=" + std::to_string(n) + ">", text, "</TH>");
    else
        plainCell(text, n);
    capture(text, Align::Centre, false, false, true);
    for (int i = 1; i < n; ++i) capture("", Align::Centre, false, false, true);
}

void ReportWriter::printTHLeftSpan(std::string_view text, int n) {
    if (isHtml())
        cellMarkup("<TH ALIGN=LEFT COLSPAN=" + std::to_string(n) + ">", text, "</TH>");
    else
        plainCell(text, n);
    capture(text, Align::Left, false, false, true);
    for (int i = 1; i < n; ++i) capture("", Align::Left, false, false, true);
}

void ReportWriter::printCellSpan(std::string_view text, int n) {
    if (isHtml())
        cellMarkup("<TD ALIGN=CENTER COLSPAN=" + std::to_string(n) + ">", text, "</TD>");
    else
        plainCell(text, n);
    capture(text, Align::Centre, false, false, false);
    for (int i = 1; i < n; ++i) capture("", Align::Centre, false, false, false);
}

// HTML centres data cells, while the grid aligns them right; the grid keeps the value as text only
// for CellData::Text.
void ReportWriter::printCell(std::string_view text, CellData data) {
    if (isHtml())
        cellMarkup("<TD ALIGN=CENTER>", text, "</TD>");
    else
        plainCell(text);
    capture(text, Align::Right, false, false, data == CellData::Text);
}

void ReportWriter::printCellLeft(std::string_view text) {
    if (isHtml())
        cellMarkup("<TD ALIGN=LEFT>", text, "</TD>");
    else
        plainCell(text);
    capture(text, Align::Left, false, false, true);
}

// Only HTML spans rows; the other modes and the grid get a single cell.
void ReportWriter::printCellRowSpan(std::string_view text, int n) {
    if (isHtml())
        cellMarkup("<TD ALIGN=LEFT ROWSPAN=" + std::to_string(n) + ">", text, "</TD>");
    else
        plainCell(text);
    capture(text, Align::Left, false, false, true);
}

void ReportWriter::printCellNoWrap(std::string_view text) {
    if (isHtml())
        cellMarkup("<TD NOWRAP=NOWRAP ALIGN=LEFT>", text, "</TD>");
    else
        plainCell(text);
    capture(text, Align::Left, false, false, true);
}

// The newline is written only in text and CSV, but the captured row is flushed in every mode.
void ReportWriter::endLine() {
    if (!isHtml()) out_ += '\n';
    flushRow();
}

// The pending row is flushed first, so the HTML row and the grid row begin together.
void ReportWriter::rowStart(std::string_view colour) {
    flushRow();
    if (isHtml()) {
        out_ += "<TR BGCOLOR=\"";
        out_ += colour;
        out_ += "\">";
    }
}

void ReportWriter::rowEnd() {
    if (isHtml()) out_ += "</TR>\n";
    flushRow();
}

void ReportWriter::tableEnd() {
    if (isHtml()) out_ += "</TABLE>\n";
    flushRow();
}

// Ranking tables use the ranks font and size, and all other tables use the normal ones.
void ReportWriter::printTableStart(bool ranks) {
    if (!isHtml()) return;
    const std::string& font = ranks ? settings_.htmRanksFont : settings_.htmNormalFont;
    const int size = ranks ? settings_.htmRanksFontSize : settings_.htmNormalFontSize;
    out_ += "<TABLE STYLE=\"font-family:" + font + ";font-size:" + std::to_string(size) + "pt\">\n";
}

// Every perRow items, counted from first, a new borderless table opens, and the one before it
// closes unless this is the first item. A short last row is narrowed: with perRow 3, first 1 and
// last 8, item 7 leaves 2 items and gets 66.67% width, while 1 item left gets 33.33%.
void ReportWriter::printTrHTMTable(int item, int first, int last, int perRow) {
    if (!isHtml() || perRow < 1 || (item - first) % perRow != 0) return;
    if (item != first) out_ += "</TR></TABLE>\n";
    const int left = last - item + 1;
    std::string width = ";Width:100%";
    if (perRow >= 2 && left < perRow)
        width = left == perRow - 1 ? ";Width:66.666666666%" : ";Width:33.333333333%";
    out_ +=
        "<TABLE cellpadding=4 STYLE=\"Border:0;background-color:" + settings_.htmBgd + width + "\">\n<TR>";
}

// The country is trimmed and compared without regard to case: China and Chinese Taipei get the
// gb2312 charset, and any other country gets iso-8859-1. With refresh set, the page reloads every
// 5 seconds.
void ReportWriter::printHTMHeader(std::string_view title, bool refresh, std::string_view country) {
    if (!isHtml()) return;
    const std::string c = app::trim(country);
    const bool chinese = app::iequals(c, "China") || app::iequals(c, "Chinese Taipei");
    out_ += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html>\n<HEAD>\n";
    out_ += std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
            (chinese ? "gb2312" : "iso-8859-1") + "\" >\n";
    if (refresh) out_ += "<meta http-equiv=\"Refresh\" content=\"5\" /> \n";
    out_ += "<TITLE>" + htmlEscape(title) + "</TITLE>\n";
    for (const char* line : kStyleSheet) {
        out_ += line;
        out_ += '\n';
    }
    out_ += "</HEAD> \n<BODY BGCOLOR=\"" + settings_.htmBgd + "\">\n";
}

void ReportWriter::printHTMFooter() {
    if (isHtml()) out_ += "</BODY></HTML>\n";
}

void ReportWriter::html(std::string_view markup) {
    if (isHtml()) out_ += markup;
}

// The stamp is printed and captured as a sub-title, in brackets after "printed".
void ReportWriter::printFooter(std::string_view stamp) {
    printSubTitle("(printed " + std::string(stamp) + ")");
    if (isHtml())
        out_ += "<BR>\n";
    else
        endLine();
}

// Markers are written only in text mode; filePaginate later decides which of them remain.
void ReportWriter::pageBreakHint() {
    if (isText()) out_ += kPageBreakHint + "\n";
}

void ReportWriter::forcedPageBreak() {
    if (isText()) out_ += kForcedPageBreak + "\n";
}

// HTML gets no rules.
void ReportWriter::rule(size_t n, char c) {
    if (isHtml()) return;
    // In CSV the rule is a cell of its own, kept text as every cell is (a rule of "=" is no formula).
    out_ += isCsv() ? csvField(std::string(n, c)) : std::string(n, c);
    out_ += '\n';
}

// The rules are as long as the header line in characters; in CSV that count includes the trailing
// commas. headerLine_ is cleared in every mode, and flushRow passes the captured heading cells to
// the grid.
void ReportWriter::printHeaderLine() {
    if (!isHtml()) {
        const size_t n = textWidth(headerLine_);
        rule(n);
        out_ += headerLine_;
        out_ += '\n';
        rule(n);
    }
    headerLine_.clear();
    flushRow();
}

// A marker is a whole line equal to a marker string, on any line but the last. Each marker is
// judged by the lines from the current page start to the next marker, less the markers counted on
// this page, which are dropped from the output. If that exceeds linesPerPage-4, or the marker is
// forced, the marker is kept and starts a new page. With linesPerPage 60, markers at 20 and 40 and
// the last line at 60: 40-0-1=39 fits, so 20 is dropped; 60-0-2=58 exceeds 56, so 40 is kept.
std::string filePaginate(std::string_view text, int linesPerPage) {
    // Without a marker line there is nothing to keep or drop.
    if (text.find(kPageBreakHint) == std::string_view::npos &&
        text.find(kForcedPageBreak) == std::string_view::npos)
        return std::string(text);
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // text cannot be empty here, since it contains a marker.
    const bool endsWithNewline = text.back() == '\n';
    const int n = static_cast<int>(lines.size());
    auto isMarker = [&](int i) {
        return i < n - 1 && (lines[static_cast<size_t>(i)] == kPageBreakHint ||
                             lines[static_cast<size_t>(i)] == kForcedPageBreak);
    };
    std::vector<int> markers;
    for (int i = 0; i < n; ++i)
        if (isMarker(i)) markers.push_back(i);
    // The last line stands in as the next marker for the final real one, so the loop has an end to
    // measure against.
    markers.push_back(n - 1);  // the last line closes the markers

    std::vector<bool> keep(static_cast<size_t>(n), false);
    int pageStart = 0, counted = 1;
    for (size_t i = 0; i + 1 < markers.size(); ++i) {
        const int at = markers[i];
        const bool forced = lines[static_cast<size_t>(at)] == kForcedPageBreak;
        if (forced || markers[i + 1] - pageStart - counted > linesPerPage - 4) {
            keep[static_cast<size_t>(at)] = true;
            pageStart = at;
            counted = 1;
        } else {
            ++counted;
        }
    }

    std::string out;
    out.reserve(text.size());
    for (int i = 0; i < n; ++i) {
        if (isMarker(i)) {
            if (!keep[static_cast<size_t>(i)]) continue;
            // Every kept marker, forced or not, is written as kPageBreakHint.
            out += kPageBreakHint;
        } else {
            out += lines[static_cast<size_t>(i)];
        }
        // A newline goes between lines, and after the last line only if the input ended with one.
        if (i < n - 1 || endsWithNewline) out += '\n';
    }
    return out;
}

// Landscape uses the short side as the page height. With font size 10 in portrait, (11.69-1)*72 =
// 769.68 points divided by 11.328 gives 67.9, which rounds to 68 lines. Sizes below 1 count as 1.
int linesPerA4Page(int fontSize, bool landscape) {
    // A4 is 8.27 by 11.69 inches; half an inch of margin at the top and at the bottom.
    const double usable = ((landscape ? 8.27 : 11.69) - 1.0) * 72.0;
    const double line = std::max(fontSize, 1) * 1.1328;  // the line height of Courier New in points
    return static_cast<int>(std::lround(usable / line));
}

}  // namespace kestrova::reports
