// The units screen's displays: the choice kept in the settings, the round each report shows, and the
// files each display writes.
#include <gtest/gtest.h>

#include <sstream>

#include "app/TextUtil.h"
#include "publish/ScrollPage.h"
#include "publish/UnitDisplays.h"
#include "support/ResultsWorld.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::publish;
using kestrova::test::fileBytes;
namespace fs = std::filesystem;

namespace {

// A report without the time it was printed: the same ranking written a second later is the same report.
std::string unstamped(std::string text) {
    // Each pass searches again from `at`, because the erase pulls the rest of the text left onto
    // that spot. "Ranks (printed 10:00) end" becomes "Ranks  end". With no closing ')', everything
    // from the stamp to the end is dropped.
    for (size_t at = text.find("(printed "); at != std::string::npos; at = text.find("(printed ", at)) {
        const size_t end = text.find(')', at);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return text;
}

/// Eight teams, rounds 1 and 2 assigned, the boards of round 1 scored (team 2 wins its match).
struct DisplayWorld : test::ResultsWorld {
    DisplayWorld() {
        // The round-1 assignment seats team 1 against team 2 at table 1, then 3 v 4, 5 v 6 and 7 v
        // 8 at tables 2 to 4.
        build(8, 3, 4);
        assign(1, {{1, 2}, {3, 4}, {5, 6}, {7, 8}});
        open().open(event);
    }
    void playRound1() {
        for (int t = 1; t <= 4; ++t)
            for (int b = 1; b <= 4; ++b) {
                score(1, t, b, t == 1 ? -620 : 100 * t);
                score(2, t, b, t == 1 ? 620 : -100 * t);
            }
        // Round 2 is assigned only after round 1 is scored. That is what moves the assignments
        // report on to round 2 while the result reports stay at round 1.
        assign(2, {{1, 3}, {2, 4}, {5, 7}, {6, 8}});
    }
    // Bundles everything the report and display calls take, built fresh on each call from the
    // world's current standings and names.
    reports::ReportSources src() { return {ctx(), store(), world->standings(), world->names(), event}; }
};

}  // namespace

TEST(UnitDisplays, TheChoiceIsKeptAndNotepadWhenNoneIsSet) {
    DisplayWorld w;
    auto& st = w.ctx().settings;
    // Nothing has been saved in the fresh world yet, so this is the default choice.
    EXPECT_EQ(loadUnitDisplay(st), UnitDisplay::Notepad);
    for (auto d : {UnitDisplay::Scroll, UnitDisplay::WebTable, UnitDisplay::Notepad}) {
        saveUnitDisplay(st, d);
        EXPECT_EQ(loadUnitDisplay(st), d);
    }
    // Ticks kept as "True" by earlier versions are read too.
    st.save("Vortell", "Bridgemate", "optNotepad", "False");
    // By this point the loop has saved Notepad through saveUnitDisplay. The old-style ticks are
    // still read, and a "True" on the Scroll tick gives Scroll.
    st.save("Vortell", "Bridgemate", "optScroll", "True");
    EXPECT_EQ(loadUnitDisplay(st), UnitDisplay::Scroll);
}

TEST(UnitDisplays, EachReportShowsItsRound) {
    DisplayWorld w;
    // Before a result: nothing to show but the assignments, and no file written.
    EXPECT_EQ(unitReportRound(w.store(), w.event, UnitReport::Ranks), 0);
    EXPECT_EQ(unitReportRound(w.store(), w.event, UnitReport::Assignments), 1);
    auto none = makeUnitDisplay(w.src(), UnitReport::Ranks, UnitDisplay::Notepad);
    EXPECT_FALSE(none.ok);
    // A refusal with an empty message means there was nothing to show, not an error to report.
    EXPECT_EQ(none.message, "");
    EXPECT_FALSE(fs::exists(w.ctx().reportsFolder / ("Ranks" + std::to_string(w.event) + ".txt")));

    w.playRound1();
    for (auto [report, round] : std::vector<std::pair<UnitReport, int>>{{UnitReport::Ranks, 1},
                                                                        {UnitReport::Travellers, 1},
                                                                        {UnitReport::MatchScores, 1},
                                                                        {UnitReport::Assignments, 2}})
        EXPECT_EQ(unitReportRound(w.store(), w.event, report), round) << static_cast<int>(report);
    // The assignments sheet is round 2's: teams 1 and 3 meet there.
    auto assigns = makeUnitDisplay(w.src(), UnitReport::Assignments, UnitDisplay::Notepad);
    // With a result in, the Assignments report's round is 2, so the sheet must carry round 2's
    // draw.
    ASSERT_TRUE(assigns.ok) << assigns.message;
    EXPECT_EQ(assigns.path.filename(), "Assigns" + std::to_string(w.event) + ".txt");
    EXPECT_NE(fileBytes(assigns.path).find("ROUND 2"), std::string::npos) << fileBytes(assigns.path);
}

TEST(UnitDisplays, EachDisplayWritesItsFile) {
    DisplayWorld w;
    w.playRound1();
    // The scroll time is kept in seconds, and the Scroll display reports it in milliseconds: "7"
    // becomes 7000 below.
    w.ctx().settings.save("Vortell", "Printer", "ScrollTimeS", "7");
    const std::string ev = std::to_string(w.event);
    const fs::path text = w.ctx().reportsFolder / ("Ranks" + ev + ".txt");

    auto note = makeUnitDisplay(w.src(), UnitReport::Ranks, UnitDisplay::Notepad);
    ASSERT_TRUE(note.ok) << note.message;
    EXPECT_EQ(note.path, text);
    EXPECT_EQ(note.scrollMs, 0);
    // The print stamp is stripped so that the later rewrites of the same ranking can be compared
    // byte for byte.
    const std::string ranking = unstamped(fileBytes(text));
    EXPECT_NE(ranking.find("Test Club"), std::string::npos) << ranking;

    auto web = makeUnitDisplay(w.src(), UnitReport::Ranks, UnitDisplay::WebTable);
    ASSERT_TRUE(web.ok) << web.message;
    EXPECT_EQ(web.path, w.ctx().reportsFolder / ("Ranks" + ev + ".htm"));
    EXPECT_NE(app::toLower(fileBytes(web.path)).find("<table"), std::string::npos) << fileBytes(web.path);
    // The web display writes the .htm and rewrites the .txt as well. The text must match what
    // Notepad wrote apart from the stamp.
    EXPECT_EQ(unstamped(fileBytes(text)), ranking);  // the text is written for the upload as well

    auto scroll = makeUnitDisplay(w.src(), UnitReport::Ranks, UnitDisplay::Scroll);
    ASSERT_TRUE(scroll.ok) << scroll.message;
    EXPECT_EQ(scroll.path, w.ctx().reportsFolder / ("Ranks" + ev + ".htm"));
    EXPECT_EQ(scroll.scrollMs, 7000);
    // readScrollPage gives an empty result when the page cannot be read. `scrolling` tells whether
    // the page moves on by itself.
    auto page = readScrollPage(fileBytes(scroll.path));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->scrolling);
    EXPECT_NE(page->text.find("Test Club"), std::string::npos);
    EXPECT_EQ(unstamped(fileBytes(text)), ranking);  // the text file stays text

    // The other reports go the same way, each under its own name.
    for (auto [report, name] : std::vector<std::pair<UnitReport, std::string>>{
             {UnitReport::Travellers, "Travellers"}, {UnitReport::MatchScores, "MatchScores"}}) {
        // Each report is written as .htm for the scroll, plus its .txt beside it.
        auto out = makeUnitDisplay(w.src(), report, UnitDisplay::Scroll);
        ASSERT_TRUE(out.ok) << out.message;
        EXPECT_EQ(out.path, w.ctx().reportsFolder / (name + ev + ".htm"));
        EXPECT_TRUE(readScrollPage(fileBytes(out.path)));
        EXPECT_TRUE(fs::exists(w.ctx().reportsFolder / (name + ev + ".txt")));
    }
}

TEST(UnitDisplays, RankingOptionsReachTheReport) {
    DisplayWorld w;
    w.playRound1();
    const auto order = [&](bool teamOrder) {
        UnitRanksOptions o;
        o.teamOrder = teamOrder;
        auto out = makeUnitDisplay(w.src(), UnitReport::Ranks, UnitDisplay::Notepad, o);
        EXPECT_TRUE(out.ok) << out.message;
        std::vector<int> teams;
        std::istringstream in(fileBytes(out.path));
        // Only lines whose first word starts with a digit or '=' (a tied place) and whose second
        // word reads as a number count as ranking rows. Headings and titles fail the `>>` or the
        // first-character test.
        for (std::string line; std::getline(in, line);) {
            std::istringstream l(line);
            std::string place;
            int team = 0;
            if (l >> place >> team && (place[0] == '=' || std::isdigit(static_cast<unsigned char>(place[0]))))
                teams.push_back(team);
        }
        return teams;
    };
    const auto ranked = order(false), numbered = order(true);
    // Eight rows means every team was parsed. Ranked order is out of team order because of round
    // 1's results, while teamOrder lists teams 1 to 8.
    ASSERT_EQ(ranked.size(), 8u);
    EXPECT_FALSE(std::is_sorted(ranked.begin(), ranked.end()));
    EXPECT_TRUE(std::is_sorted(numbered.begin(), numbered.end()));
}
