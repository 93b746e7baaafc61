#pragma once
// What the units screen computes: the suspicious scores of the session, and the command line that
// starts the units' control program.
#include <array>
#include <string>
#include <vector>

#include "events/OpenEvent.h"

namespace kestrova::units {

/// A score worth a second look.
struct SuspiciousScore {
    std::string section;
    int board = 0;
    std::string text;
    int slot = 0;    ///< the component ("SecRec")
    int reason = 0;  ///< 1, 2: six or more over- or undertricks; 3-7: both sides declared the strain
                     ///< (spades, hearts, diamonds, clubs, notrump from the 2 level); 8: scores above
                     ///< 600 both ways
};

/// The suspicious scores of the components in force, board by board. Entries whose (reason, board,
/// slot) is in `excluded` are left out.
std::vector<SuspiciousScore> suspiciousScores(events::OpenEvent& open,
                                              const std::vector<std::array<int, 3>>& excluded = {});

/// The switches of the launch: "/s /r" with a server reset, else "/r"; "/pi" for concurrent units;
/// " /h:[1,2,...]" when the first section has a deal file (`handRecordSections` components).
std::string launchSwitches(bool resetServer, bool concurrent, int handRecordSections);
/// The control program's command line for the unit type.
std::string launchCommandLine(const std::string& unitType, const std::string& program,
                              const std::string& database, const std::string& switches);

}  // namespace kestrova::units
