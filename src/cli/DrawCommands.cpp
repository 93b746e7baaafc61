// draw, assign, missing, sitters, show-draw, demo: the Swiss draw of an event from the command line,
// and a whole event run from the first round to the last.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "Cli.h"
#include "DrawAsking.h"
#include "EntryAsking.h"
#include "app/TextUtil.h"
#include "draw/ManualAssign.h"
#include "draw/RoundDraw.h"
#include "entry/BoardEditor.h"
#include "entry/TableView.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "reports/GridWriters.h"
#include "reports/StandingsReport.h"
#include "standings/MatchComputation.h"
#include "standings/Totals.h"

namespace kestrova::cli {

namespace {

int roundArg(Env& env, const std::string& text, int slot) {
    // Bounded by the event's NumRounds; this builds the world, so a read-only caller must set
    // readOnly before calling it.
    return intArg(text, "ROUND", 1, env.world().store().slot(slot).event.NumRounds);
}

/// The round's tables: every table of every line-1 component, as the assignment grid shows them, with
/// the teams' names; at a triple table both rooms (line 1, then line 2), since each room holds
/// another match of the triple.
void printRound(Env& env, int round, bool csv) {
    // Works on the already opened event, so the caller must have opened the control event first.
    World& w = env.world();
    auto& store = w.store();
    const int slot = w.openEvent().slot();
    const auto& names = w.names().combineNames(store, slot);
    // A team number of 0 or less is an empty seat and shows as a blank name and number.
    auto name = [&](int team) { return team > 0 ? reports::teamLineName(names, team) : std::string(); };
    auto number = [](int team) { return team > 0 ? std::to_string(team) : std::string(); };
    auto rows = draw::assignmentGrid(w.openEvent(), round);
    std::vector<std::vector<std::string>> table{{"Section - Table", "NS", "Name", "EW", "Name", "Boards"}};
    reports::Grid data;
    data.addRow({{"Section"}, {"Table"}, {"NS"}, {"EW"}, {"FirstBoard"}, {"Boards"}, {"NSName"}, {"EWName"}},
                true);
    for (const auto& r : rows) {
        std::vector<int> rooms{r.line1};
        // The second room of a triple table is added only when it has a line-2 component.
        if (r.triple && r.line2 > 0) rooms.push_back(r.line2);
        for (int comp : rooms) {
            const auto& c = store.slot(comp).event;
            const auto m = events::tableMatch(c, r.table, round);
            // The boards the table plays: at the later tables of a triple a later block than the
            // one it stores.
            const auto block = events::boardBlock(c, r.table, round);
            // A block with no boards gives 0 here, which leaves the text Boards column blank and
            // prints 0 in the CSV.
            const int first = block.first > 0 ? events::shownBoardNumber(c, r.table, round, block.first) : 0;
            if (csv) {
                // CSV rows print empty seats as 0, since negative team numbers are clamped.
                data.addRow({{app::trim(c.SectionName)},
                             {std::to_string(r.table)},
                             {std::to_string(std::max(m.ns, 0))},
                             {std::to_string(std::max(m.ew, 0))},
                             {std::to_string(first)},
                             {std::to_string(block.count)},
                             {name(m.ns)},
                             {name(m.ew)}});
                continue;
            }
            std::string boards =
                first > 0 ? std::to_string(first) + "-" + std::to_string(first + block.count - 1) : "";
            std::string label = r.label;
            // A triple's label is rebuilt from the component's own section, since each room may
            // hold another match; a RoundTriple code of 2 reads SHORT and any other LONG.
            if (r.triple)
                label = app::trim(c.SectionName) + " - Table " + std::to_string(r.table) +
                        (c.RoundTriple[round] == 2 ? " SHORT" : " LONG");
            table.push_back({label, number(m.ns), name(m.ns), number(m.ew), name(m.ew), boards});
        }
    }
    // The teams of a long triple play its second part in the next round: they sit that round out.
    std::vector<std::string> out;
    // Round 1 has no previous round, so it has no sitting-out lines.
    if (round > 1) {
        for (auto s : events::sectionsOfRound(store, slot, round - 1)) {
            auto teams = draw::longTripleTeams(store, s.line1, round - 1);
            if (teams.empty()) continue;
            std::string list;
            // Builds "3, 7, 9" from the teams 3, 7 and 9.
            for (int t : teams) list += (list.empty() ? "" : ", ") + std::to_string(t);
            out.push_back("Teams " + list + " sit out: they play the second part of Section " +
                          app::trim(store.slot(s.line1).event.SectionName) + "'s Long Triple of Round " +
                          std::to_string(round - 1));
        }
    }
    if (csv) {
        env.out << reports::gridCsv(data);
    } else {
        env.out << "Round " << round << "\n";
        // The team number and board columns are right-aligned; the labels and names are
        // left-aligned.
        printTable(env.out, table, {false, true, false, true, false, true});
        for (const auto& line : out) env.out << line << "\n";
    }
}

// Each set flag forces its choice in choicesOf; opposing pairs such as --long and --short are kept
// apart by the parser's excludes.
struct DrawFlags {
    std::string round;
    bool within = false, across = false, longTriple = false, shortTriple = false, danish = false;
    bool rematch = false, retriple = false, sittersInTriple = false, keepStart = false, zigzag = false,
         noZigzag = false, discardResults = false, fewestRepeats = false;
};

/// Results go only with --discard-results: --yes alone never loses them.
draw::DiscardResults discardPolicy(bool discardResults) {
    return discardResults ? draw::DiscardResults::Yes : draw::DiscardResults::No;
}

/// A draw left undone for the results it would lose says how to let them go.
app::Outcome withDiscardHint(app::Outcome o) {
    // Only a refusal ending in the kept-results text gets the hint, so other refusals pass
    // unchanged.
    if (o.message.ends_with(draw::kResultsKept))
        o.message += "\nAdd --discard-results to draw it and lose them";
    return o;
}

/// The screen's choices: its defaults for the round (and the remembered ticks), then the flags.
draw::DrawChoices choicesOf(Env& env, const DrawFlags& f, const draw::AssignDetails& details) {
    // Three layers in order: the remembered ticks, then the round's section and triple defaults,
    // then the flags. Flags such as --danish can only switch a choice on, so a remembered tick
    // cannot be cleared from here; only within/across, long/short and zigzag/no-zigzag can set
    // both ways.
    draw::DrawChoices ch = draw::rememberedChoices(env.world().settings());
    ch.withinSection = details.withinSection;
    ch.longTriple = details.longTriple;
    if (f.within) ch.withinSection = true;
    if (f.across) ch.withinSection = false;
    if (f.longTriple) ch.longTriple = true;
    if (f.shortTriple) ch.longTriple = false;
    if (f.danish) ch.danish = true;
    if (f.fewestRepeats) ch.fewestRepeats = true;
    if (f.rematch) ch.allowRematch = true;
    if (f.retriple) ch.retriple = true;
    if (f.sittersInTriple) ch.sittersInTriple = true;
    if (f.keepStart) ch.keepStartSection = true;
    if (f.zigzag) ch.zigzag = true;
    if (f.noZigzag) ch.zigzag = false;
    return ch;
}

/// The draw of the open event's round `round` ("Do Round n Draw").
app::Outcome drawRound(Env& env, World& w, int round, const draw::DrawChoices& ch,
                       draw::DiscardResults discard = draw::DiscardResults::No) {
    return draw::drawRoundAsking(env.prompter, w.openEvent(), w.standings(), w.names(), round, ch, discard);
}

void printStatus(Env& env, const draw::AssignDetails& d) {
    // Both lines are optional: an empty status and an outlook with round 0 print nothing.
    if (!d.status.empty()) env.out << d.status << "\n";
    if (d.outlook.round > 0) env.out << d.outlook.text << "\n";
}

// ---- demo ----------------------------------------------------------------------------------------

/// A random contract entry as a scorer types it ("4H=S", "3N-2E", "2S+1W"); always a legal result.
std::string randomContract(std::mt19937& rng) {
    static const char* denominations = "CDHSN";
    static const char* seats = "NSEW";
    // Levels 6 and 7 stay slams only when the 0..3 roll is 0, one time in four; otherwise they
    // drop by 3, so a drawn 7 becomes 4.
    int level = std::uniform_int_distribution<int>(1, 7)(rng);
    // Most contracts make; part scores and games more often than slams.
    if (level >= 6 && std::uniform_int_distribution<int>(0, 3)(rng) != 0) level -= 3;
    std::string e = std::to_string(level) + denominations[std::uniform_int_distribution<int>(0, 4)(rng)];
    int roll = std::uniform_int_distribution<int>(0, 9)(rng);
    // Rolls 0 to 5 make the contract, six times in ten.
    if (roll < 6) {
        // Overtricks are capped at 7 - level so no more than 13 tricks are taken: a level of 6
        // allows at most +1, and a level of 7 allows only "=".
        int over = std::min(7 - level, std::uniform_int_distribution<int>(0, 2)(rng));
        e += over == 0 ? "=" : "+" + std::to_string(over);
    } else {
        // level + 6 is always at least 7, so the undertricks are 1 to 3.
        e += "-" + std::to_string(std::uniform_int_distribution<int>(1, std::min(3, level + 6))(rng));
    }
    return e + seats[std::uniform_int_distribution<int>(0, 3)(rng)];
}

/// Enters a random result for every board of every table of `round` through the board score screen.
void scoreRound(Env& env, World& w, int round, std::mt19937& rng) {
    entry::TableView se(w.ctx(), w.openEvent(), w.standings());
    se.opened().show(env.prompter);
    entry::BoardEditor editor(w.ctx(), w.openEvent(), se);
    // Cursor moves are driven by the loops below, not by the editor jumping to the next table.
    editor.settings.autoNextTable = false;
    std::set<int> touched;
    // Saves are collected instead of written, so every slot the round touched is saved once at the
    // end.
    editor.save = [&touched](const std::vector<int>& slots) { touched.insert(slots.begin(), slots.end()); };
    for (int session : se.sessions()) {
        // The session is switched only when there is more than one.
        if (se.sessions().size() > 1) se.selectSession(session);
        for (size_t k = 1; k <= se.sections().size(); ++k) {
            se.selectComponent(static_cast<int>(k));
            auto rounds = se.rounds();
            // Components that do not play this round are skipped.
            if (std::find(rounds.begin(), rounds.end(), round) == rounds.end()) continue;
            se.selectRound(round);
            for (int t : se.tables()) {
                se.selectTable(t);
                for (size_t row = 0; row < se.rows().size(); ++row) {
                    se.setCursorRow(static_cast<int>(row));
                    bool stored = false;
                    // Up to five random contracts, each new, are tried; a board that still holds
                    // none gets the entry "0".
                    for (int attempt = 0; attempt < 5 && !stored; ++attempt)
                        stored = entry::enterAsking(env.prompter, editor, randomContract(rng)).stored;
                    if (!stored) entry::enterAsking(env.prompter, editor, "0");
                }
            }
        }
    }
    if (!touched.empty()) w.store().saveSlots(std::vector<int>(touched.begin(), touched.end()));
}

struct DemoOptions {
    int teams = 16, sections = 1, rounds = 7, boards = 4, scale = 7;
    unsigned seed = 1;
};

void runDemo(Env& env, const DemoOptions& o) {
    if (o.teams < 4 || o.teams > events::kMaxEventTables) throw Refused("--teams must be from 4 to 500");
    if (o.sections < 1 || o.sections > 9) throw Refused("--sections must be from 1 to 9");
    if (o.rounds < 1 || o.rounds > events::kMaxRounds) throw Refused("--rounds must be from 1 to 15");
    // A match of one board has no short (half) set for a triple.
    if (o.boards < 2 || o.boards > events::kMaxBoards) throw Refused("--boards must be from 2 to 56");
    if (o.scale < 0 || o.scale > 7) throw Refused("--scale must be from 0 to 7");
    // Without --home the demonstration runs in a folder of its own, settings included, and removes
    // it when done, whether it ends well or not.
    struct TemporaryHome {
        Env& env;
        std::filesystem::path folder;
        ~TemporaryHome() {
            if (folder.empty()) return;
            env.closeWorld();
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } temporary{env, {}};
    if (env.home.empty()) {
        // The clock's tick count makes the folder name, for example kestrova-demo- followed by
        // that number.
        auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
        temporary.folder =
            std::filesystem::temp_directory_path() / ("kestrova-demo-" + std::to_string(stamp));
        // The home must be set before world() below, so the world is built inside the temporary
        // folder.
        env.home = temporary.folder.string();
    }
    env.prompter.preset = 1;  // the demonstration answers every question Yes
    World& w = env.world();
    env.out << "Demonstration data in " << env.home
            << (temporary.folder.empty() ? "" : " (removed at the end: give --home to keep it)") << "\n";
    // The whole demonstration lands in one save: a failure or a kill leaves no part of it.
    events::EventStore::Batch batch(w.store());

    auto setup = events::demonstrationSetup({o.teams, o.sections, o.rounds, o.boards, o.scale});
    // require throws the setup's refusal, so the lines below run only with a setup.
    if (!setup) require(setup.refusal());
    auto created = events::createNewEvent(w.ctx(), w.openEvent(), w.eventCodes(), *setup);
    if (!created.ok) throw Refused(created.message);
    const int slot = created.slot;
    env.out << "Event " << slot << ": " << o.teams << " teams in " << setup->sections.size()
            << " section(s), " << o.rounds << " rounds of " << o.boards << " boards in "
            << setup->sessionRounds.size() << " session(s)\n";
    // Seats past --teams up to the draw's team count are marked missing so the draw leaves them
    // out: with 16 teams and a count of 18, teams 17 and 18 are missing.
    int capacity = events::drawTeamCount(w.store(), slot);
    std::vector<int> missing;
    for (int t = o.teams + 1; t <= capacity; ++t) missing.push_back(t);
    if (!missing.empty()) draw::saveMissingDetails(w.openEvent(), w.standings(), missing);

    // The same --seed gives the same results, and so the same later draws.
    std::mt19937 rng(o.seed);
    std::vector<int> fewestRounds, retripleRounds;
    for (int r = 1; r <= o.rounds; ++r) {
        // Each round starts again from the screen's defaults with no flags; escalations from an
        // earlier round do not carry over.
        auto details = draw::assignDetails(w.openEvent(), {});
        draw::DrawChoices ch = choicesOf(env, {}, details);
        app::Outcome drawn = drawRound(env, w, r, ch);
        // Escalation order: a plain draw, then retriple with sitters in the triple, then the
        // fewest repeats where that may help, then a refusal. Each round that needed a step is
        // recorded for the summary.
        if (!drawn && !(ch.retriple && ch.sittersInTriple)) {
            // A field with a triple jams when the teams left for it have all played in one: as a
            // director would, let teams play in a triple again and sitters play in it.
            if (!drawn.message.empty()) env.err << drawn.message << "\n";
            ch.retriple = ch.sittersInTriple = true;
            drawn = drawRound(env, w, r, ch);
            if (drawn) retripleRounds.push_back(r);
        }
        if (!drawn && draw::fewestRepeatsMayHelp(drawn, ch)) {
            // Only a round that cannot be drawn without a repeat meeting is drawn with the fewest.
            if (!drawn.message.empty()) env.err << drawn.message << "\n";
            ch.fewestRepeats = true;
            drawn = drawRound(env, w, r, ch);
            if (drawn) fewestRounds.push_back(r);
        }
        if (!drawn) {
            if (!drawn.message.empty()) env.err << drawn.message << "\n";
            throw Refused("Round " + std::to_string(r) + " could not be drawn");
        }
        env.out << drawn.message << "\n";
        std::string pairs;
        // Only tables with both teams seated are listed, as pairs such as " 3-8".
        for (const auto& row : draw::assignmentGrid(w.openEvent(), r))
            if (row.ns > 0 && row.ew > 0)
                pairs += " " + std::to_string(row.ns) + "-" + std::to_string(row.ew);
        env.out << "Round " << r << ":" << pairs << "\n";
        scoreRound(env, w, r, rng);
        env.out << "Standings after round " << r << "\n";
        printStandings(env, slot, r, false, false, false);
        env.out << "\n";
        // The outlook is checked with this round's choices and shown only when the next round
        // cannot be drawn.
        auto outlook = draw::assignDetails(w.openEvent(), ch).outlook;
        if (outlook.round > 0 && !outlook.possible) env.out << outlook.text << "\n";
    }

    // Committing here keeps the tally and final standings below out of the single save.
    batch.commit();

    // Every meeting of the event, to show that none was repeated where the draw could avoid it.
    std::map<std::pair<int, int>, int> met;
    for (int r = 1; r <= o.rounds; ++r) {
        // A set per round counts each pair at most once per round, even when two rooms of a triple
        // show the same pair.
        std::set<std::pair<int, int>> round;
        for (int cs : events::componentsOfRound(w.store(), slot, r)) {
            const auto& c = w.store().slot(cs).event;
            for (int t = 1; t <= c.NumTables; ++t) {
                const events::TableMatch m = events::tableMatch(c, t, r);
                int a = m.ns, b = m.ew;
                // Pairs are stored low team first, so 8 against 3 and 3 against 8 are one meeting.
                if (a > 0 && b > 0) round.insert({std::min(a, b), std::max(a, b)});
            }
        }
        for (auto& p : round) ++met[p];
    }
    int repeats = 0;
    // A pair that met in rounds 2 and 5 counts 2 and adds 1 repeat; a pair met once adds 0.
    for (auto& [p, n] : met) repeats += n - 1;
    env.out << "Final standings\n";
    printStandings(env, slot, o.rounds, false, false, false);
    env.out << "\n";
    if (!retripleRounds.empty()) {
        env.out << "Rounds drawn with teams allowed in a triple again:";
        for (int r : retripleRounds) env.out << " " << r;
        env.out << "\n";
    }
    env.out << "Repeat meetings: " << repeats;
    if (!fewestRounds.empty()) {
        env.out << " (rounds drawn with the fewest repeats, as no draw without one existed:";
        for (int r : fewestRounds) env.out << " " << r;
        env.out << ")";
    }
    env.out << "\n";
}

void addDraw(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand("draw", "Draw a round: the one the draw button offers, or --round N");
    auto slot = std::make_shared<std::string>();
    auto f = std::make_shared<DrawFlags>();
    cmd->add_option("SLOT", *slot, "The event (a control event)")->required();
    auto* roundOption = cmd->add_option("--round", f->round,
                                        "Draw this round (\"Do Selected Round Draw\"; it asks to confirm)");
    auto* within = cmd->add_flag("--within-section", f->within, "Draw within sections");
    cmd->add_flag("--across", f->across, "Draw across the field")->excludes(within);
    auto* lng = cmd->add_flag("--long", f->longTriple, "A LONG triple");
    cmd->add_flag("--short", f->shortTriple, "A SHORT triple")->excludes(lng);
    cmd->add_flag("--danish", f->danish, "Danish draw: 1-2, 3-4, ... whatever has met");
    cmd->add_flag("--fewest-repeats", f->fewestRepeats,
                  "When no draw avoids a repeat meeting, draw the one with the fewest (nearest the "
                  "Swiss order) and list the repeats");
    cmd->add_flag("--allow-rematch", f->rematch, "Allow re-matches in different sessions");
    cmd->add_flag("--allow-retriple", f->retriple, "Allow teams in a triple more than once");
    cmd->add_flag("--sitters-in-triple", f->sittersInTriple, "Allow sitters to play in a triple");
    cmd->add_flag("--keep-start-section", f->keepStart, "Ensure teams remain in their start section");
    auto* zz = cmd->add_flag("--zigzag", f->zigzag, "Australian round 1 zigzag draw (the default)");
    cmd->add_flag("--no-zigzag", f->noZigzag, "Australian round 1 in number order")->excludes(zz);
    cmd->add_flag("--discard-results", f->discardResults,
                  "Draw even when that loses the results of this round or later ones");
    // Without --round the offered round is drawn; with it, the chosen round is drawn through the
    // confirming path.
    cmd->callback([&env, slot, f, roundOption] {
        int s = slotArg(*slot);
        openControl(env, s);
        World& w = env.world();
        auto details = draw::assignDetails(w.openEvent(), {});
        auto ch = choicesOf(env, *f, details);
        int round;
        app::Outcome drawn;
        if (roundOption->count() == 0) {
            round = details.roundToDraw;
            // roundToDraw of 0 means no round is left to draw, and the status says why.
            if (round == 0) throw Refused("Every round is drawn: " + details.status);
            drawn = drawRound(env, w, round, ch, discardPolicy(f->discardResults));
        } else {
            round = roundArg(env, f->round, s);
            drawn = draw::drawSelectedRoundAsking(env.prompter, w.openEvent(), w.standings(), w.names(),
                                                  round, ch, discardPolicy(f->discardResults));
        }
        // The hint is appended before finish, so it appears in the refusal's message.
        if (draw::fewestRepeatsMayHelp(drawn, ch))
            drawn.message += "\nAdd --fewest-repeats to draw it with the fewest repeat meetings";
        // finish throws on a refusal, so the tables and status print only after a successful draw.
        finish(env, withDiscardHint(drawn), "Round " + std::to_string(round) + " not drawn");
        printRound(env, round, false);
        printStatus(env, draw::assignDetails(w.openEvent(), ch));
    });
}

void addShowDraw(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand("show-draw", "The tables of a round");
    auto slot = std::make_shared<std::string>();
    auto round = std::make_shared<std::string>();
    auto format = std::make_shared<std::string>("text");
    cmd->add_option("SLOT", *slot, "The event (a control event)")->required();
    cmd->add_option("--round", *round, "The round")->required();
    cmd->add_option("--format", *format, "text or csv")->check(CLI::IsMember({"text", "csv"}));
    cmd->callback([&env, slot, round, format] {
        // Set before openControl builds the world, so show-draw takes no lock.
        env.readOnly = true;
        int s = slotArg(*slot);
        openControl(env, s);
        printRound(env, roundArg(env, *round, s), *format == "csv");
    });
}

void addAssign(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand("assign", "Set a round's assignment by hand: TABLE-POSITION:NS-EW ...");
    auto slot = std::make_shared<std::string>();
    auto round = std::make_shared<std::string>();
    auto changes = std::make_shared<std::vector<std::string>>();
    cmd->add_option("SLOT", *slot, "The event (a control event)")->required();
    cmd->add_option("--round", *round, "The round")->required();
    cmd->add_option("CHANGE", *changes, "Table position, NS team and EW team, as 3:5-8 (0 for an empty seat)")
        ->required();
    cmd->callback([&env, slot, round, changes] {
        int s = slotArg(*slot);
        openControl(env, s);
        int r = roundArg(env, *round, s);
        World& w = env.world();
        auto rows = draw::assignmentGrid(w.openEvent(), r);
        std::vector<draw::RowEntry> entries;
        // Entries start as the current grid, so rows no change names keep their teams; an empty
        // seat is an empty string.
        for (const auto& row : rows)
            entries.push_back(
                {row.ns > 0 ? std::to_string(row.ns) : "", row.ew > 0 ? std::to_string(row.ew) : ""});
        for (const auto& change : *changes) {
            auto colon = change.find(':');
            // The dash is searched from the colon on, so "3:5-8" gives position 3, NS "5" and EW
            // "8". The team texts are passed on unparsed.
            auto dash = change.find('-', colon == std::string::npos ? 0 : colon);
            if (colon == std::string::npos || dash == std::string::npos)
                throw Refused("A change reads TABLE-POSITION:NS-EW, not " + change);
            int pos = toInt(change.substr(0, colon), "TABLE-POSITION");
            size_t i = 0;
            // A position is matched against each row's line-1 component; when two changes name the
            // same position, the later one wins.
            while (i < rows.size() &&
                   events::tablePosition(w.store().slot(rows[i].line1).event, rows[i].table) != pos)
                ++i;
            if (i == rows.size())
                throw Refused("Round " + std::to_string(r) + " has no table position " + std::to_string(pos));
            entries[i] = {change.substr(colon + 1, dash - colon - 1), change.substr(dash + 1)};
        }
        // Nothing is stored until every change has been parsed and matched, so one bad change
        // refuses them all.
        finish(env,
               draw::setManualAssignments(env.prompter, w.ctx(), w.openEvent(), w.standings(), w.names(), r,
                                          entries)
                   .outcome,
               "Assignments not set");
        printRound(env, r, false);
    });
}

void addMissing(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand("missing", "Mark teams missing (add) or present again (remove)");
    auto slot = std::make_shared<std::string>();
    auto action = std::make_shared<std::string>();
    auto teams = std::make_shared<std::vector<std::string>>();
    cmd->add_option("SLOT", *slot, "The event (a control event)")->required();
    cmd->add_option("ACTION", *action, "add, remove or list")
        ->required()
        ->check(CLI::IsMember({"add", "remove", "list"}));
    cmd->add_option("TEAM", *teams, "Team numbers");
    auto discard = std::make_shared<bool>(false);
    cmd->add_flag("--discard-results", *discard,
                  "When a drawn round is drawn again without the missing teams, let it lose results");
    cmd->callback([&env, slot, action, teams, discard] {
        int s = slotArg(*slot);
        openControl(env, s);
        World& w = env.world();
        // Every team is read and checked before any is moved.
        std::vector<int> numbers;
        // A bad number refuses before any team is moved.
        for (const auto& text : *teams) numbers.push_back(toInt(text, "TEAM"));
        // add or remove with no teams only prints the list, the same as list.
        if (*action == "add" && !numbers.empty()) {
            auto ch = choicesOf(env, {}, draw::assignDetails(w.openEvent(), {}));
            finish(env,
                   withDiscardHint(draw::markMissingAsking(env.prompter, w.openEvent(), w.standings(),
                                                           w.names(), numbers, ch, discardPolicy(*discard))),
                   "No team marked missing");
        }
        if (*action == "remove" && !numbers.empty())
            require(draw::markPresent(w.openEvent(), w.standings(), numbers));
        env.out << "Missing:\n";
        for (const auto& item : draw::missingTeamList(w.openEvent(), w.names())) env.out << item.text << "\n";
    });
}

void addSitters(CLI::App& app, Env& env) {
    auto* cmd =
        app.add_subcommand("sitters", "Give teams a fixed table (set), release them (clear), or list them");
    auto slot = std::make_shared<std::string>();
    auto args = std::make_shared<std::vector<std::string>>();
    cmd->add_option("SLOT", *slot, "The event (a control event)")->required();
    cmd->add_option("ARGS", *args, "set TEAM TABLE-POSITION | clear TEAM | list")->required();
    cmd->callback([&env, slot, args] {
        int s = slotArg(*slot);
        openControl(env, s);
        World& w = env.world();
        const auto& a = *args;
        // args is required, so a[0] exists; each form needs its exact word count, and "set 5" is
        // refused with the usage line.
        if (a[0] == "set" && a.size() == 3) {
            int team = toInt(a[1], "TEAM"), table = toInt(a[2], "TABLE-POSITION");
            require(draw::addSitter(w.openEvent(), w.names(), team, table));
        } else if (a[0] == "clear" && a.size() == 2) {
            require(draw::removeSitter(w.openEvent(), toInt(a[1], "TEAM")));
        } else if (!(a[0] == "list" && a.size() == 1)) {
            throw Refused("Use: sitters SLOT set TEAM TABLE-POSITION | clear TEAM | list");
        }
        // Every accepted form ends by printing the notes and the current sitters.
        for (const auto& note : draw::sitterNotes(w.openEvent())) env.out << note << "\n";
        std::vector<std::vector<std::string>> rows{{"Sitter", "Table"}};
        for (const auto& sitter : draw::sitterList(w.openEvent()))
            rows.push_back({std::to_string(sitter.team), std::to_string(sitter.table)});
        printTable(env.out, rows);
    });
}

void addDemo(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand("demo", "Create an event and run it: draw, score and rank every round");
    // The options write straight into the shared DemoOptions; its range checks run in runDemo, not
    // in the parser.
    auto o = std::make_shared<DemoOptions>();
    cmd->add_option("--teams", o->teams, "Teams (default 16)");
    cmd->add_option("--sections", o->sections, "Sections (default 1)");
    cmd->add_option("--rounds", o->rounds, "Rounds (default 7)");
    cmd->add_option("--boards", o->boards, "Boards per match (default 4)");
    cmd->add_option("--scale", o->scale, "VP scale code 0..7 (default 7)");
    cmd->add_option("--seed", o->seed, "Seed of the random results (default 1)");
    cmd->callback([&env, o] { runDemo(env, *o); });
}

}  // namespace

void registerDrawCommands(CLI::App& app, Env& env) {
    addDraw(app, env);
    addShowDraw(app, env);
    addAssign(app, env);
    addMissing(app, env);
    addSitters(app, env);
    addDemo(app, env);
}

}  // namespace kestrova::cli
