#pragma once
// clang-format off
#include "players/EventMembers.h"
#include "players/PlayerDatabase.h"
#include "units/UnitNames.h"
// clang-format on

#include <QPointer>
#include <QThread>
#include <memory>
#include <optional>

#include "Screen.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;

namespace kestrova::ui {

class PlayerListModel;

/// How the update screen of one player ended.
enum class PlayerUpdate { Saved, Cancelled, CancelAll };
/// "Update Player Details": the candidates of the NBO's member list for player `pid` (the list
/// downloaded first when missing), and the one chosen saved into the player; `savedPid` is the id the
/// player has afterwards. Messages go through the shell's prompter.
PlayerUpdate updatePlayerFromList(MainWindow& shell, QWidget* parent, int pid, int* savedPid = nullptr);

/// "Player Database": the club's members file, its players listed, searched and edited, and the
/// commands that bring it up to date from the NBO and exchange it with other programs.
class PlayerDatabaseScreen : public Screen {
    Q_OBJECT
  public:
    explicit PlayerDatabaseScreen(MainWindow& shell);
    ~PlayerDatabaseScreen() override;
    QString caption() const override { return "Player Database"; }

    /// The players listed, one row each: PID, forename, surname, tag, NBO number and club member.
    QTableView* list() const { return list_; }
    /// The player id of list row `row` (0 for none).
    int listedPid(int row) const;
    /// True once the search's look-up of the file as it stands is built (until then the lists are read
    /// straight from the file).
    bool lookupReady() { return searchIndex_->current() != nullptr; }
    QTableWidget* details() const { return details_; }
    QLineEdit* search() const { return search_; }
    QPushButton* button(const char* objectName) const;
    /// The player whose details are shown (0 for none, or a new player not yet saved).
    int shownPid() const { return shownPid_; }

    /// Fills the list with the players of the search text or the letter in use.
    void fillList();
    /// Shows player `pid` in the details grid and selects it in the list.
    void showPlayer(int pid);

  private:
    void buildDetails();
    void setDetails(const players::MemberRecord& r);
    players::MemberRecord detailsRecord(std::string& handicapText) const;
    void nboChosen(int index);
    void listClicked(int row);
    /// Asks to save an edited player before another is shown; false when the scorer chose to stay.
    bool leaveEdited();

    void addPlayer();
    bool savePlayer(bool confirm);
    void deletePlayer();
    void changePid();
    void setNboDetails();
    void setAllDetails();
    void downloadList();
    void changeDatabase();
    void copyUnitNames();
    /// "Export PD to BridgeWebs" (`upload`) or "Import PD from BridgeWebs" with the club code and
    /// password of the Settings tab.
    void exchangeBridgeWebs(bool upload);
    void copyNationalDatabase();
    /// The list, counts and details after the player database was replaced by a copy.
    void copyNames(const units::NamesSource& source);
    void afterCopy();
    void assignPids();
    void importCsv();
    void exportCsv();
    void importXml();
    void exportXml();
    void printList();
    void setHandicapFile();
    void saveSettings();
    void returnClicked();
    /// With the EBU chosen, reads in the background when the EBU last published its member list, and
    /// shows a warning when that is later than the list downloaded.
    void checkListDate();
    void fillEvents();
    void eventClicked(int row);
    void fillMembership();
    void printEventList(bool members);
    void setSeedingFile();
    void refreshCounts();
    void show(const app::Outcome& o);
    void openTextFile(const std::filesystem::path& p);

    /// Builds the search's look-up on another thread when it is not current; the lists come straight
    /// from the file meanwhile.
    void buildIndexInBackground();

    std::unique_ptr<players::PlayerSearch> searchIndex_;
    QPointer<QThread> indexBuild_;
    PlayerListModel* listModel_ = nullptr;
    size_t entries_ = 0;
    QLabel* path_ = nullptr;
    QLabel* count_ = nullptr;
    QComboBox* nbo_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTableView* list_ = nullptr;
    QTableWidget* details_ = nullptr;
    QCheckBox* clubMember_ = nullptr;
    QComboBox* rank_ = nullptr;
    QComboBox* strat_ = nullptr;
    QComboBox* band_ = nullptr;
    QComboBox* emailResults_ = nullptr;
    QRadioButton* byRank_ = nullptr;
    QRadioButton* byGrade_ = nullptr;
    std::array<QComboBox*, 3> rankThresholds_{};
    std::array<QComboBox*, 3> gradeThresholds_{};
    QCheckBox* setHandicaps_ = nullptr;
    QCheckBox* omitNonMembers_ = nullptr;
    QCheckBox* clubOnly_ = nullptr;
    QCheckBox* reportOnly_ = nullptr;
    QCheckBox* pidCheck_ = nullptr;
    QLineEdit* clubNumber_ = nullptr;
    QLineEdit* clubPassword_ = nullptr;
    QLineEdit* bridgeWebsClub_ = nullptr;
    QLineEdit* bridgeWebsPassword_ = nullptr;
    QLabel* listWarning_ = nullptr;
    QPointer<QThread> listCheck_;
    QTableWidget* events_ = nullptr;
    QTableWidget* eventMembers_ = nullptr;
    QTableWidget* eventNonMembers_ = nullptr;
    players::EventMembership membership_;
    int eventSlot_ = 0;  ///< the event clicked on the events tab, 0 for none
    std::string letter_;
    int shownPid_ = 0;
    bool edited_ = false;
    bool filling_ = false;
};

}  // namespace kestrova::ui
