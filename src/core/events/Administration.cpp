#include "events/Administration.h"

#include <fstream>
#include <system_error>

#include "app/Errors.h"
#include "app/Startup.h"
#include "app/TextUtil.h"

#ifndef KESTROVA_DOWNLOAD_LOCATION
#define KESTROVA_DOWNLOAD_LOCATION "https://kestrova.example/download/"
#endif
#ifndef KESTROVA_SUPPORT_ADDRESS
#define KESTROVA_SUPPORT_ADDRESS "support@kestrova.example"
#endif

namespace kestrova::events {

namespace fs = std::filesystem;
using app::Outcome;
using app::Reason;

namespace {

constexpr const char* kAdmin = "Admin";
constexpr std::uintmax_t kControlLogLimit = 1500000;

// The control software's log, when its setting names a folder.
std::optional<fs::path> controlLogFile(const app::Context& ctx) {
    std::string folder = app::trim(ctx.settings.get("RFCM", "Settings", "LogFileLocation", ""));
    if (folder.empty()) return std::nullopt;
    return app::withoutTrailingSeparator(folder) / "bmprolog.log";
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

}  // namespace

DataFiles currentDataFiles(const app::Context& ctx) {
    return {ctx.eventsFileName, ctx.boardsFileName, ctx.contractsFileName, ctx.namesFileName};
}

std::array<std::string, 4> prefixedDataFileNames(const std::string& prefix) {
    std::string p = app::trim(prefix);
    return {p + "Events.Dat", p + "Boards.Dat", p + "Contracts.dat", p + "Names.dat"};
}

app::Expected<DataFiles> dataFilesInFolder(app::Prompter& prompter, const fs::path& folder,
                                           const std::string& prefix) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return Outcome::refused(Reason::NotFound, folder.string() + " does not exist");
    auto names = prefixedDataFileNames(prefix);
    DataFiles files;
    bool missing = false;
    for (size_t i = 0; i < 4; ++i) {
        files[i] = folder / names[i];
        missing = missing || !isFile(files[i]);
    }
    if (missing) {
        std::string list = names[0] + ", " + names[1] + ", " + names[2] + ", " + names[3];
        if (!prompter.yes("Selected Folder does not contain files " + list + "\n" +
                          "Do you wish to create these new (empty) data files?"))
            return Outcome::declined();
        for (const auto& f : files) {
            if (isFile(f)) continue;
            if (fs::exists(f, ec)) return Outcome::refused(Reason::Failed, f.string() + " is not a file");
            // An empty file of fixed-length records holds no records yet.
            std::ofstream out(f, std::ios::binary | std::ios::app);
            if (!out) return Outcome::refused(Reason::Failed, "Cannot create " + f.string());
        }
    }
    return files;
}

Outcome switchDataFiles(app::Context& ctx, app::Prompter& prompter, const DataFiles& files) {
    for (const auto& f : files)
        if (!isFile(f)) return Outcome::refused(Reason::NotFound, f.string() + " does not exist");
    if (!prompter.yes("Switch to using the new data files?")) return Outcome::declined();
    ctx.eventsFileName = files[0];
    ctx.boardsFileName = files[1];
    ctx.contractsFileName = files[2];
    ctx.namesFileName = files[3];
    app::saveDataFileNames(ctx);
    return Outcome::done();
}

Outcome backupDataFiles(app::Context& ctx, app::Prompter& prompter) {
    if (!prompter.yes("Backup current Scorer Data Files(s)?")) return Outcome::declined();
    fs::path folder = app::BackupData(ctx);
    return Outcome::done("Files have been saved in \n\n" + folder.string());
}

std::array<std::string, 4> backupFileNames() {
    std::string wex = app::kWex;
    return {wex + "Events.dat", wex + "Boards.dat", wex + "Contracts.dat", wex + "Names.dat"};
}

bool holdsBackupSet(const fs::path& folder) {
    for (const auto& name : backupFileNames())
        if (!isFile(folder / name)) return false;
    return true;
}

Outcome restoreDataFiles(app::Context& ctx, const fs::path& folder, EventStore* store) {
    if (!holdsBackupSet(folder))
        return Outcome::refused(Reason::NotFound,
                                "Selected Backup Folder does not contain all the backup files?");
    auto names = backupFileNames();
    DataFiles targets = currentDataFiles(ctx);
    // Every backup file is copied beside its target before any target is replaced, so a copy that
    // fails leaves the files in use as they were.
    DataFiles staged;
    auto dropStaged = [&] {
        for (const auto& s : staged) {
            std::error_code ec;
            if (!s.empty()) fs::remove(s, ec);
        }
    };
    for (size_t i = 0; i < 4; ++i) {
        staged[i] = targets[i];
        staged[i] += ".restoring";
        std::error_code ec;
        fs::copy_file(folder / names[i], staged[i], fs::copy_options::overwrite_existing, ec);
        if (ec) {
            dropStaged();
            throw app::FileError("Cannot copy " + (folder / names[i]).string() + " to " + staged[i].string() +
                                 ": " + ec.message());
        }
    }
    fs::path saved;
    try {
        saved = app::BackupData(ctx);
    } catch (...) {
        dropStaged();
        throw;
    }
    // A save of the replaced files left unfinished must not be completed over the restored ones.
    for (const char* suffix : {".journal", ".compress"}) {
        fs::path p = targets[0];
        p += suffix;
        std::error_code ec;
        if (fs::exists(p, ec)) {
            fs::path aside = saved / p.filename();
            fs::rename(p, aside, ec);
            if (ec) fs::remove(p, ec);
        }
    }
    for (size_t i = 0; i < 4; ++i) {
        std::error_code ec;
        fs::rename(staged[i], targets[i], ec);
        if (ec)
            throw app::FileError("Cannot put " + staged[i].string() + " in place of " + targets[i].string() +
                                 ": " + ec.message() + "; the files replaced are in " + saved.string());
    }
    if (store) store->setPaths({targets[0], targets[1], targets[2], targets[3]});
    return Outcome::done("Backup Files now restored and old Event Files stored in " + saved.string());
}

Outcome tidyFolders(app::Context& ctx, app::Prompter& prompter) {
    if (!prompter.yes("Delete contents of the Backups, Bridgewebs, Databases, P2P & Reports folders?"))
        return Outcome::declined();
    for (const char* name : {"Backups", "Bridgewebs", "P2P", "Databases", "Reports"}) {
        fs::path folder = ctx.programFolder / name;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            std::error_code rc;
            fs::remove_all(entry.path(), rc);
            if (rc) throw app::FileError("Cannot delete " + entry.path().string() + ": " + rc.message());
        }
        if (ec) throw app::FileError("Cannot read " + folder.string() + ": " + ec.message());
    }
    return Outcome::done("Folders have been cleared");
}

app::Expected<fs::path> unitLog(const app::Context& ctx) {
    if (!isFile(ctx.unitLogFile)) return Outcome::refused(Reason::NotFound, "Log File does not exist?");
    return ctx.unitLogFile;
}

app::Expected<fs::path> controlSoftwareLog(const app::Context& ctx) {
    auto file = controlLogFile(ctx);
    if (!file) return Outcome::declined();
    if (!isFile(*file)) return Outcome::refused(Reason::NotFound, "BCS Log File does not exist?");
    return *file;
}

std::string Version::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

std::optional<Version> parseVersion(const std::string& text) {
    std::string t = app::trim(text);
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n')) t = app::trim(t.substr(0, t.size() - 1));
    if (t.empty() || t.size() > 10) return std::nullopt;
    auto parts = app::split(t, '.');
    if (parts.size() != 3) return std::nullopt;
    long v[3];
    for (size_t i = 0; i < 3; ++i) {
        if (parts[i].empty() || parts[i].find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        v[i] = std::stol(parts[i]);
    }
    return Version{v[0], v[1], v[2]};
}

std::string downloadLocation(const app::Context& ctx) {
    std::string at =
        app::trim(ctx.settings.get(app::kVortell, kAdmin, "DownloadLocation", KESTROVA_DOWNLOAD_LOCATION));
    if (at.empty()) at = KESTROVA_DOWNLOAD_LOCATION;
    if (at.back() != '/') at += '/';
    return at;
}

std::string versionFileAddress(const app::Context& ctx) {
    return downloadLocation(ctx) + app::kWex + "Version.txt";
}

std::string defaultFaultRecipient() { return KESTROVA_SUPPORT_ADDRESS; }

UpdateCheck checkForUpdates(const app::Context& ctx, app::Prompter& prompter, const net::Client& client) {
    const std::string location = downloadLocation(ctx), address = versionFileAddress(ctx);
    const std::string unable = "Unable to download Version file from " + net::shownAddress(address);
    std::string answer;
    try {
        answer = client.get(address);
    } catch (const net::TransferError& e) {
        if (e.kind() == net::FailureKind::Connect)
            return {
                Outcome::refused(Reason::Failed, "You need an Internet Connection to check for Updates!")};
        return {Outcome::refused(Reason::Failed, unable)};
    }
    auto published = parseVersion(answer);
    auto running = parseVersion(ctx.versionString);
    if (!published || !running) return {Outcome::refused(Reason::Failed, unable)};
    if (running->rank() < published->rank()) {
        if (!prompter.yes("Confirm you wish to update from version " + running->text() + " to version " +
                          published->text() + "?"))
            return {Outcome::declined()};
        return {Outcome::done(), true};
    }
    return {Outcome::done("You have the latest version " + running->text(), app::Icon::Information)};
}

bool validEmailAddress(const std::string& address) {
    return address.find('@') != std::string::npos && address.find('.') != std::string::npos;
}

app::Expected<MailMessage> faultReport(const app::Context& ctx, const std::string& address,
                                       const fs::path& unitDatabase) {
    std::string to = app::trim(address);
    if (!validEmailAddress(to))
        return Outcome::refused(Reason::Invalid,
                                "Please set a valid Email Address for sending the Fault Report");
    MailMessage mail;
    mail.recipient = to;
    mail.subject = std::string(app::kWex) + ctx.versionString + " Fault Report";
    for (const auto& f : {ctx.membersFileName, ctx.eventsFileName, ctx.boardsFileName, ctx.contractsFileName,
                          ctx.namesFileName, ctx.unitLogFile, unitDatabase})
        if (isFile(f)) mail.attachments.push_back(f);
    if (auto log = controlLogFile(ctx); log && isFile(*log)) {
        std::error_code ec;
        auto size = fs::file_size(*log, ec);
        if (ec) {
            // A log that cannot be examined is left out; the report still goes.
        } else if (size >= kControlLogLimit) {
            mail.warnings.push_back("Warning: Bridgemate Log " + log->string() +
                                    " too large (> 1.5Mb) to be attached");
        } else {
            mail.attachments.push_back(*log);
        }
    }
    return mail;
}

AdminChoices adminChoices(const app::Context& ctx) {
    AdminChoices c;
    c.pcBrowser = ctx.settings.getInt(app::kVortell, kAdmin, "PC Browser", 0) != 0;
    c.mailProgram = ctx.settings.getInt(app::kVortell, kAdmin, "chkMAPI", 0) != 0;
    c.recipient = ctx.settings.get(app::kVortell, kAdmin, "ClubEmailAddress", defaultFaultRecipient());
    return c;
}

void savePcBrowser(app::Context& ctx, bool on) {
    ctx.settings.saveInt(app::kVortell, kAdmin, "PC Browser", on ? 1 : 0);
}
void saveMailProgram(app::Context& ctx, bool on) {
    ctx.settings.saveInt(app::kVortell, kAdmin, "chkMAPI", on ? 1 : 0);
}
void saveRecipient(app::Context& ctx, const std::string& address) {
    ctx.settings.save(app::kVortell, kAdmin, "ClubEmailAddress", app::trim(address));
}

Outcome resetSettings(app::Context& ctx, app::Prompter& prompter) {
    if (!prompter.yes(
            "Reset Registry Defaults? This can clear 'Error 380, 383 and similar issues caused by upgrades "
            "from very old versions?"))
        return Outcome::declined();
    for (const auto& application : app::settingsApplications(ctx)) {
        try {
            ctx.settings.deleteApplication(application);
        } catch (...) {
            // Settings that cannot be deleted stay; the others go.
        }
    }
    return Outcome::done();
}

}  // namespace kestrova::events
