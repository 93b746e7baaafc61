#pragma once
// The pieces the standings reports share: the event's sessions and section pairs, the heading of a
// report, team names, the VP figures, and the report routines themselves, each writing into one
// ReportWriter. produceReport (Reports.h) chooses the writer and the file around them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "reports/EventShape.h"
#include "reports/Reports.h"

namespace kestrova::reports::detail {

// The event's sessions, section pairs and VP figures are the folder's face (EventShape.h).
using reports::SectionPair;
using reports::sectionPairs;
using reports::sessionComponents;
using reports::sessionOfRound;
using reports::sessionsOf;
using reports::SessionSpan;
using reports::vpText;

/// The stamp of the printed footer: time, date, program name and version.
std::string footerStamp(const app::Context& ctx);

/// printHeader: HTML a sub-title; Text and CSV a blank line, the line and a blank line.
void printHeader(ReportWriter& w, events::EventStore& store, int slot, int session, const SectionPair& pair,
                 bool both);
/// printHeader (both lines), then the director, the scorer and the ranks note as a sub-title when
/// any of them is set.
void printHeaderAndStaff(ReportWriter& w, events::EventStore& store, int slot, int session,
                         const SectionPair& pair);

/// The names of players first..last of a team joined by `sep`, blank names left out.
std::string playerNames(const players::EventNames& names, int team, int first, int last,
                        const std::string& sep);

/// The ranking list (reportRanks without the file): the heading, the table and the footer.
/// Gives a warning to show, or "".
std::string reportRanks(const ReportSources& src, ReportWriter& w, const ReportRequest& req, bool clubPrint);

/// The cross-IMP pairs ranking (reportRanks with "Ximp Pairs"): the event's scoring is cross-IMPs
/// while the figures are made and its own again afterwards. Gives kLineupIncompleteWarning when some
/// board's seats are not all known, else "".
std::string reportPairRanks(const ReportSources& src, ReportWriter& w, const ReportRequest& req);

/// The start line-ups (reportLineUp): per round and section the seats of each table's teams, or the
/// list of teams with their squads.
void reportLineUp(const ReportSources& src, ReportWriter& w, const ReportRequest& req);

/// The match scores of the chosen rounds and section pairs (reportMatchScores without the file).
void reportMatchScores(const ReportSources& src, ReportWriter& w, const ReportRequest& req, bool clubPrint);

/// The table scores of the chosen rounds and section pairs.
void reportTableScores(const ReportSources& src, ReportWriter& w, const ReportRequest& req);

/// The event scored by cross-IMPs while a report makes its figures (the "Ximp Pairs" box): the event's
/// scoring method is cross-IMPs from construction; restore() puts the method back and computes the
/// board IMPs by it again; the destructor puts the method back in any case.
class CrossImpsScoring {
  public:
    explicit CrossImpsScoring(const ReportSources& src);
    ~CrossImpsScoring();
    CrossImpsScoring(const CrossImpsScoring&) = delete;
    CrossImpsScoring& operator=(const CrossImpsScoring&) = delete;

    void restore();

  private:
    const ReportSources& src_;
    events::EventRecord& ev_;
    uint8_t saved_;
};

/// Whether the destination pages for the printer (page markers are written).
bool linePrint(Destination d);

}  // namespace kestrova::reports::detail
