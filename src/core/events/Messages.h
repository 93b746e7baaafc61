#pragma once
// Messages about the event as a whole that more than one action gives, written once.

namespace kestrova::events {

/// Refusal of an action that needs the first round drawn.
inline constexpr const char* kAssignRoundOne = "Please assign Round 1";
/// Refusal of an action on a chosen event when none is chosen.
inline constexpr const char* kSelectAnEvent = "Please select an Event";

}  // namespace kestrova::events
