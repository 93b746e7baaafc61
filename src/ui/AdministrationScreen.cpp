/*
 * Lets the scorer change the four data files, set the report and mail options, and run backup,
 * restore, tidy-up, log, update, fault-report and reset commands. Four read-only fields show the
 * data file paths. They change only through changeFile or setFolderWithFiles, and both of these
 * set `changed_`; ok() reads that flag to decide whether events::switchDataFiles must run. Most
 * commands wrap their events call in guarded and runAsking, then show the resulting Outcome
 * through the shell's prompter. The two checkboxes save at once when clicked, while the recipient
 * is saved only by ok().
 */
#include "AdministrationScreen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Asking.h"
#include "MainWindow.h"
#include "ReportViewers.h"
#include "SendMailScreen.h"
#include "UnitsScreen.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "platform/Platform.h"
#include "publish/Mail.h"

namespace fs = std::filesystem;

namespace kestrova::ui {

AdministrationScreen::AdministrationScreen(MainWindow& shell) : Screen(shell, "frmAdministration") {
    setGuideSection("backups-and-restores");
    setScalesOnResize(false);
    setWindowTitle(caption());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());

    // Row `i` here is index `i` of events::DataFiles, because shownFiles reads `files_[i]` into
    // `f[i]` and showFiles writes the other way. Reordering these rows would pair each path with
    // the wrong file.
    auto* filesBox = new QGroupBox("Data Files");
    auto* grid = new QGridLayout(filesBox);
    const char* captions[] = {"Change Events File", "Change Boards File", "Change Contracts File",
                              " Change Names File"};
    const char* names[] = {"changeEventsButton", "changeBoardsButton", "changeContractsButton",
                           "changeNamesButton"};
    for (int i = 0; i < 4; ++i) {
        files_[static_cast<size_t>(i)] = new QLineEdit;
        files_[static_cast<size_t>(i)]->setReadOnly(true);
        files_[static_cast<size_t>(i)]->setObjectName(QString("dataFile%1").arg(i));
        auto* b = new QPushButton(captions[i]);
        b->setObjectName(names[i]);
        // Capturing `i` by value ties each button to its own field; changeFile uses it as the
        // index into `files_`.
        connect(b, &QPushButton::clicked, this, [this, i] { changeFile(i); });
        grid->addWidget(b, i, 0);
        grid->addWidget(files_[static_cast<size_t>(i)], i, 1);
    }
    auto* setFolder = new QPushButton("Set Folder with files (Prefix set)");
    setFolder->setObjectName("setFolderButton");
    connect(setFolder, &QPushButton::clicked, this, [this] { setFolderWithFiles(); });
    grid->addWidget(setFolder, 4, 0);
    auto* prefixRow = new QHBoxLayout;
    prefixRow->addWidget(new QLabel("Prefix"));
    // This is only the initial text. setFolderWithFiles reads it, trimmed, each time it runs, so
    // an edit here does nothing until that button is pressed.
    prefix_ = new QLineEdit("Wex");
    prefix_->setObjectName("prefixEdit");
    prefix_->setMaximumWidth(120);
    prefixRow->addWidget(prefix_);
    prefixRow->addWidget(new QLabel("The files must obviously be consistent with the same data source"));
    prefixRow->addStretch();
    grid->addLayout(prefixRow, 4, 1);
    layout->addWidget(filesBox);

    // The choices are read once, when the screen is built. Reopening the screen is what shows
    // values saved elsewhere since then.
    auto choices = events::adminChoices(world().ctx());
    auto* optionsBox = new QGroupBox("Options");
    auto* options = new QGridLayout(optionsBox);
    pcBrowser_ = new QCheckBox("Show reports in the PC's default browser");
    pcBrowser_->setObjectName("chkPCBrowser");
    pcBrowser_->setChecked(choices.pcBrowser);
    // `clicked` fires only on a user's click and not on the setChecked above, so building the
    // screen saves nothing. A click saves at once, and Cancel does not undo it.
    connect(pcBrowser_, &QCheckBox::clicked, this,
            [this](bool on) { events::savePcBrowser(world().ctx(), on); });
    mapi_ = new QCheckBox("Send e-mail through the PC's default mail program");
    mapi_->setObjectName("chkMAPI");
    mapi_->setChecked(choices.mailProgram);
    connect(mapi_, &QCheckBox::clicked, this,
            [this](bool on) { events::saveMailProgram(world().ctx(), on); });
    options->addWidget(pcBrowser_, 0, 0, 1, 2);
    options->addWidget(mapi_, 1, 0, 1, 2);
    auto* recipientLabel = new QLabel(q("Recipient (default: " + events::defaultFaultRecipient() + ")"));
    recipientLabel->setObjectName("recipientLabel");
    recipient_ = new QLineEdit(q(choices.recipient));
    recipient_->setObjectName("recipientEdit");
    options->addWidget(recipientLabel, 2, 0);
    options->addWidget(recipient_, 2, 1);
    layout->addWidget(optionsBox);

    auto* row1 = new QHBoxLayout;
    commandButton(row1, "Backup Data", "backupButton", [this] { backupData(); });
    commandButton(row1, "Restore Data", "restoreButton", [this] { restoreData(); });
    commandButton(row1, "Tidy Up Folders", "tidyButton", [this] { tidyFolders(); });
    commandButton(row1, "Print Log", "printLogButton", [this] { printLog(); });
    commandButton(row1, "Print Bridgemate Log", "printBridgemateLogButton", [this] { printControlLog(); });
    layout->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    commandButton(row2, "Check for Updates", "checkUpdatesButton", [this] { checkForUpdates(); });
    faultReport_ =
        commandButton(row2, "Email Fault Report", "faultReportButton", [this] { emailFaultReport(); });
    commandButton(row2, "Reset Reg Defaults", "resetButton", [this] { resetDefaults(); });
    layout->addLayout(row2);
    layout->addStretch();
    auto* row3 = new QHBoxLayout;
    row3->addStretch();
    commandButton(row3, "OK", "okButton", [this] { ok(); });
    commandButton(row3, "Cancel", "cancelButton", [this] { cancel(); });
    layout->addLayout(row3);

    // This shows the files in force without setting `changed_`, so pressing OK with nothing
    // changed skips switchDataFiles.
    showFiles(events::currentDataFiles(world().ctx()));
}

events::DataFiles AdministrationScreen::shownFiles() const {
    events::DataFiles f;
    for (size_t i = 0; i < 4; ++i) f[i] = files_[i]->text().toStdString();
    return f;
}

void AdministrationScreen::showFiles(const events::DataFiles& files) {
    for (size_t i = 0; i < 4; ++i) files_[i]->setText(q(files[i].string()));
}

// Cancelling the file dialog leaves both the field and `changed_` untouched. The dialog starts in,
// and remembers, the folder kept under kLastAdminExportFolder.
void AdministrationScreen::changeFile(int file) {
    auto chosen = app::chooseFileKeepingFolder(shell().prompter(), world().settings(),
                                               app::settings::kLastAdminExportFolder,
                                               world().ctx().programFolder.string(), "Select Data File",
                                               "Data Files (*.dat)|*.dat|All Files (*.*)|*.*");
    if (!chosen) return;
    files_[static_cast<size_t>(file)]->setText(q(*chosen));
    changed_ = true;
}

void AdministrationScreen::setFolderWithFiles() {
    auto& s = world().settings();
    std::string prefix = prefix_->text().trimmed().toStdString();
    auto names = events::prefixedDataFileNames(prefix);
    std::string title =
        "Select a folder containing \n" + names[0] + ", " + names[1] + ", " + names[2] + ", " + names[3];
    // The folder is asked for again only when dataFilesInFolder ends declined. The loop stops on a
    // cancelled or empty choice, when guarded reports false, on success, or after showing any
    // other refusal.
    for (;;) {
        std::string start =
            app::read(s, app::settings::kLastAdministrationFolder, world().ctx().programFolder.string());
        auto chosen = shell().prompter().chooseFolder(title, start);
        if (!chosen || chosen->empty()) return;
        // The folder is remembered before it is checked, so the next dialog starts at the last
        // folder tried even if that folder was rejected.
        app::write(s, app::settings::kLastAdministrationFolder, *chosen);
        // The result needs a value before the guarded lambda assigns it. That value is never read,
        // because a false from guarded returns straight away.
        app::Expected<events::DataFiles> files = app::Outcome::declined();
        if (!guarded("cmdSetFolder_Click", [&] {
                files = runAsking(shell().prompter(), [&](const app::Answers& a) {
                    return events::dataFilesInFolder(*chosen, prefix, a);
                });
            }))
            return;
        if (files.ok()) {
            showFiles(*files);
            changed_ = true;
            return;
        }
        // A decline means the scorer answered no to a question asked during the check, so another
        // folder is offered. Any other refusal ends the choice after it is shown.
        if (!files.refusal().wasDeclined()) {
            files.refusal().show(shell().prompter());
            return;
        }
    }
}

void AdministrationScreen::backupData() {
    app::Outcome o;
    if (guarded("cmdBackup_Click", [&] {
            o = runAsking(shell().prompter(),
                          [&](const app::Answers& a) { return events::backupDataFiles(world().ctx(), a); });
        }))
        o.show(shell().prompter());
}

// Only the kNotABackupFolder outcome brings the folder dialog back, after its message has been
// shown. Every other outcome ends the restore once it has been shown.
void AdministrationScreen::restoreData() {
    auto& p = shell().prompter();
    for (;;) {
        auto chosen =
            p.chooseFolder("Select Folder containing Backup Files", world().ctx().backupsFolder.string());
        if (!chosen || chosen->empty()) return;
        app::Outcome o;
        if (!guarded("cmdRestore_Click", [&] {
                o = runAsking(p, [&](const app::Answers& a) {
                    return events::restoreFromBackup(world().ctx(), *chosen, world().store(), a);
                });
            }))
            return;
        o.show(p);
        // A folder that is not a whole backup: another is chosen.
        if (o.message != events::kNotABackupFolder) return;
    }
}

void AdministrationScreen::tidyFolders() {
    app::Outcome o;
    if (guarded("cmdTidy_Click", [&] {
            o = runAsking(shell().prompter(),
                          [&](const app::Answers& a) { return events::tidyFolders(world().ctx(), a); });
        }))
        o.show(shell().prompter());
}

// Both logs are shown in a fixed-width font, so that their columns line up.
void AdministrationScreen::showText(const fs::path& file, const QString& title) {
    showTextFile(shell(), q(file.string()), reports::PrintFont{"Courier New", 10, true}, title);
}

void AdministrationScreen::printLog() {
    auto log = events::unitLog(world().ctx());
    // When there is no log to show, the refusal is shown in place of the viewer.
    if (!log) return log.refusal().show(shell().prompter());
    showText(*log, "Log");
}

void AdministrationScreen::printControlLog() {
    auto log = events::controlSoftwareLog(world().ctx());
    if (!log) return log.refusal().show(shell().prompter());
    showText(*log, "Bridgemate Log");
}

// When an update is found, the download location is opened externally. If openExternal is unset or
// returns false, the location is given in a warning instead. The program then unloads all its
// screens in both cases.
void AdministrationScreen::checkForUpdates() {
    events::UpdateCheck check;
    if (!guarded("cmdUpdate_Click", [&] {
            check = runAsking(shell().prompter(), [&](const app::Answers& a) {
                return events::checkForUpdates(world().ctx(), net::Client(), a);
            });
        }))
        return;
    // With no update found, only the check's own outcome is shown, and the program keeps running.
    if (!check.update) return check.outcome.show(shell().prompter());
    QString location = q(events::downloadLocation(world().ctx()));
    if (!shell().openExternal || !shell().openExternal(location))
        shell().prompter().message(
            "You can download new version of this application manually at " + location.toStdString(),
            app::Icon::Warning);
    shell().unloadAll();
}

// The fault report goes to the recipient as typed, even before OK saves it. It carries the unit
// database of the current run.
void AdministrationScreen::emailFaultReport() {
    auto mail = events::faultReport(world().ctx(), recipient_->text().toStdString(),
                                    this->shell().run().units.database);
    if (!mail) return mail.refusal().show(shell().prompter());
    // Each warning is shown on its own, before the send screen opens with the draft.
    for (const auto& w : mail->warnings) shell().prompter().message(w, app::Icon::Warning);
    emailSend(shell(), publish::draftFor({mail->recipient}, mail->subject, mail->attachments),
              screenOf<AdministrationScreen>());
}

void AdministrationScreen::resetDefaults() {
    app::Outcome o;
    if (guarded("cmdReset_Click", [&] {
            o = runAsking(shell().prompter(),
                          [&](const app::Answers& a) { return events::resetSettings(world().ctx(), a); });
        }))
        o.show(shell().prompter());
}

// ok() switches the data files only when a field was changed. On success it reopens the store and
// clears `changed_`. On a decline it goes on to save the recipient and return to the main menu,
// with the old files still in force. Any other refusal is shown, and the screen stays open so the
// paths can be corrected.
void AdministrationScreen::ok() {
    auto& w = world();
    if (changed_) {
        app::Outcome o;
        if (!guarded("cmdOK_Click", [&] {
                o = runAsking(shell().prompter(), [&](const app::Answers& a) {
                    return events::switchDataFiles(w.ctx(), shownFiles(), a);
                });
            }))
            return;
        // The store is reopened only after the switch succeeded, so the program never reads from a
        // half-switched set of files.
        if (o.ok) {
            w.reopenStore();
            changed_ = false;
        } else if (!o.wasDeclined()) {
            o.show(shell().prompter());
            return;
        }
    }
    events::saveRecipient(w.ctx(), recipient_->text().toStdString());
    shell().savePosition();
    shell().showMainMenu();
}

// Cancel discards the edited paths and the recipient, but not the checkbox choices, which were
// saved when they were clicked.
void AdministrationScreen::cancel() { shell().showMainMenu(); }

}  // namespace kestrova::ui
