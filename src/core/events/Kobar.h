#pragma once
// Opening or creating the event that the partner tournament suite named on the command line.
#include "app/Context.h"
#include "app/Outcome.h"
#include "events/OpenEvent.h"

namespace kestrova::events {

/// Which screen start-up shows after the partner-suite event was opened.
enum class KobarScreen { MainMenu, EventDetails, EventMenu };

/// What the start did: the screen to show, and the message to show first ("Retrieved Kobar Event",
/// "New Kobar Event created in Scorer", or the warning of a full event list).
struct KobarStarted {
    KobarScreen screen = KobarScreen::MainMenu;
    app::Outcome told;
};

/// Opens the first event whose name is the partner suite's event name (its control event when it is a
/// component), or creates it in a free slot; then sets the scoring unit to "BridgeTab".
KobarStarted kobarStart(app::Context& ctx, OpenEvent& open);

}  // namespace kestrova::events
