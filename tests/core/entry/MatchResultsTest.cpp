// The match results screen's decisions over a real event: entry by team number, the opponent's
// result, split results, what is stored where, the totals, the awaited list, OK and Cancel.
#include <gtest/gtest.h>

#include "entry/MatchResults.h"
#include "events/EventRounds.h"
#include "reports/EntryReports.h"
#include "scoring/VPScales.h"
#include "standings/Totals.h"
#include "support/MatchWorld.h"

using namespace kestrova;
using app::Answer;
using entry::MatchResults;
using test::MatchWorld;

namespace {

// Short name for the scale most cases set. The VP figures asserted below are read off it: -12 over
// 7 boards is 5-15, 29 is 19-1 and 12 is 15.
constexpr int EBU = scoring::ScaleEBU;

// Runs enterResult through app::runAsking with the test's prompter, so the confirmation an entry
// raises is answered from what was queued on the prompter beforehand. The Outcome is used as a
// bool, or read for its message and wasDeclined.
app::Outcome entered(app::Prompter& p, MatchResults& mr, const std::string& text) {
    return app::runAsking(p, [&](const app::Answers& a) { return mr.enterResult(text, a); });
}
// Same as entered, but for enterSplit, where the selected team's figure and its opponent's are
// typed separately.
app::Outcome enteredSplit(app::Prompter& p, MatchResults& mr, const std::string& team,
                          const std::string& opponent) {
    return app::runAsking(p, [&](const app::Answers& a) { return mr.enterSplit(team, opponent, a); });
}
// Only the ok flag is kept: true when the cancel question was answered Yes, false on No.
bool cancelled(app::Prompter& p, MatchResults& mr) {
    return app::runAsking(p, [&](const app::Answers& a) { return mr.cancel(a); }).ok;
}
// In Imps mode the typed figure is IMPs and the VPs come from the scale. In VPs mode the typed
// figure is the VPs themselves.
constexpr auto Imps = events::ResultsMode::MatchImps;
constexpr auto VPs = events::ResultsMode::MatchVPs;

TEST(MatchResults, ImpsResultStoresBothSidesWithTheScaleVPs) {
    MatchWorld m(Imps);
    m.setScale(EBU);
    m.drawRound(1, {{1, 2}, {3, 4}, {5, 6}});
    MatchResults mr(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
    mr.open();
    ASSERT_EQ(mr.round(), 1);
    ASSERT_EQ(mr.rows().size(), 3u);

    // -12 over 7 boards on the EBU scale is 5-15.
    m.prompter.answer(Answer::Ok).answer(Answer::Ok);
    // Two Oks are queued above, one for each accepted entry's confirmation. An entry without a
    // queued answer would have nothing to reply to its question.
    ASSERT_TRUE(mr.selectTeam("3"));
    ASSERT_TRUE(entered(m.prompter, mr, "-12"));
    EXPECT_EQ(mr.lastConfirmation(),
              "TEAM 3  -12 imps  VPs = 5    Total = 5\nTEAM 4  12 imps  VPs = 15    Total = 15 ?");
    EXPECT_EQ(mr.bigScreenLines(),
              (std::vector<std::string>{"3: -12 IMPs, 5 VPs, TOTAL  5", "4: 12 IMPs, 15 VPs, TOTAL  15"}));
    // A team of the second column: its own value goes to its side (29 IMPs is 19-1).
    ASSERT_TRUE(mr.selectTeam("6"));
    // Team 6 sits second in the pair {5, 6}, so its +29 lands on the second line and -29 on the
    // first.
    ASSERT_TRUE(entered(m.prompter, mr, "29"));
    // The assertions that follow read the component records, so the screen's rows are written to
    // them first.
    mr.storeResults();

    // l1 and l2 are the two lines' component events, indexed (table, round): team 3 plays at table
    // 2.
    auto &l1 = m.comp(1), &l2 = m.comp(2);
    EXPECT_EQ(l1.TeamIMPResult(2, 1), -12);
    EXPECT_EQ(l2.TeamIMPResult(2, 1), 12);
    // VPs are held in hundredths: 5 VPs is 500 and 15 is 1500.
    EXPECT_EQ(l1.TeamVPResult(2, 1), 500);
    EXPECT_EQ(l2.TeamVPResult(2, 1), 1500);
    EXPECT_EQ(l1.TeamIMPResult(3, 1), -29);
    EXPECT_EQ(l2.TeamIMPResult(3, 1), 29);
    EXPECT_EQ(l1.TeamVPResult(3, 1), 100);
    EXPECT_EQ(l2.TeamVPResult(3, 1), 1900);
    // Table 1 got no entry, so both its IMP and VP slots keep their no-result markers.
    EXPECT_EQ(l1.TeamIMPResult(1, 1), events::kNoResult);
    EXPECT_EQ(l1.TeamVPResult(1, 1), events::kNoVPs);
    EXPECT_EQ(l2.TeamVPResult(1, 1), events::kNoVPs);

    auto grid = kestrova::reports::matchScoresGrid(mr, "");
    EXPECT_EQ(grid.saveName, "MatchScores");
    EXPECT_EQ(grid.title, "Match Scores");
    EXPECT_EQ(mr.columnHeads(),
              (std::vector<std::string>{"Section", "Table", "Team", "Team", "VPs", "IMPs", "IMPs"}));
    // Row 1 is table 2. The VP cell joins both sides as "5 - 15", and each side's IMPs follow.
    EXPECT_EQ(mr.rowCells(1), (std::vector<std::string>{"A-B", "2", "3", "4", "5 - 15", "-12", "12"}));
    // The largest IMP figure entered this round, from table 3's 29.
    EXPECT_EQ(mr.roundInfo().highestImps, 29);
    EXPECT_TRUE(m.prompter.messages().empty());
}

TEST(MatchResults, RefusedEntriesShowTheirMessageAndChangeNothing) {
    MatchWorld m(Imps);
    m.setScale(EBU);
    m.drawRound(1, {{1, 2}, {3, 4}, {5, 6}});
    MatchResults mr(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
    mr.open();

    std::vector<std::string> refusals;
    auto refused = [&](const app::Outcome& o) {
        EXPECT_FALSE(o.ok);
        refusals.push_back(o.message);
    };
    // Entering before any team is chosen is the first refusal. The refusals are then collected in
    // order and compared as one list.
    refused(entered(m.prompter, mr, "5"));
    refused(mr.selectTeam("0"));
    refused(mr.selectTeam("x"));
    refused(mr.selectTeam("9"));
    ASSERT_TRUE(mr.selectTeam("1"));
    refused(entered(m.prompter, mr, "250"));
    // Fractional IMPs are refused, while 12.5 is accepted as a VP figure in VPs mode further on.
    refused(entered(m.prompter, mr, "12.5"));
    refused(enteredSplit(m.prompter, mr, "3", "abc"));
    EXPECT_EQ(refusals,
              (std::vector<std::string>{"Please enter Team Number", "Invalid Team Number",
                                        "Invalid Team Number", "Team 9 not found", entry::kImpsRange,
                                        entry::kImpsUnit, entry::kNonNumericInput}));
    // Refusals come back only in the Outcome: the prompter neither shows a message nor asks a
    // question.
    EXPECT_TRUE(m.prompter.messages().empty());
    EXPECT_TRUE(m.prompter.questions().empty());
    for (const auto& r : mr.rows()) EXPECT_FALSE(r.hasResult());

    // Cancel at the confirmation: the totals come back and the team must be typed again.
    m.prompter.answer(Answer::Cancel);
    // Cancel at the confirmation declines the entry, stores nothing and clears the selection, so
    // the team must be typed again.
    EXPECT_TRUE(entered(m.prompter, mr, "3").wasDeclined());
    EXPECT_FALSE(mr.rows()[0].hasResult());
    EXPECT_FALSE(mr.selection().has_value());
    EXPECT_EQ(mr.teamTotal(1), 0);

    m.prompter.answer(Answer::Ok);
    ASSERT_TRUE(mr.selectTeam("1"));
    ASSERT_TRUE(entered(m.prompter, mr, "3"));
    // Choosing the opponent of a table that already has a result is still accepted, but the
    // message warns about it.
    auto again = mr.selectTeam("2");
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.message, "Result already entered?");
}

// method 1 selects point-a-board scoring, as in the PointABoard case. stored1 and stored2 are
// hundredths of a VP.
struct VPsCase {
    const char* name;
    int scale, method, boards;
    const char* entered;
    int stored1, stored2;
};

class VPsModeEntry : public testing::TestWithParam<VPsCase> {};

TEST_P(VPsModeEntry, StoresTheResultAndTheOpponentsShare) {
    const auto& c = GetParam();
    MatchWorld m(VPs, 6, 4, c.boards);
    m.setScale(c.scale, c.method);
    m.drawRound(1, {{1, 2}, {3, 4}, {5, 6}});
    MatchResults mr(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
    mr.open();
    m.prompter.answer(Answer::Ok);
    ASSERT_TRUE(mr.selectTeam("1"));
    auto stored = entered(m.prompter, mr, c.entered);
    ASSERT_TRUE(stored) << stored.message;
    mr.storeResults();
    EXPECT_EQ(m.comp(1).TeamVPResult(1, 1), c.stored1);
    // The opponent gets the rest of the match. On the EBU 20-point form, 12.5 leaves 7.5 (750).
    // Point-a-board over 12 boards shares 24, so 14 leaves 10 (1000).
    EXPECT_EQ(m.comp(2).TeamVPResult(1, 1), c.stored2);
}

// Each instance is named by its case's name field.
INSTANTIATE_TEST_SUITE_P(Scales, VPsModeEntry,
                         testing::Values(VPsCase{"EbuHalf", EBU, 0, 7, "12.5", 1250, 750},
                                         VPsCase{"WbfContinuous", scoring::ScaleWBFC, 0, 7, "12.37", 1237,
                                                 763},
                                         VPsCase{"Wbf25Capped", scoring::ScaleWBF, 0, 7, "3", 300, 2500},
                                         VPsCase{"PointABoard", EBU, 1, 12, "14", 1400, 1000}),
                         [](const testing::TestParamInfo<VPsCase>& i) { return std::string(i.param.name); });

TEST(MatchResults, PointABoardAboveTwiceTheBoardsIsRefused) {
    MatchWorld m(VPs, 6, 4, 12);
    m.setScale(EBU, 1);
    m.drawRound(1, {{1, 2}, {3, 4}, {5, 6}});
    MatchResults mr(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
    mr.open();
    ASSERT_TRUE(mr.selectTeam("1"));
    // Point-a-board allows at most twice the boards: 2 × 12 = 24.
    EXPECT_EQ(entered(m.prompter, mr, "25").message, "Points must be between 0 and 24");
}

TEST(MatchResults, TripleRowsTakeTheirOwnBoardsAndScale) {
    // Five teams: a match at table 1 and a short triple of 3, 4 and 5 at tables 2 to 4.
    MatchWorld m(VPs, 8);
    m.setScale(EBU);
    m.drawRound(1, {{1, 2}, {3, 5}, {4, 3}, {5, 4}}, 2, true);
    MatchResults mr(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
    mr.open();
    ASSERT_EQ(mr.rows().size(), 4u);
    EXPECT_EQ(mr.rows()[0].section, "A-B");
    EXPECT_EQ(mr.rows()[0].boards, 7);
    EXPECT_EQ(mr.rows()[1].section, "Short Triple");
    EXPECT_EQ(mr.rows()[1].boards, 3);

    ASSERT_TRUE(mr.selectTeam("4"));
    // Team 4 appears in {4, 3} as first team and in {5, 4} as second. The first-column match at
    // index 2 wins.
    EXPECT_EQ(mr.selection()->row, 2);  // the first column is searched first
    auto tooMany = entered(m.prompter, mr, "11");
    EXPECT_FALSE(tooMany.ok);
    // Short-triple rows use a 10-VP range rather than the 20 of a full match.
    EXPECT_EQ(tooMany.message, "VPs must be between 0 and 10");
    m.prompter.answer(Answer::Ok);
    // Team 4 takes 4 of the 10 and team 3 the other 6, stored at table 3 as 400 and 600.
    ASSERT_TRUE(entered(m.prompter, mr, "4"));
    mr.storeResults();
    EXPECT_EQ(m.comp(1).TeamVPResult(3, 1), 400);
    EXPECT_EQ(m.comp(2).TeamVPResult(3, 1), 600);

    // IMPs on a short triple use the scale's short-match form: 5 IMPs over 3 boards is 8-2.
    MatchWorld mi(Imps, 8);
    mi.setScale(EBU);
    mi.drawRound(1, {{1, 2}, {3, 5}, {4, 3}, {5, 4}}, 2, true);
    MatchResults imps(mi.ctx(), mi.open(), mi.w().standings(), mi.w().names(), app::reportingTo(mi.prompter));
    imps.open();
    mi.prompter.answer(Answer::Ok);
    ASSERT_TRUE(imps.selectTeam("3"));
    ASSERT_TRUE(entered(mi.prompter, imps, "5"));
    EXPECT_EQ(imps.rows()[1].vps1, 8);
    EXPECT_EQ(imps.rows()[1].vps2, 2);

    // A long triple plays full matches.
    mi.drawRound(2, {{1, 3}, {2, 5}, {4, 2}, {5, 4}}, 2, false);
    imps.chooseRound(2);
    EXPECT_EQ(imps.rows()[1].section, "Long Triple");
    EXPECT_EQ(imps.rows()[1].boards, 7);
}

TEST(MatchResults, SplitResultsAreStoredAsGivenAndShownBack) {
    MatchWorld m(Imps);
    m.setScale(EBU);
    m.drawRound(1, {{1, 2}, {3, 4}, {5, 6}});
    m.drawRound(2, {{1, 3}, {2, 5}, {4, 6}});
    MatchResults mr(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
    mr.open();
    mr.chooseRound(1);
    m.prompter.answer(Answer::Ok);
    ASSERT_TRUE(mr.selectTeam("1"));
    // Each side's VPs come from its own IMPs: 10 is 15, -8 is 6.
    ASSERT_TRUE(enteredSplit(m.prompter, mr, "10", "-8"));
    EXPECT_EQ(mr.lastConfirmation(),
              "TEAM 1  10 imps  VPs = 15    Total = 15\nTEAM 2  -8 imps  VPs = 6    Total = 6 ?");
    // Leaving round 1 stores its entries, which the records then show.
    mr.chooseRound(2);  // stores round 1
    EXPECT_EQ(m.comp(1).TeamIMPResult(1, 1), 10);
    EXPECT_EQ(m.comp(2).TeamIMPResult(1, 1), -8);
    EXPECT_EQ(m.comp(1).TeamVPResult(1, 1), 1500);
    EXPECT_EQ(m.comp(2).TeamVPResult(1, 1), 600);
    // Coming back reads the stored split values into the row, and the VP cell shows each side's
    // own figure.
    mr.chooseRound(1);
    EXPECT_EQ(mr.rows()[0].result1, 10);
    EXPECT_EQ(mr.rows()[0].result2, -8);
    EXPECT_EQ(mr.rowCells(0)[4], "15 - 6");
}

TEST(MatchResults, TotalsAddPreviousRoundsAdjustmentsAndTheRoundsEntries) {
    MatchWorld m(VPs);
    m.setScale(EBU);
    // A 2-VP adjustment for team 1, counted into its total alongside the round's VPs.
    m.comp(1).TeamAdjustVPs[1] = 2;
    m.drawRound(1, {{1, 2}, {3, 4}, {5, 6}});
    {
        MatchResults mr(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
        mr.open();
        m.prompter.answer(Answer::Ok);
        ASSERT_TRUE(mr.selectTeam("1"));
        ASSERT_TRUE(entered(m.prompter, mr, "15"));
        mr.ok();
    }
    m.drawRound(2, {{1, 3}, {2, 5}, {4, 6}});
    // A fresh screen opens on round 2, round 1's results having been saved by ok.
    MatchResults mr(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
    mr.open();
    ASSERT_EQ(mr.round(), 2);
    auto totals = mr.totalsList();
    ASSERT_EQ(totals.size(), 6u);
    EXPECT_EQ(totals[0].total, 17);  // 15 VPs and 2 of adjustment
    // Team 2 took the other 5 of round 1's 20.
    EXPECT_EQ(totals[1].total, 5);
    ASSERT_TRUE(mr.selectTeam("3"));
    EXPECT_EQ(mr.selection()->opponentTotal, 17);
    m.prompter.answer(Answer::Ok);
    ASSERT_TRUE(entered(m.prompter, mr, "7.5"));
    // Team 1 gains 20 - 7.5 = 12.5 on top of 17, giving 29.5.
    EXPECT_EQ(mr.teamTotal(1), 29.5);
    EXPECT_EQ(mr.teamTotal(3), 7.5);
}

TEST(MatchResults, AnEmptyRowStaysAwaitedAndTheRoundIncomplete) {
    MatchWorld m(VPs);
    m.setScale(EBU);
    m.drawRound(1, {{1, 2}, {3, 4}, {5, 6}});
    MatchResults mr(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
    mr.open();
    m.prompter.answer(Answer::Ok).answer(Answer::Ok);
    ASSERT_TRUE(mr.selectTeam("3"));
    ASSERT_TRUE(entered(m.prompter, mr, "10"));
    ASSERT_TRUE(mr.selectTeam("5"));
    ASSERT_TRUE(entered(m.prompter, mr, "10"));
    // Tables 2 and 3 are entered, so only table 1 is awaited.
    auto awaited = mr.missingScores();
    EXPECT_EQ(awaited.head, "Await 1 Scores");
    EXPECT_EQ(awaited.items, std::vector<std::string>{"A-B Table 1"});
    auto info = mr.roundInfo();
    // A round with a table still awaited is not counted as played.
    EXPECT_EQ(info.playedRounds, 0);
    EXPECT_EQ(info.assignedRounds, 1);
    EXPECT_EQ(info.totalRounds, 7);
    EXPECT_FALSE(info.highestImps.has_value());
    mr.ok();

    // After ok the store holds the two entered tables, while table 1 keeps its no-result markers
    // on both lines.
    auto line1 = m.w().store().readSlot(m.line1).event;
    auto line2 = m.w().store().readSlot(m.line2).event;
    EXPECT_EQ(line1.TeamVPResult(1, 1), events::kNoVPs);
    EXPECT_EQ(line2.TeamVPResult(1, 1), events::kNoVPs);
    EXPECT_EQ(line1.TeamIMPResult(1, 1), events::kNoResult);
    EXPECT_EQ(line1.TeamVPResult(2, 1), 1000);
    // The draw counts the match as still missing.
    EXPECT_EQ(events::missingResults(m.w().store(), m.slot, 1), 1);

    // A new screen sees the saved entries. Filling table 1 completes the round, so it counts as
    // played.
    MatchResults again(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
    again.open();
    m.prompter.answer(Answer::Ok);
    ASSERT_TRUE(again.selectTeam("2"));
    ASSERT_TRUE(entered(m.prompter, again, "20"));
    EXPECT_EQ(again.roundInfo().playedRounds, 1);
    EXPECT_EQ(again.missingScores().head, "Await 0 Scores");
}

TEST(MatchResults, OkSavesAndCancelReturnsToTheEventAsOpened) {
    MatchWorld m(VPs);
    m.setScale(EBU);
    m.drawRound(1, {{1, 2}, {3, 4}, {5, 6}});
    m.drawRound(2, {{1, 3}, {2, 5}, {4, 6}});
    {
        MatchResults mr(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
        mr.open();
        m.prompter.answer(Answer::Ok);
        ASSERT_TRUE(mr.selectTeam("1"));
        ASSERT_TRUE(entered(m.prompter, mr, "12.5"));
        // bigScreen is saved to the settings by ok and read back by the next screen's open.
        mr.bigScreen = true;
        mr.ok();
    }
    EXPECT_EQ(m.w().store().readSlot(m.line1).event.TeamVPResult(1, 2), 1250);
    EXPECT_EQ(m.w().settings().get(app::kWex, "MatchResults", "BigScreen"), "1");

    MatchResults mr(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
    mr.open();
    EXPECT_TRUE(mr.bigScreen);
    m.prompter.answer(Answer::Ok);
    ASSERT_TRUE(mr.selectTeam("2"));
    ASSERT_TRUE(entered(m.prompter, mr, "4"));
    // Leaving round 2 writes its entry into the in-memory records, which Cancel must then undo.
    mr.chooseRound(1);  // the entry is now in the records in memory
    EXPECT_EQ(m.comp(1).TeamVPResult(2, 2), 400);
    m.prompter.no();
    // No to the cancel question keeps the screen and what is in memory.
    EXPECT_FALSE(cancelled(m.prompter, mr));
    EXPECT_EQ(m.comp(1).TeamVPResult(2, 2), 400);
    m.prompter.yes();
    EXPECT_TRUE(cancelled(m.prompter, mr));
    EXPECT_EQ(m.prompter.questions().back(), entry::kConfirmCancel);
    // Yes puts the records back as they were at open: round 2's entry is gone, while round 1's
    // earlier saved result stays.
    EXPECT_EQ(m.comp(1).TeamVPResult(2, 2), events::kNoVPs);
    EXPECT_EQ(m.comp(1).TeamVPResult(1, 2), 1250);
}

}  // namespace

TEST(MatchResults, ATeamSittingAloneTakesTheByeScoreUnlessItsResultIsEntered) {
    MatchWorld m(Imps);
    m.setScale(EBU);
    // Pair {5, 0} draws team 5 with no opponent.
    m.drawRound(1, {{1, 2}, {3, 4}, {5, 0}});
    // Recomputes round 1's totals, adjustments included, and reads team 5's VPs from the
    // standings.
    auto roundVPs = [&](int team) {
        standings::Totals t(m.store(), m.slot, m.w().standings(), &m.w().names());
        t.computeTotals({.fromRound = 1, .toRound = 1, .excludeAdjustments = false, .setImps = true});
        return m.w().standings().RoundVPs(1, team);
    };
    // With nothing entered, the lone team takes the scale's bye VPs.
    EXPECT_FLOAT_EQ(roundVPs(5), events::vpScaleInfo(EBU)->byeVPs) << "the bye score board scores give";

    MatchResults mr(m.ctx(), m.open(), m.w().standings(), m.w().names(), app::reportingTo(m.prompter));
    mr.open();
    ASSERT_TRUE(mr.selectTeam("5"));
    EXPECT_EQ(mr.selection()->opponent, 0);
    m.prompter.answer(Answer::Ok);
    ASSERT_TRUE(entered(m.prompter, mr, "12"));  // 12 IMPs over 7 boards on the EBU scale: 15 VPs
    // The confirmation has a single line because there is no opponent to show.
    EXPECT_EQ(mr.lastConfirmation(), "TEAM 5  12 imps  VPs = 15    Total = 15 ?");
    mr.storeResults();
    EXPECT_EQ(m.comp(1).TeamVPResult(3, 1), 1500);
    // Once stored, the entered 15 VPs replace the bye score in the round's VPs.
    EXPECT_FLOAT_EQ(roundVPs(5), 15);
}
