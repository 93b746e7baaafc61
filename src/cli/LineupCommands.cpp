// lineup: the seating lineups of an event's teams, set, shown, initialised and copied to the end of
// play as the lineup screen does.
#include <memory>

#include "Cli.h"
#include "events/EventList.h"
#include "players/Lineups.h"

namespace kestrova::cli {

namespace {

// Parses the lineup subcommand into a shared flag set, checks that exactly one action was asked
// for, and then opens the slot's control event. That action does one of four things: shows one
// team's lineup per round, initialises every lineup, copies a round's lineup onward for one team
// or for all teams, or sets the four seats of one round. Every changing path yields an Outcome,
// and require checks it before the event is saved. After a change, the named team's table is
// printed again; pairText builds each pair's text and leaves out unset seats.
struct LineupFlags {
    std::string slot, team, round, copyFrom;
    std::vector<std::string> seats;
    bool show = false, init = false, all = false;
};

/// The pair's two names as the line-up print joins them: each set seat's name (its number when it has
/// none), joined by " & ".
std::string pairText(const players::EventNames& names, int team, int first, int second) {
    std::string out;
    // Seat number 0 means the seat is not set and adds nothing, so seats 3 and 5 give "3 <name> &
    // 5 <name>", seats 0 and 5 give "5 <name>", and seats 0 and 0 give an empty cell.
    for (int m : {first, second}) {
        if (m == 0) continue;
        std::string name = names.playerName(team, m);
        if (!out.empty()) out += " & ";
        out += std::to_string(m) + (name.empty() ? "" : " " + name);
    }
    return out;
}

void showTeam(Env& env, players::Lineups& lu, int team) {
    World& w = env.world();
    // The names come from the slot of the event that is open, which runLineup opens with
    // openControl before it calls here.
    const auto& names = w.names().combineNames(w.store(), w.openEvent().slot());
    const std::string name = names.teamName(team);
    env.out << "Team " << team << (name.empty() ? "" : " " + name) << "\n";
    std::vector<std::vector<std::string>> rows{{"Rd", "North-South", "East-West"}};
    // The table has one row per round from 1 to roundCount. Seats 0 and 1 form the North-South
    // pair and seats 2 and 3 the East-West pair.
    for (int r = 1; r <= lu.roundCount(); ++r) {
        const auto s = lu.seats(team, r);
        rows.push_back(
            {std::to_string(r), pairText(names, team, s[0], s[1]), pairText(names, team, s[2], s[3])});
    }
    printTable(env.out, rows, {true, false, false});
}

void runLineup(Env& env, const LineupFlags& f) {
    // --round and the SEATS count as one action together, so seats given alone still count here
    // and are refused further down. For example, --show with --round 2 counts 2 and is rejected.
    const int actions = (f.show ? 1 : 0) + (f.init ? 1 : 0) + (f.copyFrom.empty() ? 0 : 1) +
                        (f.round.empty() && f.seats.empty() ? 0 : 1);
    if (actions != 1)
        throw CLI::ValidationError("lineup",
                                   "Give one of --round R NS1 NS2 EW1 EW2, --show, --init or --copy-from R");
    if (f.all && f.copyFrom.empty()) throw CLI::ValidationError("lineup", "--all goes with --copy-from");
    // --init and --all work on every team, so they take no TEAM; each other action needs one.
    const bool needsTeam = !f.init && !f.all;
    if (needsTeam && f.team.empty()) throw CLI::ValidationError("lineup", "TEAM is required");
    if (!needsTeam && !f.team.empty())
        throw CLI::ValidationError("lineup", "TEAM goes with neither --init nor --all");
    if (!f.round.empty() && f.seats.size() != 4)
        throw CLI::ValidationError("lineup", "--round takes the four seats NS1 NS2 EW1 EW2 after it");
    if (f.round.empty() && !f.seats.empty()) throw CLI::ValidationError("lineup", "The seats need --round R");

    // Only --show opens the event read-only; every other action writes it.
    env.readOnly = f.show;
    const int s = slotArg(f.slot);
    openControl(env, s);
    World& w = env.world();
    players::Lineups lu(w.store(), s);
    // The team is 0 when no TEAM was given. The upper bound is max(1, teamCount), so the range
    // stays valid with no teams: TEAM 1 then passes, and the next line refuses.
    const int team = f.team.empty() ? 0 : intArg(f.team, "TEAM", 1, std::max(1, lu.teamCount()));
    if (lu.teamCount() == 0 || lu.roundCount() == 0) throw Refused("The event has no teams or rounds yet");

    if (f.show) {
        showTeam(env, lu, team);
        return;
    }
    app::Outcome done;
    if (f.init) {
        done = app::runAsking(env.prompter,
                              [&](const app::Answers& a) { return players::initialiseAllLineups(lu, a); });
    } else if (!f.copyFrom.empty()) {
        // The round to copy from must lie in 1..roundCount.
        const int r = intArg(f.copyFrom, "ROUND", 1, lu.roundCount());
        if (!f.all) {
            done = app::runAsking(env.prompter, [&](const app::Answers& a) {
                return players::copyAboveLineup(lu, team, r, a);
            });
        } else if (r == 1) {
            done = app::runAsking(env.prompter,
                                  [&](const app::Answers& a) { return players::copyRound1Lineups(lu, a); });
        } else {
            // A "no" leaves the Outcome declined, so require below stops the command before
            // anything is saved.
            if (!env.prompter.yes("Copy all Round " + std::to_string(r) + " Lineups to End of Play ?"))
                done = app::Outcome::declined();
            else {
                for (int t = 1; t <= lu.teamCount(); ++t) lu.copyLineup(t, r);
                done = app::Outcome::done(players::kCopyDone);
            }
        }
    } else {
        const int r = intArg(f.round, "ROUND", 1, lu.roundCount());
        players::LineupSeats seats{};
        const char* names[] = {"NS1", "NS2", "EW1", "EW2"};
        // Each seat must be from 0 to kMaxPlayers, where 0 means not set.
        for (size_t i = 0; i < 4; ++i) seats[i] = intArg(f.seats[i], names[i], 0, events::kMaxPlayers);
        // All six seat pairs are compared, and repeated zeros are allowed. For example, 2 0 2 5 is
        // refused while 0 0 3 4 is accepted.
        for (size_t i = 0; i < 4; ++i)
            for (size_t j = i + 1; j < 4; ++j)
                if (seats[i] != 0 && seats[i] == seats[j])
                    throw Refused("Member " + std::to_string(seats[i]) + " cannot sit in two seats");
        lu.setSeats(team, r, seats);
        done = app::Outcome::done();
    }
    // The save below runs only after an action has completed.
    require(done, "Lineups left as they were");
    events::saveEvent(w.store(), s);
    if (!done.message.empty()) env.out << done.message << "\n";
    // The team is above 0 only when a TEAM was given, so --init and --all print only the message.
    if (team > 0) showTeam(env, lu, team);
}

}  // namespace

void registerLineupCommands(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand("lineup",
                                   "The seating lineups of a team: which squad members sit North-South "
                                   "and East-West in each round");
    // The callback runs at parse time, after registration has returned, so it captures the flags
    // by shared_ptr to keep them alive.
    auto f = std::make_shared<LineupFlags>();
    cmd->add_option("SLOT", f->slot, "The event (a control event)")->required();
    cmd->add_option("TEAM", f->team, "The event team number");
    cmd->add_option("SEATS", f->seats, "With --round: the squad members NS1 NS2 EW1 EW2 (0 = not set)");
    cmd->add_option("--round", f->round, "Set the lineup of this round to the four SEATS");
    cmd->add_flag("--show", f->show, "Show the team's lineup of every round");
    cmd->add_flag("--init", f->init, "Initialise every team's lineup to 1, 2, 3, 4 in every round");
    cmd->add_option("--copy-from", f->copyFrom, "Copy the lineup of this round to every later round");
    cmd->add_flag("--all", f->all, "With --copy-from: every team");
    // env is captured by reference and must outlive the parsing of app.
    cmd->callback([&env, f] { runLineup(env, *f); });
}

}  // namespace kestrova::cli
