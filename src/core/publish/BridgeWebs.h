#pragma once
// The exchange with the club's results pages service: every operation is one form POST to the
// service's programming interface, the club code and password identifying the account. The password
// goes only into the request's body: never into an address, a message or a log.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "app/Settings.h"
#include "net/Client.h"
#include "players/MembersFile.h"
#include "players/PlayerLookup.h"

namespace kestrova::publish {

/// The fields of a form in order. Setting a name already present (compared without case) replaces its
/// value in place; a new name is appended.
class FormFields {
  public:
    void set(const std::string& name, const std::string& value);
    /// The value of a field, or nullopt.
    std::optional<std::string> get(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    /// name=value pairs joined by "&", both sides encoded by urlEncode.
    std::string body() const;

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

/// Each byte of `text`: digits and letters a-z, A-Z as they are, every other byte as "%" and two
/// upper-case hexadecimal digits (a space is "%20").
std::string urlEncode(std::string_view text);

std::string bridgeWebsAddress(const app::SettingsStore& settings);
/// The address of one club's requests: the interface's address and "?club=" with the club code.
std::string clubAddress(const app::SettingsStore& settings, const std::string& club);

/// The account of an upload, as held in the event (trimmed).
struct BridgeWebsAccount {
    std::string club;
    std::string password;
    bool complete() const { return !club.empty() && !password.empty(); }
};

/// The forms of the operations, in the service's field order.
FormFields resultsUploadForm(const BridgeWebsAccount& a, const std::string& fileName, const std::string& data,
                             int eventId);
/// One session's hand records added to a results upload: "dealname"/"dealdata" for session 1,
/// "deal2name"/"deal2data" for session 2, and so on.
void addSessionDeals(FormFields& form, int session, const std::string& dealName, const std::string& dealData);
FormFields calendarForm(const BridgeWebsAccount& a, const std::string& eventDate);
FormFields liveRanksForm(const BridgeWebsAccount& a, const std::string& page);

/// A calendar entry of the club's pages.
struct CalendarEvent {
    int id = 0;
    std::string title;
};
/// The calendar entries of an answer to the calendar request: none unless it holds
/// "message = Successful"; the answer is split at "event_id_" and each piece after the first reads
/// id "=" title "~".
std::vector<CalendarEvent> parseCalendar(const std::string& answer);
/// The chooser's lines: one per id from 1 to the highest, the id right-aligned in four characters, a
/// space and the title (" Untitled Event" when there is none).
std::vector<std::string> calendarLines(const std::vector<CalendarEvent>& events);

/// What an upload answered: done with the service's words, or refused with the reason (the address
/// and the failure, or the service's answer when it does not hold the success text).
struct UploadResult {
    bool ok = false;
    std::string answer;   ///< the service's answer, when there was one
    std::string message;  ///< what to show
};

/// Posts `form` to the club's address and looks for `success` in the answer. A failed transfer or an
/// answer without the success text is a failure, never success.
UploadResult postForm(const net::Client& client, const app::SettingsStore& settings, const std::string& club,
                      const FormFields& form, const std::string& success, const std::string& failureText);

/// The results upload ("Upload Successful"): success "Uploaded BridgeWebs file " + path; failure
/// "HTTP Post operation failed while uploading results " + CR LF + the answer or the reason.
UploadResult uploadResults(const net::Client& client, const app::SettingsStore& settings,
                           const BridgeWebsAccount& account, const std::string& path, const std::string& data,
                           int eventId,
                           const std::vector<std::pair<std::string, std::string>>& sessionDeals = {});
/// The calendar entries of the event's date; empty when the request fails or finds none.
std::vector<CalendarEvent> downloadCalendar(const net::Client& client, const app::SettingsStore& settings,
                                            const BridgeWebsAccount& account, const std::string& eventDate);

/// The event date "dd/mm/yyyy" as "yyyymmdd"; empty when it does not read as a date.
std::string calendarDate(const std::string& eventDate);

inline constexpr const char* kSetClubAndPassword = "Pls set Bridgewebs Club & Password";

/// The live-ranks page upload ("Successful"): success "Uploaded to Bridgewebs in " + the seconds it
/// took ("###,##0.00") + " seconds."; failure the service's answer or the address and the reason.
UploadResult uploadLiveRanks(const net::Client& client, const app::SettingsStore& settings,
                             const BridgeWebsAccount& account, const std::string& page);

/// The player database as the service takes it: the header line, then one line per player in use of
/// seventeen quoted fields (NBO number, first name, surname, tag, house, postcode, phone, mobile, e-mail,
/// status, opt-out, handicap, strat, masterpoint rank, partner, notes, member ID), every line ending
/// CR LF.
inline constexpr const char* kPlayerDatabaseCsvHeader =
    "EBU,FIRSTNAME,SURNAME,TAG,HOUSE,PC,PHONE,MOBILE,EMAIL,STATUS,OPTOUT_E,HCAP,STRAT,MPRANK,PARTNER,NOTES,"
    "CID";
std::string playerDatabaseCsv(const players::PlayerLookup& db);

/// The player-database forms: an upload of `fileName` ("Members.csv" or "Members.xml") with its data,
/// or the download of "Members.csv" (data empty). `username` names this computer, `version` is
/// "Wex" + the program version.
FormFields playerDatabaseForm(const BridgeWebsAccount& a, bool download, const std::string& username,
                              const std::string& version, const std::string& fileName,
                              const std::string& data);

/// The name of this computer, as the player-database forms give it.
std::string computerName();

/// Uploads the player database as `fileName` with `data`. The message is "Bridgewebs File " + the text
/// after "message = " when the answer holds it, else the whole answer; it is done only when the
/// answer says "Successful".
UploadResult uploadPlayerDatabase(const net::Client& client, const app::SettingsStore& settings,
                                  const BridgeWebsAccount& account, const std::string& fileName,
                                  const std::string& data);

/// Downloads the club's player database: on "Download Successful" the text between "data = " and
/// "message = " with every "~" made a line end. A failed request or another answer is refused with
/// "HTTP Post operation failed while downloading memberfile " + CR LF + the answer or the reason; an
/// empty list with "No Member Data returned?".
app::Expected<std::string> downloadPlayerDatabase(const net::Client& client,
                                                  const app::SettingsStore& settings,
                                                  const BridgeWebsAccount& account);

/// "Export PD to BridgeWebs": the player database uploaded as "Members.csv" (or, with `xml`, written as
/// the reports folder's "PlayerDB.xml" and uploaded as "Members.xml"). Refused "Player Database Empty!"
/// (or "No Members found!") when it holds no player.
UploadResult uploadMembers(const app::Context& ctx, const players::MembersFile& members,
                           const net::Client& client, const BridgeWebsAccount& account, bool xml,
                           const std::string& clubNumber, const std::string& clubName);

/// "Import PD from BridgeWebs", run until it needs no more answers: the club's list downloaded and
/// made the player database (the old file copied first to the program folder's "OldWexMembers.dat"),
/// the import's questions given back (players::importCSV). The list is downloaded once: a run again
/// with an answer imports what the first run downloaded. A failed download or a refused import leaves
/// the database as it was.
class DownloadMembers {
  public:
    DownloadMembers(app::Context& ctx, players::MembersFile& members, const net::Client& client,
                    BridgeWebsAccount account);
    app::Step<> operator()(const app::Answers& answers);

  private:
    app::Context& ctx_;
    players::MembersFile& members_;
    const net::Client& client_;
    BridgeWebsAccount account_;
    std::optional<app::Expected<std::string>> list_;
};

/// The options of every transfer to the services: the certificates to trust in place of the system's
/// from Vortell/"Internet"/"CAFile" when set; a password goes to an http address only with
/// Vortell/"Internet"/"PlainHTTP" set to 1, and `notice` is told each time it does.
net::Options serviceOptions(const app::SettingsStore& settings,
                            std::function<void(const std::string&)> notice = {});

}  // namespace kestrova::publish
