/*
 * Settles the list download time limit from the settings and fetches one list through net::Client.
 * The client reports elapsed time, and each report is passed on to the context's progress within
 * that limit.
 */
#include "events/ListDownload.h"

#include <algorithm>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventCodes.h"
#include "net/Client.h"

namespace kestrova::events {

int listTimeoutSeconds(app::Context& ctx) {
    const std::string stored = app::storedText(ctx.settings, app::settings::kListDownloadTimeoutSeconds);
    // A blank setting is written back with the fallback, so that the next read finds a value.
    if (app::trim(stored).empty()) {
        app::write(ctx.settings, app::settings::kListDownloadTimeoutSeconds,
                   app::settings::kListDownloadTimeoutSeconds.fallback);
        return app::settings::kListDownloadTimeoutSeconds.fallback;
    }
    const auto seconds = app::parseInt(stored);
    // Text that does not parse gives the fallback, but the stored text is left as it is.
    if (!seconds) return app::settings::kListDownloadTimeoutSeconds.fallback;
    // For example, a stored 600 gives 300 and a stored 0 gives 1.
    return static_cast<int>(std::clamp<long>(*seconds, 1, 300));
}

bool downloadList(app::Context& ctx, const std::string& address, const std::filesystem::path& target) {
    // The limit is read before the address is checked, so an empty address still settles the
    // setting.
    const int limitMs = listTimeoutSeconds(ctx) * 1000;
    if (app::trim(address).empty()) return false;
    const std::string label = "Downloading " + net::shownAddress(app::trim(address));
    net::Options options;
    options.fresh = true;
    options.totalTimeout = std::chrono::milliseconds(limitMs);
    options.connectTimeout = std::chrono::milliseconds(limitMs);
    options.progress = [&](const net::Progress& p) {
        // Elapsed time is capped one below the limit, so the bar shows full only at the closing
        // report.
        ctx.progress(label, static_cast<int>(std::min<long long>(p.elapsed.count(), limitMs - 1)), limitMs);
        return true;
    };
    ctx.progress(label, 0, limitMs);
    bool ok = true;
    try {
        net::Client(std::move(options)).download(address, target);
    } catch (...) {
        ok = false;
    }
    ctx.progress(label, limitMs, limitMs);
    return ok;
}

}  // namespace kestrova::events
