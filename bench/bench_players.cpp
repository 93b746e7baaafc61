// The player database at the size of a national list: 100,000 players. Measures building the search
// index (file read included), what the screen waits for when it opens, one search as the scorer types a
// few letters, one search made once from the file, importing a 100,000-line
// CSV into a new members file, and reading and splitting the same CSV without storing anything.
// Run: make bench && build-bench/bench/bench_players
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/Prompter.h"
#include "app/Settings.h"
#include "app/TextUtil.h"
#include "players/Exchange.h"
#include "players/PlayerDatabase.h"

using namespace kestrova;
using namespace kestrova::players;
namespace fs = std::filesystem;

namespace {

constexpr int kPlayers = 100000;

class SilentPrompter : public app::Prompter {
  public:
    void message(const std::string&, app::Icon) override {}
    app::Answer ask(const std::string&, app::Buttons, app::Answer d, app::Icon) override { return d; }
    app::BoxChoice messBox(const std::string&, const std::string&, const std::string&) override {
        return app::BoxChoice::First;
    }
    std::optional<std::string> chooseFile(const std::string&, const std::string&, const std::string&,
                                          bool) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

fs::path benchFolder() {
    static fs::path p = [] {
        fs::path d = fs::temp_directory_path() / "kestrova_bench_players";
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return p;
}

// A CSV of 100,000 players with made-up names, numbers, tags and clubs.
const std::string& csvText() {
    static const std::string text = [] {
        static const char* firsts[] = {"John",    "Mary",  "Peter", "Anne",   "David", "Susan",
                                       "Michael", "Helen", "Renée", "Jürgen", "Søren", "Zoë"};
        static const char* stems[] = {"Smith",  "Jones",   "Brown",  "Taylor", "Wilson", "Evans",
                                      "Thomas", "Roberts", "Walker", "Wright", "Weiß",   "Ødegård",
                                      "Green",  "Hall",    "Wood",   "Clarke"};
        std::mt19937 rng(7);
        std::ostringstream out;
        out << "EBU,FIRSTNAME,SURNAME,TAG,COUNTY,HOUSE,PC,PHONE,MOBILE,EMAIL,STATUS,OPTOUT_E,HCAP,STRAT,"
               "MPRANK,"
               "PARTNER,NOTES,PID\r\n";
        for (int i = 1; i <= kPlayers; ++i) {
            const std::string surname = std::string(stems[rng() % 16]) + std::to_string(rng() % 5000);
            out << '"' << 100000 + i << "\",\"" << firsts[rng() % 12] << "\",\"" << surname << "\",\"T"
                << i % 997 << "\",\"YOR\",\"" << i << " High Street\",\"YO1 1AA\",\"01234 567890\",\"\",\"p"
                << i << "@example.org\",\"Y\",\"0\",\"0\",\"A\",\"13000\",\"\",\"\",\"" << i << "\"\r\n";
        }
        return out.str();
    }();
    return text;
}

struct Db {
    app::MemorySettingsStore settings;
    SilentPrompter prompter;
    app::Context ctx{settings};
    std::unique_ptr<MembersFile> file;
    explicit Db(const std::string& name, bool sync = true) {
        ctx.programFolder = benchFolder();
        ctx.backupsFolder = benchFolder() / "Backups";
        ctx.reportsFolder = benchFolder() / "Reports";
        fs::remove(benchFolder() / name);
        auto io = std::make_shared<events::FileIo>();
        io->sync = sync;
        file = std::make_unique<MembersFile>(benchFolder() / name, io);
    }
};

// The file the screen opens: 100,000 players imported once.
MembersFile& bigFile() {
    static Db* db = [] {
        auto* d = new Db("Members100k.dat");
        app::runWithDefaults(
            [&](const app::Answers& a) { return importCSV(d->ctx, *d->file, csvText(), true, a); });
        return d;
    }();
    return *db->file;
}

void BM_OpenScreenBuildsTheIndex(benchmark::State& state) {
    MembersFile& file = bigFile();
    for (auto _ : state) {
        PlayerIndex index = PlayerIndex::fromBytes(file.readBytes());
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_OpenScreenBuildsTheIndex)->Unit(benchmark::kMillisecond);

// What the player database screen waits for when it opens on 100,000 players: the members file read
// and the players of the letter A found straight from it. The look-up is built meanwhile on another
// thread (BM_ScreenLookUpBuilt); keys typed before it is there search the records already read
// (BM_KeyBeforeTheLookUp).
void BM_ScreenOpens(benchmark::State& state) {
    MembersFile& file = bigFile();
    for (auto _ : state) {
        PlayerSearch search(file);
        auto listing = search.list("", "A");
        benchmark::DoNotOptimize(listing.players.data());
    }
}
BENCHMARK(BM_ScreenOpens)->Unit(benchmark::kMillisecond);

// The player screen's look-up, built from the records of the file.
void BM_ScreenLookUpBuilt(benchmark::State& state) {
    const std::vector<uint8_t> records = bigFile().readBytes();
    for (auto _ : state) {
        PlayerIndex index = PlayerIndex::fromBytes(records);
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_ScreenLookUpBuilt)->Unit(benchmark::kMillisecond);

void BM_KeyBeforeTheLookUp(benchmark::State& state) {
    const std::vector<uint8_t> records = bigFile().readBytes();
    const std::vector<std::string> keys = {"w", "wa", "wal", "walk", "walke", "walker"};
    size_t k = 0;
    for (auto _ : state) {
        auto found = findPlayers(records, keys[k++ % keys.size()]);
        benchmark::DoNotOptimize(found.players.data());
    }
}
BENCHMARK(BM_KeyBeforeTheLookUp)->Unit(benchmark::kMillisecond);

// A search made once, as `players list --search` makes it: the file read, only the searched fields
// decoded, the players found decoded whole.
void BM_OneSearchFromTheFile(benchmark::State& state) {
    MembersFile& file = bigFile();
    for (auto _ : state) {
        auto found = findPlayers(file, "walker1");
        benchmark::DoNotOptimize(found.players.data());
    }
}
BENCHMARK(BM_OneSearchFromTheFile)->Unit(benchmark::kMillisecond);

void BM_SearchAsTheScorerTypes(benchmark::State& state) {
    PlayerIndex index(bigFile().players());
    const std::vector<std::string> keys = {"w",     "wa",     "wal",     "walk",
                                           "walke", "walker", "walker1", "walker12"};
    size_t k = 0;
    for (auto _ : state) {
        auto found = index.search(keys[k++ % keys.size()]);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_SearchAsTheScorerTypes)->Unit(benchmark::kMillisecond);

// Argument 1: the new file forced to the disk before the import counts as done (the program's way);
// 0: left to the system's cache.
void BM_ImportCsv100k(benchmark::State& state) {
    Db db("Import.dat", state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(db.file->path());
        state.ResumeTiming();
        app::Outcome o = app::runWithDefaults(
            [&](const app::Answers& a) { return importCSV(db.ctx, *db.file, csvText(), false, a); });
        if (!o) state.SkipWithError(o.message.c_str());
    }
}
BENCHMARK(BM_ImportCsv100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The floor the import is measured against: the same text read and split into lines and fields.
void BM_ReadAndSplitCsv100k(benchmark::State& state) {
    for (auto _ : state) {
        size_t fields = 0;
        for (const auto& line : app::split(csvText(), '\n')) fields += app::split(line, ',').size();
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_ReadAndSplitCsv100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
