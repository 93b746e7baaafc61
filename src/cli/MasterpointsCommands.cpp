// properties, prizes: the teams' adjustments, carry-forwards, categories and strat levels, the
// grading exemptions, and the prizes of an event with their allotment to the ranking.
#include <algorithm>
#include <memory>

#include "Cli.h"
#include "app/TextUtil.h"
#include "masterpoints/Prizes.h"
#include "masterpoints/Properties.h"
#include "standings/Totals.h"

namespace kestrova::cli {

namespace {

std::string vpsText(float v) { return v == 0 ? "" : app::formatFixed(v, 2); }

void showProperties(Env& env, int s) {
    World& w = env.world();
    const auto& names = w.names().CombineNames(w.store(), s);
    std::vector<std::vector<std::string>> rows{{"Team", "Name", "Adj", "Cat", "Str", "C/F"}};
    for (const auto& p : masterpoints::readProperties(w.store(), s))
        rows.push_back({std::to_string(p.team), names.teamName(p.team), vpsText(p.adjust), p.category,
                        p.strat, vpsText(p.carry)});
    printTable(env.out, rows, {true, false, true, false, false, true});
    const auto ex = masterpoints::readExemptions(w.store().slot(s).event);
    if (ex.team > 0) {
        env.out << "Exempt from grading: team " << ex.team << ", players";
        for (int m : ex.members) env.out << " " << m;
        env.out << "\n";
    }
}

/// Ranks the event after round `at` and allots its prizes; each team's prize by team number.
std::map<int, std::string> allot(Env& env, int s, int at) {
    World& w = env.world();
    const auto& e = w.store().slot(s).event;
    standings::Totals totals(w.store(), s, w.standings(), &w.names());
    totals.GetTotals(1, at, false, true);
    const int teams = std::clamp<int>(e.NumTeams, 0, events::kMaxTeams);
    totals.GetRanks(1, teams);
    auto prizes = masterpoints::SetPrizes(masterpoints::readPrizes(e), teams, w.standings(),
                                          masterpoints::eventCategories(w.store(), s));
    if (!prizes) require(prizes.refusal());
    return *prizes;
}

}  // namespace

void registerMasterpointsCommands(CLI::App& app, Env& env) {
    {
        auto* cmd = app.add_subcommand(
            "properties",
            "Set a team's adjustment, carry-forward, category or strat level, or list them all");
        struct Flags {
            std::string slot, team, adjust, carry, category, strat;
            std::vector<std::string> exempt;
            bool autoStrat = false, categories = false;
        };
        auto f = std::make_shared<Flags>();
        cmd->add_option("SLOT", f->slot, "The event")->required();
        cmd->add_option("TEAM", f->team, "Event team number (none: list every team's properties)");
        auto* adjust =
            cmd->add_option("--adjust", f->adjust, "VPs added to the team's total (\"\" clears it)");
        auto* carry =
            cmd->add_option("--carry", f->carry,
                            "VPs carried forward (\"\" clears it; a negative one is kept but not counted)");
        auto* category =
            cmd->add_option("--category", f->category, "Category letters, up to 4 (\"\" clears them)");
        auto* strat = cmd->add_option("--strat", f->strat, "Stratification level A, B, C or D");
        auto* exempt =
            cmd->add_option("--exempt", f->exempt,
                            "Squad positions (1..8, at most two) of the team's players exempt from "
                            "grading; none clears the exemption");
        cmd->add_flag("--auto-strat", f->autoStrat,
                      "Set every team's strat level from its players' levels in the player database");
        cmd->add_flag("--categories", f->categories,
                      "With --auto-strat: set the categories from the levels too (B: B, C: BC, D: BCD)");
        cmd->callback([&env, f, adjust, carry, category, strat, exempt] {
            const bool editing = adjust->count() + carry->count() + category->count() + strat->count() > 0;
            const bool exempting = exempt->count() > 0;
            if (f->categories && !f->autoStrat)
                throw CLI::ValidationError("properties", "--categories goes with --auto-strat");
            if (f->autoStrat && (editing || exempting || !f->team.empty()))
                throw CLI::ValidationError("properties", "--auto-strat takes no TEAM and no other option");
            if ((editing || exempting) && f->team.empty())
                throw CLI::ValidationError("properties", "TEAM is required");
            const int s = slotArg(f->slot);
            env.readOnly = !editing && !exempting && !f->autoStrat;
            auto& e = openEvent(env, s);
            if (e.EventKind == events::kKindCreated)
                throw Refused("Event " + std::to_string(s) + " has no movement yet");
            World& w = env.world();
            if (f->autoStrat) {
                finish(env, masterpoints::SetDefaultStrats(w.store(), s, w.names(), f->categories));
                return;
            }
            if (f->team.empty()) {
                showProperties(env, s);
                return;
            }
            const int team = toInt(f->team, "TEAM");
            if (editing) {
                masterpoints::PropertyEdit edit;
                if (adjust->count()) edit.adjust = f->adjust;
                if (carry->count()) edit.carry = f->carry;
                if (category->count()) edit.category = f->category;
                if (strat->count()) edit.strat = f->strat;
                require(masterpoints::setTeamProperties(w.store(), s, team, edit));
            }
            if (exempting) {
                std::vector<int> members;
                for (const auto& m : f->exempt)
                    if (!app::trim(m).empty()) members.push_back(intArg(m, "PLAYER", 1, 8));
                require(masterpoints::setExemptions(w.store(), s, team, members));
            }
        });
    }
    {
        auto* cmd =
            app.add_subcommand("prizes", "Set an event's prizes, list them, or allot them to the ranking");
        struct Flags {
            std::string slot, round;
            std::vector<std::string> rows;
            bool show = false, allot = false;
        };
        auto f = std::make_shared<Flags>();
        cmd->add_option("SLOT", f->slot, "The event")->required();
        auto* set =
            cmd->add_option("--set", f->rows,
                            "The prize rows in priority order, each LETTER=PLACES: P the leading places, "
                            "1 2 3 the qualifiers of flights Q1 to Q3, any other letter a category");
        cmd->add_flag("--show", f->show, "List the prize rows");
        cmd->add_flag("--allot", f->allot, "Each prize-winning team of the ranking and its prize");
        auto* round = cmd->add_option("--round", f->round, "With --allot: the ranking after this round");
        cmd->footer(
            "P rows are stored first. Qualifiers are counted on from one flight to the next; a category\n"
            "prize goes to the best-placed teams of the category below the leading places that have\n"
            "no prize yet, all teams of a shared place together.");
        cmd->callback([&env, f, set, round] {
            const int actions = (set->count() ? 1 : 0) + (f->show ? 1 : 0) + (f->allot ? 1 : 0);
            if (actions != 1)
                throw CLI::ValidationError("prizes", "Give one of --set ROW..., --show or --allot");
            if (round->count() && !f->allot)
                throw CLI::ValidationError("prizes", "--round goes with --allot");
            const int s = slotArg(f->slot);
            env.readOnly = !set->count();
            auto& e = openEvent(env, s);
            if (e.EventKind == events::kKindCreated)
                throw Refused("Event " + std::to_string(s) + " has no movement yet");
            World& w = env.world();
            if (set->count()) {
                std::vector<masterpoints::TypedPrizeRow> rows;
                for (const auto& r : f->rows) {
                    const auto eq = r.find('=');
                    if (eq == std::string::npos)
                        throw CLI::ValidationError("prizes", "A prize row is LETTER=PLACES: " + r);
                    rows.push_back({r.substr(0, eq), r.substr(eq + 1)});
                }
                require(masterpoints::storePrizes(w.store().slot(s).event, rows));
                w.store().save(s);
                return;
            }
            if (f->show) {
                std::vector<std::vector<std::string>> rows{{"Category", "Places"}};
                for (const auto& r : masterpoints::readPrizes(e))
                    rows.push_back({r.letter, std::to_string(r.places)});
                printTable(env.out, rows, {false, true});
                return;
            }
            if (e.CurrentRound == 0) throw Refused("Please assign Round 1");
            const int at = round->count() == 0 ? std::min<int>(e.CurrentRound, e.NumRounds)
                                               : intArg(f->round, "ROUND", 1, e.NumRounds);
            const auto prizes = allot(env, s, at);
            const auto& st = w.standings();
            std::vector<std::vector<std::string>> rows{{"Place", "Team", "Prize"}};
            const int teams = std::clamp<int>(e.NumTeams, 0, events::kMaxTeams);
            for (int p = 1; p <= teams; ++p) {
                const int t = st.CompRanked[p];
                auto it = prizes.find(t);
                if (t < 1 || it == prizes.end()) continue;
                const int place = st.RankTied[t];
                rows.push_back({(st.EqualCompRank[place] >= 2 ? "=" : "") + std::to_string(place),
                                std::to_string(t), masterpoints::prizeText(it->second)});
            }
            printTable(env.out, rows, {true, true, false});
        });
    }
}

}  // namespace kestrova::cli
