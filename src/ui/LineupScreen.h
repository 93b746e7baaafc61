#pragma once
#include <memory>

#include "Screen.h"
#include "players/Lineups.h"

class QCheckBox;
class QListWidget;

namespace kestrova::ui {

/// "PLAYER LINE UP": which squad members of a team form its North-South and East-West pairs in each
/// round. players::LineupSheet decides the lists and stores every choice; this screen shows them.
class LineupScreen : public Screen {
    Q_OBJECT
  public:
    explicit LineupScreen(MainWindow& shell);
    QString caption() const override;

    QListWidget* list(const char* objectName) const;
    players::LineupSheet& sheet() { return *sheet_; }

  private:
    void showSelection();
    void fillPairs();
    void squadClicked(players::Pair p, int row);
    void playerClicked(players::Pair p, int row);
    void initialiseAll();
    void copyRound1();
    void copyAbove();
    void printLineups();
    void returnToMenu();

    std::unique_ptr<players::Lineups> lineups_;
    std::unique_ptr<players::LineupSheet> sheet_;
    QListWidget* teams_ = nullptr;
    QListWidget* rounds_ = nullptr;
    QListWidget* nsSquad_ = nullptr;
    QListWidget* nsPlayers_ = nullptr;
    QListWidget* ewSquad_ = nullptr;
    QListWidget* ewPlayers_ = nullptr;
    QCheckBox* allTeams_ = nullptr;
    bool filling_ = false;
};

}  // namespace kestrova::ui
