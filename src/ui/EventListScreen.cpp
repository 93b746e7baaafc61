/*
 * Builds the event history screen: a title, a table of the event list rows, a hint and a row of
 * command buttons. The rows live in list_: reload fills it from the open event files, and fill
 * copies it into the table. Header clicks re-sort through list_ and then refill the table. Each
 * command turns the selected table rows into indexes of list_.rows, runs the matching events
 * command inside guarded, and shows the returned Outcome through the shell's prompter. Because
 * table row r is always list_.rows[r], every refill clears the selection.
 */
#include "EventListScreen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "Asking.h"
#include "EventDetailsScreen.h"
#include "GridViewer.h"
#include "MainWindow.h"
#include "World.h"
#include "events/MultiEvent.h"
#include "platform/Platform.h"

namespace kestrova::ui {

QItemSelectionModel::SelectionFlags EventListTable::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // A press or double click toggles the clicked row, so rows can be added or removed without the
    // control key. With shift it selects the current range as whole rows.
    if (event &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->modifiers() & Qt::ShiftModifier)
            return QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows;
        return QItemSelectionModel::Toggle | QItemSelectionModel::Rows;
    }
    // Mouse moves change nothing, so dragging does not toggle or extend the selection row by row.
    if (event && event->type() == QEvent::MouseMove) return QItemSelectionModel::NoUpdate;
    // Keyboard and all other events keep the default table behaviour.
    return QTableWidget::selectionCommand(index, event);
}

EventListScreen::EventListScreen(MainWindow& shell) : Screen(shell, "frmEventList") {
    setGuideSection("the-event-list");
    setScalesOnResize(false);
    setWindowTitle(caption());
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("EVENT HISTORY");
    title->setObjectName("titleLabel");
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    // Starts with no rows; fill sets the row count each time.
    table_ = new EventListTable(0, events::kEventListColumns);
    table_->setObjectName("eventsTable");
    QStringList heads;
    for (auto& c : events::eventListCaptions()) heads << q(c);
    table_->setHorizontalHeaderLabels(heads);
    for (int c = 0; c < events::kEventListColumns; ++c)
        table_->horizontalHeaderItem(c)->setToolTip(
            q(events::eventListHeadingTips()[static_cast<size_t>(c)]));
    // The reverse-date column stays hidden; when it is the sort column, fill puts the indicator on
    // the date column.
    table_->setColumnHidden(events::kColRevDate, true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionsClickable(true);
    table_->setAlternatingRowColors(true);
    // clickColumn works on list_'s sort fields, so the screen's remembered sort is copied in first
    // and read back afterwards, and fill then redraws the rows in the new order.
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        list_.sortColumn = sortColumn_;
        list_.ascending = ascending_;
        list_.clickColumn(column);
        sortColumn_ = list_.sortColumn;
        ascending_ = list_.ascending;
        fill();
    });
    layout->addWidget(table_, 1);

    auto* hint = new QLabel("To select consecutive events click first - shift - click last");
    hint->setObjectName("hintLabel");
    layout->addWidget(hint);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto add = [&](const QString& text, const char* name, std::function<void()> slot) {
        return commandButton(buttons, text, name, std::move(slot));
    };
    add("Create New Event", "createButton", [this] { createNewEvent(); });
    add("Retrieve Event", "retrieveButton", [this] { retrieveEvent(); });
    add("Delete Event", "deleteButton", [this] { deleteEvent(); });
    add("Compress Event List", "compressButton", [this] { compressEventList(); });
    add("Merge Sections", "mergeButton", [this] { mergeSections(); });
    add("Combine Sessions", "combineButton", [this] { combineSessions(); });
    add("Print Event List", "printButton", [this] {
        GridViewer::showGrid(this->shell(), GridViewer::gridOf(table_, "Events List", "EventsList"));
    });
    add("Return to Main Menu", "returnButton", [this] { this->shell().showMainMenu(); });
    // Enter or a double click on a row retrieves that event.
    connect(table_, &QTableWidget::activated, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        // The activated row replaces any earlier selection, since toggle clicks may have left
        // other rows selected and retrieveEvent reads selectedRows.
        table_->clearSelection();
        table_->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        retrieveEvent();
    });

    reload();
}

void EventListScreen::reload() {
    guarded("Form_Load", [&] {
        // list_ is replaced as a whole, so rows, slots and summary all come from this one load.
        // Its problems are shown as critical messages and its messages as warnings, after the
        // table is filled.
        list_ = events::loadEventList(world().openEvent(), sortColumn_, ascending_);
        fill();
        for (auto& p : list_.summary.problems) shell().prompter().message(p, app::Icon::Critical);
        for (auto& m : list_.summary.messages) shell().prompter().message(m, app::Icon::Warning);
    });
}

void EventListScreen::fill() {
    // Old row indexes may name different events after a refill, so the selection is dropped.
    table_->clearSelection();
    table_->setRowCount(static_cast<int>(list_.rows.size()));
    for (size_t r = 0; r < list_.rows.size(); ++r)
        for (int c = 0; c < events::kEventListColumns; ++c) {
            auto* item = new QTableWidgetItem(q(list_.rows[r].cells[static_cast<size_t>(c)]));
            // The number, tables, rounds, Bpr and AtR columns are right aligned; every other
            // column is left aligned.
            bool right = c == events::kColNo || c == events::kColTables || c == events::kColRounds ||
                         c == events::kColBpr || c == events::kColAtR;
            item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            // The number cell carries the row's slot under Qt::UserRole, so the slot can be read
            // from the item itself.
            if (c == events::kColNo) item->setData(Qt::UserRole, list_.rows[r].slot);
            table_->setItem(static_cast<int>(r), c, item);
        }
    table_->horizontalHeader()->setSortIndicatorShown(true);
    table_->horizontalHeader()->setSortIndicator(
        sortColumn_ == events::kColRevDate ? events::kColDate : sortColumn_,
        ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Rows are scanned in order, so the result runs top to bottom; it is empty when nothing is
// selected.
std::vector<int> EventListScreen::selectedRows() const {
    std::vector<int> rows;
    for (int r = 0; r < table_->rowCount(); ++r)
        if (table_->selectionModel()->isRowSelected(r, QModelIndex())) rows.push_back(r);
    return rows;
}

std::vector<int> EventListScreen::selectedSlots() const {
    std::vector<int> result;
    // Maps through list_.rows, which matches the table because fill builds both from the same
    // list.
    for (int r : selectedRows()) result.push_back(list_.rows[static_cast<size_t>(r)].slot);
    return result;
}

void EventListScreen::selectSlot(int slot) {
    table_->clearSelection();
    // rowOf gives a negative row for a slot that is not in the list, and the selection then stays
    // empty.
    int row = list_.rowOf(slot);
    if (row < 0) return;
    table_->selectionModel()->select(table_->model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table_->scrollToItem(table_->item(row, 0));
}

void EventListScreen::createNewEvent() {
    events::Outcome o;
    // When guarded reports failure, no outcome is shown and no screen opens.
    if (!guarded("cmdCreate_Click",
                 [&] { o = events::createNewEventCommand(world().ctx(), world().openEvent(), list_); }))
        return;
    o.show(shell().prompter());
    // Only a successful outcome opens the details screen for the new event.
    if (o.ok) shell().open<EventDetailsScreen>();
}

void EventListScreen::retrieveEvent() {
    events::Outcome o;
    if (!guarded("cmdRetrieve_Click", [&] {
            // runAsking hands the prompter's answers to the command, which also gets the selected
            // rows.
            o = runAsking(shell().prompter(), [&](const app::Answers& a) {
                return events::retrieveEventCommand(world().ctx(), world().openEvent(), list_, selectedRows(),
                                                    a);
            });
        }))
        return;
    o.show(shell().prompter());
    if (o.ok) shell().showEventMenu();
}

void EventListScreen::deleteEvent() {
    events::Outcome o;
    bool ran = guarded("cmdDelete_Click", [&] {
        o = runAsking(shell().prompter(), [&](const app::Answers& a) {
            return events::deleteEventCommand(world().store(), list_, selectedRows(), a);
        });
    });
    // list_ is passed to deleteEventCommand, so the table is redrawn from it whether or not the
    // command finished.
    fill();
    if (ran) o.show(shell().prompter());
}

void EventListScreen::compressEventList() {
    events::Outcome o;
    bool ran = guarded("cmdCompress_Click", [&] {
        o = runAsking(shell().prompter(), [&](const app::Answers& a) {
            return events::compressEventListCommand(world().ctx(), world().openEvent(), a);
        });
    });
    // progress is called with empty text and zero counts after the command, whether it ran or not.
    shell().prompter().progress("", 0, 0);
    if (ran) o.show(shell().prompter());
    // The event files are read again only after a successful compress.
    if (ran && o.ok) reload();
}

void EventListScreen::combine(int kind) {
    events::Outcome o;
    // The guarded step name follows kind: multi-section is the merge command, any other kind is
    // the combine command.
    if (!guarded(kind == events::kKindMultiSection ? "cmdMerge_Click" : "cmdCombine_Click", [&] {
            o = runAsking(shell().prompter(), [&](const app::Answers& a) {
                return events::combineSelectedEvents(world().openEvent(), list_, selectedRows(), kind, a);
            });
        }))
        return;
    // On success the list is reloaded first, so that o.slot, the combined event, can then be found
    // and selected before the outcome is shown.
    if (o.ok) {
        reload();
        selectSlot(o.slot);
    }
    o.show(shell().prompter());
}

void EventListScreen::mergeSections() { combine(events::kKindMultiSection); }
void EventListScreen::combineSessions() { combine(events::kKindMultiSession); }

void EventListScreen::keyPressEvent(QKeyEvent* event) {
    // F9 opens HelpFile.txt from the program folder with its associated program; all other keys go
    // to Screen.
    if (event->key() == Qt::Key_F9) {
        platform::openWithAssociatedProgram((world().ctx().programFolder / "HelpFile.txt").string());
        return;
    }
    Screen::keyPressEvent(event);
}

}  // namespace kestrova::ui
