#pragma once
// Club look-up: the national organisation's published club list, from which the event details
// screen takes a club's name and number.
#include <filesystem>
#include <string>
#include <vector>

#include "app/Context.h"
#include "events/Outcome.h"

namespace kestrova::events {

struct ClubEntry {
    std::string name;
    /// As listed; `clubNumberText` gives the number to show.
    std::string number;
};

/// Finds the club list of `country`: England downloads the EBU's list to `CommonDataFolder`
/// "ClubsEBU.csv", Scotland the SBU's to "ClubsSBU.csv" (address settings `Vortell`/"Downloads"/
/// "EBUClubs" and "SBUClubs"; a list fetched earlier serves when the download fails), Wales uses an
/// existing "ClubsWBU.csv". Refused for other countries and when no list is there.
Outcome clubListFile(app::Context& ctx, const std::string& country, std::filesystem::path& file);

/// Every non-blank line of the list but the last, split at commas: England and Wales take field 1
/// as the name and field 3 as the number, Scotland field 2 and field 1.
std::vector<ClubEntry> readClubList(const std::filesystem::path& file, const std::string& country);

/// The first club whose name begins with `typed` (ignoring case), -1 when none.
int completeClub(const std::vector<ClubEntry>& clubs, const std::string& typed);

/// OK in the look-up window: the first club whose name begins with `text`; refused with
/// "Invalid Club Name" when none does.
Outcome chooseClub(const std::vector<ClubEntry>& clubs, const std::string& text, ClubEntry& chosen);

/// A club number as shown: leading zeros and trailing spaces removed.
std::string clubNumberText(const std::string& number);

}  // namespace kestrova::events
