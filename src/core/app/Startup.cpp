/*
 * Sets up the running Context at start-up and backs up the data files on exit. readKobarLine
 * parses the partner suite's command line first; when it needs an answer that `answers` lacks, it
 * returns a Question naming that answer instead of a line. Its finished KobarLine then goes into
 * commonInitialise, which runs each set-up step in its own try block, so a failing step is
 * reported and the later steps still run. The steps fill the context in order: version, folders,
 * settings values, data files, members file, working folders, then the paths that depend on them.
 * exitBackupCheck later copies the files these steps chose.
 */
#include "app/Startup.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "app/Errors.h"
#include "app/IniFile.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "platform/Platform.h"

namespace kestrova::app {

namespace fs = std::filesystem;

// Joins the three build-time version numbers with dots: major 3, minor 12 and patch 0 give
// "3.12.0".
std::string programVersion() {
    return std::to_string(KESTROVA_VERSION_MAJOR) + "." + std::to_string(KESTROVA_VERSION_MINOR) + "." +
           std::to_string(KESTROVA_VERSION_PATCH);
}

std::string runningVersion(const Context& ctx) {
    // Before commonInitialise sets versionString, this falls back to the build's own version.
    return ctx.versionString.empty() ? programVersion() : ctx.versionString;
}

fs::path defaultProgramFolder() {
    // The environment variable wins only when it is set and not empty. Its trailing separators are
    // dropped so later joins with "/" give clean paths.
    if (const char* h = std::getenv("KESTROVA_HOME"); h && *h) return withoutTrailingSeparator(h);
    return platform::userDataFolder() / "kestrova";
}

fs::path defaultSettingsFolder() {
    if (const char* h = std::getenv("KESTROVA_CONFIG"); h && *h) return withoutTrailingSeparator(h);
    return platform::userConfigFolder() / "kestrova";
}

// Both "\" and "/" are stripped, but never the last character, so "/" stays "/" and "C:\Data\\"
// becomes "C:\Data".
fs::path withoutTrailingSeparator(const std::string& folder) {
    std::string f = folder;
    while (f.size() > 1 && (f.back() == '\\' || f.back() == '/')) f.pop_back();
    return fs::path(f);
}

std::vector<std::string> settingsApplications(const Context& ctx) {
    // The program folder's own application comes first, then the two fixed names.
    return {ctx.programApp(), kWex, kVortell};
}

// Matching is exact and case-sensitive. Seven organisation codes share the WBU list. An unknown
// code such as "XYZ" gives an empty path.
fs::path nboListFileFor(const std::string& nbo) {
    fs::path temp = platform::tempFolder();
    static const char* wbuGroup[] = {"ABF", "ACBL", "CBAI", "FVB", "PBF", "SAF", "WBU"};
    for (auto* n : wbuGroup)
        if (nbo == n) return temp / "WBUMembersList.csv";
    if (nbo == "CBF") return temp / "CBFMembersList.csv";
    // The EBU's list keeps the name the EBU gives it.
    if (nbo == "EBU") return temp / "EBUMembersList.csv";
    if (nbo == "FSB") return temp / "FSB-Mitglieder.csv";
    if (nbo == "SBU") return temp / "SBUMembersList.csv";
    if (nbo == "SCBA") return temp / "SCBAMembersList.csv";
    return {};
}

namespace {

// Indexed in the same order as dataFile and settings::kDataFiles. Each name gets the "Wex" prefix,
// as in "WexEvents.dat".
const char* kDataDefaults[4] = {"Events.dat", "Boards.dat", "Contracts.dat", "Names.dat"};

// `i` must be 0 to 3. The pointers let one loop read and assign all four context paths.
fs::path* dataFile(Context& ctx, int i) {
    fs::path* files[4] = {&ctx.eventsFileName, &ctx.boardsFileName, &ctx.contractsFileName,
                          &ctx.namesFileName};
    return files[i];
}

void writeVersionFile(Context& ctx) {
    if (ctx.readsOnly) return;
    const fs::path file = ctx.programFolder / "WexVersion.txt";
    const std::string line = ctx.versionString + "\r\n";
    // A file that holds the line already is left alone: a start need not force it to the disk again.
    std::ifstream in(file, std::ios::binary);
    // One byte more than the line is read, so only a file that is exactly the line matches. With a
    // line of 8 bytes, a file holding those 8 bytes plus "X" fills 9 and is rewritten.
    std::string now(line.size() + 1, '\0');
    in.read(now.data(), static_cast<std::streamsize>(now.size()));
    if (static_cast<size_t>(in.gcount()) == line.size() && now.compare(0, line.size(), line) == 0) return;
    // Replaced whole, never rewritten in place: a reader sees the old line or the new one.
    writeFileAtomically(file, line);
}

// A blank setting takes the default name in the program folder, and a stored name is used as
// given. If any stored file is gone, all four names are reset, not only the missing one.
void settleDataFiles(Context& ctx, std::vector<Outcome>& messages) {
    std::string missing;
    for (int i = 0; i < 4; ++i) {
        std::string v = read(ctx.settings, ctx.programApp(), settings::kDataFiles[i]);
        if (trim(v).empty()) {
            *dataFile(ctx, i) = ctx.programFolder / (std::string(kWex) + kDataDefaults[i]);
        } else {
            *dataFile(ctx, i) = fs::path(v);
            std::error_code ec;
            // Only the last missing name is kept, so the warning names one file even when several
            // are gone.
            if (!fs::exists(v, ec)) missing = v;
        }
    }
    if (!missing.empty()) {
        messages.push_back(Outcome::done(
            "Data File " + missing +
                " no longer exists. \n\nAll Data Files will be reset to their "
                "default names in " +
                ctx.programFolder.string() +
                "\nYou can change them by using Change Data Files button (Administration screen)",
            Icon::Warning));
        for (int i = 0; i < 4; ++i)
            *dataFile(ctx, i) = ctx.programFolder / (std::string(kWex) + kDataDefaults[i]);
        saveDataFileNames(ctx);
        // The stored names must name files that exist, or every start-up until the first save would
        // report them missing again. An empty file holds no event.
        for (int i = 0; i < 4; ++i) {
            const fs::path& file = *dataFile(ctx, i);
            std::error_code ec;
            if (fs::exists(file, ec)) continue;
            // Reached only for a file that does not exist, so append mode just creates it empty.
            // The FileError ends this step, and commonInitialise reports it.
            std::ofstream out(file, std::ios::binary | std::ios::app);
            if (!out) throw FileError("Cannot create " + file.string());
        }
    }
}

// A blank setting is reset silently, while a stored file that is gone is reset with a warning. A
// reset writes the default back to the settings and creates the file if absent.
void settleMembersFile(Context& ctx, std::vector<Outcome>& messages) {
    fs::path def = ctx.programFolder / (std::string(kWex) + "Members.dat");
    std::string stored = app::read(ctx.settings, ctx.programApp(), app::settings::kPlayerDatabaseFile);
    std::error_code ec;
    bool reset = trim(stored).empty();
    if (!reset && !fs::exists(stored, ec)) {
        messages.push_back(Outcome::done(
            "Player Database " + stored + " no longer exists. \n\nIt will be reset to the default " +
                def.string() + "\nYou can change it using Change Database on Player Database screen",
            Icon::Warning));
        reset = true;
    }
    if (reset) {
        ctx.membersFileName = def;
        app::write(ctx.settings, ctx.programApp(), app::settings::kPlayerDatabaseFile, def.string());
        if (!fs::exists(def, ec)) {
            // An empty file of 263-byte records holds no record at all.
            std::ofstream out(def, std::ios::binary | std::ios::trunc);
            if (!out) throw FileError("Cannot create " + def.string());
        }
    } else {
        ctx.membersFileName = stored;
    }
}

// create_directories throws on failure here, which ends the step. kobarMode was set earlier by
// applyKobarLine, and in that mode reports move under the Kobar event's Data folder once the four
// standard folders exist.
void settleFolders(Context& ctx) {
    ctx.reportsFolder = ctx.programFolder / "Reports";
    ctx.backupsFolder = ctx.programFolder / "Backups";
    ctx.databasesFolder = ctx.programFolder / "Databases";
    ctx.bridgeWebsFolder = ctx.programFolder / "BridgeWebs";
    for (auto* f : {&ctx.reportsFolder, &ctx.backupsFolder, &ctx.databasesFolder, &ctx.bridgeWebsFolder})
        fs::create_directories(*f);
    if (ctx.kobarMode) {
        ctx.reportsFolder = ctx.kobarFolder / ctx.kobarEventName / "Data";
        fs::create_directories(ctx.reportsFolder);
    }
}

}  // namespace

// Writes all four paths under the program's own application, in the order of settings::kDataFiles.
void saveDataFileNames(Context& ctx) {
    for (int i = 0; i < 4; ++i)
        write(ctx.settings, ctx.programApp(), settings::kDataFiles[i], dataFile(ctx, i)->string());
}

Step<KobarLine> readKobarLine(const std::string& commandLine, const Answers& answers) {
    KobarLine line;
    if (trim(commandLine).empty()) return line;
    // The whole line is lowercased, so event names and folders come back in lower case. A "#"
    // before each key lets one split separate the parts: "Event=Cup Session=2 Kobar=C:\K" gives
    // "", "event=cup ", "session=2 ", "kobar=c:\k".
    std::string text = toLower(commandLine);
    for (const char* key : {"event=", "session=", "kobar="})
        text = replaceAll(text, key, std::string("#") + key);
    std::vector<std::string> parts = split(text, '#');
    // Exactly four parts with nothing before the first key are needed, so a missing key, a
    // repeated key or leading text all count as a missing parameter.
    if (parts.size() != 4 || !trim(parts[0]).empty()) {
        const auto go = answers.of("missing-parameter");
        if (!go)
            return Question{"missing-parameter",
                            "Warning: Missing Parameter (one of Event=,Session=,Kobar=).  Continue?", false,
                            Icon::Warning};
        // Answering yes runs the program normally, and no ends it.
        line.outcome = *go ? KobarOutcome::Normal : KobarOutcome::EndProgram;
        return line;
    }
    // Parts are handled in the order written, so "kobar=" sees the event name only when "event="
    // came before it. Otherwise the data path lacks the event folder.
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string part = trim(parts[i]);
        if (part.rfind("event=", 0) == 0) {
            line.eventName = part.substr(6);
        } else if (part.rfind("session=", 0) == 0) {
            std::string rest = part.substr(8);
            // A number no session count can be is refused like text: converting it would overflow.
            auto session = parseDouble(rest);
            // The cast truncates toward zero, so these open bounds admit exactly the values whose
            // truncation fits an int: 2.9 gives 2, and -2147483648.9 gives -2147483648.
            if (!session || *session <= -2147483649.0 || *session >= 2147483648.0) {
                line.messages.push_back(Outcome::done("NonNumeric Session specified?", Icon::Warning));
                // Returning here skips the remaining parts and leaves outcome at its default.
                return line;
            }
            line.session = static_cast<int>(*session);
        } else if (part.rfind("kobar=", 0) == 0) {
            line.folder = withoutTrailingSeparator(part.substr(6));
            fs::path data = *line.folder / line.eventName.value_or("") / "data";
            std::error_code ec;
            if (!fs::exists(data, ec)) {
                const auto create = answers.of("create-folder");
                if (!create)
                    return Question{"create-folder",
                                    "Folder " + data.string() + " does not exist - Create it now ?"};
                // A yes only records the folder, and applyKobarLine creates it later. A no carries
                // on without it.
                if (*create) line.createFolder = data;
            }
        } else {
            // An unknown part only adds a warning, and the line still ends as a Kobar outcome.
            line.messages.push_back(Outcome::done("Invalid argument: " + part, Icon::Warning));
        }
    }
    line.outcome = KobarOutcome::Kobar;
    return line;
}

namespace {

// Sets the partner suite's values of the line in `ctx`.
void applyKobarLine(Context& ctx, const KobarLine& line) {
    // Only fields the line set are copied, even when the outcome is not Kobar. A failure to create
    // the folder is ignored through the error code.
    if (line.eventName) ctx.kobarEventName = *line.eventName;
    if (line.session) ctx.kobarSession = *line.session;
    if (line.folder) ctx.kobarFolder = *line.folder;
    if (line.createFolder) {
        std::error_code ec;
        fs::create_directories(*line.createFolder, ec);
    }
    if (line.outcome != KobarOutcome::Kobar) return;
    ctx.kobarMode = true;
    // The partner suite reads where our preset scoring program lives from its own settings key.
    app::write(ctx.settings, app::settings::kLinkedScoringProgram, "C:\\Kobar\\Brindlow\\Brindlow.exe");
}

}  // namespace

StartReport commonInitialise(Context& ctx, const std::string& programFolder, const KobarLine& kobar,
                             const StartupTables& tables, const ErrorReport& report) {
    ctx.programFolder = withoutTrailingSeparator(programFolder);
    StartReport out;
    out.messages = kobar.messages;
    try {
        // Errors here are reported but do not stop start-up. Only an EndProgram outcome does.
        applyKobarLine(ctx, kobar);
    } catch (const std::exception& e) {
        if (report) report(e, "KobarInitialise", "modMain");
    }
    if (kobar.outcome == KobarOutcome::EndProgram) {
        out.started = false;
        return out;
    }

    bool ok = true;
    // Each step catches its own exception and reports it under the given procedure name, so later
    // steps still run.
    auto step = [&](const char* proc, auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            ok = false;
            if (report) report(e, proc, "modMain");
        }
    };
    step("CommonInitialise", [&] {
        // versionString must be set before writeVersionFile, which writes it.
        ctx.versionString = programVersion();
        writeVersionFile(ctx);
    });
    step("CommonInitialise", [&] {
        ctx.programFilesFolder = platform::programFilesFolder();
        const char* common = std::getenv("KESTROVA_COMMON_DATA");
        ctx.commonDataFolder =
            (common && *common) ? fs::path(common) : platform::machineDataFolder() / "Vortell";
    });
    if (tables.initialiseScores) step("InitialiseScores", [&] { tables.initialiseScores(); });
    if (tables.initialiseEventCodes) step("InitialiseEventCodes", [&] { tables.initialiseEventCodes(ctx); });
    if (tables.initialiseMPRanks) step("InitialiseMPRanks", [&] { tables.initialiseMPRanks(ctx); });
    step("CommonInitialise", [&] {
        ctx.letters.clear();
        // The 26 letters followed by one empty entry make 27 entries.
        for (char c = 'A'; c <= 'Z'; ++c) ctx.letters.emplace_back(1, c);
        ctx.letters.emplace_back();
        ctx.nbo = app::read(ctx.settings, app::settings::kNationalOrganisation);
        ctx.nboListFile = nboListFileFor(ctx.nbo);
        ctx.htmTable = app::read(ctx.settings, app::settings::kPageTableColour);
        ctx.htmRow = app::read(ctx.settings, app::settings::kPageRowColour);
        ctx.htmCol = app::read(ctx.settings, app::settings::kPageColumnColour);
        ctx.htmBgd = app::read(ctx.settings, app::settings::kPageBackgroundColour);
        ctx.moveCardColor = app::read(ctx.settings, app::settings::kMovementCardColour);
        ctx.bridgeUnit = app::read(ctx.settings, app::settings::kUnitKind);
    });
    // Data and members files are settled before settleFolders, and settleFolders runs before the
    // last step. That step builds unitLogFile from reportsFolder, which in Kobar mode is the
    // event's Data folder.
    step("CommonInitialise", [&] { settleDataFiles(ctx, out.messages); });
    step("CommonInitialise", [&] { settleMembersFile(ctx, out.messages); });
    step("CommonInitialise", [&] { settleFolders(ctx); });
    step("CommonInitialise", [&] {
        std::string x =
            app::read(ctx.settings, app::settings::kLastXmlFolder, (ctx.programFolder / "P2P").string());
        ctx.xmlFolder = withoutTrailingSeparator(x);
        ctx.unitLogFile = ctx.reportsFolder / ("BMLog" + ctx.isoDate() + ".txt");
    });
    (void)ok;
    return out;
}

fs::path backupData(Context& ctx) {
    fs::create_directories(ctx.backupsFolder);
    std::string stamp = ctx.localTime("%Y-%m-%d-%H%M%S");
    fs::path folder = ctx.backupsFolder / (std::string("Backup") + stamp);
    // Two backups in one second go to distinct folders.
    for (int i = 2; fs::exists(folder); ++i)
        folder = ctx.backupsFolder / (std::string("Backup") + stamp + "-" + std::to_string(i));
    fs::create_directories(folder);
    struct Item {
        fs::path from;
        std::string name;
    };
    std::string wex = kWex;
    // Each source is copied under a fixed name, so a backup always holds Wex-named files wherever
    // the stored paths point.
    Item items[] = {{ctx.eventsFileName, wex + "Events.dat"},       {ctx.boardsFileName, wex + "Boards.dat"},
                    {ctx.contractsFileName, wex + "Contracts.dat"}, {ctx.namesFileName, wex + "Names.dat"},
                    {ctx.membersFileName, wex + "Members.dat"},     {ctx.unitLogFile, "BMLog.txt"}};
    for (auto& it : items) {
        std::error_code ec;
        // Unset or missing sources are skipped. A failed copy throws, leaving the files copied
        // before it in place.
        if (it.from.empty() || !fs::exists(it.from, ec)) continue;
        fs::copy_file(it.from, folder / it.name, fs::copy_options::overwrite_existing, ec);
        if (ec)
            throw FileError("Cannot copy " + it.from.string() + " to " + folder.string() + ": " +
                            ec.message());
    }
    return folder;
}

namespace {
// Days since 1970-01-01 of an ISO date "yyyy-mm-dd"; nullopt when it is not one.
std::optional<long> isoDays(const std::string& iso) {
    auto parts = split(trim(iso), '-');
    // A negative or otherwise dash-split number makes more than three parts and is refused.
    if (parts.size() != 3) return std::nullopt;
    auto y = parseInt(parts[0]), m = parseInt(parts[1]), d = parseInt(parts[2]);
    if (!y || !m || !d) return std::nullopt;
    using namespace std::chrono;
    year_month_day ymd{year(static_cast<int>(*y)), month(static_cast<unsigned>(*m)),
                       day(static_cast<unsigned>(*d))};
    // ok() refuses a month 13 or day 31 of a 30-day month, which the three integer parses alone
    // let through.
    if (!ymd.ok()) return std::nullopt;
    return sys_days(ymd).time_since_epoch().count();
}
}  // namespace

fs::path exitBackupCheck(Context& ctx) {
    auto today = isoDays(ctx.isoDate());
    auto last = isoDays(app::read(ctx.settings, app::settings::kLastBackupDate));
    // A date missing or unreadable on either side counts as 32 days, which forces a backup.
    long since = (today && last) ? *today - *last : 32;
    // A backup runs only after more than 31 days. A gap of 31 returns an empty path, and 40 backs
    // up.
    if (since <= 31) return {};
    fs::path folder = backupData(ctx);
    // The date is recorded only after backupData returns, since a failed copy throws before this
    // line.
    app::write(ctx.settings, app::settings::kLastBackupDate, ctx.isoDate());
    return folder;
}

}  // namespace kestrova::app
