#pragma once
// Opening or creating the event that the partner tournament suite named on the command line.
#include "app/Context.h"
#include "events/OpenEvent.h"

namespace kestrova::events {

/// Which screen start-up shows after the partner-suite event was opened.
enum class KobarScreen { MainMenu, EventDetails, EventMenu };

/// Opens the first event whose name is the partner suite's event name (its control event when it is a
/// component), or creates it in a free slot; then sets the scoring unit to "BridgeTab".
KobarScreen KobarStart(app::Context& ctx, OpenEvent& open);

}  // namespace kestrova::events
