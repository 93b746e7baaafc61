// An odd field plays a short triple every round: the results file is checked against figures worked
// out here from the raw board results, and against the match-scores report, from each MATCH's TEAM.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <sstream>

#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "players/Lineups.h"
#include "publish/Usebio.h"
#include "reports/Reports.h"
#include "support/DrawWorld.h"

using namespace kestrova;

namespace {

/// IMPs for a North-South score difference, by the standard table.
int imps(int diff) {
    static const int steps[] = {20,  50,  90,   130,  170,  220,  270,  320,  370,  430,  500,  600,
                                750, 900, 1100, 1300, 1500, 1750, 2000, 2250, 2500, 3000, 3500, 4000};
    int n = 0;
    for (int s : steps)
        if (std::abs(diff) >= s) ++n;
    return diff < 0 ? -n : n;
}

/// One board as a table played it, read from the raw records.
struct Play {
    int round = 0, line = 0, table = 0;
    int index = 0;  ///< the board's place in the table's block, from 0
    int deal = 0;   ///< the board played
    int ns = 0, ew = 0, score = 0;
};

/// Fifteen teams (a sixteenth place left empty), seven rounds of seven boards, a short triple of three
/// boards every round; every board scored with scores that differ from table to table.
struct OddField : test::DrawWorld {
    std::vector<Play> plays;

    OddField() {
        events::NewEventSetup setup;
        setup.name = "Odd Field";
        setup.date = "01/06/2024";
        setup.club = "Test Club";
        setup.country = "England";
        setup.sessionRounds = {7};
        setup.sections = {{"A", "B", "8"}};
        setup.boardsPerRound = 7;
        setup.shortSet = 3;
        build(setup);
        setMissing({16});
        for (int k = 1; k <= 2; ++k) comp(k).event.ClubNumber = "123";
        ev().ClubNumber = "123";
        static const int scores[] = {-650, -620, -420, -200, -100, -50, 0,   50,   90,    110,
                                     140,  170,  400,  420,  450,  620, 650, 1430, -1100, 300};
        draw::DrawChoices ch;
        ch.retriple = true;  // fifteen teams, seven triples: teams play in more than one
        for (int r = 1; r <= 7; ++r) {
            draw(r, ch);
            for (int k = 1; k <= 2; ++k) {
                auto& rec = comp(k);
                for (int t = 1; t <= rec.event.NumTables; ++t)
                    for (int b = 1; b <= 56; ++b)
                        if (rec.boards.at(b, t).NSTeam > 0 &&
                            rec.contracts.at(b, t).NSScore == events::kUnscored)
                            rec.contracts.at(b, t).NSScore =
                                static_cast<int16_t>(scores[(k * 7 + t * 11 + b * 5 + r * 3) % 20]);
            }
        }
        players::Lineups(store(), event).initialiseAll();
        readPlays();
    }

    /// Every board of every table from the table assignments and the board cells. A table plays its
    /// block from its first board, the short set at a short triple's tables; at the triple's second
    /// table of line 1 and its first table of line 2 the boards played are the next short set.
    void readPlays() {
        for (int k = 1; k <= 2; ++k) {
            const auto& rec = comp(k);
            const auto& c = rec.event;
            for (int r = 1; r <= 7; ++r) {
                const int tt = c.TripleTable[r];
                ASSERT_GT(tt, 0) << "round " << r << " has a triple";
                ASSERT_EQ(c.RoundTriple[r], 2) << "a short one";
                for (int t = 1; t <= c.NumTables; ++t) {
                    const int ns = c.TableAssign(t, r, 1), ew = c.TableAssign(t, r, 2);
                    const int first = c.TableAssign(t, r, 3);
                    if (ns <= 0 || ew <= 0 || first <= 0) continue;
                    const bool triple = t >= tt && t <= tt + 2;
                    const int length = triple ? c.ShortSetBoards : c.BoardsPerRound;
                    const bool later = triple && t == (k == 1 ? tt + 1 : tt);
                    for (int i = 0; i < length; ++i) {
                        const int stored = first + i;
                        plays.push_back({r, k, t, i, later ? stored + c.ShortSetBoards : stored, ns, ew,
                                         rec.contracts.at(stored, t).NSScore});
                    }
                }
            }
        }
    }

    /// Cross-IMPs of a play for North-South: its score against every other play of the same deal,
    /// leaving out the tables where either of its teams sits, averaged.
    double crossImps(const Play& p) const {
        int sum = 0, n = 0;
        for (const auto& q : plays) {
            if (q.deal != p.deal || q.ns == p.ns || q.ns == p.ew || q.ew == p.ns || q.ew == p.ew) continue;
            sum += imps(p.score - q.score);
            ++n;
        }
        return n ? static_cast<double>(sum) / n : NAN;
    }

    const Play* find(int round, int ns, int ew, int index) const {
        const Play* found = nullptr;
        for (const auto& p : plays)
            if (p.round == round && p.ns == ns && p.ew == ew && p.index == index) {
                EXPECT_EQ(found, nullptr) << "one table of a round seats " << ns << " against " << ew;
                found = &p;
            }
        return found;
    }

    reports::ReportSources sources() { return {ctx(), store(), w().standings(), w().names(), event}; }
};

/// The match-scores report as CSV: (round, first team, second team) -> boards shown and IMP total.
struct ReportedMatch {
    std::vector<int> boards;
    double total = 0;
};
std::map<std::tuple<int, int, int>, ReportedMatch> reportedMatches(const std::string& csv) {
    std::map<std::tuple<int, int, int>, ReportedMatch> out;
    std::istringstream in(csv);
    int round = 0, home = 0, away = 0, row = 0;
    ReportedMatch m;
    for (std::string line; std::getline(in, line);) {
        const auto cells = app::split(line, ',');
        if (cells.empty()) continue;
        if (cells[0].rfind("ROUND ", 0) == 0) round = std::stoi(cells[0].substr(6));
        if (cells[0].rfind("Table ", 0) == 0 && cells.size() > 1 && cells[1] == "Board") {
            m = {};
            for (size_t i = 2; i < cells.size() && app::isNumeric(cells[i]); ++i)
                m.boards.push_back(std::stoi(cells[i]));
            row = 1;
            continue;
        }
        if (row == 1) home = std::stoi(cells[0]);
        if (row == 2) away = std::stoi(cells[0]);
        if (row == 3) {
            m.total = std::stod(cells[2 + m.boards.size()]);
            out[{round, home, away}] = m;
        }
        row = row >= 1 && row < 3 ? row + 1 : 0;
    }
    return out;
}

int pairTeam(const char* pairNumber) { return std::atoi(pairNumber); }

}  // namespace

TEST(TripleRounds, TheResultsFileReadsEveryMatchFromItsTeamAndCrossImpsByTheDealPlayed) {
    OddField f;
    ASSERT_FALSE(HasFailure());
    // The later short sets are boards of their own: boards 4 to 6 of round 1 are played at the
    // triple's later tables and at every other table as well.
    ASSERT_GT(
        std::count_if(f.plays.begin(), f.plays.end(), [](const Play& p) { return p.deal != p.index + 1; }),
        0);

    publish::UsebioRequest req;
    req.out = f.dir.path() / "odd.xml";
    auto written = publish::writeUsebio(f.sources(), f.w().eventCodes(), req);
    ASSERT_TRUE(written) << written.refusal().message;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(req.out.c_str()));
    const auto event = doc.child("USEBIO").child("EVENT");
    ASSERT_STREQ(event.child_value("TEAM_PAIRING_AVAILABLE"), "Y");
    const auto session = event.child("SESSION");

    reports::ReportRequest rq;
    rq.kind = reports::ReportKind::MatchScores;
    rq.destination = reports::Destination::CsvFile;
    rq.writeFile = false;
    const auto report = reports::produceReport(f.sources(), rq);
    ASSERT_TRUE(report.ok) << report.message;
    const auto reported = reportedMatches(report.text);

    int matches = 0, boards = 0, lines = 0, crossCells = 0, wrongImps = 0, wrongLines = 0, wrongCross = 0;
    std::map<std::string, double> pairImps;  // worked out here, by pair number
    for (auto match : session.children("MATCH")) {
        ++matches;
        const int r = match.child("ROUND_NUMBER").text().as_int();
        const int team = match.child("TEAM").text().as_int(),
                  opp = match.child("OPPOSING_TEAM").text().as_int();
        // From the report: the match is printed from its line-1 table's first team.
        auto it = reported.find({r, team, opp});
        const bool flipped = it == reported.end();
        if (flipped) it = reported.find({r, opp, team});
        ASSERT_NE(it, reported.end()) << "round " << r << " " << team << " v " << opp;
        double fileTotal = 0;
        int index = 0;
        for (auto board : match.children("BOARD")) {
            ++boards;
            const Play* home = f.find(r, team, opp, index);  // TEAM North-South
            const Play* away = f.find(r, opp, team, index);  // TEAM East-West
            ASSERT_TRUE(home && away) << "round " << r << " " << team << " v " << opp;
            EXPECT_EQ(home->deal, away->deal) << "both rooms play the same board";
            EXPECT_EQ(board.child("BOARD_NUMBER").text().as_int(), home->deal);
            EXPECT_EQ(it->second.boards.at(static_cast<size_t>(index)), home->deal);
            const double boardImps = board.child("IMPS").text().as_double();
            fileTotal += boardImps;
            if (boardImps != imps(home->score - away->score)) ++wrongImps;
            for (auto line : board.children("TRAVELLER_LINE")) {
                ++lines;
                const bool ns = std::string(line.child_value("DIRECTION")) == "NS";
                const Play* play = ns ? home : away;
                if (pairTeam(line.child_value("NS_PAIR_NUMBER")) != play->ns ||
                    pairTeam(line.child_value("EW_PAIR_NUMBER")) != play->ew ||
                    line.child("SCORE").text().as_int() != play->score)
                    ++wrongLines;
                const double expected = f.crossImps(*play);
                ASSERT_FALSE(std::isnan(expected));
                ++crossCells;
                if (std::fabs(line.child("NS_CROSS_IMP_POINTS").text().as_double() - expected) >
                        0.005 + 1e-9 ||
                    std::fabs(line.child("EW_CROSS_IMP_POINTS").text().as_double() + expected) > 0.005 + 1e-9)
                    ++wrongCross;
                pairImps[line.child_value("NS_PAIR_NUMBER")] += std::round(expected * 100) / 100;
                pairImps[line.child_value("EW_PAIR_NUMBER")] -= std::round(expected * 100) / 100;
            }
            ++index;
        }
        EXPECT_NEAR(fileTotal, flipped ? -it->second.total : it->second.total, 1e-9)
            << "round " << r << " " << team << " v " << opp;
    }
    // Seven rounds of six pairs and three triple pairings; every board of each in both rooms.
    EXPECT_EQ(matches, 63);
    EXPECT_EQ(boards, 7 * (6 * 7 + 3 * 3));
    EXPECT_EQ(lines, 2 * boards) << "every table's board once";
    EXPECT_EQ(crossCells, lines);
    EXPECT_EQ(wrongImps, 0) << "board IMPs of the wrong side";
    EXPECT_EQ(wrongLines, 0) << "traveller lines in the wrong room";
    EXPECT_EQ(wrongCross, 0) << "cross-IMP cells of " << crossCells;

    // Each pair's cross-IMPs add up its boards' cells.
    int pairs = 0;
    for (auto team : session.child("PARTICIPANTS").children("TEAM"))
        for (auto pair : team.children("PAIR")) {
            ++pairs;
            const std::string number = pair.child_value("PAIR_NUMBER");
            EXPECT_NEAR(pair.child("PAIR_IMPS").text().as_double(), pairImps[number], 0.011) << number;
        }
    EXPECT_EQ(pairs, 30);
}
