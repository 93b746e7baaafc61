#pragma once
// The victory point scales an event's VPScale byte names, and everything the program says or counts
// about each one in a single table: its names on the screens, in captions and on the command line,
// its full score, the VPs of a drawn match and of a bye. The conversions themselves are in
// scoring/VPScales.
#include <span>
#include <string>
#include <string_view>

namespace kestrova::events {

/// Codes of the event's VPScale byte.
enum VPScaleCode : int {
    ScaleEBU = 0,     ///< EBU (pre-September 2013), 20 points
    ScaleSBU = 1,     ///< SBU, 20 points
    ScaleWBF = 2,     ///< WBF (pre-2013), 25 points
    ScaleIRL = 3,     ///< IRL, 25 points
    ScaleACBL20 = 4,  ///< ACBL, 20 points
    ScaleACBL30 = 5,  ///< ACBL, 30 points
    ScaleWBFC = 6,    ///< WBF 2013 continuous, 20 points
    ScaleWBFD = 7,    ///< WBF 2013 discrete, 20 points
};

struct VPScaleInfo {
    VPScaleCode code;
    const char* shortName;    ///< on the VP scale grid and in messages: "EBU", ..., "WBF-D"
    const char* commandName;  ///< on the command line: "ebu", ..., "wbf-d"
    const char* listItem;     ///< in the event details screen's "VP Scale" list
    const char* label;        ///< in the event details caption: "EBU VPs", ...
    const char* suffix;       ///< after "Imps" in the event list's scoring text: "->EBUVPs", ...
    const char* confirm;      ///< after "Imps->VPs" in the movement confirmation: " EBU VP Scale", ...
    int fullScore;            ///< the most one team can score: 20, 25 or 30
    int drawVPs;              ///< each team's VPs of a drawn match: 10 or 15; a match shares twice this
    float byeVPs;             ///< the VPs of a team without an opponent: 14 or 18
};

/// The scale of a code, nullptr for a code no scale has (the files may hold any byte).
const VPScaleInfo* vpScaleInfo(int code);
/// Every scale, in the order the "VP Scale" list and the command line offer them (the current WBF
/// scales first).
std::span<const VPScaleInfo> vpScalesInListOrder();
/// The short name of a scale, "" for an unknown code.
std::string vpScaleShortName(int code);
/// The full score of a scale (20, 25 or 30), 0 for an unknown code.
int vpScaleFullScore(int code);
/// The scale of a command-line name (as in the table, lower case), nullptr for none.
const VPScaleInfo* vpScaleByCommandName(std::string_view name);
/// The command-line names in list order, "wbf-d, wbf-c, ... or wbf" (or with other separators).
std::string vpScaleCommandNames(std::string_view separator = ", ", std::string_view lastSeparator = " or ");

}  // namespace kestrova::events
