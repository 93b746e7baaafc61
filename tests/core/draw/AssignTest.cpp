#include <gtest/gtest.h>

#include <numeric>

#include "draw/Assign.h"
#include "support/TestSupport.h"

using namespace kestrova::draw;
using kestrova::test::ScriptedPrompter;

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

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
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
    ScriptedPrompter pr;
    TableList out;
    AssignOptions opt;
    opt.danish = c.danish;
    auto r = Assign(pr, teams(c.teams), 1, 10, h, opt, out);
    ASSERT_TRUE(r.ok) << (pr.shown.empty() ? "" : pr.shown.back().text);
    EXPECT_EQ(tables(out, 1, static_cast<int>(c.expected.size())), c.expected);
    EXPECT_TRUE(pr.shown.empty());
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
    ScriptedPrompter pr;
    TableList out;
    ASSERT_TRUE(Assign(pr, {8, 3, 5, 1}, 5, 3, h, {}, out).ok);
    EXPECT_EQ(tables(out, 5, 6), (std::vector<TablePair>{{3, 8}, {1, 5}}));
}

TEST(Assign, TripleSkipsTeamsThatPlayedOneOrMet) {
    // 7 has played a triple and 5 has met 6: the window from the foot widens until 6, 4 and 3.
    DrawHistory h(40);
    h.setPlayedTriple(7);
    h.setMet(5, 6);
    ScriptedPrompter pr;
    TableList out;
    auto r = Assign(pr, teams(7), 1, 5, h, {}, out);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.triplePosition, 3);
    EXPECT_EQ(tables(out, 1, 5), (std::vector<TablePair>{{1, 2}, {5, 7}, {3, 6}, {4, 3}, {6, 4}}));
}

TEST(Assign, NoTripleWhenEveryTeamPlayedOneUnlessRetripleAllowed) {
    DrawHistory h(40);
    for (int t = 1; t <= 5; ++t) h.setPlayedTriple(t);
    ScriptedPrompter pr;
    TableList out;
    EXPECT_FALSE(Assign(pr, teams(5), 1, 4, h, {}, out).ok);
    ASSERT_EQ(pr.messages().size(), 1u);
    EXPECT_EQ(pr.messages()[0], kTripleFailed);

    AssignOptions allow;
    allow.retriple = true;
    ScriptedPrompter quiet;
    EXPECT_TRUE(Assign(quiet, teams(5), 1, 4, h, allow, out).ok);
    EXPECT_EQ(tables(out, 1, 4), (std::vector<TablePair>{{1, 2}, {3, 5}, {4, 3}, {5, 4}}));
}

TEST(Assign, RefusesTooFewTeamsAndAnImpossiblePairing) {
    DrawHistory h(40);
    ScriptedPrompter pr;
    TableList out;
    EXPECT_FALSE(Assign(pr, {4}, 1, 2, h, {}, out).ok);
    h.setMet(1, 2);
    h.setMet(3, 4);
    h.setMet(1, 3);
    h.setMet(2, 4);
    h.setMet(1, 4);
    EXPECT_FALSE(Assign(pr, teams(4), 1, 3, h, {}, out).ok);
    ASSERT_EQ(pr.messages().size(), 2u);
    EXPECT_EQ(pr.messages()[0], kTooFewTeams);
    EXPECT_EQ(pr.messages()[1], unableToAssignMessage());
    EXPECT_NE(pr.messages()[1].find("[4]  Tick 'Danish Draw' box"), std::string::npos);
}

TEST(Assign, SittersPlayAtTheirOwnTableOddNumberFirst) {
    DrawHistory h(40);
    h.setSitter(3, 4);  // odd: North-South in line 1
    h.setSitter(6, 1);  // even: East-West in line 1
    ScriptedPrompter pr;
    TableList out;
    ASSERT_TRUE(Assign(pr, teams(8), 1, 5, h, {}, out).ok);
    // 1-2, 3-4, 5-6, 7-8: 3-4 at table 4, 5-6 at table 1, the others on the free tables in order.
    EXPECT_EQ(tables(out, 1, 4), (std::vector<TablePair>{{5, 6}, {1, 2}, {7, 8}, {3, 4}}));

    // Round 1 leaves sitters out of the placing.
    AssignOptions first;
    first.firstRound = true;
    TableList r1;
    ASSERT_TRUE(Assign(pr, teams(8), 1, 5, h, first, r1).ok);
    EXPECT_EQ(tables(r1, 1, 4), (std::vector<TablePair>{{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
    EXPECT_TRUE(pr.shown.empty());
}

TEST(Assign, TwoSittersDrawnTogetherAskToReassign) {
    DrawHistory h(40);
    h.setSitter(3, 4);
    h.setSitter(4, 2);
    {
        ScriptedPrompter pr;
        pr.no();  // keep the pair: team 4 gives up its table
        TableList out;
        ASSERT_TRUE(Assign(pr, teams(8), 1, 5, h, {}, out).ok);
        ASSERT_EQ(pr.questions().size(), 1u);
        EXPECT_TRUE(endsWith(pr.questions()[0], ". Do you wish to reassign ?"));
        EXPECT_EQ(tables(out, 1, 4), (std::vector<TablePair>{{1, 2}, {5, 6}, {7, 8}, {3, 4}}));
    }
    {
        ScriptedPrompter pr;
        pr.yes();  // keep them apart: 3-5 and 4-6 instead
        TableList out;
        ASSERT_TRUE(Assign(pr, teams(8), 1, 5, h, {}, out).ok);
        EXPECT_EQ(tables(out, 1, 4), (std::vector<TablePair>{{1, 2}, {6, 4}, {7, 8}, {3, 5}}));
    }
}

TEST(Assign, SitterOutsideTheSectionOrAtATripleTableIsRefused) {
    DrawHistory h(40);
    h.setSitter(2, 9);
    ScriptedPrompter pr;
    TableList out;
    EXPECT_FALSE(Assign(pr, teams(6), 1, 4, h, {}, out).ok);
    ASSERT_EQ(pr.messages().size(), 1u);
    EXPECT_TRUE(endsWith(pr.messages()[0], " Section"));

    DrawHistory t(40);
    t.setSitter(1, 3);  // 5 teams: pairs at 1, the triple at 2..4
    ScriptedPrompter pr2;
    EXPECT_FALSE(Assign(pr2, teams(5), 1, 4, t, {}, out).ok);
    ASSERT_EQ(pr2.messages().size(), 1u);
    EXPECT_TRUE(endsWith(pr2.messages()[0], "! Please reseat the Sitter"));
    EXPECT_NE(pr2.messages()[0].find("4"), std::string::npos);  // names the triple's last table
}

TEST(Assign, SittersStayOutOfTheTripleUnlessAllowed) {
    DrawHistory h(40);
    h.setSitter(7, 1);
    ScriptedPrompter pr;
    TableList out;
    auto r = Assign(pr, teams(7), 1, 5, h, {}, out);
    ASSERT_TRUE(r.ok);
    // 7 stays out of the triple and, being odd, sits North-South at its own table 1.
    EXPECT_EQ(tables(out, 1, 5), (std::vector<TablePair>{{7, 3}, {1, 2}, {4, 6}, {5, 4}, {6, 5}}));
}
