/*
 * Builds the printable grids of the entry screens and writes the table's score grid as a text
 * file. scoresGrid copies the section, round, table, score heads and rows of a TableView into a
 * titled Grid. writeScoresText renders that grid through gridText and hands the text to
 * writeReportFile. matchScoresGrid turns each row of MatchResults into a grid row whose first cell
 * is left-aligned and whose other cells are right-aligned.
 */
#include "reports/EntryReports.h"

#include <vector>

#include "app/TextUtil.h"
#include "entry/MatchResults.h"
#include "entry/TableView.h"
#include "reports/GridWriters.h"

namespace kestrova::reports {

Grid scoresGrid(const entry::TableView& se) {
    Grid g;
    g.title = "Board";
    g.saveName = "Scores";
    std::string caption =
        se.sectionName() + " Round " + std::to_string(se.round()) + " Table " + std::to_string(se.table());
    g.addTitle("Scores: " + caption);
    std::vector<GridCell> heads;
    for (const auto& h : se.scoreHeads()) heads.push_back({h, Align::Left, true});
    // The head row is added only when the view gives heads, so an empty head list leaves no blank
    // heading row.
    if (!heads.empty()) g.addRow(heads, true);
    for (const auto& r : se.rows()) {
        // Each row gives ten cells in a fixed order. The board and the five score figures are
        // right-aligned, and the others take GridCell's default left alignment.
        g.addRow({{std::to_string(r.shownBoard), Align::Right},
                  {r.vul},
                  {r.contract},
                  {r.by},
                  {r.lead},
                  {r.nsPlus, Align::Right},
                  {r.nsMinus, Align::Right},
                  {r.nsImp, Align::Right},
                  {r.ewImp, Align::Right},
                  {r.score, Align::Right}});
    }
    return g;
}

std::string writeScoresText(const entry::TableView& se, const std::filesystem::path& reportsFolder) {
    const Grid g = scoresGrid(se);
    const auto path = reportsFolder / (g.saveName + ".txt");
    // The cells are not trimmed, so any blanks the view puts around a cell count towards its
    // column's width.
    writeReportFile(path, gridText(g, TextOptions{2, false}));
    return path.string();
}

Grid matchScoresGrid(const entry::MatchResults& mr, const std::string& eventHeaderShort) {
    Grid g;
    g.title = "Match Scores";
    g.saveName = "MatchScores";
    // The event header is a title only when it is not blank after trimming, but the round title is
    // always added.
    if (!app::trim(eventHeaderShort).empty()) g.addTitle(eventHeaderShort);
    g.addTitle("Match Scores Round " + std::to_string(mr.round()));
    std::vector<GridCell> heads;
    for (auto& h : mr.columnHeads()) heads.push_back({h, Align::Left, true});
    g.addRow(heads, true);
    // Only the count of rows() is used here, and each row's texts come from rowCells by index.
    for (int i = 0; i < static_cast<int>(mr.rows().size()); ++i) {
        std::vector<GridCell> cells;
        auto texts = mr.rowCells(i);
        for (size_t c = 0; c < texts.size(); ++c)
            cells.push_back({texts[c], c == 0 ? Align::Left : Align::Right, false});
        g.addRow(cells);
    }
    return g;
}

}  // namespace kestrova::reports
