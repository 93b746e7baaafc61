/*
 * Converts a team's IMP margin into victory points on the band scales and on the WBF 2013
 * continuous and discrete scales. For a band scale, bandTable picks the row of margin limits for
 * the board count, vpIndex finds the band of the absolute margin, and bandVPs moves that many
 * steps up or down from the even score. The WBF 2013 scales build their tables from a tau-based
 * curve. wbfContinuous samples the curve at each whole IMP and makes the table concave.
 * wbfDiscrete inverts the curve with wbfContinuousImps to get band edges, then evens out the band
 * widths. impsToVPs picks the conversion from the scoring method and scale code and returns both
 * teams' VPs; a failed conversion is passed to the optional report and gives the even score.
 */
#include "scoring/VPScales.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/Errors.h"
#include "app/Progress.h"
#include "events/EventRecord.h"
#include "scoring/Scores.h"

namespace kestrova::scoring {

namespace {

// Passed as the module name with every failure that tell reports.
constexpr const char* kModule = "modScores";
/// The continuous table holds at most V[0..200].
constexpr int kMaxContinuousEntries = 201;

/// One row of a band scale: the largest board count it serves and its margins.
struct BandRow {
    // Rows are searched in order, so maxBoards must rise from row to row.
    int maxBoards;
    // Scales with 10 or 5 steps fill only the first entries and the rest stay zero; bandTable
    // copies just the first `steps` entries.
    std::array<int, 15> t;
};

// EBU, 10 steps.
constexpr BandRow kEBU[] = {
    {4, {0, 1, 2, 4, 6, 8, 10, 13, 16, 20}},      {6, {0, 2, 4, 6, 8, 10, 12, 15, 19, 24}},
    {9, {0, 2, 4, 6, 9, 12, 15, 18, 23, 29}},     {13, {0, 3, 6, 9, 12, 15, 18, 22, 27, 35}},
    {19, {1, 4, 7, 10, 14, 18, 22, 27, 33, 42}},  {27, {1, 4, 8, 12, 16, 21, 26, 32, 39, 50}},
    {39, {1, 5, 10, 15, 20, 25, 31, 38, 47, 60}}, {55, {2, 7, 12, 18, 24, 30, 37, 46, 56, 72}},
};
// EBU short match, 5 steps.
constexpr BandRow kEBUTriple[] = {
    {3, {0, 2, 4, 6, 9}},    {4, {0, 2, 4, 7, 11}},    {6, {0, 2, 5, 9, 13}},    {9, {1, 4, 7, 11, 15}},
    {13, {1, 4, 8, 13, 19}}, {19, {1, 5, 10, 16, 23}}, {27, {2, 7, 13, 20, 27}},
};
// SBU, 10 steps.
constexpr BandRow kSBU[] = {
    {4, {0, 2, 4, 6, 8, 10, 12, 14, 16, 19}},    {6, {0, 2, 4, 6, 8, 11, 14, 17, 20, 24}},
    {9, {0, 2, 4, 6, 9, 12, 16, 20, 24, 29}},    {13, {0, 2, 5, 8, 11, 15, 19, 24, 29, 34}},
    {19, {1, 4, 8, 12, 16, 20, 24, 28, 33, 39}}, {27, {1, 4, 8, 12, 17, 22, 28, 34, 41, 49}},
    {39, {1, 4, 8, 13, 19, 25, 32, 40, 49, 59}}, {55, {1, 5, 10, 16, 23, 31, 39, 48, 58, 69}},
};
// SBU short match, 5 steps.
constexpr BandRow kSBUTriple[] = {
    {3, {0, 2, 4, 7, 11}},  {4, {0, 2, 5, 9, 13}},    {6, {1, 4, 7, 11, 15}},
    {9, {1, 4, 8, 12, 17}}, {13, {1, 5, 10, 16, 23}}, {19, {2, 7, 13, 20, 27}},
};
// ACBL 20-point, 10 steps.
constexpr BandRow kACBL20[] = {
    {8, {0, 2, 4, 7, 10, 13, 16, 19, 23, 27}},    {11, {0, 2, 5, 9, 13, 17, 21, 25, 30, 35}},
    {15, {0, 3, 6, 10, 14, 19, 24, 29, 35, 41}},  {20, {1, 4, 8, 13, 18, 24, 31, 38, 46, 55}},
    {27, {2, 6, 11, 17, 24, 32, 41, 50, 60, 71}}, {36, {3, 8, 14, 21, 29, 38, 48, 59, 71, 84}},
};
// ACBL 30-point, 15 steps; the first three entries are equal, so 16 and 17 are never awarded.
constexpr BandRow kACBL30[] = {
    {8, {0, 0, 0, 1, 2, 3, 4, 6, 8, 10, 13, 16, 19, 23, 27}},
    {11, {0, 0, 0, 1, 2, 4, 6, 8, 11, 14, 17, 21, 25, 30, 35}},
    {15, {0, 0, 0, 2, 4, 6, 8, 11, 14, 18, 22, 26, 31, 36, 41}},
    {20, {1, 1, 1, 3, 6, 9, 12, 16, 20, 24, 29, 34, 40, 47, 55}},
    {27, {2, 2, 2, 5, 8, 12, 16, 21, 26, 31, 37, 44, 52, 61, 71}},
    {36, {2, 2, 2, 6, 10, 15, 20, 26, 33, 41, 50, 60, 71, 83, 95}},
};
// The 25-point rows shared by the WBF (pre-2013) and IRL scales.
constexpr std::array<int, 15> k25Row1to5 = {1, 4, 6, 8, 10, 12, 14, 16, 19, 22, 25, 29, 33, 37, 41};
constexpr std::array<int, 15> k25Row6to8 = {1, 5, 8, 11, 14, 17, 20, 23, 26, 29, 33, 37, 41, 45, 50};
constexpr std::array<int, 15> k25RowWBF9to10 = {1, 6, 9, 12, 15, 18, 21, 25, 29, 33, 37, 41, 45, 50, 55};
constexpr std::array<int, 15> k25Row11to12 = {1, 6, 9, 12, 16, 20, 24, 28, 32, 36, 40, 45, 50, 55, 61};
constexpr std::array<int, 15> k25Row13to14 = {2, 7, 10, 14, 18, 22, 26, 30, 34, 38, 43, 48, 54, 60, 66};
constexpr std::array<int, 15> k25Row15to16 = {2, 7, 11, 15, 19, 23, 27, 31, 36, 41, 46, 52, 58, 64, 71};
constexpr std::array<int, 15> k25Row17to20 = {2, 8, 12, 16, 21, 26, 31, 36, 41, 47, 53, 59, 65, 72, 79};
constexpr std::array<int, 15> k25Row21to24 = {3, 9, 14, 19, 24, 29, 34, 39, 45, 51, 57, 64, 71, 79, 87};
constexpr std::array<int, 15> k25Row25to28 = {3, 10, 15, 20, 25, 31, 37, 43, 49, 55, 61, 68, 76, 85, 94};
constexpr std::array<int, 15> k25Row29to32 = {3, 10, 16, 22, 28, 34, 40, 46, 52, 58, 65, 73, 82, 91, 100};
constexpr std::array<int, 15> k25Row33to36 = {3, 11, 17, 23, 29, 36, 43, 50, 57, 64, 71, 79, 88, 97, 106};
constexpr std::array<int, 15> k25Row37to40 = {3, 11, 18, 25, 32, 39, 46, 53, 60, 68, 76, 84, 93, 102, 112};
constexpr std::array<int, 15> k25Row41to48 = {4, 12, 20, 28, 36, 44, 52, 60, 68, 76, 84, 93, 102, 112, 123};
constexpr std::array<int, 15> k25RowIRL49to60 = {4,  13, 21, 29, 37,  45,  53, 61,
                                                 70, 79, 89, 99, 110, 122, 135};

// Board counts above 48 use the last row.
constexpr BandRow kWBF[] = {
    {5, k25Row1to5},    {8, k25Row6to8},    {10, k25RowWBF9to10}, {12, k25Row11to12}, {14, k25Row13to14},
    {16, k25Row15to16}, {20, k25Row17to20}, {24, k25Row21to24},   {28, k25Row25to28}, {32, k25Row29to32},
    {36, k25Row33to36}, {40, k25Row37to40}, {48, k25Row41to48},
};
// This scale has no 9–10 row, so 9 to 12 boards all use k25Row11to12.
constexpr BandRow kIRL[] = {
    {5, k25Row1to5},    {8, k25Row6to8},    {12, k25Row11to12},    {14, k25Row13to14}, {16, k25Row15to16},
    {20, k25Row17to20}, {24, k25Row21to24}, {28, k25Row25to28},    {32, k25Row29to32}, {36, k25Row33to36},
    {40, k25Row37to40}, {48, k25Row41to48}, {60, k25RowIRL49to60},
};

template <size_t N>
BandTable bandTable(const BandRow (&rows)[N], int boards, int steps) {
    // With no row to serve it, the empty table makes vpIndex report an error and return 0, so the
    // team gets the even score.
    if (boards <= 0) return {};
    // Clamping makes the loop below always find a row, so the final return is reached only when
    // boards is 0 or less.
    if (boards > rows[N - 1].maxBoards) boards = rows[N - 1].maxBoards;
    // Example: EBU with 8 boards skips the rows for 4 and 6 and takes the row for 9, {0, 2, 4, 6,
    // 9, 12, 15, 18, 23, 29}.
    for (const BandRow& r : rows)
        if (boards <= r.maxBoards) return BandTable(r.t.begin(), r.t.begin() + steps);
    return {};
}

void tell(const app::ErrorReport& report, const std::exception& e, const char* procedure) {
    // With no report set, the failure is dropped and the caller still returns its fallback value.
    if (report) report(e, procedure, kModule);
}

/// Whole number nearest to x, exact halves to the even neighbour.
long long roundHalfEven(double x) {
    const double f = std::floor(x);
    const double diff = x - f;
    long long r = static_cast<long long>(f);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5, floor is -3, which
    // is odd, so the result is -2.
    if (diff > 0.5 || (diff == 0.5 && (r % 2 != 0))) ++r;
    return r;
}

/// A band conversion: the even score +- the band index of |margin|.
int bandVPs(const BandTable& table, int steps, int even, double margin, const app::ErrorReport& report) {
    // Worked example with the EBU 8-board row: a margin of 7 falls in band 4, giving 10 + 4 = 14;
    // a margin of -7 gives 10 - 4 = 6.
    const int c = vpIndex(table, std::fabs(margin), steps, report);
    return margin >= 0 ? even + c : even - c;
}

/// A 25-point conversion: the winner is capped at 25.
int band25VPs(const BandTable& table, double margin, const app::ErrorReport& report) {
    // With the 1–5 board row, a margin of 41 is band 14 (29 VPs) and 42 is band 15 (30 VPs), both
    // capped to 25; a margin of 20 gives 15 + 9 = 24.
    return std::min(25, bandVPs(table, 15, 15, margin, report));
}

/// The continuous table of a board count, built once: a ranking converts thousands of matches of
/// the same length.
const WBFContinuousTable& cachedContinuous(double boards, int half) {
    // Kept per thread, so no locking is needed. A returned reference stays valid only until a
    // later call on the same thread clears the map.
    static thread_local std::map<std::pair<double, int>, WBFContinuousTable> cache;
    auto key = std::make_pair(boards, half);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    WBFContinuousTable t = wbfContinuous(boards, half);  // throws when no table can be built
    // The whole map is emptied before inserting, which keeps it at no more than 64 tables.
    if (cache.size() >= 64) cache.clear();
    return cache.emplace(key, std::move(t)).first->second;
}

double continuousVPs(double margin, double boards, int half, const app::ErrorReport& report,
                     const char* procedure) {
    try {
        // The table is built before the NaN check, so an invalid board count is reported even when
        // the margin is NaN.
        const WBFContinuousTable& table = cachedContinuous(boards, half);
        if (std::isnan(margin)) return half;
        if (margin > table.n) return 2 * half;
        if (margin < -table.n) return 0;
        // Only margins within ±n reach this line, so the rounded index is at most n and within V.
        // The losing side mirrors the winner's value around 2 × half.
        const double v = table.V[static_cast<size_t>(roundHalfEven(std::fabs(margin)))] / 100.0;
        return margin >= 0 ? roundDecimal(v, 2) : roundDecimal(2 * half - v, 2);
    } catch (const std::exception& e) {
        tell(report, e, procedure);
        return half;
    }
}

int discreteVPs(double margin, double boards, int half, const app::ErrorReport& report,
                const char* procedure) {
    try {
        // Rebuilt on every call; unlike the continuous table, it is not cached.
        const BandTable d = wbfDiscrete(boards, half);
        if (std::isnan(margin)) return half;
        return bandVPs(d, half, half, margin, report);
    } catch (const std::exception& e) {
        tell(report, e, procedure);
        return half;
    }
}

}  // namespace

// ---- Band tables ----

BandTable ebuBands(int boards) { return bandTable(kEBU, boards, 10); }
BandTable tripleEbuBands(int boards) { return bandTable(kEBUTriple, boards, 5); }
BandTable sbuBands(int boards) { return bandTable(kSBU, boards, 10); }
BandTable sbuTripleBands(int boards) { return bandTable(kSBUTriple, boards, 5); }
BandTable wbfBands(int boards) { return bandTable(kWBF, boards, 15); }
BandTable irlBands(int boards) { return bandTable(kIRL, boards, 15); }
BandTable acbl20Bands(int boards) { return bandTable(kACBL20, boards, 10); }
BandTable acbl30Bands(int boards) { return bandTable(kACBL30, boards, 15); }

int vpIndex(const BandTable& table, double margin, int k, const app::ErrorReport& report) {
    // A table shorter than k steps is reported as a subscript error and gives index 0, the even
    // score.
    if (table.empty() || static_cast<int>(table.size()) < k) {
        tell(report, app::KestrovaError("Subscript out of range", 9), "VPIndex");
        return 0;
    }
    for (int i = 0; i < k; ++i)
        if (margin <= table[static_cast<size_t>(i)]) return i;
    return k;
}

// ---- Scale conversions ----

int impsToEBUVPs(double m, int b, const app::ErrorReport& p) { return bandVPs(ebuBands(b), 10, 10, m, p); }
int impsToSBUVPs(double m, int b, const app::ErrorReport& p) { return bandVPs(sbuBands(b), 10, 10, m, p); }
int impsToWBFVPs(double m, int b, const app::ErrorReport& p) { return band25VPs(wbfBands(b), m, p); }
int impsToIRLVPs(double m, int b, const app::ErrorReport& p) { return band25VPs(irlBands(b), m, p); }
int impsToACBL20VPs(double m, int b, const app::ErrorReport& p) {
    return bandVPs(acbl20Bands(b), 10, 10, m, p);
}
int impsToACBL30VPs(double m, int b, const app::ErrorReport& p) {
    return bandVPs(acbl30Bands(b), 15, 15, m, p);
}
double impsToWBFCVPs(double m, int b, const app::ErrorReport& p) {
    // The int board count is widened to double for the table formula.
    return continuousVPs(m, b, 10, p, "ImpsToWBFCVPs");
}
int impsToWBFDVPs(double m, int b, const app::ErrorReport& p) {
    return discreteVPs(m, b, 10, p, "ImpsToWBFDVPs");
}
int impsToEBUVPTriple(double m, int b, const app::ErrorReport& p) {
    return bandVPs(tripleEbuBands(b), 5, 5, m, p);
}
int impsToSBUVPTriple(double m, int b, const app::ErrorReport& p) {
    return bandVPs(sbuTripleBands(b), 5, 5, m, p);
}
double impsToWBFCTVPs(double m, int b, const app::ErrorReport& p) {
    // A short match uses the curve for half its boards: 8 boards use the 4.0-board curve, where b
    // = 15 × 2 = 30.
    return continuousVPs(m, b / 2.0, 5, p, "ImpsToWBFCTVPs");
}
int impsToWBFDTVPs(double m, int b, const app::ErrorReport& p) {
    return discreteVPs(m, b / 2.0, 5, p, "ImpsToWBFDTVPs");
}

std::optional<VPPair> impsToVPs(double m, int boards, bool shortMatch, int scoringMethod, int vpScale,
                                const app::ErrorReport& p) {
    // The absolute value is tested, so the no-result marker gives 0 to both teams whichever sign
    // it has.
    if (std::fabs(m) == NoResult) return VPPair{0, 0};
    // Board points are the match result as they are, in a short match too.
    if (scoringMethod == MethodPointABoard) return VPPair{m, -m};
    // Every method except point-a-board reaches this branch, including cross-IMPs.
    if (shortMatch) {
        double team;
        switch (vpScale) {
            case ScaleSBU:
                team = impsToSBUVPTriple(m, boards, p);
                break;
            case ScaleEBU:
                team = impsToEBUVPTriple(m, boards, p);
                break;
            case ScaleWBFC:
                team = impsToWBFCTVPs(m, boards, p);
                break;
            case ScaleWBFD:
                team = impsToWBFDTVPs(m, boards, p);
                break;
            default:
                return std::nullopt;
        }
        // Two-decimal rounding removes floating residue from the continuous scale's 10 - team.
        return VPPair{team, roundDecimal(10 - team, 2)};
    }
    // A full-length match on any method other than IMPs, such as cross-IMPs, gives nullopt.
    if (scoringMethod != MethodImps) return std::nullopt;
    switch (vpScale) {
        case ScaleEBU: {
            const int v = impsToEBUVPs(m, boards, p);
            return VPPair{double(v), double(20 - v)};
        }
        case ScaleSBU: {
            const int v = impsToSBUVPs(m, boards, p);
            return VPPair{double(v), double(20 - v)};
        }
        case ScaleACBL20: {
            const int v = impsToACBL20VPs(m, boards, p);
            return VPPair{double(v), double(20 - v)};
        }
        case ScaleWBFD: {
            const int v = impsToWBFDVPs(m, boards, p);
            return VPPair{double(v), double(20 - v)};
        }
        case ScaleACBL30: {
            const int v = impsToACBL30VPs(m, boards, p);
            // Here the even score is 15, so the two teams' VPs add up to 30.
            return VPPair{double(v), double(30 - v)};
        }
        // The loser's VPs come from its own margin: they may fall below 25 minus the capped winner.
        case ScaleWBF:
            return VPPair{double(impsToWBFVPs(m, boards, p)), double(impsToWBFVPs(-m, boards, p))};
        case ScaleIRL:
            return VPPair{double(impsToIRLVPs(m, boards, p)), double(impsToIRLVPs(-m, boards, p))};
        case ScaleWBFC: {
            const double v = impsToWBFCVPs(m, boards, p);
            return VPPair{v, roundDecimal(20 - v, 2)};
        }
        default:
            return std::nullopt;
    }
}

std::optional<VPPair> impsToVPs(const events::EventRecord& event, double margin, int boards, bool shortMatch,
                                const app::ErrorReport& report) {
    return impsToVPs(margin, boards, shortMatch, event.ScoringMethod, event.VPScale, report);
}

// ---- WBF 2013 ----

double wbfTau() {
    // Computed once, on the first call.
    static const double tau = std::pow((std::sqrt(5.0) - 1) / 2, 3);
    return tau;
}

double wbfContinuousVP(double margin, double boards, int half) {
    const double tau = wbfTau();
    const double b = 15 * std::sqrt(boards);
    // At margin 0 this gives half, and at margin b it gives exactly 2 × half, because tau^1 = tau.
    // Beyond b the value keeps rising above the full score.
    return half + half * (1 - std::pow(tau, margin / b)) / (1 - tau);
}

double wbfContinuousImps(double vps, double boards, int half) {
    const double tau = wbfTau();
    const double b = 15 * std::sqrt(boards);
    // The inverse of wbfContinuousVP: it solves tau^(m/b) = 1 - (1 - tau)(vps/half - 1) for m.
    return b * std::log(1 - (1 - tau) * (vps / half - 1)) / std::log(tau);
}

WBFContinuousTable wbfContinuous(double boards, int half) {
    // The negated test also rejects NaN board counts.
    if (!(boards > 0)) throw app::KestrovaError("Division by zero", 11);
    WBFContinuousTable t;
    // For 16 boards, b = 60 and n = 61, so V has 62 entries. V[60] is the full score, and V[61]
    // would exceed it, so the cap below limits it to 200 × half.
    t.n = static_cast<int>(truncateTowardZero(15 * std::sqrt(boards))) + 1;
    if (t.n + 1 > kMaxContinuousEntries) throw app::KestrovaError("Subscript out of range", 9);
    t.V.resize(static_cast<size_t>(t.n) + 1);
    for (int i = 0; i <= t.n; ++i) {
        // The value passes through single precision before half-even rounding, which can shift
        // results near a half hundredth.
        const float hundredths = static_cast<float>(100 * wbfContinuousVP(i, boards, half));
        t.V[static_cast<size_t>(i)] =
            static_cast<int>(std::min<long long>(roundHalfEven(hundredths), 200LL * half));
    }
    wbfContinuousCC(t.V);
    return t;
}

int wbfContinuousMaxBoards() {
    int b = 1;
    while (static_cast<int>(truncateTowardZero(15 * std::sqrt(b + 1.0))) + 2 <= kMaxContinuousEntries) ++b;
    return b;
}

void wbfContinuousCC(std::vector<int>& V) {
    const size_t n = V.size() - 1;
    if (V.size() < 3) return;
    bool changed = true;
    while (changed) {
        changed = false;
        // Each pass raises only the first point that breaks concavity, then rescans from the
        // start. The endpoints V[0] and V[n] never change. Example: {0, 10, 25} becomes {0, 13,
        // 25}, with steps 13 then 12.
        for (size_t i = 1; i < n; ++i)
            if (V[i + 1] - V[i] > V[i] - V[i - 1]) {
                ++V[i];
                changed = true;
                break;
            }
    }
}

BandTable wbfDiscrete(double boards, int half) {
    if (!(boards > 0) || half < 1) throw app::KestrovaError("Division by zero", 11);
    // One edge per band above the even score, so a full match has 10 bands and a short match 5.
    BandTable d(static_cast<size_t>(half));
    for (int i = 0; i < half; ++i)
        d[static_cast<size_t>(i)] =
            static_cast<int>(truncateTowardZero(wbfContinuousImps(half + 0.5 + i, boards, half)));
    wbfDiscreteCC(d);
    return d;
}

void wbfDiscreteCC(BandTable& D) {
    const int h = static_cast<int>(D.size());
    // Every step lowers one margin, and the margins cannot fall far below the last: the guard only
    // stops a table that is not a scale at all.
    long guard = 0;
    int i = 0;
    // Fewer than two entries skip the loop, so D[1] is read only when it exists.
    while (i <= h - 2) {
        // Throws error 6 after a million steps, so a table that can never be corrected cannot loop
        // forever.
        if (++guard > 1000000) throw app::KestrovaError("Overflow", 6);
        const size_t u = static_cast<size_t>(i);
        // Band 0 spans -D[0]..D[0], so its width is 2 × D[0] + 1. Example: {2, 6} has band 0 of
        // width 5 and band 1 of width 4, so D[0] drops to 1, giving widths 3 and 5.
        const bool narrower = i == 0 ? D[1] - D[0] < 2 * D[0] + 1 : D[u + 1] - D[u] < D[u] - D[u - 1];
        if (narrower) {
            --D[u];
            // Lowering an edge narrows its own band and widens the next one. That can break an
            // earlier pair, so the scan restarts at 0.
            i = 0;
        } else {
            ++i;
        }
    }
}

}  // namespace kestrova::scoring
