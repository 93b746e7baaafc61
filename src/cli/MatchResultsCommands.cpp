// results: match results entry from the command line. One result per call, entered exactly as the
// match results screen takes it (team number, result, the opponents' share, confirmation), then
// stored and saved; or the round's grid, totals and awaited matches as text.
#include <algorithm>

#include "Cli.h"
#include "app/TextUtil.h"
#include "entry/MatchResults.h"
#include "events/EventList.h"

namespace kestrova::cli {

namespace {

/// Keeps the screen's messages so that the command can refuse with them; questions go to the
/// terminal prompter (answered by --yes/--no, the terminal or their preselected answer).
class CollectingPrompter : public app::Prompter {
  public:
    explicit CollectingPrompter(TerminalPrompter& terminal) : terminal_(terminal) {}
    // Each message is only recorded, and its icon is dropped; runResults decides later whether the
    // messages become a refusal or just go to the error stream.
    void message(const std::string& text, app::Icon) override { messages.push_back(text); }
    // Questions are not collected: they go straight to the terminal prompter, so --yes/--no and
    // preselected answers still decide them.
    app::Answer ask(const std::string& text, app::Buttons buttons, app::Answer def, app::Icon icon) override {
        return terminal_.ask(text, buttons, def, icon);
    }
    app::BoxChoice messBox(const std::string& text, const std::string& first,
                           const std::string& second) override {
        return terminal_.messBox(text, first, second);
    }
    std::optional<std::string> chooseFile(const std::string& title, const std::string& filter,
                                          const std::string& start, bool forSaving) override {
        return terminal_.chooseFile(title, filter, start, forSaving);
    }
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& start) override {
        return terminal_.chooseFolder(title, start);
    }

    // Messages in the order the screen raised them; runResults uses the last one as the refusal
    // text and prints the earlier ones.
    std::vector<std::string> messages;

  private:
    // A reference only: the terminal prompter must outlive this object, which holds for the local
    // use in runResults.
    TerminalPrompter& terminal_;
};

// Prints four blocks separated by blank lines: the grid (column heads, then one row of cells per
// entry in rows()), the team totals, the round info's caption/figure pairs, and the awaited list's
// heading followed by each item indented by two spaces.
void printRound(std::ostream& out, const entry::MatchResults& mr) {
    out << "Round " << mr.round() << "\n";
    std::vector<std::vector<std::string>> grid{mr.columnHeads()};
    // Rows are fetched by index through rowCells, so the grid has rows().size() + 1 lines
    // including the heading line.
    for (int i = 0; i < static_cast<int>(mr.rows().size()); ++i) grid.push_back(mr.rowCells(i));
    printTable(out, grid, {false});

    out << "\n";
    std::vector<std::vector<std::string>> totals{{"Team", "Total"}};
    for (const auto& t : mr.totalsList())
        totals.push_back({std::to_string(t.team), entry::MatchResults::formatValue(t.total)});
    printTable(out, totals, {false});

    out << "\n";
    std::vector<std::vector<std::string>> infoRows;
    // The round info has no heading line; each caption and figure pair becomes one two-column row.
    for (const auto& [caption, figure] : mr.roundInfo().lines()) infoRows.push_back({caption, figure});
    printTable(out, infoRows, {false});

    out << "\n";
    entry::AwaitedList awaited = mr.missingScores();
    out << awaited.head << "\n";
    out << "Awaiting Results\n";
    for (const auto& item : awaited.items) out << "  " << item << "\n";
}

// Team, value and split stay as typed and are handed to the screen's own parsing; a round of 0
// means "the screen's current round".
struct ResultsOptions {
    std::string slot, team, value, split;
    int round = 0;
    bool show = false;
};

// Follows the screen's order: open the event, check it is scored by match Imps or VPs, open the
// results screen, pick the round, then either print it or select the team, enter the result and
// call ok().
void runResults(Env& env, const ResultsOptions& o) {
    int s = slotArg(o.slot);
    World& w = env.world();
    // Opening may ask questions, so it runs through runAsking with the terminal prompter; a
    // refusal without text gets a generic "cannot be opened" message naming the slot.
    events::Outcome opened = app::runAsking(
        env.prompter, [&](const app::Answers& a) { return events::retrieveEvent(w.openEvent(), s, a); });
    if (!opened.ok)
        throw Refused(opened.message.empty() ? "Event " + std::to_string(s) + " cannot be opened"
                                             : opened.message);
    const events::EventRecord& e = w.store().slot(s).event;
    // Only a control event whose results mode is MatchImps or MatchVPs gets past this check; every
    // other event is refused before the screen is built.
    if (!e.isControl() ||
        (e.ResultsMode != events::ResultsMode::MatchImps && e.ResultsMode != events::ResultsMode::MatchVPs))
        throw Refused("Event " + std::to_string(s) +
                      " does not take match results (it is not scored by match Imps or VPs)");

    CollectingPrompter prompter(env.prompter);
    // The screen reports through the collecting prompter, so anything it says while opening or
    // entering is held back until the outcome is known.
    entry::MatchResults mr(w.ctx(), w.openEvent(), w.standings(), w.names(), app::reportingTo(prompter));
    mr.open(false);
    // The last collected message becomes the refusal; the earlier ones go to env.err first, so a
    // run of three messages prints two and refuses with the third, and the fallback is used only
    // when nothing was collected.
    auto refuseWithMessages = [&](const std::string& fallback) {
        std::string last = prompter.messages.empty() ? fallback : prompter.messages.back();
        for (size_t i = 0; i + 1 < prompter.messages.size(); ++i) env.err << prompter.messages[i] << "\n";
        throw Refused(last);
    };
    // A message raised while opening means the screen could not be used, so the command refuses
    // with it.
    if (!prompter.messages.empty()) refuseWithMessages("");
    if (e.CurrentRound == 0) throw Refused("No round has been drawn yet");
    // Example: with CurrentRound 5 and a larger kMaxRounds, --round 0 takes the screen's round,
    // --round 3 is accepted, and --round 7 is refused as outside 1 to 5.
    int round = o.round == 0 ? mr.round() : o.round;
    if (round < 1 || round > std::min<int>(e.CurrentRound, events::kMaxRounds))
        throw Refused("Round must be from 1 to " +
                      std::to_string(std::min<int>(e.CurrentRound, events::kMaxRounds)) +
                      " (the rounds drawn so far)");
    // The round is switched only when it differs, so the default path keeps the round the screen
    // opened on.
    if (round != mr.round()) mr.chooseRound(round);

    if (o.show) {
        // Only TEAM is checked here; a VALUE given without TEAM passes and is ignored.
        if (!o.team.empty()) throw CLI::ValidationError("--show takes no TEAM or VALUE");
        env.out << w.openEvent().caption() << "\n";
        printRound(env.out, mr);
        return;
    }
    if (o.team.empty() || o.value.empty())
        throw CLI::ValidationError("TEAM and VALUE are required (or --show)");

    // Selection can succeed with a message, such as a result already being there, which is shown
    // as a warning while entry carries on.
    app::Outcome chosen = mr.selectTeam(o.team);
    require(chosen);
    if (!chosen.message.empty()) env.err << chosen.message << "\n";  // "Result already entered?"
    // The row is captured before entering, so the row printed afterwards is the one that was
    // selected.
    int row = mr.selection()->row;
    app::Outcome stored = app::runAsking(prompter, [&](const app::Answers& a) {
        // Without --split the value goes through enterResult; with it, enterSplit also takes the
        // opponents' own result.
        return o.split.empty() ? mr.enterResult(o.value, a) : mr.enterSplit(o.value, o.split, a);
    });
    // On failure the collected messages are printed before the refusal, so the reason the screen
    // gave is not lost.
    if (!stored) {
        for (const auto& m : prompter.messages) env.err << m << "\n";
        require(stored, "Cancelled: nothing was stored");
    }
    for (const auto& m : prompter.messages) env.err << m << "\n";
    // ok() runs before the row and totals are read back, so the printed figures reflect the stored
    // result.
    mr.ok();

    const entry::MatchRow& r = mr.rows()[static_cast<size_t>(row)];
    std::vector<std::vector<std::string>> out{mr.columnHeads(), mr.rowCells(row)};
    printTable(env.out, out, {false});
    // The totals printed are those of both teams of the selected match, team1 and then team2.
    env.out << "Total " << r.team1 << " = " << entry::MatchResults::formatValue(mr.teamTotal(r.team1))
            << ", Total " << r.team2 << " = " << entry::MatchResults::formatValue(mr.teamTotal(r.team2))
            << "\n";
}

}  // namespace

// Registers the results subcommand; its options live in a shared object so that they outlive this
// function and can be read by the callback once parsing is done.
void registerMatchResultsCommands(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand("results",
                                   "Enter one match result of an event scored by match Imps or VPs, "
                                   "or show a round's results (--show)");
    auto o = std::make_shared<ResultsOptions>();
    cmd->add_option("SLOT", o->slot, "The event (its control event's slot)")->required();
    cmd->add_option("TEAM", o->team, "Team number");
    cmd->add_option("VALUE", o->value, "The team's result: Imps, VPs or points as the event takes them");
    cmd->add_option("--round", o->round, "Round (default: the last drawn round)");
    cmd->add_option("--split", o->split, "A split result: the opponents' own result, stored as given");
    cmd->add_flag("--show", o->show, "Print the round's grid, the totals and the matches awaited");
    // env is captured by reference, so it must outlive the parsed app.
    cmd->callback([&env, o] { runResults(env, *o); });
}

}  // namespace kestrova::cli
