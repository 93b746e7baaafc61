#pragma once
// The units screen's "Results" tab: the session, section and rounds chosen, the unit database created
// and its movement updated, the control program launched (or the simulator where there is none), all
// results read again, and the lists of the results received and the boards still in play.
#include <atomic>
#include <memory>
#include <thread>

#include "ScreenTab.h"
#include "units/ResultPoller.h"
#include "units/UnitSetup.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kestrova::ui {

class UnitsResultsTab : public ScreenTab {
  public:
    explicit UnitsResultsTab(Screen& screen);
    ~UnitsResultsTab() override;

    /// The sessions, sections and rounds of the open event offered, its current ones chosen.
    void fillChoices();

    void createDatabase();
    void updateMovement();
    void launchControlProgram();
    void readAllResults();
    /// Waits for a simulator started from here to finish.
    void waitForSimulator();

    /// The reader of the unit database in use, made on first use.
    units::ResultPoller& poller();
    /// The rounds received up to: 15 for "End of Play".
    int receiveUpTo() const;
    /// The session chosen (0 for an event of one session).
    int chosenSession() const;
    /// The database in use shown; `receiving` keeps "Create Database" off.
    void showDatabase(const QString& path, bool receiving);
    /// Receiving stopped (the buttons of a new start) or started (those of a database in use).
    void setReceiving(bool on);

    void refreshResults();
    void refreshBoards();

    /// Called when a unit database was made or taken up again for the session (`created` when it is
    /// a new one), before the lists are shown again.
    std::function<void(bool created)> onDatabaseCreated;
    /// Called on "Restart".
    std::function<void()> onRestart;
    /// Called with the time of the latest result read.
    std::function<void(const QString&)> onLatestResult;

  private:
    /// The session, the round to update from and the section chosen.
    units::UnitRequest chosenRequest() const;
    void refreshSections();
    void offerSimulator();

    QComboBox *session_ = nullptr, *section_ = nullptr, *updateFrom_ = nullptr, *receiveUpTo_ = nullptr;
    QPushButton *create_ = nullptr, *launch_ = nullptr, *readAll_ = nullptr;
    QCheckBox* resetServer_ = nullptr;
    QLineEdit* databaseEdit_ = nullptr;
    QRadioButton *roundInPlay_ = nullptr, *allMissing_ = nullptr;
    QTreeWidget *results_ = nullptr, *boards_ = nullptr;
    std::unique_ptr<units::ResultPoller> poller_;
    std::atomic<bool> stopSimulator_{false};
    std::thread simulator_;
};

}  // namespace kestrova::ui
