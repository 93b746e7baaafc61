// Feeds arbitrary text to the board editor as one entry of the score box, on a table of a drawn
// round: plain and signed scores, contracts with results and leads, adjusted and weighted scores and
// the command letters. The first byte sets the screen's ticks and the row.
// Nothing may crash or hang, and a stored score must be one the event files can hold.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "World.h"
#include "app/QuietPrompter.h"
#include "app/Settings.h"
#include "draw/RoundDraw.h"
#include "entry/BoardEditor.h"
#include "entry/TableView.h"
#include "events/EventDetails.h"
#include "scoring/Scores.h"

namespace fs = std::filesystem;
using namespace kestrova;

namespace {

/// Eight teams in one section, three rounds of four boards, round 1 drawn; the records as drawn are
/// kept so that every input starts from them.
struct Table {
    app::QuietPrompter prompter;
    std::unique_ptr<World> world;
    int event = 0;
    std::map<int, events::SlotRecords> drawn;

    Table() {
        fs::path dir = fs::temp_directory_path() / ("kestrova-fuzz-entry-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        world = std::make_unique<World>(std::make_unique<app::MemorySettingsStore>(), dir);
        world->store().io().sync = false;
        events::NewEventSetup setup;
        setup.date = "01/06/2024";
        setup.sessionRounds = {3};
        setup.sections = {{"A", "B", "4"}};
        setup.boardsPerRound = 4;
        setup.shortSet = 2;
        events::Outcome o =
            events::createNewEvent(world->ctx(), world->openEvent(), world->eventCodes(), setup);
        if (!o.ok) __builtin_trap();
        event = o.slot;
        if (!draw::drawRoundAsking(prompter, world->openEvent(), world->standings(), world->names(), 1,
                                   draw::rememberedChoices(world->settings())))
            __builtin_trap();
        const auto& ev = world->store().slot(event).event;
        drawn[event] = world->store().slot(event);
        for (int k = 1; k <= ev.NumComponents; ++k)
            drawn[ev.Components[k]] = world->store().slot(ev.Components[k]);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Table table;
    if (size == 0) return 0;
    for (const auto& [slot, records] : table.drawn) table.world->store().slot(slot) = records;
    World& w = *table.world;
    entry::TableView se(w.ctx(), w.openEvent(), w.standings());
    entry::BoardEditor editor(w.ctx(), w.openEvent(), se);
    editor.save = [](const std::vector<int>&) {};
    const uint8_t ticks = data[0];
    editor.settings.omitLastZero = ticks & 1;
    editor.settings.omitVulCheck = ticks & 2;
    editor.settings.usStyle = ticks & 4;
    editor.settings.autoNextTable = ticks & 8;
    se.selectComponent(1 + ((ticks >> 4) & 1));
    se.selectRound(1);
    auto tables = se.tables();
    if (!tables.empty()) se.selectTable(tables[static_cast<size_t>(ticks >> 5) % tables.size()]);
    se.setCursorRow((ticks >> 5) & 3);
    (void)editor.enter(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    // Every stored score is one of the kinds the event files hold.
    for (const auto& [slot, records] : table.drawn) {
        const auto& rec = w.store().slot(slot);
        for (int b = 1; b <= rec.event.NumBoards; ++b)
            for (int t = 1; t <= rec.event.NumTables; ++t) {
                int score = rec.contracts.at(b, t).NSScore;
                if (scoring::classifyScore(score) == scoring::ScoreKind::Invalid) __builtin_trap();
            }
    }
    return 0;
}
