/*
 * Starts the desktop program: tries the data folder's lock without waiting, and if another program
 * holds it asks whether to go on. It then reads the partner-suite command line, builds the World
 * with write access only when the lock was taken, and shows start-up's messages. The lock is
 * handed to the world only once start-up has succeeded.
 */
#include "DesktopStart.h"

namespace kestrova {

std::unique_ptr<World> startDesktopWorld(std::unique_ptr<app::SettingsStore> settings,
                                         app::Prompter& prompter, const std::filesystem::path& folder,
                                         const std::string& program, const std::string& commandLine,
                                         int waitMs) {
    auto lock = std::make_unique<app::FolderLock>(folder, program);
    const bool held = lock->take(0);
    if (!held && prompter.ask(program + " is already running on this PC - Do you wish to continue?\n\n" +
                                  lock->refusal() + "; nothing is saved while it is.",
                              app::Buttons::YesNo, app::Answer::No, app::Icon::Question) != app::Answer::Yes)
        return nullptr;
    // Any questions raised while reading the command line are answered through the prompter.
    const app::KobarLine kobar =
        app::runAsking(prompter, [&](const app::Answers& a) { return app::readKobarLine(commandLine, a); });
    // Without the lock the world opens the event store read-only.
    auto world = std::make_unique<World>(std::move(settings), folder, kobar,
                                         held ? events::StoreAccess::Write : events::StoreAccess::ReadOnly,
                                         app::progressOf(prompter), app::reportingTo(prompter));
    showStartMessages(*world, prompter);
    if (!world->started()) return nullptr;
    // From here on the world owns the lock and takes it before its first write, waiting up to
    // waitMs.
    world->writeAfterLocking(std::move(lock), waitMs);
    return world;
}

void showStartMessages(const World& world, app::Prompter& prompter) {
    for (const auto& m : world.startMessages()) m.show(prompter);
}

}  // namespace kestrova
