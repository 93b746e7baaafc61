#pragma once
// The units screen: the unit database of the session created and its movement updated, the control
// program started (or the simulator where there is none), the results and player numbers received on
// timers, the boards still in play, the suspicious scores, the ranks display, the database's tables
// and the unit settings.
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "Screen.h"
#include "units/ResultPoller.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace kestrova::publish {
enum class UnitReport;
}

namespace kestrova::ui {

class UnitsScreen : public Screen {
    Q_OBJECT
  public:
    explicit UnitsScreen(MainWindow& shell);
    ~UnitsScreen() override;
    QString caption() const override;

    void createDatabase();
    void updateMovement();
    void launchControlProgram();
    void readAllResults();
    void restart();
    void returnToMenu();
    void resetUnits();
    void readNames();
    void writeNames();
    void showNames();
    void showRanks();
    /// Shows a report by the display chosen in "Cycle" (the ranking also goes to the web with an
    /// update ticked); the timers pause meanwhile, and a scrolling page holds the scroll timer.
    void showReport(publish::UnitReport report);
    /// Runs while a scrolling display is left to scroll.
    const QTimer& scrollTimer() const { return scroll_; }
    void printOddResults();
    void printTable();
    void testUpload();
    /// Sends the ranking to the results pages ("BridgeWebs Update") or by FTP to the web page of the
    /// "Web Update" boxes, and logs what happened.
    void uploadLiveRanks();
    /// One read of new results and their storing (what the results timer does).
    void receiveResults();
    /// One read of new player numbers (what the numbers timer does).
    void receiveNumbers();

    bool receiving() const;
    /// Waits for a simulator started from here to finish.
    void waitForSimulator();

  private:
    QWidget* resultsTab();
    QWidget* adminTab();
    QWidget* reportsTab();
    QWidget* databaseTab();
    void initialise();
    void startReceiving();
    void refreshResults();
    void refreshBoards();
    void refreshSuspicious();
    void refreshTableViewer();
    void refreshSections();
    void refreshLabels();
    void unitTypeChanged();
    int chosenSession() const;
    void offerSimulator();

    QTabWidget* tabs_ = nullptr;
    QLabel *status_ = nullptr, *latest_ = nullptr, *numbersLabel_ = nullptr, *sourceLabel_ = nullptr,
           *programLabel_ = nullptr;
    QLineEdit *databaseEdit_ = nullptr, *programEdit_ = nullptr, *nationalEdit_ = nullptr;
    QLineEdit *hostEdit_ = nullptr, *userEdit_ = nullptr, *pageEdit_ = nullptr, *passwordEdit_ = nullptr;
    QComboBox *session_ = nullptr, *section_ = nullptr, *updateFrom_ = nullptr, *receiveUpTo_ = nullptr,
              *unitType_ = nullptr, *table_ = nullptr, *cycle_ = nullptr;
    QPushButton *create_ = nullptr, *launch_ = nullptr, *readAll_ = nullptr, *readNames_ = nullptr,
                *writeNames_ = nullptr, *options_ = nullptr, *reset_ = nullptr, *uploadLive_ = nullptr;
    QCheckBox *resetServer_ = nullptr, *addVisitors_ = nullptr, *ranks_ = nullptr, *webUpdate_ = nullptr,
              *bridgeWebs_ = nullptr;
    QRadioButton *roundInPlay_ = nullptr, *allMissing_ = nullptr;
    QTreeWidget *results_ = nullptr, *boards_ = nullptr, *suspicious_ = nullptr;
    QPlainTextEdit *names_ = nullptr, *uploadLog_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QCheckBox *optAssigns_ = nullptr, *optTeamOrder_ = nullptr, *optTeamOnly_ = nullptr,
              *optExcAdjusts_ = nullptr, *optOmitInPlay_ = nullptr;
    std::vector<QPushButton*> displayButtons_;
    QTimer scores_, numbers_, scroll_;
    std::unique_ptr<units::ResultPoller> poller_;
    std::vector<std::string> namesList_;
    std::atomic<bool> stopSimulator_{false};
    std::thread simulator_;
};

}  // namespace kestrova::ui
