// admin: backup and restore of the data files, switching them, tidying the folders, the logs and the
// version check.
#include <fstream>
#include <memory>
#include <sstream>

#include "Asking.h"
#include "Cli.h"
#include "events/Administration.h"

namespace kestrova::cli {

namespace {

// Copies the file byte for byte to the command's output. A file that cannot be opened is refused
// rather than printing nothing.
void printFile(Env& env, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Refused("Cannot read " + file.string());
    env.out << in.rdbuf();
}

}  // namespace

void registerAdminCommands(CLI::App& app, Env& env) {
    auto* admin = app.add_subcommand("admin", "Administration: data files, backups, folders, logs, version");
    // Exactly one admin subcommand must follow, so "admin" alone is a parse error.
    admin->require_subcommand(1);

    auto* backup =
        admin->add_subcommand("backup", "Back up the data files into a new folder of the backups folder");
    backup->callback([&env] {
        World& w = env.world();
        finish(env,
               runAsking(env, [&](const app::Answers& a) { return events::backupDataFiles(w.ctx(), a); }));
    });

    {
        auto* restore = admin->add_subcommand(
            "restore",
            "Restore the four event files from a backup folder (the files replaced are backed up first)");
        // The option storage sits behind a shared_ptr because the callback runs after this
        // function has returned; each callback holds a copy that keeps the string alive.
        auto folder = std::make_shared<std::string>();
        restore->add_option("FOLDER", *folder)->required()->check(notEmpty());
        restore->callback([&env, folder] {
            World& w = env.world();
            finish(env, runAsking(env, [&](const app::Answers& a) {
                       return events::restoreFromBackup(w.ctx(), *folder, w.store(), a);
                   }));
        });
    }
    {
        auto* files = admin->add_subcommand("data-files", "Print the data files in use, or switch to others");
        // Index 0 to 3 is events, boards, contracts and names, in the same order as chosen[i] and
        // the labels printed below.
        auto f = std::make_shared<std::array<std::string, 4>>();
        auto folder = std::make_shared<std::string>(), prefix = std::make_shared<std::string>("Wex");
        files->add_option("--events", (*f)[0], "The events file");
        files->add_option("--boards", (*f)[1], "The boards file");
        files->add_option("--contracts", (*f)[2], "The contracts file");
        files->add_option("--names", (*f)[3], "The names file");
        auto* inFolder = files->add_option(
            "--folder", *folder, "A folder with the four files of a prefix (missing ones made empty)");
        // Because of needs, --prefix is accepted only together with --folder, so its default is
        // read only in the folder branch.
        files->add_option("--prefix", *prefix, "The prefix of the files in --folder (default Wex)")
            ->needs(inFolder);
        files->callback([&env, f, folder, prefix] {
            // When no file and no folder is given, the command only prints, so it opens the world
            // read-only. This must happen before the first world() call, which is the only time
            // readOnly is read.
            bool given = !folder->empty();
            for (const auto& x : *f) given = given || !x.empty();
            if (!given) env.readOnly = true;
            World& w = env.world();
            events::DataFiles chosen = events::currentDataFiles(w.ctx());
            // The folder supplies a full set first, and single-file options then replace entries
            // in it. For example, --folder F --names N takes F's events, boards and contracts
            // together with N.
            if (!folder->empty()) {
                auto inside = runAsking(env, [&](const app::Answers& a) {
                    return events::dataFilesInFolder(*folder, *prefix, a);
                });
                // A refusal without a message is reported as Cancelled.
                if (!inside)
                    throw Refused(inside.refusal().message.empty() ? "Cancelled" : inside.refusal().message);
                chosen = *inside;
            }
            for (size_t i = 0; i < 4; ++i)
                if (!(*f)[i].empty()) chosen[i] = (*f)[i];
            // Switching happens only when something was given. The store is then reopened so the
            // world works on the switched files.
            if (given) {
                require(runAsking(
                    env, [&](const app::Answers& a) { return events::switchDataFiles(w.ctx(), chosen, a); }));
                w.reopenStore();
            }
            const char* labels[] = {"EventsFile", "BoardsFile", "ContractsFile", "NamesFile"};
            auto now = events::currentDataFiles(w.ctx());
            for (size_t i = 0; i < 4; ++i) env.out << labels[i] << " = " << now[i].string() << "\n";
        });
    }

    auto* tidy =
        admin->add_subcommand("tidy", "Empty the Backups, Bridgewebs, Databases, P2P and Reports folders");
    tidy->callback([&env] {
        World& w = env.world();
        finish(env, runAsking(env, [&](const app::Answers& a) { return events::tidyFolders(w.ctx(), a); }));
    });

    {
        auto* log =
            admin->add_subcommand("log", "Print the scoring-unit log (or the control software's log)");
        auto control = std::make_shared<bool>(false);
        log->add_flag("--bridgemate", *control, "The control software's log");
        log->callback([&env, control] {
            // Set before world() so the log is read without taking the writer lock.
            env.readOnly = true;
            World& w = env.world();
            auto file = *control ? events::controlSoftwareLog(w.ctx()) : events::unitLog(w.ctx());
            if (!file)
                throw Refused(file.refusal().message.empty() ? "The control software's log folder is not set"
                                                             : file.refusal().message);
            printFile(env, *file);
        });
    }

    auto* version = admin->add_subcommand("check-version", "Compare this version with the published one");
    version->callback([&env] {
        env.readOnly = true;
        World& w = env.world();
        auto check = runAsking(
            env, [&](const app::Answers& a) { return events::checkForUpdates(w.ctx(), net::Client(), a); });
        // When an update is found, only the download location is printed and the check's outcome
        // is not shown.
        if (check.update) {
            env.out << "Download the new version from " << events::downloadLocation(w.ctx()) << "\n";
            return;
        }
        finish(env, check.outcome);
    });
}

}  // namespace kestrova::cli
