#pragma once
// File access of the event files. Every call opens the file, does its work and closes it again.
// Failures throw app::FileError naming the file and giving the system's reason ("No space left on
// device"). Tests replace it to make writes fail part-way.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace kestrova::events {

class FileIo {
  public:
    virtual ~FileIo() = default;
    /// When true (the default) every write is forced to the disk before it returns, so a save also
    /// survives a power cut; when false only a crash of the program itself is covered.
    bool sync = true;
    /// Writes `bytes` at `offset`, creating the file when missing and extending it as needed.
    virtual void writeAt(const std::filesystem::path& file, uint64_t offset, std::span<const uint8_t> bytes);
    /// Writes several pieces into one file, opening it once; the default calls writeAt for each.
    struct Piece {
        uint64_t offset;
        std::span<const uint8_t> bytes;
    };
    virtual void writePieces(const std::filesystem::path& file, const std::vector<Piece>& pieces);
    /// Reads up to `out.size()` bytes at `offset`; returns how many were there (0 for a missing file).
    virtual size_t readAt(const std::filesystem::path& file, uint64_t offset, std::span<uint8_t> out);
    /// Reads the whole file into `out`; false, with `out` empty, when the file does not exist.
    virtual bool readWhole(const std::filesystem::path& file, std::vector<uint8_t>& out);
    /// Size of the file, 0 when missing.
    virtual uint64_t size(const std::filesystem::path& file);
    /// Makes the file `size` bytes long, the space reserved on the disk, so that later writes within
    /// it cannot run out of space. A file already that long is left alone; on failure it keeps its
    /// old length.
    virtual void reserve(const std::filesystem::path& file, uint64_t size);
    /// Cuts the file back to `size` bytes.
    virtual void truncate(const std::filesystem::path& file, uint64_t size);

    /// A new file written from the start, buffered. Nothing is promised until `finish` returns.
    class NewFile {
      public:
        virtual ~NewFile() = default;
        virtual void write(std::span<const uint8_t> bytes) = 0;
        /// Flushes, forces to the disk when the FileIo syncs, and closes.
        virtual void finish() = 0;
    };
    /// Creates (or empties) `file` for writing from the start.
    virtual std::unique_ptr<NewFile> create(const std::filesystem::path& file);

    /// Replaces `file` whole with `bytes`: written to a temporary file of this writer's own beside it,
    /// then renamed over it, so a reader sees the old file or the new one. On failure the temporary
    /// file is removed and `file` is as it was, unless only the final forcing of the folder failed
    /// (the message says so; the new file is in place then).
    virtual void replaceWhole(const std::filesystem::path& file, std::span<const uint8_t> bytes);

    /// The same replacement written piece by piece, for a new file too large to hold in memory first:
    /// the pieces go to the temporary file as they come, `commit` renames it over `file`, and a
    /// replacement dropped uncommitted (a write that failed, or a caller that gave up) removes the
    /// temporary file and leaves `file` as it was.
    class Replacement {
      public:
        Replacement(FileIo& io, std::filesystem::path file);
        ~Replacement();
        Replacement(const Replacement&) = delete;
        Replacement& operator=(const Replacement&) = delete;
        void write(std::span<const uint8_t> bytes);
        void commit();

      private:
        FileIo& io_;
        std::filesystem::path file_, temporary_;
        std::unique_ptr<NewFile> out_;
        bool committed_ = false;
    };
    /// Forces the folder's entries to the disk when the FileIo syncs.
    virtual void syncFolder(const std::filesystem::path& folder);
    /// Renames `from` over `to` in one step; the system's error when it cannot (another file system).
    virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to);
    /// Creates `file` empty when it does not exist.
    virtual void touch(const std::filesystem::path& file);

    /// A name beside `file` that no other writer uses: `file` + "." + process + "." + count + ".tmp".
    static std::filesystem::path temporaryName(const std::filesystem::path& file);
    /// Removes from `folder` the temporary files (names made by `temporaryName`) of the files named
    /// `bases` whose process no longer runs: what a writer killed on its way left. Returns them.
    static std::vector<std::filesystem::path> removeLeftTemporaries(const std::filesystem::path& folder,
                                                                    const std::vector<std::string>& bases);
};

}  // namespace kestrova::events
