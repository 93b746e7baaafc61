#pragma once
// The plain internet services of the Internet screen: the connection test, the web sites it opens and
// the small web request of the grade look-ups.
#include <string>

#include "app/Settings.h"
#include "net/Client.h"
#include "net/Transfers.h"

namespace kestrova::publish {

/// Whether the test address opens (a fresh copy asked for). Never throws.
bool internetConnected(const net::Client& client, const app::SettingsStore& settings);

/// The club's pages on the results pages service (setting Wex/"BridgeWebs"/"Site" followed by the
/// club code, percent-encoded); empty for an empty club code.
std::string bridgeWebsSite(const app::SettingsStore& settings, const std::string& club);

/// The web site of an NBO ("EBU", "ABF", ...); empty for one the program does not know.
std::string nboWebSite(const std::string& nbo);

/// What a web request answered.
struct WebAnswer {
    /// The service refused the log-in (the answer begins "Login u"): `text` says why.
    bool loginRefused = false;
    std::string text;
};

/// A GET of `address` asking for XML, with the log-in "Basic " + Base64 of the user
/// number in eight digits, ":" and the password when `withAuthorisation`. Throws net::TransferError.
WebAnswer webRequest(const net::Options& options, const std::string& address, long userNumber,
                     const std::string& password, bool withAuthorisation);

/// The club's FTP server (application Vortell, section "FTP"): "Server" (host or host:port), "User",
/// "Folder" (where files go), "Passive" (1), and "Plain" (0: explicit TLS is required; 1 allows a
/// plain connection, the password sent unencrypted with the user told). The password is never stored.
struct FtpAccount {
    std::string server, user, folder;
    bool passive = true;
    bool plain = false;

    static FtpAccount load(const app::SettingsStore& settings);
    /// "ftp://" + server + "/" + `to` (or the folder and `name`), each part of the path percent-encoded;
    /// empty without a server.
    std::string address(const std::string& to, const std::string& name) const;
    net::FtpSettings transfer() const;
    /// `options` with the rule of this account's password: unencrypted only with "Plain" set.
    net::Options withPlainRule(net::Options options) const;
};

}  // namespace kestrova::publish
