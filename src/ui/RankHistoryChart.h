#pragma once
// The history's picture on the screen: each team's place after every round as a line chart, with a
// command that saves it as a PNG picture.
#include <QDialog>

#include "reports/TableReports.h"

class QChartView;

namespace kestrova::app {
class Prompter;
}

namespace kestrova::ui {

class RankHistoryChart : public QDialog {
    Q_OBJECT
  public:
    RankHistoryChart(const reports::RankChart& chart, app::Prompter& prompter, QWidget* parent = nullptr);

    /// Saves the chart as shown to `file` as a PNG picture; false when it cannot be written.
    bool savePng(const QString& file);
    QChartView* view() const { return view_; }

  private:
    app::Prompter& prompter_;
    QChartView* view_ = nullptr;
};

}  // namespace kestrova::ui
