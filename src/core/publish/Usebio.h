#pragma once
// The results interchange file of a teams event (USEBIO, versions 1.1 and 1.2) for the national
// organisation and the results services: the whole event, one session, or the file the Pianola
// results service reads, with the text report of what went into it.
//
// The file is built as a document and written by an XML library, so that every name is escaped and
// the file is always well-formed; the layout is the one results services expect: three spaces an
// indent, one element a line, an element without a value left out, and empty lines between the
// top-level blocks.
#include <filesystem>
#include <string>
#include <vector>

#include "app/Outcome.h"
#include "events/EventCodes.h"
#include "reports/Reports.h"

namespace kestrova::publish {

/// What to write.
struct UsebioRequest {
    /// 0 the whole event, 1..n one session of a multi-session event.
    int session = 0;
    /// The file for the Pianola results service (every session, without pairings).
    bool pianola = false;
    /// Version 1.2 (team names, labels, scoring methods); else 1.1.
    bool version12 = true;
    /// Where to write; empty for the standard name in the XML folder.
    std::filesystem::path out;
    /// Keep the text report as "UMSReport.txt" in the XML folder.
    bool keepReport = true;
};

/// What was written.
struct UsebioResult {
    std::filesystem::path path;
    /// The report kept ("UMSReport.txt"), empty when none was asked for.
    std::filesystem::path reportPath;
    /// The text report of what went into the file.
    std::string report;
    /// Players whose NBO number was not found in the player database.
    int unmatched = 0;
    /// "Warning - Results will not be graded ..." when a board-scored event lacks the full lineup.
    std::string warning;
};

inline constexpr const char* kUsebioLineupWarning =
    "Warning - Results will not be graded as the full Seating Lineup has not been set!";
inline constexpr const char* kUsebioClubNumberMissing =
    "Please set EBU Club Number (or County ID) in Event Details";

/// The address of the published document type of a version ("1.1" or "1.2").
std::string usebioDtd(bool version12);

/// The text as it goes into the file: trimmed (the XML writer escapes "&", "<", ">" and quotes).
std::string xmlClean(const std::string& text);

/// The number of sessions the file announces: for the whole event or the Pianola file, by the boards
/// played B = rounds x boards a round (B <= 35: 1; <= 71: 2; <= 99: 3, or the event's sessions when 4
/// or more; else 4, or the sessions when 5 or more), one more for the overall file of a multi-session
/// event; 1 for one session.
int usebioSessionCount(int rounds, int boardsPerRound, int numSessions, bool overallOfMultiSession,
                       bool oneSession);

/// The standard file name: "Wex" + three-letter month + two-digit day + "-" + year + "-" + slot
/// (+ "-S" + session when one session is written) + ".xml", from the event date (dd/mm/yyyy); for a
/// Scottish event "WexXML-" + club number ("/" made "-") + "-" + year + "-" + month + "-" + day + "-" +
/// event code + "-" + the code's description + ".xml".
std::string usebioFileName(const events::EventRecord& ev, int slot, int session, bool scottish,
                           const std::string& eventCode, const std::string& eventDescription);

/// Where the file of the whole of a Scottish event is written: the XML folder and the Scottish name,
/// from the event's code in the Scottish event list.
std::filesystem::path scottishUsebioPath(const app::Context& ctx, const events::EventCodeTables& codes,
                                         const events::EventRecord& ev, int slot);

/// Writes the file of the open event `src.slot` (a control event or a plain component). Refused with
/// kUsebioClubNumberMissing before anything is written when the club number is empty; a failure to
/// write leaves no file behind. Sets P2PSent on the event and its components and saves them.
app::Expected<UsebioResult> writeUsebio(const reports::ReportSources& src,
                                        const events::EventCodeTables& codes, const UsebioRequest& request);

}  // namespace kestrova::publish
