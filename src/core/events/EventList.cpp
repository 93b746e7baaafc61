/*
 * Parses and formats event dates, summarises every slot of the event store, creates, loads,
 * retrieves, saves and deletes events, builds and sorts the rows of the event list, and compresses
 * the event files into date order. buildSlotSummary makes one scan of the store, and its callback
 * is how loadEventList gets one row per record. The commands that need the user take an Answers
 * set and return a Question while an answer is missing, so the caller runs them again with the
 * answer added. Creating, retrieving, listing and compressing events first call
 * completeUnfinishedCompress, because a compression cut short leaves slot numbers that are about
 * to change.
 */
#include "events/EventList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/Startup.h"
#include "app/TextUtil.h"
#include "app/UnitLog.h"
#include "events/FileIo.h"
#include "events/MultiEvent.h"
#include "events/RecordCodec.h"
#include "platform/Platform.h"

namespace kestrova::events {

namespace fs = std::filesystem;
using app::padLeft;
using app::trim;

// ---------------------------------------------------------------------------------------------
// Dates

std::optional<std::chrono::year_month_day> parseEventDate(const std::string& eventDate) {
    std::string t = eventDate;
    // The layout is fixed at dd?mm?yyyy. Only the eight digit positions are checked, so the
    // characters at 2 and 5 may be anything. Text shorter than ten characters is not a date.
    if (t.size() < 10) return std::nullopt;
    // Two digits of day and month and four of year, and nothing but blanks after them.
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
    // Only blanks or NUL may follow the year, so fixed-width padding such as "05/03/2024  " passes
    // and "05/03/2024x" fails. The string is built with length 2 so that it holds the NUL; a plain
    // literal would stop at it.
    if (t.find_first_not_of(std::string(" \0", 2), 10) != std::string::npos) return std::nullopt;
    auto d = app::parseInt(t.substr(0, 2)), m = app::parseInt(t.substr(3, 2)),
         y = app::parseInt(t.substr(6, 4));
    // There is no upper bound on the day here. ymd.ok() rejects days the month lacks, such as
    // 31/04/2024 or 29/02/2023.
    if (!d || !m || !y || *y < 1 || *m < 1 || *m > 12 || *d < 1) return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year(static_cast<int>(*y)),
                                    std::chrono::month(static_cast<unsigned>(*m)),
                                    std::chrono::day(static_cast<unsigned>(*d))};
    if (!ymd.ok()) return std::nullopt;
    return ymd;
}

namespace {
// v % 100 keeps only the last two digits: 2024 gives "24". listDate depends on this for its short
// year.
std::string two(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02u", v % 100);
    return b;
}
// Pads the number to at least four digits; a wider year is printed in full.
std::string four(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04d", v);
    return b;
}
}  // namespace

// This reading is more lenient than parseEventDate. It trims, splits on '/', takes parts of any
// width and turns a year below 100 into 20yy, so "5/3/24" gives day 5, month 3, year 2024. The day
// is checked only against 1..31, not against the month. Any failure gives a default EventDate.
EventDate EventDate::read(const std::string& eventDate) {
    const auto parts = app::split(trim(eventDate), '/');
    if (parts.size() != 3) return {};
    const auto d = app::parseInt(parts[0]), m = app::parseInt(parts[1]), y = app::parseInt(parts[2]);
    if (!d || !m || !y || *m < 1 || *m > 12 || *d < 1 || *d > 31 || *y < 0) return {};
    return {static_cast<int>(*d), static_cast<int>(*m), static_cast<int>(*y < 100 ? *y + 2000 : *y)};
}

std::string EventDate::monthName() const {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A month outside 1..12 gives an empty name, never an out-of-range index.
    return month >= 1 && month <= 12 ? kMonths[month - 1] : "";
}

std::string EventDate::dayText() const { return two(static_cast<unsigned>(day)); }
std::string EventDate::monthText() const { return two(static_cast<unsigned>(month)); }

// Writes the dd/mm/yyyy form that parseEventDate reads back.
std::string formatEventDate(std::chrono::year_month_day d) {
    return two(static_cast<unsigned>(d.day())) + "/" + two(static_cast<unsigned>(d.month())) + "/" +
           four(static_cast<int>(d.year()));
}

std::string listDate(const std::string& eventDate) {
    auto d = parseEventDate(eventDate);
    // Text that is not a date is shown trimmed, as it stands. A date is shortened to dd/mm/yy, so
    // "05/03/2024" shows as "05/03/24".
    if (!d) return trim(eventDate);
    return two(static_cast<unsigned>(d->day())) + "/" + two(static_cast<unsigned>(d->month())) + "/" +
           two(static_cast<unsigned>(static_cast<int>(d->year()) % 100));
}

// yyyymmdd orders by date both as text and as a number, so "05/03/2024" gives "20240305". An
// unparseable date gives an empty string.
std::string revDate(const std::string& eventDate) {
    auto d = parseEventDate(eventDate);
    if (!d) return "";
    return four(static_cast<int>(d->year())) + two(static_cast<unsigned>(d->month())) +
           two(static_cast<unsigned>(d->day()));
}

// ---------------------------------------------------------------------------------------------
// Summary tables

int SlotSummary::usedCount() const {
    // Counts every slot marked in use, damaged or not. Slots run from 1, so entry 0 is never
    // counted.
    int n = 0;
    for (int s = 1; s <= kMaxSlots; ++s) n += SlotInUse[s] != 0;
    return n;
}

// Returns the lowest slot that is neither in use nor damaged. 0 means there is none, since no slot
// is numbered 0.
int SlotSummary::firstFree() const {
    for (int s = 1; s <= kMaxSlots; ++s)
        if (SlotInUse[s] == 0 && !damaged[s]) return s;
    return 0;
}

// Uses the same rule as firstFree, so freeCount() > 0 exactly when firstFree() != 0.
int SlotSummary::freeCount() const {
    int n = 0;
    for (int s = 1; s <= kMaxSlots; ++s) n += SlotInUse[s] == 0 && !damaged[s];
    return n;
}

// Slots the scan does not report keep kind Created and session 1. The optional `each` sees every
// scanned record in scan order, after its figures are stored.
SlotSummary buildSlotSummary(EventStore& store, const std::function<void(int, const EventRecord&)>& each) {
    SlotSummary s;
    s.SlotKind.fill(kKindCreated);
    s.SlotSession.fill(1);
    ScanResult scan = store.scan([&](int n, const EventRecord& e) {
        s.SlotKind[n] = e.EventKind;
        s.SlotSession[n] = e.SessionNo;
        s.SlotTables[n] = e.NumTables;
        s.SlotRounds[n] = e.NumRounds;
        s.SlotBoards[n] = e.NumBoards;
        if (each) each(n, e);
    });
    s.SlotInUse = scan.slotInUse;
    s.damaged = scan.damaged;
    s.eventsFileDamaged = scan.eventsFileDamaged;
    s.problems = scan.problems;
    // A second pass replaces each control event's tables and boards with totals taken from its
    // components.
    for (int n = 1; n <= kMaxSlots; ++n) {
        if (!s.SlotInUse[n]) continue;
        uint8_t kind = s.SlotKind[n];
        if (kind != kKindMultiSection && kind != kKindMultiSession) continue;
        s.ComponentTable[n] = scan.componentTable[n];
        // A control event shows the figures of its components.
        int tables = 0, boards = 0;
        std::array<int, 256> sessionBoards{};
        bool multiSession = kind == kKindMultiSession;
        for (int i = 1; i <= kMaxComponents; ++i) {
            int c = s.ComponentTable[n][i];
            // Component entries that are out of range, or that point at a free slot, add nothing.
            if (c < 1 || c > kMaxSlots || !s.SlotInUse[c]) continue;
            int session = s.SlotSession[c];
            // For a multi-session event a session of 13 or more is recorded as a message, and that
            // component is left out of both totals.
            if (multiSession && session >= 13) {
                s.messages.push_back("Multisession has invalid Session in Event " + std::to_string(c));
                continue;
            }
            // A multi-section event adds the tables of all its components. A multi-session event
            // counts only its session-1 components, so tables are not counted again for each later
            // session.
            if (!multiSession || session == 1) tables += s.SlotTables[c];
            // A multi-session event takes the largest board count within each session and adds
            // them across sessions: sessions of 28 and 21 boards give 49. A multi-section event
            // takes only its largest component, so 28 and 21 give 28.
            if (multiSession) {
                // Keeps the index inside the 256 entries; a negative session counts as 0.
                int k = std::clamp(session, 0, 255);
                sessionBoards[k] = std::max(sessionBoards[k], s.SlotBoards[c]);
            } else {
                boards = std::max(boards, s.SlotBoards[c]);
            }
        }
        if (multiSession)
            for (int b : sessionBoards) boards += b;
        s.SlotTables[n] = tables;
        s.SlotBoards[n] = boards;
    }
    return s;
}

// owner is written only when some control event owns the slot. Otherwise the caller's value is
// left untouched.
bool multiComponent(const SlotSummary& summary, int slot, int& owner) {
    int n = owningControlEvent(summary.ComponentTable, slot);
    if (n != 0) owner = n;
    return n != 0;
}

// ---------------------------------------------------------------------------------------------
// Whole-event operations

namespace {

// Fills the blank record with defaults. The club details come from the "last club details"
// settings under the program's folder, while country and charge code are read without it. Settings
// read into byte fields are clamped to 0..255 so that the cast cannot wrap. Components[1] names
// the event's own slot.
void initialiseNewEvent(app::Context& ctx, int slot, SlotRecords& r) {
    auto& set = ctx.settings;
    const std::string prog = ctx.programApp();
    auto progSetting = [&](const app::FolderSetting& setting) { return trim(app::read(set, prog, setting)); };
    const auto& last = app::settings::kLastClubDetails;
    EventRecord& e = r.event;

    for (int t = 1; t <= kMaxTables; ++t) {
        e.TeamAdjustVPs[t] = 0;
        e.CarryForwardVPs[t] = 0;
        e.TeamCategory[t] = "";  // four spaces on disk
        e.TeamStrat[t] = "A";
        e.MissingTeams[t] = 0;
    }
    e.BoardsPerRound = 0;
    e.NumBoards = 0;
    e.NumTeams = 0;
    e.NumTables = 0;
    e.NumRounds = 0;
    e.BWClub = progSetting(last.bridgeWebsClub);
    e.BWPassword = progSetting(last.bridgeWebsCode);
    e.ClubNumber = e.ClubName = e.EventName = e.EventDate = e.SectionName = e.DealFile = e.RanksNote = "";
    e.Components.fill(0);
    e.Components[1] = static_cast<uint8_t>(slot);
    e.ContactEmail = progSetting(last.contactEmail);
    e.ContactName = progSetting(last.contactName);
    e.ContactPhone = progSetting(last.contactPhone);
    e.Director = progSetting(last.director);
    e.Scorer = progSetting(last.scorer);
    e.Country = trim(app::read(set, app::settings::kLastClubDetails.country));
    for (int i = 0; i <= 3; ++i) e.EBUScale[i] = EBUScaleRow{};
    for (int i = 1; i <= 20; ++i) e.SPScale[i] = SPScaleRow{};
    e.EventCode =
        static_cast<uint8_t>(std::clamp(app::read(set, app::settings::kLastClubDetails.chargeCode), 0, 255));
    e.P2PEventCode = "FFFF";
    e.DeductGreen = e.RoundUpQuarter = e.LongTriple = kTrue;
    e.MatchWonGreen = e.MatchDrawnGreen = 0;
    e.MatchWonLocal = e.MatchDrawnLocal = e.TopLocalAward = e.LowestLocalAward = e.NumberOfAwards = 0;
    e.GreenAfterMatch = 0;
    e.BluePointed = 0;
    e.MPEventType = 0;
    e.MPOriginalTables = 0;
    e.MPWinAward = 0;
    e.CompCode = 0;
    e.NGSExempt1 = e.NGSExempt2 = 0;
    e.StratLevelSet = 0;
    e.FirstBoard = e.NumSessions = e.NumComponents = e.FirstRound = 1;
    e.FirstTableNo = e.FirstTeamNo = e.SessionNo = 1;
    e.T1LowBoard = 1;
    e.EventKind = kKindCreated;
    e.ClubFactor = static_cast<uint8_t>(std::clamp(app::read(set, app::settings::kClubFactor), 0, 255));
    e.MPScale = trim(app::read(set, app::settings::kMasterpointScale));
    for (int i = 1; i <= 5; ++i) e.SplitScores[i].InUse = 0;
    for (int i = 1; i <= 14; ++i) e.MatchAdjusts[i].InUse = 0;
    e.Stratified = app::read(set, app::settings::kLastEventStratified) ? kTrue : kFalse;
    e.BWUploaded = e.P2PSent = e.USAStyle = e.Australian = e.AustMulti = 0;
    e.UnitsRound = e.CurrentRound = e.T3LowBoard = 0;
    e.ResultsMode = ResultsMode::Boards;
    e.AllowTeamNames = 0;
    for (int i = 1; i <= kMaxRounds; ++i) e.RoundDrawn[i] = e.RoundTriple[i] = 0;
    for (int i = 1; i <= kMaxSitters; ++i) e.SitterTeam[i] = 0;
    e.MaxPlayers = 4;
    e.ScoringMethod =
        static_cast<uint8_t>(std::clamp(app::read(set, app::settings::kLastClubDetails.scoring), 0, 255));
    e.VPScale = static_cast<uint8_t>(std::clamp(app::read(set, app::settings::kVpScale), 0, 255));
    e.Reserved9957.fill(0);
    e.Reserved23122.fill(0);
    // In every table and round, seat p holds player p.
    for (int t = 1; t <= kMaxTables; ++t)
        for (int rd = 1; rd <= kMaxRounds; ++rd)
            for (int p = 1; p <= 4; ++p) e.lineup(t, rd, p) = static_cast<uint8_t>(p);
    for (int t = 1; t <= kMaxTables; ++t) {
        r.names.TeamName[t] = "";  // a single space on disk
        for (int m = 1; m <= kMaxPlayers; ++m) r.names.PlayerName(t, m) = "";
    }
}

}  // namespace

bool createEvent(app::Context& ctx, OpenEvent& open) {
    // A finished compression may renumber slots, so it runs before a free slot is chosen.
    completeUnfinishedCompress(open);
    EventStore& store = open.store();
    SlotSummary s = buildSlotSummary(store);
    // A damaged events file stops creation with its first problem. A full store only returns
    // false.
    if (s.eventsFileDamaged) throw app::FileError(s.problems.front());
    int slot = s.firstFree();
    if (slot == 0) return false;
    open.open(slot);
    // A fresh record: a slot used before must not hand stale data to the new event.
    SlotRecords& r = store.slot(slot);
    r = SlotRecords{};
    initialiseNewEvent(ctx, slot, r);
    open.setCaption(eventCaption(slot, r.event, CaptionForm::Slot));
    return true;
}

// A control event also brings its components into memory, skipping itself and entries out of
// range, so that later screens and saves find them. The count is capped at kMaxComponents.
void loadEvent(OpenEvent& open, int slot) {
    EventStore& store = open.store();
    SlotRecords& r = store.load(slot);
    if (r.event.isControl())
        for (int i = 1; i <= std::min<int>(r.event.NumComponents, kMaxComponents); ++i) {
            int c = r.event.Components[i];
            if (c >= 1 && c <= kMaxSlots && c != slot) store.load(c);
        }
    open.open(slot);
}

void loadNewEvent(OpenEvent& open, int slot) {
    loadEvent(open, slot);
    setEventHeaders(open, slot);
}

app::Step<Outcome> retrieveEvent(OpenEvent& open, int slot, const app::Answers& answers) {
    completeUnfinishedCompress(open);
    // The slot is read from disk without being kept in memory, so a refusal leaves the store as it
    // was.
    SlotRecords rec = open.store().readSlot(slot);
    const EventRecord& e = rec.event;
    // SlotNo 0 marks a free slot. A record that carries another slot's number is refused as
    // critical, with the store's message.
    if (e.SlotNo == 0) return Outcome::refused("Event " + std::to_string(slot) + " is not in use");
    if (e.SlotNo != slot)
        return Outcome::refused(app::Reason::Failed, open.store().recordOfAnotherSlot(slot, e.SlotNo),
                                app::Icon::Critical);
    if (e.isControl()) {
        SlotSummary s = buildSlotSummary(open.store());
        std::vector<int> list;
        for (int i = 1; i <= std::min<int>(e.NumComponents, kMaxComponents); ++i)
            list.push_back(s.ComponentTable[slot][i]);
        // The components are checked against the fresh summary's component table. A Question goes
        // back to the caller to be asked, and a refusal stops the retrieve before anything is
        // loaded.
        auto v = validComponents(s, false, list, e.EventKind, e.NumSessions, e.NumComponents, e.NumRounds,
                                 answers);
        if (std::holds_alternative<app::Question>(v) || !std::get<Outcome>(v).ok) return v;
    }
    loadNewEvent(open, slot);
    return Outcome::done("", slot);
}

void saveEvent(EventStore& store, int slot) {
    const EventRecord& e = store.slot(slot).event;
    // A component that is not in memory is written back as it stands on disk, never as a blank record.
    if (e.isControl())
        for (int i = 1; i <= std::min<int>(e.NumComponents, kMaxComponents); ++i) {
            int c = e.Components[i];
            if (c >= 1 && c <= kMaxSlots && c != slot && !store.hasSlot(c)) store.load(c);
        }
    store.save(slot);
}

// When a summary is passed it is updated at once, so later checks in the same run, such as
// firstFree or multiComponent, see the slot as free without a new scan. Its tables, rounds and
// boards are left as they were.
void deleteEvent(EventStore& store, int slot, SlotSummary* summary) {
    store.freeSlot(slot);
    if (summary) {
        summary->SlotInUse[slot] = 0;
        summary->SlotKind[slot] = kKindCreated;
        summary->SlotSession[slot] = 1;
        summary->ComponentTable[slot].fill(0);
    }
}

void setEventHeaders(OpenEvent& open, int n) {
    // Reads the record of the open slot if there is one, otherwise slot n, but the caption always
    // carries n.
    const EventRecord& e = open.store().slot(open.slot() ? open.slot() : n).event;
    open.setCaption(eventCaption(n, e, CaptionForm::Movement));
}

// ---------------------------------------------------------------------------------------------
// The event list

const std::array<std::string, kEventListColumns>& eventListCaptions() {
    static const std::array<std::string, kEventListColumns> c = {
        "No",  "Event Name", "Date", "Session", "Section", "Tables",     "Rounds",
        "Bpr", "Scoring",    "AtR",  "Typ",     "Upl",     "Components", "RevDate"};
    return c;
}

// Only some columns get a tip; the others stay empty strings. The lambda builds the array once, on
// the first call.
const std::array<std::string, kEventListColumns>& eventListHeadingTips() {
    static const std::array<std::string, kEventListColumns> t = [] {
        std::array<std::string, kEventListColumns> tips;
        tips[kColNo] = "The event's slot number";
        tips[kColDate] = "The event's date (day/month/year)";
        tips[kColBpr] = "Boards per round";
        tips[kColAtR] = "At round: the last round drawn";
        tips[kColTyp] =
            "Movement (En UK, Us USA, Au Australian) and how results are entered (B board "
            "scores, I match IMPs, V match VPs)";
        tips[kColUpl] = "Uploaded: B the results were uploaded, P sent to the partner program";
        tips[kColComponents] = "The events a control event is made of";
        return tips;
    }();
    return t;
}

// The cell texts are used both for display and for sorting.
EventListRow eventListRow(int n, const EventRecord& e) {
    EventListRow r;
    r.slot = n;
    r.kind = e.EventKind;
    auto& c = r.cells;
    c[kColNo] = padLeft(std::to_string(e.SlotNo), 3);
    c[kColEventName] = trim(e.EventName);
    c[kColDate] = listDate(e.EventDate);
    c[kColSession] = e.EventKind == kKindMultiSession ? "M" : std::to_string(e.SessionNo);
    c[kColSection] = trim(e.SectionName);
    c[kColTables] = std::to_string(e.NumTables);
    c[kColRounds] = padLeft(std::to_string(e.NumRounds), 2);
    c[kColBpr] = padLeft(std::to_string(e.BoardsPerRound), 2);
    c[kColScoring] = e.ScoringMethod == 0 ? "Imps" : e.ScoringMethod == 1 ? "P-a-b" : "";
    c[kColAtR] = std::to_string(e.CurrentRound);
    // Two letters: the movement first (USA is checked before Australian), then how results are
    // entered. For example, a USA-style event with match VPs shows "UsV".
    std::string typ = e.USAStyle == kTrue ? "Us" : e.Australian == kTrue ? "Au" : "En";
    typ += e.ResultsMode == ResultsMode::MatchImps ? "I" : e.ResultsMode == ResultsMode::MatchVPs ? "V" : "B";
    c[kColTyp] = typ;
    c[kColUpl] = std::string(e.BWUploaded ? "B" : "") + (e.P2PSent ? "P" : "");
    // Every nonzero entry is listed, each after a space, for example " 3 4 5 6". All
    // kMaxComponents entries are scanned, not just NumComponents.
    if (e.isControl())
        for (int i = 1; i <= kMaxComponents; ++i)
            if (e.Components[i]) c[kColComponents] += " " + std::to_string(e.Components[i]);
    c[kColRevDate] = revDate(e.EventDate);
    return r;
}

// When both cells read as numbers they compare numerically, so "9" comes before "10". Otherwise
// the cells are trimmed and compared as lower-case text.
int compareListCells(const std::string& a, const std::string& b) {
    auto x = app::parseDouble(a), y = app::parseDouble(b);
    if (x && y) return *x < *y ? -1 : *x > *y ? 1 : 0;
    std::string la = app::toLower(trim(a)), lb = app::toLower(trim(b));
    return la < lb ? -1 : la > lb ? 1 : 0;
}

void EventList::sort() {
    // The date column sorts on the hidden RevDate cell, because dd/mm/yy text does not order by
    // date. An invalid column falls back to the slot number.
    int col = sortColumn == kColDate ? kColRevDate : sortColumn;
    if (col < 0 || col >= kEventListColumns) col = kColNo;
    sortListRows(
        rows, [col](const EventListRow& r) -> const std::string& { return r.cells[col]; }, ascending);
}

void EventList::clickColumn(int column) {
    sortColumn = column;
    // The direction flips on every click, including the first click on a new column.
    ascending = !ascending;
    sort();
}

int EventList::rowOf(int slot) const {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].slot == slot) return static_cast<int>(i);
    return -1;
}

// Rows are added by the scan callback in scan order and only then sorted.
EventList loadEventList(OpenEvent& open, int sortColumn, bool ascending) {
    completeUnfinishedCompress(open);
    open.clearCaption();
    EventList list;
    list.sortColumn = sortColumn;
    list.ascending = ascending;
    list.summary = buildSlotSummary(
        open.store(), [&](int n, const EventRecord& e) { list.rows.push_back(eventListRow(n, e)); });
    list.sort();
    return list;
}

Outcome createNewEventCommand(app::Context& ctx, OpenEvent& open, const EventList& list) {
    if (list.summary.eventsFileDamaged)
        return Outcome::refused(app::Reason::Failed, list.summary.problems.front(), app::Icon::Critical);
    // Two separate tests: the row count, and firstFree, which also fails when the only free slots
    // are damaged. createEvent scans again and can still report a full store.
    if (list.rows.size() >= static_cast<size_t>(kMaxSlots) || list.summary.firstFree() == 0) {
        app::unitLog(ctx, "Error - Event list full!");
        return Outcome::refused("Error - Event List is Full!");
    }
    if (!createEvent(ctx, open)) {
        app::unitLog(ctx, "Error - Event list full!");
        return Outcome::refused("Error - Event List is Full!");
    }
    int slot = open.slot();
    app::unitLog(ctx, "Created Event " + std::to_string(slot));
    return Outcome::done("", slot);
}

app::Step<Outcome> retrieveEventCommand(app::Context& ctx, OpenEvent& open, const EventList& list,
                                        const std::vector<int>& selectedRows, const app::Answers& answers) {
    // With several rows selected, the bottom-most row is retrieved. Row indices out of range are
    // ignored.
    int bottom = -1;
    for (int r : selectedRows)
        if (r >= 0 && r < static_cast<int>(list.rows.size())) bottom = std::max(bottom, r);
    if (bottom < 0) return Outcome::refused("Please select an Event Record");
    int slot = list.rows[static_cast<size_t>(bottom)].slot;
    auto o = retrieveEvent(open, slot, answers);
    if (auto* done = std::get_if<Outcome>(&o); done && done->ok)
        app::unitLog(ctx, "Retrieved Event " + std::to_string(slot));
    return o;
}

app::Step<Outcome> deleteEventCommand(EventStore& store, EventList& list,
                                      const std::vector<int>& selectedRows, const app::Answers& answers) {
    std::vector<int> rows;
    for (int r : selectedRows)
        if (r >= 0 && r < static_cast<int>(list.rows.size())) rows.push_back(r);
    if (rows.empty()) return Outcome::refused("Please select an Event Record");
    // Rows are sorted and duplicates dropped, so each slot is asked about once. The questions then
    // run from the bottom row upward.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<int> slots;
    for (int r : rows) slots.push_back(list.rows[static_cast<size_t>(r)].slot);
    // Every question is answered before anything is deleted. A control event agreed to is taken as
    // deleted already: its components are free for the questions after it.
    SlotSummary planned = list.summary;
    std::vector<int> agreed;
    std::optional<Outcome> refusal;
    // Each question has the id "delete N". A missing answer returns that question; No skips the
    // slot. Example: control event 10 with components 3 and 4. If 10 is asked first and agreed, 3
    // and 4 can be asked next; if 3 comes first, it is refused.
    for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
        int slot = *it, owner = 0;
        if (multiComponent(planned, slot, owner)) {
            refusal = Outcome::refused("Cannot delete Event " + std::to_string(slot) +
                                       " as it is used by Event " + std::to_string(owner));
            // A refusal stops the questions, but slots agreed before it are still deleted. The
            // refusal is returned with those slots in touched.
            break;
        }
        const std::string id = "delete " + std::to_string(slot);
        const auto yes = answers.of(id);
        if (!yes) return app::Question{id, "Confirm you want to delete Event " + std::to_string(slot) + "?"};
        if (!*yes) continue;
        agreed.push_back(slot);
        planned.ComponentTable[static_cast<size_t>(slot)].fill(0);
    }
    Outcome o = refusal ? *refusal : Outcome::done();
    for (int slot : agreed) {
        // Rows are found by slot after each erase, so the shifting row indices do no harm.
        deleteEvent(store, slot, &list.summary);
        int row = list.rowOf(slot);
        if (row >= 0) list.rows.erase(list.rows.begin() + row);
        o.touched.push_back(slot);
    }
    return o;
}

// ---------------------------------------------------------------------------------------------
// Compression

bool completeUnfinishedCompress(OpenEvent& open) {
    // The open event is closed only when a compression was actually completed, because its slot
    // number may now be different.
    if (!open.store().completeCompression()) return false;
    open.close();
    return true;
}

Outcome compressEventList(app::Context& ctx, OpenEvent& open, bool backupFirst) {
    EventStore& store = open.store();
    // Anything unfinished is recovered before the scan, and any problem refuses the compression
    // before a file is touched.
    store.requireWriting();
    // Whatever is left unfinished goes in first, so that the new files start from the whole data.
    store.recover();
    open.close();
    SlotSummary summary = buildSlotSummary(store);
    if (!summary.problems.empty())
        return Outcome::refused(app::Reason::Failed, summary.problems.front(), app::Icon::Critical);

    fs::path backupFolder;
    if (backupFirst) backupFolder = app::backupData(ctx);

    const EventFilePaths& paths = store.paths();
    // Four files with one record per slot, in the same slot order: events, boards, contracts and
    // names. Each file is rewritten in the same new order.
    const std::array<fs::path, 4> data = {paths.events, paths.boards, paths.contracts, paths.names};
    const char* tempNames[4] = {"TempEvent", "TempBoards", "TempContracts", "TempNames"};
    std::array<fs::path, 4> temps;
    for (size_t f = 0; f < 4; ++f) temps[f] = ctx.reportsFolder / tempNames[f];

    FileIo& io = store.io();
    std::vector<uint8_t> events;
    io.readWhole(paths.events, events);
    const size_t len = kEventRecordLength;
    // The record count comes from the events file's length, capped at kMaxSlots; a partial record
    // at the end is left out.
    int records = static_cast<int>(std::min<size_t>(events.size() / len, kMaxSlots));

    // Sort key yyyymmddsss: the date's year, month and day as stored, then the old slot.
    struct Used {
        long long key;
        int old;
    };
    std::vector<Used> used;
    for (int n = 1; n <= records; ++n) {
        std::span<const uint8_t> rec(events.data() + static_cast<size_t>(n - 1) * len, len);
        if (rawSlotNo(rec) == 0) continue;
        std::string date = rawEventDate(rec);
        auto part = [&](size_t at, size_t count) -> long long {
            // The leading digits of the part, as a lenient number reader takes them.
            long long v = 0;
            for (size_t i = at; i < at + count && i < date.size(); ++i) {
                if (date[i] < '0' || date[i] > '9') break;
                v = v * 10 + (date[i] - '0');
            }
            return v;
        };
        // A date stored as "05/03/2024" in slot 12 gives ((2024*100+3)*100+5)*1000+12 =
        // 20240305012. An undated record gives zeros, so it sorts first. The old slot, added last,
        // orders records that share a date.
        long long key = ((part(6, 4) * 100 + part(3, 2) % 100) * 100 + part(0, 2) % 100) * 1000 + n;
        used.push_back({key, n});
    }
    // With no record in use the data files stay untouched.
    if (used.empty()) return Outcome::refused("Event Data Empty", app::Icon::Information);
    std::stable_sort(used.begin(), used.end(), [](const Used& a, const Used& b) { return a.key < b.key; });
    // Maps each old slot to its new position, 1 upward. Old slots not in use map to 0.
    std::array<uint8_t, 256> newSlot{};
    for (size_t i = 0; i < used.size(); ++i)
        newSlot[static_cast<size_t>(used[i].old)] = static_cast<uint8_t>(i + 1);

    std::error_code ec;
    fs::create_directories(ctx.reportsFolder, ec);
    // Temp files left from an earlier run are removed, so none of them can be taken as new.
    for (auto& t : temps) fs::remove(t, ec);

    const int total = static_cast<int>(used.size()) * 4;
    int done = 0;
    static const std::array<uint8_t, kEventRecordLength> zeros{};
    std::array<uint64_t, 4> sizes{};
    std::vector<uint8_t> source = std::move(events);  // one buffer, reused for each file
    for (size_t f = 0; f < 4; ++f) {
        size_t rl = recordLength(static_cast<int>(f));
        if (f > 0) io.readWhole(data[f], source);
        fs::path part = temps[f];
        part += ".tmp";
        try {
            auto out = io.create(part);
            for (size_t i = 0; i < used.size(); ++i) {
                size_t from = static_cast<size_t>(used[i].old - 1) * rl;
                // A file shorter than the events file gives a record of zeros, with whatever
                // partial bytes it has copied over the start.
                if (from + rl > source.size()) {
                    // A record missing from a shorter file: what was there reads as zeros.
                    std::vector<uint8_t> rec(zeros.begin(), zeros.begin() + static_cast<long>(rl));
                    if (from < source.size())
                        std::memcpy(rec.data(), source.data() + from, source.size() - from);
                    out->write(rec);
                } else {
                    uint8_t* rec = source.data() + from;
                    // Only events records are rewritten, in the source buffer: the slot number
                    // becomes the new position, and component entries are mapped through newSlot
                    // up to the first 0.
                    if (f == 0) {
                        std::span<uint8_t> record(rec, rl);
                        setRawSlotNo(record, static_cast<uint8_t>(i + 1));
                        auto components = rawComponents(record);
                        for (int c = 1; c <= kMaxComponents; ++c) {
                            uint8_t& entry = components[static_cast<size_t>(c)];
                            if (entry == 0) break;
                            entry = newSlot[entry];
                        }
                    }
                    out->write(std::span<const uint8_t>(rec, rl));
                }
                ctx.progress("Compress Event List", ++done, total);
            }
            out->finish();
        } catch (...) {
            fs::remove(part, ec);
            for (auto& t : temps) fs::remove(t, ec);
            throw;
        }
        sizes[f] = used.size() * rl;
        // The .tmp file is renamed only once it is complete, so a temp file under its final name
        // is always a whole file.
        fs::rename(part, temps[f], ec);
        if (ec) {
            fs::remove(part, ec);
            throw app::FileError("Cannot write file " + temps[f].string());
        }
    }

    // The new files are complete: noted, so that an interrupted replacement is finished by the next
    // program that writes rather than leaving the four files out of step. The note names the size of
    // each new file: a file that is missing or short never replaces a data file.
    const std::string note = compressNoteText(temps, data, sizes);
    // If the note cannot be written, the note and the temps are removed, so no half-made
    // replacement is left to finish.
    try {
        io.replaceWhole(store.compressMarkerPath(),
                        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(note.data()), note.size()));
    } catch (...) {
        fs::remove(store.compressMarkerPath(), ec);
        for (auto& t : temps) fs::remove(t, ec);
        throw;
    }
    // The store carries out the replacement the note names, the same step that
    // completeUnfinishedCompress runs after an interruption.
    store.completeCompression();
    for (auto& t : temps) fs::remove(t, ec);

    // Slot numbers have changed, so memory is cleared and the event closed. touched holds the old
    // slot numbers.
    store.clearMemory();
    open.close();
    std::string text = "Compression complete. ";
    if (!backupFolder.empty()) text += "Backup in " + backupFolder.string();
    Outcome o = Outcome::done(text);
    for (auto& u : used) o.touched.push_back(u.old);
    return o;
}

app::Step<Outcome> compressEventListCommand(app::Context& ctx, OpenEvent& open, const app::Answers& answers) {
    // Cancel refuses with nothing changed. Yes or No decides whether a backup is made first.
    if (answers.cancelled("backup")) return Outcome::refused();
    const auto backup = answers.of("backup");
    if (!backup)
        return app::Question{"backup", "Compress the Scorer Data File in date order. Make a Backup first?",
                             true, app::Icon::Question, app::Choices::YesNoCancel};
    return compressEventList(ctx, open, *backup);
}

}  // namespace kestrova::events
