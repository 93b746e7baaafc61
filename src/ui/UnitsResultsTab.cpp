/*
 * Drives the unit database from the Results tab. The chosen session, section and rounds become a
 * units::UnitRequest, and the path from Create Database or Update Movement goes into the shell's
 * units run state together with the open event's slot. A ResultPoller for that path is made lazily
 * and kept in poller_, while each list refresh draws from a fresh ResultPoller over the same path.
 * When no control program is found, the simulator can run on a thread; it is stopped through
 * stopSimulator_ and joined in the destructor. Callbacks set by the owning screen report a ready
 * database, a Restart and the time of the latest result.
 */
#include "UnitsResultsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "Asking.h"
#include "MainWindow.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "app/UnitLog.h"
#include "events/EventRounds.h"
#include "units/Simulator.h"
#include "units/UnitSetup.h"
#include "units/UnitsScreen.h"

namespace kestrova::ui {

UnitsResultsTab::UnitsResultsTab(Screen& screen) : ScreenTab(screen) {
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    session_ = new QComboBox;
    session_->setObjectName("cboSession");
    section_ = new QComboBox;
    section_->setObjectName("cboSection");
    updateFrom_ = new QComboBox;
    updateFrom_->setObjectName("cboUpdateFrom");
    receiveUpTo_ = new QComboBox;
    receiveUpTo_->setObjectName("cboReceiveUpTo");
    for (auto [label, box] : {std::pair<const char*, QComboBox*>{"Session", session_},
                              {"Section", section_},
                              {"Update From", updateFrom_},
                              {"Receive Up To", receiveUpTo_}}) {
        row->addWidget(new QLabel(label));
        row->addWidget(box);
    }
    row->addStretch();
    v->addLayout(row);
    // The sections depend on the session, so the section list is rebuilt whenever the session
    // changes.
    connect(session_, &QComboBox::currentIndexChanged, this, [this] { refreshSections(); });

    auto* cmds = new QHBoxLayout;
    create_ = addButton(cmds, "Create Database", "createDatabaseButton");
    auto* update = addButton(cmds, "Update Movement", "updateMovementButton");
    launch_ = addButton(cmds, "Launch BCS", "launchButton");
    readAll_ = addButton(cmds, "Read All Results", "readAllButton");
    auto* restartButton = addButton(cmds, "Restart", "restartButton");
    resetServer_ = new QCheckBox("Reset Server");
    resetServer_->setObjectName("chkResetServer");
    cmds->addWidget(resetServer_);
    cmds->addStretch();
    v->addLayout(cmds);
    connect(create_, &QPushButton::clicked, this,
            [this] { guarded("cmdCreate_Click", [this] { createDatabase(); }); });
    connect(update, &QPushButton::clicked, this,
            [this] { guarded("cmdUpdate_Click", [this] { updateMovement(); }); });
    connect(launch_, &QPushButton::clicked, this,
            [this] { guarded("cmdLaunch_Click", [this] { launchControlProgram(); }); });
    connect(readAll_, &QPushButton::clicked, this,
            [this] { guarded("cmdReadAll_Click", [this] { readAllResults(); }); });
    // Restart goes to the owning screen through onRestart, which stops receiving there.
    connect(restartButton, &QPushButton::clicked, this, [this] { onRestart(); });

    auto* db = new QHBoxLayout;
    db->addWidget(new QLabel("Database"));
    databaseEdit_ = new QLineEdit;
    databaseEdit_->setObjectName("databaseEdit");
    databaseEdit_->setReadOnly(true);
    db->addWidget(databaseEdit_, 1);
    v->addLayout(db);

    auto* lists = new QHBoxLayout;
    // Sorting stays off, so the rows keep the order in which receivedCounts returns them.
    results_ = makeList({"Sess", "Section", "Rd", "Exp", "Rx"}, "resultsList");
    results_->setSortingEnabled(false);
    // Short columns sized to what they hold, so that the received count the scorer watches all
    // evening is never behind the scroll bar.
    results_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    results_->header()->setStretchLastSection(false);
    lists->addWidget(results_, 2);
    auto* right = new QVBoxLayout;
    auto* opts = new QHBoxLayout;
    roundInPlay_ = new QRadioButton("Round in Play Missing Scores");
    roundInPlay_->setObjectName("optRoundInPlay");
    roundInPlay_->setChecked(true);
    allMissing_ = new QRadioButton("All Missing Scores");
    allMissing_->setObjectName("optAllMissing");
    opts->addWidget(roundInPlay_);
    opts->addWidget(allMissing_);
    right->addLayout(opts);
    boards_ = makeList({"Sess", "Table", "Rd", "NS", "EW", "Boards Still In Play"}, "boardsList");
    boards_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    boards_->header()->setStretchLastSection(true);
    right->addWidget(boards_, 1);
    lists->addLayout(right, 3);
    v->addLayout(lists, 1);
    // The two radio buttons are exclusive, so toggled fires on roundInPlay_ whichever one is
    // clicked, and this one handler covers both choices.
    connect(roundInPlay_, &QRadioButton::toggled, this, [this] { refreshBoards(); });
}

void UnitsResultsTab::fillChoices() {
    const auto& ev = world().openEvent().event();
    session_->clear();
    // At least one session is offered, so an event whose NumSessions is 0 still shows session 1.
    for (int s = 1; s <= std::max<int>(ev.NumSessions, 1); ++s) session_->addItem(QString::number(s));
    // The chosen session is the one whose component spans the current round. If several do, the
    // last in component order wins; if none does, the first item, selected when it was added,
    // stays chosen.
    if (ev.EventKind == events::kKindMultiSession) {
        for (int k = 1; k <= ev.NumComponents; ++k) {
            const auto& c = world().store().slot(ev.Components[k]).event;
            if (ev.CurrentRound >= c.FirstRound && ev.CurrentRound <= c.LastRound)
                session_->setCurrentIndex(c.SessionNo - 1);
        }
    } else {
        // A single-session event has nothing to choose, and chosenSession returns 0 whatever this
        // box shows.
        session_->setEnabled(false);
    }
    // Index 0 is End of Play and index k is Round k; receiveUpTo relies on this order.
    receiveUpTo_->addItem("End of Play");
    for (int r = 1; r <= ev.NumRounds; ++r) {
        receiveUpTo_->addItem(QString("Round %1").arg(r));
        updateFrom_->addItem(QString("Round %1").arg(r));
    }
    // The update starts at the current round when that round is within 1..NumRounds, and at round
    // 1 otherwise. With CurrentRound 3 of 7 rounds the index is 2, shown as Round 3.
    updateFrom_->setCurrentIndex(ev.CurrentRound >= 1 && ev.CurrentRound <= ev.NumRounds ? ev.CurrentRound - 1
                                                                                         : 0);
    refreshSections();
}

UnitsResultsTab::~UnitsResultsTab() {
    // The flag, whose address the simulator was given, is set before the join. A std::thread that
    // is still joinable when destroyed calls std::terminate.
    stopSimulator_ = true;
    if (simulator_.joinable()) simulator_.join();
}

int UnitsResultsTab::chosenSession() const {
    // world() is reached through const_cast because this method is const.
    auto& open = const_cast<UnitsResultsTab*>(this)->world().openEvent();
    return open.event().EventKind == events::kKindMultiSession ? session_->currentIndex() + 1 : 0;
}

units::UnitRequest UnitsResultsTab::chosenRequest() const {
    units::UnitRequest req;
    req.session = chosenSession();
    // Index 0 is Round 1, so fromRound is the index plus one.
    req.fromRound = updateFrom_->currentIndex() + 1;
    // Index 0 is All; any other index is the section's place in the list that refreshSections
    // built.
    req.section = section_->currentIndex();
    return req;
}

int UnitsResultsTab::receiveUpTo() const {
    // End of Play sends 15 as the round limit; otherwise the index equals the round, so Round 4
    // sends 4.
    return receiveUpTo_->currentIndex() == 0 ? 15 : receiveUpTo_->currentIndex();
}

units::ResultPoller& UnitsResultsTab::poller() {
    // Built once per database: createDatabase drops it, so the next call builds a reader over the
    // new path.
    if (!poller_)
        poller_ = std::make_unique<units::ResultPoller>(
            world().ctx(), world().openEvent(), world().standings(), this->shell().run().units.database);
    return *poller_;
}

void UnitsResultsTab::showDatabase(const QString& path, bool receiving) {
    databaseEdit_->setText(path);
    if (receiving) create_->setEnabled(false);
}

void UnitsResultsTab::setReceiving(bool on) {
    // Stopping turns Create Database back on and, for a multi-session event, the session choice
    // that createDatabase switched off; starting leaves both unchanged.
    if (!on) create_->setEnabled(true);
    launch_->setEnabled(on);
    readAll_->setEnabled(on);
    if (!on) session_->setEnabled(world().openEvent().event().EventKind == events::kKindMultiSession);
}

void UnitsResultsTab::refreshSections() {
    section_->clear();
    section_->addItem("All");
    auto& open = world().openEvent();
    const int session = chosenSession();
    // Components with LinePart 2 get no entry of their own. Every other component is labelled with
    // its name and the name of the component after it, so A followed by B gives A/B, and a last
    // component gives A/.
    for (int s : events::eventComponents(open.store(), open.slot())) {
        const auto& c = open.store().slot(s).event;
        if (c.LinePart == 2) continue;
        if (session && c.SessionNo != session) continue;
        std::string line2;
        auto comps = events::eventComponents(open.store(), open.slot());
        auto it = std::find(comps.begin(), comps.end(), s);
        if (it != comps.end() && it + 1 != comps.end())
            line2 = app::trim(open.store().slot(*(it + 1)).event.SectionName);
        section_->addItem(q(app::trim(c.SectionName) + "/" + line2));
    }
}

void UnitsResultsTab::createDatabase() {
    auto& w = world();
    units::UnitRequest req = chosenRequest();
    req.members = &w.members();
    auto r = runAsking(shell().prompter(), [&](const app::Answers& a) {
        return units::createUnitDatabase(w.ctx(), w.openEvent(), req, a);
    });
    // Unticked before the outcome is known, so a failed creation leaves Reset Server off.
    resetServer_->setChecked(false);
    if (!r.message.empty()) {
        shell().prompter().message(r.message, app::Icon::Warning);
        return;
    }
    session_->setEnabled(false);
    // Ticked only for a new database, so the next launch passes the reset request to
    // prepareControlLaunch.
    if (r.created) resetServer_->setChecked(true);
    w.store().saveSlots({w.openEvent().slot()});
    auto& run = this->shell().run().units;
    run.database = r.path;
    // The slot lets the screen tell, when it next opens, whether this run state belongs to the
    // open event.
    run.slot = w.openEvent().slot();
    // Dropped so that poller() builds a new reader over the new path.
    poller_.reset();
    databaseEdit_->setText(q(r.path.string()));
    create_->setEnabled(false);
    // The screen starts receiving inside this callback, before the lists below are drawn from the
    // new database.
    onDatabaseCreated(r.created);
    refreshResults();
    refreshBoards();
    launch_->setFocus();
}

void UnitsResultsTab::updateMovement() {
    auto& w = world();
    const units::UnitRequest req = chosenRequest();
    // Whether the control program is already running is checked before the update and passed into
    // it.
    const bool running = units::controlProgramRunning(w.ctx());
    auto o = runAsking(shell().prompter(), [&](const app::Answers& a) {
        return units::updateMovement(w.ctx(), w.openEvent(), req, running, a);
    });
    if (!o) return o.show(shell().prompter());
    w.store().saveSlots({w.openEvent().slot()});
    auto& run = this->shell().run().units;
    // On success the outcome's message carries the database path, which becomes the run's
    // database.
    run.database = o.message;
    run.slot = w.openEvent().slot();
    databaseEdit_->setText(q(o.message));
    create_->setEnabled(false);
}

void UnitsResultsTab::launchControlProgram() {
    auto& w = world();
    auto& p = shell().prompter();
    const auto launch = runAsking(p, [&](const app::Answers& a) {
        return units::prepareControlLaunch(w.ctx(), w.openEvent(), this->shell().run().units.database,
                                           resetServer_->isChecked(), a);
    });
    if (!launch) {
        launch.refusal().show(p);
        // Without a control program here, the simulator can play the units' part.
        if (launch.refusal().reason == app::Reason::NotFound) offerSimulator();
        return;
    }
    // The command line is split with its quoting respected; the first word is the program and the
    // rest are its arguments, and an empty line gives an empty program name.
    QStringList args = QProcess::splitCommand(q(launch->commandLine));
    const QString exe = args.isEmpty() ? QString() : args.takeFirst();
    const app::Outcome started =
        units::controlProgramStarted(w.ctx(), *launch, QProcess::startDetached(exe, args));
    if (!started) return started.show(p);
    resetServer_->setChecked(false);
    // Launch stays off after a start so the program is not started twice; setReceiving turns it on
    // again.
    launch_->setEnabled(false);
}

void UnitsResultsTab::offerSimulator() {
    // Runs only one simulator, and only over an existing database. A finished thread stays
    // joinable until joined, so after one start this returns early until waitForSimulator or the
    // destructor has joined it.
    if (simulator_.joinable() || this->shell().run().units.database.empty()) return;
    if (!shell().prompter().yes(
            "No units' control program is installed here.\r\nRun the units simulator on this "
            "database instead (random results entered at the tables)?"))
        return;
    app::unitLog(world().ctx(), "Units simulator started");
    stopSimulator_ = false;
    units::SimulatorOptions o;
    // The pace of the simulated tables, in rows a second.
    o.rate = app::read(world().settings(), app::settings::kSimulatorRate);
    o.players = true;
    // The simulator reads the stop flag through this pointer, so the member must outlive the
    // thread; the destructor joins before the member goes.
    o.stop = &stopSimulator_;
    const auto path = this->shell().run().units.database;
    // Path and options are captured by value, so the thread reads nothing from the run state after
    // it starts. An exception escaping the thread function would call std::terminate, which the
    // catch prevents.
    simulator_ = std::thread([path, o] {
        try {
            units::simulateUnits(path, o);
        } catch (const std::exception&) {
            // The simulator stops on an error of the file; the screen goes on polling.
        }
    });
    launch_->setEnabled(false);
}

void UnitsResultsTab::waitForSimulator() {
    // Does not set the stop flag, so it blocks until the simulator returns on its own.
    if (simulator_.joinable()) simulator_.join();
}

void UnitsResultsTab::readAllResults() {
    // Off during the read so a second press cannot start another one, and turned on again whether
    // or not the read completed.
    readAll_->setEnabled(false);
    auto& p = shell().prompter();
    auto& reader = poller();
    const auto r = runAsking(
        p, [&](const app::Answers& a) { return units::readAllResults(world().ctx(), reader, 15, a); });
    if (r) {
        if (!r->error.empty()) p.message(r->error, app::Icon::Information);
        if (!r->latest.empty()) onLatestResult(q(r->latest));
        refreshResults();
        refreshBoards();
    }
    readAll_->setEnabled(true);
}

void UnitsResultsTab::refreshResults() {
    results_->clear();
    // Makes sure the kept poller exists once a database is set; the counts themselves come from a
    // separate ResultPoller made only for this refresh.
    if (!poller_ && !this->shell().run().units.database.empty())
        poller_ = std::make_unique<units::ResultPoller>(
            world().ctx(), world().openEvent(), world().standings(), this->shell().run().units.database);
    units::ResultPoller view(world().ctx(), world().openEvent(), world().standings(),
                             this->shell().run().units.database);
    for (const auto& c : view.receivedCounts()) {
        auto* it = new QTreeWidgetItem(QStringList{QString::number(c.session), q(c.section),
                                                   QString("%1").arg(c.round, 2), QString::number(c.expected),
                                                   QString("%1").arg(c.received, 3)});
        // Rx turns green only when every expected result is in: 12 received of 12 expected is
        // coloured, while a row with 0 expected stays plain.
        if (c.expected > 0 && c.received == c.expected) it->setBackground(4, QColor("#B0FFB0"));
        results_->addTopLevelItem(it);
    }
}

void UnitsResultsTab::refreshBoards() {
    boards_->clear();
    units::ResultPoller view(world().ctx(), world().openEvent(), world().standings(),
                             this->shell().run().units.database);
    // A tick on Round in Play passes true; All Missing Scores passes false. Board numbers are
    // joined with commas, as in 4,5,6.
    for (const auto& b : view.boardsInPlay(roundInPlay_->isChecked())) {
        QStringList boards;
        for (int n : b.boards) boards << QString::number(n);
        boards_->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QString::number(b.session), q(b.table), QString::number(b.round),
                                            q(b.nsShown), q(b.ewShown), boards.join(",")}));
    }
}

}  // namespace kestrova::ui
