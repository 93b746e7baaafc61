#pragma once
#include "Screen.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QTableWidget;

namespace kestrova::ui {

/// "Properties": each team's VP adjustment, category, strat level and carry-forward, and the players
/// of one team exempt from grading. OK stores the grid and returns to the event menu.
class PropertiesScreen : public Screen {
    Q_OBJECT
  public:
    explicit PropertiesScreen(MainWindow& shell);
    QString caption() const override;

    QTableWidget* grid() const { return grid_; }
    QComboBox* competitor() const { return competitor_; }
    QListWidget* members() const { return members_; }

    /// The grid's columns.
    enum Column { kTeam, kPlayer1, kAdj = 5, kCat, kStr, kCarry, kColumns };

    /// OK: stores the check boxes, the exemptions and the grid, then the event menu. A refused exemption
    /// or cell keeps the screen open.
    void ok();
    void cancel();
    /// "Set Default Strat Levels".
    void defaultStrats();
    /// "Print Properties": the table of the properties in the grid viewer.
    void printProperties();
    /// "Set Carry-Forward (from XML File)": the total scores of a result file into the "Adj" cells.
    void carryFromXml();

  private:
    void fill();
    void fillMembers();
    /// Checks a cell of "Adj" or "C/F" on leaving it: a refused value is shown and cleared.
    void cellChanged(int row, int column);
    bool storeGrid();

    QTableWidget* grid_ = nullptr;
    QComboBox* competitor_ = nullptr;
    QListWidget* members_ = nullptr;
    QCheckBox* rank_ = nullptr;
    QCheckBox* strat_ = nullptr;
    bool filling_ = false;
};

}  // namespace kestrova::ui
