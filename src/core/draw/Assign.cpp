/*
 * Draws one section of a round. With an odd count, a triple is first taken from the foot of the
 * ranking, and the rest are paired top-down with no repeat meeting (unless Danish) and no pair the
 * scorer kept apart. With fewestRepeats, a failed pairing falls back to a whole draw with the
 * fewest repeats. DrawHistory supplies who has met, who has played a triple and each sitter's own
 * table, while the SitterAnswers are filtered per section into pairs kept apart and pairs let play
 * together. Outside round 1 the sitters are then checked, an unanswered clash is returned to the
 * caller, and the pairs are placed with each sitter at its own table.
 */
#include "draw/Assign.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <stdexcept>

#include "draw/Pairing.h"

namespace kestrova::draw {

// met_ is a flat (maxTeam+1) by (maxTeam+1) grid and the per-team vectors have maxTeam+1 entries,
// so team numbers index directly and entry 0 stays unused; with maxTeam 3, met(2,3) is element
// 2*4+3 = 11.
DrawHistory::DrawHistory(int maxTeam)
    : maxTeam_(maxTeam),
      met_(static_cast<size_t>(maxTeam + 1) * (maxTeam + 1), 0),
      playedTriple_(maxTeam + 1, 0),
      sitterTable_(maxTeam + 1, 0) {}

void DrawHistory::setMet(int x, int y) {
    if (!valid(x) || !valid(y)) return;
    // Both orders are set so met(x, y) and met(y, x) always agree; a number outside 1..maxTeam is
    // ignored.
    met_[index(x, y)] = 1;
    met_[index(y, x)] = 1;
}

void DrawHistory::clearMeetings() {
    std::fill(met_.begin(), met_.end(), 0);
    std::fill(playedTriple_.begin(), playedTriple_.end(), 0);
}

TablePair& TableList::at(int position) {
    if (position < 1) throw std::out_of_range("table position");
    // Position 0 is never handed out. A position past the end grows the list with empty pairs, so
    // positions may be filled in any order, while get never grows it.
    if (position >= static_cast<int>(pairs_.size())) pairs_.resize(static_cast<size_t>(position) + 1);
    return pairs_[static_cast<size_t>(position)];
}

TablePair TableList::get(int position) const {
    if (position < 1 || position >= static_cast<int>(pairs_.size())) return {};
    return pairs_[static_cast<size_t>(position)];
}

std::string tripleFailedMessage(const AssignOptions& options) {
    // Without retriple the fixed message asks for that tick first; with it, allowing sitters is
    // suggested only while that tick is still off.
    if (!options.retriple) return kTripleFailed;
    return std::string(
               "Triple Assign failed - No three teams who have not met each other are left for a Triple: ") +
           (options.sittersInTriple ? "use a Danish Draw"
                                    : "allow Sitters to play in a Triple, or use a Danish Draw");
}

std::string unableToAssignMessage() {
    return "Sorry - Unable to do an Assignment. Suggested workrounds are:\n"
           "[1]  Tick 'Remove Top 3 Match Fix' box\n"
           "[2]  Tick 'Allow Teams in Triple more than once box\n"
           "[3]  Tick 'Allow Sitters to play in Triple (non-Australian)\n"
           "[4]  Tick 'Danish Draw' box";
}

std::string SitterClash::question() const {
    return "Teams " + std::to_string(first) + " and " + std::to_string(second) + " are both Sitters: Team " +
           std::to_string(second) + " sits at Table " + std::to_string(table) + ". Do you wish to reassign ?";
}

void SitterAnswers::record(const SitterClash& clash, bool reassign) { given.emplace_back(clash, reassign); }

namespace {

std::string str(int v) { return std::to_string(v); }

app::Outcome refusal(app::Reason why, std::string text) {
    return app::Outcome::refused(why, std::move(text), app::Icon::Warning);
}

/// Where one section's draw goes: the pairs at first..lastPair, an odd count's triple at the three
/// positions after them, every table of the section at first..lastTable.
struct Layout {
    int first = 0;
    int lastPair = 0;
    int lastTable = 0;
    bool odd = false;
};

Layout layoutOf(int teams, int first, int sectionTables) {
    Layout l;
    l.first = first;
    l.odd = teams % 2 != 0;
    // Example: 7 teams from position 1 give lastPair = 0 + 4 - 2 = 2, so two pairs at 1..2 and the
    // triple at 3..5; 8 teams give lastPair 4; 3 teams give lastPair 0 and the triple alone at
    // 1..3.
    l.lastPair = first - 1 + (teams + 1) / 2 - (l.odd ? 2 : 0);
    l.lastTable = first + sectionTables - 1;
    return l;
}

/// A sitter whose own table is one of the triple's: the triple cannot be placed.
std::optional<app::Outcome> sitterAtTripleTable(const std::vector<int>& ranked, const Layout& l,
                                                const DrawHistory& history) {
    for (int t : ranked) {
        int s = history.sitterTable(t);
        // Every ranked team is checked, because the triple is not chosen yet but its three
        // positions are already fixed by the layout.
        if (s >= l.lastPair + 1 && s <= l.lastPair + 3)
            return refusal(app::Reason::NotAllowed, "Team " + str(t) + " has Sitter Table " + str(s) +
                                                        ", but the Triple plays at Tables " +
                                                        str(l.lastPair + 1) + " to " + str(l.lastPair + 3) +
                                                        "! Please reseat the Sitter");
    }
    return std::nullopt;
}

/// A team the ticks let play in a triple.
bool tripleEligible(int t, const DrawHistory& history, const AssignOptions& options) {
    if (history.playedTriple(t) && !options.retriple) return false;
    if (history.isSitter(t) && !options.sittersInTriple) return false;
    return true;
}

/// The triple from the foot of the ranking: the smallest window that holds three eligible teams that
/// have not met, then the lowest-ranked choices inside it; in number order.
std::optional<std::array<int, 3>> footTriple(const std::vector<int>& ranked, const DrawHistory& history,
                                             const AssignOptions& options) {
    auto eligible = [&](int t) { return tripleEligible(t, history, options); };
    const int k = static_cast<int>(ranked.size());
    // c is the depth of the window's top team counted from the bottom (0 = last ranked), and the
    // pairs a < b below it are tried bottom-up. With ranked 1..5, c = 2 tries {5,4,3}, then c = 3
    // tries {5,4,2}, {5,3,2}, {4,3,2}. Fewer than three teams never enter the loop and give no
    // triple.
    for (int c = 2; c <= k - 1; ++c) {
        for (int a = 0; a < c - 1; ++a) {
            for (int b = a + 1; b < c; ++b) {
                int x = ranked[k - 1 - a], y = ranked[k - 1 - b], z = ranked[k - 1 - c];
                if (!eligible(x) || !eligible(y) || !eligible(z)) continue;
                if (!options.danish && (history.met(x, y) || history.met(x, z) || history.met(y, z)))
                    continue;
                std::array<int, 3> triple{x, y, z};
                std::sort(triple.begin(), triple.end());
                return triple;
            }
        }
    }
    return std::nullopt;
}

/// The top-down pairing of `teams`, lower number first in each pair; none of the pairs has met
/// (unless Danish) or is to be kept apart.
std::optional<std::vector<TablePair>> pairTeams(const std::vector<int>& teams, const DrawHistory& history,
                                                const AssignOptions& options,
                                                const std::set<std::pair<int, int>>& keptApart) {
    const int n = static_cast<int>(teams.size());
    PairingGraph g(n);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            // Pairs are looked up lower number first, the order in which keptApart holds them
            // since clashes come from lower-first pairs.
            int x = std::min(teams[i], teams[j]), y = std::max(teams[i], teams[j]);
            if ((!options.danish && history.met(x, y)) || keptApart.count({x, y})) g.forbid(i, j);
        }
    }
    auto places = pairTopDown(g);
    if (!places) return std::nullopt;
    std::vector<TablePair> pairs;
    for (auto& pp : *places) {
        int x = teams[pp.top], y = teams[pp.partner];
        pairs.push_back({std::min(x, y), std::max(x, y)});
    }
    return pairs;
}

/// A section's draw with the fewest repeat meetings: the triple (in number order) when the count is
/// odd, the pairs lower number first, and the pairs of teams that meet again.
struct RepeatDraw {
    std::optional<std::array<int, 3>> triple;
    std::vector<TablePair> pairs;
};

std::optional<RepeatDraw> fewestRepeatDraw(const std::vector<int>& ranked, const DrawHistory& history,
                                           const AssignOptions& options,
                                           const std::set<std::pair<int, int>>& keptApart,
                                           std::vector<TablePair>& repeats) {
    const int n = static_cast<int>(ranked.size());
    // notMet forbids earlier meetings and kept-apart pairs, while mayMeet forbids only kept-apart
    // pairs; a drawn pair that notMet forbids is reported as a repeat.
    PairingGraph notMet(n), mayMeet(n);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            int x = std::min(ranked[i], ranked[j]), y = std::max(ranked[i], ranked[j]);
            // The history is read without the Danish tick, since drawSection calls this only when
            // Danish is off.
            if (history.met(x, y)) notMet.forbid(i, j);
            if (keptApart.count({x, y})) {
                notMet.forbid(i, j);
                mayMeet.forbid(i, j);
            }
        }
    }
    auto pairOf = [&](int i, int j) {
        return TablePair{std::min(ranked[i], ranked[j]), std::max(ranked[i], ranked[j])};
    };
    RepeatDraw d;
    std::vector<PlacePair> places;
    if (n % 2 != 0) {
        std::vector<uint8_t> eligible(n);
        for (int i = 0; i < n; ++i) eligible[i] = tripleEligible(ranked[i], history, options);
        auto t = tripleFewestRepeats(notMet, eligible, &mayMeet);
        if (!t) return std::nullopt;
        std::array<int, 3> teams{ranked[t->triple[0]], ranked[t->triple[1]], ranked[t->triple[2]]};
        std::sort(teams.begin(), teams.end());
        d.triple = teams;
        // Each of the triple's three pairings is checked separately, so a triple can add up to
        // three repeats.
        for (auto [a, b] : std::initializer_list<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}})
            if (history.met(teams[a], teams[b])) repeats.push_back({teams[a], teams[b]});
        places = t->rest.pairs;
    } else {
        auto p = pairFewestRepeats(notMet, &mayMeet);
        if (!p) return std::nullopt;
        places = p->pairs;
    }
    // repeats is the caller's vector and is only appended to here, never cleared.
    for (auto& pp : places) {
        d.pairs.push_back(pairOf(pp.top, pp.partner));
        if (!notMet.allowed(pp.top, pp.partner)) repeats.push_back(d.pairs.back());
    }
    return d;
}

/// The answers that hold for the section of `ranked`: every pair kept apart, and the pairs let play
/// since the section was last drawn again.
struct SectionAnswers {
    std::set<std::pair<int, int>> keptApart;
    std::set<std::pair<int, int>> together;
};

SectionAnswers answersFor(const SitterAnswers& answers, const std::vector<int>& ranked) {
    SectionAnswers s;
    // Answers are replayed in the order given. A Yes adds its pair to keptApart and drops every
    // earlier No, so those clashes are asked again. A clash belongs to this section when its first
    // team is ranked here.
    for (const auto& [clash, reassign] : answers.given) {
        if (std::find(ranked.begin(), ranked.end(), clash.first) == ranked.end()) continue;
        if (reassign) {
            s.keptApart.insert({clash.first, clash.second});
            s.together.clear();
        } else {
            s.together.insert({clash.first, clash.second});
        }
    }
    return s;
}

/// What the sitters of a pairing need: a refusal (a sitter from another section), a clash nobody has
/// answered, or the sitters that give up their table to play another sitter.
struct SitterCheck {
    std::optional<app::Outcome> refusal;
    std::optional<SitterClash> clash;
    std::set<int> released;
};

SitterCheck checkSitters(const std::vector<TablePair>& pairs, const Layout& l, const DrawHistory& history,
                         const SectionAnswers& answers) {
    SitterCheck check;
    for (auto& pr : pairs) {
        for (int t : {pr.first, pr.second}) {
            int s = history.sitterTable(t);
            // A sitter's own table must lie within first..lastTable; one outside stops the whole
            // check with a refusal.
            if (s > 0 && (s < l.first || s > l.lastTable)) {
                check.refusal =
                    refusal(app::Reason::NotAllowed, "Sitter Team " + str(t) + " has Table " + str(s) +
                                                         ", which is in another Section");
                return check;
            }
        }
        // Two sitters paired together need a No before they may play; with it the second team is
        // released from its table, and placePairs seats the pair by the first team's table.
        if (history.isSitter(pr.first) && history.isSitter(pr.second)) {
            if (!answers.together.count({pr.first, pr.second})) {
                check.clash = SitterClash{pr.first, pr.second, history.sitterTable(pr.second)};
                return check;
            }
            check.released.insert(pr.second);
        }
    }
    return check;
}

/// Places the pairs from position `first` on: a pair with a sitter at the sitter's own table, the
/// others on the positions left, in order. Refused when two sitters claim one table.
std::optional<app::Outcome> placePairs(const std::vector<TablePair>& pairs, int first,
                                       const DrawHistory& history, const std::set<int>& released,
                                       TableList& out) {
    auto sitterOf = [&](const TablePair& pr) {
        if (history.isSitter(pr.first) && !released.count(pr.first)) return pr.first;
        if (history.isSitter(pr.second) && !released.count(pr.second)) return pr.second;
        return 0;
    };
    // Reserving every sitter table before placing lets the free pairs step over those positions
    // and catches two sitters claiming one table.
    std::map<int, int> reserved;  // table position -> sitter
    for (auto& pr : pairs) {
        int s = sitterOf(pr);
        if (s == 0) continue;
        int table = history.sitterTable(s);
        auto [it, fresh] = reserved.emplace(table, s);
        if (!fresh)
            return refusal(app::Reason::NotAllowed, "Teams " + str(it->second) + " and " + str(s) +
                                                        " both have Sitter Table " + str(table) +
                                                        "! Please reseat the Sitter");
    }
    // Free pairs fill positions from `first` in order, skipping reserved ones: with first 1 and
    // table 2 reserved, three free pairs go to 1, 3 and 4.
    int q = first;
    for (auto& pr : pairs) {
        int s = sitterOf(pr);
        if (s != 0) {
            int other = s == pr.first ? pr.second : pr.first;
            // Example: sitter 5 with table 4 against team 8 gives {5, 8} at 4; sitter 6 against
            // team 3 gives {3, 6}.
            out.at(history.sitterTable(s)) = s % 2 != 0 ? TablePair{s, other} : TablePair{other, s};
        } else {
            while (reserved.count(q)) ++q;
            out.at(q++) = pr;
        }
    }
    return std::nullopt;
}

}  // namespace

SectionDraw drawSection(const std::vector<int>& ranked, int p, int sectionTables, const DrawHistory& history,
                        const AssignOptions& options, const SitterAnswers& answers, TableList& out) {
    SectionDraw result;
    auto refuse = [&](app::Outcome why) {
        result.refusal = std::move(why);
        return result;
    };
    if (ranked.size() < 2) return refuse(refusal(app::Reason::Impossible, kTooFewTeams));
    const Layout l = layoutOf(static_cast<int>(ranked.size()), p, sectionTables);

    std::optional<std::array<int, 3>> triple;
    if (l.odd) {
        // In round 1 sitter tables are not used for placing, so they cannot block the triple.
        if (!options.firstRound)
            if (auto r = sitterAtTripleTable(ranked, l, history)) return refuse(*r);
        triple = footTriple(ranked, history, options);
        // A missing triple is final only when the fewest-repeats fallback cannot run (not ticked,
        // or Danish on); otherwise pairing is skipped and the fallback draws the triple too.
        if (!triple && (!options.fewestRepeats || options.danish))
            return refuse(refusal(app::Reason::Impossible, tripleFailedMessage(options)));
    }
    const SectionAnswers section = answersFor(answers, ranked);
    auto without = [](std::vector<int> teams, const std::array<int, 3>& t) {
        std::erase_if(teams, [&](int x) { return x == t[0] || x == t[1] || x == t[2]; });
        return teams;
    };
    std::optional<std::vector<TablePair>> pairs;
    if (!l.odd || triple)
        pairs = pairTeams(l.odd ? without(ranked, *triple) : ranked, history, options, section.keptApart);
    // The fallback replaces triple and pairs together, even when footTriple found a triple but the
    // rest could not be paired.
    if (!pairs && options.fewestRepeats && !options.danish) {
        auto drawn = fewestRepeatDraw(ranked, history, options, section.keptApart, result.repeats);
        // A failed fallback reports the triple message only when no triple was ever found, else
        // the general message below.
        if (!drawn && l.odd && !triple)
            return refuse(refusal(app::Reason::Impossible, tripleFailedMessage(options)));
        if (drawn) {
            triple = drawn->triple;
            pairs = std::move(drawn->pairs);
        }
    }
    if (!pairs) return refuse(refusal(app::Reason::Impossible, unableToAssignMessage()));
    if (triple) {
        const int A = (*triple)[0], B = (*triple)[1], C = (*triple)[2];
        // Each triple team sits first at one table and second at another: triple {2, 5, 9} with
        // lastPair 3 gives {2, 9}, {5, 2}, {9, 5} at positions 4, 5, 6.
        out.at(l.lastPair + 1) = {A, C};
        out.at(l.lastPair + 2) = {B, A};
        out.at(l.lastPair + 3) = {C, B};
        result.triplePosition = l.lastPair + 1;
    }
    if (options.firstRound) {
        int q = p;
        // Round 1 places the pairs in drawn order from the section's first position, ignoring
        // sitter tables.
        for (auto& pr : *pairs) out.at(q++) = pr;
        result.ok = true;
        return result;
    }
    SitterCheck sitters = checkSitters(*pairs, l, history, section);
    // The triple is already written to out when a later step refuses or returns a clash.
    if (sitters.refusal) return refuse(*sitters.refusal);
    if (sitters.clash) {
        result.clash = sitters.clash;
        return result;
    }
    if (auto r = placePairs(*pairs, p, history, sitters.released, out)) return refuse(*r);
    result.ok = true;
    return result;
}

}  // namespace kestrova::draw
