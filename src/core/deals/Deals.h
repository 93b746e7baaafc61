#pragma once
// The deal set of a session: the hands of every board read from a dealing program's file (PBN, DLM,
// DUP or BRI), with the problems found on the way. Deal files come from outside: a reader never
// trusts them, reads what it can and says, board by board, what it could not.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::deals {

/// The highest board number a deal set holds.
inline constexpr int kMaxBoards = 200;

/// Hands in the order of a deal set: North 0, East 1, South 2, West 3.
enum Hand { North = 0, East = 1, South = 2, West = 3 };
/// Suits: Spades 0, Hearts 1, Diamonds 2, Clubs 3.
enum Suit { Spades = 0, Hearts = 1, Diamonds = 2, Clubs = 3 };

/// One board of a deal set.
struct DealBoard {
    /// The board occurs in the file.
    bool present = false;
    /// Read whole and checked as a deal: 52 different cards, 13 to each hand.
    bool sound = false;
    /// holding[4 × hand + suit]: rank letters (A K Q J T 9 … 2) in the file's order, "-" for a void.
    std::array<std::string, 16> holding;
    /// PBN's optimum result table: [0] the header "  N S H D C", [1..4] North, South, East, West: the
    /// hand letter then, for notrump, spades, hearts, diamonds and clubs, " " + the level declarer
    /// makes or " -". All empty when the file has no table for the board.
    std::array<std::string, 5> makeable;
    /// The dealer ('N', 'E', 'S' or 'W') and the vulnerability ("Love All", "NS Game", "EW Game" or
    /// "Game All") the file gives for the board (PBN's [Dealer] and [Vulnerable]); 0 and empty when it
    /// gives none, and the board number's then stand.
    char fileDealer = 0;
    std::string fileVulnerability;
};

/// Something a reader could not take from the file. Board 0 is the file as a whole.
struct DealProblem {
    int board = 0;
    std::string text;
    bool operator==(const DealProblem&) const = default;
};

/// The hands of boards 1 … kMaxBoards, the board range and the problems found.
struct DealSet {
    DealSet() : boards(kMaxBoards + 1) {}

    /// Index 0 is unused.
    std::vector<DealBoard> boards;
    int firstBoard = 0, lastBoard = 0;
    std::vector<DealProblem> problems;

    bool present(int board) const { return inRange(board) && boards[static_cast<size_t>(board)].present; }
    bool sound(int board) const { return inRange(board) && boards[static_cast<size_t>(board)].sound; }
    /// Holding h = 4 × hand + suit of a board; empty for a board out of range.
    const std::string& holding(int h, int board) const;
    /// The problems of one board.
    std::vector<std::string> problemsOf(int board) const;
    /// Problem texts with their boards: "Board 3: North holds 14 cards", or the text alone for the file.
    std::vector<std::string> problemLines() const;

    static bool inRange(int board) { return board >= 1 && board <= kMaxBoards; }
};

/// The four layouts, chosen by the file name's last three letters.
enum class DealFormat { None, Pbn, Dlm, Dup, Bri };
DealFormat dealFormatOf(const std::filesystem::path& file);

/// Readers of the file's bytes. Each fills the boards it finds and the board range of the file, notes
/// every problem with its board and checks every board it read (see checkDeals). Never throws on
/// what the bytes hold.
DealSet readPbn(std::string_view bytes);
DealSet readDlm(std::string_view bytes);
DealSet readDup(std::string_view bytes);
DealSet readBri(std::string_view bytes);

/// Reads `file` by the layout its name gives. When `first` and `last` are both non-zero they replace
/// the board range found in the file. A missing or unreadable file, or one of another type, gives an
/// empty set with that problem.
DealSet readDeals(const std::filesystem::path& file, int first = 0, int last = 0);
DealSet readPbnDeals(const std::filesystem::path& file, int first = 0, int last = 0);
DealSet readDlmDeals(const std::filesystem::path& file, int first = 0, int last = 0);
DealSet readDupDeals(const std::filesystem::path& file, int first = 0, int last = 0);
DealSet readBriDeals(const std::filesystem::path& file, int first = 0, int last = 0);

/// Checks every present board as a deal (each holding made of rank letters or "-", no card twice, 13
/// cards to each hand), marks the sound ones and adds a problem for each fault. Soundness is the hands'
/// alone: a fault in a board's optimum result table is reported but leaves the hands sound.
void checkDeals(DealSet& set);

/// "N", "E", "S" or "W": the dealer of a board (1 N, 2 E, 3 S, 4 W, 5 N, …).
char dealerOf(int board);
/// The vulnerability of a board by the 16-board cycle: "Love All", "NS Game", "EW Game", "Game All".
const std::string& vulnerabilityOf(int board);
/// The dealer and the vulnerability the boards of a deal set are dealt with: the file's own when it
/// gives them, else those of the board number.
char dealerOf(const DealSet& set, int board);
const std::string& vulnerabilityOf(const DealSet& set, int board);
/// High-card points of one hand of a board (A 4, K 3, Q 2, J 1).
int highCardPoints(const DealSet& set, int board, int hand);

/// The largest deal file a reader takes (far above any real one).
inline constexpr std::uintmax_t kMaxDealFileBytes = 16u << 20;

}  // namespace kestrova::deals
