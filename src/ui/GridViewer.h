#pragma once
// The grid viewer: a copy of a screen's grid or list, with its exports (CSV, web table, web text,
// Excel, spreadsheet, text, PDF), the grid printed as a picture, and a larger or smaller font.
#include <QMainWindow>

#include "reports/Grid.h"
#include "reports/GridWriters.h"

class QPrinter;
class QTableWidget;

namespace kestrova::ui {

class MainWindow;

class GridViewer : public QMainWindow {
    Q_OBJECT
  public:
    /// A viewer of `grid` (its title as caption, its save name as the stem of the files written).
    GridViewer(MainWindow& shell, reports::Grid grid);
    /// Copies `grid` into a new viewer and shows it.
    static GridViewer* showGrid(MainWindow& shell, reports::Grid grid);

    /// A screen's table as a grid: the column captions as a heading row, then every
    /// row with its cells' text and alignment; `title` is the caption, `saveName` the file stem.
    static reports::Grid gridOf(const QTableWidget* table, const std::string& title,
                                const std::string& saveName);

    QTableWidget* table() const { return table_; }
    const reports::Grid& grid() const { return grid_; }
    int fontSize() const { return fontSize_; }

    /// Writes the grid in `format` to the reports folder (the save name and the format's extension)
    /// and opens it: a web table in the browser, a text file in the text viewer, the others with
    /// their program. "Web Text" is the web table scrolling. Gives the file written ("" on failure,
    /// which is reported).
    QString save(reports::Format format, bool webText = false);
    /// Prints the grid as a picture (`FlexPrint`) in the printer's orientation.
    int printTo(QPrinter& printer);
    /// "+ FontSize" / "- FontSize": the font one point larger or smaller (6 to 24), rows and columns
    /// fitted again.
    void changeFontSize(int delta);

  private:
    void fill();
    void gridPrint();

    MainWindow& shell_;
    reports::Grid grid_;
    QTableWidget* table_;
    int fontSize_ = 10;
};

}  // namespace kestrova::ui
