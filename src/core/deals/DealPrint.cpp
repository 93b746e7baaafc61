/*
 * Renders a deal set as fixed-width text, several boards side by side, and as an HTML table for
 * one board. printDealTXT picks the present boards in range; for each group of perRow boards,
 * boardLines writes every board into 15 shared row buffers at its own column, and each row is then
 * right-trimmed. Unsound boards show their problem list instead of hands.
 */
#include "deals/DealPrint.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/TextUtil.h"

namespace kestrova::deals {

namespace {

// Suit order is spades, hearts, diamonds, clubs; the index s also picks the holding 4 * hand + s.
constexpr std::array<const char*, 4> kSuitPrefix = {"S ", "H ", "D ", "C "};

// Writes `text` into `line` from column `col` (0-based); text already reaching past it is kept and
// parted by one blank.
void put(std::string& line, size_t col, const std::string& text) {
    // Example: with line "Board 1" (7 characters) and col 5, the text follows after one blank;
    // with col 10, the line is padded to 10 first.
    if (line.size() > col)
        line += ' ';
    else
        line.resize(col, ' ');
    line += text;
}

std::string points2(int p) { return app::padLeft(std::to_string(p), 2); }

// Fills the rows for board b from column c: rows 0 to 3 hold the heading and North at c+10, rows 4
// to 7 West at c and East at c+18, rows 8 to 11 the HCP compass with South and the optimum results
// at c+27, and row 12 the fifth result line; rows 13 and 14 stay empty and print as blank lines
// between groups.
void boardLines(const DealSet& set, int b, size_t c, size_t width, std::array<std::string, 15>& rows) {
    const DealBoard& board = set.boards[static_cast<size_t>(b)];
    const std::array<std::string, 4> left = {
        "Board " + std::to_string(b), std::string("Dealer ") + dealerOf(set, b), vulnerabilityOf(set, b), ""};
    if (!board.sound) {
        put(rows[0], c, left[0] + " is not a sound deal:");
        size_t r = 1;
        for (const auto& text : set.problemsOf(b)) {
            if (r >= 13) break;
            // Problems fill rows 1 to 12 and are cut to width minus 2 characters so they end
            // before the next board's column, e.g. 48 in the narrow 50-column layout.
            put(rows[r++], c, text.substr(0, width > 2 ? width - 2 : width));
        }
        return;
    }
    auto suit = [&](int hand, int s) {
        return std::string(kSuitPrefix[static_cast<size_t>(s)]) + set.holding(4 * hand + s, b);
    };
    for (int s = 0; s < 4; ++s) {
        put(rows[static_cast<size_t>(s)], c, left[static_cast<size_t>(s)]);
        put(rows[static_cast<size_t>(s)], c + 10, suit(North, s));
        put(rows[static_cast<size_t>(4 + s)], c, suit(West, s));
        put(rows[static_cast<size_t>(4 + s)], c + 18, suit(East, s));
    }
    const std::array<std::string, 4> compass = {
        std::string(10, ' '), "   " + points2(highCardPoints(set, b, North)) + "     ",
        points2(highCardPoints(set, b, West)) + " HCP " + points2(highCardPoints(set, b, East)) + " ",
        "   " + points2(highCardPoints(set, b, South)) + "     "};
    for (int s = 0; s < 4; ++s) {
        std::string& line = rows[static_cast<size_t>(8 + s)];
        // South sits under North, in a field of 13 before the optimum results.
        std::string south = suit(South, s);
        if (south.size() < 13) south.resize(13, ' ');
        put(line, c, compass[static_cast<size_t>(s)] + south);
        if (!board.makeable[static_cast<size_t>(s)].empty())
            put(line, c + 27, board.makeable[static_cast<size_t>(s)]);
    }
    if (!board.makeable[4].empty()) put(rows[12], c + 27, board.makeable[4]);
}

}  // namespace

std::string printDealTXT(const DealSet& set, int first, int last, int perRow, bool wide) {
    // Out-of-range arguments are clamped rather than refused; boards that are not present are
    // skipped, so a group holds only present boards and no gap is left for missing ones.
    first = std::max(first, 1);
    last = std::min(last, kMaxBoards);
    perRow = std::max(perRow, 1);
    size_t width = wide ? 69 : 50;
    std::vector<int> boards;
    for (int b = first; b <= last; ++b)
        if (set.present(b)) boards.push_back(b);
    std::string out;
    for (size_t i = 0; i < boards.size(); i += static_cast<size_t>(perRow)) {
        std::array<std::string, 15> rows;
        for (size_t k = 0; k < static_cast<size_t>(perRow) && i + k < boards.size(); ++k)
            boardLines(set, boards[i + k], 1 + k * width, width, rows);
        for (auto& row : rows) out += app::trimRight(row) + "\n";
    }
    return out;
}

std::string printDealHTM(const DealSet& set, int b) {
    static const std::array<std::string, 4> symbols = {"&spades;", "<Font color=Red>&hearts;</Font>",
                                                       "<Font color=Red>&diams;</Font>", "&clubs;"};
    std::string out =
        "<TABLE ALIGN=CENTER WIDTH='100%' STYLE='font-family:\"Times New Roman\";font-size:11pt'>\n";
    if (!set.present(b))
        return out + "<TR><TD>Board " + std::to_string(b) + " is not in the deal file</TD></TR>\n</TABLE>\n";
    const DealBoard& board = set.boards[static_cast<size_t>(b)];
    if (!board.sound) {
        out += "<TR><TD><B>Board " + std::to_string(b) + " is not a sound deal:</B>";
        for (const auto& text : set.problemsOf(b)) out += "<BR>" + app::htmlEscape(text);
        return out + "</TD></TR>\n</TABLE>\n";
    }
    auto hand = [&](int h) {
        std::string cell;
        for (int s = 0; s < 4; ++s) {
            if (s) cell += "<BR>";
            cell += symbols[static_cast<size_t>(s)] + "&nbsp;" + app::htmlEscape(set.holding(4 * h + s, b));
        }
        return cell;
    };
    auto cell = [](const std::string& content) { return "<TD WIDTH='33%'>" + content + "</TD>"; };
    auto pts = [&](int h) { return std::to_string(highCardPoints(set, b, h)); };
    std::string compass = "<TABLE ALIGN=CENTER><TR><TD></TD><TD ALIGN=CENTER>" + pts(North) +
                          "</TD><TD></TD></TR><TR><TD ALIGN=RIGHT>" + pts(West) +
                          "</TD><TD ALIGN=CENTER>HCP</TD><TD ALIGN=LEFT>" + pts(East) +
                          "</TD></TR><TR><TD></TD><TD ALIGN=CENTER>" + pts(South) +
                          "</TD><TD></TD></TR></TABLE>";
    std::string heading =
        "Board " + std::to_string(b) + "<BR>Dealer " + dealerOf(set, b) + "<BR>" + vulnerabilityOf(set, b);
    std::string makeable;
    // The results block appears only when entry 1 is filled, and it shows entries 1 to 4 under its
    // own N and suit-symbol heading line.
    if (!board.makeable[1].empty()) {
        makeable =
            "<SPAN STYLE='font-family:Courier;font-size:10pt'>&nbsp;&nbsp;N&nbsp;&spades;&nbsp;<Font "
            "color=Red>&hearts;</Font>&nbsp;<Font color=Red>&diams;</Font>&nbsp;&clubs;";
        for (size_t r = 1; r <= 4; ++r)
            makeable += "<BR>" + app::replaceAll(app::htmlEscape(board.makeable[r]), " ", "&nbsp;");
        makeable += "</SPAN>";
    }
    out += "<TR>" + cell(heading) + cell(hand(North)) + cell("") + "</TR>\n";
    out += "<TR>" + cell(hand(West)) + cell(compass) + cell(hand(East)) + "</TR>\n";
    out += "<TR>" + cell("") + cell(hand(South)) + cell(makeable) + "</TR>\n";
    return out + "</TABLE>\n";
}

std::string handRecordText(const std::filesystem::path& dealFile, const DealSet& set) {
    return "DealFile - " + dealFile.string() + "\n" +
           printDealTXT(set, set.firstBoard, set.lastBoard, 3, false);
}

}  // namespace kestrova::deals
