/*
 * Edits an event's masterpoint scale on three tabs: the general choices, the EBU and SP award
 * grids, and the local and match-win award figures. fill copies an event record onto the widgets,
 * and values turns the widgets back into KEY=VALUE strings. OK passes those strings to setScale
 * for the open event's slot. Storing defaults and printing apply the same strings one by one to a
 * copy of the record, so the stored event stays unchanged until OK succeeds. Restoring defaults
 * loads them into a copy and shows them on the screen without storing anything.
 */
#include "MasterpointScaleScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "EventDetailsScreen.h"
#include "MainWindow.h"
#include "ReportViewers.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "masterpoints/Awards.h"
#include "masterpoints/Scale.h"
#include "reports/MPScaleReport.h"

namespace kestrova::ui {

namespace {

// kLocalKeys and kLocalCaptions are parallel arrays. values pairs local_[i] with kLocalKeys[i],
// and fill pairs it with figures[i], so both arrays and figures must keep the same length and
// order.
const char* kLocalKeys[] = {"MatchWonLocal",   "MatchDrawnLocal", "MatchWonGreen",    "MatchDrawnGreen",
                            "GreenAfterMatch", "TopLocalAward",   "LowestLocalAward", "NumberOfAwards"};
const char* kLocalCaptions[] = {"Match Won Local Award",       "Match Drawn Local Award",
                                "Match Won Green Award",       "Match Drawn Green Award",
                                "Change to Green after Match", "Top Local Award",
                                "Lowest Local Award",          "Number of Awards"};

// Every cell gets an empty item up front, so fill and clearGrids can call item(r, c)->setText
// without null checks. An empty rowHeads keeps the default numbered row headers.
QTableWidget* table(const char* name, int rows, const QStringList& heads, const QStringList& rowHeads) {
    auto* t = new QTableWidget(rows, static_cast<int>(heads.size()));
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(heads);
    if (!rowHeads.isEmpty()) t->setVerticalHeaderLabels(rowHeads);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < heads.size(); ++c) t->setItem(r, c, new QTableWidgetItem);
    return t;
}

// A missing item yields an empty field; otherwise the cell gives its trimmed typed number.
std::string cell(const QTableWidget* t, int r, int c) {
    return t->item(r, c) ? app::trim(typedNumber(t->item(r, c)->text())) : "";
}

// A zero value shows as an empty field, so unused awards and grid rows appear blank.
QString number(double v, int decimals) { return v == 0 ? QString() : q(app::formatFixed(v, decimals)); }

}  // namespace

MasterpointScaleScreen::MasterpointScaleScreen(MainWindow& shell) : Screen(shell, "frmMPScale") {
    setGuideSection("masterpoints-and-credit-files");
    setScalesOnResize(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());
    auto* tabs = new QTabWidget;
    tabs->setObjectName("scaleTabs");

    auto* info = new QWidget;
    auto* form = new QFormLayout(info);
    eventType_ = new QComboBox;
    eventType_->setObjectName("eventTypeCombo");
    eventType_->addItems({"Normal", "Qualifier"});
    form->addRow("Type of Event", eventType_);
    scale_ = new QComboBox;
    scale_->setObjectName("scaleCombo");
    // Each entry keeps the scale code as item data, and fill and values match on that code rather
    // than on the description.
    for (const auto& c : masterpoints::scaleChoices()) scale_->addItem(c.description, c.code);
    form->addRow("Masterpoint Scale", scale_);
    blue_ = new QCheckBox("Blue Pointed Event");
    blue_->setObjectName("bluePointedCheck");
    stratified_ = new QCheckBox("Stratified Event");
    stratified_->setObjectName("stratifiedCheck");
    form->addRow(blue_);
    form->addRow(stratified_);
    tables_ = new QSpinBox;
    tables_->setObjectName("originalTablesSpin");
    // The field accepts only non-negative table counts.
    tables_->setRange(0, 32767);
    form->addRow("Total Original Tables", tables_);
    boards_ = new QComboBox;
    boards_->setObjectName("boardsPlayedCombo");
    for (const auto& b : masterpoints::boardsPlayedChoices()) boards_->addItem(q(b));
    form->addRow("Total Boards Played (Override)", boards_);
    winAward_ = new QComboBox;
    winAward_->setObjectName("winAwardCombo");
    winAward_->addItems({"Unused More than 1/2 qualified", "x 1.5     More than 1/4 qualified",
                         "x 2        More than 1/8 qualified", "x 3        More than 1/16 qualified",
                         "x 4       1/16 or less qualified"});
    form->addRow("Match Win Award Increase", winAward_);
    clubFactor_ = new QComboBox;
    clubFactor_->setObjectName("clubFactorCombo");
    clubFactor_->addItems({"4", "5", "6"});
    form->addRow("CBAI Club Factor", clubFactor_);
    smallStep_ = new QCheckBox("Smaller Local Award Step per Place");
    smallStep_->setObjectName("smallStepCheck");
    form->addRow(smallStep_);
    tabs->addTab(info, "EBU Masterpoints Information");

    auto* scales = new QWidget;
    auto* scalesLayout = new QHBoxLayout(scales);
    auto* ebuBox = new QVBoxLayout;
    ebuBox->addWidget(new QLabel("EBU Scale GP Rank Award"));
    // These four rows are written back as EBU.A to EBU.D.
    ebu_ = table("ebuGrid", 4, {"Top Award", "Lowest Award", "Percent of Field"}, {"A", "B", "C", "D"});
    ebuBox->addWidget(ebu_);
    scalesLayout->addLayout(ebuBox);
    auto* spBox = new QVBoxLayout;
    spBox->addWidget(new QLabel("SP Scale GP Rank Award"));
    // These twenty rows carry no labels and are written back as SP.1 to SP.20.
    sp_ = table("spGrid", 20, {"Low Place", "Top", "Decrement"}, {});
    spBox->addWidget(sp_);
    quarter_ = new QCheckBox("Round Up to 0.25");
    quarter_->setObjectName("roundQuarterCheck");
    spBox->addWidget(quarter_);
    scalesLayout->addLayout(spBox);
    tabs->addTab(scales, "SP/EB Scale");

    auto* local = new QWidget;
    auto* localForm = new QFormLayout(local);
    for (const char* caption : kLocalCaptions) {
        auto* e = new QLineEdit;
        // The object name is the caption with its spaces removed, so "Top Local Award" becomes
        // "TopLocalAwardEdit".
        e->setObjectName(QString(caption).remove(' ') + "Edit");
        localForm->addRow(caption, e);
        local_.push_back(e);
    }
    deduct_ = new QCheckBox("Deduct Green Awards");
    deduct_->setObjectName("deductGreenCheck");
    localForm->addRow(deduct_);
    tabs->addTab(local, "Local Rank / Match Win Awards");
    layout->addWidget(tabs, 1);

    auto* buttons = new QHBoxLayout;
    commandButton(buttons, "OK", "okButton", [this] { ok(); });
    commandButton(buttons, "Cancel", "cancelButton", [this] { cancel(); });
    commandButton(buttons, "Store as Club Defaults", "storeDefaultsButton", [this] { storeDefaults(); });
    commandButton(buttons, "Restore Club Defaults", "restoreDefaultsButton", [this] { restoreDefaults(); });
    commandButton(buttons, "Clear All Grid Entries", "clearGridsButton", [this] { clearGrids(); });
    layout->addLayout(buttons);
    auto* printing = new QHBoxLayout;
    printing->addWidget(new QLabel("Output To"));
    outputTo_ = new QComboBox;
    outputTo_->setObjectName("outputToCombo");
    outputTo_->addItems({"Screen", "Printer Preview", "Printer"});
    printing->addWidget(outputTo_);
    commandButton(printing, "Print EBU Scale", "printEBButton", [this] { printScale("EB"); });
    commandButton(printing, "Print SP Scale", "printSPButton", [this] { printScale("SP"); });
    commandButton(printing, "Print County Swiss Scale", "printCGButton", [this] { printScale("CG"); });
    printing->addStretch();
    layout->addLayout(printing);

    // The screen always opens on the open event's stored scale.
    fill(world().openEvent().event());
}

void MasterpointScaleScreen::fill(const events::EventRecord& ev) {
    // A scale code that is not among the choices falls back to the first entry.
    int at = scale_->findData(q(app::trim(ev.MPScale)));
    scale_->setCurrentIndex(at >= 0 ? at : 0);
    // Only MPEventType 1 selects "Qualifier"; every other value shows "Normal".
    eventType_->setCurrentIndex(ev.MPEventType == 1 ? 1 : 0);
    // The value is clamped into 0..4 so that it always picks one of the five win-award entries.
    winAward_->setCurrentIndex(std::clamp<int>(ev.MPWinAward, 0, 4));
    // A factor outside 4..6 shows as 5. The index is factor minus 4, so a factor of 6 selects
    // index 2, the entry "6".
    const int factor = ev.ClubFactor >= 4 && ev.ClubFactor <= 6 ? ev.ClubFactor : 5;
    clubFactor_->setCurrentIndex(factor - 4);
    blue_->setChecked(ev.BluePointed != 0);
    stratified_->setChecked(ev.Stratified != 0);
    quarter_->setChecked(ev.RoundUpQuarter != 0);
    deduct_->setChecked(ev.DeductGreen != 0);
    tables_->setValue(ev.MPOriginalTables);
    // The stored value is clamped into 0..4, so only the first five choices can be selected from a
    // record.
    boards_->setCurrentIndex(std::clamp<int>(ev.MPNumBoards, 0, 4));
    smallStep_->setChecked(ev.MPSmallStep != 0);
    for (int s = 0; s < 4; ++s) {
        const auto& r = ev.EBUScale[s];
        ebu_->item(s, 0)->setText(number(r.TopAward, 2));
        ebu_->item(s, 1)->setText(number(r.LowestAward, 2));
        ebu_->item(s, 2)->setText(number(r.PercentOfField, 2));
    }
    for (int b = 0; b < 20; ++b) {
        const auto& r = ev.SPScale[b];
        // A LowPlace of 0 shows as blank, the same way number() treats zeros.
        sp_->item(b, 0)->setText(r.LowPlace == 0 ? QString() : QString::number(r.LowPlace));
        sp_->item(b, 1)->setText(number(r.Top, 2));
        sp_->item(b, 2)->setText(number(r.Decrement, 2));
    }
    // The figures follow kLocalCaptions' order. Only indexes 2 and 3, the green awards, are
    // fractional and shown with 2 decimals; the others are whole numbers.
    const double figures[] = {static_cast<double>(ev.MatchWonLocal),
                              static_cast<double>(ev.MatchDrawnLocal),
                              ev.MatchWonGreen,
                              ev.MatchDrawnGreen,
                              static_cast<double>(ev.GreenAfterMatch),
                              static_cast<double>(ev.TopLocalAward),
                              static_cast<double>(ev.LowestLocalAward),
                              static_cast<double>(ev.NumberOfAwards)};
    for (size_t i = 0; i < local_.size(); ++i)
        local_[i]->setText(number(figures[i], (i == 2 || i == 3) ? 2 : 0));
}

// Check boxes become Y or N, and combos become their index, except Scale (the item's code) and
// ClubFactor (its text). Grid rows become three comma-separated fields, such as
// "EBU.A=top,lowest,percent"; blank cells leave empty fields, as in "SP.3=,,".
std::vector<std::string> MasterpointScaleScreen::values() const {
    auto yn = [](const QCheckBox* c) { return std::string(c->isChecked() ? "Y" : "N"); };
    std::vector<std::string> v = {
        "Scale=" + scale_->currentData().toString().toStdString(),
        "Stratified=" + yn(stratified_),
        "BluePointed=" + yn(blue_),
        "RoundUpQuarter=" + yn(quarter_),
        "DeductGreen=" + yn(deduct_),
        "EventType=" + std::to_string(eventType_->currentIndex()),
        "OriginalTables=" + std::to_string(tables_->value()),
        "WinAward=" + std::to_string(winAward_->currentIndex()),
        "ClubFactor=" + clubFactor_->currentText().toStdString(),
        "BoardsPlayed=" + std::to_string(boards_->currentIndex()),
        "SmallStep=" + yn(smallStep_),
    };
    for (size_t i = 0; i < local_.size(); ++i)
        v.push_back(std::string(kLocalKeys[i]) + "=" + app::trim(local_[i]->text().toStdString()));
    for (int s = 0; s < 4; ++s)
        v.push_back(std::string("EBU.") + static_cast<char>('A' + s) + "=" + cell(ebu_, s, 0) + "," +
                    cell(ebu_, s, 1) + "," + cell(ebu_, s, 2));
    for (int b = 0; b < 20; ++b)
        v.push_back("SP." + std::to_string(b + 1) + "=" + cell(sp_, b, 0) + "," + cell(sp_, b, 1) + "," +
                    cell(sp_, b, 2));
    return v;
}

void MasterpointScaleScreen::ok() {
    guarded("cmdOK_Click", [&] {
        auto& w = world();
        // setScale checks the full set of values and stores them on the open event's slot only
        // when they are valid.
        const auto o = masterpoints::setScale(w.store(), w.openEvent().slot(), values());
        if (!o) {
            o.show(shell().prompter());
            // Yes returns and keeps the screen open for corrections; No goes back to the event
            // details with nothing stored.
            if (shell().prompter().ask("Do you want to correct the invalid Scale?", app::Buttons::YesNo,
                                       app::Answer::Yes, app::Icon::Question) == app::Answer::Yes)
                return;
            shell().open<EventDetailsScreen>();
            return;
        }
        // After a successful store the record is read back, and its scale code and the combo index
        // are remembered in the settings. The club factor is remembered only for events whose
        // country is Ireland.
        const auto& ev = w.openEvent().event();
        app::write(w.settings(), app::settings::kMasterpointScale, app::trim(ev.MPScale));
        app::write(w.settings(), app::settings::kMasterpointScaleIndex, scale_->currentIndex());
        if (app::iequals(app::trim(ev.Country), "Ireland"))
            app::write(w.settings(), app::settings::kClubFactor, ev.ClubFactor);
        shell().open<EventDetailsScreen>();
    });
}

void MasterpointScaleScreen::cancel() { shell().open<EventDetailsScreen>(); }

void MasterpointScaleScreen::storeDefaults() {
    // The values go onto a copy of the event, so only the club defaults change and the open event
    // stays as stored.
    events::EventRecord ev = world().openEvent().event();
    std::vector<std::string> v = values();
    for (const auto& kv : v) {
        const auto eq = kv.find('=');
        masterpoints::setScaleValue(ev, kv.substr(0, eq), kv.substr(eq + 1));
    }
    masterpoints::storeClubDefaults(world().settings(), ev);
}

void MasterpointScaleScreen::restoreDefaults() {
    // The defaults fill a copy and are shown on the screen; the event changes only if OK is
    // pressed later.
    events::EventRecord ev = world().openEvent().event();
    masterpoints::restoreClubDefaults(world().settings(), ev);
    fill(ev);
}

void MasterpointScaleScreen::printScale(const std::string& code) {
    guarded("cmdPrint_Click", [&] {
        auto& p = shell().prompter();
        events::EventRecord ev = world().openEvent().event();
        // The copy is built value by value, and the print stops at the first value that is
        // refused. checkScale then tests the scale as a whole before any text is produced.
        for (const auto& kv : values()) {
            const auto eq = kv.find('=');
            if (auto o = masterpoints::setScaleValue(ev, kv.substr(0, eq), kv.substr(eq + 1)); !o) {
                o.show(p);
                return;
            }
        }
        if (auto o = masterpoints::checkScale(ev); !o) {
            o.show(p);
            return;
        }
        const auto text = reports::printMPScale(ev, code);
        if (!text) {
            text.refusal().show(p);
            return;
        }
        const auto settings = reports::loadReportSettings(world().settings());
        // Output To index 0 is Screen, 1 is Printer Preview and 2 is Printer. The file is named
        // after the code, so "EB" writes "MPScaleEB.txt" in the reports folder.
        const int to = outputTo_->currentIndex();
        outputText(shell(), world().ctx().reportsFolder / ("MPScale" + code + ".txt"), *text,
                   reports::PrintFont{settings.notePadFont, settings.notePadFontSize, true}, "MP Scale",
                   to == 2   ? TextOutput::Printer
                   : to == 1 ? TextOutput::Preview
                             : TextOutput::Screen,
                   choosePrinter);
    });
}

// The question defaults to No. Only the two grids are cleared; the local award fields and the
// check boxes stay as they are.
void MasterpointScaleScreen::clearGrids() {
    if (shell().prompter().ask("Clear out all the entries in the grids?", app::Buttons::YesNo,
                               app::Answer::No, app::Icon::Question) != app::Answer::Yes)
        return;
    for (auto* t : {ebu_, sp_})
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c) t->item(r, c)->setText(QString());
}

}  // namespace kestrova::ui
