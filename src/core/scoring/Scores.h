#pragma once
// Board score values, legal duplicate scores, contract scoring, the byte codes stored in the board
// cells, the result of a board comparison and the rounding helpers the whole program uses. The
// comparisons themselves are in scoring/BoardComparisons.h.
//
// Every score is North-South relative: positive is a plus for the pair sitting North-South at that
// table. The tables (vulnerability, legal scores, code texts) are built once, on first use or by
// initialiseScores(), and are read-only afterwards, so every function here may be called before
// start-up and from any thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/TextUtil.h"
#include "events/EventRecord.h"

namespace kestrova::scoring {

// ---- Board score values (the NSScore of a contract cell) ----

/// No result entered.
inline constexpr int Unscored = events::kUnscored;
/// A comparison that cannot be made; every consumer skips it.
inline constexpr int NoResult = events::kNoResult;
/// The largest legal duplicate score (thirteen down, vulnerable, redoubled).
inline constexpr int MaxScore = 7600;
/// Weighted (split) scores: the entry number in the component's SplitScores is the value - 8000.
inline constexpr int WeightedBase = 8000;
inline constexpr int FirstWeighted = 8001;
inline constexpr int LastWeighted = 8005;
/// Adjusted scores: 10000 + 100 x NS% + EW%, each percentage 0..99.
inline constexpr int AdjustedBase = 10000;
inline constexpr int LastAdjusted = 19999;

enum class ScoreKind {
    NotScored,  ///< 1 (Unscored)
    Actual,     ///< -7600..7600 except 1 (0 is a passed-out board)
    Weighted,   ///< 8001..8005
    Adjusted,   ///< 10000..19999
    Invalid,    ///< anything else: never stored, a comparison meeting it gives NoResult
};
ScoreKind classifyScore(int nsScore);

/// NS% and EW% of an adjusted score (the caller checks the kind first).
int adjustedNSPercent(int code);
int adjustedEWPercent(int code);

// ---- Start-up tables ----

struct ScoreTables {
    /// Index 1..16: the board's place in the cycle of 16 ("-", "NS", "EW", "All").
    std::array<std::string, 17> VulShort;
    /// Index 1..16: "Love All", "NS Game", "EW Game", "Game All".
    std::array<std::string, 17> VulLong;
    /// The four legal-score sets, ascending (118, 148, 34 and 33 values).
    std::vector<int> MadeScoresNonVul, MadeScoresVul, PenaltiesNonVul, PenaltiesVul;
    /// Texts of ContractCode 0..106, ResultCode 0..20 and LeadCode 0..116.
    std::array<std::string, 107> ContractTexts;
    std::array<std::string, 21> ResultTexts;
    std::array<std::string, 117> LeadTexts;
};

/// Builds the tables (once; later calls do nothing). Start-up calls it; everything else builds the
/// tables on first use anyway.
void initialiseScores();
const ScoreTables& scoreTables();

/// ((board - 1) mod 16) + 1, with board 0 and negative boards wrapping into 1..16.
int vulPlace(int board);
bool nsVulnerable(int board);
bool ewVulnerable(int board);
/// The VulShort / VulLong label of a board number.
const std::string& vulShort(int board);
const std::string& vulLong(int board);

/// The text of a code, or "" for a code beyond its table.
std::string contractText(int contractCode);
std::string resultText(int resultCode);
std::string leadText(int leadCode);

// ---- Scores and codes ----

/// IMPs for a score difference (signed, as the difference).
int impsForDifference(int difference);

/// Whether `score` is a legal duplicate score on `board`. With `anyVulnerability` ("Omit Vulny
/// Check") any vulnerability is allowed. 0 is legal everywhere, 1 nowhere.
bool isLegalScore(int score, int board, bool anyVulnerability = false);

struct ContractScore {
    int score = Unscored;  ///< stays 1 (Unscored) when the input is not a valid contract
    int tricks = 0;        ///< tricks relative to the contract (0 for "=")
    std::string strain;    ///< "C", "D", "H", "S", "NT"; empty for PASS or invalid input
};

/// Scores a contract. `contract` is the display form ("4 S", "3 NT x", "6 D xx", "PASS"; blanks are
/// ignored, a lone "N" reads as "NT"), `declarer` one of "N", "S", "NS", "E", "W", "EW", `result` "=",
/// "+n" or "-n" (n not 0). Invalid input is not an error: the score stays Unscored and the caller
/// reports "Invalid contract details".
ContractScore calculateScore(int board, std::string_view contract, std::string_view declarer,
                             std::string_view result);

/// Code lookups. Every blank is removed first; a text not in the table gives 0.
int encodeContract(std::string_view contract);
int resultIndex(std::string_view result);
int leadIndex(std::string_view lead);

struct DecodedContract {
    std::string contract;  ///< display form, e.g. "3 NT x"
    std::string declarer;  ///< one letter as typed (may be invalid; calculateScore checks)
    std::string result;    ///< "=", "+n", "-n", or "?" (a count below the contract in US style)
    std::string lead;      ///< what was typed after the declarer, "" when nothing
};

/// Splits a typed contract entry: level, strain ("N" or "NT"), up to two doubling marks ("X" or "*"),
/// the result ("=", a signed count, a count of tricks, or nothing for made exactly), the declarer
/// letter and an optional lead. Blanks are removed and the entry read in capitals. A count of
/// tricks is total tricks (result = tricks - level - 6), or with `usStyle` tricks above book
/// (result = tricks - level). Whatever follows the declarer is kept as the lead in every form.
/// Never fails: malformed entries give texts that calculateScore rejects.
DecodedContract decodeContract(std::string_view entry, bool usStyle = false);

/// A contract entry handled as the board score screen handles it.
struct ContractEntry {
    int score = Unscored;
    DecodedContract decoded;
    int contractCode = 0;
    int resultCode = 0;
    int leadCode = 0;
    /// Empty when accepted; else lead + " is an invalid lead", "Invalid contract details" or
    /// score + " is an Illegal Score".
    std::string message;
};

/// Decodes `entry` (it must have at least three characters and begin with a digit) and scores it on
/// `board` (the board number as shown at the table, which decides the vulnerability).
ContractEntry scoreContractEntry(int board, std::string_view entry, bool usStyle = false);

// ---- Board comparison results ----

/// The two values of a board comparison: `ns` for the team sitting North-South at table A, `ew` for
/// the other team. Both are NoResult when the comparison cannot be made.
struct BoardResult {
    double ns = NoResult;
    double ew = NoResult;
    bool hasResult() const { return ns != NoResult; }
    bool operator==(const BoardResult&) const = default;
};

// ---- Rounding ----

/// x rounded to `places` decimals, halves away from zero, in decimal arithmetic (2.345 -> 2.35,
/// -0.5 -> -1): the program's one rounding of typed values and sums.
using app::roundDecimal;
/// The smallest multiple of `step` not below x (x itself when already a multiple). `step` > 0;
/// any other step returns x.
double roundUp(double x, double step);
/// The largest multiple of `step` not above x (x itself when already a multiple). `step` > 0;
/// any other step returns x.
double roundDown(double x, double step);
/// The integer part of x as written in decimals (the digits before "."): 51.96 -> 51, -2.5 -> -2.
long long truncateTowardZero(double x);

}  // namespace kestrova::scoring
