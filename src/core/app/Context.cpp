/*
 * Formats the context's clock as local time with strftime, using each platform's own re-entrant
 * local-time call.
 */
#include "app/Context.h"

#include <ctime>

namespace kestrova::app {

namespace {
std::tm localParts(std::chrono::system_clock::time_point tp) {
    std::time_t t = std::chrono::system_clock::to_time_t(tp);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}
std::string fmt(std::chrono::system_clock::time_point tp, const char* f) {
    std::tm tm = localParts(tp);
    char buf[64];
    std::strftime(buf, sizeof buf, f, &tm);
    return buf;
}
}  // namespace

// Each of these reads ctx.now, so replacing that clock fixes what they return.
std::string Context::localTime(const char* format) const { return fmt(now(), format); }
std::string Context::isoDate() const { return fmt(now(), "%Y-%m-%d"); }
std::string Context::shortDate() const { return fmt(now(), "%d/%m/%Y"); }

}  // namespace kestrova::app
