/*
 * Fetches an address to a file with a fresh-copy request and the given total time limit, turning
 * any failure into false.
 */
#include "net/Download.h"

#include "net/Client.h"

namespace kestrova::net {

bool downloadToFile(const std::string& address, const std::filesystem::path& target, long timeoutSeconds) {
    Options options;
    options.fresh = true;
    // A `timeoutSeconds` of 0 gives a zero total timeout, which libcurl treats as no limit.
    options.totalTimeout = std::chrono::seconds(timeoutSeconds);
    try {
        Client(std::move(options)).download(address, target);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace kestrova::net
