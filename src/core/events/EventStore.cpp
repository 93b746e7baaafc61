#include "events/EventStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "app/Errors.h"
#include "events/RecordCodec.h"

namespace kestrova::events {

namespace fs = std::filesystem;

namespace {

constexpr char kJournalMagic[4] = {'K', 'J', 'N', '1'};
constexpr char kJournalEnd[4] = {'E', 'N', 'D', '1'};

// A checksum of the journal, eight bytes a step: it only has to tell a whole journal from a torn one.
uint64_t checksum(std::span<const uint8_t> bytes) {
    uint64_t h = 1469598103934665603ull ^ bytes.size();
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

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

void checkSlot(int n) {
    if (n < 1 || n > kMaxSlots) throw std::out_of_range("slot " + std::to_string(n) + " is outside 1..250");
}

}  // namespace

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

int ScanResult::firstFree() const {
    for (int n = 1; n <= kMaxSlots; ++n)
        if (slotInUse[n] == 0 && !damaged[n]) return n;
    return 0;
}

int owningControlEvent(const ComponentTable& table, int slot) {
    if (slot == 0) return 0;
    for (int n = 1; n <= kMaxSlots; ++n)
        for (int i = 1; i <= kMaxComponents; ++i)
            if (table[n][i] == slot && n != slot) return n;
    return 0;
}

int ScanResult::ownerOf(int slot) const { return owningControlEvent(componentTable, slot); }

EventStore::EventStore(EventFilePaths paths, std::shared_ptr<FileIo> io)
    : paths_(std::move(paths)), io_(std::move(io)) {
    recover();
}

void EventStore::setPaths(EventFilePaths paths) {
    paths_ = std::move(paths);
    clearMemory();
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

fs::path EventStore::journalPath() const {
    fs::path p = paths_.events;
    p += ".journal";
    return p;
}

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

void EventStore::readRecord(int file, int n, std::span<uint8_t> out, bool allowMissing) {
    const fs::path& path = fileOf(file);
    uint64_t offset = static_cast<uint64_t>(n - 1) * out.size();
    size_t got = io_->readAt(path, offset, out);
    if (got == out.size()) return;
    if (got == 0 && allowMissing) {
        std::memset(out.data(), 0, out.size());
        return;
    }
    throw app::FileError("Event file " + path.string() + " is damaged: record " + std::to_string(n) +
                         " is cut short (" + std::to_string(got) + " of " + std::to_string(out.size()) +
                         " bytes)");
}

SlotRecords EventStore::readSlot(int n) {
    checkSlot(n);
    SlotRecords r;
    std::vector<uint8_t> buf;
    buf.resize(kEventRecordLength);
    readRecord(0, n, buf, true);
    decodeInto(buf, r.event);
    buf.resize(kBoardsRecordLength);
    readRecord(1, n, buf, true);
    decodeInto(buf, r.boards);
    buf.resize(kContractsRecordLength);
    readRecord(2, n, buf, true);
    decodeInto(buf, r.contracts);
    buf.resize(kNamesRecordLength);
    readRecord(3, n, buf, true);
    decodeInto(buf, r.names);
    return r;
}

SlotRecords& EventStore::load(int n) {
    SlotRecords r = readSlot(n);
    SlotRecords& m = slot(n);
    m = std::move(r);
    return m;
}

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
    readRecord(0, n, buf, true);
    setRawSlotNo(buf, 0);
    std::ranges::fill(rawComponents(buf), uint8_t{0});
    commit({{0, n, std::move(buf)}});
}

void EventStore::commit(const std::vector<PendingWrite>& writes) {
    if (writes.empty()) return;
    for (int f = 0; f < 4; ++f) io_->touch(fileOf(f));
    // Even a single record goes through the journal so that it is never left half written.
    std::vector<uint8_t> j;
    size_t total = 0;
    for (auto& w : writes) total += w.bytes.size() + 7;
    j.reserve(total + 24);
    j.insert(j.end(), kJournalMagic, kJournalMagic + 4);
    put32(j, static_cast<uint32_t>(writes.size()));
    for (auto& w : writes) {
        j.push_back(static_cast<uint8_t>(w.file));
        j.push_back(static_cast<uint8_t>(w.slot));
        j.push_back(static_cast<uint8_t>(w.slot >> 8));
        put32(j, static_cast<uint32_t>(w.bytes.size()));
        j.insert(j.end(), w.bytes.begin(), w.bytes.end());
    }
    put64(j, checksum(j));
    j.insert(j.end(), kJournalEnd, kJournalEnd + 4);
    io_->replaceWhole(journalPath(), j);

    applyWrites(writes);
    std::error_code ec;
    fs::remove(journalPath(), ec);
}

void EventStore::applyWrites(const std::vector<PendingWrite>& writes) {
    for (int f = 0; f < 4; ++f) {
        std::vector<FileIo::Piece> pieces;
        for (auto& w : writes)
            if (w.file == f) pieces.push_back({static_cast<uint64_t>(w.slot - 1) * w.bytes.size(), w.bytes});
        io_->writePieces(fileOf(f), pieces);
    }
}

bool EventStore::recover() {
    std::error_code ec;
    fs::path tmp = journalPath();
    tmp += ".tmp";
    fs::remove(tmp, ec);  // a journal that was never completed: the files were not touched
    fs::path jp = journalPath();
    if (!fs::exists(jp, ec)) return false;
    uint64_t size = io_->size(jp);
    std::vector<uint8_t> j(size);
    if (io_->readAt(jp, 0, j) != size) {
        fs::remove(jp, ec);
        return false;
    }
    auto valid = [&]() -> bool {
        if (j.size() < 20 || std::memcmp(j.data(), kJournalMagic, 4) != 0) return false;
        if (std::memcmp(j.data() + j.size() - 4, kJournalEnd, 4) != 0) return false;
        size_t body = j.size() - 12;
        if (get(j.data() + body, 8) != checksum(std::span<const uint8_t>(j.data(), body))) return false;
        return true;
    };
    if (!valid()) {
        fs::remove(jp, ec);
        return false;
    }
    size_t body = j.size() - 12;
    uint32_t count = static_cast<uint32_t>(get(j.data() + 4, 4));
    size_t p = 8;
    std::vector<PendingWrite> writes;
    for (uint32_t i = 0; i < count; ++i) {
        if (p + 7 > body) break;
        int file = j[p];
        int slotNo = static_cast<int>(get(j.data() + p + 1, 2));
        size_t len = static_cast<size_t>(get(j.data() + p + 3, 4));
        p += 7;
        if (file > 3 || slotNo < 1 || slotNo > kMaxSlots || len != recordLength(file) || p + len > body) {
            fs::remove(jp, ec);
            return false;
        }
        writes.push_back(
            {file, slotNo,
             std::vector<uint8_t>(j.begin() + static_cast<long>(p), j.begin() + static_cast<long>(p + len))});
        p += len;
    }
    applyWrites(writes);
    fs::remove(jp, ec);
    return true;
}

ScanResult EventStore::scan(const std::function<void(int, const EventRecord&)>& each) {
    ScanResult r;
    const fs::path& path = paths_.events;
    io_->touch(path);
    uint64_t size = io_->size(path);
    uint64_t whole = size / kEventRecordLength;
    if (size % kEventRecordLength != 0 && whole < static_cast<uint64_t>(kMaxSlots)) {
        int n = static_cast<int>(whole) + 1;
        r.damaged[n] = true;
        r.problems.push_back("Event file " + path.string() + " is damaged: record " + std::to_string(n) +
                             " is cut short (" + std::to_string(size % kEventRecordLength) + " of " +
                             std::to_string(kEventRecordLength) + " bytes)");
    }
    std::vector<uint8_t> buf(kEventRecordLength);
    int last = static_cast<int>(std::min<uint64_t>(whole, kMaxSlots));
    for (int n = 1; n <= last; ++n) {
        if (io_->readAt(path, static_cast<uint64_t>(n - 1) * kEventRecordLength, buf) != buf.size()) break;
        uint8_t slotNo = rawSlotNo(buf);
        if (slotNo == 0) continue;
        if (slotNo != n) {
            r.damaged[n] = true;
            r.problems.push_back("Event file " + path.string() +
                                 " is not an event file of this program: record " + std::to_string(n) +
                                 " holds slot number " + std::to_string(slotNo));
            continue;
        }
        EventRecord e = decodeEvent(buf);
        r.slotInUse[n] = slotNo;
        if (e.isControl())
            for (int i = 0; i <= kMaxComponents; ++i) r.componentTable[n][i] = e.Components[i];
        if (each) each(n, e);
    }
    return r;
}

}  // namespace kestrova::events
