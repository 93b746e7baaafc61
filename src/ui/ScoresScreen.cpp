/*
 * Builds the board score entry screen and keeps its widgets in step with an entry::TableView,
 * which holds what is shown, and an entry::BoardEditor, which applies entries. The constructor
 * creates both, builds the layout, wires the signals and fills the choosers. fillChoosers rebuilds
 * the chooser lists and ends in refresh, which redraws the grids, adjustments and cursor row from
 * the view. A key typed in the score box passes through eventFilter and entryOfKey; a key that
 * makes an entry copies the weighted-score panel into the editor, enters it, copies the panel back
 * and refreshes. The filling_ flag is raised while code repopulates combo boxes, so their change
 * signals are not taken as the user's choices.
 */
#include "ScoresScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "Asking.h"
#include "EntryAsking.h"
#include "GridViewer.h"
#include "MainWindow.h"
#include "World.h"
#include "app/TextUtil.h"
#include "reports/EntryReports.h"
#include "scoring/EntryParser.h"

namespace kestrova::ui {

namespace {

// Creates a read-only table with no parent, hidden row numbers, columns sized to their content but
// at least 44 pixels wide, and the last column stretched. Callers that pass an empty head list set
// the columns later; the layout that receives the table becomes its owner.
QTableWidget* makeTable(const char* objectName, const QStringList& heads) {
    auto* t = new QTableWidget(0, static_cast<int>(heads.size()));
    t->setObjectName(objectName);
    t->setHorizontalHeaderLabels(heads);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setMinimumSectionSize(44);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Places a new item at the cell, left or right aligned and vertically centred.
// QTableWidget::setItem takes ownership of the item and deletes any item already in that cell.
void setCell(QTableWidget* t, int row, int col, const QString& text, bool right = false) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    t->setItem(row, col, item);
}

/// The entry a key of the score box makes, or nothing while the key only edits `text`. Enter
/// enters the box; a sign after a plain number enters it with that sign; in an empty box "."
/// repeats, "*" and "/" choose the next and previous table, and the command letters act at once.
std::optional<std::string> entryOfKey(const std::string& text, char key) {
    // Surrounding spaces are ignored, so " 420 " counts as the plain number 420.
    const std::string t = app::trim(text);
    // Enter always makes an entry, even from an empty box, so Enter never reaches Screen's
    // focus-moving filter.
    if (key == '\r' || key == '\n') return t;
    const bool unsignedNumber =
        !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    // For example, "420" with '-' gives "-420", and with '+' gives "420". "4x" is not a plain
    // number, so the sign is left to the box as typed text.
    if ((key == '-' || key == '+') && unsignedNumber) return key == '-' ? "-" + t : t;
    // Once the box holds any text, every other key only edits it.
    if (!t.empty()) return std::nullopt;
    if (key == '.') return "R";
    if (key == '*') return "N";
    if (key == '/') return "P";
    // The key is upper-cased, so 'd' and 'D' both give "D". Any key outside the list falls through
    // and is typed into the box.
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    if (u != '\0' && std::string("RNPDWSA").find(u) != std::string::npos) return std::string(1, u);
    return std::nullopt;
}

}  // namespace

ScoresScreen::ScoresScreen(MainWindow& shell) : Screen(shell, "frmScores") {
    setGuideSection("entering-scores-by-keyboard");
    // Layouts place this screen's widgets, so the proportional control scaling in Screen is turned
    // off.
    setScalesOnResize(false);
    // The view is opened and set to the round in play before the editor is built over it.
    // buildSidePanel reads editor_->settings, so both must exist before the layout is built.
    view_ = std::make_unique<entry::TableView>(world().ctx(), world().openEvent(), world().standings());
    view_->opened().show(shell.prompter());
    view_->selectRoundInPlay();
    editor_ = std::make_unique<entry::BoardEditor>(world().ctx(), world().openEvent(), *view_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());
    layout->addLayout(buildChoosers());
    auto* middle = new QHBoxLayout;
    middle->addLayout(buildTableArea(), 3);
    middle->addLayout(buildSidePanel(), 2);
    layout->addLayout(middle, 1);
    layout->addLayout(buildCommands());
    // The signals are connected before fillChoosers runs. fillChoosers raises filling_, so the
    // handlers ignore the index changes it causes.
    connectChoosers();
    connectPanel();
    fillChoosers();
}

QLayout* ScoresScreen::buildChoosers() {
    auto* choosers = new QHBoxLayout;
    // Each call adds a caption followed by its combo box, so the choosers line up left to right in
    // call order.
    auto combo = [&](const char* label, const char* name) {
        choosers->addWidget(new QLabel(label));
        auto* c = new QComboBox;
        c->setObjectName(name);
        choosers->addWidget(c);
        return c;
    };
    session_ = combo("Session", "sessionCombo");
    section_ = combo("Section", "sectionCombo");
    round_ = combo("Round", "roundCombo");
    table_ = combo("Table", "tableCombo");
    // Sits beside the table chooser; fillChoosers shows either this box or the table chooser,
    // never both.
    australianTeam_ = new QLineEdit;
    australianTeam_->setObjectName("australianTeamEdit");
    australianTeam_->setPlaceholderText("Initial  Australian Team No.");
    australianTeam_->setMaximumWidth(160);
    choosers->addWidget(australianTeam_);
    choosers->addStretch();
    return choosers;
}

QLayout* ScoresScreen::buildTableArea() {
    auto* left = new QVBoxLayout;
    // Both grids start with no columns; refresh sets their heads from the view each time.
    info_ = makeTable("infoGrid", {});
    info_->setMaximumHeight(95);
    left->addWidget(info_);
    grid_ = makeTable("scoreGrid", {});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    left->addWidget(grid_, 1);
    auto* entry = new QHBoxLayout;
    boardLabel_ = new QLabel;
    boardLabel_->setObjectName("boardLabel");
    edit_ = new QLineEdit;
    edit_->setObjectName("scoreEdit");
    edit_->setMaximumWidth(160);
    // Every key press in the score box reaches eventFilter before the line edit sees it.
    edit_->installEventFilter(this);
    entry->addWidget(boardLabel_);
    entry->addWidget(edit_);
    entry->addStretch();
    left->addLayout(entry);
    return left;
}

QLayout* ScoresScreen::buildSidePanel() {
    auto* side = new QVBoxLayout;
    quickTables_ = makeTable("quickTables", {});
    quickTables_->horizontalHeader()->setVisible(false);
    // With no header and no stretch, the table numbers show as a compact block of equal cells.
    quickTables_->horizontalHeader()->setStretchLastSection(false);  // the numbers stand side by side
    quickTables_->setMaximumHeight(150);
    side->addWidget(quickTables_);
    adjustBox_ = new QGroupBox("Match Adjustments");
    auto* adj = new QGridLayout(adjustBox_);
    adj->addWidget(new QLabel("NS"), 0, 0);
    adj->addWidget(new QLabel("EW"), 0, 1);
    nsAdjust_ = new QComboBox;
    nsAdjust_->setObjectName("nsAdjustCombo");
    ewAdjust_ = new QComboBox;
    ewAdjust_->setObjectName("ewAdjustCombo");
    adj->addWidget(nsAdjust_, 1, 0);
    adj->addWidget(ewAdjust_, 1, 1);
    side->addWidget(adjustBox_);
    auto* weighted = new QGroupBox("Weighted Scores");
    auto* wl = new QGridLayout(weighted);
    wl->addWidget(new QLabel("%"), 0, 0);
    wl->addWidget(new QLabel("Score"), 0, 1);
    wl->addWidget(new QLabel("Side"), 0, 2);
    // The leading blank item means "no percent"; panelToCore turns any text that is not a number
    // into an empty optional.
    QStringList percents{""};
    for (const auto& p : scoring::weightedPercentItems()) percents << q(p);
    // Five rows, matching the size of panel_ and the five rows that panelToCore and coreToPanel
    // copy.
    for (int i = 0; i < 5; ++i) {
        auto& row = panel_[static_cast<size_t>(i)];
        row.percent = new QComboBox;
        row.percent->setObjectName(QString("weightPercentCombo%1").arg(i + 1));
        row.percent->addItems(percents);
        row.score = new QLineEdit;
        row.score->setObjectName(QString("weightScoreEdit%1").arg(i + 1));
        row.score->setMaxLength(5);
        row.score->setMaximumWidth(70);
        row.side = new QComboBox;
        row.side->setObjectName(QString("weightSideCombo%1").arg(i + 1));
        // The blank first item is also the fallback that coreToPanel uses when the editor holds a
        // side not in this list.
        row.side->addItems({"", "Both", "NS", "EW"});
        wl->addWidget(row.percent, i + 1, 0);
        wl->addWidget(row.score, i + 1, 1);
        wl->addWidget(row.side, i + 1, 2);
    }
    side->addWidget(weighted);
    auto* settings = new QGroupBox("Options");
    auto* sl = new QVBoxLayout(settings);
    auto check = [&](const char* text, const char* name, bool on) {
        auto* c = new QCheckBox(text);
        c->setObjectName(name);
        c->setChecked(on);
        sl->addWidget(c);
        return c;
    };
    // Each box starts from the editor's current setting; connectPanel writes every later toggle
    // straight back.
    omitLastZero_ = check("Omit LastZero", "omitLastZeroCheck", editor_->settings.omitLastZero);
    autoNext_ = check("Auto Next Table", "autoNextTableCheck", editor_->settings.autoNextTable);
    omitVul_ = check("Omit Vulny Check", "omitVulCheck", editor_->settings.omitVulCheck);
    usStyle_ = check("US Style", "usStyleCheck", editor_->settings.usStyle);
    side->addWidget(settings);
    side->addStretch();
    return side;
}

QLayout* ScoresScreen::buildCommands() {
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* text, const char* name) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    auto* clear = button("Clear Scores", "clearScoresButton");
    auto* print = button("Print Scores", "printScoresButton");
    auto* missing = button("Missing Scores", "missingScoresButton");
    auto* help = button("Score Entry Help", "helpButton");
    buttons->addStretch();
    auto* back = button("Return to Event Menu", "returnButton");
    // Clear Scores runs the editor's clearScores with the prompter's answers, then refreshes
    // whether or not anything was cleared.
    connect(clear, &QPushButton::clicked, this, [this] {
        guarded("cmdClearScores_Click", [&] {
            runAsking(shell().prompter(), [&](const app::Answers& a) { return editor_->clearScores(a); });
        });
        refresh();
    });
    // Builds the printable grid from the view's current state and shows it in a grid viewer.
    connect(print, &QPushButton::clicked, this, [this] {
        guarded("cmdPrintScores_Click",
                [&] { GridViewer::showGrid(this->shell(), reports::scoresGrid(*view_)); });
    });
    connect(missing, &QPushButton::clicked, this, [this] { showMissing(); });
    connect(help, &QPushButton::clicked, this, [this] { showHelp(); });
    // The event menu opens only when guarded returns true for returnToMenu.
    connect(back, &QPushButton::clicked, this, [this] {
        if (guarded("cmdReturn_Click", [&] { editor_->returnToMenu(); })) this->shell().showEventMenu();
    });
    return buttons;
}

void ScoresScreen::connectChoosers() {
    // An index of -1 comes from clearing the combo box and is ignored. A new session can change
    // the sections, rounds and tables, so the choosers are rebuilt rather than only refreshed.
    connect(session_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_ || i < 0) return;
        guarded("cboSession_Click", [&] { view_->selectSession(session_->itemData(i).toInt()); });
        fillChoosers();
    });
    connect(section_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_ || i < 0) return;
        // Sections are numbered from 1 in the view, so combo index 0 is component 1, mirroring
        // component() - 1 in fillChoosers.
        guarded("cboSection_Click", [&] { view_->selectComponent(i + 1); });
        fillChoosers();
    });
    connect(round_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_ || i < 0) return;
        // A round or table change keeps the chooser lists, so a refresh of the grids is enough.
        guarded("cboRound_Click", [&] { view_->selectRound(round_->itemData(i).toInt()); });
        refresh();
    });
    connect(table_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_ || i < 0) return;
        guarded("cboTable_Click", [&] { view_->selectTable(table_->itemData(i).toInt()); });
        refresh();
    });
    connect(quickTables_, &QTableWidget::cellClicked, this, [this](int row, int col) {
        auto* item = quickTables_->item(row, col);
        if (!item) return;
        // The cell text is the table number itself, as written by fillChoosers.
        guarded("grdQuickTable_Click", [&] { view_->selectTable(item->text().toInt()); });
        refresh();
    });
    connect(australianTeam_, &QLineEdit::returnPressed, this, [this] {
        guarded("txtAustTeam_KeyPress", [&] {
            // Enter in the team box selects the team by number; text that is not a number becomes
            // 0. The result of the selection is shown through the prompter.
            view_->selectAustralianTeam(australianTeam_->text().toInt()).show(shell().prompter());
        });
        refresh();
    });
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) {
        // The view's cursor row is moved first, so the next entry applies to the clicked board.
        view_->setCursorRow(row);
        selectRow(row);
    });
}

void ScoresScreen::connectPanel() {
    // Both adjustment lists share this handler and always send both current texts. typedNumber
    // turns a single locale comma into a point, so "0,5" is sent as "0.5".
    auto adjustChosen = [this] {
        if (filling_) return;
        guarded("cboAdjust_Click", [&] {
            auto out = editor_->chooseAdjust(typedNumber(nsAdjust_->currentText()),
                                             typedNumber(ewAdjust_->currentText()));
            for (const auto& m : out.messages) shell().prompter().message(m, app::Icon::Warning);
        });
        refresh();
    };
    connect(nsAdjust_, &QComboBox::currentIndexChanged, this, adjustChosen);
    connect(ewAdjust_, &QComboBox::currentIndexChanged, this, adjustChosen);
    // Option toggles change editor settings only and need no refresh.
    connect(omitLastZero_, &QCheckBox::toggled, this,
            [this](bool on) { editor_->settings.omitLastZero = on; });
    connect(autoNext_, &QCheckBox::toggled, this, [this](bool on) { editor_->settings.autoNextTable = on; });
    connect(omitVul_, &QCheckBox::toggled, this, [this](bool on) { editor_->settings.omitVulCheck = on; });
    connect(usStyle_, &QCheckBox::toggled, this, [this](bool on) { editor_->settings.usStyle = on; });
}

QString ScoresScreen::caption() const { return q(world().openEvent().caption()); }

void ScoresScreen::fillChoosers() {
    filling_ = true;
    session_->clear();
    for (int s : view_->sessions()) session_->addItem(QString::number(s), s);
    // If the view's session is not in the list, findData returns -1 and the combo box shows no
    // selection.
    session_->setCurrentIndex(session_->findData(view_->session()));
    section_->clear();
    for (const auto& n : view_->sections()) section_->addItem(q(n));
    section_->setCurrentIndex(view_->component() - 1);
    round_->clear();
    for (int r : view_->rounds()) round_->addItem(QString::number(r), r);
    round_->setCurrentIndex(round_->findData(view_->round()));
    table_->clear();
    auto tables = view_->tables();
    for (int t : tables) table_->addItem(QString::number(t), t);
    table_->setCurrentIndex(table_->findData(view_->table()));
    // An Australian component is one with a slot whose record has a nonzero Australian field.
    // There the table is chosen by team number, so the table chooser is hidden.
    bool australian = view_->componentSlot() && view_->componentRecord().Australian != 0;
    table_->setVisible(!australian);
    australianTeam_->setVisible(australian);
    int count = static_cast<int>(tables.size());
    // For example, 10 tables give lround(13 / 4.0) = 3 plus 1, so 4 columns, and (10 + 3) / 4 = 3
    // rows. Table i goes to row i / 4, column i % 4. With no tables there are 2 columns and 0
    // rows.
    int cols = std::max(1, static_cast<int>(std::lround((count + 3) / 4.0)) + 1);
    quickTables_->setColumnCount(cols);
    quickTables_->setRowCount((count + cols - 1) / cols);
    for (int i = 0; i < count; ++i)
        setCell(quickTables_, i / cols, i % cols, QString::number(tables[static_cast<size_t>(i)]), true);
    nsAdjust_->clear();
    ewAdjust_->clear();
    // Both lists carry the same items from the view; refresh selects each one from the adjustment
    // panel.
    for (const auto& a : view_->adjustItems()) {
        nsAdjust_->addItem(q(a));
        ewAdjust_->addItem(q(a));
    }
    // filling_ is lowered before refresh, which raises it again around its own index changes.
    filling_ = false;
    refresh();
}

void ScoresScreen::refresh() {
    // Raised so the round, table and adjustment index changes below do not run their handlers
    // again.
    filling_ = true;
    QStringList heads;
    for (const auto& h : view_->scoreHeads()) heads << q(h);
    // clear removes items and header labels, so a change in the view's heads leaves no stale
    // column.
    grid_->clear();
    grid_->setColumnCount(static_cast<int>(heads.size()));
    grid_->setHorizontalHeaderLabels(heads);
    const auto& rows = view_->rows();
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const auto& r = rows[static_cast<size_t>(i)];
        QStringList cells{QString::number(r.shownBoard),
                          q(r.vul),
                          q(r.contract),
                          q(r.by),
                          q(r.lead),
                          q(r.nsPlus),
                          q(r.nsMinus),
                          q(r.nsImp),
                          q(r.ewImp),
                          q(r.score)};
        // Column 0 (the board) and columns 5 onward (plus, minus, the two IMP columns and the
        // score) are right aligned; the other columns are left aligned.
        for (int c = 0; c < cells.size(); ++c) setCell(grid_, i, c, cells[c], c == 0 || c >= 5);
    }
    QStringList infoHeads;
    for (const auto& h : view_->infoHeads()) infoHeads << q(h);
    info_->setColumnCount(static_cast<int>(infoHeads.size()));
    info_->setHorizontalHeaderLabels(infoHeads);
    info_->setRowCount(static_cast<int>(view_->info().size()));
    for (int i = 0; i < static_cast<int>(view_->info().size()); ++i) {
        const auto& r = view_->info()[static_cast<size_t>(i)];
        // Each info row fills five columns in order: side, team, MPs, VPs and adjustment.
        setCell(info_, i, 0, q(r.side));
        setCell(info_, i, 1, q(r.team), true);
        setCell(info_, i, 2, q(r.mps), true);
        setCell(info_, i, 3, q(r.vps), true);
        setCell(info_, i, 4, q(r.adj), true);
    }
    adjustBox_->setVisible(view_->adjustListsShown());
    const auto& p = view_->adjustPanel();
    // A text missing from the list makes findText return -1; max turns that into the first item.
    nsAdjust_->setCurrentIndex(std::max(0, nsAdjust_->findText(q(p.nsAdjust))));
    ewAdjust_->setCurrentIndex(std::max(0, ewAdjust_->findText(q(p.ewAdjust))));
    // The choosers are set to the view's current round and table, so they follow any change the
    // view made without fillChoosers.
    round_->setCurrentIndex(round_->findData(view_->round()));
    table_->setCurrentIndex(table_->findData(view_->table()));
    filling_ = false;
    // Runs after filling_ is lowered and puts focus back in the score box for the view's cursor
    // row.
    selectRow(view_->cursorRow());
    // The missing-scores list follows every entry while it is open.
    if (missing_ && missing_->isVisible()) fillMissing();
}

void ScoresScreen::selectRow(int row) {
    const auto& rows = view_->rows();
    // A row out of range, such as -1 or any row when the grid is empty, clears the board label and
    // disables the box, so no key can make an entry.
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        boardLabel_->setText("");
        edit_->setEnabled(false);
        return;
    }
    edit_->setEnabled(true);
    grid_->selectRow(row);
    boardLabel_->setText("Board " + QString::number(rows[static_cast<size_t>(row)].shownBoard));
    edit_->setFocus();
}

// Copies the five weighted-score rows into the editor before each entry. For example, percent "50"
// becomes 50, and the blank item becomes an empty optional; score and side are copied as text.
void ScoresScreen::panelToCore() {
    for (size_t i = 0; i < 5; ++i) {
        auto& w = panel_[i];
        auto& r = editor_->panel.rows[i];
        bool ok = false;
        int pct = w.percent->currentText().toInt(&ok);
        r.percent = ok ? std::optional<int>(pct) : std::nullopt;
        r.score = w.score->text().toStdString();
        r.side = w.side->currentText().toStdString();
    }
}

void ScoresScreen::coreToPanel() {
    for (size_t i = 0; i < 5; ++i) {
        auto& w = panel_[i];
        const auto& r = editor_->panel.rows[i];
        // No percent, or a percent not in the list, selects the blank item at index 0.
        w.percent->setCurrentIndex(r.percent ? std::max(0, w.percent->findText(QString::number(*r.percent)))
                                             : 0);
        w.score->setText(q(r.score));
        w.side->setCurrentIndex(std::max(0, w.side->findText(q(r.side))));
    }
}

bool ScoresScreen::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the score box are handled here; every other event goes to Screen's
    // filter.
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        char key = 0;
        // Return and Enter become '\r'. A single printable ASCII character is passed as itself.
        // Any other key, such as Backspace, the arrows or non-ASCII text, keeps key at 0 and
        // reaches the line edit as usual.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            key = '\r';
        else if (k->text().size() == 1 && k->text()[0].unicode() < 128 && k->text()[0].isPrint())
            key = static_cast<char>(k->text()[0].unicode());
        if (key == 0) return Screen::eventFilter(watched, event);
        auto entry = entryOfKey(edit_->text().toStdString(), key);
        // A key that makes no entry is typed into the box as usual.
        if (!entry) return Screen::eventFilter(watched, event);
        entry::EntryResult r;
        panelToCore();
        guarded("txtScore_KeyPress", [&] {
            // The board is shown with its result before "Auto Next Table" asks about the next table.
            r = entry::enterAsking(shell().prompter(), *editor_, *entry, [this] { refresh(); });
            if (!r.message.empty()) shell().prompter().message(r.message, app::Icon::Warning);
        });
        // The box is emptied whatever the result. A warning message also sounds a beep.
        edit_->clear();
        if (!r.message.empty()) QApplication::beep();
        // The entry may change the editor's weighted-score panel, so the widgets are reloaded from
        // it before the redraw.
        coreToPanel();
        refresh();
        // The key is consumed, so the command letter or sign never appears in the box.
        return true;
    }
    return Screen::eventFilter(watched, event);
}

void ScoresScreen::showMissing() {
    // The window is built once as a child of the screen and kept; later calls only refill it and
    // show it.
    if (!missing_) {
        missing_ = new QDialog(this);
        missing_->setObjectName("missingScoresWindow");
        missing_->setWindowTitle("Missing Scores");
        auto* l = new QVBoxLayout(missing_);
        auto* top = new QHBoxLayout;
        missingMode_ = new QComboBox;
        missingMode_->setObjectName("missingModeCombo");
        // Index 0 lists missing scores and index 1 lists round data; fillMissing passes this
        // choice as a bool.
        missingMode_->addItems({"Missing Scores", "Round Data"});
        missingRound_ = new QComboBox;
        missingRound_->setObjectName("missingRoundCombo");
        // Data 0 stands for all rounds. The round list is taken from the view only when the window
        // is first built.
        missingRound_->addItem("Round All", 0);
        for (int r : view_->rounds()) missingRound_->addItem(QString::number(r), r);
        missingCount_ = new QLabel;
        missingCount_->setObjectName("missingCountLabel");
        top->addWidget(missingMode_);
        top->addWidget(missingRound_);
        top->addWidget(missingCount_);
        top->addStretch();
        l->addLayout(top);
        missingList_ = makeTable("missingList", {"Table", "Rd", "NS", "EW", "Bd", "Triple"});
        missingList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        l->addWidget(missingList_);
        connect(missingMode_, &QComboBox::currentIndexChanged, this, [this] { fillMissing(); });
        connect(missingRound_, &QComboBox::currentIndexChanged, this, [this] { fillMissing(); });
        // A double click or Enter on a row (the row activated) puts that table in front of the scorer.
        auto goTo = [this](int row) {
            // The row index maps into missingRows_, which fillMissing replaces on every refill, so
            // the bounds are checked first.
            if (row < 0 || row >= static_cast<int>(missingRows_.size())) return;
            const auto& m = missingRows_[static_cast<size_t>(row)];
            guarded("grdMissing_DblClick", [&] {
                // The section changes only when it differs, then the round and table are selected.
                // fillChoosers follows because a new section can change every chooser list.
                if (view_->component() != m.position) view_->selectComponent(m.position);
                view_->selectRound(m.round);
                view_->selectTable(m.tableNumber);
            });
            fillChoosers();
            edit_->setFocus();
        };
        connect(missingList_, &QTableWidget::cellActivated, this, [goTo](int row, int) { goTo(row); });
        missing_->resize(460, 400);
    }
    fillMissing();
    missing_->show();
}

void ScoresScreen::fillMissing() {
    // Does nothing until showMissing has built the window; refresh calls it only while the window
    // is visible.
    if (!missingList_) return;
    guarded("SetMissingScores", [&] {
        // The rows are kept so that activating a list row can find its section, round and table.
        missingRows_ =
            view_->missingScores(missingMode_->currentIndex() == 0, missingRound_->currentData().toInt());
        const auto& rows = missingRows_;
        missingList_->setRowCount(static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const auto& r = rows[static_cast<size_t>(i)];
            setCell(missingList_, i, 0, q(r.table));
            setCell(missingList_, i, 1, QString::number(r.round), true);
            setCell(missingList_, i, 2, QString::number(r.ns), true);
            setCell(missingList_, i, 3, QString::number(r.ew), true);
            setCell(missingList_, i, 4, QString::number(r.board), true);
            setCell(missingList_, i, 5, q(r.triple));
        }
        // The label shows the number of rows listed.
        missingCount_->setText(QString::number(rows.size()));
    });
}

void ScoresScreen::showHelp() {
    // One help window, shown and hidden again by the same button.
    if (help_) {
        help_->setVisible(!help_->isVisible());
        return;
    }
    auto* d = new QDialog(this);
    help_ = d;
    d->setObjectName("helpWindow");
    d->setWindowTitle("Score Entry Help");
    auto* l = new QVBoxLayout(d);
    auto* t = makeTable("helpTable", {"Score", "Meaning"});
    // Each pair holds a score as typed and its meaning, written into the two columns.
    auto rows = scoring::entryHelpRows();
    t->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        setCell(t, i, 0, q(rows[static_cast<size_t>(i)].first));
        setCell(t, i, 1, q(rows[static_cast<size_t>(i)].second));
    }
    l->addWidget(t);
    d->resize(620, 560);
    d->show();
}

}  // namespace kestrova::ui
