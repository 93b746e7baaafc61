/*
 * Shows two lists side by side: the events in the current event files, and those found in another
 * folder the user chooses. The user can add or replace a chosen event, and can export data or a
 * BridgeWebs file. Each row's slot number is kept in the UserRole of its first cell, and
 * selectedSlot reads it back for the commands. folder_ holds the listed folder only when listing
 * succeeded, and Add and Replace are enabled only then. Each command runs its work through guarded
 * with a procedure name, and carries on only when guarded returns true.
 */
#include "ImportEventScreen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Asking.h"
#include "MainWindow.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "events/EventList.h"
#include "publish/BridgeWebs.h"
#include "publish/BridgeWebsFile.h"

namespace kestrova::ui {

namespace {

// Uses the first `columns` of the six captions. The current list takes five, and the selected list
// takes six with RevDate hidden.
QTableWidget* makeList(const char* name, int columns) {
    auto* t = new QTableWidget(0, columns);
    t->setObjectName(name);
    QStringList heads = {"No", "Event Name", "Date", "Session", "Section", "RevDate"};
    t->setHorizontalHeaderLabels(heads.mid(0, columns));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

void fillList(QTableWidget* t, const std::vector<events::FileSetRow>& rows) {
    // The selection is cleared first, so it cannot point at a row that now holds a different
    // event.
    t->clearSelection();
    t->setRowCount(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // There are six cells per row, so the table must have at most six columns.
        std::string cells[6] = {row.no, row.eventName, row.date, row.session, row.section, row.revDate};
        for (int c = 0; c < t->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(q(cells[c]));
            // Only the first column carries the slot, so selectedSlot always reads it from column
            // 0.
            if (c == 0) item->setData(Qt::UserRole, row.slot);
            t->setItem(static_cast<int>(r), c, item);
        }
    }
}

}  // namespace

ImportEventScreen::ImportEventScreen(MainWindow& shell) : Screen(shell, "frmImportEvent") {
    setGuideSection("copying-events-to-another-computer");
    // Add and Replace stay disabled until listFolder succeeds.
    setScalesOnResize(false);
    setWindowTitle(caption());
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid, 1);

    grid->addWidget(new QLabel("CURRENT EVENTS"), 0, 0);
    currentFile_ = new QLabel(q(world().store().paths().events.string()));
    currentFile_->setObjectName("currentFileLabel");
    grid->addWidget(currentFile_, 1, 0);
    current_ = makeList("currentTable", 5);
    grid->addWidget(current_, 2, 0);

    grid->addWidget(new QLabel("SELECTED EVENTS (Non Multi-Events only)"), 0, 1);
    folderLabel_ = new QLabel;
    folderLabel_->setObjectName("folderLabel");
    grid->addWidget(folderLabel_, 1, 1);
    selected_ = makeList("selectedTable", 6);
    selected_->setColumnHidden(5, true);
    selected_->horizontalHeader()->setSectionsClickable(true);
    connect(selected_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Clicking the sorted column again reverses its order; clicking another column sorts it
        // ascending. For example, clicking Date twice gives ascending, then descending. The rows
        // are sorted in selectedRows_ and refilled, so each slot stays with its row.
        ascending_ = column == sortColumn_ ? !ascending_ : true;
        sortColumn_ = column;
        events::sortFileSetRows(selectedRows_, sortColumn_, ascending_);
        fillSelected();
    });
    grid->addWidget(selected_, 2, 1);
    auto* hint = new QLabel(q(events::importFolderHint()));
    hint->setObjectName("hintLabel");
    grid->addWidget(hint, 3, 1);

    auto* copiesRow = new QHBoxLayout;
    copies_ = new QComboBox;
    copies_->setObjectName("copiesCombo");
    for (auto& c : events::copiesChoices()) copies_->addItem(q(c));
    copiesRow->addWidget(copies_);
    copiesRow->addStretch();
    grid->addLayout(copiesRow, 4, 1);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const QString& text, const char* name, std::function<void()> slot) {
        return commandButton(buttons, text, name, std::move(slot));
    };
    addButton("Set Selected Events Folder", "setFolderButton", [this] { setSelectedEventsFolder(); });
    add_ = addButton("Add Event", "addButton", [this] { addEvent(); });
    replace_ = addButton("Replace Event", "replaceButton", [this] { replaceEvent(); });
    addButton("Export Event Data", "exportButton", [this] { exportEventData(); });
    addButton("Export to BridgeWebs File", "bridgeWebsButton", [this] { exportBridgeWebsFile(); });
    addButton("Return to Main Menu", "returnButton", [this] {
        this->shell().savePosition();
        this->shell().showMainMenu();
    });
    layout->addLayout(buttons);
    add_->setEnabled(false);
    replace_->setEnabled(false);

    fillCurrent();
}

void ImportEventScreen::fillCurrent() {
    guarded("FillCurrentList", [&] { fillList(current_, events::currentEventRows(world().openEvent())); });
}

void ImportEventScreen::fillSelected() { fillList(selected_, selectedRows_); }

int ImportEventScreen::selectedSlot(QTableWidget* table) const {
    auto rows = table->selectionModel()->selectedRows();
    // Returns 0 when nothing is selected. Single selection means only the first selected row is
    // used.
    if (rows.isEmpty()) return 0;
    return table->item(rows.front().row(), 0)->data(Qt::UserRole).toInt();
}

void ImportEventScreen::listFolder(const std::filesystem::path& folder) {
    events::Outcome o;
    // When guarded fails, nothing on the screen changes.
    if (!guarded("cmdSetFolder_Click",
                 [&] { o = events::listSelectedEvents(world().settings(), folder, selectedRows_); }))
        return;
    // On failure folder_ is cleared, so Add and Replace, which are also disabled, have no folder
    // to use. The label still shows the folder that was tried.
    folder_ = o.ok ? folder : std::filesystem::path();
    folderLabel_->setText(q(folder.string()));
    // The current sort column and direction are applied again, so a new folder keeps the user's
    // sort.
    events::sortFileSetRows(selectedRows_, sortColumn_, ascending_);
    fillSelected();
    add_->setEnabled(o.ok);
    replace_->setEnabled(o.ok);
    o.show(shell().prompter());
}

void ImportEventScreen::setSelectedEventsFolder() {
    // The chooser starts at the last import folder, or at the program folder when none is stored.
    // Cancelling does nothing.
    std::string start = app::read(world().settings(), app::settings::kLastImportEventFolder,
                                  world().ctx().programFolder.string());
    auto chosen = shell().prompter().chooseFolder(events::importFolderTitle(), start);
    if (chosen) listFolder(*chosen);
}

void ImportEventScreen::addEvent() {
    events::Outcome o;
    if (!guarded("cmdAdd_Click", [&] {
            auto& p = shell().prompter();
            o = runAsking(p, [&](const app::Answers& a) {
                // The copies combo's first choice means one copy, because the index is 0-based.
                return events::addEventCommand(world().store(), folder_, selectedSlot(selected_),
                                               copies_->currentIndex() + 1, a, app::progressOf(p));
            });
        }))
        return;
    // Only the current list is refilled, since Add and Replace change the current files.
    fillCurrent();
    o.show(shell().prompter());
}

void ImportEventScreen::replaceEvent() {
    events::Outcome o;
    if (!guarded("cmdReplace_Click", [&] {
            o = runAsking(shell().prompter(), [&](const app::Answers& a) {
                // Replace takes the source slot from the selected list and the target slot from
                // the current list; either is 0 when that list has no selection.
                return events::replaceEventCommand(world().store(), folder_, selectedSlot(selected_),
                                                   selectedSlot(current_), a);
            });
        }))
        return;
    fillCurrent();
    o.show(shell().prompter());
}

void ImportEventScreen::exportEventData() {
    auto& p = shell().prompter();
    events::Outcome o;
    if (guarded("cmdExport_Click", [&] {
            const auto chosen = p.chooseFolder(events::exportFolderTitle(),
                                               events::exportFolderStart(world().ctx()).string());
            // When the folder chooser is cancelled, nothing is exported, and the default outcome
            // is shown.
            if (chosen) o = events::exportEventData(world().store(), *chosen);
        }))
        o.show(p);
}

void ImportEventScreen::exportBridgeWebsFile() {
    auto& w = world();
    auto& p = shell().prompter();
    app::Outcome o;
    if (!guarded("cmdBridgeWebs_Click", [&] {
            // One client is built and used for the whole export, including any upload.
            const net::Client client(publish::serviceOptions(w.settings(), warning()));
            const int slot = selectedSlot(current_);
            o = runAsking(p, [&](const app::Answers& given) {
                const publish::ExportAnswers answers{given.of("create"), given.of("upload")};
                return publish::exportResultsFile(w.ctx(), w.store(), w.standings(), w.names(), client, slot,
                                                  answers, [&](int s) -> app::Outcome {
                                                      return runAsking(p, [&](const app::Answers& a) {
                                                          return events::retrieveEvent(w.openEvent(), s, a);
                                                      });
                                                  });
            });
        }))
        return;
    o.show(p);
}

}  // namespace kestrova::ui
