// The import and export screen: choosing the other set's folder, adding an event from it, exporting,
// and the results file of a current event written and sent to the results pages service.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "ImportEventScreen.h"
#include "MainWindow.h"
#include "UiTestSupport.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "support/LocalServer.h"
#include "support/TestEvent.h"

using namespace kestrova;

class ImportEventTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The two slots each build their own TestWorld, so nothing carried by the prompter or the
    // store passes from one scenario to the other.
    void chooseFolderAddAndExport() {
        // This second world stands for the other set. Its folder is the path the chooser returns
        // below, so the screen reads its event files from there.
        uitest::TestWorld other;
        kestrova::test::makeTestEvent(*other.world, 8, 5,
                                      4);  // slots 1, 2 and the control event 3
        uitest::TestWorld tw;
        // The screen is opened in a window of 1100 by 720.
        uitest::TestWindow w(tw, {1100, 720});
        QVERIFY(w.open<ui::ImportEventScreen>());
        auto* screen = qobject_cast<ui::ImportEventScreen*>(w.current());
        QVERIFY(screen);
        auto* add = screen->findChild<QPushButton*>("addButton");
        // With no folder chosen there is nothing to add, so the add button starts disabled and
        // becomes enabled only once the selected table is filled.
        QVERIFY(!add->isEnabled());

        // The queued path answers the folder chooser that setFolderButton opens. The chooser's
        // title, recorded by the prompter, is then compared in full.
        tw.prompter.paths.push_back(other.dir.path().toStdString());
        screen->findChild<QPushButton*>("setFolderButton")->click();
        QCOMPARE(
            tw.prompter.chooserTitles.back(),
            std::string("Select a Folder containing Files\nWexEvents.dat, WexBoards.dat, WexContracts.dat, "
                        "WexNames.dat"));
        auto* selected = screen->findChild<QTableWidget*>("selectedTable");
        QCOMPARE(selected->rowCount(), 2);  // the control event is not offered
        QVERIFY(add->isEnabled());

        // Row 1 is the second offered event. The question and the message below name it as
        // Selected Event 2.
        selected->selectRow(1);
        // The Yes is queued before the click because the confirmation question is asked during the
        // click.
        tw.prompter.answers.push_back(app::Answer::Yes);
        add->click();
        QCOMPARE(tw.prompter.questions.back(),
                 std::string("Add  Selected Event 2 to the current Events File?"));
        // The current world held no event, so the copy becomes Current Event 1 and the current
        // table gains its first row.
        QCOMPARE(tw.prompter.messages.back(), std::string("Selected Event 2 copied to Current Event 1"));
        QCOMPARE(screen->findChild<QTableWidget*>("currentTable")->rowCount(), 1);
        // readSlot reads the slot back rather than using the one held in the store, so this shows
        // that the copy reached the files.
        QCOMPARE(tw.world->store().readSlot(1).event.Components[1], 1);
        uitest::savePng(&w, "import_event");

        // A fresh temporary folder takes the export. It is the next queued path, answering the
        // chooser that exportButton opens.
        QTemporaryDir out;
        tw.prompter.paths.push_back(out.path().toStdString());
        screen->findChild<QPushButton*>("exportButton")->click();
        QCOMPARE(tw.prompter.messages.back(),
                 "Events, Boards, Contracts, Names Files have been exported to " + out.path().toStdString());
        QVERIFY(QFile::exists(out.path() + "/WexEvents.dat"));
        // This checks that every prompt in the test was answered from the script.
        QVERIFY(!tw.prompter.unscripted);
    }

    void resultsFileWrittenAndUploaded() {
        uitest::TestWorld tw;
        World& world = *tw.world;
        const std::filesystem::path root = tw.dir.path().toStdString();
        test::LocalServer site(root / "site", true);  // the password goes only over TLS
        QVERIFY(site.port() > 0);
        // The site's answer.txt holds the reply text that the upload below reports as a success.
        std::ofstream(root / "site" / "answer.txt") << "Upload Successful";
        // The service address points at the local server, and the CA file makes its certificate
        // accepted for the TLS connection.
        world.settings().save(app::kWex, "BridgeWebs", "Address", site.url("api.cgi"));
        world.settings().save(app::kVortell, "Internet", "CAFile", site.certificate());
        const int slot = kestrova::test::makeTestEvent(world, 8, 3, 2);
        auto& e = world.store().slot(slot).event;
        // Club and password are set on the event and then saved through the store, so the screen
        // sees them. The password shows up percent-encoded in the posted body.
        e.BWClub = "myclub";
        e.BWPassword = "bw-secret";
        events::saveEvent(world.store(), slot);
        const auto folder = world.ctx().bridgeWebsFolder;
        // written counts a missing results folder as nothing written, so the No case below holds
        // even if the folder was never made.
        const auto written = [&] {
            return std::filesystem::exists(folder) && !std::filesystem::is_empty(folder);
        };

        uitest::TestWindow w(world, tw.prompter);
        w.show();
        QVERIFY(w.open<ui::ImportEventScreen>());
        auto* screen = qobject_cast<ui::ImportEventScreen*>(w.current());
        auto* current = screen->findChild<QTableWidget*>("currentTable");
        auto* button = screen->findChild<QPushButton*>("bridgeWebsButton");
        QVERIFY(button->isEnabled());

        // With no row selected in the current table, the click only reports the missing choice and
        // asks nothing.
        button->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("Pls select an event in the Current Events list"));
        QVERIFY(tw.prompter.questions.empty());

        // Each row carries its slot number in Qt::UserRole on column 0, so the row is found by
        // that data and not by position. If the slot is absent, row stays -1 and the QVERIFY stops
        // the test.
        int row = -1;
        for (int r = 0; r < current->rowCount(); ++r)
            if (current->item(r, 0)->data(Qt::UserRole).toInt() == slot) row = r;
        QVERIFY(row >= 0);
        current->selectRow(row);
        // Assigning replaces the script with a single No. That refuses the first question, so no
        // file is written and no upload is asked.
        tw.prompter.answers = {app::Answer::No};
        button->click();
        QCOMPARE(tw.prompter.questions.back(),
                 "Create Bridgewebs file for Event " + std::to_string(slot) + "?");
        QVERIFY2(!written(), "a No writes nothing");

        // questions is cleared so the comparison below sees only this click's two questions, in
        // order.
        tw.prompter.questions.clear();
        // The first Yes creates the file and the second agrees to upload it.
        tw.prompter.answers = {app::Answer::Yes, app::Answer::Yes};
        button->click();
        QCOMPARE(tw.prompter.questions,
                 (std::vector<std::string>{"Create Bridgewebs file for Event " + std::to_string(slot) + "?",
                                           "Upload Bridgewebsfile to myclub BridgeWebs site?"}));
        // An rfind at position 0 is a starts-with test. The whole message is passed as the failure
        // text.
        QVERIFY2(tw.prompter.messages.back().rfind("Uploaded BridgeWebs file ", 0) == 0,
                 tw.prompter.messages.back().c_str());
        QVERIFY(written());
        std::ifstream in(root / "site" / "posted.txt", std::ios::binary);
        std::stringstream posted;
        posted << in.rdbuf();
        // %2D is the hyphen of bw-secret percent-encoded, so the posted body encodes hyphens as
        // well. The filename field follows the password.
        QVERIFY(posted.str().find("password=bw%2Dsecret&filename=") != std::string::npos);
        // %23 is an encoded '#', so this finds the Travellers part of the results file in the
        // posted body.
        QVERIFY(posted.str().find("%23Travellers") != std::string::npos);
        QCOMPARE(world.store().slot(slot).event.BWUploaded, events::kTrue);
        // The upload leaves the uploaded slot as the open event.
        QCOMPARE(world.openEvent().slot(), slot);
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(ImportEventTest)
#include "tst_importevent.moc"
