#pragma once
// The housekeeping of the Administration screen: switching the data files, backing them up and
// restoring them, clearing the working folders, the logs, the check for a newer version, the fault
// report, and the browser and mail choices.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "events/EventStore.h"
#include "net/Client.h"

namespace kestrova::events {

/// The four event files: events, boards, contracts, names.
using DataFiles = std::array<std::filesystem::path, 4>;

/// The data files in use.
DataFiles currentDataFiles(const app::Context& ctx);

/// The file names of a prefix set: p & "Events.Dat", p & "Boards.Dat", p & "Contracts.dat", p & "Names.dat".
std::array<std::string, 4> prefixedDataFileNames(const std::string& prefix);

/// "Set Folder with files": the four files of `prefix` (trimmed) in `folder`. When any is missing asks
/// whether to create the missing ones empty (id "create"); No is declined (the caller offers the
/// folder chooser again). Refused when the folder does not exist or a file cannot be made.
app::Step<app::Expected<DataFiles>> dataFilesInFolder(const std::filesystem::path& folder,
                                                      const std::string& prefix, const app::Answers& answers);

/// OK with changed files: asks "Switch to using the new data files?" (id "switch"); Yes makes them the
/// event files and stores them in the settings (the caller points its event store at them). Refused,
/// nothing changed, when a file does not exist.
app::Step<> switchDataFiles(app::Context& ctx, const DataFiles& files, const app::Answers& answers);

/// "Backup Data": asks (id "backup"), backs up (backupData) and says where.
app::Step<> backupDataFiles(app::Context& ctx, const app::Answers& answers);

/// The file names a data backup holds for the four event files.
std::array<std::string, 4> backupFileNames();
/// True when `folder` holds all four event files of a backup.
bool holdsBackupSet(const std::filesystem::path& folder);

/// Copies the four event files of the backup in `folder` over the files of `store`, after backing
/// those up; the members file is not restored. Refused, nothing changed, when the folder lacks a file
/// ("Selected Backup Folder does not contain all the backup files?") or holds a damaged one (checked
/// as the files in use are). The files are copied beside their targets first and then put in place in
/// one step: a restore stopped half-way is completed by the next program that writes, and nothing
/// else is written until then. Throws app::FileError when a file cannot be copied, and
/// app::WriteRefused when another program holds the data folder.
app::Outcome restoreDataFiles(app::Context& ctx, const std::filesystem::path& folder, EventStore& store);
/// The refusal of a folder that is not a whole backup.
inline constexpr const char* kNotABackupFolder =
    "Selected Backup Folder does not contain all the backup files?";
/// "Restore Data Files": a folder that lacks a file of the backup is refused before anything is asked;
/// then "Restore Event File Data from Backup?" (id "restore"), then restoreDataFiles.
app::Step<> restoreFromBackup(app::Context& ctx, const std::filesystem::path& folder, EventStore& store,
                              const app::Answers& answers);

/// "Tidy Up Folders": asks (id "tidy"), then empties the Backups, Bridgewebs, P2P, Databases and
/// Reports folders of the program folder that exist (the folders stay).
app::Step<> tidyFolders(app::Context& ctx, const app::Answers& answers);

/// "Print Log": the unit log, or refused "Log File does not exist?".
app::Expected<std::filesystem::path> unitLog(const app::Context& ctx);
/// "Print Bridgemate Log": the control software's log in the folder its setting names; refused
/// "BCS Log File does not exist?" when that file does not exist, and quietly (declined) when the
/// setting is not set.
app::Expected<std::filesystem::path> controlSoftwareLog(const app::Context& ctx);

/// A version a.b.c.
struct Version {
    long major = 0, minor = 0, revision = 0;
    /// major × 100000 + minor × 1000 + revision × 10: the number versions are compared by.
    long rank() const { return major * 100000 + minor * 1000 + revision * 10; }
    std::string text() const;
};
/// "a.b.c" of a version file's text (blanks around taken off): non-empty, at most 10 characters, three
/// whole numbers; nullopt otherwise.
std::optional<Version> parseVersion(const std::string& text);

/// The download location (ending in "/") and the version file's address.
std::string downloadLocation(const app::Context& ctx);
std::string versionFileAddress(const app::Context& ctx);
/// The recipient of fault reports when none is set.
std::string defaultFaultRecipient();

/// What the version check found.
struct UpdateCheck {
    app::Outcome outcome;
    /// The user chose to update: the download location is to be opened and the program ended.
    bool update = false;
};
/// "Check for Updates": fetches the version file with `client`; when it names a newer version than
/// the running one asks whether to update (id "update"); otherwise says the running version is the
/// latest.
app::Step<UpdateCheck> checkForUpdates(const app::Context& ctx, const net::Client& client,
                                       const app::Answers& answers);

/// A mail handed to the PC's mail program.
struct MailMessage {
    std::string recipient;
    std::string subject;
    std::vector<std::filesystem::path> attachments;
    /// Said to the user before the mail goes (a log left out as too large).
    std::vector<std::string> warnings;
};
/// An address is taken when it holds "@" and ".".
bool validEmailAddress(const std::string& address);
/// The fault report to `address`: the player database, the four event files, the unit log and the unit
/// database in use (`unitDatabase`, empty when none) that exist, and the control software's log unless
/// it is 1,500,000 bytes or more (then a warning). Refused "Please set a valid Email Address for
/// sending the Fault Report" for an address without "@" and ".".
app::Expected<MailMessage> faultReport(const app::Context& ctx, const std::string& address,
                                       const std::filesystem::path& unitDatabase = {});

/// The screen's choices ("PC Browser", "chkMAPI", the recipient) in the settings.
struct AdminChoices {
    bool pcBrowser = false;
    bool mailProgram = false;
    std::string recipient;
};
AdminChoices adminChoices(const app::Context& ctx);
void savePcBrowser(app::Context& ctx, bool on);
void saveMailProgram(app::Context& ctx, bool on);
void saveRecipient(app::Context& ctx, const std::string& address);

/// "Reset Reg Defaults": asks (id "reset"), then deletes every setting of the three applications.
app::Step<> resetSettings(app::Context& ctx, const app::Answers& answers);

}  // namespace kestrova::events
