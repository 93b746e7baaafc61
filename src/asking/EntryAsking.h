#pragma once
// The score entry as the scorer meets it: the board editor's entries run until they need no more
// answers, each question asked through the prompter and each note shown there. The scores screen, the
// command line and the tests share these loops; the decisions and the words are the core's.
#include <functional>
#include <string>
#include <vector>

#include "app/Outcome.h"
#include "app/Prompter.h"
#include "entry/BoardEditor.h"

namespace kestrova::entry {

/// One entry as the scorer types it: each question of BoardEditor::step asked through `prompter` (a
/// No leaves the board as it was and the cursor where it is), then `shown` called once the entry is
/// stored, then the note shown or the next table offered with kMoveToNextTable (Yes chooses it).
EntryResult enterAsking(app::Prompter& prompter, BoardEditor& editor, const std::string& entry,
                        const std::function<void()>& shown = {});

/// The results of the shown table typed as a list (BoardEditor::enterResults), each replacement asked
/// through `prompter`; a No refuses the whole list (replacementRefused) with the records as they were.
app::Outcome enterResultsAsking(app::Prompter& prompter, BoardEditor& editor,
                                const std::vector<std::string>& entries);

}  // namespace kestrova::entry
