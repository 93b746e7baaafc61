#pragma once
// Start-up: the program folder, the version file, the data file names, the folders, the partner-suite
// command line, and the data backup.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "app/Progress.h"
#include "app/Question.h"

namespace kestrova::app {

/// major.minor.revision of this build.
std::string programVersion();
/// The version the program runs as: the context's, else this build's (a context made without start-up).
std::string runningVersion(const Context& ctx);

/// The data folder: `$KESTROVA_HOME` when set, else the user's application-data folder + "/kestrova".
std::filesystem::path defaultProgramFolder();
/// The settings folder: `$KESTROVA_CONFIG` when set, else the user's configuration folder + "/kestrova".
std::filesystem::path defaultSettingsFolder();

/// Removes trailing separators ("C:\x\" and "C:\x" give the same folder).
std::filesystem::path withoutTrailingSeparator(const std::string& folder);

/// The start-up tables of the later subsystems, run in order by commonInitialise.
struct StartupTables {
    std::function<void()> initialiseScores;
    std::function<void(Context&)> initialiseEventCodes;
    std::function<void(Context&)> initialiseMPRanks;
};

enum class KobarOutcome { Normal, Kobar, EndProgram };

/// The partner-suite command line as read: the values it gives, whether the event's missing data
/// folder is to be made, and what start-up tells about the line.
struct KobarLine {
    KobarOutcome outcome = KobarOutcome::Normal;
    std::optional<std::string> eventName;
    std::optional<int> session;
    std::optional<std::filesystem::path> folder;
    /// The data folder of the event did not exist and the director asked for it.
    std::optional<std::filesystem::path> createFolder;
    /// The messages about the line, in order.
    std::vector<Outcome> messages;
};

/// Reads the partner-suite command line (the program's arguments joined by spaces; empty for a plain
/// start). Asks "missing-parameter" when one of the three values is missing (No ends the program) and
/// "create-folder" when the event's data folder does not exist.
Step<KobarLine> readKobarLine(const std::string& commandLine, const Answers& answers);

/// What start-up gives back.
struct StartReport {
    /// False when the partner-suite command line asked to end the program.
    bool started = true;
    /// What start-up tells the director, in order (the command line's messages first).
    std::vector<Outcome> messages;
};

/// Settles every start-up value of `ctx`. `programFolder` is the data folder (trailing separators are
/// dropped); `kobar` the partner-suite command line as read. Errors go to `report` (when given) and
/// start-up goes on with what was set.
StartReport commonInitialise(Context& ctx, const std::string& programFolder, const KobarLine& kobar = {},
                             const StartupTables& tables = {}, const ErrorReport& report = {});

/// The settings application names in use: Vortell, Wex and the program folder path.
std::vector<std::string> settingsApplications(const Context& ctx);

/// The NBO member-list file for an NBO code, empty for an unknown code.
std::filesystem::path nboListFileFor(const std::string& nbo);

/// Saves the four data file names in the settings.
void saveDataFileNames(Context& ctx);

/// Copies the event files, the members file and the unit log that exist into a new folder
/// BackupsFolder/"Backup<yyyy-mm-dd>-<hhmmss>"; returns that folder. Throws FileError on failure.
std::filesystem::path backupData(Context& ctx);

/// "Exit" of the main menu: when more than 31 days have passed since the stored backup date (none
/// stored counts as 32 days ago), backs up and stores today. Returns the backup folder, or empty.
std::filesystem::path exitBackupCheck(Context& ctx);

}  // namespace kestrova::app
