/*
 * The publishing screen for the open event. It offers a BridgeWebs upload with the club and
 * password, NBO file creation, mail, website links and a connection check. The widgets start from
 * the event record, the settings and the shell's run flags, and returnToReports writes the tick
 * states back before going to ReportsScreen. The NBO defaults to "EBU" when the context has none,
 * and it names the captions, the file kind and the NBO website. uploadResults stores the typed
 * account in the event before going online, and chooseCalendarEntry lets the user pick which
 * calendar entry the results attach to.
 */
#include "InternetScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Asking.h"
#include "MainWindow.h"
#include "ReportsScreen.h"
#include "SendMailScreen.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "platform/Platform.h"
#include "publish/BridgeWebs.h"
#include "publish/BridgeWebsFile.h"
#include "publish/Internet.h"
#include "publish/Mail.h"
#include "publish/Usebio.h"
#include "reports/EventShape.h"

namespace fs = std::filesystem;

namespace kestrova::ui {

namespace {

/// The kind of file the NBO takes, for the command's caption.
std::string nboFileKind(const std::string& nbo) {
    // Any other NBO, including an unknown one, gets " XML File".
    if (nbo == "EBU") return " UMS File";
    if (nbo == "WBU") return " Masterpoints File";
    if (nbo == "SBU") return " MEMPAD File";
    return " XML File";
}

// Builds a named check box that starts in the given state.
QCheckBox* tick(const QString& text, const char* name, bool on) {
    auto* c = new QCheckBox(text);
    c->setObjectName(name);
    c->setChecked(on);
    return c;
}

}  // namespace

InternetScreen::InternetScreen(MainWindow& shell) : Screen(shell, "frmInternet") {
    setGuideSection("publishing-results");
    setScalesOnResize(false);
    setWindowTitle(caption());
    auto& w = world();
    auto& set = w.settings();
    // The event record of the open slot. It gives the BridgeWebs account, the event date and the
    // event kind.
    const auto& e = w.store().slot(w.openEvent().slot()).event;
    const std::string nbo = w.ctx().nbo.empty() ? "EBU" : w.ctx().nbo;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());

    // The frame caption is the trimmed club name in upper case, fixed when the screen is built.
    auto* bw = new QGroupBox(q("Bridgewebs: " + app::toUpper(app::trim(e.BWClub))));
    bw->setObjectName("bridgeWebsFrame");
    auto* bwGrid = new QGridLayout(bw);
    club_ = new QLineEdit(q(app::trim(e.BWClub)));
    club_->setObjectName("clubEdit");
    // The club is limited to 25 characters and the password to 15.
    club_->setMaxLength(25);
    password_ = new QLineEdit(q(app::trim(e.BWPassword)));
    password_->setObjectName("passwordEdit");
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(15);
    bwGrid->addWidget(new QLabel("Club"), 0, 0);
    bwGrid->addWidget(club_, 0, 1);
    bwGrid->addWidget(new QLabel("Password"), 1, 0);
    bwGrid->addWidget(password_, 1, 1);
    auto* bwButtons = new QHBoxLayout;
    commandButton(bwButtons, "Create/Upload       Bridgewebs CSV File", "bwCsvButton",
                  [this] { uploadResults(false); });
    commandButton(bwButtons, "Create/Upload UMS File (For Teams NGS)", "bwUmsButton",
                  [this] { uploadResults(true); });
    commandButton(bwButtons, "Go to BridgeWebs Club WebSite", "bwSiteButton", [this] { goToBridgeWebs(); });
    bwGrid->addLayout(bwButtons, 2, 0, 1, 2);
    // The two "Open ... File" ticks come from the shell's run state, not from settings, so they
    // last only for the program run.
    openBw_ = tick("Open BW File (Test purposes)", "chkOpenBW", this->shell().run().openBridgeWebsFile);
    excludeMps_ = tick("Exclude Masterpoint Display", "chkBWExcludeMPs",
                       app::read(set, app::settings::kBridgeWebsExcludeMasterpoints));
    bwGrid->addWidget(openBw_, 3, 0);
    bwGrid->addWidget(excludeMps_, 3, 1);
    layout->addWidget(bw);

    auto* nboBox = new QGroupBox(q(nbo + " Submission"));
    nboBox->setObjectName("nboFrame");
    auto* nboGrid = new QGridLayout(nboBox);
    auto* nboButtons = new QHBoxLayout;
    commandButton(nboButtons, q("Create " + nbo + nboFileKind(nbo)), "nboFileButton",
                  [this] { createNboFile(); });
    commandButton(nboButtons, "Change Folder for writing XML Files", "xmlFolderButton",
                  [this] { changeXmlFolder(); });
    // Only the SBU takes its masterpoint file by mail.
    auto* mempad =
        commandButton(nboButtons, "Email MEMPAD File", "emailMempadButton", [this] { emailMempadFile(); });
    // The button is built for every NBO but shown only for the SBU.
    if (nbo != "SBU") mempad->hide();
    nboGrid->addLayout(nboButtons, 0, 0, 1, 2);
    session_ = new QComboBox;
    session_->setObjectName("sessionCombo");
    const auto sessions = reports::sessionsOf(w.store(), w.openEvent().slot());
    // The items are Overall at index 0, then one item per session, then Pianola last. For example,
    // three sessions give five items, indices 0 to 4.
    session_->addItem("Overall (Not used by Pianola)");
    for (const auto& s : sessions) session_->addItem(QString("Session %1").arg(s.session));
    session_->addItem("Pianola Results File");
    // The session choice is shown only for multi-session events; createNboFile reads its
    // visibility to decide how to use it.
    session_->setVisible(e.EventKind == events::kKindMultiSession);
    nboGrid->addWidget(session_, 1, 0);
    v12_ = tick("Usebio V1.2", "chkUsebio12", true);
    openUms_ = tick("Open UMS File (Test purposes)", "chkOpenUMS", this->shell().run().openNboFile);
    nboGrid->addWidget(v12_, 1, 1);
    nboGrid->addWidget(openUms_, 2, 1);
    folder_ = new QLabel(q("XML files stored in folder \r\n" + w.ctx().xmlFolder.string()));
    folder_->setObjectName("xmlFolderLabel");
    nboGrid->addWidget(folder_, 2, 0);
    layout->addWidget(nboBox);

    auto* mailBox = new QGroupBox("Email and Web Sites");
    auto* mailGrid = new QGridLayout(mailBox);
    auto* mailButtons = new QHBoxLayout;
    commandButton(mailButtons, "Email Results to Players", "emailResultsButton", [this] { emailResults(); });
    commandButton(mailButtons, q("Email " + nbo + " Event Data File"), "emailEventButton",
                  [this] { emailEventData(); });
    mailGrid->addLayout(mailButtons, 0, 0, 1, 2);
    travellers_ = tick("Include Travellers", "chkTravellers", app::read(set, app::settings::kMailTravellers));
    matchScores_ =
        tick("Include Match Scores", "chkScorecards", app::read(set, app::settings::kMailMatchScores));
    mailGrid->addWidget(travellers_, 1, 0);
    mailGrid->addWidget(matchScores_, 1, 1);
    auto* webButtons = new QHBoxLayout;
    commandButton(webButtons, "Go to Private Club WebSite", "clubSiteButton", [this] { goToClubSite(); });
    commandButton(webButtons, q("Go to " + nbo + " Website"), "nboSiteButton", [this] { goToNboSite(); });
    commandButton(webButtons, "Check Internet Connection", "checkConnectionButton",
                  [this] { checkConnection(); });
    mailGrid->addLayout(webButtons, 2, 0, 1, 2);
    layout->addWidget(mailBox);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    commandButton(bottom, "Return", "returnButton", [this] { returnToReports(); });
    layout->addLayout(bottom);
    layout->addStretch();

    // Returns the 1-based number of the chosen entry, for example 3 for the third line, or -1 when
    // the dialog is cancelled.
    chooseCalendarEntry = [this](const std::vector<std::string>& lines) {
        QStringList items;
        for (const auto& l : lines) items << q(l);
        bool ok = false;
        const QString chosen = QInputDialog::getItem(
            this, "BridgeWebs Calendar Events",
            "Please choose which Calendar Entry to attach results and press Continue", items, 0, false, &ok);
        return ok ? static_cast<int>(items.indexOf(chosen)) + 1 : -1;
    };
}

QString InternetScreen::caption() const { return q(world().openEvent().caption()); }

void InternetScreen::uploadResults(bool xml) {
    auto& w = world();
    auto& p = shell().prompter();
    const int slot = w.openEvent().slot();
    auto& e = w.store().slot(slot).event;
    const std::string club = app::trim(club_->text().toStdString());
    // The user confirms before the account is checked, so an empty club shows in the question.
    const std::string question = xml ? "Upload UMS File to " + club + " Bridgwebs site?"
                                     : "Upload CSV File to " + club + " Bridgewebs site?";
    if (!p.yes(question)) return;
    const publish::BridgeWebsAccount account{club, app::trim(password_->text().toStdString())};
    // With the account incomplete, a warning is shown and nothing is stored or sent.
    if (!account.complete()) {
        p.message(publish::kSetClubAndPassword, app::Icon::Warning);
        return;
    }
    // The account typed here is the event's.
    e.BWClub = account.club;
    // The account is kept in the event even when the user later cancels or the upload fails.
    e.BWPassword = account.password;
    try {
        const net::Client client(publish::serviceOptions(w.settings(), warning()));
        // Entry 0 is used when the calendar has no entries for the event date. Cancelling the
        // chooser stops the upload.
        int id = 0;
        const auto entries = publish::downloadCalendar(client, w.settings(), account, e.EventDate);
        if (!entries.empty()) {
            id = chooseCalendarEntry(publish::calendarLines(entries));
            if (id < 0) return;
        }
        publish::ResultsFileRequest req;
        req.note = e.RanksNote;
        req.excludeMasterpoints = excludeMps_->isChecked();
        reports::ReportSources src{w.ctx(), w.store(), w.standings(), w.names(), slot};
        auto up = publish::uploadEventResults(src, w.eventCodes(), client, req, xml, id, true);
        if (!up) {
            p.message(up.refusal().message, up.refusal().icon);
            return;
        }
        p.message(up->message);
        // The UMS tick applies to the XML upload and the BridgeWebs tick to the CSV upload. The
        // file opens only when the shell provides openExternal.
        if ((xml ? openUms_ : openBw_)->isChecked() && shell().openExternal)
            shell().openExternal(q(up->file.string()));
    } catch (const std::exception& ex) {
        // The procedure name in the report shows which kind of upload failed.
        p.reportError(ex, xml ? "BWUploadResultsXML" : "BWUploadResultsCSV", "frmInternet", true);
    }
}

void InternetScreen::createNboFile() {
    auto& w = world();
    auto& p = shell().prompter();
    publish::UsebioRequest req;
    const int last = session_->count() - 1;
    // A hidden combo always means index 0, not Pianola. When it is shown, the last index means
    // Pianola with session 0, and any other index is passed as the session. For example, with
    // three sessions, index 2 gives session 2 and index 4 gives Pianola.
    const int choice = session_->isVisible() ? session_->currentIndex() : 0;
    req.pianola = choice == last && session_->isVisible();
    req.session = req.pianola ? 0 : choice;
    req.version12 = v12_->isChecked();
    try {
        reports::ReportSources src{w.ctx(), w.store(), w.standings(), w.names(), w.openEvent().slot()};
        auto r = publish::writeUsebio(src, w.eventCodes(), req);
        if (!r) {
            p.message(r.refusal().message, r.refusal().icon);
            return;
        }
        if (!r->warning.empty()) p.message(r->warning, app::Icon::Warning);
        // The report is opened whenever openExternal exists; the file itself opens only when its
        // tick is set.
        if (shell().openExternal) {
            shell().openExternal(q(r->reportPath.string()));
            if (openUms_->isChecked()) shell().openExternal(q(r->path.string()));
        }
    } catch (const std::exception& ex) {
        p.reportError(ex, "CreateP2PFile", "frmInternet", true);
    }
}

void InternetScreen::goToBridgeWebs() {
    auto& w = world();
    auto& p = shell().prompter();
    // The site is built from the settings and the club as typed, and an empty result means no club
    // was given.
    const std::string site = publish::bridgeWebsSite(w.settings(), club_->text().toStdString());
    if (site.empty()) {
        p.message("Please set BridgeWebs ClubName");
        return;
    }
    if (!publish::internetConnected(net::Client(publish::serviceOptions(w.settings())), w.settings())) {
        p.message("Sorry - You are currently not connected to the Internet.");
        return;
    }
    if (shell().openExternal) shell().openExternal(q(site));
}

void InternetScreen::goToClubSite() {
    auto& w = world();
    auto& p = shell().prompter();
    const std::string site = app::trim(app::read(w.settings(), app::settings::kLastClubDetails.webSite));
    if (site.empty()) {
        p.message("Please put your Web Upload Address in the Event Details");
        return;
    }
    // The user confirms before the connection is checked.
    if (!p.yes("Go to the Club Website at " + site + "?")) return;
    if (!publish::internetConnected(net::Client(publish::serviceOptions(w.settings())), w.settings())) {
        p.message("Sorry - You are currently not connected to the Internet.");
        return;
    }
    if (shell().openExternal) shell().openExternal(q(site));
}

void InternetScreen::goToNboSite() {
    auto& w = world();
    const std::string site = publish::nboWebSite(w.ctx().nbo.empty() ? "EBU" : w.ctx().nbo);
    // An NBO with no known site gives no message.
    if (site.empty()) return;
    if (!publish::internetConnected(net::Client(publish::serviceOptions(w.settings())), w.settings())) {
        shell().prompter().message("Sorry - You need to connect to the Internet.");
        return;
    }
    if (shell().openExternal) shell().openExternal(q(site));
}

void InternetScreen::checkConnection() {
    auto& w = world();
    auto& p = shell().prompter();
    const auto answer = p.ask(
        "This 'pings' an internet site and may take up to 20 secs. \r\n"
        "It may also show a Security Check 'Allow always/Allow once/Block'\r\n"
        "which is standard for programs making automatic internet connections",
        app::Buttons::OkCancel, app::Answer::Cancel, app::Icon::Warning);
    bool connected = false;
    // The 20-second limit applies only to this check. Cancelling skips the check and reports Not
    // Connected.
    if (answer == app::Answer::Ok) {
        net::Options o = publish::serviceOptions(w.settings());
        o.totalTimeout = std::chrono::seconds(20);
        connected = publish::internetConnected(net::Client(o), w.settings());
    }
    p.message(connected ? "Internet Connected" : "Internet Not Connected");
}

void InternetScreen::sendMail(const std::vector<std::string>& recipients, const std::string& subject,
                              const std::vector<fs::path>& attachments) {
    // All mail from this screen goes through emailSend, with this screen passed to it.
    emailSend(shell(), publish::draftFor(recipients, subject, attachments), screenOf<InternetScreen>());
}

void InternetScreen::emailMempadFile() {
    auto& w = world();
    const int slot = w.openEvent().slot();
    auto d = publish::mempadMail(w.ctx(), w.eventCodes(), w.store().slot(slot).event, slot);
    if (!d) {
        // When the MEMPAD mail cannot be built, the refusal is shown and no mail is drafted.
        d.refusal().show(shell().prompter());
        return;
    }
    emailSend(shell(), *d, screenOf<InternetScreen>());
}

void InternetScreen::emailResults() {
    auto& w = world();
    auto& p = shell().prompter();
    const int slot = w.openEvent().slot();
    // The connection is checked before any recipient questions are asked.
    if (!publish::internetConnected(net::Client(publish::serviceOptions(w.settings())), w.settings())) {
        p.message("Sorry - you are not connected to the Internet");
        return;
    }
    auto recipients = runAsking(
        p, [&](const app::Answers& a) { return publish::resultsRecipients(w.store(), slot, w.names(), a); });
    if (!recipients) {
        recipients.refusal().show(p);
        return;
    }
    const auto& e = w.store().slot(slot).event;
    reports::ReportSources src{w.ctx(), w.store(), w.standings(), w.names(), slot};
    reports::ReportRequest req;
    // The results page is the club print as a web table, written to the reports folder and ranked
    // at its last round. It includes travellers and match scores as ticked here.
    req.kind = reports::ReportKind::ClubPrint;
    req.destination = reports::Destination::WebTable;
    req.target = w.ctx().reportsFolder / publish::resultsPageName(e, slot);
    req.ranks.lastRound = true;
    req.clubPrintTravellers = travellers_->isChecked();
    req.clubPrintMatchScores = matchScores_->isChecked();
    const auto page = reports::produceReport(src, req);
    // When the page fails, its message is shown and no mail is drafted.
    if (!page.ok) {
        p.message(page.message);
        return;
    }
    sendMail(*recipients, app::trim(e.EventName) + " Results " + app::trim(e.EventDate), {page.path});
}

void InternetScreen::emailEventData() {
    auto& w = world();
    auto& p = shell().prompter();
    if (!p.yes("Confirm you wish to Email the current Swiss Teams Event? ")) return;
    auto d = publish::eventDataMail(w.ctx(), w.store(), w.openEvent().slot());
    if (!d) {
        d.refusal().show(p);
        return;
    }
    // The event data mail is drafted with no recipients.
    sendMail({}, d->subject, d->attachments);
}

void InternetScreen::changeXmlFolder() {
    auto& w = world();
    auto chosen =
        shell().prompter().chooseFolder("Select a Folder for storing XML Files", w.ctx().xmlFolder.string());
    // A cancelled or empty choice leaves the folder unchanged.
    if (!chosen || chosen->empty()) return;
    // The folder is stored in the settings and in the context, so later XML files use it straight
    // away.
    app::write(w.settings(), app::settings::kLastXmlFolder, *chosen);
    w.ctx().xmlFolder = *chosen;
    folder_->setText(q("XML files stored in folder " + *chosen));
}

void InternetScreen::returnToReports() {
    auto& set = world().settings();
    // The three ticks kept in settings are saved here, and only here, when the screen returns to
    // ReportsScreen.
    app::write(set, app::settings::kMailTravellers, travellers_->isChecked());
    app::write(set, app::settings::kMailMatchScores, matchScores_->isChecked());
    app::write(set, app::settings::kBridgeWebsExcludeMasterpoints, excludeMps_->isChecked());
    this->shell().run().openBridgeWebsFile = openBw_->isChecked();
    this->shell().run().openNboFile = openUms_->isChecked();
    shell().open<ReportsScreen>();
}

}  // namespace kestrova::ui
