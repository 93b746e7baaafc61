// The ranking list, the match scores and the table scores of real events, in every format.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "app/TextUtil.h"
#include "events/Cp1252.h"
#include "players/Lineups.h"
#include "reports/Reports.h"
#include "reports/StandingsReport.h"
#include "standings/Totals.h"
#include "support/DrawWorld.h"
#include "support/ResultsWorld.h"
#include "support/TestSupport.h"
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

ReportSources sourcesOf(TestWorld& tw, int slot) {
    return ReportSources{tw.w().ctx(), tw.store(), tw.w().standings(), tw.w().names(), slot};
}

/// One ranked row as a report shows it.
struct Ranked {
    std::string place, team, vps;
    bool operator==(const Ranked&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Ranked& r) {
    return o << r.place << "|" << r.team << "|" << r.vps;
}

/// "3" or "=3" ("'=3" in CSV, where a shared place is kept text).
bool isPlace(const std::string& s) {
    std::string t = app::trim(s);
    if (t.rfind("'=", 0) == 0) t.erase(0, 1);
    if (!t.empty() && t[0] == '=') t.erase(0, 1);
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
}

/// A finished event of nine teams (a triple every round), three rounds drawn by the draw and scored so
/// that the stronger seat does not always win.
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
    ReportOutcome report(ReportRequest req) { return produceReport(sourcesOf(*this, event), req); }
    /// The standings as the standings command makes them.
    std::vector<Ranked> standingsRows() {
        standings::Totals totals(store(), event, w().standings(), &w().names());
        totals.computeTotals({.fromRound = 1, .toRound = 3, .excludeAdjustments = false, .setImps = true});
        totals.computeRanks(1, ev().NumTeams);
        std::vector<Ranked> rows;
        for (const auto& l : standingsLines(w().standings(), w().names().event(), ev().NumTeams, 3))
            rows.push_back({l.place, std::to_string(l.team), standings::formatRankVPs(l.vps, ev())});
        return rows;
    }
};

}  // namespace

TEST(RanksReport, AgreesWithTheStandingsInEveryFormat) {
    FinishedEvent fe;
    const auto expected = fe.standingsRows();
    ASSERT_GE(expected.size(), 9u);

    ReportRequest req;
    req.kind = ReportKind::Ranks;
    // Text: the rows between the heading's rules, in fixed columns.
    req.destination = Destination::Notepad;
    auto out = fe.report(req);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.path, fe.w().ctx().reportsFolder / ("Ranks" + std::to_string(fe.event) + ".txt"));
    EXPECT_EQ(fileBytes(out.path), events::utf8ToCp1252(out.text));
    std::vector<Ranked> text;
    for (const auto& line : linesOf(out.text))
        if (line.size() >= 89 && isPlace(line.substr(0, 4)))
            text.push_back(
                {app::trim(line.substr(0, 4)), app::trim(line.substr(4, 5)), app::trim(line.substr(81, 8))});
    EXPECT_EQ(text, expected) << out.text;
    EXPECT_NE(out.text.find("RANKINGS after Round 3\n"), std::string::npos);

    // CSV: every row ends in a comma; the names column is empty for teams without names. The rules,
    // and the shared places, begin with an apostrophe: a spreadsheet keeps them text.
    req.destination = Destination::CsvFile;
    out = fe.report(req);
    ASSERT_TRUE(out.ok) << out.message;
    std::vector<Ranked> csv;
    for (const auto& line : linesOf(out.text)) {
        EXPECT_TRUE(line.empty() || line.back() == ',' ||
                    (line.size() > 1 && line.rfind("'=", 0) == 0 &&
                     line.find_first_not_of('=', 1) == std::string::npos))
            << line;
        const auto f = app::split(line, ',');
        if (f.size() >= 4 && isPlace(f[0]))
            csv.push_back({f[0].rfind("'=", 0) == 0 ? f[0].substr(1) : f[0], f[1], f[3]});
    }
    EXPECT_EQ(csv, expected) << out.text;

    // A spreadsheet read back with openpyxl: places as text, teams and VPs as numbers.
    req.destination = Destination::Xlsx;
    out = fe.report(req);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.path.extension(), ".xlsx");
    const auto sheet = runPython("read_xlsx.py", out.path);
    ASSERT_EQ(sheet.code, 0);
    std::vector<Ranked> xlsx;
    std::string freeze;
    for (const auto& line : linesOf(sheet.out)) {
        const auto f = app::split(line, '\t');
        if (f[0] == "freeze") freeze = f[1];
        if (f[0] != "row" || f.size() < 5 || f[1].rfind("s:", 0) != 0 || !isPlace(f[1].substr(2))) continue;
        auto number = [](const std::string& cell) {
            const auto parts = app::split(cell, ':');
            return parts[0] == "n" ? parts[1] : "not a number: " + cell;
        };
        xlsx.push_back({f[1].substr(2), number(f[2]), number(f[4])});
    }
    EXPECT_EQ(xlsx, expected) << sheet.out;
    EXPECT_FALSE(freeze.empty() || freeze == "None") << "the heading row is frozen";

    // PDF: pdfinfo accepts it and its text shows the places in order.
    req.destination = Destination::Pdf;
    out = fe.report(req);
    ASSERT_TRUE(out.ok) << out.message;
    ASSERT_EQ(runTool("pdfinfo " + quoted(out.path)).code, 0);
    const auto pdf = runTool("pdftotext -layout " + quoted(out.path) + " -");
    ASSERT_EQ(pdf.code, 0);
    std::vector<std::string> places, wanted;
    for (const auto& line : linesOf(pdf.out)) {
        std::istringstream words(line);
        std::string first, second;
        if (words >> first >> second && isPlace(first) && app::isNumeric(second))
            places.push_back(first + " " + second);
    }
    for (const auto& r : expected) wanted.push_back(r.place + " " + r.team);
    EXPECT_EQ(places, wanted) << pdf.out;
}

TEST(RanksReport, RendersInABrowser) {
    FinishedEvent fe;
    ReportRequest req;
    req.kind = ReportKind::Ranks;
    req.destination = Destination::WebTable;
    req.ranks.winsDraws = req.ranks.matchVPs = true;
    const auto out = fe.report(req);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_TRUE(out.text.ends_with("</BODY></HTML>\n"));
    const fs::path png = fe.dir / "ranks.png";
    const auto shot = runTool(
        "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1000,700 "
        "--screenshot=" +
        quoted(png) + " " + kestrova::test::quoted(fs::path("file://" + out.path.string())) + " 2>/dev/null");
    ASSERT_EQ(shot.code, 0) << "chromium must be installed (scripts/install-deps)";
    const auto colours = runPython("png_colours.py", png);
    ASSERT_EQ(colours.code, 0);
    std::istringstream in(colours.out);
    int distinct = 0, changed = 0;
    in >> distinct >> changed;
    EXPECT_GT(distinct, 3) << colours.out;
    EXPECT_GT(changed, 20) << "more than 2% of the picture is not the background: " << colours.out;
}

namespace {
/// Four teams, one round of four boards: 1 beats 2 and 3 beats 4 by 4 IMPs (13-7 on the EBU scale).
struct TwoMatches : ResultsWorld {
    TwoMatches() {
        build(4, 2, 4);
        assign(1, {{1, 2}, {3, 4}});
        const int lineA[] = {620, 420, 100, 0}, lineB[] = {420, 620, -50, 0};
        for (int t = 1; t <= 2; ++t)
            for (int b = 1; b <= 4; ++b) {
                score(1, t, b, lineA[b - 1]);
                score(2, t, b, lineB[b - 1]);
            }
    }
    ReportOutcome report(ReportRequest req) { return produceReport(sourcesOf(*this, event), req); }
    /// The CSV rows of the ranking that start with a place.
    std::vector<std::string> csvRows(ReportRequest req) {
        req.kind = ReportKind::Ranks;
        req.destination = Destination::CsvFile;
        const auto out = report(req);
        EXPECT_TRUE(out.ok) << out.message;
        std::vector<std::string> rows;
        for (const auto& line : linesOf(out.text))
            if (isPlace(app::split(line, ',')[0])) rows.push_back(line);
        return rows;
    }
};
}  // namespace

TEST(RanksReport, SharedPlacesCarryForwardAndTheTeamsPrinted) {
    TwoMatches tm;
    // Teams 1 and 3 share the first place, and 2 and 4 the third; a carry-forward lifts team 4 above 2.
    EXPECT_EQ(tm.csvRows({}),
              (std::vector<std::string>{"'=1,1,,13,", "'=1,3,,13,", "'=3,2,,7,", "'=3,4,,7,"}));
    for (const auto& p : players::eventTeamPlaces(tm.store(), tm.event))
        if (p.team == 4) tm.store().slot(p.slot).event.CarryForwardVPs[p.t] = 1.5f;
    EXPECT_EQ(tm.csvRows({}), (std::vector<std::string>{"'=1,1,,13,,13,", "'=1,3,,13,,13,",
                                                        "3,4,,7,1.50,8.50,", "4,2,,7,,7,"}));

    // The category filter "AB" prints the teams of category A and of B, none without a category; the
    // other teams' places close up.
    for (const auto& p : players::eventTeamPlaces(tm.store(), tm.event)) {
        const char* cat[] = {"", "A", "B", "", "AB"};
        tm.store().slot(p.slot).event.TeamCategory[p.t] = p.team <= 4 ? cat[p.team] : "";
    }
    ReportRequest req;
    req.ranks.filter = "ab";
    EXPECT_EQ(tm.csvRows(req),
              (std::vector<std::string>{"1,1,A,,13,,13,", "2,4,AB,,7,1.50,8.50,", "3,2,B,,7,,7,"}));
}

TEST(RanksReport, TextASpreadsheetWouldEvaluateStaysTextInCsvAndExcel) {
    FinishedEvent fe;
    auto& squad = fe.comp(1).names;
    squad.PlayerName(1, 1) = "=HYPERLINK(\"http://example.com/x\",\"Prize\")";
    squad.PlayerName(2, 1) = "@SUM(A1)";
    squad.PlayerName(3, 1) = "-2+3";
    squad.PlayerName(4, 1) = "+Ann";
    if (auto place = players::findTeamPlace(fe.store(), fe.event, 5))
        fe.store().slot(place->slot).event.TeamAdjustVPs[place->t] = -1.5f;
    for (auto destination : {Destination::CsvFile, Destination::ExcelXls}) {
        ReportRequest req;
        req.kind = ReportKind::Ranks;
        req.destination = destination;
        const auto out = fe.report(req);
        ASSERT_TRUE(out.ok) << out.message;
        const auto read = runPython("read_cells.py", out.path);
        ASSERT_EQ(read.code, 0);
        std::vector<std::string> formulas, names;
        bool adjustment = false;
        for (const auto& line : linesOf(read.out)) {
            const auto tab = line.find('\t');
            const std::string kind = line.substr(0, tab), cell = line.substr(tab + 1);
            if (kind == "formula") formulas.push_back(cell);
            if (cell.rfind("'", 0) == 0) names.push_back(app::toLower(cell));
            if (cell == "-1.50") adjustment = kind == "text";
        }
        EXPECT_EQ(formulas, std::vector<std::string>{}) << read.out;
        // The names keep every character after the apostrophe; shared places too ("=1" is no formula).
        for (const char* name :
             {"'=hyperlink(\"http://example.com/x\",\"prize\")", "'@sum(a1)", "'-2+3", "'+ann"})
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << "\n" << read.out;
        EXPECT_TRUE(adjustment) << "a negative number stays a number\n" << read.out;
    }
}

TEST(RanksReport, TitleHeadingAndTheNoteStoredWithTheEvent) {
    TwoMatches tm;
    tm.score(1, 1, 4, 1);  // one board still to come
    ReportRequest req;
    req.kind = ReportKind::Ranks;
    req.destination = Destination::Notepad;
    req.ranks.note = "Prizes at 9";
    req.ranks.winsDraws = req.ranks.lastRound = true;
    tm.ev().Director = "J Smith";
    const auto out = tm.report(req);
    ASSERT_TRUE(out.ok) << out.message;
    const auto lines = linesOf(out.text);
    ASSERT_GE(lines.size(), 12u) << out.text;
    EXPECT_EQ(lines[0], "Test Club Test Swiss 01/06/2024");
    EXPECT_EQ(lines[2], "Session 1 Section All");
    EXPECT_EQ(lines[4], "Director: J Smith  Note: Prizes at 9");
    EXPECT_EQ(lines[5], "RANKINGS - Round 1 awaiting 1 scores");
    EXPECT_EQ(lines[7], "Rank Team Names" + std::string(66, ' ') + "     VPs   1 M Win Draw");
    EXPECT_EQ(lines[9].substr(0, 10), "  =1    1 ");
    EXPECT_TRUE(lines[9].ends_with("      13    13   1    0")) << lines[9];
    EXPECT_EQ(lines.back().rfind("(printed ", 0), 0u);
    // The note typed is kept with the event on disk.
    EXPECT_EQ(tm.store().readSlot(tm.event).event.RanksNote, "Prizes at 9");
}

// The columns a director reads across: the boards played so far (as the standings count them), and
// the next round's tables under their heading, apart from an adjustment before them.
TEST(RanksReport, BoardsPlayedSoFarAndTheNextRoundsTablesUnderTheirHeading) {
    ResultsWorld rw;
    const int rounds = 2, boards = 3;
    rw.build(4, rounds + 1, boards);
    rw.assign(1, {{1, 2}, {3, 4}});
    rw.assign(2, {{1, 3}, {2, 4}});
    rw.assign(3, {{1, 4}, {2, 3}});
    for (int r = 1; r <= rounds; ++r)
        for (int t = 1; t <= 2; ++t) rw.scoreMatch(r, t, 420, -50);
    for (const auto& p : players::eventTeamPlaces(rw.store(), rw.event))
        if (p.team == 2) rw.store().slot(p.slot).event.TeamAdjustVPs[p.t] = -1;
    ReportRequest req;
    req.kind = ReportKind::Ranks;
    req.round = rounds;
    req.ranks.boards = req.ranks.assigns = true;
    const auto out = produceReport(sourcesOf(rw, rw.event), req);
    ASSERT_TRUE(out.ok) << out.message;
    const auto lines = linesOf(out.text);
    const auto head = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("Rank"); });
    ASSERT_NE(head, lines.end()) << out.text;
    const size_t bds = head->find(" Bds") + 4, assign = head->find("R3-Assignment");
    ASSERT_NE(assign, std::string::npos) << *head;
    int rows = 0;
    for (const auto& line : lines) {
        if (line.size() < assign || !isPlace(line.substr(0, 4))) continue;
        ++rows;
        // Every team played both rounds' boards.
        EXPECT_EQ(app::trim(line.substr(bds - 4, 4)), std::to_string(rounds * boards)) << line;
        // The tables begin where their heading does, after a blank.
        EXPECT_EQ(line[assign - 1], ' ') << line;
        EXPECT_TRUE(line.substr(assign).starts_with("A ")) << "\n" << *head << "\n" << line;
    }
    EXPECT_EQ(rows, 4) << out.text;
}

// A PDF report at its widest keeps every letter inside the page, half an inch from each edge, as
// poppler reads the boxes of the words back.
TEST(PdfReports, EveryLetterInsideThePageMarginsAtTheWidestOptions) {
    FinishedEvent fe;
    // Squads with names as long as a name can be, so that the names columns are full.
    for (int k = 1; k <= 2; ++k)
        for (int t = 1; t <= fe.comp(k).event.NumTables; ++t)
            for (int m = 1; m <= 8; ++m)
                fe.comp(k).names.PlayerName(t, m) = "Bartholomew-Featherstonehaugh" + std::to_string(m);
    TempDir dir;
    struct Case {
        const char* name;
        ReportRequest req;
    };
    std::vector<Case> cases;
    ReportRequest ranks;
    ranks.kind = ReportKind::Ranks;
    ranks.round = 2;  // with the next round's tables
    ranks.ranks.boards = ranks.ranks.impQuotient = ranks.ranks.matchVPs = ranks.ranks.nboNumbers = true;
    ranks.ranks.assigns = ranks.ranks.swissPoints = ranks.ranks.winsDraws = ranks.ranks.prizes = true;
    cases.push_back({"ranks", ranks});
    ReportRequest travellers;
    travellers.kind = ReportKind::Travellers;
    travellers.tables.travellers.pairNames = true;
    cases.push_back({"travellers", travellers});
    ReportRequest slips;
    slips.kind = ReportKind::CheckSlips;
    slips.round = 3;
    slips.tables.checkSlips.expanded = true;
    cases.push_back({"check slips", slips});
    ReportRequest history;
    history.kind = ReportKind::History;
    cases.push_back({"history", history});
    ReportRequest match;
    match.kind = ReportKind::MatchScores;
    cases.push_back({"match scores", match});

    const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    const std::regex word(
        R"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="([0-9.-]+)">([^<]*)</word>)re");
    const double margin = 36;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.req.destination = Destination::Pdf;
        c.req.target = dir / (std::string(c.name) + ".pdf");
        const auto out = fe.report(c.req);
        ASSERT_TRUE(out.ok) << out.message;
        const auto boxes = runTool("pdftotext -bbox " + quoted(c.req.target) + " -");
        ASSERT_EQ(boxes.code, 0);
        double width = 0, height = 0, right = 0;
        int words = 0;
        for (const auto& line : linesOf(boxes.out)) {
            std::smatch m;
            if (std::regex_search(line, m, page)) {
                width = std::stod(m[1]);
                height = std::stod(m[2]);
            } else if (std::regex_search(line, m, word)) {
                ++words;
                const double x0 = std::stod(m[1]), y0 = std::stod(m[2]), x1 = std::stod(m[3]),
                             y1 = std::stod(m[4]);
                right = std::max(right, x1);
                EXPECT_GE(x0, margin) << m[5];
                EXPECT_GE(y0, margin) << m[5];
                EXPECT_LE(x1, width - margin) << m[5];
                EXPECT_LE(y1, height - margin) << m[5];
            }
        }
        EXPECT_GT(words, 20);
        // A wide report is set no smaller than it must be: its widest line reaches most of the way.
        if (c.req.kind == ReportKind::Ranks) {
            EXPECT_GT(right, (width - margin) * 0.8) << width;
        }
    }
}

TEST(Reports, TheVPScaleAndTheWeightedScoresOfARound) {
    TwoMatches tm;
    ReportRequest req;
    req.kind = ReportKind::VPScale;
    req.destination = Destination::Notepad;
    auto out = tm.report(req);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.path.filename(), "VP Scale" + std::to_string(tm.event) + ".txt");
    const auto lines = linesOf(out.text);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"Victory Point Scale", "VPScale : EBU", "Scoring: Imps->VPs",
                                        "Matches of 4 Boards"}));
    EXPECT_NE(out.text.find("Triple Matches of 2 Boards\n"), std::string::npos);
    for (auto* e : tm.all()) e->ScoringMethod = 1;
    out = tm.report(req);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, "VP Scales not applicable to Point A Board?");
    for (auto* e : tm.all()) e->ScoringMethod = 0;

    // A weighted score at line A's first table: "Art" in the match, and its parts listed after the round.
    auto& split = tm.comp(1).event.SplitScores[1];
    split.InUse = events::kTrue;
    split.Board = 1;
    split.Table = 1;
    split.Parts[1] = {50, 420, "Both"};
    split.Parts[2] = {50, 450, "Both"};
    tm.score(1, 1, 1, 8001);
    req.kind = ReportKind::MatchScores;
    out = tm.report(req);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_NE(out.text.find("     1     NS Score    Art   420   100  Pass\n"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("Assigned Scores: \nBoard 1  Table 1  1  NS  2  EW\n  50% Score = 420 to Both\n"
                            "  50% Score = 450 to Both\n"),
              std::string::npos)
        << out.text;
    req.destination = Destination::WebTable;
    out = tm.report(req);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_NE(out.text.find(
                  "<TR><TH ALIGN=LEFT COLSPAN=4>Assigned Scores: </TH></TR>\n<TR><TD ALIGN=LEFT>Board 1</TD>"
                  "<TD ALIGN=LEFT>Table 1</TD><TD ALIGN=LEFT>1  NS</TD><TD ALIGN=LEFT>2  EW</TD></TR>\n"),
              std::string::npos)
        << out.text;
}

TEST(MatchScoresReport, AShortTripleRoundBoardByBoard) {
    ResultsWorld rw;
    rw.build(3, 2, 4);  // short set of 2 boards
    rw.assign(1, {}, ResultsWorld::Triple{1, 2, 3, true});
    // Line A: 1-3, 2-1, 3-2; line B: 1-2, 2-3, 3-1 (North-South first). Board 2 passed out, except at
    // line A's first table where it has no result yet.
    rw.score(1, 1, 1, 620);
    rw.score(2, 3, 1, 420);
    rw.score(1, 2, 1, 100);
    rw.score(2, 1, 1, 100);
    rw.score(1, 3, 1, -100);
    rw.score(2, 2, 1, 110);
    for (int t = 1; t <= 3; ++t)
        for (int line = 1; line <= 2; ++line) rw.score(line, t, 2, line == 1 && t == 1 ? 1 : 0);
    ReportRequest req;
    req.kind = ReportKind::MatchScores;
    req.destination = Destination::Notepad;
    req.round = 1;
    const auto out = produceReport(sourcesOf(rw, rw.event), req);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_NE(out.text.find(std::string(52, '=') + "\n"
                                                   "Table 1    Board         1     2   Total          VPs\n"
                                                   "     1     NS Score    620    --\n"
                                                   "     3     EW Score   -420  Pass\n"
                                                   " Team   1 IMPs          5    --      5.0        8 - 2\n"),
              std::string::npos)
        << out.text;
    // The second match of team 1, as East-West at line A's second table: a draw on the short scale.
    EXPECT_NE(out.text.find("     2     NS Score    100  Pass\n"
                            "     1     EW Score   -100  Pass\n"
                            " Team   2 IMPs          0     0      0.0        5 - 5\n"),
              std::string::npos)
        << out.text;
    EXPECT_NE(out.text.find("\nROUND 1\n"), std::string::npos);
}
