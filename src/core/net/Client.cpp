/*
 * Wraps libcurl for single requests: `get`, `post` and `lastModified` each give `perform` a sink
 * for the answer's body, and `download` gives it a sink that writes to a `.part` file. `perform`
 * builds one easy handle from the shared `Options`: headers, time limits, certificate checks,
 * redirect limits and the password rule. It runs the handle and turns any failure into a
 * `TransferError` that carries the address without its user name and password. The password rule
 * (`checkPlainPassword`) is also used by the upload and mail transfers, and it is checked before
 * any data is sent.
 */
#include "net/Client.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>

#include "app/TextUtil.h"
#include "net/Curl.h"

namespace kestrova::net {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The base `what()` text is built as "address: reason", so callers that only print the exception
// still name the address.
TransferError::TransferError(FailureKind kind, std::string address, std::string reason, long httpStatus)
    : std::runtime_error(address + ": " + reason),
      kind_(kind),
      address_(std::move(address)),
      reason_(std::move(reason)),
      httpStatus_(httpStatus) {}

std::string shownAddress(const std::string& address) {
    const auto scheme = address.find("://");
    if (scheme == std::string::npos) return address;
    const auto hostStart = scheme + 3;
    const auto hostEnd = address.find_first_of("/?#", hostStart);
    // The search runs backwards from the end of the host, so an '@' in the path or query is never
    // treated as a user part, and a password that contains '@' is removed entirely.
    const auto at = address.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    // An address with no user part, or whose only '@' comes before the host, is returned as it is.
    if (at == std::string::npos || at < hostStart) return address;
    return address.substr(0, hostStart) + address.substr(at + 1);
}

PlainPasswords plainPasswordsSetting(const app::SettingsStore& settings, const app::FlagSetting& setting) {
    PlainPasswords p;
    p.allowed = app::read(settings, setting);
    p.setting = app::settingPath(setting);
    return p;
}

PlainPasswords plainHttpPasswords(const app::SettingsStore& settings) {
    return plainPasswordsSetting(settings, app::settings::kHttpPlainPasswords);
}

// `shown` should already have its user part removed, because it goes into both the refusal and the
// notice.
void checkPlainPassword(const PlainPasswords& rule, const std::string& shown, bool encrypted) {
    // Encrypted transfers return here, so neither the refusal nor the notice applies to them.
    if (encrypted) return;
    if (!rule.allowed)
        throw TransferError(FailureKind::Security, shown,
                            "the password would be sent unencrypted; it is sent so only when the setting " +
                                (rule.setting.empty() ? std::string("for it") : rule.setting) + " is 1");
    // The notice is optional; with no notice set, an allowed plain password is sent without
    // telling anyone.
    if (rule.notice)
        rule.notice("Warning: the password for " + shown + " is sent unencrypted (allowed by " +
                    (rule.setting.empty() ? std::string("the settings") : rule.setting) + ")");
}

namespace {

using detail::kindOf;
using detail::onProgress;
using detail::ProgressState;

/// Where the body of an answer goes; false stops the transfer.
using Sink = std::function<bool(const char* data, size_t size)>;

// libcurl treats any return value other than the byte count as a write error and stops, so a
// refusing sink returns 0.
size_t writeToSink(char* data, size_t size, size_t count, void* user) {
    const size_t n = size * count;
    return (*static_cast<Sink*>(user))(data, n) ? n : 0;
}

/// What a POST sends: the body and its content type.
struct PostBody {
    // These are references into the caller's strings, and libcurl reads the POST body from them
    // without copying. They must stay alive until `perform` returns.
    const std::string& body;
    const std::string& contentType;
};

/// What a HEAD request reads: the time the server says the document was last changed, -1 when it
/// gives none.
struct HeadAnswer {
    long lastModified = -1;
};

/// Runs one GET of `address` (a POST of `post`, or a HEAD into `head`, when given) into `sink`. Throws
/// TransferError; a sink that refuses more data is reported as `sinkFailure`.
void perform(const Options& o, const std::string& address, Sink& sink, const std::string& sinkFailure,
             const PostBody* post = nullptr, HeadAnswer* head = nullptr) {
    // Leading and trailing spaces are trimmed, and `shown` is computed before any throw, so every
    // error below names the address without its credentials.
    const std::string url = app::trim(address);
    const std::string shown = shownAddress(url);
    if (url.empty()) throw TransferError(FailureKind::BadAddress, shown, "no address");
    const detail::Library& curl = detail::library(shown);

    // The handle is freed by the library's own cleanup function on every path out of this
    // function, including throws.
    std::unique_ptr<CURL, void (*)(CURL*)> handle(curl.easyInit(), curl.easyCleanup);
    if (!handle) throw TransferError(FailureKind::Transfer, shown, "the network library could not start");
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, curl.slistFreeAll);
    // `slistAppend` returns the head of the list, which can be the same pointer already held.
    // Calling `reset` with that same pointer would free the list, so ownership is released first.
    // If the append fails (null), the header is dropped and the existing list is kept.
    auto addHeader = [&](const std::string& line) {
        curl_slist* grown = curl.slistAppend(headers.get(), line.c_str());
        if (grown) {
            (void)headers.release();
            headers.reset(grown);
        }
    };
    if (o.fresh) {
        addHeader("Cache-Control: no-cache");
        addHeader("Pragma: no-cache");
    }
    for (const auto& h : o.headers) addHeader(h);
    if (post) addHeader("Content-Type: " + post->contentType);

    // A password goes to an http address only when allowed; from an https address no redirect takes it
    // to an unencrypted one.
    const bool password = !o.userPassword.empty() || o.bodyHoldsPassword;
    // The scheme is the text before the first ':'. An address with no ':' uses the whole string as
    // its scheme, which matches neither "http" nor "https".
    const std::string scheme = app::toLower(url.substr(0, url.find(':')));
    const bool secureOnly = password && scheme == "https";
    // Only plain "http" is checked here. Other schemes, such as "file", pass without the rule.
    if (password && scheme == "http") checkPlainPassword(o.plainPasswords, shown, false);

    // libcurl writes its message into this buffer during `easyPerform`, so the buffer must live on
    // this stack frame until the call returns.
    char errorText[CURL_ERROR_SIZE] = {};
    ProgressState state{&o, steady_clock::now(), false};
    CURL* c = handle.get();
    curl.easySetopt(c, CURLOPT_URL, url.c_str());
    curl.easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // With a password over https, a redirect to http fails with `CURLE_UNSUPPORTED_PROTOCOL`. That
    // failure is reported as a Security failure below.
    curl.easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secureOnly ? "https" : "http,https");
    curl.easySetopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easySetopt(c, CURLOPT_MAXREDIRS, 5L);
    // With this option, a status of 400 or more makes `easyPerform` fail with
    // `CURLE_HTTP_RETURNED_ERROR` and no body is kept.
    curl.easySetopt(c, CURLOPT_FAILONERROR, 1L);
    curl.easySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.connectTimeout.count()));
    // In libcurl a total timeout of 0 means no limit, which matches the rule stated for
    // `Options::totalTimeout`.
    curl.easySetopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(o.totalTimeout.count()));
    // Timeouts work without signals, so transfers can run on threads other than the main one.
    curl.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(c, CURLOPT_ERRORBUFFER, errorText);
    if (headers) curl.easySetopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (post) {
        curl.easySetopt(c, CURLOPT_POST, 1L);
        // The size is set before the data, so a body that contains zero bytes is sent whole rather
        // than cut at the first zero.
        curl.easySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->body.size()));
        curl.easySetopt(c, CURLOPT_POSTFIELDS, post->body.data());
    }
    if (head) {
        // `NOBODY` turns the request into a HEAD, and `FILETIME` asks libcurl to read the server's
        // Last-Modified time.
        curl.easySetopt(c, CURLOPT_NOBODY, 1L);
        curl.easySetopt(c, CURLOPT_FILETIME, 1L);
    }
    if (!o.userPassword.empty()) {
        curl.easySetopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl.easySetopt(c, CURLOPT_USERPWD, o.userPassword.c_str());
    }
    if (!o.caFile.empty()) curl.easySetopt(c, CURLOPT_CAINFO, o.caFile.c_str());
    curl.easySetopt(c, CURLOPT_WRITEFUNCTION, &writeToSink);
    // The transfer-info callback below is only called while progress reporting is switched on.
    curl.easySetopt(c, CURLOPT_NOPROGRESS, 0L);
    curl.easySetopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl.easySetopt(c, CURLOPT_XFERINFODATA, &state);

    bool sinkRefused = false;
    // The wrapper records whether the caller's sink refused data. This separates a local write
    // failure from libcurl's other errors, which share the same error code.
    Sink guarded = [&](const char* data, size_t size) {
        if (sink(data, size)) return true;
        sinkRefused = true;
        return false;
    };
    curl.easySetopt(c, CURLOPT_WRITEDATA, &guarded);

    const CURLcode code = curl.easyPerform(c);
    // The status is read on both success and failure so that HTTP failures can report it.
    long status = 0;
    curl.easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK) {
        // An error status can slip past the library's own check (some authentication answers).
        if (status >= 400)
            throw TransferError(FailureKind::HttpStatus, shown, "HTTP status " + std::to_string(status),
                                status);
        // libcurl leaves -1 here when the server gave no time, and `lastModified` maps -1 to
        // nullopt.
        if (head) curl.easyGetinfo(c, CURLINFO_FILETIME, &head->lastModified);
        return;
    }
    // The checks run in this order: a callback cancel, a sink refusal, and a refused redirect each
    // take precedence over the generic code-to-kind mapping.
    if (state.cancelled) throw TransferError(FailureKind::Cancelled, shown, "cancelled");
    if (sinkRefused) throw TransferError(FailureKind::LocalFile, shown, sinkFailure);
    if (secureOnly && code == CURLE_UNSUPPORTED_PROTOCOL)
        throw TransferError(FailureKind::Security, shown,
                            "a redirect to an unencrypted address was not followed: the request carries a "
                            "password",
                            status);
    const FailureKind kind = kindOf(code);
    if (kind == FailureKind::HttpStatus)
        throw TransferError(kind, shown, "HTTP status " + std::to_string(status), status);
    // libcurl's own detailed text is preferred, and its generic text for the code is used when the
    // buffer is empty.
    std::string reason = errorText[0] ? std::string(errorText) : std::string(curl.easyStrerror(code));
    throw TransferError(kind, shown, reason, status);
}

}  // namespace

Client::Client(Options options) : options_(std::move(options)) {}

std::string Client::get(const std::string& address) const {
    std::string body;
    Sink sink = [&](const char* data, size_t size) {
        body.append(data, size);
        return true;
    };
    perform(options_, address, sink, "the answer could not be kept");
    return body;
}

std::string Client::post(const std::string& address, const std::string& body,
                         const std::string& contentType) const {
    std::string answer;
    Sink sink = [&](const char* data, size_t size) {
        answer.append(data, size);
        return true;
    };
    const PostBody post{body, contentType};
    perform(options_, address, sink, "the answer could not be kept", &post);
    return answer;
}

std::optional<std::time_t> Client::lastModified(const std::string& address) const {
    // A HEAD answer has no body, so this sink only keeps `perform`'s interface the same.
    Sink sink = [](const char*, size_t) { return true; };
    HeadAnswer head;
    perform(options_, address, sink, "the answer could not be kept", nullptr, &head);
    if (head.lastModified < 0) return std::nullopt;
    return static_cast<std::time_t>(head.lastModified);
}

void Client::download(const std::string& address, const fs::path& target) const {
    // This message names the final target rather than the `.part` file, so the user sees which
    // file could not be written.
    const std::string cannotWrite = "cannot write " + target.string();
    std::error_code ec;
    // A failure to create the folder is ignored here and shows up below as a `fopen` failure.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    fs::path part = target;
    part += ".part";
    try {
        {
#ifdef _WIN32
            std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(_wfopen(part.wstring().c_str(), L"wb"),
                                                                 &std::fclose);
#else
            std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(part.c_str(), "wb"),
                                                                 &std::fclose);
#endif
            if (!file)
                throw TransferError(FailureKind::LocalFile, shownAddress(app::trim(address)), cannotWrite);
            Sink sink = [&](const char* data, size_t size) {
                return std::fwrite(data, 1, size, file.get()) == size;
            };
            perform(options_, address, sink, cannotWrite);
            // The handle is released before `fclose`, so the unique_ptr does not close the file a
            // second time. A failed close can mean buffered data was never written.
            if (std::fclose(file.release()) != 0)
                throw TransferError(FailureKind::LocalFile, shownAddress(app::trim(address)), cannotWrite);
        }
        // The target is replaced only at this point, so a failed transfer leaves any older copy
        // untouched.
        fs::rename(part, target, ec);
        if (ec) throw TransferError(FailureKind::LocalFile, shownAddress(app::trim(address)), cannotWrite);
    } catch (...) {
        // Any failure, including one from `perform`, removes the partial file. An error from the
        // removal itself is ignored.
        fs::remove(part, ec);
        throw;
    }
}

}  // namespace kestrova::net
