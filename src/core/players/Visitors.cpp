/*
 * Adds players typed on the names sheet to the members file when their cell has no matching
 * record, either for every squad cell through the resumable AddVisitors step or for one cell
 * through updateVisitor. Both go through visit, which decides whether a cell needs a record, holds
 * back names already held by several records, creates a record from the split name and may hand
 * its pid to the update callback. AddVisitors keeps row_ and col_ between calls, so a call that
 * returns a question is resumed at the same cell; told_ gathers the messages of all those calls.
 */
#include "players/Visitors.h"

#include "app/TextUtil.h"
#include "players/Names.h"
#include "players/PlayerDatabase.h"
#include "players/Ranks.h"

namespace kestrova::players {

using app::Outcome;
using app::Reason;

namespace {

enum class Step { Next, Stop };

// Counts in-use records whose trimmed first name and surname match, ignoring case, so that a name
// held by more than one record is left for a manual update instead of gaining yet another record.
int recordsNamed(const MembersFile& file, const std::string& first, const std::string& surname) {
    const std::string f = app::toUpper(app::trim(first)), s = app::toUpper(app::trim(surname));
    int n = 0;
    file.forEachInUse([&](const MemberRecord& r) {
        if (app::toUpper(app::trim(r.FirstName)) == f && app::toUpper(app::trim(r.Surname)) == s) ++n;
    });
    return n;
}

/// Visits the cell at `row`, `col`: adds its player when he is not in the database. A name held by
/// several records gives back the warning (asked when `multiple` is given, told when it is not).
struct Visit {
    // Next lets the caller go on to the following cell; Stop ends the run.
    Step step = Step::Next;
    // Set only when visit is not single: the OK/Cancel question the caller must have answered
    // before going on.
    std::optional<app::Question> multiple;
};
Visit visit(NamesSheet& sheet, MembersFile& file, int row, int col, const UpdateFromList& update,
            app::Told& told, bool single) {
    const NameCell& cell = sheet.rows()
                               .at(static_cast<size_t>(row))
                               .cells.at(static_cast<size_t>(col - NamesSheet::kFirstPlayerColumn));
    const std::string text = app::trim(cell.text);
    // An empty cell has nothing to add; the default Visit carries on.
    if (text.empty()) return {};
    const MemberRecord found = sheet.details(row, col);
    // A cell entered as a number counts as not found when its cleaned number differs from the
    // resolved record's, so a record is added even though details found a PID. For example, entry
    // "00123" cleans to "123", and a stored "123" matches, so the cell is skipped.
    const bool numberDiffers =
        isNumberEntry(app::trim(cell.entry)) && cleanNumber(cell.entry) != cleanNumber(found.NBONumber);
    if (found.PID != 0 && !numberDiffers) return {};
    auto [first, surname] = splitName(text);
    // One cell (single) is told and stopped; the list run gets a question instead.
    if (recordsNamed(file, first, surname) > 1) {
        if (single) {
            told.tell(
                "You must manually update " + text + " in the Player Database as there are multiple entries!",
                app::Icon::Warning);
            return {Step::Stop, std::nullopt};
        }
        // The id carries row and col, such as "multiple 2 5", so each cell's answer is kept apart
        // in the answers.
        return {
            Step::Stop,
            app::Question{"multiple " + std::to_string(row) + " " + std::to_string(col),
                          "Warning: " + text +
                              " needs manual update as there are multiple entries in the Player Database!",
                          true, app::Icon::Warning, app::Choices::OkCancel}};
    }
    MemberRecord r = initialiseMember();
    r.FirstName = first;
    r.Surname = surname;
    const int pid = file.addMember(r);
    // A pid of 0 from addMember is reported as a full database and stops the run.
    if (pid == 0) {
        const Outcome full = playerDatabaseFull();
        told.tell(full.message, full.icon);
        return {Step::Stop, std::nullopt};
    }
    // An empty callback, as passed when searching was declined, leaves the new record as it was
    // added.
    if (update) {
        VisitorUpdate u = update(pid);
        if (u.chosen) sheet.pickPlayer(row, col, *u.chosen);
        if (u.abortAll) return {Step::Stop, std::nullopt};
    }
    return {};
}

}  // namespace

AddVisitors::AddVisitors(app::Context& ctx, NamesSheet& sheet, MembersFile& file, UpdateFromList update)
    : ctx_(ctx), sheet_(sheet), file_(file), update_(std::move(update)) {}

// The questions come in order: "visitors" must be Yes before "search" is asked, and Cancel on
// "search" declines the whole run.
app::Step<app::Told> AddVisitors::operator()(const app::Answers& answers) {
    const std::string nbo = ctx_.nbo;
    if (auto stop = app::unlessYes<app::Told>(
            answers,
            {"visitors", "Add Visitors (marked in yellow) to Player Database?\n(Visitors entered by " + nbo +
                             " number would have been automatically added)"}))
        return *stop;
    if (answers.cancelled("search")) return app::Told(Outcome::declined());
    const auto search = answers.of("search");
    if (!search)
        return app::Question{"search",
                             "Search " + nbo + " Database to include " + nbo + " number and details?", false,
                             app::Icon::Question, app::Choices::YesNoCancel};
    const UpdateFromList none;
    auto finished = [&] {
        told_.outcome = Outcome::done("Update complete");
        return told_;
    };
    // row_ and col_ are members, so the loop starts where an earlier call returned; the increment
    // resets the column at each new row.
    for (; row_ < static_cast<int>(sheet_.rows().size()); ++row_, col_ = NamesSheet::kFirstPlayerColumn)
        for (; col_ < NamesSheet::kColumns; ++col_) {
            Visit v = visit(sheet_, file_, row_, col_, *search ? update_ : none, told_, false);
            if (v.multiple) {
                // The warning's answer: OK leaves the cell and goes on, Cancel ends the run.
                const auto ok = answers.of(v.multiple->id);
                // Returning here leaves row_ and col_ on this cell; the next call visits it again,
                // gets the same question back, and now finds its answer.
                if (!ok) return *v.multiple;
                v.step = *ok ? Step::Next : Step::Stop;
            }
            // A stop from Cancel, a full database or abortAll still finishes as done; the messages
            // already told stay in told_.
            if (v.step == Step::Stop) return finished();
        }
    return finished();
}

app::Told updateVisitor(NamesSheet& sheet, MembersFile& file, int row, int col,
                        const UpdateFromList& update) {
    // The range is checked first because visit reaches the cell through at(), which throws outside
    // the rows and cells.
    if (row < 0 || row >= static_cast<int>(sheet.rows().size()) || col < NamesSheet::kFirstPlayerColumn ||
        col >= NamesSheet::kColumns)
        return Outcome::refused(Reason::Invalid, "Please select a player");
    app::Told told;
    // With single set, visit never returns a question, so its result can be ignored; any warning
    // is already in told.
    visit(sheet, file, row, col, update, told, true);
    told.outcome = Outcome::done("Update complete");
    return told;
}

}  // namespace kestrova::players
