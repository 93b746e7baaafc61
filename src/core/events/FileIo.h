#pragma once
// Record-level file access. Every call opens the file, does its work and closes it again.
// Tests replace it to make writes fail part-way.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace kestrova::events {

class FileIo {
  public:
    virtual ~FileIo() = default;
    /// When true (the default) every write is forced to the disk before it returns, so a save also
    /// survives a power cut; when false only a crash of the program itself is covered.
    bool sync = true;
    /// Writes `bytes` at `offset`, creating the file when missing and extending it as needed.
    /// Throws app::FileError naming the file on failure.
    virtual void writeAt(const std::filesystem::path& file, uint64_t offset, std::span<const uint8_t> bytes);
    /// Writes several pieces into one file, opening it once; the default calls writeAt for each.
    struct Piece {
        uint64_t offset;
        std::span<const uint8_t> bytes;
    };
    virtual void writePieces(const std::filesystem::path& file, const std::vector<Piece>& pieces);
    /// Reads up to `out.size()` bytes at `offset`; returns how many were there.
    virtual size_t readAt(const std::filesystem::path& file, uint64_t offset, std::span<uint8_t> out);
    /// Size of the file, 0 when missing.
    virtual uint64_t size(const std::filesystem::path& file);
    /// Replaces `file` whole with `bytes`, durably: a reader sees the old file or the new one.
    virtual void replaceWhole(const std::filesystem::path& file, std::span<const uint8_t> bytes);
    /// Creates `file` empty when it does not exist.
    virtual void touch(const std::filesystem::path& file);
};

}  // namespace kestrova::events
