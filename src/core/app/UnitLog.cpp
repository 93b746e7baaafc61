/*
 * Appends one time-stamped line to the unit log, creating its folder first; an empty log path
 * turns logging off, and folder or write failures are ignored.
 */
#include "app/UnitLog.h"

#include <filesystem>
#include <fstream>

namespace kestrova::app {

void unitLog(Context& ctx, const std::string& text) {
    if (ctx.unitLogFile.empty()) return;
    std::string stamp = ctx.localTime("%d/%m/%Y %H:%M:%S");
    std::error_code ec;
    std::filesystem::create_directories(ctx.unitLogFile.parent_path(), ec);
    std::ofstream out(ctx.unitLogFile, std::ios::app);
    if (out) out << stamp << ":  " << text << "\n";
}

}  // namespace kestrova::app
