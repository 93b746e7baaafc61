// properties, prizes: the teams' adjustments, carry-forwards, categories and strat levels, the
// grading exemptions, and the prizes of an event with their allotment to the ranking.
// masterpoints, mpscale: the awards of an event and its masterpoint scale.
// dc-file, certificates: the credit files for the masterpoint office and the players' certificates.
#include <algorithm>
#include <memory>

#include "Cli.h"
#include "app/TextUtil.h"
#include "events/Messages.h"
#include "masterpoints/Awards.h"
#include "masterpoints/CreditFiles.h"
#include "masterpoints/Prizes.h"
#include "masterpoints/Properties.h"
#include "masterpoints/Scale.h"
#include "reports/GridWriters.h"
#include "reports/MPScaleReport.h"

namespace kestrova::cli {

namespace {

// Registers the masterpoint subcommands: team properties and grading exemptions, prizes and their
// allotment, awards per team and per player, the masterpoint scale, the direct-credit files and
// the certificates. Each callback checks its mix of options, sets env.readOnly when it only reads,
// opens the slot's event and calls the masterpoints layer, passing refusals to require or finish.
// Allotting prizes and listing awards both rank the teams after a round and then walk the World's
// standings arrays by place. The credit-file commands share creditSettings and a Counters object
// over its folder, which holds the serial and certificate numbers.
std::string vpsText(float v) { return v == 0 ? "" : app::formatFixed(v, 2); }

void showProperties(Env& env, int s) {
    World& w = env.world();
    const auto& names = w.names().combineNames(w.store(), s);
    std::vector<std::vector<std::string>> rows{{"Team", "Name", "Adj", "Cat", "Str", "C/F"}};
    // A zero adjustment or carry-forward prints as a blank cell through vpsText; any other value
    // goes through formatFixed with 2 places.
    for (const auto& p : masterpoints::readProperties(w.store(), s))
        rows.push_back({std::to_string(p.team), names.teamName(p.team), vpsText(p.adjust), p.category,
                        p.strat, vpsText(p.carry)});
    printTable(env.out, rows, {true, false, true, false, false, true});
    // Exemptions are read from the slot's event record itself and printed only when a team above 0
    // is set.
    const auto ex = masterpoints::readExemptions(w.store().slot(s).event);
    if (ex.team > 0) {
        env.out << "Exempt from grading: team " << ex.team << ", players";
        for (int m : ex.members) env.out << " " << m;
        env.out << "\n";
    }
}

/// Ranks the event after round `at` and allots its prizes; each team's prize by team number.
std::map<int, std::string> allot(Env& env, int s, int at) {
    World& w = env.world();
    const auto& e = w.store().slot(s).event;
    // rankTeams is given the World's standings before assignPrizes reads them, so the prizes
    // follow the ranking after round at; teams is the count it returns.
    const int teams = masterpoints::rankTeams(w.store(), s, w.standings(), w.names(), at);
    auto prizes = masterpoints::assignPrizes(masterpoints::readPrizes(e), teams, w.standings(),
                                             masterpoints::eventCategories(w.store(), s));
    // A refusal ends the command through require, so the dereference below runs only on success.
    if (!prizes) require(prizes.refusal());
    return *prizes;
}

/// The text of credit file `name` of the folder; a name that leaves the folder, or no such file, is refused.
/// The settings of the credit files: their folder, the club and the names of the files.
masterpoints::CreditSettings creditSettings(Env& env) {
    World& w = env.world();
    // The settings are loaded anew on every call. dc-file create edits such a copy and saves it
    // through save.
    return masterpoints::CreditSettings::load(w.settings(), w.ctx().programFolder, w.ctx().nbo);
}

std::string readCreditFile(Env& env, const masterpoints::CreditSettings& s, const std::string& name) {
    // A name with any directory part, or either dot name, is refused, so only a plain file name
    // inside the folder is read. "x.txt" is read; "sub/x.txt" and "../x" are refused.
    const std::filesystem::path p(name);
    if (p.has_parent_path() || name == "." || name == "..")
        throw Refused(name + " is not a file of the Masterpoints folder");
    std::vector<uint8_t> bytes;
    if (!env.world().store().io().readWhole(s.folder / p, bytes)) throw Refused("No credit file " + name);
    // The bytes are copied into the string as they are, with no change of encoding.
    return std::string(bytes.begin(), bytes.end());
}

void addProperties(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand(
        "properties", "Set a team's adjustment, carry-forward, category or strat level, or list them all");
    struct Flags {
        std::string slot, team, adjust, carry, category, strat, carryFrom;
        std::vector<std::string> exempt;
        bool autoStrat = false, categories = false;
    };
    auto f = std::make_shared<Flags>();
    cmd->add_option("SLOT", f->slot, "The event")->required();
    cmd->add_option("TEAM", f->team, "Event team number (none: list every team's properties)");
    auto* adjust = cmd->add_option("--adjust", f->adjust, "VPs added to the team's total (\"\" clears it)");
    auto* carry = cmd->add_option(
        "--carry", f->carry, "VPs carried forward (\"\" clears it; a negative one is kept but not counted)");
    auto* category =
        cmd->add_option("--category", f->category, "Category letters, up to 4 (\"\" clears them)");
    auto* strat = cmd->add_option("--strat", f->strat, "Stratification level A, B, C or D");
    auto* exempt = cmd->add_option("--exempt", f->exempt,
                                   "Squad positions (1..8, at most two) of the team's players exempt from "
                                   "grading; none clears the exemption");
    auto* carryFrom = cmd->add_option(
        "--carry-from", f->carryFrom,
        "Put the total scores of an XML result file into the teams' adjustments (the \"Adj\" column, "
        "as the properties screen's \"Set Carry-Forward (from XML File)\" does)");
    cmd->add_flag("--auto-strat", f->autoStrat,
                  "Set every team's strat level from its players' levels in the player database");
    cmd->add_flag("--categories", f->categories,
                  "With --auto-strat: set the categories from the levels too (B: B, C: BC, D: BCD)");
    cmd->callback([&env, f, adjust, carry, category, strat, exempt, carryFrom] {
        // count() tells whether an option was given, so an explicit empty value such as --adjust
        // "" still counts as an edit, the one that clears.
        const bool editing = adjust->count() + carry->count() + category->count() + strat->count() > 0;
        const bool exempting = exempt->count() > 0;
        const bool fromFile = carryFrom->count() > 0;
        // --carry-from, --auto-strat and editing or exempting one TEAM are separate modes and may
        // not be mixed.
        if (fromFile && (editing || exempting || f->autoStrat || !f->team.empty()))
            throw CLI::ValidationError("properties", "--carry-from takes no TEAM and no other option");
        if (f->categories && !f->autoStrat)
            throw CLI::ValidationError("properties", "--categories goes with --auto-strat");
        if (f->autoStrat && (editing || exempting || !f->team.empty()))
            throw CLI::ValidationError("properties", "--auto-strat takes no TEAM and no other option");
        if ((editing || exempting) && f->team.empty())
            throw CLI::ValidationError("properties", "TEAM is required");
        const int s = slotArg(f->slot);
        // The event is opened read-only only when no option is given, that is, when the properties
        // are only listed.
        env.readOnly = !editing && !exempting && !f->autoStrat && !fromFile;
        auto& e = openEvent(env, s);
        // An event still of the created kind has no movement yet, so every mode refuses it,
        // listing included.
        if (e.EventKind == events::kKindCreated)
            throw Refused("Event " + std::to_string(s) + " has no movement yet");
        World& w = env.world();
        if (fromFile) {
            require(masterpoints::setAdjustsFromFile(w.store(), s, f->carryFrom));
            showProperties(env, s);
            return;
        }
        if (f->autoStrat) {
            finish(env, masterpoints::setDefaultStrats(w.store(), s, w.names(), f->categories));
            return;
        }
        if (f->team.empty()) {
            showProperties(env, s);
            return;
        }
        // TEAM is parsed only here, after the listing and whole-event modes have returned, since
        // none of those takes one.
        const int team = toInt(f->team, "TEAM");
        if (editing) {
            masterpoints::PropertyEdit edit;
            // Only the options that were given are copied into the edit. No --carry leaves the
            // edit's carry unset, while --carry "" passes an empty string.
            if (adjust->count()) edit.adjust = f->adjust;
            if (carry->count()) edit.carry = f->carry;
            if (category->count()) edit.category = f->category;
            if (strat->count()) edit.strat = f->strat;
            require(masterpoints::setTeamProperties(w.store(), s, team, edit));
        }
        if (exempting) {
            std::vector<int> members;
            // Blank entries are skipped, so --exempt "" gives an empty list, which clears the
            // exemption. Each other entry must be a squad position from 1 to 8.
            for (const auto& m : f->exempt)
                if (!app::trim(m).empty()) members.push_back(intArg(m, "PLAYER", 1, 8));
            require(masterpoints::setExemptions(w.store(), s, team, members));
        }
    });
}

void addPrizes(CLI::App& app, Env& env) {
    auto* cmd =
        app.add_subcommand("prizes", "Set an event's prizes, list them, or allot them to the ranking");
    struct Flags {
        std::string slot, round;
        std::vector<std::string> rows;
        bool show = false, allot = false;
    };
    auto f = std::make_shared<Flags>();
    cmd->add_option("SLOT", f->slot, "The event")->required();
    auto* set = cmd->add_option("--set", f->rows,
                                "The prize rows in priority order, each LETTER=PLACES: P the leading places, "
                                "1 2 3 the qualifiers of flights Q1 to Q3, any other letter a category");
    cmd->add_flag("--show", f->show, "List the prize rows");
    cmd->add_flag("--allot", f->allot, "Each prize-winning team of the ranking and its prize");
    auto* round = cmd->add_option("--round", f->round, "With --allot: the ranking after this round");
    cmd->footer(
        "P rows are stored first. Qualifiers are counted on from one flight to the next; a category\n"
        "prize goes to the best-placed teams of the category below the leading places that have\n"
        "no prize yet, all teams of a shared place together.");
    cmd->callback([&env, f, set, round] {
        // Exactly one of --set, --show and --allot must be given.
        const int actions = (set->count() ? 1 : 0) + (f->show ? 1 : 0) + (f->allot ? 1 : 0);
        if (actions != 1) throw CLI::ValidationError("prizes", "Give one of --set ROW..., --show or --allot");
        if (round->count() && !f->allot) throw CLI::ValidationError("prizes", "--round goes with --allot");
        const int s = slotArg(f->slot);
        // Only --set writes, so --show and --allot open the event read-only.
        env.readOnly = !set->count();
        auto& e = openEvent(env, s);
        if (e.EventKind == events::kKindCreated)
            throw Refused("Event " + std::to_string(s) + " has no movement yet");
        World& w = env.world();
        if (set->count()) {
            std::vector<masterpoints::TypedPrizeRow> rows;
            for (const auto& r : f->rows) {
                // The row is split at its first '='. "P=3" gives letter "P" and places "3",
                // "A=2=1" gives "A" and "2=1", and a row with no '=' is refused.
                const auto eq = r.find('=');
                if (eq == std::string::npos)
                    throw CLI::ValidationError("prizes", "A prize row is LETTER=PLACES: " + r);
                rows.push_back({r.substr(0, eq), r.substr(eq + 1)});
            }
            // The rows are stored in the slot's event record and then written out with an explicit
            // save of the slot.
            require(masterpoints::storePrizes(w.store().slot(s).event, rows));
            w.store().save(s);
            return;
        }
        if (f->show) {
            std::vector<std::vector<std::string>> rows{{"Category", "Places"}};
            for (const auto& r : masterpoints::readPrizes(e))
                rows.push_back({r.letter, std::to_string(r.places)});
            printTable(env.out, rows, {false, true});
            return;
        }
        // Allotting needs a ranking, so it is refused until round 1 has been assigned.
        if (e.CurrentRound == 0) throw Refused(events::kAssignRoundOne);
        // With no --round, the current round is used, capped at NumRounds. A CurrentRound of 8
        // with 7 rounds gives 7.
        const int at = round->count() == 0 ? std::min<int>(e.CurrentRound, e.NumRounds)
                                           : intArg(f->round, "ROUND", 1, e.NumRounds);
        const auto prizes = allot(env, s, at);
        const auto& st = w.standings();
        std::vector<std::vector<std::string>> rows{{"Place", "Team", "Prize"}};
        // NumTeams is clamped to 0..kMaxTeams, so the place loop stays within the bounds of the
        // standings arrays.
        const int teams = std::clamp<int>(e.NumTeams, 0, events::kMaxTeams);
        for (int p = 1; p <= teams; ++p) {
            // CompRanked maps a place to a team. A team number below 1, or a team with no prize,
            // gets no row.
            const int t = st.CompRanked[p];
            auto it = prizes.find(t);
            if (t < 1 || it == prizes.end()) continue;
            const int place = st.RankTied[t];
            // A place shared by two or more teams is prefixed with "=", so two teams tied for
            // third both show "=3".
            rows.push_back({(st.EqualCompRank[place] >= 2 ? "=" : "") + std::to_string(place),
                            std::to_string(t), masterpoints::prizeText(it->second)});
        }
        printTable(env.out, rows, {true, true, false});
    });
}

void addMasterpoints(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand("masterpoints", "Each team's and each player's masterpoint award");
    struct Flags {
        std::string slot, round, format = "text";
    };
    auto f = std::make_shared<Flags>();
    cmd->add_option("SLOT", f->slot, "The event")->required();
    auto* round =
        cmd->add_option("--round", f->round, "The ranking after this round (default: the last assigned)");
    cmd->add_option("--format", f->format, "text or csv")->check(CLI::IsMember({"text", "csv"}));
    cmd->footer(
        "GPs: green points. LPs: local points (BPs, blue points, in a blue-pointed event).\n"
        "Every player of a team earns the team's award.");
    cmd->callback([&env, f, round] {
        env.readOnly = true;
        const int s = slotArg(f->slot);
        auto& e = openEvent(env, s);
        // Awards are listed only for control events, and only after round 1 has been assigned.
        if (!e.isControl()) throw Refused("Event " + std::to_string(s) + " is not a control event");
        if (e.CurrentRound == 0) throw Refused(events::kAssignRoundOne);
        const std::string code = app::trim(e.MPScale);
        // A scale code that is blank or "No", in any case, means no awards can be computed.
        if (code.empty() || app::iequals(code, "No")) throw Refused("Warning - No MP Scale specified");
        const int at = round->count() == 0 ? std::min<int>(e.CurrentRound, e.NumRounds)
                                           : intArg(f->round, "ROUND", 1, e.NumRounds);
        World& w = env.world();
        // awardsAfterRound ranks the teams after round at in the World's standings and returns the
        // awards with the number of ranked teams.
        const auto ranked = masterpoints::awardsAfterRound(w.store(), s, w.standings(), w.names(), at);
        const auto& awards = ranked.awards;
        const int teams = ranked.teams;
        // The award messages go to err even when no awards were computed, so the refusal below
        // follows its reasons.
        for (const auto& m : awards.messages) env.err << m << "\n";
        if (!awards.computed) throw Refused("No masterpoints awarded");
        const auto& names = w.names().event();
        const auto& st = w.standings();
        const std::string lp = e.BluePointed != 0 ? "BPs" : "LPs";
        const bool csv = f->format == "csv";
        std::vector<std::vector<std::string>> rows;
        if (csv)
            rows.push_back({"Place", "Team", "Member", "Name", "Number", "GPs", lp});
        else
            rows.push_back({"Place", "Team", "Name", "GPs", lp});
        for (int p = 1; p <= teams; ++p) {
            const int t = st.CompRanked[p];
            // A team whose RankTotal is at or below half of kNotRanked is treated as unranked and
            // skipped.
            if (t < 1 || st.RankTotal[t] <= standings::kNotRanked / 2) continue;
            const double g = awards.greenOf(t);
            const int l = awards.localOf(t);
            // A team with neither green nor local points gets no rows at all.
            if (g == 0 && l == 0) continue;
            const int place = st.RankTied[t];
            const std::string placeText = (st.EqualCompRank[place] >= 2 ? "=" : "") + std::to_string(place);
            const std::string gText = app::formatFixed(g, 2), lText = std::to_string(l);
            if (!csv) rows.push_back({placeText, std::to_string(t), names.teamName(t), gText, lText});
            // Squad positions run from 1 to 8; a position with no name is skipped. Note that
            // eventPlayerNumbers takes the member first and the team second.
            for (int m = 1; m <= 8; ++m) {
                const std::string name = names.playerName(t, m);
                if (name.empty()) continue;
                const long number = names.eventPlayerNumbers(m, t);
                // A player number of 0 or below is shown as blank.
                const std::string numberText = number > 0 ? std::to_string(number) : "";
                // CSV gives one row per player, repeating place, team and award. The text output
                // gives one team row and then indented player rows with blank place and team
                // cells.
                if (csv)
                    rows.push_back(
                        {placeText, std::to_string(t), std::to_string(m), name, numberText, gText, lText});
                else
                    rows.push_back({"", "", "  " + name + (numberText.empty() ? "" : " (" + numberText + ")"),
                                    gText, lText});
            }
        }
        if (csv) {
            for (const auto& r : rows) {
                // Every field, the header included, goes through csvField and is joined with
                // commas; no table padding is applied.
                for (size_t i = 0; i < r.size(); ++i) env.out << (i ? "," : "") << reports::csvField(r[i]);
                env.out << "\n";
            }
        } else {
            printTable(env.out, rows, {true, true, false, true, true});
        }
    });
}

void addMpscale(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand("mpscale", "Show or set an event's masterpoint scale");
    struct Flags {
        std::string slot, print;
        std::vector<std::string> values;
        bool storeDefaults = false, restoreDefaults = false;
    };
    auto f = std::make_shared<Flags>();
    cmd->add_option("SLOT", f->slot, "The event")->required();
    auto* set =
        cmd->add_option("--set", f->values, "KEY=VALUE ... (the keys are those listed without --set)");
    cmd->add_flag("--store-defaults", f->storeDefaults, "Keep the event's scale as the club's defaults");
    cmd->add_option("--print", f->print,
                    "Print the award list by place of the EBU scale (EB), the special scale (SP) or the "
                    "county one-day Swiss scale (CG)")
        ->check(CLI::IsMember({"EB", "SP", "CG"}, CLI::ignore_case));
    cmd->add_flag("--restore-defaults", f->restoreDefaults, "Set the club's default scale on the event");
    std::string keys;
    // The footer lists every scale key, separated by spaces.
    for (const auto& k : masterpoints::scaleKeys()) keys += (keys.empty() ? "" : " ") + k;
    cmd->footer("Keys: " + keys + "\nEBU.x = top,lowest,percent; SP.n = low place,top,decrement.\nScales:\n" +
                [] {
                    std::string s;
                    for (const auto& c : masterpoints::scaleChoices())
                        s += std::string("  ") + c.description + "\n";
                    return s;
                }());
    cmd->callback([&env, f, set] {
        const int s = slotArg(f->slot);
        const bool writing = set->count() > 0 || f->restoreDefaults;
        // The event is opened read-only unless the run sets values, restores the defaults or
        // stores them.
        env.readOnly = !writing && !f->storeDefaults;
        auto& e = openEvent(env, s);
        if (e.EventKind == events::kKindCreated)
            throw Refused("Event " + std::to_string(s) + " has no movement yet");
        World& w = env.world();
        if (f->restoreDefaults) {
            // The club defaults are applied to a copy, so e is left untouched. Only five keys are
            // then written to the event through setScale.
            events::EventRecord d = e;
            masterpoints::restoreClubDefaults(w.settings(), d);
            std::vector<std::string> values;
            for (const auto& [k, v] : masterpoints::scaleValues(d))
                if (k == "Scale" || k == "Stratified" || k == "OriginalTables" || k == "EventType" ||
                    k == "WinAward")
                    values.push_back(k + "=" + v);
            require(masterpoints::setScale(w.store(), s, values));
        }
        // --set runs after the restore, so its values override restored ones in the same run.
        if (set->count()) require(masterpoints::setScale(w.store(), s, f->values));
        // The defaults are stored after any --set, so they include this run's changes.
        if (f->storeDefaults) masterpoints::storeClubDefaults(w.settings(), w.store().slot(s).event);
        if (!f->print.empty()) {
            // The print reads the event record after any changes. The choice is uppercased because
            // the check ignores case, so "sp" becomes "SP".
            const auto text = reports::printMPScale(w.store().slot(s).event, app::toUpper(f->print));
            if (!text) require(text.refusal());
            env.out << *text;
            return;
        }
        // A run that wrote or stored values prints nothing more; only a plain run lists the keys
        // and values.
        if (writing || f->storeDefaults) return;
        std::vector<std::vector<std::string>> rows;
        for (const auto& [k, v] : masterpoints::scaleValues(e)) rows.push_back({k, v});
        printTable(env.out, rows, {false, false});
    });
}

void addDcFileCreate(CLI::App& dcFile, Env& env) {
    auto* sub = dcFile.add_subcommand("create", "Name the current credit file from the serial number");
    struct Flags {
        std::string clubNumber, clubName, prefix, serial;
    };
    auto f = std::make_shared<Flags>();
    auto* number =
        sub->add_option("--club-number", f->clubNumber, "The club's number (kept in the settings)");
    auto* name = sub->add_option("--club-name", f->clubName, "The club's name (kept in the settings)");
    auto* prefix = sub->add_option("--prefix", f->prefix, "First letters of the file names (default Zo)");
    auto* serial = sub->add_option("--serial", f->serial, "Set the serial number first (0 to 9999)");
    sub->callback([&env, f, number, name, prefix, serial] {
        World& w = env.world();
        // The settings are edited in memory, trimmed, and saved only when the club number, club
        // name or prefix was given.
        auto s = creditSettings(env);
        if (number->count()) s.clubNumber = app::trim(f->clubNumber);
        if (name->count()) s.clubName = app::trim(f->clubName);
        if (prefix->count()) s.prefix = app::trim(f->prefix);
        if (number->count() || name->count() || prefix->count()) s.save(w.settings());
        masterpoints::Counters counters(s.folder, w.store().io());
        if (serial->count()) finish(env, counters.setSerial(f->serial));
        // The file name is built from the settings and the current serial, after any --serial has
        // been applied. The file is touched in the folder and its full path printed.
        const std::string file = masterpoints::creditFileName(s, counters.serial());
        w.store().io().touch(s.folder / file);
        env.out << (s.folder / file).string() << "\n";
    });
}

void addDcFileList(CLI::App& dcFile, Env& env) {
    auto* sub = dcFile.add_subcommand("list", "The credit files of the folder, or the events of one");
    auto file = std::make_shared<std::string>();
    sub->add_option("FILE", *file, "A credit file of the folder: list its events");
    sub->callback([&env, file] {
        env.readOnly = true;
        const auto s = creditSettings(env);
        // With no FILE, the names of the folder's credit files are listed instead of one file's
        // events.
        if (file->empty()) {
            for (const auto& name : masterpoints::listDCFiles(s)) env.out << name << "\n";
            return;
        }
        const auto contents = masterpoints::listDCFileEvents(readCreditFile(env, s, *file));
        std::vector<std::vector<std::string>> rows{{"Date", "Event", "Awards", "Sent", "Printed", "Scale"}};
        for (const auto& e : contents.events)
            rows.push_back({e.date, e.name, std::to_string(e.all), std::to_string(e.sent),
                            std::to_string(e.printed), e.scale});
        printTable(env.out, rows, {false, false, true, true, true, false});
        if (contents.finalised) env.out << "Finalised\n";
    });
}

void addDcFileAdd(CLI::App& dcFile, Env& env) {
    auto* sub = dcFile.add_subcommand("add", "Add an event's awards to the current credit file");
    auto slot = std::make_shared<std::string>();
    sub->add_option("SLOT", *slot, "The event (a multi-section or multi-session event)")->required();
    sub->callback([&env, slot] {
        const int s = slotArg(*slot);
        openEvent(env, s);
        World& w = env.world();
        // runAsking supplies the prompter's answers to addToDCFile. The credit settings are loaded
        // inside the lambda, each time it runs.
        finish(env, app::runAsking(env.prompter, [&](const app::Answers& a) {
                   return masterpoints::addToDCFile(w.store(), s, w.standings(), w.names(),
                                                    creditSettings(env), w.store().io(), a);
               }));
    });
}

void addDcFileFinalise(CLI::App& dcFile, Env& env) {
    auto* sub = dcFile.add_subcommand("finalise",
                                      "Add the totals to the current credit file and move the "
                                      "serial number on");
    sub->callback([&env] {
        World& w = env.world();
        finish(env, app::runAsking(env.prompter, [&](const app::Answers& a) {
                   return masterpoints::finaliseDCFile(creditSettings(env), w.store().io(), a);
               }));
    });
}

void addDcFileShow(CLI::App& dcFile, Env& env) {
    auto* sub = dcFile.add_subcommand("show", "Print a credit file of the folder");
    auto file = std::make_shared<std::string>();
    sub->add_option("FILE", *file, "Its name in the folder")->required();
    sub->callback([&env, file] {
        env.readOnly = true;
        env.out << readCreditFile(env, creditSettings(env), *file);
    });
}

void addDcFile(CLI::App& app, Env& env) {
    auto* dcFile = app.add_subcommand("dc-file",
                                      "Masterpoint direct-credit files: the current file, its events, "
                                      "finalising, and the files of the folder");
    // dc-file does nothing itself; exactly one of its five subcommands must follow.
    dcFile->require_subcommand(1);
    addDcFileCreate(*dcFile, env);
    addDcFileList(*dcFile, env);
    addDcFileAdd(*dcFile, env);
    addDcFileFinalise(*dcFile, env);
    addDcFileShow(*dcFile, env);
}

void addCertificates(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand("certificates",
                                   "Masterpoint certificates for the players of an event's "
                                   "awarded teams who have no member number");
    struct Flags {
        std::string slot, out, start, rejects;
        bool all = false;
    };
    auto f = std::make_shared<Flags>();
    cmd->add_option("SLOT", f->slot, "The event")->required();
    cmd->add_option("--out", f->out, "Write the certificates to this file (default: print them)");
    cmd->add_flag("--all", f->all, "Certificates for every player of an awarded team");
    auto* start = cmd->add_option("--start", f->start, "Set the next certificate number first (0 to 32767)");
    cmd->add_option("--rejects", f->rejects,
                    "Certificates for the awards of a rejects file sent back by the masterpoint office "
                    "(the event gives only the NBO heading)");
    cmd->callback([&env, f, start] {
        const int s = slotArg(f->slot);
        auto& e = openEvent(env, s);
        // A rejects file takes only the NBO heading from the event, so the control-event and
        // round-1 checks apply only without --rejects.
        if (f->rejects.empty()) {
            if (!e.isControl()) throw Refused("Only Multisection or Multisession Events allowed");
            if (e.CurrentRound == 0) throw Refused(events::kAssignRoundOne);
        }
        World& w = env.world();
        const auto settings = creditSettings(env);
        masterpoints::Counters counters(settings.folder, w.store().io());
        // The next certificate number is set before any certificate is produced, so the
        // certificates below start from it.
        if (start->count()) finish(env, counters.setNextCertificate(f->start));
        // Either prints the certificates or replaces the whole --out file with them; a refusal
        // ends the command through require first.
        const auto deliver = [&](const app::Expected<std::string>& text) {
            if (!text) require(text.refusal());
            if (f->out.empty()) {
                env.out << *text;
                return;
            }
            w.store().io().replaceWhole(
                f->out,
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text->data()), text->size()));
            env.out << "Certificates written to " << f->out << "\n";
        };
        if (!f->rejects.empty()) {
            deliver(masterpoints::writeRejectCertificates(w.store().io(), f->rejects, e.Country, settings,
                                                          counters));
            return;
        }
        std::vector<std::string> warnings;
        // Warnings are collected through the pointer and printed only when certificates were
        // produced.
        const auto text = masterpoints::certificatesOfEvent(w.store(), s, w.standings(), w.names(), settings,
                                                            counters, f->all, &warnings);
        // A refusal names the first warning itself.
        if (text)
            for (const auto& m : warnings) env.err << m << "\n";
        deliver(text);
    });
}

}  // namespace

// Each of the six commands keeps its own flags alive through shared_ptr captures, so registration
// order only sets their order in app.
void registerMasterpointsCommands(CLI::App& app, Env& env) {
    addProperties(app, env);
    addPrizes(app, env);
    addMasterpoints(app, env);
    addMpscale(app, env);
    addDcFile(app, env);
    addCertificates(app, env);
}

}  // namespace kestrova::cli
