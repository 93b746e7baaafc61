#pragma once
// The draw of a round over the open event: which round the draw button offers, every step of the
// draw from its checks to the writing of the table assignments and board seats of every component,
// and the outlook for the round after (can it still be drawn without a repeat meeting?).
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Outcome.h"
#include "app/Settings.h"
#include "draw/Assign.h"
#include "events/EventStore.h"
#include "events/OpenEvent.h"
#include "players/Names.h"
#include "standings/Standings.h"

namespace kestrova::draw {

/// The screen's choices for a draw.
struct DrawChoices {
    bool withinSection = false;     ///< "Within Section"; else "Across the Field"
    bool longTriple = false;        ///< "LONG" triple; else "SHORT"
    bool danish = false;            ///< "Danish Draw"
    bool allowRematch = false;      ///< "Allow Re-Match in different sessions"
    bool retriple = false;          ///< "Allow Teams in Triple more than once"
    bool sittersInTriple = false;   ///< "Allow Sitters to play in a Triple"
    bool keepStartSection = false;  ///< "Ensure Teams remain in their Start Section"
    bool zigzag = true;             ///< "Australian Rd 1 Zigzag Draw (one Section)"
    /// When no draw avoids every repeat meeting, draw the one with the fewest (never remembered).
    bool fewestRepeats = false;
};

/// The ticks the screen remembers (application "Wex", section "Assigns"): "Danish" (default 0),
/// "InSection" ("Ensure Teams remain in their Start Section", default 0) and "ZigZag" (default 1);
/// the other choices keep their defaults.
DrawChoices rememberedChoices(const app::SettingsStore& settings);
/// Stores those three ticks.
void rememberChoices(app::SettingsStore& settings, const DrawChoices& choices);

/// Whether a round can still be drawn without a repeat meeting, looking at the rounds before it.
struct NextRoundOutlook {
    int round = 0;         ///< the round looked at; 0 when there is none to look at
    bool possible = true;  ///< a draw without a repeat meeting exists
    std::string text;      ///< the status wording; empty when `round` is 0
};

/// What the assignments screen shows about the next draw (`assignDetails`).
struct AssignDetails {
    int roundToDraw = 0;                ///< the round on the draw button; 0 when nothing is left to draw
    bool longTriple = false;            ///< the triple option to show (true = LONG)
    bool withinSectionEnabled = false;  ///< "Within Section" can be chosen for that round
    bool withinSection = false;         ///< the way of drawing to show
    bool newSession = false;            ///< that round opens a session
    std::string status;                 ///< "Competition Complete", "Round 3 in progress", ...
    int numberOfTeams = 0;              ///< "Number Of Teams": the teams less the missing ones
    int totalRounds = 0;                ///< "Total Number Of Rounds"
    int lastCompletedRound = 0;         ///< "Last Completed Round"
    int lastAssignedRound = 0;          ///< "Last Assigned Round"
    NextRoundOutlook outlook;           ///< for the round after the last assigned one
};

/// Messages of the draw.
inline constexpr const char* kAcrossWithStartSection =
    "'Across Field' assign not allowed with 'Teams remain in Start Section'";
inline constexpr const char* kWithinAtNewSession =
    "Within Sections assign is not allowed at the start of a new session";
inline constexpr const char* kSelectedWithinAtNewSession =
    "You may not assign within Sections at start of a new Session";
inline constexpr const char* kLongTripleLastRound =
    "Long Triple is not allowed as the last round of a session";
inline constexpr const char* kSetRoundNumber = "Pls set Round number";
/// The end of the refusal when a draw would lose results that the caller did not agree to discard.
inline constexpr const char* kResultsKept = "Nothing was drawn: the results are kept.";

/// What drawing a round takes away: the results already in that round and in every later round, and
/// the draws of the later rounds (each was drawn from a ranking the new draw changes).
struct RedrawLoss {
    int round = 0;                             ///< the round to be drawn
    bool again = false;                        ///< that round is drawn already
    std::vector<std::pair<int, int>> results;  ///< (round, results it holds), rounds holding any
    std::vector<int> laterDraws;               ///< the later rounds that are drawn
    bool losesResults() const { return !results.empty(); }
    bool empty() const { return results.empty() && laterDraws.empty(); }
    /// What is lost, as one sentence: "Drawing round 5 again loses 32 results of round 5 and 32 of
    /// round 6, and clears the draws of rounds 6 and 7."
    std::string text() const;
};

/// What drawing round `round` of event `slot` would lose. A result is a scored board at a table
/// (board scores) or a match result (match results).
RedrawLoss redrawLoss(events::EventStore& store, int slot, int round);

/// The first round before `round` that is not drawn, or 0 when every one is: a round is drawn when
/// any table of it has a match.
int firstUndrawnRound(events::EventStore& store, int slot, int round);

/// `assignDetails`: the round the draw button offers and what the screen shows beside it, for the
/// open event. `choices` only supply the ticks the outlook depends on.
AssignDetails assignDetails(events::OpenEvent& open, const DrawChoices& choices);

/// The answers to the draw's questions. The draw asks nothing itself: it stops at the first question
/// these do not answer, and the caller asks it and runs the draw again with the answer.
struct DrawAnswers {
    bool roundConfirmed = false;       ///< "Confirm you wish to do a Round n Draw ?" (a chosen round)
    bool outstandingAccepted = false;  ///< "n results outstanding: Are you sure you want to Assign?"
    bool tripleConfirmed = false;      ///< "Round n needs a Triple: confirm a LONG|SHORT Triple?"
    bool redrawConfirmed = false;      ///< what drawing the round loses (RedrawLoss), asked last
    SitterAnswers sitters;             ///< "Teams a and b are both Sitters: ... Do you wish to reassign ?"
};

/// A question the draw needs answered before it goes on.
struct DrawQuestion {
    enum class Kind { Round, Outstanding, Triple, Sitters, Redraw };
    Kind kind = Kind::Round;
    std::string text;
    SitterClash clash;  ///< the two sitters, for Kind::Sitters
    RedrawLoss loss;    ///< what the draw loses, for Kind::Redraw
};

/// The caption of the choice offered beside a draw that cannot avoid a repeat meeting.
inline constexpr const char* kFewestRepeatsCaption = "Draw with Fewest Repeats";

/// True when `refusal` is a draw that found no pairing without a repeat meeting (or no triple of
/// teams that have not met), which the draw with the fewest repeats may still make.
bool fewestRepeatsMayHelp(const app::Outcome& refusal, const DrawChoices& choices);

/// One run of the draw with the answers given so far.
struct DrawStep {
    /// Done when the round was drawn, written into every component and saved; a refusal leaves the
    /// event as it was. Not meaningful while `question` is set.
    app::Outcome outcome;
    /// The question to ask before running again; nothing was written.
    std::optional<DrawQuestion> question;
    /// Information for the scorer, in the order the draw reached it (the teams a long triple keeps
    /// out of the round).
    std::vector<std::string> notes;
};

/// The draw of round `round` of the open event (the "Do Round n Draw" button) with `answers`.
/// The ranking it draws on is gathered into `standings`, the team names of `names` refreshed on the way.
/// Refused while an earlier round is not drawn. Drawing a round clears its old draw and results, and
/// wholly clears every later round that is drawn or holds results (their draws, board cells, weighted
/// scores, match results and adjustments); when there is anything of that kind to lose the draw asks
/// last, after every other question and once the pairing is found.
DrawStep drawRound(events::OpenEvent& open, standings::Standings& standings, players::Names& names, int round,
                   const DrawChoices& choices, const DrawAnswers& answers);
/// "Do Selected Round Draw": the draw of a round chosen in the round list (0 = none chosen), after its
/// own checks and a confirmation.
DrawStep drawSelectedRound(events::OpenEvent& open, standings::Standings& standings, players::Names& names,
                           int round, const DrawChoices& choices, const DrawAnswers& answers);

/// Whether round `round` of the open event can be drawn without a repeat meeting, given the draws of
/// the rounds before it and the ticks of `choices`. The way of drawing is the one the screen would
/// offer for that round; an across-the-field draw is looked at over the whole field (the ranking that
/// splits it into sections is not known before the results are in).
NextRoundOutlook nextRoundOutlook(events::OpenEvent& open, int round, const DrawChoices& choices);

/// Met and PlayedTriple from rounds 1..upToRound of every component of event `slot` (only those of
/// session `session` when it is not 0), with the event's sitters.
DrawHistory drawHistory(events::EventStore& store, int slot, int upToRound, int session = 0);

/// The North-South teams of the three triple tables of a component when `round` was a long triple
/// there (empty otherwise): the teams that play the triple's second part in the next round.
std::set<int> longTripleTeams(events::EventStore& store, int componentSlot, int round);

/// The team numbers of the draw in the zigzag order of an Australian first round: in each section
/// the top half of the section's present teams against the bottom half, a triple of the last three
/// when the count is odd.
std::vector<int> zigzagOrder(events::EventStore& store, int slot);

}  // namespace kestrova::draw
