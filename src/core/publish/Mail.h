#pragma once
// The program's mail: the mail settings, the common send (through an SMTP server, or handed to the
// PC's mail program), and the mails built on it: the event's data files, the results to the players
// and the masterpoint credit file.
#include <filesystem>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "events/EventCodes.h"
#include "events/EventStore.h"
#include "net/Transfers.h"
#include "players/Names.h"

namespace kestrova::publish {

/// The mail settings (application Vortell, section "Email"). The server's password is never stored:
/// it is typed for the run, or given to the command line in the environment.
struct MailSettings {
    std::string from = "scorer@localhost";
    std::string server = "localhost";
    int port = 25;
    std::string user;
    bool remote = false;         ///< chkRemoteServer: send through the server above
    bool authorisation = false;  ///< chkAuthorisation: log on to it
    bool ssl = false;            ///< chkSSL: TLS from the start (the server's port 465)
    /// PlainSMTP: a remote server may be used without TLS (STARTTLS is required otherwise).
    bool plain = false;

    static MailSettings load(const app::SettingsStore& settings);
    void save(app::SettingsStore& settings) const;
};

/// Where the mail goes: with "Remote Server" the server and port ("smtps://" with SSL, else "smtp://"),
/// otherwise the mail service of this computer ("smtp://localhost:25").
std::string smtpAddress(const MailSettings& s);

/// A mail as the send-mail screen opens with it.
struct MailDraft {
    std::string from;
    std::string to;   ///< one recipient
    std::string bcc;  ///< several, joined by ";"
    std::string subject;
    std::string text;
    std::vector<std::filesystem::path> attachments;
    /// To and Bcc in one list joined by ";", as the PC's mail program takes them.
    std::string everyone() const { return to.empty() ? bcc : bcc.empty() ? to : to + ";" + bcc; }
};

/// How a mail divides its recipients: exactly one goes in To, any other count all in Bcc
/// joined by ";" (To empty).
MailDraft draftFor(const std::vector<std::string>& recipients, const std::string& subject,
                   const std::vector<std::filesystem::path>& attachments);

/// An address is valid when it holds "@" and ".".
bool validAddress(const std::string& address);

/// Sends the draft as the send-mail screen's "Send Email" does: through the remote server with its
/// log-in when set (the password as typed), else through this computer's mail service. Done
/// "Email Sent Successfully!"; refused "Error " + the reason (the server, its reply or the TLS error,
/// never the password), or path + " cannot be attached as it is still in use" for an attachment that
/// cannot be read.
app::Outcome sendDraft(const net::Options& options, const MailSettings& settings, const std::string& password,
                       const MailDraft& draft);

/// The recipients of the results mail: the players of the event found by name in
/// the player database who take results "Only if Player", and every player who takes them "Always",
/// each with an address. An invalid address asks "Invalid Email Address '...' for ... Continue?" (No
/// preselected, id "invalid " + the player id; No cancels the mail). None: "No valid Recipient Email
/// Address found?".
app::Step<app::Expected<std::vector<std::string>>> resultsRecipients(events::EventStore& store, int slot,
                                                                     players::Names& names,
                                                                     const app::Answers& answers);

/// The event's data files: the slot's record of each of the four event files as a
/// one-record file "WexEvents"/"WexBoards"/"WexContracts"/"WexNames" + slot + ".dat" in the reports
/// folder, attached to a mail without recipient, subject EventName + " Single Swiss Teams Event".
app::Expected<MailDraft> eventDataMail(const app::Context& ctx, events::EventStore& store, int slot);

/// The file name of the results page mailed to the players: "Results" + slot + "-" + month + day +
/// "-" + year + ".htm".
std::string resultsPageName(const events::EventRecord& ev, int slot);

/// The NBO's masterpoint mailbox (setting Vortell/"Email"/"MPMailbox").
std::string masterpointMailbox(const app::SettingsStore& settings);

/// The credit file `file` to the NBO's masterpoint mailbox, subject "Electronic MP Submission from " +
/// club name. Only a finalised file goes: one without its totals block (or that cannot be read) is
/// refused with kDcFileNotFinalised.
app::Expected<MailDraft> dcFileMail(const app::SettingsStore& settings, events::FileIo& io,
                                    const std::filesystem::path& file, const std::string& clubName);

inline constexpr const char* kDcFileNotFinalised = "Please finalise the Direct Credit File";

inline constexpr const char* kMempadFileMissing = "Masterpoint File does not exist?";

/// "Email MEMPAD File": the Scottish masterpoint file of the event (the interchange file of the whole
/// event under its Scottish name in the XML folder) to the NBO's masterpoint mailbox, subject "Wex" +
/// the program's version + " MEMPAD File". Refused with kMempadFileMissing when it has not been written.
app::Expected<MailDraft> mempadMail(const app::Context& ctx, const events::EventCodeTables& codes,
                                    const events::EventRecord& ev, int slot);

}  // namespace kestrova::publish
