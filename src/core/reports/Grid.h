#pragma once
// A plain grid of text cells, as the grid viewer shows and exports it: rows of cells, some of them
// merged title rows that span the whole width, a caption and the file name stem for saving.
#include <algorithm>
#include <string>
#include <vector>

namespace kestrova::reports {

enum class Align { Left, Right, Centre };

struct GridCell {
    std::string text;
    Align align = Align::Left;
    bool bold = false;
    /// A spreadsheet keeps it as text even when it reads as a number (a place next to "=2").
    bool asText = false;
    bool operator==(const GridCell&) const = default;
};

struct GridRow {
    std::vector<GridCell> cells;
    /// A title row: one text spanning every column (only the first cell is used).
    bool merged = false;
    /// A row of column heads.
    bool heading = false;
    bool operator==(const GridRow&) const = default;
};

struct Grid {
    /// The caption of the viewer.
    std::string title;
    std::vector<GridRow> rows;
    /// File name stem when the grid is saved (the export adds the extension).
    std::string saveName;

    /// The widest row that is not merged.
    int columnCount() const {
        size_t n = 0;
        for (const auto& r : rows)
            if (!r.merged) n = std::max(n, r.cells.size());
        return static_cast<int>(n);
    }
    GridRow& addTitle(std::string text) {
        rows.push_back(GridRow{{GridCell{std::move(text), Align::Left, true}}, true, false});
        return rows.back();
    }
    GridRow& addRow(std::vector<GridCell> cells, bool heading = false) {
        rows.push_back(GridRow{std::move(cells), false, heading});
        return rows.back();
    }
    bool operator==(const Grid&) const = default;
};

}  // namespace kestrova::reports
