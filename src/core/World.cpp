/*
 * Builds the run's world. The constructor first runs common start-up on the context, which settles
 * the data file names. It then opens the event store, the open event and the members file at those
 * names. reopenStore and reopenMembers point those same objects at new paths after the context
 * changes. writeAfterLocking gives the store and the members file one shared gate that takes the
 * folder lock before a write.
 */
#include "World.h"

#include "players/Ranks.h"
#include "scoring/Scores.h"

namespace kestrova {

app::StartupTables World::startupTables() {
    app::StartupTables t;
    t.initialiseScores = [] { scoring::initialiseScores(); };
    // Captures this so the tables built during start-up replace the built-in ones in eventCodes_.
    t.initialiseEventCodes = [this](app::Context& ctx) { eventCodes_ = events::buildEventCodeTables(ctx); };
    t.initialiseMPRanks = [](app::Context& ctx) { players::initialiseMPRanks(ctx); };
    return t;
}

World::World(std::unique_ptr<app::SettingsStore> settings, const std::filesystem::path& programFolder,
             const app::KobarLine& kobar, events::StoreAccess access, app::Progress progress,
             const app::ErrorReport& report)
    : settings_(std::move(settings)), ctx_(*settings_) {
    // With no progress given, the context keeps its do-nothing default.
    if (progress) ctx_.progress = std::move(progress);
    ctx_.readsOnly = access == events::StoreAccess::ReadOnly;
    // Must run before the store is built, because start-up fills in the file names the store
    // opens.
    auto started = app::commonInitialise(ctx_, programFolder.string(), kobar, startupTables(), report);
    started_ = started.started;
    startMessages_ = std::move(started.messages);
    store_ = std::make_unique<events::EventStore>(
        events::EventFilePaths{ctx_.eventsFileName, ctx_.boardsFileName, ctx_.contractsFileName,
                               ctx_.namesFileName},
        std::make_shared<events::FileIo>(), access);
    store_->setBackupFolder(ctx_.backupsFolder);
    open_ = std::make_unique<events::OpenEvent>(*store_);
    members_ = std::make_shared<players::MembersFile>(
        ctx_.membersFileName, std::make_shared<events::FileIo>(), access == events::StoreAccess::Write);
    members_->setNbo(ctx_.nbo);
    names_.setDatabase(members_);
}

void World::reopenMembers() {
    members_->setPath(ctx_.membersFileName);
    members_->setNbo(ctx_.nbo);
    names_.invalidate();
}

void World::writeAfterLocking(std::unique_ptr<app::FolderLock> lock, int waitMs) {
    lock_ = std::move(lock);
    // The gate holds a raw pointer to the lock that lock_ owns, and both writers get the same
    // gate.
    app::FolderLock* held = lock_.get();
    auto gate = [held, waitMs] { held->requireForWriting(waitMs); };
    store_->setWriterGate(gate);
    members_->setWriterGate(gate);
}

void World::reopenStore() {
    store_->setPaths({ctx_.eventsFileName, ctx_.boardsFileName, ctx_.contractsFileName, ctx_.namesFileName});
}

}  // namespace kestrova
