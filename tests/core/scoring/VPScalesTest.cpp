/*
 * These tests check how IMP margins become victory-point pairs. They cover the band scales, the
 * ten-point short-match forms, and the WBF continuous and discrete scales. The vps helper wraps
 * impsToVPs for the plain IMP method, and bandsOf rebuilds a band table from a conversion function
 * by stepping whole margins. formulaVPs and formulaMargin evaluate the WBF formula independently,
 * so the scale tables can be compared with it. Other tests cover the reports for out-of-range
 * board counts, bounds and monotonicity for any input, and agreement between the scale
 * descriptions and the conversions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "app/Errors.h"
#include "events/EventRecord.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"
#include "support/TestSupport.h"

using namespace kestrova::scoring;
using kestrova::test::ScriptedPrompter;

namespace {

VPPair vps(int scale, int boards, double margin, bool shortMatch = false) {
    // Always uses MethodImps, so every caller tests the IMP-to-VP path. The shortMatch flag
    // selects the ten-point forms.
    auto r = impsToVPs(margin, boards, shortMatch, MethodImps, scale);
    EXPECT_TRUE(r.has_value()) << "scale " << scale;
    // A missing result becomes {-1, -1}, so both field checks in the caller also fail instead of
    // reading an empty optional.
    return r.value_or(VPPair{-1, -1});
}

/// The upper margin of each band above the even score, read off a conversion by whole margins.
std::vector<int> bandsOf(int (*convert)(double, int, const kestrova::app::ErrorReport&), int boards,
                         int even) {
    // Each entry k is the largest margin that still earns even+k VPs. Entry 0 is the edge of the
    // band around the level score.
    std::vector<int> bands;
    for (int m = 0; m <= 400; ++m) {
        // step is how many VPs the winning side is above the even score at this whole margin.
        const int step = convert(m, boards, nullptr) - even;
        // When step first reaches k, the band for k-1 ended one margin earlier. For example, on
        // the 8-board WBF discrete scale, margin 1 already gives 11, so band 0 ends at 0.
        if (step >= static_cast<int>(bands.size()) + 1) bands.push_back(m - 1);
        while (static_cast<int>(bands.size()) < step) bands.push_back(m - 1);
        // Stops at the full score (twice even), which leaves exactly even entries. The loop bound
        // of 400 stops it anyway if the full score is never reached.
        if (step == even) break;
    }
    return bands;
}

// The WBF 2013 formula, written out here on its own: VPs = h + h (1 - tau^(m/B)) / (1 - tau),
// tau = ((sqrt 5 - 1) / 2)^3, B = 15 sqrt(boards), capped at 2h.
double formulaVPs(double m, double boards, double h) {
    // tau is about 0.618 cubed, roughly 0.236.
    const double tau = std::pow((std::sqrt(5.0) - 1.0) / 2.0, 3.0);
    // For 16 boards b is 60, so a margin of 60 puts tau to the first power.
    const double b = 15.0 * std::sqrt(boards);
    // Worked case, 16 boards, margin 20, h 10: tau^(1/3) is about 0.618, and (1 - 0.618) / 0.764
    // is 0.5, giving 15. That matches the 15-5 expected in the continuous examples.
    return std::min(2 * h, h + h * (1.0 - std::pow(tau, m / b)) / (1.0 - tau));
}
double formulaMargin(double v, double boards, double h) {
    const double tau = std::pow((std::sqrt(5.0) - 1.0) / 2.0, 3.0);
    // Solves the formula above for the margin. For v 15, h 10 and 16 boards, the log argument is
    // 0.618, the log ratio is 1/3, and times 60 gives a margin of 20.
    return 15.0 * std::sqrt(boards) * std::log(1.0 - (1.0 - tau) * (v / h - 1.0)) / std::log(tau);
}

}  // namespace

// Each case is a scale, a board count, an IMP margin and the expected pair. Cases sit on both
// sides of a band edge, so an off-by-one in any table row shows up.
TEST(BandScales, Boundaries) {
    struct Case {
        int scale, boards;
        double margin, team, opponents;
    } cases[] = {
        // EBU: 24 boards uses the 20-27 row.
        {ScaleEBU, 24, 0, 10, 10},
        {ScaleEBU, 24, 1, 10, 10},
        {ScaleEBU, 24, 1.5, 11, 9},
        {ScaleEBU, 24, 2, 11, 9},
        {ScaleEBU, 24, 50, 19, 1},
        {ScaleEBU, 24, 51, 20, 0},
        {ScaleEBU, 24, -51, 0, 20},
        {ScaleEBU, 24, -2, 9, 11},
        {ScaleEBU, 3, 20, 19, 1},
        {ScaleEBU, 3, 21, 20, 0},
        {ScaleEBU, 4, 2, 12, 8},
        {ScaleEBU, 5, 2, 11, 9},
        {ScaleEBU, 55, 72, 19, 1},
        {ScaleEBU, 55, 73, 20, 0},
        {ScaleEBU, 200, 73, 20, 0},
        // SBU.
        {ScaleSBU, 24, 0, 10, 10},
        {ScaleSBU, 24, 2, 11, 9},
        {ScaleSBU, 24, 49, 19, 1},
        {ScaleSBU, 24, 50, 20, 0},
        {ScaleSBU, 4, 19, 19, 1},
        {ScaleSBU, 4, 20, 20, 0},
        {ScaleSBU, 60, 69, 19, 1},
        {ScaleSBU, 60, 70, 20, 0},
        // ACBL 20-point.
        {ScaleACBL20, 8, 0, 10, 10},
        {ScaleACBL20, 8, 1, 11, 9},
        {ScaleACBL20, 8, 27, 19, 1},
        {ScaleACBL20, 8, 28, 20, 0},
        {ScaleACBL20, 40, 84, 19, 1},
        {ScaleACBL20, 40, 85, 20, 0},
        // ACBL 30-point: 16 and 17 are never awarded.
        {ScaleACBL30, 8, 0, 15, 15},
        {ScaleACBL30, 8, 1, 18, 12},
        {ScaleACBL30, 8, -1, 12, 18},
        {ScaleACBL30, 8, 0.5, 18, 12},
        {ScaleACBL30, 8, 27, 29, 1},
        {ScaleACBL30, 8, 28, 30, 0},
        {ScaleACBL30, 16, 1, 15, 15},
        {ScaleACBL30, 16, 2, 18, 12},
        // WBF (pre-2013) and IRL, 25 points: the loser's VPs come from its own margin.
        {ScaleWBF, 32, 0, 15, 15},
        {ScaleWBF, 32, 58, 24, 6},
        {ScaleWBF, 32, 59, 25, 5},
        {ScaleWBF, 32, 70, 25, 4},
        {ScaleWBF, 32, 100, 25, 1},
        {ScaleWBF, 32, 101, 25, 0},
        {ScaleWBF, 32, 110, 25, 0},
        {ScaleWBF, 32, -70, 4, 25},
        {ScaleWBF, 10, 16, 20, 10},
        {ScaleWBF, 60, 123, 25, 1},
        {ScaleWBF, 60, 124, 25, 0},
        {ScaleIRL, 10, 16, 19, 11},
        {ScaleIRL, 60, 135, 25, 1},
        {ScaleIRL, 60, 136, 25, 0},
        {ScaleIRL, 49, 124, 25, 1},
        {ScaleIRL, 32, 70, 25, 4},
    };
    // Fractional margins such as 1.5 and 0.5 show that band edges are compared against the real
    // margin, not a rounded one.
    for (const Case& c : cases) {
        VPPair r = vps(c.scale, c.boards, c.margin);
        EXPECT_EQ(r.team, c.team) << vpScaleShortName(c.scale) << " " << c.boards << " bds, margin "
                                  << c.margin;
        EXPECT_EQ(r.opponents, c.opponents)
            << vpScaleShortName(c.scale) << " " << c.boards << " bds, margin " << c.margin;
    }
}

// Each band builder is listed with its number of steps and the last board count that has its own
// row.
TEST(BandScales, TablesAreNonDecreasingAndLimitedToTheirLastRow) {
    struct Builder {
        BandTable (*build)(int);
        size_t steps;
        int lastRow;
    } builders[] = {{ebuBands, 10, 55},      {tripleEbuBands, 5, 27}, {sbuBands, 10, 55},
                    {sbuTripleBands, 5, 19}, {wbfBands, 15, 48},      {irlBands, 15, 60},
                    {acbl20Bands, 10, 36},   {acbl30Bands, 15, 36}};
    for (const Builder& b : builders) {
        // A board count of zero or below yields an empty table, which the conversions treat as out
        // of range.
        EXPECT_TRUE(b.build(0).empty());
        EXPECT_TRUE(b.build(-3).empty());
        // Any board count above the last row reuses that row's table.
        EXPECT_EQ(b.build(255), b.build(b.lastRow));
        // The last row must differ from row 1, so the tables really depend on the board count.
        EXPECT_NE(b.build(b.lastRow), b.build(1));
        for (int boards = 1; boards <= b.lastRow; ++boards) {
            BandTable t = b.build(boards);
            ASSERT_EQ(t.size(), b.steps) << boards;
            // Band edges within one table ascend, which a lookup that scans for the first edge at
            // or above the margin relies on.
            EXPECT_TRUE(std::is_sorted(t.begin(), t.end())) << boards;
            // More boards never narrow a band's margin.
            if (boards > 1) {
                BandTable prev = b.build(boards - 1);
                // Band edge i never moves down as boards are added, checked row by row against the
                // previous count.
                for (size_t i = 0; i < t.size(); ++i) EXPECT_GE(t[i], prev[i]) << boards;
            }
        }
    }
}

// Short matches use a ten-point form with a level score of 5-5. On EBU at 8 boards a 1 IMP margin
// still gives 5-5, but 2 gives 6-4.
TEST(ShortMatchScales, TenPointForms) {
    struct Case {
        int scale, boards;
        double margin, team, opponents;
    } cases[] = {
        {ScaleEBU, 8, 0, 5, 5},   {ScaleEBU, 8, 1, 5, 5},    {ScaleEBU, 8, 2, 6, 4},
        {ScaleEBU, 8, 15, 9, 1},  {ScaleEBU, 8, 16, 10, 0},  {ScaleEBU, 8, -16, 0, 10},
        {ScaleEBU, 3, 9, 9, 1},   {ScaleEBU, 3, 10, 10, 0},  {ScaleEBU, 4, 11, 9, 1},
        {ScaleEBU, 30, 27, 9, 1}, {ScaleEBU, 30, 28, 10, 0}, {ScaleSBU, 8, 12, 8, 2},
        {ScaleSBU, 8, 17, 9, 1},  {ScaleSBU, 30, 27, 9, 1},  {ScaleSBU, 30, 28, 10, 0},
    };
    for (const Case& c : cases) {
        VPPair r = vps(c.scale, c.boards, c.margin, true);
        EXPECT_EQ(r.team, c.team) << vpScaleShortName(c.scale) << " " << c.boards << " margin " << c.margin;
        EXPECT_EQ(r.opponents, c.opponents)
            << vpScaleShortName(c.scale) << " " << c.boards << " margin " << c.margin;
    }
    // The WBF 2013 short forms use half the boards and a half score of 5.
    for (int boards : {4, 6, 8, 12}) {
        for (int m : {0, 1, 3, 7, 15, 40}) {
            VPPair c = vps(ScaleWBFC, boards, m, true);
            // The tolerance of just over 0.015 lets the table value sit a little off the formula
            // with half the boards and h = 5.
            EXPECT_NEAR(c.team, formulaVPs(m, boards / 2.0, 5), 0.0151) << boards << " margin " << m;
            // The losing side's VPs are 10 minus the winner's, rounded to hundredths.
            EXPECT_DOUBLE_EQ(c.opponents, roundDecimal(10 - c.team, 2));
            // A negative margin on the discrete short form leaves the team at or below 5, and the
            // pair always sums to 10.
            VPPair d = vps(ScaleWBFD, boards, -m, true);
            EXPECT_EQ(d.team + d.opponents, 10);
            EXPECT_LE(d.team, 5);
        }
    }
    // Only four scales have short forms: the others give nothing and the caller keeps its values.
    for (int scale : {int(ScaleWBF), int(ScaleIRL), int(ScaleACBL20), int(ScaleACBL30), 8})
        EXPECT_FALSE(impsToVPs(10, 8, true, MethodImps, scale).has_value()) << scale;
}

TEST(ImpsToVPs, NoResultPointABoardAndUnknownScales) {
    // Scale codes 0 to 7, both match lengths, and a margin of magnitude 29999 with either sign
    // must all give 0-0, not a scale lookup.
    for (int scale = 0; scale <= 7; ++scale)
        for (bool shortMatch : {false, true})
            for (double m : {29999.0, -29999.0}) {
                auto r = impsToVPs(m, 8, shortMatch, MethodImps, scale);
                ASSERT_TRUE(r.has_value());
                EXPECT_EQ(*r, (VPPair{0, 0})) << scale;
            }
    // Point-a-board: the board points are the result, in a short match too.
    EXPECT_EQ(*impsToVPs(14, 24, false, MethodPointABoard, ScaleWBFD), (VPPair{14, -14}));
    EXPECT_EQ(*impsToVPs(6.5, 8, true, MethodPointABoard, ScaleEBU), (VPPair{6.5, -6.5}));
    // An unknown scale, or a method other than IMPs or point-a-board, yields no value.
    EXPECT_FALSE(impsToVPs(10, 8, false, MethodImps, 8).has_value());
    EXPECT_FALSE(impsToVPs(10, 8, false, MethodCrossImps, ScaleEBU).has_value());

    kestrova::events::EventRecord ev;
    ev.ScoringMethod = MethodImps;
    ev.VPScale = ScaleACBL30;
    // The event overload reads the method and scale from the record. ACBL 30 at 8 boards with
    // margin 1 gives the same 18-12 as in the Boundaries table.
    EXPECT_EQ(*impsToVPs(ev, 1, 8, false), (VPPair{18, 12}));
}

// Values are compared exactly, so the conversion must produce hundredths identical to these
// doubles. Margins past the table end (1000) clamp to 20-0.
TEST(WBFContinuous, ExamplesOfTheScale) {
    struct Case {
        int boards;
        double margin, team, opponents;
    } cases[] = {
        {12, 0, 10.00, 10.00},  {12, 60, 20.00, 0.00}, {12, 52, 20.00, 0.00}, {12, 52.6, 20.00, 0.00},
        {12, -60, 0.00, 20.00}, {16, 1, 10.31, 9.69},  {16, 10, 12.80, 7.20}, {16, 20, 15.00, 5.00},
        {16, -20, 5.00, 15.00}, {16, -1, 9.69, 10.31}, {16, 1000, 20, 0},     {16, -1000, 0, 20},
    };
    for (const Case& c : cases) {
        VPPair r = vps(ScaleWBFC, c.boards, c.margin);
        EXPECT_DOUBLE_EQ(r.team, c.team) << c.boards << " margin " << c.margin;
        EXPECT_DOUBLE_EQ(r.opponents, c.opponents) << c.boards << " margin " << c.margin;
    }
    WBFContinuousTable t = wbfContinuous(12, 10);
    // n is the first whole margin reaching 20: 15 times the square root of 12 is 51.96, truncated
    // to 51, plus 1 gives 52. V holds margins 0 to 52.
    EXPECT_EQ(t.n, 52);
    EXPECT_EQ(t.V.size(), 53u);
    // A fractional margin takes the nearest whole margin, halves to the even one.
    EXPECT_EQ(impsToWBFCVPs(0.5, 16), impsToWBFCVPs(0, 16));
    EXPECT_EQ(impsToWBFCVPs(1.5, 16), impsToWBFCVPs(2, 16));
    EXPECT_EQ(impsToWBFCVPs(2.5, 16), impsToWBFCVPs(2, 16));
    EXPECT_EQ(impsToWBFCVPs(2.6, 16), impsToWBFCVPs(3, 16));
}

// The continuous scale against the WBF formula computed here in double precision: each value is the
// formula rounded to hundredths, except where the concavity correction raised it, and a raised value
// is one that could not be lower without the table losing its concave shape.
TEST(WBFContinuous, FollowsThePublishedFormula) {
    for (int boards : {4, 5, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 36, 40, 48, 56, 64}) {
        // Same derivation of n as the 12-board table, so margin n is the table's last entry and
        // must equal 20.
        const int n = static_cast<int>(15 * std::sqrt(boards)) + 1;
        std::vector<int> got, rounded;
        for (int m = 0; m <= n; ++m) {
            // Values are scaled to whole hundredths, so differences and comparisons below are
            // exact integers.
            got.push_back(static_cast<int>(std::lround(impsToWBFCVPs(m, boards) * 100)));
            rounded.push_back(static_cast<int>(std::lround(formulaVPs(m, boards, 10) * 100)));
            // Both sides of a match share 20 VPs; a negative margin mirrors a positive one.
            EXPECT_DOUBLE_EQ(impsToWBFCVPs(-m, boards), roundDecimal(20 - impsToWBFCVPs(m, boards), 2));
        }
        EXPECT_EQ(got.front(), 1000);
        EXPECT_EQ(got.back(), 2000) << boards;
        // One margin beyond the table also gives the full 20.
        EXPECT_EQ(impsToWBFCVPs(n + 1, boards), 20);
        for (int m = 0; m <= n; ++m) {
            const double exact = formulaVPs(m, boards, 10) * 100;
            // A value passes if it matches the rounded formula or lies within half a hundredth of
            // the exact value. Anything else must be a concavity raise.
            if (got[m] == rounded[m] || std::fabs(got[m] - exact) <= 0.5 + 1e-6) continue;
            EXPECT_GT(got[m], rounded[m]) << boards << " bds, margin " << m;
            // A raise can only happen strictly inside the table, since the ends are pinned at 10
            // and 20.
            ASSERT_TRUE(m > 0 && m < n) << boards << " bds, margin " << m;
            // One hundredth less would make the next step larger than the previous one.
            EXPECT_GT(got[m + 1] - (got[m] - 1), (got[m] - 1) - got[m - 1]) << boards << " bds, margin " << m;
        }
        // Successive steps never grow, so the whole table is concave.
        for (int m = 1; m < n; ++m) EXPECT_LE(got[m + 1] - got[m], got[m] - got[m - 1]) << boards << " " << m;
    }
}

// Band edges for 8, 12 and 16 boards are checked two ways. They come straight from wbfDiscrete and
// are rebuilt through impsToWBFDVPs with bandsOf, which ties the table to the conversion that uses
// it.
TEST(WBFDiscrete, BandsOfThePublishedScale) {
    struct Case {
        int boards;
        std::vector<int> bands;
    } cases[] = {
        {8, {0, 3, 6, 9, 12, 16, 20, 25, 30, 38}},
        {12, {1, 4, 7, 11, 15, 19, 24, 30, 37, 46}},
        {16, {1, 4, 8, 12, 17, 22, 28, 35, 43, 53}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wbfDiscrete(c.boards, 10), c.bands) << c.boards;
        EXPECT_EQ(bandsOf(impsToWBFDVPs, c.boards, 10), c.bands) << c.boards;
    }
    // 8 boards: the correction narrows band 0 to the margin 0 alone; margins compare as real numbers.
    EXPECT_EQ(vps(ScaleWBFD, 8, 0), (VPPair{10, 10}));
    // Band 0 is only margin 0 at 8 boards, so even half an IMP moves the score to 11-9 or 9-11.
    EXPECT_EQ(vps(ScaleWBFD, 8, 0.5), (VPPair{11, 9}));
    EXPECT_EQ(vps(ScaleWBFD, 8, -0.5), (VPPair{9, 11}));
    EXPECT_EQ(vps(ScaleWBFD, 8, 38), (VPPair{19, 1}));
    // 38 is the last band edge at 8 boards, so 39 is the first margin worth 20-0.
    EXPECT_EQ(vps(ScaleWBFD, 8, 39), (VPPair{20, 0}));
    EXPECT_EQ(vps(ScaleWBFD, 8, -39), (VPPair{0, 20}));
}

// The discrete bands against the formula: each band ends where the continuous scale reaches the
// half-way point to the next VP, or (only where a band would be narrower than the one before it)
// a little earlier; band widths never shrink and the last band is never moved.
TEST(WBFDiscrete, FollowsThePublishedFormula) {
    for (int boards : {4, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 64}) {
        const BandTable d = wbfDiscrete(boards, 10);
        ASSERT_EQ(d.size(), 10u);
        for (int i = 0; i < 10; ++i) {
            // The truncated margin where the continuous scale reaches 10.5 + i VPs is the
            // uncorrected edge of band i.
            const int fromFormula = static_cast<int>(formulaMargin(10.5 + i, boards, 10));
            EXPECT_LE(d[i], fromFormula) << boards << " band " << i;
            // A correction may pull an edge down by at most two margins.
            EXPECT_GE(d[i], fromFormula - 2) << boards << " band " << i;
            if (i == 9) {
                EXPECT_EQ(d[i], fromFormula) << boards;
            }
        }
        // Band 0 covers both signs (margins -d0 to d0), so its width is 2·d0 + 1. At 8 boards that
        // is 1, against a band 1 width of 3.
        EXPECT_LE(2 * d[0] + 1, d[1] - d[0]) << boards;
        // From band 1 on, each band is at least as wide as the one before.
        for (int i = 2; i < 10; ++i)
            EXPECT_LE(d[i - 1] - d[i - 2], d[i] - d[i - 1]) << boards << " band " << i;
    }
}

// Each case uses a board count outside the scale's range. It expects the even score (5-5 in a
// short match) and a report naming the procedure that met the bad count.
TEST(VPScales, OutOfRangeInputIsReportedAndGivesTheEvenScore) {
    struct Case {
        int scale, boards;
        bool shortMatch;
        VPPair expected;
        const char* procedure;
    } cases[] = {
        {ScaleEBU, 0, false, {10, 10}, "VPIndex"},
        {ScaleSBU, 0, false, {10, 10}, "VPIndex"},
        {ScaleWBF, 0, false, {15, 15}, "VPIndex"},
        {ScaleIRL, 0, false, {15, 15}, "VPIndex"},
        {ScaleACBL20, 0, false, {10, 10}, "VPIndex"},
        {ScaleACBL30, 0, false, {15, 15}, "VPIndex"},
        {ScaleWBFC, 0, false, {10, 10}, "ImpsToWBFCVPs"},
        {ScaleWBFD, 0, false, {10, 10}, "ImpsToWBFDVPs"},
        {ScaleEBU, 0, true, {5, 5}, "VPIndex"},
        {ScaleSBU, -2, true, {5, 5}, "VPIndex"},
        {ScaleWBFC, 0, true, {5, 5}, "ImpsToWBFCTVPs"},
        {ScaleWBFD, 0, true, {5, 5}, "ImpsToWBFDTVPs"},
        {ScaleWBFC, 178, false, {10, 10}, "ImpsToWBFCVPs"},
        {ScaleWBFC, 255, false, {10, 10}, "ImpsToWBFCVPs"},
    };
    for (const Case& c : cases) {
        // A fresh prompter per case keeps each case's messages separate.
        ScriptedPrompter p;
        auto r = impsToVPs(7, c.boards, c.shortMatch, MethodImps, c.scale, kestrova::app::reportingTo(p));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(*r, c.expected) << vpScaleShortName(c.scale) << " " << c.boards;
        ASSERT_FALSE(p.messages().empty()) << vpScaleShortName(c.scale) << " " << c.boards;
        EXPECT_NE(
            p.messages().front().find(std::string("in procedure ") + c.procedure + " of Module modScores"),
            std::string::npos)
            << p.messages().front();
    }
    // The largest board count whose continuous table fits (V[0..200]), and no report without a prompter.
    ScriptedPrompter p;
    // 15 times the square root of 177 is 199.56, so n is 200 and V spans 0 to 200. At 178 it is
    // 200.12, so n would be 201.
    EXPECT_EQ(impsToWBFCVPs(1000, 177, kestrova::app::reportingTo(p)), 20);
    EXPECT_TRUE(p.messages().empty());
    // Without a reporting target an out-of-range count still returns the even score of 10.
    EXPECT_EQ(impsToWBFCVPs(5, 0), 10);
    // Building the continuous table directly, rather than through the conversion, throws for a bad
    // board count.
    EXPECT_THROW(wbfContinuous(0, 10), kestrova::app::KestrovaError);
    EXPECT_THROW(wbfContinuous(178, 10), kestrova::app::KestrovaError);
    // Looking up a margin in an empty band table gives index 0.
    EXPECT_EQ(vpIndex({}, 3, 10), 0);
}

TEST(ImpsToVPs, AnyInputStaysWithinTheScale) {
    const double margins[] = {0,
                              0.5,
                              -0.5,
                              3,
                              -3,
                              17.25,
                              100,
                              -100,
                              1e6,
                              -1e6,
                              29997,
                              32767,
                              -32768,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    // The scan covers every scale and board counts at and beyond each edge (0, 55/56, 176/177/178,
    // 255). It covers both lengths and margins up to the infinities.
    for (int scale = 0; scale <= 7; ++scale)
        for (int boards : {0, 1, 2, 3, 7, 16, 55, 56, 100, 176, 177, 178, 255})
            for (bool shortMatch : {false, true})
                for (double m : margins) {
                    ScriptedPrompter p;
                    auto r =
                        impsToVPs(m, boards, shortMatch, MethodImps, scale, kestrova::app::reportingTo(p));
                    // Combinations without a value, such as short forms of scales without one, are
                    // skipped.
                    if (!r) continue;
                    const double full = shortMatch ? 10 : vpScaleFullScore(scale);
                    EXPECT_GE(r->team, 0) << scale << " " << boards << " " << m;
                    EXPECT_LE(r->team, full) << scale << " " << boards << " " << m;
                    EXPECT_GE(r->opponents, 0) << scale << " " << boards << " " << m;
                    EXPECT_LE(r->opponents, full) << scale << " " << boards << " " << m;
                    // A bigger margin never earns fewer VPs.
                    auto more = impsToVPs(m + 1, boards, shortMatch, MethodImps, scale,
                                          kestrova::app::reportingTo(p));
                    // For infinite margins adding 1 changes nothing, so the monotonic check is run
                    // only for finite ones.
                    if (std::isfinite(m)) {
                        EXPECT_GE(more->team, r->team) << scale << " " << boards << " " << m;
                    }
                }
}

TEST(VPScaleCodes, EachScaleIsDescribedOnceAndAsItConverts) {
    // The table of names and scores must agree with the conversion tables: the even score of a
    // level match, the full score of a rout, and every code described exactly once.
    std::set<int> codes;
    // Walks the scale descriptions in list order, one entry per scale code.
    for (const auto& s : kestrova::events::vpScalesInListOrder()) {
        EXPECT_TRUE(codes.insert(s.code).second) << s.shortName;
        // Lookup by code and by command name must return the same entry, not a copy.
        EXPECT_EQ(kestrova::events::vpScaleInfo(s.code), &s);
        EXPECT_EQ(kestrova::events::vpScaleByCommandName(s.commandName), &s);
        // A level match at 16 boards must give each side the described draw score.
        auto level = impsToVPs(0, 16, false, MethodImps, s.code);
        ASSERT_TRUE(level) << s.shortName;
        EXPECT_EQ(level->team, s.drawVPs) << s.shortName;
        EXPECT_EQ(level->opponents, s.drawVPs) << s.shortName;
        // A 500 IMP margin is past every scale's last band, so the winner gets the full score and
        // the loser nothing.
        auto rout = impsToVPs(500, 16, false, MethodImps, s.code);
        EXPECT_EQ(rout->team, s.fullScore) << s.shortName;
        EXPECT_EQ(rout->opponents, 0) << s.shortName;
    }
    // The described codes are exactly 0 to 7, matching the codes the conversion accepts.
    EXPECT_EQ(codes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(kestrova::events::vpScaleInfo(8), nullptr);
    // Command names are matched exactly as listed, so the upper-case form is not found.
    EXPECT_EQ(kestrova::events::vpScaleByCommandName("WBF-D"), nullptr);
    // The joined list follows list order, with "or" before the last name.
    EXPECT_EQ(kestrova::events::vpScaleCommandNames(), "wbf-d, wbf-c, sbu, irl, acbl20, acbl30, ebu or wbf");
}
