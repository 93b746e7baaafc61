#pragma once
// The event the screens work on: which slot of the store is open, the session the board score
// screen narrows a multi-session event to, and the caption shown above the screens. One object
// holds all three; the front ends own it, and the records themselves are never edited to narrow
// the event to a session.
#include <string>
#include <vector>

#include "events/EventRecord.h"
#include "events/EventStore.h"

namespace kestrova::events {

/// How much of an event its caption tells.
enum class CaptionForm {
    /// "Event 7": a new event before its details are stored.
    Slot,
    /// "Event 7: club name date", the date as stored.
    Name,
    /// "Event 7: club name date", then the kind with session and section, the VP scale and the
    /// results mode: what the event details screen stores.
    Details,
    /// "Event 7   club name date", then the kind with section and session, the movement style and
    /// the scoring: the caption of an event opened from the list.
    Movement,
};

/// The caption of the screens and the short one of report titles ("club name date").
struct EventCaption {
    std::string caption;
    std::string shortCaption;
};

/// The caption of event `e` in `form`, showing `slot` as its number. The short caption of the
/// `Details` form keeps three blanks after the club; the `Slot` form has none.
EventCaption eventCaption(int slot, const EventRecord& e, CaptionForm form);

/// The scoring part of the `Movement` caption: "Imps->EBUVPs Board" and the like.
std::string scoringText(const EventRecord& e);

class OpenEvent {
  public:
    explicit OpenEvent(EventStore& store) : store_(store) {}
    OpenEvent(const OpenEvent&) = delete;
    OpenEvent& operator=(const OpenEvent&) = delete;

    /// The store the event is open in.
    EventStore& store() { return store_; }

    /// Slot of the open event, 0 when none.
    int slot() const { return slot_; }
    /// The open event's in-memory records; throws app::KestrovaError "No event is open" when none.
    SlotRecords& records();
    EventRecord& event() { return records().event; }

    /// Makes `slot` the open event, over every session. The caption is left as it is.
    void open(int slot);
    /// No event open: slot 0, every session.
    void close();

    /// The session a multi-session event is narrowed to; 0 for the whole event.
    int session() const { return session_; }
    void setSession(int session) { session_ = session; }
    /// The open event's components in force, in list order: for a multi-session control event
    /// narrowed to a session those of that session, otherwise every entry of its `Components`.
    std::vector<int> sessionComponents();

    const std::string& caption() const { return caption_.caption; }
    const std::string& shortCaption() const { return caption_.shortCaption; }
    void setCaption(EventCaption caption) { caption_ = std::move(caption); }
    void clearCaption() { caption_ = {}; }

  private:
    EventStore& store_;
    int slot_ = 0;
    int session_ = 0;
    EventCaption caption_;
};

}  // namespace kestrova::events
