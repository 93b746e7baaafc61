/*
 * Builds and sends the program's mail. MailSettings loads and saves the stored SMTP choices,
 * smtpAddress turns them into a server address, and sendDraft sends a MailDraft through
 * net::sendMail. The draft builders produce drafts for the caller to show or send: eventDataMail,
 * dcFileMail and mempadMail, all through draftFor. resultsRecipients collects results recipients
 * from the player database in steps, halting with a question whenever it meets an invalid address.
 */
#include "publish/Mail.h"

#include <fstream>
#include <optional>
#include <set>

#include "app/SettingKeys.h"
#include "app/Startup.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/RecordCodec.h"
#include "masterpoints/CreditFiles.h"
#include "publish/Usebio.h"

namespace kestrova::publish {

namespace fs = std::filesystem;

MailSettings MailSettings::load(const app::SettingsStore& st) {
    MailSettings s;
    // From and server fall back to the struct's defaults when unset; the other fields take
    // whatever read yields for their keys.
    s.from = app::read(st, app::settings::kMailFrom, s.from);
    s.server = app::read(st, app::settings::kMailServer, s.server);
    s.port = app::read(st, app::settings::kMailPort);
    s.user = app::read(st, app::settings::kMailUser);
    s.remote = app::read(st, app::settings::kMailRemoteServer);
    s.authorisation = app::read(st, app::settings::kMailAuthorisation);
    s.ssl = app::read(st, app::settings::kMailSsl);
    s.plain = app::read(st, app::settings::kMailPlainPasswords);
    return s;
}

void MailSettings::save(app::SettingsStore& st) const {
    app::write(st, app::settings::kMailFrom, from);
    app::write(st, app::settings::kMailServer, server);
    app::write(st, app::settings::kMailPort, port);
    app::write(st, app::settings::kMailUser, user);
    app::write(st, app::settings::kMailRemoteServer, remote);
    app::write(st, app::settings::kMailAuthorisation, authorisation);
    app::write(st, app::settings::kMailSsl, ssl);
}

std::string smtpAddress(const MailSettings& s) {
    if (!s.remote) return "smtp://localhost:25";
    return std::string(s.ssl ? "smtps://" : "smtp://") + app::trim(s.server) + ":" + std::to_string(s.port);
}

MailDraft draftFor(const std::vector<std::string>& recipients, const std::string& subject,
                   const std::vector<fs::path>& attachments) {
    MailDraft d;
    // Exactly one recipient goes in To. Zero leaves both To and Bcc empty, and {"a","b"} gives Bcc
    // "a;b".
    if (recipients.size() == 1) {
        d.to = recipients[0];
    } else {
        for (const auto& r : recipients) d.bcc += (d.bcc.empty() ? "" : ";") + r;
    }
    d.subject = subject;
    d.attachments = attachments;
    return d;
}

bool validAddress(const std::string& a) {
    // Only presence is checked, not order or position: "a.b@c" passes, and so does "@.".
    return a.find('@') != std::string::npos && a.find('.') != std::string::npos;
}

app::Outcome sendDraft(const net::Options& options, const MailSettings& s, const std::string& password,
                       const MailDraft& draft) {
    net::Mail mail;
    mail.from = draft.from.empty() ? s.from : draft.from;
    // Entries are trimmed and blanks dropped, so "a; ;b;" yields two recipients.
    for (const auto& a : app::split(draft.to, ';'))
        if (!app::trim(a).empty()) mail.to.push_back(app::trim(a));
    for (const auto& a : app::split(draft.bcc, ';'))
        if (!app::trim(a).empty()) mail.bcc.push_back(app::trim(a));
    mail.subject = draft.subject;
    mail.text = draft.text;
    for (const auto& p : draft.attachments) {
        // Each attachment is opened only to prove it can be read; the stream closes at the end of
        // the loop pass and the path alone goes into the mail.
        std::ifstream in(p, std::ios::binary);
        if (!in)
            return app::Outcome::refused(app::Reason::Failed,
                                         p.string() + " cannot be attached as it is still in use",
                                         app::Icon::Critical);
        mail.attachments.push_back(p);
    }
    net::Login login;
    // Credentials are sent only to a remote server with authorisation set; otherwise the login
    // stays default-constructed.
    if (s.remote && s.authorisation) login = {s.user, password};
    // The mail service of this computer is reached without the network; a remote server only over TLS
    // unless the settings allow plain, which lets the password go unencrypted too (and says so).
    const net::Security security = !s.remote || s.plain ? net::Security::Plain : net::Security::Tls;
    net::Options o = options;
    o.plainPasswords.allowed = s.plain;
    o.plainPasswords.setting = app::settingPath(app::settings::kMailPlainPasswords);
    try {
        // SSL forces TLS whatever the local or plain choice; without SSL the security computed
        // above applies.
        net::sendMail(o, smtpAddress(s), login, s.ssl ? net::Security::Tls : security, mail);
    } catch (const net::TransferError& e) {
        return app::Outcome::refused(app::Reason::Failed, "Error " + std::string(e.what()),
                                     app::Icon::Critical);
    }
    return app::Outcome::done("Email Sent Successfully!");
}

app::Step<app::Expected<std::vector<std::string>>> resultsRecipients(events::EventStore& store, int slot,
                                                                     players::Names& names,
                                                                     const app::Answers& answers) {
    using Found = app::Expected<std::vector<std::string>>;
    // Team index 0 is skipped and members run from 1 to kMaxPlayers; blank names are passed over.
    const auto& en = names.combineNames(store, slot);
    std::set<int> playing;
    for (int t = 1; t < static_cast<int>(en.teamNames.size()); ++t)
        for (int m = 1; m <= events::kMaxPlayers; ++m) {
            const std::string n = app::trim(en.playerName(t, m));
            if (n.empty()) continue;
            const auto rec = names.getNameDetails(n);
            // A player enters the playing set only when found with a positive PID, EmailResults 0
            // and a non-blank email, so only they can receive results under the value-0 rule
            // below.
            if (rec.PID > 0 && rec.EmailResults == 0 && !app::trim(rec.Email).empty())
                playing.insert(rec.PID);
        }
    std::vector<std::string> out;
    bool cancelled = false;
    std::optional<app::Question> open;
    names.database().forEachInUse([&](const players::MemberRecord& r) {
        // Once a question is pending or the user has declined, the remaining members are skipped,
        // since the callback cannot stop the walk.
        if (cancelled || open) return;
        const std::string email = app::trim(r.Email);
        if (email.empty()) return;
        // EmailResults 2 always qualifies; 0 qualifies only for a PID in the playing set; any
        // other value never does.
        if (!(r.EmailResults == 2 || (r.EmailResults == 0 && playing.count(r.PID)))) return;
        if (validAddress(email)) {
            // Addresses are not de-duplicated: two members sharing one address both add it.
            out.push_back(email);
            return;
        }
        const std::string q = "Invalid Email Address '" + email + "' for " + app::trim(r.FirstName) + " " +
                              app::trim(r.Surname) + ". Continue?";
        const std::string id = "invalid " + std::to_string(r.PID);
        const auto given = answers.of(id);
        // With no stored answer the walk pauses on this question. The caller asks and calls again
        // with the answer, and the whole walk repeats. An answer of yes just leaves the address
        // out.
        if (!given)
            open = app::Question{id, q};
        else if (!*given)
            cancelled = true;
    });
    // A pending question takes precedence over the other outcomes, and an empty list is reported
    // only after every member has been checked.
    if (open) return *open;
    if (cancelled) return Found(app::Outcome::declined());
    if (out.empty())
        return Found(app::Outcome::refused(app::Reason::NotFound, "No valid Recipient Email Address found?"));
    return Found(std::move(out));
}

app::Expected<MailDraft> eventDataMail(const app::Context& ctx, events::EventStore& store, int slot) {
    const auto& rec = store.slot(slot);
    fs::create_directories(ctx.reportsFolder);
    std::vector<fs::path> files;
    // The path is recorded before the stream is checked, so on failure files.back() names the file
    // that failed. Slot 3 gives e.g. "WexEvents3.dat".
    auto write = [&](const char* kind, const auto& record) -> bool {
        const fs::path p = ctx.reportsFolder / ("Wex" + std::string(kind) + std::to_string(slot) + ".dat");
        const auto bytes = events::encode(record);
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        f.close();
        files.push_back(p);
        return static_cast<bool>(f);
    };
    // Short-circuiting stops at the first failed write, so later files are not written.
    if (!write("Events", rec.event) || !write("Boards", rec.boards) || !write("Contracts", rec.contracts) ||
        !write("Names", rec.names))
        return app::Outcome::refused(app::Reason::Failed, "Cannot write " + files.back().string());
    // An empty recipient list leaves both To and Bcc blank for the user to fill in.
    return draftFor({}, app::trim(rec.event.EventName) + " Single Swiss Teams Event", files);
}

std::string resultsPageName(const events::EventRecord& ev, int slot) {
    const auto d = events::EventDate::read(ev.EventDate);
    // For slot 2 the name is "Results2-" followed by the date's monthName and dayText, "-", the
    // year and ".htm".
    return "Results" + std::to_string(slot) + "-" + d.monthName() + d.dayText() + "-" +
           std::to_string(d.year) + ".htm";
}

std::string masterpointMailbox(const app::SettingsStore& settings) {
    return app::read(settings, app::settings::kMasterpointMailbox);
}

app::Expected<MailDraft> dcFileMail(const app::SettingsStore& settings, events::FileIo& io,
                                    const fs::path& file, const std::string& clubName) {
    std::vector<uint8_t> bytes;
    io.readWhole(file, bytes);
    // The whole file is decoded as text and only its finalised flag decides; the events it lists
    // are not used here.
    if (!masterpoints::listDCFileEvents(std::string(bytes.begin(), bytes.end())).finalised)
        return app::Outcome::refused(app::Reason::NotAllowed, kDcFileNotFinalised);
    const std::string box = masterpointMailbox(settings);
    // An unset mailbox yields a draft with no recipient rather than a refusal.
    return draftFor(box.empty() ? std::vector<std::string>{} : std::vector<std::string>{box},
                    "Electronic MP Submission from " + app::trim(clubName), {file});
}

app::Expected<MailDraft> mempadMail(const app::Context& ctx, const events::EventCodeTables& codes,
                                    const events::EventRecord& ev, int slot) {
    const fs::path file = scottishUsebioPath(ctx, codes, ev, slot);
    std::error_code ec;
    // The error-code overload is used, so an unreadable path counts as missing instead of
    // throwing.
    if (!fs::is_regular_file(file, ec))
        return app::Outcome::refused(app::Reason::NotFound, kMempadFileMissing);
    const std::string box = masterpointMailbox(ctx.settings);
    const std::string version = app::runningVersion(ctx);
    return draftFor(box.empty() ? std::vector<std::string>{} : std::vector<std::string>{box},
                    std::string(app::kWex) + version + " MEMPAD File", {file});
}

}  // namespace kestrova::publish
