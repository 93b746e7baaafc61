#pragma once
#include <memory>

#include "Screen.h"
#include "players/NamesSheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kestrova::ui {

/// "Enter Names": the team names and squads of the open event, with the player look-up, the
/// capitalisation, the colours of players not in the database and the duplicate check. Every
/// decision is made by players::NamesSheet; this screen shows it and passes the edits on.
class NamesScreen : public Screen {
    Q_OBJECT
  public:
    explicit NamesScreen(MainWindow& shell);
    QString caption() const override;

    players::NamesSheet& sheet() { return *sheet_; }

  private:
    void fillGrid();
    void fillRow(int row);
    void colourCell(int row, int col);
    void cellEdited(int row, int col);
    void cellEntered(int row, int col);
    void moveNext(int row, int col);
    void fillPlayerList(const QString& letter);
    void playerPicked(int listRow);
    void partnerPicked();
    void okClicked();
    void cancelClicked();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<players::NamesSheet> sheet_;
    QTableWidget* grid_ = nullptr;
    QTableWidget* players_ = nullptr;
    QTableWidget* details_ = nullptr;
    QPushButton* partner_ = nullptr;
    QCheckBox* properCase_ = nullptr;
    QCheckBox* azOrder_ = nullptr;
    QCheckBox* allowTeamNames_ = nullptr;
    QComboBox* maxPlayers_ = nullptr;
    QLabel* pidLabel_ = nullptr;
    std::vector<players::MemberRecord> listed_;
    bool filling_ = false;
    int endKey_ = 0;  ///< the key that ends the open cell edit (Enter, Up, Down), 0 for none
};

}  // namespace kestrova::ui
