// Masterpoint awards worked by hand: the lists by place, shared places, and whole small events under
// the EBU and the Irish rules, stratified and not.
#include <gtest/gtest.h>

#include <fstream>

#include "masterpoints/Awards.h"
#include "masterpoints/Properties.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::masterpoints;
using kestrova::test::ResultsWorld;

TEST(Awards, SharedPlacesSplitTheirAwardsRoundedUpToTheStep) {
    struct Case {
        const char* name;
        std::vector<double> awards;  // by place, [0] unused
        std::vector<int> equal;
        double min, step;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"second and third on 10 and 6 local points", {0, 20, 10, 6}, {1, 1, 2, 0}, 6, 1, {0, 20, 8, 6}},
        {"a share of 4.333 green points", {0, 6.5, 3.5, 3}, {1, 3, 0, 0}, 0.25, 0.01, {0, 4.34, 3.5, 3}},
        {"a tie across the last award: half of 10 is raised to 6",
         {0, 20, 10, 0},
         {1, 1, 2, 0},
         6,
         1,
         {0, 20, 6, 0}},
        {"a place without an award stays without", {0, 20, 0, 0}, {1, 1, 2, 0}, 6, 1, {0, 20, 0, 0}},
    };
    for (auto c : cases) {
        adjustForTies(c.awards, static_cast<int>(c.awards.size()) - 1, c.min, c.step, c.equal);
        EXPECT_EQ(c.awards, c.expected) << c.name;
    }
    // Australia: a tie starting at the last awarded place shares that place's award between two.
    std::vector<double> a{0, 20, 10};
    adjustForTies(a, 2, 0, 1, {1, 1, 3}, true);
    EXPECT_EQ(a, (std::vector<double>{0, 20, 5}));
}

TEST(Awards, GreenCurveAndLocalList) {
    const auto three = ebCurveAwards(3, 3.0, 1.0);
    EXPECT_EQ(three, (std::vector<double>{0, 3.0, 1.36, 1.0}))
        << "s = 1.2247, L = 1.8876, M = 0.4041: place 2 is 1 + M / (3 - L)";
    EXPECT_EQ(ebCurveAwards(2, 5, 1), (std::vector<double>{0, 5, 1}));
    const auto six = ebCurveAwards(6, 6.0, 0.25);
    for (int i = 1; i < 6; ++i) EXPECT_GT(six[static_cast<size_t>(i)], six[static_cast<size_t>(i + 1)]) << i;
    EXPECT_DOUBLE_EQ(six[6], 0.25);

    auto local = localScaleAwards(10, 50, 12, 4, std::vector<int>(12, 1));
    ASSERT_TRUE(local);
    EXPECT_EQ(*local, (std::vector<double>{0, 50, 38, 25, 13, 0}));
    auto tooMany = localScaleAwards(3, 50, 12, 4, {});
    ASSERT_FALSE(tooMany);
    EXPECT_EQ(tooMany.refusal().message, "Invalid Masterpoint Scale - NumPlaces too large");
}

TEST(Awards, SpecialScaleBlocks) {
    events::EventRecord ev;
    ev.SPScale[0] = {2, 3.0f, 1.0f};   // places 1-2: 3.00, 2.00
    ev.SPScale[1] = {4, 1.5f, 0.25f};  // places 3-4: 1.50, 1.25
    ev.SPScale[2] = {9, 0.0f, 0.0f};   // ends the scale
    auto sp = spScaleAwards(ev, 6, {1, 1, 1, 2, 0, 1, 1});
    ASSERT_TRUE(sp);
    EXPECT_DOUBLE_EQ((*sp)[1], 3.0);
    EXPECT_DOUBLE_EQ((*sp)[2], 2.0);
    EXPECT_DOUBLE_EQ((*sp)[3], 1.375) << "third and fourth share 2.75 to the thousandth";
    ev.RoundUpQuarter = events::kTrue;
    EXPECT_DOUBLE_EQ((*spScaleAwards(ev, 6, {1, 1, 1, 2, 0, 1, 1}))[3], 1.5);
    EXPECT_EQ(spScaleAwards(ev, 3, {}).refusal().message, "Invalid Masterpoint Scale - NumPlaces too large");
    ev.SPScale[1] = {4, 0.5f, 1.0f};
    EXPECT_EQ(spScaleAwards(ev, 6, {}).refusal().message,
              "Invalid Masterpoint Scale - GP award less than 0?");
}

namespace {

/// Eight teams, `rounds` rounds of `boards` boards, results laid straight into the standings.
struct AwardWorld : ResultsWorld {
    AwardWorld(int rounds, int boards, const std::string& scale) {
        build(8, rounds, boards);
        ev().CurrentRound = static_cast<uint8_t>(rounds);
        ev().MPScale = scale;
        ev().Country = "England";
    }
    standings::Standings& st() { return w().standings(); }
    /// The teams' VPs round by round (EBU scale: above 10 a win, 10 a draw).
    void results(const std::vector<std::vector<float>>& vps) {
        st().reset();
        for (size_t t = 0; t < vps.size(); ++t) {
            float total = 0;
            for (size_t r = 0; r < vps[t].size(); ++r) {
                st().RoundVPs(static_cast<int>(r + 1), static_cast<int>(t + 1)) = vps[t][r];
                total += vps[t][r];
            }
            st().RankVPs[static_cast<int>(t + 1)] = total;
        }
    }
    Awards awards() {
        standings::Totals totals(store(), event, st(), &w().names());
        totals.computeRanks(1, 8);
        return getMasterpoints(store(), event, totals, 1, 8);
    }
};

}  // namespace

// Club scale, 16 boards, 8 tables: two places, 10 local points a place step, nothing for matches.
// First 20, second 10; teams 2 and 3 share second place, so 10 + 0 between two is 5, raised to 6.
TEST(Awards, ClubEventBelow36BoardsWorkedByHand) {
    AwardWorld aw(2, 8, "A");
    aw.results({{15, 15}, {12, 12}, {14, 10}, {10, 10}, {8, 8}, {6, 6}, {5, 5}, {4, 4}});
    auto a = aw.awards();
    ASSERT_TRUE(a.computed);
    EXPECT_EQ(a.localOf(1), 20);
    EXPECT_EQ(a.localOf(2), 6);
    EXPECT_EQ(a.localOf(3), 6);
    EXPECT_EQ(a.localOf(4), 0);
    EXPECT_DOUBLE_EQ(a.greenOf(1), 0);

    aw.results({{15, 15}, {14, 14}, {12, 12}, {10, 10}, {8, 8}, {6, 6}, {5, 5}, {4, 4}});
    a = aw.awards();
    EXPECT_EQ(a.localOf(1), 20);
    EXPECT_EQ(a.localOf(2), 10);
}

// District scale over 36 boards is scored as its QualiFinal scale (factor 1.5): places Int(11 / 4) = 2,
// step 18 x 1.5 = 27, so 54 and 27; a won match of 12 boards earns roundUp(12 x 1.5 x 1.5) = 27 and
// a drawn one Int(28 / 2) = 14.
TEST(Awards, DistrictEventOf36BoardsWithMatchAwardsWorkedByHand) {
    AwardWorld aw(3, 12, "B");
    aw.results(
        {{15, 15, 15}, {15, 15, 5}, {15, 10, 5}, {10, 9, 9}, {9, 9, 9}, {5, 5, 5}, {4, 4, 4}, {3, 3, 3}});
    auto a = aw.awards();
    ASSERT_TRUE(a.computed);
    EXPECT_EQ(a.localOf(1), 54 + 3 * 27);
    EXPECT_EQ(a.localOf(2), 27 + 2 * 27);
    EXPECT_EQ(a.localOf(3), 27 + 14) << "one win, one draw, no place";
    EXPECT_EQ(a.localOf(4), 14) << "a draw alone earns 14, above the least award of 9";
    EXPECT_EQ(a.localOf(5), 0);

    // Deducting green points and the county one-day green scale: 0.42 a win, 0.21 a draw, places
    // Int(13 / 6) = 2 from roundUp(8 / 24 + 0.5, 0.5) = 1.00 down to 0.25.
    aw.ev().MPScale = "CG";
    a = aw.awards();
    EXPECT_DOUBLE_EQ(a.greenOf(1), 1.0 + 3 * 0.42);
    EXPECT_DOUBLE_EQ(a.greenOf(2), 0.25 + 2 * 0.42);
    EXPECT_DOUBLE_EQ(a.greenOf(3), 0.42 + 0.21);
    EXPECT_EQ(a.localOf(1), 0);
}

TEST(Awards, TooFewBoardsOrTablesGiveNothingAndSayWhy) {
    AwardWorld aw(2, 5, "A");
    aw.results({{15, 15}, {12, 12}, {14, 10}, {10, 10}, {8, 8}, {6, 6}, {5, 5}, {4, 4}});
    auto a = aw.awards();
    EXPECT_FALSE(a.computed);
    EXPECT_EQ(a.localOf(1), 0);
    ASSERT_EQ(a.messages.size(), 1u);
    EXPECT_EQ(a.messages[0], "Competitors must play at least 12 boards for Masterpoints");

    AwardWorld small(2, 8, "A");
    small.ev().MPOriginalTables = 2;
    small.results({{15, 15}, {12, 12}, {14, 10}, {10, 10}, {8, 8}, {6, 6}, {5, 5}, {4, 4}});
    a = small.awards();
    EXPECT_FALSE(a.computed);
    EXPECT_EQ(a.messages.at(0),
              "Masterpoint awards only on Special Scale for Teams events with less than 3 complete tables");
}

// Irish rules, club factor 5, 8 tables: top 5 x 7 = 35, places roundUp(16 / 4) = 4, step
// roundDown(35 / 4) = 8: 35, 27, 19, 11. Teams 3 and 4 share third: (19 + 11) / 2 = 15; teams 5 and 6
// share fifth, beyond the awards.
TEST(Awards, IrishClubEventWorkedByHand) {
    AwardWorld aw(2, 8, "A");
    aw.ev().Country = "Ireland";
    aw.ev().ClubFactor = 9;  // outside 4 to 6: 5
    aw.results({{15, 15}, {14, 14}, {12, 12}, {13, 11}, {8, 8}, {9, 7}, {5, 5}, {4, 4}});
    auto a = aw.awards();
    ASSERT_TRUE(a.computed);
    const int expected[] = {0, 35, 27, 15, 15, 0, 0, 0, 0};
    for (int t = 1; t <= 8; ++t) EXPECT_EQ(a.localOf(t), expected[t]) << t;

    // A tie across the last award shares it with the place beyond: 11 / 2 rounded up is 6.
    aw.results({{15, 15}, {14, 14}, {12, 12}, {11, 11}, {13, 9}, {9, 7}, {5, 5}, {4, 4}});
    a = aw.awards();
    EXPECT_EQ(a.localOf(4), 6);
    EXPECT_EQ(a.localOf(5), 6);
}

// Stratified club event, 16 boards: the whole field in stratum A (step 9: 18, 9), then the five B
// teams alone (5 tables: places Int(8 / 4) = 2, step 7: 14, 7). Team 4, second overall and first of
// the B teams, takes the larger of its two awards.
TEST(Awards, StratifiedEventWorkedByHand) {
    AwardWorld aw(2, 8, "A");
    aw.ev().Stratified = events::kTrue;
    for (int t = 4; t <= 8; ++t) {
        PropertyEdit e;
        e.strat = "B";
        ASSERT_TRUE(setTeamProperties(aw.store(), aw.event, t, e));
    }
    aw.results({{15, 15}, {12, 12}, {11, 11}, {14, 14}, {10, 10}, {8, 8}, {6, 6}, {4, 4}});
    auto a = aw.awards();
    ASSERT_TRUE(a.computed);
    EXPECT_EQ(a.localByStratum[0][1], 18);
    EXPECT_EQ(a.localByStratum[0][4], 9);
    EXPECT_EQ(a.localByStratum[1][4], 14);
    EXPECT_EQ(a.localByStratum[1][5], 7);
    EXPECT_EQ(a.localByStratum[1][1], 0) << "the A teams are left out of the B awards";
    EXPECT_EQ(a.stratumPlace[1][5], 2);
    EXPECT_EQ(a.localOf(1), 18);
    EXPECT_EQ(a.localOf(4), 14);
    EXPECT_EQ(a.localOf(5), 7);
    EXPECT_EQ(a.localOf(2), 0);
    EXPECT_EQ(aw.st().RankTied[5], 5) << "the field is ranked whole again afterwards";
}

// The EBU green scale from the event's own table, with local rank awards deducted by the green
// points: 150 local points less 100 x 1.00 green leaves 50.
TEST(Awards, EbuGreenScaleWithLocalAwardsLessTheGreen) {
    AwardWorld aw(2, 8, "EB");
    aw.ev().EBUScale[0] = {0.5f, 25.0f, 1.0f};  // lowest, percent of field, top: 2 places
    aw.ev().TopLocalAward = 150;
    aw.ev().LowestLocalAward = 100;
    aw.ev().NumberOfAwards = 2;
    aw.ev().DeductGreen = events::kFalse;  // new events deduct
    aw.results({{15, 15}, {14, 14}, {12, 12}, {10, 10}, {8, 8}, {6, 6}, {5, 5}, {4, 4}});
    auto a = aw.awards();
    ASSERT_TRUE(a.computed);
    EXPECT_DOUBLE_EQ(a.greenOf(1), 1.0);
    EXPECT_DOUBLE_EQ(a.greenOf(2), 0.5);
    EXPECT_EQ(a.localOf(1), 150);
    EXPECT_EQ(a.localOf(2), 100) << "75 raised to the lowest local award";
    aw.ev().DeductGreen = events::kTrue;
    a = aw.awards();
    EXPECT_EQ(a.localOf(1), 50);
    EXPECT_EQ(a.localOf(2), 50);

    aw.ev().EBUScale[0] = {};
    a = aw.awards();
    EXPECT_NE(std::find(a.messages.begin(), a.messages.end(), "Warning: No GP Rank Awards set for EBU scale"),
              a.messages.end());
    EXPECT_DOUBLE_EQ(a.greenOf(1), 0);
}

// Club scale, 16 boards, 8 tables, every total different; teams 1 to 3 win both matches, team 4 draws
// both. The boards override puts the 16 boards into its band:
//   "12-17" keeps them: places Int(11 / 4) = 2, step 10: 20, 10;
//   "18-35" counts 18: places Int(10 / 3) = 3: 30, 20, 10;
//   "36+" counts 36, scored as QA (factor 1): places 2, step 18: 36, 18, and a won match of 8 boards
//   earns roundUp(8 x 1.5) = 12, a drawn one Int(13 / 2) = 6;
//   "1-11" counts 11: no awards.
TEST(Awards, TheBoardsOverrideChoosesTheBandOfTheScale) {
    AwardWorld aw(2, 8, "A");
    aw.results({{15, 15}, {14, 14}, {12, 12}, {10, 10}, {8, 8}, {6, 6}, {5, 5}, {4, 4}});
    struct Case {
        int band;
        std::vector<int> local;  // teams 1..4
    };
    const Case cases[] = {
        {0, {20, 10, 0, 0}}, {2, {20, 10, 0, 0}}, {3, {30, 20, 10, 0}}, {4, {36 + 24, 18 + 24, 24, 12}}};
    for (const auto& c : cases) {
        aw.ev().MPNumBoards = static_cast<uint8_t>(c.band);
        const auto a = aw.awards();
        ASSERT_TRUE(a.computed) << c.band;
        for (int t = 1; t <= 4; ++t) EXPECT_EQ(a.localOf(t), c.local[static_cast<size_t>(t - 1)]) << c.band;
    }
    aw.ev().MPNumBoards = 1;
    const auto a = aw.awards();
    EXPECT_FALSE(a.computed);
    EXPECT_EQ(a.messages.at(0), "Competitors must play at least 12 boards for Masterpoints");
    EXPECT_EQ(boardsPlayed(aw.ev(), 40), 11);
    aw.ev().MPNumBoards = 4;
    EXPECT_EQ(boardsPlayed(aw.ev(), 80), 80) << "a count inside the band is kept";
}

// National scale (factor 4), 16 boards, 8 tables: places 2 with a step of 10 x 4 = 40 (80, 40), or
// with the smaller step 3 x 4 = 12 (24, 12, the second raised to the least award of 24).
TEST(Awards, TheSmallerStepPerPlaceWhenTheScaleAsksForIt) {
    AwardWorld aw(2, 8, "E");
    aw.results({{15, 15}, {14, 14}, {12, 12}, {10, 10}, {8, 8}, {6, 6}, {5, 5}, {4, 4}});
    auto a = aw.awards();
    EXPECT_EQ(a.localOf(1), 80);
    EXPECT_EQ(a.localOf(2), 40);
    aw.ev().MPSmallStep = events::kTrue;
    a = aw.awards();
    EXPECT_EQ(a.localOf(1), 24);
    EXPECT_EQ(a.localOf(2), 24);
    EXPECT_EQ(a.localOf(3), 0);
}

namespace {

/// The AwardWorld in Cyprus, with the rows of `file` in the data folder's scale file.
struct CyprusWorld : AwardWorld {
    explicit CyprusWorld(const std::string& file) : AwardWorld(2, 8, "A") {
        ev().Country = "Cyprus";
        std::ofstream(store().paths().events.parent_path() / kCyprusScaleFile) << file;
    }
};

}  // namespace

// Cyprus rules. Teams 2 and 3 tie for second; teams 1 to 3 win both matches, team 4 draws both.
//   4 tables, code 0 (no shared places, no match points), multiplier 1: 12, 8; green 0.50 for first.
//   7 tables, code 6 (shared within 3 places, 4 points a won match), multiplier 2: 21, 14, 10; second
//   and third share (14 + 10) / 2 = 12, x 2 = 24; green (0.60 + 0.30) / 2 = 0.45.
//   10 tables, code 4 (no shared places), multiplier 1.5: 30, 20, 14, 10 give 45, 30, 21, 15; the tied
//   teams both take second place's 30, team 4 fourth place's 15.
TEST(Awards, CyprusEventsWorkedByHand) {
    CyprusWorld cw(
        "# from the published scale\n"
        "event 0: 1; 0.50\n"
        "event 6: 2; 1.00, 0.60, 0.30\n"
        "event 4: 1.5\n");
    cw.results({{15, 15}, {14, 14}, {14, 14}, {10, 10}, {8, 8}, {6, 6}, {5, 5}, {4, 4}});
    struct Case {
        int tables, code;
        std::vector<int> local;     // teams 1..5
        std::vector<double> green;  // teams 1..3
    };
    const Case cases[] = {
        {4, 0, {12, 8, 8, 0, 0}, {0.5, 0, 0}},
        {7, 6, {42 + 8, 24 + 8, 24 + 8, 0, 0}, {1.0, 0.45, 0.45}},
        {10, 4, {45, 30, 30, 15, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        cw.ev().MPOriginalTables = static_cast<int16_t>(c.tables);
        cw.ev().EventCode = static_cast<uint8_t>(c.code);
        const auto a = cw.awards();
        ASSERT_TRUE(a.computed) << c.tables << (a.messages.empty() ? "" : a.messages[0]);
        for (int t = 1; t <= 5; ++t)
            EXPECT_EQ(a.localOf(t), c.local[static_cast<size_t>(t - 1)]) << c.tables << " team " << t;
        for (int t = 1; t <= 3; ++t)
            EXPECT_DOUBLE_EQ(a.greenOf(t), c.green[static_cast<size_t>(t - 1)]) << c.tables << " team " << t;
    }

    // Won matches earn 4 local points under codes 3, 5, 6, 7, 9 and 11 only: team 4 drew, team 5 lost.
    cw.ev().MPOriginalTables = 4;
    for (int code : {3, 5, 7, 9, 11, 1, 8}) {
        std::ofstream(cw.store().paths().events.parent_path() / kCyprusScaleFile)
            << "event " << code << ": 1\n";
        cw.ev().EventCode = static_cast<uint8_t>(code);
        const auto a = cw.awards();
        ASSERT_TRUE(a.computed) << code;
        const bool wins = code != 1 && code != 8;
        EXPECT_EQ(a.localOf(1), 12 + (wins ? 8 : 0)) << code;
        EXPECT_EQ(a.localOf(6), 0) << code;
    }
}

TEST(Awards, ACyprusEventOutsideTheKnownRowsGetsNothingAndSaysWhy) {
    CyprusWorld cw("event 3: 1\n");
    cw.results({{15, 15}, {14, 14}, {12, 12}, {10, 10}, {8, 8}, {6, 6}, {5, 5}, {4, 4}});
    cw.ev().EventCode = 3;
    struct Case {
        int tables, code;
        const char* message;
    };
    const Case cases[] = {
        {9, 3, "No Cyprus masterpoint scale for 9 tables"},
        {11, 3, "No Cyprus masterpoint scale for 11 tables"},
        {40, 3, "No Cyprus masterpoint scale for 40 tables"},
        {8, 12, "No Cyprus masterpoint scale for event code 12"},
        {3, 3, "Masterpoint awards only on Special Scale for Teams events with less than 4 complete tables"},
    };
    for (const auto& c : cases) {
        cw.ev().MPOriginalTables = static_cast<int16_t>(c.tables);
        cw.ev().EventCode = static_cast<uint8_t>(c.code);
        const auto a = cw.awards();
        EXPECT_FALSE(a.computed) << c.tables;
        EXPECT_EQ(a.messages.at(0), c.message);
        EXPECT_EQ(a.localOf(1), 0) << c.tables;
    }

    // The club's file adds a row of the published scale; a line it cannot read refuses the awards.
    std::ofstream(cw.store().paths().events.parent_path() / kCyprusScaleFile)
        << "event 3: 1\ntables 9: 27, 18\n";
    cw.ev().MPOriginalTables = 9;
    cw.ev().EventCode = 3;
    auto a = cw.awards();
    ASSERT_TRUE(a.computed);
    EXPECT_EQ(a.localOf(1), 27 + 8);
    std::ofstream(cw.store().paths().events.parent_path() / kCyprusScaleFile) << "event 3: 1\ntables 9 27\n";
    a = cw.awards();
    EXPECT_FALSE(a.computed);
    EXPECT_EQ(a.messages.at(0), "CyprusMPScale.txt: line 2 is not a row of the scale");
}

// Red points go with the Australian charge codes B4 and B5, whether the event keeps the code itself or
// its position in the list ("FFFF" and the event code).
TEST(Awards, RedPointsFollowTheAustralianChargeCode) {
    struct Case {
        const char* country;
        const char* stored;
        int position;
        bool red;
    };
    const Case cases[] = {{"Australia", "B4", 0, true},    {"Australia", "B5", 0, true},
                          {"Australia", "0E", 0, false},   {"Australia", "FFFF", 2, true},
                          {"Australia", "FFFF", 1, false}, {"England", "B4", 0, false}};
    for (const auto& c : cases) {
        events::EventRecord ev;
        ev.Country = c.country;
        ev.P2PEventCode = c.stored;
        ev.EventCode = static_cast<decltype(ev.EventCode)>(c.position);
        EXPECT_EQ(redPoints(ev), c.red) << c.country << " " << c.stored << " " << c.position;
    }
}
