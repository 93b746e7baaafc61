/*
 * Lets the user set which deal file each session of the open event uses, and shows that file's
 * hand diagrams and problems. names_ holds one file name per session, session 1 first. It is
 * loaded from the store at start, and Import and Delete change it only in memory. OK writes every
 * name back, saves the chosen file type to settings and saves the event; Cancel drops the edits.
 * Both then return to the event details screen. Selecting a session row rebuilds the diagram view
 * and the problem list from that session's file. Work that touches files or the store runs inside
 * guarded under a label.
 */
#include "DealImportScreen.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "EventDetailsScreen.h"
#include "MainWindow.h"
#include "ReportViewers.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "deals/DealPrint.h"
#include "deals/SessionDeals.h"
#include "events/EventList.h"

namespace fs = std::filesystem;

namespace kestrova::ui {

namespace {
// These are indexed by radio-button id 0..3, in the same order as the type names, and give the
// file dialog filter for the chosen type.
const char* kTypeFilters[] = {"PBN Files (*.pbn)|*.pbn", "DUP Files (*.dup)|*.dup", "DLM Files (*.dlm)|*.dlm",
                              "BRI Files (*.bri)|*.bri"};
}

DealImportScreen::DealImportScreen(MainWindow& shell) : Screen(shell, "frmDeal") {
    setGuideSection("hand-records");
    setScalesOnResize(false);
    setWindowTitle(caption());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());

    auto* split = new QSplitter(Qt::Horizontal);
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    sessions_ = new QTableWidget(0, 2);
    sessions_->setObjectName("sessionsTable");
    sessions_->setHorizontalHeaderLabels({"Session", "Deal File"});
    sessions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sessions_->setSelectionBehavior(QAbstractItemView::SelectRows);
    sessions_->setSelectionMode(QAbstractItemView::SingleSelection);
    sessions_->verticalHeader()->setVisible(false);
    sessions_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    sessions_->horizontalHeader()->setStretchLastSection(true);
    leftLayout->addWidget(sessions_, 1);

    auto* typeRow = new QHBoxLayout;
    types_ = new QButtonGroup(this);
    const char* typeNames[] = {"PBN", "DUP", "DLM", "BRI"};
    // If the stored type matches none of the ids 0..3, no button gets checked here, and the check
    // below falls back to PBN.
    int chosen = app::read(world().settings(), app::settings::kDealImportType);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(typeNames[i]);
        b->setObjectName(QString("opt%1").arg(typeNames[i]));
        types_->addButton(b, i);
        typeRow->addWidget(b);
        if (i == chosen) b->setChecked(true);
    }
    if (!types_->checkedButton()) types_->button(0)->setChecked(true);
    typeRow->addStretch();
    leftLayout->addLayout(typeRow);
    auto* note = new QLabel("Deals may be in pbn, dlm, dup or bri format (max filename length 34 chars)");
    note->setWordWrap(true);
    leftLayout->addWidget(note);
    auto* where = new QLabel(
        q("Session Deals are stored in " + deals::dealsFolder(world().ctx().programFolder).string()));
    where->setObjectName("dealsFolderLabel");
    where->setWordWrap(true);
    leftLayout->addWidget(where);
    leftLayout->addWidget(new QLabel("Problems in the deal file"));
    problems_ = new QListWidget;
    problems_->setObjectName("problemsList");
    leftLayout->addWidget(problems_, 1);
    split->addWidget(left);

    diagrams_ = new QTextBrowser;
    diagrams_->setObjectName("diagramView");
    split->addWidget(diagrams_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    commandButton(buttons, "Import Deal", "importDealButton", [this] { importDeal(); });
    commandButton(buttons, "Delete Deal", "deleteDealButton", [this] { deleteDeal(); });
    commandButton(buttons, "Print Deal", "printDealButton", [this] { printDeal(); });
    commandButton(buttons, "OK", "okButton", [this] { ok(); });
    commandButton(buttons, "Cancel", "cancelButton", [this] { cancel(); });
    layout->addLayout(buttons);

    // Any change of row selection redraws the diagrams, including selections made by code in
    // fillSessions and selectSession.
    connect(sessions_, &QTableWidget::itemSelectionChanged, this, [this] { showDeals(); });
    guarded("Form_Load", [&] {
        names_ = deals::sessionDealNames(world().store(), world().openEvent().slot());
        fillSessions();
        // This selects session 1 when the event has any sessions. With no rows, showDeals only
        // clears the views.
        selectSession(1);
    });
}

QString DealImportScreen::caption() const { return q(world().openEvent().caption()) + " Import Deal"; }

void DealImportScreen::fillSessions() {
    // The selection is remembered as a session number, and 0 means none. Rebuilding the rows could
    // lose the selection, so it is restored afterwards.
    int keep = selectedSession();
    sessions_->setRowCount(static_cast<int>(names_.size()));
    for (size_t i = 0; i < names_.size(); ++i) {
        sessions_->setItem(static_cast<int>(i), 0, new QTableWidgetItem(QString::number(i + 1)));
        sessions_->setItem(static_cast<int>(i), 1, new QTableWidgetItem(q(names_[i])));
    }
    if (keep) selectSession(keep);
}

int DealImportScreen::selectedSession() const {
    auto rows = sessions_->selectionModel()->selectedRows();
    // Returns the 1-based session number of the selected row, or 0 when no row is selected.
    return rows.isEmpty() ? 0 : rows.front().row() + 1;
}

void DealImportScreen::selectSession(int session) {
    // A number outside 1..rowCount selects nothing, but the views are still refreshed.
    if (session >= 1 && session <= sessions_->rowCount()) sessions_->selectRow(session - 1);
    showDeals();
}

void DealImportScreen::showDeals() {
    diagrams_->clear();
    problems_->clear();
    int s = selectedSession();
    // When no session is selected or its file name is blank, the views stay empty.
    if (!s || names_[static_cast<size_t>(s - 1)].empty()) return;
    guarded("ShowDeals", [&] {
        fs::path file = deals::dealPath(world().ctx().programFolder, names_[static_cast<size_t>(s - 1)]);
        // An empty path means the name could not be made into a file in the Deals folder. In that
        // case an empty set is shown with a single problem line.
        deals::DealSet set = file.empty() ? deals::DealSet{} : deals::readDeals(file);
        if (file.empty()) set.problems.push_back({0, "The deal file name is not a plain file name"});
        std::string html = "<HTML><BODY>";
        // Boards from firstBoard to lastBoard are shown, and boards missing from the file are
        // skipped. Each diagram is followed by a rule. If firstBoard is below 1, nothing is drawn.
        for (int b = set.firstBoard; b >= 1 && b <= set.lastBoard; ++b)
            if (set.present(b)) html += deals::printDealHTM(set, b) + "<HR>";
        diagrams_->setHtml(q(html + "</BODY></HTML>"));
        for (const auto& line : set.problemLines()) problems_->addItem(q(line));
    });
}

void DealImportScreen::importDeal() {
    int s = selectedSession();
    if (!s) return;
    // checkedId is -1 when no button is checked, and that falls back to the PBN filter at index 0.
    int type = types_->checkedId() < 0 ? 0 : types_->checkedId();
    auto chosen = app::chooseFileKeepingFolder(shell().prompter(), world().settings(),
                                               app::settings::kLastDealImportFolder,
                                               world().ctx().programFolder.string(), "Import Deal",
                                               std::string(kTypeFilters[type]) + "|All Files (*.*)|*.*");
    if (!chosen) return;
    guarded("cmdImport_Click", [&] {
        // importDealFile gives either the stored file name or a refusal. On a refusal the message
        // is shown and names_ is left unchanged.
        auto name = deals::importDealFile(world().ctx().programFolder, *chosen);
        if (!name) {
            name.refusal().show(shell().prompter());
            return;
        }
        // The new name lives only in memory until OK writes it to the store.
        names_[static_cast<size_t>(s - 1)] = *name;
        fillSessions();
        showDeals();
    });
}

void DealImportScreen::deleteDeal() {
    int s = selectedSession();
    if (!s) return;
    // Only the name in memory is blanked. The file on disk stays, and the store changes only on
    // OK.
    names_[static_cast<size_t>(s - 1)].clear();
    fillSessions();
    showDeals();
}

void DealImportScreen::printDeal() {
    int s = selectedSession();
    if (!s) return;
    guarded("cmdPrint_Click", [&] {
        const auto& folder = world().ctx().programFolder;
        fs::path file = deals::dealPath(folder, names_[static_cast<size_t>(s - 1)]);
        std::error_code ec;
        // The error_code overload makes a filesystem error count as a missing file instead of
        // throwing. An empty path reports the Deals folder itself as the missing file.
        if (file.empty() || !fs::is_regular_file(file, ec)) {
            shell().prompter().message(
                (file.empty() ? (deals::dealsFolder(folder) / "").string() : file.string()) +
                    " does not exist",
                app::Icon::Warning);
            return;
        }
        // The hands file is written from the deals read from disk, then shown in the text viewer
        // in 10-point Courier New.
        fs::path hands = deals::writeHandsFile(folder, file, deals::readDeals(file));
        showTextFile(shell(), q(hands.string()), reports::PrintFont{"Courier New", 10, true}, "Hand Records");
    });
}

void DealImportScreen::ok() {
    guarded("cmdOK_Click", [&] {
        auto& w = world();
        int slot = w.openEvent().slot();
        // Sessions are numbered from 1, and every name is written, blank ones included, so a
        // deleted deal also clears that session's entry.
        for (size_t i = 0; i < names_.size(); ++i)
            deals::setSessionDeal(w.store(), slot, static_cast<int>(i + 1), names_[i]);
        // The type saved here becomes the preselected radio button the next time this screen
        // opens.
        app::write(w.settings(), app::settings::kDealImportType,
                   types_->checkedId() < 0 ? 0 : types_->checkedId());
        events::saveEvent(w.store(), slot);
    });
    shell().open<EventDetailsScreen>();
}

void DealImportScreen::cancel() { shell().open<EventDetailsScreen>(); }

}  // namespace kestrova::ui
