#pragma once
// Victory point scales: the conversion of a match's IMP margin into VPs for both teams, the eight
// scales with the short-match (triple) forms of four of them, the rules that build their tables
// from the number of boards.
//
// The WBF continuous table of a match length is built on its first use and kept for the thread (at
// most 64 lengths); the other scales read their band tables by board count. Failures (no table for
// 0 boards, a WBF 2013 table longer than 201 entries) go to the optional error report, naming the
// procedure and modScores; the team then gets the even score.
#include <optional>
#include <string>
#include <vector>

#include "app/Progress.h"
#include "events/VPScaleCodes.h"

namespace kestrova::events {
struct EventRecord;
}

namespace kestrova::scoring {

// The scale codes and their names and scores are the event files' (events/VPScaleCodes.h).
using events::ScaleACBL20;
using events::ScaleACBL30;
using events::ScaleEBU;
using events::ScaleIRL;
using events::ScaleSBU;
using events::ScaleWBF;
using events::ScaleWBFC;
using events::ScaleWBFD;
using events::VPScaleCode;
using events::vpScaleFullScore;
using events::vpScaleShortName;

/// Values of the event's ScoringMethod byte.
enum ScoringMethodCode : int { MethodImps = 0, MethodPointABoard = 1, MethodCrossImps = 2 };

/// The VPs of the team whose margin was converted and of its opponents.
struct VPPair {
    double team = 0;
    double opponents = 0;
    bool operator==(const VPPair&) const = default;
};

/// Converts one team's IMP margin (a real number) of a match of `boards` boards. A margin of
/// +-29999 (NoResult) gives 0 to both. Point-a-board (`scoringMethod` 1) gives margin and -margin
/// unchanged. With IMPs (`scoringMethod` 0) the event's scale decides; band scales give whole
/// numbers, the WBF 2013 scales two decimals. A short (triple) match uses the 10-point short forms
/// that the EBU, SBU and the two WBF 2013 scales have. Returns nullopt when the scale gives nothing
/// (a short match on another scale, or an unknown method or scale): the caller keeps what it had.
std::optional<VPPair> impsToVPs(double margin, int boards, bool shortMatch, int scoringMethod, int vpScale,
                                const app::ErrorReport& report = {});
/// The same with the ScoringMethod and VPScale of `event`.
std::optional<VPPair> impsToVPs(const events::EventRecord& event, double margin, int boards, bool shortMatch,
                                const app::ErrorReport& report = {});

// ---- One function per scale: the VPs of the team whose margin it is ----

int impsToEBUVPs(double margin, int boards, const app::ErrorReport& report = {});
int impsToSBUVPs(double margin, int boards, const app::ErrorReport& report = {});
/// 25-point scales: capped at 25; the loser's VPs come from its own (negative) margin.
int impsToWBFVPs(double margin, int boards, const app::ErrorReport& report = {});
int impsToIRLVPs(double margin, int boards, const app::ErrorReport& report = {});
int impsToACBL20VPs(double margin, int boards, const app::ErrorReport& report = {});
int impsToACBL30VPs(double margin, int boards, const app::ErrorReport& report = {});
/// WBF 2013 continuous, 0.00..20.00.
double impsToWBFCVPs(double margin, int boards, const app::ErrorReport& report = {});
/// WBF 2013 discrete, 0..20.
int impsToWBFDVPs(double margin, int boards, const app::ErrorReport& report = {});
/// Short-match forms, 0..10 (even score 5).
int impsToEBUVPTriple(double margin, int boards, const app::ErrorReport& report = {});
int impsToSBUVPTriple(double margin, int boards, const app::ErrorReport& report = {});
/// WBF 2013 continuous short match: half the boards, 0.00..10.00.
double impsToWBFCTVPs(double margin, int boards, const app::ErrorReport& report = {});
/// WBF 2013 discrete short match: half the boards, 0..10.
int impsToWBFDTVPs(double margin, int boards, const app::ErrorReport& report = {});

// ---- Band tables ----

/// T[0..k-1]: T[i] is the largest margin that earns the even score + i. Empty for 0 (or fewer)
/// boards; a larger board count than the scale's last row uses that row.
using BandTable = std::vector<int>;

BandTable ebuBands(int boards);        ///< 10 steps, rows up to 55 boards
BandTable tripleEbuBands(int boards);  ///< 5 steps, rows up to 27 boards
BandTable sbuBands(int boards);        ///< 10 steps, rows up to 55 boards
BandTable sbuTripleBands(int boards);  ///< 5 steps, rows up to 19 boards
BandTable wbfBands(int boards);        ///< 15 steps, rows up to 48 boards
BandTable irlBands(int boards);        ///< 15 steps, rows up to 60 boards
BandTable acbl20Bands(int boards);     ///< 10 steps, rows up to 36 boards
BandTable acbl30Bands(int boards);     ///< 15 steps, rows up to 36 boards

/// The first i in 0..k-1 with margin <= T[i] (compared as a real number), or k when none. An empty
/// table is an error: it is reported through `report` and 0 is returned.
int vpIndex(const BandTable& table, double margin, int k, const app::ErrorReport& report = {});

// ---- WBF 2013 scales ----

/// ((sqrt 5 - 1) / 2)^3.
double wbfTau();
/// The continuous VPs at margin m for `boards` boards (a real number for short matches) and half
/// score `half` (10 for a full match, 5 for a short one).
double wbfContinuousVP(double margin, double boards, int half);
/// The margin at which the continuous scale reaches v VPs.
double wbfContinuousImps(double vps, double boards, int half);

/// The continuous table: V[0..n] in hundredths of a VP, n = integer part of 15 x sqrt(boards) + 1.
struct WBFContinuousTable {
    std::vector<int> V;
    int n = 0;
};
/// Builds the table, corrected by wbfContinuousCC. Throws app::KestrovaError when `boards` is not
/// above 0 or the table would have more than 201 entries.
WBFContinuousTable wbfContinuous(double boards, int half);
/// The most boards of a match whose continuous table fits in the 201 entries.
int wbfContinuousMaxBoards();
/// Makes the table concave: raises V[i] by 1 wherever the next step is larger than the previous.
void wbfContinuousCC(std::vector<int>& V);

/// The discrete table: D[0..half-1], the upper margins of the bands above the even score, corrected
/// by wbfDiscreteCC. Throws app::KestrovaError when `boards` is not above 0.
BandTable wbfDiscrete(double boards, int half);
/// Makes the band widths non-decreasing (band 0 spans -D[0]..D[0]).
void wbfDiscreteCC(BandTable& D);

}  // namespace kestrova::scoring
