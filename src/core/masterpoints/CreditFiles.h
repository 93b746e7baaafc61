#pragma once
// Masterpoint credit files: the comma-separated files that carry the awards of several events to the
// NBO's masterpoint office, the counters of the next file and the next certificate, and the
// certificates for players without a member number.
//
// A credit file grows by event blocks (a heading, the award records, a heading and the event record)
// until it is finalised with a totals block; the serial number then moves on, so the next file gets
// a new name. Every write replaces the whole file through a temporary file renamed over it, so a
// write cut short leaves the file as it was before or as it is after; a counter is moved on before
// the numbers it hands out are used, so no number is handed out twice.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Outcome.h"
#include "app/Settings.h"
#include "events/EventStore.h"
#include "events/FileIo.h"
#include "masterpoints/Awards.h"
#include "players/Names.h"
#include "standings/Standings.h"

namespace kestrova::masterpoints {

/// The headings of the three kinds of block.
inline constexpr const char* kAwardHeading =
    "C,Date,Description,Club No,EBU No,Forename,Surname,Local,Blue,Green,Gold,Net,MPYear";
inline constexpr const char* kEventHeading =
    "C,Date,Description,All Awards,Awards Sent,Awards Pnted,Tables,Winners,Scale,Event Type";
inline constexpr const char* kTotalsHeading = "C,Total Awards,Total Sent,Total Printed";

/// A whole number as the credit file writes points and totals: a space where a sign would stand (a
/// minus otherwise), the digits, and a trailing space (" 20 ", "-3 ").
std::string pointsField(long value);
/// Green points in hundredths, rounded up (1.25 -> 125, 0.333 -> 34).
long greenHundredths(double green);

/// Where the files live and the club they are for.
struct CreditSettings {
    std::filesystem::path folder;  ///< the program folder's "Masterpoints"
    std::string prefix = "Zo";     ///< first letters of every credit file name
    std::string clubNumber, clubName;
    std::string certificatePrefix;
    std::string officeAddress;  ///< the masterpoint office, printed on the certificates
    std::string uploadAddress;  ///< where a finalised file is e-mailed: the NBO's masterpoint mailbox
    std::string nbo = "EBU";    ///< the NBO of the settings, named on the certificates

    /// Wex "Masterpoints": "Prefix" (default "Zo"), "ClubNumber", "ClubName", "CertPrefix",
    /// "OfficeAddress" (lines split by "|"); the mailbox from Vortell "Email" "MPMailbox", the one the
    /// mails use; the NBO is the installation's (`nbo`, "EBU" when blank); the folder is
    /// `programFolder`/Masterpoints.
    static CreditSettings load(const app::SettingsStore& settings, const std::filesystem::path& programFolder,
                               const std::string& nbo);
    void save(app::SettingsStore& settings) const;
};

/// The counters, each a plain number in a small text file of the folder.
class Counters {
  public:
    Counters(std::filesystem::path folder, events::FileIo& io) : folder_(std::move(folder)), io_(io) {}
    /// The serial number of the current credit file ("MPSerialNo.txt"); a missing file is created
    /// holding 1.
    int serial();
    /// Sets the serial number from typed text: "Requested Serial Number changed to n", or refused with
    /// "Requested Serial Number is Non-Numeric or not in range 0 - 9999!".
    app::Outcome setSerial(const std::string& typed);
    /// The next certificate number ("MPCertNo.txt"; 0 when missing).
    int nextCertificate();
    /// "Next Certificate Number changed to n", or refused with "Requested Next Certificate Number is
    /// Non-Numeric or not in range 0 - 32767!".
    app::Outcome setNextCertificate(const std::string& typed);
    /// Hands out `count` certificate numbers from the next one: the counter is moved on past them and
    /// stored first. Refused when they would pass 32767.
    app::Expected<int> takeCertificates(int count);

    std::filesystem::path serialFile() const { return folder_ / "MPSerialNo.txt"; }
    std::filesystem::path certificateFile() const { return folder_ / "MPCertNo.txt"; }
    /// Stores `value` in `file`, replacing it whole.
    void store(const std::filesystem::path& file, int value);

  private:
    std::optional<int> read(const std::filesystem::path& file);
    std::filesystem::path folder_;
    events::FileIo& io_;
};

/// The credit file name of a serial number: prefix + club number as six digits + "-" + serial as four
/// digits + "A" + the club name's first word + ".csv" ("Zo001234-0007AHometown.csv").
std::string creditFileName(const CreditSettings& s, int serial);

/// The credit files of the folder: names that begin with the prefix and end ".csv", sorted.
std::vector<std::string> listDCFiles(const CreditSettings& s);

/// One event of a credit file, from its E record.
struct CreditEvent {
    std::string date, name;
    long all = 0, sent = 0, printed = 0;
    int tables = 0;
    std::string scale;
};
/// The events of a credit file's text, in file order, and whether it is finalised (has a T record).
struct CreditFileContents {
    std::vector<CreditEvent> events;
    bool finalised = false;
    bool empty = true;
};
CreditFileContents listDCFileEvents(const std::string& text);

/// The fields of one record line (quoted fields as CSV quotes them).
std::vector<std::string> splitRecord(const std::string& line);

/// One player's award, as an A record carries it.
struct PlayerAward {
    int team = 0, member = 0;
    std::string number;  ///< NBO member number, empty when the player has none
    std::string forename, surname;
    double green = 0;
    int local = 0;
};
/// Every player of an awarded team (teams lowP..highP with a green or local award), players 1 to 8
/// with a name. The names and numbers come from the player database through `names` (combineNames
/// must have run for the event).
std::vector<PlayerAward> playerAwards(players::Names& names, const Awards& awards, int teams);

/// The block of one event: the award heading, an A record for each player with a member number, the
/// event heading and the E record. `sent` and `toPrint` count the players with and without a number.
struct EventBlock {
    std::string text;
    long sent = 0, toPrint = 0;
};
EventBlock writeAwards(const events::EventRecord& ev, const std::string& clubNumber,
                       const std::vector<PlayerAward>& players);

/// "Add to DC File": checks the event (a control event with a masterpoint scale, not yet in the file,
/// the file not finalised), asks "Add Awards for Event <name> to the Direct Credit File?" (Yes
/// preselected) until `answers` confirm, computes the awards, appends its block to the current
/// credit file and tells "Direct Credit File updated with n new awards and m awards to be printed".
app::Step<> addToDCFile(events::EventStore& store, int eventSlot, standings::Standings& st,
                        players::Names& names, const CreditSettings& s, events::FileIo& io,
                        const app::Answers& answers);

/// "Finalise DC File": asks "Finalise the current Direct Credit File <file>?" (No preselected), adds the
/// totals block with the sums of the event records, then moves the serial number on by one.
app::Step<> finaliseDCFile(const CreditSettings& s, events::FileIo& io, const app::Answers& answers);

/// "Delete from DC File": asks "Delete this Event from the Direct Credit File?" and writes the file
/// again without the block of the event with this date and name.
app::Step<> deleteFromDCFile(const CreditSettings& s, events::FileIo& io, const std::string& date,
                             const std::string& name, const app::Answers& answers);

/// One certificate: the players of a team it is for (one or two), the event and the award.
struct Certificate {
    std::string event, date;
    std::vector<std::string> players;  ///< "forename surname"
    double green = 0;
    int local = 0;
    bool blue = false;  ///< the local points are blue points
    int team = 0;       ///< the event team, 0 when not known
};

/// The certificates of an event: the players of an awarded team without a member number (every player
/// with `allPlayers`) taken two at a time in squad order, one certificate for each pair (the last
/// player of an odd count alone).
std::vector<Certificate> eventCertificates(const events::EventRecord& ev,
                                           const std::vector<PlayerAward>& players, bool allPlayers);

/// The certificates of a rejects file, the awards the masterpoint office sent back: its award records
/// (laid out as the credit file writes them), two players to a certificate where neighbouring records
/// are for the same event and the same award. Other records are passed over.
std::vector<Certificate> rejectCertificates(const std::string& rejectsText);

/// The text of `certificates`, numbered from the certificate counter, which is moved on before they are
/// written; a page marker (a line of 80 dots) parts them so that each prints on a page of its own.
/// `country` chooses the NBO heading.
app::Expected<std::string> writeCertificates(const std::vector<Certificate>& certificates,
                                             const std::string& country, const CreditSettings& s,
                                             Counters& counters);

/// "Process Rejects File": the certificates of the rejects file `file` (rejectCertificates), written
/// (writeCertificates). Refused "Cannot read " + file, or "The rejects file holds no awards".
app::Expected<std::string> writeRejectCertificates(events::FileIo& io, const std::filesystem::path& file,
                                                   const std::string& country, const CreditSettings& s,
                                                   Counters& counters);

/// The certificates of an event's players (eventCertificates), written (writeCertificates).
app::Expected<std::string> writeMasterPoints(const events::EventRecord& ev,
                                             const std::vector<PlayerAward>& players, const CreditSettings& s,
                                             Counters& counters, bool allPlayers);

/// "Print Certificates": event `eventSlot` ranked on every round, its awards, and the certificates of
/// its players (writeMasterPoints). Refused as RankedAwards::refusal says when no awards were computed;
/// `warnings`, when given, receives the warnings the awards met.
app::Expected<std::string> certificatesOfEvent(events::EventStore& store, int eventSlot,
                                               standings::Standings& st, players::Names& names,
                                               const CreditSettings& s, Counters& counters, bool allPlayers,
                                               std::vector<std::string>* warnings = nullptr);

}  // namespace kestrova::masterpoints
