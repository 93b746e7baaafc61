/*
 * Reads and edits each team's VP adjustment, carry-forward, category and strat level, which are
 * stored on the record and index that players::eventTeamPlaces gives for the team, plus the
 * event's single grading exemption. Edits follow a check-then-write order: setProperties runs
 * checkEdit on every team first and writes nothing unless all pass, then saves once.
 * setTeamProperties and setAdjustsFromFile both lead into setProperties, the latter turning file
 * totals into typed adjustment strings. setDefaultStrats derives levels from player records
 * through Names after combining names for the event.
 */
#include "masterpoints/Properties.h"

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>

#include "app/TextUtil.h"
#include "scoring/Scores.h"

namespace kestrova::masterpoints {

namespace {

/// The stored place of event team `team`, or nullopt when the event has no such team.
std::optional<players::TeamPlace> placeOf(events::EventStore& store, int eventSlot, int team) {
    // A linear search over the event's places; the first place with the team number wins.
    for (const auto& p : players::eventTeamPlaces(store, eventSlot))
        if (p.team == team) return p;
    return std::nullopt;
}

// Parsed values ready to write; an unset optional leaves that stored field as it was.
struct CheckedEdit {
    players::TeamPlace place;
    std::optional<float> adjust, carry;
    std::optional<std::string> category, strat;
};
// Declared here because setProperties uses it before its definition below.
app::Expected<CheckedEdit> checkEdit(events::EventStore& store, int eventSlot, int team,
                                     const PropertyEdit& edit);

// A blank level reads as "A"; any other text is only trimmed and upper-cased, not range-checked.
std::string levelOf(const std::string& stored) {
    const std::string s = app::toUpper(app::trim(stored));
    return s.empty() ? "A" : s;
}

}  // namespace

std::vector<TeamProperties> readProperties(events::EventStore& store, int eventSlot) {
    std::vector<TeamProperties> out;
    // The tables of the sections may hold more places than the event has teams.
    const int teams = store.slot(eventSlot).event.NumTeams;
    for (const auto& p : players::eventTeamPlaces(store, eventSlot)) {
        // Reading stops at the first place beyond the event's team count, so no later place is
        // read.
        if (teams > 0 && p.team > teams) break;
        const auto& rec = store.slot(p.slot).event;
        // p.slot names the record that holds the team and p.t its index there.
        out.push_back({p.team, rec.TeamAdjustVPs[p.t], rec.CarryForwardVPs[p.t],
                       app::trim(rec.TeamCategory[p.t]), levelOf(rec.TeamStrat[p.t])});
    }
    return out;
}

app::Expected<float> parseVPs(const std::string& typed, const std::string& what) {
    const std::string t = app::trim(typed);
    // A blank entry is a valid 0, not a refusal.
    if (t.empty()) return 0.0f;
    const auto v = app::parseDouble(t);
    if (!v) return app::Outcome::refused(app::Reason::Invalid, typed + " is a Non-Numeric " + what);
    // The bounds are inclusive: 32768 is accepted, 32768.01 is refused.
    if (*v > 32768 || *v < -32768)
        return app::Outcome::refused(app::Reason::Invalid,
                                     typed + " is an Invalid " + what + " (> 32768 or < -32768)");
    // Rounded before narrowing to float, so "7.456" is stored as 7.46.
    return static_cast<float>(scoring::roundDecimal(*v, 2));
}

app::Outcome setTeamProperties(events::EventStore& store, int eventSlot, int team, const PropertyEdit& edit) {
    // A single edit goes through the same all-or-nothing path as a batch.
    return setProperties(store, eventSlot, {{team, edit}});
}

app::Outcome setProperties(events::EventStore& store, int eventSlot,
                           const std::vector<std::pair<int, PropertyEdit>>& edits) {
    std::vector<CheckedEdit> checked;
    // Every edit is checked before any is written; the first refusal returns with the records
    // untouched.
    for (const auto& [team, edit] : edits) {
        auto one = checkEdit(store, eventSlot, team, edit);
        if (!one) return one.refusal();
        checked.push_back(*one);
    }
    // Edits are applied in order, so when a team appears twice its later edit wins for the fields
    // that edit sets.
    for (const auto& c : checked) {
        auto& rec = store.slot(c.place.slot).event;
        if (c.adjust) rec.TeamAdjustVPs[c.place.t] = *c.adjust;
        if (c.carry) rec.CarryForwardVPs[c.place.t] = *c.carry;
        if (c.category) rec.TeamCategory[c.place.t] = *c.category;
        if (c.strat) rec.TeamStrat[c.place.t] = *c.strat;
    }
    // One save after all writes, even for a batch.
    store.save(eventSlot);
    return app::Outcome::done();
}

namespace {

app::Expected<CheckedEdit> checkEdit(events::EventStore& store, int eventSlot, int team,
                                     const PropertyEdit& edit) {
    // A team with no place in the event is refused before its fields are looked at.
    const auto place = placeOf(store, eventSlot, team);
    if (!place)
        return app::Outcome::refused(app::Reason::NotFound, "Event " + std::to_string(eventSlot) +
                                                                " has no team " + std::to_string(team));
    std::optional<float> adjust, carry;
    if (edit.adjust) {
        auto v = parseVPs(*edit.adjust, "Adjust");
        if (!v) return v.refusal();
        adjust = *v;
    }
    if (edit.carry) {
        auto v = parseVPs(*edit.carry, "Carry Forward");
        if (!v) return v.refusal();
        carry = *v;
    }
    std::optional<std::string> category, strat;
    if (edit.category) {
        category = app::trim(*edit.category);
        // The length limit applies after trimming, so "  ABCD " is accepted as "ABCD".
        if (category->size() > 4)
            return app::Outcome::refused(app::Reason::Invalid, "Category - Up to 4 characters.");
    }
    if (edit.strat) {
        strat = app::toUpper(app::trim(*edit.strat));
        // Blank becomes "A" before the range test, so an empty strat is never refused.
        if (strat->empty()) strat = "A";
        if (strat->size() != 1 || (*strat)[0] < 'A' || (*strat)[0] > 'D')
            return app::Outcome::refused(app::Reason::Invalid, "Stratification Level A,B,C or D");
    }
    return CheckedEdit{*place, adjust, carry, category, strat};
}

}  // namespace

// The team-number test sits inside the loop but decides on the first pass. Letters other than A–D
// are counted nowhere without forcing "A". Examples: A,B,B,C gives "B"; B,C,C,D gives "C"; C,C,D,D
// gives "C"; C,D,D,D gives "D".
std::string stratLevelOf(players::Names& names, int team) {
    const auto& ev = names.event();
    int count[4] = {0, 0, 0, 0};
    for (int m = 1; m <= 4; ++m) {
        if (team < 1 || team > ev.teams) return "A";
        const std::string entry = ev.eventPlayerEntries(m, team);
        if (entry.empty()) return "A";
        const auto rec = names.getNameDetails(entry);
        if (rec.PID == 0) return "A";
        const std::string level = app::toUpper(app::trim(rec.StratLevel));
        if (level.empty()) return "A";
        if (level[0] >= 'A' && level[0] <= 'D') ++count[level[0] - 'A'];
    }
    // The tests run from the strongest level down, so the first that matches decides.
    if (count[0] >= 2) return "A";
    if (count[0] >= 1 || count[1] >= 2) return "B";
    if (count[1] >= 1 || count[2] >= 2) return "C";
    return "D";
}

app::Outcome setDefaultStrats(events::EventStore& store, int eventSlot, players::Names& names,
                              bool categoriesToo) {
    names.combineNames(store, eventSlot);
    for (const auto& p : players::eventTeamPlaces(store, eventSlot)) {
        const std::string level = stratLevelOf(names, p.team);
        auto& rec = store.slot(p.slot).event;
        rec.TeamStrat[p.t] = level;
        if (categoriesToo) {
            // stratLevelOf returns only "A" to "D", so the index is 0 to 3: a level "C" team gets
            // categories "BC".
            static const char* kFromLevel[] = {"", "B", "BC", "BCD"};
            rec.TeamCategory[p.t] = kFromLevel[level[0] - 'A'];
        }
    }
    // Marks the levels as set for the whole event, even when there are no teams.
    store.slot(eventSlot).event.StratLevelSet = events::kTrue;
    store.save(eventSlot);
    return app::Outcome::done(std::string("Stratification Levels ") +
                              (categoriesToo ? "and Categories" : "") + " have been set");
}

app::Expected<std::vector<std::pair<int, double>>> readTotalScores(const std::filesystem::path& file,
                                                                   int numTeams) {
    const auto refuse = [](const std::string& m) { return app::Outcome::refused(app::Reason::Invalid, m); };
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) return refuse("XML File Load failed");
    // The XPath search takes the first PARTICIPANTS element anywhere in the document.
    const pugi::xml_node parts = doc.select_node("//PARTICIPANTS").node();
    if (!parts || !parts.first_child())
        return refuse("Unexpected XML format - PARTICIPANTS has no child nodes");
    std::vector<std::pair<int, double>> out;
    // Only TEAM children are read; other children count only toward the non-empty check above.
    for (const auto team : parts.children("TEAM")) {
        // The team number comes from the first attribute, whatever its name.
        const std::string id = app::trim(team.first_attribute().value());
        const auto number = app::parseInt(id);
        if (!number || *number < 1) return refuse("Unexpected XML format - TEAM without a team number");
        if (*number > numTeams) return refuse("Team Number " + std::to_string(*number) + " too large");
        double total = 0;
        // A team with no TOTAL_SCORE totals 0; a team number that appears twice gives two entries.
        for (const auto score : team.children("TOTAL_SCORE")) {
            // A score that is no number refuses the whole file: nothing is set from it.
            const std::string text = score.text().get();
            const auto v = app::parseDouble(text);
            if (!v)
                return refuse("Team " + std::to_string(*number) + ": the TOTAL_SCORE \"" + app::trim(text) +
                              "\" is not a number");
            total += *v;
        }
        out.emplace_back(static_cast<int>(*number), total);
    }
    return out;
}

app::Outcome setAdjustsFromFile(events::EventStore& store, int eventSlot, const std::filesystem::path& file) {
    // The bound is the number of places readProperties returns, which stops at the event's team
    // count.
    const int teams = static_cast<int>(readProperties(store, eventSlot).size());
    const auto scores = readTotalScores(file, teams);
    if (!scores) return scores.refusal();
    std::vector<std::pair<int, PropertyEdit>> edits;
    for (const auto& [team, total] : *scores) {
        PropertyEdit e;
        // The total is formatted as two-decimal text so parseVPs checks it like a typed entry, and
        // an out-of-range total refuses the whole file.
        e.adjust = app::formatFixed(total, 2);
        edits.emplace_back(team, e);
    }
    return setProperties(store, eventSlot, edits);
}

Exemptions readExemptions(const events::EventRecord& ev) {
    Exemptions e;
    // A code of 0 or less means no exemption, and the members are then ignored.
    if (ev.CompCode <= 0) return e;
    e.team = ev.CompCode;
    // Stored positions outside 1..8, such as 0 for unset, are dropped.
    for (int m : {ev.NGSExempt1, ev.NGSExempt2})
        if (m >= 1 && m <= 8) e.members.push_back(m);
    return e;
}

app::Outcome setExemptions(events::EventStore& store, int eventSlot, int team,
                           const std::vector<int>& members) {
    if (members.size() > 2)
        return app::Outcome::refused(app::Reason::NotAllowed, "No more than two exemptions allowed");
    // The team is checked only when there are members, so an exemption can be cleared with any
    // team number.
    if (!members.empty() && !placeOf(store, eventSlot, team))
        return app::Outcome::refused(app::Reason::NotFound, "Event " + std::to_string(eventSlot) +
                                                                " has no team " + std::to_string(team));
    for (int m : members)
        if (m < 1 || m > 8)
            return app::Outcome::refused(app::Reason::Invalid, "A squad member is numbered 1 to 8");
    auto& ev = store.slot(eventSlot).event;
    // An empty list zeroes the team and both member fields together.
    ev.CompCode = static_cast<int16_t>(members.empty() ? 0 : team);
    ev.NGSExempt1 = static_cast<uint8_t>(members.size() > 0 ? members[0] : 0);
    ev.NGSExempt2 = static_cast<uint8_t>(members.size() > 1 ? members[1] : 0);
    store.save(eventSlot);
    return app::Outcome::done();
}

std::map<int, std::string> eventCategories(events::EventStore& store, int eventSlot) {
    std::map<int, std::string> out;
    for (const auto& p : players::eventTeamPlaces(store, eventSlot))
        out[p.team] = app::toUpper(app::trim(store.slot(p.slot).event.TeamCategory[p.t]));
    return out;
}

std::map<int, std::string> eventStrats(events::EventStore& store, int eventSlot) {
    std::map<int, std::string> out;
    for (const auto& p : players::eventTeamPlaces(store, eventSlot))
        out[p.team] = levelOf(store.slot(p.slot).event.TeamStrat[p.t]);
    return out;
}

}  // namespace kestrova::masterpoints
