#pragma once
// "Internet Functions": the event's results for the club's results pages and the national
// organisation's file, the club's and the organisation's web sites, the connection test and the mails
// (results to the players, the event's data files), reached from the reports screen.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Screen.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova::ui {

class InternetScreen : public Screen {
    Q_OBJECT
  public:
    explicit InternetScreen(MainWindow& shell);
    QString caption() const override;

    /// "Create/Upload Bridgewebs CSV File" (`xml` false) and "Create/Upload UMS File" (`xml` true).
    void uploadResults(bool xml);
    /// The NBO's file: the interchange file of the chosen session, with its report.
    void createNboFile();
    void goToBridgeWebs();
    void goToClubSite();
    void goToNboSite();
    void checkConnection();
    void emailResults();
    void emailEventData();
    /// "Email MEMPAD File" (SBU only): the Scottish masterpoint file to the SBU's masterpoint mailbox.
    void emailMempadFile();
    void changeXmlFolder();
    void returnToReports();

    /// Picks a calendar entry from its lines (one per id from 1): the id, 0 for none, -1 cancelled.
    /// A dialog by default; tests put an answer here.
    std::function<int(const std::vector<std::string>&)> chooseCalendarEntry;

  private:
    void sendMail(const std::vector<std::string>& recipients, const std::string& subject,
                  const std::vector<std::filesystem::path>& attachments);

    QLineEdit *club_ = nullptr, *password_ = nullptr;
    QCheckBox *openBw_ = nullptr, *openUms_ = nullptr, *excludeMps_ = nullptr, *v12_ = nullptr;
    QCheckBox *travellers_ = nullptr, *matchScores_ = nullptr;
    QComboBox* session_ = nullptr;
    QLabel* folder_ = nullptr;
};

}  // namespace kestrova::ui
