#pragma once
#include <functional>
#include <vector>

#include "Screen.h"
#include "events/EventRecord.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrinter;
class QSpinBox;
class QTableWidget;

namespace kestrova::ui {

/// "MP Scale": the event's masterpoint scale, its EBU and special award tables and the local and
/// match-win awards. OK checks the whole scale and stores it on the event.
class MasterpointScaleScreen : public Screen {
    Q_OBJECT
  public:
    explicit MasterpointScaleScreen(MainWindow& shell);
    QString caption() const override { return "MP Scale"; }

    QComboBox* scale() const { return scale_; }
    QTableWidget* ebuGrid() const { return ebu_; }
    QTableWidget* spGrid() const { return sp_; }

    /// OK: stores a valid scale and returns to the event details; an invalid one asks "Do you want to
    /// correct the invalid Scale?" (Yes stays, No leaves without storing).
    void ok();
    void cancel();
    void storeDefaults();
    void restoreDefaults();
    /// "Clear All Grid Entries".
    void clearGrids();
    /// The printing commands: the award list by place of the scale `code` ("EB", "SP" or "CG") for the
    /// values on the screen, sent where "Output To" says.
    void printScale(const std::string& code);

    QComboBox* boardsPlayed() const { return boards_; }
    QComboBox* outputTo() const { return outputTo_; }
    /// Sets up the printer when "Output To" is "Printer"; false cancels quietly. The screen shows the
    /// printer dialog; tests print into a PDF file instead.
    std::function<bool(QPrinter&)> choosePrinter;

  private:
    void fill(const events::EventRecord& ev);
    /// The screen's values as KEY=VALUE settings of the scale.
    std::vector<std::string> values() const;

    QComboBox* scale_ = nullptr;
    QComboBox* eventType_ = nullptr;
    QComboBox* winAward_ = nullptr;
    QComboBox* clubFactor_ = nullptr;
    QComboBox* boards_ = nullptr;
    QComboBox* outputTo_ = nullptr;
    QCheckBox* smallStep_ = nullptr;
    QCheckBox* blue_ = nullptr;
    QCheckBox* stratified_ = nullptr;
    QCheckBox* quarter_ = nullptr;
    QCheckBox* deduct_ = nullptr;
    QSpinBox* tables_ = nullptr;
    QTableWidget* ebu_ = nullptr;
    QTableWidget* sp_ = nullptr;
    std::vector<QLineEdit*> local_;
};

}  // namespace kestrova::ui
