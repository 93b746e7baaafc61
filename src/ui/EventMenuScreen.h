#pragma once
#include <QPushButton>
#include <functional>
#include <map>

#include "Screen.h"

namespace kestrova::ui {

/// "EVENT MENU": every screen of the open event, enabled as the event allows.
class EventMenuScreen : public Screen {
    Q_OBJECT
  public:
    explicit EventMenuScreen(MainWindow& shell);
    QString caption() const override;

    /// The command buttons by object name (tests look at their enabled state).
    QPushButton* button(const QString& objectName) const { return findChild<QPushButton*>(objectName); }

  private:
    QPushButton* addCommand(const QString& text, const char* objectName, std::function<void()> open,
                            bool allowed);
    void exitEvent();
    void unitScoring();
};

}  // namespace kestrova::ui
