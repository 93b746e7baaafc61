// The main menu and the event menu: captions, enabled commands, the close box and "Exit".
#include <QPushButton>
#include <QtTest>

#include "EventMenuScreen.h"
#include "MainMenuScreen.h"
#include "MainWindow.h"
#include "UiTestSupport.h"
#include "events/EventMenu.h"

using namespace kestrova;

// Each test slot builds its own TestWorld and MainWindow, so no settings, store or prompter
// answers carry over from one test function to the next.
class MenusTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void mainMenuShowsItsCommands() {
        uitest::TestWorld tw;
        ui::MainWindow w(*tw.world, tw.prompter);
        w.showMainMenu();
        w.resize(800, 600);
        w.show();
        // After showMainMenu the current screen must be the main menu, and the window title must
        // contain the version string from the world's context.
        QVERIFY(qobject_cast<ui::MainMenuScreen*>(w.current()));
        QVERIFY(w.windowTitle().contains(QString::fromStdString(tw.world->ctx().versionString)));
        // The exit button is found by its object name, so renaming it in the screen makes this
        // lookup return null and the check fail.
        auto* exit = w.findChild<QPushButton*>("exitButton");
        QVERIFY(exit && exit->isEnabled());
        uitest::savePng(&w, "main_menu");
    }

    // Each row gives an EventKind value, a ResultsMode value and the object names of the buttons
    // the core allows. The names must be listed in the same order as the if-chain in the test
    // below, because QCOMPARE on two QStringLists also compares order.
    void eventMenuEnablesByEventKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("resultsMode");
        QTest::addColumn<QStringList>("allowed");
        QTest::newRow("created") << 99 << 0
                                 << QStringList{"eventDetailsButton", "seatingLineupButton",
                                                "exitEventButton"};
        QTest::newRow("component") << 1 << 0
                                   << QStringList{"eventDetailsButton", "playerNamesButton",
                                                  "seatingLineupButton", "exitEventButton"};
        QTest::newRow("control, board scores")
            << 9 << 0 << QStringList{"eventDetailsButton", "playerNamesButton", "seatingLineupButton",
                                     "assignmentsButton",  "enterScoresButton", "unitScoringButton",
                                     "propertiesButton",   "reportsButton",     "exitEventButton"};
        QTest::newRow("control, match VPs")
            << 10 << 2 << QStringList{"eventDetailsButton", "playerNamesButton",  "seatingLineupButton",
                                      "assignmentsButton",  "matchResultsButton", "propertiesButton",
                                      "reportsButton",      "exitEventButton"};
    }

    void eventMenuEnablesByEventKind() {
        QFETCH(int, kind);
        QFETCH(int, resultsMode);
        QFETCH(QStringList, allowed);
        // Which commands the event allows, from the core's rules; a command is enabled when the event allows
        // it and its screen exists in this build.
        uitest::TestWorld tw;
        auto& store = tw.world->store();
        // Slot 3 is opened and its event record is edited in place through a reference. Both the
        // core query and the window built afterwards therefore see the row's kind and results
        // mode.
        tw.open().open(3);
        auto& e = store.slot(3).event;
        e.EventKind = static_cast<uint8_t>(kind);
        e.ResultsMode = static_cast<events::ResultsMode>(resultsMode);
        auto state = events::eventMenuState(e, "Bridgemate");
        // The core's flags are turned into button names so its answer can be compared with the
        // row's list before any widget is built.
        QStringList byCore;
        if (state.eventDetails) byCore << "eventDetailsButton";
        if (state.playerNames) byCore << "playerNamesButton";
        if (state.seatingLineup) byCore << "seatingLineupButton";
        if (state.assignments) byCore << "assignmentsButton";
        if (state.enterScores) byCore << "enterScoresButton";
        if (state.matchResults) byCore << "matchResultsButton";
        if (state.unitScoring) byCore << "unitScoringButton";
        if (state.properties) byCore << "propertiesButton";
        if (state.reports) byCore << "reportsButton";
        if (state.exitEvent) byCore << "exitEventButton";
        QCOMPARE(byCore, allowed);

        ui::MainWindow w(*tw.world, tw.prompter);
        w.showEventMenu();
        auto* menu = qobject_cast<ui::EventMenuScreen*>(w.current());
        QVERIFY(menu);
        QCOMPARE(menu->button("unitScoringButton")->text(), QString("Bridgemate Scoring"));
        // The live results show what the reports show, so they are offered with them.
        QStringList enabled = allowed;
        if (allowed.contains("reportsButton")) enabled << "liveResultsButton";
        // Only enabled buttons are checked. An allowed button may stay disabled without failing
        // the test, but any enabled button outside the list fails, with its object name as the
        // message.
        for (auto* b : menu->findChildren<QPushButton*>()) {
            if (!b->isEnabled()) continue;
            QVERIFY2(enabled.contains(b->objectName()), qPrintable(b->objectName()));
        }
        // Exit from the event is expected to be enabled in every row.
        QVERIFY(menu->button("exitEventButton")->isEnabled());
        // Only the kind-9 row is shown and saved, so the run writes a single event_menu image.
        if (kind == 9) {
            w.resize(800, 600);
            w.show();
            uitest::savePng(&w, "event_menu");
        }
    }

    void resizingScalesPlacedControlsAndFonts() {
        uitest::TestWorld tw;
        ui::MainWindow w(*tw.world, tw.prompter);
        ui::Screen screen(w, "frmTest");
        screen.resize(800, 600);
        auto* box = new QPushButton("x", &screen);
        box->setGeometry(100, 60, 200, 40);
        QFont f = box->font();
        f.setPointSizeF(10);
        box->setFont(f);
        // The sizes saved here are the base for scaling. Later formResize calls scale against this
        // 800x600 layout, not against the previous size.
        screen.formSaveSizes();
        screen.resize(400, 600);
        screen.formResize();
        // Halving the width from 800 to 400 halves x and width: 100 becomes 50 and 200 becomes
        // 100. The height is still 600, so y 60 and height 40 are unchanged.
        QCOMPARE(box->geometry(), QRect(50, 60, 100, 40));
        QCOMPARE(box->font().pointSizeF(), 10.0);  // fonts follow the height only
        screen.resize(400, 300);
        screen.formResize();
        // Halving the height from 600 to 300 now halves y and height as well: 60 becomes 30 and 40
        // becomes 20. The font goes from 10 to 5 points.
        QCOMPARE(box->geometry(), QRect(50, 30, 100, 20));
        QCOMPARE(box->font().pointSizeF(), 5.0);
    }

    void closeBoxAnsweredNoKeepsTheWindow() {
        uitest::TestWorld tw;
        ui::MainWindow w(*tw.world, tw.prompter);
        w.showMainMenu();
        w.show();
        // The scripted No answers the exit question, so close() returns false and the window stays
        // visible.
        tw.prompter.answers.push_back(app::Answer::No);
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(tw.prompter.questions.back(), std::string("Confirm you wish to exit the program?"));
        // A second answer, Yes, is queued. The next close is accepted and close() returns true.
        tw.prompter.answers.push_back(app::Answer::Yes);
        QVERIFY(w.close());
    }

    void exitBacksUpOncePerMonth() {
        uitest::TestWorld tw;
        ui::MainWindow w(*tw.world, tw.prompter);
        w.showMainMenu();
        w.show();
        auto& ctx = tw.world->ctx();
        // The setting must start empty so the date checked afterwards can only have been written
        // by exitProgram.
        QVERIFY(ctx.settings.get("Wex", "MainMenu", "BackupDate", "").empty());
        qobject_cast<ui::MainMenuScreen*>(w.current())->exitProgram();
        // Exiting stores today's ISO date under BackupDate and creates exactly one subdirectory in
        // the backups folder. It then hides the window.
        QCOMPARE(QString::fromStdString(ctx.settings.get("Wex", "MainMenu", "BackupDate", "")),
                 QString::fromStdString(ctx.isoDate()));
        QCOMPARE(QDir(QString::fromStdString(ctx.backupsFolder.string()))
                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                     .size(),
                 1);
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(MenusTest)
#include "tst_menus.moc"
