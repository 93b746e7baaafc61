/*
 * Edits the masterpoint scale fields of an event record through KEY=VALUE text, checks the scale
 * as a whole, lists it back under the same keys, and keeps a few club defaults in settings.
 * setScale applies every value to a copy of the event record, runs checkScale on the copy, and
 * only then replays the same pairs on the event and each of its component records before saving.
 * Keys match case-insensitively; setScaleValue writes one field per call, and checkScale applies
 * the rules that span several fields.
 */
#include "masterpoints/Scale.h"

#include <algorithm>
#include <cmath>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "masterpoints/Awards.h"
#include "scoring/Scores.h"

namespace kestrova::masterpoints {

namespace {

app::Outcome bad(const std::string& text) { return app::Outcome::refused(app::Reason::Invalid, text); }

// Text other than these spellings gives nullopt, which the caller refuses; "-1" counts as yes.
std::optional<bool> yesNo(const std::string& v) {
    const std::string t = app::toUpper(app::trim(v));
    if (t == "Y" || t == "YES" || t == "1" || t == "-1" || t == "TRUE") return true;
    if (t == "N" || t == "NO" || t == "0" || t == "FALSE") return false;
    return std::nullopt;
}

std::optional<double> number(const std::string& v) { return app::parseDouble(v); }

// The range is inclusive; text that does not parse as an integer fails the same way as one out of
// range.
std::optional<long> whole(const std::string& v, long lo, long hi) {
    const auto n = app::parseInt(v);
    if (!n || *n < lo || *n > hi) return std::nullopt;
    return n;
}

// "1, 2,3" gives three parts "1", "2", "3"; empty parts are kept for the callers to read as 0.
std::vector<std::string> parts(const std::string& v) {
    std::vector<std::string> out;
    for (const auto& p : app::split(v, ',')) out.push_back(app::trim(p));
    return out;
}

std::string num(double v, int decimals) { return app::formatFixed(v, decimals); }
// Any nonzero flag shows as "Y".
std::string yn(int16_t v) { return v != 0 ? "Y" : "N"; }

}  // namespace

const std::vector<std::string>& scaleKeys() {
    // Built once on first use: 19 named keys, EBU.A to EBU.D and SP.1 to SP.20, 43 keys in all.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k = {
            "Scale",         "Stratified",      "BluePointed",    "EventType",        "OriginalTables",
            "WinAward",      "ClubFactor",      "RoundUpQuarter", "MatchWonGreen",    "MatchDrawnGreen",
            "MatchWonLocal", "MatchDrawnLocal", "TopLocalAward",  "LowestLocalAward", "NumberOfAwards",
            "DeductGreen",   "GreenAfterMatch", "BoardsPlayed",   "SmallStep"};
        for (char s : {'A', 'B', 'C', 'D'}) k.push_back(std::string("EBU.") + s);
        for (int b = 1; b <= 20; ++b) k.push_back("SP." + std::to_string(b));
        return k;
    }();
    return keys;
}

app::Outcome setScaleValue(events::EventRecord& ev, const std::string& key, const std::string& value) {
    // The key is trimmed and upper-cased for matching, but the refusals quote key and value as
    // given.
    const std::string k = app::toUpper(app::trim(key));
    const std::string v = app::trim(value);
    auto notValid = [&] { return bad(value + " is not a value of " + key); };
    // Flags store events::kTrue or kFalse, not the parsed bool directly.
    auto flag = [&](int16_t& field) {
        auto b = yesNo(v);
        if (!b) return notValid();
        field = *b ? events::kTrue : events::kFalse;
        return app::Outcome::done();
    };
    if (k == "SCALE") {
        const std::string code = app::toUpper(v);
        for (const auto& c : scaleChoices())
            if (app::toUpper(c.code) == code) {
                ev.MPScale = c.code;
                return app::Outcome::done();
            }
        return bad(value + " is not a masterpoint scale code");
    }
    if (k == "STRATIFIED") return flag(ev.Stratified);
    if (k == "BLUEPOINTED") return flag(ev.BluePointed);
    if (k == "ROUNDUPQUARTER") return flag(ev.RoundUpQuarter);
    if (k == "DEDUCTGREEN") return flag(ev.DeductGreen);
    if (k == "SMALLSTEP") return flag(ev.MPSmallStep);
    struct Whole {
        const char* key;
        long lo, hi;
    };
    // Each range is inclusive and fits the field's type, so the casts below are exact.
    static const Whole kWhole[] = {
        {"EVENTTYPE", 0, 1},         {"ORIGINALTABLES", 0, 32767},   {"WINAWARD", 0, 4},
        {"CLUBFACTOR", 4, 6},        {"MATCHWONLOCAL", 0, 32767},    {"MATCHDRAWNLOCAL", 0, 32767},
        {"TOPLOCALAWARD", 0, 32767}, {"LOWESTLOCALAWARD", 0, 32767}, {"NUMBEROFAWARDS", 0, 32767},
        {"GREENAFTERMATCH", 0, 15},  {"BOARDSPLAYED", 0, 4}};
    for (const auto& w : kWhole) {
        if (k != w.key) continue;
        // A blank value is stored as 0.
        const auto n = whole(v.empty() ? "0" : v, w.lo, w.hi);
        if (!n) {
            // A whole number outside the range gets this message instead of the general one;
            // non-numbers get the general one.
            if (k == "NUMBEROFAWARDS" && app::parseInt(v)) return bad("Error - Number of Awards > 32768");
            return notValid();
        }
        if (k == "EVENTTYPE") ev.MPEventType = static_cast<uint8_t>(*n);
        if (k == "ORIGINALTABLES") ev.MPOriginalTables = static_cast<int16_t>(*n);
        if (k == "WINAWARD") ev.MPWinAward = static_cast<uint8_t>(*n);
        if (k == "CLUBFACTOR") ev.ClubFactor = static_cast<uint8_t>(*n);
        if (k == "MATCHWONLOCAL") ev.MatchWonLocal = static_cast<int16_t>(*n);
        if (k == "MATCHDRAWNLOCAL") ev.MatchDrawnLocal = static_cast<int16_t>(*n);
        if (k == "TOPLOCALAWARD") ev.TopLocalAward = static_cast<int16_t>(*n);
        if (k == "LOWESTLOCALAWARD") ev.LowestLocalAward = static_cast<int16_t>(*n);
        if (k == "NUMBEROFAWARDS") ev.NumberOfAwards = static_cast<int16_t>(*n);
        if (k == "GREENAFTERMATCH") ev.GreenAfterMatch = static_cast<uint8_t>(*n);
        if (k == "BOARDSPLAYED") ev.MPNumBoards = static_cast<uint8_t>(*n);
        return app::Outcome::done();
    }
    if (k == "MATCHWONGREEN" || k == "MATCHDRAWNGREEN") {
        // No range is checked here; checkScale tests green awards against 0.25 to 50.
        const auto n = number(v.empty() ? "0" : v);
        if (!n) return bad("Non-Numeric MP Awards entry");
        (k == "MATCHWONGREEN" ? ev.MatchWonGreen : ev.MatchDrawnGreen) =
            static_cast<float>(scoring::roundDecimal(*n, 2));
        return app::Outcome::done();
    }
    // Only five-character keys "EBU.A" to "EBU.D" match; "EBU.E" falls through to the final
    // refusal.
    if (k.rfind("EBU.", 0) == 0 && k.size() == 5 && k[4] >= 'A' && k[4] <= 'D') {
        const auto p = parts(v);
        // "10,1,25" sets top 10, lowest 1 and 25 percent; the limits are left to checkScale.
        if (p.size() != 3) return bad("EBU." + k.substr(4) + " takes top,lowest,percent");
        std::array<double, 3> x{};
        for (size_t i = 0; i < 3; ++i) {
            const auto n = number(p[i].empty() ? "0" : p[i]);
            if (!n) return bad("Nonnumeric entry in EBU Standard Rank Awards Table");
            x[i] = *n;
        }
        auto& row = ev.EBUScale[k[4] - 'A'];
        row.TopAward = static_cast<float>(scoring::roundDecimal(x[0], 2));
        row.LowestAward = static_cast<float>(scoring::roundDecimal(x[1], 2));
        row.PercentOfField = static_cast<float>(scoring::roundDecimal(x[2], 2));
        return app::Outcome::done();
    }
    if (k.rfind("SP.", 0) == 0) {
        // The block number comes from the key itself, so "SP.0" and "SP.21" are refused.
        const auto b = whole(k.substr(3), 1, 20);
        if (!b) return bad(key + " is not a block of the special scale (SP.1 to SP.20)");
        const auto p = parts(v);
        if (p.size() != 3) return bad("SP." + std::to_string(*b) + " takes low place,top,decrement");
        std::array<double, 3> x{};
        for (size_t i = 0; i < 3; ++i) {
            const auto n = number(p[i].empty() ? "0" : p[i]);
            if (!n)
                return bad("SP Scale - Non-Numeric Entry - Row " + std::to_string(*b) + " Col " +
                           std::to_string(i + 1));
            x[i] = *n;
        }
        // The low place must be whole and within 0..1000; top and decrement only need to be
        // numbers here.
        if (x[0] != std::floor(x[0]))
            return bad("SP Scale - NonInteger Low Place in Block on line " + std::to_string(*b));
        if (x[0] < 0 || x[0] > 1000)
            return bad("SP Scale - Invalid Low Place in Block on line " + std::to_string(*b));
        // Block b is stored at index b-1.
        auto& row = ev.SPScale[static_cast<int>(*b - 1)];
        row.LowPlace = static_cast<int16_t>(x[0]);
        row.Top = static_cast<float>(scoring::roundDecimal(x[1], 2));
        row.Decrement = static_cast<float>(scoring::roundDecimal(x[2], 2));
        return app::Outcome::done();
    }
    return bad(key + " is not a value of the masterpoint scale");
}

app::Outcome checkScale(const events::EventRecord& ev) {
    for (int s = 0; s < 4; ++s) {
        const auto& row = ev.EBUScale[s];
        if (row.PercentOfField < 0 || row.PercentOfField > 100)
            return bad("Percent must be between 0 and 100");
        // Top below lowest is refused only for a row that is in use, with a percent above 0.
        if (row.PercentOfField > 0 && row.TopAward < row.LowestAward)
            return bad("Error - Top Award less than Low Award?");
    }
    // lastLow is the previous block's low place, so each block covers the places after it up to
    // its own low place.
    int lastLow = 0;
    for (int b = 0; b < 20; ++b) {
        const auto& row = ev.SPScale[b];
        // The first all-zero block ends the table; blocks after it are not checked.
        if (row.Top == 0 && row.LowPlace == 0 && row.Decrement == 0) break;
        const std::string line = std::to_string(b + 1);
        if (row.Top < 0 || row.Top > 50) return bad("SP Scale - Block Tops must be in range 0.00 - 50 GPs");
        if (row.Decrement < 0) return bad("SP Scale - Decrements must be >= 0");
        // A zero top also ends the table, but only after its decrement has been checked.
        if (row.Top == 0) break;
        if (row.LowPlace < 1) return bad("SP Scale - Invalid Low Place in Block on line " + line);
        if (row.LowPlace <= lastLow) return bad("SP Scale - Low Place in Block must be in ascending order");
        // The block's last award must not go below zero: after block low place 0, low place 5, top
        // 2 and decrement 0.5 give 2 − 4 × 0.5 = 0, accepted; decrement 0.6 gives −0.4, refused.
        if (row.Top - (row.LowPlace - lastLow - 1) * row.Decrement < -1e-6)
            return bad("SP Scale - Incompatible combination in Block Awards on row " + line);
        lastLow = row.LowPlace;
    }
    for (float g : {ev.MatchWonGreen, ev.MatchDrawnGreen})
        if (g != 0 && (g < 0.25f || g > 50))
            return bad("Green Win/Draw Awards must be between 0.25 - 50 GPs");
    const bool anyLocal = ev.TopLocalAward > 0 || ev.NumberOfAwards > 0 || ev.LowestLocalAward > 0;
    // Local awards are all or nothing: setting any of the three needs the top and the number of
    // places.
    if (anyLocal && (ev.TopLocalAward <= 0 || ev.NumberOfAwards <= 0))
        return bad("Top, No.Places, Minimum must all be specified for Local Rank Awards");
    if (anyLocal && ev.TopLocalAward < ev.LowestLocalAward)
        return bad("Error - Top Award less than Low Award?");
    return app::Outcome::done();
}

std::vector<std::pair<std::string, std::string>> scaleValues(const events::EventRecord& ev) {
    // Names match scaleKeys, so a listed line can be set back as KEY=VALUE; a blank scale code is
    // shown as "No".
    std::vector<std::pair<std::string, std::string>> out = {
        {"Scale", app::trim(ev.MPScale).empty() ? "No" : app::trim(ev.MPScale)},
        {"Stratified", yn(ev.Stratified)},
        {"BluePointed", yn(ev.BluePointed)},
        {"EventType", std::to_string(ev.MPEventType)},
        {"OriginalTables", std::to_string(ev.MPOriginalTables)},
        {"WinAward", std::to_string(ev.MPWinAward)},
        {"ClubFactor", std::to_string(ev.ClubFactor)},
        {"RoundUpQuarter", yn(ev.RoundUpQuarter)},
        {"MatchWonGreen", num(ev.MatchWonGreen, 2)},
        {"MatchDrawnGreen", num(ev.MatchDrawnGreen, 2)},
        {"MatchWonLocal", std::to_string(ev.MatchWonLocal)},
        {"MatchDrawnLocal", std::to_string(ev.MatchDrawnLocal)},
        {"TopLocalAward", std::to_string(ev.TopLocalAward)},
        {"LowestLocalAward", std::to_string(ev.LowestLocalAward)},
        {"NumberOfAwards", std::to_string(ev.NumberOfAwards)},
        {"DeductGreen", yn(ev.DeductGreen)},
        {"GreenAfterMatch", std::to_string(ev.GreenAfterMatch)},
        {"BoardsPlayed", std::to_string(ev.MPNumBoards)},
        {"SmallStep", yn(ev.MPSmallStep)},
    };
    for (int s = 0; s < 4; ++s) {
        const auto& r = ev.EBUScale[s];
        out.push_back({std::string("EBU.") + static_cast<char>('A' + s),
                       num(r.TopAward, 2) + "," + num(r.LowestAward, 2) + "," + num(r.PercentOfField, 2)});
    }
    for (int b = 0; b < 20; ++b) {
        const auto& r = ev.SPScale[b];
        // All-zero blocks are left out, so fewer than 20 SP lines may appear.
        if (r.Top == 0 && r.LowPlace == 0 && r.Decrement == 0) continue;
        out.push_back({"SP." + std::to_string(b + 1),
                       std::to_string(r.LowPlace) + "," + num(r.Top, 2) + "," + num(r.Decrement, 2)});
    }
    return out;
}

app::Outcome setScale(events::EventStore& store, int eventSlot, const std::vector<std::string>& values) {
    // Values go onto a copy first, so a refused value or a failed check leaves the stored event
    // unchanged.
    events::EventRecord trial = store.slot(eventSlot).event;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& kv : values) {
        const auto eq = kv.find('=');
        // The split is at the first '=', so the value itself may contain '='.
        if (eq == std::string::npos) return bad(kv + ": a value is set as KEY=VALUE");
        pairs.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        // Pairs apply in order, so a repeated key keeps its last value.
        auto o = setScaleValue(trial, pairs.back().first, pairs.back().second);
        if (!o) return o;
    }
    // The check covers the whole scale, including fields no pair changed.
    auto o = checkScale(trial);
    if (!o) return o;
    std::vector<events::EventRecord*> records{&store.slot(eventSlot).event};
    const auto& ev = store.slot(eventSlot).event;
    // Component numbers outside 1..kMaxSlots are skipped.
    for (int k = 1; k <= ev.NumComponents && k <= events::kMaxComponents; ++k)
        if (ev.Components[k] >= 1 && ev.Components[k] <= events::kMaxSlots)
            records.push_back(&store.slot(ev.Components[k]).event);
    for (auto* rec : records)
        for (const auto& [k, v] : pairs) setScaleValue(*rec, k, v);
    // One save call, made for the event slot only.
    store.save(eventSlot);
    return app::Outcome::done();
}

void storeClubDefaults(app::SettingsStore& settings, const events::EventRecord& ev) {
    int index = 0;
    const auto& list = scaleChoices();
    for (size_t i = 0; i < list.size(); ++i)
        if (app::iequals(list[i].code, app::trim(ev.MPScale))) {
            index = static_cast<int>(i);
            break;
        }
    app::write(settings, app::settings::kDefaultMasterpointScaleIndex, index);
    app::write(settings, app::settings::kDefaultStratified, ev.Stratified != 0);
    app::write(settings, app::settings::kDefaultMasterpointTables, ev.MPOriginalTables);
    app::write(settings, app::settings::kDefaultMasterpointEventType, ev.MPEventType);
    app::write(settings, app::settings::kDefaultMasterpointWinAward, ev.MPWinAward);
}

void restoreClubDefaults(const app::SettingsStore& settings, events::EventRecord& ev) {
    const auto& list = scaleChoices();
    const int index = app::read(settings, app::settings::kDefaultMasterpointScaleIndex);
    // An index out of range leaves the event's scale code as it was.
    if (index >= 0 && static_cast<size_t>(index) < list.size())
        ev.MPScale = list[static_cast<size_t>(index)].code;
    ev.Stratified = app::read(settings, app::settings::kDefaultStratified) ? events::kTrue : events::kFalse;
    // Read values are clamped to the same ranges setScaleValue accepts.
    ev.MPOriginalTables = static_cast<int16_t>(
        std::clamp(app::read(settings, app::settings::kDefaultMasterpointTables), 0, 32767));
    ev.MPEventType = static_cast<uint8_t>(
        std::clamp(app::read(settings, app::settings::kDefaultMasterpointEventType), 0, 1));
    ev.MPWinAward = static_cast<uint8_t>(
        std::clamp(app::read(settings, app::settings::kDefaultMasterpointWinAward), 0, 4));
}

}  // namespace kestrova::masterpoints
