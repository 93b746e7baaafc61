#include "events/Kobar.h"

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventList.h"

namespace kestrova::events {

KobarScreen KobarStart(app::Context& ctx, OpenEvent& open) {
    auto& store = open.store();
    std::string wanted = app::trim(ctx.kobarEventName);

    int found = 0;
    SlotSummary summary = buildSlotSummary(store, [&](int slot, const EventRecord& e) {
        if (found == 0 && app::trim(e.EventName) == wanted) found = slot;
    });

    int slot = 0;
    if (found != 0) {
        int owner = 0;
        slot = MultiComponent(summary, found, owner) ? owner : found;
        LoadNewEvent(open, slot);
        ctx.prompter.message("Retrieved Kobar Event", app::Icon::Information);
    } else {
        if (!CreateEvent(ctx, open)) {
            ctx.prompter.message("Unable to create Kobar Event - Scorer Event list is probably full?",
                                 app::Icon::Warning);
            return KobarScreen::MainMenu;
        }
        slot = open.slot();
        auto& e = store.slot(slot).event;
        e.EventName = ctx.kobarEventName;
        e.EventDate = ctx.shortDate();
        e.SessionNo = static_cast<int16_t>(ctx.kobarSession);
        e.SectionName = "Red";
        ctx.prompter.message("New Kobar Event created in Scorer", app::Icon::Information);
    }

    const EventRecord& e = store.slot(slot).event;
    open.setCaption(eventCaption(slot, e, CaptionForm::Name));
    ctx.bridgeUnit = "BridgeTab";
    app::write(ctx.settings, app::settings::kUnitKind, ctx.bridgeUnit);
    return e.EventKind == kKindCreated ? KobarScreen::EventDetails : KobarScreen::EventMenu;
}

}  // namespace kestrova::events
