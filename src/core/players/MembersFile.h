#pragma once
// The members file: one 263-byte record per player, record n holding player id n. Every operation
// opens the file, does its work and closes it; nothing of it is kept in memory.
//
// Writes of single records are crash-safe: the records of one write go first to a journal beside the
// file (replaced whole, so it is either there complete or not at all), then in place, then the
// journal is removed. The next operation completes a journal left by a write that was cut short, so
// each record reads wholly as before or wholly as after a write, and the others are never touched.
// Writes that replace the whole file (imports, renumbering) write a new file and rename it over the
// old one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "events/FileIo.h"
#include "players/MemberCodec.h"
#include "players/PlayerLookup.h"

namespace kestrova::players {

/// The highest player id the program gives one player at a time; imports and "Change PID" may use
/// kMaxPlayerId itself.
inline constexpr int kMaxAddedPlayerId = 349999;
inline constexpr int kMaxPlayerId = 350000;

class MembersFile : public PlayerLookup {
  public:
    /// The members file `file`. With `writable` false nothing is ever written (an unfinished write
    /// is read as it will stand).
    explicit MembersFile(std::filesystem::path file, std::shared_ptr<events::FileIo> io = nullptr,
                         bool writable = true);

    const std::filesystem::path& path() const { return file_; }
    /// Points at another members file (after "Change Database"); the look-ups rebuild.
    void setPath(std::filesystem::path file);
    std::filesystem::path journalPath() const;
    /// True when the file may be written: write access now, or a writer gate to get it.
    bool writable() const { return writable_ || static_cast<bool>(gate_); }
    /// For a file open for reading in a program that may write later: `takeLock` takes the data
    /// folder's lock or throws app::WriteRefused naming the holder; called before the first write.
    void setWriterGate(std::function<void()> takeLock) { gate_ = std::move(takeLock); }
    /// The NBO whose rank titles `rankTitle` gives.
    void setNbo(std::string nbo) { nbo_ = std::move(nbo); }
    const std::string& nbo() const { return nbo_; }

    // PlayerLookup
    int recordCount() const override;
    std::optional<MemberRecord> readRecord(int pid) const override;
    void forEachInUse(const std::function<void(const MemberRecord&)>& each) const override;
    /// allocatePid, then saveMember there; 0 when the file is full.
    int addMember(const MemberRecord& record) override;
    uint64_t revision() const override;
    std::string rankTitle(int mpRank) const override;
    std::string gradeBandName(int band) const override;

    /// Record `pid` whatever its status (a free record keeps its old fields); a record beyond the end
    /// of the file reads as a new free record.
    MemberRecord getMember(int pid) const;
    /// Every record of the file in record order (index 0 is record 1), free ones included.
    std::vector<MemberRecord> readAll() const;
    /// The same records as they stand in the file, kMemberRecordLength bytes each, undecoded.
    std::vector<uint8_t> readBytes() const;
    /// The players in use, in player-id order.
    std::vector<MemberRecord> players() const;

    /// Writes `record` at its PID with status "N". Throws std::invalid_argument for a PID outside
    /// 1..kMaxPlayerId and app::FileError when the file cannot be written.
    void saveMember(MemberRecord record);
    /// Marks record `pid` free; its other fields stay. A record that is not in use is left alone.
    void deleteMember(int pid);
    /// The first record from 1 that is not in use; at the end of the file the next record number when
    /// it is at most kMaxAddedPlayerId (a placeholder record with status "Y" is written there first);
    /// -1 when the file is full.
    int allocatePid();
    /// Moves player `from` to id `to` (status "N", PID `to`) and frees `from` keeping its fields, in
    /// one crash-safe write.
    void movePlayer(int from, int to);
    /// Several records in one crash-safe write: each record goes to its PID as given (status as given).
    void writeRecords(const std::vector<MemberRecord>& records);
    /// Replaces the whole file with `records` as records 1, 2, ... (each written as given).
    void replaceAll(const std::vector<MemberRecord>& records);
    /// Replaces the whole file with `bytes` (a multiple of the record length).
    void replaceBytes(const std::vector<uint8_t>& bytes);
    /// A new whole file written record after record from record 1, without holding it in memory:
    /// `commit` puts it in place of the old file in one step; dropped uncommitted, the file is as it
    /// was.
    class Rewrite {
      public:
        void write(std::span<const uint8_t> records) { replacement_.write(records); }
        void commit() {
            replacement_.commit();
            ++file_.changes_;
        }

      private:
        friend class MembersFile;
        explicit Rewrite(MembersFile& file) : file_(file), replacement_(*file.io_, file.file_) {}
        MembersFile& file_;
        events::FileIo::Replacement replacement_;
    };
    std::unique_ptr<Rewrite> rewrite();

    /// Marks the look-ups stale without a write of this program (another program changed the file).
    void touch() { ++changes_; }

  private:
    void settle() const;
    /// Gets write access, through the writer gate when there is none yet.
    void requireWriting();
    /// Write access from now on; the temporary files of writers killed on their way are removed.
    void openForWriting();
    void applyJournal(const std::vector<std::pair<int, MemberBytes>>& writes) const;
    uint64_t fileSize() const;

    std::filesystem::path file_;
    std::shared_ptr<events::FileIo> io_;
    bool writable_;
    std::function<void()> gate_;
    std::string nbo_ = "EBU";
    mutable uint64_t changes_ = 1;
    mutable std::pair<uint64_t, int64_t> seen_{UINT64_MAX, 0};
    // A journal read but not written in place (read-only access).
    mutable std::vector<std::pair<int, MemberBytes>> overlay_;
};

/// A new free record for record number `pid`: status "Y" and PID `pid`.
MemberRecord freeRecord(int pid);

}  // namespace kestrova::players
