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

int recordsNamed(const MembersFile& file, const std::string& first, const std::string& surname) {
    const std::string f = app::toUpper(app::trim(first)), s = app::toUpper(app::trim(surname));
    int n = 0;
    file.forEachInUse([&](const MemberRecord& r) {
        if (app::toUpper(app::trim(r.FirstName)) == f && app::toUpper(app::trim(r.Surname)) == s) ++n;
    });
    return n;
}

Step visit(app::Context& ctx, NamesSheet& sheet, MembersFile& file, int row, int col,
           const UpdateFromList& update, bool single) {
    const NameCell& cell = sheet.rows()
                               .at(static_cast<size_t>(row))
                               .cells.at(static_cast<size_t>(col - NamesSheet::kFirstPlayerColumn));
    const std::string text = app::trim(cell.text);
    if (text.empty()) return Step::Next;
    const MemberRecord found = sheet.details(row, col);
    const bool numberDiffers =
        isNumberEntry(app::trim(cell.entry)) && cleanNumber(cell.entry) != cleanNumber(found.NBONumber);
    if (found.PID != 0 && !numberDiffers) return Step::Next;
    auto [first, surname] = splitName(text);
    if (recordsNamed(file, first, surname) > 1) {
        if (single) {
            ctx.prompter.message(
                "You must manually update " + text + " in the Player Database as there are multiple entries!",
                app::Icon::Warning);
            return Step::Stop;
        }
        const auto a = ctx.prompter.ask(
            "Warning: " + text + " needs manual update as there are multiple entries in the Player Database!",
            app::Buttons::OkCancel, app::Answer::Ok, app::Icon::Warning);
        return a == app::Answer::Ok ? Step::Next : Step::Stop;
    }
    MemberRecord r = initialiseMember();
    r.FirstName = first;
    r.Surname = surname;
    const int pid = file.addMember(r);
    if (pid == 0) {
        playerDatabaseFull().show(ctx.prompter);
        return Step::Stop;
    }
    if (update) {
        VisitorUpdate u = update(pid);
        if (u.chosen) sheet.pickPlayer(row, col, *u.chosen);
        if (u.abortAll) return Step::Stop;
    }
    return Step::Next;
}

}  // namespace

Outcome addVisitors(app::Context& ctx, NamesSheet& sheet, MembersFile& file, const UpdateFromList& update) {
    const std::string nbo = ctx.nbo;
    if (!ctx.prompter.yes("Add Visitors (marked in yellow) to Player Database?\n(Visitors entered by " + nbo +
                          " number would have been automatically added)"))
        return Outcome::declined();
    const auto search =
        ctx.prompter.ask("Search " + nbo + " Database to include " + nbo + " number and details?",
                         app::Buttons::YesNoCancel, app::Answer::No);
    if (search == app::Answer::Cancel) return Outcome::declined();
    const UpdateFromList none;
    for (int row = 0; row < static_cast<int>(sheet.rows().size()); ++row)
        for (int col = NamesSheet::kFirstPlayerColumn; col < NamesSheet::kColumns; ++col)
            if (visit(ctx, sheet, file, row, col, search == app::Answer::Yes ? update : none, false) ==
                Step::Stop)
                return Outcome::done("Update complete");
    return Outcome::done("Update complete");
}

Outcome updateVisitor(app::Context& ctx, NamesSheet& sheet, MembersFile& file, int row, int col,
                      const UpdateFromList& update) {
    if (row < 0 || row >= static_cast<int>(sheet.rows().size()) || col < NamesSheet::kFirstPlayerColumn ||
        col >= NamesSheet::kColumns)
        return Outcome::refused(Reason::Invalid, "Please select a player");
    visit(ctx, sheet, file, row, col, update, true);
    return Outcome::done("Update complete");
}

}  // namespace kestrova::players
