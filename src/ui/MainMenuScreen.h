#pragma once
#include <functional>

#include "Screen.h"

class QPushButton;

namespace kestrova::ui {

/// "MAIN MENU": the event list and the club-wide screens.
class MainMenuScreen : public Screen {
    Q_OBJECT
  public:
    explicit MainMenuScreen(MainWindow& shell);
    QString caption() const override;

    /// "Exit": the automatic backup when it is due, then the program ends.
    void exitProgram();

  private:
    QPushButton* addCommand(const QString& text, const char* objectName, std::function<void()> open);
};

}  // namespace kestrova::ui
