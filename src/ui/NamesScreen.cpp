/*
 * Shows the team and player names sheet of the open event. A players::NamesSheet core holds the
 * names, cell colours, next-cell order and rules, and this screen paints its grid, a
 * letter-filtered player list, the details of the chosen player and a partner button. Grid edits
 * reach the core's finishEdit through itemChanged, and the text it returns is written back; the
 * filling_ flag marks every change the screen makes itself, so only user edits reach the core.
 * Moving on after an edit is split three ways: EnterDelegate records the key that ended the edit,
 * the closeEditor handler acts on that key, and eventFilter handles keys pressed while no editor
 * is open.
 */
#include "NamesScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Asking.h"
#include "MainWindow.h"
#include "PlayerDatabaseScreen.h"
#include "Widgets.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "players/Visitors.h"

namespace kestrova::ui {

namespace {

// The same colours as the Visitor and Club NonMember legend labels, used for the core's Yellow and
// Cyan cells.
const QColor kYellow(255, 255, 128);
const QColor kCyan(128, 255, 255);

/// Notices the key that ends an edit in a cell editor (Enter, Up or Down), so that the screen can move
/// on once the edit ends.
class EnterDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by the screen; it is called with the key before the editor closes, so the closeEditor
    // handler can read it.
    std::function<void(int key)> onEndKey;

  protected:
    // The base class already commits and closes on Enter. Up and Down are taken here so they end
    // the edit instead of moving inside the editor.
    bool eventFilter(QObject* editor, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            int k = static_cast<QKeyEvent*>(e)->key();
            if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Up || k == Qt::Key_Down) &&
                onEndKey)
                onEndKey(k);
            if (k == Qt::Key_Up || k == Qt::Key_Down) {
                // commitData comes before closeEditor; closing alone would drop the typed text.
                Q_EMIT commitData(qobject_cast<QWidget*>(editor));
                Q_EMIT closeEditor(qobject_cast<QWidget*>(editor), QAbstractItemDelegate::NoHint);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, e);
    }
};

}  // namespace

NamesScreen::NamesScreen(MainWindow& shell) : Screen(shell, "frmNames") {
    setGuideSection("team-and-player-names");
    setScalesOnResize(false);
    sheet_ = std::make_unique<players::NamesSheet>(world().ctx(), world().openEvent(), world().names());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());

    auto* options = new QHBoxLayout;
    properCase_ = new QCheckBox("Proper Case");
    properCase_->setObjectName("properCaseCheck");
    azOrder_ = new QCheckBox("A-Z order");
    azOrder_->setObjectName("azOrderCheck");
    allowTeamNames_ = new QCheckBox("Allow Team Names");
    allowTeamNames_->setObjectName("allowTeamNamesCheck");
    maxPlayers_ = new QComboBox;
    maxPlayers_->setObjectName("maxPlayersCombo");
    // Choices run from 4 to events::kMaxPlayers, so a combo index is always the player count minus
    // 4.
    for (int n = 4; n <= events::kMaxPlayers; ++n) maxPlayers_->addItem(QString::number(n), n);
    pidLabel_ = new QLabel;
    pidLabel_->setObjectName("pidCheckLabel");
    auto* visitor = new QLabel(" Visitor ");
    visitor->setStyleSheet("background: #FFFF80; border: 1px solid gray");
    auto* nonMember = new QLabel(" Club NonMember ");
    nonMember->setStyleSheet("background: #80FFFF; border: 1px solid gray");
    options->addWidget(properCase_);
    options->addWidget(azOrder_);
    options->addWidget(allowTeamNames_);
    options->addWidget(new QLabel("Max Players per Team"));
    options->addWidget(maxPlayers_);
    options->addStretch();
    options->addWidget(visitor);
    options->addWidget(nonMember);
    options->addWidget(pidLabel_);
    layout->addLayout(options);

    auto* middle = new QHBoxLayout;
    grid_ = makeTable("namesGrid", {"No", "TEAMNAME", "N", "S", "E", "W"});
    // Editing starts on any key, a double click or the edit key. The number column keeps to its
    // contents and the others share the width.
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The delegate is owned by the grid; it stores its end key in endKey_ for the closeEditor
    // handler below, and the screen also filters the grid's own key presses (see eventFilter).
    auto* delegate = new EnterDelegate(grid_);
    delegate->onEndKey = [this](int key) { endKey_ = key; };
    grid_->setItemDelegate(delegate);
    grid_->installEventFilter(this);
    middle->addWidget(grid_, 3);

    auto* side = new QVBoxLayout;
    auto* letters = new QGridLayout;
    // 27 buttons in rows of 9: A to Z, then All, which asks for the list with an empty letter.
    for (int i = 0; i < 27; ++i) {
        QString letter = i < 26 ? QString(QChar('A' + i)) : QString("All");
        auto* b = new QPushButton(letter);
        b->setObjectName(i < 26 ? "letter" + letter + "Button" : QString("allLettersButton"));
        b->setMaximumWidth(i < 26 ? 28 : 44);
        letters->addWidget(b, i / 9, i % 9);
        connect(b, &QPushButton::clicked, this, [this, i, letter] { fillPlayerList(i < 26 ? letter : ""); });
    }
    side->addLayout(letters);
    // The context's nbo text heads the number column.
    QString nbo = q(world().ctx().nbo);
    players_ = makeTable("playerList", {"First Name", "Surname", nbo + " No"});
    players_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    players_->setSelectionBehavior(QAbstractItemView::SelectRows);
    side->addWidget(players_, 2);
    details_ = makeTable("detailsTable", {"", ""});
    details_->horizontalHeader()->setVisible(false);
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    side->addWidget(details_, 1);
    auto* partnerRow = new QHBoxLayout;
    partnerRow->addWidget(new QLabel("Partner"));
    partner_ = new QPushButton;
    partner_->setObjectName("partnerButton");
    partnerRow->addWidget(partner_, 1);
    side->addLayout(partnerRow);
    middle->addLayout(side, 2);
    layout->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    // add makes a bottom-row button; Check NBO Nos and Print Names are made disabled and are never
    // connected.
    auto add = [&](const char* text, const char* name, bool enabled = true) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setEnabled(enabled);
        buttons->addWidget(b);
        return b;
    };
    auto* setTeams = add("Set Team Names", "setTeamNamesButton");
    auto* clear = add("Clear Names", "clearNamesButton");
    auto* import = add("Import Names", "importNamesButton");
    auto* visitors = add("Add Visitors", "addVisitorsButton");
    auto* updatePlayer = add("Update Player", "updatePlayerButton");
    // These need work of the program that comes later.
    for (auto [text, name] :
         {std::pair{"Check NBO Nos", "checkNboButton"}, {"Print Names", "printNamesButton"}})
        add(text, name, false);
    auto* database = add("Player Database", "playerDatabaseButton");
    buttons->addStretch();
    auto* ok = add("OK", "okButton");
    auto* cancel = add("Cancel", "cancelButton");
    layout->addLayout(buttons);

    // The controls are set from the core under filling_, so the allow-team-names and max-players
    // handlers do not act on it. The properCase and azOrder toggles do not check the flag, but
    // they only write back the value just read.
    filling_ = true;
    properCase_->setChecked(sheet_->properCase);
    azOrder_->setChecked(sheet_->azOrder);
    allowTeamNames_->setChecked(sheet_->allowTeamNames());
    maxPlayers_->setCurrentIndex(sheet_->maxPlayers() - 4);
    pidLabel_->setText(q(sheet_->pidCheckLabel()));
    filling_ = false;
    details_->setRowCount(0);

    // Only user edits reach the core: fillRow, colourCell and cellEdited raise filling_ while they
    // change items.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_) cellEdited(item->row(), item->column());
    });
    // Acts on the key the delegate recorded, then resets it, so a close with no recorded key (0)
    // moves nowhere. Enter follows the core's next-cell order. Up and Down move one row and stop
    // at the first and last rows.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
        int key = endKey_;
        endKey_ = 0;
        int row = grid_->currentRow(), col = grid_->currentColumn();
        if (row < 0) return;
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            moveNext(row, col);
        else if (key == Qt::Key_Up && row > 0)
            grid_->setCurrentCell(row - 1, col);
        else if (key == Qt::Key_Down && row + 1 < grid_->rowCount())
            grid_->setCurrentCell(row + 1, col);
    });
    // Every move of the current cell, by key, click or code, refreshes the details and the
    // partner.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (row >= 0) cellEntered(row, col);
    });
    connect(players_, &QTableWidget::cellClicked, this, [this](int row, int) { playerPicked(row); });
    connect(partner_, &QPushButton::clicked, this, [this] { partnerPicked(); });
    connect(properCase_, &QCheckBox::toggled, this, [this](bool on) { sheet_->properCase = on; });
    connect(azOrder_, &QCheckBox::toggled, this, [this](bool on) { sheet_->azOrder = on; });
    connect(allowTeamNames_, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_) return;
        sheet_->setAllowTeamNames(on);
        fillGrid();
    });
    // Index i means i + 4 players; the grid is refilled from the core even if it refused the
    // count.
    connect(maxPlayers_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_ || i < 0) return;
        guarded("cboMaxPlayers_Click", [&] { sheet_->setMaxPlayers(i + 4); });
        fillGrid();
    });
    // Each of these two buttons refills the grid only when runAsking's result is true.
    connect(setTeams, &QPushButton::clicked, this, [this] {
        if (runAsking(this->shell().prompter(),
                      [&](const app::Answers& a) { return sheet_->setTeamNames(a); }))
            fillGrid();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        if (runAsking(this->shell().prompter(), [&](const app::Answers& a) { return sheet_->clearNames(a); }))
            fillGrid();
    });
    // Asks for confirmation first, then a CSV file, remembering its folder in the settings.
    // Cancelling either step still refills the grid, which is then unchanged.
    connect(import, &QPushButton::clicked, this, [this] {
        guarded("cmdImport_Click", [&] {
            auto& p = this->shell().prompter();
            if (!runAsking(p, players::NamesSheet::confirmImportNames)) return;
            const auto file = app::chooseFileKeepingFolder(
                p, world().settings(), app::settings::kLastNamesFolder, world().ctx().programFolder.string(),
                "Import Names", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*");
            if (!file) return;
            showTold(p, sheet_->importNamesFrom(*file).told);
        });
        fillGrid();
    });
    connect(ok, &QPushButton::clicked, this, [this] { okClicked(); });
    // Used by the visitor commands to pick or edit a player from the player list. A Saved result
    // reads the saved record back from the members file, and CancelAll sets abortAll to stop the
    // whole run.
    auto fromList = [this](int pid) {
        players::VisitorUpdate u;
        int saved = pid;
        const PlayerUpdate result = updatePlayerFromList(this->shell(), this, pid, &saved);
        if (result == PlayerUpdate::Saved) u.chosen = world().members().readRecord(saved);
        u.abortAll = result == PlayerUpdate::CancelAll;
        return u;
    };
    // After visitors are added, the grid and the unfiltered player list are both refilled.
    connect(visitors, &QPushButton::clicked, this, [this, fromList] {
        guarded("cmdAddVisitors_Click", [&] {
            auto& p = this->shell().prompter();
            showTold(p,
                     runAsking(p, players::AddVisitors(world().ctx(), *sheet_, world().members(), fromList)));
            fillGrid();
            fillPlayerList("");
        });
    });
    connect(updatePlayer, &QPushButton::clicked, this, [this, fromList] {
        guarded("cmdUpdatePlayer_Click", [&] {
            // Works on the grid's current cell, which Qt reports as -1 when none is current.
            showTold(this->shell().prompter(),
                     players::updateVisitor(*sheet_, world().members(), grid_->currentRow(),
                                            grid_->currentColumn(), fromList));
            fillGrid();
            fillPlayerList("");
        });
    });
    connect(database, &QPushButton::clicked, this, [this] {
        // The names typed so far stay in the open event; the player database returns here.
        guarded("cmdPlayerDatabase_Click", [&] {
            sheet_->storeNames();
            this->shell().run().playerDatabaseReturn = screenOf<NamesScreen>();
            this->shell().open<PlayerDatabaseScreen>();
        });
    });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelClicked(); });

    fillGrid();
    fillPlayerList(q(sheet_->startLetter()));
    // Starts on the first player cell of the first row; the currentCellChanged handler then fills
    // the details.
    if (grid_->rowCount() > 0) grid_->setCurrentCell(0, players::NamesSheet::kFirstPlayerColumn);
}

QString NamesScreen::caption() const { return q(world().openEvent().caption()); }

// Rebuilds every row from the core with filling_ raised throughout, so the new items cause no
// edits.
void NamesScreen::fillGrid() {
    filling_ = true;
    grid_->setRowCount(static_cast<int>(sheet_->rows().size()));
    for (int r = 0; r < grid_->rowCount(); ++r) fillRow(r);
    filling_ = false;
}

// Saves and restores filling_ rather than clearing it, so calls from inside fillGrid or cellEdited
// keep their guard. Columns from kFirstPlayerColumn on are editable. Column 1 is editable only
// when team names are allowed and the row has a number. Every other column is read-only.
void NamesScreen::fillRow(int row) {
    bool was = filling_;
    filling_ = true;
    for (int c = 0; c < players::NamesSheet::kColumns; ++c) {
        auto* item = new QTableWidgetItem(q(sheet_->cellText(row, c)));
        bool editable =
            c >= players::NamesSheet::kFirstPlayerColumn ||
            (c == 1 && sheet_->allowTeamNames() && !sheet_->rows()[static_cast<size_t>(row)].no.empty());
        if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (c == 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(row, c, item);
        colourCell(row, c);
    }
    filling_ = was;
}

void NamesScreen::colourCell(int row, int col) {
    auto* item = grid_->item(row, col);
    // Only player columns are coloured. setBackground raises itemChanged, hence the guard.
    if (!item || col < players::NamesSheet::kFirstPlayerColumn) return;
    bool was = filling_;
    filling_ = true;
    switch (sheet_->colour(row, col)) {
        case players::CellColour::Yellow:
            item->setBackground(kYellow);
            break;
        case players::CellColour::Cyan:
            item->setBackground(kCyan);
            break;
        case players::CellColour::White:
            item->setBackground(Qt::white);
            break;
    }
    filling_ = was;
}

// finishEdit returns the text to show, which may differ from what was typed. Writing it back under
// filling_ stops that change from returning here as a new edit. A missing item is passed on as
// empty text.
void NamesScreen::cellEdited(int row, int col) {
    guarded("grdNames_EditEnd", [&] {
        auto* item = grid_->item(row, col);
        std::string shown = sheet_->finishEdit(row, col, item ? item->text().toStdString() : "");
        filling_ = true;
        if (item) item->setText(q(shown));
        filling_ = false;
        colourCell(row, col);
        cellEntered(row, col);
    });
}

void NamesScreen::cellEntered(int row, int col) {
    // Details and partner are cleared first, so a non-player column or an empty cell shows
    // neither.
    details_->setRowCount(0);
    partner_->setText("");
    if (col < players::NamesSheet::kFirstPlayerColumn || sheet_->cellText(row, col).empty()) return;
    guarded("grdNames_EnterCell", [&] {
        auto lines = sheet_->detailLines(row, col);
        details_->setRowCount(static_cast<int>(lines.size()));
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            details_->setItem(i, 0, new QTableWidgetItem(q(lines[static_cast<size_t>(i)].first)));
            details_->setItem(i, 1, new QTableWidgetItem(q(lines[static_cast<size_t>(i)].second)));
        }
        // The player's details are shown whole: the grid is as tall as its rows, the list above gives way.
        details_->setMinimumHeight(details_->verticalHeader()->length() + 2 * details_->frameWidth());
        partner_->setText(q(sheet_->partner(row, col)));
    });
}

// The core picks the next cell; scrolling keeps it in view.
void NamesScreen::moveNext(int row, int col) {
    if (row < 0) return;
    auto [r, c] = sheet_->nextCell(row, col);
    grid_->setCurrentCell(r, c);
    if (auto* item = grid_->item(r, c)) grid_->scrollToItem(item);
}

// The All button passes an empty letter. listed_ keeps the shown players so a clicked row maps
// back to its player.
void NamesScreen::fillPlayerList(const QString& letter) {
    guarded("FillPlayerList", [&] {
        listed_ = sheet_->playerList(letter.toStdString());
        players_->setRowCount(static_cast<int>(listed_.size()));
        for (int i = 0; i < static_cast<int>(listed_.size()); ++i) {
            const auto& p = listed_[static_cast<size_t>(i)];
            players_->setItem(i, 0, new QTableWidgetItem(q(p.FirstName)));
            players_->setItem(i, 1, new QTableWidgetItem(q(p.Surname)));
            players_->setItem(i, 2, new QTableWidgetItem(q(p.NBONumber)));
        }
    });
}

// Does nothing unless a player cell is current and the clicked row is within listed_. Otherwise
// the player goes into the cell, the row is repainted and the cursor moves to the next cell.
void NamesScreen::playerPicked(int listRow) {
    int row = grid_->currentRow(), col = grid_->currentColumn();
    if (row < 0 || col < players::NamesSheet::kFirstPlayerColumn || listRow < 0 ||
        listRow >= static_cast<int>(listed_.size()))
        return;
    sheet_->pickPlayer(row, col, listed_[static_cast<size_t>(listRow)]);
    fillRow(row);
    cellEntered(row, col);
    moveNext(row, col);
}

// Copies the partner button's text into the current player cell; an empty partner or a non-player
// column does nothing.
void NamesScreen::partnerPicked() {
    int row = grid_->currentRow(), col = grid_->currentColumn();
    if (row < 0 || col < players::NamesSheet::kFirstPlayerColumn || partner_->text().isEmpty()) return;
    sheet_->pickText(row, col, partner_->text().toStdString());
    fillRow(row);
    moveNext(row, col);
}

bool NamesScreen::eventFilter(QObject* watched, QEvent* event) {
    // Keys reach the grid itself only while no cell editor is open.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        int row = grid_->currentRow(), col = grid_->currentColumn();
        // Delete clears the current cell through the core and repaints its row; with no current
        // row the key passes on.
        if (k->key() == Qt::Key_Delete && row >= 0) {
            sheet_->clearCell(row, col);
            fillRow(row);
            return true;
        }
        // Enter in an open cell editor also reaches the grid; the editor's own ending moves on then.
        bool editing = grid_->indexWidget(grid_->currentIndex()) != nullptr;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && row >= 0 && !editing) {
            moveNext(row, col);
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}

void NamesScreen::okClicked() {
    // An open cell editor commits when it loses the focus.
    if (auto* fw = QApplication::focusWidget(); fw && fw != grid_ && grid_->isAncestorOf(fw))
        grid_->setFocus();
    // The event menu returns only if the core accepts OK; a refusal keeps the names open.
    bool done = false;
    guarded("cmdOK_Click", [&] {
        done = runAsking(shell().prompter(), [&](const app::Answers& a) { return sheet_->ok(a); }).ok;
    });
    if (done) shell().showEventMenu();
}

void NamesScreen::cancelClicked() {
    // As with OK, the screen is left only when the core accepts the cancel.
    bool done = false;
    guarded("cmdCancel_Click", [&] {
        done = runAsking(shell().prompter(), [&](const app::Answers& a) { return sheet_->cancel(a); }).ok;
    });
    if (done) shell().showEventMenu();
}

}  // namespace kestrova::ui
