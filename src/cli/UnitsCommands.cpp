// units create/update/reset/poll/boards/anomalies/received/options/simulate: the scoring units'
// database of a session, read as the units fill it, and a simulator that fills it as the units would.
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include "Asking.h"
#include "Cli.h"
#include "app/TextUtil.h"
#include "app/UnitLog.h"
#include "units/PlayerNumbers.h"
#include "units/ResultPoller.h"
#include "units/Simulator.h"
#include "units/UnitNames.h"
#include "units/UnitOptions.h"
#include "units/UnitSetup.h"

namespace kestrova::cli {

namespace {

/// The session of event `e` that holds its last drawn round (0 for an event of one session).
int sessionOf(Env& env, const events::EventRecord& e) {
    // Single-session events have session 0.
    if (e.EventKind != events::kKindMultiSession) return 0;
    World& w = env.world();
    // Components are read from index 1, capped at both NumComponents and kMaxComponents.
    for (int k = 1; k <= e.NumComponents && k <= events::kMaxComponents; ++k) {
        const auto& c = w.store().slot(e.Components[k]).event;
        // The first component whose FirstRound..LastRound range holds CurrentRound gives the
        // session. Example: components for rounds 1-4 and 5-8 with CurrentRound 6 give the second
        // one's SessionNo.
        if (e.CurrentRound >= c.FirstRound && e.CurrentRound <= c.LastRound) return c.SessionNo;
    }
    // When no component holds the round, as with CurrentRound 0, session 1 is used.
    return 1;
}

/// Opens the control event `slot` narrowed to `session` (0: the session of its last drawn round) and
/// gives its unit database.
std::filesystem::path openUnits(Env& env, const std::string& slotText, int session) {
    int s = slotArg(slotText);
    // openControl opens the event before the session is resolved, so sessionOf reads the opened
    // record.
    auto& e = openControl(env, s);
    World& w = env.world();
    if (e.EventKind == events::kKindMultiSession) {
        if (session == 0) session = sessionOf(env, e);
        // A session outside 1..NumSessions, whether given or resolved, is refused before the open
        // event is narrowed.
        if (session < 1 || session > e.NumSessions)
            throw Refused("--session must be from 1 to " + std::to_string(e.NumSessions));
        // Narrows the open event, so later calls through w.openEvent() work on that session.
        w.openEvent().setSession(session);
    } else {
        // Single-session events ignore --session; their database path is built with session 0.
        session = 0;
    }
    return units::unitDatabasePath(w.ctx(), e, s, session);
}

std::filesystem::path existingUnits(Env& env, const std::string& slotText, int session) {
    // Opens and narrows the event exactly as openUnits does, then refuses when the database file
    // is not there, pointing to units create.
    auto path = openUnits(env, slotText, session);
    if (!units::unitDatabase(path)->exists())
        throw Refused("No unit database " + path.string() + ": create it with units create");
    return path;
}

// A volatile sig_atomic_t is the type a signal handler may write and the polling loop may read;
// onSignal does nothing but set it.
volatile std::sig_atomic_t stopWatching = 0;
void onSignal(int) { stopWatching = 1; }

// Accepted names and refused lines go to the output, and an error goes to the error stream.
void printNames(Env& env, const units::PlayerNumbersResult& r) {
    for (const auto& line : r.namesList) env.out << "Player: " << line << "\n";
    for (const auto& line : r.refused) env.out << "Not registered: " << line << "\n";
    if (!r.error.empty()) env.err << r.error << "\n";
}

void printPoll(Env& env, const units::PollResult& r) {
    for (const auto& line : r.stored) env.out << "Stored: " << line << "\n";
    for (const auto& a : r.anomalies) env.out << a.text << " - " << a.reason << "\n";
    // A locked database is only reported; the other lines of the poll result still print.
    if (r.locked)
        env.err << "The unit database is locked by the other program: tried again at the next poll\n";
    if (!r.error.empty()) env.err << r.error << "\n";
    // latest is printed last, after the stored rows and anomalies.
    if (!r.latest.empty()) env.out << r.latest << "\n";
}

void addPlayersFromUnits(CLI::App& app, Env& env) {
    // get_subcommand finds an existing players command and throws when there is none, so players
    // must be registered on app before registerUnitsCommands runs.
    auto* cmd = app.get_subcommand("players")->add_subcommand(
        "from-units",
        "Replace the player database with the player names of a unit database or a national one");
    auto file = std::make_shared<std::string>();
    auto national = std::make_shared<bool>(false);
    cmd->add_option("FILE", *file, "A unit database (.sqlite, .bws) or a national player database (.mdb)")
        ->required()
        ->check(notEmpty());
    cmd->add_flag("--national", *national,
                  "The file is a national player database (table PlayerNameDatabase)");
    cmd->callback([&env, file, national] {
        World& w = env.world();
        // The names source carries the file, the national flag and a copy of the kept members
        // taken from the context.
        const units::NamesSource source{*file, *national, units::keptMembersCopy(w.ctx())};
        auto o = runAsking(env, [&](const app::Answers& a) {
            return units::copyNamesFromUnits(w.ctx(), w.members(), source, a);
        });
        finish(env, o);
    });
}

/// SLOT and --session of a command on one session's unit database, declared in that order.
struct EventAndSession {
    std::string slot;
    // 0 means no --session was given; openUnits then resolves it from the last drawn round.
    int session = 0;
};
// Call this before the command's other options, so SLOT and --session are declared first.
std::shared_ptr<EventAndSession> addEventAndSession(CLI::App* cmd) {
    auto target = std::make_shared<EventAndSession>();
    cmd->add_option("SLOT", target->slot, "The event (a control event)")->required();
    cmd->add_option("--session", target->session, "The session (multi-session events)");
    return target;
}

void addUnitsCreate(CLI::App& units, Env& env) {
    auto* cmd = units.add_subcommand("create", "Create the unit database of a session from the draw");
    auto round = std::make_shared<int>(0);
    auto section = std::make_shared<int>(0);
    auto target = addEventAndSession(cmd);
    cmd->add_option("--round", *round,
                    "\"Update From\": the round whose matches group the tables (default: the last drawn)");
    cmd->add_option("--section", *section, "The section the units of this computer serve (0: all)");
    cmd->callback([&env, target, round, section] {
        auto path = openUnits(env, target->slot, target->session);
        World& w = env.world();
        auto& e = w.openEvent().event();
        units::UnitRequest req;
        // For multi-session events the request's session is resolved from the last drawn round,
        // then replaced by --session when one was given.
        req.session = e.EventKind == events::kKindMultiSession ? sessionOf(env, e) : 0;
        if (target->session) req.session = target->session;
        // Without --round the grouping round is CurrentRound, or 1 when no round has been drawn
        // yet.
        req.fromRound = *round > 0 ? *round : std::max<int>(e.CurrentRound, 1);
        req.section = *section;
        req.members = &w.members();
        auto r = runAsking(env, [&](const app::Answers& a) {
            return units::createUnitDatabase(w.ctx(), w.openEvent(), req, a);
        });
        // A non-empty message refuses before the event is saved.
        if (!r.message.empty()) throw Refused(r.message);
        // The open event's slot is saved after the database is made.
        w.store().saveSlots({w.openEvent().slot()});
        // created tells a new database from one that was resumed.
        env.out << (r.created ? "Created " : "Resumed ") << r.path.string() << "\n";
    });
}

void addUnitsUpdate(CLI::App& units, Env& env) {
    auto* cmd = units.add_subcommand("update", "Rewrite the movement of the unit database from a round");
    auto slot = std::make_shared<std::string>();
    auto session = std::make_shared<int>(0);
    auto round = std::make_shared<int>(0);
    auto section = std::make_shared<int>(0);
    auto simulated = std::make_shared<bool>(false);
    cmd->add_option("SLOT", *slot, "The event (a control event)")->required();
    cmd->add_option("--round", *round, "Update from this round")->required();
    cmd->add_option("--session", *session, "The session (multi-session events)");
    cmd->add_option("--section", *section, "The section the units of this computer serve (0: all)");
    cmd->add_flag("--simulated", *simulated,
                  "The simulator plays the control program's part: update without it running");
    cmd->callback([&env, slot, session, round, section, simulated] {
        // Opens and narrows the event; everything below works through w.openEvent().
        openUnits(env, *slot, *session);
        World& w = env.world();
        auto& e = w.openEvent().event();
        units::UnitRequest req;
        req.session = *session ? *session : sessionOf(env, e);
        // The int is turned back into text so intArg applies its range check under the name ROUND:
        // 1 to NumRounds, or only 1 when NumRounds is 0.
        req.fromRound = intArg(std::to_string(*round), "ROUND", 1, std::max<int>(e.NumRounds, 1));
        req.section = *section;
        // With --simulated the control program is reported as running, whether it is or not.
        bool running = *simulated || units::controlProgramRunning(w.ctx());
        finish(env,
               runAsking(env,
                         [&](const app::Answers& a) {
                             return units::updateMovement(w.ctx(), w.openEvent(), req, running, a);
                         }),
               "Not updated");
        // The open event's slot is saved after finish.
        w.store().saveSlots({w.openEvent().slot()});
    });
}

void addUnitsReset(CLI::App& units, Env& env) {
    auto* cmd = units.add_subcommand("reset", "Tell every unit to reset (the control program must run)");
    auto target = addEventAndSession(cmd);
    cmd->callback([&env, target] {
        auto path = existingUnits(env, target->slot, target->session);
        World& w = env.world();
        // Whether the control program runs is passed on to resetUnits.
        const bool running = units::controlProgramRunning(w.ctx());
        finish(env,
               runAsking(env,
                         [&](const app::Answers& a) { return units::resetUnits(w.ctx(), path, running, a); }),
               "Not reset");
    });
}

void addUnitsPoll(CLI::App& units, Env& env) {
    auto* cmd = units.add_subcommand("poll", "Read and store what the units sent");
    auto upTo = std::make_shared<int>(0);
    auto interval = std::make_shared<int>(3000);
    auto watch = std::make_shared<bool>(false);
    auto once = std::make_shared<bool>(false);
    auto all = std::make_shared<bool>(false);
    auto target = addEventAndSession(cmd);
    cmd->add_option("--up-to", *upTo, "\"Receive Up To\": rounds up to this one (0: End of Play)")
        ->check(CLI::Range(0, 15));
    auto* w1 = cmd->add_flag("--watch", *watch, "Poll until stopped (Ctrl-C), every --interval ms");
    // --once and --all both exclude --watch, so a watched poll never rereads every row.
    cmd->add_flag("--once", *once, "Poll once (the default)")->excludes(w1);
    cmd->add_option("--interval", *interval, "Milliseconds between polls with --watch")
        ->check(CLI::Range(10, 600000));
    cmd->add_flag("--all", *all, "Read every row again (\"Read All Results\")")->excludes(w1);
    auto visitors = std::make_shared<bool>(false);
    cmd->add_flag("--add-visitors", *visitors,
                  "\"Add Visitors to Database\": players found only in the NBO's list are added");
    cmd->callback([&env, target, upTo, interval, watch, once, all, visitors] {
        (void)once;  // --once is the default; the flag only keeps it apart from --watch
        auto path = existingUnits(env, target->slot, target->session);
        World& w = env.world();
        units::ResultPoller poller(w.ctx(), w.openEvent(), w.standings(), path);
        // --up-to 0 stands for End of Play and is passed on as 15, the top of the allowed range.
        const int up = *upTo == 0 ? 15 : *upTo;
        // Reads player numbers through runAsking and prints them; used after a single poll and on
        // every other watched poll.
        auto numbers = [&] {
            printNames(env, runAsking(env, [&](const app::Answers& a) {
                           return units::readPlayerNumbers(w.ctx(), w.openEvent(), w.names(), path, true,
                                                           *visitors, a);
                       }));
        };
        if (!*watch) {
            // "Read All Results" asks first; a plain poll reads what is new.
            const auto polled = *all ? runAsking(env,
                                                 [&](const app::Answers& a) {
                                                     return units::readAllResults(w.ctx(), poller, up, a);
                                                 })
                                     : app::Expected<units::PollResult>(poller.poll(up, false));
            // A refused read-all stops here through require.
            if (!polled) require(polled.refusal());
            const auto& r = *polled;
            printPoll(env, r);
            numbers();
            env.out << r.stored.size() << " stored, " << r.anomalies.size() << " anomalies\n";
            return;
        }
        // Cleared first, so a stop from an earlier watch in the same process does not end this one
        // at once.
        stopWatching = 0;
        // The previous SIGINT handler is kept and put back after the loop; SIGTERM is put back to
        // the default handler.
        auto before = std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        // Results at every poll, player numbers at every other one.
        for (int n = 0; !stopWatching; ++n) {
            auto r = poller.poll(up, false);
            printPoll(env, r);
            // Player numbers are read on odd passes only: the second, the fourth and so on.
            if (n % 2 == 1) numbers();
            // Flushed on each pass so the output shows while the loop waits.
            env.out.flush();
            // The wait is cut into 10 ms naps, so a signal ends it within about 10 ms; the
            // --interval floor of 10 keeps at least one nap. Example: the default 3000 ms is 300
            // naps.
            for (int waited = 0; waited < *interval && !stopWatching; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::signal(SIGINT, before);
        std::signal(SIGTERM, SIG_DFL);
    });
}

void addUnitsBoards(CLI::App& units, Env& env) {
    auto* cmd = units.add_subcommand("boards", "The boards still in play at each table");
    auto allRounds = std::make_shared<bool>(false);
    auto target = addEventAndSession(cmd);
    cmd->add_flag("--all-rounds", *allRounds,
                  "\"All Missing Scores\": every round, not only the round in play");
    cmd->callback([&env, target, allRounds] {
        env.readOnly = true;
        // openUnits opens the event without the existence check that existingUnits adds.
        auto path = openUnits(env, target->slot, target->session);
        World& w = env.world();
        units::ResultPoller poller(w.ctx(), w.openEvent(), w.standings(), path);
        std::vector<std::vector<std::string>> rows{
            {"Sess", "Table", "Rd", "NS", "EW", "Boards Still In Play"}};
        // Without --all-rounds the argument is true, matching "only the round in play".
        for (const auto& b : poller.boardsInPlay(!*allRounds)) {
            std::string list;
            // Board numbers are joined with commas and no spaces.
            for (int n : b.boards) list += (list.empty() ? "" : ",") + std::to_string(n);
            rows.push_back(
                {std::to_string(b.session), b.table, std::to_string(b.round), b.nsShown, b.ewShown, list});
        }
        printTable(env.out, rows, {true, false, true, true, true, false});
    });
}

void addUnitsReceived(CLI::App& units, Env& env) {
    auto* cmd = units.add_subcommand("received", "The results list: boards expected and received a round");
    auto target = addEventAndSession(cmd);
    cmd->callback([&env, target] {
        env.readOnly = true;
        auto path = openUnits(env, target->slot, target->session);
        World& w = env.world();
        units::ResultPoller poller(w.ctx(), w.openEvent(), w.standings(), path);
        std::vector<std::vector<std::string>> rows{{"Sess", "Section", "Rd", "Exp", "Rx"}};
        // One row per count the poller gives, with expected beside received.
        for (const auto& c : poller.receivedCounts())
            rows.push_back({std::to_string(c.session), c.section, std::to_string(c.round),
                            std::to_string(c.expected), std::to_string(c.received)});
        printTable(env.out, rows, {true, false, true, true, true});
    });
}

void addUnitsAnomalies(CLI::App& units, Env& env) {
    auto* cmd = units.add_subcommand("anomalies", "The received rows that were not stored, with the reason");
    auto target = addEventAndSession(cmd);
    cmd->callback([&env, target] {
        env.readOnly = true;
        auto path = openUnits(env, target->slot, target->session);
        // Reads the anomalies recorded in the database file itself, prints each with its row id,
        // then prints the count.
        auto list = units::recordedAnomalies(path);
        for (const auto& a : list)
            env.out << "Row " << a.rowId << ": " << a.text << " - " << a.reason << "\n";
        env.out << list.size() << " anomalies\n";
    });
}

void addUnitsNames(CLI::App& units, Env& env) {
    auto* cmd = units.add_subcommand("names", "Read every player number the units hold (\"Read Names\")");
    auto visitors = std::make_shared<bool>(false);
    auto target = addEventAndSession(cmd);
    cmd->add_flag("--add-visitors", *visitors,
                  "\"Add Visitors to Database\": players found only in the NBO's list are added");
    cmd->callback([&env, target, visitors] {
        auto path = existingUnits(env, target->slot, target->session);
        World& w = env.world();
        const auto r = runAsking(env, [&](const app::Answers& a) {
            return units::readNamesFromUnits(w.ctx(), w.openEvent(), w.names(), path, *visitors, a);
        });
        // A refused read stops through require; otherwise the numbers and the summary are printed.
        if (!r) require(r.refusal());
        printNames(env, r->numbers);
        env.out << r->summary << "\n";
    });
}

void addUnitsWriteNames(CLI::App& units, Env& env) {
    auto* cmd = units.add_subcommand("write-names", "Send the names of the first round's seats to the units");
    auto target = addEventAndSession(cmd);
    cmd->callback([&env, target] {
        auto path = existingUnits(env, target->slot, target->session);
        World& w = env.world();
        finish(env, runAsking(env, [&](const app::Answers& a) {
                   return units::writeNamesFromScreen(w.ctx(), w.openEvent(), w.names(), path, a);
               }));
    });
}

void addUnitsOptions(CLI::App& units, Env& env) {
    auto* cmd = units.add_subcommand("options", "Show or set the unit options");
    auto sets = std::make_shared<std::vector<std::string>>();
    auto swiss = std::make_shared<bool>(false);
    auto storeClub = std::make_shared<bool>(false);
    auto restoreClub = std::make_shared<bool>(false);
    auto slot = std::make_shared<std::string>();
    cmd->add_option("--set", *sets, "KEY=VALUE: a tick or pair 0/1, a list the entry's index, the PIN");
    cmd->add_flag("--swiss-defaults", *swiss, "\"Restore EBU Swiss Teams Defaults\", then save");
    cmd->add_flag("--store-club", *storeClub, "\"Store Options as Club Defaults\"");
    cmd->add_flag("--restore-club", *restoreClub, "\"Restore Options to Club Defaults\", then save");
    cmd->add_option("--slot", *slot, "Also rewrite the Settings table of this event's unit database");
    cmd->callback([&env, sets, swiss, storeClub, restoreClub, slot] {
        World& w = env.world();
        auto& st = w.settings();
        const std::string nbo = w.ctx().nbo;
        // The option list and the stored values are both chosen by the context's nbo value.
        const auto options = units::unitOptions(nbo);
        // --restore-club starts from the values stored under ClubSettings instead of the current
        // ones.
        auto values =
            *restoreClub ? units::loadOptions(st, nbo, "ClubSettings") : units::loadOptions(st, nbo);
        // Swiss defaults are applied before the --set pairs, so a --set value overrides them.
        if (*swiss) units::restoreSwissDefaults(values, nbo);
        for (const auto& s : *sets) {
            // Splits at the first '=', so the value may hold further '=' signs: "PIN=1=2" sets PIN
            // to "1=2".
            auto eq = s.find('=');
            if (eq == std::string::npos) throw Refused(s + ": give KEY=VALUE");
            const std::string key = s.substr(0, eq), value = s.substr(eq + 1);
            std::string bad = units::checkOptionValue(options, key, value);
            if (!bad.empty()) throw Refused(bad);
            // checkOptionValue has accepted the key just before, and the value is stored under the
            // option's own key.
            const auto* o = units::findOption(options, key);
            // An option marked alwaysOff accepts only "0".
            if (o->alwaysOff && value != "0") throw Refused(key + " is always off in Swiss events");
            values[o->key] = value;
        }
        // Changed values are saved to the settings only when no --slot is given; with --slot they
        // go to the unit database through saveUnitOptions.
        const bool changing = !sets->empty() || *swiss || *restoreClub;
        if (changing && slot->empty()) {
            units::saveOptions(st, values, nbo);
            units::saveFinalOptions(st, values);
        }
        // --store-club saves the values, changed or not, under ClubSettings.
        if (*storeClub) {
            units::saveOptions(st, values, nbo, "ClubSettings");
            env.out << "Club Default Options have been saved\n";
        }
        if (!slot->empty()) {
            // As the options screen's OK: a running control program is told to reload them.
            auto path = existingUnits(env, *slot, 0);
            const bool running = units::controlProgramRunning(w.ctx());
            require(runAsking(env, [&](const app::Answers& a) {
                return units::saveUnitOptions(w.ctx(), values, path, running, a);
            }));
            env.out << "Settings table of " << path.string() << " rewritten\n";
        }
        std::vector<std::vector<std::string>> rows{{"Key", "Value", "Caption"}};
        // List and pair values are followed by the entry they index when the number is in range:
        // value 1 of a list whose entries are Off and On prints "1 (On)".
        for (const auto& o : options) {
            std::string v = values[o.key];
            if (o.kind == units::OptionKind::List || o.kind == units::OptionKind::Pair) {
                auto n = app::parseInt(v);
                if (n && *n >= 0 && *n < static_cast<long>(o.entries.size()))
                    v += " (" + o.entries[static_cast<size_t>(*n)] + ")";
            }
            rows.push_back({o.key, v, o.caption});
        }
        printTable(env.out, rows, {false, false, false});
    });
}

void addUnitsSimulate(CLI::App& units, Env& env) {
    auto* cmd = units.add_subcommand("simulate", "Play the units: fill a unit database as the players would");
    auto db = std::make_shared<std::string>();
    auto o = std::make_shared<units::SimulatorOptions>();
    auto quiet = std::make_shared<bool>(false);
    cmd->add_option("DB", *db, "The unit database file")->required()->check(notEmpty());
    cmd->add_option("--rate", o->rate, "Rows a second (0: as fast as the file allows)")
        ->check(CLI::Range(0.0, 100000.0));
    cmd->add_option("--bad-rows", o->badRowsPercent,
                    "Percent of results that come with a bad row beside them")
        ->check(CLI::Range(0.0, 100.0));
    cmd->add_option("--erased", o->erasedPercent, "Percent of results entered, erased and entered again")
        ->check(CLI::Range(0.0, 100.0));
    cmd->add_flag("--players", o->players, "Also enter the player numbers of every seat");
    cmd->add_option("--seed", o->seed, "Seed of the random results");
    cmd->add_flag("--quiet", *quiet, "Print only the summary");
    cmd->callback([&env, db, o, quiet] {
        // Checks only that the file exists; the simulator then fills it as it stands.
        if (!units::unitDatabase(*db)->exists()) throw Refused(*db + " does not exist");
        // With --quiet, progress stays an empty function.
        std::function<void(const std::string&)> progress;
        if (!*quiet)
            progress = [&env](const std::string& line) {
                env.out << line << "\n";
                env.out.flush();
            };
        // The summary line prints even with --quiet.
        auto rep = units::simulateUnits(*db, *o, progress);
        env.out << rep.rowsWritten << " rows written: " << rep.results.size() << " results, " << rep.badRows
                << " bad rows, " << rep.playerNumbers << " player numbers\n";
    });
}

}  // namespace

void registerUnitsCommands(CLI::App& app, Env& env) {
    // Must run after the players command is registered, since from-units is added under it.
    addPlayersFromUnits(app, env);
    auto* units =
        app.add_subcommand("units", "The scoring units' database: create, poll, options, simulator");
    // require_subcommand(1) makes units take exactly one subcommand.
    units->require_subcommand(1);
    addUnitsCreate(*units, env);
    addUnitsUpdate(*units, env);
    addUnitsReset(*units, env);
    addUnitsPoll(*units, env);
    addUnitsBoards(*units, env);
    addUnitsReceived(*units, env);
    addUnitsAnomalies(*units, env);
    addUnitsNames(*units, env);
    addUnitsWriteNames(*units, env);
    addUnitsOptions(*units, env);
    addUnitsSimulate(*units, env);
}

}  // namespace kestrova::cli
