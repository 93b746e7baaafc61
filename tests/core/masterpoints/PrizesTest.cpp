// Prize rows as typed and their allotment to a ranking laid out by hand.
#include <gtest/gtest.h>

#include "masterpoints/Prizes.h"

using namespace kestrova;
using namespace kestrova::masterpoints;

TEST(Prizes, RowsAreStoredLeadingPlacesFirstAndCheckedLineByLine) {
    events::EventRecord ev;
    ASSERT_TRUE(storePrizes(ev, {{"m", "2"}, {"P", "3"}, {"L", "1"}, {"", "9"}, {"X", "4"}}));
    const auto rows = readPrizes(ev);
    ASSERT_EQ(rows.size(), 3u) << "the rows end at the first empty category";
    EXPECT_EQ(rows[0].letter, "P");
    EXPECT_EQ(rows[0].places, 3);
    EXPECT_EQ(rows[1].letter, "M");
    EXPECT_EQ(rows[2].letter, "L");

    const std::pair<std::vector<TypedPrizeRow>, const char*> refused[] = {
        {{{"P", "3"}, {"L", "two"}}, "NonNumeric Number of Prizes on line 2"},
        {{{"P", "0"}}, "Invalid Number of Prizes on line 1"},
        {{{"P", "-1"}}, "Invalid Number of Prizes on line 1"},
        {{{"Q", "1"}, {"P", "256"}}, "Invalid Number of Prizes on line 2"},
    };
    for (const auto& [typed, message] : refused) {
        auto o = storePrizes(ev, typed);
        EXPECT_FALSE(o);
        EXPECT_EQ(o.message, message);
    }
    EXPECT_EQ(readPrizes(ev).size(), 3u) << "a refused grid leaves the stored rows";
}

namespace {

/// Ten teams ranked in team order by falling totals; `tied` lists groups of positions that share a
/// place.
standings::Standings ranking(std::vector<std::pair<int, int>> tied = {}) {
    standings::Standings st;
    for (int p = 1; p <= 10; ++p) {
        st.CompRanked[p] = static_cast<int16_t>(p);
        st.RankTied[p] = static_cast<int16_t>(p);
        st.EqualCompRank[p] = 1;
        st.RankTotal[p] = 100 - p;
    }
    for (auto [from, to] : tied) {
        for (int p = from; p <= to; ++p) {
            st.RankTied[p] = static_cast<int16_t>(from);
            st.RankTotal[p] = 100 - from;
            if (p > from) st.EqualCompRank[p] = 0;
        }
        st.EqualCompRank[from] = static_cast<int16_t>(to - from + 1);
    }
    return st;
}

std::string allotted(const std::map<int, std::string>& prizes) {
    std::string out;
    for (const auto& [team, prize] : prizes) out += std::to_string(team) + prize + " ";
    return out;
}

}  // namespace

TEST(Prizes, LeadingPlacesThenTheBestPlacedTeamsOfEachCategory) {
    struct Case {
        const char* name;
        std::vector<PrizeRow> rows;
        std::vector<std::pair<int, int>> tied;
        std::map<int, std::string> categories;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a category prize starts below the leading places",
         {{"P", 3}, {"L", 1}},
         {},
         {{2, "L"}, {5, "LX"}, {7, "L"}},
         "1P 2P 3P 5L "},
        {"teams sharing the last place of a prize all take it",
         {{"P", 1}, {"L", 1}},
         {{4, 5}},
         {{4, "L"}, {5, "XL"}, {6, "L"}},
         "1P 4L 5L "},
        {"a shared leading place gives P to every team sharing it", {{"P", 2}}, {{2, 3}}, {}, "1P 2P 3P "},
        {"a team wins one prize, the first row in priority order",
         {{"P", 1}, {"S", 1}, {"V", 2}},
         {},
         {{2, "SV"}, {3, "V"}, {4, "V"}},
         "1P 2S 3V 4V "},
        {"no leading places: categories from the top", {{"J", 1}}, {}, {{1, ""}, {2, "J"}}, "2J "},
    };
    for (const auto& c : cases) {
        const auto st = ranking(c.tied);
        auto prizes = assignPrizes(c.rows, 10, st, c.categories);
        ASSERT_TRUE(prizes) << c.name;
        EXPECT_EQ(allotted(*prizes), c.expected) << c.name;
    }
}

TEST(Prizes, QualifiersCountOnFromFlightToFlightAndReplaceLeadingPlaces) {
    const auto st = ranking();
    auto prizes =
        assignPrizes({{"P", 3}, {"1", 2}, {"2", 2}, {"3", 1}, {"L", 1}}, 10, st, {{3, "L"}, {8, "L"}});
    ASSERT_TRUE(prizes);
    EXPECT_EQ(allotted(*prizes), "11 21 32 42 53 8L ");
    EXPECT_EQ(prizeText("1"), "1Q");
    EXPECT_EQ(prizeText("L"), "L");

    const std::pair<std::vector<PrizeRow>, const char*> refused[] = {
        {{{"2", 2}}, "Full qualifiers for Q1,Q2,Q3 undefined"},
        {{{"1", 2}, {"3", 2}}, "Full qualifiers for Q1,Q2,Q3 undefined"},
        {{{"1", 2}, {"1", 3}}, "Q1 defined more than once"},
        {{{"1", 2}, {"2", 3}, {"2", 1}}, "Q2 defined more than once"},
    };
    for (const auto& [rows, message] : refused) {
        auto p = assignPrizes(rows, 10, st, {});
        ASSERT_FALSE(p) << message;
        EXPECT_EQ(p.refusal().message, message);
    }
}

TEST(Prizes, ATeamOutOfTheRankingWinsNothing) {
    auto st = ranking();
    st.RankTotal[2] = standings::kNotRanked;  // missing: ranked last, at no position
    st.CompRanked[10] = 2;
    st.CompRanked[2] = 10;
    auto prizes = assignPrizes({{"L", 1}}, 10, st, {{2, "L"}, {6, "L"}});
    ASSERT_TRUE(prizes);
    EXPECT_EQ(allotted(*prizes), "6L ");
}
