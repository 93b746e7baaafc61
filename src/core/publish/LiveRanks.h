#pragma once
// Live ranks while the units send results: the ranking made as a web page and sent either to the
// club's results pages or, by FTP, to a web page of the club's own site.
#include <filesystem>
#include <string>

#include "app/Outcome.h"
#include "net/Transfers.h"
#include "publish/BridgeWebs.h"
#include "reports/Reports.h"

namespace kestrova::publish {

struct RanksPage {
    std::filesystem::path path;  ///< the reports folder's "LiveRanks.html"
    std::string text;
};
/// The ranking as it stands, as the web table of the ranks report.
app::Expected<RanksPage> liveRanksPage(const reports::ReportSources& src);

/// Where the "Web Update" sends the page: the host, the user and the remote file name of the units
/// screen; the password is the scorer's, for this upload only.
struct WebPageTarget {
    std::string host, user, page, password;
};
/// Sends the page file `local` by FTP to the target (TLS and passive mode unless the FTP settings say
/// otherwise). Done: "Uploaded to Web Page in " + the seconds ("###,##0.00") + " seconds."; a failure
/// names the address and the server's reply, never the password.
UploadResult uploadRanksToWebPage(const app::SettingsStore& settings, const WebPageTarget& target,
                                  const std::filesystem::path& local);

/// A message cut into lines of at most `width` characters, as the upload log shows an error.
std::vector<std::string> logPieces(const std::string& message, size_t width = 80);

}  // namespace kestrova::publish
