#pragma once
// What the network layer's transfers share over libcurl: loading and starting the library once, the
// progress and cancellation callback, and a library error made one of the failure kinds.
#include <curl/curl.h>

#include <chrono>

#include "net/Client.h"

namespace kestrova::net::detail {

/// The library's functions the transfers call. The library is loaded when the first transfer starts,
/// not with the program: it brings some thirty libraries with it (encryption, name look-up, log-in
/// schemes) whose loading and binding would otherwise be most of every command's start.
struct Library {
    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
};

/// The library, loaded and started once for the whole program. Throws TransferError (`shown` the
/// address of the transfer) when it cannot be loaded.
const Library& library(const std::string& shown);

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
