// "Compress Event List" over 250 used slots against a plain copy of the same four files, in one run.
// Run: make bench && build-bench/bench/bench_compress
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "World.h"
#include "app/QuietPrompter.h"
#include "app/Settings.h"
#include "events/EventList.h"
#include "events/RecordCodec.h"
#include "platform/Platform.h"

using namespace kestrova;
using namespace kestrova::events;
namespace fs = std::filesystem;

namespace {

using app::QuietPrompter;

fs::path benchFolder(const char* name) {
    fs::path p = fs::temp_directory_path() / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

/// Writes 250 used slots whose dates run backwards, so that compressing moves every one of them;
/// every tenth event is a control event of the two slots before it.
void writeFullFiles(const EventFilePaths& p) {
    std::ofstream ev(p.events, std::ios::binary | std::ios::trunc),
        bo(p.boards, std::ios::binary | std::ios::trunc), co(p.contracts, std::ios::binary | std::ios::trunc),
        na(p.names, std::ios::binary | std::ios::trunc);
    for (int n = 1; n <= kMaxSlots; ++n) {
        SlotRecords s;
        s.event.SlotNo = static_cast<uint8_t>(n);
        s.event.EventKind = n % 10 == 0 ? kKindMultiSection : kKindComponent;
        int day = 1 + (kMaxSlots - n) % 28, month = 1 + ((kMaxSlots - n) / 28) % 12;
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/2020", day, month);
        s.event.EventDate = date;
        s.event.Components[1] = static_cast<uint8_t>(n % 10 == 0 ? n - 2 : n);
        if (n % 10 == 0) s.event.Components[2] = static_cast<uint8_t>(n - 1);
        for (auto& c : s.contracts.Cells.a) c.NSScore = static_cast<int16_t>(n);
        for (int t = 1; t <= 100; ++t) s.names.TeamName[t] = "Team " + std::to_string(t);
        auto write = [](std::ofstream& out, const Bytes& b) {
            out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        };
        write(ev, encode(s.event));
        write(bo, encode(s.boards));
        write(co, encode(s.contracts));
        write(na, encode(s.names));
    }
}

struct Fixture {
    fs::path home;
    QuietPrompter prompter;
    std::unique_ptr<World> world;
    fs::path pristine;

    explicit Fixture(const char* name) {
        home = benchFolder(name);
        world = std::make_unique<World>(std::make_unique<app::MemorySettingsStore>(), home / "data");
        pristine = home / "pristine";
        fs::create_directories(pristine);
        const EventFilePaths& p = world->store().paths();
        writeFullFiles({pristine / p.events.filename(), pristine / p.boards.filename(),
                        pristine / p.contracts.filename(), pristine / p.names.filename()});
    }
    void restore() {
        const EventFilePaths& p = world->store().paths();
        for (const fs::path& f : {p.events, p.boards, p.contracts, p.names})
            fs::copy_file(pristine / f.filename(), f, fs::copy_options::overwrite_existing);
    }
    ~Fixture() { fs::remove_all(home); }
};

// Argument 1: files forced to the disk as the program does; 0: left to the system's cache.
void BM_CompressEventList250(benchmark::State& state) {
    Fixture fx("kestrova-bench-compress");
    fx.world->store().io().sync = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        fx.restore();
        state.ResumeTiming();
        Outcome o = compressEventList(fx.world->ctx(), fx.world->openEvent(), false);
        if (!o.ok || o.touched.size() != static_cast<size_t>(kMaxSlots))
            state.SkipWithError("compression failed");
    }
}
BENCHMARK(BM_CompressEventList250)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A plain copy of the same four files into another folder. Argument 1: each copy then forced to the
// disk, for a like-for-like look at the synced compression.
void BM_PlainCopyFourFiles(benchmark::State& state) {
    Fixture fx("kestrova-bench-copy");
    fx.restore();
    fs::path target = fx.home / "copy";
    fs::create_directories(target);
    const EventFilePaths& p = fx.world->store().paths();
    for (auto _ : state)
        for (const fs::path& f : {p.events, p.boards, p.contracts, p.names}) {
            fs::copy_file(f, target / f.filename(), fs::copy_options::overwrite_existing);
            if (state.range(0)) {
                std::FILE* out = std::fopen((target / f.filename()).c_str(), "r+b");
                if (out) {
                    platform::syncFile(out);
                    std::fclose(out);
                }
            }
        }
}
BENCHMARK(BM_PlainCopyFourFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
