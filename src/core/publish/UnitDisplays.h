#pragma once
// The displays of the units screen while results come in: the ranking (and the assignments, the
// travellers and the match scores) shown in a text viewer, as a web table in the program's browser,
// or as a page that scrolls by itself for a screen in the playing room.
#include <filesystem>
#include <string>

#include "app/Settings.h"
#include "reports/Reports.h"

namespace kestrova::publish {

/// How the units screen shows its reports ("Cycle"): kept in application Vortell, section
/// "Bridgemate" as the three ticks "optNotepad", "optHTM" and "optScroll".
enum class UnitDisplay { Notepad, WebTable, Scroll };

/// The display kept in the settings; Notepad when none is ticked.
UnitDisplay loadUnitDisplay(const app::SettingsStore& settings);
/// Keeps the display: its tick set, the other two cleared.
void saveUnitDisplay(app::SettingsStore& settings, UnitDisplay display);

/// The reports the units screen shows.
enum class UnitReport { Ranks, Assignments, Travellers, MatchScores };

/// The screen's "Ranking Options".
struct UnitRanksOptions {
    bool assigns = false;          ///< next round assigns
    bool teamOrder = false;        ///< team number order
    bool teamOnly = false;         ///< team names only
    bool excAdjusts = false;       ///< exclude adjustments
    bool omitMatchInPlay = false;  ///< omit unfinished matches
};

/// The round a units display reports: the assignments show the last assigned round, every other
/// report the latest round that has a result (0 when none has).
int unitReportRound(events::EventStore& store, int slot, UnitReport report);

struct UnitDisplayOutcome {
    bool ok = false;
    /// Why nothing is shown (ok false; empty when there is nothing to show yet), or a warning.
    std::string message;
    /// The file to show: the text (Notepad), the web table (WebTable) or the scrolling page (Scroll).
    std::filesystem::path path;
    UnitDisplay display = UnitDisplay::Notepad;
    /// With Scroll, how long the page is left to scroll before the screen's next display: the
    /// printer settings' minimum scrolling time in ms; 0 otherwise.
    int scrollMs = 0;
};

/// Writes the report for the display. The ranking is always written as text first, to the reports
/// folder's "Ranks" + event + ".txt" (the file a live upload starts from). Web Table writes the
/// report's web table beside it (".htm"); Scroll turns the text into a scrolling page and keeps it
/// under the report's name with ".htm", the text file left as it is.
UnitDisplayOutcome makeUnitDisplay(const reports::ReportSources& src, UnitReport report, UnitDisplay display,
                                   const UnitRanksOptions& options = {});

}  // namespace kestrova::publish
