/*
 * Looks up clubs for the event details screen. clubListFile picks the list file for a country,
 * downloading it first for two of the countries. readClubList parses that file into name and
 * number entries. completeClub and chooseClub match typed text against names by prefix, and
 * chooseClub hands back the entry with its number in the form clubNumberText gives.
 */
#include "events/ClubLookup.h"

#include <fstream>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventCodes.h"
#include "events/ListDownload.h"

namespace kestrova::events {

namespace fs = std::filesystem;

Outcome clubListFile(app::Context& ctx, const std::string& country, fs::path& file) {
    std::string c = app::trim(country);
    std::error_code ec;
    if (c == "England") {
        file = ctx.commonDataFolder / "ClubsEBU.csv";
        // The download's result is not checked; the existence test below decides, so a list
        // fetched earlier still serves.
        downloadList(ctx, app::read(ctx.settings, app::settings::kEbuClubListAddress), file);
    } else if (c == "Scotland") {
        file = ctx.commonDataFolder / "ClubsSBU.csv";
        downloadList(ctx, app::read(ctx.settings, app::settings::kSbuClubListAddress), file);
    } else if (c == "Wales") {
        file = ctx.commonDataFolder / "ClubsWBU.csv";
    } else {
        // The country must match exactly after trimming, so "england" is refused.
        return Outcome::refused("Lookup only available if Country = England, Scotland or Wales!");
    }
    if (!fs::exists(file, ec)) return Outcome::refused("Club list " + file.string() + " not found");
    return Outcome::done();
}

std::vector<ClubEntry> readClubList(const fs::path& file, const std::string& country) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Strips a trailing CR so that CR LF line endings do not end up in the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!app::trim(line).empty()) lines.push_back(line);
    }
    // The last non-blank line is always dropped and never becomes a club, even when it is the only
    // line.
    if (!lines.empty()) lines.pop_back();
    bool scotland = app::trim(country) == "Scotland";
    std::vector<ClubEntry> clubs;
    for (auto& line : lines) {
        auto f = app::split(line, ',');
        // Padding to three fields lets short lines give empty names or numbers instead of indexing
        // past the end.
        f.resize(std::max<size_t>(f.size(), 3));
        ClubEntry e;
        e.name = app::trim(scotland ? f[1] : f[0]);
        // The number is kept untrimmed; clubNumberText cleans it when a club is chosen.
        e.number = scotland ? f[0] : f[2];
        clubs.push_back(e);
    }
    return clubs;
}

int completeClub(const std::vector<ClubEntry>& clubs, const std::string& typed) {
    if (typed.empty()) return -1;
    for (size_t i = 0; i < clubs.size(); ++i)
        if (app::startsWithI(clubs[i].name, typed)) return static_cast<int>(i);
    return -1;
}

Outcome chooseClub(const std::vector<ClubEntry>& clubs, const std::string& text, ClubEntry& chosen) {
    int i = completeClub(clubs, text);
    if (i < 0) return Outcome::refused("Invalid Club Name");
    chosen = clubs[static_cast<size_t>(i)];
    chosen.number = clubNumberText(chosen.number);
    return Outcome::done();
}

std::string clubNumberText(const std::string& number) {
    std::string n = app::trimRight(number);
    size_t i = 0;
    while (i < n.size() && (n[i] == '0' || n[i] == ' ')) ++i;
    return n.substr(i);
}

}  // namespace kestrova::events
