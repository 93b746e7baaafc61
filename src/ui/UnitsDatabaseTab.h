#pragma once
// The units screen's database tab: a table of the unit database shown as it stands, and printed to a
// text file.
#include "ScreenTab.h"

class QComboBox;

namespace kestrova::ui {

class UnitsDatabaseTab : public ScreenTab {
  public:
    explicit UnitsDatabaseTab(Screen& screen);

    /// The tables of the unit database of a unit type offered (`veltrix`: those of its own database).
    void showTables(bool veltrix);
    void refreshTableViewer();
    void printTable();

  private:
    QComboBox* table_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

}  // namespace kestrova::ui
