/*
 * Turns the raw text typed into the score box into a ParsedEntry or a refusal. The text is trimmed
 * and put into capitals, and a sign typed after a number is moved to the front. A single
 * recognised character becomes a command. Anything else is read as an adjusted score "NN/MM", a
 * plain number, or a contract handed to scoreContractEntry. Each score read as a plain number or a
 * contract is then checked by illegalScore against the board's vulnerability.
 */
#include "scoring/EntryParser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "app/TextUtil.h"

namespace kestrova::scoring {

namespace {

// True for digits with at most one leading sign; a lone sign is not a number, so "-" on its own
// ends up refused as invalid contract details.
bool isPlainNumber(const std::string& s) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i >= s.size()) return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i), s.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Exactly two digits, a slash and two digits, as in "60/40"; "6/40" or "60/4" is not read as
// adjusted.
bool isAdjustedForm(const std::string& s) {
    return s.size() == 5 && s[2] == '/' && isDigit(s[0]) && isDigit(s[1]) && isDigit(s[3]) && isDigit(s[4]);
}

std::string withoutBlanks(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != ' ') r += c;
    return r;
}

app::Outcome refused(std::string text) {
    return app::Outcome::refused(app::Reason::Invalid, std::move(text));
}

/// A number with "+" or "-" typed after it in the usual form: typed after a number, "+" ends the
/// entry as it stands ("420+", "-420+") and "-" ends it negative ("100-", "-100-").
std::string signFirst(const std::string& s) {
    // Too short to hold both a number and a sign, so it is returned unchanged; "-" alone stays
    // "-".
    if (s.size() < 2) return s;
    const char last = s.back();
    const std::string number = s.substr(0, s.size() - 1);
    if ((last != '-' && last != '+') || !isPlainNumber(number)) return s;
    if (last == '+') return number;
    // Any sign typed first is dropped, so "100-", "-100-" and "+100-" all become "-100".
    return "-" + (number[0] == '-' || number[0] == '+' ? number.substr(1) : number);
}

}  // namespace

std::optional<app::Outcome> illegalScore(int score, int shownBoard, bool omitVulCheck) {
    // Returns a refusal rather than nullopt for a bad score, so callers write if (auto r =
    // illegalScore(...)) return *r.
    if (std::abs(score) > MaxScore || !isLegalScore(score, shownBoard, omitVulCheck))
        return refused(std::to_string(score) + " is an Illegal Score");
    return std::nullopt;
}

app::Expected<ParsedEntry> parseEntry(const std::string& text, int shownBoard, const EntryOptions& options) {
    // Sign moving runs after trimming and capitals, so " 420+ " reads as "420".
    const std::string entry = signFirst(app::toUpper(app::trim(text)));
    ParsedEntry p;
    using Kind = ParsedEntry::Kind;
    // A blank entry keeps the default kind Move with score Unscored.
    if (entry.empty()) return p;
    if (entry.size() == 1) {
        switch (entry[0]) {
            case 'N':
            case '*':
                p.kind = Kind::NextTable;
                return p;
            case 'P':
            case '/':
                p.kind = Kind::PreviousTable;
                return p;
            case 'A':
                p.kind = Kind::ArrowSwitch;
                return p;
            case 'S':
                p.kind = Kind::ShowWeighted;
                return p;
            case 'W':
                p.kind = Kind::Weighted;
                return p;
            case 'D':
                p.kind = Kind::Delete;
                return p;
            case 'R':
            case '.':
                p.kind = Kind::Repeat;
                return p;
            // Any other single character, including a digit such as "0" for a pass, goes on to be
            // read as a score.
            default:
                break;
        }
    }
    p.kind = Kind::Score;
    if (isAdjustedForm(entry)) {
        int nn = std::stoi(entry.substr(0, 2)), mm = std::stoi(entry.substr(3, 2));
        // Example: "60/40" gives 10000 + 6000 + 40 = 16040, which adjustedNSPercent and
        // adjustedEWPercent split back into 60 and 40.
        p.score = AdjustedBase + 100 * nn + mm;
        return p;
    }
    if (isPlainNumber(entry)) {
        auto v = app::parseInt(entry);
        // Digits too many for a number, or for the added zero, make an illegal score as typed: no
        // typed number may wrap into a legal one.
        constexpr long kWidest = std::numeric_limits<long>::max() / 10;
        // kWidest keeps *v * 10 within long: a larger value would wrap, so it is refused before
        // multiplying and quoted with the added zero the scorer meant.
        if (!v || (options.omitLastZero && (*v > kWidest || *v < -kWidest)))
            return refused((options.omitLastZero ? entry + "0" : entry) + " is an Illegal Score");
        // With Omit LastZero, "42" becomes 420 and "-5" becomes -50.
        const long score = options.omitLastZero ? *v * 10 : *v;
        // The range is checked while the value is still a long, so an out-of-range number is
        // refused rather than narrowed by the cast.
        if (score > MaxScore || score < -MaxScore)
            return refused(std::to_string(score) + " is an Illegal Score");
        p.score = static_cast<int>(score);
    } else if (entry.size() >= 3 && isDigit(entry[0])) {
        // Blanks are taken out first, so "4H= S AC" and "4H=SAC" read alike; all-digit entries
        // never reach here because the plain-number branch takes them.
        auto ce = scoreContractEntry(shownBoard, withoutBlanks(entry), options.usStyle);
        if (!ce.message.empty()) return refused(ce.message);
        p.score = ce.score;
        p.contract = ce.decoded.contract;
        p.declarer = ce.decoded.declarer;
        p.lead = ce.decoded.lead;
        p.result = ce.decoded.result;
    } else {
        return refused("Invalid contract details");
    }
    // Plain numbers and contract scores are checked here with the screen's Omit Vulny Check tick;
    // adjusted scores returned earlier skip this test.
    if (auto r = illegalScore(p.score, shownBoard, options.omitVulCheck)) return *r;
    return p;
}

std::vector<std::pair<std::string, std::string>> entryHelpRows() {
    std::vector<std::pair<std::string, std::string>> rows = {
        {"0", "Pass"},
        {"D", "Delete"},
        {"Enter, R or \".\"", "Repeat - (Enter only repeats if blank score)"},
        {"N or \"*\"", "Next Board in nonSwiss, Next Table in Swiss"},
        {"P or \"/\"", "Previous Table in Swiss"},
        {"A", "ArrowSwitches"},
        {"W", "Weighted Score (specified in Weighted Score Table)"},
        {"S", "Show Weighted Score (in Weighted Score Table)"},
        {"F", "Fouled Board (Pairs Only)"},
        {"420 or 420+", "Bridge Result of 420 to NS"},
        {"-100 or 100-", "Bridge result of 100 to EW"},
        {"50/50", "Av to Both Sides"},
        {"60/40", "Av+ to NS, Av- to EW"},
        {"<Level><Denomination><Result><Declarer><Optional Lead>", "  Spaces/Case ignored"},
        {"1N+1W6H", "1N by W, making 8 Tricks, 6H led"},
        {"4H=S AC", "4H by S, making 10 Tricks, AC led"},
        {"3Nx-2N", "3Nx by N, making 7 Tricks"},
        {"2S10E", "2S by E, making 10 Tricks"},
        {"6Dxx13W", "6Dxx by W, making 13 Tricks"},
        {"3NT**-2E", "3NTxx by E, making 7 Tricks"},
        {"US Style", ""},
        {"1N2N", "1N by N, making 8 Tricks"},
        {"4H4SS3", "4H by S, making 10 Tricks, S3 led"},
        {"6Dx-2N", "6Dx by N, making 10 Tricks"},
    };
    // Pads every cell with one blank, including the empty second cell of the "US Style" heading
    // row, which becomes " ".
    for (auto& [a, b] : rows) {
        a = " " + a;
        b = " " + b;
    }
    return rows;
}

}  // namespace kestrova::scoring
