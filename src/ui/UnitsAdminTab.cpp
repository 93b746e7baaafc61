/*
 * Builds the admin tab of the units screen and ties its controls to the settings store and the
 * world's context. Choosing a unit type writes it to both at once, then unitTypeChanged() sets the
 * program caption and which buttons show, and passes the type to the owner through onUnitType.
 * loadSettings() fills the controls from the settings, and saveSettings() writes only the host,
 * user and page back; the program and database paths are written as soon as they are chosen. The
 * web group's two tick boxes exclude each other, and uploadLiveRanks() builds the ranking page,
 * sends it to one of two destinations and logs the reply.
 */
#include "UnitsAdminTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "Asking.h"
#include "MainWindow.h"
#include "UnitSettingsScreen.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "publish/LiveRanks.h"
#include "units/UnitOptions.h"
#include "units/UnitSchema.h"
#include "units/UnitSetup.h"

namespace kestrova::ui {

UnitsAdminTab::UnitsAdminTab(Screen& screen) : ScreenTab(screen) {
    auto* v = new QVBoxLayout(this);
    auto* type = new QHBoxLayout;
    type->addWidget(new QLabel("Unit type"));
    unitType_ = new QComboBox;
    unitType_->setObjectName("cboUnitType");
    for (const auto& t : units::unitTypes()) unitType_->addItem(q(t));
    type->addWidget(unitType_);
    type->addStretch();
    v->addLayout(type);
    // This also fires for changes made in code, so setCurrentText in loadSettings rewrites the
    // type to the settings and context and runs unitTypeChanged.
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
    auto* setProgram = addButton(prog, "Set BCS Program", "setProgramButton");
    v->addLayout(prog);
    // The dialog starts in the folder of the path shown; the chosen file is saved to the settings
    // before the box is updated, and cancelling leaves both unchanged.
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
    auto* setNational = addButton(national, "Set National Player Database", "setNationalButton");
    v->addLayout(national);
    // Only the chosen file's folder is stored, and loadSettings rebuilds the shown path as that
    // folder plus a fixed file name, so a file with another name shows differently after a reload.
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
    options_ = addButton(cmds, "Set BCS Options", "optionsButton");
    reset_ = addButton(cmds, "Reset Bridgemates when BCS running", "resetButton");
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
    // Each tuple gives a caption, the address of the member that receives the new edit, and its
    // object name, so one loop builds all four rows.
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
    // The password box is masked; it is read only when uploading, and this tab neither loads nor
    // saves it.
    passwordEdit_->setEchoMode(QLineEdit::Password);
    auto* ticks = new QHBoxLayout;
    webUpdate_ = new QCheckBox("Web Update");
    webUpdate_->setObjectName("chkWebUpdate");
    bridgeWebs_ = new QCheckBox("BridgeWebs Update");
    bridgeWebs_->setObjectName("chkBridgeWebs");
    ticks->addWidget(webUpdate_);
    ticks->addWidget(bridgeWebs_);
    uploadLive_ = addButton(ticks, "Test Upload", "testUploadButton");
    auto* clear = addButton(ticks, "Clear Log", "clearLogButton");
    g->addLayout(ticks);
    uploadLog_ = new QPlainTextEdit;
    uploadLog_->setObjectName("uploadLog");
    uploadLog_->setReadOnly(true);
    g->addWidget(uploadLog_);
    v->addWidget(web, 1);
    // Ticking one box clears the other, so at most one is ticked, though both may be clear.
    connect(webUpdate_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) bridgeWebs_->setChecked(false);
    });
    connect(bridgeWebs_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) webUpdate_->setChecked(false);
    });
    connect(uploadLive_, &QPushButton::clicked, this, [this] { testUpload(); });
    connect(clear, &QPushButton::clicked, uploadLog_, &QPlainTextEdit::clear);
}

void UnitsAdminTab::loadSettings() {
    auto& st = world().settings();
    // setCurrentText emits no signal when the text is already current, so unitTypeChanged is
    // called explicitly. The shown database path is the stored folder, or a fixed default folder,
    // plus a fixed file name.
    unitType_->setCurrentText(q(units::unitType(st)));
    unitTypeChanged();
    programEdit_->setText(q(units::controlProgramPath(world().ctx())));
    nationalEdit_->setText(
        q(app::read(st, app::settings::kUnitPlayerDatabaseFolder, "C:\\Bridgemate") + "\\BMPlayerDB.mdb"));
    hostEdit_->setText(q(app::read(st, app::settings::kUnitWebHost)));
    userEdit_->setText(q(app::read(st, app::settings::kUnitWebUser)));
    pageEdit_->setText(q(app::read(st, app::settings::kUnitWebPage)));
}

void UnitsAdminTab::saveSettings() {
    auto& st = world().settings();
    app::write(st, app::settings::kUnitWebHost, hostEdit_->text().toStdString());
    app::write(st, app::settings::kUnitWebUser, userEdit_->text().toStdString());
    app::write(st, app::settings::kUnitWebPage, pageEdit_->text().toStdString());
}

// The reset button shows only for the type tested in bm, and the options button for that type and
// one other. The caption is chosen by type, and any other type gets its name plus " Program", so a
// type "X" shows "X Program". onUnitType is called last, and only if set.
void UnitsAdminTab::unitTypeChanged() {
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
    if (onUnitType) onUnitType(t);
}

void UnitsAdminTab::refreshLabels() {
    // Both captions come from the settings and the context, so they follow changes made elsewhere
    // only when this is called again.
    auto l = units::nameSourceLabels(world().settings(), world().ctx().nbo);
    numbersLabel_->setText("Member Numbers: " + q(l.numbers));
    sourceLabel_->setText("Name Source: " + q(l.source));
}

// Works like the options screen's OK: the running check is made first, questions go through
// runAsking, and only a failure is reported.
void UnitsAdminTab::resetUnits() {
    const bool running = units::controlProgramRunning(world().ctx());
    auto o = runAsking(shell().prompter(), [&](const app::Answers& a) {
        return units::resetUnits(world().ctx(), this->shell().run().units.database, running, a);
    });
    if (!o) o.show(shell().prompter());
}

// With neither box ticked the user is told, and nothing is built or sent.
void UnitsAdminTab::testUpload() {
    if (!webUpdate_->isChecked() && !bridgeWebs_->isChecked())
        return shell().prompter().message("Please select Web Update or Bridgewebs Update",
                                          app::Icon::Information);
    uploadLiveRanks();
}

bool UnitsAdminTab::webUpdateTicked() const { return webUpdate_->isChecked() || bridgeWebs_->isChecked(); }

// If the ranking page cannot be built, its refusal message becomes the result and nothing is sent.
// The results-pages box takes precedence: its account is the open event's club fields, trimmed,
// and it sends the page text. Otherwise the page file at page->path goes to the web page given by
// the four boxes.
void UnitsAdminTab::uploadLiveRanks() {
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
    // "Connected" is logged only after a successful web page upload; the reply is then split by
    // logPieces, and each piece is logged on its own line.
    if (r.ok && webUpdate_->isChecked()) uploadLog_->appendPlainText("Connected");
    for (const auto& piece : publish::logPieces(r.message)) uploadLog_->appendPlainText(q(piece));
}

}  // namespace kestrova::ui
