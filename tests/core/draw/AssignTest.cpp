#include <gtest/gtest.h>

#include <numeric>

#include "draw/Assign.h"

using namespace kestrova::draw;

namespace {

std::vector<int> teams(int n) {
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), 1);
    return v;
}

// The pairs at positions from..to, as {first, second}.
std::vector<TablePair> tables(const TableList& out, int from, int to) {
    std::vector<TablePair> v;
    for (int q = from; q <= to; ++q) v.push_back(out.get(q));
    return v;
}

}  // namespace

struct PairingCase {
    const char* name;
    int teams;
    std::vector<std::pair<int, int>> met;
    bool danish;
    std::vector<TablePair> expected;  // positions 1.. in order
};

class AssignPairs : public testing::TestWithParam<PairingCase> {};

TEST_P(AssignPairs, DrawsTheTablesInOrder) {
    const auto& c = GetParam();
    DrawHistory h(40);
    for (auto [x, y] : c.met) h.setMet(x, y);
    TableList out;
    AssignOptions opt;
    opt.danish = c.danish;
    auto r = drawSection(teams(c.teams), 1, 10, h, opt, {}, out);
    ASSERT_TRUE(r.ok) << r.refusal.message;
    EXPECT_EQ(tables(out, 1, static_cast<int>(c.expected.size())), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssignPairs,
    testing::Values(PairingCase{"NoHistory", 8, {}, false, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}},
                    PairingCase{"OneAndTwoMet", 8, {{1, 2}}, false, {{1, 3}, {2, 4}, {5, 6}, {7, 8}}},
                    PairingCase{"OneAndTwoMetDanish", 8, {{1, 2}}, true, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}},
                    // 7 and 8 have met each other and 5 and 6: the draw reaches up for them.
                    PairingCase{"FootNeedsTheMiddle",
                                8,
                                {{7, 8}, {5, 7}, {5, 8}, {6, 7}, {6, 8}},
                                false,
                                {{1, 2}, {3, 7}, {4, 8}, {5, 6}}},
                    // Lower number first even when the better-ranked team has the higher number.
                    PairingCase{
                        "SevenTeamsTripleAtTheFoot", 7, {}, false, {{1, 2}, {3, 4}, {5, 7}, {6, 5}, {7, 6}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Assign, LowerTeamNumberFirstWhateverTheRanking) {
    DrawHistory h(40);
    TableList out;
    ASSERT_TRUE(drawSection({8, 3, 5, 1}, 5, 3, h, {}, {}, out).ok);
    EXPECT_EQ(tables(out, 5, 6), (std::vector<TablePair>{{3, 8}, {1, 5}}));
}

TEST(Assign, TripleSkipsTeamsThatPlayedOneOrMet) {
    // 7 has played a triple and 5 has met 6: the window from the foot widens until 6, 4 and 3.
    DrawHistory h(40);
    h.setPlayedTriple(7);
    h.setMet(5, 6);
    TableList out;
    auto r = drawSection(teams(7), 1, 5, h, {}, {}, out);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.triplePosition, 3);
    EXPECT_EQ(tables(out, 1, 5), (std::vector<TablePair>{{1, 2}, {5, 7}, {3, 6}, {4, 3}, {6, 4}}));
}

TEST(Assign, NoTripleWhenEveryTeamPlayedOneUnlessRetripleAllowed) {
    DrawHistory h(40);
    for (int t = 1; t <= 5; ++t) h.setPlayedTriple(t);
    TableList out;
    auto r = drawSection(teams(5), 1, 4, h, {}, {}, out);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.refusal.message, kTripleFailed);

    AssignOptions allow;
    allow.retriple = true;
    EXPECT_TRUE(drawSection(teams(5), 1, 4, h, allow, {}, out).ok);
    EXPECT_EQ(tables(out, 1, 4), (std::vector<TablePair>{{1, 2}, {3, 5}, {4, 3}, {5, 4}}));

    // With re-triples allowed, a failure names what can still be allowed.
    for (int a = 1; a <= 5; ++a)
        for (int b = a + 1; b <= 5; ++b) h.setMet(a, b);
    r = drawSection(teams(5), 1, 4, h, allow, {}, out);
    EXPECT_EQ(
        r.refusal.message,
        "Triple Assign failed - No three teams who have not met each other are left for a Triple: allow "
        "Sitters to play in a Triple, or use a Danish Draw");
    allow.sittersInTriple = true;
    r = drawSection(teams(5), 1, 4, h, allow, {}, out);
    EXPECT_EQ(
        r.refusal.message,
        "Triple Assign failed - No three teams who have not met each other are left for a Triple: use a "
        "Danish Draw");
}

TEST(Assign, RefusesTooFewTeamsAndAnImpossiblePairing) {
    DrawHistory h(40);
    TableList out;
    auto one = drawSection({4}, 1, 2, h, {}, {}, out);
    EXPECT_FALSE(one.ok);
    EXPECT_EQ(one.refusal.message, kTooFewTeams);
    h.setMet(1, 2);
    h.setMet(3, 4);
    h.setMet(1, 3);
    h.setMet(2, 4);
    h.setMet(1, 4);
    auto none = drawSection(teams(4), 1, 3, h, {}, {}, out);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.refusal.message, unableToAssignMessage());
    EXPECT_EQ(none.refusal.reason, kestrova::app::Reason::Impossible);
    EXPECT_NE(none.refusal.message.find("[4]  Tick 'Danish Draw' box"), std::string::npos);
}

TEST(Assign, SittersPlayAtTheirOwnTableOddNumberFirst) {
    DrawHistory h(40);
    h.setSitter(3, 4);  // odd: North-South in line 1
    h.setSitter(6, 1);  // even: East-West in line 1
    TableList out;
    ASSERT_TRUE(drawSection(teams(8), 1, 5, h, {}, {}, out).ok);
    // 1-2, 3-4, 5-6, 7-8: 3-4 at table 4, 5-6 at table 1, the others on the free tables in order.
    EXPECT_EQ(tables(out, 1, 4), (std::vector<TablePair>{{5, 6}, {1, 2}, {7, 8}, {3, 4}}));

    // Round 1 leaves sitters out of the placing.
    AssignOptions first;
    first.firstRound = true;
    TableList r1;
    ASSERT_TRUE(drawSection(teams(8), 1, 5, h, first, {}, r1).ok);
    EXPECT_EQ(tables(r1, 1, 4), (std::vector<TablePair>{{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
}

TEST(Assign, TwoSittersDrawnTogetherAskToReassign) {
    DrawHistory h(40);
    h.setSitter(3, 4);
    h.setSitter(4, 2);
    TableList out;
    auto asked = drawSection(teams(8), 1, 5, h, {}, {}, out);
    ASSERT_FALSE(asked.ok);
    ASSERT_TRUE(asked.clash);
    EXPECT_EQ(*asked.clash, (SitterClash{3, 4, 2}));
    EXPECT_EQ(asked.clash->question(),
              "Teams 3 and 4 are both Sitters: Team 4 sits at Table 2. Do you wish to reassign ?");
    {
        SitterAnswers keep;
        keep.record(*asked.clash, false);  // keep the pair: team 4 gives up its table
        TableList drawn;
        ASSERT_TRUE(drawSection(teams(8), 1, 5, h, {}, keep, drawn).ok);
        EXPECT_EQ(tables(drawn, 1, 4), (std::vector<TablePair>{{1, 2}, {5, 6}, {7, 8}, {3, 4}}));
    }
    {
        SitterAnswers apart;
        apart.record(*asked.clash, true);  // keep them apart: 3-5 and 4-6 instead
        TableList drawn;
        ASSERT_TRUE(drawSection(teams(8), 1, 5, h, {}, apart, drawn).ok);
        EXPECT_EQ(tables(drawn, 1, 4), (std::vector<TablePair>{{1, 2}, {6, 4}, {7, 8}, {3, 5}}));
    }
}

TEST(Assign, AReassignmentAsksTheSectionsEarlierClashesAgain) {
    DrawHistory h(40);
    for (int t = 1; t <= 4; ++t) h.setSitter(t, t);
    SitterAnswers answers;
    TableList out;
    std::vector<SitterClash> asked;
    for (int run = 0; run < 5; ++run) {
        auto d = drawSection(teams(8), 1, 5, h, {}, answers, out);
        if (!d.clash) break;
        asked.push_back(*d.clash);
        // No to 1-2, Yes to 3-4: the section is drawn again and 1-2, paired again, is asked again.
        answers.record(*d.clash, asked.size() == 2);
    }
    EXPECT_EQ(asked, (std::vector<SitterClash>{{1, 2, 2}, {3, 4, 4}, {1, 2, 2}}));
}

TEST(Assign, SitterOutsideTheSectionOrAtATripleTableIsRefused) {
    DrawHistory h(40);
    h.setSitter(2, 9);
    TableList out;
    auto away = drawSection(teams(6), 1, 4, h, {}, {}, out);
    EXPECT_FALSE(away.ok);
    EXPECT_EQ(away.refusal.message, "Sitter Team 2 has Table 9, which is in another Section");

    DrawHistory t(40);
    t.setSitter(1, 3);  // 5 teams: pairs at 1, the triple at 2..4
    auto atTriple = drawSection(teams(5), 1, 4, t, {}, {}, out);
    EXPECT_FALSE(atTriple.ok);
    EXPECT_EQ(atTriple.refusal.message,
              "Team 1 has Sitter Table 3, but the Triple plays at Tables 2 to 4! Please reseat the Sitter");
}

TEST(Assign, SittersStayOutOfTheTripleUnlessAllowed) {
    DrawHistory h(40);
    h.setSitter(7, 1);
    TableList out;
    auto r = drawSection(teams(7), 1, 5, h, {}, {}, out);
    ASSERT_TRUE(r.ok);
    // 7 stays out of the triple and, being odd, sits North-South at its own table 1.
    EXPECT_EQ(tables(out, 1, 5), (std::vector<TablePair>{{7, 3}, {1, 2}, {4, 6}, {5, 4}, {6, 5}}));
}

// Two groups of 13 after 13 rounds in which every team of one met every team of the other: no draw
// avoids a repeat. The plain draw refuses; the draw with the fewest repeats makes one, at the foot.
TEST(Assign, FewestRepeatsDrawsAJammedSectionWithTheOneRepeatItNeeds) {
    DrawHistory h(40);
    for (int a = 1; a <= 26; a += 2)
        for (int b = 2; b <= 26; b += 2) h.setMet(a, b);
    TableList out;
    AssignOptions options;
    auto plain = drawSection(teams(26), 1, 13, h, options, {}, out);
    EXPECT_EQ(plain.refusal.message, unableToAssignMessage());
    options.fewestRepeats = true;
    auto r = drawSection(teams(26), 1, 13, h, options, {}, out);
    ASSERT_TRUE(r.ok) << r.refusal.message;
    EXPECT_EQ(r.repeats, (std::vector<TablePair>{{25, 26}}));
    EXPECT_EQ(tables(out, 1, 2), (std::vector<TablePair>{{1, 3}, {2, 4}}));
    EXPECT_EQ(out.get(13), (TablePair{25, 26}));

    // Five teams that have all met: the triple and the pair repeat, the triple at the foot.
    DrawHistory all(10);
    for (int a = 1; a <= 5; ++a)
        for (int b = a + 1; b <= 5; ++b) all.setMet(a, b);
    auto five = drawSection(teams(5), 1, 4, all, options, {}, out);
    ASSERT_TRUE(five.ok) << five.refusal.message;
    EXPECT_EQ(five.triplePosition, 2);
    EXPECT_EQ(tables(out, 1, 4), (std::vector<TablePair>{{1, 2}, {3, 5}, {4, 3}, {5, 4}}));
    EXPECT_EQ(five.repeats.size(), 4u);
    // A team that may not play a triple stays out of it: here every team has played one.
    for (int t = 1; t <= 5; ++t) all.setPlayedTriple(t);
    auto none = drawSection(teams(5), 1, 4, all, options, {}, out);
    EXPECT_EQ(none.refusal.message, kTripleFailed);
}
