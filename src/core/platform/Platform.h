#pragma once
// The few calls that differ between operating systems.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestrova::platform {

/// The user's application-data folder (~/.local/share on Linux, %APPDATA% on Windows).
std::filesystem::path userDataFolder();
/// The user's configuration folder (~/.config on Linux, %APPDATA% on Windows).
std::filesystem::path userConfigFolder();
/// The machine-wide application-data folder where this user may write (%PROGRAMDATA% on Windows).
std::filesystem::path machineDataFolder();
/// Where other programs are installed ("Program Files (x86)" when it exists on Windows, /opt elsewhere).
std::filesystem::path programFilesFolder();
/// The running program's own file; empty when the system does not say.
std::filesystem::path programFile();
/// The folder for temporary files.
std::filesystem::path tempFolder();

/// Creates (or empties) `path` for writing in binary. With `ownerOnly` the file is readable and
/// writable by its owner alone from the moment it exists (where the system keeps such permissions;
/// elsewhere the user's own folders keep it). nullptr, with errno set, when it cannot be opened.
std::FILE* createFile(const std::filesystem::path& path, bool ownerOnly);
/// Makes a folder reachable by its owner alone (where the system keeps such permissions); false when
/// the system refuses.
bool restrictFolderToOwner(const std::filesystem::path& folder);

/// Forces a written file's data to the disk; false when the system refuses.
bool syncFile(std::FILE* f);
/// Forces a folder's entries (after a rename) to the disk; true where the system has nothing to force.
/// False, with errno set, when the folder cannot be opened (a missing one included) or the system refuses.
bool syncFolder(const std::filesystem::path& folder);

/// Held while this copy of the program runs; another copy sees it taken.
class InstanceLock {
  public:
    virtual ~InstanceLock() = default;
};
/// Takes the lock file at `path`; nullptr when another running copy already holds it.
std::unique_ptr<InstanceLock> acquireInstanceLock(const std::filesystem::path& path);

/// The lock on a data folder: every program that writes the folder's files holds it while it works.
/// `program` and this process's id are written into the lock file for the others to name.
struct FolderLockResult {
    /// Held while it lives; nullptr when the lock could not be had.
    std::unique_ptr<InstanceLock> lock;
    /// When refused: "PROGRAM (process PID)" of the holder as its lock file says, empty when unknown.
    std::string holder;
    /// When refused for another reason than a holder (the file cannot be made): the system's reason.
    std::string error;
};
/// Takes the lock file at `path`, trying again for up to `waitMs` milliseconds while another process
/// holds it.
FolderLockResult acquireFolderLock(const std::filesystem::path& path, const std::string& program, int waitMs);

/// A shared library loaded while the program runs, for one that only some commands need: the program's
/// start then does not pay for loading and binding it and the libraries it brings with it.
class SharedLibrary {
  public:
    /// Loads the first of `names` the system finds (a file name is looked for where the system looks
    /// for libraries); `error()` says why when none loads.
    explicit SharedLibrary(const std::vector<std::string>& names);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    /// The system's reason when nothing loaded, or the name of a symbol `symbol` did not find.
    const std::string& error() const { return error_; }
    /// The address of the function `name`; nullptr (noting it in `error()`) when the library lacks it.
    void* symbol(const char* name);
    /// Sets `function` to the library's function `name`; false (noting it in `error()`) when it lacks it.
    template <class F>
    bool bind(F& function, const char* name) {
        function = reinterpret_cast<F>(symbol(name));
        return function != nullptr;
    }

  private:
    void* handle_ = nullptr;
    std::string error_;
};

/// This process's id.
long currentProcessId();
/// Whether a process with id `pid` runs on this machine (a process of another user counts; an id the
/// system does not know does not).
bool processRunning(long pid);

/// Keeps the process alive when a peer closes a connection it is writing to (a broken pipe is then an
/// error of that write, not the end of the program). Nothing to do where the system has no such signal.
void ignoreBrokenPipes();

/// The system's text for an error number ("No space left on device").
std::string systemMessage(int error);

/// Opens a file or web address with the program the system associates with it, without waiting for
/// it; false when the opener could not be started. Leaves no child process behind.
bool openWithAssociatedProgram(const std::string& target);

/// "mailto:" + the recipient + "?subject=" + the subject, both percent-encoded.
std::string mailtoAddress(const std::string& recipient, const std::string& subject);
/// Hands a new mail to the PC's mail program for the user to send (xdg-email on Linux, with the
/// attachments; elsewhere a mailto: address, without them). No shell sees the texts. False when the
/// mail program could not be started.
bool composeMail(const std::string& recipient, const std::string& subject,
                 const std::vector<std::filesystem::path>& attachments);

/// While it lives, the C library's number formatting on this thread uses the C locale ("1.5"), whatever
/// locale the program runs under: for libraries that write numbers with printf.
class CNumbersOnThisThread {
  public:
    CNumbersOnThisThread();
    ~CNumbersOnThisThread();
    CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
    CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

  private:
    void* previous_ = nullptr;
    void* numbers_ = nullptr;
    int mode_ = 0;
};

}  // namespace kestrova::platform
