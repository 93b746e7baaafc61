// report: the ranking list, match scores, table scores, club print and VP scale of an event, written to
// a report file in any format (or to standard output).
#include <iostream>
#include <memory>

#include "Cli.h"
#include "app/TextUtil.h"
#include "publish/ScrollPage.h"
#include "reports/FindPlayer.h"
#include "reports/GridWriters.h"
#include "reports/Reports.h"
#include "reports/TableReports.h"

namespace kestrova::cli {

namespace {

// Numbers stay text until runReport parses them. noteGiven is kept apart from note so that an
// explicit empty --note still counts as given. The options structs are copied whole into the
// request.
struct ReportFlags {
    std::string slot, kind;
    std::string round, fromRound, section, session, team;
    std::string format = "txt";
    std::string out;
    bool forPrinter = false;
    bool noHeader = false;
    std::string note;
    bool noteGiven = false;
    reports::RanksOptions ranks;
    reports::MatchScoresOptions match;
    reports::TableReportOptions tables;
    std::string fromBoard, toBoard;
    bool noChart = false;
    bool crossImps = false;
    std::string chartPng;
    reports::LineupOptions lineup;
};

// Both "ranks" and "pairs" fall through to Ranks, as does any unmatched name; runReport tells
// pairs apart through ximpPairs.
reports::ReportKind kindOf(const std::string& k) {
    if (k == "match-scores") return reports::ReportKind::MatchScores;
    if (k == "table-scores") return reports::ReportKind::TableScores;
    if (k == "club-print") return reports::ReportKind::ClubPrint;
    if (k == "vp-scale") return reports::ReportKind::VPScale;
    if (k == "travellers") return reports::ReportKind::Travellers;
    if (k == "check-slips") return reports::ReportKind::CheckSlips;
    if (k == "assignments") return reports::ReportKind::Assignments;
    if (k == "movement-cards") return reports::ReportKind::Movement;
    if (k == "history") return reports::ReportKind::History;
    if (k == "lineups") return reports::ReportKind::LineUp;
    return reports::ReportKind::Ranks;
}

// "scroll" and "still" share the Scroll destination, and the difference is applied after the
// report is made. txt goes to the printer layout only with --for-printer.
reports::Destination destinationOf(const std::string& f, bool forPrinter) {
    if (f == "htm") return reports::Destination::WebTable;
    if (f == "csv") return reports::Destination::CsvFile;
    if (f == "xls") return reports::Destination::ExcelXls;
    if (f == "xlsx") return reports::Destination::Xlsx;
    if (f == "pdf") return reports::Destination::Pdf;
    if (f == "scroll" || f == "still") return reports::Destination::Scroll;
    return forPrinter ? reports::Destination::Printer : reports::Destination::Notepad;
}

/// The section pair named "A/B", or by either of its sections' names; refused when there is none.
int sectionIndex(events::EventStore& store, int slot, const std::string& name) {
    // Returns a 1-based index, for example choices {"A/B", "C/D"} and name "c" give 2.
    const auto choices = reports::sectionChoices(store, slot);
    for (size_t i = 0; i < choices.size(); ++i) {
        // The whole-name comparison is case-insensitive but untrimmed; the per-section comparison
        // trims both sides.
        if (app::iequals(choices[i], name)) return static_cast<int>(i) + 1;
        for (const auto& part : app::split(choices[i], '/'))
            if (app::iequals(app::trim(part), app::trim(name))) return static_cast<int>(i) + 1;
    }
    std::string list;
    // The refusal lists every section pair, comma-separated, such as "A/B, C/D".
    for (const auto& c : choices) list += (list.empty() ? "" : ", ") + c;
    throw Refused("Section " + name + " does not exist: the sections are " + list);
}

void runReport(Env& env, const ReportFlags& f) {
    env.readOnly = !f.noteGiven;  // only a new note is stored with the event
    const int s = slotArg(f.slot);
    openControl(env, s);
    World& w = env.world();
    reports::ReportRequest req;
    req.kind = kindOf(f.kind);
    req.destination = destinationOf(f.format, f.forPrinter);
    // These values are parsed without bounds; only negatives are refused just below, so 0 passes.
    if (!f.round.empty()) req.round = toInt(f.round, "ROUND");
    if (!f.fromRound.empty()) req.fromRound = toInt(f.fromRound, "FROM-ROUND");
    if (!f.session.empty()) req.session = toInt(f.session, "SESSION");
    // A section name is resolved before any report work, so an unknown section is refused with the
    // list of existing ones.
    if (!f.section.empty()) req.section = sectionIndex(w.store(), s, f.section);
    if (req.round < 0 || req.fromRound < 0 || req.session < 0)
        throw Refused("Rounds and sessions count from 1");
    req.ranks = f.ranks;
    req.ranks.header = !f.noHeader;
    // "Ximp Pairs": the players ranked by cross-IMPs, and travellers with each result's cross-IMPs.
    if (f.crossImps && f.kind != "ranks" && f.kind != "pairs" && f.kind != "travellers")
        throw Refused("--cross-imps goes with the ranks and travellers reports");
    // kindOf has already mapped "pairs" to Ranks, so this flag alone keeps the pairs report
    // distinct.
    req.ranks.ximpPairs = f.kind == "pairs" || f.crossImps;
    req.lineup = f.lineup;
    // Without --note, req.ranks.note keeps what was copied from f.ranks.
    if (f.noteGiven) req.ranks.note = f.note;
    req.match = f.match;
    if (!f.team.empty()) req.match.team = toInt(f.team, "TEAM");
    req.tables = f.tables;
    // One --team-order flag serves both the ranking and the check slips.
    req.tables.checkSlips.teamOrder = f.ranks.teamOrder;
    req.tables.history.chart = !f.noChart;
    if (!f.fromBoard.empty()) req.tables.travellers.lowBoard = toInt(f.fromBoard, "FROM-BOARD");
    if (!f.toBoard.empty()) req.tables.travellers.highBoard = toInt(f.toBoard, "TO-BOARD");
    // Runs whatever the report kind, for example --from-board 10 --to-board 5 is refused even for
    // match scores.
    if (req.tables.travellers.lowBoard < 1 || req.tables.travellers.highBoard > 56 ||
        req.tables.travellers.lowBoard > req.tables.travellers.highBoard)
        throw Refused("Boards run from 1 to 56, the first not after the last");
    // "-" sends output to standard output: no target is set and no file is written.
    const bool toStdout = f.out == "-";
    if (!f.out.empty() && !toStdout) req.target = f.out;
    req.writeFile = !toStdout;

    reports::ReportSources src{w.ctx(), w.store(), w.standings(), w.names(), s};
    // A question before the report (hand records missing, the previous round unfinished): --no stops.
    if (const auto question = reports::tableReportQuestion(src, req);
        !question.empty() && !env.prompter.yes(question, true))
        throw Refused("The report was abandoned");
    // The chart PNG is written and its path printed before the report is produced, so its line
    // comes first.
    if (!f.chartPng.empty()) {
        if (req.kind != reports::ReportKind::History)
            throw Refused("--chart-png goes with the history report");
        const auto chart = reports::historyChart(src, req);
        if (!chart.ok) throw Refused(chart.message);
        reports::writeReportFile(f.chartPng, chart.png);
        env.out << f.chartPng << "\n";
    }
    const auto out = reports::produceReport(src, req);
    if (!out.ok) throw Refused(out.message.empty() ? "The report was abandoned" : out.message);
    // A message from a successful report goes to the error stream, keeping standard output for the
    // path or content.
    if (!out.message.empty()) env.err << out.message << "\n";
    const bool page = f.format == "scroll" || f.format == "still";
    // A page sent to standard output is wrapped from the report text with the scroll settings,
    // scrolling only for "scroll". It returns before any JavaScript file is written.
    if (page && toStdout) {
        env.out << publish::scrollPage(out.text, publish::ScrollSettings::load(w.settings()),
                                       f.format == "scroll");
        return;
    }
    if (page) {
        // A page written to a file gets its JavaScript beside out.path, with scrolling on only for
        // "scroll".
        if (auto made = publish::writeJavaScript(w.ctx(), out.path, f.format == "scroll"); !made.ok)
            throw Refused(made.message);
    }
    if (toStdout) {
        // PDF and XLSX go out as raw bytes; every other destination writes the report text.
        const bool binary =
            req.destination == reports::Destination::Pdf || req.destination == reports::Destination::Xlsx;
        env.out << (binary ? out.bytes : out.text);
    } else {
        env.out << out.path.string() << "\n";
    }
}

}  // namespace

// Lets the publish scroll command share this mapping, where any name outside the list gives Ranks.
reports::ReportKind reportKindArg(const std::string& kind) { return kindOf(kind); }

void registerReportCommands(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand("report",
                                   "Write a report of an event: the ranking of the teams or of the "
                                   "players by cross-IMPs, match scores, table scores, club print, VP "
                                   "scale, travellers, check slips, assignments, movement cards, history "
                                   "or start line-ups");
    auto f = std::make_shared<ReportFlags>();
    cmd->add_option("SLOT", f->slot, "The event (a control event)")->required();
    cmd->add_option("REPORT", f->kind,
                    "ranks, pairs (the players by cross-IMPs), match-scores, table-scores, club-print, "
                    "vp-scale, travellers, check-slips, assignments, movement-cards, history or lineups")
        ->required()
        ->check(CLI::IsMember({"ranks", "pairs", "match-scores", "table-scores", "club-print", "vp-scale",
                               "travellers", "check-slips", "assignments", "movement-cards", "history",
                               "lineups"}));
    cmd->add_option("--round", f->round,
                    "The round (default: the last assigned round; every round for scores)");
    cmd->add_option("--from-round", f->fromRound,
                    "Count the ranking from this round; scores from this round");
    cmd->add_option("--section", f->section, "One section pair, as A/B or by either section's name");
    cmd->add_option("--session", f->session, "One session of a multi-session event");
    cmd->add_option("--format", f->format,
                    "txt, htm, csv, xls, xlsx or pdf (default txt); scroll: the text as a page that "
                    "scrolls through it and reloads itself, for a screen in the playing room; still: the "
                    "same page standing still, reloaded every 20 seconds")
        ->check(CLI::IsMember({"txt", "htm", "csv", "xls", "xlsx", "pdf", "scroll", "still"}));
    cmd->add_option("--out", f->out,
                    "The file to write (default: the report's name in the reports folder); "
                    "- writes to standard output");
    cmd->add_flag("--for-printer", f->forPrinter,
                  "txt: page the text for the printer, with page-break lines");
    // The ranking's options, as the reports screen's check boxes.
    auto& r = f->ranks;
    cmd->add_flag("--no-header", f->noHeader, "Leave out the event heading and the printed footer");
    cmd->add_flag("--boards", r.boards, "Ranks: boards played");
    cmd->add_flag("--imp-quotient", r.impQuotient, "Ranks: IMP quotient");
    cmd->add_flag("--latest", r.lastRound, "Ranks: the latest match score");
    cmd->add_flag("--match-vps", r.matchVPs, "Ranks: every round's match score");
    cmd->add_flag("--nbo-numbers", r.nboNumbers, "Ranks: the players' NBO numbers");
    cmd->add_flag("--assigns", r.assigns, "Ranks: the next round's assignment");
    cmd->add_flag("--session-scores", r.sessionTotals, "Ranks: each session's score");
    cmd->add_flag("--session-cf", r.sessionCF,
                  "Ranks: carried from earlier sessions, and this session's matches");
    cmd->add_flag("--strat", r.stratDetail, "Ranks: each team's strat (stratified events)");
    cmd->add_flag("--tie-break", r.swissPoints, "Ranks: tie-break points");
    cmd->add_flag("--wins-draws", r.winsDraws, "Ranks: matches won and drawn");
    cmd->add_flag("--prizes", r.prizes, "Ranks: each team's prize or qualifying flight");
    cmd->add_flag("--masterpoints", r.masterpoints, "Ranks: each team's masterpoint awards");
    cmd->add_flag("--team-name-only", r.teamOnly, "Ranks: team names, no players");
    cmd->add_flag("--team-order", r.teamOrder, "Ranks, check slips: in team-number order");
    cmd->add_flag("--exclude-adjusts", r.excAdjusts, "Ranks: leave the VP adjustments out");
    cmd->add_flag("--include-missing", r.incMissing, "Ranks: rank the missing teams too");
    cmd->add_flag("--omit-unfinished", r.omitMatchInPlay, "Ranks: leave matches still in play out");
    cmd->add_option("--category", r.filter, "Ranks: only the teams of these categories (\"AB\": A and B)");
    // The each callback runs every time --note appears, even with empty text, so runReport both
    // stores the note and leaves the event writable.
    cmd->add_option("--note", f->note, "Ranks: the note under the heading (stored with the event)")
        ->each([f](const std::string&) { f->noteGiven = true; });
    cmd->add_flag("--refresh", r.htmRefresh, "Ranks as htm: the page reloads itself every 5 seconds");
    cmd->add_option("--team", f->team, "Scores, check slips, history: only this team");
    cmd->add_flag("--results-only", f->match.vpsOnly, "Match scores: the results, not the boards");
    cmd->add_flag("--omit-long-triples", f->match.omitLongTriples, "Scores: leave long-triple matches out");
    // The options of travellers, check slips, assignments and history.
    auto& t = f->tables;
    cmd->add_option("--from-board", f->fromBoard, "Travellers: the first board (default 1)");
    cmd->add_option("--to-board", f->toBoard, "Travellers: the last board (default 56)");
    cmd->add_flag("--hand-records", t.travellers.handRecords, "Travellers: the session's hand records");
    cmd->add_flag("--pair-names", t.travellers.pairNames, "Travellers: the names of the pairs");
    cmd->add_flag("--ns-order", t.travellers.nsOrder, "Travellers: in the order of the North-South team");
    cmd->add_flag("--suit-order", t.travellers.suitOrder, "Travellers: by strain, then declarer");
    cmd->add_flag("--cross-imps", f->crossImps,
                  "Travellers: each result's cross-IMPs against every other table of the board; ranks: "
                  "the players by cross-IMPs (as the pairs report)");
    cmd->add_flag("--collated", t.checkSlips.collated,
                  "Check slips with --for-printer: laid out for cutting into columns");
    cmd->add_flag("--expanded", t.checkSlips.expanded, "Check slips: each team's match-by-match history");
    cmd->add_flag("--exclude-ranks", t.checkSlips.excRanks, "Check slips: without totals and places");
    cmd->add_flag("--condensed", t.assigns.condensed, "Assignments: two teams to a line");
    cmd->add_flag("--teams-only", t.assigns.teamsOnly, "Assignments: without the players' names");
    cmd->add_flag("--no-chart", f->noChart, "History as htm: without the chart of the places");
    cmd->add_option("--chart-png", f->chartPng,
                    "History: write the chart of the places to this PNG file too");
    cmd->add_flag("--teams-list", f->lineup.teamsList, "Lineups: the list of teams with their squads");
    // The flags are read in runReport only after CLI11 has parsed them into the shared struct.
    cmd->callback([&env, f] { runReport(env, *f); });

    auto* find = app.add_subcommand("find-player",
                                    "The events and teams whose player names hold TEXT (also written to "
                                    "Player.txt in the reports folder)");
    auto text = std::make_shared<std::string>();
    find->add_option("TEXT", *text, "The name or part of it")->required();
    // Marks the run read-only and prints the search's text; a failed search is refused with its
    // message.
    find->callback([&env, text] {
        env.readOnly = true;
        World& w = env.world();
        const auto found = reports::findPlayer(w.ctx(), w.store(), *text);
        if (!found.ok) throw Refused(found.message);
        env.out << found.text;
    });
}

}  // namespace kestrova::cli
