/*
 * Builds and posts the form requests of a BridgeWebs club account: results and deals upload,
 * calendar download, the live ranks page, and player database upload and download. Each request is
 * a FormFields list turned into a url-encoded body, posted through postAccountForm to the club
 * address taken from settings, and judged by searching the reply for a success phrase. Uploads
 * give an UploadResult with the reply and a message; the database download gives an Expected.
 * DownloadMembers is a stepped operation that fetches the list once and passes it to the CSV
 * import, which may ask questions over several calls.
 */
#include "publish/BridgeWebs.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/SettingKeys.h"
#include "app/Startup.h"
#include "app/TextUtil.h"
#include "players/Exchange.h"

namespace kestrova::publish {

// Names are matched ignoring case; an existing field is overwritten in place, keeping its position
// and first spelling, and a new one is appended, so the order of first setting is the order of the
// body.
void FormFields::set(const std::string& name, const std::string& value) {
    for (auto& [n, v] : fields_) {
        if (app::iequals(n, name)) {
            v = value;
            return;
        }
    }
    fields_.emplace_back(name, value);
}

std::optional<std::string> FormFields::get(const std::string& name) const {
    for (const auto& [n, v] : fields_)
        if (app::iequals(n, name)) return v;
    return std::nullopt;
}

// Joins the fields as name=value pairs separated by '&', encoding both sides.
std::string FormFields::body() const {
    std::string out;
    for (const auto& [n, v] : fields_) {
        if (!out.empty()) out += '&';
        out += urlEncode(n) + "=" + urlEncode(v);
    }
    return out;
}

// Only ASCII letters and digits pass unchanged; every other byte, space included, becomes '%' and
// two upper-case hex digits, so space gives "%20" and '-' gives "%2D". Reserving three times the
// size covers the case where every byte is encoded.
std::string urlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out += ch;
        } else {
            out += '%';
            // The high four bits give the first hex digit and the low four the second: byte 0xC3
            // gives "%C3".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string bridgeWebsAddress(const app::SettingsStore& settings) {
    const std::string a = app::trim(app::read(settings, app::settings::kBridgeWebsAddress));
    // An empty or blank setting falls back to the default of the setting key.
    return a.empty() ? app::settings::kBridgeWebsAddress.fallback : a;
}

std::string clubAddress(const app::SettingsStore& settings, const std::string& club) {
    // The club name is trimmed and encoded before joining the address as its club query.
    return bridgeWebsAddress(settings) + "?club=" + urlEncode(app::trim(club));
}

FormFields resultsUploadForm(const BridgeWebsAccount& a, const std::string& fileName, const std::string& data,
                             int eventId) {
    FormFields f;
    f.set("club", a.club);
    f.set("password", a.password);
    f.set("filename", fileName);
    f.set("data", data);
    // The event_id field is sent only for a positive event id.
    if (eventId > 0) f.set("event_id", std::to_string(eventId));
    return f;
}

void addSessionDeals(FormFields& form, int session, const std::string& dealName,
                     const std::string& dealData) {
    // Session 1 (or lower) uses "dealname" and "dealdata"; session 2 uses "deal2name" and
    // "deal2data", and so on.
    const std::string stem = session <= 1 ? "deal" : "deal" + std::to_string(session);
    form.set(stem + "name", dealName);
    form.set(stem + "data", dealData);
}

FormFields calendarForm(const BridgeWebsAccount& a, const std::string& eventDate) {
    FormFields f;
    f.set("club", a.club);
    f.set("password", a.password);
    f.set("type", "upload");
    f.set("transfer", "events");
    // The date is sent as year, month, day digits; a date that calendarDate cannot read is still
    // sent, as an empty field.
    f.set("date", calendarDate(eventDate));
    return f;
}

FormFields liveRanksForm(const BridgeWebsAccount& a, const std::string& page) {
    FormFields f;
    f.set("club", a.club);
    f.set("type", "upload");
    f.set("transfer", "doc");
    f.set("password", a.password);
    f.set("filename", "LiveRanks.html");
    f.set("data", page);
    return f;
}

std::vector<CalendarEvent> parseCalendar(const std::string& answer) {
    std::vector<CalendarEvent> out;
    // Without the success phrase anywhere in the reply, no events are read.
    if (answer.find("message = Successful") == std::string::npos) return out;
    const std::string key = "event_id_";
    size_t at = answer.find(key);
    // Each piece between one "event_id_" and the next has the form id=title, the title ending at
    // the first '~'. For example, "event_id_3=Pairs~more" gives id 3 and title "Pairs"; a piece
    // without '=' is skipped.
    while (at != std::string::npos) {
        const size_t from = at + key.size();
        const size_t next = answer.find(key, from);
        const std::string piece =
            answer.substr(from, next == std::string::npos ? std::string::npos : next - from);
        const size_t eq = piece.find('=');
        if (eq != std::string::npos) {
            CalendarEvent e;
            const auto id = app::parseInt(piece.substr(0, eq));
            // The range is tested before the cast so that a value beyond int cannot wrap; ids
            // outside 1..10000 end up dropped below.
            e.id = id && *id > 0 && *id <= std::numeric_limits<int>::max() ? static_cast<int>(*id) : 0;
            const size_t tilde = piece.find('~', eq + 1);
            e.title = app::trim(
                piece.substr(eq + 1, tilde == std::string::npos ? std::string::npos : tilde - eq - 1));
            if (e.id > 0 && e.id <= 10000) out.push_back(e);
        }
        at = next;
    }
    return out;
}

// Gives one line for each id from 1 to the highest, gaps included: the id right-aligned in four
// places, then the title, or " Untitled Event" (so two spaces) when the id is missing or its title
// empty. With a repeated id the last title wins; no events give no lines.
std::vector<std::string> calendarLines(const std::vector<CalendarEvent>& events) {
    int highest = 0;
    for (const auto& e : events) highest = std::max(highest, e.id);
    std::vector<std::string> lines;
    for (int id = 1; id <= highest; ++id) {
        std::string title;
        for (const auto& e : events)
            if (e.id == id) title = e.title;
        char num[16];
        std::snprintf(num, sizeof num, "%4d", id);
        lines.push_back(std::string(num) + " " + (title.empty() ? " Untitled Event" : title));
    }
    return lines;
}

namespace {

/// Posts a form of the account to the club's address: the form holds the password.
std::string postAccountForm(const net::Client& client, const app::SettingsStore& settings,
                            const std::string& club, const FormFields& form) {
    // Copies the client's options, marks the body as holding the password and posts through a new
    // client, so the caller's client keeps its options.
    net::Options o = client.options();
    o.bodyHoldsPassword = true;
    return net::Client(o).post(clubAddress(settings, club), form.body());
}

}  // namespace

// A transfer error is caught and becomes the message; otherwise ok means the reply contains
// `success`, and a failure message is failureText, CRLF, then the reply. With an empty failureText
// that message begins with CRLF.
UploadResult postForm(const net::Client& client, const app::SettingsStore& settings, const std::string& club,
                      const FormFields& form, const std::string& success, const std::string& failureText) {
    UploadResult r;
    try {
        r.answer = postAccountForm(client, settings, club, form);
    } catch (const net::TransferError& e) {
        r.message = failureText + "\r\n" + e.what();
        return r;
    }
    r.ok = r.answer.find(success) != std::string::npos;
    if (!r.ok) r.message = failureText + "\r\n" + r.answer;
    return r;
}

UploadResult uploadResults(const net::Client& client, const app::SettingsStore& settings,
                           const BridgeWebsAccount& account, const std::string& path, const std::string& data,
                           int eventId,
                           const std::vector<std::pair<std::string, std::string>>& sessionDeals) {
    if (!account.complete())
        return {false, "", "Please set BridgeWebs Club and Password in Event Details to do the Upload"};
    FormFields form = resultsUploadForm(account, path, data, eventId);
    // Entry i goes to session i + 1; an entry with an empty name is skipped but still takes its
    // session number.
    for (size_t i = 0; i < sessionDeals.size(); ++i)
        if (!sessionDeals[i].first.empty())
            addSessionDeals(form, static_cast<int>(i) + 1, sessionDeals[i].first, sessionDeals[i].second);
    UploadResult r = postForm(client, settings, account.club, form, "Upload Successful",
                              "HTTP Post operation failed while uploading results ");
    // On success the reply's text is replaced by a message naming the uploaded path.
    if (r.ok) r.message = "Uploaded BridgeWebs file " + path;
    return r;
}

std::vector<CalendarEvent> downloadCalendar(const net::Client& client, const app::SettingsStore& settings,
                                            const BridgeWebsAccount& account, const std::string& eventDate) {
    // An incomplete account or a failed post both give an empty list, with no message.
    if (!account.complete()) return {};
    auto r = postForm(client, settings, account.club, calendarForm(account, eventDate),
                      "message = Successful", "");
    return r.ok ? parseCalendar(r.answer) : std::vector<CalendarEvent>{};
}

// Reads day/month/year separated by '/', pads a one-digit day or month with "0", and returns year,
// month and day joined as eight digits; any other shape, or a year not of four digits, gives "".
std::string calendarDate(const std::string& eventDate) {
    const auto parts = app::split(app::trim(eventDate), '/');
    if (parts.size() != 3) return "";
    auto digits = [](const std::string& s, size_t n) {
        return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::string d = app::trim(parts[0]), m = app::trim(parts[1]), y = app::trim(parts[2]);
    if (d.size() == 1) d = "0" + d;
    if (m.size() == 1) m = "0" + m;
    if (!digits(d, 2) || !digits(m, 2) || !digits(y, 4)) return "";
    return y + m + d;
}

UploadResult uploadLiveRanks(const net::Client& client, const app::SettingsStore& settings,
                             const BridgeWebsAccount& account, const std::string& page) {
    if (!account.complete()) return {false, "", kSetClubAndPassword};
    // The time measured covers the post alone.
    const auto start = std::chrono::steady_clock::now();
    UploadResult r = postForm(client, settings, account.club, liveRanksForm(account, page), "Successful", "");
    if (r.ok) {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.message = "Uploaded to Bridgewebs in " + app::formatFixed(s, 2) + " seconds.";
    } else {
        // Trimmed because the empty failureText leaves the message starting with CRLF.
        r.message = app::trim(r.message);
    }
    return r;
}

namespace {
// Removes NULs, trims, doubles every quote and wraps the whole in quotes: a "b becomes "a ""b""".
std::string quoted(const std::string& text) {
    std::string t;
    for (char c : text)
        if (c != '\0') t += c;
    t = app::trim(t);
    return "\"" + app::replaceAll(t, "\"", "\"\"") + "\"";
}
}  // namespace

// Writes the header line, then one CRLF-ended line per record in use, with every field quoted in
// the order listed here; the rank is written as its title through the lookup, not as its number.
std::string playerDatabaseCsv(const players::PlayerLookup& db) {
    std::string out = std::string(kPlayerDatabaseCsvHeader) + "\r\n";
    db.forEachInUse([&](const players::MemberRecord& m) {
        const std::vector<std::string> fields{m.NBONumber,
                                              m.FirstName,
                                              m.Surname,
                                              m.Tag,
                                              m.House,
                                              m.PostCode,
                                              m.TelHome,
                                              m.TelMobile,
                                              m.Email,
                                              m.ClubMember,
                                              std::to_string(m.EmailResults),
                                              std::to_string(m.Handicap),
                                              m.StratLevel,
                                              db.rankTitle(m.MPRank),
                                              m.Partner,
                                              m.Notes,
                                              std::to_string(m.PID)};
        std::string line;
        for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + quoted(fields[i]);
        out += line + "\r\n";
    });
    return out;
}

FormFields playerDatabaseForm(const BridgeWebsAccount& a, bool download, const std::string& username,
                              const std::string& version, const std::string& fileName,
                              const std::string& data) {
    FormFields f;
    f.set("club", a.club);
    // A download omits the data field; both directions name the computer and program version.
    f.set("type", download ? "download" : "upload");
    f.set("username", username);
    f.set("version", version);
    f.set("transfer", "pdb");
    f.set("password", a.password);
    f.set("filename", fileName);
    if (!download) f.set("data", data);
    return f;
}

std::string computerName() {
    char name[256] = {};
    // The buffer is zeroed and one byte is kept back, so the name stays NUL-terminated even when
    // cut short; a failure gives "".
    if (gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

namespace {
std::string pdbVersion() { return "Wex" + app::programVersion(); }
}  // namespace

UploadResult uploadPlayerDatabase(const net::Client& client, const app::SettingsStore& settings,
                                  const BridgeWebsAccount& account, const std::string& fileName,
                                  const std::string& data) {
    if (!account.complete()) return {false, "", kSetClubAndPassword};
    UploadResult r;
    try {
        r.answer =
            postAccountForm(client, settings, account.club,
                            playerDatabaseForm(account, false, computerName(), pdbVersion(), fileName, data));
    } catch (const net::TransferError& e) {
        r.message = e.what();
        return r;
    }
    // "message = " is ten characters; the message is the text after it prefixed with "Bridgewebs
    // File ", or the whole reply when absent. Any "Successful" in the reply counts as ok.
    const auto at = r.answer.find("message = ");
    r.message = at == std::string::npos ? r.answer : "Bridgewebs File " + r.answer.substr(at + 10);
    r.ok = r.answer.find("Successful") != std::string::npos;
    return r;
}

app::Expected<std::string> downloadPlayerDatabase(const net::Client& client,
                                                  const app::SettingsStore& settings,
                                                  const BridgeWebsAccount& account) {
    if (!account.complete()) return app::Outcome::refused(app::Reason::NotAllowed, kSetClubAndPassword);
    const std::string failure = "HTTP Post operation failed while downloading memberfile \r\n";
    std::string answer;
    try {
        answer = postAccountForm(
            client, settings, account.club,
            playerDatabaseForm(account, true, computerName(), pdbVersion(), "Members.csv", ""));
    } catch (const net::TransferError& e) {
        return app::Outcome::refused(app::Reason::Failed, failure + e.what(), app::Icon::Critical);
    }
    // Any reply without "Download Successful" is refused with the reply attached.
    if (answer.find("Download Successful") == std::string::npos)
        return app::Outcome::refused(app::Reason::Failed, failure + answer, app::Icon::Critical);
    std::string data;
    const auto message = answer.find("message = ");
    const auto start = answer.find("data = ");
    // The data lies between "data = " (seven characters) and "message = "; when either marker is
    // missing or out of order, data stays empty and is refused as no member data below.
    if (message != std::string::npos && message >= 6 && start != std::string::npos && start + 7 <= message)
        data = answer.substr(start + 7, message - start - 7);
    // Each '~' in the reply stands for a line break of the CSV text.
    data = app::replaceAll(data, "~", "\n");
    if (data.size() < 2) return app::Outcome::refused(app::Reason::NotFound, "No Member Data returned?");
    return data;
}

UploadResult uploadMembers(const app::Context& ctx, const players::MembersFile& members,
                           const net::Client& client, const BridgeWebsAccount& account, bool xml,
                           const std::string& clubNumber, const std::string& clubName) {
    if (!account.complete()) return {false, "", kSetClubAndPassword};
    std::string data;
    if (xml) {
        const auto path = ctx.reportsFolder / "PlayerDB.xml";
        std::error_code ec;
        // The error of creating the folder goes into ec and is not tested here.
        std::filesystem::create_directories(ctx.reportsFolder, ec);
        const auto written = players::exportXmlFile(members, ctx.nbo, path, clubNumber, clubName);
        if (!written.ok) return {false, "", written.message};
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        data = ss.str();
    } else {
        data = playerDatabaseCsv(members);
        // A CSV no longer than the header and its CRLF holds no records, so nothing is uploaded.
        if (data.size() <= std::string(kPlayerDatabaseCsvHeader).size() + 2)
            return {false, "", "Player Database Empty!"};
    }
    return uploadPlayerDatabase(client, ctx.settings, account, xml ? "Members.xml" : "Members.csv", data);
}

DownloadMembers::DownloadMembers(app::Context& ctx, players::MembersFile& members, const net::Client& client,
                                 BridgeWebsAccount account)
    : ctx_(ctx), members_(members), client_(client), account_(std::move(account)) {}

app::Step<> DownloadMembers::operator()(const app::Answers& answers) {
    // The list is fetched on the first call only and kept, so the calls that carry the import's
    // answers do not download again; a failed download is kept as well and refused on each call.
    if (!list_) list_ = downloadPlayerDatabase(client_, ctx_.settings, account_);
    if (!*list_) return list_->refusal();
    // Copies the current members file to OldWexMembers.dat in the program folder, overwriting any
    // earlier copy; a copy error is held in ec and the step still reports done.
    auto keepOld = [&] {
        std::error_code ec;
        if (std::filesystem::exists(members_.path(), ec))
            std::filesystem::copy_file(members_.path(), ctx_.programFolder / "OldWexMembers.dat",
                                       std::filesystem::copy_options::overwrite_existing, ec);
        return app::Outcome::done();
    };
    return players::importCSV(ctx_, members_, **list_, true, answers, nullptr, keepOld);
}

// Collects the network options from settings: the CA file, the policy for passwords over plain
// HTTP, and the callback that receives its notice.
net::Options serviceOptions(const app::SettingsStore& settings,
                            std::function<void(const std::string&)> notice) {
    net::Options o;
    o.caFile = app::read(settings, app::settings::kInternetCaFile);
    o.plainPasswords = net::plainHttpPasswords(settings);
    o.plainPasswords.notice = std::move(notice);
    return o;
}

}  // namespace kestrova::publish
