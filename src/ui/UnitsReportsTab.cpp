/*
 * Builds the units screen's names, displays and suspicious-scores panel, and turns its buttons
 * into calls on the units run state that the shell keeps. Names read from the units are held
 * twice: as text in the read-only box and as lines in namesList_, which are written out for
 * viewing. The display buttons hand their report to onReport, which the owning screen sets, and
 * that screen reads back the Cycle choice and the option ticks. Rows ticked in the suspicious list
 * go into the run state's excluded list, which refreshSuspicious passes back to the scoring check.
 */
#include "UnitsReportsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <fstream>
#include <tuple>

#include "Asking.h"
#include "MainWindow.h"
#include "ReportViewers.h"
#include "World.h"
#include "units/PlayerNumbers.h"
#include "units/UnitSetup.h"
#include "units/UnitsScreen.h"

namespace kestrova::ui {

UnitsReportsTab::UnitsReportsTab(Screen& screen) : ScreenTab(screen) {
    auto* v = new QVBoxLayout(this);
    auto* cmds = new QHBoxLayout;
    // Kept as members so setReceiving can switch them; Show Names stays enabled because it only
    // shows names already held.
    readNames_ = addButton(cmds, "Read Names", "readNamesButton");
    writeNames_ = addButton(cmds, "Write Names", "writeNamesButton");
    auto* show = addButton(cmds, "Show Names", "showNamesButton");
    addVisitors_ = new QCheckBox("Add Visitors to Database");
    addVisitors_->setObjectName("chkAddVisitors");
    cmds->addWidget(addVisitors_);
    cmds->addStretch();
    v->addLayout(cmds);
    connect(readNames_, &QPushButton::clicked, this,
            [this] { guarded("cmdReadNames_Click", [this] { readNames(); }); });
    connect(writeNames_, &QPushButton::clicked, this,
            [this] { guarded("cmdWriteNames_Click", [this] { writeNames(); }); });
    connect(show, &QPushButton::clicked, this,
            [this] { guarded("cmdShowNames_Click", [this] { showNames(); }); });
    names_ = new QPlainTextEdit;
    names_->setObjectName("namesList");
    names_->setReadOnly(true);
    names_->setMaximumHeight(120);
    v->addWidget(names_);

    auto* ranks = new QHBoxLayout;
    ranks_ = new QCheckBox("Ranks");
    ranks_->setObjectName("chkRanks");
    ranks->addWidget(ranks_);
    ranks->addWidget(new QLabel("Cycle"));
    cycle_ = new QComboBox;
    cycle_->setObjectName("cboCycle");
    // The index is cast straight to publish::UnitDisplay here, in display() and in the settings,
    // so the items must stay in the enum's order.
    cycle_->addItems({"Notepad", "Web Table", "Scroll"});
    ranks->addWidget(cycle_);
    auto* showRanksButton = addButton(ranks, "Show Current Ranks", "showRanksButton");
    auto* scrollAssigns = addButton(ranks, "Scroll Assignments", "scrollAssignmentsButton");
    auto* travellers = addButton(ranks, "Show Travellers", "showTravellersButton");
    auto* matchScores = addButton(ranks, "Show Match Scores", "showMatchScoresButton");
    // Gathered so setDisplayButtonsEnabled can switch all four together while a display is built.
    displayButtons_ = {showRanksButton, scrollAssigns, travellers, matchScores};
    ranks->addStretch();
    v->addLayout(ranks);
    auto* rankingOptions = new QGroupBox("Ranking Options");
    auto* ro = new QHBoxLayout(rankingOptions);
    // Each tuple pairs a label with the address of the member to fill, so one loop creates and
    // names the five boxes that rankingOptions reads in this same order.
    for (auto [label, box, name] :
         {std::tuple<const char*, QCheckBox**, const char*>{"Next Round Assigns", &optAssigns_, "chkAssigns"},
          {"Team Number Order", &optTeamOrder_, "chkTeamOrder"},
          {"Team Names Only", &optTeamOnly_, "chkTeamOnly"},
          {"Exclude Adjustments", &optExcAdjusts_, "chkExcAdjusts"},
          {"Omit Unfinished Matches", &optOmitInPlay_, "chkOmitInPlay"}}) {
        *box = new QCheckBox(label);
        (*box)->setObjectName(name);
        ro->addWidget(*box);
    }
    ro->addStretch();
    v->addWidget(rankingOptions);
    connect(showRanksButton, &QPushButton::clicked, this,
            [this] { guarded("cmdShowRanks_Click", [this] { onReport(publish::UnitReport::Ranks); }); });
    connect(scrollAssigns, &QPushButton::clicked, this, [this] {
        guarded("cmdScrollAssigns_Click", [this] { onReport(publish::UnitReport::Assignments); });
    });
    connect(travellers, &QPushButton::clicked, this, [this] {
        guarded("cmdShowTravellers_Click", [this] { onReport(publish::UnitReport::Travellers); });
    });
    connect(matchScores, &QPushButton::clicked, this, [this] {
        guarded("cmdShowMatchScores_Click", [this] { onReport(publish::UnitReport::MatchScores); });
    });

    // refreshSuspicious writes the reason number into both column 4 and column 5; the exclude
    // handler reads the reason back from column 4, the board from column 1 and the slot from
    // column 3.
    suspicious_ = makeList({"Section", "Board", "Suspicious Score", "SecRec", "NS", "EW"}, "suspiciousList");
    suspicious_->setColumnWidth(2, 360);
    v->addWidget(suspicious_, 1);
    auto* odd = new QHBoxLayout;
    auto* exclude = addButton(odd, "Exclude Ticked Emtries", "excludeTickedButton");
    auto* include = addButton(odd, "Include Ticked Emtries", "includeTickedButton");
    auto* print = addButton(odd, "Print Odd Results", "printOddButton");
    odd->addStretch();
    v->addLayout(odd);
    // Each ticked row becomes one excluded entry of reason, board and slot. The list is then
    // rebuilt so the excluded scores drop out of it.
    connect(exclude, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < suspicious_->topLevelItemCount(); ++i) {
            auto* it = suspicious_->topLevelItem(i);
            if (it->checkState(0) == Qt::Checked)
                this->shell().run().units.excluded.push_back(
                    {static_cast<units::SuspiciousReason>(it->text(4).toInt()), it->text(1).toInt(),
                     it->text(3).toInt()});
        }
        refreshSuspicious();
    });
    // Empties the whole exclusion list, whether a row is ticked or not, so every suspicious score
    // is listed again.
    connect(include, &QPushButton::clicked, this, [this] {
        this->shell().run().units.excluded.clear();
        refreshSuspicious();
    });
    connect(print, &QPushButton::clicked, this,
            [this] { guarded("cmdPrintOdd_Click", [this] { printOddResults(); }); });
}

void UnitsReportsTab::loadSettings() {
    // The stored display is cast to its index, so the matching Cycle item is selected.
    cycle_->setCurrentIndex(static_cast<int>(publish::loadUnitDisplay(world().settings())));
}

void UnitsReportsTab::saveSettings() {
    // currentIndex is -1 when the box holds no item; max clamps that to 0 before the cast, so no
    // negative value is stored.
    publish::saveUnitDisplay(world().settings(),
                             static_cast<publish::UnitDisplay>(std::max(0, cycle_->currentIndex())));
}

void UnitsReportsTab::setReceiving(bool on) {
    readNames_->setEnabled(on);
    writeNames_->setEnabled(on);
}

bool UnitsReportsTab::ranksTicked() const { return ranks_->isChecked(); }

publish::UnitDisplay UnitsReportsTab::display() const {
    return static_cast<publish::UnitDisplay>(cycle_->currentIndex());
}

publish::UnitRanksOptions UnitsReportsTab::rankingOptions() const {
    return {optAssigns_->isChecked(), optTeamOrder_->isChecked(), optTeamOnly_->isChecked(),
            optExcAdjusts_->isChecked(), optOmitInPlay_->isChecked()};
}

void UnitsReportsTab::setDisplayButtonsEnabled(bool on) {
    for (auto* b : displayButtons_) b->setEnabled(on);
}

// Appends to both the text box and namesList_, so showNames writes exactly the lines that are on
// screen.
void UnitsReportsTab::addNames(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        namesList_.push_back(line);
        names_->appendPlainText(q(line));
    }
}

void UnitsReportsTab::clearNames() {
    names_->clear();
    namesList_.clear();
}

// Reads nothing when there is no unit database or polling is off. The Add Visitors tick is read on
// every call, so a change to it applies from the next read.
void UnitsReportsTab::receiveNumbers() {
    auto& run = this->shell().run().units;
    if (run.database.empty() || !run.polling) return;
    guarded("tmrNumbers_Timer", [&] {
        const bool visitors = addVisitors_->isChecked();
        auto r = runAsking(shell().prompter(), [&](const app::Answers& a) {
            return units::readPlayerNumbers(world().ctx(), world().openEvent(), world().names(), run.database,
                                            true, visitors, a);
        });
        addNames(r.namesList);
    });
}

// A read that does not finish leaves r without a value; names and the summary are shown only for a
// completed read.
void UnitsReportsTab::readNames() {
    auto& p = shell().prompter();
    const auto r = runAsking(p, [&](const app::Answers& a) {
        return units::readNamesFromUnits(world().ctx(), world().openEvent(), world().names(),
                                         this->shell().run().units.database, addVisitors_->isChecked(), a);
    });
    if (!r) return;
    addNames(r->numbers.namesList);
    p.message(r->summary, app::Icon::Information);
}

// The write's outcome, whether success or refusal, is handed to the prompter to show.
void UnitsReportsTab::writeNames() {
    runAsking(shell().prompter(), [&](const app::Answers& a) {
        return units::writeNamesFromScreen(world().ctx(), world().openEvent(), world().names(),
                                           this->shell().run().units.database, a);
    }).show(shell().prompter());
}

void UnitsReportsTab::showNames() {
    // Writes the held names one to a line into Temp.txt in the reports folder, replacing any
    // earlier file of that name, then shows it in Courier New at 10.
    auto file = world().ctx().reportsFolder / "Temp.txt";
    std::ofstream out(file);
    for (const auto& line : namesList_) out << line << "\n";
    out.close();
    showTextFile(shell(), q(file.string()), reports::PrintFont{"Courier New", 10, true}, "Names");
}

void UnitsReportsTab::printOddResults() {
    // Uses the same Temp.txt as showNames, so each view replaces the other's file. Each row gives
    // section, board and score text three spaces apart, and the ticks are ignored.
    auto file = world().ctx().reportsFolder / "Temp.txt";
    std::ofstream out(file);
    for (int i = 0; i < suspicious_->topLevelItemCount(); ++i) {
        auto* it = suspicious_->topLevelItem(i);
        out << it->text(0).toStdString() << "   " << it->text(1).toStdString() << "   "
            << it->text(2).toStdString() << "\n";
    }
    out.close();
    showTextFile(shell(), q(file.string()), reports::PrintFont{"Courier New", 10, true}, "Odd Results");
}

void UnitsReportsTab::refreshSuspicious() {
    // Rebuilt from scratch from the open event with the excluded entries left out, so every tick
    // is cleared on each refresh.
    suspicious_->clear();
    for (const auto& s : units::suspiciousScores(world().openEvent(), this->shell().run().units.excluded)) {
        const QString reason = QString::number(static_cast<int>(s.reason));
        auto* it = new QTreeWidgetItem(QStringList{q(s.section), QString::number(s.board), q(s.text),
                                                   QString::number(s.slot), reason, reason});
        it->setCheckState(0, Qt::Unchecked);
        suspicious_->addTopLevelItem(it);
    }
}

}  // namespace kestrova::ui
