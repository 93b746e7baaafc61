/*
 * Renders a Grid as plain text, CSV, a web table (plain or for Excel), scrolling web text, XLSX or
 * PDF, and writes the resulting bytes to a report file. gridText works in two passes: the first
 * stores every non-merged cell's width and each column's maximum, and the second lays out the rows
 * from those stored widths in the same order. spreadsheetText, spreadsheetCell and csvField put an
 * apostrophe in front of cells that a spreadsheet would evaluate. renderGrid and extensionOf map
 * each Format to its writer and file extension. writeReportFile turns a failed write into a
 * FileError that names the target.
 */
#include "reports/GridWriters.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "events/FileIo.h"
#include "platform/Platform.h"
#include "reports/PdfWriter.h"
#include "reports/ReportWriter.h"
#include "reports/XlsxWriter.h"

namespace kestrova::reports {

namespace fs = std::filesystem;

std::string gridText(const Grid& g, const TextOptions& options) {
    // A cell's text as printed: a view of the cell's own text, or of `trimmed` when cells are trimmed
    // (valid until the next cell is looked at).
    std::string trimmed;
    auto textOf = [&](const GridCell& c) -> std::string_view {
        if (!options.trimCells) return c.text;
        trimmed = app::trim(c.text);
        return trimmed;
    };
    // A negative gap is treated as zero.
    const size_t gap = static_cast<size_t>(std::max(options.gap, 0));
    // columnCount counts only non-merged rows, which are the only rows that index `width`.
    std::vector<size_t> width(static_cast<size_t>(g.columnCount()), 0);
    std::vector<size_t> cellWidths;  // of every cell of the rows not merged, in order
    for (const auto& r : g.rows)
        if (!r.merged)
            for (size_t c = 0; c < r.cells.size(); ++c) {
                cellWidths.push_back(textWidth(textOf(r.cells[c])));
                width[c] = std::max(width[c], cellWidths.back());
            }
    std::string out, line;
    size_t cell = 0;
    for (const auto& r : g.rows) {
        line.clear();
        if (r.merged) {
            if (!r.cells.empty()) line = textOf(r.cells[0]);
        } else {
            // Positions count characters, so a name with accented letters keeps its columns.
            size_t start = 0, at = 0;
            for (size_t c = 0; c < r.cells.size(); ++c) {
                const std::string_view t = textOf(r.cells[c]);
                // `cell` runs over the non-merged cells in the same order as the first pass, so
                // each cell reads its own measured width.
                const size_t w = cellWidths[cell++];
                size_t pad = 0;
                // With a column width of 7 and a text width of 4, a right-aligned cell gets 3
                // blanks and a centred cell gets 1, because the halving rounds down.
                if (r.cells[c].align == Align::Right)
                    pad = width[c] - w;
                else if (r.cells[c].align == Align::Centre)
                    pad = (width[c] - w) / 2;
                // `start` is where this column begins and `at` is how many characters are written
                // so far. With widths 5 and 3 and a gap of 2, the second column starts at 7, so a
                // 2-wide first cell is followed by 5 blanks.
                if (at < start) {
                    line.append(start - at, ' ');
                    at = start;
                }
                line.append(pad, ' ');
                line += t;
                // `at` counts characters, not bytes, so it can fall below line.size() when the
                // text holds multibyte letters.
                at += pad + w;
                start += width[c] + gap;
            }
        }
        // Trailing blanks and NULs are dropped, so an all-blank row writes only "\n".
        size_t end = line.size();
        while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\0')) --end;
        out.append(line, 0, end);
        out += '\n';
    }
    return out;
}

namespace {

/// A number as a spreadsheet reads one: a sign, digits with at most one decimal point, an exponent.
bool plainNumber(std::string_view t) {
    // "-0.5", "-.5" and "1e+5" pass. "-", "1e" and "1.2.3" fail, because "1.2.3" stops at the
    // second point before reaching the end.
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            ++digits;
        else if (t[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == from) return false;
    }
    return i == t.size();
}

}  // namespace

std::string spreadsheetText(std::string_view text) {
    if (text.empty()) return {};
    const char c = text.front();
    // "=SUM(A1)", "@x", "-A1" and a lone "+" get the apostrophe, while "-12" and "+3.5" do not.
    const bool formula = c == '=' || c == '@' || ((c == '+' || c == '-') && !plainNumber(text));
    return formula ? "'" + std::string(text) : std::string(text);
}

std::string spreadsheetCell(std::string_view text) {
    const std::string t = app::trim(text);
    std::string kept = spreadsheetText(t);
    // A changed length shows that the apostrophe was added. In that case the trimmed form is
    // returned, so "  =1" becomes "'=1". Otherwise the original text is returned with its blanks.
    return kept.size() != t.size() ? kept : std::string(text);
}

std::string csvField(std::string_view cell) {
    const std::string text = spreadsheetText(cell);
    // The apostrophe is added before quoting, so it ends up inside the quotes.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char ch : text) {
        // a"b is written as "a""b".
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + '"';
}

std::string gridCsv(const Grid& g) {
    std::string out;
    for (const auto& r : g.rows) {
        // A merged row writes at most its first cell, and an empty merged row writes an empty
        // line.
        const size_t n = r.merged ? std::min<size_t>(r.cells.size(), 1) : r.cells.size();
        for (size_t c = 0; c < n; ++c) {
            if (c) out += ',';
            out += csvField(r.cells[c].text);
        }
        out += '\n';
    }
    return out;
}

std::string gridHtml(const Grid& g, bool excel) {
    std::string out =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        "<title>" +
        htmlEscape(g.title) +
        "</title>\n"
        "<style type=\"text/css\">\n"
        "body {font-family: Arial, Helvetica, sans-serif; font-size: 0.8em; color: #000000;}\n"
        "table {border-collapse: collapse; border: 1px solid #666666; margin-left: auto; margin-right: "
        "auto;}\n"
        "tr.odd {background-color: #FFFFFF;}\n"
        "tr.even {background-color: #EFEFEF;}\n"
        "th, td {border: 1px solid #666666; padding: 2px; text-align: left;}\n"
        "th {font-weight: bold;}\n"
        ".right {text-align: right;}\n"
        ".centre {text-align: center;}\n"
        ".left {text-align: left;}\n"
        "h1 {font-size: 130%; text-align: center; color: #000066;}\n"
        "h2 {font-size: 110%; text-align: center; color: #000066;}\n"
        ".footer {font-size: 90%;}\n"
        "</style>\n</head>\n<body>\n";
    out += excel ? "<table border=1>\n" : "<table>\n";
    // A spreadsheet reads the table as cells typed in: what it would evaluate is kept text.
    auto escaped = [excel](const std::string& text) {
        return htmlEscape(excel ? spreadsheetCell(text) : text);
    };
    auto cellText = [&](const GridCell& c) {
        // A cell that is blank after trimming becomes "&nbsp;". The strong tags are added after
        // escaping, so they stay markup.
        std::string t = app::trim(c.text).empty() ? "&nbsp;" : escaped(c.text);
        return c.bold ? "<strong>" + t + "</strong>" : t;
    };
    // Excel gets the column count (at least 1) as the colspan, and other outputs get "100%".
    const std::string span = excel ? std::to_string(std::max(g.columnCount(), 1)) : "100%";
    // Only data rows flip the odd/even class, so merged and heading rows do not break the
    // alternation.
    bool odd = true;
    for (const auto& r : g.rows) {
        if (r.merged) {
            // A title uses `escaped` rather than cellText, so a blank title gives an empty th
            // without "&nbsp;" or strong.
            out += "<tr><th colspan=" + span + ">" +
                   escaped(r.cells.empty() ? std::string() : r.cells[0].text) + "</th></tr>\n";
            continue;
        }
        if (r.heading) {
            out += "<tr>";
            // Heading cells are escaped but get neither "&nbsp;" nor strong, and their alignment
            // is not used.
            for (const auto& c : r.cells) out += "<th>" + escaped(c.text) + "</th>";
            out += "</tr>\n";
            continue;
        }
        out += odd ? "<tr class=\"odd\">" : "<tr class=\"even\">";
        odd = !odd;
        for (const auto& c : r.cells) {
            const char* cls = c.align == Align::Right    ? "right"
                              : c.align == Align::Centre ? "centre"
                                                         : "left";
            out += std::string("<td class=\"") + cls + "\">" + cellText(c) + "</td>";
        }
        out += "</tr>\n";
    }
    return out + "</table>\n</body>\n</html>\n";
}

std::string gridWebText(const Grid& g, int speed) {
    // gridHtml is called without excel, so the table opens with the exact tag searched for.
    std::string page = gridHtml(g);
    const size_t open = page.find("<table>");
    const size_t close = page.rfind("</table>\n");
    // The later position is inserted first, so `open` still points at the table tag. The 9 is the
    // length of "</table>\n".
    page.insert(close + 9, "</MARQUEE>\n");
    page.insert(open, "<MARQUEE SCROLLAMOUNT=\"" + std::to_string(speed) + "\">\n");
    return page;
}

std::string renderGrid(const Grid& g, Format format) {
    switch (format) {
        case Format::Csv:
            return gridCsv(g);
        case Format::Html:
            return gridHtml(g);
        case Format::Xls:
            return gridHtml(g, true);
        case Format::Xlsx:
            return gridXlsx(g);
        case Format::Pdf:
            // PDF takes the text form with default options and passes the grid's title with it.
            return textToPdf(gridText(g), 10, g.title);
        case Format::Text:
            // Text, and any value the switch does not list, falls through to gridText.
            break;
    }
    return gridText(g);
}

std::string extensionOf(Format format) {
    switch (format) {
        case Format::Csv:
            return ".csv";
        case Format::Html:
            return ".htm";
        case Format::Xls:
            return ".xls";
        case Format::Xlsx:
            return ".xlsx";
        case Format::Pdf:
            return ".pdf";
        case Format::Text:
            break;
    }
    return ".txt";
}

void writeReportFile(const fs::path& target, std::string_view bytes) {
    // Written whole and forced to the disk before it replaces the old file, as the event files are.
    try {
        // Only a FileError is replaced by one naming `target`, and other exceptions pass through
        // unchanged.
        events::FileIo().replaceWhole(
            target, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    } catch (const app::FileError&) {
        throw app::FileError("Cannot write " + target.string());
    }
}

void writeGridFile(const Grid& g, Format format, const fs::path& target) {
    writeReportFile(target, renderGrid(g, format));
}

}  // namespace kestrova::reports
