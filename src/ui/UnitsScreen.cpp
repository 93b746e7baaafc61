/*
 * Hosts the four units tabs and runs the receiving: a 3-second timer polls results through the
 * Results tab's poller, and a 6-second timer reads player numbers through the Reports tab. The
 * database, its slot and the polling flag live in the shell's units run state, so they outlast
 * this screen, and a new screen over the same event resumes polling. The tabs reach each other
 * only through callbacks set here. Building a display pauses both timers and restarts only those
 * that were running.
 */
#include "UnitsScreen.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "EventMenuScreen.h"
#include "MainWindow.h"
#include "ReportViewers.h"
#include "ScrollWindow.h"
#include "UnitsAdminTab.h"
#include "UnitsDatabaseTab.h"
#include "UnitsReportsTab.h"
#include "UnitsResultsTab.h"
#include "Widgets.h"
#include "World.h"
#include "app/UnitLog.h"
#include "publish/UnitDisplays.h"
#include "reports/PrinterSettings.h"

namespace kestrova::ui {

UnitsScreen::UnitsScreen(MainWindow& shell) : Screen(shell, "frmBridgemate") {
    setGuideSection("the-scoring-units");
    setScalesOnResize(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());
    auto* top = new QHBoxLayout;
    status_ = new QLabel("Inactive");
    status_->setObjectName("statusLabel");
    latest_ = new QLabel;
    latest_->setObjectName("latestLabel");
    top->addWidget(new QLabel("Receiving:"));
    top->addWidget(status_);
    top->addSpacing(20);
    top->addWidget(latest_, 1);
    auto* back = addButton(top, "Return", "returnButton");
    layout->addLayout(top);
    tabs_ = new QTabWidget;
    tabs_->setObjectName("tabs");
    results_ = new UnitsResultsTab(*this);
    tabs_->addTab(results_, "Results");
    admin_ = new UnitsAdminTab(*this);
    tabs_->addTab(admin_, "Admin");
    reports_ = new UnitsReportsTab(*this);
    tabs_->addTab(reports_, "Reports/Names");
    database_ = new UnitsDatabaseTab(*this);
    tabs_->addTab(database_, "");
    layout->addWidget(tabs_, 1);
    connect(back, &QPushButton::clicked, this, [this] { returnToMenu(); });
    // The timers redraw only some lists, and only on the tabs that are visible, so a tab's lists
    // are redrawn when it is shown.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0) {
            results_->refreshResults();
            results_->refreshBoards();
        } else if (i == 2) {
            reports_->refreshSuspicious();
        } else if (i == 3) {
            database_->refreshTableViewer();
        }
    });
    connect(&scores_, &QTimer::timeout, this, [this] { receiveResults(); });
    connect(&numbers_, &QTimer::timeout, this, [this] { receiveNumbers(); });
    // Single-shot, so each start in showReport runs a single wait of the page's scroll time.
    scroll_.setSingleShot(true);

    // The tabs' wiring: a new database starts the receiving, the unit type names the database tab
    // and its tables.
    results_->onDatabaseCreated = [this](bool created) {
        // Names are forgotten only for a new database; a database taken up again keeps the names
        // already read.
        if (created) reports_->clearNames();
        startReceiving();
    };
    results_->onRestart = [this] { restart(); };
    results_->onLatestResult = [this](const QString& text) { latest_->setText(text); };
    admin_->onUnitType = [this](const std::string& t) {
        // Tab 3 starts unlabelled and is named once the Admin tab reports the unit type.
        tabs_->setTabText(3, t == "BridgeTab" ? "Tabulon Database" : q(t + " Database"));
        database_->showTables(t == "Veltrix");
    };
    reports_->onReport = [this](publish::UnitReport report) { showReport(report); };

    admin_->loadSettings();
    reports_->loadSettings();
    // Settings are loaded and the choices filled before the run state is checked, so showDatabase
    // and chosenSession below see filled boxes.
    results_->fillChoices();

    const auto& ev = world().openEvent().event();
    auto& run = this->shell().run().units;
    // Run state left by another event is discarded, so its database is never polled for this one.
    if (run.slot != world().openEvent().slot()) run = UnitsRun{};
    // initialise clears the polling flag while putting the buttons and timers at rest, so the flag
    // is saved here and restored to resume receiving.
    const bool wasPolling = run.polling;
    initialise();
    run.polling = wasPolling;
    if (!run.database.empty()) {
        results_->showDatabase(q(run.database.string()), run.polling);
        if (run.polling) {
            if (ev.EventKind == events::kKindMultiSession) {
                // Warns when no component of the chosen session spans the current round, but
                // starts receiving anyway.
                const int s = results_->chosenSession();
                bool inSession = false;
                for (int k = 1; k <= ev.NumComponents; ++k) {
                    const auto& c = world().store().slot(ev.Components[k]).event;
                    if (c.SessionNo == s && ev.CurrentRound >= c.FirstRound && ev.CurrentRound <= c.LastRound)
                        inSession = true;
                }
                if (!inSession)
                    shell.prompter().message(
                        "Last assigned round is not in current Session.\r\nYou need to terminate BCS (if "
                        "necessary), "
                        "Restart, Set correct Session, Create Database & then relaunch BCS",
                        app::Icon::Warning);
            }
            startReceiving();
        }
    }
    results_->refreshResults();
    results_->refreshBoards();
    admin_->refreshLabels();
}

QString UnitsScreen::caption() const { return q(world().openEvent().caption()); }

bool UnitsScreen::receiving() const { return this->shell().run().units.polling; }

void UnitsScreen::initialise() {
    results_->setReceiving(false);
    reports_->setReceiving(false);
    scores_.stop();
    numbers_.stop();
    status_->setText("Inactive");
    this->shell().run().units.polling = false;
}

void UnitsScreen::startReceiving() {
    auto& run = this->shell().run().units;
    run.polling = true;
    status_->setText("Active");
    app::unitLog(world().ctx(), "Start Receiving");
    results_->setReceiving(true);
    reports_->setReceiving(true);
    receiveResults();
    // One poll runs straight away, so results show without waiting for the first 3-second tick.
    scores_.start(3000);
    numbers_.start(6000);
}

void UnitsScreen::waitForSimulator() { results_->waitForSimulator(); }

void UnitsScreen::receiveResults() {
    auto& run = this->shell().run().units;
    // Without a database there is nothing to poll, so a tick before creation does nothing.
    if (run.database.empty()) return;
    guarded("tmrScores_Timer", [&] {
        auto r = results_->poller().poll(results_->receiveUpTo());
        if (!r.latest.empty()) latest_->setText(q(r.latest));
        for (const auto& a : r.anomalies) {
            auto answer = shell().prompter().ask(a.text + " - " + a.reason, app::Buttons::OkCancel,
                                                 app::Answer::Ok, app::Icon::Warning);
            // Cancel skips the remaining anomalies of this poll only.
            if (answer == app::Answer::Cancel) break;
        }
        // Lists are redrawn only when the poll stored or flagged something. Suspicious scores and
        // boards are redrawn only on their visible tabs, and the ranking is shown only for newly
        // stored results with Ranks ticked.
        if (!r.stored.empty() || !r.anomalies.empty()) {
            results_->refreshResults();
            if (tabs_->currentIndex() == 2) reports_->refreshSuspicious();
            if (tabs_->currentIndex() == 0) results_->refreshBoards();
            if (!r.stored.empty() && reports_->ranksTicked()) showRanks();
        }
    });
}

void UnitsScreen::receiveNumbers() { reports_->receiveNumbers(); }

void UnitsScreen::restart() {
    if (!shell().prompter().yes(
            "Confirm Restart? \r\nThis stops receiving and re-enables the Create Database button?"))
        return;
    app::unitLog(world().ctx(), "Command Restart clicked");
    initialise();
}

void UnitsScreen::returnToMenu() {
    auto& w = world();
    app::unitLog(w.ctx(), "Command Return clicked - Stop Receiving");
    admin_->saveSettings();
    reports_->saveSettings();
    w.store().saveSlots({w.openEvent().slot()});
    // The timers stop but the polling flag stays set, and the next opening of this screen uses it
    // to start receiving again.
    scores_.stop();
    numbers_.stop();
    shell().open<EventMenuScreen>();
}

void UnitsScreen::showRanks() { showReport(publish::UnitReport::Ranks); }

void UnitsScreen::showReport(publish::UnitReport report) {
    // A display pauses the timers (and its buttons) while it is built.
    const int s = scores_.isActive() ? scores_.interval() : 0,
              n = numbers_.isActive() ? numbers_.interval() : 0;
    scores_.stop();
    numbers_.stop();
    reports_->setDisplayButtonsEnabled(false);
    // Restore's destructor runs on every way out, including the early return below and an
    // exception. It turns the buttons back on and restarts only the timers that were active, each
    // with its old interval.
    struct Restore {
        UnitsScreen* self;
        int s, n;
        ~Restore() {
            self->reports_->setDisplayButtonsEnabled(true);
            if (s) self->scores_.start(s);
            if (n) self->numbers_.start(n);
        }
    } restore{this, s, n};
    auto& w = world();
    const auto out =
        publish::makeUnitDisplay({w.ctx(), w.store(), w.standings(), w.names(), w.openEvent().slot()}, report,
                                 reports_->display(), reports_->rankingOptions());
    if (!out.message.empty()) shell().prompter().message(out.message, app::Icon::Warning);
    if (!out.ok) return;
    const QString path = q(out.path.string());
    // The switch follows out.display as returned, not the Cycle choice.
    switch (out.display) {
        case publish::UnitDisplay::Notepad: {
            const auto settings = reports::loadReportSettings(w.settings());
            showTextFile(shell(), path,
                         reports::PrintFont{settings.notePadFont, settings.notePadFontSize, true},
                         QFileInfo(path).fileName());
            break;
        }
        case publish::UnitDisplay::WebTable:
            openBrowser(shell(), path);
            break;
        case publish::UnitDisplay::Scroll:
            openScroll(shell(), path);
            // The page is left to scroll this long before the timers' next display.
            scroll_.start(out.scrollMs);
            break;
    }
    // With an update ticked the ranking goes to the web as well.
    if (report == publish::UnitReport::Ranks && admin_->webUpdateTicked()) admin_->uploadLiveRanks();
}

}  // namespace kestrova::ui
