// The deal readers on small files written here from the layouts' descriptions, the deal checks on
// damaged files, and the diagrams.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "deals/DealPrint.h"
#include "deals/Deals.h"
#include "deals/SessionDeals.h"

namespace fs = std::filesystem;
using namespace kestrova::deals;

namespace {

// Two deals as hand × suit holdings (N, E, S, W; S, H, D, C). Board 2 is all voids but one suit.
using Hands = std::array<std::array<std::string, 4>, 4>;
// Each suit splits four, three, three, three among the hands, so every hand holds thirteen cards.
const Hands kBoard1 = {{{"AKQJ", "T98", "765", "432"},
                        {"T98", "AKQJ", "432", "765"},
                        {"765", "432", "AKQJ", "T98"},
                        {"432", "765", "T98", "AKQJ"}}};
const std::string kAll = "AKQJT98765432";
// In board 2 each hand holds one whole suit: North spades, East hearts, South diamonds, West
// clubs.
const Hands kBoard2 = {{{kAll, "", "", ""}, {"", kAll, "", ""}, {"", "", kAll, ""}, {"", "", "", kAll}}};

// Who holds card c (0..51, A..2 of spades, hearts, diamonds, clubs).
int ownerOf(const Hands& d, int c) {
    // Card c is rank kAll[c % 13] of suit c / 13, so c = 14 is the heart king. -1 comes back only
    // when no hand holds the card.
    for (int h = 0; h < 4; ++h)
        if (d[static_cast<size_t>(h)][static_cast<size_t>(c / 13)].find(kAll[static_cast<size_t>(c % 13)]) !=
            std::string::npos)
            return h;
    return -1;
}

// Board 1's optimum table gives declarer, strain and tricks on each line. Board 2's deal starts
// with East, so its hands run East, South, West, North and match kBoard2. Board 2 has no
// vulnerability tag and no table.
const std::string kPbn = R"([Event "Club night"]
[Board "1"]
[Dealer "N"]
[Vulnerable "None"]
[Deal "N:AKQJ.T98.765.432 T98.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98.AKQJ"]
[OptimumResultTable "Declarer;Denomination\2R;Result\2R"]
N  NT 7
N S 9
N H 4
N D 6
N C 13
S NT 7
S S 9
S H 4
S D 6
S C 6
E NT 6
E S 4
E H 9
E D 7
E C 6
W NT 6
W S 4
W H 9
W D 7
W C 6

[Board "2"]
[Dealer "E"]
[Deal "E:.AKQJT98765432.. ..AKQJT98765432. ...AKQJT98765432 AKQJT98765432..."]
)";

std::string dlmFile() {
    // The Status and Checksum lines frame the hands; the test that reads this file expects no
    // problem from them.
    std::string out = "[Tournament]\r\nStatus=Sealed\r\nFrom board=1\r\nTo board=2\r\n[Hands]\r\n";
    const Hands* deals[] = {&kBoard1, &kBoard2};
    for (int b = 1; b <= 2; ++b) {
        std::string letters;
        // Each letter names the owners of cards 2k and 2k+1 as 'a' + 4 × first owner + second
        // owner. Sixteen letters, a to p, cover every pair of owners, and 26 letters cover the
        // deck. In board 1 North holds the spade ace and king, giving 'a'.
        for (int k = 0; k < 26; ++k)
            letters += static_cast<char>('a' + 4 * ownerOf(*deals[b - 1], 2 * k) +
                                         ownerOf(*deals[b - 1], 2 * k + 1));
        // Prefixing "0" gives two digits only because the boards written here are 1 and 2.
        out += "Board 0" + std::to_string(b) + "=" + letters + "\r\n";
    }
    return out + "Checksum=123456\r\n";
}

// Builds one DUP record: 79 blanks, the sixteen holdings hand by hand, then the flag. For Y or N,
// a header with the first and last board follows.
std::string dupRecord(const Hands& d, int first, int last, char flag = 'Y') {
    std::string hands;
    for (int h = 0; h < 16; ++h) {
        // A separator chosen by the suit position h % 4 goes before every holding but the first,
        // giving 15 separators for 16 holdings.
        if (h) hands += static_cast<char>(3 + h % 4);
        hands += d[static_cast<size_t>(h / 4)][static_cast<size_t>(h % 4)];
    }
    std::string r(79, ' ');
    r += hands;  // 67 characters: 52 cards and 15 suit symbols
    r += flag;
    // Without a Y or N the record stops at 79 + 67 = 146 bytes, dropping the flag too. With one,
    // the flag and the nine header bytes make 156; " %3d  %3d" is nine bytes for numbers up to
    // three digits.
    if (flag != 'Y' && flag != 'N') return r.substr(0, 146);
    char header[16];
    std::snprintf(header, sizeof header, " %3d  %3d", first, last);
    return r + header;
}

// For North, East and South in turn, writes the numbers 1 to 52 of the cards each holds, as two
// digits in card order. West's hand is not written. That is 3 × 13 × 2 = 78 digits, and 50 blanks
// pad the record to 128 bytes.
std::string briDeal(const Hands& d) {
    std::string out;
    for (int h = 0; h < 3; ++h)
        for (int c = 0; c < 52; ++c)
            if (ownerOf(d, c) == h) {
                char two[3];
                std::snprintf(two, sizeof two, "%02d", c + 1);
                out += two;
            }
    return out + std::string(50, ' ');
}

// Holding index h is hand × 4 + suit, so 5 is East's hearts. An empty suit is expected as "-".
void expectHands(const DealSet& set, int board, const Hands& d, const std::string& from) {
    SCOPED_TRACE(from + " board " + std::to_string(board));
    ASSERT_TRUE(set.present(board));
    EXPECT_TRUE(set.sound(board));
    for (int h = 0; h < 16; ++h) {
        std::string want = d[static_cast<size_t>(h / 4)][static_cast<size_t>(h % 4)];
        EXPECT_EQ(set.holding(h, board), want.empty() ? "-" : want) << "holding " << h;
    }
}

// Each test gets its own folder, named by the run's random seed and the test name. The folder is
// made on construction and removed with its contents on destruction.
struct TempDir {
    fs::path path = fs::temp_directory_path() /
                    ("kestrova-deals-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
    fs::path write(const std::string& name, const std::string& bytes) const {
        // Binary mode passes CR LF pairs and NUL bytes through unchanged.
        std::ofstream(path / name, std::ios::binary) << bytes;
        return path / name;
    }
};

}  // namespace

// readDeals picks the reader by the file's ending. Each of the four layouts must give the same
// holdings, boards 1 to 2 and no board 3.
TEST(DealReaders, TheSameDealFromEveryLayoutGivesTheSameHands) {
    TempDir dir;
    std::vector<std::pair<std::string, DealSet>> sets = {
        {"pbn", readDeals(dir.write("club.pbn", kPbn))},
        {"dlm", readDeals(dir.write("club.dlm", dlmFile()))},
        {"dup", readDeals(dir.write("club.DUP", dupRecord(kBoard1, 1, 2) + dupRecord(kBoard2, 1, 2)))},
        {"bri", readDeals(dir.write("club.bri", briDeal(kBoard1) + briDeal(kBoard2)))},
    };
    for (const auto& [from, set] : sets) {
        EXPECT_TRUE(set.problems.empty()) << from << ": " << ::testing::PrintToString(set.problemLines());
        EXPECT_EQ(set.firstBoard, 1) << from;
        EXPECT_EQ(set.lastBoard, 2) << from;
        expectHands(set, 1, kBoard1, from);
        expectHands(set, 2, kBoard2, from);
        EXPECT_FALSE(set.present(3)) << from;
    }
}

// Files as dealing programs write them, made here from shuffled deals: DLM lines carry a three-digit
// check number after the letters, BRI deals are 128-byte records padded with blanks and NUL bytes, and
// a blind DUP file blanks the display part of each record and keeps only the cards. Each reads hand for
// hand like the PBN file of the same deals.
TEST(DealReaders, GeneratorFilesReadLikeThePbnTheyWereMadeFrom) {
    // The fixed seed makes the nine deals the same on every run.
    std::mt19937 random(27);
    std::vector<Hands> deals;
    for (int b = 0; b < 9; ++b) {
        std::vector<int> deck(52);
        std::iota(deck.begin(), deck.end(), 0);
        std::shuffle(deck.begin(), deck.end(), random);
        Hands d;
        std::sort(deck.begin(), deck.begin() + 13);
        for (int h = 0; h < 4; ++h) {
            // Sorting a hand's card numbers puts each suit's ranks in A-to-2 order, since a lower
            // number is a higher rank. That is the order expectHands compares holdings in.
            std::sort(deck.begin() + 13 * h, deck.begin() + 13 * h + 13);
            for (int k = 13 * h; k < 13 * h + 13; ++k) {
                int c = deck[static_cast<size_t>(k)];
                d[static_cast<size_t>(h)][static_cast<size_t>(c / 13)] += kAll[static_cast<size_t>(c % 13)];
            }
        }
        deals.push_back(d);
    }
    const int n = static_cast<int>(deals.size());
    std::string pbn,
        dlm = "[Tournament]\r\nFrom board=1\r\nTo board=" + std::to_string(n) + "\r\n[Hands]\r\n", bri, dup;
    for (int b = 1; b <= n; ++b) {
        const Hands& d = deals[static_cast<size_t>(b - 1)];
        pbn += "[Board \"" + std::to_string(b) + "\"]\n[Deal \"N:";
        for (int h = 0; h < 4; ++h)
            for (int s = 0; s < 4; ++s) pbn += (s ? "." : h ? " " : "") + d[size_t(h)][size_t(s)];
        pbn += "\"]\n\n";
        std::string letters;
        for (int k = 0; k < 26; ++k)
            letters += static_cast<char>('a' + 4 * ownerOf(d, 2 * k) + ownerOf(d, 2 * k + 1));
        char line[64];
        // A three-digit check number, (b × 389) % 1000, follows the 26 letters, so board 2's line
        // ends in 778.
        std::snprintf(line, sizeof line, "Board %02d=%s%03d\r\n", b, letters.c_str(), (b * 389) % 1000);
        dlm += line;
        // BRI and blind DUP records both open with briDeal's 78 digits, without its blanks. BRI
        // pads with 32 blanks and 18 NULs to 128 bytes. DUP adds 68 blanks and a ten-byte trailer
        // to reach 156, which puts its Y at byte 146 as in dupRecord.
        const std::string digits = briDeal(d).substr(0, 78);
        bri += digits + std::string(32, ' ') + std::string(18, '\0');
        char trailer[32];
        std::snprintf(trailer, sizeof trailer, "YN%-3d1 %-3d", 1, n);
        dup += digits + std::string(68, ' ') + trailer;
    }
    ASSERT_EQ(bri.size(), 128u * static_cast<size_t>(n));
    ASSERT_EQ(dup.size(), 156u * static_cast<size_t>(n));
    const DealSet fromPbn = readPbn(pbn);
    ASSERT_TRUE(fromPbn.problems.empty()) << ::testing::PrintToString(fromPbn.problemLines());
    for (const auto& [from, set] : std::vector<std::pair<std::string, DealSet>>{
             {"dlm", readDlm(dlm)}, {"bri", readBri(bri)}, {"blind dup", readDup(dup)}}) {
        EXPECT_TRUE(set.problems.empty()) << from << ": " << ::testing::PrintToString(set.problemLines());
        EXPECT_EQ(set.firstBoard, 1) << from;
        EXPECT_EQ(set.lastBoard, n) << from;
        EXPECT_FALSE(set.present(n + 1)) << from;
        for (int b = 1; b <= n; ++b) {
            expectHands(set, b, deals[static_cast<size_t>(b - 1)], from);
            // Beyond matching the deal table, each holding must equal what the PBN reader gave.
            for (int h = 0; h < 16; ++h) EXPECT_EQ(set.holding(h, b), fromPbn.holding(h, b)) << from << b;
        }
    }
    // The blanks-only layout of the same records still reads, and a record with a damaged card keeps
    // the damage in its own board.
    std::string spaces = bri, damaged = bri;
    // Replacing the NUL padding with blanks gives the blanks-only layout.
    std::replace(spaces.begin(), spaces.end(), '\0', ' ');
    // Offset 128 + 4 is the third card number of the second record, so the damage falls in board
    // 2.
    damaged.replace(128 + 4, 2, "xx");
    EXPECT_TRUE(readBri(spaces).problems.empty());
    DealSet hurt = readBri(damaged);
    EXPECT_FALSE(hurt.sound(2));
    for (int b = 1; b <= n; ++b)
        if (b != 2) expectHands(hurt, b, deals[static_cast<size_t>(b - 1)], "damaged bri");
}

// The file's dealer and vulnerability are what the diagrams show. Each difference from the board
// number's rotation is listed as a problem, yet the board stays sound.
TEST(DealReaders, PbnDealerAndVulnerabilityAreTheFilesAndADifferenceIsListed) {
    // Board 1 gives the rotation's own values; board 3 (dealer S, EW Game by its number) gives others.
    const std::string deal =
        R"([Deal "N:AKQJ.T98.765.432 T98.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98.AKQJ"])";
    DealSet set = readPbn("[Board \"1\"]\n[Dealer \"N\"]\n[Vulnerable \"None\"]\n" + deal +
                          "\n\n[Board \"3\"]\n[Dealer \"W\"]\n[Vulnerable \"Both\"]\n" + deal + "\n");
    ASSERT_TRUE(set.sound(1));
    ASSERT_TRUE(set.sound(3));
    EXPECT_EQ(set.problemLines(),
              (std::vector<std::string>{
                  "Board 3: The file gives dealer W; the board number gives S",
                  "Board 3: The file gives vulnerability Game All; the board number gives EW Game"}));
    // The file's "Both" prints as Game All, and the rotation's EW Game appears nowhere.
    std::string text = printDealTXT(set, 3, 3, 1);
    EXPECT_NE(text.find(" Dealer W "), std::string::npos) << text;
    EXPECT_NE(text.find(" Game All "), std::string::npos) << text;
    EXPECT_EQ(text.find("EW Game"), std::string::npos) << text;
    std::string html = printDealHTM(set, 3);
    EXPECT_NE(html.find("Dealer W<BR>Game All"), std::string::npos) << html;
    EXPECT_NE(printDealHTM(set, 1).find("Dealer N<BR>Love All"), std::string::npos);
    // A value that is no dealer or vulnerability is listed and the board number's values stand.
    DealSet odd = readPbn("[Board \"2\"]\n[Dealer \"Q\"]\n[Vulnerable \"Maybe\"]\n" + deal + "\n");
    // "Q" and "Maybe" give one problem each.
    EXPECT_EQ(odd.problems.size(), 2u) << ::testing::PrintToString(odd.problemLines());
    EXPECT_NE(printDealHTM(odd, 2).find("Dealer E<BR>NS Game"), std::string::npos);
}

// The level shown is tricks minus six, and "-" below seven tricks. North's 9 spade tricks give 3,
// East's 7 diamond tricks give 1, and South's 6 club tricks give -.
TEST(DealReaders, PbnTakesTheOptimumTableAndTurnsAHandOtherThanNorthFirst) {
    DealSet set = readPbn(kPbn);
    const auto& m = set.boards[1].makeable;
    EXPECT_EQ(m[0], "  N S H D C");
    EXPECT_EQ(m[1], "N 1 3 - - 7");  // North: 7 tricks in NT is 1, 13 in clubs is 7
    EXPECT_EQ(m[2], "S 1 3 - - -");
    EXPECT_EQ(m[3], "E - - 3 1 -");
    EXPECT_EQ(m[4], "W - - 3 1 -");
    // Board 2 starts with East: the fourth hand of the line is North's; it has no optimum table.
    EXPECT_EQ(set.holding(0, 2), kAll);
    EXPECT_EQ(set.holding(5, 2), kAll);
    // A board without a table leaves every makeable line empty.
    for (const auto& line : set.boards[2].makeable) EXPECT_EQ(line, "");
}

TEST(DealReaders, DlmLettersNameTheOwnersOfTwoCards) {
    // a: both to North; p: both to West; b: North then East. The other 23 letters deal the rest so
    // that every hand ends with 13 cards.
    std::string line = "apb";
    // These six owners are cards 0 to 5, the spades A to 9, as the letters a, p and b spell them.
    std::vector<int> owners = {0, 0, 3, 3, 0, 1};
    const int need[4] = {13 - 3, 13 - 1, 13, 13 - 2};
    // Remaining cards go to hands in North, East, South, West order. North's next ten cards are
    // spades 8 to 2 and the top three hearts, so North's spades read AKT8765432.
    for (int h = 0; h < 4; ++h)
        for (int k = 0; k < need[h]; ++k) owners.push_back(h);
    // Pairs from k = 3 on are coded as dlmFile codes them.
    for (size_t k = 3; k < 26; ++k) line += static_cast<char>('a' + 4 * owners[2 * k] + owners[2 * k + 1]);
    DealSet set = readDlm("Board 07=" + line + "\n");
    ASSERT_TRUE(set.sound(7)) << ::testing::PrintToString(set.problemLines());
    EXPECT_EQ(set.holding(0, 7).substr(0, 3), "AKT");  // spade A and K from "a", T from "b"
    EXPECT_EQ(set.holding(12, 7).substr(0, 2), "QJ");  // West's spade Q and J from "p"
    EXPECT_EQ(set.holding(4, 7).substr(0, 1), "9");    // East's spade 9 from "b"
    EXPECT_EQ(set.firstBoard, 7);
    EXPECT_EQ(set.lastBoard, 7);
}

// The '?' record has no header and is 146 bytes, so the third record starts at 156 + 146. The
// three deals take boards 4, 5 and 6 from the first header, in order.
TEST(DealReaders, DupRecordsWithoutTheFlagAre146Long) {
    // The first record carries the header; the second has no Y/N and so the third follows 146 later.
    std::string bytes = dupRecord(kBoard1, 4, 6) + dupRecord(kBoard2, 0, 0, '?') + dupRecord(kBoard1, 4, 6);
    DealSet set = readDup(bytes);
    EXPECT_TRUE(set.problems.empty()) << ::testing::PrintToString(set.problemLines());
    EXPECT_EQ(set.firstBoard, 4);
    EXPECT_EQ(set.lastBoard, 6);
    expectHands(set, 4, kBoard1, "dup");
    expectHands(set, 5, kBoard2, "dup");
    expectHands(set, 6, kBoard1, "dup");
}

// BRI records carry no board numbers, so five records become boards 1 to 5.
TEST(DealReaders, BriNumbersItsDealsFromOne) {
    std::string bytes;
    for (int i = 0; i < 5; ++i) bytes += briDeal(i % 2 ? kBoard2 : kBoard1);
    DealSet set = readBri(bytes);
    EXPECT_EQ(set.firstBoard, 1);
    EXPECT_EQ(set.lastBoard, 5);
    for (int b = 1; b <= 5; ++b) EXPECT_TRUE(set.sound(b)) << b;
    EXPECT_FALSE(set.present(6));
}

// The ending matches without regard to case, and a given range of 1 to 24 replaces the file's 1 to
// 2. A .txt ending and a missing file each give no boards and exactly one problem.
TEST(DealReaders, SetDealChoosesByTheEndingAndTakesAGivenRange) {
    TempDir dir;
    fs::path pbn = dir.write("Night.PBN", kPbn);
    DealSet set = readDeals(pbn, 1, 24);
    EXPECT_EQ(set.firstBoard, 1);
    EXPECT_EQ(set.lastBoard, 24);
    EXPECT_TRUE(set.sound(2));
    EXPECT_EQ(readDeals(pbn, 0, 24).lastBoard, 2);  // only both numbers replace the range

    for (const auto& file : {dir.write("night.txt", kPbn), dir.path / "absent.pbn"}) {
        DealSet none = readDeals(file);
        EXPECT_FALSE(none.present(1)) << file;
        EXPECT_EQ(none.problems.size(), 1u) << file;
    }
}

// Damaged and hostile files: the reader keeps what it could read, names the problem and its board,
// and never passes a board that is not a whole deal as sound.
TEST(DealReaders, DamagedFilesAreReportedBoardByBoard) {
    const std::string goodDeal =
        R"([Deal "N:AKQJ.T98.765.432 T98.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98.AKQJ"])";
    // Board 1 is sound ahead of the damaged board 3, so each case can check that it survives.
    auto pbn = [&](const std::string& board3) {
        return "[Board \"1\"]\n" + goodDeal + "\n[Board \"3\"]\n" + board3 + "\n";
    };
    // Two records whose headers promise boards 1 to 3.
    std::string dupTwo = dupRecord(kBoard1, 1, 3) + dupRecord(kBoard2, 1, 3);
    struct Case {
        const char* name;
        DealSet (*reader)(std::string_view);
        std::string bytes;
        int badBoard;        // the board reported (0: the file), -1 when none is read at all
        std::string says;    // part of the problem's text
        bool boardOneSound;  // the sound board 1 before the damage is still read
    };
    // Board numbers past 200 and impossible headers are charged to the file as board 0. A bad
    // card, a short line or a cut record is charged to its own board. "02" overwrites North's
    // spade ace with the king's number, and the count of 20 keeps the leading NUL in the binary
    // string.
    const std::vector<Case> cases = {
        {"board past 200", readPbn, "[Board \"1\"]\n" + goodDeal + "\n[Board \"201\"]\n" + goodDeal + "\n", 0,
         "\"201\"", true},
        {"fourteen cards", readPbn,
         pbn(R"([Deal "N:AKQJ2.T98.765.432 T98.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98.AKQJ"])"), 3,
         "North holds 14 cards", true},
        {"card twice", readPbn,
         pbn(R"([Deal "N:AKQJ.T98.765.432 T9A.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98.AKQJ"])"), 3,
         "SA is dealt twice", true},
        {"no closing quote", readPbn,
         pbn(R"([Deal "N:AKQJ.T98.765.432 T98.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98.AKQJ])"), 3,
         "closing quote", true},
        {"fifteen holdings", readPbn,
         pbn(R"([Deal "N:AKQJ.T98.765.432 T98.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98"])"), 3,
         "15 holdings", true},
        {"not a card", readPbn,
         pbn(R"([Deal "N:AKQJ.T98.765.43X T98.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98.AKQJ"])"), 3,
         "other than a card", true},
        {"dup shorter than its header", readDup, dupTwo, 0, "ends before board 3", true},
        {"dup cut inside a record", readDup, dupTwo + dupRecord(kBoard1, 1, 3).substr(0, 100), 3,
         "ends inside", true},
        {"dup header past 200", readDup, dupRecord(kBoard1, 1, 250) + dupRecord(kBoard2, 1, 250), 0,
         "up to 250", true},
        {"dup header only", readDup, std::string(100, 'x'), 0, "too few", false},
        {"dlm short line", readDlm, "Board 01=abcd\n", 1, "4 letters", false},
        {"dlm foreign letter", readDlm, "Board 01=" + std::string(25, 'a') + "z\n", 1, "other than a to p",
         false},
        {"dlm board 300", readDlm, "Board 300=" + std::string(26, 'a') + "\n", 0, "\"Board 300\"", false},
        {"bri card 53", readBri, "53" + briDeal(kBoard1).substr(2), 1, "\"53\"", false},
        {"bri cut", readBri, briDeal(kBoard1) + briDeal(kBoard2).substr(0, 40), 2, "ends inside", true},
        {"bri card twice", readBri, "02" + briDeal(kBoard1).substr(2), 1, "SK is dealt twice", false},
        {"empty", readPbn, "", -1, "no deals", false},
        {"binary", readPbn, std::string("\0\xff[Board \"\x01\"]\n[Deal \"\xfe", 20), -1, "no deals", false},
    };
    // A case passes when some problem carries its board, any board for -1, and contains its text.
    // Only cases with a real board check that board is unsound, and every case checks board 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DealSet set = c.reader(c.bytes);
        auto lines = set.problemLines();
        bool found = false;
        for (const auto& p : set.problems)
            if ((c.badBoard < 0 || p.board == c.badBoard) && p.text.find(c.says) != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << ::testing::PrintToString(lines);
        if (c.badBoard > 0) {
            EXPECT_FALSE(set.sound(c.badBoard));
        }
        EXPECT_EQ(set.sound(1), c.boardOneSound) << ::testing::PrintToString(lines);
    }
}

// Dealers cycle N, E, S, W from board 1. Vulnerability repeats every 16 boards, so 17 is like 1,
// and 200 = 12 × 16 + 8 is like 8.
TEST(DealDiagrams, DealerAndVulnerabilityFollowTheBoardNumber) {
    EXPECT_EQ(std::string() + dealerOf(1) + dealerOf(2) + dealerOf(3) + dealerOf(4) + dealerOf(5), "NESWN");
    const std::vector<std::pair<int, std::string>> vul = {{1, "Love All"},  {2, "NS Game"},   {3, "EW Game"},
                                                          {4, "Game All"},  {7, "Game All"},  {8, "Love All"},
                                                          {9, "EW Game"},   {13, "Game All"}, {16, "EW Game"},
                                                          {17, "Love All"}, {200, "Love All"}};
    for (const auto& [b, text] : vul) EXPECT_EQ(vulnerabilityOf(b), text) << b;
}

// Boards 1 and 2 print side by side. The chosen lines check each hand's column, the HCP figures,
// and the optimum table under board 1 with none under board 2.
TEST(DealDiagrams, TextDiagramsPlaceEachHandInItsColumn) {
    DealSet set = readPbn(kPbn);
    std::string text = printDealTXT(set, 1, 2, 2, false);
    std::vector<std::string> lines;
    for (size_t s = 0, e; (e = text.find('\n', s)) != std::string::npos; s = e + 1)
        lines.push_back(text.substr(s, e - s));
    ASSERT_EQ(lines.size(), 15u);  // 4 North, 4 West and East, 4 South, the last optimum line, 2 blank
    const std::vector<std::pair<size_t, std::string>> want = {
        {0, " Board 1   S AKQJ                                  Board 2   S AKQJT98765432"},
        {2, " Love All  D 765                                   NS Game   D -"},
        {4, " S 432             S T98                           S -               S -"},
        {8, "           S 765              N S H D C                      S -"},
        {10, " 10 HCP 10 D AKQJ           S 1 3 - - -            10 HCP 10 D AKQJT98765432"},
        {12, "                            W - - 3 1 -"},
        {13, ""},
    };
    for (const auto& [n, line] : want) EXPECT_EQ(lines[n], line) << n;
    // The wide layout moves the second board to column 71.
    EXPECT_EQ(printDealTXT(set, 1, 2, 2, true).find("Board 2"), 70u);
}

// The deal holds text that is no card. The text diagram gives the problem in place of the hands,
// and the HTML escapes the text so "<b>" never reaches the page as a tag.
TEST(DealDiagrams, ABoardThatIsNoDealIsShownWithItsProblemsAndNotItsHands) {
    DealSet set = readPbn(R"([Board "5"]
[Deal "N:AKQJ<b>.T98.765.432 T98.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98.AKQJ"])");
    ASSERT_FALSE(set.sound(5));
    std::string text = printDealTXT(set, 1, 5);
    EXPECT_NE(text.find("Board 5 is not a sound deal:"), std::string::npos);
    EXPECT_EQ(text.find("S AKQJ"), std::string::npos);
    std::string html = printDealHTM(set, 5);
    EXPECT_NE(html.find("&lt;b&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
}

// Spades and clubs print plain, hearts and diamonds in red, and the optimum table in Courier.
// Board 2 has no table and so no Courier.
TEST(DealDiagrams, HtmlDiagramHasTheHandsSymbolsAndOptimumTable) {
    DealSet set = readPbn(kPbn);
    std::string html = printDealHTM(set, 1);
    for (const char* part : {"&spades;&nbsp;AKQJ", "<Font color=Red>&hearts;</Font>&nbsp;AKQJ", "Dealer N",
                             "Love All", "Times New Roman", "font-size:11pt", "Courier",
                             "&nbsp;&nbsp;N&nbsp;&spades;&nbsp;<Font color=Red>&hearts;</Font>&nbsp;<Font "
                             "color=Red>&diams;</Font>&nbsp;&clubs;",
                             "N&nbsp;1&nbsp;3&nbsp;-&nbsp;-&nbsp;7", ">10<"})
        EXPECT_NE(html.find(part), std::string::npos) << part;
    EXPECT_EQ(printDealHTM(set, 2).find("Courier"), std::string::npos);  // no table, no optimum results
}

// importDealFile copies the file, under its own name, into the home's deals folder and returns
// that name, or a refusal carrying a message.
TEST(SessionDeals, ImportCopiesIntoTheDealsFolderAndRefusesOtherFiles) {
    TempDir dir;
    fs::path home = dir.path / "home";
    auto name = importDealFile(home, dir.write("Club Night.PBN", kPbn));
    ASSERT_TRUE(name.ok()) << name.refusal().message;
    EXPECT_EQ(*name, "Club Night.PBN");
    EXPECT_TRUE(readDeals(dealPath(home, *name)).sound(1));
    // Importing the stored file itself leaves it as it is.
    EXPECT_TRUE(importDealFile(home, dealsFolder(home) / "Club Night.PBN").ok());
    // Board 2 still reads sound, so copying the stored file onto itself did not empty it.
    EXPECT_TRUE(readDeals(dealPath(home, *name)).sound(2));

    // Only the four endings are taken; a file named "pbn" with no dot is refused as well.
    EXPECT_EQ(importDealFile(home, dir.write("night.txt", kPbn)).refusal().message,
              "Filename must have file type .pbn, .dlm, .dup or .bri");
    EXPECT_EQ(importDealFile(home, dir.write("pbn", kPbn)).refusal().message,
              "Filename must have file type .pbn, .dlm, .dup or .bri");
    // An event record keeps 34 characters: a longer name would be cut and never found again.
    EXPECT_FALSE(importDealFile(home, dir.write(std::string(32, 'x') + ".pbn", kPbn)).ok());
}

// dealPath trims blanks and puts the name under Deals. An empty or blank name, a parent step with
// either slash, an absolute path or a drive prefix gives an empty path.
TEST(SessionDeals, AStoredNameNeverLeadsOutOfTheDealsFolder) {
    fs::path home = "/data/home";
    EXPECT_EQ(dealPath(home, " night.pbn  "), home / "Deals" / "night.pbn");
    for (const char* name : {"", "   ", "..", "../events.pbn", "..\\x.pbn", "/etc/x.pbn", "C:x.pbn"})
        EXPECT_TRUE(dealPath(home, name).empty()) << name;
}
