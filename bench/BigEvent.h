#pragma once
// The largest event the movement allows, for the benchmarks: 500 teams in five sections of 50
// tables, 15 rounds of 3 boards, every section's teams meeting by the circle method and every board
// of every table scored.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "World.h"
#include "app/QuietPrompter.h"
#include "app/Settings.h"
#include "events/EventDetails.h"

namespace kestrova::bench {

struct BigEvent {
    app::QuietPrompter prompter;
    std::filesystem::path folder;
    std::unique_ptr<World> world;
    int slot = 0;

    /// Built in the temporary folder `name`; `sync` false turns the syncing of file writes off.
    /// `sections` of 100 teams (at most five).
    BigEvent(const std::string& name, bool sync, int sections = 5) {
        namespace fs = std::filesystem;
        folder = fs::temp_directory_path() / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        world = std::make_unique<World>(std::make_unique<app::MemorySettingsStore>(), folder);
        world->store().io().sync = sync;
        events::NewEventSetup setup;
        setup.name = "Bench Swiss";
        setup.date = "01/06/2024";
        setup.sessionRounds = {15};
        setup.sections = {
            {"A", "B", "50"}, {"C", "D", "50"}, {"E", "F", "50"}, {"G", "H", "50"}, {"I", "J", "50"}};
        setup.sections.resize(static_cast<size_t>(sections));
        setup.boardsPerRound = 3;
        setup.shortSet = 1;
        setup.vpScale = 0;
        auto o = events::createNewEvent(world->ctx(), world->openEvent(), world->eventCodes(), setup,
                                        [](const std::string&) { return true; });
        if (!o.ok) throw std::runtime_error("cannot build the event: " + o.message);
        slot = o.slot;
        fill();
    }

    /// Every section's 100 teams meet by the circle method, one round after another; every board is
    /// scored at both tables of every match.
    void fill() {
        auto& store = world->store();
        auto& ev = store.slot(slot).event;
        static const int scores[] = {420, -420, 450, -50,  100,  -100, 110, -110,
                                     140, 0,    620, -620, 1430, -200, 500};
        unsigned seed = 12345;
        for (int k = 1; k + 1 <= ev.NumComponents; k += 2) {
            auto& l1 = store.slot(ev.Components[k]);
            auto& l2 = store.slot(ev.Components[k + 1]);
            int base = ((k - 1) / 2) * 100;
            for (int r = 1; r <= 15; ++r) {
                int first = (r - 1) * 3 + 1;
                for (int t = 1; t <= 50; ++t) {
                    int a, b;
                    if (t == 50) {
                        a = 99;
                        b = r % 99;
                    } else {
                        a = (r + t) % 99;
                        b = (r - t + 99) % 99;
                    }
                    a += base + 1;
                    b += base + 1;
                    for (int line = 1; line <= 2; ++line) {
                        auto& c = line == 1 ? l1 : l2;
                        int ns = line == 1 ? a : b, ew = line == 1 ? b : a;
                        c.event.TableAssign(t, r, 1) = static_cast<int16_t>(ns);
                        c.event.TableAssign(t, r, 2) = static_cast<int16_t>(ew);
                        c.event.TableAssign(t, r, 3) = static_cast<int16_t>(first);
                        for (int j = first; j < first + 3; ++j) {
                            c.boards.at(j, t).NSTeam = static_cast<int16_t>(ns);
                            c.boards.at(j, t).EWTeam = static_cast<int16_t>(ew);
                            seed = seed * 1103515245u + 12345u;
                            c.contracts.at(j, t).NSScore = static_cast<int16_t>(scores[(seed >> 16) % 15]);
                        }
                    }
                }
                l1.event.CurrentRound = l2.event.CurrentRound = static_cast<uint8_t>(r);
            }
        }
        ev.CurrentRound = 15;
    }
};

}  // namespace kestrova::bench
