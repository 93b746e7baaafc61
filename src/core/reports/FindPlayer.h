#pragma once
// "Find Player" of the reports screen: which events a player's name appears in, written to a text
// file in the reports folder.
#include <filesystem>
#include <string>

#include "app/Context.h"
#include "events/EventStore.h"

namespace kestrova::reports {

struct FindPlayerOutcome {
    bool ok = false;
    /// "Pls specify part of/full Player Name" or "No match with any player name" when not ok.
    std::string message;
    /// Player.txt in the reports folder (written when ok).
    std::filesystem::path path;
    /// The lines written: per name found, the event (slot, name, date, section), the team and the name.
    std::string text;
};

/// Searches the player names of every event in the store for `text` (ignoring case and the blanks
/// around it) and writes what is found to "Player.txt" in the reports folder. Throws app::FileError
/// when the file cannot be written.
FindPlayerOutcome findPlayer(const app::Context& ctx, events::EventStore& store, const std::string& text);

}  // namespace kestrova::reports
