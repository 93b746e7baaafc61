/*
 * Shows and drives the match-results entry of the open event: an entry::MatchResults core, built
 * from the world's context, event, standings and names, makes every decision, and this screen only
 * mirrors its state. Typed values go from the team, result and split boxes to the core's
 * selectTeam, enterResult and enterSplit. After each step, refresh repaints the grid, totals,
 * information grid and awaited list, and refreshEntry repaints the opponent and totals of the
 * selected team. The filling_ flag stops the round combo's change signal from reaching the core
 * while the constructor fills it. OK and Cancel go back to the event menu only when the core
 * accepts, and they close the big-screen window first.
 */
#include "MatchResultsScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include "Asking.h"
#include "GridViewer.h"
#include "MainWindow.h"
#include "World.h"
#include "reports/EntryReports.h"
#include "reports/GridWriters.h"

namespace kestrova::ui {

namespace {
// Formats a value the way the core formats it, so the grid, the totals and the entry labels show
// numbers alike.
QString number(double v) { return q(entry::MatchResults::formatValue(v)); }

// Builds a read-only, unselectable table with no row numbers and one column per heading. Columns
// size to their contents unless the caller changes the resize mode afterwards, as the results grid
// does.
QTableWidget* makeTable(const char* objectName, const QStringList& heads) {
    auto* t = new QTableWidget(0, static_cast<int>(heads.size()));
    t->setObjectName(objectName);
    t->setHorizontalHeaderLabels(heads);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return t;
}

// Puts a new item into the cell, replacing any item already there; callers pass right for numbers
// so they line up on the right.
void setCell(QTableWidget* t, int row, int col, const QString& text, bool right) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    t->setItem(row, col, item);
}

}  // namespace

MatchResultsScreen::MatchResultsScreen(MainWindow& shell) : Screen(shell, "frmMatchResults") {
    setGuideSection("match-results");
    setScalesOnResize(false);
    World& w = world();
    // The core is made before any widget so the connections below can reach it; its messages go
    // through the shell's prompter.
    mr_ = std::make_unique<entry::MatchResults>(w.ctx(), w.openEvent(), w.standings(), w.names(),
                                                app::reportingTo(shell.prompter()));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Round"));
    roundCombo_ = new QComboBox;
    roundCombo_->setObjectName("roundCombo");
    top->addWidget(roundCombo_);
    top->addStretch();
    bigScreenCheck_ = new QCheckBox("Big Screen");
    bigScreenCheck_->setObjectName("bigScreenCheck");
    top->addWidget(bigScreenCheck_);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    // The results grid starts with no columns; refresh sets them from the core's headings.
    grid_ = makeTable("resultsGrid", {});
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);  // the grid fills its pane
    middle->addWidget(grid_, 3);

    auto* side = new QVBoxLayout;
    auto* entry = new QGroupBox("Enter Result");
    auto* form = new QGridLayout(entry);
    form->addWidget(new QLabel("Team"), 0, 0);
    teamEdit_ = new QLineEdit;
    teamEdit_->setObjectName("teamEdit");
    teamEdit_->setMaximumWidth(80);
    form->addWidget(teamEdit_, 0, 1);
    opponentLabel_ = new QLabel;
    opponentLabel_->setObjectName("opponentLabel");
    form->addWidget(opponentLabel_, 0, 2);
    form->addWidget(new QLabel("Total"), 1, 0);
    teamTotalLabel_ = new QLabel;
    teamTotalLabel_->setObjectName("teamTotalLabel");
    form->addWidget(teamTotalLabel_, 1, 1);
    opponentTotalLabel_ = new QLabel;
    opponentTotalLabel_->setObjectName("opponentTotalLabel");
    form->addWidget(opponentTotalLabel_, 1, 2);
    resultLabel_ = new QLabel;
    resultLabel_->setObjectName("resultLabel");
    form->addWidget(resultLabel_, 2, 0);
    resultEdit_ = new QLineEdit;
    resultEdit_->setObjectName("resultEdit");
    resultEdit_->setMaximumWidth(80);
    form->addWidget(resultEdit_, 2, 1);
    form->addWidget(new QLabel("Split"), 3, 0);
    splitTeamEdit_ = new QLineEdit;
    splitTeamEdit_->setObjectName("splitTeamEdit");
    splitTeamEdit_->setMaximumWidth(80);
    form->addWidget(splitTeamEdit_, 3, 1);
    splitOpponentEdit_ = new QLineEdit;
    splitOpponentEdit_->setObjectName("splitOpponentEdit");
    splitOpponentEdit_->setMaximumWidth(80);
    form->addWidget(splitOpponentEdit_, 3, 2);
    form->setColumnStretch(3, 1);
    side->addWidget(entry);

    info_ = makeTable("infoTable", {"", ""});
    info_->horizontalHeader()->setVisible(false);
    info_->setMaximumHeight(130);
    side->addWidget(info_);

    auto* lists = new QHBoxLayout;
    totals_ = makeTable("totalsTable", {"Team", "Total"});
    lists->addWidget(totals_);
    auto* awaitBox = new QVBoxLayout;
    awaitLabel_ = new QLabel;
    awaitLabel_->setObjectName("awaitLabel");
    awaitBox->addWidget(awaitLabel_);
    awaitBox->addWidget(new QLabel("Awaiting Results"));
    awaiting_ = new QListWidget;
    awaiting_->setObjectName("awaitingList");
    awaitBox->addWidget(awaiting_);
    lists->addLayout(awaitBox);
    side->addLayout(lists, 1);
    middle->addLayout(side, 2);
    layout->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton("Print Scores");
    print->setObjectName("printButton");
    auto* ok = new QPushButton("OK");
    ok->setObjectName("okButton");
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancelButton");
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Each box acts on Enter, not on each keystroke.
    connect(roundCombo_, &QComboBox::currentIndexChanged, this, [this](int i) { chooseRound(i); });
    connect(teamEdit_, &QLineEdit::returnPressed, this, [this] { teamEntered(); });
    connect(resultEdit_, &QLineEdit::returnPressed, this, [this] { resultEntered(); });
    // Enter in the team's split box only moves the focus on; the split is stored from the
    // opponent's box, so both values always go in together.
    connect(splitTeamEdit_, &QLineEdit::returnPressed, this, [this] { splitOpponentEdit_->setFocus(); });
    connect(splitOpponentEdit_, &QLineEdit::returnPressed, this, [this] { splitEntered(); });
    // Unchecking hides an open big screen at once; checking only sets the core's flag, and the
    // window appears after the next stored result.
    connect(bigScreenCheck_, &QCheckBox::toggled, this, [this](bool on) {
        mr_->bigScreen = on;
        if (!on && bigScreen_) bigScreen_->hide();
    });
    connect(print, &QPushButton::clicked, this, [this] { printScores(); });
    connect(ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelClicked(); });

    // filling_ is raised while the combo is filled and set to its last round, so those index
    // changes do not reach the core's chooseRound. refresh then shows whatever round the core
    // holds. With no rounds the index becomes -1.
    guarded("Form_Load", [&] {
        mr_->open();
        resultLabel_->setText(q(entry::resultLabel(mr_->unit())));
        filling_ = true;
        bigScreenCheck_->setChecked(mr_->bigScreen);
        for (int r : mr_->rounds()) roundCombo_->addItem(QString::number(r), r);
        roundCombo_->setCurrentIndex(roundCombo_->count() - 1);
        filling_ = false;
    });
    refresh();
}

QString MatchResultsScreen::caption() const { return q(world().openEvent().caption()); }

void MatchResultsScreen::chooseRound(int index) {
    // Ignores changes made while the constructor fills the combo, and the -1 index Qt reports when
    // the combo is empty.
    if (filling_ || index < 0) return;
    // Each item's data holds the round number, so index 0 need not be round 1. refresh runs even
    // if the core refused the round.
    guarded("cboRound_Click", [&] { mr_->chooseRound(roundCombo_->itemData(index).toInt()); });
    refresh();
}

void MatchResultsScreen::refresh() {
    guarded("ShowResults", [&] {
        auto heads = mr_->columnHeads();
        QStringList labels;
        for (auto& h : heads) labels << q(h);
        grid_->setColumnCount(static_cast<int>(labels.size()));
        grid_->setHorizontalHeaderLabels(labels);
        // The two "Team" columns and the last two are the first team's (North-South in the first line)
        // and the second's: say so where the headings repeat.
        const int n = static_cast<int>(labels.size());
        // A pair of team columns starts at the third column and at the second-last. With 8
        // headings the tooltips go on 2–3 and 6–7. The checks skip a pair that does not fit: with
        // n = 3, c = 2 fails c + 1 < 3 and c = 1 fails c >= 2.
        for (int c : {2, n - 2})
            if (c >= 2 && c + 1 < n) {
                grid_->horizontalHeaderItem(c)->setToolTip(
                    "The first team's (North-South in the first line)");
                grid_->horizontalHeaderItem(c + 1)->setToolTip(
                    "The second team's (East-West in the first line)");
            }
        const auto& rows = mr_->rows();
        grid_->setRowCount(static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            auto cells = mr_->rowCells(i);
            // Column 0 is left-aligned and every later column right-aligned.
            for (int c = 0; c < static_cast<int>(cells.size()); ++c)
                setCell(grid_, i, c, q(cells[static_cast<size_t>(c)]), c > 0);
        }

        auto totals = mr_->totalsList();
        totals_->setRowCount(static_cast<int>(totals.size()));
        for (int i = 0; i < static_cast<int>(totals.size()); ++i) {
            // Team number and total are both right-aligned.
            setCell(totals_, i, 0, QString::number(totals[static_cast<size_t>(i)].team), true);
            setCell(totals_, i, 1, number(totals[static_cast<size_t>(i)].total), true);
        }

        const auto lines = mr_->roundInfo().lines();
        info_->setRowCount(static_cast<int>(lines.size()));
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            setCell(info_, i, 0, q(lines[static_cast<size_t>(i)].first), false);
            setCell(info_, i, 1, q(lines[static_cast<size_t>(i)].second), true);
        }

        // The awaited list is rebuilt from scratch; its heading goes in the label above the fixed
        // "Awaiting Results" caption.
        entry::AwaitedList awaited = mr_->missingScores();
        awaitLabel_->setText(q(awaited.head));
        awaiting_->clear();
        for (auto& item : awaited.items) awaiting_->addItem(q(item));
    });
    // Runs even when the guarded part failed, so the entry labels follow the core's current
    // selection.
    refreshEntry();
}

void MatchResultsScreen::refreshEntry() {
    const auto& sel = mr_->selection();
    // With no selected team, the opponent and both totals go blank.
    if (!sel) {
        opponentLabel_->clear();
        teamTotalLabel_->clear();
        opponentTotalLabel_->clear();
        return;
    }
    opponentLabel_->setText("v Team " + QString::number(sel->opponent));
    teamTotalLabel_->setText(number(sel->teamTotal));
    opponentTotalLabel_->setText(number(sel->opponentTotal));
}

// Hands the typed team to the core and shows its outcome. found stays false if the guarded call
// failed, and then the team text is selected for retyping.
void MatchResultsScreen::teamEntered() {
    bool found = false;
    guarded("txtTeam_KeyPress", [&] {
        auto o = mr_->selectTeam(teamEdit_->text().toStdString());
        o.show(shell().prompter());
        found = o.ok;
    });
    refreshEntry();
    if (found) {
        resultEdit_->setFocus();
    } else {
        teamEdit_->selectAll();
        teamEdit_->setFocus();
    }
}

void MatchResultsScreen::resultEntered() {
    bool stored = false;
    // Read before the core runs, because an entry can change or drop the selection.
    bool hadTeam = mr_->selection().has_value();
    guarded("txtResult_KeyPress", [&] {
        // runAsking lets the core put its questions through the prompter and receive the answers
        // a.
        const std::string typed = typedNumber(resultEdit_->text());
        auto o =
            runAsking(shell().prompter(), [&](const app::Answers& a) { return mr_->enterResult(typed, a); });
        o.show(shell().prompter());
        stored = o.ok;
    });
    // The box is kept only if three things hold: the value was not stored, a team was chosen
    // before, and one is still chosen after. If the core dropped the selection, the boxes are
    // cleared as after a stored entry.
    if (!stored && hadTeam && mr_->selection()) {
        // Refused: the grid is unchanged and the value can be typed again.
        resultEdit_->selectAll();
        resultEdit_->setFocus();
        return;
    }
    afterEntry(stored);
}

void MatchResultsScreen::splitEntered() {
    bool stored = false;
    bool hadTeam = mr_->selection().has_value();
    guarded("txtSplit_KeyPress", [&] {
        const std::string team = typedNumber(splitTeamEdit_->text());
        const std::string opponent = typedNumber(splitOpponentEdit_->text());
        auto o = runAsking(shell().prompter(),
                           [&](const app::Answers& a) { return mr_->enterSplit(team, opponent, a); });
        o.show(shell().prompter());
        stored = o.ok;
    });
    // Same rule as for a result, but the focus returns to the first split box and no text is
    // selected.
    if (!stored && hadTeam && mr_->selection()) {
        splitTeamEdit_->setFocus();
        return;
    }
    afterEntry(stored);
}

// Clears all four boxes and repaints before the big screen is updated, so its lines come from the
// refreshed state. The focus returns to the team box for the next match.
void MatchResultsScreen::afterEntry(bool stored) {
    teamEdit_->clear();
    resultEdit_->clear();
    splitTeamEdit_->clear();
    splitOpponentEdit_->clear();
    refresh();
    if (stored && mr_->bigScreen) showBigScreen();
    teamEdit_->setFocus();
}

void MatchResultsScreen::showBigScreen() {
    // The window is made on first need with this screen as its Qt parent and is reused after that;
    // later calls only replace its text.
    if (!bigScreen_) {
        bigScreen_ = new QWidget(this, Qt::Window);
        bigScreen_->setObjectName("bigScreenWindow");
        bigScreen_->setWindowTitle("Match Results");
        auto* l = new QVBoxLayout(bigScreen_);
        bigScreenText_ = new QLabel;
        bigScreenText_->setObjectName("bigScreenLabel");
        QFont f = bigScreenText_->font();
        f.setPointSize(28);
        f.setBold(true);
        bigScreenText_->setFont(f);
        bigScreenText_->setAlignment(Qt::AlignCenter);
        l->addWidget(bigScreenText_);
        bigScreen_->resize(900, 300);
    }
    QStringList lines;
    for (auto& s : mr_->bigScreenLines()) lines << q(s);
    bigScreenText_->setText(lines.join("\n"));
    bigScreen_->show();
    bigScreen_->raise();
}

void MatchResultsScreen::printTo(QPrinter& printer) {
    // The grid is rebuilt from the core at print time, titled with the event's short caption; its
    // saveName also names the printed document.
    reports::Grid g = reports::matchScoresGrid(*mr_, this->world().openEvent().shortCaption());
    QTextDocument doc;
    doc.setHtml(q(reports::gridHtml(g)));
    printer.setDocName(q(g.saveName));
    doc.print(&printer);
}

// Shows the same grid as printTo in the grid viewer instead of printing directly.
void MatchResultsScreen::printScores() {
    guarded("cmdPrint_Click", [&] {
        GridViewer::showGrid(shell(),
                             reports::matchScoresGrid(*mr_, this->world().openEvent().shortCaption()));
    });
}

void MatchResultsScreen::okClicked() {
    // guarded gives false when the core's ok did not complete, and then the screen stays open.
    bool done = guarded("cmdOK_Click", [&] { mr_->ok(); });
    if (!done) return;
    if (bigScreen_) bigScreen_->close();
    shell().showEventMenu();
}

void MatchResultsScreen::cancelClicked() {
    bool cancelled = false;
    guarded("cmdCancel_Click", [&] {
        // Only a cancel the core accepts leaves the screen; a refused one keeps the screen and its
        // entries.
        cancelled = runAsking(shell().prompter(), [&](const app::Answers& a) { return mr_->cancel(a); }).ok;
    });
    if (!cancelled) return;
    if (bigScreen_) bigScreen_->close();
    shell().showEventMenu();
}

}  // namespace kestrova::ui
