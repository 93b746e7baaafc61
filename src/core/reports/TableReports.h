#pragma once
// The reports handed to the tables and the players: travellers (every result of each board), check
// slips (one slip per team and match), the next round's assignment sheet, movement cards and the
// history of each team (places, opponents, and a chart of the places). produceReport (Reports.h)
// writes them; the pieces below that decide an order or a layout are given on their own.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "reports/ReportParts.h"
#include "reports/Reports.h"

namespace kestrova::reports {

/// Collated check slips: blocks 1..n laid out `perPage` to a page so that, with the pages stacked and
/// cut into `perPage` columns, each column read page by page continues the run. Gives the blocks of
/// each page in order (the last page may hold fewer). `perPage` < 1 gives one page of every block in
/// order.
std::vector<std::vector<int>> collatePages(int n, int perPage);

/// One line of a traveller as the traveller order sees it.
struct TravellerKey {
    int nsTeam = 0;
    int contract = 0;  ///< the contract code (0 none, 1 passed out)
    char declarer = ' ';
};
/// The order of a board's traveller lines, given in table order: by the North-South team's number
/// with `nsOrder`; with `suitOrder` grouped by strain (clubs, diamonds, hearts, spades, no-trumps, then
/// lines without a contract) and within a strain by declarer North, South, East, West. Lines that
/// compare equal keep their table order. Gives indexes into `lines`.
std::vector<size_t> travellerOrder(const std::vector<TravellerKey>& lines, bool nsOrder, bool suitOrder);

/// One result of a board at one table, as the travellers list it.
struct TravellerLine {
    int shown = 0;      ///< the board as the table shows it
    int stored = 0;     ///< the board's cell
    int lineIndex = 0;  ///< 1 for the pair's line-1 component, 2 for its line-2 partner
    int position = 0;   ///< the event-wide table number
    std::string section;
    int ns = 0, ew = 0;
    int component = 0, table = 0;
    const events::ContractCell* cell = nullptr;  ///< the result, in the store's copy of the component
    float nsImps = events::kNoResult;            ///< the North-South IMPs (or points) of the board there
};
/// The results of round `round`'s boards shown as `low`..`high` at the tables of a section pair, by the
/// board the tables show, each board's lines in table order (line 1 before line 2). The IMPs are the
/// board IMPs that the totals last computed into `standings`.
std::map<int, std::vector<TravellerLine>> travellerLines(events::EventStore& store,
                                                         const standings::Standings& standings, int round,
                                                         const detail::SectionPair& pair, int low, int high);
/// What each line of one board's traveller shows: the contract, its declarer ("*" after it when both
/// sides declared that strain on the board), the lead, the North-South score in NS+ or NS- ("Pass",
/// "Art" for an assigned score, "NS/EW" percentages for an adjusted one) and the IMPs.
struct TravellerCells {
    std::string contract, declarer, lead, plus, minus, imps;
};
std::vector<TravellerCells> travellerCells(const std::vector<TravellerLine>& lines);
/// The line under a traveller whose lines show the mark after a declarer.
inline constexpr const char* kTravellerMarkNote =
    "* after the declarer: North-South and East-West both declared this strain on the board";

/// The places of the teams after each round, for the history chart.
struct RankChart {
    int rounds = 0;  ///< rounds 1..rounds
    int teams = 0;   ///< the largest place
    struct Line {
        int team = 0;
        std::vector<int> places;  ///< [round - 1]; 0 when not ranked after that round
    };
    std::vector<Line> lines;
};
/// How one team's line of the chart is drawn: its colour (0xRRGGBB) and its dash.
struct ChartPen {
    enum Dash { Solid, Dashed, Dotted, DashDot, DashDotDot };
    uint32_t rgb = 0;
    Dash dash = Solid;
    bool operator==(const ChartPen&) const = default;
};
/// The pens of a chart of `lines` lines, in line order: ten colours, then the same with dashes, then
/// darker shades; no two of the first 200 lines alike.
std::vector<ChartPen> chartPens(size_t lines);

/// The chart as an SVG picture (no script, no outside reference): one line per team, place 1 at the
/// top, rounds left to right, each line labelled with its team at the right.
std::string rankChartSvg(const RankChart& chart);
/// The chart as a PNG picture, `width` by `height` pixels.
std::string rankChartPng(const RankChart& chart, int width = 800, int height = 500);

/// The teams that climbed most places between two rounds, and the climb.
struct Ascenders {
    std::vector<int> teams;
    int places = 0;
};
/// The largest climb of the chart's teams from their place after round `from` to their place after
/// round `to`, with every team that shares it; a team not ranked after either round does not count.
/// No teams when the rounds are not 1 <= from < to <= the chart's rounds.
Ascenders ascenders(const RankChart& chart, int from, int to);

/// What the history reads of every round: place, total and tie-break points after it.
struct RoundFigures {
    int place = 0;  ///< 0 when not ranked after the round
    double total = 0;
    double tieBreak = 0;
};
struct HistoryFigures {
    int round = 0;           ///< the last round
    std::vector<int> teams;  ///< the teams that played, in the order of the ranking after the last round
    std::map<int, std::vector<RoundFigures>> byTeam;  ///< [team][round - 1]
    RankChart chart;
};
/// The standings after each round 1..n, gathered for the history (of one team with `onlyTeam`, else of
/// every team); the standings are left as after round n.
HistoryFigures gatherHistory(const ReportSources& src, int n, int onlyTeam = 0);

/// The question to ask before the report is made, or "": travellers with hand records of a session
/// without deals ("Warning: No Hand Records imported for Session " + session + "?"), check slips of a
/// round whose previous round is incomplete ("Round " + (n - 1) + " not yet finished - Confirm you
/// still want to display ?"). Going on after Yes makes the report without what was missing.
std::string tableReportQuestion(const ReportSources& src, const ReportRequest& req);

/// The history report's chart for the report's round, as a PNG picture (the places after every round
/// up to it). Refused like the report itself.
struct ChartOutcome {
    bool ok = false;
    std::string message;
    std::string png;
    RankChart chart;
};
ChartOutcome historyChart(const ReportSources& src, const ReportRequest& req);

namespace detail {

/// The rounds a report of the tables (and the match and table scores) covers: the chosen session's rounds,
/// the chosen round, or every assigned round (from `fromRound` when given).
std::vector<int> tableReportRounds(events::EventStore& store, int slot, const ReportRequest& req);

/// Whether the session that plays `round` has its deal file in the program's "Deals" folder.
bool sessionHasDeals(const ReportSources& src, int round);

/// The travellers; in the club print without a page of their own, opened by their anchor and the
/// links to the other two parts.
void reportTravellers(const ReportSources& src, ReportWriter& w, const ReportRequest& req,
                      bool clubPrint = false);
void reportCheckSlips(const ReportSources& src, ReportWriter& w, const ReportRequest& req);
void reportAssigns(const ReportSources& src, ReportWriter& w, const ReportRequest& req);
void reportMovement(const ReportSources& src, ReportWriter& w, const ReportRequest& req);
void reportHistory(const ReportSources& src, ReportWriter& w, const ReportRequest& req);

}  // namespace detail

}  // namespace kestrova::reports
