// Loaded into a program under test (LD_PRELOAD): notes each forcing of a file to the disk and each
// rename, in the order they happen, one line each in the file $KESTROVA_SYNC_LOG ("fsync PATH",
// "rename FROM TO"), so that a test can tell whether a file reached the disk before it was renamed
// into place.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void note(const std::string& line) {
    const char* log = std::getenv("KESTROVA_SYNC_LOG");
    if (!log || !*log) return;
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

std::string pathOf(int fd) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("?");
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
    static auto real = next<int (*)(int)>("fsync");
    note("fsync " + pathOf(fd));
    return real(fd);
}

int fdatasync(int fd) {
    static auto real = next<int (*)(int)>("fdatasync");
    note("fsync " + pathOf(fd));
    return real(fd);
}

int rename(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("rename");
    const int r = real(from, to);
    if (r == 0) note(std::string("rename ") + from + " " + to);
    return r;
}

}  // extern "C"
