/*
 * Drives the board editor's two entry paths to the end by looping. Each pass runs the editor again
 * with the answers gathered so far, and a question it gives back is put to the prompter before the
 * next pass. enterAsking keeps its confirmations as EntryAnswers flags, enterResultsAsking as a
 * set of confirmed rows, and a No ends either loop at once.
 */
#include "EntryAsking.h"

namespace kestrova::entry {

EntryResult enterAsking(app::Prompter& prompter, BoardEditor& editor, const std::string& entry,
                        const std::function<void()>& shown) {
    EntryAnswers answers;
    for (;;) {
        EntryStep s = editor.step(entry, answers);
        if (s.question) {
            // No keeps the board as it is and the cursor where it is.
            if (!prompter.yes(s.question->text)) {
                EntryResult kept;
                kept.row = editor.view().cursorRow();
                return kept;
            }
            // Only Replace is told apart; any other question kind sets the arrow-switch flag, so
            // the next step sees that confirmation and goes past it.
            if (s.question->kind == EntryQuestion::Kind::Replace)
                answers.replaceConfirmed = true;
            else
                answers.arrowSwitchConfirmed = true;
            continue;
        }
        if (s.result.stored && shown) shown();
        if (!s.note.empty()) prompter.message(s.note, app::Icon::Information);
        // The next table is offered only after the note. The cursor row is read again after
        // selecting, so the result points at the new table.
        if (s.nextTable > 0 && prompter.yes(kMoveToNextTable)) {
            editor.view().selectTable(s.nextTable);
            s.result.row = editor.view().cursorRow();
        }
        return s.result;
    }
}

app::Outcome enterResultsAsking(app::Prompter& prompter, BoardEditor& editor,
                                const std::vector<std::string>& entries) {
    std::set<int> confirmed;
    for (;;) {
        BoardEditor::ResultsStep s = editor.enterResults(entries, confirmed);
        if (!s.question) return s.outcome;
        if (!prompter.yes(s.question->text)) return replacementRefused(*s.question);
        confirmed.insert(s.row);
    }
}

}  // namespace kestrova::entry
