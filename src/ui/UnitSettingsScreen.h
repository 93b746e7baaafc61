#pragma once
// The unit options screen: what the table-top units show, what the players enter and what the
// director may do, kept under Wex/"Settings" and written to the unit database's Settings table.
#include <map>
#include <string>

#include "Screen.h"
#include "units/UnitOptions.h"

class QTabWidget;

namespace kestrova::ui {

class UnitSettingsScreen : public Screen {
    Q_OBJECT
  public:
    explicit UnitSettingsScreen(MainWindow& shell);
    QString caption() const override;

    void ok();
    void cancel();
    void storeClubDefaults();
    void restoreClubDefaults();
    void restoreSwissDefaults();

    /// The values on the screen, by key.
    units::OptionValues shown() const;
    void show(const units::OptionValues& values);

  private:
    std::vector<units::UnitOption> options_;
    std::map<std::string, QWidget*> controls_;
    QTabWidget* tabs_ = nullptr;
};

}  // namespace kestrova::ui
