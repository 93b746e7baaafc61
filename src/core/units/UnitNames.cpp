/*
 * Turns a names table of a unit database into the work file's CSV text and imports it into the
 * club's player database through players::importCSV. copyNamesFromUnits is the entry point: it
 * refuses at once when the source file is missing, asks the "import" question, then picks the
 * table by `national` and calls importUnitNames. importUnitNames hands importCSV the text and a
 * keep callback, which writes the work file to the reports folder and copies the current player
 * database to the kept path.
 */
#include "units/UnitNames.h"

#include <fstream>

#include "app/TextUtil.h"
#include "players/Exchange.h"
#include "players/Names.h"
#include "units/UnitSetup.h"

namespace kestrova::units {

// Dots are dropped and commas become spaces, so "Smith, John Jr." reads "Smith  John Jr" after the
// trim.
std::pair<std::string, std::string> splitUnitPlayerName(const std::string& raw) {
    std::string name;
    for (char c : raw) {
        if (c == '.') continue;
        name += c == ',' ? ' ' : c;
    }
    name = app::trim(name);
    // After the trim a one-word name has no space, so it skips the suffix check and goes to
    // splitName whole.
    auto space = name.find_last_of(' ');
    if (space != std::string::npos) {
        const std::string last = app::trim(name.substr(space + 1));
        // The match is exact and case-sensitive, so "jr" or "iii" stay separate words. Traced:
        // "Smith  John Jr" becomes "Smith  John-Jr" before splitName sees it.
        for (const char* suffix : {"Jr", "Sr", "Md", "MD", "I", "II", "III", "IV"})
            if (last == suffix) name = app::trim(name.substr(0, space)) + "-" + last;
    }
    auto [first, surname] = players::splitName(name);
    first = app::trim(first);
    if (first.empty()) first = "??";
    return {first, app::trim(surname)};
}

std::string unitNamesCsv(const std::filesystem::path& source, const std::string& table) {
    auto db = unitDatabase(source)->open(true);
    // The header's first column is "EBU" and every line ends in "\r\n".
    std::string text = "EBU,Firstname,Surname\r\n";
    for (const auto& row : db->select(Query{table, {}, {}, 0})) {
        const std::string id = app::trim(asText(row.get("id")));
        // Rows whose trimmed id is blank or not a number are left out of the text.
        if (id.empty() || !app::isNumeric(id)) continue;
        auto [first, surname] = splitUnitPlayerName(asText(row.get("Name")));
        text += id + "," + first + "," + surname + "\r\n";
    }
    return text;
}

app::Step<> importUnitNames(app::Context& ctx, players::MembersFile& members,
                            const std::filesystem::path& source, const std::string& table,
                            const std::filesystem::path& keptCopy, const app::Answers& answers) {
    std::string text;
    try {
        text = unitNamesCsv(source, table);
    } catch (const UnitDbError& e) {
        return app::Outcome::refused(app::Reason::Failed, e.what());
    }
    // Written once the import's questions are answered: the work file, as the import reads it, and the
    // kept copy. A refused import leaves the player database as it was; the kept copy stays on disk.
    auto keep = [&] {
        std::error_code ec;
        std::filesystem::create_directories(ctx.reportsFolder, ec);
        std::ofstream(ctx.reportsFolder / "TempFile.txt", std::ios::binary) << text;
        // When there is no player database file yet, nothing is copied and the import goes on.
        if (std::filesystem::exists(members.path(), ec)) {
            std::filesystem::create_directories(keptCopy.parent_path(), ec);
            std::filesystem::copy_file(members.path(), keptCopy,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            // Only a failed copy refuses; errors from creating the folders are ignored through
            // `ec`.
            if (ec)
                return app::Outcome::refused(app::Reason::Failed,
                                             "Cannot keep a copy in " + keptCopy.string());
        }
        return app::Outcome::done();
    };
    return players::importCSV(ctx, members, text, true, answers, nullptr, keep);
}

std::filesystem::path keptMembersCopy(const app::Context& ctx) {
    // The name is "Members", ctx.isoDate() and "-" with the local hour and minute, so two imports
    // in the same minute share one path and the copy with overwrite_existing replaces the earlier
    // one.
    return ctx.backupsFolder / ("Members" + ctx.isoDate() + ctx.localTime("-%H%M"));
}

app::Step<> copyNamesFromUnits(app::Context& ctx, players::MembersFile& members, const NamesSource& source,
                               const app::Answers& answers) {
    const std::string file = source.file.string(), kept = source.keptCopy.string();
    // Checked before asking, so a missing file refuses with NotFound and no question is put.
    if (!std::filesystem::exists(source.file))
        return app::Outcome::refused(
            app::Reason::NotFound,
            source.national
                ? file + " does not exist?\r\nIt is automatically created by the BCS program installation."
                : file + " does not exist?");
    const std::string question =
        source.national
            ? "Import " + ctx.nbo + " Database from " + file +
                  " into Scorer's Player Database?\r\nThe current Scorer Player Database  will be "
                  "preserved in \r\n" +
                  kept
            : "Import Player Names from a BCS Database into Scorer's Player Database?\r\nThe Scorer "
              "Player Database will be preserved in \r\n" +
                  kept;
    // Until the "import" question is answered yes, whatever unlessYes gives back is returned and
    // nothing is imported.
    if (auto stop = app::unlessYes(answers, {"import", question})) return *stop;
    // The national database is read from its PlayerNameDatabase table, a unit database from
    // PlayerNames.
    return importUnitNames(ctx, members, source.file, source.national ? "PlayerNameDatabase" : "PlayerNames",
                           source.keptCopy, answers);
}

}  // namespace kestrova::units
