/*
 * Handles uploads: FTP uploads of a local file and SMTP mail built into a MIME message. `Exchange`
 * sets up the handle, time limits, certificates, log-in and progress that both uploads share. The
 * caller then adds settings specific to the protocol, and `run` feeds a `Source` through the read
 * callback and turns failures into `TransferError`. `mailMessage` builds the message text with
 * `base64`, header encoding and line wrapping, and `sendMail` sends it to every To and Bcc
 * address.
 */
#include "net/Transfers.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "app/TextUtil.h"
#include "net/Curl.h"

namespace kestrova::net {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

using detail::kindOf;
using detail::onProgress;
using detail::ProgressState;

/// What a transfer reads from: a file or a string, in order.
struct Source {
    // When `file` is set it is read from and `text` is ignored; otherwise `text` is read from
    // offset `at`.
    std::FILE* file = nullptr;
    const std::string* text = nullptr;
    size_t at = 0;
    // This is set when reading the file fails, so `run` can report a local file failure rather
    // than libcurl's abort code.
    bool failed = false;
};

size_t readSource(char* buffer, size_t size, size_t count, void* user) {
    auto* s = static_cast<Source*>(user);
    const size_t room = size * count;
    if (s->file) {
        const size_t n = std::fread(buffer, 1, room, s->file);
        // A zero return with no read error is end of file, which tells libcurl the upload is
        // complete. A zero return caused by a read error aborts the transfer instead.
        if (n == 0 && std::ferror(s->file)) {
            s->failed = true;
            return CURL_READFUNC_ABORT;
        }
        return n;
    }
    // At most the buffer's room is copied from the unread remainder. Once `at` reaches the end
    // this returns 0, which ends the upload.
    const size_t n = std::min(room, s->text->size() - s->at);
    std::memcpy(buffer, s->text->data() + s->at, n);
    s->at += n;
    return n;
}

// Server output (FTP and SMTP replies carry no body that is needed) is accepted in full, so the
// transfer never fails on writing.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

/// The common part of an upload-like exchange: the handle, time limits, log-in, certificates,
/// progress, and the failure made a TransferError.
class Exchange {
  public:
    // The members are initialised in declaration order: `url_`, then `shown_` from it, and only
    // then the library. A load failure therefore already names the address with its credentials
    // removed.
    Exchange(const Options& o, const std::string& address, const char* protocols)
        : o_(o),
          url_(app::trim(address)),
          shown_(shownAddress(url_)),
          curl_(detail::library(shown_)),
          handle_(nullptr, curl_.easyCleanup) {
        if (url_.empty()) throw TransferError(FailureKind::BadAddress, shown_, "no address");
        handle_.reset(curl_.easyInit());
        if (!handle_)
            throw TransferError(FailureKind::Transfer, shown_, "the network library could not start");
        CURL* c = handle_.get();
        curl_.easySetopt(c, CURLOPT_URL, url_.c_str());
        curl_.easySetopt(c, CURLOPT_PROTOCOLS_STR, protocols);
        curl_.easySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_.easySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.connectTimeout.count()));
        curl_.easySetopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(o.totalTimeout.count()));
        // A server that stops answering in the middle is given up after the connection time.
        curl_.easySetopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         static_cast<long>(std::max<long long>(1, o.connectTimeout.count() / 1000)));
        curl_.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_.easySetopt(c, CURLOPT_ERRORBUFFER, error_);
        if (!o.caFile.empty()) curl_.easySetopt(c, CURLOPT_CAINFO, o.caFile.c_str());
        curl_.easySetopt(c, CURLOPT_WRITEFUNCTION, &discard);
        curl_.easySetopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_.easySetopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
        // libcurl keeps a pointer to `state_` and to `error_`, so this object must stay in place
        // until `run` has returned.
        state_ = {&o_, steady_clock::now(), false};
        curl_.easySetopt(c, CURLOPT_XFERINFODATA, &state_);
    }
    CURL* get() { return handle_.get(); }
    const detail::Library& curl() const { return curl_; }
    const std::string& shown() const { return shown_; }

    /// Logs in with `l`; `tls` says whether the connection is to be upgraded to TLS. A password over a
    /// connection that stays plain goes only as the options' PlainPasswords allow, checked here before
    /// anything is sent.
    void login(const Login& l, bool tls) {
        // With no user name, no log-in options are set at all.
        if (l.user.empty()) return;
        const std::string scheme = app::toLower(url_.substr(0, url_.find(':')));
        // The plain-password rule applies only when there is a password. The connection counts as
        // encrypted if TLS is required or the scheme is ftps or smtps.
        if (!l.password.empty())
            checkPlainPassword(o_.plainPasswords, shown_, tls || scheme == "ftps" || scheme == "smtps");
        curl_.easySetopt(get(), CURLOPT_USERNAME, l.user.c_str());
        curl_.easySetopt(get(), CURLOPT_PASSWORD, l.password.c_str());
    }

    void run(Source& source, const std::string& localFailure) {
        curl_.easySetopt(get(), CURLOPT_READFUNCTION, &readSource);
        curl_.easySetopt(get(), CURLOPT_READDATA, &source);
        // Settings made by the caller after construction, such as upload mode and TLS, are all in
        // place before this single call.
        const CURLcode code = curl_.easyPerform(get());
        if (code == CURLE_OK) return;
        if (state_.cancelled) throw TransferError(FailureKind::Cancelled, shown_, "cancelled");
        if (source.failed) throw TransferError(FailureKind::LocalFile, shown_, localFailure);
        long reply = 0;
        curl_.easyGetinfo(get(), CURLINFO_RESPONSE_CODE, &reply);
        std::string reason = error_[0] ? std::string(error_) : std::string(curl_.easyStrerror(code));
        // The server's reply code is added only when the reason does not already contain it. For
        // example, "Login denied" with reply 530 becomes "Login denied (server reply 530)".
        if (reply > 0 && reason.find(std::to_string(reply)) == std::string::npos)
            reason += " (server reply " + std::to_string(reply) + ")";
        // No HTTP status is passed; the reply code appears only in the reason.
        throw TransferError(kindOf(code), shown_, reason);
    }

  private:
  private:
    const Options& o_;
    std::string url_, shown_;
    const detail::Library& curl_;
    std::unique_ptr<CURL, void (*)(CURL*)> handle_;
    char error_[CURL_ERROR_SIZE] = {};
    ProgressState state_;
};

}  // namespace

void ftpUpload(const Options& options, const std::string& address, const Login& login, const fs::path& local,
               const FtpSettings& settings) {
    // The file is opened before any options are set, so an unreadable file fails without touching
    // the network.
    Exchange x(options, address, "ftp,ftps");
    const std::string cannotRead = "cannot read " + local.string();
#ifdef _WIN32
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(_wfopen(local.wstring().c_str(), L"rb"),
                                                         &std::fclose);
#else
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(local.c_str(), "rb"), &std::fclose);
#endif
    if (!file) throw TransferError(FailureKind::LocalFile, x.shown(), cannotRead);
    std::error_code ec;
    // If the size cannot be read, no size is announced and libcurl uploads until the read callback
    // returns 0.
    const auto size = fs::file_size(local, ec);
    CURL* c = x.get();
    const detail::Library& curl = x.curl();
    x.login(login, settings.security == Security::Tls);
    curl.easySetopt(c, CURLOPT_UPLOAD, 1L);
    if (!ec) curl.easySetopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    // With TLS, `CURLUSESSL_ALL` makes the transfer fail when the server cannot upgrade, instead
    // of falling back to plain text.
    curl.easySetopt(c, CURLOPT_USE_SSL,
                    static_cast<long>(settings.security == Security::Tls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    // In passive mode the data connection goes to the control connection's host, not to the
    // address in the server's PASV reply.
    curl.easySetopt(c, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // Folders missing from the remote path are created, and libcurl retries if another client
    // creates them first.
    curl.easySetopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    if (!settings.passive) {
        // Active mode with "-" lets libcurl pick the local address. Turning off EPRT makes it use
        // plain PORT.
        curl.easySetopt(c, CURLOPT_FTPPORT, "-");
        curl.easySetopt(c, CURLOPT_FTP_USE_EPRT, 0L);
    }
    // Text mode lets the server convert line ends; binary mode sends the bytes unchanged.
    curl.easySetopt(c, CURLOPT_TRANSFERTEXT, settings.binary ? 0L : 1L);
    Source source;
    source.file = file.get();
    x.run(source, cannotRead);
}

std::string base64(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes gives four characters. For example, 5 bytes gives
    // (5+2)/3*4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Full three-byte groups become four 6-bit indexes into the table. The tail of one or two
    // bytes is handled below.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        // A two-byte tail gives three characters and one '='. A one-byte tail gives two characters
        // and "==".
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

namespace {

/// A header value: line ends taken out, and words outside ASCII in the encoded form mail uses.
std::string headerText(const std::string& text) {
    std::string t;
    // Line ends become spaces first, so a value cannot start a new header line.
    for (char ch : text) t += ch == '\r' || ch == '\n' ? ' ' : ch;
    // If any byte is outside ASCII, the whole value becomes one UTF-8 base64 encoded word.
    for (unsigned char ch : t)
        if (ch >= 0x80) return "=?UTF-8?B?" + base64(t) + "?=";
    return t;
}

/// An address as it may stand in a header or an envelope: line ends and angle brackets taken out.
std::string addressText(const std::string& a) {
    std::string t;
    for (char ch : app::trim(a))
        if (ch != '\r' && ch != '\n' && ch != '<' && ch != '>') t += ch;
    return t;
}

std::string wrapped(const std::string& b64) {
    std::string out;
    // Each line of at most 76 characters ends in CRLF. An empty input gives an empty string.
    for (size_t i = 0; i < b64.size(); i += 76) out += b64.substr(i, 76) + "\r\n";
    return out;
}

}  // namespace

// `date` is passed in rather than read from the clock, so the same mail and date always give the
// same text.
std::string mailMessage(const Mail& mail, const std::string& date) {
    std::string to;
    for (const auto& a : mail.to) to += (to.empty() ? "" : ", ") + addressText(a);
    // The boundary depends on the subject and the date, and `std::hash` values can differ between
    // standard libraries.
    const std::string boundary =
        "=_kestrova_" + std::to_string(std::hash<std::string>{}(mail.subject + date));
    std::string m;
    m += "Date: " + headerText(date) + "\r\n";
    m += "From: " + addressText(mail.from) + "\r\n";
    // Bcc addresses never appear in the headers; `sendMail` adds them only to the envelope.
    if (!to.empty()) m += "To: " + to + "\r\n";
    m += "Subject: " + headerText(mail.subject) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m += wrapped(base64(mail.text));
    for (const auto& path : mail.attachments) {
        std::ifstream in(path, std::ios::binary);
        // An attachment that cannot be read stops the whole message, and the error names the
        // file's path as its address.
        if (!in) throw TransferError(FailureKind::LocalFile, path.string(), "cannot read " + path.string());
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string name = headerText(path.filename().string());
        m += "--" + boundary + "\r\n";
        m += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        m += wrapped(base64(bytes.str()));
    }
    // The closing delimiter, with the trailing "--", ends the multipart body.
    m += "--" + boundary + "--\r\n";
    return m;
}

void sendMail(const Options& options, const std::string& address, const Login& login, Security security,
              const Mail& mail) {
    Exchange x(options, address, "smtp,smtps");
    std::time_t now = std::time(nullptr);
    char date[64] = {};
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &now);
#else
    gmtime_r(&now, &tm);
#endif
    // The Date header uses UTC with a "+0000" offset, formatted from `gmtime`.
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    // The whole message, attachments included, is built in memory before log-in, so a local
    // failure happens before anything is sent.
    const std::string message = mailMessage(mail, date);
    CURL* c = x.get();
    const detail::Library& curl = x.curl();
    x.login(login, security == Security::Tls);
    const std::string from = "<" + addressText(mail.from) + ">";
    curl.easySetopt(c, CURLOPT_MAIL_FROM, from.c_str());
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcpt(nullptr, curl.slistFreeAll);
    // To and Bcc addresses together form the envelope recipients. The list is grown with the same
    // release-then-reset step as the request headers in `Client.cpp`.
    for (const auto* list : {&mail.to, &mail.bcc})
        for (const auto& a : *list) {
            curl_slist* grown = curl.slistAppend(rcpt.get(), ("<" + addressText(a) + ">").c_str());
            if (grown) {
                (void)rcpt.release();
                rcpt.reset(grown);
            }
        }
    // A mail whose recipient list is empty, either because none were given or because every append
    // failed, is refused before connecting.
    if (!rcpt) throw TransferError(FailureKind::BadAddress, x.shown(), "the mail has no recipient");
    curl.easySetopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl.easySetopt(c, CURLOPT_UPLOAD, 1L);
    // The exact size of the message is announced, and `readSource` supplies it from memory.
    curl.easySetopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl.easySetopt(c, CURLOPT_USE_SSL,
                    static_cast<long>(security == Security::Tls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    Source source;
    source.text = &message;
    x.run(source, "the message could not be read");
}

}  // namespace kestrova::net
