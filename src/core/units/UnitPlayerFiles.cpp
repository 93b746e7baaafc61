/*
 * Sets up the player-name files the table-top units and tablets read, from the national member
 * list. listedPlayers turns the list's CSV text into numbered players. setNationalPlayerDatabase
 * replaces the PlayerNameDatabase table with them, and setTabletNames writes the in-use members
 * and the listed players to the tablet names file, but only when that file already exists. Paths
 * come from settings, with defaults under systemDriveFolder. downloadMemberList asks, downloads
 * the list, and only then runs setUnitPlayerFiles, which does both.
 */
#include "units/UnitPlayerFiles.h"

#include <cstdlib>

#include "app/IniFile.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/Cp1252.h"
#include "platform/Platform.h"
#include "players/NboList.h"
#include "players/Ranks.h"
#include "units/UnitOptions.h"
#include "units/UnitSetup.h"

namespace kestrova::units {

namespace fs = std::filesystem;
using app::Outcome;
using app::Reason;

namespace {

std::string unquoted(std::string_view v) {
    std::string out = app::trim(v);
    // Only one pair of outer quotes is removed, and the text is trimmed again inside them.
    if (out.size() >= 2 && out.front() == '"' && out.back() == '"') out = out.substr(1, out.size() - 2);
    return app::trim(out);
}

/// The first `n` characters of UTF-8 text (never a character cut in two).
std::string firstCharacters(const std::string& text, size_t n) {
    size_t at = 0;
    for (size_t count = 0; at < text.size() && count < n; ++count) {
        // Bytes of the form 10xxxxxx continue a character, so only lead bytes are counted: with n
        // = 2, "Zoë" gives "Zo", and with n = 3 the two bytes of "ë" are both kept.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return text.substr(0, at);
}

std::string fullName(const std::string& first, const std::string& surname) {
    // The outer trim drops the joining space when either part is empty.
    return app::trim(app::trim(first) + " " + app::trim(surname));
}

}  // namespace

std::vector<ListedPlayer> listedPlayers(const std::string& listText) {
    std::vector<ListedPlayer> out;
    for (std::string_view line : app::split(listText, '\n')) {
        // Removes the "\r" of a "\r\n" line ending so it does not stay on the last field.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view f[3];
        size_t start = 0;
        // Only the first three comma-separated fields are read; more are ignored, and fields that
        // are missing stay empty.
        for (int i = 0; i < 3; ++i) {
            const size_t comma = line.find(',', start);
            f[i] = line.substr(std::min(start, line.size()),
                               comma == std::string_view::npos ? std::string_view::npos : comma - start);
            if (comma == std::string_view::npos) {
                start = line.size();
                break;
            }
            start = comma + 1;
        }
        const std::string number = unquoted(f[0]);
        // A line whose first field is blank or not a number, such as a heading line, is skipped.
        if (number.empty() || !app::isNumeric(number)) continue;
        out.push_back({players::cleanNumber(number), unquoted(f[1]), unquoted(f[2])});
    }
    return out;
}

fs::path systemDriveFolder() {
#ifdef _WIN32
    // On Windows this is the SystemDrive folder, or "C:\" when the variable is unset or empty;
    // elsewhere it is the user data folder.
    if (const char* d = std::getenv("SystemDrive"); d && *d) return fs::path(std::string(d) + "\\");
    return fs::path("C:\\");
#else
    return platform::userDataFolder();
#endif
}

fs::path nationalPlayerDatabasePath(const app::SettingsStore& settings) {
    const std::string folder = app::read(settings, app::settings::kUnitPlayerDatabaseFolder,
                                         (systemDriveFolder() / "Bridgemate").string());
    return fs::path(folder) / "BMPlayerDB.sqlite";
}

fs::path nationalPlayerDatabaseToRead(const app::SettingsStore& settings) {
    const fs::path own = nationalPlayerDatabasePath(settings);
    std::error_code ec;
    // The .sqlite file is used when it exists; otherwise the .mdb path in the same folder is
    // returned without checking that it exists.
    if (fs::is_regular_file(own, ec)) return own;
    return own.parent_path() / "BMPlayerDB.mdb";
}

Outcome setNationalPlayerDatabase(const fs::path& database, const std::string& nbo,
                                  const std::vector<ListedPlayer>& listed) {
    std::error_code ec;
    if (!fs::is_regular_file(database, ec))
        return Outcome::refused(
            Reason::NotFound,
            nbo + " National Database (" + database.filename().string() +
                ") for Bridgemate not found.\nSet it by Bridgemate Scoring > Admin > Set NBO "
                "Database button.\nYou are recommended to use " +
                (systemDriveFolder() / "Bridgemate" / database.filename()).string());
    try {
        auto db = unitDatabase(database);
        auto c = db->open();
        // The optional StrId column is looked up once, before the transaction; when present it
        // gets the number as text.
        const bool strId = c->fieldExists("PlayerNameDatabase", "strId");
        // The table is emptied and refilled inside one transaction, so it ends up holding only the
        // listed players; each name is cut to its first 18 characters.
        c->transaction([&] {
            c->deleteAll("PlayerNameDatabase");
            for (const ListedPlayer& p : listed) {
                Row row{{"id", Value{static_cast<long long>(std::atoll(p.id.c_str()))}},
                        {"Name", Value{firstCharacters(fullName(p.first, p.surname), 18)}}};
                if (strId) row.set("StrId", Value{p.id});
                c->insert("PlayerNameDatabase", row);
            }
        });
    } catch (const UnitDbError& e) {
        return Outcome::refused(Reason::Failed, "Cannot write " + database.string() + ": " + e.what());
    }
    return Outcome::done(nbo + " Database now set for Bridgemate use in " + database.string());
}

fs::path tabletNamesPath(const app::SettingsStore& settings) {
    const std::string set = app::read(settings, app::settings::kTabletNamesFile);
    if (!app::trim(set).empty()) return fs::path(app::trim(set));
    return systemDriveFolder() / "Kobar" / "Tabulon" / "BridgeTab_names.txt";
}

Outcome setTabletNames(const players::MembersFile& members, const std::string& nbo,
                       const std::vector<ListedPlayer>& listed, const fs::path& namesFile) {
    std::error_code ec;
    // No names file means nothing to do: done with no message, so setUnitPlayerFiles leaves it out
    // of its report.
    if (!fs::is_regular_file(namesFile, ec)) return Outcome::done();
    std::string text;
    // In-use members come first, each as PID and full name, then every listed player; a number
    // present in both appears twice.
    members.forEachInUse([&](const players::MemberRecord& r) {
        text += std::to_string(r.PID) + "," + fullName(r.FirstName, r.Surname) + "\r\n";
    });
    for (const ListedPlayer& p : listed) text += p.id + "," + fullName(p.first, p.surname) + "\r\n";
    try {
        // The text is converted from UTF-8 to Windows-1252 before the atomic write.
        app::writeFileAtomically(namesFile, events::utf8ToCp1252(text));
    } catch (const std::exception& e) {
        return Outcome::refused(Reason::Failed, "Cannot write " + namesFile.string() + ": " + e.what());
    }
    return Outcome::done(nbo + " Database now set for BridgeTab use in " + namesFile.string());
}

std::vector<Outcome> setUnitPlayerFiles(app::Context& ctx, const players::MembersFile& members) {
    const auto listed = listedPlayers(players::readText(ctx.nboListFile));
    std::vector<Outcome> out;
    // The national database's outcome is always reported; the tablet one only when it failed or
    // has something to say.
    out.push_back(setNationalPlayerDatabase(nationalPlayerDatabasePath(ctx.settings), ctx.nbo, listed));
    Outcome tablets = setTabletNames(members, ctx.nbo, listed, tabletNamesPath(ctx.settings));
    if (!tablets.ok || !tablets.message.empty()) out.push_back(std::move(tablets));
    return out;
}

app::Step<app::Expected<MemberListDownload>> downloadMemberList(app::Context& ctx,
                                                                const players::MembersFile& members,
                                                                const app::Answers& answers) {
    using Result = app::Expected<MemberListDownload>;
    // Nothing is downloaded until the "download" question is answered yes.
    if (auto stop = app::unlessYes<Result>(answers,
                                           {"download", "Download the latest " + ctx.nbo + " Members file?"}))
        return *stop;
    auto step = players::downloadNBOList(ctx, ctx.nbo, ctx.nboListFile, answers);
    // A question from the download goes back to the caller unchanged, to be answered before
    // calling again.
    if (auto* q = std::get_if<app::Question>(&step)) return *q;
    Outcome o = std::get<Outcome>(std::move(step));
    // A failed download is returned as is, and the unit files are not touched.
    if (!o) return Result(o);
    MemberListDownload d;
    // The download's own message is kept in `told` and shown along with the set-up results.
    if (!o.message.empty()) d.told.push_back(std::move(o));
    d.message = ctx.nbo + " Members File downloaded to " + ctx.nboListFile.string() + "\n" + ctx.nbo +
                " Members File downloaded. Setting up for Bridgemate (and BridgeTab if Names file exists)...";
    d.unitFiles = setUnitPlayerFiles(ctx, members);
    return Result(std::move(d));
}

}  // namespace kestrova::units
