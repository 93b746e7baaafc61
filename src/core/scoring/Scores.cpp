/*
 * Builds bridge duplicate scoring tables once and answers questions from them: which scores are
 * legal on a board, what a typed contract scores, which text a stored code stands for, and how
 * many IMPs a difference is worth. madeScore and penalty compute contract scores. buildTables runs
 * them over every contract and undertrick count to fill the sorted legal-score sets, and fills the
 * code texts and their reverse maps. tables() holds the single built instance the public functions
 * read, and scoreContractEntry chains decodeContract, calculateScore, isLegalScore and the code
 * lookups into what the score screen needs.
 */
#include "scoring/Scores.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "app/TextUtil.h"
#include "events/EventRecord.h"

namespace kestrova::scoring {

namespace {

// Ordered as the Strain enum, so kStrains[static_cast<int>(strain)] gives the strain's name.
constexpr const char* kStrains[5] = {"C", "D", "H", "S", "NT"};
constexpr const char* kSuits[4] = {"C", "D", "H", "S"};
constexpr const char* kRanks[13] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};

// Places of the cycle of 16 where each line is vulnerable.
constexpr bool kNSVul[17] = {false, false, true,  false, true, true,  false, true, false,
                             false, true,  false, true,  true, false, true,  false};
// Index 0 of both arrays is never read, since vulPlace returns only 1..16.
constexpr bool kEWVul[17] = {false, false, false, true,  true, false, true,  true, false,
                             true,  true,  false, false, true, false, false, true};

enum class Strain { C, D, H, S, NT };

/// The score of a made contract for the declaring side (positive).
int madeScore(int level, Strain strain, int doubling, int overtricks, bool vul) {
    // Clubs and diamonds are worth 20 a trick, other strains 30. Example: 4S not vulnerable,
    // undoubled, no overtricks gives base 120; k is 4, which is over 3, so game adds 300, for a
    // total of 420.
    const int trick = (strain == Strain::C || strain == Strain::D) ? 20 : 30;
    // k is the trick score counted in units of the strain's trick value. Game needs k above 2 in
    // NT (the first trick is worth 40), above 3 in majors and above 4 in minors. Example: 1NTx
    // gives k 2, no game, so 130 + 50 = 180.
    const int k = level * (doubling == 0 ? 1 : doubling == 1 ? 2 : 4);
    int over = trick;
    // Doubled and redoubled overtricks ignore the strain and pay a flat 100/200 or 200/400 each,
    // not vulnerable/vulnerable.
    if (doubling == 1) over = vul ? 200 : 100;
    if (doubling == 2) over = vul ? 400 : 200;
    // Each clause lets through the strains it does not cover, so only the clause for the
    // contract's own strain can make game false.
    const bool game = (strain != Strain::NT || k > 2) &&
                      ((strain != Strain::H && strain != Strain::S) || k > 3) &&
                      ((strain != Strain::C && strain != Strain::D) || k > 4);
    const int gameBonus = game ? (vul ? 500 : 300) : 0;
    const int partBonus = game ? 0 : 50;
    int slam = 0;
    if (level == 6) slam = vul ? 750 : 500;
    if (level == 7) slam = vul ? 1500 : 1000;
    int base = level * trick + (strain == Strain::NT ? 10 : 0);
    // The 50 or 100 is added after multiplying: 2Hx not vulnerable is 60 x 2 + 50 = 170, and k 4
    // makes it game, so 470.
    if (doubling == 1) base = base * 2 + 50;
    if (doubling == 2) base = base * 4 + 100;
    return base + overtricks * over + partBonus + gameBonus + slam;
}

/// The penalty for `down` undertricks (1..13), as the defenders' plus.
int penalty(int down, int doubling, bool vul) {
    // Undoubled undertricks are 50 or 100 each, whatever the count.
    if (doubling == 0) return down * (vul ? 100 : 50);
    int doubled;
    // Doubled vulnerable is 200, 500, 800, then 300 more each. Doubled not vulnerable is 100, 300,
    // 500, then 800, 1100 and so on.
    if (vul)
        doubled = 200 + 300 * (down - 1);
    else
        doubled = down == 1 ? 100 : down == 2 ? 300 : down == 3 ? 500 : 500 + 300 * (down - 3);
    // Redoubling doubles the doubled penalty: 13 down, vulnerable and redoubled, is (200 + 3600) x
    // 2 = 7600, which is MaxScore.
    return doubling == 2 ? doubled * 2 : doubled;
}

// Removes spaces and tabs only; other whitespace is kept.
std::string noBlanks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

// The built ScoreTables plus reverse maps from each code's text to its code.
struct Tables {
    ScoreTables t;
    std::unordered_map<std::string, int> contractCodes, resultCodes, leadCodes;
};

Tables buildTables() {
    Tables x;
    ScoreTables& t = x.t;
    const char* shortNames[4] = {"-", "NS", "EW", "All"};
    const char* longNames[4] = {"Love All", "NS Game", "EW Game", "Game All"};
    for (int p = 1; p <= 16; ++p) {
        // i picks one of the four labels, adding 1 when NS is vulnerable and 2 when EW is, so a
        // board with both vulnerable gives 3: "All" / "Game All".
        int i = (kNSVul[p] ? 1 : 0) + (kEWVul[p] ? 2 : 0);
        t.VulShort[static_cast<size_t>(p)] = shortNames[i];
        t.VulLong[static_cast<size_t>(p)] = longNames[i];
    }

    for (bool vul : {false, true}) {
        // The set starts with 0 so a passed-out board counts as a legal made score.
        std::vector<int> made{0};
        std::vector<int> pens;
        // Overtricks run only while level + over stays at 7 or below (13 tricks), so level 7 gets
        // over 0 alone.
        for (int level = 1; level <= 7; ++level)
            for (int s = 0; s < 5; ++s)
                for (int d = 0; d < 3; ++d)
                    for (int over = 0; level + over <= 7; ++over)
                        made.push_back(madeScore(level, static_cast<Strain>(s), d, over, vul));
        for (int down = 1; down <= 13; ++down)
            for (int d = 0; d < 3; ++d) pens.push_back(penalty(down, d, vul));
        // Sorting and removing duplicates lets inSet use binary_search; many contracts share the
        // same score.
        for (auto* v : {&made, &pens}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
        (vul ? t.MadeScoresVul : t.MadeScoresNonVul) = std::move(made);
        (vul ? t.PenaltiesVul : t.PenaltiesNonVul) = std::move(pens);
    }

    t.ContractTexts[0] = " ";
    t.ContractTexts[1] = "PASS";
    const char* dbl[3] = {"", "x", "xx"};
    // Code = 2 + 5 x (level - 1) + strain + 35 x doubling: 4S is 20, 3NTx is 51, and 7NTxx is 106,
    // the last slot.
    for (int d = 0; d < 3; ++d)
        for (int level = 1; level <= 7; ++level)
            for (int s = 0; s < 5; ++s)
                t.ContractTexts[static_cast<size_t>(2 + 5 * (level - 1) + s + 35 * d)] =
                    std::to_string(level) + kStrains[s] + dbl[d];

    t.ResultTexts[0] = " ";
    // Codes 1..13 are down 1..13, code 14 is made exactly, and codes 15..20 are one to six
    // overtricks.
    for (int i = 1; i <= 13; ++i) t.ResultTexts[static_cast<size_t>(i)] = "-" + std::to_string(i);
    t.ResultTexts[14] = "=";
    for (int i = 1; i <= 6; ++i) t.ResultTexts[static_cast<size_t>(14 + i)] = "+" + std::to_string(i);

    t.LeadTexts[0] = " ";
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < 13; ++r) {
            // Codes 1..52 are suit then rank ("SA") and 53..104 are rank then suit ("AS"), so
            // either typed order finds a code.
            t.LeadTexts[static_cast<size_t>(1 + 13 * s + r)] = std::string(kSuits[s]) + kRanks[r];
            t.LeadTexts[static_cast<size_t>(53 + 13 * s + r)] = std::string(kRanks[r]) + kSuits[s];
        }
    for (int s = 0; s < 4; ++s) {
        // Codes 105..108 are a bare suit, 109..112 a suit then "T", and 113..116 "T" then a suit.
        t.LeadTexts[static_cast<size_t>(105 + s)] = kSuits[s];
        t.LeadTexts[static_cast<size_t>(109 + s)] = std::string(kSuits[s]) + "T";
        t.LeadTexts[static_cast<size_t>(113 + s)] = std::string("T") + kSuits[s];
    }

    // Lookups go by the blank-free text; code 0 is reached by the empty text.
    for (size_t i = 1; i < t.ContractTexts.size(); ++i)
        x.contractCodes.emplace(t.ContractTexts[i], static_cast<int>(i));
    for (size_t i = 1; i < t.ResultTexts.size(); ++i)
        x.resultCodes.emplace(t.ResultTexts[i], static_cast<int>(i));
    for (size_t i = 1; i < t.LeadTexts.size(); ++i) x.leadCodes.emplace(t.LeadTexts[i], static_cast<int>(i));
    return x;
}

const Tables& tables() {
    // A function-local static is built on the first call, once even when threads make that call
    // together, and is read-only afterwards.
    static const Tables instance = buildTables();
    return instance;
}

// Needs the set sorted ascending, which buildTables provides.
bool inSet(const std::vector<int>& set, int v) { return std::binary_search(set.begin(), set.end(), v); }

int lookup(const std::unordered_map<std::string, int>& codes, std::string_view text) {
    // Blanks are removed before the search, so "3 NT x" finds the code of "3NTx"; a miss,
    // including the empty text, gives 0.
    auto it = codes.find(noBlanks(text));
    return it == codes.end() ? 0 : it->second;
}

std::string codeText(const auto& texts, int code) {
    // A negative or too-large code gives an empty text instead of an index outside the array.
    if (code < 0 || static_cast<size_t>(code) >= texts.size()) return "";
    return texts[static_cast<size_t>(code)];
}

}  // namespace

// ---- Score kinds ----

ScoreKind classifyScore(int s) {
    // Tested before the Actual range, which would otherwise take the Unscored value as a score.
    if (s == Unscored) return ScoreKind::NotScored;
    if (s >= -MaxScore && s <= MaxScore) return ScoreKind::Actual;
    if (s >= FirstWeighted && s <= LastWeighted) return ScoreKind::Weighted;
    if (s >= AdjustedBase && s <= LastAdjusted) return ScoreKind::Adjusted;
    return ScoreKind::Invalid;
}

// Example: 16040 gives 6040 / 100 = 60 for NS, and 16040 % 100 = 40 for EW.
int adjustedNSPercent(int code) { return (code - AdjustedBase) / 100; }
int adjustedEWPercent(int code) { return code % 100; }

// ---- Tables ----

void initialiseScores() { (void)tables(); }
const ScoreTables& scoreTables() { return tables().t; }

// The remainder is taken before any arithmetic, so no board number overflows.
int vulPlace(int board) { return (board % 16 + 15) % 16 + 1; }
// vulPlace maps board 17 to (1 + 15) % 16 + 1 = 1, board 0 to 16 and board -1 to 15, so every
// board number lands in 1..16.
bool nsVulnerable(int board) { return kNSVul[vulPlace(board)]; }
bool ewVulnerable(int board) { return kEWVul[vulPlace(board)]; }
const std::string& vulShort(int board) {
    return scoreTables().VulShort[static_cast<size_t>(vulPlace(board))];
}
const std::string& vulLong(int board) { return scoreTables().VulLong[static_cast<size_t>(vulPlace(board))]; }

// codeText turns a code outside its table into an empty text.
std::string contractText(int code) { return codeText(scoreTables().ContractTexts, code); }
std::string resultText(int code) { return codeText(scoreTables().ResultTexts, code); }
std::string leadText(int code) { return codeText(scoreTables().LeadTexts, code); }

// ---- Scores and codes ----

int impsForDifference(int difference) {
    static constexpr int kUpper[] = {10,  40,  80,   120,  160,  210,  260,  310,  360,  420,  490,  590,
                                     740, 890, 1090, 1290, 1490, 1740, 1990, 2240, 2490, 2990, 3490, 3990};
    // Widened to long long, so negating the most negative int cannot overflow.
    const long long d = std::llabs(static_cast<long long>(difference));
    int imps = 24;
    // Differences below 20 are 0 IMPs. Otherwise the IMP count is the first i from 1 whose upper
    // bound kUpper[i] covers d, and anything above 3990 stays 24. Example: 520 passes 490 and
    // stops at 590, giving 11 IMPs.
    if (d < 20) {
        imps = 0;
    } else {
        for (int i = 1; i < 24; ++i)
            if (d <= kUpper[i]) {
                imps = i;
                break;
            }
    }
    // The sign of the difference is restored, so -520 gives -11.
    return difference < 0 ? -imps : imps;
}

bool isLegalScore(int score, int board, bool anyVulnerability) {
    const ScoreTables& t = scoreTables();
    if (score < -MaxScore || score > MaxScore) return false;
    const int v = std::abs(score);
    // When any vulnerability is allowed, a value found in any of the four sets is legal.
    if (anyVulnerability)
        return inSet(t.MadeScoresNonVul, v) || inSet(t.MadeScoresVul, v) || inSet(t.PenaltiesNonVul, v) ||
               inSet(t.PenaltiesVul, v);
    // From here on "scoring" is the side that scored: East-West when the score is negative.
    bool scoringVul = nsVulnerable(board), otherVul = ewVulnerable(board);
    if (score < 0) std::swap(scoringVul, otherVul);
    // Either the scoring side made a contract at its own vulnerability, or the other side went
    // down at theirs. Example: -100 on board 1 (nobody vulnerable) is a North-South penalty of
    // 100, which is in PenaltiesNonVul, so it is legal.
    return (!scoringVul && inSet(t.MadeScoresNonVul, v)) || (!otherVul && inSet(t.PenaltiesNonVul, v)) ||
           (scoringVul && inSet(t.MadeScoresVul, v)) || (otherVul && inSet(t.PenaltiesVul, v));
}

ContractScore calculateScore(int board, std::string_view contract, std::string_view declarer,
                             std::string_view result) {
    ContractScore out;
    const std::string c = noBlanks(contract);
    // PASS scores 0, with tricks 0 and an empty strain.
    if (c == "PASS") {
        out.score = 0;
        return out;
    }
    // Letters are compared as written: strains must be capitals and doubling a lowercase "x", the
    // forms decodeContract produces.
    if (c.size() < 2 || c[0] < '1' || c[0] > '7') return out;
    const int level = c[0] - '0';
    size_t pos = 2;
    Strain strain;
    switch (c[1]) {
        case 'C':
            strain = Strain::C;
            break;
        case 'D':
            strain = Strain::D;
            break;
        case 'H':
            strain = Strain::H;
            break;
        case 'S':
            strain = Strain::S;
            break;
        case 'N':
            strain = Strain::NT;
            // A bare "N" is accepted as no trumps; a following "T" is skipped.
            if (pos < c.size() && c[pos] == 'T') ++pos;
            break;
        default:
            return out;
    }
    const std::string dbl = c.substr(pos);
    int doubling;
    if (dbl.empty())
        doubling = 0;
    else if (dbl == "x")
        doubling = 1;
    else if (dbl == "xx")
        doubling = 2;
    else
        return out;

    const std::string r = noBlanks(result);
    int tricks = 0;
    if (r != "=") {
        // A result is a sign and one or two digits; "+0" and "-0" are refused just below.
        if (r.size() < 2 || (r[0] != '+' && r[0] != '-') || r.size() > 3) return out;
        for (size_t i = 1; i < r.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(r[i]))) return out;
        tricks = std::atoi(r.c_str() + 1);
        if (tricks == 0) return out;
        if (r[0] == '-') tricks = -tricks;
    }
    // Rejects taking or losing more than 13 tricks: 3NT+5 (3 + 5 = 8) and 3NT-10 (3 - 10 = -7)
    // both fail.
    if (level + tricks > 7 || level + tricks < -6) return out;

    // The declarer is trimmed, not stripped of inner blanks, and must be written in capitals.
    const std::string who = app::trim(declarer);
    bool nsDeclarer;
    if (who == "N" || who == "S" || who == "NS")
        nsDeclarer = true;
    else if (who == "E" || who == "W" || who == "EW")
        nsDeclarer = false;
    else
        return out;

    // The vulnerability used is that of the declaring side.
    const bool vul = nsDeclarer ? nsVulnerable(board) : ewVulnerable(board);
    int score;
    if (tricks < 0) {
        // The declaring side loses the penalty.
        score = penalty(-tricks, doubling, vul);
        // Signs follow the North-South convention: NS going down, or EW making, gives a negative
        // score.
        if (nsDeclarer) score = -score;
    } else {
        score = madeScore(level, strain, doubling, tricks, vul);
        if (!nsDeclarer) score = -score;
    }
    out.score = score;
    out.tricks = tricks;
    out.strain = kStrains[static_cast<int>(strain)];
    return out;
}

int encodeContract(std::string_view contract) { return lookup(tables().contractCodes, contract); }
int resultIndex(std::string_view result) { return lookup(tables().resultCodes, result); }
int leadIndex(std::string_view lead) { return lookup(tables().leadCodes, lead); }

DecodedContract decodeContract(std::string_view entry, bool usStyle) {
    // Capitals come first, so a typed "x" is read as the doubling mark "X".
    const std::string s = app::toUpper(noBlanks(entry));
    DecodedContract d;
    if (s.empty()) return d;
    auto isDigit = [&](size_t i) { return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); };

    const int level = isDigit(0) ? s[0] - '0' : 0;
    // The first character is kept as the level even when it is not a digit; calculateScore rejects
    // it then.
    d.contract = s.substr(0, 1) + " ";
    size_t pos = 1;
    if (s.size() > 1) {
        const char strain = s[1];
        // "N" is always written "NT", whether or not a T follows it.
        d.contract += strain == 'N' ? std::string("NT") : std::string(1, strain);
        pos = 2;
        if (strain == 'N' && pos < s.size() && s[pos] == 'T') ++pos;
    }
    // Up to two marks, X or *, are written as lowercase x after one blank: "3NX" gives "3 NT x"
    // and "3NT**" gives "3 NT xx".
    for (int marks = 0; marks < 2 && pos < s.size() && (s[pos] == 'X' || s[pos] == '*'); ++marks, ++pos)
        d.contract += marks == 0 ? " x" : "x";
    if (pos >= s.size()) return d;

    const char c = s[pos];
    if (c == '=') {
        d.result = "=";
        ++pos;
    } else if (c == '+' || c == '-') {
        // A signed result takes a second digit only when one follows, so "-10" is read whole while
        // "+1W" stops at "+1".
        const size_t len = isDigit(pos + 2) ? 3 : 2;
        d.result = s.substr(pos, len);
        pos = std::min(pos + len, s.size());
    } else if (isDigit(pos)) {
        const size_t len = isDigit(pos + 1) ? 2 : 1;
        const int count = std::atoi(s.substr(pos, len).c_str());
        pos += len;
        // Example: "2S10E" gives 10 - 2 - 6 = +2; in US style "1N2N" gives 2 - 1 = +1. A US count
        // below the level gives "?", which calculateScore refuses.
        const int r = usStyle ? count - level : count - level - 6;
        if (r > 0)
            d.result = "+" + std::to_string(r);
        else if (r == 0)
            d.result = "=";
        else
            d.result = usStyle ? "?" : "-" + std::to_string(-r);
    } else {
        // No result typed: made exactly, and this letter is the declarer.
        d.result = "=";
    }
    // pos was not advanced in the no-result case, so that letter is read here as the declarer:
    // "4HS" gives result "=" and declarer "S".
    if (pos < s.size()) d.declarer = s.substr(pos++, 1);
    // Everything left is the lead, which leadIndex checks later.
    if (pos < s.size()) d.lead = s.substr(pos);
    return d;
}

ContractEntry scoreContractEntry(int board, std::string_view entry, bool usStyle) {
    ContractEntry e;
    // Needs a digit first and at least a level, a strain and one more character.
    const std::string typed = app::toUpper(app::trim(entry));
    if (typed.size() < 3 || !std::isdigit(static_cast<unsigned char>(typed[0]))) {
        e.message = "Invalid contract details";
        return e;
    }
    e.decoded = decodeContract(typed, usStyle);
    const DecodedContract& d = e.decoded;
    // The lead is checked before scoring, so a bad lead is reported even on a contract that would
    // also fail.
    if (!d.lead.empty() && leadIndex(d.lead) == 0) {
        e.message = d.lead + " is an invalid lead";
        return e;
    }
    const ContractScore cs = calculateScore(board, d.contract, d.declarer, d.result);
    if (cs.score == Unscored) {
        e.message = "Invalid contract details";
        return e;
    }
    // Checked against the board's own vulnerability, with anyVulnerability left at false.
    if (!isLegalScore(cs.score, board)) {
        e.message = std::to_string(cs.score) + " is an Illegal Score";
        return e;
    }
    e.score = cs.score;
    e.contractCode = encodeContract(d.contract);
    e.resultCode = resultIndex(d.result);
    // When no lead was typed, the empty text is looked up, which gives code 0.
    e.leadCode = leadIndex(d.lead);
    return e;
}

// ---- Rounding ----

double roundUp(double x, double step) {
    // Zero, negative and NaN steps all make step > 0 false and return x unchanged.
    if (!(step > 0)) return x;
    const double q = x / step;
    // Example: roundUp(2.3, 0.5) has q 4.6, so it gives (4 + 1) x 0.5 = 2.5.
    return q == std::floor(q) ? x : (std::floor(q) + 1) * step;
}

double roundDown(double x, double step) {
    if (!(step > 0)) return x;
    const double q = x / step;
    // Example: roundDown(2.3, 0.5) gives 4 x 0.5 = 2.0, and roundDown(-2.3, 0.5) gives -5 x 0.5 =
    // -2.5.
    return q == std::floor(q) ? x : std::floor(q) * step;
}

long long truncateTowardZero(double x) {
    // Infinities and NaN give 0 instead of being converted.
    if (!std::isfinite(x)) return 0;
    return static_cast<long long>(std::trunc(x));
}

}  // namespace kestrova::scoring
