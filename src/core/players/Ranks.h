#pragma once
// The tables of the player database: masterpoint rank titles per NBO and their codes in the NBO's
// files, grade bands, county codes, stratification levels and handicaps, and the cleaning of a
// membership number taken from outside.
#include <string>
#include <string_view>
#include <vector>

#include "app/Context.h"

namespace kestrova::players {

/// The NBO codes in the order of the NBO chooser, with their full names.
struct NboEntry {
    const char* code;
    const char* name;
};
const std::vector<NboEntry>& nboChoices();

/// Builds the rank title lists of every NBO (run once at start-up; later calls change nothing).
void initialiseMPRanks(app::Context& ctx);
/// The ordered rank titles of `nbo`, 0 the lowest; the EBU and the WBU share one list. Unknown: empty.
const std::vector<std::string>& rankTitles(std::string_view nbo);
/// The title of rank position `position` for `nbo`, empty outside the list.
std::string rankTitle(std::string_view nbo, int position);
/// The position of a title in the list of `nbo`, -1 when absent.
int rankPosition(std::string_view nbo, std::string_view title);

/// The numeric rank code of a position as the NBO's files carry it: the EBU and WBU codes (higher for
/// lower ranks; 0 for a position outside the list), or for other NBOs the position itself.
std::string mpCode(std::string_view nbo, int position);
/// The position of a rank code: the EBU and WBU tables (codes of no title give 0), or for other NBOs the
/// code itself when it is below 500, else 0.
int mplIndex(std::string_view nbo, long code);

/// The name of a grade band 0..16 ("None", "Ace-S" ... "Two"); any other number "None".
std::string gradeBandLabel(int band);
/// The band of a name, 0 when unknown (compared without regard to case).
int gradeBandNumber(std::string_view name);
/// The grade band names as the details grid lists them ("--", "AceS" ... "Two"), position = band.
const std::vector<std::string>& gradeBandChoices();

/// The county name of an EBU three-letter code; any other text comes back trimmed but unchanged.
std::string countyName(std::string_view code);

/// A membership number taken from outside: NULs removed, leading "0"s dropped, trimmed.
std::string cleanNumber(std::string_view text);

/// The leading number of a text (0 when there is none): "12abc" gives 12, "-3" gives -3.
long leadingNumber(std::string_view text);

/// How the stratification level is chosen and its thresholds.
struct StratSettings {
    bool byGrade = false;  ///< "optGradeBand"; otherwise by rank ("optRank")
    int stratB = 48, stratC = 31, stratD = 13;
    int gradeBandB = 4, gradeBandC = 7, gradeBandD = 10;
    bool setHandicaps = true;  ///< "Handicaps by Grade (-6 to 6)"

    /// The settings of `Vortell`/"Members" (rank defaults 48, 31, 13 for the EBU and WBU, else 0).
    static StratSettings load(const app::SettingsStore& settings, std::string_view nbo);
    void save(app::SettingsStore& settings) const;
    /// The level of a rank position.
    std::string levelByRank(int position) const;
    /// The level of a grade band.
    std::string levelByGrade(int band) const;
    /// The refusal of thresholds that are out of order, empty when they are ordered.
    std::string orderError() const;
};

/// The handicap of a grade band: band - 10 above band 4, else -6.
int handicapForBand(int band);

}  // namespace kestrova::players
