#pragma once
#include <memory>

#include "Screen.h"
#include "entry/MatchResults.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;
class QTableWidget;

namespace kestrova::ui {

/// "Match Results": one result per match (IMPs, VPs or points) keyed by team number, with the
/// running totals, the information grid, the matches awaited and the big screen. Every decision is
/// made by entry::MatchResults; this screen shows its state and passes the typed values on.
class MatchResultsScreen : public Screen {
    Q_OBJECT
  public:
    explicit MatchResultsScreen(MainWindow& shell);
    QString caption() const override;

    entry::MatchResults& core() { return *mr_; }
    /// Prints the grid as the report "Match Scores".
    void printTo(QPrinter& printer);
    /// The big-screen window (created when first needed; null before).
    QWidget* bigScreenWindow() const { return bigScreen_; }

  private:
    void chooseRound(int index);
    void teamEntered();
    void resultEntered();
    void splitEntered();
    void printScores();
    void okClicked();
    void cancelClicked();
    /// Shows the grid, the totals, the information grid, the awaited list and the entry boxes.
    void refresh();
    void refreshEntry();
    void showBigScreen();
    void afterEntry(bool stored);

    std::unique_ptr<entry::MatchResults> mr_;
    QComboBox* roundCombo_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLineEdit* teamEdit_ = nullptr;
    QLabel* opponentLabel_ = nullptr;
    QLabel* teamTotalLabel_ = nullptr;
    QLabel* opponentTotalLabel_ = nullptr;
    QLabel* resultLabel_ = nullptr;
    QLineEdit* resultEdit_ = nullptr;
    QLineEdit* splitTeamEdit_ = nullptr;
    QLineEdit* splitOpponentEdit_ = nullptr;
    QTableWidget* totals_ = nullptr;
    QTableWidget* info_ = nullptr;
    QLabel* awaitLabel_ = nullptr;
    QListWidget* awaiting_ = nullptr;
    QCheckBox* bigScreenCheck_ = nullptr;
    QWidget* bigScreen_ = nullptr;
    QLabel* bigScreenText_ = nullptr;
    bool filling_ = false;
};

}  // namespace kestrova::ui
