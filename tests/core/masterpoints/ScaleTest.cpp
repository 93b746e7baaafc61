// The masterpoint scale of an event set by name and checked as a whole.
#include <gtest/gtest.h>

#include "masterpoints/Scale.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::masterpoints;
using kestrova::test::ResultsWorld;

TEST(Scale, ValuesAreSetOnTheEventAndEveryComponentOrNotAtAll) {
    ResultsWorld rw;
    rw.build(8, 3, 4);
    ASSERT_TRUE(setScale(
        rw.store(), rw.event,
        {"scale=qb", "Stratified=Y", "EBU.A=3,1,25", "SP.1=2,3,1", "SP.2=4,1.5,0.25", "MatchWonGreen=0.5"}));
    for (auto* e : rw.all()) {
        EXPECT_EQ(e->MPScale, "QB");
        EXPECT_EQ(e->Stratified, events::kTrue);
        EXPECT_FLOAT_EQ(e->EBUScale[0].PercentOfField, 25);
        EXPECT_EQ(e->SPScale[1].LowPlace, 4);
    }
    EXPECT_EQ(rw.store().readSlot(rw.ev().Components[1]).event.MPScale, "QB") << "saved";

    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"Scale=ZZ"}, "ZZ is not a masterpoint scale code"},
        {{"EBU.B=1,2,101"}, "Percent must be between 0 and 100"},
        {{"EBU.B=1,2,50"}, "Error - Top Award less than Low Award?"},
        {{"EBU.C=x,1,1"}, "Nonnumeric entry in EBU Standard Rank Awards Table"},
        {{"SP.3=3,1,0"}, "SP Scale - Low Place in Block must be in ascending order"},
        {{"SP.3=5,60,0"}, "SP Scale - Block Tops must be in range 0.00 - 50 GPs"},
        {{"SP.3=5,1,-1"}, "SP Scale - Decrements must be >= 0"},
        {{"SP.3=5.5,1,0"}, "SP Scale - NonInteger Low Place in Block on line 3"},
        {{"SP.3=9,1,0.5"}, "SP Scale - Incompatible combination in Block Awards on row 3"},
        {{"SP.3=9,a,0.5"}, "SP Scale - Non-Numeric Entry - Row 3 Col 2"},
        {{"MatchDrawnGreen=0.1"}, "Green Win/Draw Awards must be between 0.25 - 50 GPs"},
        {{"TopLocalAward=50"}, "Top, No.Places, Minimum must all be specified for Local Rank Awards"},
        {{"NumberOfAwards=40000"}, "Error - Number of Awards > 32768"},
        {{"ClubFactor=7"}, "7 is not a value of ClubFactor"},
        {{"Colour=red"}, "Colour is not a value of the masterpoint scale"},
    };
    for (const auto& [values, message] : refused) {
        auto o = setScale(rw.store(), rw.event, values);
        EXPECT_FALSE(o) << message;
        EXPECT_EQ(o.message, message);
    }
    EXPECT_EQ(rw.ev().MPScale, "QB") << "nothing refused was kept";
    EXPECT_EQ(rw.ev().SPScale[2].LowPlace, 0);
}

TEST(Scale, ClubDefaultsComeBackOntoAnotherEvent) {
    ResultsWorld rw;
    rw.build(8, 3, 4);
    ASSERT_TRUE(
        setScale(rw.store(), rw.event, {"Scale=CG", "Stratified=Y", "OriginalTables=12", "WinAward=2"}));
    storeClubDefaults(rw.w().settings(), rw.ev());
    events::EventRecord other;
    restoreClubDefaults(rw.w().settings(), other);
    EXPECT_EQ(other.MPScale, "CG");
    EXPECT_EQ(other.Stratified, events::kTrue);
    EXPECT_EQ(other.MPOriginalTables, 12);
    EXPECT_EQ(other.MPWinAward, 2);
}
