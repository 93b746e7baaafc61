#include "events/FileIo.h"

#include <cstdio>
#include <memory>

#include "app/Errors.h"
#include "platform/Platform.h"

namespace kestrova::events {

namespace fs = std::filesystem;

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openFile(const fs::path& file, const char* mode) {
#ifdef _WIN32
    std::wstring m(mode, mode + std::char_traits<char>::length(mode));
    return FilePtr(_wfopen(file.wstring().c_str(), m.c_str()));
#else
    return FilePtr(std::fopen(file.c_str(), mode));
#endif
}

bool seekTo(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(f, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}
}  // namespace

void FileIo::touch(const fs::path& file) {
    std::error_code ec;
    if (fs::exists(file, ec)) return;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    FilePtr f = openFile(file, "ab");
    if (!f) throw app::FileError("Cannot create file " + file.string());
}

void FileIo::writeAt(const fs::path& file, uint64_t offset, std::span<const uint8_t> bytes) {
    touch(file);
    FilePtr f = openFile(file, "r+b");
    if (!f) throw app::FileError("Cannot open file " + file.string() + " for writing");
    if (!seekTo(f.get(), offset) || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() ||
        std::fflush(f.get()) != 0 || (sync && !platform::syncFile(f.get())))
        throw app::FileError("Cannot write file " + file.string());
}

void FileIo::writePieces(const fs::path& file, const std::vector<Piece>& pieces) {
    if (pieces.empty()) return;
    touch(file);
    FilePtr f = openFile(file, "r+b");
    if (!f) throw app::FileError("Cannot open file " + file.string() + " for writing");
    for (auto& p : pieces)
        if (!seekTo(f.get(), p.offset) ||
            std::fwrite(p.bytes.data(), 1, p.bytes.size(), f.get()) != p.bytes.size())
            throw app::FileError("Cannot write file " + file.string());
    if (std::fflush(f.get()) != 0 || (sync && !platform::syncFile(f.get())))
        throw app::FileError("Cannot write file " + file.string());
}

size_t FileIo::readAt(const fs::path& file, uint64_t offset, std::span<uint8_t> out) {
    touch(file);
    FilePtr f = openFile(file, "rb");
    if (!f) throw app::FileError("Cannot open file " + file.string() + " for reading");
    if (!seekTo(f.get(), offset)) return 0;
    size_t n = std::fread(out.data(), 1, out.size(), f.get());
    if (std::ferror(f.get())) throw app::FileError("Cannot read file " + file.string());
    return n;
}

uint64_t FileIo::size(const fs::path& file) {
    std::error_code ec;
    auto s = fs::file_size(file, ec);
    return ec ? 0 : s;
}

void FileIo::replaceWhole(const fs::path& file, std::span<const uint8_t> bytes) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    fs::path tmp = file;
    tmp += ".tmp";
    {
        FilePtr f = openFile(tmp, "wb");
        if (!f) throw app::FileError("Cannot write file " + tmp.string());
        if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() ||
            std::fflush(f.get()) != 0 || (sync && !platform::syncFile(f.get())))
            throw app::FileError("Cannot write file " + tmp.string());
    }
    fs::rename(tmp, file, ec);
    if (ec) throw app::FileError("Cannot replace file " + file.string());
    if (sync) platform::syncFolder(file.has_parent_path() ? file.parent_path() : fs::path("."));
}

}  // namespace kestrova::events
