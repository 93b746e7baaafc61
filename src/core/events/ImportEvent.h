#pragma once
// Copying single events between the current event files and another set of the four files in a
// chosen folder, and exporting the current files.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Progress.h"
#include "events/OpenEvent.h"
#include "events/Outcome.h"

namespace kestrova::events {

/// A row of the current or the selected events list.
struct FileSetRow {
    int slot = 0;
    uint8_t kind = 0;
    std::string no, eventName, date, session, section, revDate;
};

/// The file names another set must hold: "WexEvents.dat", "WexBoards.dat", "WexContracts.dat",
/// "WexNames.dat".
std::array<std::string, 4> importFileNames();
/// "Folder must contain files WexEvents.dat, WexBoards.dat, WexContracts.dat, WexNames.dat".
std::string importFolderHint();
/// The title of the folder chooser of "Set Selected Events Folder": "Select a Folder containing Files",
/// a line break and the four file names.
std::string importFolderTitle();
/// The copies chooser: "1 copy", "2 copies" ... "30 copies".
std::vector<std::string> copiesChoices();

/// Sorts a list by column (0 "No", 1 "Event Name", 2 "Date" by its sort key, 3 "Session", 4 "Section");
/// numbers compare as numbers, texts without regard to case, ties in slot order.
void sortFileSetRows(std::vector<FileSetRow>& rows, int column, bool ascending);

/// "CURRENT EVENTS": every used slot of the current events file, in slot order.
std::vector<FileSetRow> currentEventRows(OpenEvent& open);

/// Lists the events of the set in `folder` that are not control events ("SELECTED EVENTS") and
/// remembers the folder. Refused when the folder lacks one of the four files, when its events file
/// is damaged or not an event file, and when it holds no event.
Outcome listSelectedEvents(app::SettingsStore& settings, const std::filesystem::path& folder,
                           std::vector<FileSetRow>& rows);

/// Copies event `a` of the set in `folder` to slot `b` of the current files (its `SlotNo` and first
/// component entry become `b`).
Outcome moveEvent(EventStore& store, const std::filesystem::path& folder, int a, int b);

/// "Add Event": asks (id "add"), then copies event `a` `copies` times, each into
/// the lowest slot missing from the current list (stopping past slot 250), telling `progress` of each.
/// `folder` empty = no file listed; `a` 0 = none selected.
app::Step<Outcome> addEventCommand(EventStore& store, const std::filesystem::path& folder, int a, int copies,
                                   const app::Answers& answers, const app::Progress& progress = {});
/// "Replace Event": asks (id "replace", and "reconfirm" when the numbers differ),
/// then copies event `a` over current slot `b`.
app::Step<Outcome> replaceEventCommand(EventStore& store, const std::filesystem::path& folder, int a, int b,
                                       const app::Answers& answers);

/// Copies the four current event files into `folder` under their own names.
Outcome exportEventData(EventStore& store, const std::filesystem::path& folder);
/// "Export Event Data": the title of its folder chooser and the folder it starts in; the front end
/// chooses (a cancelled chooser is silent), then runs exportEventData.
std::string exportFolderTitle();
std::filesystem::path exportFolderStart(const app::Context& ctx);

}  // namespace kestrova::events
