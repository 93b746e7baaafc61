#pragma once
// What the network layer's transfers share over libcurl: starting the library once, the progress
// and cancellation callback, and a library error made one of the failure kinds.
#include <curl/curl.h>

#include <chrono>

#include "net/Client.h"

namespace kestrova::net::detail {

/// Starts the library once for the whole program.
void initialiseLibrary();

/// What the progress callback works with: the options (progress and cancel) and the start time.
struct ProgressState {
    const Options* options = nullptr;
    std::chrono::steady_clock::time_point start;
    bool cancelled = false;
};

/// The library's progress callback (`user` a ProgressState): reports the bytes sent when the transfer
/// sends, else those received, and stops the transfer when asked to.
int onProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow);

/// The failure kind of a library error.
FailureKind kindOf(CURLcode code);

}  // namespace kestrova::net::detail
