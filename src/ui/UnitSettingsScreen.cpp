/*
 * Builds the unit options screen from the option descriptions for the current context: one tab per
 * option tab, group boxes placed two to a row in each tab's grid, and one control per option kept
 * in controls_ under the option's key. shown() reads every control back into a key-to-string map,
 * and show() writes such a map into the controls, using each option's default for a missing key.
 * The two must agree on the string form used for each kind. OK, the club-default buttons and the
 * standard-defaults button all go through these two methods, and OK returns to the units screen
 * once saving succeeds.
 */
#include "UnitSettingsScreen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Asking.h"
#include "MainWindow.h"
#include "UnitsScreen.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "app/UnitLog.h"
#include "units/UnitSetup.h"

namespace kestrova::ui {

// options_ is filled before any control is built, and controls_ ends up with one entry per option
// key; shown() and show() look keys up with at(), which throws for a key that has no control.
UnitSettingsScreen::UnitSettingsScreen(MainWindow& shell) : Screen(shell, "frmBMSettings") {
    setGuideSection("the-unit-options");
    setScalesOnResize(false);
    auto& w = world();
    options_ = units::unitOptions(w.ctx().nbo);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(q(units::unitType(w.settings()) + " Options"));
    heading->setObjectName("headingLabel");
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);
    layout->addWidget(heading);
    tabs_ = new QTabWidget;
    tabs_->setObjectName("tabs");
    std::map<std::string, QWidget*> pages;
    std::map<std::string, QVBoxLayout*> groups;
    // Options are taken in list order, so a tab's page and a group's box are created the first
    // time they are met, and the tab order follows the first option of each tab.
    for (const auto& o : options_) {
        if (!pages.count(o.tab)) {
            auto* page = new QWidget;
            auto* grid = new QGridLayout(page);
            // The grid is reached again later through page->layout(), so the local pointer is not
            // kept.
            pages[o.tab] = page;
            (void)grid;
            // The page sits in a resizing scroll area, so a tab with many groups scrolls instead
            // of growing the window.
            auto* scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            scroll->setWidget(page);
            tabs_->addTab(scroll, q(o.tab));
        }
        // Groups are keyed by tab and group together, so two tabs may use the same group name
        // without sharing a box.
        const std::string groupKey = o.tab + "/" + o.group;
        if (!groups.count(groupKey)) {
            auto* grid = static_cast<QGridLayout*>(pages[o.tab]->layout());
            auto* box = new QGroupBox(q(o.group));
            auto* v = new QVBoxLayout(box);
            // Boxes fill the grid two per row: with n widgets already placed, the new box goes to
            // row n/2, column n%2, so the third box (n = 2) lands at row 1, column 0.
            const int n = grid->count();
            grid->addWidget(box, n / 2, n % 2);
            groups[groupKey] = v;
        }
        auto* v = groups[groupKey];
        QWidget* control = nullptr;
        switch (o.kind) {
            case units::OptionKind::Tick: {
                auto* c = new QCheckBox(q(o.caption));
                // An option marked alwaysOff shows a disabled tick box, but its value is still
                // read and written like any other.
                if (o.alwaysOff) c->setEnabled(false);
                control = c;
                v->addWidget(c);
                break;
            }
            case units::OptionKind::List: {
                if (!o.caption.empty()) v->addWidget(new QLabel(q(o.caption)));
                auto* c = new QComboBox;
                for (const auto& e : o.entries) c->addItem(q(e));
                control = c;
                v->addWidget(c);
                break;
            }
            // A pair becomes radio buttons in one button group, each named key plus its index, and
            // that name is how shown() and show() find them again; only the buttons ending in 0
            // and 1 are ever read or set.
            case units::OptionKind::Pair: {
                if (!o.caption.empty()) v->addWidget(new QLabel(q(o.caption)));
                auto* holder = new QWidget;
                auto* h = new QHBoxLayout(holder);
                h->setContentsMargins(0, 0, 0, 0);
                auto* group = new QButtonGroup(holder);
                for (size_t i = 0; i < o.entries.size(); ++i) {
                    auto* r = new QRadioButton(q(o.entries[i]));
                    r->setObjectName(q(o.key + std::to_string(i)));
                    group->addButton(r, static_cast<int>(i));
                    h->addWidget(r);
                }
                control = holder;
                v->addWidget(holder);
                break;
            }
            case units::OptionKind::Text: {
                v->addWidget(new QLabel(q(o.caption)));
                auto* c = new QLineEdit;
                // Text options accept at most four characters.
                c->setMaxLength(4);
                control = c;
                v->addWidget(c);
                break;
            }
        }
        // Every kind assigns control, so it is non-null here; its object name is the option key.
        control->setObjectName(q(o.key));
        controls_[o.key] = control;
    }
    layout->addWidget(tabs_, 1);
    auto* row = new QHBoxLayout;
    // OK and the three default buttons run inside guarded(), each labelled with a handler name,
    // while Cancel runs directly.
    commandButton(row, "OK", "okButton", [this] { guarded("cmdOK_Click", [this] { ok(); }); });
    commandButton(row, "Cancel", "cancelButton", [this] { cancel(); });
    commandButton(row, "Store Options as Club Defaults", "storeClubButton",
                  [this] { guarded("cmdStoreClub_Click", [this] { storeClubDefaults(); }); });
    commandButton(row, "Restore Options to Club Defaults", "restoreClubButton",
                  [this] { guarded("cmdRestoreClub_Click", [this] { restoreClubDefaults(); }); });
    commandButton(row, "Restore EBU Swiss Teams Defaults", "swissDefaultsButton",
                  [this] { guarded("cmdSwiss_Click", [this] { restoreSwissDefaults(); }); });
    layout->addLayout(row);
    tabs_->setCurrentIndex(0);
    // Options stored in a form the screen cannot show are deleted: the screen opens with the defaults.
    units::OptionValues values;
    // If reading the stored options fails inside guarded(), the values come from loadOptions
    // instead; either way show() then sets every control, using defaults for keys the map lacks.
    if (!guarded("Form_Load", [&] { values = units::readStoredOptions(w.settings(), w.ctx().nbo); }))
        values = units::loadOptions(w.settings(), w.ctx().nbo);
    show(values);
}

QString UnitSettingsScreen::caption() const { return q(world().openEvent().caption()); }

// Tick boxes give "1" or "0", lists give the selected index with -1 (nothing selected) raised to
// 0, pairs give "1" only when the button named key+"1" is checked, and text boxes give their text
// unchanged.
units::OptionValues UnitSettingsScreen::shown() const {
    units::OptionValues v;
    for (const auto& o : options_) {
        QWidget* c = controls_.at(o.key);
        switch (o.kind) {
            case units::OptionKind::Tick:
                v[o.key] = static_cast<QCheckBox*>(c)->isChecked() ? "1" : "0";
                break;
            case units::OptionKind::List:
                v[o.key] = std::to_string(std::max(0, static_cast<QComboBox*>(c)->currentIndex()));
                break;
            case units::OptionKind::Pair: {
                auto* second = c->findChild<QRadioButton*>(q(o.key + "1"));
                v[o.key] = second && second->isChecked() ? "1" : "0";
                break;
            }
            case units::OptionKind::Text:
                v[o.key] = static_cast<QLineEdit*>(c)->text().toStdString();
                break;
        }
    }
    return v;
}

// Tick boxes treat "1", "-1" or "True" as on and anything else as off; list indices are clamped to
// the list, so "7" with three entries selects index 2 and a non-number (toInt gives 0) selects 0;
// pairs check button 1 only for "1" and button 0 otherwise.
void UnitSettingsScreen::show(const units::OptionValues& values) {
    for (const auto& o : options_) {
        auto it = values.find(o.key);
        const std::string v = it == values.end() ? o.defaultValue : it->second;
        QWidget* c = controls_.at(o.key);
        switch (o.kind) {
            case units::OptionKind::Tick:
                static_cast<QCheckBox*>(c)->setChecked(v == "1" || v == "-1" || v == "True");
                break;
            case units::OptionKind::List:
                static_cast<QComboBox*>(c)->setCurrentIndex(std::clamp(
                    QString::fromStdString(v).toInt(), 0, static_cast<QComboBox*>(c)->count() - 1));
                break;
            case units::OptionKind::Pair:
                if (auto* r = c->findChild<QRadioButton*>(q(o.key + (v == "1" ? "1" : "0"))))
                    r->setChecked(true);
                break;
            case units::OptionKind::Text:
                static_cast<QLineEdit*>(c)->setText(q(v));
                break;
        }
    }
}

// For a multi-session event past its first session, ticked member numbers with per-round number
// entry off are unticked on screen before the warning; answering other than OK returns without
// saving but leaves the box unticked.
void UnitSettingsScreen::ok() {
    auto& w = world();
    auto& p = shell().prompter();
    auto values = shown();
    const auto& ev = w.openEvent().event();
    const int session = w.openEvent().session();
    if (ev.EventKind == events::kKindMultiSession && session > 1 && values["MemberNumbers"] == "1" &&
        values["BM2NumberEntryEachRound"] == "0") {
        static_cast<QCheckBox*>(controls_.at("MemberNumbers"))->setChecked(false);
        if (p.ask("Warning - Member Number has been unset. It is not needed for Multissesion 2 or later!",
                  app::Buttons::OkCancel, app::Answer::Cancel, app::Icon::Warning) != app::Answer::Ok)
            return;
        values["MemberNumbers"] = "0";
    }
    // Whether the control program is running is checked once, before saving; runAsking lets
    // saveUnitOptions put questions to the user, and a failed outcome is shown and keeps this
    // screen open.
    const auto database = this->shell().run().units.database;
    const bool running = units::controlProgramRunning(w.ctx());
    const app::Outcome o = runAsking(p, [&](const app::Answers& a) {
        return units::saveUnitOptions(w.ctx(), values, database, running, a);
    });
    if (!o) return o.show(p);
    shell().open<UnitsScreen>();
}

// Confirmation is asked only when a unit database path is set; with none, Cancel goes straight
// back to the units screen.
void UnitSettingsScreen::cancel() {
    if (!this->shell().run().units.database.empty() &&
        !shell().prompter().yes("Confirm you wish to Cancel ?"))
        return;
    shell().open<UnitsScreen>();
}

void UnitSettingsScreen::storeClubDefaults() {
    // Stores what is on screen, not what was last saved, under the "ClubSettings" name.
    units::saveOptions(world().settings(), shown(), world().ctx().nbo, "ClubSettings");
    shell().prompter().message("Club Default Options have been saved", app::Icon::Information);
}

void UnitSettingsScreen::restoreClubDefaults() {
    if (!shell().prompter().yes("Confirm you wish to restore Club Defaults?")) return;
    // Only the controls change; nothing is saved until OK.
    show(units::readStoredOptions(world().settings(), world().ctx().nbo, "ClubSettings"));
}

void UnitSettingsScreen::restoreSwissDefaults() {
    if (!shell().prompter().yes("Confirm you wish to restore EBU Defaults?")) return;
    // The current values are handed to restoreSwissDefaults to edit, and the result is shown but
    // not saved until OK.
    auto values = shown();
    units::restoreSwissDefaults(values, world().ctx().nbo);
    show(values);
}

}  // namespace kestrova::ui
