// Writes then reads back all 250 slots of the four event files through the event store, and the same
// bytes with plain sequential file I/O, in one run; and one save of one slot beside the same bytes
// written in place. Run: make bench && build-bench/bench/bench_event_store
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "events/EventStore.h"
#include "events/RecordCodec.h"

using namespace kestrova::events;
namespace fs = std::filesystem;

namespace {

fs::path benchFolder(const char* name) {
    fs::path p = fs::temp_directory_path() / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

EventFilePaths pathsIn(const fs::path& dir) {
    return {dir / "WexEvents.dat", dir / "WexBoards.dat", dir / "WexContracts.dat", dir / "WexNames.dat"};
}

constexpr double kSlotBytes =
    double(kEventRecordLength + kBoardsRecordLength + kContractsRecordLength + kNamesRecordLength);

void fillSlot(SlotRecords& s, int n) {
    s.event.EventName = "Event " + std::to_string(n);
    for (auto& v : s.event.TableAssign.a) v = static_cast<int16_t>(n);
    for (auto& c : s.contracts.Cells.a) c.NSScore = static_cast<int16_t>(n * 10);
    for (int t = 1; t <= 100; ++t) s.names.TeamName[t] = "Team " + std::to_string(t);
}

// Argument 1: every save forced to the disk (the program's setting); 0: safe against the program
// dying but left to the system's cache.
// The store is made once, outside the timed loop, as the program makes it once a run: what is timed
// is what the saves and loads cost.
void BM_EventStoreWriteRead250(benchmark::State& state) {
    fs::path dir = benchFolder("kestrova-bench-store");
    EventStore store(pathsIn(dir));
    store.io().sync = state.range(0) != 0;
    int pass = 0;
    for (auto _ : state) {
        // New contents at every pass: a save of records that stand as they are writes nothing.
        ++pass;
        for (int n = 1; n <= kMaxSlots; ++n) {
            fillSlot(store.slot(n), n + pass);
            store.save(n);
        }
        store.clearMemory();
        for (int n = 1; n <= kMaxSlots; ++n) benchmark::DoNotOptimize(store.load(n).event.SlotNo);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kSlotBytes * kMaxSlots));
    fs::remove_all(dir);
}
BENCHMARK(BM_EventStoreWriteRead250)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// All 250 slots written as one save (one journal), as a compression of the event list does.
void BM_EventStoreBatchWriteRead250(benchmark::State& state) {
    fs::path dir = benchFolder("kestrova-bench-batch");
    std::vector<int> all;
    for (int n = 1; n <= kMaxSlots; ++n) all.push_back(n);
    EventStore store(pathsIn(dir));
    store.io().sync = state.range(0) != 0;
    int pass = 0;
    for (auto _ : state) {
        ++pass;
        for (int n = 1; n <= kMaxSlots; ++n) fillSlot(store.slot(n), n + pass);
        store.saveSlots(all);
        store.clearMemory();
        for (int n = 1; n <= kMaxSlots; ++n) benchmark::DoNotOptimize(store.load(n).event.SlotNo);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kSlotBytes * kMaxSlots));
    fs::remove_all(dir);
}
BENCHMARK(BM_EventStoreBatchWriteRead250)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One save of one slot in a full set of files, its four records changed: what a change on a screen
// costs at most (records that stand as they were are not written).
void BM_EventStoreSaveOneSlot(benchmark::State& state) {
    fs::path dir = benchFolder("kestrova-bench-one");
    EventStore store(pathsIn(dir));
    store.io().sync = state.range(0) != 0;
    for (int n = 1; n <= kMaxSlots; ++n) fillSlot(store.slot(n), n);
    std::vector<int> all;
    for (int n = 1; n <= kMaxSlots; ++n) all.push_back(n);
    store.saveSlots(all);
    int n = 0, pass = 0;
    for (auto _ : state) {
        n = n % kMaxSlots + 1;
        fillSlot(store.slot(n), kMaxSlots + ++pass);  // never the contents it holds
        store.save(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSlotBytes));
    fs::remove_all(dir);
}
BENCHMARK(BM_EventStoreSaveOneSlot)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The floor of one save: the same four records written in place with plain file I/O, no sync.
void BM_PlainWriteOneSlot(benchmark::State& state) {
    fs::path dir = benchFolder("kestrova-bench-plain-one");
    SlotRecords s;
    fillSlot(s, 1);
    const std::vector<std::vector<uint8_t>> records = {encode(s.event), encode(s.boards), encode(s.contracts),
                                                       encode(s.names)};
    const char* names[4] = {"e", "b", "c", "n"};
    for (int f = 0; f < 4; ++f) {
        std::FILE* out = std::fopen((dir / names[f]).c_str(), "wb");
        for (int n = 1; n <= kMaxSlots; ++n) std::fwrite(records[f].data(), 1, records[f].size(), out);
        std::fclose(out);
    }
    long n = 0;
    for (auto _ : state) {
        n = n % kMaxSlots;
        for (int f = 0; f < 4; ++f) {
            std::FILE* out = std::fopen((dir / names[f]).c_str(), "r+b");
            std::fseek(out, n * static_cast<long>(records[f].size()), SEEK_SET);
            std::fwrite(records[f].data(), 1, records[f].size(), out);
            std::fclose(out);
        }
        ++n;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSlotBytes));
    fs::remove_all(dir);
}
BENCHMARK(BM_PlainWriteOneSlot)->Unit(benchmark::kMicrosecond);

// The same bytes written record by record and read back, with no codec, no journal and no sync.
void BM_PlainWriteRead250(benchmark::State& state) {
    fs::path dir = benchFolder("kestrova-bench-plain");
    std::vector<std::vector<uint8_t>> records;
    SlotRecords s;
    fillSlot(s, 1);
    records = {encode(s.event), encode(s.boards), encode(s.contracts), encode(s.names)};
    const char* names[4] = {"e", "b", "c", "n"};
    for (auto _ : state) {
        for (int f = 0; f < 4; ++f) {
            std::FILE* out = std::fopen((dir / names[f]).c_str(), "wb");
            for (int n = 1; n <= kMaxSlots; ++n) std::fwrite(records[f].data(), 1, records[f].size(), out);
            std::fclose(out);
        }
        for (int f = 0; f < 4; ++f) {
            std::FILE* in = std::fopen((dir / names[f]).c_str(), "rb");
            std::vector<uint8_t> buf(records[f].size());
            for (int n = 1; n <= kMaxSlots; ++n)
                benchmark::DoNotOptimize(std::fread(buf.data(), 1, buf.size(), in));
            std::fclose(in);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kSlotBytes * kMaxSlots));
    fs::remove_all(dir);
}
BENCHMARK(BM_PlainWriteRead250)->Unit(benchmark::kMillisecond);

// The codec alone: encode and decode the four records of one slot.
void BM_CodecOneSlot(benchmark::State& state) {
    SlotRecords s;
    fillSlot(s, 1);
    for (auto _ : state) {
        auto e = encode(s.event);
        auto b = encode(s.boards);
        auto c = encode(s.contracts);
        auto n = encode(s.names);
        benchmark::DoNotOptimize(decodeEvent(e).SlotNo);
        benchmark::DoNotOptimize(decodeBoards(b).at(1, 1).NSTeam);
        benchmark::DoNotOptimize(decodeContracts(c).at(1, 1).NSScore);
        benchmark::DoNotOptimize(decodeNames(n).TeamName[1]);
    }
}
BENCHMARK(BM_CodecOneSlot)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
