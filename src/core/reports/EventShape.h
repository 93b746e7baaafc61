#pragma once
// The shape of an event as the reports and the files written from them see it: its sessions and
// their rounds, the section pairs of a session, and a VP figure as the ranking prints it.
#include <string>
#include <vector>

#include "events/EventStore.h"

namespace kestrova::reports {

/// One session of the event: its number and its rounds.
struct SessionSpan {
    int session = 1;
    int firstRound = 1;
    int lastRound = 1;
};

/// The sessions of event `slot` in order (one for an event of one session).
std::vector<SessionSpan> sessionsOf(events::EventStore& store, int slot);
/// The session holding `round` (the last session when none does).
SessionSpan sessionOfRound(events::EventStore& store, int slot, int round);

/// A section pair: the line-1 component and its line-2 partner (0 when none).
struct SectionPair {
    int line1 = 0;
    int line2 = 0;
};
/// The section pairs of `session` (every component of an event of one session), in list order.
std::vector<SectionPair> sectionPairs(events::EventStore& store, int slot, int session);

/// The event's components of one session, in list order (every component for 0).
std::vector<int> sessionComponents(events::EventStore& store, int slot, int session);

/// A VP or points figure as the ranking prints it (two decimals on the WBF continuous scale).
std::string vpText(double value, const events::EventRecord& ev);

}  // namespace kestrova::reports
