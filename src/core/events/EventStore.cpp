/*
 * Keeps an event's four record files (events, boards, contracts, names) behind one store that
 * reads slots into memory and saves every record of a slot through a journal, so a save either
 * lands whole or is replayed later. A save goes from commit, into the batch overlay while a Batch
 * is open, then to writeThrough, which merges a journal left by an earlier failure, checks for
 * damaged files and for records another program changed since this store read them (checksums kept
 * in seen_), skips records already on disk, reserves room, writes the journal, applies the records
 * and removes the journal. Reads look at the batch overlay, then the journal overlay, then the
 * files, and a reading store re-reads a slot when the files change under it. Opening for writing
 * first completes an interrupted compression, removes left temporaries and replays a whole
 * journal.
 */
#include "events/EventStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "app/Errors.h"
#include "events/RecordCodec.h"

namespace kestrova::events {

namespace fs = std::filesystem;

namespace {

// A journal must begin and end with these four bytes; one lacking either is taken as torn.
constexpr char kJournalMagic[4] = {'K', 'J', 'N', '1'};
constexpr char kJournalEnd[4] = {'E', 'N', 'D', '1'};

// A checksum of the journal, eight bytes a step: it only has to tell a whole journal from a torn one.
uint64_t checksum(std::span<const uint8_t> bytes) {
    uint64_t h = 1469598103934665603ull ^ bytes.size();
    size_t i = 0;
    // Whole eight-byte words are copied with memcpy in host byte order, and the remaining 0..7
    // bytes are folded in one at a time.
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// Integers are written least significant byte first whatever the host, and get reads n bytes back
// the same way.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint64_t get(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

/// The slot number record n of the events file holds: `overlay`'s when given, else the file's (0 past
/// its end).
int storedSlotNo(const std::vector<uint8_t>* overlay, FileIo& io, const fs::path& events, int n) {
    // An overlay's first byte is taken as its slot number, the same byte read from the start of
    // the record in the file.
    if (overlay) return (*overlay)[0];
    uint8_t slotNo = 0;
    // A read past the end of the file leaves slotNo at 0, so a record that is not there counts as
    // free.
    io.readAt(events, static_cast<uint64_t>(n - 1) * kEventRecordLength, std::span<uint8_t>(&slotNo, 1));
    return slotNo;
}

void checkSlot(int n) {
    if (n < 1 || n > kMaxSlots) throw std::out_of_range("slot " + std::to_string(n) + " is outside 1..250");
}

}  // namespace

// File index 0..3 maps to events, boards, contracts and names, as in fileOf; any other index gets
// the names length.
size_t recordLength(int file) {
    switch (file) {
        case 0:
            return kEventRecordLength;
        case 1:
            return kBoardsRecordLength;
        case 2:
            return kContractsRecordLength;
        default:
            return kNamesRecordLength;
    }
}

// The lowest slot neither in use nor marked damaged by a cut in the events file; 0 when there is
// none.
int ScanResult::firstFree() const {
    for (int n = 1; n <= kMaxSlots; ++n)
        if (slotInUse[n] == 0 && !damaged[n]) return n;
    return 0;
}

// Searches every control's component list for slot; a record listing itself is ignored and the
// lowest owning slot wins. Slot 0 is answered at once with 0, since empty list entries are 0.
int owningControlEvent(const ComponentTable& table, int slot) {
    if (slot == 0) return 0;
    for (int n = 1; n <= kMaxSlots; ++n)
        for (int i = 1; i <= kMaxComponents; ++i)
            if (table[n][i] == slot && n != slot) return n;
    return 0;
}

int ScanResult::ownerOf(int slot) const { return owningControlEvent(componentTable, slot); }

namespace {

fs::path withSuffix(const fs::path& p, const char* suffix) {
    fs::path r = p;
    r += suffix;
    return r;
}

fs::path folderOf(const fs::path& p) { return p.has_parent_path() ? p.parent_path() : fs::path("."); }

/// What a compression notes before it puts its new files in place: per file the new file, the data
/// file it replaces and, in the newer form, the new file's size.
struct CompressNote {
    std::array<fs::path, 4> temps, data;
    // -1 marks a size that a KCMP1 note does not carry.
    std::array<int64_t, 4> sizes{-1, -1, -1, -1};
};

// The note is split into lines on '\n' with '\r' dropped: a header, four new-file paths, four
// data-file paths and, in KCMP2 only, four decimal sizes. Any other header or line count rejects
// it.
bool parseCompressNote(const std::vector<uint8_t>& bytes, CompressNote& note) {
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (b != '\r') {
            line += static_cast<char>(b);
        }
    }
    if (!line.empty()) lines.push_back(line);
    const bool v1 = lines.size() == 9 && lines[0] == "KCMP1";
    const bool v2 = lines.size() == 13 && lines[0] == "KCMP2";
    if (!v1 && !v2) return false;
    for (size_t f = 0; f < 4; ++f) {
        note.temps[f] = lines[1 + f];
        note.data[f] = lines[5 + f];
        if (v2) {
            const std::string& t = lines[9 + f];
            // A size must be 1..15 digits, so std::stoll can neither fail nor overflow on it.
            if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos || t.size() > 15)
                return false;
            note.sizes[f] = std::stoll(t);
        }
    }
    return true;
}

}  // namespace

// Always writes the KCMP2 form, one path or size per line, in the order parseCompressNote reads
// back.
std::string compressNoteText(const std::array<fs::path, 4>& temps, const std::array<fs::path, 4>& data,
                             const std::array<uint64_t, 4>& sizes) {
    std::string text = "KCMP2\n";
    for (auto& t : temps) text += t.string() + "\n";
    for (auto& d : data) text += d.string() + "\n";
    for (auto s : sizes) text += std::to_string(s) + "\n";
    return text;
}

// A writing store repairs the files at once; a reading store only takes a pending compression's
// new files and a pending journal as overlays and leaves the disk untouched.
EventStore::EventStore(EventFilePaths paths, std::shared_ptr<FileIo> io, StoreAccess access)
    : paths_(std::move(paths)), io_(std::move(io)), access_(access) {
    if (writing())
        recover();
    else
        openForReading();
}

// Everything learnt from the old files is dropped before the new ones are opened, so no checksum
// or overlay of one set of files is applied to another.
void EventStore::setPaths(EventFilePaths paths) {
    paths_ = std::move(paths);
    clearMemory();
    journal_.clear();
    batch_.clear();
    seen_.clear();
    readPaths_ = {};
    if (writing())
        recover();
    else
        openForReading();
}

// The gate is called before the access changes, so if it throws the store stays read-only. The
// journal overlay read for reading is dropped because recover() then writes that journal into the
// files themselves.
void EventStore::requireWriting() {
    if (writing()) return;
    if (!gate_) throw app::KestrovaError("The event files are open only for reading: nothing is saved");
    gate_();
    access_ = StoreAccess::Write;
    readPaths_ = {};
    journal_.clear();
    recover();
}

const fs::path& EventStore::fileOf(int file) const {
    switch (file) {
        case 0:
            return paths_.events;
        case 1:
            return paths_.boards;
        case 2:
            return paths_.contracts;
        default:
            return paths_.names;
    }
}

// While a compression is half done, a reading store reads a file's new temporary in place of the
// data file.
const fs::path& EventStore::readPathOf(int file) const {
    const fs::path& p = readPaths_[static_cast<size_t>(file)];
    return p.empty() ? fileOf(file) : p;
}

fs::path EventStore::journalPath() const { return withSuffix(paths_.events, ".journal"); }

fs::path EventStore::compressMarkerPath() const { return withSuffix(paths_.events, ".compress"); }

std::vector<std::string> EventStore::takeNotices() { return std::exchange(notices_, {}); }

// Memory for a slot is made on first use, so a slot never loaded comes back as blank records
// rather than failing; a slot outside 1..kMaxSlots throws std::out_of_range.
SlotRecords& EventStore::slot(int n) {
    checkSlot(n);
    // Default-initialised: every member has its own initialiser, so no zeroing of the whole block first.
    if (!memory_[n]) memory_[n].reset(new SlotRecords);
    return *memory_[n];
}

bool EventStore::hasSlot(int n) const { return n >= 1 && n <= kMaxSlots && memory_[n] != nullptr; }

void EventStore::clearMemory() {
    for (auto& m : memory_) m.reset();
}

// Empty unless hints are turned on; eventsFile picks the ending that fits the events file.
std::string EventStore::restoreHint(bool eventsFile) const {
    if (!restoreHints_) return "";
    std::string text = ". Restore the event files from a backup";
    if (!backupFolder_.empty()) text += " (backups are in " + backupFolder_.string() + ")";
    return text +
           (eventsFile ? "; no event is created until then" : "; nothing is saved to this file until then");
}

std::string EventStore::recordOfAnotherSlot(int n, int slotNo) const {
    return "Event file " + paths_.events.string() + " is not an event file of this program: record " +
           std::to_string(n) + " holds slot number " + std::to_string(slotNo);
}

// A record held by an open batch shadows the journal's copy, which in turn shadows the file.
const std::vector<uint8_t>* EventStore::overlaid(int file, int n) const {
    if (auto it = batch_.find({file, n}); it != batch_.end()) return &it->second;
    if (auto it = journal_.find({file, n}); it != journal_.end()) return &it->second;
    return nullptr;
}

// The file's whole records, raised to the highest record number either overlay holds, so records
// still pending count as present.
uint64_t EventStore::recordsIn(int file) {
    uint64_t n = io_->size(readPathOf(file)) / recordLength(file);
    for (const Overlay* o : {&batch_, &journal_})
        for (auto& [key, bytes] : *o)
            if (key.first == file) n = std::max<uint64_t>(n, static_cast<uint64_t>(key.second));
    return n;
}

// An overlay is copied in up to the shorter of the two lengths. A read that gets nothing reads as
// zeros when the slot is free; for a slot in use nothing read, and for any slot a partial read,
// throws FileError.
void EventStore::readRecord(int file, int n, std::span<uint8_t> out, bool inUse) {
    if (const auto* o = overlaid(file, n)) {
        std::memcpy(out.data(), o->data(), std::min(out.size(), o->size()));
        return;
    }
    const fs::path& path = readPathOf(file);
    uint64_t offset = static_cast<uint64_t>(n - 1) * out.size();
    size_t got = io_->readAt(path, offset, out);
    if (got == out.size()) return;
    if (got == 0 && !inUse) {
        std::memset(out.data(), 0, out.size());
        return;
    }
    if (got == 0)
        throw app::FileError("Event file " + fileOf(file).string() + " is damaged: it has no record " +
                             std::to_string(n) + " for event " + std::to_string(n) + restoreHint());
    throw app::FileError("Event file " + fileOf(file).string() + " is damaged: record " + std::to_string(n) +
                         " is cut short (" + std::to_string(got) + " of " + std::to_string(out.size()) +
                         " bytes)" + restoreHint(file == 0));
}

// Size and write time of the journal, the compression note and the four data files, -1 for any
// that cannot be read; equal stamps mean no change was seen between them.
EventStore::Stamp EventStore::stamp() const {
    Stamp st;
    const fs::path files[] = {journalPath(), compressMarkerPath(), paths_.events,
                              paths_.boards, paths_.contracts,     paths_.names};
    for (size_t i = 0; i < 6; ++i) {
        std::error_code ec;
        auto size = fs::file_size(files[i], ec);
        st.v[2 * i] = ec ? -1 : static_cast<int64_t>(size);
        auto time = fs::last_write_time(files[i], ec);
        st.v[2 * i + 1] = ec ? -1 : static_cast<int64_t>(time.time_since_epoch().count());
    }
    return st;
}

SlotRecords EventStore::readSlot(int n) { return readSlotSettled(n, nullptr); }

SlotRecords EventStore::readSlotSettled(int n, std::array<uint64_t, 4>* checksums) {
    if (writing()) return readSlotOnce(n, checksums);
    // Another program may save meanwhile: a slot read while the files changed under it is read again,
    // with that program's journal, so that it is never half old and half new.
    for (int tries = 0;; ++tries) {
        const Stamp before = stamp();
        SlotRecords r = readSlotOnce(n, checksums);
        // After five reads (tries 0..4) the last read is returned even if the files kept changing.
        if (stamp() == before || tries == 4) return r;
        // Reopening picks up the other program's journal and compression note before the next try.
        openForReading();
    }
}

// The event record decides whether the slot is in use, by SlotNo equal to n; only then must the
// other three files hold its records. One buffer is resized for each file in turn.
SlotRecords EventStore::readSlotOnce(int n, std::array<uint64_t, 4>* checksums) {
    checkSlot(n);
    SlotRecords r;
    std::vector<uint8_t> buf;
    buf.resize(kEventRecordLength);
    readRecord(0, n, buf, false);
    decodeInto(buf, r.event);
    if (checksums) (*checksums)[0] = checksum(buf);
    const bool inUse = r.event.SlotNo == n;
    buf.resize(kBoardsRecordLength);
    readRecord(1, n, buf, inUse);
    decodeInto(buf, r.boards);
    if (checksums) (*checksums)[1] = checksum(buf);
    buf.resize(kContractsRecordLength);
    readRecord(2, n, buf, inUse);
    decodeInto(buf, r.contracts);
    if (checksums) (*checksums)[2] = checksum(buf);
    buf.resize(kNamesRecordLength);
    readRecord(3, n, buf, inUse);
    decodeInto(buf, r.names);
    if (checksums) (*checksums)[3] = checksum(buf);
    return r;
}

// The checksums noted here are what checkNotChangedElsewhere later compares with the disk before a
// save.
SlotRecords& EventStore::load(int n) {
    std::array<uint64_t, 4> sums{};
    SlotRecords r = readSlotSettled(n, &sums);
    // A record an open batch holds was read from the batch, not from the files.
    for (int f = 0; f < 4; ++f)
        if (!batch_.contains({f, n})) seen_[{f, n}] = sums[static_cast<size_t>(f)];
    // The loaded records replace the slot's memory wholesale, dropping any edits not yet saved.
    SlotRecords& m = slot(n);
    m = std::move(r);
    return m;
}

// A control is saved together with every component it lists in 1..kMaxSlots, itself excluded, in
// one commit so the group lands or fails as one.
void EventStore::save(int n) {
    checkSlot(n);
    std::vector<int> slots{n};
    const EventRecord& e = slot(n).event;
    if (e.isControl())
        for (int i = 1; i <= std::min<int>(e.NumComponents, kMaxComponents); ++i) {
            int c = e.Components[i];
            if (c >= 1 && c <= kMaxSlots && c != n) slots.push_back(c);
        }
    saveSlots(slots);
}

void EventStore::saveSlots(const std::vector<int>& slots) {
    std::vector<PendingWrite> writes;
    for (int n : slots) {
        checkSlot(n);
        SlotRecords& s = slot(n);
        // Setting SlotNo to n before encoding marks the slot in use in the events file.
        s.event.SlotNo = static_cast<uint8_t>(n);
        writes.push_back({0, n, encode(s.event)});
        writes.push_back({1, n, encode(s.boards)});
        writes.push_back({2, n, encode(s.contracts)});
        writes.push_back({3, n, encode(s.names)});
    }
    commit(writes);
}

void EventStore::freeSlot(int n) {
    checkSlot(n);
    std::vector<uint8_t> buf(kEventRecordLength);
    readRecord(0, n, buf, false);
    // What is freed is the record as read now, unless this store read it before.
    if (!batch_.contains({0, n})) seen_.try_emplace({0, n}, checksum(buf));
    // Only the events record is rewritten, with SlotNo 0 and its component list cleared; the other
    // three files keep their bytes. try_emplace keeps a checksum noted by an earlier read.
    setRawSlotNo(buf, 0);
    std::ranges::fill(rawComponents(buf), uint8_t{0});
    commit({{0, n, std::move(buf)}});
}

// Batches nest by depth: only the outermost end writes, and an inner batch destroyed without
// commit fails the whole batch.
EventStore::Batch::Batch(EventStore& store) : store_(store) { ++store_.batchDepth_; }

EventStore::Batch::~Batch() {
    if (!done_) store_.endBatch(false);
}

void EventStore::Batch::commit() {
    if (done_) return;
    done_ = true;
    store_.endBatch(true);
}

void EventStore::endBatch(bool write) {
    if (!write) batchFailed_ = true;
    if (--batchDepth_ > 0) return;
    // The overlay and failure flag are taken out before writing, so a throwing writeThrough leaves
    // no stale batch behind; a failed or empty batch is discarded.
    Overlay gathered = std::exchange(batch_, {});
    const bool failed = std::exchange(batchFailed_, false);
    if (failed || gathered.empty()) return;
    std::vector<PendingWrite> writes;
    for (auto& [key, bytes] : gathered) writes.push_back({key.first, key.second, std::move(bytes)});
    writeThrough(writes);
}

// Writing access is required even inside a batch, so a read-only store fails at the first change.
// Inside a batch a later write of the same record replaces the earlier one.
void EventStore::commit(const std::vector<PendingWrite>& writes) {
    if (writes.empty()) return;
    requireWriting();
    if (batchDepth_ > 0) {
        for (auto& w : writes) batch_[{w.file, w.slot}] = w.bytes;
        return;
    }
    writeThrough(writes);
}

// Layout: magic, a 32-bit count, then per record a file byte, a two-byte slot and a 32-bit length
// (the 7 header bytes) before the bytes, then a 64-bit checksum of everything before it and the
// end marker.
std::vector<uint8_t> EventStore::journalBytes(const std::vector<PendingWrite>& writes) const {
    std::vector<uint8_t> j;
    size_t total = 0;
    for (auto& w : writes) total += w.bytes.size() + 7;
    j.reserve(total + 24);
    for (char c : kJournalMagic) j.push_back(static_cast<uint8_t>(c));
    put32(j, static_cast<uint32_t>(writes.size()));
    for (auto& w : writes) {
        j.push_back(static_cast<uint8_t>(w.file));
        j.push_back(static_cast<uint8_t>(w.slot));
        j.push_back(static_cast<uint8_t>(w.slot >> 8));
        put32(j, static_cast<uint32_t>(w.bytes.size()));
        j.insert(j.end(), w.bytes.begin(), w.bytes.end());
    }
    put64(j, checksum(j));
    for (char c : kJournalEnd) j.push_back(static_cast<uint8_t>(c));
    return j;
}

void EventStore::checkDamage(const std::vector<PendingWrite>& writes) {
    // A file that has lost records is never written: a save would pad the hole with blank records and
    // the loss could no longer be seen.
    std::array<bool, 4> touched{};
    for (auto& w : writes) touched[static_cast<size_t>(w.file)] = true;
    const uint64_t eventsSize = io_->size(paths_.events);
    // eventsCut is the first record number only partly on disk, or none when the file holds whole
    // records; e.g. a file of two and a half records gives 3, and a write to record 3 or beyond is
    // refused.
    const uint64_t eventsCut =
        eventsSize % kEventRecordLength != 0 ? eventsSize / kEventRecordLength + 1 : UINT64_MAX;
    for (auto& w : writes)
        if (w.file == 0 && static_cast<uint64_t>(w.slot) >= eventsCut)
            throw app::FileError("Event file " + paths_.events.string() + " is damaged: record " +
                                 std::to_string(eventsCut) + " is cut short (" +
                                 std::to_string(eventsSize % kEventRecordLength) + " of " +
                                 std::to_string(kEventRecordLength) + " bytes)" + restoreHint(true));
    // A record that names another slot shows the file is not this program's, and writing over it
    // is refused.
    for (auto& w : writes) {
        if (w.file != 0) continue;
        const int slotNo = storedSlotNo(overlaid(0, w.slot), *io_, paths_.events, w.slot);
        if (slotNo != 0 && slotNo != w.slot) throw app::FileError(recordOfAnotherSlot(w.slot, slotNo));
    }
    const uint64_t eventRecords = std::min<uint64_t>(eventsSize / kEventRecordLength, kMaxSlots);
    for (int f = 1; f < 4; ++f) {
        if (!touched[static_cast<size_t>(f)]) continue;
        const fs::path& path = fileOf(f);
        const size_t len = recordLength(f);
        const uint64_t size = io_->size(path);
        if (size % len != 0)
            throw app::FileError("Event file " + path.string() + " is damaged: record " +
                                 std::to_string(size / len + 1) + " is cut short (" +
                                 std::to_string(size % len) + " of " + std::to_string(len) + " bytes)" +
                                 restoreHint());
        // A data file shorter than the events file whose missing record belongs to an event in use
        // has lost records; e.g. contracts holding 10 records while event 12 is in use refuses the
        // save.
        for (uint64_t k = size / len + 1; k <= eventRecords; ++k) {
            uint8_t slotNo = 0;
            std::span<uint8_t> one(&slotNo, 1);
            io_->readAt(paths_.events, (k - 1) * kEventRecordLength, one);
            if (slotNo == k)
                throw app::FileError("Event file " + path.string() + " is damaged: it has no record " +
                                     std::to_string(k) + " for event " + std::to_string(k) + restoreHint());
        }
    }
}

void EventStore::writeThrough(const std::vector<PendingWrite>& given) {
    // A save kept in the journal by an earlier failure goes with this one: the journal is replaced.
    std::vector<PendingWrite> merged;
    const std::vector<PendingWrite>* writes = &given;
    if (!journal_.empty()) {
        Overlay all = journal_;
        for (auto& w : given) all[{w.file, w.slot}] = w.bytes;
        for (auto& [key, bytes] : all) merged.push_back({key.first, key.second, bytes});
        writes = &merged;
    }
    checkDamage(*writes);
    // Only the records given by this save are checked for changes made elsewhere.
    checkNotChangedElsewhere(given);
    // A record that stands on the disk as the save would write it is left as it is: a file none of
    // whose records change is neither written nor forced to the disk.
    std::vector<PendingWrite> changed;
    std::vector<uint8_t> stored;
    for (auto& w : *writes) {
        stored.resize(w.bytes.size());
        // A record is compared with the disk only when no journal copy of it is pending, since
        // then the disk may not hold this store's latest bytes.
        const bool same = !journal_.contains({w.file, w.slot}) &&
                          io_->readAt(fileOf(w.file), static_cast<uint64_t>(w.slot - 1) * w.bytes.size(),
                                      stored) == stored.size() &&
                          stored == w.bytes;
        if (same)
            seen_[{w.file, w.slot}] = checksum(w.bytes);
        else
            changed.push_back(w);
    }
    if (changed.empty()) return;
    writes = &changed;
    for (int f = 0; f < 4; ++f) io_->touch(fileOf(f));

    // Room for every record first: a full disk fails the save here, before anything is promised, and
    // the files keep their length.
    std::array<uint64_t, 4> before{}, need{};
    for (auto& w : *writes) {
        auto f = static_cast<size_t>(w.file);
        // The length each file needs is the highest slot written times the record length; e.g.
        // slot 5 with 100-byte records needs 500 bytes.
        need[f] = std::max<uint64_t>(need[f], static_cast<uint64_t>(w.slot) * w.bytes.size());
    }
    std::array<bool, 4> grown{};
    // Returns every file grown for this save to its length before it; a failed truncate is
    // ignored.
    auto shrinkBack = [&] {
        for (int f = 0; f < 4; ++f) {
            if (!grown[static_cast<size_t>(f)]) continue;
            try {
                io_->truncate(fileOf(f), before[static_cast<size_t>(f)]);
            } catch (const app::FileError&) {
                // Blank records past the end read as free slots: harmless.
            }
        }
    };
    try {
        for (int f = 0; f < 4; ++f) {
            auto i = static_cast<size_t>(f);
            before[i] = io_->size(fileOf(f));
            if (need[i] <= before[i]) continue;
            grown[i] = true;
            io_->reserve(fileOf(f), need[i]);
        }
    } catch (...) {
        shrinkBack();
        throw;
    }

    // The save is made when its journal stands whole on the disk.
    const fs::path jp = journalPath();
    try {
        // replaceWhole puts the whole journal in place; once it stands on disk, recover() replays
        // it even if this program stops.
        io_->replaceWhole(jp, journalBytes(*writes));
    } catch (const app::FileError& e) {
        // After a failed write the journal is removed; only when it cannot be removed and still
        // exists is the save taken as made, since a later recover() will replay it.
        std::error_code ec;
        fs::remove(jp, ec);
        if (!ec || !fs::exists(jp)) {
            shrinkBack();
            throw;
        }
        // The journal is in place and stays: the save is made after all.
        notices_.push_back(std::string(e.what()) + "; the save was kept all the same");
    }

    // Checksums are updated before the files are written, and storedChecksum reads the journal
    // copy first, so the next change check agrees even when applying fails.
    for (auto& w : *writes) seen_[{w.file, w.slot}] = checksum(w.bytes);
    try {
        applyWrites(*writes);
    } catch (const app::FileError& e) {
        // On failure the records stay in the journal_ overlay, and the next writeThrough merges
        // and writes them again.
        for (auto& w : *writes) journal_[{w.file, w.slot}] = w.bytes;
        notices_.push_back(std::string(e.what()) + ". The save is kept in " + jp.string() +
                           " and is written into the event files by the next command that saves");
        return;
    }
    journal_.clear();
    removeJournal("");
}

// The record as it stands now: the pending journal copy when there is one, else the file's bytes
// with any part past the end taken as zeros, as readRecord fills a free slot.
uint64_t EventStore::storedChecksum(int file, int n) {
    std::vector<uint8_t> buf(recordLength(file));
    if (auto it = journal_.find({file, n}); it != journal_.end()) {
        std::memcpy(buf.data(), it->second.data(), std::min(buf.size(), it->second.size()));
    } else {
        const size_t got = io_->readAt(fileOf(file), static_cast<uint64_t>(n - 1) * buf.size(), buf);
        std::memset(buf.data() + got, 0, buf.size() - got);
    }
    return checksum(buf);
}

// A record read here earlier counts as changed when its checksum on disk differs now. An events
// record never read here counts as changed when the disk already shows that slot in use; other
// files' unread records are not checked. Each slot is named once.
void EventStore::checkNotChangedElsewhere(const std::vector<PendingWrite>& writes) {
    std::vector<int> changed;
    for (auto& w : writes) {
        const auto it = seen_.find({w.file, w.slot});
        bool differs;
        if (it != seen_.end()) {
            differs = storedChecksum(w.file, w.slot) != it->second;
        } else if (w.file == 0) {
            // A record never read here: a new event's. Another program may have put the slot in use.
            differs = storedSlotNo(overlaid(0, w.slot), *io_, paths_.events, w.slot) == w.slot;
        } else {
            continue;
        }
        if (differs && std::find(changed.begin(), changed.end(), w.slot) == changed.end())
            changed.push_back(w.slot);
    }
    if (changed.empty()) return;
    std::string list;
    for (size_t i = 0; i < changed.size(); ++i)
        list += (i == 0 ? "" : i + 1 == changed.size() ? " and " : ", ") + std::to_string(changed[i]);
    throw app::WriteRefused((changed.size() == 1 ? "Event " + list + " was" : "Events " + list + " were") +
                            " changed by another program after this program read " +
                            (changed.size() == 1 ? "it" : "them") +
                            ": nothing was saved, so as not to undo that change. Open the event again to "
                            "see it, then make your change again.");
}

void EventStore::removeJournal(const std::string& why) {
    const fs::path jp = journalPath();
    std::error_code ec;
    fs::remove(jp, ec);
    if (ec) {
        // The journal holds only records that are now in place: written again, they change nothing.
        notices_.push_back("Cannot remove " + jp.string() + why + ": " + ec.message());
        return;
    }
    try {
        io_->syncFolder(folderOf(jp));
    } catch (const app::FileError& e) {
        notices_.push_back(e.what());
    }
}

// writePieces is called once for each of the four files, also for a file with no record in this
// save.
void EventStore::applyWrites(const std::vector<PendingWrite>& writes) {
    for (int f = 0; f < 4; ++f) {
        std::vector<FileIo::Piece> pieces;
        for (auto& w : writes)
            if (w.file == f) pieces.push_back({static_cast<uint64_t>(w.slot - 1) * w.bytes.size(), w.bytes});
        io_->writePieces(fileOf(f), pieces);
    }
}

// Checks the length, both markers and the checksum of everything before it, then each entry: file
// 0..3, slot 1..kMaxSlots, length exactly that file's record length, all inside the body. On false
// the whole journal is rejected and writes may hold a partial list.
bool EventStore::parseJournal(const std::vector<uint8_t>& j, std::vector<PendingWrite>& writes) {
    writes.clear();
    if (j.size() < 20 || std::memcmp(j.data(), kJournalMagic, 4) != 0) return false;
    if (std::memcmp(j.data() + j.size() - 4, kJournalEnd, 4) != 0) return false;
    // body ends where the 8-byte checksum and the 4-byte end marker begin.
    size_t body = j.size() - 12;
    if (get(j.data() + body, 8) != checksum(std::span<const uint8_t>(j.data(), body))) return false;
    uint32_t count = static_cast<uint32_t>(get(j.data() + 4, 4));
    // Entries start after the 4-byte magic and the 4-byte count.
    size_t p = 8;
    for (uint32_t i = 0; i < count; ++i) {
        if (p + 7 > body) return false;
        int file = j[p];
        int slotNo = static_cast<int>(get(j.data() + p + 1, 2));
        size_t len = static_cast<size_t>(get(j.data() + p + 3, 4));
        p += 7;
        if (file > 3 || slotNo < 1 || slotNo > kMaxSlots || len != recordLength(file) || p + len > body)
            return false;
        writes.push_back(
            {file, slotNo,
             std::vector<uint8_t>(j.begin() + static_cast<long>(p), j.begin() + static_cast<long>(p + len))});
        p += len;
    }
    return true;
}

// Reading leaves the disk as it is: a pending compression and journal are only taken as overlays.
void EventStore::openForReading() {
    readPaths_ = {};
    journal_.clear();
    std::vector<uint8_t> bytes;
    CompressNote note;
    if (io_->readWhole(compressMarkerPath(), bytes) && parseCompressNote(bytes, note)) {
        // Half done: the new files not yet in place are read where they stand.
        std::error_code ec;
        // A temporary is used only when the note names this store's own data file for it and it
        // exists.
        for (size_t f = 0; f < 4; ++f)
            if (note.data[f] == fileOf(static_cast<int>(f)) && fs::exists(note.temps[f], ec))
                readPaths_[f] = note.temps[f];
    }
    std::vector<PendingWrite> writes;
    if (!io_->readWhole(journalPath(), bytes)) return;
    if (!parseJournal(bytes, writes)) {
        const std::string text = "The journal " + journalPath().string() +
                                 " of an unfinished save cannot be read: the event files are read without it";
        // The notice is added only once, however often the store reopens.
        if (std::find(notices_.begin(), notices_.end(), text) == notices_.end()) notices_.push_back(text);
        return;
    }
    for (auto& w : writes) journal_[{w.file, w.slot}] = std::move(w.bytes);
}

// Returns true only when a note was found and its files were put in place; a missing note, or one
// set aside as unreadable, gives false.
bool EventStore::completeCompression() {
    if (!writing()) return false;
    const fs::path marker = compressMarkerPath();
    std::vector<uint8_t> bytes;
    if (!io_->readWhole(marker, bytes)) return false;
    CompressNote note;
    std::error_code ec;
    if (!parseCompressNote(bytes, note)) {
        const fs::path aside = withSuffix(marker, ".damaged");
        fs::rename(marker, aside, ec);
        if (ec) throw app::FileError("Cannot set aside " + marker.string() + ": " + ec.message());
        notices_.push_back("The note " + marker.string() +
                           " of an unfinished compression cannot be read: it " + "was set aside as " +
                           aside.string() + " and the event files were left as they were");
        return false;
    }
    const std::string cannot = "The compression of the event files cannot be completed: ";
    // Every new file is checked before any is put in place: a file that is missing or short never
    // replaces a data file.
    std::array<bool, 4> pending{};
    for (size_t f = 0; f < 4; ++f) {
        const fs::path &temp = note.temps[f], &data = note.data[f];
        const size_t len = recordLength(static_cast<int>(f));
        if (!fs::exists(temp, ec)) {
            // Already in place, unless the data file is gone as well.
            if (!fs::exists(data, ec))
                throw app::FileError(cannot + "its new file " + temp.string() + " and the file " +
                                     data.string() + " are both missing" + restoreHint());
            continue;
        }
        const uint64_t size = io_->size(temp);
        // A KCMP2 note gives the exact size; a KCMP1 note only allows a non-empty file of whole
        // records.
        const bool whole =
            note.sizes[f] >= 0 ? size == static_cast<uint64_t>(note.sizes[f]) : size > 0 && size % len == 0;
        if (!whole)
            throw app::FileError(cannot + "its new file " + temp.string() + " is damaged (" +
                                 std::to_string(size) + " bytes)" + restoreHint());
        pending[f] = true;
    }
    for (size_t f = 0; f < 4; ++f) {
        if (!pending[f]) continue;
        const fs::path &temp = note.temps[f], &data = note.data[f];
        const uint64_t size = io_->size(temp);
        if (io_->rename(temp, data)) {
            // Another file system: copied beside the data file and renamed over it, from a file that
            // was read whole.
            std::vector<uint8_t> content;
            if (!io_->readWhole(temp, content) || content.size() != size)
                throw app::FileError(cannot + "its new file " + temp.string() + " cannot be read whole");
            io_->replaceWhole(data, content);
            fs::remove(temp, ec);
        }
    }
    std::vector<fs::path> folders;
    for (auto& d : note.data)
        if (std::find(folders.begin(), folders.end(), folderOf(d)) == folders.end())
            folders.push_back(folderOf(d));
    // Each folder is synced once, before the note is removed, so the moved files are on disk
    // before the note that could redo the move is gone.
    for (auto& folder : folders) io_->syncFolder(folder);
    fs::remove(marker, ec);
    if (ec) throw app::FileError("Cannot remove " + marker.string() + ": " + ec.message());
    io_->syncFolder(folderOf(marker));
    // Memory is cleared because it was read from the files just replaced.
    clearMemory();
    return true;
}

// The compression is completed first so that the journal is replayed onto the data files that
// stay.
bool EventStore::recover() {
    if (!writing()) return false;
    std::error_code ec;
    bool completed = completeCompression();
    // Then the temporary files that writers killed on their way left (a compression's or a restore's
    // new files still to be put in place are in place by now).
    std::map<fs::path, std::vector<std::string>> left;
    for (const fs::path& p :
         {paths_.events, paths_.boards, paths_.contracts, paths_.names, journalPath(), compressMarkerPath()})
        left[folderOf(p)].push_back(p.filename().string());
    for (auto& [folder, bases] : left) FileIo::removeLeftTemporaries(folder, bases);
    std::vector<uint8_t> j;
    if (!io_->readWhole(journalPath(), j)) return completed;
    std::vector<PendingWrite> writes;
    if (!parseJournal(j, writes)) {
        const fs::path aside = withSuffix(journalPath(), ".damaged");
        fs::rename(journalPath(), aside, ec);
        if (ec) throw app::FileError("Cannot set aside " + journalPath().string() + ": " + ec.message());
        notices_.push_back("The journal " + journalPath().string() +
                           " of an unfinished save cannot be read: it was set aside as " + aside.string() +
                           " and the event files were left as they were");
        return completed;
    }
    // A whole journal is replayed as it is; records already in place are written again unchanged.
    applyWrites(writes);
    journal_.clear();
    removeJournal("");
    return true;
}

// Reads the events file record by record, overlays first, to find the slots in use, fill the
// control-to-component table and report damage as problems instead of throwing.
ScanResult EventStore::scan(const std::function<void(int, const EventRecord&)>& each) {
    ScanResult r;
    const fs::path& path = readPathOf(0);
    const uint64_t size = io_->size(path);
    const uint64_t whole = size / kEventRecordLength;
    // When the cut falls before kMaxSlots, every slot from the cut on is marked damaged so that
    // none of them is handed out.
    if (size % kEventRecordLength != 0 && whole < static_cast<uint64_t>(kMaxSlots)) {
        // The records from the cut on are lost, not free: none of them is handed out again.
        int n = static_cast<int>(whole) + 1;
        r.eventsFileDamaged = true;
        for (int k = n; k <= kMaxSlots; ++k) r.damaged[k] = true;
        r.problems.push_back("Event file " + paths_.events.string() + " is damaged: record " +
                             std::to_string(n) + " is cut short (" +
                             std::to_string(size % kEventRecordLength) + " of " +
                             std::to_string(kEventRecordLength) + " bytes)" + restoreHint(true));
    }
    std::vector<uint8_t> buf(kEventRecordLength);
    // last can exceed the whole records in the file when overlays hold records past its end.
    int last = static_cast<int>(std::min<uint64_t>(recordsIn(0), kMaxSlots));
    int highest = 0;
    for (int n = 1; n <= last; ++n) {
        if (const auto* o = overlaid(0, n)) {
            buf = *o;
        } else if (static_cast<uint64_t>(n) > whole ||
                   io_->readAt(path, static_cast<uint64_t>(n - 1) * kEventRecordLength, buf) != buf.size()) {
            continue;
        }
        // Records that memory has not loaded get their checksum noted here for the later change
        // check.
        if (!hasSlot(n) && !batch_.contains({0, n})) seen_[{0, n}] = checksum(buf);
        uint8_t slotNo = rawSlotNo(buf);
        if (slotNo == 0) continue;
        // A record naming another slot is reported and kept out of use.
        if (slotNo != n) {
            r.damaged[n] = true;
            r.problems.push_back(recordOfAnotherSlot(n, slotNo));
            continue;
        }
        EventRecord e = decodeEvent(buf);
        r.slotInUse[n] = slotNo;
        highest = n;
        if (e.isControl())
            for (int i = 0; i <= kMaxComponents; ++i) r.componentTable[n][i] = e.Components[i];
        if (each) each(n, e);
    }
    // Every event in use needs its record in each of the other files.
    for (int f = 1; f < 4; ++f) {
        const size_t len = recordLength(f);
        const uint64_t fileSize = io_->size(readPathOf(f));
        const uint64_t have = fileSize / len;
        const std::string name = "Event file " + fileOf(f).string() + " is damaged: ";
        if (fileSize % len != 0) {
            r.problems.push_back(name + "record " + std::to_string(have + 1) + " is cut short (" +
                                 std::to_string(fileSize % len) + " of " + std::to_string(len) + " bytes)" +
                                 restoreHint());
            continue;
        }
        // Each data file reports only its first missing record, and a cut-short file is reported
        // instead of its missing records.
        for (int n = static_cast<int>(std::min<uint64_t>(have, kMaxSlots)) + 1; n <= highest; ++n)
            if (r.slotInUse[n] && !overlaid(f, n)) {
                r.problems.push_back(name + "it has no record " + std::to_string(n) + " for event " +
                                     std::to_string(n) + restoreHint());
                break;
            }
    }
    return r;
}

}  // namespace kestrova::events
