/*
 * Carries out the Administration screen's housekeeping against the shared app::Context. Each
 * action that needs a confirmation asks through app::unlessYes with a fixed id and returns its
 * stop step when the answer is not yes; otherwise it acts and reports an Outcome. Choosing,
 * switching and restoring data files all work on the four event file paths held in the context. A
 * restore first checks the backup with a read-only EventStore, then stages copies beside the live
 * files and puts them in place through the store's compression note. The version check, the fault
 * report and the screen's choices read and write ctx.settings.
 */
#include "events/Administration.h"

#include <fstream>
#include <system_error>

#include "app/Errors.h"
#include "app/SettingKeys.h"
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

// Control-software logs of this many bytes or more are left out of the fault report with a
// warning; 1,500,000 bytes is the "1.5Mb" that the warning names.
constexpr std::uintmax_t kControlLogLimit = 1500000;

// The control software's log, when its setting names a folder.
std::optional<fs::path> controlLogFile(const app::Context& ctx) {
    std::string folder = app::trim(app::read(ctx.settings, app::settings::kControlProgramLogFolder));
    // A blank or whitespace-only setting gives nullopt, so callers treat an unset folder as "no
    // log" rather than as a missing file.
    if (folder.empty()) return std::nullopt;
    return app::withoutTrailingSeparator(folder) / "bmprolog.log";
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    // The error_code overload keeps is_regular_file from throwing, so an unreadable path or a
    // directory counts as not a file. An empty path is rejected before the file system is touched.
    return !p.empty() && fs::is_regular_file(p, ec);
}

}  // namespace

DataFiles currentDataFiles(const app::Context& ctx) {
    // The order matches DataFiles (events, boards, contracts, names); switchDataFiles and the
    // restore index by this order.
    return {ctx.eventsFileName, ctx.boardsFileName, ctx.contractsFileName, ctx.namesFileName};
}

std::array<std::string, 4> prefixedDataFileNames(const std::string& prefix) {
    // The prefix is trimmed, so " Club " gives "ClubEvents.Dat"; the differing case of the
    // extensions is kept as written.
    std::string p = app::trim(prefix);
    return {p + "Events.Dat", p + "Boards.Dat", p + "Contracts.dat", p + "Names.dat"};
}

app::Step<app::Expected<DataFiles>> dataFilesInFolder(const fs::path& folder, const std::string& prefix,
                                                      const app::Answers& answers) {
    std::error_code ec;
    // Checked first, so a missing folder is refused before any question is asked.
    if (!fs::is_directory(folder, ec))
        return Outcome::refused(Reason::NotFound, folder.string() + " does not exist");
    auto names = prefixedDataFileNames(prefix);
    DataFiles files;
    bool missing = false;
    for (size_t i = 0; i < 4; ++i) {
        files[i] = folder / names[i];
        // Every path is filled in even after a missing file is found, because the creation loop
        // below needs all four.
        missing = missing || !isFile(files[i]);
    }
    if (missing) {
        std::string list = names[0] + ", " + names[1] + ", " + names[2] + ", " + names[3];
        // A No answer returns the stop step, and the folder is left untouched.
        if (auto stop = app::unlessYes<app::Expected<DataFiles>>(
                answers, {"create", "Selected Folder does not contain files " + list + "\n" +
                                        "Do you wish to create these new (empty) data files?"}))
            return *stop;
        for (const auto& f : files) {
            // Files already present are kept as they are; only the missing ones are made.
            if (isFile(f)) continue;
            // Anything other than a regular file under that name (a folder, say) stops the whole
            // step; files created earlier in this loop stay.
            if (fs::exists(f, ec)) return Outcome::refused(Reason::Failed, f.string() + " is not a file");
            // An empty file of fixed-length records holds no records yet.
            std::ofstream out(f, std::ios::binary | std::ios::app);
            if (!out) return Outcome::refused(Reason::Failed, "Cannot create " + f.string());
        }
    }
    // The paths are only returned here; switchDataFiles is what makes them current.
    return files;
}

app::Step<> switchDataFiles(app::Context& ctx, const DataFiles& files, const app::Answers& answers) {
    // All four files are checked before the question, so the context never ends up with some paths
    // switched and others not.
    for (const auto& f : files)
        if (!isFile(f)) return Outcome::refused(Reason::NotFound, f.string() + " does not exist");
    if (auto stop = app::unlessYes(answers, {"switch", "Switch to using the new data files?"})) return *stop;
    ctx.eventsFileName = files[0];
    ctx.boardsFileName = files[1];
    ctx.contractsFileName = files[2];
    ctx.namesFileName = files[3];
    // The paths are persisted only after all four fields are set.
    app::saveDataFileNames(ctx);
    return Outcome::done();
}

app::Step<> backupDataFiles(app::Context& ctx, const app::Answers& answers) {
    if (auto stop = app::unlessYes(answers, {"backup", "Backup current Scorer Data Files(s)?"})) return *stop;
    // backupData returns the folder it wrote to, and that folder is shown to the user.
    fs::path folder = app::backupData(ctx);
    return Outcome::done("Files have been saved in \n\n" + folder.string());
}

std::array<std::string, 4> backupFileNames() {
    // The app::kWex prefix is shared with versionFileAddress and with the fault report's subject.
    std::string wex = app::kWex;
    return {wex + "Events.dat", wex + "Boards.dat", wex + "Contracts.dat", wex + "Names.dat"};
}

bool holdsBackupSet(const fs::path& folder) {
    // Stops at the first missing file; all four must be regular files.
    for (const auto& name : backupFileNames())
        if (!isFile(folder / name)) return false;
    return true;
}

app::Step<> restoreFromBackup(app::Context& ctx, const fs::path& folder, EventStore& store,
                              const app::Answers& answers) {
    // Checked before asking, so a wrong folder is refused without a question. restoreDataFiles
    // checks again because it can also be called directly.
    if (!holdsBackupSet(folder)) return Outcome::refused(Reason::NotFound, kNotABackupFolder);
    if (auto stop = app::unlessYes(answers, {"restore", "Restore Event File Data from Backup?"}))
        return *stop;
    return restoreDataFiles(ctx, folder, store);
}

Outcome restoreDataFiles(app::Context& ctx, const fs::path& folder, EventStore& store) {
    if (!holdsBackupSet(folder)) return Outcome::refused(Reason::NotFound, kNotABackupFolder);
    auto names = backupFileNames();
    {
        // The backup is checked as the files in use are: a record cut short, a record of another slot,
        // an event without its records in the other files.
        EventStore backup({folder / names[0], folder / names[1], folder / names[2], folder / names[3]},
                          std::make_shared<FileIo>(), StoreAccess::ReadOnly);
        backup.setRestoreHints(false);
        const ScanResult s = backup.scan();
        // Only the first problem is quoted, and the live files are left untouched.
        if (!s.problems.empty())
            return Outcome::refused(Reason::Failed,
                                    "The backup in " + folder.string() +
                                        " is damaged and was not restored: " + s.problems.front(),
                                    app::Icon::Critical);
    }
    // Throws app::WriteRefused when another program holds the data folder, before anything is
    // written.
    store.requireWriting();
    // What the files in use still owe (an unfinished save or compression) goes in first, so that the
    // backup of them taken below holds it and nothing of it is completed over the restored files.
    store.recover();
    // The paths are captured here so they can be set back on the store once the swap is done.
    const EventFilePaths& paths = store.paths();
    const std::array<fs::path, 4> targets = {paths.events, paths.boards, paths.contracts, paths.names};
    FileIo& io = store.io();
    // Every backup file is copied beside the file it replaces, whole and on the disk, before any file
    // is replaced; a copy that fails leaves the files in use as they were.
    std::array<fs::path, 4> staged;
    // The size of each staged copy goes into the compression note alongside its name.
    std::array<uint64_t, 4> sizes{};
    // Removes every copy staged so far. Slots not yet used are empty paths and are skipped, and
    // removal errors are ignored so that the original exception is the one that propagates.
    auto dropStaged = [&] {
        for (const auto& p : staged) {
            std::error_code ec;
            if (!p.empty()) fs::remove(p, ec);
        }
    };
    try {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < 4; ++i) {
            const fs::path from = folder / names[i];
            // A read failure throws, and the catch below removes the copies already staged.
            if (!io.readWhole(from, bytes)) throw app::FileError("Cannot read " + from.string());
            // Each copy gets a temporary name derived from its target and sits beside it, so the
            // later replacement stays within one folder.
            staged[i] = FileIo::temporaryName(targets[i]);
            auto out = io.create(staged[i]);
            out->write(bytes);
            out->finish();
            sizes[i] = bytes.size();
        }
    } catch (...) {
        dropStaged();
        throw;
    }
    fs::path saved;
    try {
        // The live files are backed up only after every copy is staged, so a failed copy leaves no
        // extra backup behind. A failed backup also removes the staged copies.
        saved = app::backupData(ctx);
    } catch (...) {
        dropStaged();
        throw;
    }
    // The files go in place in one step, the way a compression puts its new files in place: the note
    // names them all, and a restore stopped half-way is completed by the next program that writes.
    const std::string note = compressNoteText(staged, targets, sizes);
    try {
        // Once this marker is written, the staged copies are no longer dropped on failure, because
        // the note is what lets them be put in place later.
        io.replaceWhole(store.compressMarkerPath(),
                        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(note.data()), note.size()));
    } catch (...) {
        dropStaged();
        throw;
    }
    // Not wrapped in a try: if it throws, the note and the staged copies stay for the next writer
    // to complete.
    store.completeCompression();
    // Re-applies the paths captured before the swap; they now hold the restored contents.
    store.setPaths(paths);
    return Outcome::done("Backup Files now restored and old Event Files stored in " + saved.string());
}

app::Step<> tidyFolders(app::Context& ctx, const app::Answers& answers) {
    if (auto stop = app::unlessYes(
            answers,
            {"tidy", "Delete contents of the Backups, Bridgewebs, Databases, P2P & Reports folders?"}))
        return *stop;
    // Missing folders are skipped, and existing folders are kept with only their entries removed.
    for (const char* name : {"Backups", "Bridgewebs", "P2P", "Databases", "Reports"}) {
        fs::path folder = ctx.programFolder / name;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        // With ec, a folder that cannot be opened gives an empty loop, and its error is reported
        // by the throw after the loop.
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            std::error_code rc;
            // remove_all takes subfolders with their contents. The first entry that fails stops
            // the tidy and leaves later entries and folders as they were.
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
    // An unset setting is declined quietly, without a message, unlike a set folder whose file is
    // missing.
    if (!file) return Outcome::declined();
    if (!isFile(*file)) return Outcome::refused(Reason::NotFound, "BCS Log File does not exist?");
    return *file;
}

std::string Version::text() const {
    // Example: {3, 12, 4} gives "3.12.4".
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
        // Only digits are allowed, so signs, inner blanks and empty parts such as "1..3" are
        // rejected.
        if (parts[i].empty() || parts[i].find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        v[i] = std::stol(parts[i]);
    }
    return Version{v[0], v[1], v[2]};
}

std::string downloadLocation(const app::Context& ctx) {
    // The compiled default serves when the setting is missing, and again below when it is set but
    // blank.
    std::string at =
        app::trim(app::read(ctx.settings, app::settings::kDownloadLocation, KESTROVA_DOWNLOAD_LOCATION));
    if (at.empty()) at = KESTROVA_DOWNLOAD_LOCATION;
    // at is non-empty here, so back() is valid; the slash lets the version file name be appended
    // directly.
    if (at.back() != '/') at += '/';
    return at;
}

std::string versionFileAddress(const app::Context& ctx) {
    return downloadLocation(ctx) + app::kWex + "Version.txt";
}

std::string defaultFaultRecipient() { return KESTROVA_SUPPORT_ADDRESS; }

app::Step<UpdateCheck> checkForUpdates(const app::Context& ctx, const net::Client& client,
                                       const app::Answers& answers) {
    const std::string location = downloadLocation(ctx), address = versionFileAddress(ctx);
    const std::string unable = "Unable to download Version file from " + net::shownAddress(address);
    std::string answer;
    try {
        // Only net::TransferError is caught. A connect failure gets its own message, and any other
        // transfer failure gets the generic one.
        answer = client.get(address);
    } catch (const net::TransferError& e) {
        if (e.kind() == net::FailureKind::Connect)
            return UpdateCheck{
                Outcome::refused(Reason::Failed, "You need an Internet Connection to check for Updates!")};
        return UpdateCheck{Outcome::refused(Reason::Failed, unable)};
    }
    auto published = parseVersion(answer);
    auto running = parseVersion(ctx.versionString);
    // An unreadable published or running version is reported the same way as a failed download.
    if (!published || !running) return UpdateCheck{Outcome::refused(Reason::Failed, unable)};
    // Versions are compared by rank: 2.1.0 ranks 201000 and 2.0.15 ranks 200150, so 2.1.0 counts
    // as newer.
    if (running->rank() < published->rank()) {
        if (auto stop = app::unlessYes<UpdateCheck>(
                answers, {"update", "Confirm you wish to update from version " + running->text() +
                                        " to version " + published->text() + "?"}))
            return *stop;
        // update=true only tells the caller to open the download location; nothing is opened here.
        return UpdateCheck{Outcome::done(), true};
    }
    // Also reached when the running version is newer than the published one.
    return UpdateCheck{
        Outcome::done("You have the latest version " + running->text(), app::Icon::Information)};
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
    // Files that do not exist, and the empty default unitDatabase, are skipped by isFile without a
    // message.
    for (const auto& f : {ctx.membersFileName, ctx.eventsFileName, ctx.boardsFileName, ctx.contractsFileName,
                          ctx.namesFileName, ctx.unitLogFile, unitDatabase})
        if (isFile(f)) mail.attachments.push_back(f);
    if (auto log = controlLogFile(ctx); log && isFile(*log)) {
        std::error_code ec;
        // file_size takes an error code, so a log that has vanished or cannot be read does not
        // throw.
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
    c.pcBrowser = app::read(ctx.settings, app::settings::kOpenPagesInBrowser);
    c.mailProgram = app::read(ctx.settings, app::settings::kMailThroughMailProgram);
    // The default recipient serves when no address is stored.
    c.recipient = app::read(ctx.settings, app::settings::kFaultReportAddress, defaultFaultRecipient());
    return c;
}

void savePcBrowser(app::Context& ctx, bool on) {
    app::write(ctx.settings, app::settings::kOpenPagesInBrowser, on);
}
void saveMailProgram(app::Context& ctx, bool on) {
    app::write(ctx.settings, app::settings::kMailThroughMailProgram, on);
}
void saveRecipient(app::Context& ctx, const std::string& address) {
    // Stored trimmed; faultReport trims again, so blanks never reach the recipient either way.
    app::write(ctx.settings, app::settings::kFaultReportAddress, app::trim(address));
}

app::Step<> resetSettings(app::Context& ctx, const app::Answers& answers) {
    if (auto stop = app::unlessYes(
            answers, {"reset",
                      "Reset Registry Defaults? This can clear 'Error 380, 383 and similar issues "
                      "caused by upgrades from very old versions?"}))
        return *stop;
    for (const auto& application : app::settingsApplications(ctx)) {
        try {
            // Any exception is swallowed, and the step still reports done without saying what
            // failed.
            ctx.settings.deleteApplication(application);
        } catch (...) {
            // Settings that cannot be deleted stay; the others go.
        }
    }
    return Outcome::done();
}

}  // namespace kestrova::events
