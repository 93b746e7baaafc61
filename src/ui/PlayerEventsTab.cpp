/*
 * Lists the events of the store, and for the one clicked, shows its players split into NBO members
 * and non-members. fillEvents stores each event's slot in every cell, and eventClicked reads it
 * into eventSlot_. eventClicked combines that event's names in a Names object of its own and keeps
 * the split in membership_. fillMembership shows membership_, and printEventList reads it as well.
 * setSeedingFile needs eventSlot_ set and reads the event's names afresh before writing the CSV
 * file. showNbo relabels the headings that hold the NBO code.
 */
#include "PlayerEventsTab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

#include "GridViewer.h"
#include "MainWindow.h"
#include "World.h"
#include "app/IniFile.h"
#include "app/SettingKeys.h"
#include "players/NboList.h"

namespace kestrova::ui {

namespace fs = std::filesystem;

PlayerEventsTab::PlayerEventsTab(Screen& screen) : ScreenTab(screen) {
    auto& ctx = world().ctx();
    auto* ev = new QVBoxLayout(this);
    events_ = makeTable("eventsTable", {"No", "Date", "Event", "Session", "Section", "RevDate"});
    events_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    events_->setSelectionBehavior(QAbstractItemView::SelectRows);
    events_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The hidden RevDate column is not shown, but it is the sort key used for the Date column.
    events_->setColumnHidden(5, true);
    events_->horizontalHeader()->setSectionsClickable(true);
    connect(events_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        auto* h = events_->horizontalHeader();
        // A second click on a column sorted ascending sorts it descending; any other click sorts
        // ascending, so clicking Event three times gives ascending, descending, ascending.
        const bool again = h->sortIndicatorSection() == col && h->sortIndicatorOrder() == Qt::AscendingOrder;
        const Qt::SortOrder order = again ? Qt::DescendingOrder : Qt::AscendingOrder;
        h->setSortIndicator(col, order);
        h->setSortIndicatorShown(true);
        // The date sorts by its hidden year-first key.
        events_->sortItems(col == 1 ? 5 : col, order);
    });
    connect(events_, &QTableWidget::cellClicked, this,
            [this](int row, int) { guarded("lvwEvents_Click", [&] { eventClicked(row); }); });
    ev->addWidget(events_, 2);
    auto* lists = new QHBoxLayout;
    // These headings take the NBO code at construction; showNbo rewrites them when the NBO changes
    // later.
    eventMembers_ = makeTable("eventMembersTable", {"Member", q(ctx.nbo + " No.")});
    eventNonMembers_ = makeTable("eventNonMembersTable", {q("Non-" + ctx.nbo + " Member")});
    events_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    for (auto* t : {eventMembers_, eventNonMembers_}) {
        t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        lists->addWidget(t, 1);
    }
    ev->addLayout(lists, 3);
    auto* eventButtons = new QHBoxLayout;
    auto eventButton = [&](const char* text, const char* name, std::function<void()> f) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        eventButtons->addWidget(b);
        // Each button's action runs through guarded under the button's object name.
        connect(b, &QPushButton::clicked, this, [this, name, f] { guarded(name, f); });
    };
    eventButton("Print Member List", "printMemberListButton", [this] { printEventList(true); });
    eventButton("Print Non-Member List", "printNonMemberListButton", [this] { printEventList(false); });
    eventButton("Set ACBL Seeding CSV File", "seedingFileButton", [this] { setSeedingFile(); });
    eventButtons->addStretch();
    ev->addLayout(eventButtons);
}

void PlayerEventsTab::showNbo(const QString& code) {
    eventMembers_->setHorizontalHeaderItem(1, new QTableWidgetItem(code + " No."));
    eventNonMembers_->setHorizontalHeaderItem(0, new QTableWidgetItem("Non-" + code + " Member"));
}

void PlayerEventsTab::fillEvents() {
    const auto rows = players::membersEventRows(world().store());
    // Sorting is kept off while the rows are written, since a sorting table would move a row as
    // its cells are set.
    events_->setSortingEnabled(false);
    events_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const auto& r = rows[static_cast<size_t>(i)];
        int col = 0;
        for (const std::string* cell : {&r.no, &r.date, &r.event, &r.session, &r.section, &r.revDate}) {
            auto* item = new QTableWidgetItem(q(*cell));
            // Every cell carries the event's slot, though eventClicked reads it only from column
            // 0.
            item->setData(Qt::UserRole, r.slot);
            events_->setItem(i, col++, item);
        }
    }
    // Refilling forgets the chosen event and its players, so the seeding file needs a fresh click.
    eventSlot_ = 0;
    membership_ = {};
    fillMembership();
}

void PlayerEventsTab::eventClicked(int row) {
    // Clicks on a row without an item in column 0 are ignored.
    if (row < 0 || !events_->item(row, 0)) return;
    eventSlot_ = events_->item(row, 0)->data(Qt::UserRole).toInt();
    // The event's names are read into names of this screen's own, so the open event and its tables
    // stay as they were.
    players::Names names(world().ctx());
    names.setDatabase(world().membersFile());
    // The event's names are combined from the store for its slot, then split into members and
    // non-members.
    membership_ = players::splitMembers(names, names.combineNames(world().store(), eventSlot_));
    fillMembership();
}

void PlayerEventsTab::fillMembership() {
    // Only the members table has a number column; the non-members table gets names alone.
    auto fill = [](QTableWidget* t, const std::vector<players::EventPlayer>& players, bool withNumber) {
        t->setRowCount(static_cast<int>(players.size()));
        for (int i = 0; i < static_cast<int>(players.size()); ++i) {
            t->setItem(i, 0, new QTableWidgetItem(q(players[static_cast<size_t>(i)].name)));
            if (withNumber) t->setItem(i, 1, new QTableWidgetItem(q(players[static_cast<size_t>(i)].number)));
        }
    };
    fill(eventMembers_, membership_.members, true);
    fill(eventNonMembers_, membership_.nonMembers, false);
}

void PlayerEventsTab::printEventList(bool members) {
    const std::string nbo = world().ctx().nbo;
    reports::Grid g;
    g.title = members ? "Members List" : "NonMembers List";
    g.saveName = members ? "MembersList" : "NonMembersList";
    std::vector<reports::GridCell> head{reports::GridCell{members ? "Member" : "Non-" + nbo + " Member"}};
    if (members) head.push_back(reports::GridCell{nbo + " No."});
    // The heading row is flagged true and the player rows false, and the heading names the NBO
    // code.
    g.rows.push_back(reports::GridRow{head, true});
    for (const auto& p : members ? membership_.members : membership_.nonMembers) {
        std::vector<reports::GridCell> cells{reports::GridCell{p.name}};
        if (members) cells.push_back(reports::GridCell{p.number});
        g.rows.push_back(reports::GridRow{cells, false});
    }
    GridViewer::showGrid(shell(), std::move(g));
}

void PlayerEventsTab::setSeedingFile() {
    auto& ctx = world().ctx();
    auto& p = shell().prompter();
    // A slot of 0 means no event has been clicked since the last fill.
    if (eventSlot_ == 0) {
        p.message("Please select an Event from the Listbox above");
        return;
    }
    if (!p.yes("Create a Seeding CSV File for import to ACBLScore Tournament Mode?")) return;
    players::Names names(ctx);
    names.setDatabase(world().membersFile());
    const std::string text = players::seedingFile(names, names.combineNames(world().store(), eventSlot_),
                                                  app::read(ctx.settings, app::settings::kSeedEventCode));
    // The chooser starts in the last members folder, or in Documents when none is saved, with
    // SeedFile.csv suggested.
    const std::string start =
        app::read(ctx.settings, app::settings::kLastMembersFolder,
                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());
    auto file = p.chooseFile("Set ACBL Seeding CSV File", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*",
                             (fs::path(start) / "SeedFile.csv").string(), true);
    if (!file) return;
    const std::string folder = fs::path(*file).parent_path().string();
    // Kept where the chooser reads it next time, and where it has always been saved.
    app::write(ctx.settings, app::settings::kLastMembersFolder, folder);
    app::write(ctx.settings, app::settings::kLastAdminExportFolder, folder);
    // The text is written atomically to the chosen file, then the file is opened for viewing.
    app::writeFileAtomically(*file, text);
    p.message("Seeding file created in " + *file);
    openTextFile(*file);
}

}  // namespace kestrova::ui
