#pragma once
// The desktop program's start: the data folder's lock, the partner-suite command line, start-up and
// what it tells, asked and shown through the prompter.
#include <filesystem>
#include <memory>
#include <string>

#include "World.h"
#include "app/Prompter.h"

namespace kestrova {

/// The desktop program's start on `folder`: takes the data folder's lock in the name of `program`.
/// When another program holds it, asks `program` + " is already running on this PC - Do you wish to
/// continue?" naming the holder; No gives nullptr. After Yes the world reads the folder and takes the
/// lock before its first write (waiting up to `waitMs`), refusing the write while another program has
/// it. Reads the partner-suite `commandLine` (asking its questions) and shows what start-up tells;
/// nullptr too when start-up asked to end the program.
std::unique_ptr<World> startDesktopWorld(std::unique_ptr<app::SettingsStore> settings,
                                         app::Prompter& prompter, const std::filesystem::path& folder,
                                         const std::string& program, const std::string& commandLine,
                                         int waitMs);

/// Start-up's messages of `world`, shown through `prompter` in order.
void showStartMessages(const World& world, app::Prompter& prompter);

}  // namespace kestrova
