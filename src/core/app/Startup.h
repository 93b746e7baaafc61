#pragma once
// Start-up: the program folder, the version file, the data file names, the folders, the partner-suite
// command line, and the data backup.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Context.h"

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

/// Parses the partner-suite command line (the program's arguments joined by spaces).
KobarOutcome kobarInitialise(Context& ctx, const std::string& commandLine);

/// Settles every start-up value of `ctx`. `programFolder` is the data folder (trailing separators are
/// dropped). Errors are reported with the standard report and start-up goes on with what was set.
/// Returns false when the partner-suite command line asked to end the program.
bool commonInitialise(Context& ctx, const std::string& programFolder, const std::string& commandLine = "",
                      const StartupTables& tables = {});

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
