/*
 * Builds list rows for the current events and for another set of the four event files in a chosen
 * folder, copies single events from that set into slots of the current EventStore, and exports the
 * current files. listSelectedEvents checks the folder and remembers it in the settings;
 * addEventCommand and replaceEventCommand confirm through answers and then call moveEvent, which
 * opens the other set only for the read and saves the target slot in the current store.
 */
#include "events/ImportEvent.h"

#include <algorithm>
#include <fstream>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/EventStore.h"
#include "events/Messages.h"

namespace kestrova::events {

namespace fs = std::filesystem;

namespace {

EventFilePaths otherPaths(const fs::path& folder) {
    auto n = importFileNames();
    // The order follows importFileNames: events, boards, contracts, names.
    return {folder / n[0], folder / n[1], folder / n[2], folder / n[3]};
}

std::string namesText() {
    auto n = importFileNames();
    return n[0] + ", " + n[1] + ", " + n[2] + ", " + n[3];
}

FileSetRow makeRow(int n, const EventRecord& e) {
    FileSetRow r;
    r.slot = n;
    r.kind = e.EventKind;
    std::string no = std::to_string(n);
    // Right-aligns the number to three characters: slot 7 becomes two spaces and 7, while a number
    // of three or more digits stays as it is.
    r.no = std::string(no.size() < 3 ? 3 - no.size() : 0, ' ') + no;
    r.eventName = app::trim(e.EventName);
    r.date = listDate(e.EventDate);
    r.session = e.EventKind == kKindMultiSession ? "Multi" : std::to_string(e.SessionNo);
    r.section = app::trim(e.SectionName);
    r.revDate = revDate(e.EventDate);
    return r;
}

/// The lowest slot not used in the current files, 0 past 250.
int lowestMissing(EventStore& store) {
    SlotSummary s = buildSlotSummary(store);
    return s.firstFree();
}

}  // namespace

std::array<std::string, 4> importFileNames() {
    std::string wex = app::kWex;
    return {wex + "Events.dat", wex + "Boards.dat", wex + "Contracts.dat", wex + "Names.dat"};
}

std::string importFolderHint() { return "Folder must contain files " + namesText(); }

std::string importFolderTitle() { return "Select a Folder containing Files\n" + namesText(); }

std::vector<std::string> copiesChoices() {
    std::vector<std::string> c{"1 copy"};
    for (int n = 2; n <= 30; ++n) c.push_back(std::to_string(n) + " copies");
    return c;
}

void sortFileSetRows(std::vector<FileSetRow>& rows, int column, bool ascending) {
    // Column 2 sorts by revDate, the date's sort key, not by the shown date; any column outside 1
    // to 4 sorts by the number.
    auto key = [column](const FileSetRow& r) -> const std::string& {
        switch (column) {
            case 1:
                return r.eventName;
            case 2:
                return r.revDate;
            case 3:
                return r.session;
            case 4:
                return r.section;
            default:
                return r.no;
        }
    };
    sortListRows(rows, key, ascending);
}

std::vector<FileSetRow> currentEventRows(OpenEvent& open) {
    // Runs before the scan so the rows come from the files as they stand afterwards.
    completeUnfinishedCompress(open);
    std::vector<FileSetRow> rows;
    open.store().scan([&](int n, const EventRecord& e) { rows.push_back(makeRow(n, e)); });
    return rows;
}

Outcome listSelectedEvents(app::SettingsStore& settings, const fs::path& folder,
                           std::vector<FileSetRow>& rows) {
    rows.clear();
    std::error_code ec;
    // All four files are checked before the folder is written to the settings, so a folder lacking
    // one is never remembered.
    for (auto& name : importFileNames())
        if (!fs::is_regular_file(folder / name, ec))
            return Outcome::refused("Error - Selected Folder must contain files " + namesText());
    app::write(settings, app::settings::kLastImportEventFolder, folder.string());
    EventStore other(otherPaths(folder));
    ScanResult scan = other.scan([&](int n, const EventRecord& e) {
        if (!e.isControl()) rows.push_back(makeRow(n, e));
    });
    // A damaged set shows no rows at all, only its first problem.
    if (!scan.problems.empty()) {
        rows.clear();
        return Outcome::refused(app::Reason::Failed, scan.problems.front(), app::Icon::Critical);
    }
    if (rows.empty()) return Outcome::refused("No Events found in imported file(s)?");
    return Outcome::done();
}

Outcome moveEvent(EventStore& store, const fs::path& folder, int a, int b) {
    if (a < 1 || a > kMaxSlots || b < 1 || b > kMaxSlots) return Outcome::refused(kSelectAnEvent);
    SlotRecords r;
    {
        EventStore other(otherPaths(folder));
        r = other.readSlot(a);
    }
    // A SlotNo of 0 marks slot a of the other set as unused, so there is nothing to copy.
    if (r.event.SlotNo == 0) return Outcome::refused(kSelectAnEvent);
    r.event.SlotNo = static_cast<uint8_t>(b);
    r.event.Components[1] = static_cast<uint8_t>(b);
    store.slot(b) = std::move(r);
    store.saveSlots({b});
    Outcome o = Outcome::done(
        "Selected Event " + std::to_string(a) + " copied to Current Event " + std::to_string(b), b);
    o.touched = {b};
    return o;
}

app::Step<Outcome> addEventCommand(EventStore& store, const fs::path& folder, int a, int copies,
                                   const app::Answers& answers, const app::Progress& progress) {
    if (folder.empty()) return Outcome::refused("Please select Events File");
    if (a <= 0) return Outcome::refused(kSelectAnEvent);
    // Out-of-range counts are pulled in: 0 becomes 1 and 45 becomes 30.
    copies = std::clamp(copies, 1, 30);
    std::string text = "Add " + (copies > 1 ? std::to_string(copies) + " copies of" : std::string()) +
                       " Selected Event " + std::to_string(a) + " to the current Events File?";
    if (auto stop = app::unlessYes<Outcome>(answers, {"add", text})) return *stop;
    Outcome all = Outcome::done();
    // The copies land in one save: all of them or, on a failure, none.
    try {
        EventStore::Batch batch(store);
        for (int i = 0; i < copies; ++i) {
            // Asked afresh on each pass because the previous copy has just filled a slot; 0 means
            // none is free, and the loop ends with fewer copies than asked, those made so far
            // still committed.
            int b = lowestMissing(store);
            if (b == 0) break;
            Outcome o = moveEvent(store, folder, a, b);
            // Returns without reaching batch.commit.
            if (!o.ok) return o;
            all.touched.push_back(b);
            all.slot = b;
            all.message += (all.message.empty() ? "" : "\n") + o.message;
            if (progress) progress("Add Event", i + 1, copies);
        }
        batch.commit();
    } catch (const app::KestrovaError& e) {
        return Outcome::refused(app::Reason::Failed, e.what(), app::Icon::Critical);
    }
    // Reports the full count at the end even when the loop stopped early for lack of slots.
    if (progress) progress("Add Event", copies, copies);
    return all;
}

app::Step<Outcome> replaceEventCommand(EventStore& store, const fs::path& folder, int a, int b,
                                       const app::Answers& answers) {
    if (folder.empty()) return Outcome::refused("Please select Events File");
    if (a <= 0) return Outcome::refused(kSelectAnEvent);
    if (b <= 0) return Outcome::refused("Please select the Current Events File to be replaced");
    if (auto stop = app::unlessYes<Outcome>(
            answers, {"replace", "Confirm you want Selected Event " + std::to_string(a) +
                                     " to replace Current Event " + std::to_string(b) + "?"}))
        return *stop;
    // A second question only when the numbers differ: copying slot 3 over slot 3 needs one answer.
    if (a != b) {
        if (auto stop = app::unlessYes<Outcome>(
                answers, {"reconfirm", "Warning - Different Event Numbers. Pls reconfirm this replacement ?",
                          false, app::Icon::Warning}))
            return *stop;
    }
    try {
        return moveEvent(store, folder, a, b);
    } catch (const app::KestrovaError& e) {
        return Outcome::refused(app::Reason::Failed, e.what(), app::Icon::Critical);
    }
}

Outcome exportEventData(EventStore& store, const fs::path& folder) {
    const EventFilePaths& p = store.paths();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Each file keeps its own name in folder; a failed copy throws, and files already copied stay
    // there.
    for (const fs::path& f : {p.events, p.boards, p.contracts, p.names}) {
        // A file not yet written holds no records: it goes out empty, so the folder holds a whole
        // set that the import screen accepts, rather than a set with files missing. The data folder
        // itself is only read.
        if (!fs::exists(f, ec)) {
            std::ofstream out(folder / f.filename(), std::ios::binary | std::ios::trunc);
            if (!out) throw app::FileError("Cannot write " + (folder / f.filename()).string());
            continue;
        }
        fs::copy_file(f, folder / f.filename(), fs::copy_options::overwrite_existing, ec);
        if (ec)
            throw app::FileError("Cannot copy " + f.string() + " to " + folder.string() + ": " +
                                 ec.message());
    }
    return Outcome::done("Events, Boards, Contracts, Names Files have been exported to " + folder.string());
}

std::string exportFolderTitle() {
    return "Select folder to export current Events, Boards, Contracts, Names files";
}

fs::path exportFolderStart(const app::Context& ctx) { return ctx.programFolder / "Backups"; }

}  // namespace kestrova::events
