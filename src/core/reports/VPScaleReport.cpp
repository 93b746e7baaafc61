/*
 * Builds the display grid of a victory point scale. vpScaleGrid checks its inputs and writes the
 * titles and column heads. addScaleBlock then picks the scale's band or continuous table for the
 * match length and fills its rows. A second block for triple matches follows for the four scales
 * that have one. A bad input comes back as a message with no grid, and any exception while
 * building becomes an error report message.
 */
#include "reports/VPScaleReport.h"

#include <exception>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"

namespace kestrova::reports {

using namespace scoring;

namespace {

/// Rows of a band scale: VPs "winner - loser" and the IMP band "lo - hi" (the last "lo +").
void addBandRows(Grid& g, const BandTable& t, int even, bool cap25, bool shortForm) {
    // With k band bounds there are up to k+1 rows. A band whose upper bound equals the one before
    // is empty and is skipped.
    const int k = static_cast<int>(t.size());
    for (int i = 0; i <= k; ++i) {
        if (i >= 1 && i < k && t[static_cast<size_t>(i - 1)] == t[static_cast<size_t>(i)]) continue;
        std::string vps;
        // With cap25 the winner shows 25 from margin 11 up; with even 15, row 11 reads " 25 - 4".
        if (cap25 && i > 10)
            vps = " 25 - " + std::to_string(even - i);
        else
            vps = std::to_string(even + i) + " - " + std::to_string(even - i);
        if (shortForm) vps += "  ";
        // The IMP range runs from the bound before plus 1 to this bound. Bounds {2, 5} give "0 -
        // 2", "3 - 5" and "6 +".
        const int lo = i == 0 ? 0 : t[static_cast<size_t>(i - 1)] + 1;
        std::string imps;
        if (i == k)
            imps = std::to_string(lo) + (shortForm ? " - + " : " + ");
        else
            imps = std::to_string(lo) + " - " + std::to_string(t[static_cast<size_t>(i)]);
        g.addRow({GridCell{vps}, GridCell{imps}});
    }
}

/// Rows of a continuous scale: the VPs at each whole margin up to the first that earns the full score.
void addContinuousRows(Grid& g, const WBFContinuousTable& t, int half) {
    // V holds VPs in hundredths, printed with two decimals. Rows stop at the first margin worth
    // twice the even score (20.00 when half is 10) or at the table's end, and that margin is
    // marked "+".
    for (int j = 0; j <= t.n; ++j) {
        const int v = t.V[static_cast<size_t>(j)];
        const bool last = v >= 200 * half || j == t.n;
        g.addRow({GridCell{app::padLeft(app::formatFixed(v / 100.0, 2), 8), Align::Right},
                  GridCell{std::to_string(j) + (last ? "+" : "")}});
        if (last) break;
    }
}

void addScaleBlock(Grid& g, int scale, int boards, bool shortForm) {
    const auto* info = events::vpScaleInfo(scale);
    // The even score is 5 in the short form. Otherwise it is 10 for a scale whose full score is
    // 20, and 15 for any other scale, including one with no info.
    const int even = shortForm ? 5 : (info && info->fullScore == 20 ? 10 : 15);
    switch (scale) {
        case ScaleEBU:
            addBandRows(g, shortForm ? tripleEbuBands(boards) : ebuBands(boards), even, false, shortForm);
            break;
        case ScaleSBU:
            addBandRows(g, shortForm ? sbuTripleBands(boards) : sbuBands(boards), even, false, shortForm);
            break;
        case ScaleWBF:
            addBandRows(g, wbfBands(boards), even, true, false);
            break;
        case ScaleIRL:
            addBandRows(g, irlBands(boards), even, true, false);
            break;
        case ScaleACBL20:
            addBandRows(g, acbl20Bands(boards), even, false, false);
            break;
        case ScaleACBL30:
            addBandRows(g, acbl30Bands(boards), even, false, false);
            break;
        case ScaleWBFC:
            // The short form of the continuous scales uses half the boards, which may be
            // fractional.
            addContinuousRows(g, wbfContinuous(shortForm ? boards / 2.0 : boards, even), even);
            break;
        case ScaleWBFD:
            addBandRows(g, wbfDiscrete(shortForm ? boards / 2.0 : boards, even), even, false, shortForm);
            break;
        // A scale with no case adds no rows under its heads.
        default:
            break;
    }
}

}  // namespace

VPScaleGrid vpScaleGrid(int scoringMethod, int scale, int boards, int shortBoards,
                        const std::string& scoringText) {
    VPScaleGrid out;
    // Checks run in order: a board count, then a non-Point-a-Board method, then a scale number
    // from 0 to 7.
    if (boards <= 0) {
        out.message = "Pls specify Number of Boards per Match";
        return out;
    }
    if (scoringMethod == MethodPointABoard) {
        out.message = "VP Scales not applicable to Point A Board?";
        return out;
    }
    if (scale < 0 || scale > 7) {
        out.message = "No VP Scale Set";
        return out;
    }
    try {
        Grid g;
        g.title = "Victory Point Scale";
        g.saveName = "VPScale";
        g.addTitle("Victory Point Scale");
        g.addTitle("VPScale : " + vpScaleShortName(scale));
        g.addTitle("Scoring: " + scoringText);
        g.addTitle("Matches of " + std::to_string(boards) + " Boards");
        g.addRow(
            {GridCell{"Victory Points", Align::Left, true}, GridCell{"Imp Difference", Align::Left, true}},
            true);
        addScaleBlock(g, scale, boards, false);
        // The triple block appears only for these four scales and only when a triple board count
        // is given.
        const bool hasShortForm =
            scale == ScaleEBU || scale == ScaleSBU || scale == ScaleWBFC || scale == ScaleWBFD;
        if (shortBoards > 0 && hasShortForm) {
            g.addTitle("Triple Matches of " + std::to_string(shortBoards) + " Boards");
            g.addRow({GridCell{"Victory Points", Align::Left, true},
                      GridCell{"Imp Difference  ", Align::Left, true}},
                     true);
            addScaleBlock(g, scale, shortBoards, true);
        }
        out.grid = std::move(g);
    } catch (const std::exception& e) {
        // The error number comes from a KestrovaError; any other exception reports 0.
        int number = 0;
        if (auto* k = dynamic_cast<const app::KestrovaError*>(&e)) number = k->number();
        out.message = app::errorReport(number, e.what(), "DisplayVPScalesTM", "modScores");
    }
    return out;
}

}  // namespace kestrova::reports
