/*
 * Exercises the event details screen from a new event to its stored movement. A form is loaded
 * from the open event and edited, then handed to okNewEvent. That call validates the form, asks
 * for the movement to be confirmed, and only then writes the line (component) events and a multi
 * control event. app::runAsking and app::runWithDefaults feed an answer to each question step.
 * Refusals, a declined confirmation and a full list must leave every data file as it was, which
 * the world's snapshot checks. Later tests cover charge codes, club defaults and the demonstration
 * field.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "events/EventDetails.h"
#include "events/EventList.h"
#include "events/MultiEvent.h"
#include "events/RecordCodec.h"
#include "support/EventTestWorld.h"

using namespace kestrova;
using namespace kestrova::events;
using kestrova::test::EventWorld;
using namespace std::chrono;

namespace {

/// A new event open on the details screen with a valid one-section, one-session movement.
EventDetailsForm newEventForm(EventWorld& t) {
    // createEvent writes nothing until a save, so this helper can run once per case without
    // changing the files. The form it returns is valid: 7 rounds of 7 boards in session 1, and
    // section A with mirror B at 6 tables.
    EXPECT_TRUE(createEvent(t.ctx(), t.open()));
    EventDetailsForm f = loadEventDetails(t.ctx(), t.open(), t.w().eventCodes());
    f.eventName = "Swiss";
    f.date = year_month_day{year(2024), March, day(5)};
    f.clubName = "Club";
    // Every session is cleared so only session 1 is set; cases then set single sessions of their
    // own.
    f.sessionRounds.fill("");
    f.sessionRounds[0] = "7";
    f.sections = {{"A", "B", "6"}};
    f.normalSet = 7;
    f.shortSet = 3;
    f.t3LowBoard = 0;
    return f;
}

// Every question is answered with its default, for tests that are not about the questions.
Outcome build(EventWorld& t, const EventDetailsForm& f) {
    return app::runWithDefaults(
        [&](const app::Answers& a) { return okNewEvent(t.ctx(), t.open(), t.w().eventCodes(), f, a); });
}

}  // namespace

TEST(OkNewEvent, UkOneSectionSevenRounds) {
    EventWorld t;
    EventDetailsForm f = newEventForm(t);
    // Queues the yes that accepts the movement confirmation.
    t.prompter.yes();
    Outcome o = app::runAsking(t.prompter, [&](const app::Answers& a) {
        return okNewEvent(t.ctx(), t.open(), t.w().eventCodes(), f, a);
    });
    ASSERT_TRUE(o.ok) << o.message;
    // Exactly one question is asked, and its lines follow the form: 7 board matches, a short
    // triple of 3, t3LowBoard 0 naming Triple Table 1, and 7 rounds of 7 giving boards 1 - 49.
    EXPECT_EQ(t.prompter.questions(),
              std::vector<std::string>{"Pls confirm the movement:\n"
                                       "\n"
                                       "UK Style\n"
                                       "\n"
                                       "Bridge Score Entry (by Table Top Unit)\n"
                                       "Imps->VPs WBF-D VP Scale\n"
                                       "- Maximum Teams = 12\n"
                                       "- 7 Board Matches\n"
                                       "- 3 Board Matches in Short Triple\n"
                                       "- Triple Table 3 uses the same Boards as Triple Table 1\n"
                                       "- Session 1: 7 Rounds, Boards 1 - 49 in use\n"
                                       "\n"
                                       "(You may adjust for Missing Teams on the "
                                       "Assignments Screen later)"});
    // The new event took slot 1, so its two lines land in slots 1 and 2 and the control event in
    // slot 3.
    EXPECT_EQ(o.message, "Events 1 2 combined to Multi Event 3 which will control the Event");
    EXPECT_EQ(o.touched, (std::vector<int>{1, 2}));
    EXPECT_EQ(o.slot, 3);

    SlotRecords a = t.store().readSlot(1), b = t.store().readSlot(2);
    EventRecord c = t.store().readSlot(3).event;
    // Both lines share the movement: 7 rounds of 7 boards give 49 boards. The result arrays start
    // out holding the no-result markers.
    for (auto* e : {&a.event, &b.event}) {
        EXPECT_EQ(e->EventKind, kKindComponent);
        EXPECT_EQ(e->NumTables, 7);
        EXPECT_EQ(e->NumTeams, 5);
        EXPECT_EQ(e->NumBoards, 49);
        EXPECT_EQ(e->HighBoard, 49);
        EXPECT_EQ(e->FirstTableNo, 1);
        EXPECT_EQ(e->FirstRound, 1);
        EXPECT_EQ(e->LastRound, 7);
        EXPECT_EQ(e->EventDate, "05/03/2024");
        EXPECT_EQ(e->TeamVPResult(3, 7), kNoVPs);
        EXPECT_EQ(e->TeamIMPResult(3, 7), kNoResult);
    }
    EXPECT_EQ(a.event.FirstTeamNo, 1);
    EXPECT_EQ(b.event.FirstTeamNo, 8);
    EXPECT_EQ(a.event.LinePart, 1);
    EXPECT_EQ(b.event.LinePart, 2);
    EXPECT_EQ(a.event.SectionName, "A");
    EXPECT_EQ(b.event.SectionName, "B");
    EXPECT_EQ(a.contracts.at(49, 7).NSScore, 1);

    // The control event counts the 12 teams and the 14 tables of both lines.
    EXPECT_EQ(c.EventKind, kKindMultiSection);
    EXPECT_EQ(c.NumTeams, 12);
    EXPECT_EQ(c.NumTables, 14);
    EXPECT_EQ(c.NumComponents, 2);
    EXPECT_EQ(c.SessionNo, 1);
    EXPECT_EQ(c.SectionName, "Multi");
    EXPECT_EQ(c.EventName, "Swiss");
    // The Triple Table 3 choice is remembered in the settings for the next form.
    EXPECT_EQ(t.w().settings().get(app::kWex, "Event Details", "cboT3LowBoard"), "=Triple Table 1");
    EXPECT_TRUE(app::runAsking(t.prompter, [&](const app::Answers& answers) {
                    return retrieveEvent(t.open(), 3, answers);
                }).ok);

    // The screen on the control event shows the stored movement; on a component only its section.
    EventDetailsForm shown = loadEventDetails(t.ctx(), t.open(), t.w().eventCodes());
    // On the control event the movement cannot be edited.
    EXPECT_FALSE(shown.movementEnabled);
    EXPECT_EQ(shown.sessionRounds[0], "7");
    ASSERT_EQ(shown.sections.size(), 1u);
    EXPECT_EQ(shown.sections[0].primary, "A");
    EXPECT_EQ(shown.sections[0].mirror, "B");
    // Opens the second line's component event, whose form edits only its section details.
    loadNewEvent(t.open(), 2);
    EventDetailsForm component = loadEventDetails(t.ctx(), t.open(), t.w().eventCodes());
    EXPECT_TRUE(component.sectionDetails);
    EXPECT_EQ(component.numTables, 7);
    component.numTables = 9;
    // Editing an existing component asks nothing and writes at once, warning that the control
    // event may need to be built again.
    Outcome updated = okExistingEvent(t.ctx(), t.open(), t.w().eventCodes(), component);
    EXPECT_EQ(updated.message, "Event Details updated. You may need to recreate the Multi(Control) Event");
    EXPECT_EQ(t.store().readSlot(2).event.NumTables, 9);
}

// Every case changes one field of the valid form and must be refused with its exact message,
// before any question and any write. Worked limits: a short set of 4 exceeds half of 7. Eight
// rounds of 8 boards are 64, over 56. Sessions of 8 and 8 reach round 16, over 15. Six sections of
// 99 tables exceed 500. An 8-team round robin (4 tables of two teams) needs 7 rounds. A high board
// of 36 is no multiple of the set of 7.
TEST(OkNewEvent, RefusedMovementsWriteNothing) {
    struct Case {
        const char* name;
        std::function<void(EventDetailsForm&)> change;
        std::string message;
    };
    // Builds rows named P1/M1, P2/M2 and so on, all with the same table count.
    auto sections = [](int n, const std::string& tables) {
        std::vector<SectionRow> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back({"P" + std::to_string(i), "M" + std::to_string(i), tables});
        return rows;
    };
    std::vector<Case> cases = {
        {"short set over half", [](auto& f) { f.shortSet = 4; },
         "Error - Short Triple Set > half Normal Board Set"},
        {"rounds not a number", [](auto& f) { f.sessionRounds[0] = "x"; },
         "Pls set Rounds (Max 15) in Session 1"},
        {"rounds 16", [](auto& f) { f.sessionRounds[0] = "16"; }, "Pls set Rounds (Max 15) in Session 1"},
        {"rounds 0 in session 2", [](auto& f) { f.sessionRounds[1] = "0"; },
         "Pls set Rounds (Max 15) in Session 2"},
        {"too many boards",
         [](auto& f) {
             f.normalSet = 8;
             f.sessionRounds[0] = "8";
         },
         "Too many boards (> 56) in Session 1"},
        {"sessions of 8 and 8",
         [](auto& f) {
             f.sessionRounds[0] = "8";
             f.sessionRounds[1] = "8";
         },
         "Exceeded Max Round 15"},
        {"no session", [](auto& f) { f.sessionRounds[0] = ""; }, "Please set Rounds for Session 1"},
        {"tables not a number", [](auto& f) { f.sections[0].tables = "six"; }, "NonNumeric Number of Tables"},
        {"uk tables 100", [](auto& f) { f.sections[0].tables = "100"; },
         "Pls set Number of Tables between 2 and 99 in Section A"},
        {"australian tables 3",
         [](auto& f) {
             f.style = MovementStyle::Australian;
             f.sections[0].tables = "3";
         },
         "Pls set Number of Teams between 4 and 196 in Section A"},
        {"no section", [](auto& f) { f.sections[0].primary = " "; },
         "Please set at least one Primary Section Name"},
        {"australian multi with one section", [](auto& f) { f.style = MovementStyle::AustralianMulti; },
         "Pls set as normal Australian movement with only one section!"},
        {"australian multi over 196",
         [&](auto& f) {
             // Two groups of 120 exceed the 196 that the Australian multi movement allows.
             f.style = MovementStyle::AustralianMulti;
             f.sections = sections(2, "120");
         },
         "Max Tables (196) exceeded"},
        {"over 500 teams", [&](auto& f) { f.sections = sections(6, "99"); }, "Max Tables (500) exceeded"},
        {"two sessions by ten sections",
         [&](auto& f) {
             f.sessionRounds[1] = "7";
             f.sections = sections(10, "2");
         },
         "Too many Sections Needed - more than 40"},
        {"usa triple table 1 low board",
         [](auto& f) {
             f.style = MovementStyle::USA;
             f.t1LowBoard = 40;
         },
         "Triple Table 1 Low Board too large (Max Board = 56)"},
        {"usa high board",
         [](auto& f) {
             f.style = MovementStyle::USA;
             f.highBoard = 36;
         },
         "American Swiss Teams - High Board must be an exact multiple of BoardSet"},
        {"triple table 3 low board", [](auto& f) { f.t3LowBoard = 53; },
         "Triple Table 3 Low Board too large (Max Board = 56)"},
        {"round robin 8 teams 6 rounds",
         [](auto& f) {
             f.roundRobin = true;
             f.sections[0].tables = "4";
             f.sessionRounds[0] = "6";
         },
         "8 Team Round Robin must have at least 7 Rounds"},
        {"round robin two sessions",
         [](auto& f) {
             f.roundRobin = true;
             f.sections[0].tables = "4";
             f.sessionRounds[0] = "4";
             f.sessionRounds[1] = "4";
         },
         "Round Robin can only be run as a one session event"},
        {"round robin two uk sections",
         [&](auto& f) {
             f.roundRobin = true;
             f.sections = sections(2, "2");
         },
         "Round Robin can only be run in a two section event"},
        {"round robin two australian sections",
         [&](auto& f) {
             f.roundRobin = true;
             f.style = MovementStyle::AustralianMulti;
             f.sections = sections(2, "4");
         },
         "Round Robin can only be run in an Australian single section event"},
        {"point a board with imps",
         [](auto& f) {
             f.scoringMethod = 1;
             f.resultsMode = ResultsMode::MatchImps;
         },
         "Match Results Imp Scoring not valid - Point a Board scoring may only be done by Board Scores or VP "
         "Scores"},
    };
    EventWorld t;
    // An existing event in slot 9 gives the snapshot real content to compare against.
    t.put(9, "01/01/2020");
    auto before = t.snapshot();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh form, so one case's change never reaches the next.
        EventDetailsForm f = newEventForm(t);
        c.change(f);
        // A question here would fail the test.
        Outcome o = app::runAsking(t.prompter, [&](const app::Answers& a) {
            return okNewEvent(t.ctx(), t.open(), t.w().eventCodes(), f, a);
        });
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(t.snapshot(), before);
    }
    // Declining the confirmation writes nothing either.
    t.prompter.no();
    const EventDetailsForm declined = newEventForm(t);
    EXPECT_FALSE(app::runAsking(t.prompter, [&](const app::Answers& a) {
                     return okNewEvent(t.ctx(), t.open(), t.w().eventCodes(), declined, a);
                 }).ok);
    EXPECT_EQ(t.snapshot(), before);
}

// Nine sections with mirrors give 18 lines per session. Two sessions give 36 components in slots
// 1-36 and the control event in slot 37, and the rounds add up over the sessions, 7 + 7 = 14.
TEST(OkNewEvent, TwoSessionsByNineSections) {
    EventWorld t;
    EventDetailsForm f = newEventForm(t);
    f.sessionRounds[1] = "7";
    f.sections.clear();
    for (int i = 1; i <= 9; ++i)
        f.sections.push_back({"P" + std::to_string(i), "M" + std::to_string(i), "2"});
    Outcome o = build(t, f);
    ASSERT_TRUE(o.ok) << o.message;
    ASSERT_EQ(o.touched.size(), 36u);
    EventRecord c = t.store().readSlot(o.slot).event;
    EXPECT_EQ(o.slot, 37);
    EXPECT_EQ(c.EventKind, kKindMultiSession);
    EXPECT_EQ(c.NumSessions, 2);
    EXPECT_EQ(c.NumComponents, 36);
    EXPECT_EQ(c.NumTeams, 36);
    EXPECT_EQ(c.NumTables, 54);
    EXPECT_EQ(c.NumRounds, 14);
    EXPECT_EQ(c.SessionNo, 0);

    // Numbering runs on through session 1: the first mirror line starts at team 4, and the second
    // section at table 4 and team 7.
    EventRecord mirror = t.store().readSlot(o.touched[1]).event;
    EXPECT_EQ(mirror.FirstTeamNo, 4);
    EventRecord second = t.store().readSlot(o.touched[2]).event;
    EXPECT_EQ(second.FirstTableNo, 4);
    EXPECT_EQ(second.FirstTeamNo, 7);
    // touched[18] is the first line of session 2. Its rounds carry on from 8 to 14, while tables,
    // teams and section names start again.
    EventRecord session2 = t.store().readSlot(o.touched[18]).event;
    EXPECT_EQ(session2.SessionNo, 2);
    EXPECT_EQ(session2.FirstRound, 8);
    EXPECT_EQ(session2.LastRound, 14);
    EXPECT_EQ(session2.FirstTableNo, 1);
    EXPECT_EQ(session2.FirstTeamNo, 1);
    EXPECT_EQ(session2.SectionName, "P1");
    EXPECT_TRUE(app::runAsking(t.prompter, [&](const app::Answers& a) {
                    return retrieveEvent(t.open(), o.slot, a);
                }).ok);
}

TEST(OkNewEvent, AustralianAndAmericanMovements) {
    EventWorld t;
    EventDetailsForm f = newEventForm(t);
    f.style = MovementStyle::Australian;
    f.sections = {{"Blue", "", "9"}, {"ignored", "", "x"}};  // only the first row counts
    // Called with no answers, okNewEvent returns the question step rather than an Outcome, so the
    // test can keep its text before build answers it.
    const auto asked = okNewEvent(t.ctx(), t.open(), t.w().eventCodes(), f, {});
    ASSERT_TRUE(std::holds_alternative<app::Question>(asked));
    const std::string text = std::get<app::Question>(asked).text;
    Outcome o = build(t, f);
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_NE(text.find("AUSTRALIAN Style\n"), std::string::npos);
    EXPECT_NE(text.find("- Maximum Teams = 10\n"), std::string::npos);
    EventRecord line2 = t.store().readSlot(o.touched[1]).event;
    EXPECT_EQ(line2.NumTables, 6);
    EXPECT_EQ(line2.SectionName, "Blue");
    EXPECT_EQ(line2.Australian, kTrue);
    EXPECT_EQ(line2.AustMulti, kFalse);

    f = newEventForm(t);
    f.style = MovementStyle::AustralianMulti;
    f.sections = {{"Blue", "", "9"}, {"Red", "", "12"}};
    // movementConfirmation can be built from validateNewEvent's plan without running the question.
    EXPECT_NE(movementConfirmation(f, validateNewEvent(f).plan).find("- Aust Multi Groups =   10   12 \n"),
              std::string::npos);

    // An American movement of 5 rounds with a set of 7. High board 35 is 5 times 7, an exact
    // multiple, and the triple tables get board sets starting at 1, 8 and 15, seven apart.
    f.style = MovementStyle::USA;
    f.sessionRounds[0] = "5";
    f.highBoard = 35;
    f.t1LowBoard = 1;
    f.roundRobin = true;
    f.sections = {{"A", "B", "3"}};
    MovementCheck check = validateNewEvent(f);
    ASSERT_TRUE(check.ok()) << check.error;
    std::string usa = movementConfirmation(f, check.plan);
    EXPECT_NE(usa.find("- Triple Tables 6,7,8 use BoardSets starting 1,8,15\n"), std::string::npos) << usa;
    EXPECT_NE(usa.find("- Session 1: 5 Rounds, Boards 1 - 35 in play each round\n- Round Robin Assigned\n"),
              std::string::npos)
        << usa;
}

// Six teams over 5 rounds make a full round robin, so each of the 6 times 5 / 2 = 15 pairs must
// meet exactly once.
TEST(OkNewEvent, RoundRobinDrawMeetsEveryTeamOnce) {
    EventWorld t;
    EventDetailsForm f = newEventForm(t);
    f.roundRobin = true;
    f.sections = {{"A", "B", "3"}};  // 6 teams
    f.sessionRounds[0] = "5";
    f.normalSet = 4;
    f.shortSet = 2;
    Outcome o = build(t, f);
    ASSERT_TRUE(o.ok) << o.message;
    SlotRecords c = t.store().readSlot(o.touched[0]), m = t.store().readSlot(o.touched[1]);
    std::set<std::pair<int, int>> met;
    for (int r = 1; r <= 5; ++r)
        for (int table = 1; table <= 3; ++table) {
            // For each table and round, TableAssign holds the north-south team, the east-west team
            // and the first board.
            int ns = c.event.TableAssign(table, r, 1), ew = c.event.TableAssign(table, r, 2);
            EXPECT_TRUE(met.insert({std::min(ns, ew), std::max(ns, ew)}).second) << r << " " << table;
            // The mirror line seats the same two teams the other way round.
            EXPECT_EQ(m.event.TableAssign(table, r, 1), ew);
            EXPECT_EQ(m.event.TableAssign(table, r, 2), ns);
            // With 4 boards a round, round r starts at board (r - 1) times 4 + 1, which is 9 in
            // round 3. The boards records carry the seated team at the round's first board and at
            // its last, first + 3.
            int first = (r - 1) * 4 + 1;
            EXPECT_EQ(c.event.TableAssign(table, r, 3), first);
            EXPECT_EQ(c.boards.at(first + 3, table).NSTeam, ns);
            EXPECT_EQ(m.boards.at(first, table).NSTeam, ew);
        }
    EXPECT_EQ(met.size(), 15u);  // all pairs of six teams
    EXPECT_EQ(c.event.TableAssign(1, 1, 1), 6);
    // All five rounds are assigned, so each line and the control event stand at round 5.
    EXPECT_EQ(c.event.CurrentRound, 5);
    EXPECT_EQ(m.event.CurrentRound, 5);
    EXPECT_EQ(t.store().readSlot(o.slot).event.CurrentRound, 5);
}

TEST(OkNewEvent, FullListRefusedBeforeAnythingIsWritten) {
    EventWorld t;
    std::vector<uint8_t> file;
    // 249 used records are written straight into the events file, leaving slot 250 as the only
    // free one. A one-section event needs three slots (two lines and the control event), so it is
    // refused with nothing written.
    for (int s = 1; s <= 249; ++s) {
        EventRecord e;
        e.SlotNo = static_cast<uint8_t>(s);
        e.EventKind = kKindComponent;
        auto b = encode(e);
        file.insert(file.end(), b.begin(), b.end());
    }
    std::ofstream(t.store().paths().events, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    EventDetailsForm f = newEventForm(t);
    EXPECT_EQ(t.open().slot(), 250);
    auto before = t.snapshot();
    Outcome o = build(t, f);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, "Error - Event List Full! ");
    EXPECT_EQ(t.snapshot(), before);
}

TEST(EventDetails, HeaderChargeCodesAndDefaults) {
    EventWorld t;
    // The clock is fixed at noon on 5 March 2024, a Tuesday, which sets the default event name and
    // date.
    t.w().ctx().now = [] { return sys_days{year(2024) / March / day(5)} + hours(12); };
    EventDetailsForm f = newEventForm(t);
    // Reloading discards newEventForm's edits and shows the defaults: England with its 18-entry
    // table.
    f = loadEventDetails(t.ctx(), t.open(), t.w().eventCodes());
    EXPECT_EQ(f.eventName, "Tuesday Swiss Teams");
    EXPECT_EQ(formatEventDate(f.date), "05/03/2024");
    EXPECT_EQ(f.country, "England");
    EXPECT_EQ(f.chargeCodes.label, "EBU Charge Code");
    ASSERT_EQ(f.chargeCodes.items.size(), 18u);

    f.clubName = "Club";
    f.eventName = "Swiss";
    // Index 8 is stored as EventCode 8 together with the code at that position, 20, and the
    // section name " A " is trimmed to A.
    f.chargeCodeIndex = 8;
    setEventDetails(t.ctx().settings, t.open(), t.w().eventCodes(), f, 1, " A ");
    const EventRecord& e = t.store().slot(t.open().slot()).event;
    EXPECT_EQ(e.EventCode, 8);
    EXPECT_EQ(e.P2PEventCode, "20");
    EXPECT_EQ(e.SectionName, "A");
    EXPECT_EQ(t.open().caption(),
              "Event 1: Club Swiss 05/03/2024 Session 1 Section A WBF-D VPs Scoring Board");
    EXPECT_EQ(t.open().shortCaption(), "Club   Swiss 05/03/2024");

    // A stored code that is not in the country's table selects the first entry.
    t.store().slot(1).event.P2PEventCode = "77";
    EXPECT_EQ(loadEventDetails(t.ctx(), t.open(), t.w().eventCodes()).chargeCodeIndex, 0);

    // Scotland lists the events of the club and of all clubs, and maps the list back to the table.
    EventCodeTables tables = builtInEventCodeTables();
    // Only the events of the form's club and of all clubs are listed, which are table positions 1
    // and 2. List index 1 maps back to position 2, so EventCode 2 and code S3 are stored, and
    // reloading selects index 1 again.
    tables.scotland.codes = {"S1", "S2", "S3"};
    tables.scotland.texts = {"Cup", "League", "Open"};
    tables.scotland.clubs = {"Other Club", "All Clubs", "Club"};
    t.w().eventCodes() = tables;
    // Another world has tables of its own: building it leaves these alone.
    EventWorld second;
    f.country = "Scotland";
    reloadChargeCodes(f, t.w().eventCodes());
    EXPECT_EQ(f.chargeCodes.items, (std::vector<std::string>{"League", "Open"}));
    f.chargeCodeIndex = 1;
    setEventDetails(t.ctx().settings, t.open(), t.w().eventCodes(), f, 1, "A");
    EXPECT_EQ(e.EventCode, 2);
    EXPECT_EQ(e.P2PEventCode, "S3");
    EXPECT_EQ(loadEventDetails(t.ctx(), t.open(), t.w().eventCodes()).chargeCodeIndex, 1);

    // Club defaults: stored on request, restored on request, the event name excepted.
    f.country = "Wales";
    f.director = "Dee";
    // Two yes answers are queued for the questions that follow.
    t.prompter.yes().yes();
    ASSERT_TRUE(app::runAsking(t.prompter, [&](const app::Answers& a) {
                    return storeClubDefaults(t.ctx(), f, a);
                }).ok);
    EventDetailsForm other = f;
    other.director = "Someone else";
    other.country = "England";
    other.eventName = "Kept";
    // Restoring copies the stored fields over the form except its event name, and reloads the
    // charge codes for Wales.
    ASSERT_TRUE(app::runAsking(t.prompter, [&](const app::Answers& a) {
                    return restoreClubDefaults(t.ctx(), t.w().eventCodes(), other, a);
                }).ok);
    EXPECT_EQ(other.director, "Dee");
    EXPECT_EQ(other.country, "Wales");
    EXPECT_EQ(other.eventName, "Kept");
    EXPECT_EQ(other.chargeCodes.label, "Event Id");
    // A new event now starts from the stored defaults.
    ASSERT_TRUE(createEvent(t.ctx(), t.open()));
    EXPECT_EQ(t.store().slot(t.open().slot()).event.Director, "Dee");
}

// The demonstration field: every team seated, no line left empty, the sections asked for (more only
// when a section cannot seat its share), and sessions that hold their boards.
TEST(DemonstrationSetup, SeatsEveryTeamInSessionsThatHoldTheBoards) {
    struct Case {
        // The fields follow demonstrationSetup's argument order: teams, sections asked for, total
        // rounds and boards per round. Every case passes 7 as the fifth argument.
        int teams, sections, rounds, boards;
        size_t wantSections;
    };
    // One section holds at most 99 tables, which is 198 teams, so 250 teams need two sections and
    // 500 need three. Five rounds of 28 boards are 140, so sessions of at most two rounds keep
    // each within 56 boards.
    for (const Case& c : {Case{9, 1, 4, 3, 1}, Case{16, 2, 7, 4, 2}, Case{8, 4, 5, 28, 4},
                          Case{5, 3, 3, 2, 3}, Case{250, 1, 15, 2, 2}, Case{500, 1, 3, 56, 3}}) {
        SCOPED_TRACE(testing::Message() << c.teams << " teams, " << c.sections << " sections, " << c.rounds
                                        << " rounds of " << c.boards);
        const auto setup = demonstrationSetup({c.teams, c.sections, c.rounds, c.boards, 7});
        ASSERT_TRUE(setup.ok()) << setup.refusal().message;
        ASSERT_EQ(setup->sections.size(), c.wantSections);
        const int tables = std::stoi(setup->sections.front().tables);
        for (size_t k = 0; k < setup->sections.size(); ++k) {
            // Sections are lettered in pairs A/B, C/D and so on, with each primary taking the
            // earlier letter.
            EXPECT_EQ(setup->sections[k].primary, std::string(1, static_cast<char>('A' + 2 * k)));
            EXPECT_EQ(setup->sections[k].mirror, std::string(1, static_cast<char>('B' + 2 * k)));
            EXPECT_EQ(std::stoi(setup->sections[k].tables), tables) << "sections of equal size";
        }
        // Each table seats two teams, and the spare seats must come to fewer than one section's
        // worth.
        const int seats = 2 * tables * static_cast<int>(c.wantSections);
        EXPECT_GE(seats, c.teams);
        EXPECT_LT(seats - c.teams, 2 * tables) << "no section without a team";
        int rounds = 0;
        for (int r : setup->sessionRounds) {
            EXPECT_LE(r * c.boards, kMaxBoards);
            EXPECT_LE(std::abs(r - setup->sessionRounds.front()), 1) << "sessions of near-equal length";
            rounds += r;
        }
        EXPECT_EQ(rounds, c.rounds);
        EXPECT_EQ(setup->boardsPerRound, c.boards);
        EXPECT_EQ(setup->shortSet, c.boards / 2);
    }
    // Four teams cannot fill three sections.
    const auto tooMany = demonstrationSetup({4, 3, 3, 4, 7});
    ASSERT_FALSE(tooMany.ok());
    EXPECT_EQ(tooMany.refusal().message, "Too many sections for the teams");
}
