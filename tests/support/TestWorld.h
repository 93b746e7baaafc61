#pragma once
// A world over a temporary data folder, with in-memory settings and a scripted prompter: the base of
// the fixtures that build events.
#include <cstdlib>
#include <memory>

#include "World.h"
#include "app/Settings.h"
#include "support/TestSupport.h"

namespace kestrova::test {

struct TestWorld {
    TempDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<World> world;

    TestWorld() {
        // The downloaded lists live in the common data folder: keep them inside the test's folder.
        setenv("KESTROVA_COMMON_DATA", (dir.path() / "common").c_str(), 1);
        world = std::make_unique<World>(std::make_unique<app::MemorySettingsStore>(), dir.path() / "data",
                                        app::KobarLine{}, events::StoreAccess::Write,
                                        app::progressOf(prompter), app::reportingTo(prompter));
        world->store().io().sync = false;  // a throw-away folder: no need to wait for the disk
    }
    World& w() { return *world; }
    app::Context& ctx() { return world->ctx(); }
    events::EventStore& store() { return world->store(); }
    events::OpenEvent& open() { return world->openEvent(); }
};

}  // namespace kestrova::test
