// Team properties: typed adjustments and carry-forwards, where each team's properties are kept, strat
// levels worked out from the players' levels, and the grading exemptions.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "masterpoints/Properties.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::masterpoints;
using kestrova::test::ResultsWorld;

TEST(Properties, TypedVPsAreRoundedToTwoDecimalsOrRefusedByName) {
    struct Case {
        const char* typed;
        const char* what;
        float value;
        const char* refusal;
    };
    const Case cases[] = {
        {"2.345", "Adjust", 2.35f, ""},
        {"-2.345", "Adjust", -2.35f, ""},
        {"  ", "Adjust", 0, ""},
        {"-32768", "Carry Forward", -32768, ""},
        {"abc", "Adjust", 0, "abc is a Non-Numeric Adjust"},
        {"1e", "Carry Forward", 0, "1e is a Non-Numeric Carry Forward"},
        {"32768.5", "Adjust", 0, "32768.5 is an Invalid Adjust (> 32768 or < -32768)"},
        {"-40000", "Carry Forward", 0, "-40000 is an Invalid Carry Forward (> 32768 or < -32768)"},
        {"nan", "Adjust", 0, "nan is a Non-Numeric Adjust"},
        // Only plain decimals: no hexadecimal, exponents, infinities or decimal commas.
        {"0x10", "Adjust", 0, "0x10 is a Non-Numeric Adjust"},
        {"0x1p3", "Carry Forward", 0, "0x1p3 is a Non-Numeric Carry Forward"},
        {"1e2", "Adjust", 0, "1e2 is a Non-Numeric Adjust"},
        {"inf", "Adjust", 0, "inf is a Non-Numeric Adjust"},
        {"1,5", "Adjust", 0, "1,5 is a Non-Numeric Adjust"},
        {"+1.5", "Adjust", 1.5f, ""},
        {".5", "Carry Forward", 0.5f, ""},
    };
    for (const auto& c : cases) {
        auto v = parseVPs(c.typed, c.what);
        if (*c.refusal) {
            ASSERT_FALSE(v) << c.typed;
            EXPECT_EQ(v.refusal().message, c.refusal);
        } else {
            ASSERT_TRUE(v) << c.typed;
            EXPECT_FLOAT_EQ(*v, c.value) << c.typed;
        }
    }
}

TEST(Properties, AnEditLandsOnTheTeamsOwnComponentAndARefusedFieldStoresNothing) {
    ResultsWorld rw;
    rw.build(6, 3, 4);
    const auto places = players::eventTeamPlaces(rw.store(), rw.event);
    ASSERT_GE(places.size(), 6u);
    const auto last = places.back();  // a team of the second line

    PropertyEdit edit;
    edit.adjust = "-1.255";
    edit.carry = "12";
    edit.category = " lx ";
    edit.strat = "c";
    ASSERT_TRUE(setTeamProperties(rw.store(), rw.event, last.team, edit));
    auto& rec = rw.store().slot(last.slot).event;
    EXPECT_FLOAT_EQ(rec.TeamAdjustVPs[last.t], -1.26f);
    EXPECT_FLOAT_EQ(rec.CarryForwardVPs[last.t], 12);
    EXPECT_EQ(rec.TeamCategory[last.t], "lx");
    EXPECT_EQ(rec.TeamStrat[last.t], "C");

    // Saved: a fresh read of the files gives the same properties.
    const auto stored = rw.store().readSlot(last.slot);
    EXPECT_FLOAT_EQ(stored.event.TeamAdjustVPs[last.t], -1.26f);
    EXPECT_EQ(eventCategories(rw.store(), rw.event)[last.team], "LX");

    // A bad carry-forward refuses the whole edit: the good adjustment with it is not stored.
    PropertyEdit bad;
    bad.adjust = "3";
    bad.carry = "x";
    auto o = setTeamProperties(rw.store(), rw.event, last.team, bad);
    EXPECT_FALSE(o);
    EXPECT_EQ(o.message, "x is a Non-Numeric Carry Forward");
    EXPECT_FLOAT_EQ(rec.TeamAdjustVPs[last.t], -1.26f);

    PropertyEdit level;
    level.strat = "E";
    EXPECT_FALSE(setTeamProperties(rw.store(), rw.event, 1, level));
    EXPECT_FALSE(setTeamProperties(rw.store(), rw.event, last.team + 1, PropertyEdit{}));
    EXPECT_EQ(eventStrats(rw.store(), rw.event)[1], "A") << "a team never set is level A";
}

namespace {

/// Four teams whose players come from a database with the given levels; "" = a player not found.
struct LevelsWorld : ResultsWorld {
    std::shared_ptr<players::MemoryPlayerLookup> db = std::make_shared<players::MemoryPlayerLookup>();
    int next = 1000;

    LevelsWorld() {
        build(4, 3, 4);
        w().names().setDatabase(db);
    }
    void squad(int team, const std::string& levels) {
        for (const auto& p : players::eventTeamPlaces(store(), event)) {
            if (p.team != team) continue;
            for (int m = 1; m <= 4; ++m) {
                const std::string number = std::to_string(++next);
                const char level =
                    m <= static_cast<int>(levels.size()) ? levels[static_cast<size_t>(m - 1)] : '-';
                if (level != '-') {
                    auto r = players::initialiseMember();
                    r.FirstName = "P";
                    r.Surname = number;
                    r.NBONumber = number;
                    r.StratLevel = level == '_' ? " " : std::string(1, level);
                    db->addMember(r);
                }
                store().slot(p.slot).names.PlayerName(p.t, m) = number;
            }
        }
        w().names().invalidate();
    }
};

}  // namespace

TEST(Properties, StratLevelFromThePlayersLevels) {
    // '-' a player not in the database, '_' one found without a level.
    const std::pair<const char*, const char*> cases[] = {
        {"AABC", "A"}, {"ABBC", "B"}, {"BCCD", "C"}, {"CDDD", "D"}, {"DDDD", "D"},
        {"BBDD", "B"}, {"ABC-", "A"}, {"DDD_", "A"}, {"DCCD", "C"}, {"-DDD", "A"},
    };
    for (const auto& [levels, expected] : cases) {
        LevelsWorld lw;
        lw.squad(2, levels);
        lw.w().names().combineNames(lw.store(), lw.event);
        EXPECT_EQ(stratLevelOf(lw.w().names(), 2), expected) << levels;
    }
}

TEST(Properties, DefaultStratsSetEveryTeamAndOptionallyTheCategories) {
    LevelsWorld lw;
    lw.squad(1, "AAAA");
    lw.squad(2, "BBCC");
    lw.squad(3, "CCDD");
    lw.squad(4, "DDDD");
    auto o = setDefaultStrats(lw.store(), lw.event, lw.w().names(), true);
    ASSERT_TRUE(o);
    EXPECT_EQ(o.message, "Stratification Levels and Categories have been set");
    const auto strat = eventStrats(lw.store(), lw.event);
    const auto cat = eventCategories(lw.store(), lw.event);
    const std::pair<const char*, const char*> expected[] = {{"A", ""}, {"B", "B"}, {"C", "BC"}, {"D", "BCD"}};
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(strat.at(t), expected[t - 1].first) << t;
        EXPECT_EQ(cat.at(t), expected[t - 1].second) << t;
    }
    EXPECT_EQ(lw.store().readSlot(lw.event).event.StratLevelSet, events::kTrue);

    // Levels alone leave the categories as they are.
    PropertyEdit edit;
    edit.category = "L";
    ASSERT_TRUE(setTeamProperties(lw.store(), lw.event, 4, edit));
    EXPECT_EQ(setDefaultStrats(lw.store(), lw.event, lw.w().names(), false).message,
              "Stratification Levels  have been set");
    EXPECT_EQ(eventCategories(lw.store(), lw.event).at(4), "L");
}

TEST(Properties, AtMostTwoPlayersOfOneTeamAreExempt) {
    ResultsWorld rw;
    rw.build(4, 3, 4);
    auto o = setExemptions(rw.store(), rw.event, 3, {1, 4, 6});
    EXPECT_EQ(o.message, "No more than two exemptions allowed");
    EXPECT_EQ(readExemptions(rw.ev()).team, 0) << "nothing is stored";

    ASSERT_TRUE(setExemptions(rw.store(), rw.event, 3, {2, 7}));
    const auto stored = readExemptions(rw.store().readSlot(rw.event).event);
    EXPECT_EQ(stored.team, 3);
    EXPECT_EQ(stored.members, (std::vector<int>{2, 7}));

    ASSERT_TRUE(setExemptions(rw.store(), rw.event, 3, {}));
    EXPECT_EQ(readExemptions(rw.ev()).team, 0);
    EXPECT_EQ(rw.ev().NGSExempt1, 0);
}

TEST(Properties, TotalScoresOfAResultFileBecomeAdjustmentsOrNothingChanges) {
    ResultsWorld rw;
    rw.build(6, 3, 4);
    const auto file = rw.dir.path() / "results.xml";
    auto write = [&](const std::string& participants) {
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                               "<!DOCTYPE USEBIO SYSTEM \"usebio_v1_1.dtd\">\n<USEBIO Version=\"1.1\"><EVENT>"
                               "<SESSION SESSION_ID=\"1\">"
                            << participants << "</SESSION></EVENT></USEBIO>\n";
    };
    // The team number is the first attribute; a team's TOTAL_SCORE values are added up.
    write(
        "<PARTICIPANTS><TEAM TEAM_ID=\"2\" TEAM_NAME=\"B\"><TOTAL_SCORE>31.5</TOTAL_SCORE>"
        "<TOTAL_SCORE>2.25</TOTAL_SCORE><PLACE>1</PLACE></TEAM>"
        "<TEAM TEAM_ID=\"5\"><TOTAL_SCORE>-4.125</TOTAL_SCORE></TEAM></PARTICIPANTS>");
    ASSERT_TRUE(setAdjustsFromFile(rw.store(), rw.event, file));
    auto props = readProperties(rw.store(), rw.event);
    EXPECT_FLOAT_EQ(props[1].adjust, 33.75f);
    EXPECT_FLOAT_EQ(props[4].adjust, -4.13f) << "rounded as a typed adjustment";
    EXPECT_FLOAT_EQ(props[0].adjust, 0) << "a team not in the file keeps its adjustment";
    EXPECT_FLOAT_EQ(props[1].carry, 0);

    std::vector<std::pair<std::string, std::string>> refused = {
        {"<PARTICIPANTS><TEAM TEAM_ID=\"1\"><TOTAL_SCORE>9</TOTAL_SCORE></TEAM>"
         "<TEAM TEAM_ID=\"7\"><TOTAL_SCORE>3</TOTAL_SCORE></TEAM></PARTICIPANTS>",
         "Team Number 7 too large"},
        {"<PARTICIPANTS/>", "Unexpected XML format - PARTICIPANTS has no child nodes"},
        {"<TEAM TEAM_ID=\"1\"/>", "Unexpected XML format - PARTICIPANTS has no child nodes"},
        {"<PARTICIPANTS><TEAM><TOTAL_SCORE>9</TOTAL_SCORE></TEAM></PARTICIPANTS>",
         "Unexpected XML format - TEAM without a team number"},
        {"<PARTICIPANTS><TEAM", "XML File Load failed"},
    };
    // A score that is no plain decimal refuses the file, though team 1's score before it is good.
    for (const char* score : {"0x10", "nan", "inf", "abc", "1,5", "1e400", "12 points", ""})
        refused.emplace_back(
            "<PARTICIPANTS><TEAM TEAM_ID=\"1\"><TOTAL_SCORE>9</TOTAL_SCORE></TEAM>"
            "<TEAM TEAM_ID=\"3\"><TOTAL_SCORE>" +
                std::string(score) + "</TOTAL_SCORE></TEAM></PARTICIPANTS>",
            "Team 3: the TOTAL_SCORE \"" + std::string(score) + "\" is not a number");
    for (const auto& [xml, message] : refused) {
        write(xml);
        const auto o = setAdjustsFromFile(rw.store(), rw.event, file);
        EXPECT_FALSE(o) << xml;
        EXPECT_EQ(o.message, message);
        props = readProperties(rw.store(), rw.event);
        EXPECT_FLOAT_EQ(props[0].adjust, 0) << "nothing stored from a refused file: " << xml;
        EXPECT_FLOAT_EQ(props[1].adjust, 33.75f);
        EXPECT_FLOAT_EQ(props[2].adjust, 0) << xml;
    }
    EXPECT_EQ(setAdjustsFromFile(rw.store(), rw.event, rw.dir.path() / "none.xml").message,
              "XML File Load failed");
}
