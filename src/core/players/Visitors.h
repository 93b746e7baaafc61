#pragma once
// Players typed on the names screen who are not yet in the player database: "Add Visitors" for every
// squad cell and "Update Player" for one.
#include <functional>
#include <optional>
#include <utility>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "app/Told.h"
#include "players/MembersFile.h"
#include "players/NamesSheet.h"

namespace kestrova::players {

/// What the completion of a new record from the NBO's list gave.
struct VisitorUpdate {
    std::optional<MemberRecord> chosen;  ///< the record saved from the list, when one was chosen
    bool abortAll = false;               ///< "Cancel All Updates"
};
/// Completes new record `pid` from the NBO's member list (the update screen).
using UpdateFromList = std::function<VisitorUpdate(int pid)>;

/// "Add Visitors", run until it needs no more answers. After its two questions ("visitors", then
/// "search" with Yes/No/Cancel: Cancel stops, No adds without searching) every non-empty squad cell
/// whose player is not in the database, or whose stored number is not the record's, becomes a new
/// record (first name and surname of the cell), completed from the list through `update` when
/// searching was chosen (a chosen player replaces the cell's name and number). A name held by several
/// records is left for a manual update: its warning (id "multiple <row> <col>", OK/Cancel) stops the
/// run, Cancel ending it. The object keeps the cell it stopped at, so a run again with the answer goes
/// on from there and adds each player once. Done says "Update complete".
class AddVisitors {
  public:
    AddVisitors(app::Context& ctx, NamesSheet& sheet, MembersFile& file, UpdateFromList update);
    app::Step<app::Told> operator()(const app::Answers& answers);

  private:
    app::Context& ctx_;
    NamesSheet& sheet_;
    MembersFile& file_;
    UpdateFromList update_;
    int row_ = 0, col_ = NamesSheet::kFirstPlayerColumn;  ///< the next cell to visit
    app::Told told_;
};
/// "Update Player": the same for the cell at `row`, `col` only, without the questions; searching the
/// list when `update` is set. A name held by several records is told to be updated by hand.
app::Told updateVisitor(NamesSheet& sheet, MembersFile& file, int row, int col, const UpdateFromList& update);

}  // namespace kestrova::players
