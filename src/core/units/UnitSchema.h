#pragma once
// The tables of a unit database, in the order they are created, with their fields and types.
#include <string>
#include <vector>

#include "units/UnitDatabase.h"

namespace kestrova::units {

/// The unit types, in list order.
const std::vector<std::string>& unitTypes();

/// Every table of a unit database; the Results table only for Veltrix units.
std::vector<TableDef> unitTables(bool veltrix);

/// The fields a PlayerNumbers row is found by when it is marked read.
const std::vector<std::string>& playerNumberKey();

/// The names of the tables the table viewer offers, as captioned there, with the table each shows.
struct ViewerTable {
    std::string caption;
    std::string table;
};
std::vector<ViewerTable> viewerTables(bool veltrix);

/// Codes of Tables.UpdateFromRound.
inline constexpr int kNewMovement = 257;
inline constexpr int kOptionsChanged = 997;
inline constexpr int kResetUnits = 998;
/// Tables.Group of a table not in use.
inline constexpr int kUnusedGroup = 63;

}  // namespace kestrova::units
