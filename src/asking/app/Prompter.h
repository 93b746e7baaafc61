#pragma once
// How the core talks to the user: messages, questions, choosers and progress. The desktop program
// answers with dialogs, the command line on the terminal, tests from a script.
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/Answers.h"
#include "app/Icon.h"
#include "app/Progress.h"

namespace kestrova::app {

class SettingsStore;
struct TextSetting;

/// The buttons of a question. Answers use the classic dialog numbers.
enum class Buttons { YesNo, YesNoCancel, OkCancel };
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Yes = 6, No = 7 };
/// What a two-button message box was answered with.
enum class BoxChoice { First, Second, Closed };

class Prompter {
  public:
    virtual ~Prompter() = default;

    /// Shows a message with one OK button.
    virtual void message(const std::string& text, Icon icon = Icon::Information) = 0;

    /// Asks a question; `defaultAnswer` is preselected (questions that could lose data preselect No).
    virtual Answer ask(const std::string& text, Buttons buttons = Buttons::YesNo,
                       Answer defaultAnswer = Answer::No, Icon icon = Icon::Question) = 0;

    /// Two-button message box with captions of the caller's choosing.
    virtual BoxChoice messBox(const std::string& text, const std::string& firstCaption = "Yes",
                              const std::string& secondCaption = "No") = 0;

    /// A file chooser; nullopt when cancelled. `filter` uses the "Label|*.ext|Label|*.*" form.
    virtual std::optional<std::string> chooseFile(const std::string& title, const std::string& filter,
                                                  const std::string& startFolder, bool forSaving = false) = 0;

    /// A folder chooser; nullopt when cancelled.
    virtual std::optional<std::string> chooseFolder(const std::string& title,
                                                    const std::string& startFolder) = 0;

    /// Progress of long work: `done` of `total` steps. The default ignores it.
    virtual void progress(const std::string& /*label*/, int /*done*/, int /*total*/) {}

    /// Convenience: a Yes/No question, true on Yes.
    bool yes(const std::string& text, bool defaultYes = false, Icon icon = Icon::Question) {
        return ask(text, Buttons::YesNo, defaultYes ? Answer::Yes : Answer::No, icon) == Answer::Yes;
    }

    /// Shows the standard error report for an exception caught at a procedure boundary; a refused write
    /// (app::WriteRefused) is shown as its plain message.
    void reportError(const std::exception& e, const std::string& procedure, const std::string& owner,
                     bool isForm = false);
};

/// The prompter's standard error report as a callback, for core work that reports and goes on.
ErrorReport reportingTo(Prompter& prompter);
/// The prompter's progress as a callback.
Progress progressOf(Prompter& prompter);

/// The setting that keeps the folder a file chooser last took a file from.
struct KeptFolder {
    std::string app, section, key;
};

/// A file chooser that starts in the kept folder (`fallback` until one is kept) and keeps the folder of
/// the file chosen; nullopt, keeping nothing, when cancelled or when nothing was chosen.
std::optional<std::string> chooseFileKeepingFolder(Prompter& prompter, SettingsStore& settings,
                                                   const KeptFolder& kept, const std::string& fallback,
                                                   const std::string& title, const std::string& filter,
                                                   bool forSaving = false);
/// The same with the folder kept in the declared setting `kept`.
std::optional<std::string> chooseFileKeepingFolder(Prompter& prompter, SettingsStore& settings,
                                                   const TextSetting& kept, const std::string& fallback,
                                                   const std::string& title, const std::string& filter,
                                                   bool forSaving = false);

/// Asks `question` through `prompter` with its buttons (OK/Cancel, a message box's own captions, a
/// Cancel beside Yes and No) and adds the answer to `answers`.
void askInto(Prompter& prompter, const Question& question, Answers& answers);

/// Runs `operation` (app::Answers -> app::Step<T>) until it gives its T, asking each question it gives
/// back through `prompter` and running it again with the answer; `answers` are those known before it
/// runs. The one asking loop of both front ends and the tests.
template <class Operation>
auto runAsking(Prompter& prompter, Operation&& operation, Answers answers = {}) {
    for (;;) {
        auto step = operation(std::as_const(answers));
        if (auto* q = std::get_if<Question>(&step)) {
            askInto(prompter, *q, answers);
            continue;
        }
        return std::get<0>(std::move(step));
    }
}

}  // namespace kestrova::app
