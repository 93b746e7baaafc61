/*
 * Builds the player line-up screen. The constructor loads a Lineups for the open event's slot and
 * builds a LineupSheet from it and the combined names. It then lays out the team and round lists,
 * one box per pair holding a squad list and a chosen-pair list, and the command buttons. Changing
 * the team or round calls the sheet's show, and fillPairs copies the sheet's four lists into the
 * widgets. Clicks on squad or chosen rows go to choose or release, and the lists are refilled only
 * when the sheet reports a change. Return saves the event before going back to the event menu.
 */
#include "LineupScreen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "GridViewer.h"
#include "MainWindow.h"
#include "World.h"
#include "events/EventList.h"
#include "reports/LineupReport.h"

namespace kestrova::ui {

namespace {

// The object name is the key that list() passes to findChild, so each list must be given a
// distinct name here.
QListWidget* namedList(const char* name) {
    auto* l = new QListWidget;
    l->setObjectName(name);
    return l;
}

}  // namespace

LineupScreen::LineupScreen(MainWindow& shell) : Screen(shell, "frmLineup") {
    setGuideSection("seating-lineups");
    World& w = world();
    const int slot = w.openEvent().slot();
    // sheet_ is constructed from *lineups_, so lineups_ must exist first; the header declares it
    // first too, so sheet_ is destroyed before it.
    lineups_ = std::make_unique<players::Lineups>(w.store(), slot);
    sheet_ = std::make_unique<players::LineupSheet>(*lineups_, w.names().combineNames(w.store(), slot));
    setWindowTitle("PLAYER LINE UP");

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("PLAYER LINE UP");
    title->setObjectName("titleLabel");
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    layout->addWidget(makeHeaderLabel());

    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    auto* pick = new QGridLayout;
    pick->addWidget(new QLabel("Team"), 0, 0);
    pick->addWidget(new QLabel("Round"), 0, 1);
    teams_ = namedList("teamList");
    rounds_ = namedList("roundList");
    rounds_->setMaximumWidth(70);
    teams_->setMinimumWidth(220);
    pick->addWidget(teams_, 1, 0);
    pick->addWidget(rounds_, 1, 1);
    body->addLayout(pick, 2);

    // The squad and chosen pointers are passed by reference, so this lambda fills in the member
    // fields. Each click handler captures its own list and pair, so the row index it sends refers
    // to that list alone.
    auto pairBox = [&](const char* caption, QListWidget*& squad, const char* squadName, QListWidget*& chosen,
                       const char* chosenName, players::Pair p) {
        auto* box = new QGroupBox(caption);
        auto* g = new QVBoxLayout(box);
        g->addWidget(new QLabel("Players"));
        squad = namedList(squadName);
        g->addWidget(squad, 3);
        g->addWidget(new QLabel("Chosen Pair"));
        chosen = namedList(chosenName);
        chosen->setMaximumHeight(70);
        g->addWidget(chosen, 1);
        connect(squad, &QListWidget::itemClicked, this,
                [this, squad, p](QListWidgetItem* item) { squadClicked(p, squad->row(item)); });
        connect(chosen, &QListWidget::itemClicked, this,
                [this, chosen, p](QListWidgetItem* item) { playerClicked(p, chosen->row(item)); });
        body->addWidget(box, 2);
    };
    pairBox("North - South", nsSquad_, "nsSquadList", nsPlayers_, "nsPlayersList", players::Pair::NorthSouth);
    pairBox("East - West", ewSquad_, "ewSquadList", ewPlayers_, "ewPlayersList", players::Pair::EastWest);

    auto* commands = new QGridLayout;
    layout->addLayout(commands);
    auto add = [&](int row, int col, const QString& text, const char* name, std::function<void()> onClick) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setMinimumHeight(30);
        connect(b, &QPushButton::clicked, this, std::move(onClick));
        commands->addWidget(b, row, col);
        return b;
    };
    add(0, 0, "Initialise All Lineups", "initialiseButton", [this] { initialiseAll(); });
    add(0, 1, "Copy Round 1 Lineups to End of Play", "copyRound1Button", [this] { copyRound1(); });
    add(0, 2, "Copy Above Lineup to End of Play", "copyAboveButton", [this] { copyAbove(); });
    add(1, 0, "Print LineUps", "printButton", [this] { printLineups(); });
    allTeams_ = new QCheckBox("All Teams");
    allTeams_->setObjectName("allTeamsCheck");
    commands->addWidget(allTeams_, 1, 1);
    add(1, 2, "Return to Event Menu", "returnButton", [this] { returnToMenu(); });

    // Row r of the team list stands for team r + 1, and row r of the round list stands for round r
    // + 1; showSelection relies on this mapping.
    for (const auto& t : sheet_->teamList()) teams_->addItem(q(t));
    for (int r = 1; r <= lineups_->roundCount(); ++r) rounds_->addItem(QString::number(r));
    // The lists are connected only after they are filled. Each setCurrentRow below then triggers
    // showSelection through these signals. While only the team row is set, the round row is still
    // -1, so that first call just clears the pair lists.
    connect(teams_, &QListWidget::currentRowChanged, this, [this] { showSelection(); });
    connect(rounds_, &QListWidget::currentRowChanged, this, [this] { showSelection(); });
    if (teams_->count() > 0) teams_->setCurrentRow(0);
    if (rounds_->count() > 0) rounds_->setCurrentRow(0);
    // This explicit call covers empty team or round lists, where no row change happens and no
    // signal fires, so the pair lists start cleared.
    showSelection();
}

QString LineupScreen::caption() const { return q(world().openEvent().caption()); }

QListWidget* LineupScreen::list(const char* objectName) const { return findChild<QListWidget*>(objectName); }

void LineupScreen::showSelection() {
    if (filling_) return;
    // currentRow is 0-based and -1 when nothing is selected. For example, team row 2 and round row
    // 0 give team 3, round 1, while -1 gives 0 and takes the clearing branch.
    const int team = teams_->currentRow() + 1, round = rounds_->currentRow() + 1;
    if (team < 1 || round < 1) {
        for (auto* l : {nsSquad_, nsPlayers_, ewSquad_, ewPlayers_}) l->clear();
        return;
    }
    // fillPairs runs whatever guarded reports, so the widgets always show the sheet's state after
    // the attempt.
    guarded("ShowLineup", [&] { sheet_->show(team, round); });
    fillPairs();
}

void LineupScreen::fillPairs() {
    // While this flag is set, showSelection, squadClicked and playerClicked all return without
    // acting. It is cleared at the end so that later clicks are handled again.
    filling_ = true;
    auto fill = [](QListWidget* l, const std::vector<std::string>& items) {
        l->clear();
        for (const auto& s : items) l->addItem(q(s));
    };
    fill(nsSquad_, sheet_->squad(players::Pair::NorthSouth));
    fill(ewSquad_, sheet_->squad(players::Pair::EastWest));
    fill(nsPlayers_, sheet_->players(players::Pair::NorthSouth));
    fill(ewPlayers_, sheet_->players(players::Pair::EastWest));
    // Only the squad lists follow the sheet's enabled state; the chosen-pair lists always stay
    // clickable.
    nsSquad_->setEnabled(sheet_->squadEnabled(players::Pair::NorthSouth));
    ewSquad_->setEnabled(sheet_->squadEnabled(players::Pair::EastWest));
    filling_ = false;
}

void LineupScreen::squadClicked(players::Pair p, int row) {
    // A team below 1 means no team is shown on the sheet, so there is no line-up to change.
    if (filling_ || sheet_->team() < 1) return;
    if (sheet_->choose(p, row)) fillPairs();
}

void LineupScreen::playerClicked(players::Pair p, int row) {
    if (filling_ || sheet_->team() < 1) return;
    if (sheet_->release(p, row)) fillPairs();
}

void LineupScreen::initialiseAll() {
    guarded("cmdInitialise_Click", [&] {
        app::runAsking(shell().prompter(), [&](const app::Answers& a) {
            return players::initialiseAllLineups(*lineups_, a);
        }).show(shell().prompter());
    });
    // The current team and round are shown again after initialising, so the lists reflect the
    // rewritten line-ups.
    showSelection();
}

void LineupScreen::copyRound1() {
    guarded("cmdCopyRound1_Click", [&] {
        app::runAsking(shell().prompter(), [&](const app::Answers& a) {
            return players::copyRound1Lineups(*lineups_, a);
        }).show(shell().prompter());
    });
}

void LineupScreen::copyAbove() {
    // This needs a shown team; it copies the sheet's current team and round forward.
    if (sheet_->team() < 1) return;
    guarded("cmdCopyAbove_Click", [&] {
        app::runAsking(shell().prompter(), [&](const app::Answers& a) {
            return players::copyAboveLineup(*lineups_, sheet_->team(), sheet_->round(), a);
        }).show(shell().prompter());
    });
}

void LineupScreen::printLineups() {
    guarded("cmdPrint_Click", [&] {
        World& w = world();
        std::vector<int> teams;
        // With All Teams checked, every team from 1 to teamCount is printed. Otherwise only the
        // shown team is printed, or an empty list is passed when no team is shown.
        if (allTeams_->isChecked()) {
            for (int t = 1; t <= lineups_->teamCount(); ++t) teams.push_back(t);
        } else if (sheet_->team() >= 1) {
            teams.push_back(sheet_->team());
        }
        const int slot = w.openEvent().slot();
        GridViewer::showGrid(shell(), reports::lineupsGrid(w.store(), slot, w.names().event(), teams));
    });
}

void LineupScreen::returnToMenu() {
    bool saved =
        guarded("cmdReturn_Click", [&] { events::saveEvent(world().store(), world().openEvent().slot()); });
    // The event menu opens only when guarded reports success, so a failed save leaves this screen
    // open.
    if (saved) shell().showEventMenu();
}

}  // namespace kestrova::ui
