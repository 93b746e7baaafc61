/*
 * Checks a report request against the open event, then runs it through one ReportWriter whose mode
 * follows the destination, and turns the writer's text into the file's bytes. produceReport
 * validates the round, session, section and team, picks the printer font, and sends every routine
 * of the report kind to the same writer, so the club print's ranking, travellers and match scores
 * add to one text in that order. Text bound for a printer is paginated before it becomes a PDF, a
 * spreadsheet or Windows-1252 bytes, and the file is written only after that. The helpers build
 * file names, headings and the VP scale grid.
 */
#include "reports/Reports.h"

#include <algorithm>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "events/Cp1252.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "events/Messages.h"
#include "reports/GridWriters.h"
#include "reports/PdfWriter.h"
#include "reports/ReportParts.h"
#include "reports/TableReports.h"
#include "reports/VPScaleReport.h"
#include "reports/XlsxWriter.h"
#include "scoring/Adjustments.h"
#include "scoring/VPScales.h"

namespace kestrova::reports {

using detail::SectionPair;

// Notepad, WebText, Printer and Preview leave the switch and get ".txt"; Scroll gets ".htm"
// although modeOf writes it as Text.
std::string extensionOf(Destination d) {
    switch (d) {
        case Destination::CsvFile:
            return ".csv";
        case Destination::ExcelXls:
            return ".xls";
        case Destination::WebTable:
        case Destination::Scroll:
            return ".htm";
        case Destination::Pdf:
            return ".pdf";
        case Destination::Xlsx:
            return ".xlsx";
        case Destination::Notepad:
        case Destination::WebText:
        case Destination::Printer:
        case Destination::Preview:
            break;
    }
    return ".txt";
}

// Xlsx is written in CSV mode: the spreadsheet is built from the writer's kept cells, not from
// this text. Every destination not listed, Pdf, Scroll and Printer among them, is Text.
OutputMode modeOf(Destination d) {
    switch (d) {
        case Destination::CsvFile:
        case Destination::Xlsx:
            return OutputMode::CSV;
        case Destination::ExcelXls:
        case Destination::WebTable:
            return OutputMode::HTMLTable;
        default:
            return OutputMode::Text;
    }
}

std::string eventHeadingLine(const events::EventRecord& ev) {
    // A date that parses is reformatted as the event list shows it; otherwise the stored text is
    // used trimmed.
    const auto d = events::parseEventDate(ev.EventDate);
    const std::string date = d ? events::formatEventDate(*d) : app::trim(ev.EventDate);
    return app::trim(ev.ClubName) + " " + app::trim(ev.EventName) + " " + date;
}

std::vector<std::string> sectionChoices(events::EventStore& store, int slot) {
    const bool multi = store.slot(slot).event.EventKind == events::kKindMultiSession;
    std::vector<std::string> out;
    // A multi-session event passes 1 so that only session 1's pairs are listed; others pass 0.
    for (const auto& p : detail::sectionPairs(store, slot, multi ? 1 : 0)) {
        std::string text = app::trim(store.slot(p.line1).event.SectionName);
        // A pair with a second section joins the two names, so sections "A" and "B" give "A/B".
        if (p.line2 > 0) text += "/" + app::trim(store.slot(p.line2).event.SectionName);
        out.push_back(text);
    }
    return out;
}

std::string printHeaderText(events::EventStore& store, int slot, int session, int line1Slot, int line2Slot,
                            bool both) {
    const auto& ev = store.slot(slot).event;
    const bool multiSession = ev.EventKind == events::kKindMultiSession;
    std::string text;
    // A chosen session wins, then "Session All " for multi-session events, then the event's own
    // number; the trailing space gives a double space before " Section".
    if (session > 0)
        text = "Session " + std::to_string(session);
    else if (multiSession)
        text = "Session All ";
    else
        text = "Session " + std::to_string(ev.SessionNo);
    // A given pair names its sections; the second is added only when `both` is set and it exists.
    if (line1Slot > 0) {
        text += " Section " + app::trim(store.slot(line1Slot).event.SectionName);
        if (both && line2Slot > 0) text += "/" + app::trim(store.slot(line2Slot).event.SectionName);
    } else if (multiSession || ev.EventKind == events::kKindMultiSection) {
        text += " Section All";
    } else {
        text += " Section " + app::trim(ev.SectionName);
    }
    return text;
}

std::string reportFileName(ReportKind kind, const events::EventRecord& ev, int slot, int session,
                           Destination d) {
    std::string name;
    switch (kind) {
        case ReportKind::Ranks:
            name = "Ranks";
            break;
        case ReportKind::MatchScores:
            name = "MatchScores";
            break;
        case ReportKind::TableScores:
            name = "TableScores";
            break;
        case ReportKind::VPScale:
            name = "VP Scale";
            break;
        case ReportKind::Travellers:
            name = "Travellers";
            break;
        case ReportKind::CheckSlips:
            name = "CheckSlips";
            break;
        case ReportKind::Assignments:
            name = "Assigns";
            break;
        case ReportKind::Movement:
            name = "MoveCards";
            break;
        case ReportKind::History:
            name = "History";
            break;
        case ReportKind::LineUp:
            name = "LineUp";
            break;
        case ReportKind::ClubPrint: {
            name = "ClubPrint";
            // An unparsable date leaves the date part out. The month is not padded but the day is,
            // so month 3, day 7 adds "-3-07".
            if (const auto date = events::parseEventDate(ev.EventDate)) {
                const unsigned day = static_cast<unsigned>(date->day());
                name += std::to_string(static_cast<int>(date->year())) + "-" +
                        std::to_string(static_cast<unsigned>(date->month())) + "-" + (day < 10 ? "0" : "") +
                        std::to_string(day);
            }
            // With session 2, slot 5 and WebTable the name ends "S2-5.htm".
            name += "S" + std::to_string(session) + "-";
            break;
        }
    }
    // Every kind ends in the slot and the extension, so Ranks of slot 3 to Notepad is
    // "Ranks3.txt".
    return name + std::to_string(slot) + extensionOf(d);
}

std::string assignedScoresHtml(const events::EventRecord& component, const events::BoardsRecord& boards,
                               int firstBoard, int lastBoard) {
    const auto list = scoring::assignedScores(component, boards, firstBoard, lastBoard);
    // With no assigned scores the caller gets an empty string and no table at all.
    if (list.empty()) return "";
    std::string out = "<TABLE>\n<TR><TH ALIGN=LEFT COLSPAN=4>Assigned Scores: </TH></TR>\n";
    for (const auto& a : list) {
        out += "<TR><TD ALIGN=LEFT>Board " + std::to_string(a.board) + "</TD><TD ALIGN=LEFT>Table " +
               std::to_string(a.table) + "</TD><TD ALIGN=LEFT>" + std::to_string(a.nsTeam) +
               "  NS</TD><TD ALIGN=LEFT>" + std::to_string(a.ewTeam) + "  EW</TD></TR>\n";
        // One row per sub-score under its board's row; only the side is escaped, since the other
        // values are numbers.
        for (const auto& p : a.parts)
            out += "<TR><TD>&nbsp;</TD><TD ALIGN=LEFT>" + std::to_string(p.weight) +
                   "% </TD><TD ALIGN=LEFT>Score = " + std::to_string(p.score) + "</TD><TD ALIGN=LEFT>to " +
                   htmlEscape(p.side) + "</TD></TR>\n";
    }
    return out + "</TABLE>\n";
}

namespace {

// Chooses which printer-settings font the report is measured with; VPScale shares History's, and
// Ranks and ClubPrint fall to Ranks (ClubPrint's is replaced later).
PrintKind printKindOf(ReportKind kind) {
    switch (kind) {
        case ReportKind::MatchScores:
            return PrintKind::Match;
        case ReportKind::TableScores:
            return PrintKind::Table;
        case ReportKind::VPScale:
        case ReportKind::History:
            return PrintKind::History;
        case ReportKind::Travellers:
            return PrintKind::Boards;
        case ReportKind::CheckSlips:
            return PrintKind::Check;
        case ReportKind::Assignments:
            return PrintKind::Assigns;
        case ReportKind::Movement:
            return PrintKind::Move;
        case ReportKind::LineUp:
            return PrintKind::Seating;
        default:
            return PrintKind::Ranks;
    }
}

/// A grid through the report writer: titles, heading rows between rules, rows in columns.
void printGrid(ReportWriter& w, const Grid& g) {
    // Each column is its widest text plus 2 over the non-merged rows, so "12" and "Team" in one
    // column give 6.
    std::vector<size_t> width(static_cast<size_t>(g.columnCount()), 0);
    for (const auto& r : g.rows)
        if (!r.merged)
            for (size_t c = 0; c < r.cells.size(); ++c)
                width[c] = std::max(width[c], textWidth(r.cells[c].text) + 2);
    // colourCol alternates the row colours and is reset after each heading, so the first row under
    // a heading always gets htmCol.
    bool inTable = false, firstTitle = true, colourCol = true;
    size_t ruleWidth = 0;
    // Closes an open table: HTML ends it, the other modes draw a rule as wide as the last header
    // line.
    auto closeTable = [&] {
        if (!inTable) return;
        if (w.isHtml())
            w.tableEnd();
        else
            w.rule(ruleWidth);
        inTable = false;
    };
    for (const auto& r : g.rows) {
        // Merged rows are titles: the first becomes the H1 title, each later one a sub-title.
        if (r.merged) {
            closeTable();
            const std::string text = r.cells.empty() ? std::string() : r.cells[0].text;
            if (firstTitle)
                w.printTitle(text);
            else
                w.printSubTitle(text);
            firstTitle = false;
            w.endLine();
            continue;
        }
        auto pad = [&](const GridCell& c, size_t i) {
            // Right-aligned cells are padded to the column width; others get two spaces and are
            // padded to width - 2, so width 6 turns "Team" into "  Team".
            return c.align == Align::Right ? rightIn(c.text, width[i]) : "  " + leftIn(c.text, width[i] - 2);
        };
        if (r.heading) {
            closeTable();
            w.printTableStart(false);
            w.rowStart(w.settings().htmTable);
            for (size_t c = 0; c < r.cells.size(); ++c) w.printHeadCellLeft(pad(r.cells[c], c));
            // Read before printHeaderLine, which starts a fresh header line.
            ruleWidth = textWidth(w.headerLine());
            if (w.isHtml())
                w.rowEnd();
            else
                w.printHeaderLine();
            inTable = true;
            colourCol = true;
            continue;
        }
        // Rows that come before any heading still get a table of their own.
        if (!inTable) {
            w.printTableStart(false);
            inTable = true;
        }
        w.rowStart(colourCol ? w.settings().htmCol : w.settings().htmRow);
        colourCol = !colourCol;
        for (size_t c = 0; c < r.cells.size(); ++c) {
            // Right-aligned cells go through printCell, which centres in HTML and may be a number
            // in a spreadsheet; the others are left-aligned text.
            if (r.cells[c].align == Align::Right)
                w.printCell(pad(r.cells[c], c));
            else
                w.printCellLeft(pad(r.cells[c], c));
        }
        w.rowEnd();
        w.endLine();
    }
    closeTable();
}

/// ReportVPScale: the event's scale for its match length (and short matches) as a report.
std::string reportVPScale(const ReportSources& src, ReportWriter& w) {
    const auto& ev = src.store.slot(src.slot).event;
    // The "Imps->VPs" label is given only to IMP-scored events.
    const auto scale = vpScaleGrid(ev.ScoringMethod, ev.VPScale, ev.BoardsPerRound, ev.ShortSetBoards,
                                   ev.ScoringMethod == scoring::MethodImps ? "Imps->VPs" : "");
    // The scale's error comes back before the page header is written.
    if (!scale.ok()) return scale.message;
    w.printHTMHeader("VP Scale", false, ev.Country);
    printGrid(w, *scale.grid);
    w.printHTMFooter();
    return "";
}

// A refusal has ok false and no path, text or bytes.
ReportOutcome refused(std::string message) {
    ReportOutcome o;
    o.message = std::move(message);
    return o;
}

}  // namespace

ReportOutcome produceReport(const ReportSources& src, const ReportRequest& req) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    // The last assigned round is CurrentRound held to 0..min(NumRounds, 15): CurrentRound 18 gives
    // 15 with 20 rounds and 9 with 9 rounds.
    const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    // The VP scale does not depend on rounds, sections or teams, so it skips every check.
    if (req.kind != ReportKind::VPScale) {
        if (lastAssigned == 0) return refused(events::kAssignRoundOne);
        if (req.round < 0 || req.round > lastAssigned)
            return refused("Round " + std::to_string(req.round) +
                           " has not been assigned: the last assigned round is " +
                           std::to_string(lastAssigned));
        // The first round is checked against the chosen round, or against the last assigned one
        // for "All": round 0 with 6 assigned allows 0..6.
        const int upTo = req.round > 0 ? req.round : lastAssigned;
        if (req.fromRound < 0 || req.fromRound > upTo)
            return refused("The first round must be from 1 to " + std::to_string(upTo));
        const auto sessions = detail::sessionsOf(store, src.slot);
        if (req.session < 0 || req.session > static_cast<int>(sessions.size()))
            return refused("Session " + std::to_string(req.session) + " does not exist: the event has " +
                           std::to_string(sessions.size()) + " session(s)");
        const int sections = static_cast<int>(sectionChoices(store, src.slot).size());
        if (req.section < 0 || req.section > sections)
            return refused("Section " + std::to_string(req.section) + " does not exist: the event has " +
                           std::to_string(sections) + " section(s)");
        // Team numbers are allowed up to the larger of the team and table counts; 0 means all
        // teams.
        if (req.match.team < 0 || req.match.team > std::max<int>(ev.NumTeams, ev.NumTables))
            return refused("Team " + std::to_string(req.match.team) + " is not in the event");
        if (req.kind == ReportKind::TableScores && ev.ResultsMode != events::ResultsMode::Boards)
            return refused("Table Scores need the board results: this event takes whole-match results");
        if ((req.kind == ReportKind::Travellers || req.kind == ReportKind::CheckSlips) &&
            ev.ResultsMode != events::ResultsMode::Boards)
            return refused(std::string(req.kind == ReportKind::Travellers ? "Travellers" : "Check slips") +
                           " need the board results: this event takes whole-match results");
        if (req.kind == ReportKind::Ranks && req.ranks.ximpPairs &&
            ev.ResultsMode != events::ResultsMode::Boards)
            return refused(kPairsNeedBoards);
    }

    ReportOutcome out;
    // An explicit target wins over the standard name in the reports folder.
    out.path = !req.target.empty() ? req.target
                                   : src.ctx.reportsFolder /
                                         reportFileName(req.kind, ev, src.slot, req.session, req.destination);
    PrinterSettings settings = loadReportSettings(src.ctx.settings);
    PrintFont font = settings.font(printKindOf(req.kind));
    // The club print always uses this fixed font, whatever the settings say.
    if (req.kind == ReportKind::ClubPrint) font = PrintFont{"Courier New", 10, true};
    // Cells are kept only for Xlsx; the .xls flag makes the HTML write cells so that a spreadsheet
    // keeps them as text.
    ReportWriter w(modeOf(req.destination), settings, req.destination == Destination::Xlsx);
    w.setSpreadsheet(req.destination == Destination::ExcelXls);
    switch (req.kind) {
        case ReportKind::Ranks:
            out.message = req.ranks.ximpPairs ? detail::reportPairRanks(src, w, req)
                                              : detail::reportRanks(src, w, req, false);
            break;
        case ReportKind::MatchScores:
            detail::reportMatchScores(src, w, req, false);
            break;
        case ReportKind::TableScores:
            detail::reportTableScores(src, w, req);
            break;
        case ReportKind::ClubPrint:
            // Only the ranking's message is kept; the travellers and the match scores follow it in
            // the same writer.
            out.message = detail::reportRanks(src, w, req, true);
            // The travellers between the ranking and the match scores, for events scored board by board.
            if (ev.ResultsMode == events::ResultsMode::Boards && req.clubPrintTravellers)
                detail::reportTravellers(src, w, req, true);
            if (req.clubPrintMatchScores) detail::reportMatchScores(src, w, req, true);
            break;
        case ReportKind::Travellers:
            detail::reportTravellers(src, w, req);
            break;
        case ReportKind::CheckSlips:
            detail::reportCheckSlips(src, w, req);
            break;
        case ReportKind::Assignments:
            detail::reportAssigns(src, w, req);
            break;
        case ReportKind::Movement:
            detail::reportMovement(src, w, req);
            break;
        case ReportKind::History:
            detail::reportHistory(src, w, req);
            break;
        case ReportKind::LineUp:
            detail::reportLineUp(src, w, req);
            break;
        case ReportKind::VPScale:
            // A refused VP scale returns before any file is written.
            if (auto refusal = reportVPScale(src, w); !refusal.empty()) return refused(refusal);
            break;
    }
    // takeText empties the writer's text, but its kept cells stay for the Xlsx branch below.
    out.text = w.takeText();
    // Paging for the printer: the page markers of the text form are kept where pages break.
    const bool paged = req.kind == ReportKind::MatchScores || req.kind == ReportKind::TableScores ||
                       req.kind == ReportKind::LineUp || detail::linePrint(req.destination);
    // Only Text mode has page markers; a request's page length wins over the A4 estimate for the
    // font.
    if (w.isText() && paged)
        out.text = filePaginate(
            out.text, req.linesPerPage > 0 ? req.linesPerPage : linesPerA4Page(font.size, font.landscape));
    if (req.destination == Destination::Pdf) {
        // The PDF is made from the text as paged above; the standard file name is passed along
        // with it.
        out.bytes = textToPdf(out.text, font.size,
                              reportFileName(req.kind, ev, src.slot, req.session, req.destination));
    } else if (req.destination == Destination::Xlsx) {
        // The grid is copied so it can get the file's stem as its title; out.text stays the CSV
        // form.
        Grid cells = w.cells();
        cells.title = out.path.stem().string();
        out.bytes = gridXlsx(cells);
    } else {
        // Every other destination is converted from UTF-8 to Windows-1252.
        out.bytes = events::utf8ToCp1252(out.text);
    }
    // With writeFile off the outcome is still ok and carries the path that would have been
    // written.
    if (req.writeFile) writeReportFile(out.path, out.bytes);
    out.ok = true;
    return out;
}

}  // namespace kestrova::reports
