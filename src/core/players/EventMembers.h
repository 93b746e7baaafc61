#pragma once
// The player database's view of the events: the events of the events file as its events tab lists
// them, the squad members of one event split into NBO members and the others, and the seeding file a
// tournament program imports the teams from.
#include <string>
#include <vector>

#include "events/EventStore.h"
#include "players/Names.h"

namespace kestrova::players {

/// One event of the events tab.
struct MembersEventRow {
    int slot = 0;
    std::string no;       ///< the slot number in three characters
    std::string date;     ///< "dd/mm/yy"
    std::string event;    ///< the event's name
    std::string session;  ///< the session number, "Multi" for a multi-session control event
    std::string section;
    std::string revDate;  ///< "yyyymmdd", the date column's sort key
};

/// Every event of the events file, in slot order. The open event is left as it is.
std::vector<MembersEventRow> membersEventRows(events::EventStore& store);

/// A squad member of an event.
struct EventPlayer {
    std::string name;
    std::string number;  ///< the NBO number of the player's record, empty for a non-member
};

/// The squad members of an event: those whose record (looked up by their stored entry) has an NBO
/// number, and every other non-empty member, each in team then squad order.
struct EventMembership {
    std::vector<EventPlayer> members;
    std::vector<EventPlayer> nonMembers;
};
EventMembership splitMembers(Names& names, const EventNames& event);

/// The seeding file of an event. For each team with at least one player: a line of the event code,
/// "N", the team number and its number of players, each followed by a comma; a line per player of
/// the NBO number (a number shorter than 7 characters gets "#" appended), surname and first name
/// followed by ",,,,,"; an empty line after each team. A member with no number whose entry ends in
/// "???" gives the entry without its last six characters as the number, and the entry as surname.
std::string seedingFile(Names& names, const EventNames& event, const std::string& eventCode);

}  // namespace kestrova::players
