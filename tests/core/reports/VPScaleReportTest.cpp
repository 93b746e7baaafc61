/*
 * Checks the Victory Point scale report, which turns a scoring method, a scale, the boards per
 * match and the boards of a short match into either a refusal message or a grid of rows. The
 * helper rowTexts flattens each row into its cell texts joined by '|', so whole rows can be
 * compared as plain strings. One test covers the refusals. One pins a complete EBU grid with its
 * short-match block and row flags. One samples other scales after skipping the five heading rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/VPScaleReport.h"
#include "scoring/VPScales.h"

using namespace kestrova::scoring;
using kestrova::reports::vpScaleGrid;
using kestrova::reports::VPScaleGrid;

namespace {
// Joins each row's cells with '|' between them and none before the first, so the cells "10 - 10"
// and "0 - 1" become "10 - 10|0 - 1". A row holding a single cell, such as the title, comes back
// as its bare text.
std::vector<std::string> rowTexts(const kestrova::reports::Grid& g) {
    std::vector<std::string> out;
    for (const auto& r : g.rows) {
        std::string line;
        for (size_t c = 0; c < r.cells.size(); ++c) line += (c ? "|" : "") + r.cells[c].text;
        out.push_back(line);
    }
    return out;
}
}  // namespace

// Every case must give ok() false with exactly its message. Point A Board with 0 boards reports
// the missing board count rather than the method, so the board count is checked first.
TEST(DisplayVPScales, RefusalsComeBackAsMessages) {
    struct Case {
        int method, scale, boards;
        const char* message;
    } cases[] = {
        {MethodImps, ScaleEBU, 0, "Pls specify Number of Boards per Match"},
        {MethodPointABoard, ScaleEBU, 0, "Pls specify Number of Boards per Match"},
        {MethodPointABoard, ScaleEBU, 24, "VP Scales not applicable to Point A Board?"},
        {MethodImps, 8, 24, "No VP Scale Set"},
        {MethodImps, ScaleWBFC, 200,
         "Error 9 (Subscript out of range) in procedure DisplayVPScalesTM of Module modScores"},
    };
    for (const Case& c : cases) {
        // The fourth argument is the short-match board count; zero is passed here because only the
        // refusal matters.
        VPScaleGrid g = vpScaleGrid(c.method, c.scale, c.boards, 0);
        EXPECT_FALSE(g.ok());
        EXPECT_EQ(g.message, c.message);
    }
}

// With 24 boards and a short match of 8, the grid holds the full-match bands and then a "Triple
// Matches" block. Its strings keep their padding spaces and the last band reads "16 - + ", so the
// expected texts must match character for character.
TEST(DisplayVPScales, BandScaleWithItsShortMatchBlock) {
    // The fifth argument is the label printed after "Scoring: " in the third heading row.
    VPScaleGrid g = vpScaleGrid(MethodImps, ScaleEBU, 24, 8, "Imps->EBUVPs");
    ASSERT_TRUE(g.ok()) << g.message;
    EXPECT_EQ(g.grid->saveName, "VPScale");
    EXPECT_EQ(g.grid->title, "Victory Point Scale");
    // Two columns, victory points and IMP difference, so each band row joins exactly two cells.
    EXPECT_EQ(g.grid->columnCount(), 2);
    const std::vector<std::string> expected = {
        "Victory Point Scale",
        "VPScale : EBU",
        "Scoring: Imps->EBUVPs",
        "Matches of 24 Boards",
        "Victory Points|Imp Difference",
        "10 - 10|0 - 1",
        "11 - 9|2 - 4",
        "12 - 8|5 - 8",
        "13 - 7|9 - 12",
        "14 - 6|13 - 16",
        "15 - 5|17 - 21",
        "16 - 4|22 - 26",
        "17 - 3|27 - 32",
        "18 - 2|33 - 39",
        "19 - 1|40 - 50",
        "20 - 0|51 + ",
        "Triple Matches of 8 Boards",
        "Victory Points|Imp Difference  ",
        "5 - 5  |0 - 1",
        "6 - 4  |2 - 4",
        "7 - 3  |5 - 7",
        "8 - 2  |8 - 11",
        "9 - 1  |12 - 15",
        "10 - 0  |16 - + ",
    };
    EXPECT_EQ(rowTexts(*g.grid), expected);
    // Row 0 is the title merged across both columns, and row 4 is the first column-heading row.
    EXPECT_TRUE(g.grid->rows[0].merged);
    EXPECT_TRUE(g.grid->rows[4].heading);
}

TEST(DisplayVPScales, EmptyBandsTwentyFivePointsAndTheWBF2013Scales) {
    auto rows = [](int scale, int boards, int shortBoards = 0) {
        VPScaleGrid g = vpScaleGrid(MethodImps, scale, boards, shortBoards);
        EXPECT_TRUE(g.ok()) << g.message;
        auto r = rowTexts(*g.grid);
        return std::vector<std::string>(r.begin() + 5, r.end());  // after the titles and column heads
    };
    // ACBL 30: the empty bands 16 and 17 are skipped.
    auto acbl = rows(ScaleACBL30, 8);
    // ACBL 30 on 8 boards gives 14 band rows, from 15 - 15 up to 30 - 0. Levels whose IMP band is
    // empty are left out, so 15 - 15 is followed directly by 18 - 12.
    ASSERT_GE(acbl.size(), 3u);
    EXPECT_EQ(acbl[0], "15 - 15|0 - 0");
    EXPECT_EQ(acbl[1], "18 - 12|1 - 1");
    EXPECT_EQ(acbl.back(), "30 - 0|28 + ");
    EXPECT_EQ(acbl.size(), 14u);

    // WBF 25-point: beyond step 10 the winner stays at 25.
    auto wbf = rows(ScaleWBF, 32);
    // WBF 25-point on 32 boards has 16 rows. From row 11 on, only the loser's VPs fall and those
    // rows begin with a space.
    ASSERT_EQ(wbf.size(), 16u);
    EXPECT_EQ(wbf[10], "25 - 5|59 - 65");
    EXPECT_EQ(wbf[11], " 25 - 4|66 - 73");
    EXPECT_EQ(wbf[15], " 25 - 0|101 + ");

    // WBF discrete: the bands of its conversion.
    auto wbfd = rows(ScaleWBFD, 8);
    // WBF discrete on 8 boards has 11 rows, one for each level from 10 - 10 to 20 - 0.
    ASSERT_EQ(wbfd.size(), 11u);
    EXPECT_EQ(wbfd[0], "10 - 10|0 - 0");
    EXPECT_EQ(wbfd[1], "11 - 9|1 - 3");
    EXPECT_EQ(wbfd[9], "19 - 1|31 - 38");
    EXPECT_EQ(wbfd[10], "20 - 0|39 + ");

    // WBF continuous: one row per whole margin up to the first that earns 20.
    auto wbfc = rows(ScaleWBFC, 16, 8);
    // Continuous rows show the VPs to two decimals, padded to width 8, beside the whole IMP
    // margin: margin 1 earns 10.31 and margin 20 earns 15.00.
    EXPECT_EQ(wbfc[0], "   10.00|0");
    EXPECT_EQ(wbfc[1], "   10.31|1");
    EXPECT_EQ(wbfc[20], "   15.00|20");
    // The short-match heading marks where the full-match rows stop.
    auto end = std::find(wbfc.begin(), wbfc.end(), "Triple Matches of 8 Boards");
    ASSERT_NE(end, wbfc.end());
    // B = 60 for 16 boards: the margin 60 already earns the full 20.
    EXPECT_EQ(*(end - 1), "   20.00|60+");
    // Margins 0 to 60 fill indexes 0 to 60, so the heading sits at index 61.
    EXPECT_EQ(end - wbfc.begin(), 61);
    // Only the start and the last character of the short block's final row are pinned, not how
    // many rows that block has.
    EXPECT_EQ(wbfc.back().substr(0, 8), "   10.00");
    EXPECT_EQ(wbfc.back().back(), '+');

    // Scales without a short form show no second block.
    auto irl = rows(ScaleIRL, 16, 8);
    // rfind with start position 0 tests whether a row begins with "Triple". IRL with 8 short
    // boards must produce no such row.
    EXPECT_EQ(std::count_if(irl.begin(), irl.end(), [](auto& r) { return r.rfind("Triple", 0) == 0; }), 0);
}

// Any margin and board count, on every scale and form, gives VPs within the scale without failing.
