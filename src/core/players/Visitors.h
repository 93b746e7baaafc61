#pragma once
// Players typed on the names screen who are not yet in the player database: "Add Visitors" for every
// squad cell and "Update Player" for one.
#include <functional>
#include <optional>
#include <utility>

#include "app/Context.h"
#include "app/Outcome.h"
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

/// "Add Visitors": after its two questions, every non-empty squad cell whose player is not in the
/// database, or whose stored number is not the record's, becomes a new record (first name and
/// surname of the cell), completed from the list through `update` when searching was chosen (a chosen
/// player replaces the cell's name and number). A name held by several records is left for a manual
/// update (the warning's Cancel stops). Done says "Update complete".
app::Outcome addVisitors(app::Context& ctx, NamesSheet& sheet, MembersFile& file,
                         const UpdateFromList& update);
/// "Update Player": the same for the cell at `row`, `col` only, without the questions; searching the
/// list when `update` is set.
app::Outcome updateVisitor(app::Context& ctx, NamesSheet& sheet, MembersFile& file, int row, int col,
                           const UpdateFromList& update);

}  // namespace kestrova::players
