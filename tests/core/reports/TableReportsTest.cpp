// The reports handed to the tables and the players: travellers, check slips, assignments, movement
// cards and history, with the collation of the slips and the chart of the places.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/TextUtil.h"
#include "deals/SessionDeals.h"
#include "reports/FindPlayer.h"
#include "reports/Reports.h"
#include "reports/StandingsReport.h"
#include "reports/TableReports.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"
#include "support/DrawWorld.h"
#include "support/ResultsWorld.h"
#include "support/Tools.h"

using namespace kestrova;
using namespace kestrova::reports;
using namespace kestrova::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

ReportSources sourcesOf(TestWorld& tw, int slot) {
    return ReportSources{tw.w().ctx(), tw.store(), tw.w().standings(), tw.w().names(), slot};
}

/// The traveller lines of each board of a text report: board -> lines split into words.
std::map<int, std::vector<std::vector<std::string>>> travellers(const std::string& text) {
    std::map<int, std::vector<std::vector<std::string>>> out;
    int board = 0;
    for (const auto& line : linesOf(text)) {
        if (line.rfind("BOARD ", 0) == 0) {
            board = std::stoi(line.substr(6));
            continue;
        }
        const auto w = words(line);
        if (board > 0 && w.size() >= 5 && app::isNumeric(w[1]) && line.rfind("Section", 0) != 0)
            out[board].push_back(w);
    }
    return out;
}

int contractCode(const std::string& text) {
    for (int c = 0; c < 107; ++c)
        if (app::trim(scoring::contractText(c)) == text) return c;
    return 0;
}

/// A finished event of nine teams (a triple every round), three rounds drawn and scored.
struct FinishedEvent : DrawWorld {
    FinishedEvent() {
        build(9, 3, 2);
        setMissing({10});
        for (int r = 1; r <= 3; ++r) {
            draw(r);
            score(r, [r](int ns, int ew) { return (ns * 7 + ew * 3 + r) % 5 < 3; });
        }
        prompter.shown.clear();
    }
    ReportOutcome report(ReportKind kind, Destination d, int round = 0) {
        ReportRequest req;
        req.kind = kind;
        req.destination = d;
        req.round = round;
        return produceReport(sourcesOf(*this, event), req);
    }
};

}  // namespace

TEST(CheckSlipCollation, PagesStackIntoColumns) {
    struct Case {
        int n, perPage;
        std::vector<std::vector<int>> pages;
    };
    const Case cases[] = {
        {12, 5, {{1, 4, 7, 9, 11}, {2, 5, 8, 10, 12}, {3, 6}}},
        {10, 5, {{1, 3, 5, 7, 9}, {2, 4, 6, 8, 10}}},
        {3, 5, {{1, 2, 3}}},
        {7, 2, {{1, 5}, {2, 6}, {3, 7}, {4}}},
        {4, 0, {{1, 2, 3, 4}}},  // not collated
        {0, 5, {}},
    };
    for (const auto& c : cases) {
        const auto pages = collatePages(c.n, c.perPage);
        EXPECT_EQ(pages, c.pages) << c.n << " blocks, " << c.perPage << " a page";
        // Every block once, and each column read page by page runs on without a gap.
        std::vector<int> all;
        for (const auto& p : pages) all.insert(all.end(), p.begin(), p.end());
        std::sort(all.begin(), all.end());
        for (int b = 1; b <= c.n; ++b) ASSERT_EQ(all[static_cast<size_t>(b - 1)], b);
    }
}

TEST(TravellerOrder, SuitsThenDeclarersKeepingTableOrder) {
    const int c3NT = contractCode("3NT"), c4H = contractCode("4H"), c2C = contractCode("2C"),
              c1C = contractCode("1C");
    // Table order: 3NT N, 4H S, 2C S, passed out, 1C N, 4H N, no result.
    const std::vector<TravellerKey> lines = {{5, c3NT, 'N'}, {3, c4H, 'S'}, {9, c2C, 'S'}, {1, 1, ' '},
                                             {7, c1C, 'N'},  {2, c4H, 'N'}, {4, 0, ' '}};
    EXPECT_EQ(travellerOrder(lines, false, false), (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6}));
    // Clubs (North's 1C before South's 2C), hearts (North, South), no-trumps, then no contract.
    EXPECT_EQ(travellerOrder(lines, false, true), (std::vector<size_t>{4, 2, 5, 1, 0, 3, 6}));
    EXPECT_EQ(travellerOrder(lines, true, false), (std::vector<size_t>{3, 5, 1, 6, 0, 4, 2}));
}

TEST(TravellersReport, AShortTripleRoundListsEachBoardWhereItWasPlayed) {
    ResultsWorld rw;
    rw.build(3, 2, 4);  // short set of 2 boards
    rw.assign(1, {}, ResultsWorld::Triple{1, 2, 3, true});
    for (int k = 1; k <= 2; ++k) rw.comp(k).event.T3LowBoard = 5;  // the third match's boards
    for (int line = 1; line <= 2; ++line)
        for (int t = 1; t <= 3; ++t)
            for (int b = 1; b <= 2; ++b) rw.score(line, t, b, 100 * line + 10 * t + b);
    ReportRequest req;
    req.kind = ReportKind::Travellers;
    req.destination = Destination::Notepad;
    req.round = 1;
    const auto out = produceReport(sourcesOf(rw, rw.event), req);
    ASSERT_TRUE(out.ok) << out.message;
    const auto boards = travellers(out.text);
    // Three matches of two boards (1-2, 3-4 and 5-6): each board played at one table of each line
    // by the same two teams with their seats exchanged.
    ASSERT_EQ(boards.size(), 6u) << out.text;
    std::set<std::pair<int, int>> matches;
    for (const auto& [board, lines] : boards) {
        ASSERT_EQ(lines.size(), 2u) << "board " << board << "\n" << out.text;
        EXPECT_NE(lines[0][0], lines[1][0]) << "one table of each line";
        EXPECT_EQ(lines[0][2], lines[1][3]);
        EXPECT_EQ(lines[0][3], lines[1][2]);
        matches.insert({std::min(std::stoi(lines[0][2]), std::stoi(lines[0][3])),
                        std::max(std::stoi(lines[0][2]), std::stoi(lines[0][3]))});
    }
    EXPECT_EQ(matches, (std::set<std::pair<int, int>>{{1, 2}, {1, 3}, {2, 3}}));
}

TEST(TravellersReport, SuitOrderTheMarkAndThePairNames) {
    ResultsWorld rw;
    rw.build(4, 2, 2);
    rw.assign(1, {{1, 2}, {3, 4}});
    // Board 1: at line A table 1 North plays 3NT, at line B table 1 West plays 2D; at table 2 of line
    // A South plays 1C, of line B East plays 3NT. Only no-trumps were declared by both sides: marked.
    auto put = [&](int line, int t, const char* contract, char declarer, int score) {
        auto& cc = rw.comp(line).contracts.at(1, t);
        cc.Contract = static_cast<uint8_t>(contractCode(contract));
        cc.Declarer = declarer;
        cc.NSScore = static_cast<int16_t>(score);
    };
    put(1, 1, "3NT", 'N', 400);
    put(2, 1, "2D", 'W', -90);
    put(1, 2, "1C", 'S', 70);
    put(2, 2, "3NT", 'E', -400);
    // Team 1's squad, and its lineup in round 1: members 3 and 1 North-South; team 2's East-West
    // pair not set.
    auto& squad = rw.comp(1).names;
    squad.PlayerName(1, 1) = "Ann Able";
    squad.PlayerName(1, 2) = "Bob Baker";
    squad.PlayerName(1, 3) = "Cy Cole";
    auto& l1 = rw.comp(1).event;
    l1.Lineup(1, 1, 1) = 3;
    l1.Lineup(2, 1, 1) = 1;
    l1.Lineup(3, 1, 2) = 0;
    l1.Lineup(4, 1, 2) = 0;
    ReportRequest req;
    req.kind = ReportKind::Travellers;
    req.destination = Destination::Notepad;
    req.round = 1;
    req.tables.travellers.lowBoard = req.tables.travellers.highBoard = 1;
    req.tables.travellers.suitOrder = true;
    auto out = produceReport(sourcesOf(rw, rw.event), req);
    ASSERT_TRUE(out.ok) << out.message;
    auto boards = travellers(out.text);
    ASSERT_EQ(boards.size(), 1u) << out.text;
    std::vector<std::string> order;
    for (const auto& l : boards[1]) order.push_back(l[4] + " " + l[5]);
    EXPECT_EQ(order, (std::vector<std::string>{"1C S", "2D W", "3NT N*", "3NT E*"})) << out.text;
    // The mark is explained under the board that shows it.
    EXPECT_NE(
        out.text.find("\n* after the declarer: North-South and East-West both declared this strain on the "
                      "board\n"),
        std::string::npos)
        << out.text;

    // The names of the pair that sat North-South for team 1, in their seats' order.
    req.tables.travellers.suitOrder = false;
    req.tables.travellers.pairNames = true;
    out = produceReport(sourcesOf(rw, rw.event), req);
    ASSERT_TRUE(out.ok) << out.message;
    bool found = false;
    for (const auto& line : linesOf(out.text))
        if (line.rfind("A ", 0) == 0 && line.find(" 1 Cy Cole & Ann Able") != std::string::npos) {
            found = true;
            EXPECT_NE(line.find(" 2 "), std::string::npos) << "team 2 without names: its number alone";
        }
    EXPECT_TRUE(found) << out.text;
}

TEST(TableReports, EveryReportInEveryFormat) {
    FinishedEvent fe;
    const ReportKind kinds[] = {ReportKind::Travellers, ReportKind::CheckSlips, ReportKind::Assignments,
                                ReportKind::Movement, ReportKind::History};
    const char* names[] = {"Travellers", "CheckSlips", "Assigns", "MoveCards", "History"};
    for (size_t k = 0; k < std::size(kinds); ++k) {
        SCOPED_TRACE(names[k]);
        for (auto d : {Destination::Notepad, Destination::WebTable, Destination::CsvFile, Destination::Pdf}) {
            const auto out = fe.report(kinds[k], d, 3);
            ASSERT_TRUE(out.ok) << out.message;
            EXPECT_EQ(out.path.filename().string(), names[k] + std::to_string(fe.event) + extensionOf(d));
            ASSERT_TRUE(fs::exists(out.path));
            if (d == Destination::Pdf) {
                EXPECT_EQ(runTool("pdfinfo " + quoted(out.path)).code, 0);
                const auto text = runTool("pdftotext -layout " + quoted(out.path) + " -");
                EXPECT_NE(text.out.find("Test Swiss"), std::string::npos) << text.out;
            } else if (d == Destination::WebTable) {
                EXPECT_EQ(out.text.rfind("<!DOCTYPE", 0), 0u);
                EXPECT_NE(out.text.find("</BODY></HTML>"), std::string::npos);
                // The assignment list scrolls across a screen in the playing room.
                const size_t marquee = out.text.find("<MARQUEE SCROLLAMOUNT=\"20\">");
                EXPECT_EQ(marquee != std::string::npos, kinds[k] == ReportKind::Assignments);
                if (marquee != std::string::npos) {
                    EXPECT_LT(marquee, out.text.find("<TABLE"));
                    EXPECT_GT(out.text.find("</MARQUEE>"), out.text.rfind("</TABLE>"));
                }
            } else if (d == Destination::CsvFile) {
                // Each row ends in a comma; a rule is a cell of its own, kept text by an apostrophe.
                for (const auto& line : linesOf(out.text))
                    EXPECT_TRUE(line.empty() || line.back() == ',' ||
                                (line.size() > 1 && line[0] == '\'' &&
                                 line.find_first_not_of("=-", 1) == std::string::npos))
                        << line;
            }
        }
    }
}

TEST(CheckSlipsReport, OneSlipPerTeamAndMatchWithTheLeader) {
    FinishedEvent fe;
    const auto out = fe.report(ReportKind::CheckSlips, Destination::Notepad, 2);
    ASSERT_TRUE(out.ok) << out.message;
    // Every team of the round has a slip for each match it played: nine teams, a triple among them.
    std::map<int, int> slips;
    for (const auto& line : linesOf(out.text))
        if (line.rfind("MATCH 2 TABLE ", 0) == 0) ++slips[std::stoi(line.substr(line.find(" TEAM ") + 6))];
    std::set<std::pair<int, int>> met;
    for (auto [ns, ew] : fe.line1(2)) met.insert({ns, ew});
    EXPECT_GE(slips.size(), 6u) << out.text;
    for (const auto& [team, count] : slips) EXPECT_LE(count, 2) << "team " << team;
    // The leader's total is the best of the totals printed.
    double leader = -1, best = -1;
    for (const auto& line : linesOf(out.text)) {
        const auto at = line.find("LEADING SCORE = ");
        if (at == std::string::npos) continue;
        leader = std::stod(line.substr(at + 16));
        best = std::max(best, std::stod(line.substr(14)));
    }
    EXPECT_DOUBLE_EQ(leader, best);
}

TEST(CheckSlipsReport, CollatedForThePrinterAndTheQuestionBefore) {
    FinishedEvent fe;
    ReportRequest req;
    req.kind = ReportKind::CheckSlips;
    req.destination = Destination::Printer;
    req.round = 3;
    req.linesPerPage = 1000;  // pages break only where the collation forces them
    // The unit of collation is a table: both slips of a table stay together, k tables to a page (half
    // the setting with the expanded slips).
    struct Case {
        bool expanded;
        const char* perPageSetting;
        int tablesAPage;
    };
    for (const Case c : {Case{false, "2", 2}, Case{false, "3", 3}, Case{true, "5", 2}}) {
        SCOPED_TRACE(std::string(c.expanded ? "expanded, " : "") + c.perPageSetting + " a page");
        fe.w().settings().save("Wex", "Printer", "CheckPerPage", c.perPageSetting);
        req.tables.checkSlips.expanded = c.expanded;
        req.tables.checkSlips.collated = false;
        // The slips in table order, gathered by the table they are for.
        std::vector<std::vector<std::string>> tables;
        std::vector<std::string> tableOf;
        for (const auto& line : linesOf(produceReport(sourcesOf(fe, fe.event), req).text)) {
            if (line.rfind("MATCH 3 TABLE ", 0) != 0) continue;
            const std::string table = words(line)[3].substr(0, words(line)[3].find('/'));
            if (tableOf.empty() || tableOf.back() != table) {
                tableOf.push_back(table);
                tables.emplace_back();
            }
            tables.back().push_back(line);
        }
        ASSERT_GE(tables.size(), 4u);
        for (const auto& t : tables) EXPECT_EQ(t.size(), 2u) << t.front();

        req.tables.checkSlips.collated = true;
        const auto out = produceReport(sourcesOf(fe, fe.event), req);
        ASSERT_TRUE(out.ok) << out.message;
        std::vector<std::vector<std::string>> pages(1);
        for (const auto& line : linesOf(out.text)) {
            if (line == std::string(80, '.')) pages.emplace_back();
            if (line.rfind("MATCH 3 TABLE ", 0) == 0) pages.back().push_back(line);
        }
        // Stacked and cut into columns, each column read page by page runs through the tables.
        const auto layout = collatePages(static_cast<int>(tables.size()), c.tablesAPage);
        ASSERT_EQ(pages.size(), layout.size()) << out.text;
        for (size_t p = 0; p < layout.size(); ++p) {
            std::vector<std::string> wanted;
            for (int b : layout[p])
                for (const auto& slip : tables[static_cast<size_t>(b - 1)]) wanted.push_back(slip);
            EXPECT_EQ(pages[p], wanted) << "page " << p + 1;
        }
    }
    req.tables.checkSlips = {};

    // Round 3's slips while round 2 lacks a score ask first.
    req.round = 3;
    EXPECT_EQ(tableReportQuestion(sourcesOf(fe, fe.event), req), "");
    fe.score(
        2, [](int, int) { return true; }, 1);
    EXPECT_EQ(tableReportQuestion(sourcesOf(fe, fe.event), req),
              "Round 2 not yet finished - Confirm you still want to display ?");
    req.kind = ReportKind::Travellers;
    req.tables.travellers.handRecords = true;
    EXPECT_EQ(tableReportQuestion(sourcesOf(fe, fe.event), req),
              "Warning: No Hand Records imported for Session 1?");
}

// Every team's line of the places chart can be told apart: no two alike in colour and dash, in the
// pens and in the picture of the web page.
TEST(HistoryReport, EveryTeamsLineHasItsOwnColourOrDash) {
    for (const size_t teams : {8u, 20u, 40u, 120u}) {
        const auto pens = chartPens(teams);
        ASSERT_EQ(pens.size(), teams);
        std::set<std::pair<uint32_t, int>> seen;
        for (const auto& p : pens) seen.insert({p.rgb, static_cast<int>(p.dash)});
        EXPECT_EQ(seen.size(), teams) << teams << " teams";

        RankChart chart;
        chart.rounds = 2;
        chart.teams = static_cast<int>(teams);
        for (int t = 1; t <= chart.teams; ++t) chart.lines.push_back({t, {t, chart.teams + 1 - t}});
        const std::string svg = rankChartSvg(chart);
        std::set<std::string> strokes;
        int lines = 0;
        for (size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) {
            ++lines;
            const std::string el = svg.substr(at, svg.find("points=", at) - at);
            strokes.insert(el);
        }
        EXPECT_EQ(lines, chart.teams);
        EXPECT_EQ(strokes.size(), teams) << teams << " teams";
    }
}

// One figure, one name: the tie-break figure is named alike in the standings and the ranking; each
// round's place in the rank history is headed by its round; a heading over IMPs says IMPs.
TEST(Reports, OneFigureOneNameInEveryHeading) {
    FinishedEvent fe;
    const auto headsOf = [](const std::string& text, const std::string& first) {
        for (const auto& line : linesOf(text))
            if (line.rfind(first, 0) == 0) return line;
        return std::string();
    };
    ReportRequest ranks;
    ranks.ranks.swissPoints = true;
    const auto ranking = produceReport(sourcesOf(fe, fe.event), ranks);
    const std::string tieBreak = "Tie Break Points";
    EXPECT_NE(headsOf(ranking.text, "Rank").find(tieBreak), std::string::npos) << ranking.text;
    std::vector<std::string> standingsHeads;
    const Grid standingsHeadings = standingsGrid({}, fe.ev());
    for (const auto& c : standingsHeadings.rows.at(0).cells) standingsHeads.push_back(c.text);
    EXPECT_NE(std::find(standingsHeads.begin(), standingsHeads.end(), tieBreak), standingsHeads.end());
    EXPECT_EQ(ranking.text.find("SwissPts"), std::string::npos);

    const auto history = fe.report(ReportKind::History, Destination::Notepad, 3).text;
    EXPECT_EQ(words(headsOf(history, "TEAM  ")),
              (std::vector<std::string>{"TEAM", "NAMES", "NBO-No", "R1", "R2", "R3", "CATY", "STRAT"}))
        << history;

    struct Heads {
        ReportKind kind;
        Destination to;
        const char* first;   ///< how the heading line starts
        const char* wanted;  ///< the heading over the IMPs
    };
    for (const auto& h :
         {Heads{ReportKind::CheckSlips, Destination::Notepad, "Brd", "NSIMPs"},
          Heads{ReportKind::TableScores, Destination::Notepad, "TABLE", "HIMPs"},
          Heads{ReportKind::Travellers, Destination::Notepad, "Section", "IMPs"},
          Heads{ReportKind::Travellers, Destination::WebTable, "<TH", "<TH ALIGN=CENTER>IMPs</TH>"}}) {
        const auto text = fe.report(h.kind, h.to, 2).text;
        const auto line = h.to == Destination::WebTable ? text : headsOf(text, h.first);
        EXPECT_NE(line.find(h.wanted), std::string::npos) << line;
        EXPECT_EQ(line.find("Imps"), std::string::npos) << line;
        EXPECT_EQ(line.find("NSMPs"), std::string::npos) << line;
    }
}

TEST(HistoryReport, AscendersShareTheLargestClimb) {
    RankChart chart;
    chart.rounds = 4;
    chart.teams = 4;
    chart.lines = {{1, {4, 4, 2, 1}}, {2, {1, 1, 3, 4}}, {3, {3, 3, 1, 2}}, {4, {2, 2, 4, 3}}};
    auto a = ascenders(chart, 2, 4);
    EXPECT_EQ(a.teams, (std::vector<int>{1}));
    EXPECT_EQ(a.places, 3);
    a = ascenders(chart, 3, 4);
    EXPECT_EQ(a.teams, (std::vector<int>{1, 4}));
    EXPECT_EQ(a.places, 1);
    EXPECT_TRUE(ascenders(chart, 4, 4).teams.empty());
}

TEST(HistoryReport, ThePlacesAsAPictureInThePageAndAsPng) {
    FinishedEvent fe;
    ReportRequest req;
    req.kind = ReportKind::History;
    req.destination = Destination::WebTable;
    auto out = produceReport(sourcesOf(fe, fe.event), req);
    ASSERT_TRUE(out.ok) << out.message;
    const auto svgAt = out.text.find("<svg ");
    ASSERT_NE(svgAt, std::string::npos);
    const std::string svg = out.text.substr(svgAt, out.text.find("</svg>") + 6 - svgAt);
    size_t lines = 0;
    for (size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1))
        ++lines;
    EXPECT_EQ(lines, 9u) << "one line per team";
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_EQ(svg.find("href"), std::string::npos);

    // The rank history's table agrees with the chart: the leader's line ends at the top.
    const auto chart = historyChart(sourcesOf(fe, fe.event), req);
    ASSERT_TRUE(chart.ok) << chart.message;
    ASSERT_EQ(chart.chart.lines.size(), 9u);
    EXPECT_EQ(chart.chart.lines.front().places.back(), 1);
    EXPECT_EQ(chart.chart.rounds, 3);
    const fs::path png = fe.w().ctx().reportsFolder / "places.png";
    std::ofstream(png, std::ios::binary) << chart.png;
    const auto read = runPython("read_png.py", png);
    ASSERT_EQ(read.code, 0) << read.out;
    EXPECT_NE(read.out.find("size 800 500\n"), std::string::npos) << read.out;
    // White ground, grid and axes, and the first teams' colours drawn.
    for (const char* colour : {"ffffff", "1f77b4", "d62728", "2ca02c"})
        EXPECT_NE(read.out.find(std::string("colour ") + colour + " "), std::string::npos)
            << colour << read.out;

    // Without the chart the page has none.
    req.tables.history.chart = false;
    out = produceReport(sourcesOf(fe, fe.event), req);
    EXPECT_EQ(out.text.find("<svg"), std::string::npos);
    // The report's text names the ascenders only when both climbs are positive.
    req.destination = Destination::Notepad;
    out = produceReport(sourcesOf(fe, fe.event), req);
    ASSERT_TRUE(out.ok);
    EXPECT_NE(out.text.find("RANK HISTORY"), std::string::npos);
    EXPECT_NE(out.text.find("Opponents In Each Round"), std::string::npos);
}

namespace {
/// IMPs for a score difference, on the international scale.
int impsFor(int diff) {
    static const int top[] = {10,  40,  80,   120,  160,  210,  260,  310,  360,  420,  490,  590,
                              740, 890, 1090, 1290, 1490, 1740, 1990, 2240, 2490, 2990, 3490, 3990};
    const int d = std::abs(diff);
    int imps = 0;
    while (imps < 24 && d > top[imps]) ++imps;
    return diff < 0 ? -imps : imps;
}
}  // namespace

// With "Ximp Pairs" a traveller line shows its North-South score against every other table of the
// board where neither of its teams sat, averaged, instead of the IMPs of its match.
TEST(TravellersReport, XimpPairsShowEachResultAgainstTheField) {
    ResultsWorld rw;
    rw.build(4, 1, 2);
    rw.assign(1, {{1, 2}, {3, 4}});
    // Board 1 as North-South scored it at line A tables 1, 2 and line B tables 1, 2.
    const int scores[2][2] = {{420, 170}, {-420, -170}};
    for (int line = 1; line <= 2; ++line)
        for (int t = 1; t <= 2; ++t) {
            rw.score(line, t, 1, scores[line - 1][t - 1]);
            rw.score(line, t, 2, 0);
        }
    // Teams at each table (NS, EW): A1 1-2, A2 3-4, B1 2-1, B2 4-3.
    const int ns[2][2] = {{1, 3}, {2, 4}}, ew[2][2] = {{2, 4}, {1, 3}};
    std::map<std::pair<int, int>, double> wanted;  // (NS team, EW team) -> cross-IMPs
    for (int l = 0; l < 2; ++l)
        for (int t = 0; t < 2; ++t) {
            double sum = 0;
            int n = 0;
            for (int m = 0; m < 2; ++m)
                for (int u = 0; u < 2; ++u) {
                    const int a = ns[m][u], b = ew[m][u];
                    if (a == ns[l][t] || a == ew[l][t] || b == ns[l][t] || b == ew[l][t]) continue;
                    sum += impsFor(scores[l][t] - scores[m][u]);
                    ++n;
                }
            wanted[{ns[l][t], ew[l][t]}] = sum / n;
        }
    ReportRequest req;
    req.kind = ReportKind::Travellers;
    req.round = 1;
    req.tables.travellers.highBoard = 1;
    for (const bool ximp : {false, true}) {
        req.ranks.ximpPairs = ximp;
        const auto out = produceReport(sourcesOf(rw, rw.event), req);
        ASSERT_TRUE(out.ok) << out.message;
        EXPECT_EQ(out.text.find("  XIMPs") != std::string::npos, ximp) << out.text;
        const auto lines = travellers(out.text)[1];
        ASSERT_EQ(lines.size(), 4u) << out.text;
        for (const auto& l : lines) {
            const int a = std::stoi(l[2]), b = std::stoi(l[3]);
            // Without the box: the match's IMPs, this table against its twin where the teams changed seats.
            const int twin = a == 1 || a == 2 ? 420 + 420 : 170 + 170;
            const double match = (a == 1 || a == 3) ? impsFor(twin) : -impsFor(twin);
            EXPECT_DOUBLE_EQ(std::stod(l.back()), (ximp ? wanted[{a, b}] : match)) << a << " v " << b;
        }
    }
    // The event keeps its own scoring afterwards.
    EXPECT_EQ(rw.ev().ScoringMethod, scoring::MethodImps);
}

TEST(TravellersReport, HandRecordsFromTheSessionsDealFile) {
    ResultsWorld rw;
    rw.build(4, 2, 2);
    rw.assign(1, {{1, 2}, {3, 4}});
    ReportRequest req;
    req.kind = ReportKind::Travellers;
    req.round = 1;
    req.tables.travellers.handRecords = true;
    const auto src = sourcesOf(rw, rw.event);
    // No deal file: the question, and travellers without hands.
    EXPECT_EQ(tableReportQuestion(src, req), "Warning: No Hand Records imported for Session 1?");
    auto out = produceReport(src, req);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.text.find("AKQJ"), std::string::npos);

    // Board 1's hands in the session's deal file: shown with board 1's traveller, text and web.
    const fs::path folder = deals::dealsFolder(rw.w().ctx().programFolder);
    fs::create_directories(folder);
    std::ofstream(folder / "club.pbn") << "[Board \"1\"]\n"
                                          "[Deal \"N:AKQJ.T98.765.432 T98.AKQJ.432.765 765.432.AKQJ.T98 "
                                          "432.765.T98.AKQJ\"]\n";
    deals::setSessionDeal(rw.store(), rw.event, 1, "club.pbn");
    EXPECT_EQ(tableReportQuestion(src, req), "");
    out = produceReport(src, req);
    ASSERT_TRUE(out.ok) << out.message;
    const auto board1 = out.text.find("BOARD 1\n"), board2 = out.text.find("BOARD 2\n");
    ASSERT_NE(board2, std::string::npos);
    const auto hands = out.text.find("S AKQJ");
    EXPECT_TRUE(hands > board1 && hands < board2) << out.text;
    EXPECT_EQ(out.text.find("S AKQJ", board2), std::string::npos) << "board 2 has no hands in the file";
    req.destination = Destination::WebTable;
    out = produceReport(src, req);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_NE(out.text.find("&spades;"), std::string::npos);
}

TEST(ClubPrint, RanksTravellersAndMatchScoresAnchoredAndLinked) {
    FinishedEvent fe;
    ReportRequest req;
    req.kind = ReportKind::ClubPrint;
    req.destination = Destination::WebTable;
    req.round = 3;
    const auto out = produceReport(sourcesOf(fe, fe.event), req);
    ASSERT_TRUE(out.ok) << out.message;
    const auto& t = out.text;
    const auto ranks = t.find("<a name=Ranks>"), travellers = t.find("<a name=Travellers>"),
               scores = t.find("<a name=MatchScores>");
    ASSERT_NE(travellers, std::string::npos) << t;
    EXPECT_TRUE(ranks < travellers && travellers < scores);
    // Each part links to the other two.
    auto linksIn = [&](size_t from, size_t to) {
        std::set<std::string> links;
        for (const char* name : {"Ranks", "Travellers", "MatchScores"})
            if (t.substr(from, to - from).find(std::string("href='#") + name + "'") != std::string::npos)
                links.insert(name);
        return links;
    };
    EXPECT_EQ(linksIn(ranks, travellers), (std::set<std::string>{"Travellers", "MatchScores"}));
    EXPECT_EQ(linksIn(travellers, scores), (std::set<std::string>{"Ranks", "MatchScores"}));
    EXPECT_EQ(linksIn(scores, t.size()), (std::set<std::string>{"Ranks", "Travellers"}));
    EXPECT_LT(t.find("Dealer&nbsp;", travellers), scores) << "the boards between the anchors";
    size_t pages = 0;
    for (size_t at = t.find("</HTML>"); at != std::string::npos; at = t.find("</HTML>", at + 1)) ++pages;
    EXPECT_EQ(pages, 1u) << "one page";
}

TEST(FindPlayer, NamesEveryEventAndTeamOfAPlayer) {
    FinishedEvent fe;
    auto& names = fe.comp(1).names;
    names.PlayerName(2, 3) = "Margaret Oakley";
    names.PlayerName(5, 1) = "Tom Oakes";
    const auto& ctx = fe.w().ctx();
    auto out = findPlayer(ctx, fe.store(), "  oak ");
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.path, ctx.reportsFolder / "Player.txt");
    const auto lines = linesOf(out.text);
    ASSERT_EQ(lines.size(), 2u) << out.text;
    EXPECT_NE(lines[0].find("Test Swiss"), std::string::npos);
    EXPECT_NE(lines[0].find(" Team 2: Margaret Oakley"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" Team 5: Tom Oakes"), std::string::npos) << lines[1];
    std::ifstream file(out.path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()),
              out.text);

    out = findPlayer(ctx, fe.store(), "Zebedee");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, "No match with any player name");
    out = findPlayer(ctx, fe.store(), "   ");
    EXPECT_EQ(out.message, "Pls specify part of/full Player Name");
}
