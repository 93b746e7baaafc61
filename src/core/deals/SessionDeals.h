#pragma once
// The deal file of each session: kept in the program folder's "Deals" folder, named in the event
// records of the session's components, read again whenever hands are needed.
#include <filesystem>
#include <string>
#include <vector>

#include "app/Outcome.h"
#include "deals/Deals.h"
#include "events/EventStore.h"

namespace kestrova::deals {

/// The longest deal file name an event record keeps.
inline constexpr size_t kMaxDealFileName = 34;

/// programFolder/"Deals".
std::filesystem::path dealsFolder(const std::filesystem::path& programFolder);

/// The stored deal file `dealFile` (trimmed) in the Deals folder; empty when the name is blank or is
/// not a plain file name (a name with a folder in it never leads out of the Deals folder).
std::filesystem::path dealPath(const std::filesystem::path& programFolder, const std::string& dealFile);

/// The number of sessions of an event: NumSessions of a multi-session control event, else 1.
int sessionCount(const events::EventRecord& e);

/// The slots that make up session `session` of the event in memory at `slot`: for a multi-session
/// control event its components of that session, for a multi-section control event every component,
/// otherwise the slot itself.
std::vector<int> sessionSlots(events::EventStore& store, int slot, int session);

/// The deal file name of each session 1 … sessionCount (element 0 is session 1), taken from the
/// session's first component.
std::vector<std::string> sessionDealNames(events::EventStore& store, int slot);

/// Writes `name` into DealFile of every slot of the session (and of a one-session control event
/// itself) in memory; the caller saves the event.
void setSessionDeal(events::EventStore& store, int slot, int session, const std::string& name);

/// Copies a deal file into the Deals folder (made when missing) unless it is that file already;
/// returns the name to store. Refused when the name does not end in .pbn, .dlm, .dup or .bri
/// ("Filename must have file type .pbn, .dlm, .dup or .bri"), is longer than an event record keeps,
/// or the file cannot be read or copied.
app::Expected<std::string> importDealFile(const std::filesystem::path& programFolder,
                                          const std::filesystem::path& source);

/// The deal set of a session's file; an empty set with the problem when the session has none or
/// its file is missing.
DealSet sessionDeals(const std::filesystem::path& programFolder, events::EventStore& store, int slot,
                     int session);

/// Writes the hand-record printout of a deal file to programFolder/Deals/Hands.txt and returns that
/// path. Throws app::FileError when it cannot be written.
std::filesystem::path writeHandsFile(const std::filesystem::path& programFolder,
                                     const std::filesystem::path& dealFile, const DealSet& set);

}  // namespace kestrova::deals
