#pragma once
// The few calls that differ between operating systems.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace kestrova::platform {

/// The user's application-data folder (~/.local/share on Linux, %APPDATA% on Windows).
std::filesystem::path userDataFolder();
/// The user's configuration folder (~/.config on Linux, %APPDATA% on Windows).
std::filesystem::path userConfigFolder();
/// The machine-wide application-data folder where this user may write (%PROGRAMDATA% on Windows).
std::filesystem::path machineDataFolder();
/// Where other programs are installed ("Program Files (x86)" when it exists on Windows, /opt elsewhere).
std::filesystem::path programFilesFolder();
/// The folder for temporary files.
std::filesystem::path tempFolder();

/// Forces a written file's data to the disk; false when the system refuses.
bool syncFile(std::FILE* f);
/// Forces a folder's entries (after a rename) to the disk; true where the system has nothing to force.
/// False when the folder cannot be opened (a missing one included) or the system refuses.
bool syncFolder(const std::filesystem::path& folder);

/// Held while this copy of the program runs; another copy sees it taken.
class InstanceLock {
  public:
    virtual ~InstanceLock() = default;
};
/// Takes the lock file at `path`; nullptr when another running copy already holds it.
std::unique_ptr<InstanceLock> acquireInstanceLock(const std::filesystem::path& path);

/// Opens a file or web address with the program the system associates with it, without waiting for
/// it; false when the opener could not be started. Leaves no child process behind.
bool openWithAssociatedProgram(const std::string& target);

}  // namespace kestrova::platform
