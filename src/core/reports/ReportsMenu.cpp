/*
 * Supplies the reports screen's decisions as free functions with no shared state. Menu entries map
 * to captions, report kinds, printer fonts and an enabled flag; a command and a "Print To" choice
 * become a destination. reportsScreenFigures reads the open event's draw, sections, sessions and
 * names to fill the screen's lists, and questionBefore decides the confirmation to ask. requestFor
 * then folds the kept choices and the command into the request that writes the report.
 */
#include "reports/ReportsMenu.h"

#include <algorithm>

#include "app/TextUtil.h"
#include "draw/RoundDraw.h"
#include "reports/ReportParts.h"

namespace kestrova::reports {

// Indexed by the enumerator's value, so the captions must stay in MenuItem's order and count.
std::string menuCaption(MenuItem item) {
    static const char* captions[kMenuItems] = {"Ranks",      "Match Scores", "CheckSlips",  "Table Scores",
                                               "Travellers", "Start Lineup", "Assignments", "Movement",
                                               "History",    "Club Print",   "VP Scale"};
    return captions[static_cast<int>(item)];
}

// Every MenuItem enumerator has a case here, so nullopt comes back only for a value outside the
// enum.
std::optional<ReportKind> reportKindOf(MenuItem item) {
    switch (item) {
        case MenuItem::Ranks:
            return ReportKind::Ranks;
        case MenuItem::MatchScores:
            return ReportKind::MatchScores;
        case MenuItem::TableScores:
            return ReportKind::TableScores;
        case MenuItem::ClubPrint:
            return ReportKind::ClubPrint;
        case MenuItem::VPScale:
            return ReportKind::VPScale;
        case MenuItem::Travellers:
            return ReportKind::Travellers;
        case MenuItem::CheckSlips:
            return ReportKind::CheckSlips;
        case MenuItem::Assignments:
            return ReportKind::Assignments;
        case MenuItem::Movement:
            return ReportKind::Movement;
        case MenuItem::History:
            return ReportKind::History;
        case MenuItem::StartLineup:
            return ReportKind::LineUp;
        default:
            return std::nullopt;
    }
}

// Since every enumerator maps to a kind, the first test fails only for an out-of-range value.
// Table Scores, Check Slips and Travellers are further gated on board-by-board results; every
// other report is enabled for any event.
bool menuItemEnabled(MenuItem item, const events::EventRecord& ev) {
    if (!reportKindOf(item)) return false;
    const bool boardsOnly =
        item == MenuItem::TableScores || item == MenuItem::CheckSlips || item == MenuItem::Travellers;
    return !boardsOnly || ev.ResultsMode == events::ResultsMode::Boards;
}

// The default branch covers Notepad and any value outside the enum.
std::string printToCaption(PrintTo p) {
    switch (p) {
        case PrintTo::CsvFile:
            return "CSV File";
        case PrintTo::ExcelXls:
            // A web table that spreadsheets open under an .xls name (they warn that it is not one).
            return "Web Table for Excel (XLS)";
        case PrintTo::ExcelXlsx:
            return "Excel Spreadsheet (XLSX)";
        case PrintTo::WebTable:
            return "Web Table";
        case PrintTo::WebText:
            return "Web Text";
        default:
            return "Notepad";
    }
}

// The command wins over "Print To": only Display On Screen falls through to the switch and uses
// printTo.
Destination destinationFor(OutputCommand command, PrintTo printTo) {
    if (command == OutputCommand::SendToPrinter) return Destination::Printer;
    if (command == OutputCommand::PrinterPreview) return Destination::Preview;
    if (command == OutputCommand::ScrollReport) return Destination::Scroll;
    switch (printTo) {
        case PrintTo::CsvFile:
            return Destination::CsvFile;
        case PrintTo::ExcelXls:
            return Destination::ExcelXls;
        case PrintTo::ExcelXlsx:
            return Destination::Xlsx;
        case PrintTo::WebTable:
            return Destination::WebTable;
        case PrintTo::WebText:
            return Destination::WebText;
        default:
            return Destination::Notepad;
    }
}

// With no open slot (slot < 1), the figures come back empty: zero counts and no lists.
ReportsScreenFigures reportsScreenFigures(events::OpenEvent& open, players::Names& names) {
    ReportsScreenFigures f;
    const int slot = open.slot();
    if (slot < 1) return f;
    auto& store = open.store();
    const auto& ev = store.slot(slot).event;
    const auto details = draw::assignDetails(open, draw::DrawChoices{});
    f.numberOfRounds = details.totalRounds;
    // The last assigned round is capped at the round count, so the Round list never offers rounds
    // beyond the event's. For example, 3 assigned of 7 gives "All", "1", "2", "3".
    f.lastAssignedRound = std::min(details.lastAssignedRound, details.totalRounds);
    f.lastCompleteRound = details.lastCompletedRound;
    f.rounds.push_back("All");
    for (int r = 1; r <= f.lastAssignedRound; ++r) f.rounds.push_back(std::to_string(r));
    f.sections.push_back("All");
    for (const auto& s : sectionChoices(store, slot)) f.sections.push_back(s);
    const auto sessions = detail::sessionsOf(store, slot);
    // Only multi-session events get a session list; otherwise it stays empty, which the screen
    // reads as no session choice.
    if (ev.EventKind == events::kKindMultiSession) {
        f.sessions.push_back("Unused");
        for (size_t s = 1; s <= sessions.size(); ++s) f.sessions.push_back(std::to_string(s));
    }
    const auto& en = names.combineNames(store, slot);
    f.teams.push_back("All");
    // Each entry is the number, two spaces, the first player's name and "...". A team with no
    // first player still gets an entry, such as "5  ...".
    for (int t = 1; t <= ev.NumTeams; ++t)
        f.teams.push_back(std::to_string(t) + "  " + en.playerName(t, 1) + "...");
    f.stratified = ev.Stratified != 0;
    const std::string code = app::trim(ev.MPScale);
    f.masterpointsCaption = "Masterpoints";
    // With scale code "A", a stratified event gives "Masterpoints A-St"; a blank code leaves just
    // "Masterpoints".
    if (!code.empty()) f.masterpointsCaption += " " + code + (f.stratified ? "-St" : "");
    f.note = app::trim(ev.RanksNote);
    return f;
}

std::string questionBefore(OutputCommand command, MenuItem item, int round) {
    // Preview is checked first, so it asks for every item and round.
    if (command == OutputCommand::PrinterPreview) return kPreviewQuestion;
    // Only a printer run with round 0 ("All") for these five reports asks for confirmation; other
    // items print every round without asking.
    if (command == OutputCommand::SendToPrinter && round == 0 &&
        (item == MenuItem::MatchScores || item == MenuItem::TableScores || item == MenuItem::Assignments ||
         item == MenuItem::StartLineup || item == MenuItem::ClubPrint))
        return kAllRoundsQuestion;
    return "";
}

ReportRequest requestFor(const ReportChoices& c, OutputCommand command, int linesPerPage) {
    ReportRequest r;
    // Falls back to Ranks only when the item has no kind.
    r.kind = reportKindOf(c.item).value_or(ReportKind::Ranks);
    r.destination = destinationFor(command, c.printTo);
    r.round = c.round;
    r.section = c.section;
    r.session = c.session;
    r.ranks = c.ranks;
    r.match.team = c.team;
    // Table Scores uses its own omit flag and leaves vpsOnly at its default; every other item
    // takes both match flags.
    if (c.item == MenuItem::TableScores) {
        r.match.omitLongTriples = c.tableOmitLongTriples;
    } else {
        r.match.omitLongTriples = c.matchOmitLongTriples;
        r.match.vpsOnly = c.matchResultsOnly;
    }
    r.tables = c.tables;
    // The tables options are copied first, then the board range overwrites their traveller bounds.
    // Zero means "All": fromBoard 0 and toBoard 12 give boards 1..12, and toBoard 0 gives up to
    // 56.
    r.tables.travellers.lowBoard = c.fromBoard > 0 ? c.fromBoard : 1;
    r.tables.travellers.highBoard = c.toBoard > 0 ? c.toBoard : 56;
    r.lineup.teamsList = c.lineupTeamsList;
    r.linesPerPage = linesPerPage;
    return r;
}

PrintFont printFontFor(MenuItem item, const PrinterSettings& s) {
    // Indexed by enumerator value, so it must keep MenuItem's order. The ClubPrint slot is never
    // read, because the fixed font below returns first.
    static const PrintKind kinds[kMenuItems] = {PrintKind::Ranks,   PrintKind::Match,  PrintKind::Check,
                                                PrintKind::Table,   PrintKind::Boards, PrintKind::Seating,
                                                PrintKind::Assigns, PrintKind::Move,   PrintKind::History,
                                                PrintKind::Ranks,   PrintKind::History};
    if (item == MenuItem::ClubPrint) return PrintFont{"Courier New", 10, true};
    return s.font(kinds[static_cast<int>(item)]);
}

}  // namespace kestrova::reports
