/*
 * Manages a club's direct credit files of masterpoint awards and prints masterpoint certificates.
 * The three lists run left to right: the credit files in the credit folder, the events inside the
 * selected file, and the current multi-section or multi-session events that can be added. The file
 * commands stay disabled until Set DC FileName has saved the settings and named the current file.
 * Each command rebuilds CreditSettings from the stored settings plus the club name, number and
 * prefix typed on the screen, and reads the serial and certificate counters fresh from the credit
 * folder.
 */
#include "MasterpointsScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Asking.h"
#include "MainWindow.h"
#include "ReportViewers.h"
#include "SendMailScreen.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/Messages.h"

namespace kestrova::ui {

MasterpointsScreen::MasterpointsScreen(MainWindow& shell) : Screen(shell, "frmMasterpoints") {
    setGuideSection("masterpoints-and-credit-files");
    setScalesOnResize(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());
    // creditSettings skips any edit not yet created, so this call gives the stored values that
    // seed the fields below.
    const auto s = creditSettings();

    auto* top = new QFormLayout;
    clubName_ = new QLineEdit(q(s.clubName));
    clubName_->setObjectName("clubNameEdit");
    clubNumber_ = new QLineEdit(q(s.clubNumber));
    clubNumber_->setObjectName("clubNumberEdit");
    top->addRow("Club Name", clubName_);
    top->addRow("Club Number", clubNumber_);
    layout->addLayout(top);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel("Direct Credit Files"), 0, 0);
    lists->addWidget(new QLabel("Events in the Direct Credit File"), 0, 1);
    lists->addWidget(new QLabel("Current Events"), 0, 2);
    files_ = new QListWidget;
    files_->setObjectName("filesList");
    fileEvents_ = new QListWidget;
    fileEvents_->setObjectName("fileEventsList");
    events_ = new QListWidget;
    events_->setObjectName("eventsList");
    lists->addWidget(files_, 1, 0);
    lists->addWidget(fileEvents_, 1, 1);
    lists->addWidget(events_, 1, 2);
    layout->addLayout(lists, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("DC File"));
    fileName_ = new QLabel;
    fileName_->setObjectName("fileNameLabel");
    row->addWidget(fileName_, 1);
    row->addWidget(new QLabel("Serial No"));
    serial_ = new QLineEdit;
    serial_->setObjectName("serialEdit");
    serial_->setMaximumWidth(70);
    row->addWidget(serial_);
    layout->addLayout(row);

    auto* certs = new QHBoxLayout;
    certs->addWidget(new QLabel("Output To"));
    outputTo_ = new QComboBox;
    outputTo_->setObjectName("outputToCombo");
    outputTo_->addItems({"Screen", "Printer"});
    certs->addWidget(outputTo_);
    nonNbo_ = new QCheckBox("Non EBU ");
    nonNbo_->setObjectName("nonNboCheck");
    certs->addWidget(nonNbo_);
    certs->addWidget(new QLabel("Prefix"));
    prefix_ = new QLineEdit(q(s.certificatePrefix));
    prefix_->setObjectName("prefixEdit");
    prefix_->setMaximumWidth(60);
    certs->addWidget(prefix_);
    certs->addWidget(new QLabel("Start No"));
    startNo_ = new QLineEdit;
    startNo_->setObjectName("startNoEdit");
    startNo_->setMaximumWidth(70);
    certs->addWidget(startNo_);
    certs->addStretch();
    layout->addLayout(certs);
    auto* hint = new QLabel("Confirm Serial No or Start No changes using the Enter/Return key");
    hint->setObjectName("hintLabel");
    layout->addWidget(hint);

    auto* buttons = new QHBoxLayout;
    commandButton(buttons, "Set DC FileName", "setFileNameButton", [this] { setFileName(); });
    // fileCommands_ collects the four commands that need a named credit file. Setting the file
    // name, printing certificates, processing rejects and Return stay enabled throughout.
    fileCommands_.push_back(commandButton(buttons, "Add to DC File", "addButton", [this] { addToFile(); }));
    fileCommands_.push_back(
        commandButton(buttons, "Finalise DC File", "finaliseButton", [this] { finalise(); }));
    fileCommands_.push_back(
        commandButton(buttons, "Delete from DC File", "deleteButton", [this] { deleteFromFile(); }));
    fileCommands_.push_back(
        commandButton(buttons, "Email DC File to EBU", "emailButton", [this] { emailFile(); }));
    commandButton(buttons, "Print MP Certificates", "certificatesButton", [this] { printCertificates(); });
    commandButton(buttons, "Process Rejects File", "rejectsButton", [this] { processRejects(); });
    commandButton(buttons, "Return", "returnButton", [this] { this->shell().showMainMenu(); });
    layout->addLayout(buttons);
    enableFileCommands(false);

    // Only multi-section and multi-session events are listed. Each item keeps its slot as UserRole
    // data, and its label pads the slot to three characters, so slot 7 reads "  7  name  date".
    guarded("Form_Load", [&] {
        masterpoints::Counters counters(s.folder, world().store().io());
        serial_->setText(QString::number(counters.serial()));
        startNo_->setText(QString::number(counters.nextCertificate()));
        const auto list = events::loadEventList(world().openEvent());
        for (const auto& r : list.rows) {
            if (r.kind != events::kKindMultiSection && r.kind != events::kKindMultiSession) continue;
            auto* item =
                new QListWidgetItem(q(app::padLeft(std::to_string(r.slot), 3) + "  " +
                                      r.cells[events::kColEventName] + "  " + r.cells[events::kColDate]),
                                    events_);
            item->setData(Qt::UserRole, r.slot);
        }
        listFiles();
    });
    // Selecting a file lists its events. Changes to the serial or start number take effect only
    // when Return is pressed in that field.
    connect(files_, &QListWidget::currentRowChanged, this, [this] { listFileEvents(); });
    connect(serial_, &QLineEdit::returnPressed, this, [this] { changeSerial(); });
    connect(startNo_, &QLineEdit::returnPressed, this, [this] { changeStartNo(); });
}

// The edits override the stored club name, number and prefix, so each command uses what is typed
// even before anything is saved.
masterpoints::CreditSettings MasterpointsScreen::creditSettings() {
    auto s = masterpoints::CreditSettings::load(world().settings(), world().ctx().programFolder,
                                                world().ctx().nbo);
    if (clubName_) s.clubName = app::trim(clubName_->text().toStdString());
    if (clubNumber_) s.clubNumber = app::trim(clubNumber_->text().toStdString());
    if (prefix_) s.certificatePrefix = app::trim(prefix_->text().toStdString());
    return s;
}

void MasterpointsScreen::enableFileCommands(bool on) {
    for (auto* b : fileCommands_) b->setEnabled(on);
}

void MasterpointsScreen::listFiles() {
    files_->clear();
    // Clearing the list drops the current row, so the file-events list is emptied through
    // currentRowChanged.
    for (const auto& name : masterpoints::listDCFiles(creditSettings())) files_->addItem(q(name));
}

// The selected file is read whole and parsed. Each event line keeps its date in UserRole and its
// name in UserRole + 1 for deleteFromFile. The "Finalised" line carries no data, so it cannot be
// chosen for deletion.
void MasterpointsScreen::listFileEvents() {
    fileEvents_->clear();
    auto* item = files_->currentItem();
    if (!item) return;
    guarded("lstFiles_Click", [&] {
        std::vector<uint8_t> bytes;
        world().store().io().readWhole(creditSettings().folder / item->text().toStdString(), bytes);
        const auto contents = masterpoints::listDCFileEvents(std::string(bytes.begin(), bytes.end()));
        for (const auto& e : contents.events) {
            auto* line =
                new QListWidgetItem(q(e.date + "  " + e.name + "  " + std::to_string(e.all)), fileEvents_);
            line->setData(Qt::UserRole, q(e.date));
            line->setData(Qt::UserRole + 1, q(e.name));
        }
        if (contents.finalised) fileEvents_->addItem("Finalised");
    });
}

void MasterpointsScreen::setFileName() {
    guarded("cmdSetFileName_Click", [&] {
        auto s = creditSettings();
        s.save(world().settings());
        masterpoints::Counters counters(s.folder, world().store().io());
        const int serial = counters.serial();
        serial_->setText(QString::number(serial));
        fileName_->setText(q(masterpoints::creditFileName(s, serial)));
        enableFileCommands(true);
    });
}

// Warns and gives nothing when no current event is selected. Otherwise it retrieves that event,
// answering any questions through the prompter, and gives its slot only when the retrieval
// succeeded.
std::optional<int> MasterpointsScreen::openChosenEvent() {
    auto& p = shell().prompter();
    auto* item = events_->currentItem();
    if (!item) {
        p.message(events::kSelectAnEvent, app::Icon::Warning);
        return std::nullopt;
    }
    const int slot = item->data(Qt::UserRole).toInt();
    const auto opened = runAsking(
        p, [&](const app::Answers& a) { return events::retrieveEvent(world().openEvent(), slot, a); });
    if (!opened) {
        opened.show(p);
        return std::nullopt;
    }
    return slot;
}

void MasterpointsScreen::addToFile() {
    auto& p = shell().prompter();
    // This check comes before any event is retrieved, so an empty list never reaches
    // openChosenEvent.
    if (events_->count() == 0) {
        p.message("Current Event List Empty", app::Icon::Warning);
        return;
    }
    guarded("cmdAdd_Click", [&] {
        auto& w = world();
        const auto chosen = openChosenEvent();
        if (!chosen) return;
        const int slot = *chosen;
        const auto s = creditSettings();
        // The settings are saved first, so the file is written with the club details currently
        // typed.
        s.save(w.settings());
        const auto o = app::runAsking(p, [&](const app::Answers& a) {
            return masterpoints::addToDCFile(w.store(), slot, w.standings(), w.names(), s, w.store().io(), a);
        });
        o.show(p);
        listFiles();
        // The file named on the label is reselected, which lists its events again; when that file
        // is not in the list, nothing is selected.
        const auto found = files_->findItems(fileName_->text(), Qt::MatchExactly);
        if (!found.isEmpty()) files_->setCurrentItem(found.front());
    });
}

void MasterpointsScreen::finalise() {
    guarded("cmdFinalise_Click", [&] {
        // Finalising works from the settings, not from the selected file, and then both lists are
        // rebuilt.
        app::runAsking(shell().prompter(), [&](const app::Answers& a) {
            return masterpoints::finaliseDCFile(creditSettings(), world().store().io(), a);
        }).show(shell().prompter());
        listFiles();
        listFileEvents();
    });
}

void MasterpointsScreen::deleteFromFile() {
    auto* item = fileEvents_->currentItem();
    // An item without date data, such as the "Finalised" line, counts as no selection.
    if (!item || !item->data(Qt::UserRole).isValid()) {
        shell().prompter().message(events::kSelectAnEvent, app::Icon::Warning);
        return;
    }
    guarded("cmdDelete_Click", [&] {
        app::runAsking(shell().prompter(), [&](const app::Answers& a) {
            return masterpoints::deleteFromDCFile(creditSettings(), world().store().io(),
                                                  item->data(Qt::UserRole).toString().toStdString(),
                                                  item->data(Qt::UserRole + 1).toString().toStdString(), a);
        }).show(shell().prompter());
        listFileEvents();
    });
}

void MasterpointsScreen::emailFile() {
    auto& p = shell().prompter();
    // The mail uses the file selected in the list, not the one named on the DC File label.
    auto* item = files_->currentItem();
    if (!item) {
        p.message("Error - No Direct Credit File has been selected", app::Icon::Warning);
        return;
    }
    guarded("cmdEmail_Click", [&] {
        const auto s = creditSettings();
        const auto draft = publish::dcFileMail(world().settings(), world().store().io(),
                                               s.folder / item->text().toStdString(), s.clubName);
        if (!draft) {
            draft.refusal().show(p);
            return;
        }
        // Through the common send: the send-mail screen, or the PC's mail program when chosen.
        emailSend(shell(), *draft, screenOf<MasterpointsScreen>());
    });
}

void MasterpointsScreen::printCertificates() {
    auto& p = shell().prompter();
    guarded("cmdPrintCertificates_Click", [&] {
        auto& w = world();
        const auto chosen = openChosenEvent();
        if (!chosen) return;
        const int slot = *chosen;
        const auto s = creditSettings();
        s.save(w.settings());
        // The counters advance while the certificates are produced, and the next free number is
        // then shown in Start No.
        masterpoints::Counters counters(s.folder, w.store().io());
        auto text = masterpoints::certificatesOfEvent(w.store(), slot, w.standings(), w.names(), s, counters,
                                                      nonNbo_->isChecked());
        if (!text) {
            text.refusal().show(p);
            return;
        }
        startNo_->setText(QString::number(counters.nextCertificate()));
        outputCertificates(*text);
    });
}

void MasterpointsScreen::outputCertificates(const std::string& text) {
    // The choice is matched by its text, so only "Printer" prints and anything else goes to the
    // screen.
    const bool printer = outputTo_->currentText() == "Printer";
    outputText(shell(), world().ctx().reportsFolder / "MPCertificates.txt", text, reports::PrintFont{},
               "MP Certificates", printer ? TextOutput::Printer : TextOutput::Screen, choosePrinter);
}

void MasterpointsScreen::processRejects() {
    auto& p = shell().prompter();
    guarded("cmdRejects_Click", [&] {
        auto& w = world();
        // The chooser starts in the program folder or in the last folder used, which it keeps
        // under kLastRejectsFolder.
        const auto file = app::chooseFileKeepingFolder(p, w.settings(), app::settings::kLastRejectsFolder,
                                                       w.ctx().programFolder.string(), "Process Rejects File",
                                                       "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*");
        if (!file) return;  // a cancelled chooser is silent
        const auto s = creditSettings();
        s.save(w.settings());
        masterpoints::Counters counters(s.folder, w.store().io());
        // The heading follows the country of the open event (England when none is open).
        const std::string country = w.openEvent().slot() > 0 ? w.openEvent().event().Country : "";
        // The same counters number the reject certificates, and the field below shows where they
        // stopped.
        const auto text = masterpoints::writeRejectCertificates(w.store().io(), *file, country, s, counters);
        if (!text) {
            text.refusal().show(p);
            return;
        }
        startNo_->setText(QString::number(counters.nextCertificate()));
        outputCertificates(*text);
    });
}

void MasterpointsScreen::changeSerial() {
    auto& p = shell().prompter();
    // The question defaults to No. Declining keeps the typed text in the field without storing it.
    if (p.ask("Change the Serial Number?", app::Buttons::YesNo, app::Answer::No, app::Icon::Question) !=
        app::Answer::Yes)
        return;
    guarded("txtSerialNo_KeyPress", [&] {
        masterpoints::Counters counters(creditSettings().folder, world().store().io());
        counters.setSerial(serial_->text().toStdString()).show(p);
        // The field is reset to the counter's value, so typed text that is refused reverts to the
        // current serial.
        serial_->setText(QString::number(counters.serial()));
    });
}

void MasterpointsScreen::changeStartNo() {
    auto& p = shell().prompter();
    if (p.ask("Change the Next Certificate Number?", app::Buttons::YesNo, app::Answer::No,
              app::Icon::Question) != app::Answer::Yes)
        return;
    guarded("txtStartNo_KeyPress", [&] {
        masterpoints::Counters counters(creditSettings().folder, world().store().io());
        counters.setNextCertificate(startNo_->text().toStdString()).show(p);
        // As with the serial, refused input reverts to the stored next-certificate number.
        startNo_->setText(QString::number(counters.nextCertificate()));
    });
}

}  // namespace kestrova::ui
