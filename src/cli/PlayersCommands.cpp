// players list/show/add/set/delete/change-pid/assign-pids/import/export/match/download-list/grades:
// the club's player database from the command line.
#include <algorithm>

#include "Asking.h"
#include "Cli.h"
#include "app/SettingKeys.h"
#include "app/Startup.h"
#include "app/TextUtil.h"
#include "players/Exchange.h"
#include "players/NboList.h"
#include "players/PlayerDatabase.h"
#include "units/UnitPlayerFiles.h"

namespace kestrova::cli {

namespace {

using players::MemberRecord;

/// The units' player files' messages; a file that could not be set is a warning, the download stands.
void printUnitFiles(Env& env, const std::vector<app::Outcome>& outcomes) {
    // Successful outcomes go to standard output and refused ones to the error stream; none of them
    // stops the command.
    for (const auto& o : outcomes) (o.ok ? env.out : env.err) << o.message << "\n";
}

// Turns the text into an id between 1 and players::kMaxPlayerId, with "PID" used as the argument's
// name in any refusal.
int pidArg(const std::string& text) { return intArg(text, "PID", 1, players::kMaxPlayerId); }

// The list is taken by value so its strings can be moved into the rows; the number column's
// heading carries the current NBO's name, for example "EBU No".
void printPlayers(Env& env, std::vector<players::ListedPlayer> list) {
    const std::string nbo = env.world().ctx().nbo;
    std::vector<std::vector<std::string>> rows = {{"PID", "Forename", "Surname", "Tag", nbo + " No", "CM"}};
    rows.reserve(list.size() + 1);
    for (auto& r : list)
        rows.push_back({std::to_string(r.PID), std::move(r.FirstName), std::move(r.Surname), std::move(r.Tag),
                        std::move(r.NBONumber), std::move(r.ClubMember)});
    printTable(env.out, std::move(rows), {true, false, false, false, false, false});
}

/// Applies FIELD=VALUE arguments to `r`; the handicap as typed comes back for the save's check.
std::string applyFields(Env& env, MemberRecord& r, const std::vector<std::string>& fields) {
    // Starts from the record's current handicap, so the text returned is unchanged when no
    // Handicap field is given.
    std::string handicap = std::to_string(r.Handicap);
    for (const auto& f : fields) {
        const size_t eq = f.find('=');
        // A field needs a name before the first '=': "=5" and "Surname" are both refused, while
        // "Tag=a=b" gives the name Tag and the value "a=b".
        if (eq == std::string::npos || eq == 0) throw Refused("Expected FIELD=VALUE, not " + f);
        const std::string name = f.substr(0, eq), value = f.substr(eq + 1);
        checkTypedName(name, value);
        // Field names are compared without regard to case, so "pid=3" is refused as well.
        if (app::iequals(name, "PID")) throw Refused("PID: use players change-pid to move a player");
        // The handicap is not put into the record here; its text is returned so the save can check
        // it.
        if (app::iequals(name, "Handicap")) {
            handicap = value;
            continue;
        }
        // Any other field is set through setMemberField, and a failure refuses the command; fields
        // applied before it have only changed the in-memory copy.
        require(players::setMemberField(r, name, value, env.world().ctx().nbo));
    }
    return handicap;
}

std::string extensionOf(const std::string& file) {
    // The extension is lowered, so "LIST.CSV" gives ".csv"; a file name without an extension gives
    // an empty string.
    return app::toLower(std::filesystem::path(file).extension().string());
}

/// The NBO of the command: --nbo when given (its member list file with it), else the settings'.
void useNbo(World& w, const std::string& nbo) {
    // With no --nbo, everything stays as the settings gave it.
    if (nbo.empty()) return;
    // The code is trimmed and put in upper case before it is compared with the known NBO codes, so
    // " ebu" matches "EBU".
    const std::string code = app::toUpper(app::trim(nbo));
    bool known = false;
    for (auto& c : players::nboChoices()) known = known || code == c.code;
    if (!known) throw Refused("Unknown NBO " + nbo);
    // The context, the list file, the member database and the cached names are all moved to the
    // new NBO together, so later steps of the command all use it.
    w.ctx().nbo = code;
    w.ctx().nboListFile = app::nboListFileFor(code);
    w.members().setNbo(code);
    w.names().invalidate();
}

// Keeps the last six characters of a longer number, so "1234567890" prints as "567890"; shorter
// numbers are printed as they are.
std::string shortNumber(const std::string& n) { return n.size() > 6 ? n.substr(n.size() - 6) : n; }

void addPlayersList(CLI::App& players, Env& env) {
    auto* list = players.add_subcommand("list", "List the players in surname order");
    auto search = std::make_shared<std::string>();
    auto letter = std::make_shared<std::string>();
    list->add_option("--search", *search, "Players whose surname, first name, tag or number starts so");
    list->add_option("--letter", *letter, "Players whose surname starts with this letter");
    list->callback([&env, search, letter] {
        // The command only reads, so env is marked read-only.
        env.readOnly = true;
        // One search: straight from the file, without building the screen's look-up.
        auto found = letter->empty() ? players::findPlayers(env.world().members(), *search)
                                     : players::findPlayers(env.world().members(), *letter, true);
        printPlayers(env, std::move(found.players));
    });
}

void addPlayersShow(CLI::App& players, Env& env) {
    auto* show = players.add_subcommand("show", "Print every field of a player");
    auto pid = std::make_shared<std::string>();
    show->add_option("PID", *pid)->required();
    show->callback([&env, pid] {
        env.readOnly = true;
        World& w = env.world();
        const int id = pidArg(*pid);
        auto r = w.members().readRecord(id);
        if (!r) throw Refused("Player " + std::to_string(id) + " is not in the Player Database");
        std::vector<std::vector<std::string>> rows;
        // One row per field, in the order memberFieldNames gives, each formatted for the current
        // NBO.
        for (const auto& name : players::memberFieldNames())
            rows.push_back({name, players::memberField(*r, name, w.ctx().nbo)});
        printTable(env.out, rows, {false, false});
    });
}

void addPlayersAdd(CLI::App& players, Env& env) {
    auto* add = players.add_subcommand("add", "Add a player (at the first free id, or at PID)");
    auto args = std::make_shared<std::vector<std::string>>();
    add->add_option("[PID] FIELD=VALUE", *args, "FirstName and Surname are needed")->required();
    add->callback([&env, args] {
        World& w = env.world();
        std::vector<std::string> fields = *args;
        int pid = 0;
        // A first argument without '=' is taken as the PID, as in "add 42 FirstName=Ann
        // Surname=Lee"; a PID that is already in use is refused before any field is applied.
        if (!fields.empty() && fields.front().find('=') == std::string::npos) {
            pid = pidArg(fields.front());
            fields.erase(fields.begin());
            if (w.members().readRecord(pid))
                throw Refused("Player " + std::to_string(pid) + " is already in the Player Database");
        }
        // Fields are applied to a freshly initialised record, and the id is chosen only
        // afterwards, so a bad field stops the command before a free id is sought.
        MemberRecord r = players::initialiseMember();
        const std::string handicap = applyFields(env, r, fields);
        if (pid == 0) {
            // A pid of 0 means none was given, so the first free id is used; if there is none, the
            // refusal from newPlayerId is raised.
            const auto free = players::newPlayerId(w.members());
            if (!free) require(free.refusal());
            pid = *free;
        }
        r.PID = pid;
        // The save may ask questions and checks the handicap text that applyFields returned.
        require(env, runAsking(env, [&](const app::Answers& a) {
                    return players::savePlayer(w.ctx(), w.members(), r, handicap, false, a);
                }));
        env.out << "Player " << pid << " " << r.FirstName << " " << r.Surname << " added\n";
    });
}

void addPlayersSet(CLI::App& players, Env& env) {
    auto* set = players.add_subcommand("set", "Change fields of a player");
    auto pid = std::make_shared<std::string>();
    auto args = std::make_shared<std::vector<std::string>>();
    set->add_option("PID", *pid)->required();
    set->add_option("FIELD=VALUE", *args)->required();
    set->callback([&env, pid, args] {
        World& w = env.world();
        const int id = pidArg(*pid);
        auto r = w.members().readRecord(id);
        if (!r) throw Refused("Player " + std::to_string(id) + " is not in the Player Database");
        // The fields change a copy of the stored record, which becomes permanent only through
        // savePlayer.
        const std::string handicap = applyFields(env, *r, *args);
        require(env, runAsking(env, [&](const app::Answers& a) {
                    return players::savePlayer(w.ctx(), w.members(), *r, handicap, false, a);
                }));
    });
}

void addPlayersDelete(CLI::App& players, Env& env) {
    auto* del = players.add_subcommand("delete", "Delete a player (the record is freed)");
    auto pid = std::make_shared<std::string>();
    del->add_option("PID", *pid)->required();
    del->callback([&env, pid] {
        World& w = env.world();
        const int id = pidArg(*pid);
        // Deletion may ask questions, and its outcome is required, so a refused delete ends the
        // command with the reason.
        require(
            runAsking(env, [&](const app::Answers& a) { return players::deletePlayer(w.members(), id, a); }));
    });
}

void addPlayersChangePid(CLI::App& players, Env& env) {
    auto* change = players.add_subcommand("change-pid", "Give a player another id");
    auto pid = std::make_shared<std::string>();
    auto to = std::make_shared<std::string>();
    change->add_option("PID", *pid)->required();
    change->add_option("NEW", *to)->required();
    change->callback([&env, pid, to] {
        World& w = env.world();
        const int id = pidArg(*pid);
        // Only the old id is checked here; the new one is passed as typed to changePid, which
        // judges it.
        require(runAsking(
            env, [&](const app::Answers& a) { return players::changePid(w.members(), id, *to, a); }));
    });
}

void addPlayersAssignPids(CLI::App& players, Env& env) {
    auto* assign = players.add_subcommand("assign-pids", "Renumber the players in surname order");
    assign->callback([&env] {
        World& w = env.world();
        // finish reports the renumbering's outcome, asking through runAsking where needed.
        finish(env, runAsking(env, [&](const app::Answers& a) {
                   return players::assignPidsOnSurname(w.ctx(), w.members(), a);
               }));
    });
}

void addPlayersImport(CLI::App& players, Env& env) {
    auto* import = players.add_subcommand("import", "Import players from a CSV file or an XML member list");
    auto file = std::make_shared<std::string>();
    auto replace = std::make_shared<bool>(false);
    import->add_option("FILE", *file, "FILE.csv or FILE.xml")->required()->check(notEmpty());
    import->add_flag(
        "--replace", *replace,
        "CSV: replace the players (the old file is kept in the backups folder) and place them by "
        "their PID column");
    import->callback([&env, file, replace] {
        World& w = env.world();
    const std::string ext = extensionOf(*file);
    // An .xml file is read as a member list; its import goes through importPianola and --replace
    // does not affect it.
    if (ext == ".xml") {
        finish(env, runAsking(env, [&](const app::Answers& a) {
                   return players::importPianola(w.ctx(), w.members(), *file, a);
               }));
        return;
    }
    if (ext != ".csv") throw Refused("Import from FILE.csv or FILE.xml");
    // A CSV file must exist as a regular file before its text is read in one piece.
    if (!std::filesystem::is_regular_file(*file)) throw Refused("Cannot open " + *file);
    players::ImportReport report;
    const std::string text = players::readText(*file);
    // The report is filled while importing, and its log is printed with CRLF turned into LF before
    // the outcome is finished, so the log appears even when the import is refused.
    const app::Outcome o = runAsking(env, [&](const app::Answers& a) {
        return players::importCSV(w.ctx(), w.members(), text, *replace, a, &report);
    });
    env.out << app::replaceAll(report.log, "\r\n", "\n");
    finish(env, o);
});
}  // namespace

void addPlayersExport(CLI::App& players, Env& env) {
    auto* exp = players.add_subcommand("export", "Export the players to a CSV file or an XML member list");
    auto file = std::make_shared<std::string>();
    auto club = std::make_shared<std::string>();
    auto clubName = std::make_shared<std::string>();
    exp->add_option("FILE", *file, "FILE.csv or FILE.xml")->required()->check(notEmpty());
    exp->add_option("--club", *club, "XML: the club's EBU number (default: the setting ClubEBUNumber)");
    exp->add_option("--club-name", *clubName, "XML: the club's name (default: the setting ClubName)");
    exp->callback([&env, file, club, clubName] {
        env.readOnly = true;
        World& w = env.world();
        const std::string ext = extensionOf(*file);
        // A CSV export needs no club details; any extension other than .csv or .xml is refused.
        if (ext == ".csv") return finish(env, players::exportCSV(w.members(), w.ctx().nbo, *file));
        if (ext != ".xml") throw Refused("Export to FILE.csv or FILE.xml");
        const std::string settingsApp = w.ctx().programApp();
        // With no --club or --club-name, the values come from the last club details stored in the
        // settings under the program's application name.
        const std::string number =
            club->empty() ? app::read(w.settings(), settingsApp, app::settings::kLastClubDetails.clubNumber)
                          : *club;
        const std::string name =
            clubName->empty() ? app::read(w.settings(), settingsApp, app::settings::kLastClubDetails.clubName)
                              : *clubName;
        finish(env, players::exportXmlFile(w.members(), w.ctx().nbo, *file, number, name));
    });
}

void addPlayersMatch(CLI::App& players, Env& env) {
    auto* match = players.add_subcommand("match", "Match players against the NBO's member list");
    auto pid = std::make_shared<std::string>();
    auto all = std::make_shared<bool>(false);
    auto nbo = std::make_shared<std::string>();
    auto pick = std::make_shared<int>(0);
    auto choice = std::make_shared<int>(0);
    auto listFile = std::make_shared<std::string>();
    match->add_option("--list", *listFile, "The member list to read (default: the NBO's downloaded list)");
    match->add_option("PID", *pid, "The player to match (lists the candidates)");
    match->add_flag("--all", *all, "Update every player from the list and report those not found");
    match->add_option("--nbo", *nbo, "The NBO (default: the setting)");
    match->add_option("--pick", *pick, "Save candidate N of the list into the player")
        ->check(CLI::Range(1, 100000));
    match
        ->add_option("--choice", *choice,
                     "When another player holds the number: 1..3 overwrite that record with the user's, the "
                     "database's or the list's name, 4 leave both")
        ->check(CLI::Range(1, 4));
    match->callback([&env, pid, all, nbo, pick, choice, listFile] {
        World& w = env.world();
        // The NBO is set first, so the default list file below follows --nbo.
        useNbo(w, *nbo);
        auto& ctx = w.ctx();
        const std::string list = listFile->empty() ? ctx.nboListFile.string() : *listFile;
        // Exactly one of PID and --all must be given: both together or neither is refused.
        if (*all == !pid->empty()) throw Refused("Give either PID or --all");
        std::unique_ptr<players::GradeService> grades;
        // The grading service exists only for the EBU; for any other NBO a null pointer is passed
        // on.
        if (ctx.nbo == "EBU") grades = std::make_unique<players::GradeService>(w.settings());
        if (*all) {
            // --all needs the list already downloaded; the options are loaded from the context,
            // but reportOnly is forced on, and every log line is printed before the outcome.
            require(players::memberListDownloaded(ctx.nbo, list));
            players::UpdateAllOptions o = players::UpdateAllOptions::load(ctx);
            o.reportOnly = true;
            std::vector<std::string> log;
            app::Outcome out =
                players::updateAllPlayers(ctx, w.members(), players::readText(list), o, grades.get(), log);
            for (auto& l : log) env.out << l << "\n";
            return finish(env, out);
        }
        const int id = pidArg(*pid);
        auto r = players::playerToMatch(w.members(), id);
        if (!r) require(r.refusal());
        // A list file that does not exist is downloaded first, and the cached names are
        // invalidated because the list has changed.
        if (!std::filesystem::exists(list)) {
            const app::Outcome got = runAsking(
                env, [&](const app::Answers& a) { return players::downloadNBOList(ctx, ctx.nbo, list, a); });
            require(got).show(env.prompter);  // the WBU list that failed, as a warning
            w.names().invalidate();
        }
        const auto found = players::candidatesFor(ctx.nbo, *r, players::readText(list));
        if (!found) require(found.refusal());
        const auto& candidates = *found;
        // Without --pick the candidates are only listed, numbered from 1 so that a number can be
        // passed back as --pick.
        if (*pick == 0) {
            env.out << players::candidatesHeading(*r, ctx.nbo) << "\n";
            std::vector<std::vector<std::string>> rows = {
                {"#", "Forename", "Surname", ctx.nbo + " No.", "County", "Town", "Rank", "Match"}};
            for (size_t i = 0; i < candidates.size(); ++i) {
                const auto& c = candidates[i];
                rows.push_back({std::to_string(i + 1), c.first, c.surname, shortNumber(c.number), c.county,
                                c.town, c.rankTitle, std::to_string(c.matchType)});
            }
            printTable(env.out, rows, {true, false, false, false, false, false, false, true});
            return;
        }
        // CLI::Range already keeps --pick at 1 or more; here it is held to the number of
        // candidates, so with 3 candidates --pick 4 is refused.
        if (*pick > static_cast<int>(candidates.size()))
            throw Refused("--pick must be from 1 to " + std::to_string(candidates.size()));
        const int chosen = *choice;
        // Used by the save when another player holds the number: with no --choice it prints the
        // title, heading and four options to the error stream and returns 0; otherwise it silently
        // returns the given choice.
        auto choose = [&env, chosen](const std::string& title, const std::string& heading,
                                     const std::array<std::string, 4>& options) {
            if (chosen == 0) {
                env.err << title << "\n" << heading << "\n";
                for (size_t i = 0; i < options.size(); ++i)
                    env.err << "  --choice " << i + 1 << ": " << options[i] << "\n";
            }
            return chosen;
        };
        const app::Outcome& o =
            require(env, runAsking(env, [&](const app::Answers& a) {
                        // --pick is 1-based, so --pick 2 saves candidates[1].
                        return players::saveCandidate(ctx, w.members(), id,
                                                      candidates[static_cast<size_t>(*pick - 1)],
                                                      grades.get(), choose, a);
                    }));
        // The outcome's message is printed as the player in the "saved" line.
        env.out << "Player " << o.message << " saved\n";
    });
}

void addPlayersDownloadList(CLI::App& players, Env& env) {
    auto* download = players.add_subcommand("download-list", "Download the NBO's member list");
    auto nbo = std::make_shared<std::string>();
    download->add_option("--nbo", *nbo, "The NBO (default: the setting)");
    download->callback([&env, nbo] {
        World& w = env.world();
        useNbo(w, *nbo);
        // The command names the download: nothing more is asked.
        const auto d = runAsking(
            env, [&](const app::Answers& a) { return units::downloadMemberList(w.ctx(), w.members(), a); },
            {{"download", true}});
        // A refused download ends the command; otherwise the cached names are invalidated, the
        // messages for the user are shown, and the units' files are reported.
        if (!d) require(d.refusal());
        w.names().invalidate();
        for (const app::Outcome& t : d->told) t.show(env.prompter);
        env.out << d->message << "\n";
        printUnitFiles(env, d->unitFiles);
    });
}

void addPlayersUnitFiles(CLI::App& players, Env& env) {
    auto* files = players.add_subcommand(
        "unit-files",
        "Write the units' player files (national player database, tablet names) from the "
        "member list downloaded");
    files->callback([&env] {
        World& w = env.world();
        // The units' files are written from the downloaded list, so a missing list refuses the
        // command first.
        require(players::memberListDownloaded(w.ctx().nbo, w.ctx().nboListFile));
        printUnitFiles(env, units::setUnitPlayerFiles(w.ctx(), w.members()));
    });
}

void addPlayersGrades(CLI::App& players, Env& env) {
    auto* grades = players.add_subcommand("grades", "Read national grades from the EBU's grading service");
    auto pids = std::make_shared<std::vector<std::string>>();
    auto club = std::make_shared<bool>(false);
    grades->add_option("PID", *pids, "The players (default: every player with a number)");
    grades->add_flag("--club", *club,
                     "Read the club's list at once (the log-in: the setting ClubId and the password in "
                     "$KESTROVA_CLUB_PASSWORD)");
    grades->callback([&env, pids, club] {
        World& w = env.world();
        // The service is built with options taken from the settings and with env's warning
        // channel.
        players::GradeService service(w.settings(), players::serviceOptions(w.settings(), env.warning()));
        std::optional<std::map<std::string, players::Grade>> list;
        // With --club, the whole list is read once, using the ClubMembershipId setting and the
        // password from $KESTROVA_CLUB_PASSWORD (empty when unset); a failed read refuses with the
        // service's error.
        if (*club) {
            const char* pw = std::getenv("KESTROVA_CLUB_PASSWORD");
            std::string error;
            list = service.readGrades(
                app::read(w.settings(), w.ctx().programApp(), app::settings::kClubMembershipId), pw ? pw : "",
                error);
            if (!list) throw Refused(error);
        }
        std::vector<players::MemberRecord> chosen;
        // Without PIDs, every player whose cleaned NBO number is not empty is chosen; any PID that
        // is given must exist, or the command is refused before any grade is read.
        if (pids->empty()) {
            for (auto& r : w.members().players())
                if (!players::cleanNumber(r.NBONumber).empty()) chosen.push_back(r);
        } else {
            for (auto& p : *pids) {
                auto r = w.members().readRecord(pidArg(p));
                if (!r) throw Refused("Player " + p + " is not in the Player Database");
                chosen.push_back(*r);
            }
        }
        std::vector<players::MemberRecord> changed;
        int failed = 0;
        // Each record is copied, so only the copies in changed carry new grades.
        for (auto r : chosen) {
            std::string error;
            std::optional<players::Grade> g;
            if (list) {
                // The club's list is looked up by the number in eightDigits form; a number that is
                // missing counts as a failure for that player.
                auto it = list->find(players::eightDigits(r.NBONumber));
                if (it != list->end())
                    g = it->second;
                else
                    error = "not in the club's list";
            } else {
                // Without --club, each player's grade is read by a separate request.
                g = service.readGrade(r.NBONumber, error);
            }
            const std::string name = r.FirstName + " " + r.Surname;
            if (!g) {
                ++failed;
                env.err << name << " Read Grade failed - " << error << "\n";
                continue;
            }
            r.GradeBand = static_cast<uint8_t>(g->band);
            // The grade text is fitted to 8 characters before it is stored and printed.
            r.NGSGrade = players::fitField(g->grade, 8);
            changed.push_back(r);
            env.out << r.PID << " " << name << " " << r.NGSGrade << "  "
                    << players::gradeBandLabel(r.GradeBand) << "\n";
        }
        // The changed records are written together after the loop, and failures are counted only
        // afterwards, so grades that were read are kept even when the command ends with a refusal.
        if (!changed.empty()) w.members().writeRecords(changed);
        if (failed > 0) throw Refused(std::to_string(failed) + " grade(s) could not be read");
    });
}

}  // namespace kestrova::cli

// require_subcommand(1) makes "players" on its own an error; each add function registers one
// subcommand.
void registerPlayersCommands(CLI::App& app, Env& env) {
    auto* players = app.add_subcommand("players", "The club's player database");
    players->require_subcommand(1);
    addPlayersList(*players, env);
    addPlayersShow(*players, env);
    addPlayersAdd(*players, env);
    addPlayersSet(*players, env);
    addPlayersDelete(*players, env);
    addPlayersChangePid(*players, env);
    addPlayersAssignPids(*players, env);
    addPlayersImport(*players, env);
    addPlayersExport(*players, env);
    addPlayersMatch(*players, env);
    addPlayersDownloadList(*players, env);
    addPlayersUnitFiles(*players, env);
    addPlayersGrades(*players, env);
}

}  // namespace kestrova::cli
