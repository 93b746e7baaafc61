#pragma once
// Fetches a published file (a list of codes or clubs) to a local file.
#include <filesystem>
#include <string>

namespace kestrova::net {

/// Downloads `address` (http, https or file) to `target`, asking every cache on the way for a fresh
/// copy, within `timeoutSeconds` (connecting within 10 seconds). The file is replaced only when the
/// whole download succeeded; an older copy stays otherwise. Returns false on any failure (an empty
/// address included) and never throws; `Client::download` says why a download failed.
bool downloadToFile(const std::string& address, const std::filesystem::path& target,
                    long timeoutSeconds = 30);

}  // namespace kestrova::net
