/*
 * Turns a Grid into the bytes of an .xlsx workbook through the spreadsheet library, which is bound
 * at run time from a shared library on first use. gridXlsx picks a unique temporary path and
 * writeWorkbook fills one sheet there row by row. The file is then read back into a string, and it
 * is removed when gridXlsx leaves, whether or not it threw. A cell whose trimmed text is a plain
 * decimal is written as a number, with a number format of that many decimals cached per decimal
 * count; any other cell goes in as a string. Each column's width comes from the longest text
 * written in it.
 */
#include "reports/XlsxWriter.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "platform/LibraryOnce.h"
#include "platform/Platform.h"

namespace kestrova::reports {

namespace fs = std::filesystem;

namespace {

/// The decimals of a plain decimal number ("-12.50" has 2), or -1 when the text is not one.
int decimalsOf(const std::string& t) {
    // Scans an optional minus, then digits, then an optional point followed by digits. Anything
    // else gives -1, including a leading '+', an exponent or spaces. Example: "-12.50" passes the
    // sign, two digits, the point and two more digits, so it returns 2; "7." returns -1 because no
    // digit follows the point.
    size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    const size_t digits = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    // A lone "-" or an empty string has no digits and is refused here.
    if (i == digits) return -1;
    if (i == t.size()) return 0;
    if (t[i] != '.') return -1;
    const size_t point = ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == point || i != t.size()) return -1;
    return static_cast<int>(i - point);
}

/// A sheet name: at most 31 characters, none of []:*?/\ .
std::string sheetName(const std::string& title) {
    std::string name;
    for (char ch : app::trim(title)) {
        // Forbidden characters become spaces rather than being dropped, so words stay apart; the
        // name is trimmed again afterwards in case such characters stood at either end.
        if (std::string_view("[]:*?/\\").find(ch) != std::string_view::npos) ch = ' ';
        name += ch;
    }
    name = app::trim(name);
    // A title that is empty, or made only of forbidden characters, still yields a usable sheet
    // name.
    if (name.empty()) name = "Report";
    // Cut at a character boundary.
    size_t chars = 0, i = 0;
    for (; i < name.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only lead bytes are counted.
        // The loop stops at the lead byte of the 32nd character, so the cut never splits a
        // multi-byte character.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (chars == 31) break;
        ++chars;
    }
    return name.substr(0, i);
}

// Counts characters rather than bytes by skipping UTF-8 continuation bytes; this count is the
// column width estimate.
size_t widthOf(const std::string& text) {
    size_t n = 0;
    for (char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

// Combines a random number drawn once per process, a clock reading and an atomic counter. Two
// writes in one run therefore get different names, even from two threads at the same clock tick.
fs::path scratchPath() {
    static std::atomic<unsigned> counter{0};
    static const unsigned run = std::random_device{}();
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return fs::temp_directory_path() / ("kestrova-" + std::to_string(run) + "-" + std::to_string(stamp) +
                                        "-" + std::to_string(counter++) + ".xlsx");
}

/// The functions of the spreadsheet library, which is loaded when the first spreadsheet is written
/// (it brings the encryption library with it: a start of every command otherwise).
struct Library {
    // Each pointer has the exact type of the library's own declaration, so a bound symbol is
    // called with the header's signature.
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_align) format_set_align = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_merge_range) worksheet_merge_range = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
};

/// The library's file names, the usual first.
std::vector<std::string> libraryNames() {
#if defined(_WIN32)
    return {"xlsxwriter.dll", "libxlsxwriter.dll"};
#elif defined(__APPLE__)
    return {"libxlsxwriter.dylib"};
#else
    return {"libxlsxwriter.so.4", "libxlsxwriter.so"};
#endif
}

// The binder chains the binds with &&, so it stops at the first symbol that fails and returns the
// library's error text; an empty string means every symbol was bound. Any failure text makes this
// call throw instead of returning a partly bound table.
const Library& library() {
    static Library api;
    static platform::LibraryOnce lib(libraryNames(), [](platform::SharedLibrary& l) {
        const bool complete = l.bind(api.workbook_new, "workbook_new") &&
                              l.bind(api.workbook_add_worksheet, "workbook_add_worksheet") &&
                              l.bind(api.workbook_add_format, "workbook_add_format") &&
                              l.bind(api.workbook_close, "workbook_close") &&
                              l.bind(api.format_set_bold, "format_set_bold") &&
                              l.bind(api.format_set_align, "format_set_align") &&
                              l.bind(api.format_set_num_format, "format_set_num_format") &&
                              l.bind(api.worksheet_merge_range, "worksheet_merge_range") &&
                              l.bind(api.worksheet_write_string, "worksheet_write_string") &&
                              l.bind(api.worksheet_write_number, "worksheet_write_number") &&
                              l.bind(api.worksheet_set_column, "worksheet_set_column") &&
                              l.bind(api.worksheet_freeze_panes, "worksheet_freeze_panes") &&
                              l.bind(api.lxw_strerror, "lxw_strerror");
        return complete ? std::string() : l.error();
    });
    if (!lib.failure().empty())
        throw app::KestrovaError("The spreadsheet library could not be loaded (" + lib.failure() + ")");
    return api;
}

// Holds the open workbook so an exception anywhere in writeWorkbook still closes it. writeWorkbook
// clears wb after its own close, so the destructor never closes the workbook twice.
struct Workbook {
    const Library& x;
    lxw_workbook* wb = nullptr;
    ~Workbook() {
        // A workbook that was not closed (a failure on the way) is closed here to free it.
        if (wb) x.workbook_close(wb);
    }
};

}  // namespace

namespace {
void writeWorkbook(const Grid& g, const fs::path& path) {
    // The library writes the cells' numbers with printf: with a point, whatever the user's locale.
    platform::CNumbersOnThisThread numbers;
    const Library& x = library();
    Workbook book{x};
    book.wb = x.workbook_new(path.string().c_str());
    if (!book.wb) throw app::KestrovaError("The spreadsheet could not be started");
    lxw_worksheet* ws = x.workbook_add_worksheet(book.wb, sheetName(g.title).c_str());
    if (!ws) throw app::KestrovaError("The spreadsheet could not be started");
    lxw_format* bold = x.workbook_add_format(book.wb);
    x.format_set_bold(bold);
    lxw_format* title = x.workbook_add_format(book.wb);
    x.format_set_bold(title);
    x.format_set_align(title, LXW_ALIGN_CENTER);
    // Creates one format per decimal count on first need and reuses it, so every two-decimal cell
    // shares a single format object.
    std::map<int, lxw_format*> numberFormats;
    auto numberFormat = [&](int decimals) {
        auto it = numberFormats.find(decimals);
        if (it != numberFormats.end()) return it->second;
        lxw_format* f = x.workbook_add_format(book.wb);
        // Example: 2 decimals gives the pattern "0.00", and 0 gives "0".
        x.format_set_num_format(f, decimals == 0 ? "0" : ("0." + std::string(decimals, '0')).c_str());
        return numberFormats[decimals] = f;
    };

    const int columns = std::max(g.columnCount(), 1);
    std::vector<size_t> widths(static_cast<size_t>(columns), 0);
    // Holds the index of the first heading row, or -1 while none has been seen.
    int frozen = -1;
    for (size_t r = 0; r < g.rows.size(); ++r) {
        const auto& row = g.rows[r];
        const auto R = static_cast<lxw_row_t>(r);
        // A merged row spans every column with its first cell's text in the centred bold title
        // format. A one-column grid cannot merge, so it writes the single cell instead. Merged
        // rows add nothing to the column widths and are never the frozen row.
        if (row.merged) {
            const std::string text = row.cells.empty() ? std::string() : row.cells[0].text;
            if (columns > 1)
                x.worksheet_merge_range(ws, R, 0, R, static_cast<lxw_col_t>(columns - 1), text.c_str(),
                                        title);
            else
                x.worksheet_write_string(ws, R, 0, text.c_str(), title);
            continue;
        }
        // Only the first non-merged heading row counts; the panes freeze below it (frozen + 1), so
        // that row and every row above it stay in view.
        if (row.heading && frozen < 0) frozen = static_cast<int>(r);
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const GridCell& cell = row.cells[c];
            const std::string text = app::trim(cell.text);
            // Blank cells are skipped entirely, so the sheet cell stays empty and the width count
            // ignores it.
            if (text.empty()) continue;
            const auto C = static_cast<lxw_col_t>(c);
            widths[c] = std::max(widths[c], widthOf(text));
            // Headings, cells marked asText and left-aligned cells stay text even when they look
            // numeric, so a heading "10" remains a bold string.
            const bool textCell = cell.asText || row.heading || cell.align == Align::Left;
            const int decimals = textCell ? -1 : decimalsOf(text);
            // Example: "3.50" is stored as the number 3.5 with the "0.00" format, so it still
            // shows as 3.50.
            if (decimals >= 0)
                x.worksheet_write_number(ws, R, C, app::parseDouble(text).value_or(0),
                                         numberFormat(decimals));
            else
                x.worksheet_write_string(ws, R, C, text.c_str(), (cell.bold || row.heading) ? bold : nullptr);
        }
    }
    // The width is the character count plus 2 for padding, held to 4..80. Example: a longest text
    // of 10 characters gives 12, and an empty column gives 4.
    for (size_t c = 0; c < widths.size(); ++c)
        x.worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                               static_cast<double>(std::clamp<size_t>(widths[c] + 2, 4, 80)), nullptr);
    if (frozen >= 0) x.worksheet_freeze_panes(ws, static_cast<lxw_row_t>(frozen + 1), 0);
    // Closing writes the file. wb is cleared before the result is checked, so the Workbook
    // destructor does not close it again when the error is thrown.
    lxw_error e = x.workbook_close(book.wb);
    book.wb = nullptr;
    if (e != LXW_NO_ERROR)
        throw app::KestrovaError(std::string("The spreadsheet could not be written: ") + x.lxw_strerror(e));
}
}  // namespace

std::string gridXlsx(const Grid& g) {
    // The library writes a file: make it in the temporary folder and read it back.
    const fs::path path = scratchPath();
    // Deletes the temporary file when gridXlsx leaves, by return or by exception. The error_code
    // overload keeps the removal from throwing inside a destructor. The object refers to path,
    // which is declared earlier and so outlives it.
    struct Scratch {
        const fs::path& p;
        ~Scratch() {
            std::error_code ec;
            fs::remove(p, ec);
        }
    } scratch{path};
    writeWorkbook(g, path);
    // Binary mode keeps the zip bytes exactly as written.
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw app::KestrovaError("The spreadsheet could not be read back");
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace kestrova::reports
