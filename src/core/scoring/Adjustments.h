#pragma once
// Adjusted (percentage) and weighted ("split") board scores and match VP adjustments: how they enter
// the board comparisons, and how the board score screen creates, shows and deletes them. The
// procedures work on a component's EventRecord (its SplitScores and MatchAdjusts) and on plain
// structures that mirror the screen's "Weighted Scores" panel and adjustment lists; the screen fills
// and shows them, and saves the component when a procedure says it changed.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "events/EventRecord.h"
#include "scoring/Scores.h"

namespace kestrova::scoring {

inline constexpr int MaxSplitScores = 5;
inline constexpr int MaxSubScores = 5;
inline constexpr int MaxMatchAdjusts = 14;

// ---- Comparisons ----

/// IMPs when either score is adjusted, with `unit` IMPs for each 10% from 50%. A non-adjusted score
/// plays no part; when both are adjusted each side gets half. Each side is rounded to a whole number
/// (halves away from zero). `ns` is the team sitting North-South at table A.
BoardResult adjImps(double unit, int scoreA, int scoreB);

/// IMPs for a weighted score `code` (8001..8005) held in `component`'s SplitScores against the other
/// table's actual score. `atTableA`: the weighted score is at table A and `other` is -B; else it is
/// at table B and `other` is A. Gives NoResult when the entry is not in use.
BoardResult splitScoreImps(const events::EventRecord& component, int code, int other, bool atTableA);

/// Board-a-match points of a weighted score against the other table's actual score `other`: `ns` for
/// the weighted table's North-South team, `ew` for its East-West team. A sub-score within 10 points
/// of `other` ties. NoResult when the entry is not in use.
BoardResult splitScorePab(const events::EventRecord& component, int code, int other);

/// Board-a-match points when either score is adjusted (60% gives 1.5, 40% 0.5, 70% or more 2,
/// 30% or less 0).
BoardResult adjPab(int scoreA, int scoreB);

// ---- The "Weighted Scores" panel ----

struct WeightedRow {
    /// The percentage chosen in the row's list (0..100 in steps of 5); none when nothing is chosen.
    std::optional<int> percent;
    /// The score box (at most 5 characters).
    std::string score;
    /// "Both", "NS" or "EW"; "" when nothing is chosen.
    std::string side;
    bool operator==(const WeightedRow&) const = default;
};

struct WeightedScoresPanel {
    std::array<WeightedRow, MaxSubScores> rows;
    bool operator==(const WeightedScoresPanel&) const = default;
};

/// The percentages the panel's lists offer: "0", "5" ... "100".
std::vector<std::string> weightedPercentItems();

struct SplitScoreOutcome {
    /// The board score to store ("8001".."8005") when accepted.
    std::string scoreText;
    /// The refusal: score + " is an Illegal Score", "Please assign NS/EW Percents to 100% in the
    /// Weighted Scores box" or "Maximum of 5 artificial scores".
    std::string message;
    bool ok() const { return message.empty(); }
};

/// Stores the panel as the weighted score of stored board `board` at `table` in `component` (replacing
/// the one it had). Each score must be legal on `shownBoard`, the number the board carries at the
/// table, which decides its vulnerability (0: the same as `board`). A refusal leaves the component
/// unchanged. The caller stores the score text in the board's cell and saves the component.
SplitScoreOutcome splitScoreSet(events::EventRecord& component, int board, int table, bool anyVulnerability,
                                const WeightedScoresPanel& panel, int shownBoard = 0);

/// Fills `panel` from the weighted score of `board` at `table`; blank rows show the side "Both".
/// Returns "This is not an Assigned Score" (and leaves `panel` alone) when there is none, else "".
std::string splitScoreShow(const events::EventRecord& component, int board, int table,
                           WeightedScoresPanel& panel);

/// Frees the weighted score of `board` at `table`, if any; true when one was freed.
bool splitScoreDelete(events::EventRecord& component, int board, int table);

// ---- Match VP adjustments ----

/// The largest adjustment the lists offer: 30 for the scales "WBF VPs", "IRL VPs" and "ACBL30VPs"
/// and for point-a-board, 20 for the other scales; nullopt for an unknown scale code (the screen
/// says "Unrecognised VP Scale?").
std::optional<double> matchAdjustMax(int scoringMethod, int vpScale);
/// The lists' items: "0", then max down to -max in steps of 0.5 without 0 ("20", "19.5" ... "-20").
std::vector<std::string> matchAdjustItems(double max);
/// The list text of an adjustment value ("0", "2.5", "-3").
std::string matchAdjustText(double value);

/// The round, table and the two adjustment lists of the board score screen.
struct MatchAdjustPanel {
    int table = 0;
    int round = 0;
    std::string nsAdjust = "0";
    std::string ewAdjust = "0";
    bool operator==(const MatchAdjustPanel&) const = default;
};

struct MatchAdjustOutcome {
    bool failed = false;
    /// Messages shown, in order ("Invalid NS Adjust", "Invalid EW Adjust", or "Exceeded maximum
    /// Match adjusts per Section - 14").
    std::vector<std::string> messages;
    /// The component's MatchAdjusts changed: the caller saves the event.
    bool changed = false;
};

/// Stores the lists' adjustment for the panel's table and round. `nsVPs` and `ewVPs` are the
/// match's VPs before any adjustment; an adjustment taking a team below 0 or above `max` is refused
/// and its list returns to "0". Both lists at "0" remove the adjustment.
MatchAdjustOutcome matchAdjustSet(events::EventRecord& component, MatchAdjustPanel& panel, double nsVPs,
                                  double ewVPs, double max);

/// Sets both lists to "0", then shows the adjustment held for the panel's table and round: each of
/// its values that lies within +-max and is a multiple of 0.5.
void matchAdjustShow(const events::EventRecord& component, MatchAdjustPanel& panel, double max);

/// Frees the adjustment of `table` and `round`; true when one was freed (the caller saves).
bool matchAdjustDelete(events::EventRecord& component, int table, int round);

/// The adjustment held for `table` and `round`, if any (score entry adds it to the match's VPs).
const events::MatchAdjustEntry* findMatchAdjust(const events::EventRecord& component, int table, int round);

// ---- Traveller lines ----

/// One weighted score of a board range, as the traveller reports list it.
struct AssignedScore {
    int entry = 0;
    int board = 0;
    int table = 0;
    int nsTeam = 0;
    int ewTeam = 0;
    struct Part {
        int weight = 0;
        int score = 0;
        std::string side;
    };
    std::vector<Part> parts;  ///< sub-scores with weight > 0
};

/// The in-use weighted scores of `component` whose board lies in firstBoard..lastBoard, in entry
/// order; the teams come from the board cells in `boards`.
std::vector<AssignedScore> assignedScores(const events::EventRecord& component,
                                          const events::BoardsRecord& boards, int firstBoard, int lastBoard);

/// The text lines of a traveller's weighted scores: "Assigned Scores: ", then for each entry
/// "Board b  Table t  " + NS team + "  NS  " + EW team + "  EW" and for each sub-score
/// "  " + weight + "% " + "Score = " + score + " to " + side. No lines when there is none.
std::vector<std::string> assignedScoreLines(const events::EventRecord& component,
                                            const events::BoardsRecord& boards, int firstBoard,
                                            int lastBoard);

}  // namespace kestrova::scoring
