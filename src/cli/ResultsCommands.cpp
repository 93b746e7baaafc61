// names, scores enter/show, standings: team and player names, board score entry and the standings
// of an event from the command line.
#include <algorithm>
#include <sstream>

#include "Asking.h"
#include "Cli.h"
#include "EntryAsking.h"
#include "app/TextUtil.h"
#include "entry/BoardEditor.h"
#include "entry/TableView.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "events/Messages.h"
#include "players/NamesSheet.h"
#include "reports/GridWriters.h"
#include "reports/StandingsReport.h"
#include "standings/Totals.h"

namespace kestrova::cli {

namespace {

// The widths of the name fields of the names records.
constexpr size_t kTeamNameWidth = 25;
// Both widths are used only as the number quoted in the "cut to" warning of names; the text
// printed is whatever the event files hold, not a cut made here.
constexpr size_t kPlayerNameWidth = 28;

// Each sheet row prints its number, then the team name only on the row that starts a team
// (firstMember 1), then one column per cell, so a squad running onto a second row shows its name
// once.
void printNames(Env& env, const players::NamesSheet& sheet) {
    std::vector<std::vector<std::string>> rows{{"No", "TEAMNAME", "N", "S", "E", "W"}};
    for (const auto& r : sheet.rows()) {
        std::vector<std::string> row{r.no, r.firstMember == 1 ? r.teamName : ""};
        for (const auto& c : r.cells) row.push_back(c.text);
        rows.push_back(row);
    }
    printTable(env.out, rows, {true});
}

// The info grid is always printed; the blank line and the score grid follow only when the view has
// score headings, so a table without them ends after the info grid.
void printScores(Env& env, const entry::TableView& se) {
    env.out << "Section " << app::trim(se.sectionName()) << " Round " << se.round() << " Table " << se.table()
            << "\n";
    std::vector<std::vector<std::string>> info{se.infoHeads()};
    for (const auto& i : se.info()) info.push_back({i.side, i.team, i.mps, i.vps, i.adj});
    printTable(env.out, info, {false, true, true, true, true});
    if (se.scoreHeads().empty()) return;
    env.out << "\n";
    std::vector<std::vector<std::string>> rows{se.scoreHeads()};
    for (const auto& r : se.rows())
        rows.push_back({std::to_string(r.shownBoard), r.vul, r.contract, r.by, r.lead, r.nsPlus, r.nsMinus,
                        r.nsImp, r.ewImp, r.score});
    printTable(env.out, rows, {true, false, false, false, false, true, true, true, true, true});
}

// Round and table stay as typed text; choose converts them, so a bad number is reported there
// under the name ROUND or TABLE.
struct TableChoice {
    std::string section;
    std::string round, table;
};

/// Chooses the session, section, round and table on the score screen model.
void choose(entry::TableView& se, const TableChoice& c) {
    // Both numbers are converted before any selection is made on the view.
    int round = toInt(c.round, "ROUND");
    int table = toInt(c.table, "TABLE");
    bool found = false, named = false;
    // Sessions are searched in the order the view gives them, and sections within each; the first
    // section whose trimmed name matches case-blind and that plays the round wins. Example:
    // sessions 1 and 2 both have a section A, and only session 2's plays round 5; typing a with
    // round 5 selects session 2, section A.
    for (int s : se.sessions()) {
        // With a single session nothing is selected, and the view's current session is searched.
        if (se.sessions().size() > 1) se.selectSession(s);
        auto names = se.sections();
        for (size_t i = 0; i < names.size() && !found; ++i) {
            if (!app::iequals(app::trim(names[i]), app::trim(c.section))) continue;
            named = true;
            // Components are numbered from 1, so the section at index i is component i + 1; a
            // matching section is selected even when it turns out not to play the round.
            se.selectComponent(static_cast<int>(i) + 1);
            auto rs = se.rounds();
            found = std::find(rs.begin(), rs.end(), round) != rs.end();
        }
        if (found) break;
    }
    // named without found means the section exists but no session's copy of it plays the round,
    // which gets the second, more precise refusal.
    if (!named) throw Refused("The event has no section " + c.section);
    if (!found) throw Refused("Section " + c.section + " does not play round " + std::to_string(round));
    // The table is checked against the tables of the component left selected, and this happens
    // before the round is selected.
    auto ts = se.tables();
    if (std::find(ts.begin(), ts.end(), table) == ts.end())
        throw Refused("Section " + c.section + " has no table " + std::to_string(table));
    se.selectRound(round);
    se.selectTable(table);
}

// Refuses an event that is neither a control event nor a component, then one whose results mode is
// not Boards; both messages name the slot as typed.
void checkBoardScored(const events::EventRecord& e, int slot) {
    if (!e.isControl() && e.EventKind != events::kKindComponent)
        throw Refused("Event " + std::to_string(slot) + " has no movement yet");
    if (e.ResultsMode != events::ResultsMode::Boards)
        throw Refused("Event " + std::to_string(slot) + " takes match results, not board scores");
}

void addNames(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand("names", "Set a team's name and squad, or list the names of an event");
    // The option targets sit in shared pointers copied into the callback, so they outlive addNames
    // and hold the parsed values when the callback runs; env is captured by reference and must
    // outlive the parser.
    auto slot = std::make_shared<std::string>();
    auto team = std::make_shared<std::string>();
    auto teamName = std::make_shared<std::string>();
    auto players = std::make_shared<std::vector<std::string>>();
    auto list = std::make_shared<bool>(false);
    cmd->add_option("SLOT", *slot, "The event")->required();
    cmd->add_option("TEAM", *team, "Event team number");
    cmd->add_option("PLAYER", *players, "Squad members 1.. as typed: a name, an NBO number or a tag");
    // The option pointer is kept so the callback can tell --team-name "" (clear the name) from no
    // --team-name at all.
    auto* teamNameOption = cmd->add_option("--team-name", *teamName, "The team's name (\"\" clears it)");
    cmd->add_flag("--list", *list, "Print every team's name and squad");
    cmd->callback([&env, slot, team, teamName, teamNameOption, players, list] {
        // Everything typed is checked before anything is stored.
        const bool naming = teamNameOption->count() > 0;
        if (naming) checkTypedName("Team name", *teamName);
        for (size_t m = 0; m < players->size(); ++m)
            checkTypedName("Player " + std::to_string(m + 1), (*players)[m]);
        int s = slotArg(*slot);
        // Set before the event is opened; without --list it is set false.
        env.readOnly = *list;  // listing only reads
        auto& e = openEvent(env, s);
        // A created event has no movement and so no team rows to name.
        if (e.EventKind == events::kKindCreated)
            throw Refused("Event " + std::to_string(s) + " has no movement yet");
        World& w = env.world();
        // A refused command writes nothing: what the sheet saves goes in only when the names do.
        events::EventStore::Batch batch(w.store());
        players::NamesSheet sheet(w.ctx(), w.openEvent(), w.names());
        // The list path returns before batch.commit().
        if (*list) {
            if (!team->empty()) throw Refused("--list takes no TEAM");
            printNames(env, sheet);
            return;
        }
        if (team->empty()) throw Refused("TEAM is required (or --list)");
        int t = toInt(*team, "TEAM");
        // The squad size is checked against kMaxPlayers before the sheet is touched.
        if (players->size() > events::kMaxPlayers) throw Refused("A squad holds at most 8 players");
        // The sheet's player limit only grows here: six players typed on a sheet allowing four
        // raise it to six, while fewer players leave it as it is.
        if (static_cast<int>(players->size()) > sheet.maxPlayers())
            sheet.setMaxPlayers(static_cast<int>(players->size()));
        // Finds the row that starts team t; there is no break, so if several rows start team t the
        // last one is used.
        int row = -1;
        for (size_t i = 0; i < sheet.rows().size(); ++i)
            if (sheet.rows()[i].team == t && sheet.rows()[i].firstMember == 1) row = static_cast<int>(i);
        if (row < 0) throw Refused("Event " + std::to_string(s) + " has no team " + std::to_string(t));
        if (naming) sheet.setTeamName(row, *teamName);
        for (size_t m = 0; m < players->size(); ++m) {
            // Four players fit a row: player index m goes to row row + m / 4, column
            // kFirstPlayerColumn + m % 4. Example: the sixth player (m = 5) lands on the next row,
            // in the second player column.
            int r = row + static_cast<int>(m / 4);
            int col = players::NamesSheet::kFirstPlayerColumn + static_cast<int>(m % 4);
            const std::string& typed = (*players)[m];
            // A name that is blank after trimming clears the cell; any other goes to finishEdit
            // exactly as typed, untrimmed.
            if (app::trim(typed).empty())
                sheet.clearCell(r, col);
            else
                sheet.finishEdit(r, col, typed);
        }
        // When the sheet's check is not accepted, the command refuses before commit, so none of
        // the edits is stored.
        if (!runAsking(env, [&](const app::Answers& a) { return sheet.ok(a); }).ok)
            throw Refused("Names not stored");
        batch.commit();
        // What is printed is what the event files hold, read back and shown as the screen shows it;
        // a name the files keep shorter than typed is said so.
        std::vector<std::vector<std::string>> rows;
        // Warns on the error stream when the files' trimmed text differs from what the sheet
        // shows, and always returns the files' text, so the table shows what is stored.
        auto kept = [&env](const std::string& what, const std::string& shown, const std::string& stored,
                           size_t width) {
            if (stored != shown)
                env.err << what << " cut to " << width << " characters: \"" << stored << "\"\n";
            return stored;
        };
        // Every row of team t is printed, continuation rows too, each read back from its own
        // slot's stored names.
        for (const auto& r : sheet.rows()) {
            if (r.team != t) continue;
            const auto& names = w.store().load(r.slot).names;
            std::vector<std::string> line{r.no, ""};
            if (r.firstMember == 1)
                line[1] = kept("Team name", r.teamName, app::trim(names.TeamName[r.t]), kTeamNameWidth);
            for (int i = 0; i < 4; ++i) {
                // Member numbers run on from the row's firstMember, so the four cells of a row
                // read members firstMember to firstMember + 3.
                std::string entry = app::trim(names.PlayerName(r.t, r.firstMember + i));
                // NUL bytes inside the stored field are removed before it is decoded and compared.
                entry.erase(std::remove(entry.begin(), entry.end(), '\0'), entry.end());
                // An empty entry stays empty; any other goes through decodeNumber, and that result
                // is what is compared with the sheet cell.
                std::string shown = entry.empty() ? "" : w.names().decodeNumber(entry);
                line.push_back(kept("Player " + std::to_string(r.firstMember + i),
                                    r.cells[static_cast<size_t>(i)].text, shown, kPlayerNameWidth));
            }
            rows.push_back(line);
        }
        printTable(env.out, rows, {true});
    });
}

void addScoresEnter(CLI::App& scores, Env& env) {
    auto* enter =
        scores.add_subcommand("enter",
                              "Enter board results row by row from the block's first board (a result "
                              "that would replace a different stored one is asked about: --yes "
                              "replaces it; --no, or no answer, keeps it and stores nothing)");
    auto slot = std::make_shared<std::string>();
    auto choice = std::make_shared<TableChoice>();
    auto omit = std::make_shared<bool>(false);
    auto anyVul = std::make_shared<bool>(false);
    auto us = std::make_shared<bool>(false);
    auto entries = std::make_shared<std::vector<std::string>>();
    enter->add_option("SLOT", *slot, "The event")->required();
    enter->add_option("--round", choice->round, "Round")->required();
    enter->add_option("--section", choice->section, "Section name of the component (line)")->required();
    enter->add_option("--table", choice->table, "Table")->required();
    enter->add_flag("--omit-last-zero", *omit, "\"Omit LastZero\": a typed number is multiplied by 10");
    enter->add_flag("--any-vul", *anyVul, "\"Omit Vulny Check\": any vulnerability is legal");
    enter->add_flag("--us", *us, "\"US Style\": a trick count is tricks above book");
    enter
        ->add_option("ENTRY", *entries,
                     "The table's results from its first board, as typed on the screen (420, 100-, 4S=N, "
                     "60/40, D, or R to repeat the entry before)")
        ->required();
    enter->callback([&env, slot, choice, omit, anyVul, us, entries] {
        int s = slotArg(*slot);
        // The event is opened and checked before any view is built on it.
        checkBoardScored(openEvent(env, s), s);
        World& w = env.world();
        entry::TableView se(w.ctx(), w.openEvent(), w.standings());
        // Whatever the view reports on opening is shown through the prompter before the table is
        // chosen.
        se.opened().show(env.prompter);
        entry::BoardEditor editor(w.ctx(), w.openEvent(), se);
        // The three flags map one to one onto the editor settings; autoNextTable is forced off for
        // every command-line entry.
        editor.settings.omitLastZero = *omit;
        editor.settings.omitVulCheck = *anyVul;
        editor.settings.usStyle = *us;
        editor.settings.autoNextTable = false;
        // The settings are made before the table is chosen, and the entries are entered after it.
        choose(se, *choice);
        // The entries are the named table's results, from its first board: all stored or none. A
        // result that would replace a different one the table holds is stored only on --yes.
        app::Outcome entered = entry::enterResultsAsking(env.prompter, editor, *entries);
        // When the outcome ends with the kept-results text, the hint is appended before require,
        // so it is part of the message require reports.
        if (entered.message.ends_with(entry::kStoredResultsKept))
            entered.message += "\nAdd --yes to replace it";
        require(entered);
        // The grids are printed from the same view the entries went through.
        printScores(env, se);
    });
}

void addScoresShow(CLI::App& scores, Env& env) {
    auto* show = scores.add_subcommand("show", "The score and info grids of a table");
    auto slot = std::make_shared<std::string>();
    auto choice = std::make_shared<TableChoice>();
    show->add_option("SLOT", *slot, "The event")->required();
    show->add_option("--round", choice->round, "Round")->required();
    show->add_option("--section", choice->section, "Section name of the component (line)")->required();
    show->add_option("--table", choice->table, "Table")->required();
    show->callback([&env, slot, choice] {
        // Set before the event is opened.
        env.readOnly = true;
        int s = slotArg(*slot);
        checkBoardScored(openEvent(env, s), s);
        World& w = env.world();
        entry::TableView se(w.ctx(), w.openEvent(), w.standings());
        se.opened().show(env.prompter);
        choose(se, *choice);
        printScores(env, se);
    });
}

void addScoresMissing(CLI::App& scores, Env& env) {
    auto* missing = scores.add_subcommand(
        "missing",
        "The boards (or matches) still without a result, table by table, of a round or of all rounds");
    auto slot = std::make_shared<std::string>();
    auto round = std::make_shared<std::string>();
    missing->add_option("SLOT", *slot, "The event")->required();
    missing->add_option("--round", *round, "Round (default: every round drawn)");
    missing->callback([&env, slot, round] {
        env.readOnly = true;
        int s = slotArg(*slot);
        const auto& e = openEvent(env, s);
        if (!e.isControl() && e.EventKind != events::kKindComponent)
            throw Refused("Event " + std::to_string(s) + " has no movement yet");
        // Defaults to rounds 1 to CurrentRound, clamped into 0..kMaxRounds; with CurrentRound 0
        // the loop never runs, and only the header and "0 entries" are printed.
        int lastDrawn = std::clamp<int>(e.CurrentRound, 0, events::kMaxRounds);
        int from = 1, to = lastDrawn;
        if (!round->empty()) {
            // An explicit round is checked against NumRounds, not CurrentRound, so a round not yet
            // drawn can be asked for. Example: NumRounds 7 accepts --round 7 even with
            // CurrentRound 3, and refuses --round 8.
            from = to = toInt(*round, "ROUND");
            if (from < 1 || from > std::clamp<int>(e.NumRounds, 1, events::kMaxRounds))
                throw Refused("Event " + std::to_string(s) + " has no round " + *round);
        }
        // Only the heading depends on the results mode; the rows come from tablesAwaitingResults
        // either way.
        bool boards = e.ResultsMode == events::ResultsMode::Boards;
        auto& store = env.world().store();
        std::vector<std::vector<std::string>> rows{{"Section", "Table", "Rd", "NS", "EW", "Bd", "Triple"}};
        for (int r = from; r <= to; ++r) {
            for (const auto& t : events::tablesAwaitingResults(store, s, r)) {
                // Section names come from the component event the table belongs to, not from the
                // control event.
                const auto& c = store.slot(t.component).event;
                std::vector<std::string> row{app::trim(c.SectionName),
                                             std::to_string(t.table),
                                             std::to_string(r),
                                             std::to_string(t.ns),
                                             std::to_string(t.ew),
                                             "",
                                             t.triple == 1 ? "Lg" : (t.triple == 2 ? "Sh" : "")};
                // A table with no board list gets one row with a blank Bd column; otherwise the
                // row is repeated once per missing board, with the board number as shown for that
                // table and round.
                if (t.boards.empty()) rows.push_back(row);
                for (int b : t.boards) {
                    row[5] = std::to_string(events::shownBoardNumber(c, t.table, r, b));
                    rows.push_back(row);
                }
            }
        }
        env.out << (boards ? "Missing Scores" : "Awaiting Results") << ": Round "
                << (round->empty() ? std::string("All") : *round) << "\n";
        printTable(env.out, rows, {false, true, true, true, true, true, false});
        // The count leaves out the header row; exactly one data row reads "1 entry".
        env.out << rows.size() - 1 << (rows.size() == 2 ? " entry" : " entries") << "\n";
    });
}

void addStandings(CLI::App& app, Env& env) {
    auto* cmd =
        app.add_subcommand("standings", "The teams in ranking order with their totals and tie-breaks");
    auto slot = std::make_shared<std::string>();
    auto round = std::make_shared<std::string>();
    auto excAdj = std::make_shared<bool>(false);
    auto omit = std::make_shared<bool>(false);
    auto format = std::make_shared<std::string>("text");
    cmd->add_option("SLOT", *slot, "The event")->required();
    auto* roundOption =
        cmd->add_option("--round", *round, "Standings after this round (default: the last assigned round)");
    cmd->add_flag("--exclude-adjusts", *excAdj, "Leave the VP adjustments out");
    cmd->add_flag("--omit-unfinished", *omit, "Leave matches with boards still unscored out");
    // The IsMember check refuses any other format while parsing, before the callback runs.
    cmd->add_option("--format", *format, "text or csv")->check(CLI::IsMember({"text", "csv"}));
    cmd->footer(
        "Teams on equal totals share a place, shown \"=n\". Within a shared place they are listed by\n"
        "their match against each other (two or three teams that met), then by wins, draws,\n"
        "tie-break points and team number; these order the list but never split the place.\n"
        "TieBreak: the totals of the opponents met in matches that have a result, up to the round.\n"
        "ImpQuotient: IMPs won / IMPs lost over the boards up to the round; \"" +
        std::string(standings::kNoLossQuotient) +
        "\" for a team that\nwon IMPs and lost none, 0.00 for a team that won none.");
    cmd->callback([&env, slot, round, roundOption, excAdj, omit, format] {
        env.readOnly = true;
        int s = slotArg(*slot);
        auto& e = openEvent(env, s);
        // Standings are offered only on control events, and only once a round has been assigned.
        if (!e.isControl()) throw Refused("Event " + std::to_string(s) + " is not a control event");
        if (e.CurrentRound == 0) throw Refused(events::kAssignRoundOne);
        // A --round given empty is refused like any other text that is not a round.
        int at = roundOption->count() == 0 ? std::min<int>(e.CurrentRound, e.NumRounds)
                                           : intArg(*round, "ROUND", 1, e.NumRounds);
        printStandings(env, s, at, *excAdj, *omit, *format == "csv");
    });
}

}  // namespace

// Builds the standing lines once and hands them to either the CSV grid or the text grid; both grid
// builders also get the event record of slot s.
void printStandings(Env& env, int s, int at, bool excludeAdjusts, bool omitUnfinished, bool csv) {
    const auto& e = env.world().store().slot(s).event;
    World& w = env.world();
    const auto lines = reports::standingsAfter(w.store(), w.openEvent().slot(), w.standings(), w.names(), at,
                                               excludeAdjusts, omitUnfinished);
    if (csv)
        env.out << reports::gridCsv(reports::standingsDataGrid(lines, e));
    else
        env.out << reports::gridText(reports::standingsGrid(lines, e), reports::TextOptions{2, false});
}

void registerResultsCommands(CLI::App& app, Env& env) {
    addNames(app, env);

    auto* scores = app.add_subcommand("scores", "Board scores of a table");
    // require_subcommand(1) makes scores take exactly one of enter, show or missing.
    scores->require_subcommand(1);
    addScoresEnter(*scores, env);
    addScoresShow(*scores, env);
    addScoresMissing(*scores, env);

    addStandings(app, env);
}

}  // namespace kestrova::cli
