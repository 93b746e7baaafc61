#pragma once
#include <filesystem>
#include <vector>

#include "Screen.h"
#include "events/ImportEvent.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kestrova::ui {

/// "Import Event": copies single events from another set of event files into the current ones, and
/// exports the current files.
class ImportEventScreen : public Screen {
    Q_OBJECT
  public:
    explicit ImportEventScreen(MainWindow& shell);
    QString caption() const override { return "Import Event"; }

    /// Lists the events of the set in `folder` (what "Set Selected Events Folder" does after the chooser).
    void listFolder(const std::filesystem::path& folder);
    void setSelectedEventsFolder();
    void addEvent();
    void replaceEvent();
    void exportEventData();
    /// "Export to BridgeWebs File": the results file of the current event chosen, and its upload.
    void exportBridgeWebsFile();
    QTableWidget* currentTable() const { return current_; }
    QTableWidget* selectedTable() const { return selected_; }

  private:
    void fillCurrent();
    void fillSelected();
    int selectedSlot(QTableWidget* table) const;

    std::filesystem::path folder_;
    std::vector<events::FileSetRow> selectedRows_;
    int sortColumn_ = 0;
    bool ascending_ = true;
    QTableWidget *current_ = nullptr, *selected_ = nullptr;
    QLabel *currentFile_ = nullptr, *folderLabel_ = nullptr;
    QComboBox* copies_ = nullptr;
    QPushButton *add_ = nullptr, *replace_ = nullptr;
};

}  // namespace kestrova::ui
