/*
 * Implements the platform calls declared in Platform.h, with one branch for Windows and one for
 * POSIX systems chosen by preprocessor tests. Folder lookups read environment variables first and
 * fall back to paths under the home folder, which itself falls back to the temp folder. File and
 * lock calls retry a system call interrupted by a signal (EINTR) and keep errno for the caller.
 * Both instance and folder locks are released only by destroying the returned FileInstanceLock,
 * which closes the handle or descriptor. Programs for the mail and opener calls start through
 * startDetached on POSIX, never through a shell.
 */
#include "platform/Platform.h"

#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace kestrova::platform {

namespace fs = std::filesystem;

// Names are tried in order and the first that loads wins; when none does, error_ keeps only the
// reason from the last name tried.
SharedLibrary::SharedLibrary(const std::vector<std::string>& names) {
    for (const auto& name : names) {
#ifdef _WIN32
        handle_ = reinterpret_cast<void*>(LoadLibraryA(name.c_str()));
        if (handle_) return;
        error_ = name + ": " + systemMessage(static_cast<int>(GetLastError()));
#else
        // RTLD_NOW resolves every symbol at load time, so a library with unresolved dependencies
        // fails here rather than at a later call; RTLD_LOCAL keeps its symbols from satisfying
        // other libraries.
        handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) return;
        const char* why = dlerror();
        // dlerror can return null, so a fallback text names the file.
        error_ = why ? why : name + ": not found";
#endif
    }
}

SharedLibrary::~SharedLibrary() {
    if (!handle_) return;
#ifdef _WIN32
    FreeLibrary(reinterpret_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
#ifdef _WIN32
    void* found = reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
#else
    void* found = dlsym(handle_, name);
#endif
    // Overwrites any earlier load error; after a failed bind, error() names the missing symbol.
    if (!found) error_ = std::string("the library has no ") + name;
    return found;
}

namespace {
// An unset variable and an empty one both give an empty path, so callers test only empty().
fs::path envPath(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? fs::path(v) : fs::path();
}
// Falls back from HOME to USERPROFILE and then to the temp folder, so the result is never empty.
fs::path home() {
    fs::path h = envPath("HOME");
    if (h.empty()) h = envPath("USERPROFILE");
    if (h.empty()) h = tempFolder();
    return h;
}
}  // namespace

fs::path userDataFolder() {
#ifdef _WIN32
    // Without APPDATA, Windows falls through to the same home-relative path used on Linux.
    if (auto p = envPath("APPDATA"); !p.empty()) return p;
#elif defined(__APPLE__)
    return home() / "Library" / "Application Support";
#else
    if (auto p = envPath("XDG_DATA_HOME"); !p.empty()) return p;
#endif
    return home() / ".local" / "share";
}

fs::path userConfigFolder() {
#ifdef _WIN32
    if (auto p = envPath("APPDATA"); !p.empty()) return p;
#elif defined(__APPLE__)
    return home() / "Library" / "Preferences";
#else
    if (auto p = envPath("XDG_CONFIG_HOME"); !p.empty()) return p;
#endif
    return home() / ".config";
}

fs::path machineDataFolder() {
#ifdef _WIN32
    if (auto p = envPath("PROGRAMDATA"); !p.empty()) return p;
#endif
    // Elsewhere the machine-wide folders are not writable by a user: keep the lists per user.
    return userDataFolder();
}

fs::path programFilesFolder() {
#ifdef _WIN32
    std::error_code ec;
    if (fs::exists("C:\\Program Files (x86)", ec)) return "c:\\Program Files (x86)";
    return "c:\\Program Files";
#else
    return "/opt";
#endif
}

fs::path programFile() {
    std::error_code ec;
#ifdef _WIN32
    std::wstring name(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    // A result equal to the buffer size (32768 wide characters) means the name was cut off, so it
    // counts as unknown.
    if (n == 0 || n >= name.size()) return {};
    name.resize(n);
    return fs::path(name);
#elif defined(__APPLE__)
    uint32_t size = 0;
    // The first call, with no buffer, only reports the size needed.
    _NSGetExecutablePath(nullptr, &size);
    std::string name(size, '\0');
    if (_NSGetExecutablePath(name.data(), &size) != 0) return {};
    // Trims the NUL padding left when the name is shorter than the reported size.
    name.resize(std::strlen(name.c_str()));
    auto p = fs::canonical(name, ec);
    // canonical resolves symlinks; if it fails, the unresolved path is still returned.
    return ec ? fs::path(name) : p;
#else
    // The /proc/self/exe link names the running executable; without /proc the result is empty.
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
#endif
}

fs::path tempFolder() {
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    // "." lets callers always build a path even when the system names no temp folder.
    return ec ? fs::path(".") : p;
}

std::FILE* createFile(const fs::path& path, bool ownerOnly) {
#ifdef _WIN32
    (void)ownerOnly;
    return _wfopen(path.wstring().c_str(), L"wb");
#else
    int fd;
    // Mode 0600 applies only when the file is new, and umask can narrow 0666 further.
    while ((fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0666)) <
               0 &&
           errno == EINTR) {
    }
    if (fd < 0) return nullptr;
    // A file that was there already keeps its permissions through open: they are set here.
    if (ownerOnly && ::fchmod(fd, 0600) != 0) {
        // errno is saved around close so the caller sees the reason fchmod failed.
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    // On fdopen failure the descriptor is closed here, since no FILE owns it yet.
    if (!f) ::close(fd);
    return f;
#endif
}

bool restrictFolderToOwner(const fs::path& folder) {
#ifdef _WIN32
    (void)folder;
    return true;
#else
    return ::chmod(folder.c_str(), 0700) == 0;
#endif
}

bool syncFile(std::FILE* f) {
    // fflush moves the stdio buffer to the system first; fsync or _commit alone would miss
    // unflushed data.
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return ::fsync(fileno(f)) == 0;
#endif
}

bool syncFolder(const fs::path& folder) {
#ifndef _WIN32
    int fd;
    // O_DIRECTORY makes a path that is not a folder fail here instead of being synced as a file.
    while ((fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (fd < 0) return false;
    int r;
    while ((r = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    const int error = errno;
    ::close(fd);
    errno = error;  // the caller reports the reason of the sync, not of the close
    return r == 0;
#else
    // Windows keeps a folder's entries with the files themselves; there is nothing to force.
    std::error_code ec;
    return fs::is_directory(folder, ec);
#endif
}

namespace {
class FileInstanceLock : public InstanceLock {
  public:
#ifdef _WIN32
    explicit FileInstanceLock(HANDLE h) : h_(h) {}
    ~FileInstanceLock() override { CloseHandle(h_); }
    HANDLE h_;
#else
    explicit FileInstanceLock(int fd) : fd_(fd) {}
    ~FileInstanceLock() override { ::close(fd_); }
    int fd_;
#endif
};
}  // namespace

std::unique_ptr<InstanceLock> acquireInstanceLock(const fs::path& path) {
    std::error_code ec;
    // A failure to create the parent folder is ignored; the open below then fails and gives
    // nullptr.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
#ifdef _WIN32
    // Share mode 0 makes the open itself the lock: a second copy cannot open the file while this
    // handle lives.
    HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<FileInstanceLock>(h);
#else
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    // LOCK_NB makes a held lock fail at once instead of blocking; the lock is released when the
    // descriptor closes.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileInstanceLock>(fd);
#endif
}

long currentProcessId() {
#ifdef _WIN32
    return static_cast<long>(GetCurrentProcessId());
#else
    return static_cast<long>(::getpid());
#endif
}

bool processRunning(long pid) {
    if (pid <= 0) return false;
#ifdef _WIN32
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // Access denied means a process with that id exists but belongs to someone else, so it counts
    // as running.
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return running;
#else
    // Signal 0 only checks the id; EPERM means the process exists but cannot be signalled by this
    // user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

std::string systemMessage(int error) {
#ifdef _WIN32
    char buf[256];
    if (strerror_s(buf, sizeof buf, error) == 0) return buf;
    return "error " + std::to_string(error);
#else
    return std::strerror(error);
#endif
}

FolderLockResult acquireFolderLock(const fs::path& path, const std::string& program, int waitMs) {
    FolderLockResult r;
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // A negative wait is treated as zero, giving a single try; for example waitMs 100 allows
    // roughly five tries 20 ms apart.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    const std::string self = program + " (process " + std::to_string(currentProcessId()) + ")";
#ifdef _WIN32
    HANDLE h =
        CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        r.error = systemMessage(static_cast<int>(GetLastError()));
        return r;
    }
    // The lock covers a byte far past the text, so that the others can still read who holds it.
    for (;;) {
        OVERLAPPED at{};
        at.Offset = 0;
        // OffsetHigh 1 puts the locked byte at offset 2^32, far past any name written at the
        // start.
        at.OffsetHigh = 1;
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) break;
        if (std::chrono::steady_clock::now() >= until) {
            char buf[200] = {};
            DWORD got = 0;
            SetFilePointer(h, 0, nullptr, FILE_BEGIN);
            // c_str() cuts the text at its first NUL, so stray zero bytes do not reach the
            // message.
            if (ReadFile(h, buf, sizeof buf - 1, &got, nullptr)) r.holder = std::string(buf, got).c_str();
            CloseHandle(h);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    DWORD put = 0;
    WriteFile(h, self.data(), static_cast<DWORD>(self.size()), &put, nullptr);
    r.lock = std::make_unique<FileInstanceLock>(h);
#else
    int fd;
    while ((fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) < 0 && errno == EINTR) {
    }
    if (fd < 0) {
        r.error = systemMessage(errno);
        return r;
    }
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        // EWOULDBLOCK means another holder; any other error stops at once with the system's
        // reason.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            r.error = systemMessage(errno);
            ::close(fd);
            return r;
        }
        if (std::chrono::steady_clock::now() >= until) {
            // The holder writes its name just after it takes the lock: a moment's grace for the text.
            for (int tries = 0; tries < 10 && r.holder.empty(); ++tries) {
                char buf[200];
                ssize_t got = ::pread(fd, buf, sizeof buf - 1, 0);
                if (got > 0) r.holder = std::string(buf, static_cast<size_t>(got)).c_str();
                if (r.holder.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::close(fd);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Who holds it, for the others to say; a failure here loses only that text.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, self.data(), self.size(), 0);
    r.lock = std::make_unique<FileInstanceLock>(fd);
#endif
    return r;
}

#ifndef _WIN32
namespace {
// Starts `argv` (looked up on the PATH, no shell between) without waiting for it; false when it could
// not be started. It runs in a grandchild that the system adopts, so no child of ours is left
// unreaped, and it outlives us. A pipe that closes on exec tells whether it started: a failed exec
// writes its error number into it.
bool startDetached(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
#ifdef __linux__
    // Close-on-exec on both ends is what makes a successful exec close the write end without
    // writing.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
#else
    if (::pipe(fds) != 0) return false;
    for (int fd : fds) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#endif
    pid_t child = fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0) {
        ::close(fds[0]);
        pid_t grandchild = fork();
        // The middle child exits at once (1 if the second fork failed), leaving the grandchild to
        // be adopted by the system.
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        ::setsid();
        execvp(argv[0], argv.data());
        int error = errno;
        (void)!::write(fds[1], &error, sizeof error);
        _exit(127);
    }
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = ::read(fds[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(fds[0]);
    // Zero bytes read means the exec succeeded; an error number read means it failed.
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace
#endif

bool openWithAssociatedProgram(const std::string& target) {
#ifdef _WIN32
    auto r = reinterpret_cast<intptr_t>(
        ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32.
    return r > 32;
#elif defined(__APPLE__)
    return startDetached({"open", target});
#else
    return startDetached({"xdg-open", target});
#endif
}

namespace {
// Encodes every byte outside letters, digits and "-_.~@" as two uppercase hex digits; for example
// a space, 0x20, becomes "%20". The "@" stays so an address reads as written.
std::string percentEncoded(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '@') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
}  // namespace

std::string mailtoAddress(const std::string& recipient, const std::string& subject) {
    return "mailto:" + percentEncoded(recipient) + "?subject=" + percentEncoded(subject);
}

bool composeMail(const std::string& recipient, const std::string& subject,
                 const std::vector<std::filesystem::path>& attachments) {
#ifdef _WIN32
    (void)attachments;
    return openWithAssociatedProgram(mailtoAddress(recipient, subject));
#elif defined(__APPLE__)
    (void)attachments;
    return startDetached({"open", mailtoAddress(recipient, subject)});
#else
    std::vector<std::string> args = {"xdg-email", "--utf8", "--subject", subject};
    for (const auto& a : attachments) {
        args.push_back("--attach");
        args.push_back(a.string());
    }
    // An address never begins with "-": such a text would be read as an option.
    if (recipient.empty() || recipient[0] == '-') return false;
    args.push_back(recipient);
    return startDetached(args);
#endif
}

#ifdef _WIN32
CNumbersOnThisThread::CNumbersOnThisThread() {
    // Per-thread locale mode makes the setlocale calls below change only this thread; the old mode
    // is restored in the destructor.
    mode_ = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char* now = std::setlocale(LC_NUMERIC, nullptr);
    // The current LC_NUMERIC name is copied to the heap because setlocale's returned buffer may be
    // overwritten by the next call.
    numbers_ = now ? new std::string(now) : nullptr;
    std::setlocale(LC_NUMERIC, "C");
}
CNumbersOnThisThread::~CNumbersOnThisThread() {
    if (numbers_) std::setlocale(LC_NUMERIC, static_cast<std::string*>(numbers_)->c_str());
    delete static_cast<std::string*>(numbers_);
    _configthreadlocale(mode_);
}
#else
CNumbersOnThisThread::CNumbersOnThisThread() {
    // When newlocale fails, numbers_ stays null and the thread's locale is left unchanged, so the
    // destructor has nothing to undo.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    numbers_ = c;
    if (c) previous_ = uselocale(c);
}
CNumbersOnThisThread::~CNumbersOnThisThread() {
    if (!numbers_) return;
    // The previous locale is reinstated before the C locale is freed, since a locale in use must
    // not be freed.
    uselocale(static_cast<locale_t>(previous_));
    freelocale(static_cast<locale_t>(numbers_));
}
#endif

void ignoreBrokenPipes() {
#ifndef _WIN32
    // With SIGPIPE ignored, a write to a closed pipe or socket fails with EPIPE instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace kestrova::platform
