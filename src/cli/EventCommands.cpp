// events list/delete/compress/merge/combine/copy/export/create and event show: the event store
// and the set-up of new events from the command line.
#include <algorithm>
#include <limits>
#include <map>

#include "Asking.h"
#include "Cli.h"
#include "app/TextUtil.h"
#include "draw/ManualAssign.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "events/ImportEvent.h"
#include "events/Messages.h"
#include "events/MultiEvent.h"

namespace kestrova::cli {

namespace {

using events::Outcome;

/// The rows of `list` holding `slots`, in list order; refuses a slot that is not listed.
std::vector<int> rowsOf(const events::EventList& list, const std::vector<std::string>& slots) {
    // Each slot text goes through slotArg, and the first slot missing from the list stops the
    // command before anything runs. A slot given twice yields its row twice.
    std::vector<int> rows;
    for (auto& text : slots) {
        int s = slotArg(text);
        int row = list.rowOf(s);
        if (row < 0) throw Refused("Event " + std::to_string(s) + " is not in the event list");
        rows.push_back(row);
    }
    return rows;
}

// Problems and messages found while loading go to the error stream, so the standard output carries
// only what the command prints itself.
events::EventList loadList(Env& env, int column = events::kColNo) {
    events::EventList list = events::loadEventList(env.world().openEvent(), column, true);
    for (auto& p : list.summary.problems) env.err << p << "\n";
    for (auto& m : list.summary.messages) env.err << m << "\n";
    return list;
}

// Only the columns before kColRevDate are printed. Each width is the longest of the caption and
// every row's cell in that column. For example, a caption of 2 characters and cells of 1 and 3
// characters give a width of 3.
void printList(Env& env, const events::EventList& list) {
    const auto& captions = events::eventListCaptions();
    std::array<size_t, events::kEventListColumns> width{};
    for (int c = 0; c < events::kColRevDate; ++c) {
        width[static_cast<size_t>(c)] = captions[static_cast<size_t>(c)].size();
        for (auto& r : list.rows)
            width[static_cast<size_t>(c)] =
                std::max(width[static_cast<size_t>(c)], r.cells[static_cast<size_t>(c)].size());
    }
    // Takes a callable that maps a column index to its text, pads each column to its width and
    // puts two spaces between columns. The padding cannot go negative because every printed text
    // was measured in the width loop. trimRight drops the last column's padding.
    auto line = [&](auto cell) {
        std::string s;
        for (int c = 0; c < events::kColRevDate; ++c) {
            std::string v = cell(c);
            if (c) s += "  ";
            s += v + std::string(width[static_cast<size_t>(c)] - v.size(), ' ');
        }
        env.out << app::trimRight(s) << "\n";
    };
    // The caption line comes first, built from the same widths as the rows, so the columns line
    // up.
    line([&](int c) { return captions[static_cast<size_t>(c)]; });
    for (auto& r : list.rows) line([&](int c) { return r.cells[static_cast<size_t>(c)]; });
}

// Components are read from index 1 up to NumComponents, capped at kMaxComponents so that an
// oversized count never reads past the array. The int() casts make the small fields print as
// numbers rather than as characters.
void printMovement(Env& env, int slot, const events::EventRecord& e) {
    std::string comps;
    for (int i = 1; i <= std::min<int>(e.NumComponents, events::kMaxComponents); ++i)
        comps += (comps.empty() ? "" : ",") + std::to_string(e.Components[i]);
    auto& o = env.out;
    o << "slot " << slot << ": EventKind=" << int(e.EventKind) << " SessionNo=" << e.SessionNo
      << " SectionName=\"" << e.SectionName << "\" NumSessions=" << int(e.NumSessions)
      << " NumComponents=" << int(e.NumComponents) << " Components=" << comps << " NumTables=" << e.NumTables
      << " NumTeams=" << e.NumTeams << " FirstTableNo=" << e.FirstTableNo << " FirstTeamNo=" << e.FirstTeamNo
      << " NumRounds=" << int(e.NumRounds) << " FirstRound=" << int(e.FirstRound)
      << " LastRound=" << int(e.LastRound) << " NumBoards=" << int(e.NumBoards)
      << " BoardsPerRound=" << int(e.BoardsPerRound) << " ShortSetBoards=" << int(e.ShortSetBoards)
      << " HighBoard=" << int(e.HighBoard) << " T1LowBoard=" << int(e.T1LowBoard)
      << " T3LowBoard=" << int(e.T3LowBoard) << " USAStyle=" << e.USAStyle << " Australian=" << e.Australian
      << " AustMulti=" << e.AustMulti << " LinePart=" << int(e.LinePart)
      << " CurrentRound=" << int(e.CurrentRound) << "\n";
}

// The width of the event record's name fields.
constexpr size_t kEventTextWidth = 30;

// The typed text is trimmed and lowercased before the lookup, so the map's keys must be lowercase.
// For example, " USA " finds "usa". On a miss, the refusal lists every key joined by "|" in the
// map's sorted order, e.g. "--style must be one of aus|aus-multi|uk|usa".
template <class Map>
int choice(const Map& names, const std::string& text, const std::string& option) {
    auto it = names.find(app::toLower(app::trim(text)));
    if (it != names.end()) return it->second;
    std::string all;
    for (auto& [k, v] : names) all += (all.empty() ? "" : "|") + k;
    throw Refused(option + " must be one of " + all);
}

// Holds the raw options of "events create", bound straight into by CLI11. The defaults shown are
// what the set-up gets when an option is left out. setupFromOptions turns them into a
// NewEventSetup.
struct CreateOptions {
    std::string name, date, club, country, style = "uk", rounds, scoring = "imps", scale = "wbf-d",
                                           results = "board";
    std::vector<std::string> sections;
    int boards = 7, shortSet = 0, t3Low = 0, highBoard = 35, t1Low = 1;  // shortSet 0: follow --boards
    int teams = 0;  // 0: the sections' tables say how many teams play
    bool roundRobin = false;
};

/// The new event's set-up from the options of "events create"; refuses an option the set-up screen
/// could not have offered.
events::NewEventSetup setupFromOptions(const CreateOptions& c) {
    events::NewEventSetup s;
    s.name = c.name;
    s.date = c.date;
    s.club = c.club;
    // An empty country leaves the set-up's own country untouched. Otherwise the match ignores case
    // and surrounding spaces, and the list's own spelling is stored.
    if (!c.country.empty()) {
        const auto& countries = events::countryList();
        auto it = std::find_if(countries.begin(), countries.end(),
                               [&](const std::string& k) { return app::iequals(k, app::trim(c.country)); });
        if (it == countries.end()) {
            std::string all;
            for (auto& k : countries) all += (all.empty() ? "" : ", ") + k;
            throw Refused("--country must be one of " + all);
        }
        s.country = *it;
    }
    // The number picked from the map is cast straight to MovementStyle. aust then decides how
    // section names are read further down.
    s.style = static_cast<events::MovementStyle>(choice(
        std::map<std::string, int>{{"uk", 0}, {"usa", 1}, {"aus", 2}, {"aus-multi", 3}}, c.style, "--style"));
    bool aust =
        s.style == events::MovementStyle::Australian || s.style == events::MovementStyle::AustralianMulti;

    // Rounds per session: the session grid's columns, as typed.
    s.sessionRounds.clear();
    // Each comma-separated entry becomes one session. For example, "7,x,9" gives 7, -1, 9: the -1
    // stands for an entry that is not a number, so the later checks refuse it.
    std::vector<std::string> typed = app::split(c.rounds, ',');
    if (typed.size() > events::kMaxSessions) throw Refused("--rounds takes at most 12 sessions");
    // The grid holds text; a column the checks refuse must reach them refused (-1 for one that is not
    // a number an int holds, never a wrapped number that could pass).
    for (auto& r : typed) {
        auto n = app::parseInt(r);
        bool fits = n && *n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max();
        s.sessionRounds.push_back(fits ? static_cast<int>(*n) : -1);
    }

    s.sections.clear();
    std::vector<std::string> sections = c.sections;
    // --teams fixes the table count at half the teams, rounded up. 7 teams give 4 tables, and 8
    // teams also give 4. A --section that carries its own ":N" must spell exactly that count, so
    // "A/B:04" is refused for 8 teams. The suffix is then cut off and the section rebuilt.
    if (c.teams > 0) {
        // One section holds every team: a table a pair of teams, the odd team's partner missing.
        if (sections.size() > 1)
            throw Refused("--teams sets up one section: give each section's tables instead");
        std::string name = sections.empty() ? (aust ? "A" : "A/B") : sections.front();
        const std::string tables = std::to_string((c.teams + 1) / 2);
        size_t colon = name.rfind(':');
        if (colon != std::string::npos) {
            if (name.substr(colon + 1) != tables)
                throw Refused(std::to_string(c.teams) + " teams play at " + tables + " tables, not " +
                              name.substr(colon + 1));
            name.resize(colon);
        }
        sections = {name + ":" + tables};
    }
    // Each section is split at its last colon. The tables text after it is passed on unchecked
    // here.
    if (sections.empty()) throw Refused("--section or --teams is required");
    for (auto& text : sections) {
        size_t colon = text.rfind(':');
        if (colon == std::string::npos)
            throw Refused("--section must be PRIMARY/MIRROR:TABLES (NAME:TABLES)");
        std::string names = text.substr(0, colon), tables = text.substr(colon + 1);
        events::SectionRow row;
        size_t slash = names.find('/');
        // Australian styles take the whole name as the primary, even when it holds a slash. The uk
        // and usa styles need a slash, and the mirror is everything after the first one.
        if (aust || slash == std::string::npos) {
            if (!aust) throw Refused("--section must be PRIMARY/MIRROR:TABLES for the uk and usa styles");
            row.primary = names;
        } else {
            row.primary = names.substr(0, slash);
            row.mirror = names.substr(slash + 1);
        }
        row.tables = tables;
        s.sections.push_back(row);
    }
    // The short-triple default is worked from the match length. For example, 7 boards give min(3,
    // 3) = 3, 4 boards give 2, and 1 board gives max(1, 0) = 1.
    s.boardsPerRound = c.boards;
    // Without --short the short triple plays 3 boards, or half the match when that is fewer.
    s.shortSet = c.shortSet > 0 ? c.shortSet : std::max(1, std::min(3, c.boards / 2));
    s.t3LowBoard = c.t3Low;
    s.highBoard = c.highBoard;
    s.t1LowBoard = c.t1Low;
    s.roundRobin = c.roundRobin;
    s.scoringMethod = choice(std::map<std::string, int>{{"imps", 0}, {"bam", 1}}, c.scoring, "--scoring");
    // The accepted scale names are the command names of the listed VP scales, each mapped to its
    // code.
    std::map<std::string, int> scales;
    for (const auto& scale : events::vpScalesInListOrder()) scales[scale.commandName] = scale.code;
    s.vpScale = choice(scales, c.scale, "--scale");
    s.resultsMode = static_cast<events::ResultsMode>(
        choice(std::map<std::string, int>{{"board", 0}, {"imps", 1}, {"vps", 2}}, c.results, "--results"));
    return s;
}

// The flag's value lives in a shared_ptr because the callback runs after this function has
// returned. The capture keeps the value alive, and CLI11 writes into it during parsing.
void addEventsList(CLI::App& events, Env& env) {
    auto* list = events.add_subcommand("list", "List the events (by slot, or by date)");
    auto byDate = std::make_shared<bool>(false);
    list->add_flag("--by-date", *byDate, "Sort by the events' dates");
    list->callback([&env, byDate] {
        // Listing only reads the event files.
        env.readOnly = true;
        printList(env, loadList(env, *byDate ? events::kColDate : events::kColNo));
    });
}

// The rows are resolved before any question is asked, so an unlisted slot refuses the whole
// command.
void addEventsDelete(CLI::App& events, Env& env) {
    auto* del = events.add_subcommand("delete", "Delete events (a control event before its components)");
    auto slots = std::make_shared<std::vector<std::string>>();
    del->add_option("SLOT", *slots, "Slots to delete")->required();
    del->callback([&env, slots] {
        events::EventList list = loadList(env);
        std::vector<int> rows = rowsOf(list, *slots);
        // runAsking hands the answers to deleteEventCommand. touched holds the slots that were
        // actually deleted, and they are reported before the cancelled case is checked.
        Outcome o = runAsking(env, [&](const app::Answers& a) {
            return events::deleteEventCommand(env.world().store(), list, rows, a);
        });
        for (int s : o.touched) env.out << "Deleted Event " << s << "\n";
        // Every deletion declined: nothing was done, which a script must not take for success.
        if (o.ok && o.touched.empty()) throw Refused("Cancelled");
        finish(env, o);
    });
}

// The --backup flag is passed straight to compressEventList. Renumbering works on the open event
// through the world's context.
void addEventsCompress(CLI::App& events, Env& env) {
    auto* compress = events.add_subcommand("compress", "Renumber the events into slots 1.. in date order");
    auto backup = std::make_shared<bool>(false);
    compress->add_flag("--backup", *backup, "Back the data files up first");
    compress->callback([&env, backup] {
        World& w = env.world();
        finish(env, events::compressEventList(w.ctx(), w.openEvent(), *backup));
    });
}

// Registers "merge" and "combine" from one loop. They differ only in the event kind passed to
// combineSelectedEvents.
void addEventsMergeAndCombine(CLI::App& events, Env& env) {
    for (auto [name, kind, help] : {std::tuple{"merge", int(events::kKindMultiSection),
                                               "Merge sections into a "
                                               "multi-section event"},
                                    std::tuple{"combine", int(events::kKindMultiSession),
                                               "Combine sessions into a multi-session event"}}) {
        auto* cmd = events.add_subcommand(name, help);
        auto slots = std::make_shared<std::vector<std::string>>();
        cmd->add_option("SLOT", *slots, "Component events")->required();
        // The kind is copied into a plain int so that the callback captures a value of its own.
        // Structured bindings cannot be captured by a lambda in C++17.
        int k = kind;
        cmd->callback([&env, slots, k] {
            events::EventList list = loadList(env);
            World& w = env.world();
            // rowsOf runs inside the asked function, so an unlisted slot is refused from there,
            // through runAsking.
            finish(env, runAsking(env, [&](const app::Answers& a) {
                       return events::combineSelectedEvents(w.openEvent(), list, rowsOf(list, *slots), k, a);
                   }));
        });
    }
}

// Either adds one or more copies of an event from another folder into free slots, or replaces the
// event named by --to. --copies is checked by CLI11 to lie between 1 and 30.
void addEventsCopy(CLI::App& events, Env& env) {
    auto* copy = events.add_subcommand("copy", "Copy an event from another set of event files");
    auto from = std::make_shared<std::string>();
    auto slot = std::make_shared<std::string>();
    auto to = std::make_shared<std::string>();
    auto copies = std::make_shared<int>(1);
    copy->add_option("--from", *from,
                     "Folder holding WexEvents.dat, WexBoards.dat, WexContracts.dat, "
                     "WexNames.dat")
        ->required();
    copy->add_option("SLOT", *slot, "The event in that folder")->required();
    copy->add_option("--to", *to, "Replace this current event (default: add into free slots)");
    copy->add_option("--copies", *copies, "Number of copies to add (1..30)")->check(CLI::Range(1, 30));
    copy->callback([&env, from, slot, to, copies] {
        World& w = env.world();
        std::vector<events::FileSetRow> rows;
        // Reads the other folder's event list into rows. The slot given must be one of them before
        // any copy starts.
        finish(env, events::listSelectedEvents(w.settings(), *from, rows));
        int a = slotArg(*slot);
        if (std::none_of(rows.begin(), rows.end(), [&](auto& r) { return r.slot == a; }))
            throw Refused(events::kSelectAnEvent);
        if (to->empty())
            finish(env, runAsking(env, [&](const app::Answers& given) {
                       return events::addEventCommand(w.store(), *from, a, *copies, given,
                                                      app::progressOf(env.prompter));
                   }));
        else {
            // The current event is replaced as this command reads it now, as the import screen
            // replaces the event its list shows; a change made after this by another program is
            // never written over.
            w.store().scan();
            // The --to slot is parsed only after the rescan, and replaceEventCommand then works on
            // the store as just read.
            const int b = slotArg(*to);
            finish(env, runAsking(env, [&](const app::Answers& given) {
                       return events::replaceEventCommand(w.store(), *from, a, b, given);
                   }));
        }
    });
}

// Export only reads the current files, so the session stays read-only. notEmpty refuses an empty
// target folder before the callback runs.
void addEventsExport(CLI::App& events, Env& env) {
    auto* exp = events.add_subcommand("export", "Copy the four event files into a folder");
    auto dir = std::make_shared<std::string>();
    exp->add_option("DIR", *dir, "Target folder")->required()->check(notEmpty());
    exp->callback([&env, dir] {
        env.readOnly = true;
        finish(env, events::exportEventData(env.world().store(), *dir));
    });
}

// Every option writes into one shared CreateOptions, and the callback turns it into the set-up.
// The CLI11 range checks refuse out-of-range numbers during parsing, before setupFromOptions runs.
void addEventsCreate(CLI::App& events, Env& env) {
    auto* create = events.add_subcommand("create", "Create an event with its components and control event");
    auto c = std::make_shared<CreateOptions>();
    create->add_option("--name", c->name, "Event name (default: <weekday> Swiss Teams)");
    create->add_option("--date", c->date, "Date dd/mm/yyyy (default: today)");
    create->add_option("--club", c->club, "Club name");
    create->add_option("--country", c->country, "Country (default: the club default)");
    create->add_option("--style", c->style, "uk|usa|aus|aus-multi");
    create->add_option("--rounds", c->rounds, "Rounds per session: R1[,R2...]")->required();
    create->add_option("--section", c->sections, "PRIMARY/MIRROR:TABLES, or NAME:TABLES for aus styles")
        ->allow_extra_args(false);
    create
        ->add_option("--teams", c->teams,
                     "The number of teams of a one-section event: sets its tables (the section's names "
                     "default to A/B); with an odd number the spare team is marked missing")
        ->check(CLI::Range(2, events::kMaxTeams));
    // The board lists of the set-up screen offer only these values; anything else would be
    // stored in a byte field as a wrapped number.
    create->add_option("--boards", c->boards, "Boards per match (1..16)")
        ->check(CLI::Range(1, events::kMaxMatchBoards));
    create
        ->add_option("--short", c->shortSet,
                     "Boards per match in a short triple (1..16; default 3, at most half of --boards)")
        ->check(CLI::Range(1, events::kMaxMatchBoards));
    create
        ->add_option("--t3-low", c->t3Low,
                     "First board of triple table 3 (0 = as triple table 1, else 1..53)")
        ->check(CLI::Range(0, 53));
    create->add_option("--high-board", c->highBoard, "USA: highest board in play (20..56)")
        ->check(CLI::Range(20, events::kMaxBoards));
    create->add_option("--t1-low", c->t1Low, "USA: lowest board of triple table 1 (1..48)")
        ->check(CLI::Range(1, 48));
    create->add_flag("--round-robin", c->roundRobin, "Assign a complete round robin");
    create->add_option("--scoring", c->scoring, "imps|bam");
    create->add_option("--scale", c->scale, events::vpScaleCommandNames("|", "|"));
    create->add_option("--results", c->results, "board|imps|vps");
    create->callback([&env, c] {
        // Any refusal from setupFromOptions or checkTypedName is thrown before createNewEvent, so
        // a bad option leaves the event files untouched.
        events::NewEventSetup setup = setupFromOptions(*c);
        // The names go into fields of 30 characters of the event files: checked before anything is
        // made, and a cut one said after.
        std::vector<std::pair<std::string, std::string>> typed{{"Event name", setup.name},
                                                               {"Club name", setup.club}};
        for (const auto& row : setup.sections) {
            typed.emplace_back("Section name", row.primary);
            typed.emplace_back("Section name", row.mirror);
        }
        for (const auto& [what, text] : typed) checkTypedName(what, text);
        World& w = env.world();
        // A negative preset answer declines every question. The callback prints each question's
        // text and returns false, so createNewEvent sees each one refused.
        bool declined = env.prompter.preset < 0;
        Outcome o = events::createNewEvent(w.ctx(), w.openEvent(), w.eventCodes(), setup,
                                           [&](const std::string& text) {
                                               env.out << text << "\n";
                                               return !declined;
                                           });
        // Cut names are reported only when the event was made, since a failed creation stored no
        // names.
        if (o.ok)
            for (const auto& [what, text] : typed) warnIfCut(env, what, text, kEventTextWidth);
        if (o.ok && c->teams > 0) {
            // The section seats an even number of teams: the one beyond an odd count is missing,
            // so that the draw does not pair a team that does not exist.
            std::vector<int> missing;
            // Teams from one past the typed count up to the draw's team count for the new slot are
            // marked missing. For example, with 7 teams and a draw count of 8, only team 8 is
            // marked. saveMissingDetails is called only when there is such a team.
            for (int t = c->teams + 1; t <= events::drawTeamCount(w.store(), o.slot); ++t)
                missing.push_back(t);
            if (!missing.empty()) draw::saveMissingDetails(w.openEvent(), w.standings(), missing);
        }
        finish(env, o);
    });
}

// Shows the caption and movement of one event, read only. For a control event it also shows the
// movement of each of its components.
void addEventShow(CLI::App& event, Env& env) {
    auto* show =
        event.add_subcommand("show", "The event's header line and the movement of it and its components");
    auto slot = std::make_shared<std::string>();
    show->add_option("SLOT", *slot)->required();
    show->callback([&env, slot] {
        env.readOnly = true;
        int s = slotArg(*slot);
        World& w = env.world();
        events::EventList list = loadList(env);
        // The slot must be in the event list before it is loaded, so an empty or unlisted slot is
        // refused rather than opened.
        if (list.rowOf(s) < 0) throw Refused("Event " + std::to_string(s) + " is not in the event list");
        // The event is loaded into the open event before its caption is printed, so the caption
        // belongs to slot s.
        events::loadNewEvent(w.openEvent(), s);
        env.out << w.openEvent().caption() << "\n";
        const events::EventRecord& e = w.store().slot(s).event;
        printMovement(env, s, e);
        // A component number outside 1..kMaxSlots is skipped, so the store is never asked for a
        // slot that cannot exist.
        if (e.isControl())
            for (int i = 1; i <= std::min<int>(e.NumComponents, events::kMaxComponents); ++i) {
                int comp = e.Components[i];
                if (comp >= 1 && comp <= events::kMaxSlots)
                    printMovement(env, comp, w.store().slot(comp).event);
            }
    });
}

}  // namespace

// Both "events" and "event" require exactly one subcommand, so a bare "events" or "event" is
// refused by CLI11 rather than doing nothing.
void registerEventCommands(CLI::App& app, Env& env) {
    auto* events =
        app.add_subcommand("events", "The event list: list, create, delete, compress, merge, copy");
    events->require_subcommand(1);

    addEventsList(*events, env);
    addEventsDelete(*events, env);
    addEventsCompress(*events, env);
    addEventsMergeAndCombine(*events, env);
    addEventsCopy(*events, env);
    addEventsExport(*events, env);
    addEventsCreate(*events, env);

    auto* event = app.add_subcommand("event", "One event");
    event->require_subcommand(1);
    addEventShow(*event, env);
}

}  // namespace kestrova::cli
