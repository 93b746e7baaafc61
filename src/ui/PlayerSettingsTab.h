#pragma once
// The player database's "Settings" tab: the stratification levels by rank or grade, the club's number
// and password at the NBO, the club's code and password at the results pages, and how the players
// are brought up to date from the NBO's member list.
#include <array>
#include <string>
#include <vector>

#include "ScreenTab.h"
#include "publish/BridgeWebs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kestrova::ui {

class PlayerSettingsTab : public ScreenTab {
  public:
    explicit PlayerSettingsTab(Screen& screen);

    /// The levels of NBO `code`, whose ranks are `titles`, from the settings.
    void showNbo(const std::string& code, const std::vector<std::string>& titles);
    /// Everything on the tab kept in the settings (the passwords are kept for this run only).
    void save();
    /// The club's password at the NBO as typed.
    std::string clubPassword() const;
    /// The club's code and password at the results pages as typed.
    publish::BridgeWebsAccount bridgeWebsAccount() const;

  private:
    QRadioButton* byRank_ = nullptr;
    QRadioButton* byGrade_ = nullptr;
    std::array<QComboBox*, 3> rankThresholds_{};
    std::array<QComboBox*, 3> gradeThresholds_{};
    QCheckBox* setHandicaps_ = nullptr;
    QCheckBox* omitNonMembers_ = nullptr;
    QCheckBox* clubOnly_ = nullptr;
    QCheckBox* reportOnly_ = nullptr;
    QCheckBox* pidCheck_ = nullptr;
    QLineEdit* clubNumber_ = nullptr;
    QLineEdit* clubPassword_ = nullptr;
    QLineEdit* bridgeWebsClub_ = nullptr;
    QLineEdit* bridgeWebsPassword_ = nullptr;
};

}  // namespace kestrova::ui
