// publish: an event's results for the outside world from the command line: the results interchange
// file and the national organisation's file, the club's results pages, the self-scrolling page, file
// uploads and mail. Each prints what it wrote or sent and where, and is refused with the reason on any
// failure.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "Asking.h"
#include "Cli.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/Administration.h"
#include "events/EventRounds.h"
#include "net/Transfers.h"
#include "publish/BridgeWebs.h"
#include "publish/BridgeWebsFile.h"
#include "publish/Internet.h"
#include "publish/LiveRanks.h"
#include "publish/Mail.h"
#include "publish/ScrollPage.h"
#include "publish/Usebio.h"
#include "reports/Reports.h"

namespace kestrova::cli {

namespace {

// Holds the usebio options as typed: the slot and the session stay text and are parsed only in the
// callback, so a bad number becomes a refusal there. The version defaults to "1.2", and only that
// exact text turns on version12 in the request.
struct UsebioFlags {
    std::string slot, session, version = "1.2", out;
    bool pianola = false;
};

// Only the written path always goes to standard output. The report path appears only when the
// writer kept one, the count of unmatched players only when it is above zero, and the warning goes
// to the error stream.
void printUsebio(Env& env, const publish::UsebioResult& r) {
    env.out << "Wrote " << r.path.string() << "\n";
    if (!r.reportPath.empty()) env.out << "Report " << r.reportPath.string() << "\n";
    if (r.unmatched > 0) env.out << r.unmatched << " players without an NBO number\n";
    if (!r.warning.empty()) env.err << r.warning << "\n";
}

// Shared by the usebio and nbo commands: the writer gets report sources for this slot and the
// world's event codes. A failed result is turned into a Refused that carries the writer's message,
// so callers only ever get a written file.
publish::UsebioResult runUsebio(Env& env, int slot, const publish::UsebioRequest& req) {
    auto& e = openEvent(env, slot);
    // An event still of the created kind has no movement, so it is refused before any sources are
    // built.
    if (e.EventKind == events::kKindCreated)
        throw Refused("Event " + std::to_string(slot) + " has no movement yet");
    World& w = env.world();
    reports::ReportSources src{w.ctx(), w.store(), w.standings(), w.names(), slot};
    auto r = publish::writeUsebio(src, w.eventCodes(), req);
    if (!r) throw Refused(r.refusal().message);
    return *r;
}

// Round and calendar stay text so that an empty string means the option was not given; xml and
// hands go to the upload unchanged.
struct BridgeWebsFlags {
    std::string slot, round, calendar, note;
    bool xml = false, hands = false;
};

// The kind has already passed the option's member check, so reportKindArg only ever sees one of
// the listed report names.
struct ScrollFlags {
    std::string slot, kind, out;
};

// Opens the slot as a control event, builds the results-file request, uploads it with a client
// made from the service settings, and prints the written file, what was sent, where it went and
// the service's reply.
void runBridgeWebs(Env& env, const BridgeWebsFlags& f) {
    const int s = slotArg(f.slot);
    openControl(env, s);
    World& w = env.world();
    // No --calendar gives eventId 0, which the upload receives and which also hides the calendar
    // mention in the printed line.
    const int eventId = f.calendar.empty() ? 0 : intArg(f.calendar, "CALENDAR", 1, 1000000);
    publish::ResultsFileRequest req;
    req.note = f.note;
    // Without --round the request's round is left as it was constructed; a given round must lie
    // between 1 and events::kMaxRounds.
    if (!f.round.empty()) req.round = intArg(f.round, "ROUND", 1, events::kMaxRounds);
    reports::ReportSources src{w.ctx(), w.store(), w.standings(), w.names(), s};
    const net::Client client(publish::serviceOptions(w.settings(), env.warning()));
    auto up = publish::uploadEventResults(src, w.eventCodes(), client, req, f.xml, eventId, f.hands);
    if (!up) throw Refused(up.refusal().message);
    // Lists what went out, for example deal files "s1" and "s2" give "the results, s1, s2".
    std::string sent = "the results";
    for (const auto& d : up->dealFiles) sent += ", " + d;
    env.out << "Wrote " << up->file.string() << "\n"
            << "Sent " << sent << " to " << up->address
            << (eventId > 0 ? " (calendar entry " + std::to_string(eventId) + ")" : "") << "\n"
            << up->message << "\n";
}

struct MailFlags {
    std::string slot, what, to, file;
};

// Builds one mail draft by kind: results, data or mempad. Any other WHAT is handled as dc-file,
// which the option check leaves as the only other value. The draft is then handed to the local
// mail program or sent directly over SMTP.
void runMail(Env& env, const MailFlags& f) {
    const int s = slotArg(f.slot);
    // Marks the run read-only before the event is opened, as the live-ranks and scroll commands
    // also do.
    env.readOnly = true;
    openEvent(env, s);
    World& w = env.world();
    const auto& e = w.store().slot(s).event;
    // An explicit --to is checked before anything is made or read, so a bad address is refused the
    // same way for every kind.
    if (!f.to.empty() && !publish::validAddress(f.to)) throw Refused("Invalid Email Address '" + f.to + "'");
    publish::MailDraft draft;
    if (f.what == "results") {
        // The recipients start as the single --to address and are gathered by asking only when
        // --to is empty.
        std::vector<std::string> recipients{f.to};
        if (f.to.empty()) {
            auto found = runAsking(env, [&](const app::Answers& a) {
                return publish::resultsRecipients(w.store(), s, w.names(), a);
            });
            // An empty refusal message from the asking is reported as "Cancelled".
            if (!found)
                throw Refused(found.refusal().message.empty() ? "Cancelled" : found.refusal().message);
            recipients = *found;
        }
        reports::ReportSources src{w.ctx(), w.store(), w.standings(), w.names(), s};
        reports::ReportRequest req;
        // The attached page is the club print as a web table, written under the results page name
        // in the reports folder. It shows the latest match score, and travellers and match scores
        // only as the two mail settings say.
        req.kind = reports::ReportKind::ClubPrint;
        req.destination = reports::Destination::WebTable;
        req.target = w.ctx().reportsFolder / publish::resultsPageName(e, s);
        req.ranks.lastRound = true;
        req.clubPrintTravellers = app::read(w.settings(), app::settings::kMailTravellers);
        req.clubPrintMatchScores = app::read(w.settings(), app::settings::kMailMatchScores);
        const auto page = reports::produceReport(src, req);
        if (!page.ok)
            throw Refused(page.message.empty() ? "The results page could not be made" : page.message);
        // The subject is the trimmed event name, " Results " and the trimmed event date, for
        // example "NAME Results DATE".
        draft = publish::draftFor(recipients, app::trim(e.EventName) + " Results " + app::trim(e.EventDate),
                                  {page.path});
    } else if (f.what == "data") {
        // The data draft is built before --to is checked, so an event whose data cannot be
        // gathered is refused for that reason first.
        auto d = publish::eventDataMail(w.ctx(), w.store(), s);
        if (!d) throw Refused(d.refusal().message);
        draft = *d;
        if (f.to.empty())
            throw Refused("--to is needed: the event's data files have no recipient of their own");
        draft.to = f.to;
    } else if (f.what == "mempad") {
        // An empty NBO setting counts as "EBU", so only a setting of exactly "SBU" gets past the
        // next line.
        const std::string nbo = w.ctx().nbo.empty() ? "EBU" : w.ctx().nbo;
        if (nbo != "SBU") throw Refused("The MEMPAD file is the SBU's: the NBO setting is " + nbo);
        auto d = publish::mempadMail(w.ctx(), w.eventCodes(), e, s);
        if (!d) throw Refused(d.refusal().message);
        draft = *d;
        // A --to address rebuilds the draft with the same subject and attachments. Otherwise the
        // draft keeps its own recipient, which must not be empty.
        if (!f.to.empty()) draft = publish::draftFor({f.to}, draft.subject, draft.attachments);
        if (draft.to.empty())
            throw Refused("Please set the NBO's masterpoint mailbox (Vortell/Email/MPMailbox)");
    } else {
        // The dc-file branch needs --file to name an existing regular file before the credit-file
        // draft is built.
        if (f.file.empty() || !std::filesystem::is_regular_file(f.file))
            throw Refused("--file must name the credit file to send");
        auto d = publish::dcFileMail(w.settings(), w.store().io(), f.file, e.ClubName);
        if (!d) throw Refused(d.refusal().message);
        draft = *d;
        if (!f.to.empty()) draft = publish::draftFor({f.to}, draft.subject, draft.attachments);
        if (draft.to.empty())
            throw Refused("Please set the NBO's masterpoint mailbox (Vortell/Email/MPMailbox)");
    }
    // The same recipient text is shown by both ways of sending.
    const std::string who = draft.everyone();
    // When the administration choice picks the mail program, the draft is only handed over and the
    // function returns before any SMTP setting or password is read.
    if (events::adminChoices(w.ctx()).mailProgram) {
        if (!platform::composeMail(who, draft.subject, draft.attachments))
            throw Refused("The mail program could not be started");
        env.out << "Handed \"" << draft.subject << "\" for " << who << " to the mail program\n";
        return;
    }
    const auto settings = publish::MailSettings::load(w.settings());
    // An unset variable sends an empty password rather than failing here.
    const char* pw = std::getenv("KESTROVA_SMTP_PASSWORD");
    const auto sent = publish::sendDraft(publish::serviceOptions(w.settings(), env.warning()), settings,
                                         pw ? pw : "", draft);
    if (!sent.ok) throw Refused(sent.message);
    env.out << "Sent \"" << draft.subject << "\" to " << who << " through " << publish::smtpAddress(settings)
            << "\n";
    // Each attachment is listed on its own indented line after the summary.
    for (const auto& a : draft.attachments) env.out << "  " << a.string() << "\n";
}

void addPublishUsebio(CLI::App& publish, Env& env) {
    auto* cmd = publish.add_subcommand("usebio", "Write the results interchange file (USEBIO) of an event");
    // The flags live in a shared_ptr captured by the callback, because CLI11 fills them at parse
    // time, after this function has returned.
    auto f = std::make_shared<UsebioFlags>();
    cmd->add_option("SLOT", f->slot, "The event")->required();
    cmd->add_option("--session", f->session, "One session of a multi-session event");
    cmd->add_flag("--pianola", f->pianola, "The file for the Pianola results service");
    cmd->add_option("--version", f->version, "1.1 or 1.2 (default 1.2)")
        ->check(CLI::IsMember({"1.1", "1.2"}));
    cmd->add_option("--out", f->out, "The file to write (default: the standard name in the XML folder)")
        ->check(notEmpty());
    cmd->callback([&env, f] {
        const int s = slotArg(f->slot);
        publish::UsebioRequest req;
        // A session must lie between 1 and events::kMaxRounds; without --session the request's
        // default session is kept.
        if (!f->session.empty()) req.session = intArg(f->session, "SESSION", 1, events::kMaxRounds);
        // A Pianola file always covers every session, so naming one session with it is refused.
        if (req.session > 0 && f->pianola)
            throw Refused("--pianola writes every session: leave --session out");
        req.pianola = f->pianola;
        req.version12 = f->version == "1.2";
        req.out = f->out;
        // The usebio command does not keep the report, while the nbo command runs on a default
        // request and prints r.report.
        req.keepReport = false;
        printUsebio(env, runUsebio(env, s, req));
    });
}

void addPublishNbo(CLI::App& publish, Env& env) {
    auto* cmd = publish.add_subcommand(
        "nbo", "Write the national organisation's results file of an event, with the report of what went in");
    auto slot = std::make_shared<std::string>();
    cmd->add_option("SLOT", *slot, "The event")->required();
    cmd->callback([&env, slot] {
        const int s = slotArg(*slot);
        publish::UsebioRequest req;
        // The request is left as constructed, so no session, version or output file is chosen on
        // the command line.
        auto r = runUsebio(env, s, req);
        printUsebio(env, r);
        // The report text follows a blank line, with its CRLF line ends turned into plain
        // newlines.
        env.out << "\n" << app::replaceAll(r.report, "\r\n", "\n");
    });
}

void addPublishBridgewebs(CLI::App& publish, Env& env) {
    auto* cmd = publish.add_subcommand(
        "bridgewebs",
        "Write the event's results file for the club's results pages and upload it (the event's "
        "club code and password)");
    auto f = std::make_shared<BridgeWebsFlags>();
    cmd->add_option("SLOT", f->slot, "The event")->required();
    cmd->add_option("--round", f->round, "The standings after this round (default: the last assigned round)");
    cmd->add_flag("--xml", f->xml, "Upload the results interchange file (XML) instead of the results file");
    cmd->add_flag("--hands", f->hands, "Send each session's hand records with the results file");
    cmd->add_option("--calendar", f->calendar, "Attach the results to this entry of the club's calendar");
    cmd->add_option("--note", f->note, "The description line of the results file");
    // All the work is in runBridgeWebs, which reads the flags after parsing has filled them.
    cmd->callback([&env, f] { runBridgeWebs(env, *f); });
}

void addPublishLiveRanks(CLI::App& publish, Env& env) {
    auto* cmd =
        publish.add_subcommand("live-ranks", "Upload the ranking as it stands to the club's results pages");
    auto slot = std::make_shared<std::string>();
    cmd->add_option("SLOT", *slot, "The event")->required();
    // Sends only the ranking page text; the printed path is where the page was made, shown with
    // the club's address.
    cmd->callback([&env, slot] {
        const int s = slotArg(*slot);
        env.readOnly = true;
        openControl(env, s);
        World& w = env.world();
        const auto& e = w.store().slot(s).event;
        // Both parts of the account are trimmed, and an incomplete account is refused before any
        // page is built or connection made.
        const publish::BridgeWebsAccount account{app::trim(e.BWClub), app::trim(e.BWPassword)};
        if (!account.complete()) throw Refused(publish::kSetClubAndPassword);
        const auto page = publish::liveRanksPage({w.ctx(), w.store(), w.standings(), w.names(), s});
        if (!page) throw Refused(page.refusal().message);
        const net::Client client(publish::serviceOptions(w.settings(), env.warning()));
        const auto r = publish::uploadLiveRanks(client, w.settings(), account, page->text);
        if (!r.ok) throw Refused(r.message);
        env.out << "Sent " << page->path.string() << " to "
                << net::shownAddress(publish::clubAddress(w.settings(), account.club)) << "\n"
                << r.message << "\n";
    });
}

void addPublishScroll(CLI::App& publish, Env& env) {
    auto* cmd = publish.add_subcommand(
        "scroll",
        "Write a report as a page that scrolls through itself and reloads, for a screen in the "
        "playing room");
    auto f = std::make_shared<ScrollFlags>();
    cmd->add_option("SLOT", f->slot, "The event")->required();
    cmd->add_option("REPORT", f->kind,
                    "ranks, match-scores, table-scores, club-print, travellers, history, ...")
        ->required()
        ->check(
            CLI::IsMember({"ranks", "match-scores", "table-scores", "club-print", "vp-scale", "travellers",
                           "check-slips", "assignments", "movement-cards", "history", "lineups"}));
    cmd->add_option("--out", f->out, "The page to write (default: the report's name in the reports folder)")
        ->check(notEmpty());
    // Produces the report with the scroll destination, then writes the page's JavaScript for
    // out.path with scrolling on, and prints only the page path.
    cmd->callback([&env, f] {
        const int s = slotArg(f->slot);
        env.readOnly = true;
        openControl(env, s);
        World& w = env.world();
        reports::ReportSources src{w.ctx(), w.store(), w.standings(), w.names(), s};
        reports::ReportRequest req;
        req.kind = reportKindArg(f->kind);
        req.destination = reports::Destination::Scroll;
        // Without --out the request's target is left as constructed.
        if (!f->out.empty()) req.target = f->out;
        const auto out = reports::produceReport(src, req);
        if (!out.ok) throw Refused(out.message.empty() ? "The report was abandoned" : out.message);
        if (auto made = publish::writeJavaScript(w.ctx(), out.path, true); !made.ok)
            throw Refused(made.message);
        env.out << out.path.string() << "\n";
    });
}

void addPublishFtp(CLI::App& publish, Env& env) {
    auto* cmd = publish.add_subcommand(
        "ftp",
        "Upload a file to the club's FTP server (settings Vortell/FTP: Server, User, Folder; the "
        "password in $KESTROVA_FTP_PASSWORD)");
    auto file = std::make_shared<std::string>();
    auto to = std::make_shared<std::string>();
    cmd->add_option("FILE", *file, "The file to send")->required()->check(notEmpty());
    cmd->add_option("--to", *to, "The path on the server (default: the folder setting and the file's name)");
    // Opens no event: only the FTP settings and the password from the environment are used.
    cmd->callback([&env, file, to] {
        env.readOnly = true;
        World& w = env.world();
        const auto ftp = publish::FtpAccount::load(w.settings());
        const char* pw = std::getenv("KESTROVA_FTP_PASSWORD");
        // The server path comes from --to, or from the folder setting and the file's own name. An
        // empty result means no server is set.
        const std::string address = ftp.address(*to, std::filesystem::path(*file).filename().string());
        if (address.empty()) throw Refused("Please set the FTP server (Vortell/FTP/Server)");
        net::Options o = ftp.withPlainRule(publish::serviceOptions(w.settings(), env.warning()));
        // Replaces the service settings' overall timeout with ten minutes for the whole upload.
        o.totalTimeout = std::chrono::minutes(10);
        // Only a TransferError becomes a refusal with its text; any other exception passes through
        // unchanged.
        try {
            net::ftpUpload(o, address, {ftp.user, pw ? pw : ""}, *file, ftp.transfer());
        } catch (const net::TransferError& e) {
            throw Refused(e.what());
        }
        env.out << "Sent " << *file << " to " << net::shownAddress(address) << "\n";
    });
}

void addPublishMail(CLI::App& publish, Env& env) {
    auto* cmd = publish.add_subcommand(
        "mail",
        "Mail the results to the players, the event's data files, a masterpoint credit file or the "
        "SBU's MEMPAD file (written by 'publish nbo') "
        "(the mail settings Vortell/Email; the server's password in $KESTROVA_SMTP_PASSWORD)");
    auto f = std::make_shared<MailFlags>();
    cmd->add_option("SLOT", f->slot, "The event")->required();
    // The member check means runMail's final branch only ever receives "dc-file".
    cmd->add_option("WHAT", f->what, "results, data, dc-file or mempad")
        ->required()
        ->check(CLI::IsMember({"results", "data", "dc-file", "mempad"}));
    cmd->add_option("--to", f->to, "The recipient (in place of the players or the NBO's mailbox)");
    cmd->add_option("--file", f->file, "dc-file: the credit file to send");
    cmd->callback([&env, f] { runMail(env, *f); });
}

void addPublishPlayers(CLI::App& publish, Env& env) {
    auto* cmd = publish.add_subcommand(
        "players",
        "Send the player database to the club's results pages, or replace it with theirs (the "
        "event's club code and password)");
    auto slot = std::make_shared<std::string>();
    auto what = std::make_shared<std::string>();
    auto xml = std::make_shared<bool>(false);
    cmd->add_option("SLOT", *slot, "The event whose account is used")->required();
    cmd->add_option("WHAT", *what, "upload or download")
        ->required()
        ->check(CLI::IsMember({"upload", "download"}));
    cmd->add_flag("--xml", *xml, "upload: the XML member list in place of CSV");
    // Unlike live-ranks and mail, this does not set env.readOnly before opening the event.
    cmd->callback([&env, slot, what, xml] {
        const int s = slotArg(*slot);
        auto& e = openEvent(env, s);
        World& w = env.world();
        // Uses the opened event's trimmed club code and password; an incomplete account is refused
        // before a client is made.
        const publish::BridgeWebsAccount account{app::trim(e.BWClub), app::trim(e.BWPassword)};
        if (!account.complete()) throw Refused(publish::kSetClubAndPassword);
        const net::Client client(publish::serviceOptions(w.settings(), env.warning()));
        const std::string where = net::shownAddress(publish::clubAddress(w.settings(), account.club));
        if (*what == "upload") {
            // Upload sends the CSV list unless --xml asks for the XML member list, and prints the
            // file name that matches.
            const auto r =
                publish::uploadMembers(w.ctx(), w.members(), client, account, *xml, e.ClubNumber, e.ClubName);
            if (!r.ok) throw Refused(r.message);
            env.out << "Sent the player database (" << (*xml ? "Members.xml" : "Members.csv") << ") to "
                    << where << "\n"
                    << r.message << "\n";
        } else {
            // Download runs through runAsking. A failure with no message is reported as
            // "Cancelled", and a success message is printed only when there is one.
            const app::Outcome r =
                runAsking(env, publish::DownloadMembers(w.ctx(), w.members(), client, account));
            if (!r.ok) throw Refused(r.message.empty() ? "Cancelled" : r.message);
            env.out << "Replaced the player database with the list from " << where << "\n";
            if (!r.message.empty()) env.out << r.message << "\n";
        }
    });
}

}  // namespace

void registerPublishCommands(CLI::App& app, Env& env) {
    auto* publish = app.add_subcommand("publish",
                                       "Publish an event's results: files for the national organisation "
                                       "and results services, the club's results pages, uploads and mail");
    // Exactly one subcommand is required, so a bare "publish" is rejected by CLI11 before any
    // callback runs.
    publish->require_subcommand(1);
    addPublishUsebio(*publish, env);
    addPublishNbo(*publish, env);
    addPublishBridgewebs(*publish, env);
    addPublishLiveRanks(*publish, env);
    addPublishScroll(*publish, env);
    addPublishFtp(*publish, env);
    addPublishMail(*publish, env);
    addPublishPlayers(*publish, env);
}

}  // namespace kestrova::cli
