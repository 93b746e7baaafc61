#pragma once
// "Player Database": the club's members file, its players listed, searched and edited, and the
// commands that bring it up to date from the NBO and exchange it with other programs. The three tabs
// (players, settings, events) are widgets of their own; the screen holds them, the members file and
// NBO chosen above them, and the wiring between them.
#include <QPointer>
#include <QThread>

#include "Screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace kestrova::ui {

class PlayerEventsTab;
class PlayerListTab;
class PlayerSettingsTab;

/// How the update screen of one player ended.
enum class PlayerUpdate { Saved, Cancelled, CancelAll };
/// "Update Player Details": the candidates of the NBO's member list for player `pid` (the list
/// downloaded first when missing), and the one chosen saved into the player; `savedPid` is the id the
/// player has afterwards. Messages go through the shell's prompter.
PlayerUpdate updatePlayerFromList(MainWindow& shell, QWidget* parent, int pid, int* savedPid = nullptr);

class PlayerDatabaseScreen : public Screen {
    Q_OBJECT
  public:
    explicit PlayerDatabaseScreen(MainWindow& shell);
    ~PlayerDatabaseScreen() override;
    QString caption() const override { return "Player Database"; }

    /// The players listed, one row each: PID, forename, surname, tag, NBO number and club member.
    QTableView* list() const;
    /// The player id of list row `row` (0 for none).
    int listedPid(int row) const;
    /// True once the search's look-up of the file as it stands is built (until then the lists are read
    /// straight from the file).
    bool lookupReady();
    QTableWidget* details() const;
    QLineEdit* search() const;
    QPushButton* button(const char* objectName) const;
    /// The player whose details are shown (0 for none, or a new player not yet saved).
    int shownPid() const;

    /// Fills the list with the players of the search text or the letter in use.
    void fillList();
    /// Shows player `pid` in the details grid and selects it in the list.
    void showPlayer(int pid);

  private:
    void nboChosen(int index);
    void refreshCounts();
    void returnClicked();
    /// With the EBU chosen, reads in the background when the EBU last published its member list, and
    /// shows a warning when that is later than the list downloaded.
    void checkListDate();

    QLabel* path_ = nullptr;
    QLabel* count_ = nullptr;
    QComboBox* nbo_ = nullptr;
    QLabel* listWarning_ = nullptr;
    QPointer<QThread> listCheck_;
    PlayerListTab* players_ = nullptr;
    PlayerSettingsTab* settings_ = nullptr;
    PlayerEventsTab* events_ = nullptr;
    bool filling_ = false;
};

}  // namespace kestrova::ui
