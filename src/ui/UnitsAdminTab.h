#pragma once
// The units screen's "Admin" tab: the unit type, the control program and the national player database
// set, the unit options opened, the units reset, where player names come from, and the ranking sent to
// a web page or the results pages ("Web Update") with its log.
#include "ScreenTab.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kestrova::ui {

class UnitsAdminTab : public ScreenTab {
  public:
    explicit UnitsAdminTab(Screen& screen);

    /// The unit type, the programs' files and the web page's address from the settings.
    void loadSettings();
    /// The web page's address kept in the settings.
    void saveSettings();
    /// The member numbers and the name source from the settings.
    void refreshLabels();

    void resetUnits();
    void testUpload();
    /// True when the ranking goes to the web as it is shown ("Web Update" or "BridgeWebs Update").
    bool webUpdateTicked() const;
    /// Sends the ranking to the results pages ("BridgeWebs Update") or by FTP to the web page of the
    /// "Web Update" boxes, and logs what happened.
    void uploadLiveRanks();

    /// Called with the unit type chosen ("Bridgemate", "BridgeTab", ...).
    std::function<void(const std::string& type)> onUnitType;

  private:
    void unitTypeChanged();

    QComboBox* unitType_ = nullptr;
    QLabel *programLabel_ = nullptr, *numbersLabel_ = nullptr, *sourceLabel_ = nullptr;
    QLineEdit *programEdit_ = nullptr, *nationalEdit_ = nullptr;
    QLineEdit *hostEdit_ = nullptr, *userEdit_ = nullptr, *pageEdit_ = nullptr, *passwordEdit_ = nullptr;
    QPushButton *options_ = nullptr, *reset_ = nullptr, *uploadLive_ = nullptr;
    QCheckBox *webUpdate_ = nullptr, *bridgeWebs_ = nullptr;
    QPlainTextEdit* uploadLog_ = nullptr;
};

}  // namespace kestrova::ui
