#pragma once
// The program-wide values settled at start-up, and the services every part of the core uses.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Progress.h"
#include "app/Settings.h"

namespace kestrova::app {

using Clock = std::function<std::chrono::system_clock::time_point()>;

struct Context {
    explicit Context(SettingsStore& s) : settings(s) {}

    SettingsStore& settings;
    Clock now = [] { return std::chrono::system_clock::now(); };
    /// Where long work tells its progress; the front end shows it (nothing is shown by default).
    Progress progress = [](const std::string&, int, int) {};

    /// The program's data folder, without a trailing separator.
    std::filesystem::path programFolder;
    /// The application name of the settings that belong to this installation: the program folder path.
    std::string programApp() const { return programFolder.string(); }
    std::string versionString;
    /// A run that only reads the data folder: start-up writes nothing there (not the version file).
    bool readsOnly = false;

    std::filesystem::path eventsFileName, boardsFileName, contractsFileName, namesFileName;
    std::filesystem::path membersFileName;
    std::filesystem::path reportsFolder, backupsFolder, databasesFolder, bridgeWebsFolder, xmlFolder;
    std::filesystem::path commonDataFolder, programFilesFolder, unitLogFile, nboListFile;
    std::string htmTable = "#FFB0B0", htmRow = "#EFEFEF", htmCol = "#CFCFCF", htmBgd = "#FFFFFF",
                moveCardColor = "#96F5FF";
    std::string bridgeUnit = "Bridgemate";
    std::string nbo = "EBU";
    /// "A".."Z" then one empty entry (all letters) for the first-letter buttons.
    std::vector<std::string> letters;

    bool kobarMode = false;
    std::string kobarEventName;
    int kobarSession = 0;
    std::filesystem::path kobarFolder;

    /// The current local time in a strftime format ("%d/%m/%Y %H:%M:%S").
    std::string localTime(const char* format) const;
    /// Today's date as yyyy-mm-dd.
    std::string isoDate() const;
    /// Today's date in the short form dd/mm/yyyy.
    std::string shortDate() const;
};

}  // namespace kestrova::app
