/*
 * Builds the Assignments screen's three tabs and keeps them in step with the open event through
 * the draw core's functions. Each button, list or grid click hands the screen's choices and the
 * clicked team or table to a draw function, then calls refreshDetails, refreshLists or
 * setSitterGrid and showRound to read the results back. Each core call runs inside guarded under
 * its own label. The filling_ flag is set while the screen writes its own widgets, so the combo
 * and checkbox handlers skip the changes it makes itself. roundToDraw_ and chosenSitterTeam_ carry
 * state from one refresh to the next click.
 */
#include "AssignmentsScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "DrawAsking.h"
#include "GridViewer.h"
#include "MainWindow.h"
#include "ReportViewers.h"
#include "TextViewer.h"
#include "World.h"
#include "app/Settings.h"
#include "draw/ManualAssign.h"
#include "draw/RoundDraw.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "reports/Reports.h"

namespace kestrova::ui {

namespace {

// Makes a table with one column per heading and no rows; callers size it with setRowCount. By
// default it is read-only and selects one whole row at a time, with the last column stretched.
QTableWidget* makeTable(const char* objectName, const QStringList& heads) {
    auto* t = new QTableWidget(0, static_cast<int>(heads.size()));
    t->setObjectName(objectName);
    t->setHorizontalHeaderLabels(heads);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Every cell is enabled and selectable. Only editable cells get ItemIsEditable, and copyCells and
// pasteCells check that flag so that label cells are never changed. Numbers are right-aligned.
QTableWidgetItem* cell(const QString& text, bool editable, bool right) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) f |= Qt::ItemIsEditable;
    item->setFlags(f);
    item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return item;
}

// Returns the same pointer it was given, so a widget can be created, named and stored in one
// expression.
template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

}  // namespace

// The tabs must exist before connectSignals, which connects their widgets. loadChoices must fill
// the checkboxes and the round combo before refreshDetails reads choices() and before showRound
// looks up a round in the combo.
AssignmentsScreen::AssignmentsScreen(MainWindow& shell) : Screen(shell, "frmAssignments") {
    setGuideSection("the-draw-and-its-questions");
    setScalesOnResize(false);
    auto* layout = new QVBoxLayout(this);
    auto* header = named(new QLabel(caption()), "headerLabel");
    header->setAlignment(Qt::AlignCenter);
    QFont hf = header->font();
    hf.setBold(true);
    header->setFont(hf);
    layout->addWidget(header);

    tabs_ = named(new QTabWidget, "assignmentTabs");
    layout->addWidget(tabs_, 1);

    tabs_->addTab(buildAssignmentsTab(), "Assignments");
    tabs_->addTab(buildTeamsTab(), "Present / Missing");
    tabs_->addTab(buildSittersTab(), "Sitters");

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* back = named(new QPushButton("Return to Event Menu"), "returnButton");
    bottom->addWidget(back);
    layout->addLayout(bottom);

    connectSignals(back);

    loadChoices();
    refreshDetails();
    refreshLists();
    // Shows the event's current round, or round 1 when CurrentRound is 0 or less, for example
    // before any draw.
    auto& ev = world().openEvent().event();
    showRound(ev.CurrentRound > 0 ? ev.CurrentRound : 1);
}

QWidget* AssignmentsScreen::buildAssignmentsTab() {
    auto* drawTab = new QWidget;
    auto* drawLayout = new QHBoxLayout(drawTab);
    auto* left = new QVBoxLayout;
    auto* roundRow = new QHBoxLayout;
    roundRow->addWidget(new QLabel("Round"));
    roundCombo_ = named(new QComboBox, "roundCombo");
    roundRow->addWidget(roundCombo_);
    roundRow->addStretch();
    left->addLayout(roundRow);
    // This grid overrides makeTable's read-only row selection. Its team cells can be edited by
    // double click or typing, a contiguous block of cells can be selected for copy and paste, and
    // a right click opens gridMenu.
    grid_ = makeTable("assignGrid", {"Section - Table", "NS", "EW"});
    // The section and table take what they need; the team columns share the rest.
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(grid_, 1);
    changeButton_ = named(new QPushButton("Set Manual Assignments"), "changeAssignsButton");
    left->addWidget(changeButton_);
    drawLayout->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    auto* drawBox = new QGroupBox("Draw");
    auto* drawBoxLayout = new QVBoxLayout(drawBox);
    // The text is a placeholder; refreshDetails sets the real round number and the enabled state.
    drawButton_ = named(new QPushButton("Do Round 1 Draw"), "drawButton");
    drawSelectedButton_ = named(new QPushButton("Do Selected Round Draw"), "drawSelectedButton");
    drawBoxLayout->addWidget(drawButton_);
    drawBoxLayout->addWidget(drawSelectedButton_);
    auto* wayBox = new QGroupBox;
    auto* wayLayout = new QHBoxLayout(wayBox);
    acrossRadio_ = named(new QRadioButton("Across the Field"), "acrossRadio");
    withinRadio_ = named(new QRadioButton("Within Section"), "withinRadio");
    wayLayout->addWidget(acrossRadio_);
    wayLayout->addWidget(withinRadio_);
    drawBoxLayout->addWidget(wayBox);
    auto* tripleBox = new QGroupBox("Triple");
    auto* tripleLayout = new QHBoxLayout(tripleBox);
    longRadio_ = named(new QRadioButton("LONG Triple"), "longRadio");
    shortRadio_ = named(new QRadioButton("SHORT Triple"), "shortRadio");
    tripleLayout->addWidget(longRadio_);
    tripleLayout->addWidget(shortRadio_);
    drawBoxLayout->addWidget(tripleBox);
    danishCheck_ = named(new QCheckBox("Danish Draw"), "danishCheck");
    rematchCheck_ = named(new QCheckBox("Allow Re-Match in different sessions"), "rematchCheck");
    retripleCheck_ = named(new QCheckBox("Allow Teams in Triple more than once"), "retripleCheck");
    sittersInTripleCheck_ = named(new QCheckBox("Allow Sitters to play in a Triple"), "sittersInTripleCheck");
    keepStartCheck_ = named(new QCheckBox("Ensure Teams remain in their Start Section"), "keepStartCheck");
    zigzagCheck_ = named(new QCheckBox("Australian Rd 1 Zigzag Draw (one Section)"), "zigzagCheck");
    for (auto* c :
         {danishCheck_, rematchCheck_, retripleCheck_, sittersInTripleCheck_, keepStartCheck_, zigzagCheck_})
        drawBoxLayout->addWidget(c);
    right->addWidget(drawBox);

    auto* statusBox = new QGroupBox("Status");
    auto* statusLayout = new QGridLayout(statusBox);
    statusLabel_ = named(new QLabel, "statusLabel");
    outlookLabel_ = named(new QLabel, "outlookLabel");
    outlookLabel_->setWordWrap(true);
    statusLayout->addWidget(statusLabel_, 0, 0, 1, 2);
    statusLayout->addWidget(outlookLabel_, 1, 0, 1, 2);
    // Three parallel arrays give the caption, the member to fill and the object name of each
    // figure. Writing through the QLabel** sets the member pointers, and the figures go in rows 2
    // to 5, below the status and outlook labels, which span both columns.
    const char* figureNames[] = {"Number Of Teams", "Total Number Of Rounds", "Last Completed Round",
                                 "Last Assigned Round"};
    QLabel** values[] = {&teamsValue_, &roundsValue_, &completedValue_, &assignedValue_};
    const char* valueNames[] = {"teamsValue", "roundsValue", "completedValue", "assignedValue"};
    for (int i = 0; i < 4; ++i) {
        statusLayout->addWidget(new QLabel(figureNames[i]), i + 2, 0);
        *values[i] = named(new QLabel, valueNames[i]);
        (*values[i])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        statusLayout->addWidget(*values[i], i + 2, 1);
    }
    right->addWidget(statusBox);

    auto* reportBox = new QGroupBox("Reports");
    auto* reportLayout = new QGridLayout(reportBox);
    const char* reportCaptions[] = {"Show Current Assigns", "Show All Assignments",
                                    "Show Ranks at Selected Round", "Print Grid", "Print Sitters"};
    const char* reportNames[] = {"showCurrentAssignsButton", "showAllAssignmentsButton", "showRanksButton",
                                 "printGridButton", "printSittersButton"};
    QPushButton* reportButtons[5];
    // The five buttons fill a two-column grid at row i/2 and column i%2, so i = 4 lands in row 2,
    // column 0. The first two are disabled and get no click handler.
    for (int i = 0; i < 5; ++i) {
        auto* b = reportButtons[i] = named(new QPushButton(reportCaptions[i]), reportNames[i]);
        if (i < 2) {
            b->setEnabled(false);
            b->setToolTip("The assignment reports come with the assignment and history reports");
        }
        reportLayout->addWidget(b, i / 2, i % 2);
    }
    connect(reportButtons[2], &QPushButton::clicked, this, [this] { showRanks(); });
    // Prints the grid as it stands on screen, including edits that have not yet been applied with
    // Set Manual Assignments.
    connect(reportButtons[3], &QPushButton::clicked, this, [this] {
        guarded("cmdPrintGrid_Click", [&] {
            GridViewer::showGrid(this->shell(), GridViewer::gridOf(grid_, "Assignments", "Assigns"));
        });
    });
    connect(reportButtons[4], &QPushButton::clicked, this, [this] {
        guarded("cmdPrintSitters_Click", [&] {
            GridViewer::showGrid(
                this->shell(), GridViewer::gridOf(sitterGrid_, "List of Sitters and their Tables", "Sitter"));
        });
    });
    right->addWidget(reportBox);
    right->addStretch();
    drawLayout->addLayout(right, 2);
    return drawTab;
}

QWidget* AssignmentsScreen::buildTeamsTab() {
    auto* teamsTab = new QWidget;
    auto* teamsLayout = new QGridLayout(teamsTab);
    teamsLayout->addWidget(new QLabel("Present"), 0, 0);
    teamsLayout->addWidget(new QLabel("Missing"), 0, 1);
    presentList_ = named(new QListWidget, "presentList");
    missingList_ = named(new QListWidget, "missingList");
    // A fixed-width font gives every character of a list line the same width.
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    presentList_->setFont(mono);
    missingList_->setFont(mono);
    teamsLayout->addWidget(presentList_, 1, 0);
    teamsLayout->addWidget(missingList_, 1, 1);
    teamsLayout->addWidget(new QLabel("For Round 1, missing teams MUST be the highest numbered teams"), 2, 0,
                           1, 2);
    return teamsTab;
}

QWidget* AssignmentsScreen::buildSittersTab() {
    auto* sittersTab = new QWidget;
    auto* sittersLayout = new QGridLayout(sittersTab);
    sitterTeamGrid_ = makeTable("sitterTeamGrid", {"Team"});
    freeTableGrid_ = makeTable("freeTableGrid", {"Table", "Position"});
    sitterGrid_ = makeTable("sitterGrid", {"Sitter", "Table"});
    sittersLayout->addWidget(sitterTeamGrid_, 0, 0);
    sittersLayout->addWidget(freeTableGrid_, 0, 1);
    sittersLayout->addWidget(sitterGrid_, 0, 2);
    int noteRow = 1;
    // The sitter notes are read once, when the tab is built. Each note takes a full-width row
    // under the three grids, starting at row 1.
    guarded("Form_Load", [&] {
        for (const auto& note : draw::sitterNotes(world().openEvent())) {
            auto* l = new QLabel(q(note));
            l->setWordWrap(true);
            sittersLayout->addWidget(l, noteRow++, 0, 1, 3);
        }
    });
    return sittersTab;
}

void AssignmentsScreen::connectSignals(QPushButton* back) {
    // Skipped while filling_ is set. showRound sets the combo's index itself, and without this
    // check a change made there would call showRound again.
    connect(roundCombo_, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!filling_) showRound(shownRound());
    });
    connect(drawButton_, &QPushButton::clicked, this, [this] { drawClicked(); });
    connect(drawSelectedButton_, &QPushButton::clicked, this, [this] { drawSelectedClicked(); });
    connect(changeButton_, &QPushButton::clicked, this, [this] { changeAssignsClicked(); });
    connect(back, &QPushButton::clicked, this, [this] { returnClicked(); });
    connect(grid_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& p) { gridMenu(p); });
    connect(presentList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { presentClicked(presentList_->row(i)); });
    connect(missingList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { missingClicked(missingList_->row(i)); });
    connect(sitterTeamGrid_, &QTableWidget::cellClicked, this,
            [this](int row, int) { sitterTeamClicked(row); });
    connect(freeTableGrid_, &QTableWidget::cellClicked, this,
            [this](int row, int) { freeTableClicked(row); });
    connect(sitterGrid_, &QTableWidget::cellClicked, this, [this](int row, int) { sitterClicked(row); });
    // Only these two ticks are saved as soon as they change. The other choices are saved when the
    // scorer returns to the event menu.
    connect(keepStartCheck_, &QCheckBox::toggled, this, [this](bool) {
        if (!filling_) draw::rememberChoices(world().settings(), choices());
    });
    connect(zigzagCheck_, &QCheckBox::toggled, this, [this](bool) {
        if (!filling_) draw::rememberChoices(world().settings(), choices());
    });
}

// The Danish, keep-start and zigzag ticks come from the remembered choices. Zigzag is shown only
// for an Australian event with AustMulti 0, and the sitters-in-triple tick is hidden for any
// Australian event. The combo lists rounds 1 to min(NumRounds, kMaxRounds), each with its number
// as data, so a NumRounds of 0 leaves the combo empty.
void AssignmentsScreen::loadChoices() {
    guarded("Form_Load", [&] {
        filling_ = true;
        const auto& ev = world().openEvent().event();
        auto remembered = draw::rememberedChoices(world().settings());
        danishCheck_->setChecked(remembered.danish);
        keepStartCheck_->setChecked(remembered.keepStartSection);
        zigzagCheck_->setChecked(remembered.zigzag);
        const bool australian = ev.Australian != 0;
        zigzagCheck_->setVisible(australian && ev.AustMulti == 0);
        sittersInTripleCheck_->setVisible(!australian);
        for (int r = 1; r <= std::min<int>(ev.NumRounds, events::kMaxRounds); ++r)
            roundCombo_->addItem(QString::number(r), r);
        filling_ = false;
    });
}

QString AssignmentsScreen::caption() const { return q(world().openEvent().caption()); }

// An empty combo has index -1 and gives round 0. Otherwise the round comes from the item's data,
// not its position.
int AssignmentsScreen::shownRound() const {
    return roundCombo_->currentIndex() < 0 ? 0 : roundCombo_->currentData().toInt();
}

draw::DrawChoices AssignmentsScreen::choices() const {
    draw::DrawChoices ch;
    ch.withinSection = withinRadio_->isChecked();
    ch.longTriple = longRadio_->isChecked();
    ch.danish = danishCheck_->isChecked();
    ch.allowRematch = rematchCheck_->isChecked();
    ch.retriple = retripleCheck_->isChecked();
    ch.sittersInTriple = sittersInTripleCheck_->isChecked();
    ch.keepStartSection = keepStartCheck_->isChecked();
    ch.zigzag = zigzagCheck_->isChecked();
    return ch;
}

// Selects the round in the combo with filling_ set, so the combo handler does not fire back. If
// the round is not listed, the combo stays as it was but the grid still shows that round. A team
// number of 0 or less shows as an empty cell; the label column is read-only and the NS and EW
// columns can be edited.
void AssignmentsScreen::showRound(int round) {
    guarded("cboInRound_Click", [&] {
        filling_ = true;
        int index = roundCombo_->findData(round);
        if (index >= 0) roundCombo_->setCurrentIndex(index);
        filling_ = false;
        auto rows = draw::assignmentGrid(world().openEvent(), round);
        grid_->setRowCount(static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const auto& r = rows[static_cast<size_t>(i)];
            grid_->setItem(i, 0, cell(q(r.label), false, false));
            grid_->setItem(i, 1, cell(r.ns > 0 ? QString::number(r.ns) : QString(), true, true));
            grid_->setItem(i, 2, cell(r.ew > 0 ? QString::number(r.ew) : QString(), true, true));
        }
    });
}

// Keeps roundToDraw_ for drawClicked. When it is 0, the draw button is disabled and shows a
// generic caption. The radio buttons are set from the core's answer with filling_ set. The outlook
// turns bold red only when it names a round (round > 0) and that round is not possible.
void AssignmentsScreen::refreshDetails() {
    guarded("SetAssignDetails", [&] {
        auto d = draw::assignDetails(world().openEvent(), choices());
        roundToDraw_ = d.roundToDraw;
        filling_ = true;
        drawButton_->setText(d.roundToDraw > 0 ? "Do Round " + QString::number(d.roundToDraw) + " Draw"
                                               : "Do Round Draw");
        drawButton_->setEnabled(d.roundToDraw > 0);
        withinRadio_->setEnabled(d.withinSectionEnabled);
        (d.withinSection ? withinRadio_ : acrossRadio_)->setChecked(true);
        (d.longTriple ? longRadio_ : shortRadio_)->setChecked(true);
        filling_ = false;
        statusLabel_->setText(q(d.status));
        outlookLabel_->setText(q(d.outlook.text));
        outlookLabel_->setStyleSheet(
            d.outlook.round > 0 && !d.outlook.possible ? "color: #b00000; font-weight: bold;" : "");
        teamsValue_->setText(QString::number(d.numberOfTeams));
        roundsValue_->setText(QString::number(d.totalRounds));
        completedValue_->setText(QString::number(d.lastCompletedRound));
        assignedValue_->setText(QString::number(d.lastAssignedRound));
    });
}

// Each list item keeps its team number as UserRole data, so clicks use that number rather than the
// text. The present list is disabled once the missing teams reach kMaxMissingTeams, so no more
// teams can be marked missing. The sitter grids are rebuilt afterwards because they depend on who
// is present.
void AssignmentsScreen::refreshLists() {
    guarded("SetSitterGrid", [&] {
        presentList_->clear();
        for (const auto& t : draw::presentTeamList(world().openEvent(), world().names())) {
            auto* item = new QListWidgetItem(q(t.text));
            item->setData(Qt::UserRole, t.team);
            presentList_->addItem(item);
        }
        missingList_->clear();
        auto missing = draw::missingTeamList(world().openEvent(), world().names());
        for (const auto& t : missing) {
            auto* item = new QListWidgetItem(q(t.text));
            item->setData(Qt::UserRole, t.team);
            missingList_->addItem(item);
        }
        presentList_->setEnabled(missing.size() < static_cast<size_t>(draw::kMaxMissingTeams));
    });
    setSitterGrid();
}

// Clears chosenSitterTeam_ and disables the free tables after every rebuild. Adding a sitter
// therefore always takes two clicks: a team, then a table. The team grid is disabled once the
// sitters reach kMaxSitters.
void AssignmentsScreen::setSitterGrid() {
    guarded("SetSitterGrid", [&] {
        auto teams = draw::sitterTeamChoices(world().openEvent(), world().names());
        sitterTeamGrid_->setRowCount(static_cast<int>(teams.size()));
        for (int i = 0; i < static_cast<int>(teams.size()); ++i) {
            auto* item = cell(q(teams[static_cast<size_t>(i)].text), false, false);
            item->setData(Qt::UserRole, teams[static_cast<size_t>(i)].team);
            sitterTeamGrid_->setItem(i, 0, item);
        }
        auto tables = draw::freeTables(world().openEvent());
        freeTableGrid_->setRowCount(static_cast<int>(tables.size()));
        for (int i = 0; i < static_cast<int>(tables.size()); ++i) {
            freeTableGrid_->setItem(i, 0, cell(q(tables[static_cast<size_t>(i)].label), false, false));
            freeTableGrid_->setItem(
                i, 1, cell(QString::number(tables[static_cast<size_t>(i)].position), false, true));
        }
        auto sitters = draw::sitterList(world().openEvent());
        sitterGrid_->setRowCount(static_cast<int>(sitters.size()));
        for (int i = 0; i < static_cast<int>(sitters.size()); ++i) {
            sitterGrid_->setItem(i, 0,
                                 cell(QString::number(sitters[static_cast<size_t>(i)].team), false, true));
            sitterGrid_->setItem(i, 1,
                                 cell(QString::number(sitters[static_cast<size_t>(i)].table), false, true));
        }
        sitterTeamGrid_->setEnabled(sitters.size() < static_cast<size_t>(draw::kMaxSitters));
        chosenSitterTeam_ = 0;
        freeTableGrid_->setEnabled(false);
    });
}

// The round is copied before the draw because refreshDetails will change roundToDraw_. The core
// gets the screen's choices and a callback that draws with the choices it passes in, which may
// differ from the screen's. After a successful draw the drawn round is shown; otherwise the grid
// shows the round that was already selected.
void AssignmentsScreen::drawClicked() {
    if (roundToDraw_ < 1) return;
    int round = roundToDraw_;
    bool ok = false;
    guarded("cmdDraw_Click", [&] {
        World& w = world();
        ok = draw::showOfferingFewestRepeats(shell().prompter(), choices(), [&](const draw::DrawChoices& ch) {
                 return draw::drawRoundAsking(shell().prompter(), w.openEvent(), w.standings(), w.names(),
                                              round, ch);
             }).ok;
    });
    refreshDetails();
    showRound(ok ? round : shownRound());
}

// Draws the round chosen in the combo instead of the next one. The result is not checked, so the
// same round is shown again whether or not the draw went through.
void AssignmentsScreen::drawSelectedClicked() {
    int round = shownRound();
    guarded("cmdDrawNextRound_Click", [&] {
        World& w = world();
        draw::showOfferingFewestRepeats(shell().prompter(), choices(), [&](const draw::DrawChoices& ch) {
            return draw::drawSelectedRoundAsking(shell().prompter(), w.openEvent(), w.standings(), w.names(),
                                                 round, ch);
        });
    });
    refreshDetails();
    showRound(round);
}

// Collects the NS and EW text of every row in grid order before the call. A missing cell becomes
// an empty string. The rows line up with the ones assignmentGrid gave to showRound, and the
// outcome is shown to the scorer.
void AssignmentsScreen::changeAssignsClicked() {
    int round = shownRound();
    std::vector<draw::RowEntry> entries;
    for (int i = 0; i < grid_->rowCount(); ++i) {
        auto text = [&](int col) {
            return grid_->item(i, col) ? grid_->item(i, col)->text().toStdString() : std::string();
        };
        entries.push_back({text(1), text(2)});
    }
    guarded("cmdChangeAssigns_Click", [&] {
        World& w = world();
        draw::setManualAssignments(shell().prompter(), w.ctx(), w.openEvent(), w.standings(), w.names(),
                                   round, entries)
            .outcome.show(shell().prompter());
    });
    refreshDetails();
    showRound(round);
}

// Saves the current choices and the open event's slot, then switches to the event menu after the
// guarded step.
void AssignmentsScreen::returnClicked() {
    guarded("cmdReturn_Click", [&] {
        draw::rememberChoices(world().settings(), choices());
        events::saveEvent(world().store(), world().openEvent().slot());
    });
    shell().showEventMenu();
}

// Reads the team from the item's data and marks it missing as a one-team list, using the current
// draw choices. The lists, the details and the shown round are all refreshed, because the change
// can affect the draw.
void AssignmentsScreen::presentClicked(int row) {
    auto* item = presentList_->item(row);
    if (!item) return;
    const int team = item->data(Qt::UserRole).toInt();
    guarded("lstPresent_Click", [&] {
        World& w = world();
        draw::markMissingAsking(shell().prompter(), w.openEvent(), w.standings(), w.names(), {team},
                                choices())
            .show(shell().prompter());
    });
    refreshLists();
    refreshDetails();
    showRound(shownRound());
}

// Marks the team present again; the grid is not redrawn here, only the lists and details.
void AssignmentsScreen::missingClicked(int row) {
    auto* item = missingList_->item(row);
    if (!item) return;
    guarded("lstMissing_Click", [&] {
        draw::markPresent(world().openEvent(), world().standings(), item->data(Qt::UserRole).toInt());
    });
    refreshLists();
    refreshDetails();
}

// The first step of adding a sitter: remembers the team and enables the free-table grid.
void AssignmentsScreen::sitterTeamClicked(int row) {
    auto* item = sitterTeamGrid_->item(row, 0);
    if (!item) return;
    chosenSitterTeam_ = item->data(Qt::UserRole).toInt();
    freeTableGrid_->setEnabled(true);
}

// Takes the table from the Position column's text. Nothing happens until a sitter team has been
// chosen (chosenSitterTeam_ of 1 or more). setSitterGrid then clears the choice.
void AssignmentsScreen::freeTableClicked(int row) {
    auto* item = freeTableGrid_->item(row, 1);
    if (!item || chosenSitterTeam_ < 1) return;
    guarded("grdTable_Click", [&] {
        draw::addSitter(world().openEvent(), world().names(), chosenSitterTeam_, item->text().toInt());
    });
    setSitterGrid();
}

// Clicking any cell of a sitter's row removes that sitter, identified by the team number in column
// 0.
void AssignmentsScreen::sitterClicked(int row) {
    auto* item = sitterGrid_->item(row, 0);
    if (!item) return;
    guarded("grdSitter_Click", [&] { draw::removeSitter(world().openEvent(), item->text().toInt()); });
    setSitterGrid();
}

// Only the first selected range is copied. Cells are joined by tabs and rows by newlines, so two
// rows of NS and EW teams 3, 7 and 5, 1 become "3\t7\n5\t1". A cut empties only the editable
// cells; label cells are copied but kept.
void AssignmentsScreen::copyCells(bool cut) {
    auto ranges = grid_->selectedRanges();
    if (ranges.isEmpty()) return;
    const auto& r = ranges.first();
    QStringList lines;
    for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
        QStringList cells;
        for (int col = r.leftColumn(); col <= r.rightColumn(); ++col) {
            auto* item = grid_->item(row, col);
            cells << (item ? item->text() : QString());
            if (cut && item && (item->flags() & Qt::ItemIsEditable)) item->setText(QString());
        }
        lines << cells.join('\t');
    }
    QApplication::clipboard()->setText(lines.join('\n'));
}

// Pastes from the current cell down and to the right. Lines or cells past the grid's edge are
// dropped. Read-only cells keep their text but still take up a position. Each value is trimmed,
// which also removes any carriage return left by splitting on newlines.
void AssignmentsScreen::pasteCells() {
    int top = grid_->currentRow(), leftCol = grid_->currentColumn();
    if (top < 0 || leftCol < 0) return;
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    for (int i = 0; i < lines.size() && top + i < grid_->rowCount(); ++i) {
        const QStringList cells = lines[i].split('\t');
        for (int j = 0; j < cells.size() && leftCol + j < grid_->columnCount(); ++j) {
            auto* item = grid_->item(top + i, leftCol + j);
            if (item && (item->flags() & Qt::ItemIsEditable)) item->setText(cells[j].trimmed());
        }
    }
}

// The click position is in viewport coordinates and is mapped to global coordinates for the popup.
// A dismissed menu returns null and matches none of the actions.
void AssignmentsScreen::gridMenu(const QPoint& pos) {
    QMenu menu(this);
    menu.setObjectName("gridMenu");
    auto* cut = menu.addAction("Cut");
    auto* copy = menu.addAction("Copy");
    auto* paste = menu.addAction("Paste");
    QAction* chosen = menu.exec(grid_->viewport()->mapToGlobal(pos));
    if (chosen == cut) copyCells(true);
    if (chosen == copy) copyCells(false);
    if (chosen == paste) pasteCells();
}

// Asks the scorer to pick a round when none is shown (round < 1). The report is written to
// Ranks.txt in the reports folder. Its message is shown as a warning whether the report fails or
// succeeds, and only a successful report is opened, in the notepad font from the report settings.
void AssignmentsScreen::showRanks() {
    const int round = shownRound();
    if (round < 1) {
        shell().prompter().message(draw::kSetRoundNumber, app::Icon::Information);
        return;
    }
    guarded("cmdShowRanks_Click", [&] {
        reports::ReportRequest req;
        req.kind = reports::ReportKind::Ranks;
        req.destination = reports::Destination::Notepad;
        req.round = round;
        req.ranks.lastRound = true;
        req.target = world().ctx().reportsFolder / "Ranks.txt";
        reports::ReportSources src{world().ctx(), world().store(), world().standings(), world().names(),
                                   world().openEvent().slot()};
        const auto out = reports::produceReport(src, req);
        if (!out.ok) {
            if (!out.message.empty()) shell().prompter().message(out.message, app::Icon::Warning);
            return;
        }
        if (!out.message.empty()) shell().prompter().message(out.message, app::Icon::Warning);
        const auto settings = reports::loadReportSettings(world().settings());
        showTextFile(shell(), q(out.path.string()),
                     reports::PrintFont{settings.notePadFont, settings.notePadFontSize, true}, "Ranks.txt");
    });
}

}  // namespace kestrova::ui
