#pragma once
// The options of the reports handed to the tables and the players: travellers, check slips,
// assignment sheets, movement cards and the history of each team.

namespace kestrova::reports {

/// The travellers: every result of each board, board by board.
struct TravellerOptions {
    int lowBoard = 1;          ///< "From Board": the first board printed (the number the table shows)
    int highBoard = 56;        ///< "To Board"
    bool handRecords = false;  ///< the cards of each board beside its traveller, from the session's deals
    bool pairNames = false;    ///< the names of the pairs that sat North-South and East-West
    bool nsOrder = false;      ///< lines in the order of the North-South team's number
    bool suitOrder = false;    ///< lines grouped by the strain and declarer of the contract
};

/// The check slips: one slip per team and match, for the players to check and sign.
struct CheckSlipOptions {
    bool collated = false;   ///< pages laid out for cutting into columns (printer only)
    bool expanded = false;   ///< each slip adds the team's match-by-match history
    bool excRanks = false;   ///< leave the team's total, place and the leader's total off
    bool teamOrder = false;  ///< slips in team-number order rather than table order
};

/// The assignment sheet of the next round.
struct AssignOptions {
    bool condensed = false;  ///< two teams to a line
    bool teamsOnly = false;  ///< the team numbers without the players' names
};

/// The history reports.
struct HistoryOptions {
    /// The picture of each team's place after every round (HTML: drawn into the page).
    bool chart = true;
};

struct TableReportOptions {
    TravellerOptions travellers;
    CheckSlipOptions checkSlips;
    AssignOptions assigns;
    HistoryOptions history;
};

}  // namespace kestrova::reports
