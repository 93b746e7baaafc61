/*
 * Provides the Internet screen's network helpers. internetConnected probes a configured test
 * address. bridgeWebsSite and nboWebSite build or look up site addresses. webRequest makes one XML
 * GET, with or without a log-in. FtpAccount loads the FTP settings; its address, transfer and
 * withPlainRule results are handed together to an FTP transfer, as the live-ranks upload does.
 */
#include "publish/Internet.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "publish/BridgeWebs.h"

namespace kestrova::publish {

bool internetConnected(const net::Client& client, const app::SettingsStore& settings) {
    try {
        (void)client.get(app::read(settings, app::settings::kInternetTestAddress));
        return true;
    } catch (const net::TransferError&) {
        return false;
    }
}

std::string bridgeWebsSite(const app::SettingsStore& settings, const std::string& club) {
    // The club code is trimmed first, so a code of only spaces counts as empty and gives no
    // address at all, rather than the bare site setting.
    const std::string c = app::trim(club);
    if (c.empty()) return "";
    return app::read(settings, app::settings::kBridgeWebsSite) + urlEncode(c);
}

std::string nboWebSite(const std::string& nbo) {
    static const std::map<std::string, std::string> sites{{"ABF", "https://www.abf.com.au/"},
                                                          {"ACBL", "https://www.acbl.org/"},
                                                          {"CBAI", "https://www.cbai.ie/"},
                                                          {"CBF", "https://www.cbf.ca/"},
                                                          {"EBU", "https://www.ebu.co.uk/clubs"},
                                                          {"FSB", "https://www.ffbridge.fr/"},
                                                          {"FVB", "https://www.bridge.be/"},
                                                          {"PBF", "https://www.pzbs.pl/"},
                                                          {"SAF", "https://www.sabf.co.za/"},
                                                          {"SBU", "https://www.sbu.org.uk/"},
                                                          {"SCBA", "https://www.scottishbridge.org/"},
                                                          {"WBU", "https://www.wbu.org.uk/"}};
    // The lookup ignores case and surrounding spaces: " ebu " becomes "EBU" and finds its entry;
    // any unlisted code yields an empty string.
    auto it = sites.find(app::toUpper(app::trim(nbo)));
    return it == sites.end() ? "" : it->second;
}

WebAnswer webRequest(const net::Options& options, const std::string& address, long userNumber,
                     const std::string& password, bool withAuthorisation) {
    net::Options o = options;
    o.headers.push_back("Accept: application/xml");
    if (withAuthorisation) {
        char user[32];
        // The user number is zero-padded to eight digits, so 1234 becomes "00001234" in the
        // user:password pair.
        std::snprintf(user, sizeof user, "%08ld", userNumber);
        o.userPassword = std::string(user) + ":" + password;
    }
    WebAnswer a;
    a.text = net::Client(o).get(address);
    // rfind at position 0 only tests whether the answer starts with "Login u". An answer without
    // authorisation is never marked refused, whatever its text.
    a.loginRefused = withAuthorisation && a.text.rfind("Login u", 0) == 0;
    return a;
}

FtpAccount FtpAccount::load(const app::SettingsStore& st) {
    FtpAccount a;
    // Server and folder are trimmed but the user is kept as stored; the password is not read here
    // at all.
    a.server = app::trim(app::read(st, app::settings::kFtpServer));
    a.user = app::read(st, app::settings::kFtpUser);
    a.folder = app::trim(app::read(st, app::settings::kFtpFolder));
    a.passive = app::read(st, app::settings::kFtpPassive);
    a.plain = app::read(st, app::settings::kFtpPlainPasswords);
    return a;
}

std::string FtpAccount::address(const std::string& to, const std::string& name) const {
    if (server.empty()) return "";
    std::string path = app::trim(to);
    // An explicit target wins; otherwise the folder and name are joined. With folder "results",
    // name "My Page.htm" and an empty target, the path is "results/My Page.htm".
    if (path.empty()) path = folder.empty() ? name : folder + "/" + name;
    std::string encoded;
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : path) {
        // Letters, digits and "/-_.~" pass through; every other byte becomes "%" and two
        // upper-case hex digits, so the space gives "%20".
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    while (!encoded.empty() && encoded[0] == '/') encoded.erase(0, 1);
    return "ftp://" + server + "/" + encoded;
}

net::Options FtpAccount::withPlainRule(net::Options options) const {
    // The transfer options carry both whether a plain password is allowed and the settings path
    // that governs it.
    options.plainPasswords.allowed = plain;
    options.plainPasswords.setting = std::string(app::kVortell) + "/FTP/Plain";
    return options;
}

net::FtpSettings FtpAccount::transfer() const {
    net::FtpSettings s;
    s.passive = passive;
    // Plain set means no TLS at all; otherwise the transfer demands TLS.
    s.security = plain ? net::Security::Plain : net::Security::Tls;
    return s;
}

}  // namespace kestrova::publish
