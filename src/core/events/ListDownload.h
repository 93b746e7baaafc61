#pragma once
// Downloads of the published lists (charge codes, event lists, club lists). They run while the user
// waits (at start-up and from the event details screen), so each has a short time limit that the
// user can see and change.
#include <filesystem>
#include <string>

#include "app/Context.h"

namespace kestrova::events {

/// The time limit of a list download in seconds: the setting kListDownloadTimeoutSeconds, kept within
/// 1..300 seconds. A missing setting is written with its default, so that it can be found next to the
/// lists' addresses.
int listTimeoutSeconds(app::Context& ctx);

/// Downloads the list at `address` to `target` within the time limit, showing through the context's
/// progress "Downloading " + address with the time used of the limit. The file is replaced only when
/// the whole list arrived. False on any failure, an empty address included (nothing is fetched then,
/// but the time limit is settled all the same); failures are not reported.
bool downloadList(app::Context& ctx, const std::string& address, const std::filesystem::path& target);

}  // namespace kestrova::events
