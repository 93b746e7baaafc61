#pragma once
// The player files the table-top units read names from, written after the NBO's member list is
// downloaded: the national player database of the units' control program (its PlayerNameDatabase
// table) and the tablets' names file.
#include <filesystem>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "players/MembersFile.h"

namespace kestrova::units {

/// A member of the NBO's list as the units see it: the number as Clean gives it, and the name.
struct ListedPlayer {
    std::string id;
    std::string first, surname;
};
/// The lines of the member list `listText` whose first field is a number, in list order.
std::vector<ListedPlayer> listedPlayers(const std::string& listText);

/// The folder the other programs' files sit under when no setting names one: the system drive on
/// Windows, the user's data folder elsewhere.
std::filesystem::path systemDriveFolder();

/// The control program's national player database: "BMPlayerDB" with the unit engine's extension in
/// the folder of its setting "BMPlayerDBLocation" (default the system drive's "Bridgemate").
std::filesystem::path nationalPlayerDatabasePath(const app::SettingsStore& settings);

/// The national player database to read names from: the engine's file when it exists, else the
/// control program's own "BMPlayerDB.mdb" in the same folder (read through the Access reader).
std::filesystem::path nationalPlayerDatabaseToRead(const app::SettingsStore& settings);

/// Replaces the rows of the national player database's "PlayerNameDatabase" with one row per listed
/// player: "id" the number, "Name" the first 18 characters of first name and surname, and "StrId" the
/// number when the table has that column. One transaction: the table is never left half-filled.
/// Refused, with where to set it, when the database does not exist.
app::Outcome setNationalPlayerDatabase(const std::filesystem::path& database, const std::string& nbo,
                                       const std::vector<ListedPlayer>& listed);

/// The tablets' names file: the system drive's "Kobar\Tabulon\BridgeTab_names.txt", or the file of
/// the setting Vortell/"Bridgemate"/"TabletNamesFile".
std::filesystem::path tabletNamesPath(const app::SettingsStore& settings);

/// Rewrites the tablets' names file when it exists (otherwise leaves it alone and says nothing): a line
/// "PID,first name surname" per player of the club's database, then "number,first name surname" per
/// listed player. Written whole or not at all.
app::Outcome setTabletNames(const players::MembersFile& members, const std::string& nbo,
                            const std::vector<ListedPlayer>& listed, const std::filesystem::path& namesFile);

/// Both files from the downloaded member list of the context's NBO (`ctx.nboListFile`); the messages of
/// each, in order.
std::vector<app::Outcome> setUnitPlayerFiles(app::Context& ctx, const players::MembersFile& members);

/// What "Download NBO List" gives: what the download told (a WBU list that failed to download), the
/// message of the download, then those of the units' files.
struct MemberListDownload {
    std::vector<app::Outcome> told;
    std::string message;
    std::vector<app::Outcome> unitFiles;
};
/// "Download NBO List": asks "Download the latest <NBO> Members file?" (id "download"), downloads the
/// context's NBO's member list to `ctx.nboListFile` (players::downloadNBOList, whose question it gives
/// back), then writes the units' player files from it.
app::Step<app::Expected<MemberListDownload>> downloadMemberList(app::Context& ctx,
                                                                const players::MembersFile& members,
                                                                const app::Answers& answers);

}  // namespace kestrova::units
