// Changing a round by hand, missing teams and sitters on a real event.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "DrawAsking.h"
#include "draw/ManualAssign.h"
#include "support/DrawWorld.h"

using namespace kestrova;
using namespace kestrova::draw;
using kestrova::test::DrawWorld;
using Pairs = std::vector<std::pair<int, int>>;

namespace {

// Turns grid rows back into the text cells a scorer would type, so a test can edit one cell and
// submit the rest unchanged; a team number of zero becomes an empty cell, so a row with ns 3 and
// ew 0 gives {"3", ""}.
std::vector<RowEntry> entriesOf(const std::vector<AssignRow>& rows) {
    std::vector<RowEntry> e;
    for (auto& r : rows) e.push_back({r.ns ? std::to_string(r.ns) : "", r.ew ? std::to_string(r.ew) : ""});
    return e;
}

// Reports are checked by substring, so these checks do not depend on the padding or position of
// the report lines.
bool contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace

// With team 8 missing, seven teams on four tables give five rows. Rows 2 to 4 hold the triple: row
// 2 is labelled SHORT, row 3 keeps the drawn order with 6 North-South against 5 rather than the
// lower number first, and the last row is flagged as triple.
TEST(ManualAssign, GridShowsLineOneAndTheShortTriple) {
    DrawWorld d;
    d.build(8, 5, 4);
    d.setMissing({8});
    d.draw(1);
    auto rows = assignmentGrid(d.open(), 1);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].label, "A/B - Table 1");
    EXPECT_EQ(rows[2].label, "A/B - Table 3 SHORT");
    EXPECT_EQ(rows[3].ns, 6);
    EXPECT_EQ(rows[3].ew, 5);
    EXPECT_TRUE(rows[4].triple);
}

// A duplicated team and an omitted one are not refused. They are listed with their VPs, shown as a
// report, written to a file and then confirmed, and the edited rows are stored as typed.
TEST(ManualAssign, DuplicationAndOmissionAreReportedAndCanStillBeSet) {
    DrawWorld d;
    d.build(8, 5, 4);
    d.draw(1);
    d.scoreLowerWins(1);
    d.draw(2);  // 1-3, 5-7, 2-4, 6-8
    auto rows = assignmentGrid(d.open(), 2);
    auto e = entriesOf(rows);
    e[1].ns = "1";  // team 1 at tables 1 and 2; team 5 left out
    d.prompter.shown.clear();
    d.prompter.yes();
    // The queued yes answers the confirmation question; without it the assignments would not be
    // stored.
    auto r = setManualAssignments(d.prompter, d.ctx(), d.open(), d.w().standings(), d.w().names(), 2, e);
    ASSERT_TRUE(r.stored);
    ASSERT_EQ(r.report.size(), 3u);
    EXPECT_EQ(r.report[0], "A/B - Table 1                      Team 1 (20 VPs) v Team 3 (20 VPs)");
    EXPECT_EQ(r.report[1], "A/B - Table 2                      Team 1 (20 VPs) v Team 7 (20 VPs)");
    EXPECT_EQ(r.report[2], std::string("Team 5 (20 VPs)") + kNotAssigned);
    // The file uses CRLF line endings and a heading with a note about triples, while the message
    // shown on screen uses plain newlines.
    std::ifstream f(r.reportFile);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_EQ(text.str().rfind(
                  "Assignment Duplications and Omissions\r\n\r\nNote that you cannot set up a new Triple "
                  "in these changes\r\n\r\n",
                  0),
              0u);
    EXPECT_NE(text.str().find("Team 5 (20 VPs) - Not Assigned"), std::string::npos);
    EXPECT_EQ(d.prompter.questions().back(), "Please confirm you wish to set these Assignments?");
    EXPECT_EQ(d.line1(2), (Pairs{{1, 3}, {1, 7}, {2, 4}, {6, 8}}));
    EXPECT_EQ(d.line1(2, 2), (Pairs{{3, 1}, {7, 1}, {4, 2}, {8, 6}}));
    EXPECT_EQ(d.comp(2).boards.at(5, 2).NSTeam, 7);
    EXPECT_EQ(r.outcome.message, "Assignments set OK");
    EXPECT_EQ(
        d.prompter.messages().back().rfind("Assignment Duplications and Omissions\n\nA/B - Table 1 ", 0), 0u)
        << "the report is shown before the confirmation";
    EXPECT_EQ(d.store().readSlot(d.ev().Components[1]).event.TableAssign(2, 2, 1), 1);
}

// Swapping the first and third rows brings back both round 1 meetings. Each is reported with both
// teams' VPs, and the round 1 score of 420 is still there after round 2 is rewritten.
TEST(ManualAssign, RepeatMeetingIsReportedAndScoresAreKept) {
    DrawWorld d;
    d.build(8, 5, 4);
    d.draw(1);
    d.scoreLowerWins(1);
    d.draw(2);
    d.comp(1).contracts.at(5, 1).NSScore = 420;
    auto e = entriesOf(assignmentGrid(d.open(), 2));
    e[2] = {"1", "2"};  // swap: 3-4 and 1-2 met in round 1
    e[0] = {"3", "4"};
    d.prompter.yes();
    auto r = setManualAssignments(d.prompter, d.ctx(), d.open(), d.w().standings(), d.w().names(), 2, e);
    ASSERT_TRUE(r.stored);
    EXPECT_TRUE(contains(r.report, "Team 3 (20 VPs) already played Team 4 (0 VPs)"));
    EXPECT_TRUE(contains(r.report, "Team 1 (20 VPs) already played Team 2 (0 VPs)"));
    EXPECT_EQ(d.comp(1).contracts.at(5, 1).NSScore, 420);
}

// The triple's rows hold North-South teams 5, 6 and 7. Changing row 3 to 4 gives 5, 4 and 7 as the
// refusal shows, and the test expects the refusal before any prompt or write.
TEST(ManualAssign, ABrokenTripleIsRefusedBeforeAnythingIsWritten) {
    DrawWorld d;
    d.build(8, 5, 4);
    d.setMissing({8});
    d.draw(1);
    auto rows = assignmentGrid(d.open(), 1);
    auto before = d.line1(1);
    auto e = entriesOf(rows);
    e[3].ns = "4";  // the triple's second row no longer closes the cycle
    d.prompter.shown.clear();
    auto broken = setManualAssignments(d.prompter, d.ctx(), d.open(), d.w().standings(), d.w().names(), 1, e);
    EXPECT_FALSE(broken.stored);
    EXPECT_EQ(broken.outcome.message, "The Triple must stay as a Triple - North-South Teams 5,4,7");
    EXPECT_TRUE(d.prompter.shown.empty());
    EXPECT_EQ(d.line1(1), before);

    // Swapping two teams between a pair and the triple keeps the cycle and writes line 2 as the
    // triple is laid out: A-B, B-C, C-A.
    e = entriesOf(rows);
    e[1] = {"3", "5"};
    e[2] = {"4", "7"};
    e[3] = {"6", "4"};
    e[4] = {"7", "6"};
    d.prompter.yes();
    ASSERT_TRUE(
        setManualAssignments(d.prompter, d.ctx(), d.open(), d.w().standings(), d.w().names(), 1, e).stored);
    EXPECT_EQ(d.line1(1, 2), (Pairs{{2, 1}, {5, 3}, {4, 6}, {6, 7}, {7, 4}}));
}

// Each bad cell is refused with reason Invalid: a non-number, a negative, a value too large to be
// an entry, and a team beyond the event's 20 team numbers. Rounds 0 and 6 fall outside the five
// built rounds.
TEST(ManualAssign, RefusesBadCellsAndMovesTheLastAssignedRound) {
    DrawWorld d;
    d.build(8, 5, 4);
    d.draw(1);
    auto rows = assignmentGrid(d.open(), 1);
    struct Bad {
        std::string cell, message;
    };
    for (const auto& b :
         std::vector<Bad>{{"x", kEntriesNumeric},
                          {"-3", "A/B - Table 1 NS: -3 entry invalid"},
                          {"40000", "A/B - Table 1 NS: 40000 entry invalid"},
                          {"99", "Invalid Team 99 at A/B - Table 1 (the event has 20 team numbers)"}}) {
        auto e = entriesOf(rows);
        e[0].ns = b.cell;
        auto r = setManualAssignments(d.prompter, d.ctx(), d.open(), d.w().standings(), d.w().names(), 1, e);
        EXPECT_FALSE(r.stored);
        EXPECT_EQ(r.outcome.message, b.message);
        EXPECT_EQ(r.outcome.reason, app::Reason::Invalid);
    }
    for (int round : {0, 6})
        EXPECT_EQ(
            setManualAssignments(d.prompter, d.ctx(), d.open(), d.w().standings(), d.w().names(), round, {})
                .outcome.message,
            "Pls set Round number");
    // No refusal reached the prompter, so every check ran before any question.
    EXPECT_TRUE(d.prompter.shown.empty());

    // Round 5 can be assigned by hand before rounds 2 to 4 are drawn, and storing it moves the
    // event's current round to 5.
    auto e = entriesOf(assignmentGrid(d.open(), 5));
    e[0] = {"1", "8"};
    e[1] = {"2", "7"};
    e[2] = {"3", "6"};
    e[3] = {"4", "5"};
    d.prompter.yes();
    ASSERT_TRUE(
        setManualAssignments(d.prompter, d.ctx(), d.open(), d.w().standings(), d.w().names(), 5, e).stored);
    EXPECT_EQ(d.ev().CurrentRound, 5);
    EXPECT_EQ(d.comp(1).event.TableAssign(1, 5, 3), 17);
}

// Of 102 teams, 100 are made missing, which is the limit. The list was saved from 100 down to 1
// but reads back from 1 upward. Making 7 present leaves 7, 101 and 102 as the three present teams.
TEST(ManualAssign, MissingTeamsListAndLimit) {
    DrawWorld d;
    d.build(102, 2, 4);
    ASSERT_TRUE(markMissing(d.open(), d.w().standings(), 1));
    std::vector<int> hundred;
    for (int t = 100; t >= 1; --t) hundred.push_back(t);
    saveMissingDetails(d.open(), d.w().standings(), hundred);
    EXPECT_EQ(markMissing(d.open(), d.w().standings(), 101).message, "At most 100 teams can be missing");
    EXPECT_EQ(markMissing(d.open(), d.w().standings(), 1).message, "Team 1 is not a present team");
    EXPECT_EQ(missingTeamList(d.open(), d.w().names()).size(), 100u);
    EXPECT_EQ(missingTeamList(d.open(), d.w().names())[0].text, "   1  ");
    EXPECT_TRUE(markPresent(d.open(), d.w().standings(), 7));
    EXPECT_EQ(markPresent(d.open(), d.w().standings(), 7).message, "Team 7 is not missing");
    auto present = presentTeamList(d.open(), d.w().names());
    ASSERT_EQ(present.size(), 3u);
    EXPECT_EQ(present[0].team, 7);
    auto stored = d.store().readSlot(d.ev().Components[2]).event;
    // The stored list is indexed from 1, so with 7 removed index 7 holds 8.
    EXPECT_EQ(stored.MissingTeams[7], 8);  // the list stays sorted, without 7
    EXPECT_TRUE(d.w().standings().TeamMissing[8]);
    EXPECT_FALSE(d.w().standings().TeamMissing[7]);
}

// Each list of teams is checked as a whole: an unknown team, a repeat, zero or a negative refuses
// the entire call and leaves the stored missing list untouched.
TEST(ManualAssign, SeveralTeamsMoveTogetherOrNotAtAll) {
    DrawWorld d;
    d.build(8, 2, 4);
    // Reads the missing list back from storage, so the checks see what was written, not only what
    // is held in memory.
    auto missing = [&] { return d.store().readSlot(d.event).event.MissingTeams; };
    const auto before = missing();
    struct Case {
        std::vector<int> teams;
        std::string refusal;
    } refusals[] = {{{3, 9}, "Team 9 is not a present team"},
                    {{3, 3}, "Team 3 is named twice"},
                    {{0}, "Team 0 is not a present team"},
                    {{4, -1}, "Team -1 is not a present team"}};
    for (const auto& c : refusals) {
        EXPECT_EQ(markMissing(d.open(), d.w().standings(), c.teams).message, c.refusal);
        EXPECT_EQ(missing(), before) << "nothing is stored when one team is refused";
    }
    EXPECT_TRUE(markMissing(d.open(), d.w().standings(), std::vector<int>{5, 3}));
    // Team 4 is not missing, so the whole call is refused and team 3 stays missing.
    EXPECT_EQ(markPresent(d.open(), d.w().standings(), std::vector<int>{3, 4}).message,
              "Team 4 is not missing");
    // The teams were given as 5, 3 but are stored sorted from index 1.
    EXPECT_EQ(missing()[1], 3);
    EXPECT_EQ(missing()[2], 5);
    EXPECT_TRUE(markPresent(d.open(), d.w().standings(), std::vector<int>{5, 3}));
    EXPECT_EQ(missing(), before);
}

// A team with results leaves the standings when it is marked missing: the scorer is told which
// rounds and asked first; No changes nothing.
TEST(ManualAssign, MarkingATeamWithResultsMissingAsksFirst) {
    DrawWorld d;
    d.build(8, 3, 4);
    // All three rounds are drawn and scored, so team 5 has results in rounds 1 to 3 and the
    // question names that range.
    for (int r = 1; r <= 3; ++r) {
        d.draw(r);
        d.scoreLowerWins(r);
    }
    d.prompter.shown.clear();
    d.prompter.no();
    EXPECT_TRUE(
        markMissingAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), {5}, {}).wasDeclined());
    EXPECT_EQ(d.prompter.questions(),
              (std::vector<std::string>{
                  "Team 5 has results in rounds 1 to 3: marking it missing takes it out of the standings. "
                  "Are you sure?"}));
    // After No, neither the stored event nor the in-memory standings show team 5 as missing.
    EXPECT_FALSE(isMissingTeam(d.store().readSlot(d.event).event, 5));
    EXPECT_FALSE(d.w().standings().TeamMissing[5]);

    d.prompter.shown.clear();
    d.prompter.yes();
    auto o = markMissingAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), {5}, {});
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(d.prompter.questions().size(), 1u) << "every round is played: no draw to offer again";
    EXPECT_TRUE(isMissingTeam(d.store().readSlot(d.event).event, 5));
}

// Once a round is drawn, a team marked missing still sits in its draw: the scorer is told and offered
// the draw of that round again, which leaves the missing teams out.
TEST(ManualAssign, MarkingATeamMissingOffersToDrawTheDrawnRoundAgain) {
    DrawWorld d;
    d.build(8, 3, 4);
    d.draw(1);
    // Round 2 is drawn after teams 3 and 6 are given results, so both sit in its draw when they
    // are marked missing.
    d.scoreLowerWins(1, 4);  // 3 and 6 have results only in round 1
    d.draw(2);
    const auto round2 = d.line1(2);
    const std::string offer =
        "Round 2 is drawn with teams 3 and 6, now missing, in it. Do you wish to draw round 2 again?";

    d.prompter.shown.clear();
    // Yes to the results question and No to the redraw: the teams become missing, but round 2
    // keeps its draw and the outcome warns about it.
    d.prompter.yes().no();
    // The teams are given as 6, 3, while the offer names them in ascending order as 3 and 6.
    auto o = markMissingAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), {6, 3}, {});
    EXPECT_EQ(d.prompter.questions().back(), offer);
    EXPECT_TRUE(o.ok) << "the teams are missing, the draw is as it was";
    EXPECT_EQ(o.message, "The draw of round 2 still holds a missing team");
    EXPECT_EQ(d.line1(2), round2);

    ASSERT_TRUE(markPresent(d.open(), d.w().standings(), std::vector<int>{3, 6}));
    d.prompter.shown.clear();
    d.prompter.yes().yes().yes();  // the results, the offer, round 1's outstanding boards
    o = markMissingAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), {6, 3}, {});
    EXPECT_EQ(o.message, "Round 2 drawn (Over All Sections)");
    EXPECT_EQ(d.prompter.questions()[1], offer);
    auto pairs = d.line1(2);
    // Six teams remain, so the new draw of round 2 has three pairs.
    EXPECT_EQ(pairs.size(), 3u);
    for (auto [x, y] : pairs)
        for (int team : {x, y}) EXPECT_TRUE(team != 3 && team != 6) << team;
}

// There are 43 table positions, so table 44 is refused. Sitters are listed by team number and
// stored in that order from index 1, e.g. team 3 at slot 1 and team 9's table 5 at slot 2.
TEST(ManualAssign, SittersAreKeptSortedAndLimitedToFreeTables) {
    DrawWorld d;
    d.build(84, 2, 4);  // 42 tables a line: 43 table positions
    EXPECT_TRUE(addSitter(d.open(), d.w().names(), 9, 5));
    EXPECT_EQ(addSitter(d.open(), d.w().names(), 10, 5).message, "Table 5 is taken by another sitter");
    EXPECT_EQ(addSitter(d.open(), d.w().names(), 9, 6).message, "Team 9 is a sitter already");
    EXPECT_EQ(addSitter(d.open(), d.w().names(), 11, 44).message, "The event has no table 44 for a sitter");
    EXPECT_EQ(addSitter(d.open(), d.w().names(), 500, 6).message, "Team 500 is not a present team");
    EXPECT_TRUE(addSitter(d.open(), d.w().names(), 3, 7));
    EXPECT_EQ(sitterList(d.open()), (std::vector<Sitter>{{3, 7}, {9, 5}}));
    auto stored = d.store().readSlot(d.ev().Components[1]).event;
    EXPECT_EQ(stored.SitterTeam[1], 3);
    EXPECT_EQ(stored.SitterSetting[2], 5);
    // Tables 5 and 7 are taken, so the free tables run 1, 2, 3, 4, 6 and index 4 is table 6.
    EXPECT_EQ(freeTables(d.open())[4].label, "A/B - Table 6");
    auto many = sitterList(d.open());
    // The free table list is not refreshed inside the loop, so each new sitter takes the next free
    // table in order until there are 39 sitters.
    for (int t = 20; many.size() < 39; ++t)
        many.push_back({t, freeTables(d.open())[many.size() - 2].position});
    saveSitterDetails(d.open(), many);
    ASSERT_TRUE(addSitter(d.open(), d.w().names(), 70, freeTables(d.open()).back().position));
    EXPECT_EQ(sitterList(d.open()).size(), 40u);
    // The 84 teams less 40 sitters leave 44 choices.
    EXPECT_TRUE(sitterTeamChoices(d.open(), d.w().names()).size() == 44u);
    EXPECT_EQ(addSitter(d.open(), d.w().names(), 60, 1).message, "At most 40 teams can be sitters");
    EXPECT_EQ(removeSitter(d.open(), 61).message, "Team 61 is not a sitter");
    EXPECT_TRUE(removeSitter(d.open(), 9));
    EXPECT_TRUE(addSitter(d.open(), d.w().names(), 60, 5));  // 9's table is free again
}

TEST(ManualAssign, SittersTakeTheirTablesInTheDraw) {
    DrawWorld d;
    d.build(8, 5, 4);
    d.draw(1);
    d.scoreLowerWins(1);
    ASSERT_TRUE(addSitter(d.open(), d.w().names(), 6, 1));  // even: East-West in line 1
    ASSERT_TRUE(addSitter(d.open(), d.w().names(), 1, 4));  // odd: North-South in line 1
    d.draw(2);
    auto pairs = d.line1(2);
    EXPECT_EQ(pairs[0].second, 6);
    EXPECT_EQ(pairs[3].first, 1);
}
