/*
 * Computes board comparison results when a score is an adjusted percentage or a weighted "split"
 * code. It also manages two fixed slot tables in a component's EventRecord: SplitScores and
 * MatchAdjusts. The loops here use slots from 1 up, a slot counts while InUse is nonzero, and a
 * board refers to its weighted score by the code WeightedBase plus the slot number. Each set
 * operation validates first, then frees any slot already held for the same key and takes the
 * lowest free slot. The traveller functions read the same slots back as display lines.
 */
#include "scoring/Adjustments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/TextUtil.h"

namespace kestrova::scoring {

namespace {

bool isAdjusted(int score) { return classifyScore(score) == ScoreKind::Adjusted; }

/// The in-use weighted entry of a code, or nullptr.
const events::SplitScoreEntry* weightedEntry(const events::EventRecord& component, int code) {
    // The code minus WeightedBase is the slot number. Codes outside 1..MaxSplitScores and free
    // slots both give nullptr, which the callers turn into an empty result.
    const int n = code - WeightedBase;
    if (n < 1 || n > MaxSplitScores) return nullptr;
    const auto& e = component.SplitScores[n];
    return e.InUse != 0 ? &e : nullptr;
}

enum class Side { Both, NS, EW, None };

// Trims first, so padded side text from a stored part still matches; any other text, including "",
// is None.
Side sideOf(const std::string& text) {
    const std::string s = app::trim(text);
    if (s == "Both") return Side::Both;
    if (s == "NS") return Side::NS;
    if (s == "EW") return Side::EW;
    return Side::None;
}

/// Board points of an adjusted percentage: 1 + (p/10 - 5) x 0.5 with p/10 held to 3..7.
double pabPoints(int percent) {
    // Example: 45% gives 4.5, so 1 + (-0.5 x 0.5) = 0.75; 55% gives 1.25.
    const double l = std::clamp(percent / 10.0, 3.0, 7.0);
    return 1 + (l - 5) * 0.5;
}

}  // namespace

// ---- Comparisons ----

BoardResult adjImps(double unit, int scoreA, int scoreB) {
    // a is the team sitting North-South at table A, and b the other team. Example with unit 1: A
    // adjusted to 60/40 and B not gives a = (60-50)/10 = 1 and b = -1. If B is also 60/40, then b
    // gains +1 and a gains -1, so both become 0 before halving.
    double a = 0, b = 0;
    const bool adjA = isAdjusted(scoreA), adjB = isAdjusted(scoreB);
    if (adjA) {
        a = (adjustedNSPercent(scoreA) - 50) * unit / 10;
        b = (adjustedEWPercent(scoreA) - 50) * unit / 10;
    }
    if (adjB) {
        // Table B's North-South team is the other team.
        b += (adjustedNSPercent(scoreB) - 50) * unit / 10;
        a += (adjustedEWPercent(scoreB) - 50) * unit / 10;
        if (adjA) {
            a /= 2;
            b /= 2;
        }
    }
    return {roundDecimal(a, 0), roundDecimal(b, 0)};
}

BoardResult adjPab(int scoreA, int scoreB) {
    double a = 0, b = 0;
    const bool adjA = isAdjusted(scoreA), adjB = isAdjusted(scoreB);
    if (adjA) {
        a = pabPoints(adjustedNSPercent(scoreA));
        b = pabPoints(adjustedEWPercent(scoreA));
    }
    if (adjB) {
        b += pabPoints(adjustedNSPercent(scoreB));
        a += pabPoints(adjustedEWPercent(scoreB));
        if (adjA) {
            a -= 1;
            b -= 1;
        }
    }
    return {a, b};
}

BoardResult splitScoreImps(const events::EventRecord& component, int code, int other, bool atTableA) {
    const events::SplitScoreEntry* e = weightedEntry(component, code);
    if (!e) return {};
    double ns = 0, ew = 0;
    // Each part with a nonzero Pct is weighted by Pct/100 and credited to NS, EW or both according
    // to its Side. When each side's weights total 100, as splitScoreSet requires, each sum is a
    // weighted average of IMPs.
    for (int p = 1; p <= MaxSubScores; ++p) {
        const events::SplitPart& part = e->Parts[p];
        if (part.Pct == 0) continue;
        // IMPs from the point of view of the team sitting North-South at table A.
        const int imps =
            atTableA ? impsForDifference(other + part.Score) : impsForDifference(other - part.Score);
        const double u = part.Pct * imps / 100.0;
        const Side side = sideOf(part.Side);
        if (side == Side::Both || side == Side::NS) ns += u;
        if (side == Side::Both || side == Side::EW) ew += u;
    }
    // At table A the NS sum goes to team a and the negated EW sum to team b. At table B the roles
    // swap, because there team a sits East-West.
    if (atTableA) return {roundDecimal(ns, 0), roundDecimal(-ew, 0)};
    return {roundDecimal(ew, 0), roundDecimal(-ns, 0)};
}

BoardResult splitScorePab(const events::EventRecord& component, int code, int other) {
    const events::SplitScoreEntry* e = weightedEntry(component, code);
    if (!e) return {};
    double ns = 0, ew = 0;
    for (int p = 1; p <= MaxSubScores; ++p) {
        const events::SplitPart& part = e->Parts[p];
        if (part.Pct == 0) continue;
        const int s = part.Score;
        double points = 0;
        // Each part earns 2 x weight when it beats other by 11 or more, 1 x weight when it is
        // within 10 either way, and 0 when it trails by 11 or more. Example: a 50% part at 430
        // against 420 gives 0.5; at 450 it gives 1.0.
        if (s - other >= 11)
            points = 2.0 * part.Pct / 100;
        else if (other - s < 11)
            points = part.Pct / 100.0;
        const Side side = sideOf(part.Side);
        if (side == Side::Both || side == Side::NS) ns += points;
        if (side == Side::Both || side == Side::EW) ew += points;
    }
    // The EW value is 2 minus the EW-credited sum, because EW's board points are the complement of
    // their sub-scores' points.
    return {ns, 2 - ew};
}

// ---- Weighted scores ----

std::vector<std::string> weightedPercentItems() {
    std::vector<std::string> items;
    for (int p = 0; p <= 100; p += 5) items.push_back(std::to_string(p));
    return items;
}

SplitScoreOutcome splitScoreSet(events::EventRecord& component, int board, int table, bool anyVulnerability,
                                const WeightedScoresPanel& panel, int shownBoard) {
    SplitScoreOutcome out;
    // Legality uses the board number shown at the table when one is given, otherwise the stored
    // board.
    const int vulBoard = shownBoard > 0 ? shownBoard : board;
    struct Counted {
        int weight;
        int score;
        std::string side;
    };
    std::vector<Counted> rows;
    int nsPercent = 0, ewPercent = 0;
    for (const WeightedRow& row : panel.rows) {
        const Side side = sideOf(row.side);
        const std::string typed = app::trim(row.score);
        // Rows without a percent, outside 0..100, without a side, or with non-numeric score text
        // are skipped silently, so blank panel rows are simply ignored.
        if (!row.percent || *row.percent < 0 || *row.percent > 100 || side == Side::None ||
            !app::isNumeric(typed))
            continue;
        const auto value = app::parseDouble(typed);
        // A numeric score that is fractional, beyond MaxScore or illegal on the board refuses the
        // whole panel.
        if (!value || *value != std::floor(*value) || std::fabs(*value) > MaxScore ||
            !isLegalScore(static_cast<int>(*value), vulBoard, anyVulnerability)) {
            // Whole values under 1e9 are reprinted without decimals ("420.0" reads "420"); any
            // other value is shown as typed, which also keeps the cast to long long in range.
            const bool whole = value && *value == std::floor(*value) && std::fabs(*value) < 1e9;
            out.message =
                (whole ? std::to_string(static_cast<long long>(*value)) : typed) + " is an Illegal Score";
            return out;
        }
        rows.push_back({*row.percent, static_cast<int>(*value), app::trim(row.side)});
        // A "Both" row counts toward both totals. Example: 50 Both, 50 NS and 50 EW give NS 100
        // and EW 100, so the panel is accepted.
        if (side != Side::EW) nsPercent += *row.percent;
        if (side != Side::NS) ewPercent += *row.percent;
    }
    if (nsPercent != 100 || ewPercent != 100) {
        out.message = "Please assign NS/EW Percents to 100% in the Weighted Scores box";
        return out;
    }

    // The old entry for this board and table is freed only after every check has passed. When one
    // was held, freeing it guarantees a slot below, so the "Maximum" refusal comes only when none
    // was held and nothing was changed.
    splitScoreDelete(component, board, table);
    int entry = 0;
    for (int n = 1; n <= MaxSplitScores && entry == 0; ++n)
        if (component.SplitScores[n].InUse == 0) entry = n;
    if (entry == 0) {
        out.message = "Maximum of 5 artificial scores";
        return out;
    }
    events::SplitScoreEntry& e = component.SplitScores[entry];
    // Accepted rows fill parts 1 onward in panel order, with skipped rows closing the gaps. The
    // remaining parts are cleared so no sub-score from an earlier use of the slot survives.
    for (int p = 1; p <= MaxSubScores; ++p) {
        events::SplitPart& part = e.Parts[p];
        const size_t i = static_cast<size_t>(p - 1);
        if (i < rows.size())
            part = {static_cast<uint8_t>(rows[i].weight), static_cast<int16_t>(rows[i].score), rows[i].side};
        else
            part = {};
    }
    e.Board = static_cast<uint8_t>(board);
    e.Table = static_cast<uint8_t>(table);
    e.InUse = events::kTrue;
    // The stored code is WeightedBase plus the slot number, the form weightedEntry decodes.
    out.scoreText = std::to_string(WeightedBase + entry);
    return out;
}

namespace {
// Returns the first in-use slot for the board and table, or 0 when there is none.
int findSplitScore(const events::EventRecord& component, int board, int table) {
    for (int n = 1; n <= MaxSplitScores; ++n) {
        const auto& e = component.SplitScores[n];
        if (e.InUse != 0 && e.Board == board && e.Table == table) return n;
    }
    return 0;
}
}  // namespace

std::string splitScoreShow(const events::EventRecord& component, int board, int table,
                           WeightedScoresPanel& panel) {
    const int n = findSplitScore(component, board, table);
    if (n == 0) return "This is not an Assigned Score";
    const auto& e = component.SplitScores[n];
    // Every panel row is overwritten: rows with a weight show their stored part, and the rest get
    // no percent and an empty score.
    for (int p = 1; p <= MaxSubScores; ++p) {
        const events::SplitPart& part = e.Parts[p];
        WeightedRow& row = panel.rows[static_cast<size_t>(p - 1)];
        if (part.Pct > 0)
            row = {static_cast<int>(part.Pct), std::to_string(part.Score), app::trim(part.Side)};
        else
            row = {std::nullopt, "", "Both"};
    }
    return "";
}

bool splitScoreDelete(events::EventRecord& component, int board, int table) {
    bool freed = false;
    // Searches again after each free, so duplicate entries for the same board and table are all
    // released.
    for (int n = findSplitScore(component, board, table); n != 0;
         n = findSplitScore(component, board, table)) {
        component.SplitScores[n].InUse = events::kFalse;
        freed = true;
    }
    return freed;
}

// ---- Match adjustments ----

std::optional<double> matchAdjustMax(int scoringMethod, int vpScale) {
    // Scoring method 1 returns 30 before the scale is looked at.
    if (scoringMethod == 1) return 30.0;
    switch (vpScale) {
        case 2:
        case 3:
        case 5:
            return 30.0;
        case 0:
        case 1:
        case 4:
        case 6:
        case 7:
            return 20.0;
        default:
            return std::nullopt;
    }
}

std::string matchAdjustText(double value) {
    // Formats with two decimals, then trims trailing zeros and the point: 2.50 gives "2.5" and
    // 3.00 gives "3". A small negative that formats as "-0.00" ends as "-0" and becomes "0".
    std::string s = app::formatFixed(value, 2);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::vector<std::string> matchAdjustItems(double max) {
    std::vector<std::string> items{"0"};
    // Counts in half steps: a max of 20 runs halves from 40 down to -40, skipping 0 because "0"
    // already leads, which gives 81 items. A max such as 20.3 is floored to 40 halves.
    for (int halves = static_cast<int>(std::floor(max * 2)); halves >= -static_cast<int>(std::floor(max * 2));
         --halves)
        if (halves != 0) items.push_back(matchAdjustText(halves / 2.0));
    return items;
}

const events::MatchAdjustEntry* findMatchAdjust(const events::EventRecord& component, int table, int round) {
    for (int n = 1; n <= MaxMatchAdjusts; ++n) {
        const auto& e = component.MatchAdjusts[n];
        if (e.InUse != 0 && e.Table == table && e.Round == round) return &e;
    }
    return nullptr;
}

bool matchAdjustDelete(events::EventRecord& component, int table, int round) {
    bool freed = false;
    for (int n = 1; n <= MaxMatchAdjusts; ++n) {
        auto& e = component.MatchAdjusts[n];
        if (e.InUse != 0 && e.Table == table && e.Round == round) {
            e.InUse = events::kFalse;
            freed = true;
        }
    }
    return freed;
}

MatchAdjustOutcome matchAdjustSet(events::EventRecord& component, MatchAdjustPanel& panel, double nsVPs,
                                  double ewVPs, double max) {
    MatchAdjustOutcome out;
    const double ns = app::parseDouble(app::trim(panel.nsAdjust)).value_or(0);
    const double ew = app::parseDouble(app::trim(panel.ewAdjust)).value_or(0);
    // Each side is checked against its own VPs, and both are checked before returning, so both
    // messages can appear. A failing side's list is reset to "0". Text that does not parse counts
    // as 0.
    if (nsVPs + ns > max || nsVPs + ns < 0) {
        out.messages.push_back("Invalid NS Adjust");
        out.failed = true;
        panel.nsAdjust = "0";
    }
    if (ewVPs + ew > max || ewVPs + ew < 0) {
        out.messages.push_back("Invalid EW Adjust");
        out.failed = true;
        panel.ewAdjust = "0";
    }
    if (out.failed) return out;

    // The old adjustment is removed first. changed reports that removal even when both values are
    // 0 and nothing new is stored.
    out.changed = matchAdjustDelete(component, panel.table, panel.round);
    if (ns == 0 && ew == 0) return out;
    int entry = 0;
    for (int n = 1; n <= MaxMatchAdjusts && entry == 0; ++n)
        if (component.MatchAdjusts[n].InUse == 0) entry = n;
    if (entry == 0) {
        out.messages.push_back("Exceeded maximum Match adjusts per Section - " +
                               std::to_string(MaxMatchAdjusts));
        out.failed = true;
        return out;
    }
    auto& e = component.MatchAdjusts[entry];
    e.Table = static_cast<int16_t>(panel.table);
    e.Round = static_cast<uint8_t>(panel.round);
    // Half steps are exact in float, so a stored list value reads back as the same multiple of
    // 0.5.
    e.NSAdj = static_cast<float>(ns);
    e.EWAdj = static_cast<float>(ew);
    e.InUse = events::kTrue;
    out.changed = true;
    return out;
}

void matchAdjustShow(const events::EventRecord& component, MatchAdjustPanel& panel, double max) {
    panel.nsAdjust = "0";
    panel.ewAdjust = "0";
    const events::MatchAdjustEntry* e = findMatchAdjust(component, panel.table, panel.round);
    if (!e) return;
    // A stored value outside ±max or off a half step (2.25, or 25 under a max of 20) is left
    // showing "0" rather than a value the list lacks.
    auto shown = [max](double v) { return std::fabs(v) <= max && v * 2 == std::floor(v * 2); };
    if (shown(e->NSAdj)) panel.nsAdjust = matchAdjustText(e->NSAdj);
    if (shown(e->EWAdj)) panel.ewAdjust = matchAdjustText(e->EWAdj);
}

// ---- Traveller lines ----

std::vector<AssignedScore> assignedScores(const events::EventRecord& component,
                                          const events::BoardsRecord& boards, int firstBoard, int lastBoard) {
    std::vector<AssignedScore> list;
    for (int n = 1; n <= MaxSplitScores; ++n) {
        const auto& e = component.SplitScores[n];
        // Free slots and boards outside the range are skipped; the rest come out in slot order.
        if (e.InUse == 0 || e.Board < firstBoard || e.Board > lastBoard) continue;
        AssignedScore a;
        a.entry = n;
        a.board = e.Board;
        a.table = e.Table;
        // Teams are looked up only when the board and table fall within the BoardsRecord limits;
        // otherwise both stay 0.
        if (e.Board <= events::kMaxBoards && e.Table <= events::kMaxTables) {
            a.nsTeam = boards.at(e.Board, e.Table).NSTeam;
            a.ewTeam = boards.at(e.Board, e.Table).EWTeam;
        }
        for (int p = 1; p <= MaxSubScores; ++p) {
            const auto& part = e.Parts[p];
            if (part.Pct > 0) a.parts.push_back({part.Pct, part.Score, app::trim(part.Side)});
        }
        list.push_back(std::move(a));
    }
    return list;
}

std::vector<std::string> assignedScoreLines(const events::EventRecord& component,
                                            const events::BoardsRecord& boards, int firstBoard,
                                            int lastBoard) {
    std::vector<std::string> lines;
    for (const AssignedScore& a : assignedScores(component, boards, firstBoard, lastBoard)) {
        // The heading line is added just before the first entry, so a range with no weighted
        // scores yields an empty list.
        if (lines.empty()) lines.push_back("Assigned Scores: ");
        lines.push_back("Board " + std::to_string(a.board) + "  Table " + std::to_string(a.table) + "  " +
                        std::to_string(a.nsTeam) + "  NS  " + std::to_string(a.ewTeam) + "  EW");
        for (const auto& p : a.parts)
            lines.push_back("  " + std::to_string(p.weight) + "% " + "Score = " + std::to_string(p.score) +
                            " to " + p.side);
    }
    return lines;
}

}  // namespace kestrova::scoring
