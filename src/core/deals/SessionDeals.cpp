/*
 * Maps each session of an event to a deal file name held in its component event records, and
 * resolves those names to files in the program folder's Deals folder. sessionSlots decides which
 * slots make up a session. sessionDealNames reads each session's name from its first slot, and
 * setSessionDeal writes a name into all of them. importDealFile copies an outside file in and
 * returns the bare name to store. sessionDeals passes a stored name through dealPath's checks
 * before reading it, and writeHandsFile renders a set to a fixed Hands.txt in the same folder.
 */
#include "deals/SessionDeals.h"

#include <fstream>
#include <system_error>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "deals/DealPrint.h"
#include "events/Limits.h"

namespace kestrova::deals {

namespace fs = std::filesystem;
using app::Outcome;
using app::Reason;

fs::path dealsFolder(const fs::path& programFolder) { return programFolder / "Deals"; }

fs::path dealPath(const fs::path& programFolder, const std::string& dealFile) {
    // The name is trimmed first, so a padded name in a record still finds its file. A separator, a
    // drive colon, a NUL, or either dot name gives an empty path, so a result is only ever a
    // direct child of the Deals folder.
    std::string name = app::trim(dealFile);
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return {};
    return dealsFolder(programFolder) / name;
}

int sessionCount(const events::EventRecord& e) {
    return e.EventKind == events::kKindMultiSession && e.NumSessions > 0 ? e.NumSessions : 1;
}

std::vector<int> sessionSlots(events::EventStore& store, int slot, int session) {
    const events::EventRecord& e = store.slot(slot).event;
    if (!e.isControl()) return {slot};
    std::vector<int> out;
    // Components is read from index 1. The count is capped at kMaxComponents, and component
    // numbers outside 1..kMaxSlots or equal to the control's own slot are skipped.
    int count = std::min<int>(e.NumComponents, events::kMaxComponents);
    for (int k = 1; k <= count; ++k) {
        int c = e.Components[k];
        if (c < 1 || c > events::kMaxSlots || c == slot) continue;
        // Only a multi-session control filters by SessionNo; any other control event returns every
        // component for whatever session is asked.
        if (e.EventKind != events::kKindMultiSession || store.slot(c).event.SessionNo == session)
            out.push_back(c);
    }
    return out;
}

std::vector<std::string> sessionDealNames(events::EventStore& store, int slot) {
    std::vector<std::string> out;
    int count = sessionCount(store.slot(slot).event);
    for (int s = 1; s <= count; ++s) {
        auto slots = sessionSlots(store, slot, s);
        out.push_back(slots.empty() ? std::string() : app::trim(store.slot(slots.front()).event.DealFile));
    }
    return out;
}

void setSessionDeal(events::EventStore& store, int slot, int session, const std::string& name) {
    for (int c : sessionSlots(store, slot, session)) store.slot(c).event.DealFile = name;
    // For a one-session event the record at `slot` carries the name too; for a plain event that
    // slot is already in sessionSlots and just gets the same value twice.
    if (sessionCount(store.slot(slot).event) == 1) store.slot(slot).event.DealFile = name;
}

app::Expected<std::string> importDealFile(const fs::path& programFolder, const fs::path& source) {
    std::string name = source.filename().string();
    std::string lower = app::toLower(name);
    auto endsWith = [&](const char* e) {
        // The size > 4 test refuses a bare extension such as ".pbn" with no name before it;
        // comparing the lower-cased name lets ".PBN" pass.
        return lower.size() > 4 && lower.compare(lower.size() - 4, 4, e) == 0;
    };
    if (!endsWith(".pbn") && !endsWith(".dlm") && !endsWith(".dup") && !endsWith(".bri"))
        return Outcome::refused(Reason::Invalid, "Filename must have file type .pbn, .dlm, .dup or .bri");
    if (name.size() > kMaxDealFileName)
        return Outcome::refused(
            Reason::Invalid,
            "Filename must be at most " + std::to_string(kMaxDealFileName) + " characters long: " + name);
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        return Outcome::refused(Reason::NotFound, source.string() + " does not exist");
    fs::path target = dealsFolder(programFolder) / name;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        return Outcome::refused(Reason::Failed,
                                "Cannot create " + target.parent_path().string() + ": " + ec.message());
    // Copying a file onto itself is an error, so a source that already is the stored copy skips
    // the copy. When the target does not exist yet, equivalent returns false, and copy_file
    // replaces the error it set.
    if (!fs::equivalent(source, target, ec)) {
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        if (ec)
            return Outcome::refused(Reason::Failed, "Cannot copy " + source.string() + " to " +
                                                        target.string() + ": " + ec.message());
    }
    return name;
}

DealSet sessionDeals(const fs::path& programFolder, events::EventStore& store, int slot, int session) {
    auto names = sessionDealNames(store, slot);
    DealSet set;
    if (session < 1 || session > static_cast<int>(names.size()) ||
        names[static_cast<size_t>(session - 1)].empty()) {
        set.problems.push_back({0, "No deal file is attached to session " + std::to_string(session)});
        return set;
    }
    fs::path path = dealPath(programFolder, names[static_cast<size_t>(session - 1)]);
    if (path.empty()) {
        set.problems.push_back({0, "The deal file name " + names[static_cast<size_t>(session - 1)] +
                                       " is not a plain file name"});
        return set;
    }
    return readDeals(path);
}

fs::path writeHandsFile(const fs::path& programFolder, const fs::path& dealFile, const DealSet& set) {
    fs::path target = dealsFolder(programFolder) / "Hands.txt";
    std::error_code ec;
    // A failure to make the folder is not reported here; it surfaces as the stream failing to
    // open, which throws below.
    fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    std::string text = handRecordText(dealFile, set);
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush())
        throw app::FileError("Cannot write " + target.string());
    return target;
}

}  // namespace kestrova::deals
