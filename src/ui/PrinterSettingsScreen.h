#pragma once
// "Set Printer Properties": the printer, the printer font, size and orientation of every report kind,
// the entries per page and the left margin, the colours and fonts of the web tables, and the
// scrolling display; the A4, A3 and fan-fold defaults. "Return to Display Reports" saves them.
#include <QColor>
#include <QFont>
#include <array>
#include <functional>
#include <optional>

#include "Screen.h"
#include "reports/PrinterSettings.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;

namespace kestrova::ui {

class PrinterSettingsScreen : public Screen {
    Q_OBJECT
  public:
    explicit PrinterSettingsScreen(MainWindow& shell);
    QString caption() const override { return "Set Printer Properties"; }

    /// The values on screen.
    const reports::PrinterSettings& settings() const { return s_; }
    /// Saves every value and goes back to the reports screen.
    void returnToReports();

    /// The colour and font choosers (the platform's dialogs; tests answer them).
    std::function<std::optional<QColor>(const QColor&, const QString&)> chooseColour;
    std::function<std::optional<QFont>(const QFont&, const QString&)> chooseFont;

  private:
    void show_();
    void setPreset(reports::PaperPreset preset);
    void setKindFont(int kind);
    void setHtmColour(std::string reports::PrinterSettings::*colour, const QString& title);
    void setHtmFont(std::string reports::PrinterSettings::*name, int reports::PrinterSettings::*size,
                    const QString& title);

    reports::PrinterSettings s_;
    QListWidget* printers_ = nullptr;
    std::array<QLabel*, reports::kPrintKinds> fontLabels_{};
    std::array<QComboBox*, reports::kPrintKinds> orientations_{};
    QComboBox *checkPerPage_ = nullptr, *assignsPerPage_ = nullptr;
    QDoubleSpinBox* margin_ = nullptr;
    std::array<QLabel*, 5> samples_{};
    QLabel *notePadLabel_ = nullptr, *ranksFontLabel_ = nullptr, *normalFontLabel_ = nullptr;
    QComboBox *scrollLines_ = nullptr, *scrollSpeed_ = nullptr, *scrollWait_ = nullptr,
              *scrollTime_ = nullptr;
    bool filling_ = false;
};

}  // namespace kestrova::ui
