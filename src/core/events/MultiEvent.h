#pragma once
// Control events: several component events (one per section line and session) tied together by a
// control event in a slot of its own. Forming one from the event list, checking a component list,
// narrowing an open multi-session event to one session.
#include <string>
#include <vector>

#include "app/Answers.h"
#include "events/EventList.h"
#include "events/Limits.h"
#include "events/OpenEvent.h"
#include "events/Outcome.h"

namespace kestrova::events {

/// Checks that `list` can form (or still forms) a control event of `kind` (9 or 10). With
/// `checkMembership` no component may already belong to another control event. Uneven rounds or
/// board sets of a component `c` ask whether to go on (ids "rounds c" and "boardsets c"); a refusal
/// comes back with its message (declined when the user answered No). The tables are counted from the
/// components as the event details screen counts them (tablesInPlay, of one session), so that every
/// event it builds opens.
app::Step<Outcome> validComponents(const SlotSummary& summary, bool checkMembership,
                                   const std::vector<int>& list, int kind, int sessions, int count,
                                   int rounds, const app::Answers& answers);

/// The tables the components of `list` play on (of session 1 when `kind` is a multi-session event).
int eventTablesInPlay(const SlotSummary& summary, const std::vector<int>& list, int kind);

/// Creates the control event of `list` in the first free slot and writes it; the first component
/// becomes the open event. Returns the new slot, 0 when no slot is free (nothing written).
int combineEvents(OpenEvent& open, const std::vector<int>& list, int kind, int sessions, int count,
                  int tables, int boards, int rounds, int teams);

/// "Merge Sections" (kind 9) and "Combine Sessions" (kind 10) on the selected rows of the list
/// (row indexes in list order): checks the selection and its components, asks for confirmation (id
/// "combine", after the components' questions) and builds the control event. On success `slot` is the
/// new control event.
app::Step<Outcome> combineSelectedEvents(OpenEvent& open, const EventList& list,
                                         const std::vector<int>& selectedRows, int kind,
                                         const app::Answers& answers);

/// True, with the owner, when a control event other than `slot` lists `slot` in its components;
/// reads the events file itself.
bool multiPart(EventStore& store, int slot, int& owner);

}  // namespace kestrova::events
