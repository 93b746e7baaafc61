/*
 * Publishes live rankings. liveRanksPage asks the reports module for the ranks report as a web
 * table saved in the reports folder. uploadRanksToWebPage then sends that file by FTP to the host,
 * user and page given on the units screen, reusing the stored FTP settings only for passive mode
 * and the plain-password rule. logPieces splits a long message into fixed-width lines for the
 * upload log.
 */
#include "publish/LiveRanks.h"

#include <chrono>

#include "app/TextUtil.h"
#include "publish/Internet.h"

namespace kestrova::publish {

app::Expected<RanksPage> liveRanksPage(const reports::ReportSources& src) {
    reports::ReportRequest req;
    req.kind = reports::ReportKind::Ranks;
    req.destination = reports::Destination::WebTable;
    req.target = src.ctx.reportsFolder / "LiveRanks.html";
    auto page = reports::produceReport(src, req);
    if (!page.ok)
        return app::Outcome::refused(app::Reason::Failed,
                                     page.message.empty() ? "The ranking could not be made" : page.message);
    return RanksPage{page.path, page.text};
}

UploadResult uploadRanksToWebPage(const app::SettingsStore& settings, const WebPageTarget& target,
                                  const std::filesystem::path& local) {
    FtpAccount account = FtpAccount::load(settings);
    // Host and user come from the target, not the FTP settings. The folder is cleared, so the
    // remote path is the target page or, when that is blank, just the local file name.
    account.server = app::trim(target.host);
    account.user = app::trim(target.user);
    account.folder.clear();
    const std::string address = account.address(app::trim(target.page), local.filename().string());
    // FtpAccount::address returns empty only when the server is empty, so this catches a blank Web
    // Update host before any connection.
    if (address.empty()) return {false, "", "Please set the Web Update host"};
    const auto start = std::chrono::steady_clock::now();
    // A password sent unencrypted is said so in front of what the upload reports.
    std::string told;
    try {
        net::ftpUpload(account.withPlainRule(
                           serviceOptions(settings, [&told](const std::string& m) { told += m + "\n"; })),
                       address, {account.user, target.password}, local, account.transfer());
    } catch (const net::TransferError& e) {
        return {false, "", e.what()};
    }
    // Only the upload itself is timed, from after the address is built to the transfer's return;
    // formatFixed is given 2 for the shown precision.
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {true, "", told + "Uploaded to Web Page in " + app::formatFixed(s, 2) + " seconds."};
}

std::vector<std::string> logPieces(const std::string& message, size_t width) {
    std::vector<std::string> out;
    // Fixed slices with no regard to words: a 170-character message at width 80 gives pieces of
    // 80, 80 and 10; an empty message gives no pieces.
    for (size_t at = 0; at < message.size(); at += width) out.push_back(message.substr(at, width));
    return out;
}

}  // namespace kestrova::publish
