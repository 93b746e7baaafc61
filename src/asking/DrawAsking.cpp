/*
 * Runs the draw operations with their questions answered through the prompter. A step is rerun
 * with the answers gathered so far until it asks nothing more. Redraws that would lose results are
 * refused, accepted without asking, or asked about, according to DiscardResults. Built on this are
 * a retry with fewest repeats, marking missing teams followed by an optional redraw of the round,
 * and confirming manual assignments.
 */
#include "DrawAsking.h"

namespace kestrova::draw {

namespace {

/// Runs `step` until it needs no more answers: each question is asked through `prompter` and its
/// answer passed in for the next run; a No to a confirmation ends the draw, declined. Notes are shown
/// once, as the draw reaches them.
template <class Step>
app::Outcome askAndDraw(app::Prompter& prompter, DiscardResults discard, Step&& step) {
    // Answers build up across runs; each run starts again with all of them.
    DrawAnswers answers;
    size_t notesShown = 0;
    for (;;) {
        DrawStep s = step(answers);
        // notesShown persists across runs, so if one run returns 2 notes and the next returns 3,
        // only the third is shown.
        for (; notesShown < s.notes.size(); ++notesShown)
            prompter.message(s.notes[notesShown], app::Icon::Information);
        if (!s.question) return s.outcome;
        const bool losesResults =
            s.question->kind == DrawQuestion::Kind::Redraw && s.question->loss.losesResults();
        // With DiscardResults::No, a redraw that loses results is refused without asking. With Yes
        // it is accepted without asking, and otherwise the question is asked.
        if (losesResults && discard == DiscardResults::No)
            return app::Outcome::refused(app::Reason::NotAllowed,
                                         s.question->loss.text() + " " + kResultsKept);
        const bool yes =
            losesResults && discard == DiscardResults::Yes ? true : prompter.yes(s.question->text);
        switch (s.question->kind) {
            case DrawQuestion::Kind::Round:
                answers.roundConfirmed = yes;
                break;
            case DrawQuestion::Kind::Outstanding:
                answers.outstandingAccepted = yes;
                break;
            case DrawQuestion::Kind::Triple:
                answers.tripleConfirmed = yes;
                break;
            case DrawQuestion::Kind::Redraw:
                answers.redrawConfirmed = yes;
                break;
            case DrawQuestion::Kind::Sitters:
                // A No to a sitters clash is recorded and the draw runs again rather than ending.
                answers.sitters.record(s.question->clash, yes);
                continue;
        }
        // For the other kinds of question, a No ends the draw as declined.
        if (!yes) return app::Outcome::declined();
    }
}

}  // namespace

app::Outcome showOfferingFewestRepeats(app::Prompter& prompter, const DrawChoices& choices,
                                       const std::function<app::Outcome(const DrawChoices&)>& draw) {
    app::Outcome o = draw(choices);
    // When fewest repeats cannot help, the outcome is shown normally and returned.
    if (!fewestRepeatsMayHelp(o, choices)) {
        o.show(prompter);
        return o;
    }
    // The outcome's message is shown in a box, and only its second button draws again with
    // fewestRepeats set; otherwise the first outcome is returned.
    if (prompter.messBox(o.message, "OK", kFewestRepeatsCaption) != app::BoxChoice::Second) return o;
    DrawChoices fewest = choices;
    fewest.fewestRepeats = true;
    o = draw(fewest);
    o.show(prompter);
    return o;
}

app::Outcome drawRoundAsking(app::Prompter& prompter, events::OpenEvent& open,
                             standings::Standings& standings, players::Names& names, int round,
                             const DrawChoices& choices, DiscardResults discard) {
    return askAndDraw(prompter, discard, [&](const DrawAnswers& answers) {
        return drawRound(open, standings, names, round, choices, answers);
    });
}

app::Outcome drawSelectedRoundAsking(app::Prompter& prompter, events::OpenEvent& open,
                                     standings::Standings& standings, players::Names& names, int round,
                                     const DrawChoices& choices, DiscardResults discard) {
    return askAndDraw(prompter, discard, [&](const DrawAnswers& answers) {
        return drawSelectedRound(open, standings, names, round, choices, answers);
    });
}

app::Outcome markMissingAsking(app::Prompter& prompter, events::OpenEvent& open,
                               standings::Standings& standings, players::Names& names,
                               const std::vector<int>& teams, const DrawChoices& choices,
                               DiscardResults discard) {
    MissingAnswers answers;
    MissingStep step = markMissingStep(open, standings, teams, answers);
    // At most one question is asked; after a Yes the step is rerun with resultsAccepted set.
    if (step.question) {
        if (!prompter.yes(*step.question)) return app::Outcome::declined();
        answers.resultsAccepted = true;
        step = markMissingStep(open, standings, teams, answers);
    }
    // This returns directly on failure or when no round needs redrawing.
    if (!step.outcome.ok || step.redrawRound == 0) return step.outcome;
    const std::string stillHeld = drawStillHoldsMissingTeam(step.redrawRound);
    // Declining the redraw still succeeds, but with a warning that the draw still holds the
    // missing team.
    if (!prompter.yes(step.redrawQuestion)) return app::Outcome::done(stillHeld, app::Icon::Warning);
    app::Outcome drawn =
        drawRoundAsking(prompter, open, standings, names, step.redrawRound, choices, discard);
    if (drawn.ok) return drawn;
    // A failed redraw is reported as the same warning, with the draw's message added after a
    // colon.
    return app::Outcome::done(stillHeld + (drawn.message.empty() ? "" : ": " + drawn.message),
                              app::Icon::Warning);
}

ManualResult setManualAssignments(app::Prompter& prompter, const app::Context& ctx, events::OpenEvent& open,
                                  standings::Standings& standings, players::Names& names, int round,
                                  const std::vector<RowEntry>& entries) {
    ManualResult result;
    auto check = checkManualAssignments(ctx, open, standings, names, round, entries);
    // On refusal, only the outcome is set; report and reportFile stay empty.
    if (!check) {
        result.outcome = check.refusal();
        return result;
    }
    result.report = check->report;
    result.reportFile = check->reportFile;
    auto& pr = prompter;
    // The report is shown before the confirmation, and only when it is not empty.
    if (!check->report.empty()) pr.message(check->reportText(), app::Icon::Information);
    if (!pr.yes(kConfirmManual)) {
        result.outcome = app::Outcome::declined();
        return result;
    }
    result.outcome = applyManualAssignments(open, *check);
    // stored is true only when the assignments were applied successfully.
    result.stored = result.outcome.ok;
    return result;
}

}  // namespace kestrova::draw
