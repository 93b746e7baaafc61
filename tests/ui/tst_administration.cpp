// The Administration screen from the main menu: backup, a folder of new empty data files switched
// to, and the fault report sent from the send-mail screen through an SMTP server started here.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AdministrationScreen.h"
#include "MainMenuScreen.h"
#include "MainWindow.h"
#include "SendMailScreen.h"
#include "UiTestSupport.h"
#include "events/Administration.h"
#include "support/LocalServices.h"

using namespace kestrova;

// Two Qt test slots, each building its own TestWorld and window, so nothing carries over between
// them.
class AdministrationTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Walks the Administration screen from the main menu through backup, two restore attempts, a
    // new data folder and the mail settings, then OK, which is the only step that switches the
    // data files and saves the address.
    void dataFilesBackupAndMail() {
        uitest::TestWorld tw;
        uitest::TestWindow w(tw, {1100, 720});
        QVERIFY(w.open<ui::MainMenuScreen>());
        auto* button = w.current()->findChild<QPushButton*>("administrationButton");
        QVERIFY(button->isEnabled());
        button->click();
        auto* screen = qobject_cast<ui::AdministrationScreen*>(w.current());
        QVERIFY(screen);
        // Before a folder is set, the first file listed is the events file the context already
        // uses.
        QCOMPARE(screen->shownFiles()[0], tw.ctx().eventsFileName);

        // Each Yes or No is queued before the click that asks for it, since the scripted prompter
        // answers questions in order from this queue.
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QPushButton*>("backupButton")->click();
        // rfind at position 0 tests only the prefix, because the rest of the message holds the
        // backup folder.
        QVERIFY(tw.prompter.messages.back().rfind("Files have been saved in \n\n", 0) == 0);

        // A folder that is not a whole backup is refused before the question, and another is offered;
        // a whole one is asked about (No here: nothing is restored).
        QTemporaryDir notBackup, whole;
        // One empty file per backup name is enough for the whole folder to pass the check;
        // notBackup stays empty and so is refused.
        for (const auto& name : events::backupFileNames())
            std::ofstream(whole.path().toStdString() + "/" + name);
        // Counts taken before the click let the checks below prove exactly one new message and one
        // new question.
        const size_t asked = tw.prompter.questions.size(), shown = tw.prompter.messages.size();
        // Two folder choices are queued: the first, notBackup, is refused without a question and
        // the second offer takes whole.
        tw.prompter.paths.push_back(notBackup.path().toStdString());
        tw.prompter.paths.push_back(whole.path().toStdString());
        tw.prompter.answers.push_back(app::Answer::No);
        screen->findChild<QPushButton*>("restoreButton")->click();
        QCOMPARE(tw.prompter.messages.size(), shown + 1);
        QCOMPARE(tw.prompter.messages.back(),
                 std::string("Selected Backup Folder does not contain all the backup files?"));
        QCOMPARE(tw.prompter.questions.size(), asked + 1);
        QCOMPARE(tw.prompter.questions.back(), std::string("Restore Event File Data from Backup?"));

        QTemporaryDir club;
        // A fresh folder for the new data files, with one Yes queued for the folder step.
        tw.prompter.paths.push_back(club.path().toStdString());
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QLineEdit*>("prefixEdit")->setText("Club");
        screen->findChild<QPushButton*>("setFolderButton")->click();
        // The prefix "Club" joined to "Events.Dat" gives the file name expected in the new folder.
        const std::filesystem::path events = club.path().toStdString() + "/ClubEvents.Dat";
        QCOMPARE(screen->shownFiles()[0], events);
        QVERIFY(std::filesystem::exists(events));
        QVERIFY(tw.ctx().eventsFileName != events);  // nothing changes before OK

        auto* mail = screen->findChild<QPushButton*>("faultReportButton");
        QVERIFY(mail->isEnabled());
        // Ticking the box writes "1" to the setting at once, before OK.
        screen->findChild<QCheckBox*>("chkMAPI")->click();
        QCOMPARE(tw.ctx().settings.get("Vortell", "Admin", "chkMAPI", ""), std::string("1"));
        // "nobody" is not an email address, so the report button refuses it with a message and
        // nothing is sent.
        screen->findChild<QLineEdit*>("recipientEdit")->setText("nobody");
        mail->click();
        QCOMPARE(tw.prompter.messages.back(),
                 std::string("Please set a valid Email Address for sending the Fault Report"));
        uitest::savePng(&w, "administration");

        // This Yes answers the switch question that OK asks.
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QLineEdit*>("recipientEdit")->setText("scorer@club.example");
        screen->findChild<QPushButton*>("okButton")->click();
        QCOMPARE(tw.prompter.questions.back(), std::string("Switch to using the new data files?"));
        QCOMPARE(tw.ctx().eventsFileName, events);
        // Both the context and the world's store now point at the new events file.
        QCOMPARE(tw.world->store().paths().events, events);
        QCOMPARE(tw.ctx().settings.get("Vortell", "Admin", "ClubEmailAddress", ""),
                 std::string("scorer@club.example"));
        QVERIFY(!tw.prompter.unscripted);
    }

    // Without the PC's mail program the report opens on the send-mail screen with every file that
    // exists; a control software log of 1.5 MB is left out with a warning.
    void faultReportThroughTheSendMailScreen() {
        uitest::TestWorld tw;
        const std::filesystem::path root = tw.dir.path().toStdString();
        kestrova::test::TestCertificate cert(root / "cert");
        QVERIFY(!cert.cert.empty());
        kestrova::test::SmtpServer smtp(root / "box", cert, "club", "smtp-secret");
        QVERIFY2(smtp.port() > 0, "python3-aiosmtpd must be installed");
        auto& set = tw.ctx().settings;
        // The CA file lets the mail client accept the test server's certificate, and chkMAPI "0"
        // sends the report through the send-mail screen.
        set.save(app::kVortell, "Internet", "CAFile", cert.cert);
        set.save(app::kVortell, "Admin", "chkMAPI", "0");
        const std::filesystem::path logs = root / "bcs";
        std::filesystem::create_directories(logs);
        set.save("RFCM", "Settings", "LogFileLocation", logs.string());
        // A log of 1,500,000 bytes in the log folder set above draws the size warning checked
        // below and is left out of the mail.
        std::ofstream(logs / "bmprolog.log", std::ios::binary) << std::string(1500000, 'x');
        // The unit log is written so it exists and must appear among the attachments.
        std::ofstream(tw.ctx().unitLogFile, std::ios::binary) << "unit log";

        uitest::TestWindow w(tw, {1100, 720});
        QVERIFY(w.open<ui::AdministrationScreen>());
        auto* screen = qobject_cast<ui::AdministrationScreen*>(w.current());
        QVERIFY(screen);
        screen->findChild<QLineEdit*>("recipientEdit")->setText("support@kestrova.example");
        screen->findChild<QPushButton*>("faultReportButton")->click();
        // The warning is shown when the report button is clicked, before the send-mail screen
        // opens.
        QCOMPARE(tw.prompter.messages.back(), "Warning: Bridgemate Log " + (logs / "bmprolog.log").string() +
                                                  " too large (> 1.5Mb) to be attached");
        auto* mail = qobject_cast<ui::SendMailScreen*>(w.current());
        QVERIFY(mail);
        QCOMPARE(mail->findChild<QLineEdit*>("toEdit")->text(), QString("support@kestrova.example"));
        QCOMPARE(mail->findChild<QLineEdit*>("subjectEdit")->text(),
                 QString::fromStdString("Wex" + tw.ctx().versionString + " Fault Report"));
        std::vector<std::string> attached;
        for (int i = 0; i < mail->findChild<QListWidget*>("attachmentsList")->count(); ++i)
            attached.push_back(
                mail->findChild<QListWidget*>("attachmentsList")->item(i)->text().toStdString());
        // Every data file that exists, and the unit log.
        std::vector<std::string> existing;
        // The expected list keeps this order and holds only files present on disk; the comparison
        // below is order-sensitive.
        const auto& c = tw.ctx();
        for (const auto& f : {c.membersFileName, c.eventsFileName, c.boardsFileName, c.contractsFileName,
                              c.namesFileName, c.unitLogFile})
            if (std::filesystem::is_regular_file(f)) existing.push_back(f.string());
        QCOMPARE(attached, existing);
        QVERIFY(std::find(attached.begin(), attached.end(), c.unitLogFile.string()) != attached.end());

        mail->findChild<QCheckBox*>("chkRemoteServer")->setChecked(true);
        mail->findChild<QCheckBox*>("chkAuthorisation")->setChecked(true);
        mail->findChild<QLineEdit*>("serverEdit")->setText("127.0.0.1");
        // Remote server with authorisation, pointed at the local server and its user and password.
        mail->findChild<QSpinBox*>("portSpin")->setValue(smtp.port());
        mail->findChild<QLineEdit*>("userEdit")->setText("club");
        mail->findChild<QLineEdit*>("passwordEdit")->setText("smtp-secret");
        mail->findChild<QPushButton*>("sendButton")->click();
        QCOMPARE(mail->status().back(), QString("Email sent successfully"));
        // The server stores the first message received as mail0.eml in its box folder.
        std::ifstream in(root / "box" / "mail0.eml", std::ios::binary);
        std::stringstream got;
        got << in.rdbuf();
        QVERIFY(got.str().find("RCPT support@kestrova.example") != std::string::npos);
        for (const auto& file : attached) {
            const std::string name = std::filesystem::path(file).filename().string();
            // Each attachment is matched by its file name in a filename= header; a failure reports
            // the name.
            QVERIFY2(got.str().find("filename=\"" + name + "\"") != std::string::npos, name.c_str());
        }
        // The oversized log must appear nowhere in the message, not even by name.
        QVERIFY(got.str().find("bmprolog.log") == std::string::npos);

        mail->findChild<QPushButton*>("returnButton")->click();
        QVERIFY(qobject_cast<ui::AdministrationScreen*>(w.current()));
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(AdministrationTest)
#include "tst_administration.moc"
