/*
 * Builds the command-line front end. A terminal prompter answers from --yes or --no, the keyboard,
 * or the defaults. An Env builds its world only on first use, argument checks throw Refused, and
 * run registers the command group named on the line, parses, and maps the result to an exit code.
 * Commands reach the data only through Env::world, so readOnly must be set before that first call.
 * Refused and other exceptions give exit code 1, parse errors give 2, and store notices are
 * printed on every exit path.
 */
#include "Cli.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>

#include "DesktopStart.h"
#include "app/Startup.h"
#include "app/TextUtil.h"
#include "events/Cp1252.h"
#include "events/EventList.h"
#include "reports/GridWriters.h"

#ifdef _WIN32
#include <io.h>
#define KV_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define KV_ISATTY(fd) isatty(fd)
#endif

namespace kestrova::cli {

void TerminalPrompter::message(const std::string& text, app::Icon icon) {
    // Only Warning and Critical go to the error stream, so a refused write shown by reportError
    // also lands there.
    if (icon == app::Icon::Warning || icon == app::Icon::Critical)
        err_ << text << "\n";
    else
        out_ << text << "\n";
}

app::Answer TerminalPrompter::ask(const std::string& text, app::Buttons buttons, app::Answer def, app::Icon) {
    // OK/Cancel maps to Ok and Cancel; both other button sets map to Yes and No, so YesNoCancel
    // never returns Cancel here.
    app::Answer yes = buttons == app::Buttons::OkCancel ? app::Answer::Ok : app::Answer::Yes;
    app::Answer no = buttons == app::Buttons::OkCancel ? app::Answer::Cancel : app::Answer::No;
    // preset is 1 after --yes, -1 after --no and 0 otherwise. A preset answers without reading
    // input and echoes the question with its answer on the error stream.
    if (preset != 0) {
        err_ << text << " -> " << (preset > 0 ? "Yes" : "No") << "\n";
        return preset > 0 ? yes : no;
    }
    // Only an interactive stdin is read. End of input, an empty line, or any word but y, yes, n or
    // no (trimmed, any case) takes the default.
    if (KV_ISATTY(0)) {
        err_ << text << (def == yes ? " [Y/n] " : " [y/N] ");
        std::string line;
        if (std::getline(std::cin, line)) {
            std::string l = app::toLower(app::trim(line));
            if (l == "y" || l == "yes") return yes;
            if (l == "n" || l == "no") return no;
        }
        return def;
    }
    err_ << text << " -> " << (def == yes ? "Yes" : "No") << " (default)\n";
    return def;
}

app::BoxChoice TerminalPrompter::messBox(const std::string& text, const std::string& first,
                                         const std::string& second) {
    // The box is put as a Yes/No question with Yes preselected. A run with no terminal and no --no
    // therefore picks the first caption, and --no picks the second.
    app::Answer a = ask(text + " (" + first + "/" + second + ")", app::Buttons::YesNo, app::Answer::Yes,
                        app::Icon::Question);
    return a == app::Answer::Yes ? app::BoxChoice::First : app::BoxChoice::Second;
}

std::optional<std::string> TerminalPrompter::chooseFile(const std::string&, const std::string&,
                                                        const std::string&, bool) {
    // Paths in chosenPaths are handed out in order, one per call, whatever the title, filter or
    // start. An empty queue counts as a cancel.
    if (chosenPaths.empty()) return std::nullopt;
    std::string p = chosenPaths.front();
    chosenPaths.erase(chosenPaths.begin());
    return p;
}

std::optional<std::string> TerminalPrompter::chooseFolder(const std::string& title,
                                                          const std::string& start) {
    // Folder choices take from the same queue as file choices.
    return chooseFile(title, "", start, false);
}

void TerminalPrompter::progress(const std::string&, int, int) {}

World& Env::world() {
    if (!world_) {
        std::filesystem::path folder =
            home.empty() ? app::defaultProgramFolder() : app::withoutTrailingSeparator(home);
        // A data folder that cannot be one is refused here, before start-up reports it as an error.
        std::error_code ec;
        // The error_code overloads keep these checks from throwing. A path that exists but is not
        // a directory is refused.
        if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
            throw Refused("The data folder " + folder.string() + " is not a folder");
        std::filesystem::create_directories(folder, ec);
        if (ec) throw Refused("The data folder " + folder.string() + " cannot be made: " + ec.message());
        // Start-up writes into the folder; one that takes no file is refused before it tries.
        std::filesystem::path probe = folder / (".kestrova-probe-" + std::to_string(std::random_device{}()));
        bool writable = static_cast<bool>(std::ofstream(probe));
        std::filesystem::remove(probe, ec);
        if (!writable) throw Refused("The data folder " + folder.string() + " cannot be written");
        std::filesystem::path settingsFolder;
        // Order: KESTROVA_CONFIG when set and non-empty, then the --home folder, then the default
        // settings folder.
        if (const char* c = std::getenv("KESTROVA_CONFIG"); c && *c)
            settingsFolder = c;
        else if (!home.empty())
            settingsFolder = folder / "settings";  // a --home run keeps its settings with its data
        else
            settingsFolder = app::defaultSettingsFolder();
        // Only a writing run takes the folder lock, waiting up to writerWaitMs. lock_ holds it for
        // the Env's lifetime.
        if (!readOnly) {
            auto lock = std::make_unique<app::FolderLock>(folder, "kestrova-cli");
            // When the lock reports no error, a hint to retry is added to its refusal.
            if (!lock->take(app::FolderLock::writerWaitMs()))
                throw Refused(lock->refusal() +
                              (lock->error().empty() ? ": try again when it has finished" : ""));
            lock_ = std::move(lock);
        }
        world_ = std::make_unique<World>(
            std::make_unique<app::IniSettingsStore>(settingsFolder), folder, app::KobarLine{},
            readOnly ? events::StoreAccess::ReadOnly : events::StoreAccess::Write, app::progressOf(prompter),
            app::reportingTo(prompter));
        showStartMessages(*world_, prompter);
    }
    return *world_;
}

void Env::printNotices() {
    // A command that never built the world has no notices to print.
    if (!world_) return;
    for (const auto& n : world_->store().takeNotices()) err << n << "\n";
}

int intArg(const std::string& text, const std::string& name, int lo, int hi) {
    auto v = app::parseInt(text);
    if (!v) {
        // Digits beyond what a long holds are a number still: out of range, not malformed.
        std::string t = app::trim(text);
        size_t digits = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
        bool number = digits < t.size() && t.find_first_not_of("0123456789", digits) == std::string::npos;
        if (!number) throw Refused(name + " must be a whole number");
    }
    if (!v || *v < lo || *v > hi)
        throw Refused(name + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(*v);
}

int toInt(const std::string& text, const std::string& name) {
    // Any int is accepted; a value too large for a long falls to the range message.
    return intArg(text, name, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

int slotArg(const std::string& text) { return intArg(text, "SLOT", 1, events::kMaxSlots); }

CLI::Validator notEmpty() {
    // The lambda returns an empty string to accept and an error text to refuse, as CLI11
    // validators expect.
    return CLI::Validator(
        [](const std::string& text) { return text.empty() ? "an empty name names nothing" : ""; },
        "NOT EMPTY");
}

void checkTypedName(const std::string& what, const std::string& text) {
    // Tabs and line ends are refused first. After that, every character that
    // charactersOutsideCp1252 returns is listed in the refusal, separated by spaces.
    if (text.find_first_of("\t\r\n") != std::string::npos)
        throw Refused(what + " holds a tab or a line end: names are one line of text");
    auto outside = events::charactersOutsideCp1252(text);
    if (outside.empty()) return;
    std::string list;
    for (const auto& c : outside) list += (list.empty() ? "" : " ") + c;
    throw Refused(what + " \"" + text + "\" holds characters the event files cannot hold: " + list);
}

void warnIfCut(Env& env, const std::string& what, const std::string& text, size_t width) {
    // The trimmed text is compared with what storedFieldText keeps at this width. This only warns;
    // the text itself is not changed here.
    std::string kept = events::storedFieldText(app::trim(text), width);
    if (kept != app::trim(text))
        env.err << what << " cut to " << width << " characters: \"" << kept << "\"\n";
}

events::EventRecord& openEvent(Env& env, int slot) {
    World& w = env.world();
    // Opening may ask questions. The returned reference points into the store's slot and is valid
    // while the world lives.
    auto o = app::runAsking(
        env.prompter, [&](const app::Answers& a) { return events::retrieveEvent(w.openEvent(), slot, a); });
    if (!o.ok)
        throw Refused(o.message.empty() ? "Event " + std::to_string(slot) + " cannot be opened" : o.message);
    return w.store().slot(slot).event;
}

events::EventRecord& openControl(Env& env, int slot) {
    auto& e = openEvent(env, slot);
    if (!e.isControl()) throw Refused("Event " + std::to_string(slot) + " is not a control event");
    return e;
}

const app::Outcome& require(const app::Outcome& o, const std::string& declined) {
    // A failed outcome with no message is taken as declined and refused with the `declined` text.
    if (!o.ok) throw Refused(o.message.empty() ? declined : o.message);
    return o;
}

void finish(Env& env, const app::Outcome& o, const std::string& declined) {
    if (!require(o, declined).message.empty()) env.out << o.message << "\n";
}

void printTable(std::ostream& out, std::vector<std::vector<std::string>> rows,
                const std::vector<bool>& right) {
    reports::Grid g;
    g.rows.reserve(rows.size());
    for (auto& r : rows) {
        std::vector<reports::GridCell> cells;
        cells.reserve(r.size());
        for (size_t i = 0; i < r.size(); ++i) {
            // An empty `right` right-aligns every column but the first. Otherwise a column is
            // right-aligned only where `right` holds true, and columns beyond its end are
            // left-aligned.
            const bool rt = right.empty() ? i > 0 : i < right.size() && right[i];
            cells.push_back({std::move(r[i]), rt ? reports::Align::Right : reports::Align::Left});
        }
        g.addRow(std::move(cells));
    }
    out << reports::gridText(g, reports::TextOptions{2, false});
}

const std::vector<CommandGroup>& commandGroups() {
    // Each group pairs its command words with the adders that register them. registerCommands
    // builds only the group whose words hold the command word.
    static const std::vector<CommandGroup> groups = {
        {{"version", "init", "settings", "slot"}, {registerAppCommands}},
        {{"events", "event"}, {registerEventCommands}},
        {{"calc", "imps", "legal", "vps", "vpscale"}, {registerScoringCommands}},
        {{"names", "standings", "scores"}, {registerResultsCommands}},
        {{"draw", "show-draw", "assign", "missing", "sitters", "demo"}, {registerDrawCommands}},
        {{"results"}, {registerMatchResultsCommands}},
        {{"report", "find-player"}, {registerReportCommands}},
        {{"deals"}, {registerDealsCommands}},
        {{"admin"}, {registerAdminCommands}},
        {{"lineup"}, {registerLineupCommands}},
        // The units add their own command to the players' ("players" must be there first).
        {{"players", "units"}, {registerPlayersCommands, registerUnitsCommands}},
        {{"publish"}, {registerPublishCommands}},
        {{"prizes", "masterpoints", "mpscale", "dc-file", "certificates", "properties"},
         {registerMasterpointsCommands}},
        {{"serve"}, {registerLiveCommands}},
    };
    return groups;
}

std::string commandWord(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // --home is skipped together with its value so the folder is not taken as the word. An
        // empty argument returns an empty word, which matches no group.
        if (a == "--home") {
            ++i;  // its folder
        } else if (a.empty() || a.front() != '-') {
            return std::string(a);
        }
    }
    return {};
}

void registerCommands(CLI::App& app, Env& env, const std::string& word) {
    for (const auto& g : commandGroups())
        if (std::find(g.words.begin(), g.words.end(), word) != g.words.end()) {
            for (auto* add : g.adders) add(app, env);
            return;
        }
    // For no word or an unknown one, every group is registered, so help and parse errors see all
    // commands.
    for (const auto& g : commandGroups())
        for (auto* add : g.adders) add(app, env);
}

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    Env env(out, err);
    CLI::App app{"Kestrova: Swiss Teams scoring from the command line", "kestrova-cli"};
    app.require_subcommand(1);
    // fallthrough lets --home, --yes and --no be given after the subcommand as well.
    app.fallthrough();
    app.set_version_flag("--version", "Kestrova " + app::programVersion(),
                         "Print the program version and exit");
    app.add_option("--home", env.home, "Data folder (default: $KESTROVA_HOME or the user's data folder)")
        ->check(notEmpty());
    auto* y = app.add_flag_callback(
        "--yes", [&] { env.prompter.preset = 1; }, "Answer every question Yes");
    app.add_flag_callback(
           "--no", [&] { env.prompter.preset = -1; }, "Answer every question No")
        ->excludes(y);

    registerCommands(app, env, commandWord(argc, argv));

    // What the event store has to tell is printed however the command ends.
    struct Notices {
        // The destructor runs on every return below, including the ones after a caught exception.
        Env& env;
        ~Notices() { env.printNotices(); }
    } notices{env};
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp& e) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ParseError& e) {
        // CLI11 prints the error or help; any nonzero code becomes 2.
        int code = app.exit(e, out, err);
        return code == 0 ? 0 : 2;
    } catch (const Refused& e) {
        err << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 1;
    }
    return 0;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // argv[0] is the program name. The c_str pointers stay valid because `args` outlives the call.
    std::vector<const char*> argv{"kestrova-cli"};
    for (auto& a : args) argv.push_back(a.c_str());
    return run(static_cast<int>(argv.size()), argv.data(), out, err);
}

}  // namespace kestrova::cli
