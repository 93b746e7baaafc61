/*
 * Loads libcurl at run time and binds the functions the transfers call. The first call to
 * `library` loads and initialises it; later calls return the same bound table, or throw the same
 * load failure. The file also holds the progress and cancellation callback that each transfer
 * registers with a `ProgressState`, and the mapping from libcurl error codes to `FailureKind`.
 */
#include "net/Curl.h"

#include <string>
#include <vector>

#include "platform/LibraryOnce.h"

namespace kestrova::net::detail {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

/// The library's file names, the usual first.
std::vector<std::string> libraryNames() {
#if defined(_WIN32)
    return {"libcurl.dll", "libcurl-x64.dll", "curl.dll"};
#elif defined(__APPLE__)
    return {"libcurl.4.dylib", "libcurl.dylib"};
#else
    return {"libcurl.so.4", "libcurl.so"};
#endif
}

}  // namespace

const Library& library(const std::string& shown) {
    static Library api;
    // Function-local statics are initialised once, even when several threads start transfers
    // together. The lambda fills `api` in place and returns an empty string on success or the
    // reason for failure.
    static platform::LibraryOnce lib(libraryNames(), [](platform::SharedLibrary& l) {
        CURLcode (*globalInit)(long) = nullptr;
        // The `&&` chain stops at the first symbol that is missing, and the loader's error text
        // for that symbol becomes the failure.
        const bool complete =
            l.bind(globalInit, "curl_global_init") && l.bind(api.easyInit, "curl_easy_init") &&
            l.bind(api.easyCleanup, "curl_easy_cleanup") && l.bind(api.easySetopt, "curl_easy_setopt") &&
            l.bind(api.easyPerform, "curl_easy_perform") && l.bind(api.easyGetinfo, "curl_easy_getinfo") &&
            l.bind(api.easyStrerror, "curl_easy_strerror") && l.bind(api.slistAppend, "curl_slist_append") &&
            l.bind(api.slistFreeAll, "curl_slist_free_all");
        if (!complete) return l.error();
        // `curl_global_init` runs only once all functions are bound, and runs once for the whole
        // program.
        return globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK ? std::string()
                                                           : std::string("it could not start");
    });
    // The stored failure is checked on every call, so after a failed load each transfer throws the
    // same reason.
    if (!lib.failure().empty())
        throw TransferError(FailureKind::Transfer, shown,
                            "the network library could not be loaded (" + lib.failure() + ")");
    return api;
}

int onProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
    auto* state = static_cast<ProgressState*>(user);
    const Options& o = *state->options;
    // A nonzero return makes libcurl abort with `CURLE_ABORTED_BY_CALLBACK`. The `cancelled` flag
    // lets the caller report Cancelled instead of the generic mapping.
    if (o.cancel && o.cancel->load()) {
        state->cancelled = true;
        return 1;
    }
    if (o.progress) {
        Progress p;
        // Any upload figure marks an upload. For example, upTotal 1000 with upNow 200 reports done
        // 200 of 1000 and ignores the download counts.
        const bool upload = upTotal > 0 || upNow > 0;
        p.done = upload ? upNow : downNow;
        p.total = upload ? upTotal : downTotal;
        p.elapsed = std::chrono::duration_cast<milliseconds>(steady_clock::now() - state->start);
        if (!o.progress(p)) {
            state->cancelled = true;
            return 1;
        }
    }
    return 0;
}

FailureKind kindOf(CURLcode code) {
    switch (code) {
        // `perform` handles a refused redirect of a password request before calling this, so only
        // other unsupported schemes end up as BadAddress.
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return FailureKind::BadAddress;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return FailureKind::Connect;
        case CURLE_OPERATION_TIMEDOUT:
            return FailureKind::Timeout;
        case CURLE_HTTP_RETURNED_ERROR:
            return FailureKind::HttpStatus;
        case CURLE_ABORTED_BY_CALLBACK:
            return FailureKind::Cancelled;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED:
            return FailureKind::Security;
        case CURLE_LOGIN_DENIED:
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_UPLOAD_FAILED:
        case CURLE_FTP_COULDNT_USE_REST:
        case CURLE_QUOTE_ERROR:
        case CURLE_SEND_FAIL_REWIND:
        case CURLE_REMOTE_DISK_FULL:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_AUTH_ERROR:
            return FailureKind::Refused;
        // Every code not listed above, including broken connections and short answers, is reported
        // as a Transfer failure.
        default:
            return FailureKind::Transfer;
    }
}

}  // namespace kestrova::net::detail
