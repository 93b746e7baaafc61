#pragma once
// What the players' phones see of an evening: the event and the round in play, the standings, where
// each team sits in the round, each team's matches round by round, and the travellers of the boards
// that every table of their round has finished. Built from the standings, the draw and the scores by
// the reports' own computations, then written as the JSON documents the live page reads.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "reports/Grid.h"
#include "reports/Reports.h"

namespace kestrova::live {

/// One table a team sits at in the round in play.
struct LiveSeat {
    std::string section;
    int table = 0;  ///< the event-wide table number
    bool ns = false;
    int opponent = 0;
    bool triple = false;
    std::vector<int> boards;  ///< the boards as the table shows them
};

/// One round of a team's history.
struct LiveMatch {
    int round = 0;
    std::string opponents;  ///< "12", "12/15" in a triple, "" when the team had no match
    std::string section;
    int table = 0;
    std::string imps, vps;  ///< as the history report prints them; "" without a match
    std::string total;      ///< the running total after the round
    int place = 0;          ///< the place after the round; 0 when not ranked
    bool inPlay = false;    ///< the match still lacks results
};

/// One board's traveller.
struct LiveTraveller {
    int round = 0;
    int board = 0;
    std::string dealer;
    /// Per line: section, table, NS team, EW team, contract, declarer, lead, NS+, NS-, IMPs (or points).
    std::vector<std::vector<std::string>> rows;
    /// The NS and EW team of each line (for the page to mark a team's own lines).
    std::vector<std::pair<int, int>> teams;
};

struct LiveView {
    /// False when the event cannot be shown yet; `message` says why.
    bool ok = false;
    std::string message;
    std::string eventName;
    std::string heading;  ///< club, event and date, as the reports head them
    int round = 0;        ///< the round in play: the last assigned round
    int rounds = 0;
    int awaiting = 0;       ///< the results the round in play still lacks
    std::string scoreHead;  ///< "IMPs", "Pnts" or "XIMPs": the travellers' last column
    /// The standings as the standings command prints them: a heading row, then one row per team.
    reports::Grid standings;
    /// Team numbers of the standings' rows, and their names (for "where we sit" and the travellers).
    std::map<int, std::string> teamNames;
    std::map<int, std::vector<LiveSeat>> seats;       ///< [team] in the round in play
    std::map<int, std::vector<LiveMatch>> histories;  ///< [team] rounds 1..round
    /// The travellers that may be shown, by (round, board).
    std::map<std::pair<int, int>, LiveTraveller> travellers;
};

/// The view of the open event `src.slot` (its records loaded in `src.store`). Boards whose round still
/// has a table without their result are left out of the travellers, unless a later round has been
/// drawn (the round is closed). The standings are left as after the round in play.
LiveView buildLiveView(const reports::ReportSources& src);

/// The text as a JSON string, quotes included; "<", ">" and "&" written as escapes too, so that the
/// data can never close a script or a tag of a page it is put into.
std::string jsonString(std::string_view text);

/// The JSON documents of a view, by the path the server gives them: "/data/standings" (the event,
/// the round, the standings and the travellers available), "/data/team/<n>" for every team (its seats
/// and its history) and "/data/board/<round>/<board>" for every traveller shown. `version` is
/// written into each so that the page knows which state it holds.
std::map<std::string, std::string> liveDocuments(const LiveView& view, uint64_t version);

}  // namespace kestrova::live
