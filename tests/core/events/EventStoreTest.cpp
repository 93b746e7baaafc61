/*
 * Tests an event store that keeps each slot across four record files (events, boards, contracts,
 * names) and saves through a journal, so that after a crash every slot is wholly old or wholly
 * new. File-access doubles derived from FileIo stop writes at a byte budget or count calls, and a
 * fresh EventStore then reopens the folder to check what stands on the disk. The tests cover round
 * trips, writing only changed files, cut or foreign files, read-only stores, batches, refusing to
 * overwrite another program's changes, the writer gate, and removing temporary files left by a
 * killed process. Each test works in its own TempDir. fill writes one mark into every record of
 * slots 5 to 7, and markOf checks that the mark is the same throughout.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "app/Errors.h"
#include "events/EventStore.h"
#include "events/RecordCodec.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::events;
namespace fs = std::filesystem;

namespace {

// The first path is the events file; later tests build the list by hand in the same order and
// expect problems with that first file to name it.
EventFilePaths pathsIn(const fs::path& dir) {
    return {dir / "WexEvents.dat", dir / "WexBoards.dat", dir / "WexContracts.dat", dir / "WexNames.dat"};
}

// Simulates the program dying after `budget` more bytes reach the disk: the write in progress keeps
// what fitted and then everything stops.
struct Crash {};
// One byte budget is shared by every write the store makes. Crash is a type of its own, so a test
// can expect exactly it and nothing the store itself throws.
class CrashingIo : public FileIo {
  public:
    explicit CrashingIo(long long budget) : budget_(budget) {}
    // The prefix that fits is written before the throw, so a crash inside a record leaves a torn
    // record on the disk, as a real kill would.
    void writeAt(const fs::path& file, uint64_t offset, std::span<const uint8_t> bytes) override {
        FileIo::writeAt(file, offset, bytes.first(take(bytes.size())));
        if (crashed_) throw Crash{};
    }
    // Each piece goes through writeAt, so the budget is charged in piece order and the crash can
    // land between pieces or inside one.
    void writePieces(const fs::path& file, const std::vector<Piece>& pieces) override {
        for (auto& p : pieces) writeAt(file, p.offset, p.bytes);
    }
    // The whole length is charged first. If it fits, the real replacement runs. Otherwise the
    // fitting prefix goes to file plus ".tmp" and Crash is thrown. For example, with a budget of
    // 100 and a 150-byte journal, 100 bytes land in the temporary file.
    void replaceWhole(const fs::path& file, std::span<const uint8_t> bytes) override {
        size_t n = take(bytes.size());
        if (!crashed_) return FileIo::replaceWhole(file, bytes);
        fs::path tmp = file;
        tmp += ".tmp";
        FileIo::writeAt(tmp, 0, bytes.first(n));  // a torn temporary journal stays behind
        throw Crash{};
    }

  private:
    // Charges want against the budget. With a budget of 10, a want of 4 returns 4 and leaves 6; a
    // later want of 8 returns 6, sets the budget to 0 and marks the crash. A budget exactly equal
    // to want does not crash; the next non-empty write then gets 0 bytes and crashes.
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
    // Bytes still allowed to reach the disk. It is signed, so it can be compared with sizes and
    // clamped at zero.
    long long budget_;
    // Once set, it stays set, because the budget stays at 0 and every later write throws.
    bool crashed_ = false;
};

// A control event in slot 5 with components 6 and 7, each record filled from `mark`.
void fill(EventStore& store, uint8_t mark) {
    // Slot 5 is made the multi-section control event and slots 6 and 7 its components, so one save
    // of slot 5 covers all three.
    for (int n : {5, 6, 7}) {
        auto& s = store.slot(n);
        s.event.EventName = "Event " + std::to_string(mark);
        s.event.EventKind = n == 5 ? kKindMultiSection : kKindComponent;
        // Every cell and name carries the mark, so markOf can sample records far apart and catch
        // any mixture.
        for (auto& v : s.event.TableAssign.a) v = mark;
        for (auto& c : s.boards.Cells.a) c.NSTeam = mark;
        for (auto& c : s.contracts.Cells.a) c.NSScore = mark;
        for (int t = 1; t <= 100; ++t) s.names.TeamName[t] = "Team " + std::to_string(mark);
    }
    // The components are linked after the loop so that slot 5 lists 6 and 7, which save and
    // scan().ownerOf rely on.
    auto& c = store.slot(5).event;
    c.NumComponents = 2;
    c.Components[1] = 6;
    c.Components[2] = 7;
}

// Uses EXPECT, not ASSERT, so a mixed slot fails the test yet still returns a mark the caller can
// compare.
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

// A single save of the control slot writes its components too, and a new store reads back exactly
// what was saved.
TEST(EventStore, SaveAndLoadRoundTripsAControlEventWithItsComponents) {
    test::TempDir dir;
    EventStore store(pathsIn(dir.path()));
    fill(store, 11);
    // Saving slot 5 also writes slots 6 and 7, because slot 5 names them as components.
    store.save(5);
    // The file reaches slot 7, so slots 1 to 4 exist as free records in it; the scan below reports
    // them free.
    EXPECT_EQ(fs::file_size(dir / "WexEvents.dat"), 7 * kEventRecordLength);
    EXPECT_EQ(fs::file_size(dir / "WexNames.dat"), 7 * kNamesRecordLength);
    // A second store reads from the disk, not from the first store's memory.
    EventStore again(pathsIn(dir.path()));
    for (int n : {5, 6, 7}) {
        auto s = again.readSlot(n);
        EXPECT_EQ(s.event.SlotNo, n);
        EXPECT_EQ(markOf(s), 11);
    }
    auto scan = again.scan();
    // slotInUse holds a slot's own number when it is used and 0 when it is free.
    EXPECT_EQ(scan.slotInUse[5], 5);
    EXPECT_EQ(scan.slotInUse[1], 0);
    // ownerOf maps component 7 back to its control event, 5.
    EXPECT_EQ(scan.ownerOf(7), 5);
    EXPECT_EQ(scan.firstFree(), 1);
    EXPECT_TRUE(scan.problems.empty());
}

// Kills the save at many byte counts and checks that slots 5 to 7 agree with each other each time:
// all mark 1 or all mark 2.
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
    // The journal length as this test reckons it, in bytes. Budgets below it crash while the
    // journal is being written; budgets at or above it let the journal land and crash during the
    // in-place writes.
    size_t journal = records + 12 * 7 + 20;
    // Edge budgets around the journal: nothing written, one byte, half, one byte short, and
    // exactly whole.
    std::vector<long long> budgets = {0, 1, static_cast<long long>(journal / 2),
                                      static_cast<long long>(journal) - 1, static_cast<long long>(journal)};
    // 24 crash points spread evenly over the in-place writes. For i = 1 the crash comes records /
    // 25 bytes past the journal.
    for (int i = 1; i <= 24; ++i) budgets.push_back(static_cast<long long>(journal + records * i / 25));
    budgets.push_back(static_cast<long long>(journal + kEventRecordLength));        // between two files
    budgets.push_back(static_cast<long long>(journal + kEventRecordLength + 100));  // inside a record
    // Crashes one byte before the last in-place record would be complete.
    budgets.push_back(static_cast<long long>(journal + records) - 1);

    int sawOld = 0, sawNew = 0;
    for (long long budget : budgets) {
        SCOPED_TRACE("crash after " + std::to_string(budget) + " bytes");
        fs::path run = dir / ("run" + std::to_string(budget));
        // Each budget runs on its own copy of the saved base, so the runs cannot affect each
        // other.
        fs::copy(base, run);
        {
            // Loads the existing slots before changing them, as an editing store does, then saves
            // through the crashing file access.
            EventStore store(pathsIn(run), std::make_shared<CrashingIo>(budget));
            for (int n : {5, 6, 7}) store.load(n);
            fill(store, 2);
            // The simulated kill leaves save by way of Crash. Leaving the block destroys the store
            // without any recovery.
            EXPECT_THROW(store.save(5), Crash);
        }
        // The folder is reopened with the real file access. Opening completes or drops the
        // unfinished save, so no journal may remain.
        EventStore reopened(pathsIn(run));
        EXPECT_FALSE(fs::exists(reopened.journalPath()));
        uint8_t first = markOf(reopened.readSlot(5));
        for (int n : {6, 7}) EXPECT_EQ(markOf(reopened.readSlot(n)), first) << "slot " << n;
        (first == 1 ? sawOld : sawNew)++;
        EXPECT_EQ(fs::file_size(run / "WexEvents.dat"), 7 * kEventRecordLength);
    }
    // Both outcomes must occur, which shows the budgets reach both sides of the journal's
    // completion.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// A save leaves alone the records that stand on the disk as it would write them: registering a
// player changes the names file only, and only that file is written and forced to the disk.
TEST(EventStore, ASaveWritesOnlyTheFilesWhoseRecordsChange) {
    // Counts the non-empty writePieces calls per file name, that is, the files a save actually
    // writes in place.
    struct Recording : FileIo {
        std::map<std::string, int> written;
        void writePieces(const fs::path& file, const std::vector<Piece>& pieces) override {
            if (!pieces.empty()) ++written[file.filename().string()];
            FileIo::writePieces(file, pieces);
        }
    };
    test::TempDir dir;
    {
        EventStore store(pathsIn(dir.path()));
        fill(store, 1);
        store.save(5);
    }
    auto io = std::make_shared<Recording>();
    EventStore store(pathsIn(dir.path()), io);
    for (int n : {5, 6, 7}) store.load(n);
    // Only a name of component 6 changes, so only the names file has a record that differs from
    // the disk.
    store.slot(6).names.TeamName[3] = "Renamed";
    store.save(5);
    // The names file is written exactly once. The events, boards and contracts files are not
    // written at all.
    const std::map<std::string, int> namesOnly{{"WexNames.dat", 1}};
    EXPECT_EQ(io->written, namesOnly);
    // Saving again with nothing changed must add no writes.
    store.save(5);
    EXPECT_EQ(io->written, namesOnly) << "nothing changed, nothing written";
    // A save that completes leaves no journal behind.
    EXPECT_FALSE(fs::exists(store.journalPath()));
    EventStore again(pathsIn(dir.path()));
    EXPECT_EQ(again.readSlot(6).names.TeamName[3], "Renamed");
    EXPECT_EQ(again.readSlot(7).names.TeamName[3], "Team 1");
    // The untouched control slot still carries its mark in every file.
    EXPECT_EQ(markOf(again.readSlot(5)), 1);
}

// Checks how slots past the end of the files read, and how saving or freeing a slot moves
// firstFree.
TEST(EventStore, SlotsBeyondTheEndAreFreeAndWritingExtendsTheFile) {
    test::TempDir dir;
    EventStore store(pathsIn(dir.path()));
    store.slot(3).event.EventName = "Three";
    // In an empty folder, saving slot 3 makes the file three records long, and slots 1 and 2 exist
    // as free records.
    store.save(3);
    EXPECT_EQ(fs::file_size(dir / "WexEvents.dat"), 3 * kEventRecordLength);
    auto scan = store.scan();
    EXPECT_EQ(scan.slotInUse[3], 3);
    EXPECT_EQ(scan.firstFree(), 1);
    // Slot 200 lies far past the end of the file. Reading it gives a blank record instead of an
    // error.
    EXPECT_EQ(store.readSlot(200).event.SlotNo, 0);  // beyond the end reads as a free, blank slot
    EXPECT_EQ(store.readSlot(200).names.TeamName[1], "");

    store.slot(1).event.EventName = "One";
    store.save(1);
    store.slot(2).event.EventName = "Two";
    store.save(2);
    // With slots 1 to 3 in use, the first free slot is one past the end of the file.
    EXPECT_EQ(store.scan().firstFree(), 4);
    // Freeing marks the slot free again, so firstFree drops back to 2.
    store.freeSlot(2);
    EXPECT_EQ(store.scan().firstFree(), 2);
    auto freed = store.readSlot(2);
    EXPECT_EQ(freed.event.SlotNo, 0);
    EXPECT_EQ(freed.event.EventName, "Two");  // only the slot number and components are cleared
}

// Cuts the last events record short and checks that the store reports it and refuses to reuse or
// extend past the cut.
TEST(EventStore, ACutEventsFileLosesTheSlotsFromTheCutOnAndTheRestStaysReadable) {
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

    // The store opens over the damaged file without throwing. The damage shows in scan().problems.
    EventStore store(pathsIn(dir.path()));
    // The problem text names this backup folder, as checked below.
    store.setBackupFolder(dir / "Backups");
    auto scan = store.scan();
    EXPECT_EQ(scan.slotInUse[1], 1);
    EXPECT_EQ(scan.slotInUse[2], 2);
    ASSERT_EQ(scan.problems.size(), 1u);
    EXPECT_NE(scan.problems[0].find((dir / "WexEvents.dat").string()), std::string::npos);
    // The message names the record that was cut, numbered from 1.
    EXPECT_NE(scan.problems[0].find("record 3 is cut short"), std::string::npos);
    EXPECT_NE(scan.problems[0].find((dir / "Backups").string()), std::string::npos);
    // What lay past the cut is lost, not free: no slot from the cut on is handed out again.
    EXPECT_TRUE(scan.eventsFileDamaged);
    // A firstFree of 0 means no slot is handed out, because what lay past the cut is unknown.
    EXPECT_EQ(scan.firstFree(), 0);
    EXPECT_EQ(store.readSlot(2).event.EventName, "E2");
    // The cut record cannot be read, so the store throws rather than returning part of a record.
    EXPECT_THROW(store.readSlot(3), app::FileError);
    // Slots before the cut can still be saved; a slot past it cannot.
    store.load(2).event.EventName = "E2 again";
    store.save(2);
    store.slot(5).event.EventName = "E5";
    // Slot 5 lies past the cut, so the save is refused and the file keeps its cut size instead of
    // being padded.
    EXPECT_THROW(store.save(5), app::FileError);
    EXPECT_EQ(fs::file_size(dir / "WexEvents.dat"), 3 * kEventRecordLength - 1000);
}

// The same damage in the boards, contracts or names file is reported, and that file is never
// written again.
TEST(EventStore, ALostOrCutRecordOfAnotherFileIsReportedAndTheFileNeverWrittenAgain) {
    struct Case {
        const char* file;
        uint64_t keep;  // bytes the file keeps of its three records
        const char* says;
    };
    // The boards file is emptied, the contracts file loses its third record, and the names file
    // keeps 10 bytes of its third record.
    const Case cases[] = {
        {"WexBoards.dat", 0, "it has no record 1 for event 1"},
        {"WexContracts.dat", 2 * kContractsRecordLength, "it has no record 3 for event 3"},
        {"WexNames.dat", 2 * kNamesRecordLength + 10, "record 3 is cut short (10 of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        test::TempDir dir;
        {
            EventStore store(pathsIn(dir.path()));
            for (int n = 1; n <= 3; ++n) {
                store.slot(n).event.EventName = "E" + std::to_string(n);
                store.slot(n).names.TeamName[1] = "T" + std::to_string(n);
                store.save(n);
            }
        }
        // Cuts the file to the bytes kept in each case.
        fs::resize_file(dir / c.file, c.keep);
        EventStore store(pathsIn(dir.path()));
        store.setBackupFolder(dir / "Backups");
        auto scan = store.scan();
        ASSERT_EQ(scan.problems.size(), 1u);
        EXPECT_NE(scan.problems[0].find((dir / c.file).string()), std::string::npos) << scan.problems[0];
        EXPECT_NE(scan.problems[0].find(c.says), std::string::npos) << scan.problems[0];
        EXPECT_NE(scan.problems[0].find((dir / "Backups").string()), std::string::npos) << scan.problems[0];
        // The scan still lists the slots it can read after the problem.
        EXPECT_EQ(scan.slotInUse[2], 2);  // the list goes on

        // No save reaches the damaged file, for this event or another: it would pad the loss away.
        const uint64_t before = fs::file_size(dir / c.file);
        // Slot 4 is new, yet it is refused too, because any save would reach the damaged file.
        for (int n : {1, 2, 3, 4}) {
            store.slot(n).event.EventName = "New";
            EXPECT_THROW(store.save(n), app::FileError) << "slot " << n;
        }
        EXPECT_EQ(fs::file_size(dir / c.file), before);
        // A refused save does not even begin a journal.
        EXPECT_FALSE(fs::exists(store.journalPath()));
    }
}

// A read-only store creates nothing, refuses to save, and reads a journal that is whole as though
// it had already been applied.
TEST(EventStore, AStoreOpenForReadingNeverWritesAndReadsAnUnfinishedSaveAsItWillStand) {
    test::TempDir dir;
    // Nothing there: nothing is created.
    {
        // StoreAccess::ReadOnly is the third constructor argument, so a FileIo is passed
        // explicitly.
        EventStore reader(pathsIn(dir.path()), std::make_shared<FileIo>(), StoreAccess::ReadOnly);
        EXPECT_EQ(reader.scan().firstFree(), 1);
        // Scanning a folder with no files in it leaves the folder empty.
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
    {
        EventStore store(pathsIn(dir.path()));
        fill(store, 1);
        store.save(5);
    }
    // A save that stopped after its journal was whole: the files are old, the journal new.
    {
        size_t records =
            3 * (kEventRecordLength + kBoardsRecordLength + kContractsRecordLength + kNamesRecordLength);
        // The budget equals the journal length. replaceWhole therefore fits exactly without
        // marking a crash, and the first in-place write gets 0 bytes and throws. This leaves the
        // old files with a whole new journal.
        EventStore dying(pathsIn(dir.path()),
                         std::make_shared<CrashingIo>(static_cast<long long>(records + 12 * 7 + 20)));
        for (int n : {5, 6, 7}) dying.load(n);
        fill(dying, 2);
        EXPECT_THROW(dying.save(5), Crash);
    }
    // The journal lives next to the events file under the name WexEvents.dat.journal.
    ASSERT_TRUE(fs::exists(dir / "WexEvents.dat.journal"));
    auto bytesOf = [&](const char* name) { return test::fileBytes(dir / name); };
    // The bytes are kept so the test can prove the reader changes neither file.
    const std::string journal = bytesOf("WexEvents.dat.journal"), names = bytesOf("WexNames.dat");

    EventStore reader(pathsIn(dir.path()), std::make_shared<FileIo>(), StoreAccess::ReadOnly);
    EXPECT_FALSE(reader.writable());
    // The reader applies the journal as it reads, so it sees mark 2 while the files on the disk
    // still hold mark 1.
    for (int n : {5, 6, 7}) EXPECT_EQ(markOf(reader.readSlot(n)), 2);
    EXPECT_EQ(reader.scan().slotInUse[5], 5);
    reader.slot(8).event.EventName = "Eight";
    // Saving on a read-only store fails with the store's own error type.
    EXPECT_THROW(reader.save(8), app::KestrovaError);
    EXPECT_EQ(bytesOf("WexEvents.dat.journal"), journal);
    EXPECT_EQ(bytesOf("WexNames.dat"), names);
    // A reader does not set the journal aside as damaged either.
    EXPECT_FALSE(fs::exists(dir / "WexEvents.dat.journal.damaged"));

    // A writer completes it.
    EventStore writer(pathsIn(dir.path()));
    // A writer that opens the folder applies the journal and removes it.
    EXPECT_FALSE(fs::exists(writer.journalPath()));
    for (int n : {5, 6, 7}) EXPECT_EQ(markOf(writer.readSlot(n)), 2);
}

// Saves made inside a Batch are gathered into one journal on commit. A batch ended without commit
// writes nothing.
TEST(EventStore, ABatchIsOneSaveThatLaterReadsSeeAndAFailureDropsWhole) {
    // Counts replaceWhole calls, that is, the journals written.
    struct CountingIo : FileIo {
        int journals = 0;
        void replaceWhole(const fs::path& file, std::span<const uint8_t> bytes) override {
            ++journals;
            FileIo::replaceWhole(file, bytes);
        }
    };
    test::TempDir dir;
    auto io = std::make_shared<CountingIo>();
    EventStore store(pathsIn(dir.path()), io);
    {
        EventStore::Batch batch(store);
        for (int n = 1; n <= 3; ++n) {
            // scan inside a batch sees the saves gathered so far, so firstFree moves on to 2 and
            // then 3.
            int slot = store.scan().firstFree();  // sees the slots gathered so far
            EXPECT_EQ(slot, n);
            store.slot(slot).event.EventName = "B" + std::to_string(slot);
            store.save(slot);
        }
        // Until commit, nothing reaches the disk, not even the events file.
        EXPECT_FALSE(fs::exists(dir / "WexEvents.dat"));
        batch.commit();
    }
    // Three saves, but only one journal.
    EXPECT_EQ(io->journals, 1);
    EventStore again(pathsIn(dir.path()));
    EXPECT_EQ(again.readSlot(3).event.EventName, "B3");
    EXPECT_EQ(again.scan().firstFree(), 4);

    // Ended without commit (an exception on the way): nothing of it is written.
    try {
        // Leaving this scope through the throw destroys the batch without commit, so both the save
        // of 4 and the freeing of 1 are dropped.
        EventStore::Batch batch(store);
        store.slot(4).event.EventName = "B4";
        store.save(4);
        store.freeSlot(1);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    // No journal was written for the dropped batch.
    EXPECT_EQ(io->journals, 1);
    EventStore after(pathsIn(dir.path()));
    EXPECT_EQ(after.scan().firstFree(), 4);
    EXPECT_EQ(after.readSlot(1).event.EventName, "B1");
}

namespace {
// A disk that fills up after `budget` more bytes: the write in progress keeps what fitted and fails
// with the system's reason, as a real one does.
class FullDiskIo : public FileIo {
  public:
    // Turns off FileIo's sync flag. Unlike CrashingIo, it throws app::FileError with the system's
    // text, the way a real full disk fails.
    explicit FullDiskIo(long long budget) : budget_(budget) { sync = false; }
    // Each piece writes what fits and then throws, leaving that piece partly written.
    void writePieces(const fs::path& file, const std::vector<Piece>& pieces) override {
        for (auto& p : pieces) {
            size_t n = take(p.bytes.size());
            FileIo::writeAt(file, p.offset, p.bytes.first(n));
            if (n < p.bytes.size()) full(file);
        }
    }
    // Only growth is charged. If the budget cannot cover it, the call throws before
    // FileIo::reserve, so the file keeps its size.
    void reserve(const fs::path& file, uint64_t length) override {
        uint64_t have = size(file);
        if (length > have && take(length - have) < length - have) full(file);
        FileIo::reserve(file, length);
    }
    // Wraps each new file so that streamed writes use the same budget. When a write falls short,
    // the inner file is finished with what fitted and then the error is thrown.
    std::unique_ptr<NewFile> create(const fs::path& file) override {
        struct Counted : NewFile {
            FullDiskIo& io;
            fs::path path;
            std::unique_ptr<NewFile> inner;
            Counted(FullDiskIo& i, fs::path p, std::unique_ptr<NewFile> f)
                : io(i), path(std::move(p)), inner(std::move(f)) {}
            void write(std::span<const uint8_t> bytes) override {
                size_t n = io.take(bytes.size());
                inner->write(bytes.first(n));
                if (n < bytes.size()) {
                    inner->finish();
                    io.full(path);
                }
            }
            void finish() override { inner->finish(); }
        };
        return std::make_unique<Counted>(*this, file, FileIo::create(file));
    }
    // Returns want or whatever budget is left, never less than zero. With a budget of 10, wants of
    // 4 and then 8 give 4 and then 6. Every later call gives 0.
    size_t take(size_t want) {
        size_t n =
            budget_ >= static_cast<long long>(want) ? want : static_cast<size_t>(std::max(budget_, 0LL));
        budget_ -= static_cast<long long>(n);
        return n;
    }
    // The message shape matches the store's own file errors, so tests can look for the system's
    // reason in it.
    [[noreturn]] void full(const fs::path& file) {
        throw app::FileError("Cannot write file " + file.string() + ": No space left on device");
    }

  private:
    long long budget_;
};
}  // namespace

// Fills the disk at several points of a four-slot save and checks that the save reports failure or
// success truthfully and that the slots stand as reported.
TEST(EventStore, AFullDiskFailsASaveTruthfullyAndReadingGoesOn) {
    test::TempDir dir;
    fs::path base = dir / "base";
    fs::create_directories(base);
    {
        EventStore store(pathsIn(base));
        fill(store, 1);
        store.save(5);
    }
    // The bytes one slot takes across all four files.
    size_t slotBytes = kEventRecordLength + kBoardsRecordLength + kContractsRecordLength + kNamesRecordLength;
    // The save rewrites slots 5-7 and adds slot 9 past the end: room for two more records of each
    // file first, then the journal, then the records in place.
    long long grow = static_cast<long long>(2 * slotBytes);
    // The journal length for four slots as this test reckons it, in bytes.
    long long journal = static_cast<long long>(4 * slotBytes + 16 * 7 + 20);
    long long inPlace = static_cast<long long>(4 * slotBytes);
    // Budgets around each phase: growing the files, writing the journal, and writing the records
    // in place.
    std::vector<long long> budgets = {0,
                                      grow / 2,
                                      grow,
                                      grow + journal / 2,
                                      grow + journal - 1,
                                      grow + journal,
                                      grow + journal + inPlace / 2,
                                      grow + journal + inPlace};
    int failed = 0, kept = 0;
    for (long long budget : budgets) {
        SCOPED_TRACE("disk full after " + std::to_string(budget) + " bytes");
        fs::path run = dir / ("run" + std::to_string(budget));
        fs::copy(base, run);
        // This stays true unless saveSlots throws.
        bool reportedDone = true;
        {
            EventStore store(pathsIn(run), std::make_shared<FullDiskIo>(budget));
            for (int n : {5, 6, 7}) store.load(n);
            fill(store, 2);
            // Slot 9 lies past the seven records on the disk, so the save must grow each file
            // first.
            store.slot(9) = store.slot(6);
            try {
                // All four slots are saved in one call.
                store.saveSlots({5, 6, 7, 9});
            } catch (const app::FileError& e) {
                reportedDone = false;
                EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos)
                    << e.what();
            }
            // A save that returns but leaves a notice stood, yet hit the full disk afterwards. Its
            // notice must carry the disk's reason.
            auto notices = store.takeNotices();
            if (reportedDone && !notices.empty()) {
                ++kept;
                EXPECT_NE(notices[0].find("No space left on device"), std::string::npos) << notices[0];
            }
            // Reading goes on while the disk is still full, and shows what was reported.
            EventStore reader(pathsIn(run), std::make_shared<FullDiskIo>(0), StoreAccess::ReadOnly);
            // A reader with no room to write still sees mark 2 exactly when the save reported
            // success.
            EXPECT_EQ(markOf(reader.readSlot(5)), reportedDone ? 2 : 1);
            EXPECT_EQ(reader.scan().slotInUse[9], reportedDone ? 9 : 0);
        }
        if (!reportedDone) {
            ++failed;
            // A failed save leaves every file at its old size, so no reserved growth remains.
            EXPECT_EQ(fs::file_size(run / "WexEvents.dat"), 7 * kEventRecordLength);
            EXPECT_EQ(fs::file_size(run / "WexNames.dat"), 7 * kNamesRecordLength);
        }
        // Space freed: the next writer finds every slot as reported, whole.
        EventStore next(pathsIn(run));
        // Once space is free, a writer finds each slot as the save reported it, with no problems
        // and no journal left.
        for (int n : {5, 6, 7}) EXPECT_EQ(markOf(next.readSlot(n)), reportedDone ? 2 : 1);
        EXPECT_EQ(next.scan().slotInUse[9], reportedDone ? 9 : 0);
        EXPECT_TRUE(next.scan().problems.empty());
        EXPECT_FALSE(fs::exists(next.journalPath()));
    }
    // Both a failure and a success that left a notice must occur across the budgets.
    EXPECT_GT(failed, 0);
    EXPECT_GT(kept, 0);
}

// A journal that cannot be read is renamed with ".damaged", reported in a notice, and leftover
// temporary journals are removed.
TEST(EventStore, AJournalThatCannotBeReadIsSetAsideAndSaid) {
    test::TempDir dir;
    {
        EventStore store(pathsIn(dir.path()));
        store.slot(1).event.EventName = "One";
        store.save(1);
    }
    // Writes a journal that is not whole.
    std::ofstream(dir / "WexEvents.dat.journal", std::ios::binary) << "KJN1 not a whole journal";
    // A leftover temporary journal. The store's opening removes it.
    std::ofstream(dir / "WexEvents.dat.journal.4242.1.tmp", std::ios::binary) << "torn";
    EventStore store(pathsIn(dir.path()));
    // Opening the store yields exactly one notice for the unreadable journal.
    auto notices = store.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("cannot be read"), std::string::npos) << notices[0];
    EXPECT_TRUE(fs::exists(dir / "WexEvents.dat.journal.damaged"));
    EXPECT_FALSE(fs::exists(dir / "WexEvents.dat.journal"));
    EXPECT_FALSE(fs::exists(dir / "WexEvents.dat.journal.4242.1.tmp"));
    // The data files are left as they were, so the last whole save still reads back.
    EXPECT_EQ(store.readSlot(1).event.EventName, "One");
}

// replaceWhole writes to a temporary file with a new name on each call, and a failed replacement
// keeps the old content and leaves no temporary file.
TEST(FileIo, ReplaceWholeUsesItsOwnTemporaryFileAndLeavesNoneOnFailure) {
    test::TempDir dir;
    FileIo io;
    io.sync = false;
    // Two calls for the same file give different temporary names.
    EXPECT_NE(FileIo::temporaryName(dir / "f"), FileIo::temporaryName(dir / "f"));
    const std::vector<uint8_t> bytes(100, 7);
    io.replaceWhole(dir / "f", bytes);
    // A budget of 50 cannot hold 200 bytes, so the replacement fails partway through.
    FullDiskIo full(50);
    EXPECT_THROW(full.replaceWhole(dir / "f", std::vector<uint8_t>(200, 9)), app::FileError);
    std::vector<uint8_t> back;
    ASSERT_TRUE(io.readWhole(dir / "f", back));
    EXPECT_EQ(back, bytes);
    int files = 0;
    // Counts the regular files. Only f may remain, with no temporary file beside it.
    for (auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

// Records filled with bytes this program did not write are reported as problems, not read as
// events.
TEST(EventStore, AFileOfAnotherProgramIsReportedNotTrusted) {
    test::TempDir dir;
    {
        std::ofstream out(dir / "WexEvents.dat", std::ios::binary);
        std::string junk(kEventRecordLength * 2, 'x');
        out << junk;
    }
    EventStore store(pathsIn(dir.path()));
    auto scan = store.scan();
    // The junk file gives two problems, and the first names it as not an event file.
    ASSERT_EQ(scan.problems.size(), 2u);
    EXPECT_NE(scan.problems[0].find("is not an event file"), std::string::npos);
    EXPECT_EQ(scan.slotInUse[1], 0);
    // Both junk records are skipped as unreadable, so the first slot handed out is 3.
    EXPECT_EQ(scan.firstFree(), 3);

    std::ofstream(dir / "short.dat") << "hello";
    // A five-byte events file, shorter than one record, is reported as a problem too.
    EventStore other({dir / "short.dat", dir / "b", dir / "c", dir / "n"});
    auto s2 = other.scan();
    // The message names the short file.
    ASSERT_EQ(s2.problems.size(), 1u);
    EXPECT_NE(s2.problems[0].find("short.dat"), std::string::npos);
}

// A store refuses any save that would overwrite records another store changed after this store
// read them, and saves again once it has read them anew.
TEST(EventStore, ASaveNeverWritesOverWhatAnotherProgramWrote) {
    test::TempDir dir;
    {
        EventStore first(pathsIn(dir.path()));
        fill(first, 1);
        first.save(5);
    }
    EventStore mine(pathsIn(dir.path()));
    for (int n : {5, 6, 7}) mine.load(n);
    // Another store loads slot n, changes it and saves, all between this store's reads and saves.
    auto another = [&](int n, auto change) {
        EventStore other(pathsIn(dir.path()));
        other.load(n);
        change(other.slot(n));
        other.save(n);
    };
    // Another program enters a score into component 6 after this one read the event.
    another(6, [](SlotRecords& s) { s.contracts.at(1, 1).NSScore = 420; });
    // The bytes are kept to prove the refused save writes none of them.
    const std::string contracts = test::fileBytes(dir / "WexContracts.dat"),
                      names = test::fileBytes(dir / "WexNames.dat");
    mine.slot(5).names.TeamName[1] = "Mine";
    try {
        // Saving 5 would write component 6, which changed on the disk after mine loaded it, so the
        // save throws WriteRefused.
        mine.save(5);
        ADD_FAILURE() << "the save should be refused";
    } catch (const app::WriteRefused& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Event 6 was changed by another program after this program read it: nothing was saved, so "
                  "as not to undo that change. Open the event again to see it, then make your change again.");
    }
    EXPECT_EQ(test::fileBytes(dir / "WexContracts.dat"), contracts);
    EXPECT_EQ(test::fileBytes(dir / "WexNames.dat"), names);

    // Read again, the save keeps both changes; its own saves never stand in its way.
    mine.load(6);
    mine.save(5);
    mine.slot(7).names.TeamName[2] = "Seven";
    // The store's own earlier save does not count as another program's change.
    mine.save(5);
    EXPECT_EQ(mine.readSlot(6).contracts.at(1, 1).NSScore, 420);
    EXPECT_EQ(EventStore(pathsIn(dir.path())).readSlot(5).names.TeamName[1], "Mine");

    // A new event in a slot another program put in use meanwhile, whether this store saw the slot
    // free (slot 1) or never looked (slot 9, past the end of the files).
    ASSERT_EQ(mine.scan().firstFree(), 1);
    // Slot 1 was seen free before the other program took it. Slot 9 lies past the end and was
    // never read. Both must be refused.
    for (int n : {1, 9}) {
        another(n, [](SlotRecords& s) { s.event.EventName = "Theirs"; });
        // Starts a blank new event in the slot, as if this store were creating it.
        mine.slot(n) = SlotRecords{};
        mine.slot(n).event.EventName = "Mine";
        EXPECT_THROW(mine.save(n), app::WriteRefused) << n;
        EXPECT_EQ(mine.readSlot(n).event.EventName, "Theirs") << n;
    }
    // A slot nobody took is saved.
    mine.slot(2).event.EventName = "Mine";
    // Slot 2 was still free on the disk, so this save goes through.
    mine.save(2);
    EXPECT_EQ(EventStore(pathsIn(dir.path())).readSlot(2).event.EventName, "Mine");
}

// An events record holding a slot number that does not match its position is reported, and neither
// save nor freeSlot writes over it.
TEST(EventStore, ARecordHoldingAnotherSlotNumberIsNeverWritten) {
    test::TempDir dir;
    {
        EventStore store(pathsIn(dir.path()));
        fill(store, 1);
        store.save(5);
    }
    {
        std::fstream f(dir / "WexEvents.dat", std::ios::binary | std::ios::in | std::ios::out);
        // Record 3 starts two record lengths into the file.
        f.seekp(2 * kEventRecordLength);
        f << std::string(kEventRecordLength, 'x');
    }
    std::map<std::string, std::string> before;
    for (const char* name : {"WexEvents.dat", "WexBoards.dat", "WexContracts.dat", "WexNames.dat"})
        before[name] = test::fileBytes(dir / name);
    EventStore store(pathsIn(dir.path()));
    const auto scan = store.scan();
    ASSERT_EQ(scan.problems.size(), 1u);
    // The exact problem text, including the slot number found in that record.
    const std::string problem = "Event file " + (dir / "WexEvents.dat").string() +
                                " is not an event file of this program: record 3 holds slot number 120";
    EXPECT_EQ(scan.problems[0], problem);
    store.slot(3).event.EventName = "Three";
    // The unary plus turns both lambdas into plain function pointers, so the braced list has one
    // element type.
    for (auto write : {+[](EventStore& s) { s.save(3); }, +[](EventStore& s) { s.freeSlot(3); }}) {
        try {
            write(store);
            ADD_FAILURE() << "record 3 should not be written";
        } catch (const app::FileError& e) {
            // rfind(problem, 0) equal to 0 checks that the error text begins with the scan's
            // problem.
            EXPECT_EQ(std::string(e.what()).rfind(problem, 0), 0u) << e.what();
        }
    }
    // No file changed by a single byte.
    for (auto& [name, bytes] : before) EXPECT_EQ(test::fileBytes(dir / name), bytes) << name;
}

// A store opened read-only but given a writer gate may write. It asks the gate before its first
// write and holds on once the gate lets it through.
TEST(EventStore, AStoreThatMayWriteLaterTakesTheLockBeforeItsFirstWrite) {
    test::TempDir dir;
    {
        EventStore store(pathsIn(dir.path()));
        fill(store, 1);
        store.save(5);
    }
    const std::string names = test::fileBytes(dir / "WexNames.dat");
    // This store is ReadOnly, but setWriterGate below makes writable() true.
    EventStore store(pathsIn(dir.path()), std::make_shared<FileIo>(), StoreAccess::ReadOnly);
    int asked = 0;
    bool free = false;
    // The gate refuses by throwing WriteRefused. Setting free lets it pass.
    store.setWriterGate([&] {
        ++asked;
        if (!free) throw app::WriteRefused("The data folder is in use by kestrova-cli (process 4242)");
    });
    EXPECT_TRUE(store.writable());
    // Not writing until the gate has let it through once.
    EXPECT_FALSE(store.writing());
    for (int n : {5, 6, 7}) store.load(n);
    store.slot(5).names.TeamName[1] = "Mine";
    // The refused save writes nothing and asks the gate once.
    EXPECT_THROW(store.save(5), app::WriteRefused);
    EXPECT_EQ(test::fileBytes(dir / "WexNames.dat"), names);
    EXPECT_EQ(asked, 1);
    free = true;
    store.save(5);
    store.save(5);
    // Two more saves ask the gate only once, because after the first pass the store is already
    // writing.
    EXPECT_EQ(asked, 2);  // held from the first write on
    EXPECT_TRUE(store.writing());
    EXPECT_EQ(EventStore(pathsIn(dir.path())).readSlot(5).names.TeamName[1], "Mine");
}

// A writer removes temporary files whose names mark them as this program's files from a process
// that no longer runs. A reader removes none.
TEST(EventStore, TheTemporaryFilesOfAKilledWriterGoWhenTheNextWriterOpens) {
    test::TempDir dir;
    {
        EventStore store(pathsIn(dir.path()));
        fill(store, 1);
        store.save(5);
    }
    // A writer killed while it puts a new events file and a journal in place (as a compression across
    // file systems and a save do).
    const pid_t killed = fork();
    // The child starts two replacements and then dies by SIGKILL, so neither replacement is ever
    // finished or cleaned up.
    if (killed == 0) {
        FileIo io;
        FileIo::Replacement events(io, dir / "WexEvents.dat");
        events.write(std::vector<uint8_t>(kEventRecordLength, 1));
        FileIo::Replacement journal(io, dir / "WexEvents.dat.journal");
        journal.write(std::vector<uint8_t>(100, 2));
        raise(SIGKILL);
        // Reached only if raise returns.
        _exit(1);
    }
    int status = 0;
    waitpid(killed, &status, 0);
    // The child must have died by the signal, not by exiting.
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string dead = std::to_string(killed);
    const std::string live = std::to_string(getpid());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        // The temporary names begin with the target's file name, then the dead process's id and a
        // dot.
        if (name.starts_with("WexEvents.dat." + dead + ".") ||
            name.starts_with("WexEvents.dat.journal." + dead + "."))
            left.push_back(name);
    }
    // One temporary file for the events file and one for the journal.
    ASSERT_EQ(left.size(), 2u);
    // Kept: a temporary file of a process that runs, and files that are not this program's.
    const std::vector<std::string> kept = {"WexNames.dat." + live + ".7.tmp", "notes.txt." + dead + ".1.tmp",
                                           "WexEvents.dat." + dead + ".tmp",
                                           "WexEvents.dat.x" + dead + ".1.tmp"};
    // None of these fit the pattern of a dead writer's temporary file: one belongs to a live
    // process, one to another base name, one lacks a part of the name, and one has a different
    // prefix.
    for (const auto& name : kept) std::ofstream(dir / name) << "x";

    { EventStore reader(pathsIn(dir.path()), std::make_shared<FileIo>(), StoreAccess::ReadOnly); }
    // Opening read-only leaves the dead writer's files in place.
    for (const auto& name : left) EXPECT_TRUE(fs::exists(dir / name)) << "a reader removes nothing: " << name;
    { EventStore writer(pathsIn(dir.path())); }
    // Opening as a writer removes both of the dead writer's files.
    for (const auto& name : left) EXPECT_FALSE(fs::exists(dir / name)) << name;
    // Files that do not fit the pattern are kept.
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    // The killed replacement never took the place of the events file, so slot 5 still reads whole
    // with mark 1.
    EXPECT_EQ(markOf(EventStore(pathsIn(dir.path())).readSlot(5)), 1);
}
