/*
 * Builds the player database screen: a search row with a text box and A–Z/All buttons, a list of
 * the players found that sorts when a heading is clicked, a three-column details table for editing
 * one record, and a grid of command buttons. To fill the list, the tab asks the PlayerSearch for a
 * listing and hands it to PlayerListModel. If the listing did not come from a ready index, one
 * background build starts, and its result is adopted back on the GUI thread. The filling_ flag
 * marks the changes the code makes itself, so only the user's edits set edited_. leaveEdited then
 * offers to save those edits before another record replaces them.
 */
#include "PlayerListTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "Asking.h"
#include "GridViewer.h"
#include "MainWindow.h"
#include "PlayerDatabaseScreen.h"
#include "PlayerListModel.h"
#include "PlayerSettingsTab.h"
#include "World.h"
#include "app/IniFile.h"
#include "app/SettingKeys.h"
#include "app/Startup.h"
#include "app/TextUtil.h"
#include "players/Exchange.h"
#include "players/NboList.h"
#include "publish/BridgeWebs.h"
#include "units/UnitPlayerFiles.h"

namespace kestrova::ui {

namespace fs = std::filesystem;
using players::MemberRecord;

namespace {

// These are the rows of the details table in display order. RowCount sizes both the caption array
// in buildDetails and the table itself, so a new row also needs a caption there.
enum Row {
    RowPid,
    RowClubMember,
    RowTag,
    RowFirst,
    RowSurname,
    RowNumber,
    RowCounty,
    RowHouse,
    RowPostCode,
    RowTelH,
    RowTelM,
    RowEmail,
    RowPartner,
    RowNotes,
    RowHandicap,
    RowRank,
    RowStrat,
    RowNgs,
    RowEmailResults,
    RowCount
};

// Converts a Qt string to a UTF-8 std::string for the players and app layers.
std::string s(const QString& t) { return t.toStdString(); }

}  // namespace

PlayerListTab::PlayerListTab(Screen& screen, PlayerSettingsTab& settings)
    : ScreenTab(screen), settings_(settings) {
    auto& ctx = world().ctx();
    // The search is made once over the members store. fillList queries it, and
    // buildIndexInBackground later gives it a ready index.
    searchIndex_ = std::make_unique<players::PlayerSearch>(world().members());

    auto* pv = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel("Search"));
    search_ = new QLineEdit;
    search_->setObjectName("searchEdit");
    search_->setPlaceholderText("Surname, first name, tag or number");
    searchRow->addWidget(search_, 1);
    // Makes 27 buttons: i from 0 to 25 gives the letters A to Z, and i of 26 gives All, which sets
    // letter_ to empty and so removes the letter filter.
    for (int i = 0; i < 27; ++i) {
        QString letter = i < 26 ? QString(QChar('A' + i)) : QString("All");
        auto* b = new QPushButton(letter);
        b->setObjectName(i < 26 ? "letter" + letter + "Button" : QString("allLettersButton"));
        b->setMaximumWidth(i < 26 ? 26 : 40);
        searchRow->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i, letter] {
            // Clearing the box fires textChanged, which would fill the list with the old letter.
            // filling_ suppresses that, so the list fills once, with the new letter.
            filling_ = true;
            search_->clear();
            filling_ = false;
            letter_ = i < 26 ? s(letter) : "";
            fillList();
        });
    }
    pv->addLayout(searchRow);
    auto* middle = new QHBoxLayout;
    list_ = new QTableView;
    list_->setObjectName("playerList");
    listModel_ = new PlayerListModel(list_);
    // Column 4 is the number column. Its heading follows ctx.nbo here and again in showNbo.
    listModel_->setHeader(4, q(ctx.nbo + " No"));
    list_->setModel(listModel_);
    list_->verticalHeader()->setVisible(false);
    // The columns take the width of what they show when the list is filled, measured on the first
    // rows only: a large list is not measured cell by cell.
    list_->horizontalHeader()->setResizeContentsPrecision(200);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on a column heading sorts by that column; filling keeps the surname order.
    list_->horizontalHeader()->setSectionsClickable(true);
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        // Clicks cycle the order. The first click on a column sorts it ascending, and a second
        // click while it is ascending makes again true and turns it descending. A third click
        // finds the indicator descending, so again is false and the order is ascending again. A
        // click on another column always starts ascending.
        const bool again = list_->horizontalHeader()->sortIndicatorSection() == col &&
                           list_->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder;
        const Qt::SortOrder order = again ? Qt::DescendingOrder : Qt::AscendingOrder;
        list_->horizontalHeader()->setSortIndicator(col, order);
        list_->horizontalHeader()->setSortIndicatorShown(true);
        listModel_->sort(col, order);
    });
    middle->addWidget(list_, 3);
    // The details table has three columns: the caption, the value, and an extra cell that only the
    // grade band combo uses.
    details_ = makeTable("detailsTable", {"", "", ""});
    details_->horizontalHeader()->setVisible(false);
    details_->verticalHeader()->setDefaultSectionSize(24);
    list_->verticalHeader()->setDefaultSectionSize(22);
    details_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Tab and Shift+Tab go down and up the column of values, never into the empty columns beside it.
    connect(
        details_, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int previous) {
            // Only the keyboard's moves: a click goes where it was made.
            if (previous != 1 || column == 1 || row < 0 || QGuiApplication::mouseButtons() != Qt::NoButton)
                return;
            // A move to the right is treated as Tab and goes down one row, stopping at the last
            // row. A move to the left goes up one row, stopping at row 0. For example, Tab from
            // row 3 lands in column 2, so next is 4.
            const int next = column > 1 ? std::min(row + 1, details_->rowCount() - 1) : std::max(row - 1, 0);
            // A zero-delay timer runs the correction once the table has finished its own
            // current-cell change. An editor opens only on items flagged editable, so the PID row
            // is only selected.
            QTimer::singleShot(0, details_, [this, next] {
                details_->setCurrentCell(next, 1);
                if (auto* item = details_->item(next, 1); item && (item->flags() & Qt::ItemIsEditable))
                    details_->editItem(item);
            });
        });
    middle->addWidget(details_, 2);
    pv->addLayout(middle, 1);
    buildDetails();

    auto* commands = new QGridLayout;
    int at = 0;
    // The buttons fill a six-column grid row by row: the n-th button added sits at row n/6, column
    // n%6. The 20 buttons below take rows 0 to 3, and the last row holds two.
    auto add = [&](const QString& text, const char* name, std::function<void()> f, bool enabled = true) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setEnabled(enabled);
        commands->addWidget(b, at / 6, at % 6);
        ++at;
        // name points to a string literal, so capturing the pointer keeps it valid for the
        // connection's whole life.
        connect(b, &QPushButton::clicked, this, [this, name, f] { guarded(name, f); });
        return b;
    };
    add("Add Player", "addPlayerButton", [this] { addPlayer(); });
    add("Save Player", "savePlayerButton", [this] { savePlayer(false); });
    add("Delete Player", "deletePlayerButton", [this] { deletePlayer(); });
    add("Change PID", "changePidButton", [this] { changePid(); });
    // These buttons start with empty captions; showNbo writes their texts once the body's code is
    // known.
    add("", "setNboDetailsButton", [this] { setNboDetails(); });
    add("", "setAllNboDetailsButton", [this] { setAllDetails(); });
    add("", "downloadNboButton", [this] { downloadList(); });
    add("Change Database", "changeDatabaseButton", [this] { changeDatabase(); });
    add("Assign PIDs on Surname", "assignPidsButton", [this] { assignPids(); });
    add("Import PD from CSV File", "importCsvButton", [this] { importCsv(); });
    add("Export PD to CSV File", "exportCsvButton", [this] { exportCsv(); });
    add("Import PD from Pianola", "importXmlButton", [this] { importXml(); });
    add("Export PD to Pianola", "exportXmlButton", [this] { exportXml(); });
    add("Export PD to BridgeWebs", "exportBridgeWebsButton", [this] { exchangeBridgeWebs(true); });
    add("Import PD from BridgeWebs", "importBridgeWebsButton", [this] { exchangeBridgeWebs(false); });
    add("Print Player List", "printListButton", [this] { printList(); });
    add("Set Handicap File", "handicapFileButton", [this] { setHandicapFile(); });
    add("Copy a BCS Player Names Table to Scorer Database", "copyBcsButton", [this] { copyUnitNames(); });
    add("", "copyNboDatabaseButton", [this] { copyNationalDatabase(); });
    add("Return", "returnButton", [this] { onReturn(); });
    pv->addLayout(commands);
    // The list refills on every change to the search text, except while the code clears the box
    // itself.
    connect(search_, &QLineEdit::textChanged, this, [this] {
        if (!filling_) fillList();
    });
    connect(list_, &QTableView::clicked, this, [this](const QModelIndex& i) { listClicked(i.row()); });
    connect(details_, &QTableWidget::itemChanged, this, [this] {
        // setDetails writes the items with filling_ set, so only the user's typing marks the
        // details edited.
        if (!filling_) edited_ = true;
    });
}

PlayerListTab::~PlayerListTab() {
    // The build thread captures this and posts back to it, so the destructor waits for the thread
    // before the tab's members go.
    if (indexBuild_) indexBuild_->wait();
}

int PlayerListTab::listedPid(int row) const { return listModel_->pidAt(row); }

void PlayerListTab::buildIndexInBackground() {
    if (indexBuild_) return;  // one at a time: the next list asks again
    // When nothing needs building, pendingBuild gives a job without run, and no thread starts.
    auto build = searchIndex_->pendingBuild();
    if (!build.run) return;
    indexBuild_ = QThread::create([this, build] {
        auto index = build.run();
        // The index is built off the GUI thread. The queued call hands it to the search on this
        // object's thread, together with the revision the build started from.
        QMetaObject::invokeMethod(
            this, [this, index, revision = build.revision] { searchIndex_->adopt(index, revision); },
            Qt::QueuedConnection);
    });
    // The thread object deletes itself once it has finished.
    connect(indexBuild_, &QThread::finished, indexBuild_, &QObject::deleteLater);
    indexBuild_->start();
}

QPushButton* PlayerListTab::button(const char* objectName) const {
    // Returns nullptr when no child button has that object name.
    return findChild<QPushButton*>(objectName);
}

// Every row gets three items: a read-only caption, a value cell that is editable except in the PID
// row, and a read-only third cell. Setting the flags to ItemIsEnabled alone removes the editable
// and selectable flags.
void PlayerListTab::buildDetails() {
    // The caption of RowNumber is empty here; showNbo writes it.
    const char* captions[RowCount] = {"Player ID", "Club Member", "Tag",     "First Name",   "Surname",
                                      "",          "County",      "House",   "PostCode",     "TelH",
                                      "TelM",      "Email",       "Partner", "Notes",        "Handicap",
                                      "Rank",      "Strat",       "NGS",     "Email Results"};
    details_->setRowCount(RowCount);
    for (int r = 0; r < RowCount; ++r) {
        auto* c = new QTableWidgetItem(captions[r]);
        c->setFlags(Qt::ItemIsEnabled);
        details_->setItem(r, 0, c);
        auto* v = new QTableWidgetItem;
        if (r == RowPid) v->setFlags(Qt::ItemIsEnabled);
        details_->setItem(r, 1, v);
        auto* x = new QTableWidgetItem;
        x->setFlags(Qt::ItemIsEnabled);
        details_->setItem(r, 2, x);
    }
    // The check box and the combos lie over their value cells. detailsRecord reads these widgets,
    // not the items beneath them.
    clubMember_ = new QCheckBox;
    clubMember_->setObjectName("clubMemberCheck");
    details_->setCellWidget(RowClubMember, 1, clubMember_);
    rank_ = new QComboBox;
    rank_->setObjectName("rankCombo");
    details_->setCellWidget(RowRank, 1, rank_);
    strat_ = new QComboBox;
    strat_->setObjectName("stratCombo");
    strat_->addItems({"A", "B", "C", "D"});
    details_->setCellWidget(RowStrat, 1, strat_);
    band_ = new QComboBox;
    band_->setObjectName("gradeBandCombo");
    for (auto& b : players::gradeBandChoices()) band_->addItem(q(b));
    // The grade band sits in column 2 of the NGS row, beside the grade text in column 1.
    details_->setCellWidget(RowNgs, 2, band_);
    emailResults_ = new QComboBox;
    emailResults_->setObjectName("emailResultsCombo");
    emailResults_->addItems({"Only if Player", "Never", "Always"});
    details_->setCellWidget(RowEmailResults, 1, emailResults_);
    auto mark = [this] {
        if (!filling_) edited_ = true;
    };
    connect(clubMember_, &QCheckBox::toggled, this, mark);
    for (auto* c : {rank_, strat_, band_, emailResults_})
        connect(c, &QComboBox::currentIndexChanged, this, mark);
}

void PlayerListTab::load() {
    // With more than 40000 records the first list shows letter A instead of everyone. A blank
    // record then fills the details.
    if (world().members().recordCount() > 40000) letter_ = "A";
    fillList();
    setDetails(players::initialiseMember());
}

void PlayerListTab::showNbo(const std::string& code, const std::vector<std::string>& titles) {
    // The rank titles are reloaded with filling_ set, so currentIndexChanged does not mark the
    // details edited.
    filling_ = true;
    rank_->clear();
    for (auto& t : titles) rank_->addItem(q(t));
    filling_ = false;
    const QString n = q(code);
    button("downloadNboButton")->setText("Download " + n + " Database");
    button("setAllNboDetailsButton")->setText("Set All Player " + n + " Details");
    button("setNboDetailsButton")->setText("Set " + n + " Details");
    button("copyNboDatabaseButton")->setText("Copy " + n + " Database to Scorer Database");
    listModel_->setHeader(4, n + "No");
    details_->item(RowNumber, 0)->setText(n + " No");
}

void PlayerListTab::fillList() {
    auto listing = searchIndex_->list(s(search_->text()), letter_);
    const bool fromIndex = listing.fromIndex;
    // entries_ takes inUse before the listing is moved into the model. The sort indicator is
    // hidden because a new listing comes in the search's order, not the order of the last clicked
    // column.
    entries_ = listing.inUse;
    list_->horizontalHeader()->setSortIndicatorShown(false);
    listModel_->setListing(std::move(listing));
    list_->resizeColumnsToContents();
    onCountsChanged();
    // When the listing did not come from an index, a background build is started so that later
    // fills can use one.
    if (!fromIndex) buildIndexInBackground();
}

void PlayerListTab::setDetails(const MemberRecord& r) {
    // filling_ stays set for the whole load, so none of the item or widget changes marks an edit.
    // edited_ is cleared at the end, so a newly shown record counts as unchanged.
    filling_ = true;
    shownPid_ = r.PID;
    auto set = [&](int row, const std::string& v) { details_->item(row, 1)->setText(q(v)); };
    set(RowPid, r.PID > 0 ? std::to_string(r.PID) : "");
    clubMember_->setChecked(r.ClubMember == "Y");
    set(RowTag, r.Tag);
    set(RowFirst, r.FirstName);
    set(RowSurname, r.Surname);
    set(RowNumber, r.NBONumber);
    set(RowCounty, players::countyName(r.County));
    set(RowHouse, r.House);
    set(RowPostCode, r.PostCode);
    set(RowTelH, r.TelHome);
    set(RowTelM, r.TelMobile);
    set(RowEmail, r.Email);
    set(RowPartner, r.Partner);
    set(RowNotes, r.Notes);
    set(RowHandicap, std::to_string(r.Handicap));
    // Any value outside a combo's range falls back to the first entry. That covers a rank past the
    // titles loaded in showNbo, a strat letter outside A–D, a band above 16, and an email choice
    // above 2.
    rank_->setCurrentIndex(r.MPRank >= 0 && r.MPRank < rank_->count() ? r.MPRank : 0);
    const int strat = strat_->findText(q(r.StratLevel));
    strat_->setCurrentIndex(strat < 0 ? 0 : strat);
    set(RowNgs, r.NGSGrade);
    band_->setCurrentIndex(r.GradeBand <= 16 ? r.GradeBand : 0);
    emailResults_->setCurrentIndex(r.EmailResults <= 2 ? r.EmailResults : 0);
    filling_ = false;
    edited_ = false;
}

// Starts from initialiseMember, so the fields the table does not show keep their initial values.
// Each text cell is trimmed. The handicap goes back as text through handicapText. A PID that does
// not parse becomes 0, and an empty combo's index of -1 is clamped to 0.
MemberRecord PlayerListTab::detailsRecord(std::string& handicapText) const {
    MemberRecord r = players::initialiseMember();
    auto get = [&](int row) { return app::trim(s(details_->item(row, 1)->text())); };
    r.PID = static_cast<int32_t>(app::parseInt(get(RowPid)).value_or(0));
    r.ClubMember = clubMember_->isChecked() ? "Y" : "N";
    r.Tag = get(RowTag);
    r.FirstName = get(RowFirst);
    r.Surname = get(RowSurname);
    r.NBONumber = get(RowNumber);
    r.County = get(RowCounty);
    r.House = get(RowHouse);
    r.PostCode = get(RowPostCode);
    r.TelHome = get(RowTelH);
    r.TelMobile = get(RowTelM);
    r.Email = get(RowEmail);
    r.Partner = get(RowPartner);
    r.Notes = get(RowNotes);
    handicapText = get(RowHandicap);
    r.MPRank = static_cast<int16_t>(std::max(0, rank_->currentIndex()));
    r.StratLevel = s(strat_->currentText());
    r.NGSGrade = get(RowNgs);
    r.GradeBand = static_cast<uint8_t>(std::max(0, band_->currentIndex()));
    r.EmailResults = static_cast<uint8_t>(std::max(0, emailResults_->currentIndex()));
    return r;
}

void PlayerListTab::showPlayer(int pid) {
    // A player who can no longer be read is shown as a blank record. The list row is selected and
    // scrolled into view only when the player is in the current listing.
    auto r = world().members().readRecord(pid);
    setDetails(r ? *r : players::initialiseMember());
    const int row = listModel_->rowOf(pid);
    if (row >= 0) {
        list_->selectRow(row);
        list_->scrollTo(listModel_->index(row, 0));
    }
}

// Every path returns true, whether the user saves or not. edited_ is cleared either way, so the
// question is not asked twice for the same edits.
bool PlayerListTab::leaveEdited() {
    if (!edited_) return true;
    std::string h;
    MemberRecord r = detailsRecord(h);
    if (shell().prompter().yes("Save the changes for " + r.FirstName + " " + r.Surname + "?", true))
        savePlayer(false);
    edited_ = false;
    return true;
}

void PlayerListTab::listClicked(int row) {
    const int pid = listModel_->pidAt(row);
    // Rows without a positive PID are ignored. Pending edits are offered for saving before the
    // clicked record replaces them. A record that cannot be read leaves the details as they were.
    if (pid <= 0) return;
    guarded("lstPlayers_Click", [&] {
        leaveEdited();
        auto r = world().members().readRecord(pid);
        if (r) setDetails(*r);
    });
}

void PlayerListTab::show(const app::Outcome& o) { o.show(shell().prompter()); }

void PlayerListTab::addPlayer() {
    leaveEdited();
    // newPlayerId gives either the next id or a refusal, which is shown. The new record exists
    // only in the details table until Save Player stores it.
    const auto pid = players::newPlayerId(world().members());
    if (!pid) return show(pid.refusal());
    MemberRecord r = players::initialiseMember();
    r.PID = *pid;
    setDetails(r);
    // The first name is typed at once: the cursor goes into it.
    details_->setFocus();
    details_->setCurrentCell(RowFirst, 1);
    details_->editItem(details_->item(RowFirst, 1));
}

bool PlayerListTab::savePlayer(bool confirm) {
    std::string handicap;
    MemberRecord r = detailsRecord(handicap);
    // The PID cell is read-only, so its text is whatever the last setDetails wrote.
    const std::string pidText = app::trim(s(details_->item(RowPid, 1)->text()));
    if (!app::parseInt(pidText)) {
        shell().prompter().message(
            "You must Add Player or Select a current Player entry to save Player details",
            app::Icon::Warning);
        return false;
    }
    // runAsking lets players::savePlayer put questions to the user. Its messages are shown first,
    // then a failed outcome. On success the list is refilled and the saved player is shown again
    // through showPlayer.
    const app::Told saved = runAsking(shell().prompter(), [&](const app::Answers& a) {
        return players::savePlayer(world().ctx(), world().members(), r, handicap, confirm, a);
    });
    for (const app::Outcome& m : saved.messages) show(m);
    if (!saved.outcome) {
        show(saved.outcome);
        return false;
    }
    edited_ = false;
    fillList();
    showPlayer(r.PID);
    return true;
}

void PlayerListTab::deletePlayer() {
    auto& p = shell().prompter();
    if (searchIndex_->index()->size() == 0) return p.message("Player Database Empty", app::Icon::Warning);
    // The player shown in the details is deleted, not the selected row.
    const int pid = shownPid_;
    const app::Outcome o =
        runAsking(p, [&](const app::Answers& a) { return players::deletePlayer(world().members(), pid, a); });
    if (!o) return show(o);
    // The next player of the list is shown.
    const int at = listModel_->rowOf(pid);
    // The next row's PID is read before fillList replaces the listing. For the last row, pidAt(at
    // + 1) is out of range and gives 0, so a blank record is shown. For example, deleting row 4 of
    // 10 shows the player who was at row 5.
    const int next = at >= 0 ? listModel_->pidAt(at + 1) : 0;
    fillList();
    if (next > 0)
        showPlayer(next);
    else
        setDetails(players::initialiseMember());
}

void PlayerListTab::changePid() {
    auto& p = shell().prompter();
    if (searchIndex_->index()->size() == 0) return p.message("Player Database empty?", app::Icon::Warning);
    // playerForNewPid can refuse the shown player before any number is asked for.
    if (app::Outcome o = players::playerForNewPid(world().members(), shownPid_); !o) return show(o);
    bool ok = false;
    const QString answer = QInputDialog::getText(
        this, "Change PID", QString("Change PID Number %1 to what number?").arg(shownPid_), QLineEdit::Normal,
        "", &ok);
    if (!ok) return;
    const app::Outcome o = runAsking(p, [&](const app::Answers& a) {
        return players::changePid(world().members(), shownPid_, s(answer), a);
    });
    if (!o) return show(o);
    fillList();
    // On success, the outcome's message is read as the PID to show; if it does not parse, 0 is
    // used.
    showPlayer(static_cast<int>(app::parseInt(o.message).value_or(0)));
}

void PlayerListTab::setNboDetails() {
    auto& p = shell().prompter();
    if (searchIndex_->index()->size() == 0) return p.message("Player Database Empty", app::Icon::Warning);
    auto r = players::playerToMatch(world().members(), shownPid_);
    if (!r) return show(r.refusal());
    int saved = r->PID;
    // updatePlayerFromList writes the PID it saved under through saved, which starts as the shown
    // player's. Only a Saved result refreshes the list.
    if (updatePlayerFromList(shell(), this, r->PID, &saved) != PlayerUpdate::Saved) return;
    fillList();
    showPlayer(saved);
}

void PlayerListTab::setAllDetails() {
    auto& p = shell().prompter();
    auto& ctx = world().ctx();
    if (p.ask("Update Player " + ctx.nbo +
                  " Details (County, Masterpoint Rank, Strat Level, GradeBand and optionally Handicap) using "
                  "the "
                  "National " +
                  ctx.nbo + " Member Database.",
              app::Buttons::OkCancel, app::Answer::Ok) != app::Answer::Ok)
        return;
    if (app::Outcome o = players::memberListDownloaded(ctx.nbo, ctx.nboListFile); !o) return show(o);
    // The settings tab is saved before UpdateAllOptions loads from ctx. The club password is taken
    // from the tab directly.
    settings_.save();
    players::UpdateAllOptions options = players::UpdateAllOptions::load(ctx);
    options.clubPassword = settings_.clubPassword();
    players::GradeService grades(ctx.settings, players::serviceOptions(ctx.settings, warning()));
    std::vector<std::string> log;
    auto unmatched = [&](const MemberRecord& r) {
        // This returns false only when the user chose CancelAll for an unmatched player.
        return updatePlayerFromList(shell(), this, r.PID) != PlayerUpdate::CancelAll;
    };
    app::Outcome o = players::updateAllPlayers(ctx, world().members(), players::readText(ctx.nboListFile),
                                               options, ctx.nbo == "EBU" ? &grades : nullptr, log, unmatched);
    if (!o) return show(o);
    if (!log.empty()) openTextFile(ctx.reportsFolder / "Temp.tmp");
    fillList();
    show(o);
}

void PlayerListTab::downloadList() {
    auto& ctx = world().ctx();
    auto& p = shell().prompter();
    const auto d = runAsking(
        p, [&](const app::Answers& a) { return units::downloadMemberList(ctx, world().members(), a); });
    if (!d) return show(d.refusal());
    // The names are invalidated before any message is shown, and onListDownloaded runs last.
    world().names().invalidate();
    for (const app::Outcome& t : d->told) show(t);
    p.message(d->message);
    for (const app::Outcome& u : d->unitFiles) show(u);
    onListDownloaded();
}

void PlayerListTab::exchangeBridgeWebs(bool upload) {
    auto& ctx = world().ctx();
    const publish::BridgeWebsAccount account = settings_.bridgeWebsAccount();
    // Both directions need a complete account, and the club is written to settings before either
    // one runs.
    if (!account.complete()) return shell().prompter().message(publish::kSetClubAndPassword);
    app::write(ctx.settings, ctx.programApp(), app::settings::kLastClubDetails.bridgeWebsClub, account.club);
    const net::Client client(publish::serviceOptions(ctx.settings, warning()));
    if (upload) {
        const auto r = publish::uploadMembers(
            ctx, world().members(), client, account, false,
            app::read(ctx.settings, ctx.programApp(), app::settings::kLastClubDetails.clubNumber),
            app::read(ctx.settings, ctx.programApp(), app::settings::kLastClubDetails.clubName));
        // An upload reports its own message and returns. Only a download goes on to afterCopy.
        return shell().prompter().message(r.message, r.ok ? app::Icon::Information : app::Icon::Warning);
    }
    show(runAsking(shell().prompter(), publish::DownloadMembers(ctx, world().members(), client, account)));
    afterCopy();
}

void PlayerListTab::copyUnitNames() {
    auto& ctx = world().ctx();
    auto file = shell().prompter().chooseFile(
        "Copy a BCS Player Names Table to Scorer Database",
        "BWS Files (*.bws)|*.bws|Unit Databases (*.sqlite)|*.sqlite|All Files (*.*)|*.*",
        ctx.programFolder.string());
    if (!file) return;
    // The chosen file goes in a NamesSource whose second field is false. copyNationalDatabase
    // passes true there with a path taken from settings.
    copyNames({*file, false, units::keptMembersCopy(ctx)});
}

void PlayerListTab::copyNationalDatabase() {
    auto& ctx = world().ctx();
    copyNames({units::nationalPlayerDatabaseToRead(ctx.settings), true, units::keptMembersCopy(ctx)});
}

void PlayerListTab::copyNames(const units::NamesSource& source) {
    const app::Outcome o = runAsking(shell().prompter(), [&](const app::Answers& a) {
        return units::copyNamesFromUnits(world().ctx(), world().members(), source, a);
    });
    show(o);
    // The outcome is always shown. The screen refreshes only when the copy was neither declined
    // nor missing its source.
    if (o.wasDeclined() || o.reason == app::Reason::NotFound) return;
    afterCopy();
}

void PlayerListTab::afterCopy() {
    // Repeats load's steps for a store whose contents may have changed: invalidated names, the
    // same switch to letter A above 40000 records, and a blank record.
    world().names().invalidate();
    if (world().members().recordCount() > 40000) letter_ = "A";
    fillList();
    onCountsChanged();
    setDetails(players::initialiseMember());
}

void PlayerListTab::changeDatabase() {
    auto& ctx = world().ctx();
    auto& p = shell().prompter();
    if (!p.yes("Please confirm the change of Player Database. It should be a DAT type file.\nBe careful "
               "since you "
               "may corrupt an unsuitable file."))
        return;
    auto file = app::chooseFileKeepingFolder(p, ctx.settings, app::settings::kLastMembersDatabaseFolder,
                                             ctx.programFolder.string(), "Change Database",
                                             "DAT Files (*.dat)|*.dat|All Files (*.*)|*.*");
    if (!file) return;
    app::Outcome o = players::changeDatabase(ctx, world().members(), *file);
    if (!o) return show(o);
    // The store is reopened only after players::changeDatabase succeeds, and before the list is
    // refilled from it.
    world().reopenMembers();
    fillList();
    setDetails(players::initialiseMember());
}

void PlayerListTab::assignPids() {
    const app::Outcome o = runAsking(shell().prompter(), [&](const app::Answers& a) {
        return players::assignPidsOnSurname(world().ctx(), world().members(), a);
    });
    show(o);
    // The list refreshes only on success; a failure leaves the screen as it was.
    if (o) {
        fillList();
        setDetails(players::initialiseMember());
    }
}

void PlayerListTab::importCsv() {
    auto& ctx = world().ctx();
    auto& p = shell().prompter();
    const auto a = p.ask(
        "Import Players from a csv file using first line Header Tags.\nThe Firstname and Surname are "
        "mandatory "
        "fields. Valid Tags "
        "are:\n\nNBONo\nFirstname\nSurname\nTag\nCounty\nHouse\nPostcode\nTelH\nTelM\nEmail\n"
        "Member\nEmailList\nHcp\nStrat\nMPRank\nPartner\nNotes\nPID\n\n\nDelete current Player Database "
        "Entries ?",
        app::Buttons::YesNoCancel, app::Answer::No);
    if (a == app::Answer::Cancel) return;
    // Yes replaces the database, No adds to it, and Cancel stops. The backup path is announced
    // only when replacing and the old file exists. When adding, a note warns that PIDs in the file
    // are ignored.
    const bool replace = a == app::Answer::Yes;
    if (replace && fs::exists(world().members().path()))
        p.message("The old Players Database will be preserved in " +
                  players::membersBackupPath(ctx, "").string());
    if (!replace) p.message("PIDs in the imported file will be ignored");
    auto file = app::chooseFileKeepingFolder(p, ctx.settings, app::settings::kLastMembersPlayerFolder,
                                             ctx.programFolder.string(), "Import PD from CSV File",
                                             "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*");
    if (!file) return;
    players::ImportReport report;
    // The file is read once before runAsking, so the text stays the same whatever importCSV asks.
    // The list is refilled even when the import fails, and a non-empty report log opens
    // Import.txt.
    const std::string text = players::readText(*file);
    const app::Outcome o = runAsking(p, [&](const app::Answers& given) {
        return players::importCSV(ctx, world().members(), text, replace, given, &report);
    });
    show(o);
    if (!report.log.empty()) openTextFile(ctx.reportsFolder / "Import.txt");
    fillList();
}

void PlayerListTab::exportCsv() {
    auto& ctx = world().ctx();
    const fs::path path = ctx.reportsFolder / "PlayerDB.csv";
    // Always writes PlayerDB.csv in the reports folder, after the user confirms, and opens it on
    // success.
    if (!shell().prompter().yes("Export Player Database to a file " + path.string())) return;
    app::Outcome o = players::exportCSV(world().members(), ctx.nbo, path);
    show(o);
    if (o) openTextFile(path);
}

void PlayerListTab::importXml() {
    auto& ctx = world().ctx();
    auto& p = shell().prompter();
    auto file = app::chooseFileKeepingFolder(p, ctx.settings, app::settings::kLastMembersXmlFolder,
                                             ctx.programFolder.string(), "Import PD from Pianola",
                                             "XML Files (*.xml)|*.xml|All Files (*.*)|*.*");
    if (!file) return;
    show(runAsking(
        p, [&](const app::Answers& a) { return players::importPianola(ctx, world().members(), *file, a); }));
    fillList();
}

void PlayerListTab::exportXml() {
    auto& ctx = world().ctx();
    auto& st = ctx.settings;
    const std::string app = ctx.programApp();
    bool ok = false;
    // Both prompts offer the last stored values. Cancelling or leaving either blank stops. Both
    // values are stored trimmed before the export is confirmed, so a declined confirmation still
    // keeps them.
    const QString name =
        QInputDialog::getText(this, "Export PD to Pianola", "Confirm/Set the Club Name", QLineEdit::Normal,
                              q(app::read(st, app, app::settings::kLastClubDetails.clubName)), &ok);
    if (!ok || name.trimmed().isEmpty()) return;
    const QString number = QInputDialog::getText(
        this, "Export PD to Pianola", "Confirm/Set the Club EBU Number", QLineEdit::Normal,
        q(app::read(st, app, app::settings::kLastClubDetails.clubNumber)), &ok);
    if (!ok || number.trimmed().isEmpty()) return;
    app::write(st, app, app::settings::kLastClubDetails.clubName, s(name.trimmed()));
    app::write(st, app, app::settings::kLastClubDetails.clubNumber, s(number.trimmed()));
    const fs::path path = ctx.reportsFolder / "PlayerDB.xml";
    if (!shell().prompter().yes("Export Player Database to a Pianola file " + path.string())) return;
    app::Outcome o =
        players::exportXmlFile(world().members(), ctx.nbo, path, s(number.trimmed()), s(name.trimmed()));
    show(o);
    if (o) openTextFile(path);
}

void PlayerListTab::printList() {
    const std::string nbo = world().ctx().nbo;
    reports::Grid g;
    g.title = "Player List";
    g.saveName = "PlayerList";
    std::vector<reports::GridCell> head;
    // These headings must stay in the same order as the cells built for each player below.
    for (const std::string& h : {std::string("PID"),
                                 std::string("FIRSTNAME"),
                                 std::string("SURNAME"),
                                 std::string("TAG"),
                                 nbo + "No",
                                 std::string("M"),
                                 std::string("RANK"),
                                 std::string("STRL"),
                                 std::string("GRADEBAND"),
                                 std::string("GRADE"),
                                 std::string("HCP"),
                                 std::string("HOUSEID"),
                                 std::string("P/C"),
                                 std::string("County"),
                                 std::string("TEL(Home)"),
                                 std::string("TEL(Mob)"),
                                 std::string("EMAIL"),
                                 std::string("EMAIL LIST"),
                                 std::string("PARTNER"),
                                 std::string("NOTES")})
        head.push_back({h, reports::Align::Left});
    g.addRow(std::move(head), true);
    // Indexed by EmailResults in the same order as the emailResults_ combo; any value above 2
    // prints blank.
    static const char* emailChoice[] = {"If Played", "None", "All"};
    // Every field of every player, in the order of the list.
    auto everybody = world().members().players();
    players::sortBySurname(everybody);
    for (const auto& r : everybody) {
        std::vector<reports::GridCell> cells;
        for (const std::string& v : {std::to_string(r.PID),
                                     r.FirstName,
                                     r.Surname,
                                     r.Tag,
                                     r.NBONumber,
                                     r.ClubMember,
                                     players::rankTitle(nbo, r.MPRank),
                                     r.StratLevel,
                                     players::gradeBandLabel(r.GradeBand),
                                     r.NGSGrade,
                                     std::to_string(r.Handicap),
                                     r.House,
                                     r.PostCode,
                                     players::countyName(r.County),
                                     r.TelHome,
                                     r.TelMobile,
                                     r.Email,
                                     std::string(r.EmailResults <= 2 ? emailChoice[r.EmailResults] : ""),
                                     r.Partner,
                                     r.Notes})
            cells.push_back({v, reports::Align::Left});
        // Only the PID cell is right-aligned.
        cells.front().align = reports::Align::Right;
        g.addRow(std::move(cells));
    }
    GridViewer::showGrid(shell(), std::move(g));
}

void PlayerListTab::setHandicapFile() {
    if (!shell().prompter().yes("Set a new Handicap File?")) return;
    fs::path written;
    // writeHandicapFile reports the path it wrote through written, and that file is opened only on
    // success.
    app::Outcome o = players::writeHandicapFile(world().ctx(), world().members(), &written);
    show(o);
    if (o) openTextFile(written);
}

}  // namespace kestrova::ui
