#include "draw/Assign.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "draw/Pairing.h"

namespace kestrova::draw {

using app::Icon;

DrawHistory::DrawHistory(int maxTeam)
    : maxTeam_(maxTeam),
      met_(static_cast<size_t>(maxTeam + 1) * (maxTeam + 1), 0),
      playedTriple_(maxTeam + 1, 0),
      sitterTable_(maxTeam + 1, 0) {}

void DrawHistory::setMet(int x, int y) {
    if (!valid(x) || !valid(y)) return;
    met_[index(x, y)] = 1;
    met_[index(y, x)] = 1;
}

void DrawHistory::clearMeetings() {
    std::fill(met_.begin(), met_.end(), 0);
    std::fill(playedTriple_.begin(), playedTriple_.end(), 0);
}

TablePair& TableList::at(int position) {
    if (position < 1) throw std::out_of_range("table position");
    if (position >= static_cast<int>(pairs_.size())) pairs_.resize(static_cast<size_t>(position) + 1);
    return pairs_[static_cast<size_t>(position)];
}

TablePair TableList::get(int position) const {
    if (position < 1 || position >= static_cast<int>(pairs_.size())) return {};
    return pairs_[static_cast<size_t>(position)];
}

std::string unableToAssignMessage() {
    return "Sorry - Unable to do an Assignment. Suggested workrounds are:\n"
           "[1]  Tick 'Remove Top 3 Match Fix' box\n"
           "[2]  Tick 'Allow Teams in Triple more than once box\n"
           "[3]  Tick 'Allow Sitters to play in Triple (non-Australian)\n"
           "[4]  Tick 'Danish Draw' box";
}

namespace {

std::string str(int v) { return std::to_string(v); }

}  // namespace

SectionDraw Assign(app::Prompter& prompter, const std::vector<int>& ranked, int p, int sectionTables,
                   const DrawHistory& history, const AssignOptions& options, TableList& out) {
    SectionDraw result;
    const int k = static_cast<int>(ranked.size());
    if (k < 2) {
        prompter.message(kTooFewTeams, Icon::Warning);
        return result;
    }
    const bool odd = k % 2 != 0;
    // Pairs at positions p..e; with an odd count the triple at e + 1 .. e + 3.
    const int e = p - 1 + (k + 1) / 2 - (odd ? 2 : 0);
    const int lastTable = p + sectionTables - 1;

    std::vector<int> rest = ranked;
    if (odd) {
        if (!options.firstRound) {
            for (int t : ranked) {
                int s = history.sitterTable(t);
                if (s >= e + 1 && s <= e + 3) {
                    prompter.message("Team " + str(t) + " has Sitter Table " + str(s) +
                                         ", but the Triple plays at Tables " + str(e + 1) + " to " +
                                         str(e + 3) + "! Please reseat the Sitter",
                                     Icon::Warning);
                    return result;
                }
            }
        }
        auto eligible = [&](int t) {
            if (history.playedTriple(t) && !options.retriple) return false;
            if (history.isSitter(t) && !options.sittersInTriple) return false;
            return true;
        };
        // The foot of the ranking first: the smallest window that holds three eligible teams that
        // have not met, then the lowest-ranked choices inside it.
        int triple[3] = {0, 0, 0};
        bool found = false;
        for (int c = 2; c <= k - 1 && !found; ++c) {
            for (int a = 0; a < c - 1 && !found; ++a) {
                for (int b = a + 1; b < c && !found; ++b) {
                    int x = ranked[k - 1 - a], y = ranked[k - 1 - b], z = ranked[k - 1 - c];
                    if (!eligible(x) || !eligible(y) || !eligible(z)) continue;
                    if (!options.danish && (history.met(x, y) || history.met(x, z) || history.met(y, z)))
                        continue;
                    triple[0] = x;
                    triple[1] = y;
                    triple[2] = z;
                    found = true;
                }
            }
        }
        if (!found) {
            prompter.message(kTripleFailed, Icon::Warning);
            return result;
        }
        std::sort(triple, triple + 3);
        const int A = triple[0], B = triple[1], C = triple[2];
        out.at(e + 1) = {A, C};
        out.at(e + 2) = {B, A};
        out.at(e + 3) = {C, B};
        result.triplePosition = e + 1;
        rest.erase(
            std::remove_if(rest.begin(), rest.end(), [&](int t) { return t == A || t == B || t == C; }),
            rest.end());
    }

    // Pairs the scorer asked to keep apart (a reassigned sitter), as if they had met.
    std::set<std::pair<int, int>> keptApart;
    const int n = static_cast<int>(rest.size());
    for (;;) {
        PairingGraph g(n);
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                int x = std::min(rest[i], rest[j]), y = std::max(rest[i], rest[j]);
                if ((!options.danish && history.met(x, y)) || keptApart.count({x, y})) g.forbid(i, j);
            }
        }
        auto places = pairTopDown(g);
        if (!places) {
            prompter.message(unableToAssignMessage(), Icon::Warning);
            return result;
        }
        std::vector<TablePair> pairs;
        for (auto& pp : *places) {
            int x = rest[pp.top], y = rest[pp.partner];
            pairs.push_back({std::min(x, y), std::max(x, y)});
        }

        if (options.firstRound) {
            int q = p;
            for (auto& pr : pairs) out.at(q++) = pr;
            break;
        }

        std::set<int> released;
        bool again = false;
        for (auto& pr : pairs) {
            for (int t : {pr.first, pr.second}) {
                int s = history.sitterTable(t);
                if (s > 0 && (s < p || s > lastTable)) {
                    prompter.message(
                        "Sitter Team " + str(t) + " has Table " + str(s) + ", which is in another Section",
                        Icon::Warning);
                    return result;
                }
            }
            if (history.isSitter(pr.first) && history.isSitter(pr.second)) {
                std::string q = "Teams " + str(pr.first) + " and " + str(pr.second) +
                                " are both Sitters: Team " + str(pr.second) + " sits at Table " +
                                str(history.sitterTable(pr.second)) + ". Do you wish to reassign ?";
                if (prompter.ask(q, app::Buttons::YesNo, app::Answer::No) == app::Answer::Yes) {
                    keptApart.insert({pr.first, pr.second});
                    again = true;
                    break;
                }
                released.insert(pr.second);
            }
        }
        if (again) continue;

        auto sitterOf = [&](const TablePair& pr) {
            if (history.isSitter(pr.first) && !released.count(pr.first)) return pr.first;
            if (history.isSitter(pr.second) && !released.count(pr.second)) return pr.second;
            return 0;
        };
        std::map<int, int> reserved;  // table position -> sitter
        for (auto& pr : pairs) {
            int s = sitterOf(pr);
            if (s == 0) continue;
            int table = history.sitterTable(s);
            auto [it, fresh] = reserved.emplace(table, s);
            if (!fresh) {
                prompter.message("Teams " + str(it->second) + " and " + str(s) + " both have Sitter Table " +
                                     str(table) + "! Please reseat the Sitter",
                                 Icon::Warning);
                return result;
            }
        }
        int q = p;
        for (auto& pr : pairs) {
            int s = sitterOf(pr);
            if (s != 0) {
                int other = s == pr.first ? pr.second : pr.first;
                out.at(history.sitterTable(s)) = s % 2 != 0 ? TablePair{s, other} : TablePair{other, s};
            } else {
                while (reserved.count(q)) ++q;
                out.at(q++) = pr;
            }
        }
        break;
    }
    result.ok = true;
    return result;
}

}  // namespace kestrova::draw
