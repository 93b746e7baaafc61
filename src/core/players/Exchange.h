#pragma once
// The player database exchanged with other programs: the CSV file with its header tags and the XML
// member list. An import either applies whole or leaves the members file exactly as it was.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "players/MembersFile.h"

namespace kestrova::players {

/// The header of the exported CSV file.
inline constexpr const char* kCsvHeader =
    "EBU,FIRSTNAME,SURNAME,TAG,COUNTY,HOUSE,PC,PHONE,MOBILE,EMAIL,STATUS,OPTOUT_E,HCAP,STRAT,MPRANK,PARTNER,"
    "NOTES,PID";

/// The bytes of the CSV export: the header, then one line of 18 quoted fields per player in use, lines
/// ended by CR LF, text in Windows-1252.
std::string exportCsvText(const MembersFile& file, std::string_view nbo);
/// Writes the CSV export to `path`; done says "Completed Export to " + path.
app::Outcome exportCSV(const MembersFile& file, std::string_view nbo, const std::filesystem::path& path);

/// What an import did.
struct ImportReport {
    int added = 0;
    /// The import log: warnings and skipped lines, each ending in CR LF (a national list may log a
    /// line for most of its players).
    std::string log;
    /// The backup of the replaced members file, empty when none was made.
    std::filesystem::path backup;
};

/// Work an import does once every question is answered, just before it changes a file: what it
/// refuses stops the import with the members file untouched.
using BeforeImport = std::function<app::Outcome()>;

/// Imports the text of a CSV file (UTF-8 or Windows-1252). With `replace` the players of the file
/// replace the database (the old file is first copied to the backups folder) and a PID column places
/// each player; otherwise they are added after the existing records and PIDs are ignored. A line
/// without a first name or surname asks "Error - Missing FirstName ..." (id "line <n>", OK/Cancel: OK
/// skips it, Cancel refuses the whole import); a line whose NBO number is already held is skipped and
/// logged. Every question comes before any file is changed, and any refusal leaves the members file
/// untouched. `before` runs once the questions are answered, before the first change. Done says how
/// many were added; the log goes to the reports folder's "Import.txt" when it holds anything.
app::Step<> importCSV(app::Context& ctx, MembersFile& file, const std::string& text, bool replace,
                      const app::Answers& answers, ImportReport* report = nullptr,
                      const BeforeImport& before = {});

/// Writes the XML member list of the players in use to `path` ("MEMBERLIST" with the club's number and
/// name). Done says how many were written ("No Members found!" refuses when none).
app::Outcome exportXmlFile(const MembersFile& file, std::string_view nbo, const std::filesystem::path& path,
                           const std::string& clubNumber, const std::string& clubName, int* count = nullptr);
/// Replaces the database with the members of the XML member list at `path`, each at its MEMBER_ID,
/// the old file copied first to the program folder's "OldWexMembers.dat". A document that does not
/// load or has the wrong form is refused and the members file stays as it was.
app::Outcome importXML(app::Context& ctx, MembersFile& file, const std::filesystem::path& path,
                       int* count = nullptr);

/// `text` as UTF-8: kept when it already is, else read as Windows-1252.
std::string asUtf8(const std::string& text);

}  // namespace kestrova::players
