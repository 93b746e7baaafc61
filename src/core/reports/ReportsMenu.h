#pragma once
// What the reports screen offers and decides: the reports of its menu, its round, section, session and
// team choices, the figures of its small grid, the choices it keeps for the rest of the run, the
// questions asked before a report is written, and the request a command makes of produceReport.
#include <optional>
#include <string>
#include <vector>

#include "events/OpenEvent.h"
#include "players/Names.h"
#include "reports/Reports.h"

namespace kestrova::reports {

/// The reports of the screen's "Print Menu", in its order.
enum class MenuItem {
    Ranks,
    MatchScores,
    CheckSlips,
    TableScores,
    Travellers,
    StartLineup,
    Assignments,
    Movement,
    History,
    ClubPrint,
    VPScale
};
inline constexpr int kMenuItems = 11;

/// The caption of a menu entry ("Ranks", "Match Scores", "CheckSlips", ...).
std::string menuCaption(MenuItem item);
/// The report a menu entry writes; nothing for the entries this program does not write yet.
std::optional<ReportKind> reportKindOf(MenuItem item);
/// Whether an entry is offered for the event: a report this program writes, and for table scores,
/// check slips and travellers an event whose results are entered board by board.
bool menuItemEnabled(MenuItem item, const events::EventRecord& ev);

/// "Print To": what "Display On Screen" writes and where it shows it.
enum class PrintTo { Notepad = 1, CsvFile = 2, ExcelXls = 3, WebTable = 4, WebText = 5, ExcelXlsx = 6 };
std::string printToCaption(PrintTo p);

/// The output commands of the screen.
enum class OutputCommand { DisplayOnScreen, SendToPrinter, PrinterPreview, ScrollReport };

/// The destination of a command: "Display On Screen" by "Print To", the printer and the preview a
/// text paged for the printer.
Destination destinationFor(OutputCommand command, PrintTo printTo);

/// The choices the screen keeps for the rest of the run.
struct ReportChoices {
    MenuItem item = MenuItem::Ranks;
    int round = 0;                    ///< 0 = "All"
    int section = 0;                  ///< 0 = "All"
    int session = 0;                  ///< 0 = "Unused"
    int team = 0;                     ///< 0 = "All"
    int fromBoard = 0, toBoard = 56;  ///< 0 = "All"
    RanksOptions ranks;
    bool matchResultsOnly = false;
    bool matchOmitLongTriples = false;
    bool tableOmitLongTriples = false;
    /// The options of travellers, check slips, assignments and history (the travellers' boards are
    /// fromBoard and toBoard).
    TableReportOptions tables;
    bool lineupTeamsList = false;  ///< Start Lineup: "List of Teams"
    PrintTo printTo = PrintTo::Notepad;
    /// The printer chosen on the printer settings screen; empty = the system's default printer.
    std::string printerName;
};

/// What the screen shows of the open event.
struct ReportsScreenFigures {
    int numberOfRounds = 0;     ///< "Number of Rds"
    int lastCompleteRound = 0;  ///< "Last Complete Rd": every round up to it is complete
    int lastAssignedRound = 0;  ///< "Last Assigned Rd", at most the number of rounds
    /// "Round": "All", then 1 to the last assigned round.
    std::vector<std::string> rounds;
    /// "InSection": "All", then the section pairs.
    std::vector<std::string> sections;
    /// "InSession": "Unused", then 1 to the number of sessions; empty unless multi-session.
    std::vector<std::string> sessions;
    /// The Team list: "All", then per team its number, two spaces, its first player's name and "...".
    std::vector<std::string> teams;
    /// "Masterpoints" followed by the event's masterpoint scale code, "-St" when stratified.
    std::string masterpointsCaption;
    bool stratified = false;
    /// The event's ranks note.
    std::string note;
};

/// The figures and lists of the screen for the open event (names from `names`).
ReportsScreenFigures reportsScreenFigures(events::OpenEvent& open, players::Names& names);

/// The question to ask before a command writes its report, or "" when none: "Send To Printer" with
/// round "All" for match scores, table scores, assignments, start line-ups and the club print asks
/// to print every round; "Printer Preview" asks whether to preview the printer's output.
std::string questionBefore(OutputCommand command, MenuItem item, int round);

inline constexpr const char* kAllRoundsQuestion =
    "Warning... Are you sure you want to print for <ALL> rounds?";
inline constexpr const char* kPreviewQuestion =
    "Do you want to preview the Line Printer Output?\nThis shows the page layout on the printer with "
    "dotted lines marking a new page.";

/// The request of a command with the screen's choices. `linesPerPage` > 0 pages a printer's text for
/// that many lines a page (the printer's own measure).
ReportRequest requestFor(const ReportChoices& choices, OutputCommand command, int linesPerPage = 0);

/// The printer font of the report of a menu entry (the club print: "Courier New" 10, landscape).
PrintFont printFontFor(MenuItem item, const PrinterSettings& settings);

}  // namespace kestrova::reports
