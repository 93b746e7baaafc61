#pragma once
// The printer and HTML settings of the reports (settings store, section "Printer"): colours of the
// HTML tables, the fonts of the HTML tables and of Notepad, the printer's left margin, the scrolling
// display, and per report kind the printer font, size and orientation. The report routines read them
// when a report is produced; the printer settings screen reads, changes and saves them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/Settings.h"

namespace kestrova::reports {

/// The report kinds that have printer settings of their own, in the settings screen's order. The VP
/// scale report uses History's, travellers use Boards', line-ups use Seating's.
enum class PrintKind { Ranks, Match, Check, Table, Boards, Seating, Assigns, Move, History };
inline constexpr int kPrintKinds = 9;

/// The key stem of a kind in the settings ("Ranks", "Match", "Check", "Table", "Boards", "Seating",
/// "Assigns", "Move", "History").
std::string printKindKey(PrintKind kind);
/// The caption of a kind on the settings screen ("Ranks", "Match Scores", "Check Slips", "Table Scores",
/// "Boards", "Start Lineup", "Assigns", "Movement", "History").
std::string printKindCaption(PrintKind kind);

struct PrintFont {
    std::string name = "Courier New";
    int size = 11;
    bool landscape = true;
    bool operator==(const PrintFont&) const = default;
};

/// The paper sizes whose defaults the settings screen loads.
enum class PaperPreset { A4, A3, FanFold };

struct PrinterSettings {
    std::string htmTable = "#FFB0B0";  ///< background of an HTML table's title row
    std::string htmRow = "#EFEFEF";    ///< alternate data rows
    std::string htmCol = "#CFCFCF";    ///< heading rows and the other data rows
    std::string htmBgd = "#FFFFFF";    ///< page background
    std::string moveCardColor = "#96F5FF";
    std::string htmRanksFont = "Arial";
    int htmRanksFontSize = 11;
    std::string htmNormalFont = "Arial";
    int htmNormalFontSize = 11;
    std::string notePadFont = "Courier New";
    int notePadFontSize = 10;
    double leftMargin = 0.1;  ///< inches
    int scrollLines = 2, scrollSpeed = 20, scrollWaitS = 20, scrollTimeS = 20;
    /// Per kind, in PrintKind order.
    std::array<PrintFont, kPrintKinds> kinds{};
    /// Check slips and assignment groups to a printed page; 0 means automatic paging.
    int checkPerPage = 5;
    int assignsPerPage = 50;

    PrintFont& font(PrintKind k) { return kinds[static_cast<size_t>(k)]; }
    const PrintFont& font(PrintKind k) const { return kinds[static_cast<size_t>(k)]; }
    bool operator==(const PrinterSettings&) const = default;
};

/// The values a report uses when nothing is stored: per kind "Courier New" 11 (Move 12), landscape for
/// Ranks, Table, Seating, Assigns, Move and History, portrait for Match, Check and Boards; 5 check slips
/// and 50 assignment groups a page.
PrinterSettings reportDefaults();

/// The values the settings screen shows when nothing is stored: the A4 table of sizes and
/// orientations, 5 check slips and 20 assignment groups a page.
PrinterSettings screenDefaults();

/// Reads every value from `store` over `defaults` (Vortell for the HTML, Notepad, margin and scrolling
/// values; Wex for the per-kind fonts and the entries per page). A stored value that does not read as
/// its type keeps the default.
PrinterSettings loadPrinterSettings(const app::SettingsStore& store, const PrinterSettings& defaults);
/// `loadPrinterSettings(store, reportDefaults())`: what a report prints with.
PrinterSettings loadReportSettings(const app::SettingsStore& store);
/// Writes every value, as the settings screen's return command does.
void savePrinterSettings(app::SettingsStore& store, const PrinterSettings& settings);

/// Forgets the "Printer" settings of the program (application Vortell), so that they read as their
/// defaults next time; the per-report printer fonts stay.
void forgetPrinterSettings(app::SettingsStore& store);

/// Loads a paper size's table of fonts ("Courier New" for all), orientations and entries per page,
/// and sets the left margin to 0.1.
void applyPaperPreset(PrinterSettings& settings, PaperPreset preset);
/// "Restore HTM Colors": the five default colours, the movement-card colour included.
void restoreHtmColours(PrinterSettings& settings);
/// "Restore Fonts": both HTML fonts "Arial", ranks 11 and normal 10.
void restoreHtmFonts(PrinterSettings& settings);
/// "Restore Scroll defaults": 2, 20, 20, 20.
void restoreScrollDefaults(PrinterSettings& settings);

/// The colour of a "#RRGGBB" text as the screen and the printer take it: the pairs in the order blue,
/// green, red (0xBBGGRR). Nothing for a text of another form.
std::optional<uint32_t> colourValue(const std::string& text);

}  // namespace kestrova::reports
