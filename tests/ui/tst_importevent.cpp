// The import and export screen: choosing the other set's folder, adding an event from it, exporting.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "ImportEventScreen.h"
#include "MainWindow.h"
#include "UiTestSupport.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "support/TestEvent.h"

using namespace kestrova;

class ImportEventTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void chooseFolderAddAndExport() {
        uitest::TestWorld other;
        kestrova::test::makeTestEvent(*other.world, 8, 5,
                                      4);  // slots 1, 2 and the control event 3
        uitest::TestWorld tw;
        ui::MainWindow w(*tw.world, tw.prompter);
        w.confirmOnClose = false;
        w.resize(1100, 720);
        w.show();
        QVERIFY(w.open<ui::ImportEventScreen>());
        auto* screen = qobject_cast<ui::ImportEventScreen*>(w.current());
        QVERIFY(screen);
        auto* add = screen->findChild<QPushButton*>("addButton");
        QVERIFY(!add->isEnabled());

        tw.prompter.paths.push_back(other.dir.path().toStdString());
        screen->findChild<QPushButton*>("setFolderButton")->click();
        QCOMPARE(
            tw.prompter.chooserTitles.back(),
            std::string("Select a Folder containing Files\nWexEvents.dat, WexBoards.dat, WexContracts.dat, "
                        "WexNames.dat"));
        auto* selected = screen->findChild<QTableWidget*>("selectedTable");
        QCOMPARE(selected->rowCount(), 2);  // the control event is not offered
        QVERIFY(add->isEnabled());

        selected->selectRow(1);
        tw.prompter.answers.push_back(app::Answer::Yes);
        add->click();
        QCOMPARE(tw.prompter.questions.back(),
                 std::string("Add  Selected Event 2 to the current Events File?"));
        QCOMPARE(tw.prompter.messages.back(), std::string("Selected Event 2 copied to Current Event 1"));
        QCOMPARE(screen->findChild<QTableWidget*>("currentTable")->rowCount(), 1);
        QCOMPARE(tw.world->store().readSlot(1).event.Components[1], 1);
        uitest::savePng(&w, "import_event");

        QTemporaryDir out;
        tw.prompter.paths.push_back(out.path().toStdString());
        screen->findChild<QPushButton*>("exportButton")->click();
        QCOMPARE(tw.prompter.messages.back(),
                 "Events, Boards, Contracts, Names Files have been exported to " + out.path().toStdString());
        QVERIFY(QFile::exists(out.path() + "/WexEvents.dat"));
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(ImportEventTest)
#include "tst_importevent.moc"
