#pragma once
// The units screen: the unit database of the session created and its movement updated, the control
// program started (or the simulator where there is none), the results and player numbers received on
// timers, the boards still in play, the suspicious scores, the ranks display, the database's tables
// and the unit settings. Each tab is a widget of its own; the screen holds them, the receiving
// timers and the wiring between the tabs.
#include <QTimer>

#include "Screen.h"

class QLabel;
class QTabWidget;

namespace kestrova::publish {
enum class UnitReport;
}

namespace kestrova::ui {

class UnitsAdminTab;
class UnitsDatabaseTab;
class UnitsReportsTab;
class UnitsResultsTab;

class UnitsScreen : public Screen {
    Q_OBJECT
  public:
    explicit UnitsScreen(MainWindow& shell);
    QString caption() const override;

    void restart();
    void returnToMenu();
    void showRanks();
    /// Shows a report by the display chosen in "Cycle" (the ranking also goes to the web with an
    /// update ticked); the timers pause meanwhile, and a scrolling page holds the scroll timer.
    void showReport(publish::UnitReport report);
    /// Runs while a scrolling display is left to scroll.
    const QTimer& scrollTimer() const { return scroll_; }
    /// One read of new results and their storing (what the results timer does).
    void receiveResults();
    /// One read of new player numbers (what the numbers timer does).
    void receiveNumbers();

    bool receiving() const;
    /// Waits for a simulator started from here to finish.
    void waitForSimulator();

  private:
    void initialise();
    void startReceiving();

    QTabWidget* tabs_ = nullptr;
    QLabel *status_ = nullptr, *latest_ = nullptr;
    UnitsResultsTab* results_ = nullptr;
    UnitsAdminTab* admin_ = nullptr;
    UnitsReportsTab* reports_ = nullptr;
    UnitsDatabaseTab* database_ = nullptr;
    QTimer scores_, numbers_, scroll_;
};

}  // namespace kestrova::ui
