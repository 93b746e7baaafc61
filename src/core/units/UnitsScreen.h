#pragma once
// What the units screen computes: the suspicious scores of the session, and the command line that
// starts the units' control program.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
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

/// What "Launch BCS" starts: the control program and its command line.
struct ControlLaunch {
    std::string program;      ///< the control program's file
    std::string commandLine;  ///< the program and its arguments, as one line
    bool concurrent = false;  ///< the units run concurrently with another control program
};

/// "Launch BCS" for the unit database `database` of the open event: refused with Reason::NotFound when
/// the control program is not installed here, and while it already runs; then asks to launch it with
/// or without a server reset (id "launch"). Gives what to start: the hand records are sent when the
/// session's first component has a deal file in the program's Deals folder. Every step is logged to
/// the unit log.
app::Step<app::Expected<ControlLaunch>> prepareControlLaunch(app::Context& ctx, events::OpenEvent& open,
                                                             const std::filesystem::path& database,
                                                             bool resetServer, const app::Answers& answers);
/// After the start of `launch` was tried: logged when it `started`, else the refusal naming the program.
app::Outcome controlProgramStarted(app::Context& ctx, const ControlLaunch& launch, bool started);

}  // namespace kestrova::units
