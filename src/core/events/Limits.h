#pragma once
// The limits of an event. The slot records fix most of them: a component holds up to 100 tables,
// 15 rounds and 56 boards, a control event up to 40 components, the files 250 slots. The others
// bound what the event details screen and the standings build inside those.

namespace kestrova::events {

/// Event slots in the files (slot 1..250).
inline constexpr int kMaxSlots = 250;
/// Rounds of an event (round 1..15).
inline constexpr int kMaxRounds = 15;
/// Boards a component stores (board 1..56).
inline constexpr int kMaxBoards = 56;
/// Tables of a component (table 1..100); its per-team arrays hold one team a table.
inline constexpr int kMaxTables = 100;
/// Components of a control event.
inline constexpr int kMaxComponents = 40;
/// Sessions of a multi-session event.
inline constexpr int kMaxSessions = 12;
/// Tables a line of a UK or USA section may have, as the event details screen allows (a section of
/// two lines seats up to 198 teams).
inline constexpr int kMaxSectionTables = 99;
/// Tables a whole event plays on, all its sections together: one a team, two a match. It is the one
/// limit the event details screen checks when it builds an event, and merging sections, combining
/// sessions and opening a control event check again, counted the same way (tablesInPlay).
inline constexpr int kMaxEventTables = 500;
/// The tables a section line of `componentTables` tables plays on: a component keeps one table more
/// than its line seats (its team numbers run one further), which the event limit does not count.
constexpr int tablesInPlay(int componentTables) { return componentTables > 0 ? componentTables - 1 : 0; }
/// Team numbers an event may use (team 1..1000).
inline constexpr int kMaxTeams = 1000;
/// Entries of the event's missing-team list.
inline constexpr int kMaxMissingTeams = 100;
/// Sitters an event records.
inline constexpr int kMaxSitters = 40;
/// Players a team may name (member 1..8).
inline constexpr int kMaxPlayers = 8;
/// Boards of a match, as the event details screen offers them.
inline constexpr int kMaxMatchBoards = 16;

}  // namespace kestrova::events
