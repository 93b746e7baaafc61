// What a typed match result may be and what the opponents get, by unit and scale.
#include <gtest/gtest.h>

#include "entry/MatchResults.h"
#include "events/EventRecord.h"
#include "scoring/VPScales.h"

using namespace kestrova;
using entry::checkResult;

namespace {

// Builds an event record with only the results mode, VP scale and scoring method filled in, cast
// straight from plain ints; in the cases below mode 1 rows are the IMP rows, mode 2 rows the VP or
// point rows, and method 1 is point-a-board.
events::EventRecord eventOf(int resultsMode, int scale, int method = 0) {
    events::EventRecord e;
    e.ResultsMode = static_cast<events::ResultsMode>(resultsMode);
    e.VPScale = static_cast<uint8_t>(scale);
    e.ScoringMethod = static_cast<uint8_t>(method);
    return e;
}

// One row of the table: `value` is read only when `message` is null, and `message` is compared as
// exact text, so a refusal case must spell the whole message.
struct CheckCase {
    const char* name;
    int mode, scale, method, boards;
    bool shortTriple;
    const char* text;
    double value;         // when accepted
    const char* message;  // when refused
};

class ResultCheckTest : public testing::TestWithParam<CheckCase> {};

// Runs checkResult on the row's typed text with the row's board count and short-triple flag, then
// takes the refusal branch whenever the case carries a message.
TEST_P(ResultCheckTest, AcceptsOrRefusesWithTheMessage) {
    const auto& c = GetParam();
    auto r = entry::checkResult(eventOf(c.mode, c.scale, c.method), c.boards, c.shortTriple, c.text);
    if (c.message) {
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message, c.message);
    } else {
        // ASSERT rather than EXPECT so a wrongly refused case stops before `*r.value` is read, and
        // the refusal message is printed to show why.
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_DOUBLE_EQ(*r.value, c.value);
    }
}

// Short names for the scale constants so each case row stays on one line.
constexpr int EBU = scoring::ScaleEBU, WBF = scoring::ScaleWBF, IRL = scoring::ScaleIRL,
              ACBL30 = scoring::ScaleACBL30, WBFC = scoring::ScaleWBFC, WBFD = scoring::ScaleWBFD;

// The cases also fix the bounds: a short triple caps VPs at 10 on both the EBU and the WBF scale,
// point-a-board allows 2 per board (12 boards give 24, a 3-board short triple gives 6), and
// "32768" is refused as non-numeric rather than as out of range.
INSTANTIATE_TEST_SUITE_P(
    Rules, ResultCheckTest,
    testing::Values(
        // IMPs: whole numbers within -200..200, range checked before the unit.
        CheckCase{"ImpsNegative", 1, EBU, 0, 7, false, " -12 ", -12, nullptr},
        CheckCase{"ImpsLimit", 1, EBU, 0, 7, false, "-200", -200, nullptr},
        CheckCase{"ImpsOutOfRange", 1, EBU, 0, 7, false, "250", 0, entry::kImpsRange},
        CheckCase{"ImpsOutOfRangeFraction", 1, EBU, 0, 7, false, "200.5", 0, entry::kImpsRange},
        CheckCase{"ImpsFraction", 1, EBU, 0, 7, false, "12.5", 0, entry::kImpsUnit},
        CheckCase{"Word", 1, EBU, 0, 7, false, "twelve", 0, entry::kNonNumericInput},
        CheckCase{"Empty", 1, EBU, 0, 7, false, "", 0, entry::kNonNumericInput},
        CheckCase{"Exponent", 1, EBU, 0, 7, false, "1e2", 0, entry::kNonNumericInput},
        CheckCase{"Hexadecimal", 2, EBU, 0, 7, false, "0x10", 0, entry::kNonNumericInput},
        CheckCase{"Huge", 2, EBU, 0, 7, false, "32768", 0, entry::kNonNumericInput},
        // VPs on the band scales: halves, 0..full score.
        CheckCase{"EbuHalf", 2, EBU, 0, 7, false, "12.5", 12.5, nullptr},
        CheckCase{"EbuNotHalf", 2, EBU, 0, 7, false, "12.3", 0, entry::kVPsUnit},
        CheckCase{"EbuAboveTop", 2, EBU, 0, 7, false, "21", 0, "VPs must be between 0 and 20"},
        CheckCase{"EbuNegative", 2, EBU, 0, 7, false, "-1", 0, "VPs must be between 0 and 20"},
        CheckCase{"Wbf25", 2, WBF, 0, 7, false, "25", 25, nullptr},
        CheckCase{"Wbf25Above", 2, WBF, 0, 7, false, "25.5", 0, "VPs must be between 0 and 25"},
        CheckCase{"Irl25Above", 2, IRL, 0, 7, false, "26", 0, "VPs must be between 0 and 25"},
        CheckCase{"Acbl30", 2, ACBL30, 0, 7, false, "30", 30, nullptr},
        CheckCase{"ShortTripleTop", 2, EBU, 0, 3, true, "10", 10, nullptr},
        CheckCase{"ShortTripleAbove", 2, EBU, 0, 3, true, "10.5", 0, "VPs must be between 0 and 10"},
        CheckCase{"ShortTripleWbf", 2, WBF, 0, 3, true, "11", 0, "VPs must be between 0 and 10"},
        // The WBF 2013 scales take any hundredths.
        CheckCase{"WbfContinuous", 2, WBFC, 0, 7, false, "12.37", 12.37, nullptr},
        CheckCase{"WbfDiscreteFraction", 2, WBFD, 0, 7, false, "12.37", 12.37, nullptr},
        CheckCase{"WbfContinuousAbove", 2, WBFC, 0, 7, false, "20.01", 0, "VPs must be between 0 and 20"},
        // Point-a-board: 0..2 x boards of the row.
        CheckCase{"PointsTop", 2, EBU, 1, 12, false, "24", 24, nullptr},
        CheckCase{"PointsAbove", 2, EBU, 1, 12, false, "25", 0, "Points must be between 0 and 24"},
        CheckCase{"PointsShortTriple", 2, EBU, 1, 3, true, "7", 0, "Points must be between 0 and 6"}),
    [](const testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

// One opponent row: the result typed for one side and the figure the other side must receive.
struct OpponentCase {
    const char* name;
    int scale, method, boards;
    bool shortTriple;
    double result, opponent;
};

class OpponentTest : public testing::TestWithParam<OpponentCase> {};

// The expectations show the opponent getting the full score minus the result, for example 20 -
// 12.5 = 7.5 on EBU and 30 - 12 = 18 on ACBL30; on the 25-point WBF and IRL scales the pair sums
// to 30 but the opponent is capped at 25, so 3 gives 25 rather than 27 while 22 gives 8.
TEST_P(OpponentTest, GetsTheRestOfTheFullScore) {
    const auto& c = GetParam();
    // Every opponent case uses results mode 2, the VP and points mode.
    auto e = eventOf(2, c.scale, c.method);
    EXPECT_DOUBLE_EQ(entry::opponentResult(e, c.boards, c.shortTriple, c.result), c.opponent);
}

INSTANTIATE_TEST_SUITE_P(Rules, OpponentTest,
                         testing::Values(OpponentCase{"Ebu", EBU, 0, 7, false, 12.5, 7.5},
                                         OpponentCase{"WbfContinuous", WBFC, 0, 7, false, 12.37, 7.63},
                                         OpponentCase{"Wbf25Capped", WBF, 0, 7, false, 3, 25},
                                         OpponentCase{"Irl25Capped", IRL, 0, 7, false, 4.5, 25},
                                         OpponentCase{"Wbf25Winner", WBF, 0, 7, false, 22, 8},
                                         OpponentCase{"Acbl30", ACBL30, 0, 7, false, 12, 18},
                                         OpponentCase{"ShortTriple", EBU, 0, 3, true, 4, 6},
                                         OpponentCase{"ShortTripleWbf", WBF, 0, 3, true, 3, 7},
                                         OpponentCase{"PointABoard", EBU, 1, 12, false, 14, 10},
                                         OpponentCase{"PointABoardShort", EBU, 1, 3, true, 4, 2}),
                         [](const testing::TestParamInfo<OpponentCase>& i) {
                             return std::string(i.param.name);
                         });

// vpHundredths stores VPs as whole hundredths, rounding 7.63 to 763; 0.99 must become 100 because
// 99 is read back as the no-result mark.
TEST(VPHundredths, RoundsToTheNearestAndNeverGivesTheNoResultMark) {
    EXPECT_EQ(entry::vpHundredths(7.63), 763);
    EXPECT_EQ(entry::vpHundredths(12.5), 1250);
    EXPECT_EQ(entry::vpHundredths(0), 0);
    // 99 would read back as "no result": 0.99 VPs are kept as 1.00.
    EXPECT_EQ(entry::vpHundredths(0.99), 100);
}

}  // namespace
