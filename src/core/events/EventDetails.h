#pragma once
// Event details and movement set-up: the values of the event details screen, loading them from the
// open event, checking a new event's movement, building its component events and control event,
// saving an existing event's details, and the club defaults.
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/SettingKeys.h"
#include "events/EventCodes.h"
#include "events/EventRecord.h"
#include "events/OpenEvent.h"
#include "events/Outcome.h"
#include "events/VPScaleCodes.h"

namespace kestrova::events {

enum class MovementStyle { UK = 0, USA = 1, Australian = 2, AustralianMulti = 3 };

/// The style's name in the movement confirmation ("UK Style", ...).
std::string styleName(MovementStyle style);

/// The "VP Scale" list entry of a scale code (the list is vpScalesInListOrder()); a code with no
/// entry gives 0 ("WBF Discrete").
int vpScaleListIndex(int code);

/// The "Method" list: "Imps->VPs" and "PointaBoard (BAM)".
const std::array<std::string, 2>& scoringMethodItems();
/// The "Results Mode" options: "Board Scores", "Imps", "VPs".
const std::array<std::string, 3>& resultsModeItems();
/// The country list of the club tab.
const std::vector<std::string>& countryList();

/// One row of the section grid. For the Australian styles the mirror column is not used.
struct SectionRow {
    std::string primary, mirror, tables;
};

/// The values of the event details screen.
struct EventDetailsForm {
    // Club
    std::string clubName, clubNumber, country = "England", contactName, contactPhone, contactEmail, webSite;
    // Event
    std::string eventName;
    std::chrono::year_month_day date{};
    std::string sectionName, director, scorer;
    ChargeCodeList chargeCodes;
    int chargeCodeIndex = 0;  ///< selected item of `chargeCodes`
    int scoringMethod = 0;    ///< 0 IMPs to VPs, 1 point-a-board
    int vpScale = 7;          ///< scale code 0..7
    ResultsMode resultsMode = ResultsMode::Boards;
    std::string bwClub, bwPassword;
    // Movement
    MovementStyle style = MovementStyle::UK;
    std::array<std::string, 12> sessionRounds{};  ///< rounds typed per session column
    std::vector<SectionRow> sections;
    int normalSet = 7, shortSet = 3;
    int t3LowBoard = 49;  ///< first board of triple table 3, 0 = as triple table 1
    int highBoard = 35;   ///< USA style
    int t1LowBoard = 1;   ///< USA style
    bool roundRobin = false;
    int numTables = 0;  ///< "No. of Tables" of a component event
    // What the screen allows for the open event
    int kind = kKindCreated;
    bool movementEnabled = true;      ///< false for a control event: the stored movement is shown
    bool sectionDetails = false;      ///< a component event: section name and tables only
    bool laterScreensEnabled = true;  ///< deal import, masterpoints and prizes need a movement
};

/// Loads the screen from the open event and the settings; the charge codes come from `codes`.
EventDetailsForm loadEventDetails(app::Context& ctx, OpenEvent& open, const EventCodeTables& codes);
/// Refills the charge-code list for the form's country and club (country change, club look-up).
void reloadChargeCodes(EventDetailsForm& form, const EventCodeTables& codes);

/// Stores the screen's club, event, scoring and BridgeWebs values into the open event with
/// `session` and `sectionName`, and gives it the caption of the details screen.
bool setEventDetails(app::SettingsStore& settings, OpenEvent& open, const EventCodeTables& codes,
                     const EventDetailsForm& form, int session, const std::string& sectionName);

/// Fills the movement fields of the open component and clears its draw and results.
void setMovementDetails(OpenEvent& open, const EventDetailsForm& form, int tables, int rounds, int highBoard,
                        int firstTable, int firstTeam, int firstRound, int linePart);

/// Writes a complete round-robin draw of `teams` teams into the first `count` slots of `components`
/// (in line pairs) and saves them. The components must be in memory.
void setRoundRobin(EventStore& store, const std::vector<int>& components, int teams, int count);

/// A new event's movement as checked.
struct MovementPlan {
    struct Section {
        std::string primary, mirror;
        int value = 0;  ///< tables per line
    };
    std::vector<int> sessionRounds;
    int totalRounds = 0;
    std::vector<Section> sections;
    int maxTeams = 0;
    int highBoard = 0;
    int components() const { return static_cast<int>(sessionRounds.size() * sections.size() * 2); }
};

struct MovementCheck {
    std::string error;  ///< the first failed check's message, empty when the movement is valid
    MovementPlan plan;
    bool ok() const { return error.empty(); }
};

/// Every check of a new event's movement, in order.
MovementCheck validateNewEvent(const EventDetailsForm& form);
/// The confirmation text of a valid movement, lines joined with "\n".
std::string movementConfirmation(const EventDetailsForm& form, const MovementPlan& plan);

/// OK on a new event (the open event, kind 99): checks the movement, asks the movement confirmation
/// (id "movement", Yes preselected; No declines), builds one
/// component per line of every section in every session and the control event. On success `slot`
/// is the control event and `touched` the components. A refusal leaves the event files as they were;
/// a failure while building removes the components it had written before the error goes on.
app::Step<Outcome> okNewEvent(app::Context& ctx, OpenEvent& open, const EventCodeTables& codes,
                              const EventDetailsForm& form, const app::Answers& answers);

/// OK on an existing event: saves the details (and a component's number of tables).
Outcome okExistingEvent(app::Context& ctx, OpenEvent& open, const EventCodeTables& codes,
                        const EventDetailsForm& form);

/// Saves the screen's club and event values as defaults in `to` (the last entered, or the club's).
void storeDefaults(app::Context& ctx, const EventDetailsForm& form, const app::ClubDetailSettings& to);
/// "Store as Club Defaults": asks (id "store"), then stores under "Event Details" and "Club Defaults".
app::Step<> storeClubDefaults(app::Context& ctx, const EventDetailsForm& form, const app::Answers& answers);
/// "Restore Club Defaults": asks (id "restore"), then fills the form from the "Club Defaults" settings.
app::Step<> restoreClubDefaults(app::Context& ctx, const EventCodeTables& codes, EventDetailsForm& form,
                                const app::Answers& answers);

// ---------------------------------------------------------------------------------------------
// Building events without the screen (command line, tests, the partner-suite start).

/// A new event's details and movement as plain values.
struct NewEventSetup {
    std::string name;           ///< empty = the screen's default ("<weekday> Swiss Teams")
    std::string date;           ///< "dd/mm/yyyy"; empty = today
    std::string club, country;  ///< empty = the defaults the screen would show
    MovementStyle style = MovementStyle::UK;
    std::vector<int> sessionRounds{7};
    std::vector<SectionRow> sections{{"A", "B", "6"}};
    int boardsPerRound = 7, shortSet = 3, t3LowBoard = 0, highBoard = 35, t1LowBoard = 1;
    bool roundRobin = false;
    int scoringMethod = 0, vpScale = 7;
    ResultsMode resultsMode = ResultsMode::Boards;
};

/// Answers the movement confirmation of a new event built without the screen; true on Yes.
using ConfirmMovement = std::function<bool(const std::string& text)>;
/// Creates a new event and runs "OK on a new event" with `setup` (the confirmation answered by
/// `confirm`, Yes when empty). On success the control event is open.
Outcome createNewEvent(app::Context& ctx, OpenEvent& open, const EventCodeTables& codes,
                       const NewEventSetup& setup, const ConfirmMovement& confirm = {});

/// The size of a demonstration field.
struct DemonstrationField {
    int teams = 16, sections = 1, rounds = 7, boards = 4, scale = 7;
};

/// The movement of a demonstration event: sections of equal size holding every team (a field too
/// large for the sections asked for is split into more, a section seating at most 2 x
/// kMaxSectionTables teams), sessions short enough for the boards, "Demonstration Swiss" of
/// "Demonstration Club" in England. Refused "Too many sections for the teams" when a section would be
/// left without a team.
app::Expected<NewEventSetup> demonstrationSetup(const DemonstrationField& field);

}  // namespace kestrova::events
