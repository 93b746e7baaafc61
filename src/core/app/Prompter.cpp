/*
 * Joins Prompter to the core's callback types and to kept folders. reportError turns an exception
 * into a message. reportingTo and progressOf wrap a Prompter as an ErrorReport and a Progress.
 * chooseFileKeepingFolder opens the chooser in the folder last kept and stores the folder of the
 * file chosen.
 */
#include "app/Prompter.h"

#include <filesystem>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/Settings.h"

namespace kestrova::app {

void Prompter::reportError(const std::exception& e, const std::string& procedure, const std::string& owner,
                           bool isForm) {
    // WriteRefused shows only its own text with a warning icon, without the error report form.
    if (dynamic_cast<const WriteRefused*>(&e)) {
        message(e.what(), Icon::Warning);
        return;
    }
    int number = 0;
    // Only a KestrovaError carries a number; any other exception is reported as number 0.
    if (auto* k = dynamic_cast<const KestrovaError*>(&e)) number = k->number();
    message(errorReport(number, e.what(), procedure, owner, isForm), Icon::Critical);
}

ErrorReport reportingTo(Prompter& prompter) {
    // Captures the Prompter by reference, so the callback must not be called after that Prompter
    // is gone.
    return [&prompter](const std::exception& e, const std::string& procedure, const std::string& owner) {
        prompter.reportError(e, procedure, owner);
    };
}

Progress progressOf(Prompter& prompter) {
    return
        [&prompter](const std::string& label, int done, int total) { prompter.progress(label, done, total); };
}

std::optional<std::string> chooseFileKeepingFolder(Prompter& prompter, SettingsStore& settings,
                                                   const KeptFolder& kept, const std::string& fallback,
                                                   const std::string& title, const std::string& filter,
                                                   bool forSaving) {
    const std::string start = settings.get(kept.app, kept.section, kept.key, fallback);
    auto file = prompter.chooseFile(title, filter, start, forSaving);
    // A cancelled chooser (nullopt) and an empty answer both leave the kept folder unchanged.
    if (!file || file->empty()) return std::nullopt;
    // Keeps the chosen file's folder: "/data/events/club.ini" stores "/data/events".
    settings.save(kept.app, kept.section, kept.key, std::filesystem::path(*file).parent_path().string());
    return file;
}

std::optional<std::string> chooseFileKeepingFolder(Prompter& prompter, SettingsStore& settings,
                                                   const TextSetting& kept, const std::string& fallback,
                                                   const std::string& title, const std::string& filter,
                                                   bool forSaving) {
    // The setting's own fallback is not used here; the chooser starts from `fallback` when nothing
    // is stored.
    return chooseFileKeepingFolder(prompter, settings,
                                   KeptFolder{settingsAppName(kept.app), kept.section, kept.key}, fallback,
                                   title, filter, forSaving);
}

}  // namespace kestrova::app
