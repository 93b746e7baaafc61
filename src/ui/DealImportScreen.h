#pragma once
// "Import Deal": the deal file of each session of the open event, with the hand diagrams of the chosen
// session's file and the problems found in it.
#include <string>
#include <vector>

#include "Screen.h"

class QButtonGroup;
class QListWidget;
class QTableWidget;
class QTextBrowser;

namespace kestrova::ui {

class DealImportScreen : public Screen {
    Q_OBJECT
  public:
    explicit DealImportScreen(MainWindow& shell);
    QString caption() const override;

    /// "Import Deal": a file chosen for the selected session is copied to the Deals folder.
    void importDeal();
    /// "Delete Deal": the selected session's file name is blanked (the file stays).
    void deleteDeal();
    /// "Print Deal": the diagrams written to Deals/Hands.txt and shown in the text viewer.
    void printDeal();
    /// "OK": each session's file name stored in its components, the event saved.
    void ok();
    /// "Cancel": back to the event details without storing anything.
    void cancel();

    void selectSession(int session);
    /// The file names on screen, session 1 first.
    const std::vector<std::string>& names() const { return names_; }

  private:
    void fillSessions();
    void showDeals();
    int selectedSession() const;

    std::vector<std::string> names_;
    QTableWidget* sessions_ = nullptr;
    QButtonGroup* types_ = nullptr;
    QTextBrowser* diagrams_ = nullptr;
    QListWidget* problems_ = nullptr;
};

}  // namespace kestrova::ui
