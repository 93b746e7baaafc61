/*
 * Checks the event list over the world's four data files: events, boards, contracts and names,
 * which a snapshot holds in that order. Events are created in the lowest free slot from the stored
 * settings, and nothing is written until they are saved. Deletion asks one question per event.
 * Compression puts the events into date order with a backup and a marker note, so a later reader
 * or writer can finish an interrupted replacement. List rows, sorting, retrieval, damaged files
 * and saving a control event without its components are covered too.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>

#include "app/Errors.h"
#include "events/EventList.h"
#include "events/MultiEvent.h"
#include "events/RecordCodec.h"
#include "support/EventTestWorld.h"

using namespace kestrova;
using namespace kestrova::events;
using kestrova::test::EventWorld;
namespace fs = std::filesystem;

namespace {
Outcome deleteAsking(EventWorld& t, EventList& list, const std::vector<int>& rows) {
    // Runs the command through the prompter, so each question takes the next queued answer.
    return app::runAsking(
        t.prompter, [&](const app::Answers& a) { return deleteEventCommand(t.store(), list, rows, a); });
}
Outcome compressAsking(EventWorld& t) {
    return app::runAsking(
        t.prompter, [&](const app::Answers& a) { return compressEventListCommand(t.ctx(), t.open(), a); });
}
std::vector<int> rowsOfSlots(const EventList& list, std::vector<int> slots) {
    // Commands take row positions in the list's current order; this turns slot numbers into those
    // rows.
    std::vector<int> rows;
    for (int s : slots) rows.push_back(list.rowOf(s));
    return rows;
}
}  // namespace

TEST(CreateEvent, NewEventTakesSettingsAndCleanInitialValues) {
    EventWorld t;
    auto& set = t.w().settings();
    // Settings from the program's own application, kVortell and kWex all reach the new record, and
    // the director is trimmed of spaces.
    set.save(t.w().ctx().programApp(), "Event Details", "Director", "  Ann Director ");
    set.save(app::kVortell, "Event Details", "Country", "Wales");
    set.save(app::kWex, "Event Details", "VPScale", "3");
    set.save(app::kWex, "MasterPoints", "Stratified", "True");

    // Slot 1 held an event with a draw; once it is deleted nothing of it may reach the new event.
    EventRecord& old = t.put(1, "01/01/2020");
    // TripleTable[3] is set and saved so the deleted event leaves a draw behind in slot 1.
    old.TripleTable[3] = 5;
    t.store().saveSlots({1});
    loadEvent(t.open(), 1);
    deleteEvent(t.store(), 1);

    // Slot 1 is taken again, and every field starts from its initial value rather than from the
    // old record.
    ASSERT_TRUE(createEvent(t.ctx(), t.open()));
    EXPECT_EQ(t.open().slot(), 1);
    EXPECT_EQ(t.open().caption(), "Event 1");
    const SlotRecords& r = t.store().slot(1);
    const EventRecord& e = r.event;
    EXPECT_EQ(e.EventKind, kKindCreated);
    EXPECT_EQ(e.Director, "Ann Director");
    EXPECT_EQ(e.Country, "Wales");
    EXPECT_EQ(e.VPScale, 3);
    EXPECT_EQ(e.ScoringMethod, 0);
    EXPECT_EQ(e.Stratified, kTrue);
    EXPECT_EQ(e.ClubFactor, 5);
    EXPECT_EQ(e.MPScale, "A");
    EXPECT_EQ(e.P2PEventCode, "FFFF");
    EXPECT_EQ(e.Components[1], 1);
    EXPECT_EQ(e.DeductGreen, kTrue);
    EXPECT_EQ(e.LongTriple, kTrue);
    EXPECT_EQ(e.MaxPlayers, 4);
    EXPECT_EQ(e.T1LowBoard, 1);
    EXPECT_EQ(e.TeamStrat[100], "A");
    EXPECT_EQ(e.lineup(100, 15, 3), 3);
    EXPECT_EQ(e.TripleTable[3], 0);
    EXPECT_EQ(r.names.TeamName[1], "");

    // Nothing is written until the event is saved: the slot is still free in the files.
    ASSERT_TRUE(createEvent(t.ctx(), t.open()));
    EXPECT_EQ(t.open().slot(), 1);
}

TEST(CreateEvent, NextFreeSlotAfterDeleteAndDeleteLeavesOtherFiles) {
    EventWorld t;
    for (int s = 1; s <= 5; ++s) t.put(s, "01/01/2020");
    auto before = t.snapshot();
    // Deleting changes only the events file; boards, contracts and names stay byte for byte.
    deleteEvent(t.store(), 3);
    auto after = t.snapshot();
    EXPECT_NE(before[0], after[0]);
    EXPECT_EQ(before[1], after[1]);
    EXPECT_EQ(before[2], after[2]);
    EXPECT_EQ(before[3], after[3]);
    // The freed slot 3 is reused first; once it is saved, the next free slot is 6, past the five
    // in use.
    ASSERT_TRUE(createEvent(t.ctx(), t.open()));
    EXPECT_EQ(t.open().slot(), 3);
    saveEvent(t.store(), 3);
    ASSERT_TRUE(createEvent(t.ctx(), t.open()));
    EXPECT_EQ(t.open().slot(), 6);
}

TEST(CreateEvent, FullListIsRefused) {
    EventWorld t;
    // 250 used records written in one go.
    std::vector<uint8_t> file;
    for (int s = 1; s <= kMaxSlots; ++s) {
        // Each record's SlotNo matches its position, as the list expects of its own files.
        EventRecord e;
        e.SlotNo = static_cast<uint8_t>(s);
        e.EventKind = kKindComponent;
        auto b = encode(e);
        file.insert(file.end(), b.begin(), b.end());
    }
    std::ofstream(t.store().paths().events, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    EventList list = loadEventList(t.open());
    EXPECT_EQ(list.rows.size(), 250u);
    // The command refuses with its message, and createEvent also refuses, leaving no event open
    // (slot 0).
    Outcome o = createNewEventCommand(t.ctx(), t.open(), list);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, "Error - Event List is Full!");
    EXPECT_FALSE(createEvent(t.ctx(), t.open()));
    EXPECT_EQ(t.open().slot(), 0);
}

TEST(DeleteEvent, ComponentRefusedWithOwnerControlFirstThenComponents) {
    EventWorld t;
    t.put(1, "01/01/2020");
    t.put(2, "01/01/2020");
    t.put(3, "01/01/2020", kKindMultiSection, 1, 14, 7, 49, {1, 2});
    EventList list = loadEventList(t.open());

    // An empty selection is refused before any question is asked.
    Outcome none = deleteAsking(t, list, {});
    EXPECT_EQ(none.message, "Please select an Event Record");

    // A component of a control event still in use is refused outright, without a question.
    Outcome refused = deleteAsking(t, list, rowsOfSlots(list, {1}));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "Cannot delete Event 1 as it is used by Event 3");
    EXPECT_TRUE(t.prompter.questions().empty());

    // All three selected: from the bottom up the control event goes first, freeing its components.
    t.prompter.yes().no().yes();
    Outcome o = deleteAsking(t, list, rowsOfSlots(list, {1, 2, 3}));
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(t.prompter.questions(), (std::vector<std::string>{"Confirm you want to delete Event 3?",
                                                                "Confirm you want to delete Event 2?",
                                                                "Confirm you want to delete Event 1?"}));
    EXPECT_EQ(o.touched, (std::vector<int>{3, 1}));
    EventList again = loadEventList(t.open());
    ASSERT_EQ(again.rows.size(), 1u);
    EXPECT_EQ(again.rows[0].slot, 2);
}

TEST(DeleteEvent, EveryQuestionIsAnsweredBeforeAnythingIsDeleted) {
    EventWorld t;
    t.put(1, "01/01/2020");
    t.put(2, "01/01/2020");
    t.put(3, "01/01/2020", kKindMultiSection, 1, 14, 7, 49, {1, 2});
    t.put(4, "01/01/2020");
    const auto inUse = [&] {
        std::vector<int> slots;
        for (const auto& row : loadEventList(t.open()).rows) slots.push_back(row.slot);
        return slots;
    };
    const auto run = [&](app::Answers answers) {
        // Each run starts the command again with the answers given so far, and returns either the
        // next question or the outcome.
        EventList list = loadEventList(t.open());
        return deleteEventCommand(t.store(), list, rowsOfSlots(list, {1, 3, 4}), answers);
    };
    const auto questionOf = [](const app::Step<Outcome>& step) {
        const auto* q = std::get_if<app::Question>(&step);
        return q ? q->text : std::string("(no question)");
    };

    // While a question is open nothing is deleted, whatever was agreed before it.
    EXPECT_EQ(questionOf(run({})), "Confirm you want to delete Event 4?");
    EXPECT_EQ(questionOf(run({{"delete 4", true}})), "Confirm you want to delete Event 3?");
    EXPECT_EQ(questionOf(run({{"delete 4", true}, {"delete 3", true}})),
              "Confirm you want to delete Event 1?");
    EXPECT_EQ(inUse(), (std::vector<int>{1, 2, 3, 4}));

    // The control event kept: its component is refused, and what was agreed before is deleted once.
    auto refused = std::get<Outcome>(run({{"delete 4", true}, {"delete 3", false}}));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "Cannot delete Event 1 as it is used by Event 3");
    EXPECT_EQ(refused.touched, (std::vector<int>{4}));
    EXPECT_EQ(inUse(), (std::vector<int>{1, 2, 3}));

    // The control event agreed to first frees its component for the question after it.
    auto o = std::get<Outcome>(run({{"delete 3", true}, {"delete 1", true}}));
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.touched, (std::vector<int>{3, 1}));
    EXPECT_EQ(inUse(), (std::vector<int>{2}));
}

TEST(CompressEventList, RenumbersByDateAndFollowsComponents) {
    EventWorld t;
    // Dates are day/month/year. Slots 7 and 9 share the earliest date, then come 2 and 11, so the
    // new order is 7, 9, 2, 11 with the tie kept in slot order. Slot 11 controls 7 and 9 and must
    // carry their new numbers, 1 and 2.
    t.put(2, "05/01/2018");
    t.put(7, "01/01/2018");
    t.put(9, "01/01/2018");
    t.put(11, "06/01/2018", kKindMultiSection, 1, 14, 7, 49, {7, 9});
    t.put(4, "garbage");        // no date: sorts before every dated event
    deleteEvent(t.store(), 4);  // ... but a free slot takes no part

    // Queues the yes that answers the compression's question.
    t.prompter.yes();
    Outcome o = compressAsking(t);
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(o.message.rfind("Compression complete. Backup in ", 0), 0u) << o.message;
    EXPECT_GT(t.prompter.progressCalls, 0);

    auto& p = t.store().paths();
    // Each file shrinks to the four events in use, and the temporary files in the reports folder
    // are removed.
    EXPECT_EQ(fs::file_size(p.events), 4 * kEventRecordLength);
    EXPECT_EQ(fs::file_size(p.names), 4 * kNamesRecordLength);
    for (auto* name : {"TempEvent", "TempBoards", "TempContracts", "TempNames"})
        EXPECT_FALSE(fs::exists(t.w().ctx().reportsFolder / name)) << name;

    // expectOld[s] is the old slot whose event now sits in slot s; index 0 is unused.
    int expectOld[5] = {0, 7, 9, 2, 11};
    for (int s = 1; s <= 4; ++s) {
        SlotRecords r = t.store().readSlot(s);
        EXPECT_EQ(r.event.SlotNo, s);
        EXPECT_EQ(r.event.EventName, "Event " + std::to_string(expectOld[s]));
        EXPECT_EQ(r.names.TeamName[1], "Team of slot " + std::to_string(expectOld[s]));
    }
    SlotRecords control = t.store().readSlot(4);
    EXPECT_EQ(control.event.Components[1], 1);
    EXPECT_EQ(control.event.Components[2], 2);
    EXPECT_EQ(t.store().readSlot(1).event.Components[1], 1);  // a component's own entry follows it

    // The backup holds the files as they were before.
    fs::path backup = o.message.substr(std::string("Compression complete. Backup in ").size());
    EXPECT_EQ(fs::file_size(backup / "WexEvents.dat"), 11 * kEventRecordLength);
}

TEST(CompressEventList, CancelAndEmptyFile) {
    EventWorld t;
    // Cancel stops the command; on an empty store the command ends with its own message.
    t.prompter.answer(app::Answer::Cancel);
    EXPECT_FALSE(compressAsking(t).ok);
    t.prompter.no();
    Outcome empty = compressAsking(t);
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.message, "Event Data Empty");
}

TEST(CompressEventList, InterruptedReplacementIsFinishedNextTime) {
    EventWorld t;
    t.put(3, "02/02/2019");
    t.put(5, "01/02/2019");
    auto original = t.snapshot();
    // A compression is run first, so both the original and the compressed state of the four files
    // are known.
    ASSERT_TRUE(compressEventList(t.ctx(), t.open(), false).ok);
    auto compressed = t.snapshot();

    // The state of a run that died after the events file was replaced but before the others were:
    // the events file new, the other three old, their temporary files and the marker still there.
    auto& p = t.store().paths();
    fs::path reports = t.w().ctx().reportsFolder;
    const char* temps[4] = {"TempEvent", "TempBoards", "TempContracts", "TempNames"};
    fs::path data[4] = {p.events, p.boards, p.contracts, p.names};
    // f starts at 1, so the events file, index 0, stays in its compressed state.
    for (int f = 1; f < 4; ++f) {
        std::ofstream(reports / temps[f], std::ios::binary) << compressed[static_cast<size_t>(f)];
        std::ofstream(data[f], std::ios::binary) << original[static_cast<size_t>(f)];
    }
    // The marker note is a KCMP1 line, then the four temporary paths, then the four data paths,
    // stored beside the events file with a .compress suffix.
    std::string marker = "KCMP1\n";
    for (auto* n : temps) marker += (reports / n).string() + "\n";
    for (auto& d : data) marker += d.string() + "\n";
    std::ofstream(p.events.string() + ".compress") << marker;

    // Loading the list finishes the replacement: the files match the compressed state and the
    // marker is gone. Event 5, dated 01/02, now comes first.
    EventList list = loadEventList(t.open());
    EXPECT_EQ(t.snapshot(), compressed);
    EXPECT_FALSE(fs::exists(p.events.string() + ".compress"));
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].cells[kColEventName], "Event 5");
}

TEST(CompressEventList, ANewFileMissingOrShortNeverReplacesADataFile) {
    EventWorld t;
    t.put(3, "02/02/2019");
    t.put(5, "01/02/2019");
    auto original = t.snapshot();
    auto& p = t.store().paths();
    fs::path reports = t.w().ctx().reportsFolder;
    const std::array<fs::path, 4> data = {p.events, p.boards, p.contracts, p.names};
    std::array<fs::path, 4> temps;
    const char* names[4] = {"TempEvent", "TempBoards", "TempContracts", "TempNames"};
    for (size_t f = 0; f < 4; ++f) temps[f] = reports / names[f];
    // These are the sizes the note records for each new file, two records each.
    const std::array<uint64_t, 4> sizes = {2 * kEventRecordLength, 2 * kBoardsRecordLength,
                                           2 * kContractsRecordLength, 2 * kNamesRecordLength};

    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"a new file shorter than noted",
         [&] {
             // The contracts file, index 2, is written 100 bytes short of its noted size.
             for (size_t f = 0; f < 4; ++f)
                 std::ofstream(temps[f], std::ios::binary) << std::string(sizes[f] - (f == 2 ? 100 : 0), 'x');
         }},
        {"a new file and its data file both missing",
         [&] {
             // Only three new files are written and the names data file is removed, so names has
             // neither.
             for (size_t f = 0; f < 3; ++f)
                 std::ofstream(temps[f], std::ios::binary) << std::string(sizes[f], 'x');
             fs::remove(p.names);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t f = 0; f < 4; ++f) std::ofstream(data[f], std::ios::binary) << original[f];
        for (auto& tmp : temps) fs::remove(tmp);
        c.arrange();
        // compressNoteText builds the marker note from the temporary paths, the data paths and the
        // expected sizes.
        const std::string note = compressNoteText(temps, data, sizes);
        std::ofstream(t.store().compressMarkerPath(), std::ios::binary) << note;
        auto before = t.snapshot();
        // Loading throws a FileError instead of replacing anything, and the marker stays for a
        // later attempt.
        EXPECT_THROW(loadEventList(t.open()), app::FileError);
        EXPECT_EQ(t.snapshot(), before);  // no data file replaced, none emptied
        EXPECT_TRUE(fs::exists(t.store().compressMarkerPath()));
        // Reading goes on from the files as they stand.
        EventStore reader(p, std::make_shared<FileIo>(), StoreAccess::ReadOnly);
        EXPECT_NO_THROW(reader.scan());
    }
}

TEST(CompressEventList, AWriterCompletesAnInterruptedCompressionBeforeItSaves) {
    EventWorld t;
    t.put(3, "02/02/2019");
    t.put(5, "01/02/2019");
    auto original = t.snapshot();
    ASSERT_TRUE(compressEventList(t.ctx(), t.open(), false).ok);
    auto compressed = t.snapshot();
    // Killed after the note, before any file was put in place.
    auto& p = t.store().paths();
    fs::path reports = t.w().ctx().reportsFolder;
    const std::array<fs::path, 4> data = {p.events, p.boards, p.contracts, p.names};
    const char* names[4] = {"TempEvent", "TempBoards", "TempContracts", "TempNames"};
    std::array<fs::path, 4> temps;
    std::array<uint64_t, 4> sizes{};
    // Each new file is put beside its original data file, and the noted sizes are those of the
    // compressed files.
    for (size_t f = 0; f < 4; ++f) {
        temps[f] = reports / names[f];
        std::ofstream(temps[f], std::ios::binary) << compressed[f];
        std::ofstream(data[f], std::ios::binary) << original[f];
        sizes[f] = compressed[f].size();
    }
    std::ofstream(t.store().compressMarkerPath(), std::ios::binary) << compressNoteText(temps, data, sizes);

    // A reader sees the compressed files and changes nothing.
    {
        EventStore reader(p, std::make_shared<FileIo>(), StoreAccess::ReadOnly);
        // The read-only store reads through the pending replacement, so slot 1 already holds Event
        // 5, yet the temporary file is left in place.
        EXPECT_EQ(reader.scan().slotInUse[1], 1);
        EXPECT_EQ(reader.readSlot(1).event.EventName, "Event 5");
        EXPECT_TRUE(fs::exists(temps[0]));
    }
    // The next program that writes completes it first; its save then stands.
    EventStore writer(p);
    EXPECT_FALSE(fs::exists(writer.compressMarkerPath()));
    writer.slot(3).event.EventName = "Copied";
    writer.saveSlots({3});
    // A fresh store reads slot 2 as old slot 3, with its names following it, and slot 3 under its
    // new name, with no problems reported.
    EventStore again(p);
    auto scan = again.scan();
    EXPECT_EQ(again.readSlot(1).event.EventName, "Event 5");
    EXPECT_EQ(again.readSlot(2).event.EventName, "Event 3");
    EXPECT_EQ(again.readSlot(2).names.TeamName[1], "Team of slot 3");
    EXPECT_EQ(again.readSlot(3).event.EventName, "Copied");
    EXPECT_TRUE(scan.problems.empty());
}

TEST(EventList, RowsAndSorting) {
    EventWorld t;
    EventRecord& e = t.put(2, "05/01/2018");
    e.SectionName = "Red ";
    e.ResultsMode = ResultsMode::MatchVPs;
    e.Australian = kTrue;
    e.BWUploaded = kTrue;
    e.P2PSent = kTrue;
    e.CurrentRound = 4;
    t.store().saveSlots({2});
    t.put(7, "not a date");
    t.put(9, "01/01/2018");
    t.put(12, "03/01/2018", kKindMultiSession, 0, 14, 7, 49, {2, 9});

    // Before any click the rows come in slot order: 2, 7, 9, 12.
    EventList list = loadEventList(t.open());
    ASSERT_EQ(list.rows.size(), 4u);
    // Cells are formatted for display: the slot padded to three characters, the date as dd/mm/yy,
    // the section trimmed and the rounds padded to two. A yyyymmdd date is kept for sorting and is
    // empty when the date does not parse.
    const auto& c = list.rows[0].cells;
    EXPECT_EQ(c[kColNo], "  2");
    EXPECT_EQ(c[kColDate], "05/01/18");
    EXPECT_EQ(c[kColSection], "Red");
    EXPECT_EQ(c[kColRounds], " 7");
    EXPECT_EQ(c[kColTyp], "AuV");
    EXPECT_EQ(c[kColUpl], "BP");
    EXPECT_EQ(c[kColAtR], "4");
    EXPECT_EQ(c[kColRevDate], "20180105");
    EXPECT_EQ(list.rows[1].cells[kColRevDate], "");
    // The multi-session control event shows M as its session and lists its components.
    EXPECT_EQ(list.rows[3].cells[kColSession], "M");
    EXPECT_EQ(list.rows[3].cells[kColComponents], " 2 9");
    EXPECT_EQ(list.rows[3].cells[kColTyp], "EnB");

    // The first click on the date column reverses the remembered (ascending) direction.
    list.clickColumn(kColDate);
    EXPECT_FALSE(list.ascending);
    EXPECT_EQ(list.rows[0].slot, 2);
    list.clickColumn(kColDate);
    std::vector<int> order;
    for (auto& r : list.rows) order.push_back(r.slot);
    EXPECT_EQ(order, (std::vector<int>{7, 9, 12, 2}));  // an invalid date sorts first

    // A multi-session control event shows the tables of session 1 and the boards of every session.
    EXPECT_EQ(list.summary.SlotTables[12], 14);
    EXPECT_EQ(list.summary.SlotBoards[12], 49);
}

TEST(RetrieveEvent, InvalidControlEventLeavesNothingOpen) {
    EventWorld t;
    t.put(1, "01/01/2020");
    t.put(2, "01/01/2020");
    EventRecord& c = t.put(3, "01/01/2020", kKindMultiSection, 1, 14, 7, 49, {1, 2});
    c.ClubName = "Club";
    t.store().saveSlots({3});
    // Deleting component 2 leaves control event 3 pointing at a free slot.
    deleteEvent(t.store(), 2);

    EventList list = loadEventList(t.open());
    Outcome o = app::runAsking(t.prompter, [&](const app::Answers& a) {
        return retrieveEventCommand(t.ctx(), t.open(), list, {list.rowOf(3)}, a);
    });
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, "Component Event no longer exists");
    // The refusal leaves no event open.
    EXPECT_EQ(t.open().slot(), 0);
    EXPECT_EQ(app::runAsking(
                  t.prompter,
                  [&](const app::Answers& a) { return retrieveEventCommand(t.ctx(), t.open(), list, {}, a); })
                  .message,
              "Please select an Event Record");

    t.put(2, "01/01/2020");
    list = loadEventList(t.open());
    // The row nearest the bottom is the one retrieved.
    o = app::runAsking(t.prompter, [&](const app::Answers& a) {
        return retrieveEventCommand(t.ctx(), t.open(), list, {list.rowOf(1), list.rowOf(3)}, a);
    });
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(t.open().slot(), 3);
    EXPECT_EQ(t.open().caption(),
              "Event 3   Club Event 3 01/01/2020 MultiSection Session 1 UK  Imps->EBUVPs Board");
    EXPECT_EQ(t.open().shortCaption(), "Club Event 3 01/01/2020");
}

TEST(EventList, DamagedOrForeignFileGivesClearMessageAndIsNotCompressed) {
    EventWorld t;
    t.put(1, "01/01/2020");
    auto& p = t.store().paths();
    {
        std::ofstream out(p.events, std::ios::binary | std::ios::app);
        // The appended 100 bytes leave a second record shorter than kEventRecordLength.
        out << std::string(100, 'x');  // a record cut short
    }
    EventList list = loadEventList(t.open());
    // The problem is reported, and the complete first record is still listed.
    ASSERT_EQ(list.summary.problems.size(), 1u);
    EXPECT_NE(list.summary.problems[0].find("record 2 is cut short"), std::string::npos);
    EXPECT_EQ(list.rows.size(), 1u);
    auto before = t.snapshot();
    // Compression is refused with the same message and writes nothing.
    Outcome o = compressEventList(t.ctx(), t.open(), false);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, list.summary.problems[0]);
    EXPECT_EQ(t.snapshot(), before);
    // No event is created while the events file is damaged: the slots past the cut are lost, not free.
    EXPECT_TRUE(list.summary.eventsFileDamaged);
    EXPECT_THROW(createEvent(t.ctx(), t.open()), app::FileError);
    Outcome created = createNewEventCommand(t.ctx(), t.open(), list);
    EXPECT_FALSE(created.ok);
    EXPECT_EQ(created.message, list.summary.problems[0]);
    EXPECT_EQ(t.snapshot(), before);

    // A file of another program: a record whose first byte is not its own slot number.
    std::string bytes(2 * kEventRecordLength, 'Z');
    std::ofstream(p.events, std::ios::binary | std::ios::trunc) << bytes;
    list = loadEventList(t.open());
    // A record whose first byte is not its own slot number yields no rows.
    EXPECT_TRUE(list.rows.empty());
    ASSERT_FALSE(list.summary.problems.empty());
    EXPECT_NE(list.summary.problems[0].find("not an event file of this program"), std::string::npos);
}

TEST(SaveEvent, ControlEventSavedWithoutItsComponentsInMemoryKeepsThem) {
    EventWorld t;
    t.put(1, "01/01/2020");
    t.put(2, "01/01/2020");
    t.put(3, "01/01/2020", kKindMultiSection, 1, 14, 7, 49, {1, 2});
    // clearMemory drops every record held in memory, so only slot 3 is loaded when it is saved.
    // The save must leave components 1 and 2 as they stand in the files.
    t.store().clearMemory();
    t.store().load(3).event.Director = "Changed";
    saveEvent(t.store(), 3);
    EXPECT_EQ(t.store().readSlot(3).event.Director, "Changed");
    EXPECT_EQ(t.store().readSlot(1).names.TeamName[1], "Team of slot 1");
    EXPECT_EQ(t.store().readSlot(2).event.EventName, "Event 2");
}
