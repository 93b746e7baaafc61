#pragma once
// The prizes of an event: rows of a letter and a number of places ("P" the leading places, "1", "2",
// "3" the qualifiers of flights Q1 to Q3, any other letter a category prize), and their allotment to
// the ranked teams.
#include <map>
#include <string>
#include <vector>

#include "app/Outcome.h"
#include "events/EventRecord.h"
#include "standings/Standings.h"

namespace kestrova::masterpoints {

struct PrizeRow {
    std::string letter;  ///< one character, upper case
    int places = 0;
};

/// The stored prize rows, up to the first empty letter.
std::vector<PrizeRow> readPrizes(const events::EventRecord& ev);

/// A row as typed: its category and its number of places.
struct TypedPrizeRow {
    std::string category, places;
};
/// Checks the rows down to the first empty category ("NonNumeric Number of Prizes on line n",
/// "Invalid Number of Prizes on line n": a count of 1 to 255) and stores them in `ev`: every "P" row
/// first, then the others, in the order typed, each as the first character of its category in upper
/// case. A refused row stores nothing. More than 12 rows are refused.
app::Outcome storePrizes(events::EventRecord& ev, const std::vector<TypedPrizeRow>& rows);

/// Allots the prizes of `rows` to the teams ranked in `st` (CompRanked, RankTied, EqualCompRank over
/// positions 1..`places`), with each team's category letters from `categories`. The leading places of
/// the first "P" row get "P"; the qualifying positions of flights 1 to 3 get "1", "2" or "3" in place of
/// it; then each category row in order goes to the best-placed teams of that category from the position
/// after the leading places that have no prize yet, all teams of a shared place together. Refuses
/// with "Q1 defined more than once" (Q2, Q3) and "Full qualifiers for Q1,Q2,Q3 undefined".
app::Expected<std::map<int, std::string>> assignPrizes(const std::vector<PrizeRow>& rows, int places,
                                                       const standings::Standings& st,
                                                       const std::map<int, std::string>& categories);

/// A prize as the ranking list prints it: a qualifier with "Q" after it ("1Q"), a letter as it is.
std::string prizeText(const std::string& prize);

}  // namespace kestrova::masterpoints
