#include "app/UnitLog.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace kestrova::app {

void unitLog(Context& ctx, const std::string& text) {
    if (ctx.unitLogFile.empty()) return;
    std::time_t t = std::chrono::system_clock::to_time_t(ctx.now());
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d/%m/%Y %H:%M:%S", &tm);
    std::error_code ec;
    std::filesystem::create_directories(ctx.unitLogFile.parent_path(), ec);
    std::ofstream out(ctx.unitLogFile, std::ios::app);
    if (out) out << stamp << ":  " << text << "\n";
}

}  // namespace kestrova::app
