#pragma once
#include "Screen.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace kestrova::draw {
struct DrawChoices;
}

namespace kestrova::ui {

/// "Assignments": the draw of each round and its manual changes, present and missing teams, and
/// sitters. The draw, the checks and the lists are made by the core (scoring/draw); this screen shows
/// them and passes the scorer's choices on.
class AssignmentsScreen : public Screen {
    Q_OBJECT
  public:
    explicit AssignmentsScreen(MainWindow& shell);
    QString caption() const override;

    /// The round shown in the grid (0 when none).
    int shownRound() const;
    /// Shows the assignment of `round` in the grid.
    void showRound(int round);
    /// The ticks and options as the screen holds them.
    draw::DrawChoices choices() const;

    /// Grid editing: the selected team cells to the clipboard (and emptied by cut), or the clipboard
    /// into the cells from the current one.
    void copyCells(bool cut);
    void pasteCells();

  private:
    /// The round's assignment grid, the draw with its choices, the status and the reports.
    QWidget* buildAssignmentsTab();
    /// The present and missing teams.
    QWidget* buildTeamsTab();
    /// The sitters, the free tables and the notes on sitters.
    QWidget* buildSittersTab();
    void connectSignals(QPushButton* back);
    /// The remembered ticks and the rounds of the event.
    void loadChoices();
    /// "Show Ranks at Selected Round": the ranking after the round shown, with its match score.
    void showRanks();
    void drawClicked();
    void drawSelectedClicked();
    void changeAssignsClicked();
    void returnClicked();
    void presentClicked(int row);
    void missingClicked(int row);
    void sitterTeamClicked(int row);
    void freeTableClicked(int row);
    void sitterClicked(int row);
    /// `assignDetails`: the draw button, the options, the status and the figures.
    void refreshDetails();
    void refreshLists();
    /// `setSitterGrid`: the three sitter grids.
    void setSitterGrid();
    void gridMenu(const QPoint& pos);

    QTabWidget* tabs_ = nullptr;
    QComboBox* roundCombo_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* drawButton_ = nullptr;
    QPushButton* drawSelectedButton_ = nullptr;
    QPushButton* changeButton_ = nullptr;
    QRadioButton* acrossRadio_ = nullptr;
    QRadioButton* withinRadio_ = nullptr;
    QRadioButton* longRadio_ = nullptr;
    QRadioButton* shortRadio_ = nullptr;
    QCheckBox* danishCheck_ = nullptr;
    QCheckBox* rematchCheck_ = nullptr;
    QCheckBox* retripleCheck_ = nullptr;
    QCheckBox* sittersInTripleCheck_ = nullptr;
    QCheckBox* keepStartCheck_ = nullptr;
    QCheckBox* zigzagCheck_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* outlookLabel_ = nullptr;
    QLabel* teamsValue_ = nullptr;
    QLabel* roundsValue_ = nullptr;
    QLabel* completedValue_ = nullptr;
    QLabel* assignedValue_ = nullptr;
    QListWidget* presentList_ = nullptr;
    QListWidget* missingList_ = nullptr;
    QTableWidget* sitterTeamGrid_ = nullptr;
    QTableWidget* freeTableGrid_ = nullptr;
    QTableWidget* sitterGrid_ = nullptr;
    int roundToDraw_ = 0;
    int chosenSitterTeam_ = 0;
    bool filling_ = false;
};

}  // namespace kestrova::ui
