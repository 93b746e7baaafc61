/*
 * Tests combineSelectedEvents, which merges selected component events into a new control event,
 * either multi-section or multi-session. One table of cases checks that each refusal returns its
 * message without asking anything or touching the files. Other tests check the fields of a merged
 * control event, that components already used are locked out, the 500-table limit, and the
 * question raised when sections in one session have different round counts. The selection is
 * passed as list rows, so each test loads an EventList first and maps slots to rows.
 */
#include <gtest/gtest.h>

#include <functional>

#include "events/EventList.h"
#include "events/MultiEvent.h"
#include "support/EventTestWorld.h"

using namespace kestrova;
using namespace kestrova::events;
using kestrova::test::EventWorld;

namespace {

// combineSelectedEvents takes row indices from the list, not slot numbers, so each slot is
// translated through the loaded list.
std::vector<int> rowsOf(const EventList& list, const std::vector<int>& slots) {
    std::vector<int> rows;
    for (int s : slots) rows.push_back(list.rowOf(s));
    return rows;
}

struct RefusalCase {
    const char* name;
    std::function<void(EventWorld&)> setup;
    std::vector<int> selected;
    int kind;
    std::string message;
};

// Puts component events in the given slots and sessions. The board argument is always rounds times
// 7, so these events never differ in board set.
void sessionEvents(EventWorld& t, std::vector<std::pair<int, int>> slotSession, int tables = 7,
                   int rounds = 7) {
    for (auto [slot, session] : slotSession)
        t.put(slot, "01/01/2020", kKindComponent, session, tables, rounds, rounds * 7);
}

}  // namespace

TEST(CombineSelectedEvents, RefusalsLeaveTheFilesAlone) {
    const int kSections = kKindMultiSection, kSessions = kKindMultiSession;
    std::vector<RefusalCase> cases = {
        {"one selected",
         [](EventWorld& t) {
             sessionEvents(t, {{1, 1}, {2, 1}});
         },
         {1},
         kSections,
         "Please select more than one Event Record"},
        {"three selected",
         [](EventWorld& t) {
             // Three sections cannot pair up, so the count is refused as odd.
             sessionEvents(t, {{1, 1}, {2, 1}, {3, 1}});
         },
         {1, 2, 3},
         kSections,
         "Error - Odd Number of Sections in Combined Event"},
        {"sessions differ",
         [](EventWorld& t) {
             sessionEvents(t, {{1, 1}, {2, 2}});
         },
         {1, 2},
         kSections,
         "Error - Different Session numbers"},
        {"rounds differ",
         [](EventWorld& t) {
             t.put(1, "01/01/2020", kKindComponent, 1, 7, 7, 49);
             // Same tables and boards per round, but 6 rounds against 7.
             t.put(2, "01/01/2020", kKindComponent, 1, 7, 6, 42);
         },
         {1, 2},
         kSections,
         "Error - Different numbers of Rounds"},
        {"board sets differ",
         [](EventWorld& t) {
             t.put(1, "01/01/2020", kKindComponent, 1, 7, 7, 49);
             // Only the board figure differs (42 against 49), so the rounds check passes and the
             // board-set check refuses.
             t.put(2, "01/01/2020", kKindComponent, 1, 7, 7, 42);
         },
         {1, 2},
         kSections,
         "Error - Different BoardSets"},
        {"a multi-section event selected",
         [](EventWorld& t) {
             sessionEvents(t, {{1, 1}, {2, 1}});
             t.put(3, "01/01/2020", kKindMultiSection, 1, 14, 7, 49, {1, 2});
         },
         {1, 3},
         kSections,
         "MultiSection Events may not be combined"},
        {"a multi-session event selected",
         [](EventWorld& t) {
             sessionEvents(t, {{1, 1}, {2, 1}});
             t.put(3, "01/01/2020", kKindMultiSession, 0, 14, 7, 49, {1, 2});
         },
         {3},
         kSessions,
         "MultiSession Events may not be combined"},
        {"already part of another",
         [](EventWorld& t) {
             sessionEvents(t, {{1, 1}, {2, 1}, {3, 1}});
             t.put(5, "01/01/2020", kKindMultiSection, 1, 14, 7, 49, {1, 2});
         },
         {1, 3},
         kSections,
         "Error - Event 1 already part of Multi Event 5"},
        {"uneven sections per session",
         [](EventWorld& t) {
             // Session 1 has four sections but session 2 has two.
             sessionEvents(t, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}});
         },
         {1, 2, 3, 4, 5, 6},
         kSessions,
         "Error - Different number of Sections in each Session"},
        {"a single session",
         [](EventWorld& t) {
             sessionEvents(t, {{1, 1}, {2, 1}});
         },
         {1, 2},
         kSessions,
         "Multisession must have more than 1 Session"},
        {"a session missing",
         [](EventWorld& t) {
             // Sessions 1 and 3 with no session 2 break the required 1, 2, ... run.
             sessionEvents(t, {{1, 1}, {2, 1}, {3, 3}, {4, 3}});
         },
         {1, 2, 3, 4},
         kSessions,
         "Error - Multisession must have Sessions 1,2... "},
        {"a session too many",
         [](EventWorld& t) {
             sessionEvents(t, {{1, 1}, {2, 1}, {3, 13}, {4, 13}});
         },
         {1, 2, 3, 4},
         kSessions,
         "Error - Session > 12"},
        {"unequal tables",
         [](EventWorld& t) {
             sessionEvents(t, {{1, 1}, {2, 1}, {3, 2}});
             t.put(4, "01/01/2020", kKindComponent, 2, 9, 7, 49);
         },
         {1, 2, 3, 4},
         kSessions,
         "Error - Sessions must have equal numbers of tables"},
        {"too many rounds",
         [](EventWorld& t) {
             // Two sessions of 8 rounds add up to 16 rounds, over the limit of 15.
             sessionEvents(t, {{1, 1}, {2, 1}, {3, 2}, {4, 2}}, 7, 8);
         },
         {1, 2, 3, 4},
         kSessions,
         "Error - Number of Rounds > 15"},
        {"over 500 tables in play",
         [](EventWorld& t) {
             // Six components of 85 tables each play on 84, giving 504 tables in play, which is
             // over 500.
             sessionEvents(t, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, 85);
         },
         {1, 2, 3, 4, 5, 6},
         kSections,
         "Error - Number of Tables > 500"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventWorld t;
        c.setup(t);
        EventList list = loadEventList(t.open());
        auto before = t.snapshot();
        Outcome o = app::runAsking(t.prompter, [&](const app::Answers& a) {
            return combineSelectedEvents(t.open(), list, rowsOf(list, c.selected), c.kind, a);
        });
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, c.message);
        // Every refusal happens before the confirmation, so no question is shown.
        EXPECT_TRUE(t.prompter.questions().empty());
        EXPECT_EQ(t.snapshot(), before);
    }
}

TEST(CombineSelectedEvents, CombineSessionsBuildsTheControlEvent) {
    EventWorld t;
    // Two sessions, each with two 8-table sections of 7 rounds.
    sessionEvents(t, {{1, 1}, {2, 1}, {3, 2}, {4, 2}}, 8);
    EventList list = loadEventList(t.open());
    t.prompter.yes();
    Outcome o = app::runAsking(t.prompter, [&](const app::Answers& a) {
        return combineSelectedEvents(t.open(), list, rowsOf(list, {1, 2, 3, 4}), kKindMultiSession, a);
    });
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(t.prompter.questions(), std::vector<std::string>{"Combine Events 1 2 3 4 ?"});
    // Slots 1 to 4 are taken, so the control event goes to slot 5.
    EXPECT_EQ(o.message, "Combined to Multi-Event 5");
    EXPECT_EQ(o.icon, app::Icon::Information);

    const EventRecord e = t.store().readSlot(5).event;
    EXPECT_EQ(e.EventKind, kKindMultiSession);
    EXPECT_EQ(e.NumSessions, 2);
    EXPECT_EQ(e.NumComponents, 4);
    // Sessions share tables: 2 × 8 = 16 per session, not 32. Teams are 2 × 7 = 14 from the tables
    // in play, and rounds are 7 + 7 = 14 across the sessions.
    EXPECT_EQ(e.NumTables, 16);
    EXPECT_EQ(e.NumTeams, 14);
    EXPECT_EQ(e.NumRounds, 14);
    EXPECT_EQ(e.LastRound, 14);
    EXPECT_EQ(e.SessionNo, 0);
    EXPECT_EQ(e.SectionName, "Multi");
    EXPECT_EQ(e.EventName, "Event 1");
    // The component list fills entries 1 to 4 and leaves entry 5 at zero.
    EXPECT_EQ(e.Components[4], 4);
    EXPECT_EQ(e.Components[5], 0);
    list = loadEventList(t.open());
    EXPECT_EQ(list.summary.SlotTables[5], 16);

    // A listed component cannot join a second control event, yet the first one still opens.
    Outcome again = app::runAsking(t.prompter, [&](const app::Answers& a) {
        return combineSelectedEvents(t.open(), list, rowsOf(list, {1, 2}), kKindMultiSection, a);
    });
    EXPECT_EQ(again.message, "Error - Event 1 already part of Multi Event 5");
    ASSERT_TRUE(
        app::runAsking(t.prompter, [&](const app::Answers& a) { return retrieveEvent(t.open(), 5, a); }).ok);
    int owner = 0;
    // Slot 3 reports slot 5 as its owner, while the control event itself is not part of any other
    // event.
    EXPECT_TRUE(multiPart(t.store(), 3, owner));
    EXPECT_EQ(owner, 5);
    EXPECT_FALSE(multiPart(t.store(), 5, owner));

    // Narrowing to session 2 lists its components; the record and the files keep the full list.
    t.open().setSession(2);
    EXPECT_EQ(t.open().sessionComponents(), (std::vector<int>{3, 4}));
    EXPECT_EQ(t.store().slot(5).event.NumComponents, 4);
    saveEvent(t.store(), 5);
    EXPECT_EQ(t.store().readSlot(5).event.NumComponents, 4);
    // Session 0 widens the list back to every component.
    t.open().setSession(0);
    EXPECT_EQ(t.open().sessionComponents(), (std::vector<int>{1, 2, 3, 4}));
}

// Each component keeps one table more than its line plays on; the limit counts the tables played on,
// as the event details screen does when it builds an event, so 500 of them merge and open.
TEST(CombineSelectedEvents, FiveHundredTablesInPlayMergeAndOpen) {
    EventWorld t;
    std::vector<int> slots;
    for (int slot = 1; slot <= 10; ++slot) {
        // Ten components of 51 tables each play on 50, so exactly 500 are in play. The record
        // keeps 510 tables and counts 500 teams.
        t.put(slot, "01/01/2020", kKindComponent, 1, 51, 7, 49);
        slots.push_back(slot);
    }
    EventList list = loadEventList(t.open());
    t.prompter.yes();
    Outcome o = app::runAsking(t.prompter, [&](const app::Answers& a) {
        return combineSelectedEvents(t.open(), list, rowsOf(list, slots), kKindMultiSection, a);
    });
    ASSERT_TRUE(o.ok) << o.message;
    const EventRecord e = t.store().readSlot(11).event;
    EXPECT_EQ(e.NumTables, 510);
    EXPECT_EQ(e.NumTeams, 500);
    Outcome opened =
        app::runAsking(t.prompter, [&](const app::Answers& a) { return retrieveEvent(t.open(), 11, a); });
    EXPECT_TRUE(opened.ok) << opened.message;
}

TEST(CombineSelectedEvents, UnevenRoundsInASessionAsksToContinue) {
    EventWorld t;
    t.put(1, "01/01/2020", kKindComponent, 1, 7, 7, 49);
    t.put(2, "01/01/2020", kKindComponent, 1, 7, 7, 49);
    t.put(3, "01/01/2020", kKindComponent, 2, 7, 7, 49);
    // Session 2's sections have 7 and 6 rounds, which raises the continue question.
    t.put(4, "01/01/2020", kKindComponent, 2, 7, 6, 42);
    EventList list = loadEventList(t.open());
    const std::string question =
        "Error - Sections within a Session must have same number of Rounds. Continue?";

    t.prompter.no();
    Outcome declined = app::runAsking(t.prompter, [&](const app::Answers& a) {
        return combineSelectedEvents(t.open(), list, rowsOf(list, {1, 2, 3, 4}), kKindMultiSession, a);
    });
    EXPECT_FALSE(declined.ok);
    // Declining the question gives a failed outcome with an empty message.
    EXPECT_EQ(declined.message, "");
    EXPECT_EQ(t.prompter.questions(), std::vector<std::string>{question});

    t.prompter.shown.clear();
    // One answer continues past the round warning and the other confirms the combine.
    t.prompter.yes().yes();
    Outcome o = app::runAsking(t.prompter, [&](const app::Answers& a) {
        return combineSelectedEvents(t.open(), list, rowsOf(list, {1, 2, 3, 4}), kKindMultiSession, a);
    });
    ASSERT_TRUE(o.ok) << o.message;
    // Session 2's rounds are those of its last component.
    EXPECT_EQ(t.store().readSlot(o.slot).event.NumRounds, 13);
}
