// version, init, settings, slot dump.
#include "Cli.h"
#include "app/Startup.h"
#include "events/RecordCodec.h"

namespace kestrova::cli {

void registerAppCommands(CLI::App& app, Env& env) {
    auto* version = app.add_subcommand("version", "Print the program version");
    // version never calls world(), so no data folder is checked, made or locked.
    version->callback([&env] { env.out << "Kestrova " << app::programVersion() << "\n"; });

    auto* init = app.add_subcommand("init", "Run start-up and print the folders and file names");
    init->callback([&env] {
        // world() runs start-up first (folder checks, lock, start messages). init leaves readOnly
        // false, so it takes the writer lock.
        auto& c = env.world().ctx();
        auto& o = env.out;
        o << "ProgramFolder = " << c.programFolder.string() << "\n";
        o << "VersionString = " << c.versionString << "\n";
        o << "EventsFileName = " << c.eventsFileName.string() << "\n";
        o << "BoardsFileName = " << c.boardsFileName.string() << "\n";
        o << "ContractsFileName = " << c.contractsFileName.string() << "\n";
        o << "NamesFileName = " << c.namesFileName.string() << "\n";
        o << "MembersFileName = " << c.membersFileName.string() << "\n";
        o << "ReportsFolder = " << c.reportsFolder.string() << "\n";
        o << "BackupsFolder = " << c.backupsFolder.string() << "\n";
        o << "DatabasesFolder = " << c.databasesFolder.string() << "\n";
        o << "BridgeWebsFolder = " << c.bridgeWebsFolder.string() << "\n";
        o << "XMLFolder = " << c.xmlFolder.string() << "\n";
        o << "CommonDataFolder = " << c.commonDataFolder.string() << "\n";
        o << "ProgramFilesFolder = " << c.programFilesFolder.string() << "\n";
        o << "UnitLogFile = " << c.unitLogFile.string() << "\n";
        o << "NBO = " << c.nbo << "\n";
        o << "NBOListFile = " << c.nboListFile.string() << "\n";
        o << "BridgeUnit = " << c.bridgeUnit << "\n";
    });

    auto* settings = app.add_subcommand("settings", "Read and write the settings store");
    settings->require_subcommand(1);
    {
        auto* get = settings->add_subcommand("get", "Print a setting (or DEFAULT when missing)");
        // A shared_ptr keeps the option storage alive inside the callback after registration has
        // returned.
        auto args = std::make_shared<std::vector<std::string>>();
        // Three or four words: with no DEFAULT given, a missing setting prints an empty line.
        get->add_option("APP SECTION KEY [DEFAULT]", *args)->required()->expected(3, 4);
        get->callback([&env, args] {
            auto& a = *args;
            env.out << env.world().settings().get(a[0], a[1], a[2], a.size() > 3 ? a[3] : "") << "\n";
        });
        auto* set = settings->add_subcommand("set", "Store a setting");
        auto sargs = std::make_shared<std::vector<std::string>>();
        // Exactly four words; there is no default for VALUE.
        set->add_option("APP SECTION KEY VALUE", *sargs)->required()->expected(4);
        set->callback([&env, sargs] {
            auto& a = *sargs;
            env.world().settings().save(a[0], a[1], a[2], a[3]);
        });
        auto* del = settings->add_subcommand("delete", "Remove every setting of an application");
        auto app_ = std::make_shared<std::string>();
        del->add_option("APP", *app_)->required();
        // Every setting of the application is removed with no question asked.
        del->callback([&env, app_] { env.world().settings().deleteApplication(*app_); });
    }

    auto* slot = app.add_subcommand("slot", "Look at the raw records of a slot");
    slot->require_subcommand(1);
    {
        auto* dump = slot->add_subcommand("dump", "Print every field of the slot's event record");
        auto n = std::make_shared<std::string>();
        dump->add_option("SLOT", *n)->required();
        dump->callback([&env, n] {
            // Set before world() so the dump opens the store read-only and takes no lock.
            env.readOnly = true;
            // slotArg refuses anything outside 1 to kMaxSlots before the store is touched.
            int s = slotArg(*n);
            auto rec = env.world().store().readSlot(s);
            for (auto& line : events::dumpEvent(rec.event)) env.out << line << "\n";
        });
    }
}

}  // namespace kestrova::cli
