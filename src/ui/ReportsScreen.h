#pragma once
// The reports screen: the report, its options, the round, section and session, where it goes, and
// the commands that write it and show, print or preview it.
#include <QPointer>
#include <QPrinter>
#include <array>
#include <functional>
#include <map>

#include "Screen.h"
#include "reports/ReportsMenu.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace kestrova::ui {

class RankHistoryChart;

class ReportsScreen : public Screen {
    Q_OBJECT
  public:
    explicit ReportsScreen(MainWindow& shell);
    QString caption() const override;

    /// Runs an output command with the choices on screen: the questions it needs, the report
    /// written, then shown, printed or previewed. False when nothing was written.
    bool run(reports::OutputCommand command);
    /// The choices on screen.
    reports::ReportChoices choices();

    /// Sets up the printer for "Send To Printer"; false cancels quietly. The screen shows the printer
    /// dialog; tests print into a PDF file instead.
    std::function<bool(QPrinter&)> choosePrinter;
    /// The file the last command wrote.
    const QString& lastFile() const { return lastFile_; }
    /// "Show Chart" of the history: each team's place after every round; the window it opened.
    void showHistoryChart();
    RankHistoryChart* historyChart() const;

  private:
    void fill();
    void itemChanged();
    void storeChoices();
    QCheckBox* option(QLayout* layout, const QString& caption, const char* name);
    /// The option pages of travellers, check slips, assignments and history (ReportsScreenTables.cpp).
    void addTableReportPages();
    /// "Find Player": the name or part of it, and the button that lists the events it appears in.
    void addFindPlayer(QBoxLayout* layout);
    void fillTableReportOptions(const reports::ReportChoices& c);
    void readTableReportOptions(reports::ReportChoices& c);
    /// The option page of a menu entry of those reports, or -1.
    int tableReportPage(reports::MenuItem item) const;
    /// The question the report asks first (hand records, an unfinished round); false stops.
    bool confirmTableReport(const reports::ReportChoices& c, reports::OutputCommand command);

    reports::ReportsScreenFigures figures_;
    std::array<QRadioButton*, reports::kMenuItems> items_{};
    std::array<QRadioButton*, 6> printTo_{};
    QStackedWidget* optionPages_ = nullptr;
    std::map<std::string, QCheckBox*> checks_;
    QLineEdit *category_ = nullptr, *note_ = nullptr;
    QComboBox *round_ = nullptr, *section_ = nullptr, *session_ = nullptr, *team_ = nullptr,
              *fromBoard_ = nullptr, *toBoard_ = nullptr;
    QTableWidget* figuresGrid_ = nullptr;
    QString lastFile_;
    std::map<reports::MenuItem, int> tablePages_;
    QPointer<RankHistoryChart> chart_;
};

}  // namespace kestrova::ui
