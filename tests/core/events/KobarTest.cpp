/*
 * Checks that a Kobar command line starts the program in Kobar mode and opens the event details
 * screen. On the first run it creates the named event in slot 1. A second World over the same data
 * folder finds that event again instead of creating another.
 */
#include <gtest/gtest.h>

#include "World.h"
#include "events/EventList.h"
#include "events/Kobar.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::events;

TEST(KobarStart, CreatesTheNamedEventThenFindsItAgain) {
    test::TempDir dir;
    test::ScriptedPrompter p;
    // The command line is space-separated key=value pairs: the event name, the session number and
    // the folder for the partner suite.
    std::string line = "event=Club Night session=2 kobar=" + (dir / "kobar").string();
    p.yes();  // create the partner suite's event folder
    // Each call parses the line again, so each World gets a fresh context built from the same
    // arguments.
    auto read = [&] {
        return app::runAsking(p, [&](const app::Answers& a) { return app::readKobarLine(line, a); });
    };
    {
        // The first World lives in its own block, so it is destroyed before the second one opens
        // the same data folder.
        World w(std::make_unique<app::MemorySettingsStore>(), dir / "data", read());
        ASSERT_TRUE(w.ctx().kobarMode);
        const auto started = kobarStart(w.ctx(), w.openEvent());
        EXPECT_EQ(started.screen, KobarScreen::EventDetails);
        int slot = w.openEvent().slot();
        ASSERT_EQ(slot, 1);
        auto& e = w.store().slot(slot).event;
        // The name from the command line is stored in lower case.
        EXPECT_EQ(e.EventName, "club night");
        EXPECT_EQ(e.SessionNo, 2);
        // A new Kobar event gets section "Red" and today's short date.
        EXPECT_EQ(e.SectionName, "Red");
        EXPECT_EQ(e.EventDate, w.ctx().shortDate());
        EXPECT_EQ(started.told.message, "New Kobar Event created in Scorer");
        EXPECT_EQ(started.told.icon, app::Icon::Information);
        EXPECT_EQ(w.openEvent().caption(), "Event 1:  club night " + w.ctx().shortDate());
        EXPECT_EQ(w.settings().get("Vortell", "Bridgemate", "BridgeUnit"), "BridgeTab");
        // The event must be saved here, or the second start would find nothing to retrieve.
        saveEvent(w.store(), slot);
    }
    World w(std::make_unique<app::MemorySettingsStore>(), dir / "data", read());
    const auto again = kobarStart(w.ctx(), w.openEvent());
    EXPECT_EQ(again.screen, KobarScreen::EventDetails);
    EXPECT_EQ(w.openEvent().slot(), 1);
    EXPECT_EQ(again.told.message, "Retrieved Kobar Event");
}
