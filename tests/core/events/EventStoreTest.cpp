#include <gtest/gtest.h>

#include <fstream>

#include "app/Errors.h"
#include "events/EventStore.h"
#include "events/RecordCodec.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::events;
namespace fs = std::filesystem;

namespace {

EventFilePaths pathsIn(const fs::path& dir) {
    return {dir / "WexEvents.dat", dir / "WexBoards.dat", dir / "WexContracts.dat", dir / "WexNames.dat"};
}

// Simulates the program dying after `budget` more bytes reach the disk: the write in progress keeps
// what fitted and then everything stops.
struct Crash {};
class CrashingIo : public FileIo {
  public:
    explicit CrashingIo(long long budget) : budget_(budget) {}
    void writeAt(const fs::path& file, uint64_t offset, std::span<const uint8_t> bytes) override {
        FileIo::writeAt(file, offset, bytes.first(take(bytes.size())));
        if (crashed_) throw Crash{};
    }
    void writePieces(const fs::path& file, const std::vector<Piece>& pieces) override {
        for (auto& p : pieces) writeAt(file, p.offset, p.bytes);
    }
    void replaceWhole(const fs::path& file, std::span<const uint8_t> bytes) override {
        size_t n = take(bytes.size());
        if (!crashed_) return FileIo::replaceWhole(file, bytes);
        fs::path tmp = file;
        tmp += ".tmp";
        FileIo::writeAt(tmp, 0, bytes.first(n));  // a torn temporary journal stays behind
        throw Crash{};
    }

  private:
    size_t take(size_t want) {
        if (budget_ >= static_cast<long long>(want)) {
            budget_ -= static_cast<long long>(want);
            return want;
        }
        size_t n = budget_ > 0 ? static_cast<size_t>(budget_) : 0;
        budget_ = 0;
        crashed_ = true;
        return n;
    }
    long long budget_;
    bool crashed_ = false;
};

// A control event in slot 5 with components 6 and 7, each record filled from `mark`.
void fill(EventStore& store, uint8_t mark) {
    for (int n : {5, 6, 7}) {
        auto& s = store.slot(n);
        s.event.EventName = "Event " + std::to_string(mark);
        s.event.EventKind = n == 5 ? kKindMultiSection : kKindComponent;
        for (auto& v : s.event.TableAssign.a) v = mark;
        for (auto& c : s.boards.Cells.a) c.NSTeam = mark;
        for (auto& c : s.contracts.Cells.a) c.NSScore = mark;
        for (int t = 1; t <= 100; ++t) s.names.TeamName[t] = "Team " + std::to_string(mark);
    }
    auto& c = store.slot(5).event;
    c.NumComponents = 2;
    c.Components[1] = 6;
    c.Components[2] = 7;
}

uint8_t markOf(const SlotRecords& s) {
    // Every record of the slot must carry one mark; a mixture is a torn save.
    uint8_t m = static_cast<uint8_t>(s.event.TableAssign(100, 15, 3));
    EXPECT_EQ(s.event.EventName, "Event " + std::to_string(m));
    EXPECT_EQ(s.event.TableAssign(1, 1, 1), m);
    EXPECT_EQ(s.boards.at(0, 0).NSTeam, m);
    EXPECT_EQ(s.boards.at(56, 100).NSTeam, m);
    EXPECT_EQ(s.contracts.at(0, 0).NSScore, m);
    EXPECT_EQ(s.contracts.at(56, 100).NSScore, m);
    EXPECT_EQ(s.names.TeamName[1], "Team " + std::to_string(m));
    EXPECT_EQ(s.names.TeamName[100], "Team " + std::to_string(m));
    return m;
}

}  // namespace

TEST(EventStore, SaveAndLoadRoundTripsAControlEventWithItsComponents) {
    test::TempDir dir;
    EventStore store(pathsIn(dir.path()));
    fill(store, 11);
    store.save(5);
    EXPECT_EQ(fs::file_size(dir / "WexEvents.dat"), 7 * kEventRecordLength);
    EXPECT_EQ(fs::file_size(dir / "WexNames.dat"), 7 * kNamesRecordLength);
    EventStore again(pathsIn(dir.path()));
    for (int n : {5, 6, 7}) {
        auto s = again.readSlot(n);
        EXPECT_EQ(s.event.SlotNo, n);
        EXPECT_EQ(markOf(s), 11);
    }
    auto scan = again.scan();
    EXPECT_EQ(scan.slotInUse[5], 5);
    EXPECT_EQ(scan.slotInUse[1], 0);
    EXPECT_EQ(scan.ownerOf(7), 5);
    EXPECT_EQ(scan.firstFree(), 1);
    EXPECT_TRUE(scan.problems.empty());
}

TEST(EventStore, ASaveKilledAnywhereLeavesEverySlotWhollyOldOrWhollyNew) {
    test::TempDir dir;
    fs::path base = dir / "base";
    fs::create_directories(base);
    {
        EventStore store(pathsIn(base));
        fill(store, 1);
        store.save(5);
    }
    // Bytes a full save writes: the journal, then 12 records in place.
    size_t records =
        3 * (kEventRecordLength + kBoardsRecordLength + kContractsRecordLength + kNamesRecordLength);
    size_t journal = records + 12 * 7 + 20;
    std::vector<long long> budgets = {0, 1, static_cast<long long>(journal / 2),
                                      static_cast<long long>(journal) - 1, static_cast<long long>(journal)};
    for (int i = 1; i <= 24; ++i) budgets.push_back(static_cast<long long>(journal + records * i / 25));
    budgets.push_back(static_cast<long long>(journal + kEventRecordLength));        // between two files
    budgets.push_back(static_cast<long long>(journal + kEventRecordLength + 100));  // inside a record
    budgets.push_back(static_cast<long long>(journal + records) - 1);

    int sawOld = 0, sawNew = 0;
    for (long long budget : budgets) {
        SCOPED_TRACE("crash after " + std::to_string(budget) + " bytes");
        fs::path run = dir / ("run" + std::to_string(budget));
        fs::copy(base, run);
        {
            EventStore store(pathsIn(run), std::make_shared<CrashingIo>(budget));
            for (int n : {5, 6, 7}) store.load(n);
            fill(store, 2);
            EXPECT_THROW(store.save(5), Crash);
        }
        EventStore reopened(pathsIn(run));
        EXPECT_FALSE(fs::exists(reopened.journalPath()));
        uint8_t first = markOf(reopened.readSlot(5));
        for (int n : {6, 7}) EXPECT_EQ(markOf(reopened.readSlot(n)), first) << "slot " << n;
        (first == 1 ? sawOld : sawNew)++;
        EXPECT_EQ(fs::file_size(run / "WexEvents.dat"), 7 * kEventRecordLength);
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

TEST(EventStore, SlotsBeyondTheEndAreFreeAndWritingExtendsTheFile) {
    test::TempDir dir;
    EventStore store(pathsIn(dir.path()));
    store.slot(3).event.EventName = "Three";
    store.save(3);
    EXPECT_EQ(fs::file_size(dir / "WexEvents.dat"), 3 * kEventRecordLength);
    auto scan = store.scan();
    EXPECT_EQ(scan.slotInUse[3], 3);
    EXPECT_EQ(scan.firstFree(), 1);
    EXPECT_EQ(store.readSlot(200).event.SlotNo, 0);  // beyond the end reads as a free, blank slot
    EXPECT_EQ(store.readSlot(200).names.TeamName[1], "");

    store.slot(1).event.EventName = "One";
    store.save(1);
    store.slot(2).event.EventName = "Two";
    store.save(2);
    EXPECT_EQ(store.scan().firstFree(), 4);
    store.freeSlot(2);
    EXPECT_EQ(store.scan().firstFree(), 2);
    auto freed = store.readSlot(2);
    EXPECT_EQ(freed.event.SlotNo, 0);
    EXPECT_EQ(freed.event.EventName, "Two");  // only the slot number and components are cleared
}

TEST(EventStore, DamagedFilesGiveAClearMessageAndKeepTheOtherSlots) {
    test::TempDir dir;
    {
        EventStore store(pathsIn(dir.path()));
        for (int n = 1; n <= 3; ++n) {
            store.slot(n).event.EventName = "E" + std::to_string(n);
            store.save(n);
        }
    }
    // The events file loses the second half of its last record.
    fs::resize_file(dir / "WexEvents.dat", 3 * kEventRecordLength - 1000);
    // The names file loses the last record entirely, the boards file half of it.
    fs::resize_file(dir / "WexNames.dat", 2 * kNamesRecordLength);
    fs::resize_file(dir / "WexBoards.dat", 2 * kBoardsRecordLength + 10);

    EventStore store(pathsIn(dir.path()));
    auto scan = store.scan();
    EXPECT_EQ(scan.slotInUse[1], 1);
    EXPECT_EQ(scan.slotInUse[2], 2);
    ASSERT_EQ(scan.problems.size(), 1u);
    EXPECT_NE(scan.problems[0].find((dir / "WexEvents.dat").string()), std::string::npos);
    EXPECT_NE(scan.problems[0].find("record 3 is cut short"), std::string::npos);
    EXPECT_EQ(scan.firstFree(), 4);  // the damaged slot is never handed out as free
    EXPECT_EQ(store.readSlot(2).event.EventName, "E2");
    try {
        store.readSlot(3);
        FAIL() << "a cut record must not read";
    } catch (const app::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("WexEvents.dat"), std::string::npos);
    }
}

TEST(EventStore, AFileOfAnotherProgramIsReportedNotTrusted) {
    test::TempDir dir;
    {
        std::ofstream out(dir / "WexEvents.dat", std::ios::binary);
        std::string junk(kEventRecordLength * 2, 'x');
        out << junk;
    }
    EventStore store(pathsIn(dir.path()));
    auto scan = store.scan();
    ASSERT_EQ(scan.problems.size(), 2u);
    EXPECT_NE(scan.problems[0].find("is not an event file"), std::string::npos);
    EXPECT_EQ(scan.slotInUse[1], 0);
    EXPECT_EQ(scan.firstFree(), 3);

    std::ofstream(dir / "short.dat") << "hello";
    EventStore other({dir / "short.dat", dir / "b", dir / "c", dir / "n"});
    auto s2 = other.scan();
    ASSERT_EQ(s2.problems.size(), 1u);
    EXPECT_NE(s2.problems[0].find("short.dat"), std::string::npos);
}
