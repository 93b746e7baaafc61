// Feeds arbitrary bytes to the settings reader as a settings file: the INI parse, the store's text and
// typed readings of a value, and the document written back. Nothing may crash or hang; a document
// written back reads back the same; a whole-number reading gives the number when an int holds it and
// the caller's default otherwise, never a number wrapped around.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "app/IniFile.h"
#include "app/Settings.h"
#include "app/TextUtil.h"

namespace fs = std::filesystem;
using namespace kestrova::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir =
        fs::temp_directory_path() / ("kestrova-fuzz-settings-" + std::to_string(::getpid()));
    static IniSettingsStore store(dir);
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    IniFile ini = IniFile::parse(bytes);
    const std::string once = ini.text();
    if (IniFile::parse(once).text() != once) __builtin_trap();

    fs::create_directories(dir);
    std::ofstream(store.fileFor("Fuzz"), std::ios::binary | std::ios::trunc) << bytes;
    const std::string value = store.get("Fuzz", "S", "K", "");
    if (ini.get("S", "K").value_or("") != value) __builtin_trap();
    const int read = store.getInt("Fuzz", "S", "K", 7);
    if (auto whole = parseInt(value)) {
        const bool fits =
            *whole >= std::numeric_limits<int>::min() && *whole <= std::numeric_limits<int>::max();
        if (read != (fits ? static_cast<int>(*whole) : 7)) __builtin_trap();
    }
    (void)store.getDouble("Fuzz", "S", "K", 0.5);
    (void)store.getBool("Fuzz", "S", "K", false);
    (void)readIniValue("S", "K", store.fileFor("Fuzz"));
    return 0;
}
