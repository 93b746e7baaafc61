/*
 * Covers the scoring core: the legal score sets, the 16-board vulnerability cycle, the text and
 * code tables for contracts, results and leads, the IMP scale, legality, contract scoring and
 * compact entry decoding, score-range classification, team-of-four and cross-IMP comparisons, and
 * rounding. Most tests loop over a case table and stream the inputs into each failure. Two tests
 * sweep large inputs: every result of every contract on boards 1 to 16 must score legally, and
 * 20000 random typed entries from a fixed seed must either score legally with non-zero codes or be
 * refused as Unscored.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "events/EventRecord.h"
#include "scoring/BoardComparisons.h"
#include "scoring/Scores.h"

using namespace kestrova::scoring;
using kestrova::events::EventRecord;

// Each set must have its size, with its lowest value first and its highest last.
TEST(ScoreTables, LegalSetsHaveTheirSizesAndLimits) {
    const ScoreTables& t = scoreTables();
    struct Case {
        const std::vector<int>& set;
        size_t size;
        int lo, hi;
    } cases[] = {{t.MadeScoresNonVul, 118, 0, 2280},
                 {t.MadeScoresVul, 148, 0, 3160},
                 {t.PenaltiesNonVul, 34, 50, 7000},
                 {t.PenaltiesVul, 33, 100, 7600}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.set.size(), c.size);
        EXPECT_EQ(c.set.front(), c.lo);
        EXPECT_EQ(c.set.back(), c.hi);
    }
}

// Boards p and p + 16 share a label, so the cycle repeats every 16 boards.
TEST(ScoreTables, VulnerabilityCycleOf16) {
    const char* shortLabels[] = {"-",  "NS",  "EW", "All", "NS",  "EW", "All", "-",
                                 "EW", "All", "-",  "NS",  "All", "-",  "NS",  "EW"};
    for (int p = 1; p <= 16; ++p) {
        EXPECT_EQ(vulShort(p), shortLabels[p - 1]) << p;
        EXPECT_EQ(vulShort(p + 16), shortLabels[p - 1]) << p + 16;
    }
    EXPECT_EQ(vulLong(1), "Love All");
    EXPECT_EQ(vulLong(2), "NS Game");
    EXPECT_EQ(vulLong(3), "EW Game");
    EXPECT_EQ(vulLong(4), "Game All");
    // Board 0 and negative boards wrap instead of indexing outside the table.
    EXPECT_EQ(vulShort(0), "EW");
    // Board 0 gets "EW", the label of board 16, and -14 maps to place 2, because -14 + 16 = 2.
    EXPECT_EQ(vulPlace(-14), 2);
}

// Contract codes ignore spaces. PASS is 1, and undoubled contracts run five strains per level from
// 2 ("1C") to 36 ("7NT"). Doubled adds 35 ("3 NT x" = 16 + 35 = 51) and redoubled adds 70 (106).
// Results map "-1".."-13" to 1..13, "=" to 14 and "+1".."+6" to 15..20. Leads are numbered in four
// runs: suit first (1..52, so "H K" = 26 + 12 = 38), rank first (53..104), suit alone (105..108),
// and ten written "T" (109..116). Anything unknown gives 0.
TEST(ScoreTables, CodeTablesAndLookups) {
    struct Case {
        int (*lookup)(std::string_view);
        const char* text;
        int code;
    } cases[] = {
        {encodeContract, "", 0},        {encodeContract, " ", 0},     {encodeContract, "PASS", 1},
        {encodeContract, "1C", 2},      {encodeContract, "1 NT", 6},  {encodeContract, "7NT", 36},
        {encodeContract, "1C x", 37},   {encodeContract, "1Cxx", 72}, {encodeContract, "7 NT xx", 106},
        {encodeContract, "3 NT x", 51}, {encodeContract, "8C", 0},    {encodeContract, "1NTxxx", 0},
        {resultIndex, "-1", 1},         {resultIndex, "-13", 13},     {resultIndex, "=", 14},
        {resultIndex, "+ 6", 20},       {resultIndex, "+7", 0},       {resultIndex, "", 0},
        {leadIndex, "C2", 1},           {leadIndex, "C10", 9},        {leadIndex, "CA", 13},
        {leadIndex, "D2", 14},          {leadIndex, "SA", 52},        {leadIndex, "2C", 53},
        {leadIndex, "AS", 104},         {leadIndex, "H K", 38},       {leadIndex, "C", 105},
        {leadIndex, "S", 108},          {leadIndex, "CT", 109},       {leadIndex, "TS", 116},
        {leadIndex, "ZZ", 0},           {leadIndex, "", 0},
    };
    // The function pointer lets one loop cover all three lookups.
    for (const Case& c : cases) EXPECT_EQ(c.lookup(c.text), c.code) << c.text;
    // Every code's text looks up to itself.
    for (int c = 1; c <= 106; ++c) EXPECT_EQ(encodeContract(contractText(c)), c);
    for (int c = 1; c <= 20; ++c) EXPECT_EQ(resultIndex(resultText(c)), c);
    for (int c = 1; c <= 116; ++c) EXPECT_EQ(leadIndex(leadText(c)), c);
    // Codes outside the table give an empty text.
    EXPECT_EQ(contractText(107), "");
    EXPECT_EQ(leadText(-1), "");
}

// Each pair sits at a band edge. Negative differences mirror positive ones, and anything beyond
// 4000 stays at 24.
TEST(Imps, BandEdges) {
    const std::pair<int, int> cases[] = {
        {0, 0},     {10, 0},    {-10, 0},     {20, 1},     {40, 1},     {50, 2},    {80, 2},    {90, 3},
        {120, 3},   {130, 4},   {160, 4},     {170, 5},    {210, 5},    {220, 6},   {260, 6},   {270, 7},
        {310, 7},   {320, 8},   {360, 8},     {370, 9},    {420, 9},    {430, 10},  {490, 10},  {500, 11},
        {590, 11},  {600, 12},  {740, 12},    {750, 13},   {890, 13},   {900, 14},  {1090, 14}, {1100, 15},
        {1290, 15}, {1300, 16}, {1490, 16},   {1500, 17},  {1740, 17},  {1750, 18}, {1990, 18}, {2000, 19},
        {2240, 19}, {2250, 20}, {2490, 20},   {2500, 21},  {2990, 21},  {3000, 22}, {3490, 22}, {3500, 23},
        {3990, 23}, {4000, 24}, {-4000, -24}, {15200, 24}, {-620, -12},
    };
    // For example, 620 v 420 is a difference of 200, which falls in the 170..210 band and gives 5
    // IMPs.
    for (auto [diff, imps] : cases) EXPECT_EQ(impsForDifference(diff), imps) << diff;
}

// Positive scores go to NS. Boards 1 to 4 are none, NS, EW and both vulnerable, and boards 17 and
// 18 repeat 1 and 2. A 50 penalty to NS is legal on board 1 but not on board 3, where EW are
// vulnerable. anyVul accepts scores from either vulnerability, such as 620 and 7600 on board 1,
// but still refuses 1, 7610, -9000 and 425.
TEST(Legal, EachVulnerability) {
    struct Case {
        int score, board;
        bool anyVul, legal;
    } cases[] = {
        {420, 1, false, true},    {620, 1, false, false},  {620, 2, false, true},  {-620, 3, false, true},
        {-420, 2, false, true},   {-620, 2, false, false}, {620, 3, false, false}, {620, 4, false, true},
        {-620, 4, false, true},   {7600, 1, false, false}, {7600, 3, false, true}, {-7600, 2, false, true},
        {-7600, 3, false, false}, {7000, 1, false, true},  {50, 1, false, true},   {50, 3, false, false},
        {-50, 2, false, false},   {100, 2, false, true},   {-100, 3, false, true}, {50, 4, false, false},
        {0, 1, false, true},      {0, 4, false, true},     {1, 1, false, false},   {1, 1, true, false},
        {620, 1, true, true},     {7600, 1, true, true},   {7610, 1, true, false}, {-9000, 1, true, false},
        {420, 17, false, true},   {620, 18, false, true},  {2280, 1, false, true}, {3160, 2, false, true},
        {3160, 1, false, false},  {2630, 2, false, true},  {425, 1, true, false},
    };
    // The default for the vulnerability flag is used in the sweep below.
    for (const Case& c : cases)
        EXPECT_EQ(isLegalScore(c.score, c.board, c.anyVul), c.legal) << c.score << " bd " << c.board;
}

// The trick count runs from -(6 + level), every trick lost, up to 7 - level, all 13 taken. For
// level 1 that is -7 up to +6.
TEST(Legal, EveryScoreOfEveryContractIsLegalOnItsBoard) {
    const char* strains[] = {"C", "D", "H", "S", "NT"};
    const char* dbl[] = {"", " x", " xx"};
    for (int board = 1; board <= 16; ++board)
        for (int level = 1; level <= 7; ++level)
            for (const char* s : strains)
                for (const char* d : dbl)
                    for (int tricks = -6 - level; level + tricks <= 7; ++tricks)
                        for (const char* who : {"N", "E"}) {
                            // std::to_string(-2) already gives "-2", so only positive results need
                            // the "+" added.
                            std::string result =
                                tricks == 0 ? "=" : (tricks > 0 ? "+" : "") + std::to_string(tricks);
                            // The contract text uses the spaced form with a lowercase x, which
                            // calculateScore accepts.
                            ContractScore cs =
                                calculateScore(board, std::to_string(level) + " " + s + d, who, result);
                            ASSERT_NE(cs.score, Unscored) << level << s << d << result;
                            EXPECT_TRUE(isLegalScore(cs.score, board)) << cs.score << " bd " << board;
                        }
}

// A declarer on the East-West side makes the score negative when the contract is made and positive
// when it goes down. "NS" and "EW" are accepted as declarer sides, "N" as a strain means NT, and
// the unspaced "3NTx" is read as well. For example, "1 D x" down 4 costs -800 not vulnerable and
// -1100 vulnerable.
TEST(CalculateScore, Contracts) {
    struct Case {
        int board;
        const char *contract, *declarer, *result;
        int score, tricks;
        const char* strain;
    } cases[] = {
        {1, "4 S", "N", "=", 420, 0, "S"},
        {2, "4 S", "N", "=", 620, 0, "S"},
        {4, "3 NT x", "E", "-2", 500, -2, "NT"},
        {2, "1 C xx", "S", "+6", 2630, 6, "C"},
        {2, "1 NT xx", "S", "+6", 3160, 6, "NT"},
        {2, "7 NT xx", "N", "=", 2980, 0, "NT"},
        {1, "6 NT", "N", "+1", 1020, 1, "NT"},
        {1, "3 N", "W", "=", -400, 0, "NT"},
        {1, "2 H x", "NS", "=", 470, 0, "H"},
        {1, "2 C x", "N", "=", 180, 0, "C"},
        {1, "5 D", "EW", "=", -400, 0, "D"},
        {3, "1 S", "E", "-1", 100, -1, "S"},
        {1, "1 S", "E", "-1", 50, -1, "S"},
        {1, "7 NT xx", "N", "-13", -7000, -13, "NT"},
        {2, "7 NT xx", "N", "-13", -7600, -13, "NT"},
        {1, "1 D x", "S", "-4", -800, -4, "D"},
        {2, "1 D x", "S", "-4", -1100, -4, "D"},
        {1, "PASS", "", "", 0, 0, ""},
        {1, "3NTx", "E", "-2", 300, -2, "NT"},
    };
    // Each case checks the score together with the signed trick count and the strain.
    for (const Case& c : cases) {
        ContractScore cs = calculateScore(c.board, c.contract, c.declarer, c.result);
        EXPECT_EQ(cs.score, c.score) << c.contract << " " << c.declarer << " " << c.result;
        EXPECT_EQ(cs.tricks, c.tricks) << c.contract;
        EXPECT_EQ(cs.strain, c.strain) << c.contract;
    }
}

// Refused forms include a result the contract cannot reach ("7 S" +1, "1 S" -8), "+0" and "-0",
// levels 0 and 8, bad declarers, "xxx", a capital "X" for a double, and results missing a sign or
// digits.
TEST(CalculateScore, InvalidInputLeavesUnscored) {
    struct Case {
        const char *contract, *declarer, *result;
    } cases[] = {
        {"7 S", "N", "+1"},  {"4 S", "N", "+0"},    {"4 S", "N", "-0"},  {"8 S", "N", "="}, {"0 S", "N", "="},
        {"4 S", "X", "="},   {"4 S", "", "="},      {"4 Z", "N", "="},   {"4 S", "N", "?"}, {"4 S", "N", ""},
        {"1 S", "N", "-8"},  {"4 S xxx", "N", "="}, {"4 S X", "N", "="}, {"4", "N", "="},   {"", "N", "="},
        {"4 S", "N", "+1a"}, {"4 S", "N", "+"},     {"4 S", "NE", "="},  {"4 S", "N", "1"},
    };
    // Every refusal must also leave the strain empty.
    for (const Case& c : cases) {
        ContractScore cs = calculateScore(1, c.contract, c.declarer, c.result);
        EXPECT_EQ(cs.score, Unscored) << c.contract << " " << c.declarer << " " << c.result;
        EXPECT_EQ(cs.strain, "");
    }
}

// Without us, a number after the strain is the total tricks taken: "4S10N" is made exactly,
// "2S10E" is +2, and "4S3N" is -7. With us, the number counts tricks over six: "1N2N" is 8 tricks,
// one over 1NT, and "3N2E" comes back as "?". "**" stands for xx, and a lead may follow the
// declarer.
TEST(DecodeContract, EntryForms) {
    struct Case {
        const char* entry;
        bool us;
        const char *contract, *result, *declarer, *lead;
    } cases[] = {
        {"3NX-2E", false, "3 NT x", "-2", "E", ""},  {"4S10NHK", false, "4 S", "=", "N", "HK"},
        {"1N+1W6H", false, "1 NT", "+1", "W", "6H"}, {"4H=S AC", false, "4 H", "=", "S", "AC"},
        {"3Nx-2N", false, "3 NT x", "-2", "N", ""},  {"2S10E", false, "2 S", "+2", "E", ""},
        {"6Dxx13W", false, "6 D xx", "+1", "W", ""}, {"3NT**-2E", false, "3 NT xx", "-2", "E", ""},
        {"7nt-10s", false, "7 NT", "-10", "S", ""},  {"4SN", false, "4 S", "=", "N", ""},
        {"4SNHK", false, "4 S", "=", "N", "HK"},     {"4S3N", false, "4 S", "-7", "N", ""},
        {"1N2N", true, "1 NT", "+1", "N", ""},       {"4H4SS3", true, "4 H", "=", "S", "S3"},
        {"6Dx-2N", true, "6 D x", "-2", "N", ""},    {"3N2E", true, "3 NT", "?", "E", ""},
        {"4S10N", true, "4 S", "+6", "N", ""},       {"4S", false, "4 S", "", "", ""},
        {"4SX", false, "4 S x", "", "", ""},         {"4SXXX", false, "4 S xx", "=", "X", ""},
        {"4S-", false, "4 S", "-", "", ""},          {"4S=", false, "4 S", "=", "", ""},
    };
    // Each decoded part is compared on its own, so a failure shows which part differs.
    for (const Case& c : cases) {
        DecodedContract d = decodeContract(c.entry, c.us);
        EXPECT_EQ(d.contract, c.contract) << c.entry;
        EXPECT_EQ(d.result, c.result) << c.entry;
        EXPECT_EQ(d.declarer, c.declarer) << c.entry;
        EXPECT_EQ(d.lead, c.lead) << c.entry;
    }
}

// The score and the message come back together. Any refusal sets the score to Unscored, including
// an unknown lead, an out-of-range level, or a "?" result under us.
TEST(ContractEntry, ScoresAndRefusesAsTheScoreScreen) {
    struct Case {
        int board;
        const char* entry;
        bool us;
        int score;
        const char* message;
    } cases[] = {
        {2, "4S=N", false, 620, ""},
        {1, "4s10nhk", false, 420, ""},
        {1, "1N+1W6H", false, -120, ""},
        {1, "4H4SS3", true, 420, ""},
        {1, "4SNZZ", false, Unscored, "ZZ is an invalid lead"},
        {1, "7S+1N", false, Unscored, "Invalid contract details"},
        {1, "3N2E", true, Unscored, "Invalid contract details"},
        {1, "4S", false, Unscored, "Invalid contract details"},
        {1, "S4=N", false, Unscored, "Invalid contract details"},
        {1, "8S=N", false, Unscored, "Invalid contract details"},
    };
    for (const Case& c : cases) {
        ContractEntry e = scoreContractEntry(c.board, c.entry, c.us);
        EXPECT_EQ(e.score, c.score) << c.entry;
        EXPECT_EQ(e.message, c.message) << c.entry;
    }
    // The entry returns its codes: the contract as encodeContract gives it, result 14 for "=", and
    // lead 0 when no lead was typed.
    ContractEntry e = scoreContractEntry(2, "4S=N", false);
    EXPECT_EQ(e.contractCode, encodeContract("4S"));
    EXPECT_EQ(e.resultCode, 14);
    EXPECT_EQ(e.leadCode, 0);
    EXPECT_EQ(e.decoded.declarer, "N");
}

// 1 means not scored, even though it falls inside the actual range. Actual scores run from -7600
// to 7600, weighted codes from 8001 to 8005, adjusted codes from 10000 to 19999, and everything
// else is invalid.
TEST(ScoreKinds, RangesOfTheBoardScore) {
    const std::pair<int, ScoreKind> cases[] = {
        {1, ScoreKind::NotScored},   {0, ScoreKind::Actual},       {7600, ScoreKind::Actual},
        {-7600, ScoreKind::Actual},  {7601, ScoreKind::Invalid},   {8000, ScoreKind::Invalid},
        {8001, ScoreKind::Weighted}, {8005, ScoreKind::Weighted},  {8006, ScoreKind::Invalid},
        {9999, ScoreKind::Invalid},  {10000, ScoreKind::Adjusted}, {19999, ScoreKind::Adjusted},
        {20000, ScoreKind::Invalid}, {-7610, ScoreKind::Invalid},  {29999, ScoreKind::Invalid},
    };
    for (auto [score, kind] : cases) EXPECT_EQ(classifyScore(score), kind) << score;
}

// Actual scores are compared by difference: 0 v -100 is 100, which gives 3 IMPs. At Board-a-Match
// any positive difference wins, so 430 beats 420. An unscored value, a code that is never stored,
// or a weighted code with no entry gives an empty result.
TEST(Teamof4, ImpsAndBoardAMatch) {
    EventRecord comp;
    struct Case {
        int a, b;
        BoardResult imps, pab;
    } cases[] = {
        {420, 420, {0, 0}, {1, 1}},
        {620, 420, {5, -5}, {2, 0}},
        {420, 620, {-5, 5}, {0, 2}},
        {430, 420, {0, 0}, {2, 0}},
        {-620, -620, {0, 0}, {1, 1}},
        {0, -100, {3, -3}, {2, 0}},
        {1, 420, {}, {}},
        {420, 1, {}, {}},
        {16040, 420, {3, -3}, {1.5, 0.5}},
        {420, 16040, {-3, 3}, {0.5, 1.5}},
        {16040, 15050, {2, -2}, {1.5, 0.5}},
        {16040, 1, {}, {}},
        {8001, 8002, {}, {}},  // two weighted scores cannot be compared
        {8001, 420, {}, {}},   // a weighted code whose entry is not in use
        {7601, 420, {}, {}},   // codes that are never stored
        {420, 9999, {}, {}},
        {8000, 420, {}, {}},
        {-9000, 420, {}, {}},
        {25000, 420, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(teamOf4Imps(comp, c.a, comp, c.b), c.imps) << c.a << " v " << c.b;
        EXPECT_EQ(teamOf4Pab(comp, c.a, comp, c.b), c.pab) << c.a << " v " << c.b;
    }
    // A tolerance turns small differences into ties.
    EXPECT_EQ(teamOf4Pab(comp, 430, comp, 420, 10), (BoardResult{1, 1}));
    EXPECT_EQ(teamOf4Pab(comp, 450, comp, 420, 10), (BoardResult{2, 0}));
}

// Tables that share a team with this one, tables missing a team, and unscored tables are skipped,
// and adjusted scores are kept out of the average. The two valid comparisons give 420 - 170 = 250
// (6 IMPs) and 420 - 450 = -30 (-1 IMP), averaging (6 - 1) / 2 = 2.5, with EW getting the
// negative.
TEST(PairCrossImps, AveragesOverOtherTablesOnly) {
    EventRecord comp;
    // Table 1: teams 1 v 2 scored 420. Table 2 is the same match the other way round (left out),
    // tables 3..5 are other matches.
    std::vector<CrossImpsTable> board = {
        {&comp, 420, 1, 2},    // this table
        {&comp, -420, 2, 1},   // the other table of this match
        {&comp, 170, 3, 4},    // 250 -> 6
        {&comp, 450, 5, 6},    // -30 -> -1
        {&comp, 16040, 7, 8},  // adjusted: counted apart
        {&comp, 1, 9, 10},     // unscored: not a valid comparison
        {&comp, 620, 11, 0},   // without both teams
        {&comp, 420, 12, 1},   // one of our teams
    };
    // Index 0 is passed both as this table and as part of the list, so it must be recognised as
    // itself and skipped.
    BoardResult r = pairCrossImps(board[0], board);
    EXPECT_DOUBLE_EQ(r.ns, 2.5);
    EXPECT_DOUBLE_EQ(r.ew, -2.5);

    // Three comparisons averaging to a repeating fraction are rounded to 2 decimals.
    std::vector<CrossImpsTable> three = {
        {&comp, 420, 1, 2}, {&comp, 400, 3, 4}, {&comp, 170, 5, 6}, {&comp, 0, 7, 8}};
    // 20, 250 and 420 give 1, 6 and 9 IMPs, and 16 / 3 = 5.333… rounds to 5.33.
    EXPECT_DOUBLE_EQ(pairCrossImps(three[0], three).ns, roundDecimal((1 + 6 + 9) / 3.0, 2));

    // No valid comparison, a triple's own board set, and an adjusted score here.
    std::vector<CrossImpsTable> alone = {{&comp, 420, 1, 2}, {&comp, 16040, 3, 4}};
    // The only other table holds an adjusted score, so no valid comparison is left.
    EXPECT_FALSE(pairCrossImps(alone[0], alone).hasResult());
    // With the third argument true, the result is empty for the same list that averaged 2.5 above.
    EXPECT_FALSE(pairCrossImps(board[0], board, true).hasResult());
    CrossImpsTable adjusted{&comp, 16040, 1, 2};
    // When this table's own score is adjusted, the result comes from that score alone.
    EXPECT_EQ(pairCrossImps(adjusted, board), (BoardResult{2, -2}));
    // A table without its component record still compares actual scores.
    CrossImpsTable bare{nullptr, 420, 1, 2};
    // With a null component, the actual scores still give the same 2.5 average.
    EXPECT_DOUBLE_EQ(pairCrossImps(bare, board).ns, 2.5);
}

// Halves round away from zero (-0.5 gives -1, 2.5 gives 3). 1.005 and 0.125 go up to two places
// even though their binary values sit slightly off the half.
TEST(Rounding, DecimalUpDownAndTruncation) {
    struct Case {
        double x;
        int places;
        double expected;
    } decimals[] = {
        {2.345, 2, 2.35},
        {-2.345, 2, -2.35},
        {-0.5, 0, -1},
        {0.5, 0, 1},
        {1.5, 0, 2},
        {2.5, 0, 3},
        {1.005, 2, 1.01},
        {0.125, 2, 0.13},
        {2.344999, 2, 2.34},
        {0.004, 2, 0},
        {0.005, 2, 0.01},
        {-0.004, 2, 0},
        {123.456, 1, 123.5},
        {1e-20, 2, 0},
        {15, 2, 15},
        {0.1 + 0.2, 2, 0.3},
        {1234567.125, 2, 1234567.13},
        {0, 2, 0},
        {199.999, 2, 200},
    };
    // EXPECT_DOUBLE_EQ allows a few units of rounding error, so 0.3 matches the rounded 0.1 + 0.2.
    for (const Case& c : decimals) EXPECT_DOUBLE_EQ(roundDecimal(c.x, c.places), c.expected) << c.x;

    struct Step {
        double x, step, up, down;
    } steps[] = {
        {2.3, 0.25, 2.5, 2.25}, {2.5, 0.25, 2.5, 2.5}, {-2.3, 0.5, -2.0, -2.5}, {7, 2, 8, 6},
        {0, 0.5, 0, 0},         {3.1, 0, 3.1, 3.1},    {3.1, -1, 3.1, 3.1},
    };
    // roundUp and roundDown move to the next multiple of the step, such as 2.3 to 2.5 or 2.25 by
    // 0.25. A step of 0 or below returns x unchanged.
    for (const Step& s : steps) {
        EXPECT_DOUBLE_EQ(roundUp(s.x, s.step), s.up) << s.x << " by " << s.step;
        EXPECT_DOUBLE_EQ(roundDown(s.x, s.step), s.down) << s.x << " by " << s.step;
    }

    // Truncation drops the fraction toward zero, so -2.5 gives -2 rather than -3.
    EXPECT_EQ(truncateTowardZero(51.96), 51);
    EXPECT_EQ(truncateTowardZero(60), 60);
    EXPECT_EQ(truncateTowardZero(-2.5), -2);
    EXPECT_EQ(truncateTowardZero(0.99), 0);
}

// Whatever the scorer types, decoding and scoring never fail and a score that comes out is legal.
TEST(ContractEntry, ArbitraryTypingNeverBreaksDecoding) {
    // The alphabet holds digits, strains, seats, doubles, signs, card ranks and a space, so random
    // strings often look like real entries.
    const std::string alphabet = "1234567890NSEWCDHTXx*=+-? AKQJ";
    // The fixed seed makes every run type the same 20000 entries.
    std::mt19937 rng(4242);
    std::uniform_int_distribution<size_t> len(0, 12), pick(0, alphabet.size() - 1);
    // Boards from -3 to 60 include zero, negative and wrapped board numbers.
    std::uniform_int_distribution<int> board(-3, 60);
    int scored = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string typed;
        for (size_t n = len(rng); n > 0; --n) typed += alphabet[pick(rng)];
        const int b = board(rng);
        for (bool us : {false, true}) {
            ContractEntry e = scoreContractEntry(b, typed, us);
            if (e.message.empty()) {
                ++scored;
                EXPECT_TRUE(isLegalScore(e.score, b)) << typed;
                EXPECT_NE(e.contractCode, 0) << typed;
                EXPECT_NE(e.resultCode, 0) << typed;
            } else {
                EXPECT_EQ(e.score, Unscored) << typed;
            }
        }
    }
    // At least one entry must score, or the legality checks above would never run.
    EXPECT_GT(scored, 0);
}
