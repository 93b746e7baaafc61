#pragma once
#include <functional>
#include <optional>

#include "Screen.h"
#include "masterpoints/CreditFiles.h"

class QCheckBox;
class QComboBox;
class QPrinter;
class QLabel;
class QLineEdit;
class QListWidget;

namespace kestrova::ui {

/// "Electronic Masterpoints": the direct-credit files that carry the awards of events to the
/// masterpoint office, their serial number, and the certificates for players without a member number.
class MasterpointsScreen : public Screen {
    Q_OBJECT
  public:
    explicit MasterpointsScreen(MainWindow& shell);
    QString caption() const override { return "Electronic Masterpoints"; }

    QListWidget* files() const { return files_; }
    QListWidget* fileEvents() const { return fileEvents_; }
    QListWidget* currentEvents() const { return events_; }
    QLabel* fileName() const { return fileName_; }

    /// "Set DC FileName": the current file from the serial number; the file commands come alive.
    void setFileName();
    void addToFile();
    void finalise();
    void deleteFromFile();
    void emailFile();
    void printCertificates();
    /// "Process Rejects File": certificates for the awards of a file the masterpoint office sent back.
    void processRejects();
    /// "Output To" of the certificates: "Screen" or "Printer".
    QComboBox* outputTo() const { return outputTo_; }
    /// Sets up the printer for certificates sent to the printer; false cancels quietly. The screen shows
    /// the printer dialog; tests print into a PDF file instead.
    std::function<bool(QPrinter&)> choosePrinter;
    /// Enter in the serial or certificate number box.
    void changeSerial();
    void changeStartNo();

  private:
    void listFiles();
    void listFileEvents();
    masterpoints::CreditSettings creditSettings();
    /// The event chosen in the list, opened: its slot, or nothing once the reason has been shown.
    std::optional<int> openChosenEvent();
    void enableFileCommands(bool on);
    /// Sends certificate text where "Output To" says.
    void outputCertificates(const std::string& text);

    QLineEdit* clubName_ = nullptr;
    QLineEdit* clubNumber_ = nullptr;
    QLineEdit* serial_ = nullptr;
    QLineEdit* prefix_ = nullptr;
    QLineEdit* startNo_ = nullptr;
    QCheckBox* nonNbo_ = nullptr;
    QComboBox* outputTo_ = nullptr;
    QListWidget* files_ = nullptr;
    QListWidget* fileEvents_ = nullptr;
    QListWidget* events_ = nullptr;
    QLabel* fileName_ = nullptr;
    std::vector<QPushButton*> fileCommands_;
};

}  // namespace kestrova::ui
