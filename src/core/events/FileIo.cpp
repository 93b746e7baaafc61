/*
 * Reads and writes the event files through short-lived handles: each public call opens a Handle,
 * transfers, forces the data to disk when sync is set, closes, and turns the first recorded error
 * into an app::FileError through fail. Handle hides the platform split, with stdio streams on
 * Windows and raw descriptors elsewhere. Replacement streams into a BufferedNewFile on a
 * temporaryName beside the target, renames it over on commit and then syncs the folder.
 * removeLeftTemporaries clears such files left by processes no longer running.
 */
#include "events/FileIo.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/Errors.h"
#include "platform/Platform.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrova::events {

namespace fs = std::filesystem;

namespace {

// Builds the message from the action, the path and, only for a nonzero error number, the system's
// text, then throws.
[[noreturn]] void fail(const std::string& what, const fs::path& file, int error) {
    std::string text = what + " " + file.string();
    if (error != 0) text += ": " + platform::systemMessage(error);
    throw app::FileError(text);
}

enum class Mode { Read, Update, Create };

// One open file. Every call retries what a signal interrupted and carries on after a short transfer,
// so a failure is always a real one, with its error number.
class Handle {
  public:
    // Never throws: a failed open leaves error set and ok() false, so each caller decides, for
    // example readAt treating ENOENT as an empty result.
    Handle(const fs::path& file, Mode mode) {
#ifdef _WIN32
        const wchar_t* m = mode == Mode::Read ? L"rb" : mode == Mode::Update ? L"r+b" : L"wb";
        if (mode == Mode::Update) {
            // r+b fails on a missing file, so Update first opens in append mode, which creates the
            // file without touching existing bytes, and closes it again.
            if (std::FILE* probe = _wfopen(file.wstring().c_str(), L"ab")) std::fclose(probe);
        }
        f_ = _wfopen(file.wstring().c_str(), m);
        error = f_ ? 0 : errno;
#else
        int flags = mode == Mode::Read     ? O_RDONLY
                    : mode == Mode::Update ? O_RDWR | O_CREAT
                                           : O_WRONLY | O_CREAT | O_TRUNC;
        while ((fd_ = ::open(file.c_str(), flags | O_CLOEXEC, 0644)) < 0 && errno == EINTR) {
        }
        error = fd_ < 0 ? errno : 0;
#endif
    }
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool ok() const { return error == 0; }
    // Zero while nothing has failed; once set it keeps the first failure, so a later error such as
    // one from close does not hide the cause.
    int error = 0;

    /// Reads up to n bytes at `offset`, fewer only at the end of the file.
    size_t readAt(uint8_t* p, size_t n, uint64_t offset) {
        size_t got = 0;
#ifdef _WIN32
        if (_fseeki64(f_, static_cast<long long>(offset), SEEK_SET) != 0) return keep(errno), 0;
        got = std::fread(p, 1, n, f_);
        if (std::ferror(f_)) keep(errno ? errno : EIO);
#else
        // Each pread continues from offset plus what has arrived, so a short read just goes on; 0
        // means end of file, and an error stops with the bytes read so far and records it.
        while (got < n) {
            ssize_t r = ::pread(fd_, p + got, n - got, static_cast<off_t>(offset + got));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                keep(errno);
                break;
            }
            if (r == 0) break;
            got += static_cast<size_t>(r);
        }
#endif
        return got;
    }
    bool writeAt(const uint8_t* p, size_t n, uint64_t offset) {
#ifdef _WIN32
        if (_fseeki64(f_, static_cast<long long>(offset), SEEK_SET) != 0) return keep(errno);
        if (std::fwrite(p, 1, n, f_) != n) return keep(errno ? errno : EIO);
        return true;
#else
        size_t put = 0;
        while (put < n) {
            // A pwrite that reports 0 bytes is counted as EIO, so the loop cannot spin forever.
            ssize_t r = ::pwrite(fd_, p + put, n - put, static_cast<off_t>(offset + put));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return keep(errno);
            if (r == 0) return keep(EIO);
            put += static_cast<size_t>(r);
        }
        return true;
#endif
    }
    bool append(const uint8_t* p, size_t n) {
#ifdef _WIN32
        if (std::fwrite(p, 1, n, f_) != n) return keep(errno ? errno : EIO);
        return true;
#else
        size_t put = 0;
        while (put < n) {
            ssize_t r = ::write(fd_, p + put, n - put);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return keep(errno);
            if (r == 0) return keep(EIO);
            put += static_cast<size_t>(r);
        }
        return true;
#endif
    }
    bool sync() {
#ifdef _WIN32
        if (std::fflush(f_) != 0 || _commit(_fileno(f_)) != 0) return keep(errno ? errno : EIO);
        return true;
#else
        int r;
        while ((r = ::fsync(fd_)) != 0 && errno == EINTR) {
        }
        return r == 0 || keep(errno);
#endif
    }
    // Grows the file and never shrinks it. On Windows zeros are appended from the current end in
    // blocks of 4096: 10000 bytes from empty takes 4096, 4096 and 1808.
    bool reserve(uint64_t size) {
#ifdef _WIN32
        if (_fseeki64(f_, 0, SEEK_END) != 0) return keep(errno);
        long long at = _ftelli64(f_);
        if (at < 0) return keep(errno);
        static const uint8_t zeros[4096] = {};
        for (uint64_t pos = static_cast<uint64_t>(at); pos < size;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof zeros, size - pos));
            if (std::fwrite(zeros, 1, n, f_) != n) return keep(errno ? errno : ENOSPC);
            pos += n;
        }
        return std::fflush(f_) == 0 || keep(errno ? errno : ENOSPC);
#else
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return keep(errno);
        if (static_cast<uint64_t>(st.st_size) >= size) return true;
#if defined(__linux__)
        int r;
        while ((r = ::posix_fallocate(fd_, 0, static_cast<off_t>(size))) == EINTR) {
        }
        if (r == 0) return true;
        // posix_fallocate returns the error number itself rather than setting errno; EOPNOTSUPP
        // and EINVAL fall through to writing zeros, any other error fails.
        if (r != EOPNOTSUPP && r != EINVAL) return keep(r);
#endif
        // No reservation on this file system: write the zeros themselves.
        static const uint8_t zeros[4096] = {};
        for (uint64_t pos = static_cast<uint64_t>(st.st_size); pos < size;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof zeros, size - pos));
            if (!writeAt(zeros, n, pos)) return false;
            pos += n;
        }
        return true;
#endif
    }
    bool truncate(uint64_t size) {
#ifdef _WIN32
        return _chsize_s(_fileno(f_), static_cast<long long>(size)) == 0 || keep(errno);
#else
        int r;
        while ((r = ::ftruncate(fd_, static_cast<off_t>(size))) != 0 && errno == EINTR) {
        }
        return r == 0 || keep(errno);
#endif
    }
    // A second call, such as the destructor's after an explicit close, does nothing but report
    // whether an error is held; the handle is cleared before the error is recorded, so it is never
    // closed twice.
    bool close() {
#ifdef _WIN32
        if (!f_) return error == 0;
        bool ok = std::fclose(f_) == 0;
        f_ = nullptr;
        return ok || keep(errno ? errno : EIO);
#else
        if (fd_ < 0) return error == 0;
        // A close that a signal interrupts has still closed the file on this system: never retried.
        bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok || errno == EINTR || keep(errno);
#endif
    }

  private:
    // Records e, or EIO for 0, only while no error is held, and always returns false, so callers
    // can write return keep(errno) or r == 0 || keep(errno).
    bool keep(int e) {
        if (error == 0) error = e ? e : EIO;
        return false;
    }
#ifdef _WIN32
    std::FILE* f_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Collects small writes in a kBuffer-byte buffer appended to a Create handle; nothing is certain
// to be written, synced or checked on close until finish.
class BufferedNewFile : public FileIo::NewFile {
  public:
    BufferedNewFile(const fs::path& file, bool sync) : path_(file), sync_(sync), h_(file, Mode::Create) {
        if (!h_.ok()) fail("Cannot write file", path_, h_.error);
        buffer_.reserve(kBuffer);
    }
    void write(std::span<const uint8_t> bytes) override {
        // Flushing first keeps the bytes in order: with 900 KiB buffered, a 200 KiB write sends
        // the 900 KiB out and then buffers the 200 KiB; a write of kBuffer or more then goes
        // straight to the file.
        if (buffer_.size() + bytes.size() > kBuffer) flush();
        if (bytes.size() >= kBuffer) {
            if (!h_.append(bytes.data(), bytes.size())) fail("Cannot write file", path_, h_.error);
            return;
        }
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }
    void finish() override {
        flush();
        // Close is called explicitly even without sync, so its error is reported here rather than
        // lost in the destructor.
        if ((sync_ && !h_.sync()) || !h_.close()) fail("Cannot write file", path_, h_.error);
    }

  private:
    static constexpr size_t kBuffer = 1 << 20;
    void flush() {
        if (!buffer_.empty() && !h_.append(buffer_.data(), buffer_.size()))
            fail("Cannot write file", path_, h_.error);
        buffer_.clear();
    }
    fs::path path_;
    bool sync_;
    Handle h_;
    std::vector<uint8_t> buffer_;
};

void makeParent(const fs::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

}  // namespace

fs::path FileIo::temporaryName(const fs::path& file) {
    // The process id plus a counter shared by all threads of the process keeps names apart: for
    // Events.dat, process 512 and the third call, Events.dat.512.3.tmp.
    static std::atomic<unsigned> count{0};
    fs::path tmp = file;
    tmp += "." + std::to_string(platform::currentProcessId()) + "." + std::to_string(++count) + ".tmp";
    return tmp;
}

std::vector<fs::path> FileIo::removeLeftTemporaries(const fs::path& folder,
                                                    const std::vector<std::string>& bases) {
    // base + "." + process + "." + count + ".tmp": the process, or -1 when the name is not one of these.
    auto processOf = [](const std::string& name, const std::string& base) -> long {
        // Tracing Events.dat.512.3.tmp against base Events.dat: prefix and dot match, middle drops
        // the base, its dot and the four-character suffix to leave 512.3, the dot at index 3
        // splits it, and 512 is returned.
        if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 ||
            name[base.size()] != '.' || !name.ends_with(".tmp"))
            return -1;
        const std::string middle = name.substr(base.size() + 1, name.size() - base.size() - 5);
        const size_t dot = middle.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == middle.size() || dot > 18 ||
            middle.find_first_not_of("0123456789.") != std::string::npos ||
            middle.find('.', dot + 1) != std::string::npos)
            return -1;
        return std::stol(middle.substr(0, dot));
    };
    std::vector<fs::path> removed;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        for (const auto& base : bases) {
            const long pid = processOf(name, base);
            if (pid < 0) continue;
            if (!platform::processRunning(pid) && entry.is_regular_file(ec) && fs::remove(entry.path(), ec))
                removed.push_back(entry.path());
            // A name is tried against later bases only until one matches; a temporary whose
            // process still runs is kept.
            break;
        }
    }
    return removed;
}

void FileIo::touch(const fs::path& file) {
    std::error_code ec;
    if (fs::exists(file, ec)) return;
    makeParent(file);
    Handle h(file, Mode::Update);
    if (!h.ok() || !h.close()) fail("Cannot create file", file, h.error);
}

namespace {
// An empty list returns before anything is opened, so no file or folder is created; overlapping
// pieces leave the later one's bytes.
void writeAll(const fs::path& file, const std::vector<FileIo::Piece>& pieces, bool sync) {
    if (pieces.empty()) return;
    makeParent(file);
    Handle h(file, Mode::Update);
    if (!h.ok()) fail("Cannot open file", file, h.error);
    for (auto& p : pieces)
        if (!h.writeAt(p.bytes.data(), p.bytes.size(), p.offset)) fail("Cannot write file", file, h.error);
    if ((sync && !h.sync()) || !h.close()) fail("Cannot write file", file, h.error);
}
}  // namespace

void FileIo::writeAt(const fs::path& file, uint64_t offset, std::span<const uint8_t> bytes) {
    writeAll(file, {{offset, bytes}}, sync);
}

void FileIo::writePieces(const fs::path& file, const std::vector<Piece>& pieces) {
    writeAll(file, pieces, sync);
}

size_t FileIo::readAt(const fs::path& file, uint64_t offset, std::span<uint8_t> out) {
    Handle h(file, Mode::Read);
    if (!h.ok()) {
        if (h.error == ENOENT) return 0;
        fail("Cannot open file", file, h.error);
    }
    size_t n = h.readAt(out.data(), out.size(), offset);
    if (!h.ok()) fail("Cannot read file", file, h.error);
    return n;
}

bool FileIo::readWhole(const fs::path& file, std::vector<uint8_t>& out) {
    out.clear();
    Handle h(file, Mode::Read);
    if (!h.ok()) {
        if (h.error == ENOENT) return false;
        fail("Cannot open file", file, h.error);
    }
    // Read to the end rather than to the size seen first: a file that grows or shrinks meanwhile is
    // still read as it stands.
    out.resize(static_cast<size_t>(size(file)) + 1);
    // The buffer is one byte larger than the file: an unchanged 100-byte file stops after one
    // read, 100 < 101; one grown to 150 fills all 101, the buffer doubles to 202, and the next
    // read from offset 101 brings got to 150.
    size_t got = 0;
    for (;;) {
        got += h.readAt(out.data() + got, out.size() - got, got);
        if (!h.ok()) fail("Cannot read file", file, h.error);
        if (got < out.size()) break;
        out.resize(out.size() * 2);
    }
    out.resize(got);
    return true;
}

// Any error, a missing file included, reads as 0.
uint64_t FileIo::size(const fs::path& file) {
    std::error_code ec;
    auto s = fs::file_size(file, ec);
    return ec ? 0 : s;
}

void FileIo::reserve(const fs::path& file, uint64_t length) {
    if (size(file) >= length) return;
    makeParent(file);
    Handle h(file, Mode::Update);
    if (!h.ok()) fail("Cannot open file", file, h.error);
    // Measured after the Update open, which may have just created the file, so this is the length
    // restored on failure.
    const uint64_t before = size(file);
    if (h.reserve(length) && (!sync || h.sync()) && h.close()) return;
    const int error = h.error;
    h.truncate(before);
    fail("Cannot write file", file, error);
}

void FileIo::truncate(const fs::path& file, uint64_t length) {
    Handle h(file, Mode::Update);
    if (!h.ok() || !h.truncate(length) || (sync && !h.sync()) || !h.close())
        fail("Cannot write file", file, h.error);
}

std::unique_ptr<FileIo::NewFile> FileIo::create(const fs::path& file) {
    makeParent(file);
    return std::make_unique<BufferedNewFile>(file, sync);
}

void FileIo::syncFolder(const fs::path& folder) {
    if (sync && !platform::syncFolder(folder)) fail("Cannot force to the disk the folder", folder, errno);
}

std::error_code FileIo::rename(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
}

void FileIo::replaceWhole(const fs::path& file, std::span<const uint8_t> bytes) {
    Replacement replacement(*this, file);
    replacement.write(bytes);
    replacement.commit();
}

FileIo::Replacement::Replacement(FileIo& io, fs::path file)
    : io_(io), file_(std::move(file)), temporary_(temporaryName(file_)) {
    makeParent(file_);
    out_ = io_.create(temporary_);
}

FileIo::Replacement::~Replacement() {
    if (committed_) return;
    out_.reset();
    std::error_code ec;
    fs::remove(temporary_, ec);
}

void FileIo::Replacement::write(std::span<const uint8_t> bytes) {
    if (committed_) throw std::logic_error("a replacement already committed is written to");
    out_->write(bytes);
}

void FileIo::Replacement::commit() {
    if (committed_) throw std::logic_error("a replacement is committed twice");
    // finish throws on a failed flush, sync or close, leaving committed_ false so the destructor
    // removes the temporary file.
    out_->finish();
    out_.reset();
    if (std::error_code ec = io_.rename(temporary_, file_)) fail("Cannot replace file", file_, ec.value());
    // Set before syncFolder, so that if only the folder sync throws, the destructor leaves the
    // renamed file alone.
    committed_ = true;
    io_.syncFolder(folderOf(file_));
}

}  // namespace kestrova::events
