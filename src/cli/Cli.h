#pragma once
// kestrova-cli: the core behind a command line. Exit codes: 0 success, 1 refused (message on
// stderr), 2 bad usage.
#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "World.h"
#include "app/FolderLock.h"
#include "app/Outcome.h"
#include "app/Prompter.h"
#include "events/EventRecord.h"
#include "platform/Platform.h"
#include "reports/Reports.h"

namespace kestrova::cli {

/// Thrown by a command to refuse: the message goes to stderr and the exit code is 1.
class Refused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Talks to the user on the terminal; questions are answered by --yes/--no, else at the terminal,
/// else with their preselected answer.
class TerminalPrompter : public app::Prompter {
  public:
    TerminalPrompter(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    void message(const std::string& text, app::Icon icon) override;
    app::Answer ask(const std::string& text, app::Buttons buttons, app::Answer defaultAnswer,
                    app::Icon icon) override;
    app::BoxChoice messBox(const std::string& text, const std::string& first,
                           const std::string& second) override;
    std::optional<std::string> chooseFile(const std::string& title, const std::string& filter,
                                          const std::string& startFolder, bool forSaving) override;
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& startFolder) override;
    void progress(const std::string& label, int done, int total) override;

    /// 1 answers every question Yes, -1 No, 0 asks.
    int preset = 0;
    /// Files and folders the choosers answer with, in order (from command options).
    std::vector<std::string> chosenPaths;

  private:
    std::ostream& out_;
    std::ostream& err_;
};

/// What every command sees: the output streams, the options of the top level, and the world.
struct Env {
    Env(std::ostream& o, std::ostream& e) : out(o), err(e), prompter(o, e) {}
    std::ostream& out;
    std::ostream& err;
    TerminalPrompter prompter;
    std::string home;
    /// Set by a command that only reads, before it first asks for the world: it then works without the
    /// data folder's lock and its event store never writes.
    bool readOnly = false;
    /// The world, built on first use (start-up runs then). A command that writes takes the data
    /// folder's lock first, waiting a few seconds ($KESTROVA_LOCK_WAIT_MS, default 5000) for another
    /// program to finish, and is refused naming that program when it does not.
    World& world();
    /// Prints on stderr what the event store has to tell after the command (a save kept in its journal,
    /// a journal set aside).
    void printNotices();
    /// A notice for stderr as it happens (a password sent unencrypted).
    std::function<void(const std::string&)> warning() {
        return [this](const std::string& text) { err << text << "\n"; };
    }
    /// Closes the world and gives up the data folder's lock; the next world() builds it again.
    void closeWorld() {
        world_.reset();
        lock_.reset();
    }

  private:
    std::unique_ptr<app::FolderLock> lock_;
    std::unique_ptr<World> world_;
};

/// Each subsystem adds its commands to the top-level app.
void registerAppCommands(CLI::App& app, Env& env);
void registerEventCommands(CLI::App& app, Env& env);
void registerScoringCommands(CLI::App& app, Env& env);
void registerResultsCommands(CLI::App& app, Env& env);
void registerDrawCommands(CLI::App& app, Env& env);
void registerMatchResultsCommands(CLI::App& app, Env& env);
void registerReportCommands(CLI::App& app, Env& env);
void registerDealsCommands(CLI::App& app, Env& env);
void registerAdminCommands(CLI::App& app, Env& env);
void registerLineupCommands(CLI::App& app, Env& env);
void registerPlayersCommands(CLI::App& app, Env& env);
void registerPublishCommands(CLI::App& app, Env& env);
void registerUnitsCommands(CLI::App& app, Env& env);
void registerMasterpointsCommands(CLI::App& app, Env& env);
void registerLiveCommands(CLI::App& app, Env& env);

/// The commands of one register function (or of a few that must go together), named by their
/// top-level words. A run registers only the group of the command it was given: building every
/// command's options is most of the program's start.
struct CommandGroup {
    std::vector<std::string> words;
    std::vector<void (*)(CLI::App&, Env&)> adders;
};
const std::vector<CommandGroup>& commandGroups();
/// The command word of a command line: its first argument that is not a global option or its value;
/// empty when there is none.
std::string commandWord(int argc, const char* const* argv);
/// Registers the group of `word`, or every command when no group has it (the whole help, a mistyped
/// command).
void registerCommands(CLI::App& app, Env& env, const std::string& word);

/// Prints the standings of the open control event `slot` after round `round`, one row a team in ranking
/// order, as text or CSV. Refuses when the totals cannot be computed.
void printStandings(Env& env, int slot, int round, bool excludeAdjusts, bool omitUnfinished, bool csv);

/// The core's refusal as the command's: its message, or `declined` when the user said No. A done
/// outcome comes back unchanged.
const app::Outcome& require(const app::Outcome& o, const std::string& declined = "Cancelled");
/// `require`, then the outcome's message (when there is one) on stdout.
void finish(Env& env, const app::Outcome& o, const std::string& declined = "Cancelled");

/// The report a command line names ("ranks", "match-scores", ...; anything else is the ranking).
reports::ReportKind reportKindArg(const std::string& kind);

/// Runs the command line; returns the exit code.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// Parses a whole-number argument from `lo` to `hi`. Refuses with "NAME must be a whole number" for
/// text that is not one, and with "NAME must be from LO to HI" for a number outside the range, however
/// many digits it has: no number ever wraps into the range.
int intArg(const std::string& text, const std::string& name, int lo, int hi);
/// `intArg` over every value an int holds.
int toInt(const std::string& text, const std::string& name);
/// A slot number argument, refused unless it is 1..250.
int slotArg(const std::string& text);
/// Refuses an empty argument as bad usage: an empty folder or file name would mean the current folder.
CLI::Validator notEmpty();

/// Refuses a name typed for the event files before anything is stored: one holding a tab or a line
/// end, or characters that Windows-1252 cannot hold (named in the refusal). `what` names the field.
void checkTypedName(const std::string& what, const std::string& text);
/// Warns on stderr when the event files keep `text` cut to the field's `width` characters.
void warnIfCut(Env& env, const std::string& what, const std::string& text, size_t width);

/// Opens event `slot` as the event list does (a control event's components must still be valid);
/// refuses with the list's message otherwise.
events::EventRecord& openEvent(Env& env, int slot);
/// `openEvent`, refused unless the event is a control event (the draw and the results work on those).
events::EventRecord& openControl(Env& env, int slot);
/// Columns padded to their widest cell, two spaces apart. `right` marks right-aligned columns; when it
/// is empty the first column is left-aligned and the others right-aligned.
void printTable(std::ostream& out, std::vector<std::vector<std::string>> rows,
                const std::vector<bool>& right = {});

}  // namespace kestrova::cli
