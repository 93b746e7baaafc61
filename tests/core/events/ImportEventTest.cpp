/*
 * Tests for bringing events in from another folder's set of Wex data files and for sending the
 * current set out. Each test uses an EventWorld as the current event store, and otherSet builds a
 * second store in a subfolder as the source. Commands run through app::runAsking with a scripted
 * prompter. Its queued yes/no answers are used up in order, one for each confirmation, so every
 * test queues exactly the answers its questions need. Snapshots and fileBytes taken before and
 * after a command prove that a refused or declined command leaves the files unchanged.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "events/EventList.h"
#include "events/ImportEvent.h"
#include "support/EventTestWorld.h"

using namespace kestrova;
using namespace kestrova::events;
using kestrova::test::EventWorld;
using kestrova::test::fileBytes;
namespace fs = std::filesystem;

namespace {
/// Another set of event files in `folder`, with an event in each of `slots`.
void otherSet(const fs::path& folder, std::vector<int> slots, std::vector<int> controls = {}) {
    // Each import file is opened in append mode, so a missing one is created empty and an existing
    // one keeps its bytes. Only the first four names go to the source store.
    fs::create_directories(folder);
    auto n = importFileNames();
    for (auto& name : n) std::ofstream(folder / name, std::ios::app);
    EventStore other({folder / n[0], folder / n[1], folder / n[2], folder / n[3]});
    for (int s : slots) {
        SlotRecords& r = other.slot(s);
        r.event.EventKind = kKindComponent;
        r.event.EventName = "Imported " + std::to_string(s);
        r.event.EventDate = "02/03/2021";
        // Component 1 is set to the event's own slot number. The add test later checks that a copy
        // carries its destination slot there instead.
        r.event.Components[1] = static_cast<uint8_t>(s);
        r.names.TeamName[2] = "Visitors";
        r.contracts.at(3, 4).NSScore = 620;
        other.saveSlots({s});
    }
    for (int s : controls) {
        // These slots become multi-section control events, which listSelectedEvents must not
        // offer.
        other.slot(s).event.EventKind = kKindMultiSection;
        other.saveSlots({s});
    }
}
}  // namespace

TEST(ImportEvent, AddCopiesIntoTheLowestMissingSlots) {
    EventWorld t;
    // Current slots 1, 2 and 4 are filled, so the lowest missing slots are 3, 5 and 6.
    for (int s : {1, 2, 4}) t.put(s, "01/01/2020");
    fs::path folder = t.dir / "other";
    otherSet(folder, {4, 6}, {7});
    // The source events file is captured so the test can show that copying only reads it.
    auto otherBefore = fileBytes(folder / "WexEvents.dat");

    std::vector<FileSetRow> rows;
    ASSERT_TRUE(listSelectedEvents(t.w().settings(), folder, rows).ok);
    ASSERT_EQ(rows.size(), 2u);  // the control event is not offered
    // Row numbers are padded on the left to three characters.
    EXPECT_EQ(rows[0].no, "  4");
    // The stored date "02/03/2021" is listed with its parts reordered: year, then the second part,
    // then the first.
    EXPECT_EQ(rows[0].revDate, "20210302");
    // Listing a folder records that folder in settings under ImportEvent/InitDirE.
    EXPECT_EQ(t.w().settings().get(app::kWex, "ImportEvent", "InitDirE"), folder.string());

    t.prompter.yes();
    Outcome o = app::runAsking(t.prompter, [&](const app::Answers& a) {
        return addEventCommand(t.store(), folder, 4, 3, a, app::progressOf(t.prompter));
    });
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(t.prompter.questions(),
              std::vector<std::string>{"Add 3 copies of Selected Event 4 to the current Events File?"});
    // Three copies of source event 4 fill slots 3, 5 and 6, skipping the occupied slot 4.
    EXPECT_EQ(o.touched, (std::vector<int>{3, 5, 6}));
    EXPECT_EQ(o.message,
              "Selected Event 4 copied to Current Event 3\nSelected Event 4 copied to Current Event 5\n"
              "Selected Event 4 copied to Current Event 6");
    for (int s : {3, 5, 6}) {
        SlotRecords r = t.store().readSlot(s);
        EXPECT_EQ(r.event.SlotNo, s);
        EXPECT_EQ(r.event.Components[1], s);
        EXPECT_EQ(r.event.EventName, "Imported 4");
        EXPECT_EQ(r.names.TeamName[2], "Visitors");
        EXPECT_EQ(r.contracts.at(3, 4).NSScore, 620);
    }
    // The three copies join the original slots 1, 2 and 4, giving six rows.
    EXPECT_EQ(currentEventRows(t.open()).size(), 6u);
    EXPECT_EQ(fileBytes(folder / "WexEvents.dat"), otherBefore);

    t.prompter.shown.clear();
    // A "no" to the only question makes the add fail. With a count of 1 the question has no number
    // before "Selected".
    t.prompter.no();
    EXPECT_FALSE(app::runAsking(t.prompter, [&](const app::Answers& a) {
                     return addEventCommand(t.store(), folder, 6, 1, a, app::progressOf(t.prompter));
                 }).ok);
    EXPECT_EQ(t.prompter.questions(),
              std::vector<std::string>{"Add  Selected Event 6 to the current Events File?"});
}

TEST(ImportEvent, ReplaceAsksTwiceWhenNumbersDiffer) {
    EventWorld t;
    t.put(2, "01/01/2020");
    fs::path folder = t.dir / "other";
    otherSet(folder, {4, 2});
    // The three argument checks fail with a message before any question is asked: an empty folder
    // path, a source event of 0 and a current slot of 0.
    EXPECT_EQ(
        app::runAsking(t.prompter,
                       [&](const app::Answers& a) { return replaceEventCommand(t.store(), "", 4, 2, a); })
            .message,
        "Please select Events File");
    EXPECT_EQ(
        app::runAsking(t.prompter,
                       [&](const app::Answers& a) { return replaceEventCommand(t.store(), folder, 0, 2, a); })
            .message,
        "Please select an Event");
    EXPECT_EQ(
        app::runAsking(t.prompter,
                       [&](const app::Answers& a) { return replaceEventCommand(t.store(), folder, 4, 0, a); })
            .message,
        "Please select the Current Events File to be replaced");

    auto before = t.snapshot();
    // The first answer confirms and the second declines the extra check that appears because
    // source 4 and current 2 differ.
    t.prompter.yes().no();
    EXPECT_FALSE(app::runAsking(t.prompter, [&](const app::Answers& a) {
                     return replaceEventCommand(t.store(), folder, 4, 2, a);
                 }).ok);
    EXPECT_EQ(
        t.prompter.questions(),
        (std::vector<std::string>{"Confirm you want Selected Event 4 to replace Current Event 2?",
                                  "Warning - Different Event Numbers. Pls reconfirm this replacement ?"}));
    // The second question warns, and keeps its warning icon on its way through the asking loop.
    ASSERT_EQ(t.prompter.shown.size(), 2u);
    EXPECT_EQ(t.prompter.shown[0].icon, app::Icon::Question);
    EXPECT_EQ(t.prompter.shown[1].icon, app::Icon::Warning);
    EXPECT_EQ(t.snapshot(), before);

    t.prompter.shown.clear();
    // With matching numbers (2 to 2) only one confirmation is asked, so one "yes" is enough.
    t.prompter.yes();
    Outcome o = app::runAsking(
        t.prompter, [&](const app::Answers& a) { return replaceEventCommand(t.store(), folder, 2, 2, a); });
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(t.prompter.questions().size(), 1u);
    EXPECT_EQ(t.store().readSlot(2).event.EventName, "Imported 2");
}

TEST(ImportEvent, BadFoldersAndDamagedFilesGiveClearMessages) {
    EventWorld t;
    t.put(1, "01/01/2020");
    std::vector<FileSetRow> rows;
    fs::create_directories(t.dir / "half");
    // A folder holding only the events file is rejected, and the message names all four required
    // files.
    std::ofstream(t.dir / "half" / "WexEvents.dat");
    EXPECT_EQ(listSelectedEvents(t.w().settings(), t.dir / "half", rows).message,
              "Error - Selected Folder must contain files WexEvents.dat, WexBoards.dat, WexContracts.dat, "
              "WexNames.dat");

    fs::path empty = t.dir / "empty";
    // A complete set of files with no events in it gets its own message.
    otherSet(empty, {});
    EXPECT_EQ(listSelectedEvents(t.w().settings(), empty, rows).message,
              "No Events found in imported file(s)?");

    fs::path folder = t.dir / "other";
    otherSet(folder, {1});
    // Cutting the names file to 1000 bytes makes the add fail with a "damaged" message before
    // anything in the current store changes.
    fs::resize_file(folder / "WexNames.dat", 1000);  // cut short
    auto before = t.snapshot();
    t.prompter.yes();
    Outcome o = app::runAsking(t.prompter, [&](const app::Answers& a) {
        return addEventCommand(t.store(), folder, 1, 1, a, app::progressOf(t.prompter));
    });
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.message.find("is damaged"), std::string::npos) << o.message;
    EXPECT_EQ(t.snapshot(), before);

    // The events file is overwritten with one record's length of a filler byte. Listing then
    // rejects the file as foreign and leaves rows empty.
    std::ofstream(folder / "WexEvents.dat", std::ios::binary | std::ios::trunc)
        << std::string(kEventRecordLength, '\x07');
    Outcome foreign = listSelectedEvents(t.w().settings(), folder, rows);
    EXPECT_FALSE(foreign.ok);
    EXPECT_NE(foreign.message.find("not an event file of this program"), std::string::npos)
        << foreign.message;
    EXPECT_TRUE(rows.empty());
}

TEST(ImportEvent, ExportCopiesTheFourFiles) {
    EventWorld t;
    t.put(1, "01/01/2020");
    fs::path out = t.dir / "export";
    // The test does not create the export folder beforehand.
    Outcome o = exportEventData(t.store(), out);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.message, "Events, Boards, Contracts, Names Files have been exported to " + out.string());
    auto snap = t.snapshot();
    // The exported events file matches the first snapshot file, and the names file matches the
    // fourth.
    EXPECT_EQ(fileBytes(out / "WexEvents.dat"), snap[0]);
    EXPECT_EQ(fileBytes(out / "WexNames.dat"), snap[3]);
}
