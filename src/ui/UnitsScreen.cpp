// clang-format off
#include "app/SettingKeys.h"
#include "publish/LiveRanks.h"
#include "publish/UnitDisplays.h"
// clang-format on

#include "UnitsScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <fstream>

#include "Asking.h"
#include "EventMenuScreen.h"
#include "MainWindow.h"
#include "ReportViewers.h"
#include "ScrollWindow.h"
#include "UnitSettingsScreen.h"
#include "World.h"
#include "app/TextUtil.h"
#include "app/UnitLog.h"
#include "events/EventRounds.h"
#include "reports/GridWriters.h"
#include "reports/StandingsReport.h"
#include "standings/Totals.h"
#include "units/PlayerNumbers.h"
#include "units/Simulator.h"
#include "units/UnitOptions.h"
#include "units/UnitSchema.h"
#include "units/UnitSetup.h"
#include "units/UnitsScreen.h"

namespace kestrova::ui {

namespace {

QTreeWidget* list(const QStringList& heads, const char* name) {
    auto* t = new QTreeWidget;
    t->setObjectName(name);
    t->setHeaderLabels(heads);
    t->setRootIsDecorated(false);
    t->setSortingEnabled(true);
    return t;
}

QPushButton* button(QBoxLayout* row, const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
}

}  // namespace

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
    auto* back = button(top, "Return", "returnButton");
    layout->addLayout(top);
    tabs_ = new QTabWidget;
    tabs_->setObjectName("tabs");
    tabs_->addTab(resultsTab(), "Results");
    tabs_->addTab(adminTab(), "Admin");
    tabs_->addTab(reportsTab(), "Reports/Names");
    tabs_->addTab(databaseTab(), "");
    layout->addWidget(tabs_, 1);
    connect(back, &QPushButton::clicked, this, [this] { returnToMenu(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0) {
            refreshResults();
            refreshBoards();
        } else if (i == 2) {
            refreshSuspicious();
        } else if (i == 3) {
            refreshTableViewer();
        }
    });
    connect(&scores_, &QTimer::timeout, this, [this] { receiveResults(); });
    connect(&numbers_, &QTimer::timeout, this, [this] { receiveNumbers(); });
    scroll_.setSingleShot(true);

    auto& st = world().settings();
    unitType_->setCurrentText(q(units::unitType(st)));
    unitTypeChanged();
    programEdit_->setText(q(units::controlProgramPath(world().ctx())));
    nationalEdit_->setText(
        q(app::read(st, app::settings::kUnitPlayerDatabaseFolder, "C:\\Bridgemate") + "\\BMPlayerDB.mdb"));
    hostEdit_->setText(q(app::read(st, app::settings::kUnitWebHost)));
    userEdit_->setText(q(app::read(st, app::settings::kUnitWebUser)));
    pageEdit_->setText(q(app::read(st, app::settings::kUnitWebPage)));
    cycle_->setCurrentIndex(static_cast<int>(publish::loadUnitDisplay(st)));

    const auto& ev = world().openEvent().event();
    session_->clear();
    for (int s = 1; s <= std::max<int>(ev.NumSessions, 1); ++s) session_->addItem(QString::number(s));
    if (ev.EventKind == events::kKindMultiSession) {
        for (int k = 1; k <= ev.NumComponents; ++k) {
            const auto& c = world().store().slot(ev.Components[k]).event;
            if (ev.CurrentRound >= c.FirstRound && ev.CurrentRound <= c.LastRound)
                session_->setCurrentIndex(c.SessionNo - 1);
        }
    } else {
        session_->setEnabled(false);
    }
    receiveUpTo_->addItem("End of Play");
    for (int r = 1; r <= ev.NumRounds; ++r) {
        receiveUpTo_->addItem(QString("Round %1").arg(r));
        updateFrom_->addItem(QString("Round %1").arg(r));
    }
    updateFrom_->setCurrentIndex(ev.CurrentRound >= 1 && ev.CurrentRound <= ev.NumRounds ? ev.CurrentRound - 1
                                                                                         : 0);
    refreshSections();
    auto& run = this->shell().run().units;
    if (run.slot != world().openEvent().slot()) run = UnitsRun{};
    const bool wasPolling = run.polling;
    initialise();
    run.polling = wasPolling;
    if (!run.database.empty()) {
        databaseEdit_->setText(q(run.database.string()));
        if (run.polling) {
            if (ev.EventKind == events::kKindMultiSession) {
                const int s = chosenSession();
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
            create_->setEnabled(false);
            startReceiving();
        }
    }
    refreshResults();
    refreshBoards();
    refreshLabels();
}

UnitsScreen::~UnitsScreen() {
    stopSimulator_ = true;
    if (simulator_.joinable()) simulator_.join();
}

QString UnitsScreen::caption() const { return q(world().openEvent().caption()); }

bool UnitsScreen::receiving() const { return this->shell().run().units.polling; }

int UnitsScreen::chosenSession() const {
    auto& open = const_cast<UnitsScreen*>(this)->world().openEvent();
    return open.event().EventKind == events::kKindMultiSession ? session_->currentIndex() + 1 : 0;
}

QWidget* UnitsScreen::resultsTab() {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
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
    connect(session_, &QComboBox::currentIndexChanged, this, [this] { refreshSections(); });

    auto* cmds = new QHBoxLayout;
    create_ = button(cmds, "Create Database", "createDatabaseButton");
    auto* update = button(cmds, "Update Movement", "updateMovementButton");
    launch_ = button(cmds, "Launch BCS", "launchButton");
    readAll_ = button(cmds, "Read All Results", "readAllButton");
    auto* restartButton = button(cmds, "Restart", "restartButton");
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
    connect(restartButton, &QPushButton::clicked, this, [this] { restart(); });

    auto* db = new QHBoxLayout;
    db->addWidget(new QLabel("Database"));
    databaseEdit_ = new QLineEdit;
    databaseEdit_->setObjectName("databaseEdit");
    databaseEdit_->setReadOnly(true);
    db->addWidget(databaseEdit_, 1);
    v->addLayout(db);

    auto* lists = new QHBoxLayout;
    results_ = list({"Sess", "Section", "Rd", "Exp", "Rx"}, "resultsList");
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
    boards_ = list({"Sess", "Table", "Rd", "NS", "EW", "Boards Still In Play"}, "boardsList");
    boards_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    boards_->header()->setStretchLastSection(true);
    right->addWidget(boards_, 1);
    lists->addLayout(right, 3);
    v->addLayout(lists, 1);
    connect(roundInPlay_, &QRadioButton::toggled, this, [this] { refreshBoards(); });
    return w;
}

QWidget* UnitsScreen::adminTab() {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    auto* type = new QHBoxLayout;
    type->addWidget(new QLabel("Unit type"));
    unitType_ = new QComboBox;
    unitType_->setObjectName("cboUnitType");
    for (const auto& t : units::unitTypes()) unitType_->addItem(q(t));
    type->addWidget(unitType_);
    type->addStretch();
    v->addLayout(type);
    connect(unitType_, &QComboBox::currentTextChanged, this, [this] {
        app::write(world().settings(), app::settings::kUnitKind, unitType_->currentText().toStdString());
        world().ctx().bridgeUnit = unitType_->currentText().toStdString();
        unitTypeChanged();
    });

    auto* prog = new QHBoxLayout;
    programLabel_ = new QLabel;
    programLabel_->setObjectName("programLabel");
    programEdit_ = new QLineEdit;
    programEdit_->setObjectName("programEdit");
    programEdit_->setReadOnly(true);
    prog->addWidget(programLabel_);
    prog->addWidget(programEdit_, 1);
    auto* setProgram = button(prog, "Set BCS Program", "setProgramButton");
    v->addLayout(prog);
    connect(setProgram, &QPushButton::clicked, this, [this] {
        auto chosen =
            shell().prompter().chooseFile("Set BCS Program", "EXE Files (*.exe)|*.exe|All Files (*.*)|*.*",
                                          QFileInfo(programEdit_->text()).path().toStdString(), false);
        if (!chosen) return;
        app::write(world().settings(), app::settings::kControlProgramFile, *chosen);
        programEdit_->setText(q(*chosen));
    });
    auto* national = new QHBoxLayout;
    national->addWidget(new QLabel("National Player Database"));
    nationalEdit_ = new QLineEdit;
    nationalEdit_->setObjectName("nationalEdit");
    nationalEdit_->setReadOnly(true);
    national->addWidget(nationalEdit_, 1);
    auto* setNational = button(national, "Set National Player Database", "setNationalButton");
    v->addLayout(national);
    connect(setNational, &QPushButton::clicked, this, [this] {
        if (!shell().prompter().yes("Set the National Player Database in BCS?")) return;
        auto chosen = shell().prompter().chooseFile("Set National Player Database",
                                                    "MDB Files (*.mdb)|*.mdb|All Files (*.*)|*.*", "", false);
        if (!chosen) return;
        std::string folder = std::filesystem::path(*chosen).parent_path().string();
        app::write(world().settings(), app::settings::kUnitPlayerDatabaseFolder, folder);
        nationalEdit_->setText(q(*chosen));
    });

    auto* cmds = new QHBoxLayout;
    options_ = button(cmds, "Set BCS Options", "optionsButton");
    reset_ = button(cmds, "Reset Bridgemates when BCS running", "resetButton");
    cmds->addStretch();
    v->addLayout(cmds);
    connect(options_, &QPushButton::clicked, this, [this] { this->shell().open<UnitSettingsScreen>(); });
    connect(reset_, &QPushButton::clicked, this,
            [this] { guarded("cmdReset_Click", [this] { resetUnits(); }); });
    numbersLabel_ = new QLabel;
    numbersLabel_->setObjectName("memberNumbersLabel");
    sourceLabel_ = new QLabel;
    sourceLabel_->setObjectName("nameSourceLabel");
    v->addWidget(numbersLabel_);
    v->addWidget(sourceLabel_);

    auto* web = new QGroupBox("Web Update");
    auto* g = new QVBoxLayout(web);
    for (auto [label, edit, name] :
         {std::tuple<const char*, QLineEdit**, const char*>{"Host", &hostEdit_, "hostEdit"},
          {"User", &userEdit_, "userEdit"},
          {"Web Page", &pageEdit_, "pageEdit"},
          {"Password", &passwordEdit_, "passwordEdit"}}) {
        auto* r = new QHBoxLayout;
        r->addWidget(new QLabel(label));
        *edit = new QLineEdit;
        (*edit)->setObjectName(name);
        r->addWidget(*edit, 1);
        g->addLayout(r);
    }
    passwordEdit_->setEchoMode(QLineEdit::Password);
    auto* ticks = new QHBoxLayout;
    webUpdate_ = new QCheckBox("Web Update");
    webUpdate_->setObjectName("chkWebUpdate");
    bridgeWebs_ = new QCheckBox("BridgeWebs Update");
    bridgeWebs_->setObjectName("chkBridgeWebs");
    ticks->addWidget(webUpdate_);
    ticks->addWidget(bridgeWebs_);
    uploadLive_ = button(ticks, "Test Upload", "testUploadButton");
    auto* clear = button(ticks, "Clear Log", "clearLogButton");
    g->addLayout(ticks);
    uploadLog_ = new QPlainTextEdit;
    uploadLog_->setObjectName("uploadLog");
    uploadLog_->setReadOnly(true);
    g->addWidget(uploadLog_);
    v->addWidget(web, 1);
    connect(webUpdate_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) bridgeWebs_->setChecked(false);
    });
    connect(bridgeWebs_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) webUpdate_->setChecked(false);
    });
    connect(uploadLive_, &QPushButton::clicked, this, [this] { testUpload(); });
    connect(clear, &QPushButton::clicked, uploadLog_, &QPlainTextEdit::clear);
    return w;
}

QWidget* UnitsScreen::reportsTab() {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    auto* cmds = new QHBoxLayout;
    readNames_ = button(cmds, "Read Names", "readNamesButton");
    writeNames_ = button(cmds, "Write Names", "writeNamesButton");
    auto* show = button(cmds, "Show Names", "showNamesButton");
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
    cycle_->addItems({"Notepad", "Web Table", "Scroll"});
    ranks->addWidget(cycle_);
    auto* showRanksButton = button(ranks, "Show Current Ranks", "showRanksButton");
    auto* scrollAssigns = button(ranks, "Scroll Assignments", "scrollAssignmentsButton");
    auto* travellers = button(ranks, "Show Travellers", "showTravellersButton");
    auto* matchScores = button(ranks, "Show Match Scores", "showMatchScoresButton");
    displayButtons_ = {showRanksButton, scrollAssigns, travellers, matchScores};
    ranks->addStretch();
    v->addLayout(ranks);
    auto* rankingOptions = new QGroupBox("Ranking Options");
    auto* ro = new QHBoxLayout(rankingOptions);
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
            [this] { guarded("cmdShowRanks_Click", [this] { showRanks(); }); });
    connect(scrollAssigns, &QPushButton::clicked, this, [this] {
        guarded("cmdScrollAssigns_Click", [this] { showReport(publish::UnitReport::Assignments); });
    });
    connect(travellers, &QPushButton::clicked, this, [this] {
        guarded("cmdShowTravellers_Click", [this] { showReport(publish::UnitReport::Travellers); });
    });
    connect(matchScores, &QPushButton::clicked, this, [this] {
        guarded("cmdShowMatchScores_Click", [this] { showReport(publish::UnitReport::MatchScores); });
    });

    suspicious_ = list({"Section", "Board", "Suspicious Score", "SecRec", "NS", "EW"}, "suspiciousList");
    suspicious_->setColumnWidth(2, 360);
    v->addWidget(suspicious_, 1);
    auto* odd = new QHBoxLayout;
    auto* exclude = button(odd, "Exclude Ticked Emtries", "excludeTickedButton");
    auto* include = button(odd, "Include Ticked Emtries", "includeTickedButton");
    auto* print = button(odd, "Print Odd Results", "printOddButton");
    odd->addStretch();
    v->addLayout(odd);
    connect(exclude, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < suspicious_->topLevelItemCount(); ++i) {
            auto* it = suspicious_->topLevelItem(i);
            if (it->checkState(0) == Qt::Checked)
                this->shell().run().units.excluded.push_back(
                    {it->text(4).toInt(), it->text(1).toInt(), it->text(3).toInt()});
        }
        refreshSuspicious();
    });
    connect(include, &QPushButton::clicked, this, [this] {
        this->shell().run().units.excluded.clear();
        refreshSuspicious();
    });
    connect(print, &QPushButton::clicked, this,
            [this] { guarded("cmdPrintOdd_Click", [this] { printOddResults(); }); });
    return w;
}

QWidget* UnitsScreen::databaseTab() {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    auto* row = new QHBoxLayout;
    table_ = new QComboBox;
    table_->setObjectName("cboTable");
    row->addWidget(new QLabel("Table"));
    row->addWidget(table_);
    auto* print = button(row, "Print Table to Text File", "printTableButton");
    row->addStretch();
    v->addLayout(row);
    grid_ = new QTableWidget;
    grid_->setObjectName("tableGrid");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSortingEnabled(true);
    v->addWidget(grid_, 1);
    connect(table_, &QComboBox::currentIndexChanged, this, [this] { refreshTableViewer(); });
    connect(print, &QPushButton::clicked, this,
            [this] { guarded("cmdPrintTable_Click", [this] { printTable(); }); });
    return w;
}

void UnitsScreen::unitTypeChanged() {
    const std::string t = unitType_->currentText().toStdString();
    const bool bm = t == "Bridgemate";
    reset_->setVisible(bm);
    options_->setVisible(bm || t == "Veltrix");
    if (bm)
        programLabel_->setText("Bridgemate Control Software");
    else if (t == "BridgePad")
        programLabel_->setText("BridgePad Program");
    else if (t == "BridgeTab")
        programLabel_->setText("Tabulon Control Program");
    else
        programLabel_->setText(q(t + " Program"));
    QString db = t == "BridgeTab" ? "Tabulon Database" : q(t + " Database");
    tabs_->setTabText(3, db);
    table_->clear();
    for (const auto& v : units::viewerTables(t == "Veltrix")) table_->addItem(q(v.caption), q(v.table));
}

void UnitsScreen::refreshLabels() {
    auto l = units::nameSourceLabels(world().settings(), world().ctx().nbo);
    numbersLabel_->setText("Member Numbers: " + q(l.numbers));
    sourceLabel_->setText("Name Source: " + q(l.source));
}

void UnitsScreen::refreshSections() {
    section_->clear();
    section_->addItem("All");
    auto& open = world().openEvent();
    const int session = chosenSession();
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

void UnitsScreen::initialise() {
    create_->setEnabled(true);
    launch_->setEnabled(false);
    readAll_->setEnabled(false);
    readNames_->setEnabled(false);
    writeNames_->setEnabled(false);
    scores_.stop();
    numbers_.stop();
    status_->setText("Inactive");
    this->shell().run().units.polling = false;
    session_->setEnabled(world().openEvent().event().EventKind == events::kKindMultiSession);
}

void UnitsScreen::startReceiving() {
    auto& run = this->shell().run().units;
    run.polling = true;
    status_->setText("Active");
    app::unitLog(world().ctx(), "Start Receiving");
    launch_->setEnabled(true);
    readAll_->setEnabled(true);
    readNames_->setEnabled(true);
    writeNames_->setEnabled(true);
    receiveResults();
    scores_.start(3000);
    numbers_.start(6000);
}

void UnitsScreen::createDatabase() {
    auto& w = world();
    units::UnitRequest req;
    req.session = chosenSession();
    req.fromRound = updateFrom_->currentIndex() + 1;
    req.section = section_->currentIndex();
    req.members = &w.members();
    auto r = units::createUnitDatabase(w.ctx(), w.openEvent(), req);
    resetServer_->setChecked(false);
    if (!r.message.empty()) {
        shell().prompter().message(r.message, app::Icon::Warning);
        return;
    }
    session_->setEnabled(false);
    if (r.created) resetServer_->setChecked(true);
    w.store().saveSlots({w.openEvent().slot()});
    auto& run = this->shell().run().units;
    run.database = r.path;
    run.slot = w.openEvent().slot();
    poller_.reset();
    databaseEdit_->setText(q(r.path.string()));
    if (r.created) {
        names_->clear();
        namesList_.clear();
    }
    create_->setEnabled(false);
    startReceiving();
    refreshResults();
    refreshBoards();
    launch_->setFocus();
}

void UnitsScreen::updateMovement() {
    auto& w = world();
    units::UnitRequest req;
    req.session = chosenSession();
    req.fromRound = updateFrom_->currentIndex() + 1;
    req.section = section_->currentIndex();
    auto o = units::updateMovement(w.ctx(), w.openEvent(), req, units::controlProgramRunning(w.ctx()));
    if (!o) return o.show(shell().prompter());
    w.store().saveSlots({w.openEvent().slot()});
    auto& run = this->shell().run().units;
    run.database = o.message;
    run.slot = w.openEvent().slot();
    databaseEdit_->setText(q(o.message));
    create_->setEnabled(false);
}

void UnitsScreen::launchControlProgram() {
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
    QStringList args = QProcess::splitCommand(q(launch->commandLine));
    const QString exe = args.isEmpty() ? QString() : args.takeFirst();
    const app::Outcome started =
        units::controlProgramStarted(w.ctx(), *launch, QProcess::startDetached(exe, args));
    if (!started) return started.show(p);
    resetServer_->setChecked(false);
    launch_->setEnabled(false);
}

void UnitsScreen::offerSimulator() {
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
    o.stop = &stopSimulator_;
    const auto path = this->shell().run().units.database;
    simulator_ = std::thread([path, o] {
        try {
            units::simulateUnits(path, o);
        } catch (const std::exception&) {
            // The simulator stops on an error of the file; the screen goes on polling.
        }
    });
    launch_->setEnabled(false);
}

void UnitsScreen::waitForSimulator() {
    if (simulator_.joinable()) simulator_.join();
}

void UnitsScreen::readAllResults() {
    readAll_->setEnabled(false);
    auto& p = shell().prompter();
    if (!poller_)
        poller_ = std::make_unique<units::ResultPoller>(
            world().ctx(), world().openEvent(), world().standings(), this->shell().run().units.database);
    const auto r = runAsking(
        p, [&](const app::Answers& a) { return units::readAllResults(world().ctx(), *poller_, 15, a); });
    if (r) {
        if (!r->error.empty()) p.message(r->error, app::Icon::Information);
        if (!r->latest.empty()) latest_->setText(q(r->latest));
        refreshResults();
        refreshBoards();
    }
    readAll_->setEnabled(true);
}

void UnitsScreen::receiveResults() {
    auto& run = this->shell().run().units;
    if (run.database.empty()) return;
    guarded("tmrScores_Timer", [&] {
        if (!poller_)
            poller_ = std::make_unique<units::ResultPoller>(world().ctx(), world().openEvent(),
                                                            world().standings(), run.database);
        const int upTo = receiveUpTo_->currentIndex() == 0 ? 15 : receiveUpTo_->currentIndex();
        auto r = poller_->poll(upTo);
        if (!r.latest.empty()) latest_->setText(q(r.latest));
        for (const auto& a : r.anomalies) {
            auto answer = shell().prompter().ask(a.text + " - " + a.reason, app::Buttons::OkCancel,
                                                 app::Answer::Ok, app::Icon::Warning);
            if (answer == app::Answer::Cancel) break;
        }
        if (!r.stored.empty() || !r.anomalies.empty()) {
            refreshResults();
            if (tabs_->currentIndex() == 2) refreshSuspicious();
            if (tabs_->currentIndex() == 0) refreshBoards();
            if (!r.stored.empty() && ranks_->isChecked()) showRanks();
        }
    });
}

void UnitsScreen::receiveNumbers() {
    auto& run = this->shell().run().units;
    if (run.database.empty() || !run.polling) return;
    guarded("tmrNumbers_Timer", [&] {
        auto r = units::readPlayerNumbers(world().ctx(), world().openEvent(), world().names(), run.database,
                                          true, addVisitors_->isChecked());
        for (const auto& line : r.namesList) {
            namesList_.push_back(line);
            names_->appendPlainText(q(line));
        }
    });
}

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
    auto& st = w.settings();
    app::write(st, app::settings::kUnitWebHost, hostEdit_->text().toStdString());
    app::write(st, app::settings::kUnitWebUser, userEdit_->text().toStdString());
    app::write(st, app::settings::kUnitWebPage, pageEdit_->text().toStdString());
    publish::saveUnitDisplay(st, static_cast<publish::UnitDisplay>(std::max(0, cycle_->currentIndex())));
    w.store().saveSlots({w.openEvent().slot()});
    scores_.stop();
    numbers_.stop();
    shell().open<EventMenuScreen>();
}

void UnitsScreen::resetUnits() {
    auto o = units::resetUnits(world().ctx(), this->shell().run().units.database,
                               units::controlProgramRunning(world().ctx()));
    if (!o) o.show(shell().prompter());
}

void UnitsScreen::readNames() {
    auto& p = shell().prompter();
    const auto r = runAsking(p, [&](const app::Answers& a) {
        return units::readNamesFromUnits(world().ctx(), world().openEvent(), world().names(),
                                         this->shell().run().units.database, addVisitors_->isChecked(), a);
    });
    if (!r) return;
    for (const auto& line : r->numbers.namesList) {
        namesList_.push_back(line);
        names_->appendPlainText(q(line));
    }
    p.message(r->summary, app::Icon::Information);
}

void UnitsScreen::writeNames() {
    runAsking(shell().prompter(), [&](const app::Answers& a) {
        return units::writeNamesFromScreen(world().ctx(), world().openEvent(), world().names(),
                                           this->shell().run().units.database, a);
    }).show(shell().prompter());
}

void UnitsScreen::showNames() {
    auto file = world().ctx().reportsFolder / "Temp.txt";
    std::ofstream out(file);
    for (const auto& line : namesList_) out << line << "\n";
    out.close();
    showTextFile(shell(), q(file.string()), reports::PrintFont{"Courier New", 10, true}, "Names");
}

void UnitsScreen::showRanks() { showReport(publish::UnitReport::Ranks); }

void UnitsScreen::showReport(publish::UnitReport report) {
    // A display pauses the timers (and its buttons) while it is built.
    const int s = scores_.isActive() ? scores_.interval() : 0,
              n = numbers_.isActive() ? numbers_.interval() : 0;
    scores_.stop();
    numbers_.stop();
    for (auto* b : displayButtons_) b->setEnabled(false);
    struct Restore {
        UnitsScreen* self;
        int s, n;
        ~Restore() {
            for (auto* b : self->displayButtons_) b->setEnabled(true);
            if (s) self->scores_.start(s);
            if (n) self->numbers_.start(n);
        }
    } restore{this, s, n};
    auto& w = world();
    const publish::UnitRanksOptions options{optAssigns_->isChecked(), optTeamOrder_->isChecked(),
                                            optTeamOnly_->isChecked(), optExcAdjusts_->isChecked(),
                                            optOmitInPlay_->isChecked()};
    const auto out =
        publish::makeUnitDisplay({w.ctx(), w.store(), w.standings(), w.names(), w.openEvent().slot()}, report,
                                 static_cast<publish::UnitDisplay>(cycle_->currentIndex()), options);
    if (!out.message.empty()) shell().prompter().message(out.message, app::Icon::Warning);
    if (!out.ok) return;
    const QString path = q(out.path.string());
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
    if (report == publish::UnitReport::Ranks && (webUpdate_->isChecked() || bridgeWebs_->isChecked()))
        uploadLiveRanks();
}

void UnitsScreen::printOddResults() {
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

void UnitsScreen::printTable() {
    if (this->shell().run().units.database.empty())
        return shell().prompter().message("Please create database", app::Icon::Information);
    const std::string name = table_->currentData().toString().toStdString();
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

void UnitsScreen::testUpload() {
    if (!webUpdate_->isChecked() && !bridgeWebs_->isChecked())
        return shell().prompter().message("Please select Web Update or Bridgewebs Update",
                                          app::Icon::Information);
    uploadLiveRanks();
}

void UnitsScreen::uploadLiveRanks() {
    auto& w = world();
    const int slot = w.openEvent().slot();
    const auto page = publish::liveRanksPage({w.ctx(), w.store(), w.standings(), w.names(), slot});
    publish::UploadResult r;
    if (!page) {
        r.message = page.refusal().message;
    } else if (bridgeWebs_->isChecked()) {
        const auto& e = w.openEvent().event();
        const publish::BridgeWebsAccount account{app::trim(e.BWClub), app::trim(e.BWPassword)};
        r = publish::uploadLiveRanks(net::Client(publish::serviceOptions(w.settings(), warning())),
                                     w.settings(), account, page->text);
    } else {
        r = publish::uploadRanksToWebPage(
            w.settings(),
            {hostEdit_->text().toStdString(), userEdit_->text().toStdString(),
             pageEdit_->text().toStdString(), passwordEdit_->text().toStdString()},
            page->path);
    }
    if (r.ok && webUpdate_->isChecked()) uploadLog_->appendPlainText("Connected");
    for (const auto& piece : publish::logPieces(r.message)) uploadLog_->appendPlainText(q(piece));
}

void UnitsScreen::refreshResults() {
    results_->clear();
    if (!poller_ && !this->shell().run().units.database.empty())
        poller_ = std::make_unique<units::ResultPoller>(
            world().ctx(), world().openEvent(), world().standings(), this->shell().run().units.database);
    units::ResultPoller view(world().ctx(), world().openEvent(), world().standings(),
                             this->shell().run().units.database);
    for (const auto& c : view.receivedCounts()) {
        auto* it = new QTreeWidgetItem(QStringList{QString::number(c.session), q(c.section),
                                                   QString("%1").arg(c.round, 2), QString::number(c.expected),
                                                   QString("%1").arg(c.received, 3)});
        if (c.expected > 0 && c.received == c.expected) it->setBackground(4, QColor("#B0FFB0"));
        results_->addTopLevelItem(it);
    }
}

void UnitsScreen::refreshBoards() {
    boards_->clear();
    units::ResultPoller view(world().ctx(), world().openEvent(), world().standings(),
                             this->shell().run().units.database);
    for (const auto& b : view.boardsInPlay(roundInPlay_->isChecked())) {
        QStringList boards;
        for (int n : b.boards) boards << QString::number(n);
        boards_->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QString::number(b.session), q(b.table), QString::number(b.round),
                                            q(b.nsShown), q(b.ewShown), boards.join(",")}));
    }
}

void UnitsScreen::refreshSuspicious() {
    suspicious_->clear();
    for (const auto& s : units::suspiciousScores(world().openEvent(), this->shell().run().units.excluded)) {
        auto* it = new QTreeWidgetItem(QStringList{q(s.section), QString::number(s.board), q(s.text),
                                                   QString::number(s.slot), QString::number(s.reason),
                                                   QString::number(s.reason)});
        it->setCheckState(0, Qt::Unchecked);
        suspicious_->addTopLevelItem(it);
    }
}

void UnitsScreen::refreshTableViewer() {
    grid_->clear();
    grid_->setRowCount(0);
    grid_->setColumnCount(0);
    if (this->shell().run().units.database.empty() || table_->currentIndex() < 0) return;
    guarded("cboTable_Click", [&] {
        auto db = units::unitDatabase(this->shell().run().units.database)->open(true);
        const std::string name = table_->currentData().toString().toStdString();
        auto fields = db->fields(name);
        QStringList heads;
        for (const auto& f : fields) heads << q(f.name);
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
