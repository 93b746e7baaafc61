// The Administration screen from the main menu: backup, a folder of new empty data files switched
// to, and the fault report offered only through the PC's mail program.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "MainWindow.h"
#include "UiTestSupport.h"
#include "frmAdministration.h"

using namespace kestrova;

class AdministrationTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void dataFilesBackupAndMail() {
        uitest::TestWorld tw;
        ui::MainWindow w(*tw.world, tw.prompter);
        w.confirmOnClose = false;
        w.resize(1100, 720);
        w.show();
        QVERIFY(w.openScreen("MainMenu"));
        auto* button = w.current()->findChild<QPushButton*>("administrationButton");
        QVERIFY(button->isEnabled());
        button->click();
        auto* screen = qobject_cast<ui::frmAdministration*>(w.current());
        QVERIFY(screen);
        QCOMPARE(screen->shownFiles()[0], tw.ctx().eventsFileName);

        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QPushButton*>("backupButton")->click();
        QVERIFY(tw.prompter.messages.back().rfind("Files have been saved in \n\n", 0) == 0);

        QTemporaryDir club;
        tw.prompter.paths.push_back(club.path().toStdString());
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QLineEdit*>("prefixEdit")->setText("Club");
        screen->findChild<QPushButton*>("setFolderButton")->click();
        const std::filesystem::path events = club.path().toStdString() + "/ClubEvents.Dat";
        QCOMPARE(screen->shownFiles()[0], events);
        QVERIFY(std::filesystem::exists(events));
        QVERIFY(tw.ctx().eventsFileName != events);  // nothing changes before OK

        auto* mail = screen->findChild<QPushButton*>("faultReportButton");
        QVERIFY(!mail->isEnabled());
        screen->findChild<QCheckBox*>("chkMAPI")->click();
        QVERIFY(mail->isEnabled());
        QCOMPARE(tw.ctx().settings.get("Vortell", "Admin", "chkMAPI", ""), std::string("1"));
        screen->findChild<QLineEdit*>("recipientEdit")->setText("nobody");
        mail->click();
        QCOMPARE(tw.prompter.messages.back(),
                 std::string("Please set a valid Email Address for sending the Fault Report"));
        uitest::savePng(&w, "administration");

        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QLineEdit*>("recipientEdit")->setText("scorer@club.example");
        screen->findChild<QPushButton*>("okButton")->click();
        QCOMPARE(tw.prompter.questions.back(), std::string("Switch to using the new data files?"));
        QCOMPARE(tw.ctx().eventsFileName, events);
        QCOMPARE(tw.world->store().paths().events, events);
        QCOMPARE(tw.ctx().settings.get("Vortell", "Admin", "ClubEmailAddress", ""),
                 std::string("scorer@club.example"));
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(AdministrationTest)
#include "tst_administration.moc"
