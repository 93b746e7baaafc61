// The draw of a round over a real event: what it writes into both lines and the board cells, its
// questions and refusals, triples, missing teams and sections.
#include <gtest/gtest.h>

#include "DrawAsking.h"
#include "draw/ManualAssign.h"
#include "support/DrawWorld.h"

using namespace kestrova;
using namespace kestrova::draw;
using kestrova::test::DrawWorld;
using Pairs = std::vector<std::pair<int, int>>;

// Components 1 and 2 hold the same matches with the seats swapped: in component 1 team 2t-1 sits
// North-South at table t, and in component 2 team 2t does. The third index of TableAssign here is
// checked against 1 for every table in round 1, the board set each table starts on.
TEST(RoundDraw, FirstRoundWritesBothLinesAndTheSeatsAndIsSaved) {
    DrawWorld d;
    d.build(8, 5, 4);
    EXPECT_EQ(d.draw(1).message, "Round 1 drawn (Over All Sections)");
    EXPECT_EQ(d.line1(1), (Pairs{{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
    // Reading the second component's line gives every pair reversed, so both lines must be written
    // for the draw to be whole.
    EXPECT_EQ(d.line1(1, 2), (Pairs{{2, 1}, {4, 3}, {6, 5}, {8, 7}}));
    auto& a = d.comp(1);
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(a.event.TableAssign(t, 1, 3), 1);
        for (int b = 1; b <= 4; ++b) {
            EXPECT_EQ(a.boards.at(b, t).NSTeam, 2 * t - 1);
            EXPECT_EQ(d.comp(2).boards.at(b, t).NSTeam, 2 * t);
        }
        // Board 5 is the first board of round 2, because each round uses four boards; drawing
        // round 1 must not reach into it.
        EXPECT_EQ(a.boards.at(5, t).NSTeam, 0);  // the next round's boards are untouched
    }
    // Each component is read back from the store instead of from memory, so this checks what was
    // saved, not just what was set.
    for (int s : eventComponents(d.store(), d.event)) {
        auto stored = d.store().readSlot(s);
        EXPECT_EQ(stored.event.CurrentRound, 1);
        EXPECT_EQ(stored.event.RoundDrawn[1], 1);
        // TableAssign(1, 1, 1) is table 1's North-South team in round 1: team 1 in the first
        // component and team 2 in the other.
        EXPECT_EQ(stored.event.TableAssign(1, 1, 1), s == d.ev().Components[1] ? 1 : 2);
    }
    EXPECT_EQ(d.store().readSlot(d.event).event.CurrentRound, 1);
}

TEST(RoundDraw, LaterRoundsFollowTheRankingWithoutRepeats) {
    DrawWorld d;
    d.build(8, 5, 4);
    d.draw(1);
    // Lower numbers win every match, so the ranking after round 1 is the winners 1, 3, 5, 7
    // followed by the losers 2, 4, 6, 8.
    d.scoreLowerWins(1);
    d.draw(2);
    // Winners 1, 3, 5, 7 then losers 2, 4, 6, 8, each group in number order.
    EXPECT_EQ(d.line1(2), (Pairs{{1, 3}, {5, 7}, {2, 4}, {6, 8}}));
    for (int r = 2; r <= 4; ++r) {
        d.scoreLowerWins(r);
        d.draw(r + 1);
    }
    // Five rounds of four tables make 20 meetings. A count of 1 for each meeting and a size of 20
    // together mean no pair met twice across the whole event.
    auto met = d.meetings(5);
    for (auto& m : met) EXPECT_EQ(met.count(m), 1u) << m.first << "-" << m.second;
    EXPECT_EQ(met.size(), 20u);
}

TEST(RoundDraw, OutstandingResultsAreAskedAboutFirst) {
    DrawWorld d;
    d.build(8, 5, 4);
    d.draw(1);
    // The second argument leaves that many results unscored, which is what the question counts
    // below.
    d.scoreLowerWins(1, 5);  // all 4 boards of the last table and one of the table before
    // The queued No answers the outstanding-results question, so the draw is declined before
    // anything is written, as the unchanged round and empty line below show.
    d.prompter.no();
    EXPECT_TRUE(drawRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 2, {}).wasDeclined());
    ASSERT_EQ(d.prompter.questions().size(), 1u);
    EXPECT_EQ(d.prompter.questions()[0],
              "5 results outstanding at Tables 3, 4: Are you sure you want to Assign?");
    EXPECT_EQ(d.ev().CurrentRound, 1);
    EXPECT_TRUE(d.line1(2).empty());
    // The same call with Yes queued now draws round 2 and moves the current round on.
    d.prompter.yes();
    EXPECT_TRUE(drawRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 2, {}));
    EXPECT_EQ(d.ev().CurrentRound, 2);
}

TEST(RoundDraw, OddFieldGetsATripleAtTheFootWithShortBlocks) {
    DrawWorld d;
    d.build(8, 5, 4);  // short set 2
    // With team 8 missing, seven teams remain, so the foot of the ranking must play as a triple.
    d.setMissing({8});
    d.prompter.no();
    EXPECT_TRUE(drawRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 1, {})
                    .wasDeclined());  // the triple is declined: nothing drawn
    EXPECT_EQ(d.prompter.questions().back(), "Round 1 needs a Triple: confirm a SHORT Triple?");
    EXPECT_TRUE(d.line1(1).empty());
    EXPECT_EQ(d.draw(1).message, "Round 1 drawn (Over All Sections), Short Triple");
    // The triple 5, 6, 7 takes tables 3 to 5, and each of its teams sits North-South once and
    // East-West once across those tables.
    EXPECT_EQ(d.line1(1), (Pairs{{1, 2}, {3, 4}, {5, 7}, {6, 5}, {7, 6}}));
    EXPECT_EQ(d.line1(1, 2), (Pairs{{2, 1}, {4, 3}, {5, 6}, {6, 7}, {7, 5}}));
    auto& a = d.comp(1).event;
    // TripleTable records the triple's first table. RoundTriple is 2 for this short triple and 1
    // for the long triple in the test below.
    EXPECT_EQ(a.TripleTable[1], 3);
    EXPECT_EQ(a.RoundTriple[1], 2);
    EXPECT_EQ(d.ev().RoundTriple[1], 2);
    EXPECT_EQ(d.comp(1).boards.at(2, 3).NSTeam, 5);
    // Table 3 holds board 2 but not board 3, while the ordinary table 2 holds board 3, so only the
    // triple's tables are cut to the short set.
    EXPECT_EQ(d.comp(1).boards.at(3, 3).NSTeam, 0);  // a short triple plays 2 boards
    EXPECT_EQ(d.comp(1).boards.at(3, 2).NSTeam, 3);
}

// The draw asks nothing itself: it stops at the first question its answers leave open, having
// written nothing, and goes on when the caller passes the answer in.
TEST(RoundDraw, TheDrawStopsAtEachOpenQuestionUntilTheAnswersArePassedIn) {
    DrawWorld d;
    d.build(10, 5, 4);
    // Nine teams remain, so round 2 also needs a triple. Its question comes after the outstanding
    // results and before the sitter clash.
    d.setMissing({10});
    d.draw(1);
    d.scoreLowerWins(1, 4);
    ASSERT_TRUE(addSitter(d.open(), d.w().names(), 1, 1));
    // Both teams are registered as sitters, at tables 1 and 2, and they rank so as to meet in
    // round 2, which raises the sitter question.
    ASSERT_TRUE(addSitter(d.open(), d.w().names(), 7, 2));  // 1 and 7 meet at the top of round 2
    // The prompter is emptied so that the check at the end shows drawRound itself showed nothing.
    d.prompter.shown.clear();

    DrawAnswers answers;
    std::vector<std::string> asked;
    // Each pass calls drawRound afresh with every answer gathered so far, and the draw returns the
    // next question those answers leave open.
    for (;;) {
        DrawStep step = drawRound(d.open(), d.w().standings(), d.w().names(), 2, {}, answers);
        if (!step.question) {
            EXPECT_EQ(step.outcome.message, "Round 2 drawn (Over All Sections), Short Triple");
            break;
        }
        EXPECT_EQ(d.ev().CurrentRound, 1) << "nothing is written while a question is open";
        asked.push_back(step.question->text);
        switch (step.question->kind) {
            // Each case answers only its own kind. A later pass gets past it because the answer
            // stays in `answers`.
            case DrawQuestion::Kind::Outstanding:
                answers.outstandingAccepted = true;
                break;
            case DrawQuestion::Kind::Triple:
                answers.tripleConfirmed = true;
                break;
            case DrawQuestion::Kind::Sitters:
                // The clash is recorded with false. The draw then keeps 1 against 7 as the first
                // pair, as the last check shows.
                answers.sitters.record(step.question->clash, false);
                break;
            case DrawQuestion::Kind::Round:
                // FAIL() returns from the test, so this case does not fall through into Redraw.
                FAIL() << "the draw button asks no round confirmation";
            case DrawQuestion::Kind::Redraw:
                FAIL() << "nothing is lost";
        }
        // This bounds the loop in case the draw kept asking the same question.
        ASSERT_LT(asked.size(), 5u);
    }
    EXPECT_EQ(asked,
              (std::vector<std::string>{
                  "4 results outstanding at Tables 5, 6: Are you sure you want to Assign?",
                  "Round 2 needs a Triple: confirm a SHORT Triple?",
                  "Teams 1 and 7 are both Sitters: Team 7 sits at Table 2. Do you wish to reassign ?"}));
    EXPECT_TRUE(d.prompter.shown.empty());
    EXPECT_EQ(d.ev().CurrentRound, 2);
    EXPECT_EQ(d.line1(2).front(), (std::pair<int, int>{1, 7}));  // 7 gave up its table to play 1
}

TEST(RoundDraw, LongTripleIsRefusedInTheLastRoundAndItsTeamsSitOutTheNextRound) {
    DrawWorld d;
    // Three rounds, so round 3 is the last one and the long triple is refused there below.
    d.build(8, 3, 4);
    d.setMissing({8});
    DrawChoices lng;
    lng.longTriple = true;
    d.draw(1, lng);
    EXPECT_EQ(d.comp(1).event.RoundTriple[1], 1);
    // Board 4, the last board of the round, is seated at the triple's table, unlike the short
    // triple's two boards.
    EXPECT_EQ(d.comp(1).boards.at(4, 3).NSTeam, 5);  // a long triple plays the whole set
    d.scoreLowerWins(1);
    // Teams 5, 6 and 7 played the long triple, so round 2 pairs only 1 to 4. Four is even, so no
    // short triple is asked for.
    d.draw(2);  // SHORT isn't needed: 4 teams left after the triple's teams are left out
    auto texts = d.prompter.messages();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "A Long Triple Part 2 Teams 5, 6, 7 excluded from this assignment"),
              texts.end());
    for (auto [x, y] : d.line1(2)) EXPECT_TRUE(x < 5 && y < 5 && x != 7 && y != 7);
    d.scoreLowerWins(2);
    d.prompter.shown.clear();
    // The refusal comes back as the message without a single question being asked.
    EXPECT_EQ(drawRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 3, lng).message,
              kLongTripleLastRound);
    EXPECT_TRUE(d.prompter.questions().empty());
}

TEST(RoundDraw, TeamsThatPlayedATripleAreSkippedForTheNextOne) {
    DrawWorld d;
    d.build(10, 4, 4);
    d.setMissing({10});
    // With nine teams the first-round triple is at the foot, teams 7, 8 and 9.
    d.draw(1);  // triple 7, 8, 9
    d.scoreLowerWins(1);
    d.draw(2);
    auto& a = d.comp(1).event;
    ASSERT_GT(a.TripleTable[2], 0);
    // The round-2 triple spans three tables from TripleTable[2], and every seat there holds a team
    // below 7, so no team plays a triple twice running.
    for (int t = a.TripleTable[2]; t < a.TripleTable[2] + 3; ++t) {
        EXPECT_LT(a.TableAssign(t, 2, 1), 7);
        EXPECT_LT(a.TableAssign(t, 2, 2), 7);
    }
}

TEST(RoundDraw, MissingTeamsAreNotDrawn) {
    DrawWorld d;
    d.build(8, 5, 4);
    d.draw(1);
    d.scoreLowerWins(1);
    // Six teams remain, so three pairs are expected, and neither missing team may sit on either
    // side.
    d.setMissing({3, 6});
    d.draw(2);
    auto pairs = d.line1(2);
    EXPECT_EQ(pairs.size(), 3u);
    for (auto [x, y] : pairs) {
        EXPECT_NE(x, 3);
        EXPECT_NE(y, 6);
        EXPECT_NE(x, 6);
        EXPECT_NE(y, 3);
    }
}

TEST(RoundDraw, RedrawingARoundClearsItsOldBlocksAndTheNextRound) {
    DrawWorld d;
    d.build(8, 5, 4);
    d.draw(1);
    d.scoreLowerWins(1);
    d.draw(2);
    // Round 3 was drawn while round 2 had no results yet, so redrawing round 2 only has to clear
    // round 3's draw.
    d.draw(3);  // drawn by hand, before round 2 started: it holds nothing yet
    // Two Yes answers: one for the round and one for clearing round 3's draw, whose text is
    // checked below.
    d.prompter.yes().yes();
    EXPECT_TRUE(drawSelectedRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 2, {}));
    EXPECT_EQ(d.prompter.questions().back(),
              "Drawing round 2 again clears the draw of round 3. Are you sure you want to draw round 2?");
    EXPECT_TRUE(d.line1(3).empty());
    for (int t = 1; t <= 4; ++t)
        for (int b = 9; b <= 12; ++b) EXPECT_EQ(d.comp(1).boards.at(b, t).NSTeam, 0);
    EXPECT_EQ(d.ev().CurrentRound, 2);
}

// Drawing a round again throws away its results and everything after it: it says what first, never
// loses results on a plain Yes when the caller keeps them, and leaves the later rounds wholly empty.
TEST(RoundDraw, RedrawingARoundWithResultsSaysWhatGoesAndClearsTheLaterRoundsWholly) {
    DrawWorld d;
    d.build(8, 5, 4);
    for (int r = 1; r <= 3; ++r) {
        d.draw(r);
        d.scoreLowerWins(r);
    }
    d.draw(4);
    // Leaving 12 of round 4 unscored gives the 20 results of round 4 in the loss text: the fully
    // scored round 3 counts 32, and 32 less 12 is 20.
    d.scoreLowerWins(4, 12);
    d.draw(5);
    auto& a = d.comp(1);
    // Board 13 is the first board of round 4. A typed contract, a VP result and a match adjustment
    // are added so the checks below can see that these are kept or cleared too.
    a.contracts.at(13, 1).Contract = 17;  // round 4's first board at table 1 was typed as a contract
    a.contracts.at(13, 1).Declarer = 'N';
    a.event.TeamVPResult(1, 4) = 1500;
    a.event.MatchAdjusts[1] = {1, 1, 4, 2.0f, 0.0f};
    // This copy is the baseline for the DiscardResults::No call, which must leave the boards,
    // contracts, seats and adjustments as they are.
    const auto before = d.comp(1);
    const std::string loss =
        "Drawing round 3 again loses 32 results of round 3 and 20 of round 4, and clears the draws of "
        "rounds 4 and 5.";
    EXPECT_EQ(redrawLoss(d.store(), d.event, 3).text(), loss);

    d.prompter.shown.clear();
    // Yes confirms the round and No declines the loss, so both questions are asked and the redraw
    // is declined.
    d.prompter.yes().no();
    EXPECT_TRUE(
        drawSelectedRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 3, {}).wasDeclined());
    EXPECT_EQ(d.prompter.questions(),
              (std::vector<std::string>{"Confirm you wish to do a Round 3 Draw ?",
                                        loss + " Are you sure you want to draw round 3?"}));
    d.prompter.yes();
    // Passing DiscardResults::No refuses the loss in advance. The result carries the loss text and
    // kResultsKept, and nothing changes.
    auto kept = drawSelectedRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 3, {},
                                        DiscardResults::No);
    EXPECT_EQ(kept.message, loss + " " + kResultsKept);
    EXPECT_TRUE(d.comp(1).boards == before.boards && d.comp(1).contracts == before.contracts &&
                d.comp(1).event.TableAssign == before.event.TableAssign &&
                d.comp(1).event.MatchAdjusts == before.event.MatchAdjusts)
        << "nothing was changed";
    EXPECT_EQ(d.ev().CurrentRound, 5);

    d.prompter.shown.clear();
    d.prompter.yes();
    // DiscardResults::Yes answers the loss in advance, so only the round confirmation is asked.
    EXPECT_TRUE(drawSelectedRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 3, {},
                                        DiscardResults::Yes));
    EXPECT_EQ(d.prompter.questions().size(), 1u) << "the loss was answered in advance";
    for (int k : {1, 2}) {
        auto stored = d.store().readSlot(d.ev().Components[k]);
        for (int t = 1; t <= 5; ++t) {
            for (int r : {4, 5}) {
                EXPECT_EQ(events::tableMatch(stored.event, t, r), events::TableMatch{});
                EXPECT_EQ(stored.event.TeamVPResult(t, r), events::kNoVPs);
            }
            // Boards 9 to 20 are rounds 3 to 5. All of them lose their scores and contracts, but
            // only boards above 12 lose their seating, because round 3 is drawn again.
            for (int b = 9; b <= 20; ++b) {
                EXPECT_EQ(stored.contracts.at(b, t).NSScore, events::kUnscored) << k << " " << t << " " << b;
                EXPECT_EQ(stored.contracts.at(b, t).Contract, 0);
                if (b > 12) {
                    EXPECT_EQ(stored.boards.at(b, t), events::BoardCell{});
                }
            }
        }
        EXPECT_EQ(stored.event.MatchAdjusts[1].InUse, 0);
        EXPECT_EQ(stored.event.RoundDrawn[4], 0);
        EXPECT_EQ(stored.event.CurrentRound, 3);
    }
    EXPECT_EQ(d.line1(3).size(), 4u);
    EXPECT_EQ(d.ev().RoundDrawn[5], 0);
}

TEST(RoundDraw, ARoundIsNotDrawnBeforeTheRoundsBeforeIt) {
    DrawWorld d;
    d.build(8, 5, 4);
    d.draw(1);
    d.scoreLowerWins(1);
    d.prompter.shown.clear();
    // Neither entry point draws past an undrawn round. Both refuse with a message, asking nothing
    // and changing nothing.
    EXPECT_EQ(drawSelectedRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 3, {}).message,
              "Round 2 must be drawn before round 3");
    EXPECT_EQ(drawRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 4, {}).message,
              "Round 2 must be drawn before round 4");
    EXPECT_TRUE(d.prompter.questions().empty());
    EXPECT_TRUE(d.line1(3).empty());
    EXPECT_EQ(d.ev().CurrentRound, 1);
}

TEST(RoundDraw, TheButtonOffersTheRoundAfterTheLastStartedOne) {
    DrawWorld d;
    d.build(8, 2, 4);
    auto details = assignDetails(d.open(), {});
    EXPECT_EQ(details.roundToDraw, 1);
    EXPECT_EQ(details.status, "Round 1 Draw over all Sections (New Session)");
    d.draw(1);
    details = assignDetails(d.open(), {});
    // A drawn round with no results yet is still offered, so it can be drawn again.
    EXPECT_EQ(details.roundToDraw, 1);  // not started: it can be drawn again
    d.scoreLowerWins(1, 3);
    details = assignDetails(d.open(), {});
    EXPECT_EQ(details.roundToDraw, 2);
    EXPECT_EQ(details.status, "Round 1 in progress: 3 results outstanding");
    EXPECT_EQ(details.lastCompletedRound, 0);
    EXPECT_EQ(details.lastAssignedRound, 1);
    EXPECT_EQ(details.numberOfTeams, 8);
    EXPECT_FALSE(details.longTriple);  // the last round is never LONG
    d.scoreLowerWins(1);
    details = assignDetails(d.open(), {});
    EXPECT_EQ(details.status, "Round 2 Draw over all Sections");
    EXPECT_EQ(details.lastCompletedRound, 1);
    d.draw(2);
    d.scoreLowerWins(2);
    details = assignDetails(d.open(), {});
    // With both rounds of this event scored, no round is offered and 0 stands for none.
    EXPECT_EQ(details.roundToDraw, 0);
    EXPECT_EQ(details.status, "Competition Complete");
    EXPECT_EQ(details.lastCompletedRound, 2);
}

TEST(RoundDraw, OutlookSeesADeadEndOneRoundAhead) {
    DrawWorld d;
    d.build(4, 4, 4);
    d.draw(1);
    d.scoreLowerWins(1);
    d.draw(2);
    d.scoreLowerWins(2);
    auto out = assignDetails(d.open(), {}).outlook;
    // After two rounds each of the four teams still has one opponent it has not met, so round 3
    // can be drawn.
    EXPECT_EQ(out.round, 3);
    EXPECT_TRUE(out.possible);
    d.draw(3);
    d.scoreLowerWins(3);
    out = assignDetails(d.open(), {}).outlook;
    EXPECT_EQ(out.round, 4);
    // After three rounds every team has met the other three, so round 4 has no draw without a
    // repeat meeting.
    EXPECT_FALSE(out.possible);
    EXPECT_EQ(out.text, "Round 4 cannot be drawn without a repeat meeting");
    // The draw itself refuses, and Danish pairs 1-2, 3-4 whatever has met.
    d.prompter.shown.clear();
    EXPECT_EQ(drawRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 4, {}).message,
              unableToAssignMessage());
    // The call is repeated to keep the refused outcome for fewestRepeatsMayHelp, which says the
    // fewest-repeats draw may help unless Danish was chosen.
    auto refused = drawRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 4, {});
    EXPECT_TRUE(fewestRepeatsMayHelp(refused, {}));
    DrawChoices danish;
    danish.danish = true;
    EXPECT_FALSE(fewestRepeatsMayHelp(refused, danish));
    EXPECT_TRUE(assignDetails(d.open(), danish).outlook.possible);
    // The draw with the fewest repeats says which teams meet again.
    DrawChoices fewest;
    fewest.fewestRepeats = true;
    // The fewest-repeats draw pairs 1-2 and 3-4 again and names the round each pair first met.
    EXPECT_EQ(d.draw(4, fewest).message,
              "Round 4 drawn (Over All Sections) with 2 repeat meetings: 1 v 2 (round 1), 3 v 4 (round 1)");
    d.draw(4, danish);

    // Seven teams: after 1-2, 3-4 and the triple 5, 6, 7 no three of 1 to 4 are strangers, so the
    // next triple needs a team that has played one.
    DrawWorld five;
    five.build(8, 3, 4);
    // Team 8 is missing, so round 1 is 1-2, 3-4 and the triple 5, 6, 7. The triple's teams cannot
    // play the next triple, and any three of 1 to 4 include a pair that has met.
    five.setMissing({8});
    five.draw(1);
    auto blocked = assignDetails(five.open(), {}).outlook;
    EXPECT_FALSE(blocked.possible);
    EXPECT_EQ(
        blocked.text,
        "Round 2 cannot be drawn unless a team plays in a Triple more than once (or a Sitter plays in one)");
    DrawChoices retriple;
    retriple.retriple = true;
    // Allowing a team to play in a triple again opens the draw that was blocked.
    EXPECT_TRUE(assignDetails(five.open(), retriple).outlook.possible);
}

namespace {

// Two sections of three tables each, with four boards a round and a short set of 2. The session
// lengths are passed in, so tests can place a new session.
events::NewEventSetup twoSections(std::vector<int> sessions) {
    events::NewEventSetup setup;
    setup.date = "01/06/2024";
    setup.club = "Test Club";
    setup.country = "England";
    setup.sessionRounds = sessions;
    setup.sections = {{"A", "B", "3"}, {"C", "D", "3"}};  // 6 teams each: 1..6 and 7..12
    setup.boardsPerRound = 4;
    setup.shortSet = 2;
    setup.t3LowBoard = 0;
    return setup;
}

// Collects the teams seated in the given pairs, so sections can be compared by their membership
// whatever the order of the pairs.
std::set<int> teamsOf(const Pairs& pairs) {
    std::set<int> s;
    for (auto [x, y] : pairs) {
        s.insert(x);
        s.insert(y);
    }
    return s;
}

}  // namespace

TEST(RoundDraw, SectionsAcrossTheFieldAndWithin) {
    DrawWorld d;
    d.build(twoSections({4}));
    d.draw(1);
    EXPECT_EQ(d.line1(1, 1), (Pairs{{1, 2}, {3, 4}, {5, 6}}));
    // Component 3 is the second section's line, holding teams 7 to 12, while component 1 holds 1
    // to 6.
    EXPECT_EQ(d.line1(1, 3), (Pairs{{7, 8}, {9, 10}, {11, 12}}));
    EXPECT_EQ(d.comp(3).event.TableAssign(1, 1, 3), 1);
    // Higher numbers win: the top six of the ranking are the six winners, 8..12 and 2..6 even.
    d.score(1, [](int ns, int ew) { return ns > ew; });
    d.draw(2);  // across the field
    // Drawn across the field, the first section takes the six winners, which come from both
    // starting sections.
    EXPECT_EQ(teamsOf(d.line1(2, 1)), (std::set<int>{2, 4, 6, 8, 10, 12}));
    EXPECT_EQ(teamsOf(d.line1(2, 3)), (std::set<int>{1, 3, 5, 7, 9, 11}));
    d.score(2, [](int ns, int ew) { return ns > ew; });
    DrawChoices within;
    within.withinSection = true;
    EXPECT_EQ(d.draw(3, within).message, "Round 3 drawn (Within Sections)");
    EXPECT_EQ(teamsOf(d.line1(3, 1)), (std::set<int>{2, 4, 6, 8, 10, 12}));
    // The first test saw RoundDrawn 1 for a draw over all sections; here a within-sections draw
    // leaves 2.
    EXPECT_EQ(d.ev().RoundDrawn[3], 2);
    // Keeping start sections: the blocks of round 1 whatever the ranking.
    d.score(3, [](int ns, int ew) { return ns > ew; });
    DrawChoices keep = within;
    keep.keepStartSection = true;
    d.draw(4, keep);
    // With start sections kept, the first section holds its round-1 teams again whatever the
    // ranking.
    EXPECT_EQ(teamsOf(d.line1(4, 1)), (std::set<int>{1, 2, 3, 4, 5, 6}));
    DrawChoices keepAcross;
    keepAcross.keepStartSection = true;
    // Keeping start sections is refused when the draw is not within sections.
    EXPECT_EQ(drawRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 4, keepAcross).message,
              kAcrossWithStartSection);
}

TEST(RoundDraw, NewSessionRefusesWithinSections) {
    DrawWorld d;
    d.build(twoSections({2, 2}));
    d.draw(1);
    d.scoreLowerWins(1);
    d.draw(2);
    d.scoreLowerWins(2);
    DrawChoices within;
    within.withinSection = true;
    // Round 3 opens the second session, so a within-sections draw is refused here and in the
    // selected-round draw.
    EXPECT_EQ(drawRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 3, within).message,
              kWithinAtNewSession);
    EXPECT_EQ(
        drawSelectedRoundAsking(d.prompter, d.open(), d.w().standings(), d.w().names(), 3, within).message,
        kSelectedWithinAtNewSession);
    auto details = assignDetails(d.open(), {});
    EXPECT_EQ(details.roundToDraw, 3);
    EXPECT_TRUE(details.newSession);
    EXPECT_FALSE(details.withinSectionEnabled);
    d.draw(3);
    auto s2 = componentsOfRound(d.store(), d.event, 3);
    // Round 3's components are those of the new session, four of them for two sections, and its
    // first table starts on board set 1 again.
    ASSERT_EQ(s2.size(), 4u);
    EXPECT_EQ(d.store().slot(s2[0]).event.TableAssign(1, 3, 3), 1);  // the session's own first board set
}

TEST(RoundDraw, RematchesAcrossSessionsOnlyWhenAllowed) {
    auto setup = twoSections({2, 2});
    setup.sections = {{"A", "B", "2"}};  // 4 teams
    for (bool allow : {false, true}) {
        DrawWorld d;
        d.build(setup);
        // After 1-2, 3-4 and then 1-3, 2-4, team 1 has met every team except 4.
        d.draw(1);  // 1-2, 3-4
        d.scoreLowerWins(1);
        d.draw(2);  // 1-3, 2-4
        d.scoreLowerWins(2);
        DrawChoices ch;
        ch.allowRematch = allow;
        d.draw(3, ch);
        auto s2 = componentsOfRound(d.store(), d.event, 3);
        const auto& c = d.store().slot(s2[0]).event;
        EXPECT_EQ(c.TableAssign(1, 3, 1), 1);
        // Without the rematch allowance team 1 must play 4. With it, the top-down draw takes 2, a
        // meeting from the previous session.
        EXPECT_EQ(c.TableAssign(1, 3, 2), allow ? 2 : 4) << "allow " << allow;
    }
}
