/*
 * Shows and edits the open event's per-team properties. The grid lists each team and its four
 * player names, which are read-only, plus editable Adj, Cat, Str and C/F cells. The side panel
 * picks one team whose ticked members are exempt from grading. fill() loads rows from the store
 * while filling_ is set, so the cellChanged handler ignores its own writes. Every command that
 * uses the grid first writes it back through storeGrid(). storeGrid() pairs each row with the team
 * at the same index of a fresh readProperties list, so grid row order must match that list.
 */
#include "PropertiesScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "GridViewer.h"
#include "MainWindow.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "masterpoints/Awards.h"
#include "masterpoints/Properties.h"
#include "reports/Grid.h"
#include "standings/Totals.h"

namespace kestrova::ui {

namespace {

// Shows zero as an empty cell and any other value with two decimals. fill() and cellChanged both
// use it, so an untouched adjust or carry of 0 stays blank instead of showing a number.
QString vpsCell(float v) { return v == 0 ? QString() : q(app::formatFixed(v, 2)); }

}  // namespace

PropertiesScreen::PropertiesScreen(MainWindow& shell) : Screen(shell, "frmProperties") {
    setGuideSection("team-properties-and-prizes");
    setScalesOnResize(false);
    // The open event is reloaded from its slot and the names are combined for that slot before any
    // widget is built, because fill() below reads team and player names through world().names().
    auto& open = world().openEvent();
    events::loadNewEvent(open, open.slot());
    world().names().combineNames(world().store(), open.slot());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());

    auto* body = new QHBoxLayout;
    // kColumns is 9 by the enum (kCarry is 8), matching the nine header labels. kPlayer1 to
    // kPlayer1 + 3 are columns 1 to 4, which is why kAdj is pinned at 5.
    grid_ = new QTableWidget(0, kColumns);
    grid_->setObjectName("propertiesGrid");
    grid_->setHorizontalHeaderLabels(
        {"Team", "Player1", "Player2", "Player3", "Player4", "Adj", "Cat", "Str", "C/F"});
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    body->addWidget(grid_, 3);

    auto* side = new QVBoxLayout;
    rank_ = new QCheckBox("+ Masterpoint Rank");
    rank_->setObjectName("rankCheck");
    strat_ = new QCheckBox("+ Player Strat Levels");
    strat_->setObjectName("stratCheck");
    const auto& set = world().settings();
    // The check boxes start from the stored settings; they are written back only in ok().
    rank_->setChecked(app::read(set, app::settings::kShowRank));
    strat_->setChecked(app::read(set, app::settings::kShowStrat));
    side->addWidget(rank_);
    side->addWidget(strat_);
    side->addWidget(new QLabel("Competitor exempt from grading"));
    competitor_ = new QComboBox;
    competitor_->setObjectName("competitorCombo");
    side->addWidget(competitor_);
    members_ = new QListWidget;
    members_->setObjectName("membersList");
    side->addWidget(members_);
    auto* legend = new QLabel(
        "Adj:    Adjust - Round down to 2 dps\nCat:    Category - Up to 4 characters.\n"
        "C/F:    Carry Forward\nStr:     Stratification Level A,B,C or D");
    legend->setObjectName("legendLabel");
    side->addWidget(legend);
    side->addStretch();
    body->addLayout(side, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    commandButton(buttons, "OK", "okButton", [this] { ok(); });
    commandButton(buttons, "Cancel", "cancelButton", [this] { cancel(); });
    commandButton(buttons, "Set Default Strat Levels", "defaultStratsButton", [this] { defaultStrats(); });
    commandButton(buttons, "Print Properties", "printPropertiesButton", [this] { printProperties(); });
    commandButton(buttons, "Set Carry-Forward (from XML File)", "carryFromXmlButton",
                  [this] { carryFromXml(); });
    layout->addLayout(buttons);

    // fill() runs before either signal is connected, so adding rows and combo items triggers
    // neither cellChanged nor fillMembers. fill() calls fillMembers itself at its end.
    fill();
    connect(grid_, &QTableWidget::cellChanged, this, [this](int r, int c) { cellChanged(r, c); });
    connect(competitor_, &QComboBox::currentIndexChanged, this, [this] { fillMembers(); });
}

QString PropertiesScreen::caption() const { return q(world().openEvent().caption()); }

// Rebuilds the grid and the competitor list from readProperties, with row i holding props[i].
// filling_ stays true throughout so the setItem calls don't reach the cell check. The combo's
// first entry "None" carries data 0.
void PropertiesScreen::fill() {
    filling_ = true;
    auto& w = world();
    const int slot = w.openEvent().slot();
    const auto& names = w.names().event();
    const auto props = masterpoints::readProperties(w.store(), slot);
    grid_->setRowCount(static_cast<int>(props.size()));
    competitor_->clear();
    competitor_->addItem("None", 0);
    for (size_t i = 0; i < props.size(); ++i) {
        const auto& p = props[i];
        const int row = static_cast<int>(i);
        auto* team =
            new QTableWidgetItem(q(app::padLeft(std::to_string(p.team), 2) + " " + names.teamName(p.team)));
        // Team and player cells are made read-only; only Adj, Cat, Str and C/F can be typed into.
        team->setFlags(team->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(row, kTeam, team);
        for (int m = 1; m <= 4; ++m) {
            auto* player = new QTableWidgetItem(q(names.playerName(p.team, m)));
            player->setFlags(player->flags() & ~Qt::ItemIsEditable);
            grid_->setItem(row, kPlayer1 + m - 1, player);
        }
        grid_->setItem(row, kAdj, new QTableWidgetItem(vpsCell(p.adjust)));
        grid_->setItem(row, kCat, new QTableWidgetItem(q(p.category)));
        grid_->setItem(row, kStr, new QTableWidgetItem(q(p.strat)));
        grid_->setItem(row, kCarry, new QTableWidgetItem(vpsCell(p.carry)));
        competitor_->addItem(
            q(app::padLeft(std::to_string(p.team), 3) + " " + names.teamName(p.team) + "..."), p.team);
    }
    // The stored exempt team is selected when it is in the list. findData gives -1 for a team not
    // among the properties, which falls back to index 0, "None". A stored team of 0 also lands on
    // "None", since that item's data is 0.
    const auto ex = masterpoints::readExemptions(w.store().slot(slot).event);
    const int at = competitor_->findData(ex.team);
    competitor_->setCurrentIndex(at >= 0 ? at : 0);
    filling_ = false;
    fillMembers();
}

// Lists members 1 to 8 of the selected team as check items. A member is ticked only when the
// stored exemption names this same team and lists that member number, so choosing another team
// starts with every member unticked. With "None" (data 0) the list stays empty, and ok() then
// sends no ticked members.
void PropertiesScreen::fillMembers() {
    members_->clear();
    const int team = competitor_->currentData().toInt();
    if (team <= 0) return;
    const auto ex = masterpoints::readExemptions(world().store().slot(world().openEvent().slot()).event);
    const auto& names = world().names().event();
    for (int m = 1; m <= 8; ++m) {
        auto* item = new QListWidgetItem(q(std::to_string(m) + " " + names.playerName(team, m)), members_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool exempt =
            ex.team == team && std::find(ex.members.begin(), ex.members.end(), m) != ex.members.end();
        item->setCheckState(exempt ? Qt::Checked : Qt::Unchecked);
    }
}

void PropertiesScreen::cellChanged(int row, int column) {
    // Only Adj and C/F are checked here; Cat and Str are passed to setProperties as typed.
    if (filling_ || (column != kAdj && column != kCarry)) return;
    auto* item = grid_->item(row, column);
    if (!item) return;
    auto v = masterpoints::parseVPs(typedNumber(item->text()), column == kAdj ? "Adjust" : "Carry Forward");
    // Rewriting the cell fires cellChanged again, so filling_ is set around the rewrite to stop
    // the recursion.
    filling_ = true;
    // A refused value shows its refusal and empties the cell, which storeGrid later reads as empty
    // text. An accepted value is rewritten through vpsCell, so a typed 0 also becomes an empty
    // cell.
    if (!v) {
        v.refusal().show(shell().prompter());
        item->setText(QString());
    } else {
        item->setText(vpsCell(*v));
    }
    filling_ = false;
}

// Builds one edit per row, keyed by the team at the same index of a fresh readProperties list, and
// stops at the shorter of the grid and the list. A missing cell item counts as empty text.
// setProperties does the checking; a refusal is shown and false is returned, so callers stop
// before leaving, printing or setting strats.
bool PropertiesScreen::storeGrid() {
    std::vector<std::pair<int, masterpoints::PropertyEdit>> edits;
    const auto props = masterpoints::readProperties(world().store(), world().openEvent().slot());
    for (int row = 0; row < grid_->rowCount() && row < static_cast<int>(props.size()); ++row) {
        auto text = [&](int c) {
            return grid_->item(row, c) ? grid_->item(row, c)->text().toStdString() : "";
        };
        masterpoints::PropertyEdit e;
        e.adjust = typedNumber(grid_->item(row, kAdj) ? grid_->item(row, kAdj)->text() : QString());
        e.carry = typedNumber(grid_->item(row, kCarry) ? grid_->item(row, kCarry)->text() : QString());
        e.category = text(kCat);
        e.strat = text(kStr);
        edits.emplace_back(props[static_cast<size_t>(row)].team, e);
    }
    const auto o = masterpoints::setProperties(world().store(), world().openEvent().slot(), edits);
    if (!o) o.show(shell().prompter());
    return o.ok;
}

void PropertiesScreen::ok() {
    guarded("cmdOK_Click", [&] {
        auto& w = world();
        // The check boxes are saved to settings before any checking, so they stay saved even when
        // a later refusal keeps the screen open.
        app::write(w.settings(), app::settings::kShowRank, rank_->isChecked());
        app::write(w.settings(), app::settings::kShowStrat, strat_->isChecked());
        std::vector<int> ticked;
        for (int i = 0; i < members_->count(); ++i)
            if (members_->item(i)->checkState() == Qt::Checked) ticked.push_back(i + 1);
        // Exemptions are set before storeGrid runs; a refused grid is only met after setExemptions
        // has already returned success.
        const auto ex = masterpoints::setExemptions(w.store(), w.openEvent().slot(),
                                                    competitor_->currentData().toInt(), ticked);
        if (!ex) {
            ex.show(shell().prompter());
            return;
        }
        if (!storeGrid()) return;
        shell().showEventMenu();
    });
}

// The question defaults to No, and only Yes goes on. The open event is then reloaded from its slot
// before returning to the event menu.
void PropertiesScreen::cancel() {
    const auto a = shell().prompter().ask(
        "You will lose any changes that have been made ?\nAre you sure you wish to Cancel.",
        app::Buttons::YesNo, app::Answer::No, app::Icon::Question);
    if (a != app::Answer::Yes) return;
    guarded("cmdCancel_Click", [&] {
        events::loadNewEvent(world().openEvent(), world().openEvent().slot());
        shell().showEventMenu();
    });
}

void PropertiesScreen::defaultStrats() {
    auto& p = shell().prompter();
    if (p.ask("Set Stratification Levels based on the combined Player Levels?", app::Buttons::OkCancel,
              app::Answer::Ok, app::Icon::Question) != app::Answer::Ok)
        return;
    guarded("cmdDefaultStrats_Click", [&] {
        // The grid is stored first so setDefaultStrats works from the values on screen; a refused
        // grid ends the command here.
        if (!storeGrid()) return;
        const bool cats =
            p.ask("Set Categories from Strat Levels (A to blank, B to B,C to BC,D to BCD)? ",
                  app::Buttons::YesNo, app::Answer::No, app::Icon::Question) == app::Answer::Yes;
        // After setDefaultStrats, fill() reloads the grid with the new levels, and filling_ keeps
        // its writes from the cell check. The outcome is then shown whatever it is.
        const auto o = masterpoints::setDefaultStrats(world().store(), world().openEvent().slot(),
                                                      world().names(), cats);
        fill();
        o.show(p);
    });
}

void PropertiesScreen::carryFromXml() {
    auto& p = shell().prompter();
    if (!p.yes("Use Total Scores from an XML file as Carry Forward values?")) return;
    guarded("cmdCarryXML_Click", [&] {
        // The chooser is given the settings key kLastPropertiesXmlFolder and the program folder as
        // its starting point.
        const auto file = app::chooseFileKeepingFolder(
            p, world().settings(), app::settings::kLastPropertiesXmlFolder,
            world().ctx().programFolder.string(), "Set Carry-Forward (from XML File)",
            "XML Files (*.xml)|*.xml|All Files (*.*)|*.*");
        if (!file) return;  // a cancelled chooser is silent
        // The whole file is read before any cell changes, so a refused file leaves the grid as it was.
        const auto scores = masterpoints::readTotalScores(*file, grid_->rowCount());
        if (!scores) {
            scores.refusal().show(p);
            return;
        }
        // Each (team, total) pair goes into grid row team - 1, so team numbers are taken as
        // 1-based row positions; for example, team 3 fills row 2. A missing cell is created first.
        // Writing the text fires cellChanged, which checks and reformats the value as an Adj
        // entry.
        for (const auto& [team, total] : *scores) {
            auto* item = grid_->item(team - 1, kAdj);
            if (!item) {
                item = new QTableWidgetItem;
                grid_->setItem(team - 1, kAdj, item);
            }
            item->setText(q(app::formatFixed(total, 2)));
        }
    });
}

// Stores the grid first so the report matches the screen, then builds a heading row and one row
// per stored property. Rank and strat suffixes follow the check boxes' current state, not the
// saved settings. They are added only for a name record whose PID is nonzero.
void PropertiesScreen::printProperties() {
    guarded("cmdPrint_Click", [&] {
        if (!storeGrid()) return;
        auto& w = world();
        const int slot = w.openEvent().slot();
        const auto& names = w.names().event();
        reports::Grid g;
        g.title = "Properties";
        g.saveName = "Properties";
        std::vector<reports::GridCell> head;
        for (const char* h : {"Team", "Name1", "Name2", "Name3", "Name4", "Adjust ", "Strat Level",
                              "Category", "Carry", "Missing"})
            head.push_back({h});
        g.addRow(head, true);
        standings::Standings& st = w.standings();
        standings::Totals totals(w.store(), slot, st, &w.names());
        // st.TeamMissing, read for the last column, is only used after totals.setArrayMissing()
        // has run for this slot.
        totals.setArrayMissing();
        for (const auto& p : masterpoints::readProperties(w.store(), slot)) {
            std::vector<reports::GridCell> row{{std::to_string(p.team), reports::Align::Right}};
            for (int m = 1; m <= 4; ++m) {
                std::string name = names.playerName(p.team, m);
                // Entries are looked up only when the team number is below names.entries.size();
                // otherwise the plain player name is printed.
                const std::string entry = p.team < static_cast<int>(names.entries.size())
                                              ? names.eventPlayerEntries(m, p.team)
                                              : "";
                if (!entry.empty()) {
                    const auto rec = w.names().getNameDetails(entry);
                    if (rec.PID != 0 && rank_->isChecked())
                        name += " (" + masterpoints::masterPointLevel(w.ctx().nbo, rec.MPRank) + ")";
                    if (rec.PID != 0 && strat_->isChecked()) name += " [" + app::trim(rec.StratLevel) + "]";
                }
                row.push_back({name});
            }
            // Zero adjust and carry print as blank cells, as they show on screen.
            row.push_back({p.adjust == 0 ? "" : app::formatFixed(p.adjust, 2), reports::Align::Right});
            row.push_back({p.strat});
            row.push_back({p.category});
            row.push_back({p.carry == 0 ? "" : app::formatFixed(p.carry, 2), reports::Align::Right});
            row.push_back({st.TeamMissing[p.team] ? "Y" : ""});
            g.addRow(row);
        }
        GridViewer::showGrid(shell(), g);
    });
}

}  // namespace kestrova::ui
