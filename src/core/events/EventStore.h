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

    /// The first free slot, or 0 when all 250 are used.
    int firstFree() const;
    /// The control event whose `Components` lists `slot`, or 0.
    int ownerOf(int slot) const;
};

class EventStore {
  public:
    /// Opens the store and completes or drops a save left unfinished by an earlier run.
    explicit EventStore(EventFilePaths paths, std::shared_ptr<FileIo> io = std::make_shared<FileIo>());

    const EventFilePaths& paths() const { return paths_; }
    void setPaths(EventFilePaths paths);

    /// The in-memory copy of slot n (1..250), created blank on first use.
    SlotRecords& slot(int n);
    bool hasSlot(int n) const;
    /// Drops every in-memory copy.
    void clearMemory();

    /// Reads record n of each file into slot n's in-memory copy. Throws app::FileError naming the file
    /// when a record is cut short.
    SlotRecords& load(int n);
    /// Reads the four records of slot n without touching the in-memory copies.
    SlotRecords readSlot(int n);
    /// Sets `SlotNo` = n and writes the in-memory copy of slot n; for a control event also the records
    /// of every slot in its `Components`. All of it lands together or not at all.
    void save(int n);
    /// Writes several slots' in-memory copies as one save.
    void saveSlots(const std::vector<int>& slots);
    /// Marks slot n free in the events file: `SlotNo` 0 and `Components` all 0, the rest as it was.
    void freeSlot(int n);
    /// Reads the events file from record 1 to 250 or its end; `each` sees every slot in use.
    ScanResult scan(const std::function<void(int, const EventRecord&)>& each = {});

    /// The file access in use (tests and benchmarks may turn its syncing off).
    FileIo& io() { return *io_; }

    /// Path of the journal beside the events file.
    std::filesystem::path journalPath() const;
    /// Completes or drops an unfinished save; true when one was completed.
    bool recover();

  private:
    struct PendingWrite {
        int file;  // 0 events, 1 boards, 2 contracts, 3 names
        int slot;
        std::vector<uint8_t> bytes;
    };
    const std::filesystem::path& fileOf(int file) const;
    void commit(const std::vector<PendingWrite>& writes);
    void applyWrites(const std::vector<PendingWrite>& writes);
    void readRecord(int file, int n, std::span<uint8_t> out, bool allowMissing);

    EventFilePaths paths_;
    std::shared_ptr<FileIo> io_;
    std::array<std::unique_ptr<SlotRecords>, kMaxSlots + 1> memory_;
};

/// Record lengths by file index (0 events, 1 boards, 2 contracts, 3 names).
size_t recordLength(int file);

}  // namespace kestrova::events
