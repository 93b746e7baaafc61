#pragma once
// The club's results pages file: the event's standings, squads and every board's results in the
// semicolon-separated layout the results pages service reads, and the hand records that go with it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Outcome.h"
#include "app/Question.h"
#include "events/EventCodes.h"
#include "net/Client.h"
#include "reports/Reports.h"

namespace kestrova::publish {

inline constexpr const char* kSetNameAndDate =
    "Please use 'Event Details' to set Event Name & Date for Bridgewebs File";

/// What to write.
struct ResultsFileRequest {
    /// The note of the reports screen ("#Description"), trimmed; none when empty.
    std::string note;
    /// Leave the masterpoint columns out ("Exclude Masterpoint Display").
    bool excludeMasterpoints = false;
    /// The standings after this round (0: the last assigned round).
    int round = 0;
    /// Where to write; empty for the standard name in the results pages folder.
    std::filesystem::path out;
};

/// The standard name: "Wex" + three-letter month + two-digit day + "-" + year + "-" + slot + ".csv".
std::string resultsFileName(const events::EventRecord& ev, int slot);

/// The score pair of a board result: an adjusted score's two percentages "a%;b%", "50%;50%" for a
/// weighted score or one at or below -12400, ";" + the score for a minus score, else the score + ";".
std::string scorePair(int nsScore);

/// The text of the file of the open event `src.slot` (lines ending CR LF).
std::string resultsFileText(const reports::ReportSources& src, const ResultsFileRequest& request);

/// `BWWriteFile`: the file written (refused with kSetNameAndDate, nothing written, when the event has
/// no name or date). Gives its path.
app::Expected<std::filesystem::path> writeResultsFile(const reports::ReportSources& src,
                                                      const ResultsFileRequest& request);

/// The hand records of every session to go with an upload: for session 1..n the name and content of
/// the deal file of the session's first component (the program folder's "Deals" folder), or an empty
/// pair when it has none.
std::vector<std::pair<std::string, std::string>> sessionDealFiles(const reports::ReportSources& src);

/// What an upload of the event's results sent and where.
struct EventUpload {
    std::filesystem::path file;  ///< the file written and sent
    std::string address;         ///< where it went (as it may be shown)
    std::vector<std::string> dealFiles;
    std::string message;  ///< the service's words or the reason
};

/// Writes the results file (or, with `xml`, the interchange file) of the open event and uploads it with
/// the event's club code and password, attached to calendar entry `eventId` (0 none) and with each
/// session's hand records when `hands`. On success marks the event and its components as uploaded and
/// saves them. Refused with the program's message: the account missing, the file not written, or the
/// upload failed (the service's answer or the address and the reason; never the password).
app::Expected<EventUpload> uploadEventResults(const reports::ReportSources& src,
                                              const events::EventCodeTables& codes, const net::Client& client,
                                              const ResultsFileRequest& request, bool xml, int eventId,
                                              bool hands);

/// The answers to the questions of "Export to BridgeWebs File".
struct ExportAnswers {
    std::optional<bool> create;  ///< "Create Bridgewebs file for Event n?"
    std::optional<bool> upload;  ///< "Upload Bridgewebsfile to <club> BridgeWebs site?"
};

/// Opens event `slot` of the list as the open event, the way the front end opens one.
using OpenListedEvent = std::function<app::Outcome(int slot)>;

/// "Export to BridgeWebs File" for event `slot` of the current events (0: none chosen, refused "Pls
/// select an event in the Current Events list"). Asks "Create Bridgewebs file for Event n?" (No
/// preselected); opens the event through `open` and writes its results file (the event's note; the
/// masterpoints left out when the internet screen's "Exclude Masterpoint Display" is kept ticked);
/// then asks "Upload Bridgewebsfile to <club> BridgeWebs site?" and uploads the file written as the
/// internet screen does, with each session's hand records and no calendar entry. Done with the
/// upload's message, or, when the upload is declined, with where the file was written.
app::Step<> exportResultsFile(app::Context& ctx, events::EventStore& store, standings::Standings& standings,
                              players::Names& names, const net::Client& client, int slot,
                              const ExportAnswers& answers, const OpenListedEvent& open);

}  // namespace kestrova::publish
