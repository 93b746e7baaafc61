#pragma once
// "Administration": the data files in use, backup and restore, tidying the folders, the logs, the
// version check, the fault report, the browser and mail choices and the reset of the settings.
#include <array>

#include "Screen.h"
#include "events/Administration.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kestrova::ui {

class AdministrationScreen : public Screen {
    Q_OBJECT
  public:
    explicit AdministrationScreen(MainWindow& shell);
    QString caption() const override { return "Administration"; }

    /// "Change ... File" for file 0 (events) … 3 (names).
    void changeFile(int file);
    void setFolderWithFiles();
    void backupData();
    void restoreData();
    void tidyFolders();
    void printLog();
    void printControlLog();
    void checkForUpdates();
    void emailFaultReport();
    void resetDefaults();
    void ok();
    void cancel();

    /// The four paths on screen.
    events::DataFiles shownFiles() const;

  private:
    void showFiles(const events::DataFiles& files);
    void showText(const std::filesystem::path& file, const QString& title);

    std::array<QLineEdit*, 4> files_{};
    QLineEdit *prefix_ = nullptr, *recipient_ = nullptr;
    QCheckBox *pcBrowser_ = nullptr, *mapi_ = nullptr;
    QPushButton* faultReport_ = nullptr;
    bool changed_ = false;
};

}  // namespace kestrova::ui
