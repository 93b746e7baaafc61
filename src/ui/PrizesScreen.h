#pragma once
#include "Screen.h"

class QTableWidget;

namespace kestrova::ui {

/// "Prizes": up to 12 prize rows of a category and a number of places. OK checks and stores them
/// (leading places first) and returns to the event details screen.
class PrizesScreen : public Screen {
    Q_OBJECT
  public:
    explicit PrizesScreen(MainWindow& shell);
    QString caption() const override;
    QTableWidget* grid() const { return grid_; }

    void ok();
    void cancel();
    /// "Clear Prize Grid Entries".
    void clear();

  private:
    QTableWidget* grid_ = nullptr;
};

}  // namespace kestrova::ui
