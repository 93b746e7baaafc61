/*
 * Holds the prompter's shared behaviour: the error report, the fitting of a core Question onto the
 * prompter's buttons, callbacks that wrap a prompter, and a file chooser that remembers its folder
 * in the settings store. askInto is what runAsking calls for each question a step gives back. The
 * callbacks capture the prompter by reference, so it must outlive every copy of them.
 */
#include "app/Prompter.h"

#include <filesystem>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/Settings.h"

namespace kestrova::app {

void Prompter::reportError(const std::exception& e, const std::string& procedure, const std::string& owner,
                           bool isForm) {
    // A refused write is shown with its own text as a Warning and no report; every other exception
    // gets the Critical report.
    if (dynamic_cast<const WriteRefused*>(&e)) {
        message(e.what(), Icon::Warning);
        return;
    }
    // Exceptions outside KestrovaError are reported with number 0.
    int number = 0;
    if (auto* k = dynamic_cast<const KestrovaError*>(&e)) number = k->number();
    message(errorReport(number, e.what(), procedure, owner, isForm), Icon::Critical);
}

void askInto(Prompter& prompter, const Question& q, Answers& answers) {
    switch (q.choices) {
        case Choices::YesNo:
            answers.give(q.id, prompter.yes(q.text, q.defaultYes, q.icon));
            return;
        case Choices::OkCancel: {
            const Answer a =
                prompter.ask(q.text, Buttons::OkCancel, q.defaultYes ? Answer::Ok : Answer::Cancel, q.icon);
            // Ok or Yes both count as agreeing; Cancel or anything else gives false.
            answers.give(q.id, a == Answer::Ok || a == Answer::Yes);
            return;
        }
        case Choices::YesNoCancel: {
            const Answer a =
                prompter.ask(q.text, Buttons::YesNoCancel, q.defaultYes ? Answer::Yes : Answer::No, q.icon);
            // Only this button set keeps Cancel apart: it is recorded through cancel rather than
            // as a false answer.
            if (a == Answer::Cancel)
                answers.cancel(q.id);
            else
                answers.give(q.id, a == Answer::Yes);
            return;
        }
        case Choices::Captions:
            // Only the first caption gives true; the second caption and a closed box both give
            // false.
            answers.give(q.id, prompter.messBox(q.text, q.firstCaption, q.secondCaption) == BoxChoice::First);
            return;
    }
}

ErrorReport reportingTo(Prompter& prompter) {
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
    // An empty path counts as a cancel, so the kept folder is left as it was.
    if (!file || file->empty()) return std::nullopt;
    // The parent folder is kept, not the file: choosing /data/events/club.txt makes /data/events
    // the next start.
    settings.save(kept.app, kept.section, kept.key, std::filesystem::path(*file).parent_path().string());
    return file;
}

std::optional<std::string> chooseFileKeepingFolder(Prompter& prompter, SettingsStore& settings,
                                                   const TextSetting& kept, const std::string& fallback,
                                                   const std::string& title, const std::string& filter,
                                                   bool forSaving) {
    return chooseFileKeepingFolder(prompter, settings,
                                   KeptFolder{settingsAppName(kept.app), kept.section, kept.key}, fallback,
                                   title, filter, forSaving);
}

}  // namespace kestrova::app
