/*
 * Builds the caption strings for an event record and keeps the open slot and the session
 * narrowing. eventCaption picks one of four layouts, built from shared helpers for the club, name
 * and date text and for the scoring text. OpenEvent reaches the records only through the store and
 * a slot number. It refuses access when no slot is open, and it narrows a multi-session control
 * event by reading each component's stored session.
 */
#include "events/OpenEvent.h"

#include <algorithm>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/MultiEvent.h"
#include "events/VPScaleCodes.h"

namespace kestrova::events {

using app::trim;

namespace {

/// "club name date" with the date in its stored form when it is a valid date.
std::string clubNameDate(const EventRecord& e, const std::string& between) {
    // A date that parses is shown in its formatted form; otherwise the trimmed stored text is
    // shown.
    auto d = parseEventDate(e.EventDate);
    std::string date = d ? formatEventDate(*d) : trim(e.EventDate);
    return trim(e.ClubName) + between + trim(e.EventName) + " " + date;
}

std::string movementCaption(int slot, const EventRecord& e) {
    std::string h = "Event " + std::to_string(slot) + "   " + clubNameDate(e, " ");
    if (e.EventKind == kKindMultiSession)
        h += " MultiSession";
    else if (e.EventKind == kKindMultiSection)
        h += " MultiSection Session " + std::to_string(e.SessionNo);
    else
        h += " Section " + trim(e.SectionName) + " Session " + std::to_string(e.SessionNo);
    // USA style takes precedence over Australian, and only Australian adds "(Groups)" when
    // AustMulti is set.
    if (e.USAStyle == kTrue)
        h += " American ";
    else if (e.Australian == kTrue)
        h += std::string(" Australian ") + (e.AustMulti ? "(Groups) " : "");
    else
        h += " UK ";
    return h + " " + scoringText(e);
}

std::string detailsCaption(int slot, const EventRecord& e) {
    std::string h = "Event " + std::to_string(slot) + ": " + trim(e.ClubName) + " " + trim(e.EventName) +
                    " " + trim(e.EventDate);
    if (e.EventKind == kKindMultiSection)
        h += " MultiSection Session " + std::to_string(e.SessionNo);
    else if (e.EventKind == kKindMultiSession)
        h += " MultiSession";
    else
        h += " Session " + std::to_string(e.SessionNo) + " Section " + trim(e.SectionName);
    const VPScaleInfo* scale = vpScaleInfo(e.VPScale);
    std::string label = e.ScoringMethod == 0   ? (scale ? scale->label : "???")
                        : e.ScoringMethod == 1 ? "Point a Board"
                                               : "???";
    h += " " + label + " Scoring";
    h += e.ResultsMode == ResultsMode::Boards      ? " Board"
         : e.ResultsMode == ResultsMode::MatchImps ? " Match IMPs"
                                                   : " Match VPs";
    return h;
}

}  // namespace

std::string scoringText(const EventRecord& e) {
    std::string s;
    if (e.ScoringMethod == 0) {
        const VPScaleInfo* scale = vpScaleInfo(e.VPScale);
        s = std::string("Imps") + (scale ? scale->suffix : "");
    } else if (e.ScoringMethod == 1)
        s = "Point a Board";
    else
        s = "???";
    switch (e.ResultsMode) {
        case ResultsMode::Boards:
            s += " Board";
            break;
        case ResultsMode::MatchImps:
            s += " Match IMP";
            break;
        case ResultsMode::MatchVPs:
            s += " Match VP";
            break;
        default:
            s += "???";
    }
    return s;
}

EventCaption eventCaption(int slot, const EventRecord& e, CaptionForm form) {
    switch (form) {
        case CaptionForm::Slot:
            // The Slot form has an empty short caption.
            return {"Event " + std::to_string(slot), ""};
        case CaptionForm::Name:
            return {"Event " + std::to_string(slot) + ": " + trim(e.ClubName) + " " + trim(e.EventName) +
                        " " + trim(e.EventDate),
                    clubNameDate(e, " ")};
        case CaptionForm::Details:
            return {detailsCaption(slot, e),
                    trim(e.ClubName) + "   " + trim(e.EventName) + " " + trim(e.EventDate)};
        case CaptionForm::Movement:
            // Movement leaves the switch and uses the return after it, which also serves any form
            // value outside the listed ones.
            break;
    }
    return {movementCaption(slot, e), clubNameDate(e, " ")};
}

SlotRecords& OpenEvent::records() {
    // The check comes before the store is touched, so no slot-0 record is ever handed out.
    if (slot_ < 1) throw app::KestrovaError("No event is open");
    return store_.slot(slot_);
}

void OpenEvent::open(int slot) {
    slot_ = slot;
    // Opening an event clears any narrowing to a session; the caption is not changed.
    session_ = 0;
}

void OpenEvent::close() {
    slot_ = 0;
    session_ = 0;
}

std::vector<int> OpenEvent::sessionComponents() {
    const EventRecord& e = event();
    // A component count above kMaxComponents is capped when reading.
    int count = std::min<int>(e.NumComponents, kMaxComponents);
    std::vector<int> out;
    // Narrowing applies only to a multi-session event with a session set. In that case, entries
    // out of slot range are dropped, while unnarrowed output keeps every entry as stored.
    bool narrowed = e.EventKind == kKindMultiSession && session_ > 0;
    for (int k = 1; k <= count; ++k) {
        int c = e.Components[k];
        if (!narrowed)
            out.push_back(c);
        else if (c >= 1 && c <= kMaxSlots && store_.slot(c).event.SessionNo == session_)
            out.push_back(c);
    }
    return out;
}

}  // namespace kestrova::events
