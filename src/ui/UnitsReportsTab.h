#pragma once
// The units screen's "Reports/Names" tab: the player names read from and written to the units, the
// displays of the ranking, assignments, travellers and match scores with their options, and the
// suspicious scores to check.
#include <string>
#include <vector>

#include "ScreenTab.h"
#include "publish/UnitDisplays.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

namespace kestrova::ui {

class UnitsReportsTab : public ScreenTab {
  public:
    explicit UnitsReportsTab(Screen& screen);

    /// The display chosen in "Cycle" from the settings.
    void loadSettings();
    /// The display chosen in "Cycle" kept in the settings.
    void saveSettings();
    /// Receiving stopped or started: the names are read and written only while receiving.
    void setReceiving(bool on);

    void readNames();
    void writeNames();
    void showNames();
    void printOddResults();
    /// One read of new player numbers (what the numbers timer does).
    void receiveNumbers();
    /// The names received so far forgotten (a new unit database).
    void clearNames();
    void refreshSuspicious();

    /// True when "Ranks" is ticked: the ranking is shown as new results are stored.
    bool ranksTicked() const;
    /// The display chosen in "Cycle".
    publish::UnitDisplay display() const;
    /// The ticked "Ranking Options".
    publish::UnitRanksOptions rankingOptions() const;
    /// The display buttons on or off (off while a display is built).
    void setDisplayButtonsEnabled(bool on);

    /// Called when a display button is pressed, with its report.
    std::function<void(publish::UnitReport report)> onReport;

  private:
    void addNames(const std::vector<std::string>& lines);

    QPushButton *readNames_ = nullptr, *writeNames_ = nullptr;
    QCheckBox *addVisitors_ = nullptr, *ranks_ = nullptr;
    QComboBox* cycle_ = nullptr;
    QPlainTextEdit* names_ = nullptr;
    QCheckBox *optAssigns_ = nullptr, *optTeamOrder_ = nullptr, *optTeamOnly_ = nullptr,
              *optExcAdjusts_ = nullptr, *optOmitInPlay_ = nullptr;
    std::vector<QPushButton*> displayButtons_;
    QTreeWidget* suspicious_ = nullptr;
    std::vector<std::string> namesList_;
};

}  // namespace kestrova::ui
