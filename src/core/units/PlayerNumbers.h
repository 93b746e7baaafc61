#pragma once
// The player numbers typed at the tables: read from the unit database, turned into names, registered
// in the team's squad and set in its lineup from that round on; and the names known to the program
// written back for the units to show.
#include <filesystem>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "events/OpenEvent.h"
#include "players/Names.h"

namespace kestrova::units {

/// One PlayerNumbers row taken.
struct PlayerEntry {
    int section = 0, table = 0;
    std::string direction;  ///< "N", "S", "E", "W"
    std::string number;     ///< the number typed, "0" when it was not a number
    std::string name;
    int round = 0;          ///< 0: none given
    std::string rowNumber;  ///< the Number field as read
    long long rowId = 0;    ///< the unit database's number of the row, where it keeps one
};

struct PlayerNumbersResult {
    int taken = 0;
    /// One line a player: name, number, " = ", direction, round, " Rd ", table, section.
    std::vector<std::string> namesList;
    /// Players that could not be registered (a ninth player for a team), and entries at no team.
    std::vector<std::string> refused;
    bool locked = false;
    std::string error;
};

/// Reads the player numbers (only those not yet processed with `unprocessedOnly`, as the timer does;
/// every row for "Read Names"), registers each player in the team sitting in that seat and sets the
/// team's lineup, saves the event, then marks the rows read. With entry at the home table
/// (Wex/"Settings"/"HomeTableEntry") every player of a table belongs to the team at home there (the
/// North-South team outside the Australian movements) until the first entry that gives a round: from
/// that entry on the batch goes by the seat. `addVisitors`: a player found only in
/// the NBO's list is added to the player database. A ninth player for a team asks "<name> cannot be
/// registered. 8 players already registered for team n" (OK/Cancel, OK preselected, the warning icon;
/// id "full <section> <table> <direction> <number>" of the row); Cancel leaves the rest of the batch.
/// A run that stops at the question leaves the event's squads and lineups as they were and logs
/// nothing.
app::Step<PlayerNumbersResult> readPlayerNumbers(app::Context& ctx, events::OpenEvent& open,
                                                 players::Names& names, const std::filesystem::path& database,
                                                 bool unprocessedOnly, bool addVisitors,
                                                 const app::Answers& answers);

/// "Write Names": replaces the PlayerNumbers rows with the names set for each seat of the first round
/// of every section (N and S of the North-South team, E and W of the East-West team). The message:
/// "Names have been sent to BCS", or the warning when no table has a team in its first round.
std::string writeNamesToUnits(app::Context& ctx, events::OpenEvent& open, players::Names& names,
                              const std::filesystem::path& database);

/// What "Read Names" gives: the numbers read, and the summary shown after them.
struct NamesRead {
    PlayerNumbersResult numbers;
    std::string summary;  ///< "No Player Number Entries available" or "n Player Number Entry(s) processed"
};
/// "Read Names": asks "Read Player Numbers from BCS?" (id "read"), then reads every player number the
/// units of `database` hold (readPlayerNumbers, all rows, whose question on a ninth player it gives back).
app::Step<app::Expected<NamesRead>> readNamesFromUnits(app::Context& ctx, events::OpenEvent& open,
                                                       players::Names& names,
                                                       const std::filesystem::path& database,
                                                       bool addVisitors, const app::Answers& answers);
/// "Write Names": asks "Send preset or corrected Player Names to BCS?" (id "write"), then
/// writeNamesToUnits; done carries its message.
app::Step<> writeNamesFromScreen(app::Context& ctx, events::OpenEvent& open, players::Names& names,
                                 const std::filesystem::path& database, const app::Answers& answers);

}  // namespace kestrova::units
