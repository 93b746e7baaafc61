/*
 * Stores member records in the members file at fixed offsets, record n at byte (n-1)*263, with a
 * journal beside it for crash-safe writes. writeRecords encodes records, writes a journal holding
 * them, copies them in place, then removes the journal. settle runs at the start of nearly every
 * read and write. A writable instance replays a whole journal left behind and deletes any journal,
 * while a read-only one keeps a whole journal in `overlay_`, which the reads lay over the file's
 * bytes. Whole-file replacements settle first, so a leftover journal cannot later overwrite the
 * new file. `changes_` rises on every write and on outside changes noticed by revision.
 */
#include "players/MembersFile.h"

#include <cstring>
#include <stdexcept>

#include "app/Errors.h"
#include "players/Ranks.h"

namespace kestrova::players {

namespace fs = std::filesystem;
using layout::kMemberRecordLength;

namespace {

constexpr char kMagic[4] = {'K', 'M', 'J', '1'};
constexpr char kEnd[4] = {'K', 'M', 'J', 'E'};

// A 64-bit hash of the journal: each byte is XORed in and the sum multiplied, starting from a
// fixed seed. Any changed or truncated byte almost surely changes it.
uint64_t checksum(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ULL;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    return h;
}

void put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint64_t get(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// The journal layout is a 4-byte start mark, a 4-byte count, then for each write a 4-byte PID and
// 263 record bytes. After that comes the 8-byte hash of everything before it and a 4-byte end
// mark, all little-endian.
std::vector<uint8_t> journalBytes(const std::vector<std::pair<int, MemberBytes>>& writes) {
    std::vector<uint8_t> j(kMagic, kMagic + 4);
    put(j, writes.size(), 4);
    for (auto& [pid, bytes] : writes) {
        put(j, static_cast<uint32_t>(pid), 4);
        j.insert(j.end(), bytes.begin(), bytes.end());
    }
    put(j, checksum(j.data(), j.size()), 8);
    j.insert(j.end(), kEnd, kEnd + 4);
    return j;
}

bool parseJournal(const std::vector<uint8_t>& j, std::vector<std::pair<int, MemberBytes>>& writes) {
    writes.clear();
    // 20 bytes is the journal with no records: 4 for the mark, 4 for the count, 8 for the hash and
    // 4 for the end mark.
    if (j.size() < 20 || std::memcmp(j.data(), kMagic, 4) != 0 ||
        std::memcmp(j.data() + j.size() - 4, kEnd, 4) != 0)
        return false;
    // `body` ends just before the hash, which the last 12 bytes hold along with the end mark.
    const size_t body = j.size() - 12;
    if (get(j.data() + body, 8) != checksum(j.data(), body)) return false;
    const uint64_t count = get(j.data() + 4, 4);
    // The count must match the length exactly: one record gives 8 + 267 = 275 body bytes and 287
    // bytes in all.
    if (8 + count * (4 + kMemberRecordLength) != body) return false;
    size_t p = 8;
    for (uint64_t i = 0; i < count; ++i) {
        int pid = static_cast<int>(get(j.data() + p, 4));
        // A PID outside 1..kMaxPlayerId rejects the whole journal, so no offset outside the file's
        // range is ever written.
        if (pid < 1 || pid > kMaxPlayerId) return false;
        MemberBytes b;
        std::memcpy(b.data(), j.data() + p + 4, kMemberRecordLength);
        writes.emplace_back(pid, b);
        p += 4 + kMemberRecordLength;
    }
    return true;
}

// PID 1 lies at offset 0 and PID 2 at 263.
uint64_t offsetOf(int pid) { return static_cast<uint64_t>(pid - 1) * kMemberRecordLength; }

}  // namespace

MemberRecord freeRecord(int pid) {
    MemberRecord r = initialiseMember();
    r.RecordStatus = "Y";
    r.PID = pid;
    return r;
}

MembersFile::MembersFile(fs::path file, std::shared_ptr<events::FileIo> io, bool writable)
    : file_(std::move(file)), io_(io ? std::move(io) : std::make_shared<events::FileIo>()), writable_(false) {
    if (writable) openForWriting();
}

void MembersFile::setPath(fs::path file) {
    file_ = std::move(file);
    // An overlay belongs to the old file's journal and must not be laid over the new file.
    overlay_.clear();
    ++changes_;
    if (writable_) openForWriting();
}

void MembersFile::openForWriting() {
    writable_ = true;
    const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    events::FileIo::removeLeftTemporaries(folder,
                                          {file_.filename().string(), journalPath().filename().string()});
}

void MembersFile::requireWriting() {
    if (writable_) return;
    if (!gate_) throw std::logic_error("the members file is open for reading only");
    gate_();
    openForWriting();
}

fs::path MembersFile::journalPath() const {
    fs::path j = file_;
    j += ".journal";
    return j;
}

void MembersFile::applyJournal(const std::vector<std::pair<int, MemberBytes>>& writes) const {
    std::vector<events::FileIo::Piece> pieces;
    for (auto& [pid, bytes] : writes) pieces.push_back({offsetOf(pid), std::span<const uint8_t>(bytes)});
    io_->writePieces(file_, pieces);
}

void MembersFile::settle() const {
    overlay_.clear();
    const fs::path jp = journalPath();
    std::vector<uint8_t> bytes;
    // readWhole failing is taken as no journal, so there is nothing to settle.
    if (!io_->readWhole(jp, bytes)) return;
    std::vector<std::pair<int, MemberBytes>> writes;
    const bool whole = parseJournal(bytes, writes);
    if (!writable_) {
        if (whole) overlay_ = std::move(writes);
        return;
    }
    // A whole journal was cut short on its way in place: write it again. A journal that is not whole
    // was never begun in place and is dropped.
    if (whole) applyJournal(writes);
    std::error_code ec;
    fs::remove(jp, ec);
    if (ec) throw app::FileError("Cannot remove " + jp.string() + ": " + ec.message());
    // Replaying or dropping a journal can change what reads return, so the look-ups are marked
    // stale.
    ++changes_;
}

uint64_t MembersFile::fileSize() const {
    uint64_t size = io_->size(file_);
    // Records held only in the overlay may lie beyond the file's end, so they extend the size.
    for (auto& [pid, bytes] : overlay_) size = std::max<uint64_t>(size, offsetOf(pid) + kMemberRecordLength);
    return size;
}

int MembersFile::recordCount() const {
    settle();
    return static_cast<int>(fileSize() / kMemberRecordLength);
}

MemberRecord MembersFile::getMember(int pid) const {
    settle();
    // A PID below 1 has no offset, so it reads as a new free record without touching the file.
    if (pid < 1) return freeRecord(pid);
    // The overlay is searched from its end, so the last entry for a PID wins.
    for (auto it = overlay_.rbegin(); it != overlay_.rend(); ++it)
        if (it->first == pid) return decodeMember(it->second);
    MemberBytes b{};
    // A short read means the record lies wholly or partly past the end of the file.
    if (io_->readAt(file_, offsetOf(pid), b) < kMemberRecordLength) return freeRecord(pid);
    return decodeMember(b);
}

std::optional<MemberRecord> MembersFile::readRecord(int pid) const {
    MemberRecord r = getMember(pid);
    if (!r.inUse()) return std::nullopt;
    return r;
}

std::vector<uint8_t> MembersFile::readBytes() const {
    settle();
    std::vector<uint8_t> bytes;
    io_->readWhole(file_, bytes);
    for (auto& [pid, b] : overlay_) {
        const size_t at = static_cast<size_t>(offsetOf(pid));
        // An overlay record past the end grows the bytes with zeros up to it.
        if (bytes.size() < at + kMemberRecordLength) bytes.resize(at + kMemberRecordLength, 0);
        std::memcpy(bytes.data() + at, b.data(), kMemberRecordLength);
    }
    // A trailing partial record is dropped, so only whole records remain.
    bytes.resize(bytes.size() / kMemberRecordLength * kMemberRecordLength);
    return bytes;
}

std::vector<MemberRecord> MembersFile::readAll() const {
    const std::vector<uint8_t> bytes = readBytes();
    const size_t n = bytes.size() / kMemberRecordLength;
    std::vector<MemberRecord> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.push_back(decodeMember(
            std::span<const uint8_t>(bytes.data() + i * kMemberRecordLength, kMemberRecordLength)));
    return out;
}

std::vector<MemberRecord> MembersFile::players() const {
    std::vector<MemberRecord> all = readAll();
    std::vector<MemberRecord> out;
    out.reserve(all.size());
    for (auto& r : all)
        if (r.inUse()) out.push_back(std::move(r));
    return out;
}

void MembersFile::forEachInUse(const std::function<void(const MemberRecord&)>& each) const {
    for (const auto& r : players()) each(r);
}

void MembersFile::writeRecords(const std::vector<MemberRecord>& records) {
    requireWriting();
    std::vector<std::pair<int, MemberBytes>> writes;
    // Every PID is checked before anything is written, so a bad one throws with both the file and
    // the journal untouched.
    for (const auto& r : records) {
        if (r.PID < 1 || r.PID > kMaxPlayerId)
            throw std::invalid_argument("player id " + std::to_string(r.PID) + " is outside 1.." +
                                        std::to_string(kMaxPlayerId));
        writes.emplace_back(r.PID, encodeMember(r));
    }
    // A journal left from an earlier write is finished before this write's journal replaces it.
    settle();
    const fs::path jp = journalPath();
    io_->replaceWhole(jp, journalBytes(writes));
    ++changes_;
    applyJournal(writes);
    std::error_code ec;
    fs::remove(jp, ec);
    // A journal that stays holds only records now in place; the next operation writes them again.
}

void MembersFile::saveMember(MemberRecord record) {
    record.RecordStatus = "N";
    writeRecords({record});
}

void MembersFile::deleteMember(int pid) {
    MemberRecord r = getMember(pid);
    if (!r.inUse()) return;
    r.RecordStatus = "Y";
    writeRecords({r});
}

int MembersFile::allocatePid() {
    std::vector<MemberRecord> all = readAll();
    for (size_t i = 0; i < all.size(); ++i)
        if (!all[i].inUse()) return static_cast<int>(i + 1);
    const int next = static_cast<int>(all.size()) + 1;
    if (next > kMaxAddedPlayerId) return -1;
    // The placeholder grows the file at once, so the new PID is backed by a record before it is
    // returned.
    writeRecords({freeRecord(next)});
    return next;
}

int MembersFile::addMember(const MemberRecord& record) {
    // `writable()` false returns 0 before any PID is allocated, so nothing is written.
    if (!writable()) return 0;
    const int pid = allocatePid();
    if (pid < 0) return 0;
    MemberRecord r = record;
    r.PID = pid;
    saveMember(r);
    return pid;
}

void MembersFile::movePlayer(int from, int to) {
    MemberRecord player = getMember(from);
    // `old` is copied before `player` changes, so it keeps PID `from` and its fields and is only
    // marked free.
    MemberRecord old = player;
    old.RecordStatus = "Y";
    player.PID = to;
    player.RecordStatus = "N";
    writeRecords({old, player});
}

void MembersFile::replaceBytes(const std::vector<uint8_t>& bytes) {
    requireWriting();
    // Settling first removes any journal, which could otherwise later copy old records over the
    // new file.
    settle();
    io_->replaceWhole(file_, bytes);
    ++changes_;
}

std::unique_ptr<MembersFile::Rewrite> MembersFile::rewrite() {
    requireWriting();
    settle();
    return std::unique_ptr<Rewrite>(new Rewrite(*this));
}

void MembersFile::replaceAll(const std::vector<MemberRecord>& records) {
    // Records are placed in list order; their own PID fields do not choose their position.
    std::vector<uint8_t> bytes;
    bytes.reserve(records.size() * kMemberRecordLength);
    for (const auto& r : records) {
        MemberBytes b = encodeMember(r);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    replaceBytes(bytes);
}

uint64_t MembersFile::revision() const {
    std::error_code ec;
    const uint64_t size = fs::file_size(file_, ec);
    // On any error both size and time count as 0, so a file that vanishes still differs from the
    // last pair seen.
    const auto time = ec ? 0 : fs::last_write_time(file_, ec).time_since_epoch().count();
    const std::pair<uint64_t, int64_t> now{ec ? 0 : size, static_cast<int64_t>(time)};
    // `seen_` starts at a size no file has, so the first call always raises the revision.
    if (now != seen_) {
        seen_ = now;
        ++changes_;
    }
    return changes_;
}

std::string MembersFile::rankTitle(int mpRank) const { return players::rankTitle(nbo_, mpRank); }

std::string MembersFile::gradeBandName(int band) const { return gradeBandLabel(band); }

}  // namespace kestrova::players
