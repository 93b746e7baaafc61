/*
 * Shows one table of the unit database in a read-only, sortable grid and writes that grid out as a
 * tab-separated text file. showTables() fills the table list with captions and keeps each table's
 * name as item data, and choosing an entry reloads the grid from the database. printTable() writes
 * what the grid holds, in its current sort order, to the reports folder and opens the file in the
 * text viewer.
 */
#include "UnitsDatabaseTab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <fstream>

#include "MainWindow.h"
#include "ReportViewers.h"
#include "World.h"
#include "units/UnitDatabase.h"
#include "units/UnitSchema.h"
#include "units/UnitSetup.h"

namespace kestrova::ui {

UnitsDatabaseTab::UnitsDatabaseTab(Screen& screen) : ScreenTab(screen) {
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    table_ = new QComboBox;
    table_->setObjectName("cboTable");
    row->addWidget(new QLabel("Table"));
    row->addWidget(table_);
    auto* print = addButton(row, "Print Table to Text File", "printTableButton");
    row->addStretch();
    v->addLayout(row);
    grid_ = new QTableWidget;
    grid_->setObjectName("tableGrid");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSortingEnabled(true);
    v->addWidget(grid_, 1);
    // Clearing and refilling the list in showTables also changes the index, so the grid reloads
    // then too.
    connect(table_, &QComboBox::currentIndexChanged, this, [this] { refreshTableViewer(); });
    connect(print, &QPushButton::clicked, this,
            [this] { guarded("cmdPrintTable_Click", [this] { printTable(); }); });
}

void UnitsDatabaseTab::showTables(bool veltrix) {
    table_->clear();
    // The caption is shown, and the table name is kept as item data for queries and file names.
    for (const auto& v : units::viewerTables(veltrix)) table_->addItem(q(v.caption), q(v.table));
}

void UnitsDatabaseTab::printTable() {
    if (this->shell().run().units.database.empty())
        return shell().prompter().message("Please create database", app::Icon::Information);
    const std::string name = table_->currentData().toString().toStdString();
    // The file is named after the table, so a table named Settings gives Settings.txt in the
    // reports folder, replacing any earlier file.
    auto file = world().ctx().reportsFolder / (name + ".txt");
    std::ofstream out(file);
    for (int c = 0; c < grid_->columnCount(); ++c)
        out << (c ? "\t" : "") << grid_->horizontalHeaderItem(c)->text().toStdString();
    out << "\n";
    for (int r = 0; r < grid_->rowCount(); ++r) {
        for (int c = 0; c < grid_->columnCount(); ++c)
            out << (c ? "\t" : "") << (grid_->item(r, c) ? grid_->item(r, c)->text().toStdString() : "");
        out << "\n";
    }
    out.close();
    showTextFile(shell(), q(file.string()), reports::PrintFont{"Courier New", 10, true}, q(name));
}

void UnitsDatabaseTab::refreshTableViewer() {
    grid_->clear();
    grid_->setRowCount(0);
    grid_->setColumnCount(0);
    // The grid is emptied first, so it stays empty when there is no database or no selection.
    if (this->shell().run().units.database.empty() || table_->currentIndex() < 0) return;
    guarded("cboTable_Click", [&] {
        auto db = units::unitDatabase(this->shell().run().units.database)->open(true);
        const std::string name = table_->currentData().toString().toStdString();
        auto fields = db->fields(name);
        QStringList heads;
        for (const auto& f : fields) heads << q(f.name);
        // Sorting is off while filling, because a sorting grid can move rows as items are set and
        // scatter a row's cells; it is turned back on afterwards.
        grid_->setSortingEnabled(false);
        grid_->setColumnCount(static_cast<int>(heads.size()));
        grid_->setHorizontalHeaderLabels(heads);
        auto rows = db->select(units::Query{name, {}, {}, 0});
        grid_->setRowCount(static_cast<int>(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < fields.size(); ++c)
                grid_->setItem(static_cast<int>(r), static_cast<int>(c),
                               new QTableWidgetItem(q(units::asText(rows[r].get(fields[c].name)))));
        grid_->setSortingEnabled(true);
    });
}

}  // namespace kestrova::ui
