/*
 * Builds the reports screen from figures the report layer computes for the open event, loads the
 * stored report choices into its widgets, and turns an output command into a written report that
 * is then shown, printed, previewed or scrolled. Widgets are reached through arrays indexed by the
 * MenuItem and PrintTo values and through a map of check boxes keyed by object name. fill copies
 * world().reportChoices() into the widgets, and choices() reads them back over a copy of those
 * stored choices. Every command button made here stores the on-screen choices before acting. run
 * asks its questions, produces the report inside guarded, and then picks a viewer from the command
 * and the Print To choice.
 */
#include "ReportsScreen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "InternetScreen.h"
#include "MainWindow.h"
#include "PrinterSettingsScreen.h"
#include "ReportViewers.h"
#include "ScrollWindow.h"
#include "World.h"
#include "app/TextUtil.h"
#include "events/Messages.h"
#include "publish/ScrollPage.h"

namespace kestrova::ui {

namespace {

// Tooltip for menu entries that have no report kind of their own; run returns false for them
// without writing anything.
const char* kLaterReport = "This report comes with the travellers, check slips and history reports";

// The check boxes of the ranking: caption, object name, the option they set.
struct RanksCheck {
    const char* caption;
    const char* name;
    // A pointer to a bool member, so fill and choices can set and read the matching RanksOptions
    // field with .* for any row.
    bool reports::RanksOptions::*flag;
};
// The order here is the layout order: the first eight rows go to the left column and the rest to
// the right (see the constructor's loop).
const RanksCheck kRanksChecks[] = {
    {"Boards Played", "boardsCheck", &reports::RanksOptions::boards},
    {"Imp Quotient", "impQuotientCheck", &reports::RanksOptions::impQuotient},
    {"Latest Match Score", "latestMatchCheck", &reports::RanksOptions::lastRound},
    {"Match Scores", "matchScoresCheck", &reports::RanksOptions::matchVPs},
    {"NBO Numbers", "nboNumbersCheck", &reports::RanksOptions::nboNumbers},
    {"Next Round Assigns", "nextAssignsCheck", &reports::RanksOptions::assigns},
    {"Session Scores", "sessionScoresCheck", &reports::RanksOptions::sessionTotals},
    {"SessionCF + Match Scores", "sessionCFCheck", &reports::RanksOptions::sessionCF},
    {"Stratified Awards", "stratifiedCheck", &reports::RanksOptions::stratDetail},
    {"Tie Break Points", "tieBreakCheck", &reports::RanksOptions::swissPoints},
    {"Wins/Draws", "winsDrawsCheck", &reports::RanksOptions::winsDraws},
    {"Team Name Only", "teamNameOnlyCheck", &reports::RanksOptions::teamOnly},
    {"Team Number Order", "teamOrderCheck", &reports::RanksOptions::teamOrder},
    {"Exclude Adjusts", "excludeAdjustsCheck", &reports::RanksOptions::excAdjusts},
    {"Include Missing Teams", "includeMissingCheck", &reports::RanksOptions::incMissing},
    {"Omit Unfinished Matches", "omitUnfinishedCheck", &reports::RanksOptions::omitMatchInPlay},
};

// Indexed by MenuItem value, because the constructor casts the loop index to MenuItem, so this
// order must follow the enum's.
const char* kItemNames[reports::kMenuItems] = {"ranksRadio",       "matchScoresRadio", "checkSlipsRadio",
                                               "tableScoresRadio", "travellersRadio",  "startLineupRadio",
                                               "assignsRadio",     "movementRadio",    "historyRadio",
                                               "clubPrintRadio",   "vpScaleRadio"};
// Entry i names the radio button of PrintTo(i + 1); PrintTo values are handled as starting at 1
// both here and in fill and choices.
const char* kPrintToNames[6] = {"notepadRadio",  "csvRadio",     "excelRadio",
                                "webTableRadio", "webTextRadio", "xlsxRadio"};

// Selects the item whose data equals value, otherwise the first item; for example, a stored round
// 9 when only 5 rounds are listed falls back to the first round. On an empty combo nothing gets
// selected, and choices later reads that as 0.
void selectData(QComboBox* c, int value) {
    const int i = c->findData(value);
    c->setCurrentIndex(i >= 0 ? i : 0);
}

}  // namespace

// Creates a check box and registers it in checks_ under its object name, which is how fill and
// choices find it. Two boxes share the caption "Omit Long Triples", so each needs a distinct name;
// a repeated name would replace the earlier map entry.
QCheckBox* ReportsScreen::option(QLayout* layout, const QString& caption, const char* name) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(name);
    layout->addWidget(c);
    checks_[name] = c;
    return c;
}

ReportsScreen::ReportsScreen(MainWindow& shell) : Screen(shell, "frmReports") {
    setGuideSection("standings-and-reports");
    setScalesOnResize(false);
    // The default shows the modal print dialog on the printer that run has set up; the dialog's
    // result decides whether printing goes ahead.
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    // Computed once per screen; they fill the combos, the team list and the figures grid. Only the
    // note is refreshed later, at the end of run.
    figures_ = reports::reportsScreenFigures(world().openEvent(), world().names());
    const auto& ev = world().openEvent().event();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    // ---- Print Menu ----
    auto* menuBox = new QGroupBox("Print Menu");
    auto* menuLayout = new QVBoxLayout(menuBox);
    // The button id is the MenuItem value, and the idToggled connection made after fill reacts
    // only to the button being switched on.
    auto* menuGroup = new QButtonGroup(this);
    for (int i = 0; i < reports::kMenuItems; ++i) {
        const auto item = static_cast<reports::MenuItem>(i);
        auto* r = items_[static_cast<size_t>(i)] = new QRadioButton(q(reports::menuCaption(item)));
        r->setObjectName(kItemNames[i]);
        r->setEnabled(reports::menuItemEnabled(item, ev));
        // Entries without a report kind get the later-report tooltip whether enabled or not; other
        // entries that are disabled get the board-by-board note.
        if (!reports::reportKindOf(item))
            r->setToolTip(kLaterReport);
        else if (!r->isEnabled())
            r->setToolTip("Only for events whose results are entered board by board");
        menuGroup->addButton(r, i);
        menuLayout->addWidget(r);
    }
    menuLayout->addStretch();
    body->addWidget(menuBox);

    // ---- Options of the chosen report ----
    auto* optionsBox = new QGroupBox("Options");
    auto* optionsLayout = new QVBoxLayout(optionsBox);
    optionPages_ = new QStackedWidget;
    optionPages_->setObjectName("optionPages");
    auto* ranksPage = new QWidget;
    auto* ranksGrid = new QGridLayout(ranksPage);
    ranksGrid->setContentsMargins(0, 0, 0, 0);
    auto* ranksLeft = new QVBoxLayout;
    auto* ranksRight = new QVBoxLayout;
    int n = 0;
    for (const auto& c : kRanksChecks) {
        // The first eight rows go left and the rest right. Masterpoints and Prizes are also
        // inserted on the left, after Match Scores and Next Round Assigns, so the left column ends
        // with 10 boxes and the right with 8 before Ximp is added.
        auto* box = option(n++ < 8 ? ranksLeft : ranksRight, c.caption, c.name);
        // The stratified-awards box exists in every event but is shown only when the event is
        // stratified, so fill and choices can always find it.
        if (c.flag == &reports::RanksOptions::stratDetail) box->setVisible(figures_.stratified);
        if (c.flag == &reports::RanksOptions::matchVPs) {
            // The masterpoint and prize columns sit beside the match scores in the list.
            option(ranksLeft, q(figures_.masterpointsCaption), "masterpointsCheck");
        }
        if (c.flag == &reports::RanksOptions::assigns) {
            option(ranksLeft, "Prizes/Qualifiers", "prizesCheck");
        }
    }
    ranksGrid->addLayout(ranksLeft, 0, 0);
    ranksGrid->addLayout(ranksRight, 0, 1);
    auto* ranksForm = new QFormLayout;
    category_ = new QLineEdit;
    category_->setObjectName("categoryEdit");
    ranksForm->addRow("Category", category_);
    note_ = new QLineEdit;
    note_->setObjectName("ranksNoteEdit");
    note_->setMaxLength(54);
    ranksForm->addRow("Ranks Note", note_);
    ranksGrid->addLayout(ranksForm, 1, 0, 1, 2);
    // Added after the loop so it sits at the bottom of the right column. It is enabled only when
    // results are entered board by board, and fill leaves it unchecked whenever it is disabled.
    auto* ximp = option(ranksRight, "Ximp Pairs", "ximpPairsCheck");
    ximp->setToolTip("Rank the players by cross-IMPs a board, from the seating lineups");
    ximp->setEnabled(ev.ResultsMode == events::ResultsMode::Boards);
    // The page indices are fixed by the order of insertion: 0 ranks, 1 match scores, 2 table
    // scores, 3 lineup, 4 "No options". itemChanged depends on these numbers.
    optionPages_->addWidget(ranksPage);

    auto* matchPage = new QWidget;
    auto* matchLayout = new QVBoxLayout(matchPage);
    option(matchLayout, "Omit Long Triples", "matchOmitLongTriplesCheck");
    option(matchLayout, "Results only", "resultsOnlyCheck");
    matchLayout->addStretch();
    optionPages_->addWidget(matchPage);
    auto* tablePage = new QWidget;
    auto* tableLayout = new QVBoxLayout(tablePage);
    option(tableLayout, "Omit Long Triples", "tableOmitLongTriplesCheck");
    tableLayout->addStretch();
    optionPages_->addWidget(tablePage);
    auto* lineupPage = new QWidget;
    auto* lineupLayout = new QVBoxLayout(lineupPage);
    option(lineupLayout, "List of Teams", "lineupTeamsListCheck");
    lineupLayout->addStretch();
    optionPages_->addWidget(lineupPage);
    auto* nonePage = new QLabel("No options");
    nonePage->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    optionPages_->addWidget(nonePage);
    // Must run after the "No options" page is added, so the table-report pages start at index 5
    // and leave the fixed indices untouched.
    addTableReportPages();
    optionsLayout->addWidget(optionPages_);
    auto* teamRow = new QFormLayout;
    team_ = new QComboBox;
    team_->setObjectName("teamCombo");
    // Each item's data is the team's position in figures_.teams, which is the value stored as the
    // chosen team.
    for (size_t t = 0; t < figures_.teams.size(); ++t) team_->addItem(q(figures_.teams[t]), int(t));
    teamRow->addRow("Team", team_);
    optionsLayout->addLayout(teamRow);
    body->addWidget(optionsBox, 2);

    // ---- Round, section, session, boards and the figures ----
    auto* right = new QVBoxLayout;
    auto* choose = new QGroupBox("Choose");
    auto* chooseForm = new QFormLayout(choose);
    // Item data is the text's position in the list, so stored round, section and session values
    // are zero-based indices into figures_.
    auto combo = [&](const char* name, const std::vector<std::string>& texts) {
        auto* c = new QComboBox;
        c->setObjectName(name);
        for (size_t i = 0; i < texts.size(); ++i) c->addItem(q(texts[i]), int(i));
        return c;
    };
    round_ = combo("roundCombo", figures_.rounds);
    chooseForm->addRow("Round", round_);
    section_ = combo("sectionCombo", figures_.sections);
    chooseForm->addRow("InSection", section_);
    session_ = combo("sessionCombo", figures_.sessions);
    chooseForm->addRow("InSession", session_);
    // The session row is hidden when the event has no sessions; the combo still exists empty, and
    // choices reads it as 0.
    session_->setVisible(!figures_.sessions.empty());
    chooseForm->labelForField(session_)->setVisible(!figures_.sessions.empty());
    // "All" carries data 0 and board b carries data b (1 to 56), so a stored fromBoard or toBoard
    // of 0 means every board.
    std::vector<std::string> boards{"All"};
    for (int b = 1; b <= 56; ++b) boards.push_back(std::to_string(b));
    fromBoard_ = combo("fromBoardCombo", boards);
    toBoard_ = combo("toBoardCombo", boards);
    chooseForm->addRow("From Board", fromBoard_);
    chooseForm->addRow("To Board", toBoard_);
    right->addWidget(choose);
    figuresGrid_ = new QTableWidget(3, 1);
    figuresGrid_->setObjectName("figuresGrid");
    figuresGrid_->setVerticalHeaderLabels({"Number of Rds", "Last Complete Rd", "Last Assigned Rd"});
    figuresGrid_->horizontalHeader()->hide();
    figuresGrid_->horizontalHeader()->setStretchLastSection(true);
    figuresGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int figures[3] = {figures_.numberOfRounds, figures_.lastCompleteRound, figures_.lastAssignedRound};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QTableWidgetItem(QString::number(figures[i]));
        item->setTextAlignment(Qt::AlignCenter);
        figuresGrid_->setItem(i, 0, item);
    }
    // The header's total row length plus a small margin lets all three rows show without a scroll
    // bar.
    figuresGrid_->setFixedHeight(figuresGrid_->verticalHeader()->length() + 6);
    right->addWidget(figuresGrid_);

    auto* printToBox = new QGroupBox("Print To");
    auto* printToLayout = new QVBoxLayout(printToBox);
    for (int i = 0; i < static_cast<int>(printTo_.size()); ++i) {
        auto* r = printTo_[static_cast<size_t>(i)] =
            new QRadioButton(q(reports::printToCaption(static_cast<reports::PrintTo>(i + 1))));
        r->setObjectName(kPrintToNames[i]);
        printToLayout->addWidget(r);
    }
    right->addWidget(printToBox);
    addFindPlayer(right);
    right->addStretch();
    body->addLayout(right, 1);

    // ---- Commands ----
    auto* commands = new QHBoxLayout;
    using reports::OutputCommand;
    commandButton(commands, "Display On Screen", "displayButton",
                  [this] { run(OutputCommand::DisplayOnScreen); });
    commandButton(commands, "Send To Printer", "printerButton",
                  [this] { run(OutputCommand::SendToPrinter); });
    commandButton(commands, "Printer Preview", "previewButton",
                  [this] { run(OutputCommand::PrinterPreview); });
    commandButton(commands, "Scroll Report", "scrollButton", [this] { run(OutputCommand::ScrollReport); });
    // Navigation buttons store the choices before leaving, so the next reports screen fills from
    // them.
    commandButton(commands, "Printer Settings", "printerSettingsButton", [this] {
        storeChoices();
        this->shell().open<PrinterSettingsScreen>();
    });
    commandButton(commands, "Internet Functions", "internetButton", [this] {
        storeChoices();
        this->shell().open<InternetScreen>();
    });
    commandButton(commands, "Return", "returnButton", [this] {
        storeChoices();
        this->shell().showEventMenu();
    });
    layout->addLayout(commands);

    // fill runs before the idToggled connection, so checking the stored item does not trigger
    // itemChanged through the signal; fill calls itemChanged itself at its end.
    fill();
    connect(menuGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) itemChanged();
    });
}

QString ReportsScreen::caption() const { return q(world().openEvent().caption()); }

void ReportsScreen::fill() {
    const auto& c = world().reportChoices();
    auto* item = items_[static_cast<size_t>(c.item)];
    (item->isEnabled() ? item : items_[0])->setChecked(true);
    for (const auto& rc : kRanksChecks) checks_[rc.name]->setChecked(c.ranks.*(rc.flag));
    category_->setText(q(c.ranks.filter));
    // The note comes from the figures, not from the stored choices, because storeChoices clears
    // the stored note.
    note_->setText(q(figures_.note));
    checks_["matchOmitLongTriplesCheck"]->setChecked(c.matchOmitLongTriples);
    checks_["resultsOnlyCheck"]->setChecked(c.matchResultsOnly);
    checks_["tableOmitLongTriplesCheck"]->setChecked(c.tableOmitLongTriples);
    // Ximp stays unchecked when the event does not allow it, even if the stored choice says
    // otherwise.
    checks_["ximpPairsCheck"]->setChecked(c.ranks.ximpPairs && checks_["ximpPairsCheck"]->isEnabled());
    checks_["prizesCheck"]->setChecked(c.ranks.prizes);
    checks_["masterpointsCheck"]->setChecked(c.ranks.masterpoints);
    checks_["lineupTeamsListCheck"]->setChecked(c.lineupTeamsList);
    selectData(round_, c.round);
    selectData(section_, c.section);
    selectData(session_, c.session);
    selectData(team_, c.team);
    selectData(fromBoard_, c.fromBoard);
    selectData(toBoard_, c.toBoard);
    // The stored printTo is taken to be 1 to 6; subtracting 1 gives the index of its button.
    printTo_[static_cast<size_t>(static_cast<int>(c.printTo) - 1)]->setChecked(true);
    fillTableReportOptions(c);
    itemChanged();
}

void ReportsScreen::itemChanged() {
    // Reads the item through choices(), so it reflects whichever radio button is checked at the
    // moment.
    const auto item = choices().item;
    using reports::MenuItem;
    const int tablePage = tableReportPage(item);
    // Any item without a page of its own, other than the table reports, shows page 4, "No
    // options".
    optionPages_->setCurrentIndex(item == MenuItem::Ranks         ? 0
                                  : item == MenuItem::MatchScores ? 1
                                  : item == MenuItem::TableScores ? 2
                                  : item == MenuItem::StartLineup ? 3
                                  : tablePage >= 0                ? tablePage
                                                                  : 4);
    // The team combo is used only by match scores, table scores, check slips and history; the
    // board range applies only to travellers.
    team_->setEnabled(item == MenuItem::MatchScores || item == MenuItem::TableScores ||
                      item == MenuItem::CheckSlips || item == MenuItem::History);
    fromBoard_->setEnabled(item == MenuItem::Travellers);
    toBoard_->setEnabled(item == MenuItem::Travellers);
}

reports::ReportChoices ReportsScreen::choices() {
    // Starts from the stored choices, so fields without a widget here, such as printerName, keep
    // their stored values. If no menu radio button is checked, the stored item stays as it is.
    reports::ReportChoices c = world().reportChoices();
    for (int i = 0; i < reports::kMenuItems; ++i)
        if (items_[static_cast<size_t>(i)]->isChecked()) c.item = static_cast<reports::MenuItem>(i);
    for (const auto& rc : kRanksChecks) c.ranks.*(rc.flag) = checks_.at(rc.name)->isChecked();
    c.ranks.filter = category_->text().toStdString();
    c.ranks.note = note_->text().toStdString();
    c.matchOmitLongTriples = checks_.at("matchOmitLongTriplesCheck")->isChecked();
    c.matchResultsOnly = checks_.at("resultsOnlyCheck")->isChecked();
    c.tableOmitLongTriples = checks_.at("tableOmitLongTriplesCheck")->isChecked();
    c.ranks.ximpPairs = checks_.at("ximpPairsCheck")->isChecked();
    c.ranks.prizes = checks_.at("prizesCheck")->isChecked();
    c.ranks.masterpoints = checks_.at("masterpointsCheck")->isChecked();
    c.lineupTeamsList = checks_.at("lineupTeamsListCheck")->isChecked();
    // Clamped at 0 so an empty combo, whose invalid data converts to 0, or any negative data never
    // reaches the report request.
    c.round = std::max(0, round_->currentData().toInt());
    c.section = std::max(0, section_->currentData().toInt());
    c.session = std::max(0, session_->currentData().toInt());
    c.team = std::max(0, team_->currentData().toInt());
    c.fromBoard = std::max(0, fromBoard_->currentData().toInt());
    c.toBoard = std::max(0, toBoard_->currentData().toInt());
    for (int i = 0; i < static_cast<int>(printTo_.size()); ++i)
        if (printTo_[static_cast<size_t>(i)]->isChecked()) c.printTo = static_cast<reports::PrintTo>(i + 1);
    readTableReportOptions(c);
    return c;
}

void ReportsScreen::storeChoices() {
    reports::ReportChoices c = choices();
    // Without this reset, the next fill would show a stale note instead of the event's current
    // one.
    c.ranks.note.reset();  // the note is the event's: it is read from the event each time
    world().reportChoices() = c;
}

bool ReportsScreen::run(reports::OutputCommand command) {
    using reports::OutputCommand;
    // Choices are read once and that copy drives the whole run, while storing them keeps the
    // screen's state even when the run stops early.
    const reports::ReportChoices c = choices();
    storeChoices();
    if (!reports::reportKindOf(c.item)) return false;
    auto& prompter = shell().prompter();
    // Every report except the VP scale needs at least one assigned round; without one, only the
    // message is shown.
    if (figures_.lastAssignedRound == 0 && c.item != reports::MenuItem::VPScale) {
        prompter.message(events::kAssignRoundOne, app::Icon::Information);
        return false;
    }
    const std::string question = reports::questionBefore(command, c.item, c.round);
    // The report's own question defaults to No, whereas confirmTableReport asks its question with
    // Yes as the default.
    if (!question.empty() && !prompter.yes(question, false)) return false;
    if (!confirmTableReport(c, command)) return false;

    // Set only after produceReport succeeds, so a cancelled printer dialog or a failed report
    // leaves run returning false.
    bool written = false;
    guarded("cmdDisplay_Click", [&] {
        const auto settings = reports::loadReportSettings(world().settings());
        const reports::PrintFont font = reports::printFontFor(c.item, settings);
        QPrinter printer;
        // A printer name kept in the stored choices picks that printer; otherwise QPrinter uses
        // the system default.
        if (!c.printerName.empty()) printer.setPrinterName(q(c.printerName));
        int lines = 0;
        if (command == OutputCommand::SendToPrinter) {
            // Orientation is set before the dialog so the dialog opens with it, and the lines per
            // page are measured afterwards, from whatever paper and orientation the dialog leaves.
            applyOrientation(printer, font);
            if (!choosePrinter || !choosePrinter(printer)) return;  // a cancelled dialog is not reported
            lines = printerLinesPerPage(printer, font);
        } else if (command == OutputCommand::PrinterPreview) {
            lines = printerLinesPerPage(printer, font);
        }
        reports::ReportSources src{world().ctx(), world().store(), world().standings(), world().names(),
                                   world().openEvent().slot()};
        // lines stays 0 for Display On Screen and Scroll Report, which are not paged to a printer.
        const auto out = reports::produceReport(src, reports::requestFor(c, command, lines));
        if (!out.ok) {
            if (!out.message.empty()) prompter.message(out.message, app::Icon::Warning);
            return;
        }
        // A successful report may still carry a message, which is shown as a warning before the
        // report is displayed.
        if (!out.message.empty()) prompter.message(out.message, app::Icon::Warning);
        written = true;
        lastFile_ = q(out.path.string());
        const QString name = QFileInfo(lastFile_).fileName();
        if (command == OutputCommand::SendToPrinter) {
            printText(printer, q(out.text), font, settings.leftMargin);
        } else if (command == OutputCommand::PrinterPreview) {
            showPrintPreview(shell(), q(out.text), font, settings.leftMargin,
                             "Printer Preview (Dotted Lines = User Page Breaks) - " + name);
        } else if (command == OutputCommand::ScrollReport) {
            // The scroll page needs script written from the report file first; if that fails, its
            // error is shown and nothing opens, although the report still counts as written.
            if (auto made = publish::writeJavaScript(world().ctx(), out.path, true); !made.ok) {
                made.show(prompter);
                return;
            }
            openScroll(shell(), lastFile_);
        } else {
            // Notepad opens the program's text viewer in the notepad font, the two web choices
            // open the browser, and every other destination goes to the system program along with
            // a message giving the file's path.
            switch (c.printTo) {
                case reports::PrintTo::Notepad:
                    showTextFile(shell(), lastFile_,
                                 reports::PrintFont{settings.notePadFont, settings.notePadFontSize, true},
                                 name);
                    break;
                case reports::PrintTo::WebTable:
                case reports::PrintTo::WebText:
                    openBrowser(shell(), lastFile_);
                    break;
                default:
                    openWithProgram(shell(), lastFile_);
                    shell().prompter().message("The report was written to " + lastFile_.toStdString(),
                                               app::Icon::Information);
                    break;
            }
        }
    });
    // Reloads the trimmed note from the event after every run, because the note stored in the
    // choices was cleared; the next fill shows it.
    figures_.note = app::trim(world().openEvent().event().RanksNote);
    return written;
}

}  // namespace kestrova::ui
