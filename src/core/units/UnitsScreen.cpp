/*
 * Finds boards whose results look wrong in the session's components, and prepares the start of the
 * control program. prepareControlLaunch checks that the program file exists and is not already
 * running, and asks the "launch" question. Once the scorer answers yes, it builds the command line
 * from launchSwitches and launchCommandLine. The caller starts that command line and then reports
 * the result to controlProgramStarted, which logs a successful start.
 */
#include "units/UnitsScreen.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "app/UnitLog.h"
#include "events/EventRounds.h"
#include "scoring/Scores.h"
#include "units/UnitSetup.h"

namespace kestrova::units {

namespace {

// One real result of a board at one table: the two teams, the North-South score, the contract with
// its spaces removed, the trimmed result text and the declarer.
struct Played {
    int ns = 0, ew = 0, score = 0;
    std::string contract, result;
    char declarer = ' ';
};

// Any other character, including the blank default, counts as East-West in the both-ways test.
bool northSouth(char d) { return d == 'N' || d == 'S'; }

}  // namespace

// First gathers every counted result of each board per component, then raises each flag at most
// once per board and reason.
std::vector<SuspiciousScore> suspiciousScores(events::OpenEvent& open,
                                              const std::vector<ExcludedScore>& excluded) {
    using R = SuspiciousReason;
    std::vector<SuspiciousScore> out;
    // A flag is dropped when its reason, board and slot match an excluded entry; the section is
    // not compared.
    std::set<ExcludedScore> skip(excluded.begin(), excluded.end());
    auto add = [&](int slot, const std::string& section, int board, R reason, const std::string& text) {
        if (skip.count({reason, board, slot})) return;
        out.push_back({section, board, text, slot, reason});
    };
    for (int slot : open.sessionComponents()) {
        const auto& rec = open.store().slot(slot);
        const auto& c = rec.event;
        const std::string section = app::trim(c.SectionName);
        // Every real result of each board at the component's tables, by the board as stored.
        std::map<int, std::vector<Played>> boards;
        // The tables are capped at kMaxTables even when NumTables is larger.
        for (int t = 1; t <= std::min<int>(c.NumTables, events::kMaxTables); ++t)
            for (int b = 1; b <= events::kMaxBoards; ++b) {
                const auto& cc = rec.contracts.at(b, t);
                const int s = cc.NSScore;
                // Scores of 0, Unscored, and any above 7600 or below -7600 are not counted as
                // results.
                if (s == 0 || s == scoring::Unscored || s > 7600 || s < -7600) continue;
                Played p;
                p.ns = rec.boards.at(b, t).NSTeam;
                p.ew = rec.boards.at(b, t).EWTeam;
                p.score = s;
                // Blanks are removed so that the strain test below reads the level at index 0 and
                // the strain at index 1.
                for (char ch : scoring::contractText(cc.Contract))
                    if (ch != ' ') p.contract += ch;
                p.result = app::trim(scoring::resultText(rec.boards.at(b, t).ResultFlag));
                p.declarer = cc.Declarer;
                boards[b].push_back(p);
            }
        static const char* strains[] = {"Spades", "Hearts", "Diamonds", "Clubs", "NT at 2+ level"};
        static const R bothDeclared[] = {R::BothDeclaredSpades, R::BothDeclaredHearts,
                                         R::BothDeclaredDiamonds, R::BothDeclaredClubs,
                                         R::BothDeclaredNotrump};
        for (const auto& [b, list] : boards) {
            for (const auto& p : list) {
                // A result that does not parse raises neither flag. Both flags share one text, for
                // example "3 v 7 > 6 Overtricks/Undertricks".
                auto n = app::parseInt(p.result);
                const std::string teams = std::to_string(p.ns) + " v " + std::to_string(p.ew);
                if (n && *n >= 6)
                    add(slot, section, b, R::SixOvertricks, teams + " > 6 Overtricks/Undertricks");
                if (n && *n <= -6)
                    add(slot, section, b, R::SixUndertricks, teams + " > 6 Overtricks/Undertricks");
            }
            // For each strain the board is flagged when at least one North-South and at least one
            // East-West declarer played it. A "1N" is skipped because '1' < '2', so only notrump
            // at level 2 or more counts.
            for (int k = 0; k < 5; ++k) {
                const char strain = "SHDCN"[k];
                bool byNS = false, byEW = false;
                for (const auto& p : list) {
                    if (p.contract.size() < 2 || p.contract[1] != strain) continue;
                    if (strain == 'N' && p.contract[0] < '2') continue;
                    (northSouth(p.declarer) ? byNS : byEW) = true;
                }
                if (byNS && byEW)
                    add(slot, section, b, bothDeclared[k], std::string(" Both NS/EW in ") + strains[k]);
            }
            // Flags a board where one table has a North-South score above 600 and another has one
            // below -600, for example 620 and -650.
            bool nsBig = false, ewBig = false;
            for (const auto& p : list) {
                if (p.score > 600) nsBig = true;
                if (p.score < -600) ewBig = true;
            }
            if (nsBig && ewBig) add(slot, section, b, R::BigScoresBothWays, " NS & EW have scores > 600");
        }
    }
    return out;
}

// Worked example: a server reset, concurrent mode and 3 sections give "/s /r/pi /h:[1,2,3]".
// Without a reset, without concurrent mode and with 0 sections the result is just "/r".
std::string launchSwitches(bool resetServer, bool concurrent, int handRecordSections) {
    std::string s = resetServer ? "/s /r" : "/r";
    if (concurrent) s += "/pi";
    if (handRecordSections > 0) {
        s += " /h:[1";
        for (int i = 2; i <= handRecordSections; ++i) s += "," + std::to_string(i);
        s += "]";
    }
    return s;
}

// BridgePhone ignores the switches. BridgePad puts the path in quotes inside the brackets. Any
// other type gives, for program P, database D and switches "/r", the line "P /f:[D] /r".
std::string launchCommandLine(const std::string& unitType, const std::string& program,
                              const std::string& database, const std::string& switches) {
    if (unitType == "BridgePhone") return program + " Brindlow " + database + " Start " + " WLAN";
    if (unitType == "BridgePad") return program + " /f:\"[" + database + "]\" " + switches;
    return program + " /f:[" + database + "] " + switches;
}

// Each refusal logs the click first. The question is returned again on every call until an answer
// for "launch" is supplied.
app::Step<app::Expected<ControlLaunch>> prepareControlLaunch(app::Context& ctx, events::OpenEvent& open,
                                                             const std::filesystem::path& database,
                                                             bool resetServer, const app::Answers& answers) {
    using Result = app::Expected<ControlLaunch>;
    using app::Outcome;
    auto& st = ctx.settings;
    const auto clicked = [&] { app::unitLog(ctx, "Command Launch BCS clicked"); };
    ControlLaunch launch;
    launch.program = controlProgramPath(ctx);
    std::error_code ec;
    if (!std::filesystem::exists(launch.program, ec)) {
        clicked();
        return Result(
            Outcome::refused(app::Reason::NotFound,
                             "BCS Program File does not exist?\r\nSet the File with BCS Admin Tab > \"Set "
                             "BCS Program\" button"));
    }
    if (controlProgramRunning(ctx)) {
        clicked();
        app::unitLog(ctx, "Error - BCS Control Program already running");
        return Result(
            Outcome::refused(app::Reason::NotAllowed,
                             "BCS Control Program already running. \r\n(If BCS Program not visible, "
                             "right-click an empty task bar area to show running programs)"));
    }
    // This note ends both the question and the log line, so the scorer sees whether player numbers
    // will be entered.
    const std::string note = !app::read(st, app::settings::kPlayerNumberEntry) ? "/ No Player Number Entry"
                                                                               : "/ Player Number Entry";
    launch.concurrent = app::read(st, app::settings::kUnitsTakeNamesFromControlProgram);
    const std::string c = launch.concurrent ? "Concurrent " : "";
    const std::string type = unitType(st);
    const auto comps = open.sessionComponents();
    std::string question;
    if (resetServer) {
        // The question names the first component's FirstRound, raised to 1 when it is 0 or less.
        // With no components it names round 1.
        int first = 1;
        if (!comps.empty()) first = std::max<int>(open.store().slot(comps[0]).event.FirstRound, 1);
        question =
            "Launch " + c + type + " program with Server Reset " + note +
            "?\r\n\r\nThis resets the Server and uploads it with new Movement Data. \r\nThe Bridge Table "
            "Top Units will start from Round " +
            std::to_string(first);
    } else {
        question =
            "Launch " + c + type + " program without Server Reset " + note +
            "?\r\n\r\nThis recovers a previously running Session without changing any Movement Data or "
            "clearing any Results. ";
    }
    const auto yes = answers.of("launch");
    if (!yes) return app::Question{"launch", question};
    // The click and the kind of launch are logged once the scorer has answered, whatever the answer.
    clicked();
    app::unitLog(ctx, std::string("Launch Tabulon Software (") + (resetServer ? "with" : "without") +
                          " Server Reset)" + note);
    if (!*yes) return Result(Outcome::declined());
    // Hand records are sent for every component only when the first component's deal file exists
    // under the Deals folder. Three components then give "/h:[1,2,3]"; otherwise no /h switch is
    // added.
    int deals = 0;
    if (!comps.empty()) {
        const std::string dealFile = app::trim(open.store().slot(comps[0]).event.DealFile);
        if (!dealFile.empty() && std::filesystem::exists(ctx.programFolder / "Deals" / dealFile, ec))
            deals = static_cast<int>(comps.size());
    }
    launch.commandLine = launchCommandLine(type, launch.program, database.string(),
                                           launchSwitches(resetServer, launch.concurrent, deals));
    return Result(std::move(launch));
}

// Called after the caller tries to start launch.commandLine. A failed start is refused with the
// critical icon and is not written to the unit log.
app::Outcome controlProgramStarted(app::Context& ctx, const ControlLaunch& launch, bool started) {
    if (!started)
        return app::Outcome::refused(
            app::Reason::Failed,
            "Error (cannot start " + launch.program +
                ") in procedure BMProStarted of Form UnitsScreen\r\nPlease ensure you "
                "have set the correct BCS Program (Set BCS Location button)",
            app::Icon::Critical);
    app::unitLog(ctx, std::string(launch.concurrent ? "Concurrent " : "") + "Tabulon started");
    return app::Outcome::done();
}

}  // namespace kestrova::units
