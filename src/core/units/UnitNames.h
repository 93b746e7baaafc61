#pragma once
// The player names the units' control software keeps: the PlayerNames table of a unit database and
// the national player database's PlayerNameDatabase table, copied into the club's player database in
// place of what it held, the old database kept.
#include <filesystem>
#include <string>
#include <utility>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "players/MembersFile.h"

namespace kestrova::units {

/// A unit's name split into first name and surname: dots removed, commas read as spaces, a last word
/// "Jr", "Sr", "Md", "MD", "I", "II", "III" or "IV" joined to the surname with "-"; an empty first
/// name reads "??".
std::pair<std::string, std::string> splitUnitPlayerName(const std::string& name);

/// The work file's text of the rows of `table` in database `source` whose "id" is a number:
/// "EBU,Firstname,Surname", then id, first name and surname a line.
std::string unitNamesCsv(const std::filesystem::path& source, const std::string& table);

/// Copies the names of `table` ("PlayerNames" of a unit database, "PlayerNameDatabase" of the
/// national one) into the player database in place of its players, the import's questions given back
/// (players::importCSV). Once they are answered the old database is copied to `keptCopy`; a refused
/// import leaves the player database as it was. Done says how many players it now holds.
app::Step<> importUnitNames(app::Context& ctx, players::MembersFile& members,
                            const std::filesystem::path& source, const std::string& table,
                            const std::filesystem::path& keptCopy, const app::Answers& answers);

/// The kept copy of the player database: the backups folder, "Members", the date and the time.
std::filesystem::path keptMembersCopy(const app::Context& ctx);

/// Where "Copy Names" takes the names from: a unit database's PlayerNames table, or the national
/// player database's PlayerNameDatabase table.
struct NamesSource {
    std::filesystem::path file;
    bool national = false;
    std::filesystem::path keptCopy;  ///< where the player database is kept first (keptMembersCopy)
};
/// "Copy Names from a BCS Database" and "Copy the National Database": refused, asking nothing, when
/// the file does not exist (the only refusal NotFound); asks (id "import") naming where the player database
/// is kept, then importUnitNames.
app::Step<> copyNamesFromUnits(app::Context& ctx, players::MembersFile& members, const NamesSource& source,
                               const app::Answers& answers);

}  // namespace kestrova::units
