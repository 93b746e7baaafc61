/*
 * Opens or creates the event named by the context's Kobar event name and returns the screen to
 * show next with its message. The store is searched by trimmed name and the first match is taken;
 * a match that belongs to a control event opens the control event instead. Either way the opened
 * event sets the caption, and the scoring unit is set to "BridgeTab" and saved to the settings.
 */
#include "events/Kobar.h"

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventList.h"

namespace kestrova::events {

KobarStarted kobarStart(app::Context& ctx, OpenEvent& open) {
    auto& store = open.store();
    std::string wanted = app::trim(ctx.kobarEventName);

    // Slots start at 1, so 0 means no match yet; the guard in the callback keeps the first
    // matching slot rather than the last.
    int found = 0;
    SlotSummary summary = buildSlotSummary(store, [&](int slot, const EventRecord& e) {
        if (found == 0 && app::trim(e.EventName) == wanted) found = slot;
    });

    int slot = 0;
    app::Outcome told;
    if (found != 0) {
        int owner = 0;
        // A matching component of a control event is replaced by the slot of its owner.
        slot = multiComponent(summary, found, owner) ? owner : found;
        loadNewEvent(open, slot);
        told = app::Outcome::done("Retrieved Kobar Event");
    } else {
        // When creation fails nothing else runs: the unit setting and the caption stay as they
        // were.
        if (!createEvent(ctx, open)) {
            return {
                KobarScreen::MainMenu,
                app::Outcome::refused(app::Reason::Failed,
                                      "Unable to create Kobar Event - Scorer Event list is probably full?")};
        }
        slot = open.slot();
        auto& e = store.slot(slot).event;
        e.EventName = ctx.kobarEventName;
        e.EventDate = ctx.shortDate();
        e.SessionNo = static_cast<int16_t>(ctx.kobarSession);
        e.SectionName = "Red";
        told = app::Outcome::done("New Kobar Event created in Scorer");
    }

    const EventRecord& e = store.slot(slot).event;
    open.setCaption(eventCaption(slot, e, CaptionForm::Name));
    ctx.bridgeUnit = "BridgeTab";
    app::write(ctx.settings, app::settings::kUnitKind, ctx.bridgeUnit);
    // An event whose kind is still kKindCreated has no details yet, so the details screen follows.
    return {e.EventKind == kKindCreated ? KobarScreen::EventDetails : KobarScreen::EventMenu, told};
}

}  // namespace kestrova::events
