#pragma once
// The reports of the reports screen that carry the standings and the match results: the ranking list,
// the match scores, the table scores, the club print that joins them, and the VP scale. A front end
// chooses the report, its options, the round, section and session, and the destination; produceReport
// writes the report file (whole, or not at all) and gives back its path and its text for a preview.
//
//     reports::ReportRequest req;
//     req.kind = reports::ReportKind::Ranks;
//     req.destination = reports::Destination::WebTable;
//     req.ranks.winsDraws = true;
//     auto out = reports::produceReport(sources, req);
//     if (!out.ok) show(out.message); else open(out.path);
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Context.h"
#include "events/EventStore.h"
#include "players/Names.h"
#include "reports/PrinterSettings.h"
#include "reports/ReportWriter.h"
#include "reports/TableReportOptions.h"
#include "standings/Standings.h"

namespace kestrova::reports {

enum class ReportKind {
    Ranks,
    MatchScores,
    TableScores,
    ClubPrint,
    VPScale,
    Travellers,
    CheckSlips,
    Assignments,
    Movement,
    History,
    LineUp
};

/// Where a report goes; each has its file type and extension.
enum class Destination {
    Notepad,   ///< .txt, Text: shown in a text viewer
    CsvFile,   ///< .csv, CSV
    ExcelXls,  ///< .xls, HTMLTable (the web table under an Excel name)
    WebTable,  ///< .htm, HTMLTable, shown in a browser
    WebText,   ///< .txt, Text, shown in a browser
    Printer,   ///< .txt, Text with page markers, paged for the printer ("Send To Printer")
    Preview,   ///< .txt, as Printer ("Printer Preview": the kept markers are the dotted lines)
    Pdf,       ///< .pdf: the Text form on A4 pages in Courier, 60 lines a page
    Xlsx,      ///< .xlsx: the report's cells as a spreadsheet
    Scroll,    ///< .htm, Text: the text that the caller turns into a self-scrolling page ("Scroll Report")
};

/// The file extension of a destination, with its dot.
std::string extensionOf(Destination d);
/// The output mode a destination's report is written in.
OutputMode modeOf(Destination d);

/// The options of the ranking list (the check boxes of the reports screen).
struct RanksOptions {
    bool header = true;            ///< event heading, session and section heading, printed footer
    bool boards = false;           ///< "Boards Played"
    bool impQuotient = false;      ///< "Imp Quotient"
    bool lastRound = false;        ///< "Latest Match Score"
    bool matchVPs = false;         ///< "Match Scores"
    bool nboNumbers = false;       ///< "NBO Numbers"
    bool assigns = false;          ///< "Next Round Assigns"
    bool sessionTotals = false;    ///< "Session Scores"
    bool sessionCF = false;        ///< "SessionCF + Match Scores"
    bool stratDetail = false;      ///< the strat letter of each team (stratified events)
    bool swissPoints = false;      ///< "Tie Break Points"
    bool winsDraws = false;        ///< "Wins/Draws"
    bool prizes = false;           ///< "Prizes/Qualifiers"
    bool masterpoints = false;     ///< "Masterpoints": each team's green and local awards
    bool teamOnly = false;         ///< "Team Name Only"
    bool teamOrder = false;        ///< "Team Number Order"
    bool excAdjusts = false;       ///< "Exclude Adjusts"
    bool incMissing = false;       ///< "Include Missing Teams"
    bool omitMatchInPlay = false;  ///< "Omit Unfinished Matches"
    std::string filter;            ///< "Category": the categories to print; empty prints every team
    /// "Ranks Note" as typed; when it differs from the event's note it is stored and the event saved.
    std::optional<std::string> note;
    bool htmRefresh = false;  ///< the HTML page reloads itself every 5 seconds
    /// "Ximp Pairs": the players ranked by cross-IMPs a board instead of the teams (board-scored
    /// events), over the rounds from `fromRound` to the report's round.
    bool ximpPairs = false;
};

/// The options of the start line-ups.
struct LineupOptions {
    /// The list of teams with their categories and squads instead of the seats of each round.
    bool teamsList = false;
};

/// The options of the match-score and table-score reports.
struct MatchScoresOptions {
    int team = 0;                  ///< only the matches of this team; 0 = all
    bool vpsOnly = false;          ///< "Results only" (match scores)
    bool omitLongTriples = false;  ///< "Omit Long Triples"
};

struct ReportRequest {
    ReportKind kind = ReportKind::Ranks;
    Destination destination = Destination::Notepad;
    /// The round: 0 = "All" (the last assigned round for the ranking, every assigned round otherwise).
    int round = 0;
    /// The first round: the ranking counts the VPs from it (0 or 1 = from the start); the match-score
    /// and table-score reports start at it.
    int fromRound = 0;
    /// The section pair, 1.. in the order of sectionChoices(); 0 = "All".
    int section = 0;
    /// The session of a multi-session event; 0 = "Unused".
    int session = 0;
    RanksOptions ranks;
    MatchScoresOptions match;
    /// The options of travellers, check slips, assignments, movement cards and history.
    TableReportOptions tables;
    LineupOptions lineup;
    /// The file to write; empty = the standard name in the reports folder.
    std::filesystem::path target;
    /// False: the report is made but no file is written (a preview, or text for standard output).
    bool writeFile = true;
    /// The club print's travellers and match scores (the results page mailed to the players leaves out
    /// what the Internet screen's ticks leave out).
    bool clubPrintTravellers = true;
    bool clubPrintMatchScores = true;
    /// Lines a printed page holds, as the chosen printer measures them; 0 = the estimate for A4 paper
    /// at the report's printer font (linesPerA4Page).
    int linesPerPage = 0;
};

struct ReportOutcome {
    bool ok = false;
    /// Why the report was refused (ok false), or a warning to show with a report that was made.
    std::string message;
    /// The file written (or that would be written).
    std::filesystem::path path;
    /// The report's text (UTF-8): the Text, CSV or HTML form; for PDF the text on its pages; for a
    /// spreadsheet the CSV form of its cells.
    std::string text;
    /// The file's bytes: Windows-1252 for the text forms (the HTML declares it), else the PDF or the
    /// spreadsheet.
    std::string bytes;
};

/// What a report reads: the settings, folders and clock of the context, the event store with the open
/// event, the standings the totals fill, and the names.
struct ReportSources {
    app::Context& ctx;
    events::EventStore& store;
    standings::Standings& standings;
    players::Names& names;
    /// The open event (a control event or a plain component); the store's current event.
    int slot = 0;
};

/// The "InSection" choices: one per section pair of the event (of session 1 for a multi-session
/// event), the first section's name, "/", the second section's name.
std::vector<std::string> sectionChoices(events::EventStore& store, int slot);

/// The standard file name of a report of event `slot` (without folder): the report name ("Ranks",
/// "MatchScores", "TableScores", "VP Scale", "Travellers", "CheckSlips", "Assigns", "MoveCards",
/// "History", "LineUp"), the slot number and the extension; the club print is
/// "ClubPrint" + year + "-" + month + "-" + two-digit day of the event date + "S" + session + "-",
/// then the slot and the extension.
std::string reportFileName(ReportKind kind, const events::EventRecord& ev, int slot, int session,
                           Destination d);

/// Why a cross-IMP pairs ranking is refused for an event of whole-match results.
inline constexpr const char* kPairsNeedBoards =
    "Cross-IMP pairs need the board results: this event takes whole-match results";
/// Given with a cross-IMP pairs ranking when some board's seats are not all known.
inline constexpr const char* kLineupIncompleteWarning =
    "Warning - Results will not be graded as the full Seating Lineup has not been set!";

/// Makes the report and, unless `writeFile` is off, writes its file whole (the previous file of that
/// name stays as it was when the write fails). Refused, with the program's message, when nothing has
/// been assigned ("Please assign Round 1"), or when the round, section or session does not exist.
/// A file that cannot be written throws app::FileError naming it; a fault in the records throws too.
ReportOutcome produceReport(const ReportSources& src, const ReportRequest& request);

/// The event heading line of reports: club name, event name and event date, as the event list shows
/// them.
std::string eventHeadingLine(const events::EventRecord& ev);

/// The text of `printHeader`: "Session " + n (the given session, else the event's own; "Session All "
/// for a multi-session event with none chosen), then " Section " + the first section's name (+ "/" +
/// the second's when `both`) when a section pair is given, else " Section All" for multi-section and
/// multi-session events or " Section " + the event's section name.
std::string printHeaderText(events::EventStore& store, int slot, int session, int line1Slot, int line2Slot,
                            bool both);

/// The weighted scores of boards firstBoard..lastBoard of a component as an HTML table: a heading
/// row "Assigned Scores", then per entry a row with the board, the table and the two teams, and a row
/// per sub-score with the weight, the score and the side. Empty when there is none.
std::string assignedScoresHtml(const events::EventRecord& component, const events::BoardsRecord& boards,
                               int firstBoard, int lastBoard);

}  // namespace kestrova::reports
