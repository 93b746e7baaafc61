#pragma once
// Operations on whole events: create one in a free slot, load it with its components, save it,
// delete it, build its header line; the per-slot summary tables; the event list with its commands
// and the compression of the event files into date order.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "events/EventRecord.h"
#include "events/EventStore.h"
#include "events/OpenEvent.h"
#include "events/Outcome.h"

namespace kestrova::events {

// ---------------------------------------------------------------------------------------------
// Event dates. `EventDate` is stored as "dd/mm/yyyy": day in characters 1-2, month in 4-5, year in 7-10.

/// The date held in an `EventDate` text, or nullopt when it is not a valid date.
std::optional<std::chrono::year_month_day> parseEventDate(const std::string& eventDate);
/// A date in the stored and shown form "dd/mm/yyyy".
std::string formatEventDate(std::chrono::year_month_day date);
/// The list's date column: "dd/mm/yy" for a valid date, else the trimmed text as stored.
std::string listDate(const std::string& eventDate);
/// The hidden sort key of the list: "yyyymmdd" for a valid date, else empty.
std::string revDate(const std::string& eventDate);

/// An event date as the names of the files written for the event read it: "dd/mm/yyyy", or three
/// numbers "d/m/yy" where a year below 100 is 20yy. All 0 when the text is no such date.
struct EventDate {
    int day = 0, month = 0, year = 0;

    static EventDate read(const std::string& eventDate);
    bool valid() const { return month != 0; }
    /// "Jan" to "Dec"; "" when the date did not read.
    std::string monthName() const;
    /// Day and month as two digits ("05").
    std::string dayText() const;
    std::string monthText() const;
};

// ---------------------------------------------------------------------------------------------
// Per-slot summary tables, built from the events file.

struct SlotSummary {
    /// [slot 1..250] the slot's own number when used, 0 when free.
    std::array<uint8_t, kMaxSlots + 1> SlotInUse{};
    /// [slot] `EventKind`, 99 for a free slot.
    std::array<uint8_t, kMaxSlots + 1> SlotKind{};
    /// [slot] `SessionNo`, 1 for a free slot.
    std::array<int, kMaxSlots + 1> SlotSession{};
    /// [slot] `NumTables`, `NumRounds`, `NumBoards`; a control event holds the figures of its components.
    std::array<int, kMaxSlots + 1> SlotTables{}, SlotRounds{}, SlotBoards{};
    /// [slot][1..40] the `Components` of every control event (zero for other slots).
    std::array<std::array<uint8_t, kMaxComponents + 1>, kMaxSlots + 1> ComponentTable{};
    /// Slots whose record could not be trusted; never offered as free.
    std::array<bool, kMaxSlots + 1> damaged{};
    /// The events file is cut short: no event is created until it is restored.
    bool eventsFileDamaged = false;
    /// One clear message per damaged record or file.
    std::vector<std::string> problems;
    /// "Multisession has invalid Session in Event n", one per offending component.
    std::vector<std::string> messages;

    int usedCount() const;
    /// The lowest free slot, 0 when every slot is used.
    int firstFree() const;
    /// The number of free slots.
    int freeCount() const;
};

/// Reads the events file (records 1..250, to its end) into the summary tables. `each`, when given,
/// sees every used record in slot order.
SlotSummary buildSlotSummary(EventStore& store,
                             const std::function<void(int, const EventRecord&)>& each = {});

/// True, with the owner's slot, when a control event of `summary` lists `slot` (first match).
bool multiComponent(const SlotSummary& summary, int slot, int& owner);

// ---------------------------------------------------------------------------------------------
// Whole-event operations on the store and its open event. Each throws app::KestrovaError on a file
// failure.

/// Allocates the lowest free slot, makes it the open event and gives its in-memory records their
/// initial values (`EventKind` 99) from the settings of `ctx`. Nothing is written. False, with the
/// open event unchanged, when all 250 slots are used; throws app::FileError when the events file is
/// damaged (its lost slots are never reused).
bool createEvent(app::Context& ctx, OpenEvent& open);
/// Reads the slot's four records (and those of every component of a control event) into memory and
/// makes it the open event, over every session.
void loadEvent(OpenEvent& open, int slot);
/// `loadEvent` then `setEventHeaders`.
void loadNewEvent(OpenEvent& open, int slot);
/// Opens an event from the list: a control event must have valid components (their questions come
/// back first, see validComponents). Refused with the components' message (nothing loaded) otherwise.
app::Step<Outcome> retrieveEvent(OpenEvent& open, int slot, const app::Answers& answers);
/// Saves the event in memory at `slot`, and every component of a control event, as one save.
void saveEvent(EventStore& store, int slot);
/// Marks the slot free in the events file (the other three files keep their records) and clears
/// its rows of `summary` when given.
void deleteEvent(EventStore& store, int slot, SlotSummary* summary = nullptr);
/// Gives the open event (or, when none is open, event `n`) its caption in the form of an event opened
/// from the list, showing `n` as its number.
void setEventHeaders(OpenEvent& open, int n);

// ---------------------------------------------------------------------------------------------
// The event list ("Event History").

enum EventListColumn {
    kColNo,
    kColEventName,
    kColDate,
    kColSession,
    kColSection,
    kColTables,
    kColRounds,
    kColBpr,
    kColScoring,
    kColAtR,
    kColTyp,
    kColUpl,
    kColComponents,
    kColRevDate,
    kEventListColumns
};

/// The column captions, left to right ("RevDate" is hidden).
const std::array<std::string, kEventListColumns>& eventListCaptions();
/// What the short headings of the event list stand for, shown when the pointer rests on them ("" for
/// the headings that say it themselves).
const std::array<std::string, kEventListColumns>& eventListHeadingTips();

struct EventListRow {
    int slot = 0;
    uint8_t kind = 0;
    std::array<std::string, kEventListColumns> cells;
};

/// The list's row of the event `e` held in slot `n`.
EventListRow eventListRow(int n, const EventRecord& e);

/// How the lists of events sort a column: numbers as numbers, other texts without regard to case.
int compareListCells(const std::string& a, const std::string& b);

/// Sorts rows of an event list by the cell `key` gives, rows with equal cells by slot; `ascending`
/// false turns both round.
template <class Row, class Key>
void sortListRows(std::vector<Row>& rows, Key key, bool ascending) {
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const int c = compareListCells(key(a), key(b));
        if (c == 0) return ascending ? a.slot < b.slot : a.slot > b.slot;
        return ascending ? c < 0 : c > 0;
    });
}

struct EventList {
    SlotSummary summary;
    std::vector<EventListRow> rows;
    /// The remembered sort: column and direction (start: "No", ascending).
    int sortColumn = kColNo;
    bool ascending = true;

    /// Sorts by the remembered column; the date column sorts by the hidden "RevDate" key.
    void sort();
    /// A click on a column header: sort by it, reversing the direction.
    void clickColumn(int column);
    /// Index of the slot's row, -1 when not listed.
    int rowOf(int slot) const;
};

/// Loads the list: clears the open event's caption, builds the summary and one row per used slot,
/// sorted by `sortColumn`/`ascending`.
EventList loadEventList(OpenEvent& open, int sortColumn = kColNo, bool ascending = true);

/// "Create New Event": allocates a slot for a new event; refused when the list is full.
Outcome createNewEventCommand(app::Context& ctx, OpenEvent& open, const EventList& list);
/// "Retrieve Event": opens the selected row nearest the bottom of the list. `selectedRows` are row
/// indexes of `list`.
app::Step<Outcome> retrieveEventCommand(app::Context& ctx, OpenEvent& open, const EventList& list,
                                        const std::vector<int>& selectedRows, const app::Answers& answers);
/// "Delete Event": deletes every selected row from the bottom up, each after "Confirm you want to
/// delete Event n?" (id "delete n"; No keeps that event); stops, refused, at a component of a control
/// event that is not deleted before it. Every question is answered before anything is deleted. The
/// deleted slots come back in `touched` (the refusal's too) and their rows are removed.
app::Step<Outcome> deleteEventCommand(EventStore& store, EventList& list,
                                      const std::vector<int>& selectedRows, const app::Answers& answers);

/// Renumbers every used event into slots 1..k in date order (ties in slot order), rewriting the
/// four files through temporary files in the reports folder. With `backupFirst` the data backup
/// runs first. Progress goes to the context's progress. Afterwards no event is open.
Outcome compressEventList(app::Context& ctx, OpenEvent& open, bool backupFirst);
/// "Compress Event List": asks "... Make a Backup first?" (id "backup", Yes/No/Cancel, Yes
/// preselected; Cancel stops, refused), then compresses.
app::Step<Outcome> compressEventListCommand(app::Context& ctx, OpenEvent& open, const app::Answers& answers);
/// Finishes a compression that was interrupted after its temporary files were complete; true when
/// one was finished (no event is open then). Called by every list operation before it reads the files.
bool completeUnfinishedCompress(OpenEvent& open);

}  // namespace kestrova::events
