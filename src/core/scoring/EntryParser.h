#pragma once
// One entry of the board score box read into what it asks for: a score (a number, an adjusted score,
// a contract), a command (delete, repeat, weighted score, arrow switch, next or previous table), or
// a refusal with the message the scorer sees. Reading stores nothing.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Outcome.h"
#include "scoring/Scores.h"

namespace kestrova::scoring {

/// The ticks of the score screen that change how an entry reads.
struct EntryOptions {
    bool omitLastZero = false;  ///< "Omit LastZero": a typed plain number is multiplied by 10
    bool omitVulCheck = false;  ///< "Omit Vulny Check": any vulnerability is legal
    bool usStyle = false;       ///< "US Style": a trick count is tricks above book
};

/// What an entry asks for.
struct ParsedEntry {
    enum class Kind {
        Move,           ///< nothing typed: on to the next board
        NextTable,      ///< "N" or "*"
        PreviousTable,  ///< "P" or "/"
        ArrowSwitch,    ///< "A"
        ShowWeighted,   ///< "S": the board's weighted score into the panel
        Weighted,       ///< "W": the panel's weighted score
        Delete,         ///< "D"
        Repeat,         ///< "R" or ".": the last entry again
        Score,          ///< a plain number, an adjusted score "NN/MM" or a contract
    };
    Kind kind = Kind::Move;
    /// For Score: the North-South score and, for a contract, its details as typed.
    int score = Unscored;
    std::string contract, declarer, lead, result;
};

/// Reads the text of one entry (blanks around it and letter case do not matter) for the board that
/// is numbered `shownBoard` at the table. A plain number may carry its sign after it ("420+",
/// "100-"). Refused with "Invalid contract details", "<lead> is an invalid lead" or "<score> is an
/// Illegal Score" (a number too large, or a score the board's vulnerability cannot give).
app::Expected<ParsedEntry> parseEntry(const std::string& text, int shownBoard, const EntryOptions& options);

/// The refusal of `score` on `shownBoard` when it is not a legal duplicate score there:
/// "<score> is an Illegal Score".
std::optional<app::Outcome> illegalScore(int score, int shownBoard, bool omitVulCheck);

/// The "Score Entry Help" table: ("Score", "Meaning") rows, every cell beginning with a blank.
std::vector<std::pair<std::string, std::string>> entryHelpRows();

}  // namespace kestrova::scoring
