// The reports screen's options of travellers, check slips, assignments and history, the questions
// those reports ask first, and the history's chart.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <functional>

#include "MainWindow.h"
#include "RankHistoryChart.h"
#include "ReportViewers.h"
#include "ReportsScreen.h"
#include "World.h"
#include "reports/FindPlayer.h"

namespace kestrova::ui {

namespace {

// Row of the table-report check boxes: item picks the option page the box goes on, and flag
// returns a reference to the option's bool so a single call can both read and write it.
struct TableCheck {
    reports::MenuItem item;
    const char* caption;
    const char* name;
    std::function<bool&(reports::TableReportOptions&)> flag;
};

// A function-local static, built once on first use. Its order sets the order of the boxes on each
// page, and every name must be unique in checks_.
const std::vector<TableCheck>& tableChecks() {
    using reports::MenuItem;
    using O = reports::TableReportOptions;
    static const std::vector<TableCheck> checks = {
        {MenuItem::Travellers, "Hand Records", "handRecordsCheck",
         [](O& o) -> bool& { return o.travellers.handRecords; }},
        {MenuItem::Travellers, "Pair Names", "pairNamesCheck",
         [](O& o) -> bool& { return o.travellers.pairNames; }},
        {MenuItem::Travellers, "NS Order", "nsOrderCheck",
         [](O& o) -> bool& { return o.travellers.nsOrder; }},
        {MenuItem::Travellers, "Suit Order", "suitOrderCheck",
         [](O& o) -> bool& { return o.travellers.suitOrder; }},
        {MenuItem::CheckSlips, "Collated", "collatedCheck",
         [](O& o) -> bool& { return o.checkSlips.collated; }},
        {MenuItem::CheckSlips, "Expanded", "expandedCheck",
         [](O& o) -> bool& { return o.checkSlips.expanded; }},
        {MenuItem::CheckSlips, "Exclude Ranks", "excludeRanksCheck",
         [](O& o) -> bool& { return o.checkSlips.excRanks; }},
        {MenuItem::CheckSlips, "Team Order", "slipsTeamOrderCheck",
         [](O& o) -> bool& { return o.checkSlips.teamOrder; }},
        {MenuItem::Assignments, "Condensed", "condensedCheck",
         [](O& o) -> bool& { return o.assigns.condensed; }},
        {MenuItem::Assignments, "Teams Only", "teamsOnlyCheck",
         [](O& o) -> bool& { return o.assigns.teamsOnly; }},
        {MenuItem::History, "Chart in Web Table", "historyChartCheck",
         [](O& o) -> bool& { return o.history.chart; }},
    };
    return checks;
}

}  // namespace

void ReportsScreen::addTableReportPages() {
    using reports::MenuItem;
    // One page per report in this list; the Assignments page gets two boxes and the History page
    // also gets the Show Chart button.
    for (auto item : {MenuItem::Travellers, MenuItem::CheckSlips, MenuItem::Assignments, MenuItem::History}) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        for (const auto& c : tableChecks())
            if (c.item == item) option(layout, c.caption, c.name);
        if (item == MenuItem::History) {
            auto* show = new QPushButton("Show Chart");
            show->setObjectName("showChartButton");
            show->setToolTip("Each team's place after every round, as a line chart");
            layout->addWidget(show);
            connect(show, &QPushButton::clicked, this, [this] { showHistoryChart(); });
        }
        layout->addStretch();
        // addWidget returns the new page's index, which is stored so itemChanged can switch to the
        // page; these pages follow the fixed pages 0 to 4.
        tablePages_[item] = optionPages_->addWidget(page);
    }
}

int ReportsScreen::tableReportPage(reports::MenuItem item) const {
    auto it = tablePages_.find(item);
    // -1 makes itemChanged fall through to the "No options" page.
    return it == tablePages_.end() ? -1 : it->second;
}

void ReportsScreen::fillTableReportOptions(const reports::ReportChoices& c) {
    // Copied because flag needs a non-const reference and c is const; the copy is only read.
    auto options = c.tables;
    for (const auto& t : tableChecks()) checks_.at(t.name)->setChecked(t.flag(options));
}

void ReportsScreen::readTableReportOptions(reports::ReportChoices& c) {
    // Writes each box's state straight into c.tables through the reference that flag returns.
    for (const auto& t : tableChecks()) t.flag(c.tables) = checks_.at(t.name)->isChecked();
}

bool ReportsScreen::confirmTableReport(const reports::ReportChoices& c, reports::OutputCommand command) {
    reports::ReportSources src{world().ctx(), world().store(), world().standings(), world().names(),
                               world().openEvent().slot()};
    // Built without a line count, since the question depends only on the choices and the command.
    const std::string question = reports::tableReportQuestion(src, reports::requestFor(c, command));
    // An empty question lets the run continue; otherwise the answer decides, with Yes as the
    // default.
    return question.empty() || shell().prompter().yes(question, true);
}

void ReportsScreen::addFindPlayer(QBoxLayout* layout) {
    auto* box = new QGroupBox("Find Player");
    auto* inner = new QVBoxLayout(box);
    auto* name = new QLineEdit;
    name->setObjectName("findPlayerEdit");
    name->setPlaceholderText("Part of/full Player Name");
    auto* find = new QPushButton("Find Player");
    find->setObjectName("findPlayerButton");
    inner->addWidget(name);
    inner->addWidget(find);
    layout->addWidget(box);
    // The edit is captured as a raw pointer, which lasts as long as its group box, since the box
    // is a child of this screen.
    connect(find, &QPushButton::clicked, this, [this, name] {
        auto& prompter = shell().prompter();
        guarded("cmdFindPlayer_Click", [&] {
            const auto found =
                reports::findPlayer(world().ctx(), world().store(), name->text().toStdString());
            if (!found.ok) {
                prompter.message(found.message, app::Icon::Information);
                return;
            }
            const auto settings = reports::loadReportSettings(world().settings());
            // A successful search updates lastFile_ to the found file, just as an output command
            // does.
            lastFile_ = QString::fromStdString(found.path.string());
            showTextFile(shell(), lastFile_,
                         reports::PrintFont{settings.notePadFont, settings.notePadFontSize, true},
                         "Player.txt");
        });
    });
}

// The QPointer returns null once the chart window has closed and been deleted.
RankHistoryChart* ReportsScreen::historyChart() const { return chart_.data(); }

void ReportsScreen::showHistoryChart() {
    // The chart is built from the choices on screen as a Display On Screen request, and those
    // choices are stored first, as the command buttons do.
    const reports::ReportChoices c = choices();
    storeChoices();
    auto& prompter = shell().prompter();
    guarded("cmdShowChart_Click", [&] {
        reports::ReportSources src{world().ctx(), world().store(), world().standings(), world().names(),
                                   world().openEvent().slot()};
        const auto chart =
            reports::historyChart(src, reports::requestFor(c, reports::OutputCommand::DisplayOnScreen));
        if (!chart.ok) {
            prompter.message(chart.message, app::Icon::Warning);
            return;
        }
        // Closes any open chart first, so at most one chart window is open at a time.
        if (chart_) chart_->close();
        chart_ = new RankHistoryChart(chart.chart, prompter, this);
        // Deleting the window when it closes lets chart_ clear itself, so historyChart reports
        // null afterwards.
        chart_->setAttribute(Qt::WA_DeleteOnClose);
        chart_->show();
    });
}

}  // namespace kestrova::ui
