#pragma once
// What the units screen computes: the suspicious scores of the session, and the command line that
// starts the units' control program.
#include <filesystem>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "events/OpenEvent.h"

namespace kestrova::units {

/// Why a score is worth a second look. The number is the code the screen shows beside each entry.
enum class SuspiciousReason {
    SixOvertricks = 1,  ///< six or more overtricks
    SixUndertricks = 2,
    BothDeclaredSpades = 3,  ///< both sides declared spades on the board
    BothDeclaredHearts = 4,
    BothDeclaredDiamonds = 5,
    BothDeclaredClubs = 6,
    BothDeclaredNotrump = 7,  ///< both sides declared notrump from the 2 level
    BigScoresBothWays = 8,    ///< scores above 600 for North-South and for East-West
};

/// A score worth a second look.
struct SuspiciousScore {
    std::string section;
    int board = 0;
    std::string text;
    int slot = 0;  ///< the component ("SecRec")
    SuspiciousReason reason = SuspiciousReason::SixOvertricks;
};

/// An entry the scorer ticked to leave out of the list.
struct ExcludedScore {
    SuspiciousReason reason = SuspiciousReason::SixOvertricks;
    int board = 0;
    int slot = 0;
    auto operator<=>(const ExcludedScore&) const = default;
};

/// The suspicious scores of the components in force, board by board, without those in `excluded`.
std::vector<SuspiciousScore> suspiciousScores(events::OpenEvent& open,
                                              const std::vector<ExcludedScore>& excluded = {});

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
