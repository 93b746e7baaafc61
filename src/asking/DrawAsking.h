#pragma once
// The draw buttons as the scorer meets them: the draw's operations run until they need no more
// answers, each question asked through the prompter and each note shown there. The screens, the
// command line and the tests share these loops; the decisions and the words are the core's.
#include <functional>
#include <vector>

#include "app/Outcome.h"
#include "app/Prompter.h"
#include "draw/ManualAssign.h"
#include "draw/RoundDraw.h"

namespace kestrova::draw {

/// Shows the outcome of `draw` run with `choices`. A draw refused because no pairing avoids a repeat
/// meeting shows its message with "OK" and kFewestRepeatsCaption beside it; the second runs `draw`
/// again with the fewest repeats and shows that outcome instead. Returns the outcome shown last.
app::Outcome showOfferingFewestRepeats(app::Prompter& prompter, const DrawChoices& choices,
                                       const std::function<app::Outcome(const DrawChoices&)>& draw);

/// How the draw buttons meet the question of a draw that loses results: asked through the prompter,
/// answered Yes in advance, or refused (with the loss and kResultsKept) without asking.
enum class DiscardResults { Ask, Yes, No };

/// The draw buttons as the scorer meets them: each question is asked through `prompter` as the draw
/// reaches it (a No to a confirmation ends the draw, declined) and the notes are shown there; the
/// outcome is the caller's to show. A question that loses results follows `discard`; one that only
/// clears later draws is asked.
app::Outcome drawRoundAsking(app::Prompter& prompter, events::OpenEvent& open,
                             standings::Standings& standings, players::Names& names, int round,
                             const DrawChoices& choices, DiscardResults discard = DiscardResults::Ask);
app::Outcome drawSelectedRoundAsking(app::Prompter& prompter, events::OpenEvent& open,
                                     standings::Standings& standings, players::Names& names, int round,
                                     const DrawChoices& choices,
                                     DiscardResults discard = DiscardResults::Ask);

/// Moving teams from "Present" to "Missing" as the scorer meets it: a team with results is asked about
/// through `prompter` (No leaves everything as it was, declined); once marked, a drawn round that holds
/// one of them is named and its draw offered again, run as the draw button runs it with `choices` and
/// `discard`. The outcome is the caller's to show: the draw's, or a note that the draw still holds a
/// missing team.
app::Outcome markMissingAsking(app::Prompter& prompter, events::OpenEvent& open,
                               standings::Standings& standings, players::Names& names,
                               const std::vector<int>& teams, const DrawChoices& choices,
                               DiscardResults discard = DiscardResults::Ask);

/// "Set Manual Assignments" as the scorer meets it: the checks, the report shown through `prompter`
/// when it holds anything, the confirmation asked there, then the writing. The outcome is the
/// caller's to show.
ManualResult setManualAssignments(app::Prompter& prompter, const app::Context& ctx, events::OpenEvent& open,
                                  standings::Standings& standings, players::Names& names, int round,
                                  const std::vector<RowEntry>& entries);

}  // namespace kestrova::draw
