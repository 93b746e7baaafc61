#include "reports/EntryReports.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "entry/MatchResults.h"
#include "entry/ScoreEntry.h"

namespace kestrova::reports {

Grid scoresGrid(const entry::ScoreEntry& se) {
    Grid g;
    g.title = "Board";
    g.saveName = "Scores";
    std::string caption =
        se.sectionName() + " Round " + std::to_string(se.round()) + " Table " + std::to_string(se.table());
    g.addTitle("Scores: " + caption);
    std::vector<GridCell> heads;
    for (const auto& h : se.scoreHeads()) heads.push_back({h, Align::Left, true});
    if (!heads.empty()) g.addRow(heads, true);
    for (const auto& r : se.rows()) {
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

std::string writeScoresText(const entry::ScoreEntry& se, const std::filesystem::path& reportsFolder) {
    auto g = scoresGrid(se);
    std::vector<size_t> widths(static_cast<size_t>(g.columnCount()), 0);
    for (const auto& r : g.rows)
        if (!r.merged)
            for (size_t i = 0; i < r.cells.size(); ++i)
                widths[i] = std::max(widths[i], r.cells[i].text.size());
    std::string text;
    for (const auto& r : g.rows) {
        if (r.merged) {
            text += r.cells.empty() ? "" : r.cells[0].text;
        } else {
            for (size_t i = 0; i < r.cells.size(); ++i) {
                const auto& c = r.cells[i];
                std::string pad(widths[i] - c.text.size(), ' ');
                text += (c.align == Align::Right ? pad + c.text : c.text + pad) + "  ";
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
        }
        text += "\n";
    }
    auto path = reportsFolder / (g.saveName + ".txt");
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw app::FileError("Cannot write " + path.string());
    return path.string();
}

Grid matchScoresGrid(const entry::MatchResults& mr, const std::string& eventHeaderShort) {
    Grid g;
    g.title = "Match Scores";
    g.saveName = "MatchScores";
    if (!app::trim(eventHeaderShort).empty()) g.addTitle(eventHeaderShort);
    g.addTitle("Match Scores Round " + std::to_string(mr.round()));
    std::vector<GridCell> heads;
    for (auto& h : mr.columnHeads()) heads.push_back({h, Align::Left, true});
    g.addRow(heads, true);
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
