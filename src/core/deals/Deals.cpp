/*
 * Reads a deal file in one of four layouts into a DealSet, and answers questions about the boards
 * it holds. readDeals picks the layout by the file name's ending. readWith then loads the whole
 * file through readWhole and hands its bytes to readPbn, readDlm, readDup or readBri. Each reader
 * marks its boards present through markPresent, which resets the board, and fills holding[4 × hand
 * + suit]. It adds every problem to the set's list, sets firstBoard and lastBoard, and calls
 * checkDeals last. checkDeals decides each board's `sound` flag from the holdings alone. The
 * dealer and vulnerability lookups prefer what a PBN file gave over the cycle of the board number.
 */
#include "deals/Deals.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <system_error>

#include "app/TextUtil.h"

namespace kestrova::deals {

namespace fs = std::filesystem;

namespace {

// The index of a rank letter is its place within a suit, so card = suit × 13 + index; 'A' is 0 and
// '2' is 12.
constexpr std::string_view kRanks = "AKQJT98765432";
// Letter positions match the Hand enum: N 0, E 1, S 2, W 3.
constexpr std::string_view kHandLetters = "NESW";
constexpr std::string_view kSuitLetters = "SHDC";
const std::array<std::string, 4> kHandNames = {"North", "East", "South", "West"};
const std::array<std::string, 4> kSuitNames = {"spades", "hearts", "diamonds", "clubs"};

std::string boardText(int b) { return std::to_string(b); }

// A short, printable quotation of file text for a problem message.
std::string shown(std::string_view s) {
    // At most 40 bytes are quoted, with "..." added when the text is longer. Any byte outside
    // 32…126 becomes '?', so file bytes never put control characters into a message.
    std::string out = "\"";
    for (size_t i = 0; i < s.size() && i < 40; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    if (s.size() > 40) out += "...";
    return out + "\"";
}

// Problems keep the order they were found in; board 0 stands for the file as a whole.
void problem(DealSet& set, int board, std::string text) { set.problems.push_back({board, std::move(text)}); }

// The whole number of `s` (digits only, blanks around allowed), or -1.
long number(std::string_view s) {
    // More than 9 digits is refused, so the value stays below 1,000,000,000 and cannot overflow a
    // long. " 012 " gives 12, while "1 2", "-3" and "" give -1.
    std::string t = app::trim(s);
    if (t.empty() || t.size() > 9) return -1;
    long v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Takes a board number read from the file; false (with the problem noted) when it is no board.
bool takeBoard(DealSet& set, long b, std::string_view as) {
    // Only 1 … kMaxBoards (200) pass. A failing number is noted on board 0, because there is no
    // board to put it on: "201" or "x" both land there.
    if (b >= 1 && b <= kMaxBoards) return true;
    problem(set, 0, "Board number " + shown(as) + " is not one of 1 to " + std::to_string(kMaxBoards));
    return false;
}

// The board is reset to its defaults, so a repeated board loses the earlier holdings, dealer,
// vulnerability and optimum table, and only the last occurrence counts.
void markPresent(DealSet& set, int b, const std::string& format) {
    auto& board = set.boards[static_cast<size_t>(b)];
    if (board.present) problem(set, b, "The board occurs twice in the " + format + " file; the last is kept");
    board = DealBoard{};
    board.present = true;
}

// The range runs from the lowest present board to the highest; boards missing in between stay
// inside it. With nothing present it is 0 to 0.
void presentRange(DealSet& set) {
    set.firstBoard = set.lastBoard = 0;
    for (int b = 1; b <= kMaxBoards; ++b) {
        if (!set.present(b)) continue;
        if (!set.firstBoard) set.firstBoard = b;
        set.lastBoard = b;
    }
}

// The views point into `bytes`, which must outlive them. A final "\n" adds no empty last line
// because the loop stops when start reaches the end, but blank lines in the middle are kept as
// empty views.
std::vector<std::string_view> lines(std::string_view bytes) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

// ---- PBN -------------------------------------------------------------------------------------------

struct Tag {
    std::string name;
    std::string value;
    bool closed = true;  // the value has its closing quote
};

// A tag line `[Name "value"]`; nullopt when the line is no tag.
std::optional<Tag> tagOf(std::string_view line) {
    // Leading blanks are allowed. The name runs up to a blank, a quote or ']'. `[Board "12"]`
    // gives name Board and value 12. A tag with no quote is closed only when a ']' follows, and
    // its value stays empty.
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line[i] != '[') return std::nullopt;
    ++i;
    Tag t;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '"' && line[i] != ']')
        t.name += line[i++];
    size_t open = line.find('"', i);
    if (open == std::string_view::npos) {
        t.closed = line.find(']', i) != std::string_view::npos;
        return t;
    }
    size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) {
        // An opening quote with no closing one keeps the rest of the line as the value and flags
        // the tag unclosed, so the caller reports it rather than using it.
        t.closed = false;
        t.value = std::string(line.substr(open + 1));
        return t;
    }
    t.value = std::string(line.substr(open + 1, close - open - 1));
    return t;
}

void readPbnDeal(DealSet& set, int b, const std::string& value) {
    // "N:AKQ.T98.765.432 ..." : the first hand, then the four hands clockwise from it.
    size_t first =
        value.size() >= 2 && value[1] == ':'
            ? kHandLetters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))))
            : std::string_view::npos;
    // The hand letter is matched in either case, so "e:" works like "E:".
    if (first == std::string_view::npos) {
        problem(set, b, "The deal " + shown(value) + " does not begin with N:, E:, S: or W:");
        return;
    }
    // Blanks between hands become dots, so hands and suits are parted by one separator. A full
    // deal is four hands of four suits: 16 pieces.
    std::string hands = app::trim(std::string_view(value).substr(2));
    std::replace(hands.begin(), hands.end(), ' ', '.');
    auto pieces = app::split(hands, '.');
    if (pieces.size() != 16) {
        problem(
            set, b,
            "The deal " + shown(value) + " has " + std::to_string(pieces.size()) + " holdings instead of 16");
        return;
    }
    auto& board = set.boards[static_cast<size_t>(b)];
    // Piece p belongs to hand (first + p / 4) mod 4.
    for (size_t p = 0; p < 16; ++p) {
        // With first = E (1), pieces 0–3 go to East, 4–7 to South, 8–11 to West and 12–15 to North
        // ((1 + 3) mod 4 = 0).
        size_t hand = (first + p / 4) % 4;
        std::string& h = board.holding[4 * hand + p % 4];
        // An empty piece is a void. Rank letters are not checked here; checkDeals does that.
        h = pieces[p].empty() ? "-" : pieces[p];
    }
}

// One line of an optimum result table: "N NT 9", "S H 10".
bool readOptimumLine(DealSet& set, int b, std::string_view raw) {
    // Input is upper-cased and runs of blanks are collapsed, so "n  nt 9" reads as "N NT 9".
    std::string line = app::toUpper(app::trim(raw));
    while (line.find("  ") != std::string::npos) line = app::replaceAll(line, "  ", " ");
    auto parts = app::split(line, ' ');
    if (parts.size() != 3) return false;
    size_t hand = kHandLetters.find(parts[0].size() == 1 ? parts[0][0] : '?');
    static const std::array<std::string, 5> denominations = {"NT", "S", "H", "D", "C"};
    // "N" is taken as notrump as well as "NT".
    std::string d = parts[1] == "N" ? "NT" : parts[1];
    auto den = std::find(denominations.begin(), denominations.end(), d) - denominations.begin();
    long tricks = number(parts[2]);
    // A line is refused when the hand is not N, E, S or W, the denomination is unknown, or the
    // tricks are outside 0 … 13.
    if (hand == std::string_view::npos || den == 5 || tricks < 0 || tricks > 13) return false;
    // Rows 1..4 are North, South, East, West.
    static const int rowOfHand[4] = {1, 3, 2, 4};
    auto& board = set.boards[static_cast<size_t>(b)];
    std::string& row = board.makeable[static_cast<size_t>(rowOfHand[hand])];
    // The row: hand letter then " x" for NT, S, H, D, C; the level sits at 2 + 2 × denomination.
    row[static_cast<size_t>(2 + 2 * den)] = tricks > 6 ? static_cast<char>('0' + (tricks - 6)) : '-';
    return true;
}

void startOptimumTable(DealBoard& board) {
    // Every cell starts as '-', and each result line then overwrites one cell. Twenty lines, four
    // hands by five denominations, fill the table.
    board.makeable[0] = "  N S H D C";
    static const char letters[5] = {' ', 'N', 'S', 'E', 'W'};
    for (size_t r = 1; r <= 4; ++r) board.makeable[r] = std::string(1, letters[r]) + " - - - - -";
}

// ---- deck order, shared by DLM and BRI -------------------------------------------------------------

// Card c = 0 … 51 in the order A K Q J T 9 … 2 of spades, hearts, diamonds, clubs.
void giveCard(DealBoard& board, int hand, int card) {
    // card / 13 is the suit and card % 13 the rank: card 14 is the king of hearts. A "-" left over
    // from a void is cleared before the first card is added.
    std::string& h = board.holding[static_cast<size_t>(4 * hand + card / 13)];
    if (h == "-") h.clear();
    h += kRanks[static_cast<size_t>(card % 13)];
}

// Run after dealing, so a hand that got no cards in a suit shows a void rather than an empty
// holding, which checkDeals would report as missing.
void voidsAsDash(DealBoard& board) {
    for (auto& h : board.holding)
        if (h.empty()) h = "-";
}

// The 78 digits of a BRI deal (North's, East's and South's 13 cards, 01 … 52 each) into board `b`, which
// is marked present; West gets the cards not dealt.
void readBriDeal(DealSet& set, int b, std::string_view digits, const std::string& format) {
    // The board is marked present before any digit is read, so even a damaged deal is counted and
    // its faults reach checkDeals.
    markPresent(set, b, format);
    auto& board = set.boards[static_cast<size_t>(b)];
    std::array<bool, 52> dealt{};
    std::string firstBad;
    int bad = 0;
    for (size_t k = 0; k < 39; ++k) {
        // Card k belongs to hand k / 13, which is North, East or South. A pair containing a blank
        // is refused, because number() would otherwise accept " 7" or "7 ".
        std::string_view card = digits.substr(2 * k, 2);
        long c = card.size() == 2 && card[0] != ' ' && card[1] != ' ' ? number(card) : -1;
        if (c < 1 || c > 52) {
            if (!bad++) firstBad = shown(card);
            continue;
        }
        // A card given twice is noted by the deal check, which counts it twice.
        giveCard(board, static_cast<int>(k / 13), static_cast<int>(c - 1));
        dealt[static_cast<size_t>(c - 1)] = true;
    }
    // West is filled only when every card was readable. Otherwise West would be given the
    // unreadable cards' places as well; as it is, West is left void and checkDeals reports it as
    // holding no cards.
    if (bad)
        problem(set, b,
                "The card " + firstBad + " is not one of 01 to 52" +
                    (bad > 1 ? " (nor are " + std::to_string(bad - 1) + " more)" : ""));
    else
        for (int c = 0; c < 52; ++c)
            if (!dealt[static_cast<size_t>(c)]) giveCard(board, West, c);
    voidsAsDash(board);
}

// Blanks and NUL bytes fill the unused ends of BRI and DUP records.
bool padding(char c) { return c == ' ' || c == '\0'; }

bool allPadding(std::string_view s) { return std::all_of(s.begin(), s.end(), padding); }

// ---- PBN dealer and vulnerability ----------------------------------------------------------------

// "Love All", "NS Game", "EW Game" or "Game All" for a [Vulnerable] value; empty when it is none of
// the values a PBN file may give.
std::string vulnerabilityText(std::string_view value) {
    // Matched trimmed and in any case, so " both " gives "Game All".
    std::string v = app::toUpper(app::trim(value));
    if (v == "NONE" || v == "LOVE" || v == "-") return "Love All";
    if (v == "NS") return "NS Game";
    if (v == "EW") return "EW Game";
    if (v == "ALL" || v == "BOTH") return "Game All";
    return "";
}

}  // namespace

const std::string& DealSet::holding(int h, int board) const {
    // A function-level static lets a reference be returned for a bad board or holding index.
    static const std::string none;
    // Holdings are 0 … 15, that is 4 × hand + suit.
    if (!inRange(board) || h < 0 || h > 15) return none;
    return boards[static_cast<size_t>(board)].holding[static_cast<size_t>(h)];
}

// Texts come out in the order the problems were noted.
std::vector<std::string> DealSet::problemsOf(int board) const {
    std::vector<std::string> out;
    for (const auto& p : problems)
        if (p.board == board) out.push_back(p.text);
    return out;
}

std::vector<std::string> DealSet::problemLines() const {
    std::vector<std::string> out;
    for (const auto& p : problems)
        out.push_back(p.board ? "Board " + boardText(p.board) + ": " + p.text : p.text);
    return out;
}

DealFormat dealFormatOf(const fs::path& file) {
    // Only the lower-cased last three letters of the name are compared, with no dot needed:
    // "SET.PBN" and "setpbn" both give Pbn.
    std::string name = app::toLower(file.filename().string());
    if (name.size() < 3) return DealFormat::None;
    std::string ending = name.substr(name.size() - 3);
    if (ending == "pbn") return DealFormat::Pbn;
    if (ending == "dlm") return DealFormat::Dlm;
    if (ending == "dup") return DealFormat::Dup;
    if (ending == "bri") return DealFormat::Bri;
    return DealFormat::None;
}

DealSet readPbn(std::string_view bytes) {
    DealSet set;
    int current = 0;  // the board of the tags read now; 0 before the first or after a bad one
    auto all = lines(bytes);
    for (size_t i = 0; i < all.size(); ++i) {
        auto tag = tagOf(all[i]);
        if (!tag) continue;
        // Tags other than these five are skipped. Any name starting with "OptimumResult" counts as
        // optimum, but only the table is read further down.
        bool board = tag->name == "Board", deal = tag->name == "Deal",
             optimum = tag->name.rfind("OptimumResult", 0) == 0, dealer = tag->name == "Dealer",
             vulnerable = tag->name == "Vulnerable";
        if (!board && !deal && !optimum && !dealer && !vulnerable) continue;
        if (!tag->closed) {
            // An unclosed Board tag has no board yet, so it is noted on board 0. current drops to
            // 0 so that the following tags are not attached to the previous board.
            problem(set, board ? 0 : current,
                    "Line " + std::to_string(i + 1) + " lacks its closing quote: " + shown(all[i]));
            if (board) current = 0;
            continue;
        }
        if (board) {
            long b = number(tag->value);
            // After a bad board number, current is 0. Its Deal is reported, and its Dealer,
            // Vulnerable and optimum tags are passed over.
            current = takeBoard(set, b, tag->value) ? static_cast<int>(b) : 0;
            // A Board tag with no Deal still makes the board present, with empty holdings, and
            // checkDeals then reports "no hands".
            if (current) markPresent(set, current, "PBN");
        } else if (deal) {
            if (!current) {
                problem(set, 0, "Line " + std::to_string(i + 1) + " holds a deal without a board number");
                continue;
            }
            // A failed deal leaves the holdings as markPresent reset them; a second Deal tag for
            // the board overwrites the first.
            readPbnDeal(set, current, tag->value);
        } else if (dealer && current) {
            std::string d = app::toUpper(app::trim(tag->value));
            if (d.size() == 1 && kHandLetters.find(d[0]) != std::string_view::npos)
                set.boards[static_cast<size_t>(current)].fileDealer = d[0];
            else
                problem(set, current, "The dealer " + shown(tag->value) + " is not one of N, E, S or W");
        } else if (vulnerable && current) {
            std::string v = vulnerabilityText(tag->value);
            if (!v.empty())
                set.boards[static_cast<size_t>(current)].fileVulnerability = v;
            else
                problem(set, current,
                        "The vulnerability " + shown(tag->value) + " is not one of None, NS, EW or All");
        } else if (optimum && current) {
            // Only the table of results (OptimumResultTable) is read, from the lines that follow it.
            if (tag->name != "OptimumResultTable") continue;
            // The table is read from the lines that follow the tag, up to 20 non-blank lines or
            // the next tag. i moves past them, so the outer loop resumes after the table.
            auto& bd = set.boards[static_cast<size_t>(current)];
            startOptimumTable(bd);
            int read = 0;
            while (read < 20 && i + 1 < all.size() && !tagOf(all[i + 1])) {
                ++i;
                if (app::trim(all[i]).empty()) continue;
                // Lines that cannot be read still count towards the 20, and their cells stay '-'.
                if (!readOptimumLine(set, current, all[i]))
                    problem(set, current, "The optimum result line " + shown(all[i]) + " is not understood");
                ++read;
            }
            // A short table is reported but kept; it never makes the hands unsound.
            if (read < 20)
                problem(set, current,
                        "The optimum result table has " + std::to_string(read) + " lines instead of 20");
        }
    }
    // The present range is set before the file's dealers are compared, and it does not depend on
    // them.
    presentRange(set);
    // A dealer or vulnerability other than the board number's is shown as the file gives it, and
    // listed: the boards on the tables are dealt as the file says.
    for (int b = 1; b <= kMaxBoards; ++b) {
        const auto& bd = set.boards[static_cast<size_t>(b)];
        if (!bd.present) continue;
        // Board 2 tagged [Dealer "N"] is reported, because its number gives E. fileDealer is still
        // kept and used by dealerOf(set, board).
        if (bd.fileDealer && bd.fileDealer != dealerOf(b))
            problem(set, b,
                    std::string("The file gives dealer ") + bd.fileDealer + "; the board number gives " +
                        dealerOf(b));
        if (!bd.fileVulnerability.empty() && bd.fileVulnerability != vulnerabilityOf(b))
            problem(set, b,
                    "The file gives vulnerability " + bd.fileVulnerability + "; the board number gives " +
                        vulnerabilityOf(b));
    }
    checkDeals(set);
    return set;
}

DealSet readDlm(std::string_view bytes) {
    DealSet set;
    // 0 means the file gave no From or To line.
    int from = 0, to = 0;
    auto all = lines(bytes);
    for (size_t i = 0; i < all.size(); ++i) {
        std::string_view line = all[i];
        if (line.substr(0, 5) == "From ") {
            // "From board=12"
            long b = line.size() > 11 ? number(line.substr(11)) : -1;
            if (takeBoard(set, b, line)) from = static_cast<int>(b);
        } else if (line.substr(0, 5) == "To bo") {
            // "To board=24"
            long b = line.size() > 9 ? number(line.substr(9)) : -1;
            if (takeBoard(set, b, line)) to = static_cast<int>(b);
        } else if (line.substr(0, 5) == "Board") {
            // "Board 01=" and 26 letters a … p
            size_t eq = line.find('=');
            // The number is the text between "Board" and '=': "Board 01=" gives " 01", which reads
            // as 1.
            long b = eq == std::string_view::npos ? -1 : number(line.substr(5, eq - 5));
            // With no '=', b is -1, so the whole line is quoted in the problem and skipped.
            if (!takeBoard(set, b, line.substr(0, eq == std::string_view::npos ? line.size() : eq))) continue;
            int bd = static_cast<int>(b);
            std::string_view letters = line.substr(eq + 1);
            while (!letters.empty() && (letters.back() == ' ' || letters.back() == '\t'))
                letters.remove_suffix(1);
            // A dealing program writes a three-digit check number after the letters; it is taken as
            // it stands.
            if (letters.size() == 29 && number(letters.substr(26)) >= 0) letters = letters.substr(0, 26);
            if (letters.size() != 26) {
                problem(set, bd,
                        "The hands " + shown(letters) + " have " + std::to_string(letters.size()) +
                            " letters instead of 26");
                continue;
            }
            auto bad =
                std::find_if(letters.begin(), letters.end(), [](char c) { return c < 'a' || c > 'p'; });
            if (bad != letters.end()) {
                problem(set, bd, "The hands " + shown(letters) + " hold a letter other than a to p");
                continue;
            }
            // The board is marked present only after the letters pass, so a refused line leaves
            // the board as it was.
            markPresent(set, bd, "DLM");
            auto& board = set.boards[static_cast<size_t>(bd)];
            // Letter k deals cards 2k and 2k + 1. For 'g' = 6, card 2k goes to hand 6 / 4 = 1
            // (East) and card 2k + 1 to hand 6 % 4 = 2 (South). Twenty-six letters deal all 52
            // cards.
            for (int k = 0; k < 26; ++k) {
                int v = letters[static_cast<size_t>(k)] - 'a';
                giveCard(board, v / 4, 2 * k);
                giveCard(board, v % 4, 2 * k + 1);
            }
            voidsAsDash(board);
        }
    }
    presentRange(set);
    // From and To given in the file replace the present range only when non-zero.
    if (from) set.firstBoard = from;
    if (to) set.lastBoard = to;
    checkDeals(set);
    return set;
}

DealSet readDup(std::string_view bytes) {
    DealSet set;
    // The header's board range sits at bytes 148 … 155, so a shorter file cannot be read at all.
    if (bytes.size() < 156) {
        problem(set, 0,
                "The DUP file has " + std::to_string(bytes.size()) + " bytes, too few for its header (156)");
        return set;
    }
    // Three-digit first and last board numbers, at 148–150 and 153–155. Records start at byte 0,
    // so these lie in the ten bytes after the first record's 146.
    long first = number(bytes.substr(148, 3)), last = number(bytes.substr(153, 3));
    if (first < 1 || first > kMaxBoards || last < first) {
        problem(set, 0,
                "The DUP header gives boards " + shown(bytes.substr(148, 3)) + " to " +
                    shown(bytes.substr(153, 3)));
        return set;
    }
    // An oversized range is cut to kMaxBoards and reading goes on.
    if (last > kMaxBoards) {
        problem(set, 0,
                "The DUP header gives boards up to " + std::to_string(last) + "; only boards up to " +
                    std::to_string(kMaxBoards) + " are read");
        last = kMaxBoards;
    }
    set.firstBoard = static_cast<int>(first);
    set.lastBoard = static_cast<int>(last);
    size_t offset = 0;
    int b = set.firstBoard;
    for (; b <= set.lastBoard && offset < bytes.size(); ++b) {
        if (offset + 146 > bytes.size()) {
            problem(set, b, "The file ends inside the board's record");
            break;
        }
        const size_t record = offset;
        // A 'Y' or 'N' right after the 146 bytes marks a 156-byte record; any other byte, or the
        // end of the file, means 146. A 'Y' at byte 146 puts the next record at 156.
        char flag = offset + 146 < bytes.size() ? bytes[offset + 146] : ' ';
        offset += (flag == 'Y' || flag == 'N') ? 156 : 146;
        // A record holds the deal twice: the cards as 78 digits, then the hands as they are displayed.
        // A blind record leaves the display blank: its hands are read from the digits.
        if (allPadding(bytes.substr(record + 78, 68))) {
            readBriDeal(set, b, bytes.substr(record, 78), "DUP");
            continue;
        }
        // The four hands: 16 holdings parted by the suit symbols (codes 3, 4, 5 and 6).
        std::string_view hands = bytes.substr(record + 79, 67);
        // Each byte 3 … 6 closes one piece and opens the next, and the pieces are taken as
        // holdings 0 … 15 in order. Pieces past 16 are dropped.
        std::vector<std::string> pieces(1);
        for (char c : hands) {
            if (c >= 3 && c <= 6)
                pieces.emplace_back();
            else
                pieces.back() += c;
        }
        markPresent(set, b, "DUP");
        auto& board = set.boards[static_cast<size_t>(b)];
        for (size_t p = 0; p < 16; ++p) {
            std::string h = p < pieces.size() ? app::trim(pieces[p]) : "";
            // Each piece is trimmed, and an empty or absent one becomes a void.
            board.holding[p] = h.empty() ? "-" : h;
        }
        if (pieces.size() < 16)
            problem(set, b, "The record holds " + std::to_string(pieces.size()) + " holdings instead of 16");
    }
    // b is the first board the loop did not complete, whether the file ran out between records or
    // inside one. The header's range is kept either way.
    if (b <= set.lastBoard)
        problem(set, 0,
                "The DUP file ends before board " + std::to_string(b) + "; its header gives boards " +
                    std::to_string(set.firstBoard) + " to " + std::to_string(set.lastBoard));
    checkDeals(set);
    return set;
}

DealSet readBri(std::string_view bytes) {
    DealSet set;
    // A dealing program writes each deal as a record of 128 bytes: the 78 digits, then blanks or NUL
    // bytes. Files of such records are read record by record, so a damaged deal stays in its board;
    // any other file is read as digits with blanks and line ends between them, 78 to a deal.
    constexpr size_t kRecord = 128;
    // Records are assumed only when the size is a non-zero multiple of 128 and every record's
    // bytes 78 … 127 are padding. The loop stops at the first record that fails.
    bool records = !bytes.empty() && bytes.size() % kRecord == 0;
    for (size_t r = 0; records && r < bytes.size(); r += kRecord)
        records = allPadding(bytes.substr(r + 78, kRecord - 78));
    std::string digits;
    if (records) {
        // Each record gives exactly its first 78 bytes, whatever they hold, so a damaged record
        // stays within its own board.
        for (size_t r = 0; r < bytes.size(); r += kRecord) digits.append(bytes.substr(r, 78));
    } else {
        digits.reserve(bytes.size());
        // Blanks, NULs, CR, LF and tabs are removed, so a deal may be spread over lines.
        for (char c : bytes)
            if (!padding(c) && c != '\r' && c != '\n' && c != '\t') digits += c;
    }
    size_t deals = digits.size() / 78;
    // 160 digits make 2 deals with 4 left over, noted on board 3 as "4 of 78". The board is 0 when
    // deals + 1 passes kMaxBoards.
    if (digits.size() % 78)
        problem(
            set, static_cast<int>(deals + 1) <= kMaxBoards ? static_cast<int>(deals + 1) : 0,
            "The file ends inside the deal (" + std::to_string(digits.size() % 78) + " of 78 characters)");
    if (deals > static_cast<size_t>(kMaxBoards)) {
        problem(set, 0,
                "The BRI file holds " + std::to_string(deals) + " deals; only the first " +
                    std::to_string(kMaxBoards) + " are read");
        deals = kMaxBoards;
    }
    // Deals are numbered from board 1 in file order.
    for (size_t d = 0; d < deals; ++d)
        readBriDeal(set, static_cast<int>(d + 1), std::string_view(digits).substr(d * 78, 78), "BRI");
    set.firstBoard = deals ? 1 : 0;
    set.lastBoard = static_cast<int>(deals);
    checkDeals(set);
    return set;
}

void checkDeals(DealSet& set) {
    bool any = false;
    // Stops at the first present board; a set with none gets one file-level problem.
    for (int b = 1; b <= kMaxBoards && !any; ++b) any = set.present(b);
    if (!any) problem(set, 0, "The file holds no deals");
    for (int b = 1; b <= kMaxBoards; ++b) {
        auto& board = set.boards[static_cast<size_t>(b)];
        // sound is reset on every board before checking, so absent boards are never sound and a
        // rerun reflects the current holdings.
        board.sound = false;
        if (!board.present) continue;
        bool sound = true;
        // All 16 empty means no deal was read, as with a PBN Board tag whose Deal failed. The
        // board stays unsound.
        if (std::all_of(board.holding.begin(), board.holding.end(),
                        [](const std::string& h) { return h.empty(); })) {
            problem(set, b, "The board has no hands");
            continue;
        }
        // owner[card] is the hand seen holding each card, or -1; card = suit × 13 + rank index.
        std::array<int, 52> owner;
        owner.fill(-1);
        for (int hand = 0; hand < 4; ++hand) {
            int cards = 0;
            for (int suit = 0; suit < 4; ++suit) {
                const std::string& h = board.holding[static_cast<size_t>(4 * hand + suit)];
                if (h == "-") continue;
                // An empty holding among filled ones is a gap in the deal, unlike "-", which is a
                // void.
                if (h.empty()) {
                    problem(set, b,
                            kHandNames[static_cast<size_t>(hand)] + "'s " +
                                kSuitNames[static_cast<size_t>(suit)] + " are missing");
                    sound = false;
                    continue;
                }
                for (char c : h) {
                    size_t rank = kRanks.find(c);
                    // The first stray character ends this holding. Cards already read stay
                    // counted, so the hand's count is usually off as well.
                    if (rank == std::string_view::npos) {
                        problem(set, b,
                                kHandNames[static_cast<size_t>(hand)] + "'s " +
                                    kSuitNames[static_cast<size_t>(suit)] + " " + shown(h) +
                                    " hold something other than a card");
                        sound = false;
                        break;
                    }
                    ++cards;
                    int card = suit * 13 + static_cast<int>(rank);
                    int& o = owner[static_cast<size_t>(card)];
                    // The ace of spades in North and South gives "The card SA is dealt twice
                    // (North and South)". The owner then moves to the later hand.
                    if (o >= 0) {
                        std::string name = std::string(1, kSuitLetters[static_cast<size_t>(suit)]) + c;
                        problem(set, b,
                                "The card " + name + " is dealt twice (" +
                                    kHandNames[static_cast<size_t>(o)] +
                                    (o == hand ? " has it twice)"
                                               : " and " + kHandNames[static_cast<size_t>(hand)] + ")"));
                        sound = false;
                    }
                    o = hand;
                }
            }
            // With no card twice and 13 in each of the four hands, all 52 cards are present.
            if (cards != 13) {
                problem(set, b,
                        kHandNames[static_cast<size_t>(hand)] + " holds " + std::to_string(cards) + " cards");
                sound = false;
            }
        }
        board.sound = sound;
    }
}

namespace {

// Any failure is noted on board 0 and nothing is returned.
std::optional<std::string> readWhole(const fs::path& file, DealSet& set) {
    std::error_code ec;
    // A missing path and one that is no regular file, such as a folder, both give "does not
    // exist".
    if (!fs::is_regular_file(file, ec)) {
        problem(set, 0, file.string() + " does not exist");
        return std::nullopt;
    }
    auto size = fs::file_size(file, ec);
    // The size is checked against kMaxDealFileBytes (16 × 2^20 bytes) before a buffer of that size
    // is made.
    if (ec || size > kMaxDealFileBytes) {
        problem(set, 0,
                file.string() + (ec ? " cannot be read: " + ec.message() : " is too large for a deal file"));
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    // A short read counts as a failure, so the buffer is never returned part-filled.
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        problem(set, 0, file.string() + " cannot be read");
        return std::nullopt;
    }
    return bytes;
}

// Read failures go into `failed`, which is returned with no boards.
DealSet readWith(DealSet (*reader)(std::string_view), const fs::path& file, int first, int last) {
    DealSet failed;
    auto bytes = readWhole(file, failed);
    if (!bytes) return failed;
    DealSet set = reader(*bytes);
    // The caller's range applies only when both ends are non-zero; first = 5 with last = 0 keeps
    // the file's range. It is applied after the reader, so checkDeals never sees it.
    if (first && last) {
        set.firstBoard = first;
        set.lastBoard = last;
    }
    return set;
}

}  // namespace

DealSet readPbnDeals(const fs::path& file, int first, int last) {
    return readWith(readPbn, file, first, last);
}
DealSet readDlmDeals(const fs::path& file, int first, int last) {
    return readWith(readDlm, file, first, last);
}
DealSet readDupDeals(const fs::path& file, int first, int last) {
    return readWith(readDup, file, first, last);
}
DealSet readBriDeals(const fs::path& file, int first, int last) {
    return readWith(readBri, file, first, last);
}

DealSet readDeals(const fs::path& file, int first, int last) {
    switch (dealFormatOf(file)) {
        case DealFormat::Pbn:
            return readPbnDeals(file, first, last);
        case DealFormat::Dlm:
            return readDlmDeals(file, first, last);
        case DealFormat::Dup:
            return readDupDeals(file, first, last);
        case DealFormat::Bri:
            return readBriDeals(file, first, last);
        case DealFormat::None:
            break;
    }
    // Reached only for DealFormat::None: no file is opened, and one file-level problem is noted.
    DealSet set;
    problem(set, 0, file.filename().string() + " is not a pbn, dlm, dup or bri file");
    return set;
}

// Adding 4 before the second % keeps the index in 0 … 3 for boards below 1: board 5 gives N, board
// 0 gives W.
char dealerOf(int board) { return kHandLetters[static_cast<size_t>(((board - 1) % 4 + 4) % 4)]; }

const std::string& vulnerabilityOf(int board) {
    static const std::array<std::string, 16> cycle = {
        "Love All", "NS Game",  "EW Game",  "Game All", "NS Game",  "EW Game",  "Game All", "Love All",
        "EW Game",  "Game All", "Love All", "NS Game",  "Game All", "Love All", "NS Game",  "EW Game"};
    // Board 17 restarts the cycle at "Love All"; board 0 maps to index 15, "EW Game".
    return cycle[static_cast<size_t>(((board - 1) % 16 + 16) % 16)];
}

char dealerOf(const DealSet& set, int board) {
    // The file's dealer counts only for a board in range that has one; 0 means none was given.
    if (set.inRange(board) && set.boards[static_cast<size_t>(board)].fileDealer)
        return set.boards[static_cast<size_t>(board)].fileDealer;
    return dealerOf(board);
}

const std::string& vulnerabilityOf(const DealSet& set, int board) {
    // An empty fileVulnerability means the file gave none, so the board number's value stands.
    if (set.inRange(board) && !set.boards[static_cast<size_t>(board)].fileVulnerability.empty())
        return set.boards[static_cast<size_t>(board)].fileVulnerability;
    return vulnerabilityOf(board);
}

int highCardPoints(const DealSet& set, int board, int hand) {
    // A board or hand out of range reads empty holdings and scores 0. "AKJ" scores 4 + 3 + 1 = 8,
    // and "-" scores nothing.
    int points = 0;
    for (int suit = 0; suit < 4; ++suit)
        for (char c : set.holding(4 * hand + suit, board)) {
            if (c == 'A') points += 4;
            if (c == 'K') points += 3;
            if (c == 'Q') points += 2;
            if (c == 'J') points += 1;
        }
    return points;
}

}  // namespace kestrova::deals
