#pragma once
// The program's one way onto the network: transfers over libcurl with time limits, progress,
// cancellation and failures that say which address failed and why.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/SettingKeys.h"
#include "app/Settings.h"

namespace kestrova::net {

/// Why a transfer failed.
enum class FailureKind {
    /// The address is empty, malformed or of a scheme the program does not use.
    BadAddress,
    /// No connection: the host is unknown, refused or unreachable, or the connection limit ran out.
    Connect,
    /// The transfer ran past its time limit.
    Timeout,
    /// The server answered with an HTTP error status (400 and above).
    HttpStatus,
    /// The connection broke off or the answer ended early.
    Transfer,
    /// The secure connection failed (a certificate that does not check out included).
    Security,
    /// The caller cancelled it.
    Cancelled,
    /// The server refused: a log-in, an upload or a recipient (its reply is the reason).
    Refused,
    /// The local file could not be written.
    LocalFile,
};

/// A failed transfer. `what()` reads "<address>: <reason>".
class TransferError : public std::runtime_error {
  public:
    TransferError(FailureKind kind, std::string address, std::string reason, long httpStatus = 0);
    FailureKind kind() const { return kind_; }
    const std::string& address() const { return address_; }
    /// The reason alone: "HTTP status 404", the library's error text, "cancelled", ...
    const std::string& reason() const { return reason_; }
    /// The HTTP status of the answer, 0 when there was none.
    long httpStatus() const { return httpStatus_; }

  private:
    FailureKind kind_;
    std::string address_, reason_;
    long httpStatus_;
};

/// `address` as it may be shown in a message: any user name and password taken out.
std::string shownAddress(const std::string& address);

/// Bytes moved so far and the size announced (0 while unknown), with the time the transfer has taken.
struct Progress {
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::chrono::milliseconds elapsed{0};
};

/// A password that would cross the network where anyone on the way can read it: over an "http"
/// address, or by FTP or SMTP without TLS. It goes only when a setting says so, and the user is told
/// each time it does; without the setting the transfer is refused before anything is sent. A request
/// that carries a password over https never follows a redirect to an unencrypted address.
struct PlainPasswords {
    /// The setting allows it.
    bool allowed = false;
    /// The setting's name ("Vortell/FTP/Plain"), given in the refusal and in the notice.
    std::string setting;
    /// Told, before it is sent, each time a password goes unencrypted.
    std::function<void(const std::string&)> notice;
};

/// The plain-password rule of the tick `setting` (set allows) as read from `settings`.
PlainPasswords plainPasswordsSetting(const app::SettingsStore& settings, const app::FlagSetting& setting);

/// The rule of web requests: Vortell/"Internet"/"PlainHTTP" set to 1 lets a password go to an http
/// address.
PlainPasswords plainHttpPasswords(const app::SettingsStore& settings);

/// The check every transfer that carries a password makes before it connects: nothing over an
/// encrypted connection; over a plain one a TransferError (FailureKind::Security, naming the setting)
/// unless `rule` allows it, and the notice when it does.
void checkPlainPassword(const PlainPasswords& rule, const std::string& shownAddress, bool encrypted);

struct Options {
    /// Time allowed to connect (the name looked up, the connection and a secure handshake made).
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
    /// Time allowed for the whole transfer; zero means no limit.
    std::chrono::milliseconds totalTimeout{std::chrono::seconds(30)};
    /// Called while the transfer runs (several times a second while data flows, about once a second
    /// while it waits); returning false cancels it.
    std::function<bool(const Progress&)> progress;
    /// Checked as often as `progress` is called; set from any thread, it cancels the transfer.
    const std::atomic<bool>* cancel = nullptr;
    /// Ask every cache on the way for a fresh copy.
    bool fresh = false;
    /// Further request header lines ("Name: value").
    std::vector<std::string> headers;
    /// "user:password" for a service that asks for a log-in (HTTP basic authentication); it is sent
    /// only with the request and never shown in a failure.
    std::string userPassword;
    /// The request's body holds a password (a form's password field).
    bool bodyHoldsPassword = false;
    /// Whether a password may go unencrypted (see PlainPasswords); by default it may not.
    PlainPasswords plainPasswords;
    /// A file of the certificates to trust in place of the system's (a service with an authority of its
    /// own); empty for the system's.
    std::string caFile;
};

/// Transfers with one set of options. Addresses may be http, https or file; redirects are followed
/// over http and https only. Secure connections check the server's certificate and name.
class Client {
  public:
    explicit Client(Options options = {});

    const Options& options() const { return options_; }

    /// The body of the answer to a GET of `address`. Throws TransferError.
    std::string get(const std::string& address) const;

    /// The body of the answer to a POST of `body` (of `contentType`) to `address`. Throws TransferError;
    /// the body never appears in an error.
    std::string post(const std::string& address, const std::string& body,
                     const std::string& contentType = "application/x-www-form-urlencoded") const;

    /// The time the server says the document at `address` last changed (a HEAD request), nullopt when
    /// it does not say. Throws TransferError.
    std::optional<std::time_t> lastModified(const std::string& address) const;

    /// Downloads `address` to `target` (its folder created when missing). The file is replaced only
    /// when the whole answer arrived; on any failure an older copy stays as it was and nothing else is
    /// left behind. Throws TransferError.
    void download(const std::string& address, const std::filesystem::path& target) const;

  private:
    Options options_;
};

}  // namespace kestrova::net
