/*
 * Backs the event details screen. `loadEventDetails` fills an `EventDetailsForm` from the open
 * event and the saved settings, and `setEventDetails` and `okExistingEvent` write it back. For a
 * new event, `validateNewEvent` turns the form into a `MovementPlan`, `movementConfirmation`
 * describes it, and `okNewEvent` asks for confirmation. It then creates two component events
 * (lines) per section per session in one store batch, optionally assigns a round robin, and
 * combines them into a control event. `createNewEvent` and `demonstrationSetup` drive that same
 * path without the screen.
 */
#include "events/EventDetails.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "events/MultiEvent.h"

namespace kestrova::events {

using app::padLeft;
using app::trim;

namespace {

// Stored in the table-3 low-board setting when `t3LowBoard` is 0; `listValue` reads it back as 0.
constexpr const char* kT3SameAsT1 = "=Triple Table 1";

// Indexed by `weekday::c_encoding()`, where 0 is Sunday.
const char* kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string withoutAngles(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '<' || c == '>'; }), s.end());
    return s;
}

/// A whole number typed in a field, nullopt when the text is not one.
std::optional<int> wholeNumber(const std::string& text) {
    auto v = app::parseDouble(trim(text));
    // Only integral values are accepted: "7" and "7.0" give 7, "7.5" fails. The 1e6 bound keeps
    // the `int` cast within range.
    if (!v || *v != std::floor(*v) || std::fabs(*v) > 1e6) return std::nullopt;
    return static_cast<int>(*v);
}

/// A board list's stored text as a number within the list, else `fallback`.
int listValue(const std::string& text, int lo, int hi, int fallback) {
    std::string t = trim(text);
    if (t == kT3SameAsT1) return 0;
    auto v = wholeNumber(t);
    return v && *v >= lo && *v <= hi ? *v : fallback;
}

std::chrono::year_month_day today(const app::Context& ctx) {
    if (auto d = parseEventDate(ctx.shortDate())) return *d;
    // Used when the context's short date string does not parse as an event date; the day part of
    // `ctx.now()` is taken.
    return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(ctx.now())};
}

}  // namespace

std::string styleName(MovementStyle style) {
    switch (style) {
        case MovementStyle::USA:
            return "USA Style";
        case MovementStyle::Australian:
            return "AUSTRALIAN Style";
        case MovementStyle::AustralianMulti:
            return "AUSTRALIAN Multi Style";
        default:
            // UK and any other value share this name.
            return "UK Style";
    }
}

// The position of a scale code in list order; an unknown code gives 0, i.e. the first listed
// scale.
int vpScaleListIndex(int code) {
    const auto scales = vpScalesInListOrder();
    for (size_t i = 0; i < scales.size(); ++i)
        if (scales[i].code == code) return static_cast<int>(i);
    return 0;
}

// The index is `scoringMethod`: 0 is Imps->VPs and 1 is BAM, as `movementConfirmation` also reads
// it.
const std::array<std::string, 2>& scoringMethodItems() {
    static const std::array<std::string, 2> items = {"Imps->VPs", "PointaBoard (BAM)"};
    return items;
}

const std::array<std::string, 3>& resultsModeItems() {
    static const std::array<std::string, 3> items = {"Board Scores", "Imps", "VPs"};
    return items;
}

// Compared exactly and case-sensitively when a loaded country is checked; anything not listed
// becomes "England".
const std::vector<std::string>& countryList() {
    static const std::vector<std::string> list = {
        "Australia", "Canada",    "Cyprus",       "England",     "Ireland", "Northern Ireland", "Portugal",
        "Scotland",  "Singapore", "South Africa", "Switzerland", "USA",     "Venezuela",        "Wales"};
    return list;
}

void reloadChargeCodes(EventDetailsForm& form, const EventCodeTables& codes) {
    form.chargeCodes = chargeCodesFor(codes, form.country, form.clubName);
    // The old index referred to the previous list and could pick a different code or run past the
    // new one.
    form.chargeCodeIndex = 0;
}

// ---------------------------------------------------------------------------------------------
// Loading the screen

EventDetailsForm loadEventDetails(app::Context& ctx, OpenEvent& open, const EventCodeTables& codes) {
    EventDetailsForm f;
    EventStore& store = open.store();
    EventRecord& e = open.event();
    app::SettingsStore& set = ctx.settings;
    const std::string prog = ctx.programApp();
    // Settings are checked in the order AustralianMulti, Australian, USA, and the first true one
    // wins. If none is set, the form's own default style stays.
    f.kind = e.EventKind;

    // The movement style and board lists the scorer used last.
    if (app::read(set, app::settings::kMovementStyleAustralianMulti))
        f.style = MovementStyle::AustralianMulti;
    else if (app::read(set, app::settings::kMovementStyleAustralian))
        f.style = MovementStyle::Australian;
    else if (app::read(set, app::settings::kMovementStyleUsa))
        f.style = MovementStyle::USA;
    // Each board list falls back to its default (35, 7, 3, 49, 1) when the saved text is missing,
    // non-numeric or out of range.
    f.highBoard = listValue(app::read(set, app::settings::kHighBoardChoice), 20, kMaxBoards, 35);
    f.normalSet = listValue(app::read(set, app::settings::kBoardsPerRoundChoice), 1, kMaxMatchBoards, 7);
    f.shortSet = listValue(app::read(set, app::settings::kShortSetChoice), 1, kMaxMatchBoards, 3);
    // The range starts at 0 because `kT3SameAsT1` reads back as 0.
    f.t3LowBoard = listValue(app::read(set, app::settings::kTable3LowBoardChoice), 0, 53, 49);
    f.t1LowBoard = listValue(app::read(set, app::settings::kTable1LowBoardChoice), 1, 48, 1);

    // A freshly created event has no movement yet, so the screens after this one stay disabled.
    if (e.EventKind == kKindCreated) f.laterScreensEnabled = false;

    // For a control event the movement is read back from its components and cannot be edited here.
    // The style flags take priority USA, then AustMulti, then Australian.
    if (e.isControl()) {
        f.movementEnabled = false;
        f.style = e.USAStyle == kTrue     ? MovementStyle::USA
                  : e.AustMulti == kTrue  ? MovementStyle::AustralianMulti
                  : e.Australian == kTrue ? MovementStyle::Australian
                                          : MovementStyle::UK;
        bool aust = f.style == MovementStyle::Australian || f.style == MovementStyle::AustralianMulti;
        // Components are 1-based and paired as (primary line, mirror line): (1,2), (3,4), and so
        // on. An odd last component has no partner and is skipped by the `i + 1` bound.
        for (int i = 1; i + 1 <= std::min<int>(e.NumComponents, kMaxComponents); i += 2) {
            int c1 = e.Components[i], c2 = e.Components[i + 1];
            if (c1 < 1 || c1 > kMaxSlots) continue;
            const EventRecord& first = store.slot(c1).event;
            if (first.SessionNo >= 1 && first.SessionNo <= kMaxSessions)
                f.sessionRounds[static_cast<size_t>(first.SessionNo - 1)] = std::to_string(first.NumRounds);
            // Section rows come from session-1 pairs only, since later sessions repeat the same
            // sections. Table counts are doubled for the Australian styles, whose form column
            // holds teams.
            if (first.SessionNo == 1) {
                std::string mirror = c2 >= 1 && c2 <= kMaxSlots ? trim(store.slot(c2).event.SectionName) : "";
                f.sections.push_back(
                    {trim(first.SectionName), mirror, std::to_string(first.NumTables * (aust ? 2 : 1))});
            }
        }
        f.normalSet = e.BoardsPerRound;
        f.shortSet = e.ShortSetBoards;
        f.t3LowBoard = e.T3LowBoard;
        f.t1LowBoard = e.T1LowBoard;
        // The event's high board is kept only when it lies within the list's 20..kMaxBoards range.
        if (e.HighBoard >= 20 && e.HighBoard <= kMaxBoards) f.highBoard = e.HighBoard;
    } else if (e.EventKind == kKindComponent) {
        f.movementEnabled = false;
        f.sectionDetails = true;
        f.numTables = e.NumTables;
    }

    // Club details: the event's, else the installation's defaults.
    const auto& last = app::settings::kLastClubDetails;
    // A blank event field falls back to the per-program "last club details" setting.
    auto orDefault = [&](const std::string& value, const app::FolderSetting& setting) {
        std::string v = trim(value);
        return v.empty() ? trim(app::read(set, prog, setting)) : v;
    };
    f.clubName = orDefault(e.ClubName, last.clubName);
    f.clubNumber = orDefault(e.ClubNumber, last.clubNumber);
    f.contactName = orDefault(e.ContactName, last.contactName);
    f.contactPhone = orDefault(e.ContactPhone, last.contactPhone);
    f.contactEmail = withoutAngles(orDefault(e.ContactEmail, last.contactEmail));
    f.country = trim(e.Country);
    if (f.country.empty()) f.country = trim(app::read(set, app::settings::kLastClubDetails.country));
    const auto& countries = countryList();
    if (std::find(countries.begin(), countries.end(), f.country) == countries.end()) f.country = "England";
    // The web site always comes from the settings; the event record has no field for it.
    f.webSite = app::read(set, app::settings::kLastClubDetails.webSite);

    // Event details.
    auto d = parseEventDate(e.EventDate);
    f.date = d ? *d : today(ctx);
    f.eventName = trim(e.EventName);
    if (f.eventName.empty()) {
        std::chrono::weekday wd{std::chrono::sys_days{f.date}};
        // E.g. a date falling on a Tuesday gives "Tuesday Swiss Teams".
        f.eventName = std::string(kWeekdays[wd.c_encoding()]) + " Swiss Teams";
    }
    f.sectionName = trim(e.SectionName);
    if (f.sectionName.empty()) f.sectionName = trim(app::read(set, prog, app::settings::kSectionName));
    f.director = trim(e.Director);
    f.scorer = trim(e.Scorer);
    // The list is built from the country and club just loaded. `resolveChargeCode` takes `e` by
    // reference and may reset its `EventCode`, so loading can change the open record.
    f.chargeCodes = chargeCodesFor(codes, f.country, f.clubName);
    EventCodeChoice choice = resolveChargeCode(codes, e, f.country);
    // A position that Scotland's club filter hides gives item 0.
    f.chargeCodeIndex = listIndexOfEntry(f.chargeCodes, choice.position);

    // A new event takes the last-used results mode from the settings; an existing one keeps its
    // own. Values outside the enum become Boards.
    int mode = e.EventKind == kKindCreated ? app::read(set, app::settings::kResultsMode)
                                           : static_cast<int>(e.ResultsMode);
    f.resultsMode = mode >= 0 && mode <= static_cast<int>(ResultsMode::MatchVPs)
                        ? static_cast<ResultsMode>(mode)
                        : ResultsMode::Boards;
    f.scoringMethod = e.ScoringMethod <= 1 ? e.ScoringMethod : 0;
    // An unknown stored VP scale maps to the first listed scale's code.
    f.vpScale = vpScalesInListOrder()[static_cast<size_t>(vpScaleListIndex(e.VPScale))].code;
    f.bwClub = trim(e.BWClub);
    f.bwPassword = trim(e.BWPassword);
    return f;
}

// ---------------------------------------------------------------------------------------------
// Saving

bool setEventDetails(app::SettingsStore& set, OpenEvent& open, const EventCodeTables& codes,
                     const EventDetailsForm& f, int session, const std::string& sectionName) {
    EventRecord& e = open.event();
    int slot = open.slot();

    e.ClubName = trim(f.clubName);
    // The club number is cut to its first 6 characters after trimming.
    e.ClubNumber = trim(f.clubNumber).substr(0, 6);
    e.Country = trim(f.country);
    e.ContactName = trim(f.contactName);
    e.ContactPhone = trim(f.contactPhone);
    e.ContactEmail = withoutAngles(trim(f.contactEmail));
    // The web site is only kept in the settings, not in the event record.
    app::write(set, app::settings::kLastClubDetails.webSite, trim(f.webSite));

    std::string date = formatEventDate(f.date);
    e.EventDate = date;
    e.SectionName = trim(sectionName);
    e.SessionNo = static_cast<int16_t>(session);

    e.EventName = trim(f.eventName);
    e.Director = trim(f.director);
    e.Scorer = trim(f.scorer);
    // The clamp keeps the index inside `entries`. An empty list clamps to 0, which the next test
    // then turns into entry -1.
    int index = std::clamp(f.chargeCodeIndex, 0,
                           std::max<int>(0, static_cast<int>(f.chargeCodes.entries.size()) - 1));
    int entry = index < static_cast<int>(f.chargeCodes.entries.size())
                    ? f.chargeCodes.entries[static_cast<size_t>(index)]
                    : -1;
    const CodeTable* table = codes.forCountry(f.country);
    // With a table, "Unused" (-1) stores 0. For example, Scotland entries {0, 2} and index 1 store
    // 2. Without a table, the list index itself is stored.
    e.EventCode = static_cast<uint8_t>(table ? std::max(entry, 0) : index);
    // `P2PEventCode` is only overwritten by a valid table position; otherwise it keeps its
    // previous text.
    if (table && entry >= 0 && entry < static_cast<int>(table->codes.size()))
        e.P2PEventCode = table->codes[static_cast<size_t>(entry)];

    e.ScoringMethod = static_cast<uint8_t>(f.scoringMethod);
    e.VPScale = static_cast<uint8_t>(f.vpScale);
    app::write(set, app::settings::kLastClubDetails.scoring, f.scoringMethod);
    app::write(set, app::settings::kVpScale, f.vpScale);

    e.ResultsMode = f.resultsMode;
    app::write(set, app::settings::kResultsMode, static_cast<int>(f.resultsMode));

    e.BWClub = trim(f.bwClub);
    e.BWPassword = trim(f.bwPassword);
    // The caption is rebuilt because the name, date and section shown in it may have changed.
    open.setCaption(eventCaption(slot, e, CaptionForm::Details));
    return true;
}

// Writes into the open event's records and marks it as a component. `tables` is the caller's
// section value plus one.
void setMovementDetails(OpenEvent& open, const EventDetailsForm& f, int tables, int rounds, int highBoard,
                        int firstTable, int firstTeam, int firstRound, int linePart) {
    SlotRecords& r = open.records();
    EventRecord& e = r.event;
    bool aust = f.style == MovementStyle::Australian || f.style == MovementStyle::AustralianMulti;
    e.Australian = aust ? kTrue : kFalse;
    e.AustMulti = f.style == MovementStyle::AustralianMulti ? kTrue : kFalse;
    e.USAStyle = f.style == MovementStyle::USA ? kTrue : kFalse;

    e.CurrentRound = 0;
    e.LinePart = static_cast<uint8_t>(linePart);
    e.T3LowBoard = static_cast<uint8_t>(f.t3LowBoard);
    e.T1LowBoard = static_cast<uint8_t>(f.t1LowBoard);
    e.ShortSetBoards = static_cast<uint8_t>(f.shortSet);
    e.EventKind = kKindComponent;

    e.NumTables = static_cast<int16_t>(tables);
    e.NumTeams = static_cast<int16_t>(tables - 2);
    e.FirstTableNo = static_cast<int16_t>(firstTable);
    e.FirstTeamNo = static_cast<int16_t>(firstTeam);
    e.NumRounds = static_cast<uint8_t>(rounds);
    e.FirstRound = static_cast<uint8_t>(firstRound);
    // E.g. a 6-round second session following a 7-round first has `firstRound` 8 and `LastRound`
    // 13.
    e.LastRound = static_cast<uint8_t>(rounds + firstRound - 1);

    e.BoardsPerRound = static_cast<uint8_t>(f.normalSet);
    e.NumBoards = static_cast<uint8_t>(rounds * f.normalSet);
    e.FirstBoard = 1;
    // Clamped before the narrowing cast so that a large value cannot wrap.
    e.HighBoard = static_cast<uint8_t>(std::clamp(highBoard, 0, 255));

    // Every board, contract, match and result is cleared, so the component starts with no scores.
    // The arrays are indexed from 1.
    for (int b = 1; b <= kMaxBoards; ++b)
        for (int t = 1; t <= kMaxTables; ++t) {
            r.boards.at(b, t) = BoardCell{};
            ContractCell& c = r.contracts.at(b, t);
            c.Contract = 0;
            c.Declarer = ' ';
            c.Lead = 0;
            c.NSScore = kUnscored;
        }
    for (int t = 1; t <= kMaxTables; ++t)
        for (int rd = 1; rd <= kMaxRounds; ++rd) {
            e.TeamIMPResult(t, rd) = kNoResult;
            e.TeamVPResult(t, rd) = kNoVPs;
            setTableMatch(e, t, rd, {});
        }
    for (int b = 1; b <= kMaxBoards; ++b) e.BoardScoredCount[b] = 0;
    for (int i = 1; i <= kMaxSitters; ++i) e.SitterTeam[i] = 0;
    for (int t = 1; t <= kMaxMissingTeams; ++t) e.MissingTeams[t] = 0;
}

// Only the first `count` slots take part, taken as (primary, mirror) pairs. Previous matches and
// team numbers are cleared first.
void setRoundRobin(EventStore& store, const std::vector<int>& slots, int n, int count) {
    std::vector<int> comps(slots.begin(),
                           slots.begin() + std::min<size_t>(slots.size(), static_cast<size_t>(count)));
    for (int c : comps) {
        SlotRecords& r = store.slot(c);
        for (int t = 1; t <= kMaxTables; ++t)
            for (int rd = 1; rd <= kMaxRounds; ++rd) setTableMatch(r.event, t, rd, {});
        for (int b = 1; b <= kMaxBoards; ++b)
            for (int t = 1; t <= kMaxTables; ++t) {
                r.boards.at(b, t).NSTeam = 0;
                r.boards.at(b, t).EWTeam = 0;
                r.contracts.at(b, t).NSScore = kUnscored;
            }
    }
    // A circle round robin of `n` teams over `n - 1` rounds, with team `n` fixed North-South at
    // table 1. For n = 4 it gives 4v1 and 3v2, then 4v2 and 1v3, then 4v3 and 2v1.
    for (int round = 1; round <= n - 1 && round <= kMaxRounds; ++round) {
        for (size_t i = 0; i + 1 < comps.size(); i += 2) {
            SlotRecords& c = store.slot(comps[i]);
            SlotRecords& m = store.slot(comps[i + 1]);
            // Rounds outside the component's own FirstRound..LastRound are left empty.
            if (round < c.event.FirstRound || round > c.event.LastRound) continue;
            for (int t = 1; t <= n / 2 && t <= kMaxTables; ++t) {
                int ns = t == 1 ? n : round < t ? round + n - t : round - t + 1;
                int ew = round + t - 1;
                if (ew >= n) ew = round + t - n;
                // Board numbers count from the component's first round. E.g. FirstRound 1 and 7
                // boards per round make round 3 start at board 15.
                int first = (round - c.event.FirstRound) * c.event.BoardsPerRound + 1;
                setTableMatch(c.event, t, round, {ns, ew, first});
                // The mirror line gets the same match with directions swapped, so each pair of
                // teams plays the boards both ways across the two lines.
                setTableMatch(m.event, t, round, {ew, ns, first});
                for (int b = first; b < first + c.event.BoardsPerRound && b <= kMaxBoards; ++b) {
                    if (b < 1) continue;
                    c.boards.at(b, t).NSTeam = static_cast<int16_t>(ns);
                    c.boards.at(b, t).EWTeam = static_cast<int16_t>(ew);
                    m.boards.at(b, t).NSTeam = static_cast<int16_t>(ew);
                    m.boards.at(b, t).EWTeam = static_cast<int16_t>(ns);
                }
            }
            // The triple-table fields are only zeroed on the primary line of each pair.
            c.event.TripleTable[round] = 0;
            c.event.RoundTriple[round] = 0;
        }
    }
    for (int c : comps) {
        // `CurrentRound` is set to the last round, e.g. 3 for four teams; each slot is saved
        // immediately.
        store.slot(c).event.CurrentRound = static_cast<uint8_t>(std::max(0, n - 1));
        saveEvent(store, c);
    }
}

// ---------------------------------------------------------------------------------------------
// OK on a new event

MovementCheck validateNewEvent(const EventDetailsForm& f) {
    MovementCheck check;
    MovementPlan& p = check.plan;
    // Records the error and returns the check, together with the partly filled plan. Callers go by
    // `ok()`, not by the plan.
    auto fail = [&](std::string text) {
        check.error = std::move(text);
        return check;
    };
    // E.g. normal 7 and short 4 fail (8 > 7), while short 3 passes.
    if (f.shortSet * 2 > f.normalSet) return fail("Error - Short Triple Set > half Normal Board Set");

    for (int s = 1; s <= kMaxSessions; ++s) {
        std::string text = trim(f.sessionRounds[static_cast<size_t>(s - 1)]);
        // Sessions are read up to the first blank, so any rounds typed after a gap are ignored.
        if (text.empty()) break;
        auto rounds = wholeNumber(text);
        if (!rounds || *rounds < 1 || *rounds > kMaxRounds)
            return fail("Pls set Rounds (Max 15) in Session " + std::to_string(s));
        if (*rounds * f.normalSet > kMaxBoards)
            return fail("Too many boards (> 56) in Session " + std::to_string(s));
        p.totalRounds += *rounds;
        if (p.totalRounds > kMaxRounds) return fail("Exceeded Max Round " + std::to_string(kMaxRounds));
        p.sessionRounds.push_back(*rounds);
    }
    if (p.sessionRounds.empty()) return fail("Please set Rounds for Session 1");

    bool aust = f.style == MovementStyle::Australian || f.style == MovementStyle::AustralianMulti;
    // The plain Australian style uses only the first section row.
    size_t rows =
        f.style == MovementStyle::Australian ? std::min<size_t>(1, f.sections.size()) : f.sections.size();
    for (size_t i = 0; i < rows; ++i) {
        const SectionRow& row = f.sections[i];
        std::string name = trim(row.primary);
        // A blank primary name ends the rows, just as a blank session ends the sessions.
        if (name.empty()) break;
        auto value = wholeNumber(row.tables);
        if (!value) return fail("NonNumeric Number of Tables");
        if (aust && (*value > 196 || *value < 4))
            return fail("Pls set Number of Teams between 4 and 196 in Section " + name);
        // The value is a number of tables here (of teams in the Australian styles).
        if (!aust && (*value > kMaxSectionTables || *value < 2))
            return fail("Pls set Number of Tables between 2 and " + std::to_string(kMaxSectionTables) +
                        " in Section " + name);
        // In the Australian styles the mirror line takes the primary name.
        p.sections.push_back({name, aust ? name : trim(row.mirror), *value});
    }
    if (p.sections.empty()) return fail("Please set at least one Primary Section Name");
    if (f.style == MovementStyle::AustralianMulti && p.sections.size() == 1)
        return fail("Pls set as normal Australian movement with only one section!");

    for (auto& s : p.sections) {
        // E.g. 9 teams give 5, and `maxTeams` grows by 10.
        if (aust) s.value = (s.value + 1) / 2;  // rounded up to even, then one line's share
        p.maxTeams += s.value * 2;
    }
    if (f.style == MovementStyle::AustralianMulti && p.maxTeams > 196)
        return fail("Max Tables (196) exceeded");
    // A team a table: the same count merging and opening the control event make of its components.
    if (f.style != MovementStyle::AustralianMulti && p.maxTeams > kMaxEventTables)
        return fail("Max Tables (500) exceeded");
    if (p.components() > kMaxComponents - 1)
        return fail("Too many Sections Needed - more than " + std::to_string(kMaxComponents));

    // USA style: the three triple tables each need a full set from `t1LowBoard`. E.g. low board 1
    // with 7-board sets reaches board 21.
    if (f.style == MovementStyle::USA) {
        if (f.t1LowBoard + 3 * f.normalSet - 1 > kMaxBoards)
            return fail("Triple Table 1 Low Board too large (Max Board = 56)");
        // The `normalSet` test comes first, so the modulo never divides by zero.
        if (f.normalSet <= 0 || f.highBoard % f.normalSet != 0)
            return fail("American Swiss Teams - High Board must be an exact multiple of BoardSet");
        p.highBoard = f.highBoard;
    } else {
        p.highBoard = p.totalRounds * f.normalSet;
        if (f.t3LowBoard + f.normalSet - 1 > kMaxBoards)
            return fail("Triple Table 3 Low Board too large (Max Board = 56)");
    }

    // A round robin needs an even number of teams, at least teams-1 rounds, and a single session
    // with a single section.
    if (f.roundRobin) {
        int teams = p.maxTeams;
        if (teams % 2 != 0) return fail("Round Robin must have even number of teams");
        if (p.totalRounds < teams - 1)
            return fail(std::to_string(teams) + " Team Round Robin must have at least " +
                        std::to_string(teams - 1) + " Rounds");
        if (p.sessionRounds.size() > 1) return fail("Round Robin can only be run as a one session event");
        if (p.sections.size() >= 2 && aust)
            return fail("Round Robin can only be run in an Australian single section event");
        if (p.sections.size() >= 2) return fail("Round Robin can only be run in a two section event");
    }
    // BAM scoring needs board or VP entry; manual IMP entry is refused.
    if (f.scoringMethod == 1 && f.resultsMode == ResultsMode::MatchImps)
        return fail(
            "Match Results Imp Scoring not valid - Point a Board scoring may only be done by Board Scores or "
            "VP Scores");
    // The error is still empty here, which is what makes `ok()` true.
    return check;
}

// Builds the multi-line text of the confirmation question, joined with "\n" and ending without a
// newline.
std::string movementConfirmation(const EventDetailsForm& f, const MovementPlan& p) {
    std::vector<std::string> lines = {"Pls confirm the movement:", "", styleName(f.style), ""};
    lines.push_back(f.resultsMode == ResultsMode::Boards      ? "Bridge Score Entry (by Table Top Unit)"
                    : f.resultsMode == ResultsMode::MatchImps ? "Manual IMP Entry"
                                                              : "Manual VP Entry");
    if (f.scoringMethod == 0) {
        const VPScaleInfo* scale = vpScaleInfo(f.vpScale);
        lines.push_back(std::string("Imps->VPs") + (scale ? scale->confirm : ""));
    } else
        lines.push_back("Point a Board (BAM)");
    if (f.style == MovementStyle::AustralianMulti) {
        std::string groups = "- Aust Multi Groups = ";
        for (auto& s : p.sections) groups += padLeft(std::to_string(s.value * 2), 4) + " ";
        lines.push_back(groups);
    }
    lines.push_back("- Maximum Teams = " + std::to_string(p.maxTeams));
    lines.push_back("- " + std::to_string(f.normalSet) + " Board Matches");
    lines.push_back("- " + std::to_string(f.shortSet) + " Board Matches in Short Triple");
    if (f.style == MovementStyle::USA) {
        // The triple tables are numbered after the regular ones. E.g. high board 35 with 7-board
        // sets gives tables 6, 7 and 8, with sets starting at 1, 8 and 15 when the table-1 low
        // board is 1.
        int t = static_cast<int>(std::lround(static_cast<double>(p.highBoard) / f.normalSet + 1));
        int low = f.t1LowBoard, set = f.normalSet;
        lines.push_back("- Triple Tables " + std::to_string(t) + "," + std::to_string(t + 1) + "," +
                        std::to_string(t + 2) + " use BoardSets starting " + std::to_string(low) + "," +
                        std::to_string(low + set) + "," + std::to_string(low + 2 * set));
    } else {
        lines.push_back(f.t3LowBoard
                            ? "- Triple Table 3 uses Boards " + std::to_string(f.t3LowBoard) + " onwards"
                            : std::string("- Triple Table 3 uses the same Boards as Triple Table 1"));
    }
    for (size_t s = 0; s < p.sessionRounds.size(); ++s) {
        std::string line = "- Session " + std::to_string(s + 1) + ": " + std::to_string(p.sessionRounds[s]) +
                           " Rounds, " + "Boards 1 - ";
        if (f.style == MovementStyle::USA)
            line += std::to_string(p.highBoard) + " in play each round";
        else
            line += std::to_string(p.sessionRounds[s] * f.normalSet) + " in use";
        lines.push_back(line);
    }
    if (f.roundRobin) lines.push_back("- Round Robin Assigned");
    lines.push_back("");
    lines.push_back("(You may adjust for Missing Teams on the Assignments Screen later)");
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

// Runs twice for one creation: first without an answer, to return the confirmation question, then
// with the answer, to build the event.
app::Step<Outcome> okNewEvent(app::Context& ctx, OpenEvent& open, const EventCodeTables& codes,
                              const EventDetailsForm& f, const app::Answers& answers) {
    MovementCheck check = validateNewEvent(f);
    if (!check.ok()) return Outcome::refused(check.error);
    const MovementPlan& p = check.plan;
    std::string text = movementConfirmation(f, p);
    if (auto stop = app::unlessYes<Outcome>(answers, {"movement", text, true})) return *stop;

    const int count = p.components();
    // Every slot the event needs must be free before anything is written.
    EventStore& store = open.store();
    // One slot for each component plus one for the control event.
    if (buildSlotSummary(store).freeCount() < count + 1) return Outcome::refused("Error - Event List Full! ");

    // Every slot of the new event lands in one save: a failure or a kill leaves none of them.
    EventStore::Batch batch(store);
    std::vector<int> slots;
    int control = 0;
    try {
        int firstRound = 1;
        for (size_t s = 0; s < p.sessionRounds.size(); ++s) {
            int session = static_cast<int>(s) + 1, rounds = p.sessionRounds[s];
            int firstTable = 1, firstTeam = 1;
            for (const auto& section : p.sections) {
                // Each section gets two lines (primary, then mirror). `firstTeam` advances with
                // each line and `firstTable` with each section, and both restart at 1 in every
                // session. E.g. sections of 5 and 4 give first teams 1, 7, 13 and 18, and first
                // tables 1 and 7.
                for (int line = 1; line <= 2; ++line) {
                    if (!createEvent(ctx, open)) throw app::KestrovaError("Error - Event List Full! ");
                    int slot = open.slot();
                    setEventDetails(ctx.settings, open, codes, f, session,
                                    line == 1 ? section.primary : section.mirror);
                    // Passes the section value plus one as the table count; `setMovementDetails`
                    // derives `NumTeams` from it.
                    setMovementDetails(open, f, section.value + 1, rounds, p.highBoard, firstTable, firstTeam,
                                       firstRound, line);
                    saveEvent(store, slot);
                    slots.push_back(slot);
                    firstTeam += section.value + 1;
                }
                firstTable += section.value + 1;
            }
            firstRound += rounds;
        }

        // The board and style choices are remembered only after every component was created.
        app::SettingsStore& set = ctx.settings;
        app::write(set, app::settings::kMovementStyleUsa, f.style == MovementStyle::USA);
        app::write(set, app::settings::kMovementStyleAustralian, f.style == MovementStyle::Australian);
        app::write(set, app::settings::kMovementStyleAustralianMulti,
                   f.style == MovementStyle::AustralianMulti);
        app::write(set, app::settings::kHighBoardChoice, std::to_string(f.highBoard));
        app::write(set, app::settings::kBoardsPerRoundChoice, std::to_string(f.normalSet));
        app::write(set, app::settings::kShortSetChoice, std::to_string(f.shortSet));
        app::write(set, app::settings::kTable1LowBoardChoice, std::to_string(f.t1LowBoard));
        app::write(set, app::settings::kTable3LowBoardChoice,
                   f.t3LowBoard ? std::to_string(f.t3LowBoard) : kT3SameAsT1);

        if (f.roundRobin) setRoundRobin(store, slots, p.maxTeams, count);

        int sessions = static_cast<int>(p.sessionRounds.size());
        int boards = 0;
        // The control event is given the board count of the longest session.
        for (int rounds : p.sessionRounds) boards = std::max(boards, rounds * f.normalSet);
        control = combineEvents(open, slots, sessions > 1 ? kKindMultiSession : kKindMultiSection, sessions,
                                count, p.maxTeams + static_cast<int>(p.sections.size()) * 2, boards,
                                p.totalRounds, p.maxTeams);
        // 0 means no slot was free for the control event.
        if (control == 0) throw app::KestrovaError("Error - Event List Full! ");
        batch.commit();
    } catch (...) {
        // Nothing of the new event was written: none of it stays open or in memory either.
        open.close();
        store.clearMemory();
        throw;
    }
    std::string message = "Events ";
    for (int s : slots) message += std::to_string(s) + " ";
    message += "combined to Multi Event " + std::to_string(control) + " which will control the Event";
    Outcome o = Outcome::done(message, control);
    o.touched = slots;
    return o;
}

// Keeps the event's session number and takes the section name from the form.
Outcome okExistingEvent(app::Context& ctx, OpenEvent& open, const EventCodeTables& codes,
                        const EventDetailsForm& f) {
    EventRecord& e = open.event();
    int slot = open.slot();
    setEventDetails(ctx.settings, open, codes, f, e.SessionNo, f.sectionName);
    std::string message;
    if (e.EventKind == kKindComponent) {
        // Only a component's table count is editable here, clamped to 0..kMaxTables.
        e.NumTables = static_cast<int16_t>(std::clamp(f.numTables, 0, kMaxTables));
        message = "Event Details updated. You may need to recreate the Multi(Control) Event";
    }
    saveEvent(open.store(), slot);
    // Only the "last club details" are updated, not the stored club defaults.
    storeDefaults(ctx, f, app::settings::kLastClubDetails);
    return Outcome::done(message, slot);
}

// ---------------------------------------------------------------------------------------------
// Club defaults

void storeDefaults(app::Context& ctx, const EventDetailsForm& f, const app::ClubDetailSettings& to) {
    app::SettingsStore& set = ctx.settings;
    const std::string prog = ctx.programApp();
    app::write(set, prog, to.clubName, trim(f.clubName));
    app::write(set, prog, to.clubNumber, trim(f.clubNumber));
    app::write(set, prog, to.contactName, trim(f.contactName));
    app::write(set, prog, to.contactPhone, trim(f.contactPhone));
    app::write(set, prog, to.contactEmail, trim(f.contactEmail));
    app::write(set, prog, to.eventName, trim(f.eventName));
    app::write(set, prog, to.director, trim(f.director));
    app::write(set, prog, to.scorer, trim(f.scorer));
    app::write(set, prog, to.bridgeWebsClub, trim(f.bwClub));
    app::write(set, prog, to.bridgeWebsCode, trim(f.bwPassword));
    app::write(set, to.country, trim(f.country));
    app::write(set, to.webSite, trim(f.webSite));
    // Stores the list index, not the table position.
    app::write(set, to.chargeCode, f.chargeCodeIndex);
    app::write(set, to.scoring, f.scoringMethod);
}

app::Step<> storeClubDefaults(app::Context& ctx, const EventDetailsForm& f, const app::Answers& answers) {
    if (auto stop = app::unlessYes(
            answers, {"store", "Confirm you wish to store these as the Normal default Club/Event Details?"}))
        return *stop;
    // Both sets are written, so the next load and a later restore both see these values.
    storeDefaults(ctx, f, app::settings::kLastClubDetails);
    storeDefaults(ctx, f, app::settings::kClubDefaults);
    return app::Outcome::done();
}

app::Step<> restoreClubDefaults(app::Context& ctx, const EventCodeTables& codes, EventDetailsForm& f,
                                const app::Answers& answers) {
    if (auto stop = app::unlessYes(answers, {"restore", "Confirm you wish to restore Club Defaults?"}))
        return *stop;
    app::SettingsStore& set = ctx.settings;
    const std::string prog = ctx.programApp();
    const auto& from = app::settings::kClubDefaults;
    f.clubName = trim(app::read(set, prog, from.clubName));
    f.clubNumber = trim(app::read(set, prog, from.clubNumber));
    f.contactName = trim(app::read(set, prog, from.contactName));
    f.contactPhone = trim(app::read(set, prog, from.contactPhone));
    f.contactEmail = trim(app::read(set, prog, from.contactEmail));
    f.director = trim(app::read(set, prog, from.director));
    f.scorer = trim(app::read(set, prog, from.scorer));
    f.bwClub = trim(app::read(set, prog, from.bridgeWebsClub));
    f.bwPassword = trim(app::read(set, prog, from.bridgeWebsCode));
    f.country = trim(app::read(set, from.country));
    f.webSite = trim(app::read(set, from.webSite));
    // The list is rebuilt for the restored country and club before the saved index is checked
    // against its size.
    reloadChargeCodes(f, codes);
    int index = app::read(set, from.chargeCode);
    f.chargeCodeIndex = index >= 0 && index < static_cast<int>(f.chargeCodes.items.size()) ? index : 0;
    int scoring = app::read(set, from.scoring);
    // Any value other than 1 means Imps->VPs.
    f.scoringMethod = scoring == 1 ? 1 : 0;
    return app::Outcome::done();
}

// ---------------------------------------------------------------------------------------------
// Building without the screen

Outcome createNewEvent(app::Context& ctx, OpenEvent& open, const EventCodeTables& codes,
                       const NewEventSetup& setup, const ConfirmMovement& confirm) {
    EventDetailsForm f;
    std::optional<std::chrono::year_month_day> date;
    // The date is checked before a slot is created, so a bad date leaves the event list untouched.
    if (!trim(setup.date).empty()) {
        date = parseEventDate(trim(setup.date));
        if (!date) return Outcome::refused("Invalid date " + trim(setup.date) + " (dd/mm/yyyy)");
    }
    if (!createEvent(ctx, open)) return Outcome::refused("Error - Event List is Full!");
    // Loads the new slot's details, settings and defaults, then overrides them with the setup's
    // non-blank fields.
    f = loadEventDetails(ctx, open, codes);
    if (!trim(setup.name).empty()) f.eventName = trim(setup.name);
    if (date) f.date = *date;
    if (!trim(setup.club).empty()) f.clubName = trim(setup.club);
    if (!trim(setup.country).empty()) f.country = trim(setup.country);
    // Rebuilt because the setup may have changed the country or club.
    reloadChargeCodes(f, codes);
    f.style = setup.style;
    // Sessions beyond the setup's list stay blank, which ends `validateNewEvent`'s session scan.
    f.sessionRounds.fill("");
    for (size_t i = 0; i < setup.sessionRounds.size() && i < f.sessionRounds.size(); ++i)
        f.sessionRounds[i] = std::to_string(setup.sessionRounds[i]);
    f.sections = setup.sections;
    f.normalSet = setup.boardsPerRound;
    f.shortSet = setup.shortSet;
    f.t3LowBoard = setup.t3LowBoard;
    f.highBoard = setup.highBoard;
    f.t1LowBoard = setup.t1LowBoard;
    f.roundRobin = setup.roundRobin;
    f.scoringMethod = setup.scoringMethod;
    f.vpScale = setup.vpScale;
    f.resultsMode = setup.resultsMode;
    auto step = okNewEvent(ctx, open, codes, f, {});
    if (const auto* q = std::get_if<app::Question>(&step))
        step = okNewEvent(ctx, open, codes, f, app::Answers{{q->id, confirm ? confirm(q->text) : true}});
    Outcome o = std::get<Outcome>(std::move(step));
    // On success the new control event becomes the open event.
    if (o.ok) loadNewEvent(open, o.slot);
    return o;
}

app::Expected<NewEventSetup> demonstrationSetup(const DemonstrationField& field) {
    // Two lines of `kMaxSectionTables` each.
    const int maxPerSection = 2 * kMaxSectionTables;
    // Enough sections for every section to hold at most `maxPerSection` teams, and never fewer
    // than asked for.
    const int sectionCount = std::max(field.sections, (field.teams + maxPerSection - 1) / maxPerSection);
    const int perSection = (field.teams + sectionCount - 1) / sectionCount;
    const int tablesPerLine = (perSection + 1) / 2;
    // Refused when the spare capacity is a whole section's share. E.g. 4 teams in 3 sections give
    // 2 per section, 1 table per line and capacity 6; the spare 2 is at least 2, so it is refused.
    if (tablesPerLine * 2 * sectionCount - field.teams >= perSection)
        return app::Outcome::refused(app::Reason::Invalid, "Too many sections for the teams");
    // The most rounds one session can hold within `kMaxBoards`, e.g. 56 / 7 = 8.
    const int perSession = std::max(1, kMaxBoards / field.boards);
    NewEventSetup setup;
    setup.name = "Demonstration Swiss";
    setup.club = "Demonstration Club";
    setup.country = "England";
    setup.boardsPerRound = field.boards;
    setup.shortSet = std::max(1, field.boards / 2);
    setup.t3LowBoard = 0;
    setup.vpScale = field.scale;
    setup.sessionRounds.clear();
    const int sessions = (field.rounds + perSession - 1) / perSession;
    for (int k = 0; k < sessions; ++k)
        setup.sessionRounds.push_back(field.rounds / sessions + (k < field.rounds % sessions ? 1 : 0));
    setup.sections.clear();
    for (int k = 0; k < sectionCount; ++k) {
        // Sections are named in pairs: A/B, C/D, and so on.
        const std::string primary(1, static_cast<char>('A' + 2 * k)),
            mirror(1, static_cast<char>('B' + 2 * k));
        setup.sections.push_back({primary, mirror, std::to_string(tablesPerLine)});
    }
    return setup;
}

}  // namespace kestrova::events
