#pragma once
// The player database's "Players" tab: the players listed, found by a search as it is typed or by the
// first letter, one player's details edited, and the commands that bring the file up to date from the
// NBO and exchange it with other programs.
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScreenTab.h"
#include "players/PlayerDatabase.h"
#include "units/UnitNames.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;

namespace kestrova::ui {

class PlayerListModel;
class PlayerSettingsTab;

class PlayerListTab : public ScreenTab {
  public:
    /// `settings` is the tab whose club details and options the update and exchange commands use.
    PlayerListTab(Screen& screen, PlayerSettingsTab& settings);
    ~PlayerListTab() override;

    /// The players listed, one row each: PID, forename, surname, tag, NBO number and club member.
    QTableView* list() const { return list_; }
    /// The player id of list row `row` (0 for none).
    int listedPid(int row) const;
    /// True once the search's look-up of the file as it stands is built (until then the lists are read
    /// straight from the file).
    bool lookupReady() { return searchIndex_->current() != nullptr; }
    QTableWidget* details() const { return details_; }
    QLineEdit* search() const { return search_; }
    /// The player whose details are shown (0 for none, or a new player not yet saved).
    int shownPid() const { return shownPid_; }
    /// The players in use in the file at the last listing.
    size_t entries() const { return entries_; }

    /// The first list: the players of the first letter in a large file, else all of them.
    void load();
    /// Fills the list with the players of the search text or the letter in use.
    void fillList();
    /// Shows player `pid` in the details grid and selects it in the list.
    void showPlayer(int pid);
    /// The ranks, captions and commands of NBO `code`, whose ranks are `titles`.
    void showNbo(const std::string& code, const std::vector<std::string>& titles);
    /// Asks to save an edited player before another is shown; false when the scorer chose to stay.
    bool leaveEdited();

    /// Called when the list or the file behind it changed (its count and path to show).
    std::function<void()> onCountsChanged;
    /// Called once the NBO's member list was downloaded.
    std::function<void()> onListDownloaded;
    /// Called on "Return".
    std::function<void()> onReturn;

  private:
    QPushButton* button(const char* objectName) const;
    void buildDetails();
    void setDetails(const players::MemberRecord& r);
    players::MemberRecord detailsRecord(std::string& handicapText) const;
    void listClicked(int row);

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
    void show(const app::Outcome& o);

    /// Builds the search's look-up on another thread when it is not current; the lists come straight
    /// from the file meanwhile.
    void buildIndexInBackground();

    PlayerSettingsTab& settings_;
    std::unique_ptr<players::PlayerSearch> searchIndex_;
    QPointer<QThread> indexBuild_;
    PlayerListModel* listModel_ = nullptr;
    size_t entries_ = 0;
    QLineEdit* search_ = nullptr;
    QTableView* list_ = nullptr;
    QTableWidget* details_ = nullptr;
    QCheckBox* clubMember_ = nullptr;
    QComboBox* rank_ = nullptr;
    QComboBox* strat_ = nullptr;
    QComboBox* band_ = nullptr;
    QComboBox* emailResults_ = nullptr;
    std::string letter_;
    int shownPid_ = 0;
    bool edited_ = false;
    bool filling_ = false;
};

}  // namespace kestrova::ui
