// Feeds arbitrary bytes to the readers of the event files: the scan of the events file, the reading
// of a slot's four records, and the recovery of a save journal left behind. None may crash or hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "events/EventStore.h"

namespace fs = std::filesystem;
using namespace kestrova::events;

namespace {
void writeFile(const fs::path& p, const uint8_t* data, size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = fs::temp_directory_path() / ("kestrova-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    EventFilePaths paths{dir / "e.dat", dir / "b.dat", dir / "c.dat", dir / "n.dat"};
    for (auto* p : {&paths.events, &paths.boards, &paths.contracts, &paths.names}) fs::remove(*p);
    // The first byte chooses what the input is: the events file, another record file, or a journal.
    if (size == 0) return 0;
    uint8_t what = data[0] % 3;
    ++data;
    --size;
    fs::path journal = paths.events;
    journal += ".journal";
    if (what == 0) writeFile(paths.events, data, size);
    if (what == 1) writeFile(paths.names, data, size);
    if (what == 2) writeFile(journal, data, size);
    try {
        EventStore store(paths);
        store.io().sync = false;
        auto scan = store.scan();
        for (int n = 1; n <= 3; ++n) (void)store.readSlot(n);
        (void)scan;
    } catch (const std::exception&) {
        // A clear refusal is fine; a crash is not.
    }
    fs::remove(journal);
    return 0;
}
