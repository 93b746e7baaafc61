#pragma once
// The four event files and the in-memory copies of the open event's records.
//
// A save writes several records in several files. To keep a slot whole if the program dies
// part-way, the records of one save are first written to a journal beside the events file; only
// when the journal is complete are the records written in place, and then the journal is removed.
// On opening the store a complete journal left behind is written again and a torn one dropped,
// so every slot reads wholly as before or wholly as after the save. The files themselves keep
// their plain layout: record n of each file at (n-1) x record length.
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "events/EventRecord.h"
#include "events/FileIo.h"

namespace kestrova::events {

struct EventFilePaths {
    std::filesystem::path events, boards, contracts, names;
};

/// Per slot, the `Components` entries of the control events ([slot][1..40]; zero for other slots).
using ComponentTable = std::array<std::array<uint8_t, kMaxComponents + 1>, kMaxSlots + 1>;

/// The control event of `table` (other than `slot` itself) whose components list `slot`: the lowest
/// such slot, or 0 when none does.
int owningControlEvent(const ComponentTable& table, int slot);

/// What a scan of the events file found.
struct ScanResult {
    /// [slot 0..250]: the slot's own number when in use, 0 when free.
    std::array<uint8_t, kMaxSlots + 1> slotInUse{};
    /// [slot][0..40]: the `Components` entries of control events (zero otherwise).
    ComponentTable componentTable{};
    /// Damaged records found, one clear message each (the other slots stay usable).
    std::vector<std::string> problems;
    /// Slots whose record could not be trusted; never offered as free.
    std::array<bool, kMaxSlots + 1> damaged{};
    /// The events file is cut short: the slots from the cut on are damaged and no event is created.
    bool eventsFileDamaged = false;

    /// The first free slot, or 0 when all 250 are used.
    int firstFree() const;
    /// The control event whose `Components` lists `slot`, or 0.
    int ownerOf(int slot) const;
};

/// Whether a store may write its files. A store open only for reading never writes, creates or
/// completes anything: a save another program left unfinished (or is making) is read as it will
/// stand once completed.
enum class StoreAccess { Write, ReadOnly };

class EventStore {
  public:
    /// Opens the store. With write access it first completes a compression left half done, then
    /// completes or sets aside a save left unfinished by an earlier run; the caller must hold the
    /// data folder's lock.
    explicit EventStore(EventFilePaths paths, std::shared_ptr<FileIo> io = std::make_shared<FileIo>(),
                        StoreAccess access = StoreAccess::Write);

    const EventFilePaths& paths() const { return paths_; }
    void setPaths(EventFilePaths paths);
    /// True when the store may save: it has write access, or a writer gate to get it.
    bool writable() const { return access_ == StoreAccess::Write || static_cast<bool>(gate_); }
    /// True when the store has write access now.
    bool writing() const { return access_ == StoreAccess::Write; }
    /// For a store open for reading in a program that may write later (one that started beside the
    /// holder of the data folder's lock): `takeLock` takes the lock or throws app::WriteRefused naming
    /// the holder. The store calls it before its first write and then opens for writing.
    void setWriterGate(std::function<void()> takeLock) { gate_ = std::move(takeLock); }
    /// Gets write access (through the writer gate when the store has none yet). Throws
    /// app::WriteRefused when the gate refuses, app::KestrovaError when the store only reads.
    void requireWriting();
    /// The folder of the data backups, named in the messages about damaged files.
    void setBackupFolder(std::filesystem::path folder) { backupFolder_ = std::move(folder); }
    /// Off: the messages about damaged files say what is damaged and no more (files that are not the
    /// ones in use, such as a backup's).
    void setRestoreHints(bool on) { restoreHints_ = on; }

    /// The in-memory copy of slot n (1..250), created blank on first use.
    SlotRecords& slot(int n);
    bool hasSlot(int n) const;
    /// Drops every in-memory copy.
    void clearMemory();

    /// Reads record n of each file into slot n's in-memory copy. Throws app::FileError naming the file
    /// when a record is cut short, or missing from a file while the slot is in use.
    SlotRecords& load(int n);
    /// Reads the four records of slot n without touching the in-memory copies.
    SlotRecords readSlot(int n);
    /// Sets `SlotNo` = n and writes the in-memory copy of slot n; for a control event also the records
    /// of every slot in its `Components`. All of it lands together or not at all.
    ///
    /// A save never writes over what another program wrote: a record that changed in the files since
    /// this store read (or wrote) it refuses the whole save with app::WriteRefused, and so does a new
    /// event's record that another program put in use meanwhile. A record the events file holds for
    /// another slot (a damaged one) is never written: app::FileError.
    void save(int n);
    /// Writes several slots' in-memory copies as one save.
    void saveSlots(const std::vector<int>& slots);
    /// Marks slot n free in the events file: `SlotNo` 0 and `Components` all 0, the rest as it was.
    void freeSlot(int n);
    /// The problem of record n of the events file holding the number of another slot (`slotNo`): such a
    /// record is damaged and is never written.
    std::string recordOfAnotherSlot(int n, int slotNo) const;
    /// Reads the events file from record 1 to 250 or its end; `each` sees every slot in use. The
    /// problems name every damaged file.
    ScanResult scan(const std::function<void(int, const EventRecord&)>& each = {});

    /// Gathers every save made while it is open into one save, made by `commit`; the reads meanwhile
    /// see the gathered records. Dropped unwritten when it ends without `commit` (nested ones join the
    /// outermost).
    class Batch {
      public:
        explicit Batch(EventStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        void commit();

      private:
        EventStore& store_;
        bool done_ = false;
    };

    /// The file access in use (tests and benchmarks may turn its syncing off).
    FileIo& io() { return *io_; }

    /// Path of the journal beside the events file.
    std::filesystem::path journalPath() const;
    /// Path of the note a compression leaves beside the events file while it replaces the files.
    std::filesystem::path compressMarkerPath() const;
    /// With write access: completes a half-done compression, then completes or sets aside an
    /// unfinished save; true when either was completed. Throws app::FileError when one cannot be
    /// completed (the note or journal is kept for the next try). Read only: false.
    bool recover();
    /// Completes a compression left half done (write access only); true when there was one. A
    /// restore puts its files in place the same way.
    bool completeCompression();

    /// What the store has to tell that is not a failure of the call at hand: a save that is kept in
    /// the journal because its files could not take it yet, a journal that could not be read and was
    /// set aside. Taken (and cleared) by the front end after each command.
    std::vector<std::string> takeNotices();

  private:
    struct PendingWrite {
        int file;  // 0 events, 1 boards, 2 contracts, 3 names
        int slot;
        std::vector<uint8_t> bytes;
    };
    using Overlay = std::map<std::pair<int, int>, std::vector<uint8_t>>;
    const std::filesystem::path& fileOf(int file) const;
    const std::filesystem::path& readPathOf(int file) const;
    void commit(const std::vector<PendingWrite>& writes);
    void writeThrough(const std::vector<PendingWrite>& writes);
    void applyWrites(const std::vector<PendingWrite>& writes);
    void checkDamage(const std::vector<PendingWrite>& writes);
    std::vector<uint8_t> journalBytes(const std::vector<PendingWrite>& writes) const;
    /// The writes of a whole journal; false when the bytes are not one.
    static bool parseJournal(const std::vector<uint8_t>& j, std::vector<PendingWrite>& writes);
    void openForReading();
    void removeJournal(const std::string& why);
    void readRecord(int file, int n, std::span<uint8_t> out, bool inUse);
    SlotRecords readSlotOnce(int n, std::array<uint64_t, 4>* checksums = nullptr);
    SlotRecords readSlotSettled(int n, std::array<uint64_t, 4>* checksums);
    /// Sizes and times of the journal, the compression's note and the four files.
    struct Stamp {
        std::array<int64_t, 12> v{};
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const;
    const std::vector<uint8_t>* overlaid(int file, int n) const;
    uint64_t recordsIn(int file);
    std::string restoreHint(bool eventsFile = false) const;
    void endBatch(bool write);
    /// The checksum of record n of `file` as the files (with an unfinished save's journal) hold it.
    uint64_t storedChecksum(int file, int n);
    void checkNotChangedElsewhere(const std::vector<PendingWrite>& writes);

    EventFilePaths paths_;
    std::shared_ptr<FileIo> io_;
    StoreAccess access_;
    std::filesystem::path backupFolder_;
    std::array<std::unique_ptr<SlotRecords>, kMaxSlots + 1> memory_;
    /// Read only: the files to read while a compression is half done (its new files where present).
    std::array<std::filesystem::path, 4> readPaths_;
    /// Records read in place of the files': a journal not yet written in place.
    Overlay journal_;
    /// The gathered records of an open batch.
    Overlay batch_;
    int batchDepth_ = 0;
    bool batchFailed_ = false;
    std::vector<std::string> notices_;
    std::function<void()> gate_;
    bool restoreHints_ = true;
    /// Per record read or written by this store, the checksum of its bytes then: a save whose records
    /// no longer match in the files is refused. Records of slots held in memory keep the checksum of
    /// the read that filled the memory.
    std::map<std::pair<int, int>, uint64_t> seen_;
};

/// The note a compression writes before it puts its new files in place (read by
/// `EventStore::completeCompression`): per file its new file, the data file it replaces, its size.
std::string compressNoteText(const std::array<std::filesystem::path, 4>& temps,
                             const std::array<std::filesystem::path, 4>& data,
                             const std::array<uint64_t, 4>& sizes);

/// Record lengths by file index (0 events, 1 boards, 2 contracts, 3 names).
size_t recordLength(int file);

}  // namespace kestrova::events
