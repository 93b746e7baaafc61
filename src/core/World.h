#pragma once
// Everything one run of the program works on: settings, start-up values, event store, the
// open event, the standings, the names and the charge-code tables. The desktop program, the command
// line and tests each build one and hand each core function the pieces it uses.
#include <filesystem>
#include <memory>
#include <string>

#include "app/Context.h"
#include "app/FolderLock.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "events/EventCodes.h"
#include "events/EventStore.h"
#include "events/OpenEvent.h"
#include "players/MembersFile.h"
#include "players/Names.h"
#include "reports/ReportsMenu.h"
#include "standings/Standings.h"

namespace kestrova {

class World {
  public:
    /// Builds the world over `settings` and runs start-up for `programFolder` with the partner-suite
    /// command line `kobar` as read (app::readKobarLine). With `access` ReadOnly the event store never
    /// writes (a command that only reads, without the data folder's lock).
    /// `progress` is where long work tells how far it is and `report` where an error start-up caught
    /// and went on from goes: the front end's (nothing is shown when left empty).
    World(std::unique_ptr<app::SettingsStore> settings, const std::filesystem::path& programFolder,
          const app::KobarLine& kobar = {}, events::StoreAccess access = events::StoreAccess::Write,
          app::Progress progress = {}, const app::ErrorReport& report = {});

    app::SettingsStore& settings() { return *settings_; }
    app::Context& ctx() { return ctx_; }
    const app::Context& ctx() const { return ctx_; }
    events::EventStore& store() { return *store_; }
    /// False when start-up asked to end the program (the partner-suite question answered No).
    bool started() const { return started_; }
    /// What start-up has to tell the director, in order; the front end shows it.
    const std::vector<app::Outcome>& startMessages() const { return startMessages_; }

    /// Points the event store at the data file names of the context (after they changed).
    void reopenStore();

    /// For a world built for reading in a program that may write later (one that started beside the
    /// holder of the data folder's lock): the event store and the members file take `lock`, waiting up
    /// to `waitMs`, before their first write, and refuse the write naming the holder while another
    /// program has it. The world keeps the lock from then on.
    void writeAfterLocking(std::unique_ptr<app::FolderLock> lock, int waitMs);
    /// The data folder's lock the world keeps, or nullptr.
    const app::FolderLock* folderLock() const { return lock_.get(); }

    /// The open event of the store: its slot, session and caption.
    events::OpenEvent& openEvent() { return *open_; }
    const events::OpenEvent& openEvent() const { return *open_; }
    /// The standings of the open event; one set of tables for the whole run.
    standings::Standings& standings() { return standings_; }
    /// Team and player names: the look-up tables and the event-wide name tables.
    players::Names& names() { return names_; }
    /// The club's player database, the members file of the context; the names look players up in it.
    players::MembersFile& members() { return *members_; }
    std::shared_ptr<players::MembersFile> membersFile() { return members_; }
    /// Points the player database at the members file of the context (after "Change Database").
    void reopenMembers();
    /// The charge-code tables: the built-in ones, refreshed from the published lists at start-up.
    events::EventCodeTables& eventCodes() { return eventCodes_; }
    /// What the reports screen chose, kept for the rest of the run.
    reports::ReportChoices& reportChoices() { return reportChoices_; }

  private:
    /// The start-up tables of every subsystem that has one, in the order start-up runs them.
    app::StartupTables startupTables();

    std::unique_ptr<app::SettingsStore> settings_;
    std::unique_ptr<app::FolderLock> lock_;
    app::Context ctx_;
    events::EventCodeTables eventCodes_ = events::builtInEventCodeTables();
    std::unique_ptr<events::EventStore> store_;
    std::unique_ptr<events::OpenEvent> open_;
    std::shared_ptr<players::MembersFile> members_;
    bool started_ = true;
    std::vector<app::Outcome> startMessages_;
    standings::Standings standings_;
    players::Names names_{ctx_};
    reports::ReportChoices reportChoices_;
};

}  // namespace kestrova
