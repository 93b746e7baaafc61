#pragma once
#include "Screen.h"

class QPushButton;

namespace kestrova::ui {

/// "MAIN MENU": the event list and the club-wide screens.
class frmMainMenu : public Screen {
    Q_OBJECT
  public:
    explicit frmMainMenu(MainWindow& shell);
    QString caption() const override;

    /// "Exit": the automatic backup when it is due, then the program ends.
    void exitProgram();

  private:
    QPushButton* addCommand(const QString& text, const char* objectName, const std::string& screen);
};

}  // namespace kestrova::ui
