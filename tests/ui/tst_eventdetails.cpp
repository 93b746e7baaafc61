// The event details screen: a new event's movement typed on the grids, refused and accepted; the
// details of a control event and of a component; the club look-up window.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <fstream>

#include "ClubLookupDialog.h"
#include "EventDetailsScreen.h"
#include "EventListScreen.h"
#include "EventMenuScreen.h"
#include "MainWindow.h"
#include "UiTestSupport.h"
#include "events/EventList.h"
#include "support/TestEvent.h"

using namespace kestrova;

namespace {

void setCell(QTableWidget* t, int row, int col, const QString& text) {
    t->setItem(row, col, new QTableWidgetItem(text));
}

/// A control of the screen now shown (screens left behind may not be deleted yet).
template <class T>
T* child(ui::MainWindow& w, const char* name) {
    // Only the screen now shown is searched, so a control of the same name on an older screen
    // still waiting for deletion is never picked up; a missing control stops the whole run through
    // qFatal instead of failing one case.
    T* c = w.current()->findChild<T*>(name);
    if (!c) qFatal("no %s", name);
    return c;
}

}  // namespace

class EventDetailsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        // Set once before any case runs, so every world built afterwards sees the same temporary
        // common data folder; the club lookup case writes its club file there.
        qputenv("KESTROVA_COMMON_DATA", QDir::tempPath().toUtf8() + "/kestrova-ui-common");
    }

    // A short set of 4 against a normal set of 7 is refused because 4 is more than half of 7
    // (3.5); lowering it to 3 lets the same movement through.
    void newEventRefusedThenBuilt() {
        uitest::TestWorld tw;
        uitest::TestWindow w(tw, {1100, 720});
        QVERIFY(w.open<ui::EventListScreen>());
        child<QPushButton>(w, "createButton")->click();
        auto* details = qobject_cast<ui::EventDetailsScreen*>(w.current());
        QVERIFY(details);
        // A new event shows the movement note, and prizes cannot be set until the event exists.
        QVERIFY(child<QLabel>(w, "movementNoteLabel")->isVisible());
        QVERIFY(!child<QPushButton>(w, "setPrizesButton")->isEnabled());

        child<QLineEdit>(w, "eventNameEdit")->setText("Club Swiss");
        child<QLineEdit>(w, "clubNameEdit")->setText("Club");
        // The session and section grids are on the second tab.
        child<QTabWidget>(w, "detailsTabs")->setCurrentIndex(1);
        auto* sessions = child<QTableWidget>(w, "sessionGrid");
        auto* sections = child<QTableWidget>(w, "sectionGrid");
        setCell(sessions, 0, 0, "7");
        setCell(sections, 0, 0, "A");
        setCell(sections, 0, 1, "B");
        setCell(sections, 0, 2, "6");
        child<QComboBox>(w, "normalSetCombo")->setCurrentText("7");
        child<QComboBox>(w, "shortSetCombo")->setCurrentText("4");
        uitest::savePng(&w, "event_details_movement");

        // A refused movement: its message, the screen stays, nothing is written.
        child<QPushButton>(w, "okButton")->click();
        QCOMPARE(tw.prompter.messages.back(),
                 std::string("Error - Short Triple Set > half Normal Board Set"));
        // The same screen object is still current, so a refusal never navigates away.
        QCOMPARE(w.current(), details);
        // An empty event list proves the refused movement wrote no record.
        QVERIFY(events::loadEventList(tw.open()).rows.empty());

        // The style buttons show the style's fields.
        child<QRadioButton>(w, "australianRadio")->setChecked(true);
        // The Australian style hides the second section column, and the UK style below brings it
        // back.
        QVERIFY(sections->isColumnHidden(1));
        child<QRadioButton>(w, "usaRadio")->setChecked(true);
        // isVisibleTo checks the combo against the details screen, so the answer does not depend
        // on the window being exposed.
        QVERIFY(child<QGroupBox>(w, "movementFrame")
                    ->findChild<QComboBox*>("highBoardCombo")
                    ->isVisibleTo(details));
        child<QRadioButton>(w, "ukRadio")->setChecked(true);
        QVERIFY(!sections->isColumnHidden(1));

        child<QComboBox>(w, "shortSetCombo")->setCurrentText("3");
        // The Yes is queued before the click because the prompter hands out its scripted answers
        // in order as questions arrive.
        tw.prompter.answers.push_back(app::Answer::Yes);
        child<QPushButton>(w, "okButton")->click();
        // rfind with position 0 only matches at the start, so this checks that the question begins
        // with the UK style heading.
        QVERIFY(tw.prompter.questions.back().rfind("Pls confirm the movement:\n\nUK Style\n", 0) == 0);
        QCOMPARE(tw.prompter.messages.back(),
                 std::string("Events 1 2 combined to Multi Event 3 which will control the Event"));
        auto* list = qobject_cast<ui::EventListScreen*>(w.current());
        QVERIFY(list);
        // After building, the list opens with only the new control event selected.
        QCOMPARE(list->selectedSlots(), std::vector<int>{3});
        QCOMPARE(tw.world->store().readSlot(2).event.FirstTeamNo, 8);
    }

    void controlAndComponentDetails() {
        uitest::TestWorld tw;
        int control = kestrova::test::makeTestEvent(*tw.world, 8, 5, 4);
        uitest::TestWindow w(tw, {1100, 720});
        // The control event is retrieved through the prompter's answers so that it is the open
        // event before the event menu is shown.
        QVERIFY(app::runAsking(tw.prompter, [&](const app::Answers& a) {
                    return events::retrieveEvent(tw.open(), control, a);
                }).ok);
        w.showEventMenu();
        child<QPushButton>(w, "eventDetailsButton")->click();
        auto* details = qobject_cast<ui::EventDetailsScreen*>(w.current());
        QVERIFY(details);
        // An existing control event's movement can be seen but not edited.
        QVERIFY(!child<QGroupBox>(w, "movementFrame")->isEnabled());
        QCOMPARE(child<QTableWidget>(w, "sessionGrid")->item(0, 0)->text(), QString("5"));
        QCOMPARE(child<QTableWidget>(w, "sectionGrid")->item(0, 1)->text(), QString("B"));
        QVERIFY(child<QPushButton>(w, "setPrizesButton")->isEnabled());
        QCOMPARE(child<QLineEdit>(w, "bwPasswordEdit")->echoMode(), QLineEdit::Password);
        uitest::savePng(&w, "event_details");

        child<QLineEdit>(w, "directorEdit")->setText("Dee Rector");
        child<QPushButton>(w, "okButton")->click();
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(w.current()));
        // The new director is written back to the control event's own slot.
        QCOMPARE(tw.world->store().readSlot(control).event.Director, std::string("Dee Rector"));

        // A component shows its section and number of tables only.
        events::loadNewEvent(tw.open(), 2);
        QVERIFY(w.open<ui::EventDetailsScreen>());
        QVERIFY(!child<QGroupBox>(w, "sectionFrame")->isHidden());
        QVERIFY(child<QGroupBox>(w, "movementFrame")->isHidden());
        // Index 9 has to come out as 9 tables in the stored record.
        child<QComboBox>(w, "numTablesCombo")->setCurrentIndex(9);
        child<QPushButton>(w, "okButton")->click();
        QCOMPARE(tw.prompter.messages.back(),
                 std::string("Event Details updated. You may need to recreate the Multi(Control) Event"));
        QCOMPARE(tw.world->store().readSlot(2).event.NumTables, 9);
        // The prompter must not have recorded any prompt that arrived without a scripted answer.
        QVERIFY(!tw.prompter.unscripted);
    }

    // Enter in a text box goes on to the next field; the "Club Lookup" button after the club name is no
    // field, and typing there went nowhere.
    void enterMovesToTheNextFieldPastButtons() {
        uitest::TestWorld tw;
        uitest::TestWindow w(tw, {1100, 720});
        // Focus only moves once the window is really exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.open<ui::EventListScreen>());
        child<QPushButton>(w, "createButton")->click();
        QVERIFY(qobject_cast<ui::EventDetailsScreen*>(w.current()));
        auto* club = child<QLineEdit>(w, "clubNameEdit");
        auto* number = child<QLineEdit>(w, "clubNumberEdit");
        club->setFocus();
        // Focus arrives through events, so the comparison retries until it takes effect.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(club));
        QTest::keyClicks(club, "Abc");
        QTest::keyClick(club, Qt::Key_Return);
        // Return skips the Club Lookup button and goes straight to the club number.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(number));
        // Keys go to whatever has focus, so the digits landing in the number box proves focus
        // moved there.
        QTest::keyClicks(QApplication::focusWidget(), "123");
        QCOMPARE(number->text(), QString("123"));
        QTest::keyClick(number, Qt::Key_Return);
        QVERIFY(!qobject_cast<QPushButton*>(QApplication::focusWidget()));
    }

    void clubLookupCompletesAndChooses() {
        uitest::TestWorld tw;
        std::filesystem::path common = tw.world->ctx().commonDataFolder;
        std::filesystem::create_directories(common);
        // Three rows: the first field is the name and the third the number; 0012 is stored with
        // leading zeros.
        std::ofstream(common / "ClubsWBU.csv") << "Cardiff BC,x,0012\nCaerphilly Club,y,345\nend\n";
        std::filesystem::path file;
        QVERIFY(events::clubListFile(tw.world->ctx(), "Wales", file).ok);
        ui::ClubLookupDialog dialog(events::readClubList(file, "Wales"), tw.prompter);
        dialog.show();
        // Cardiff does not start with "cae", so Caerphilly Club is the only completion, matched
        // without regard to case.
        QTest::keyClicks(dialog.edit(), "cae");
        QCOMPARE(dialog.edit()->text(), QString("Caerphilly Club"));
        QTest::keyClick(dialog.edit(), Qt::Key_Backspace);
        QCOMPARE(dialog.edit()->text(),
                 QString("Cae"));  // the completed part goes, nothing is completed again
        uitest::savePng(&dialog, "club_lookup");
        dialog.edit()->setText("Zed");
        // Zed matches no club, so the dialog reports an invalid name instead of accepting.
        dialog.choose();
        QCOMPARE(tw.prompter.messages.back(), std::string("Invalid Club Name"));
        dialog.edit()->setText("card");
        dialog.choose();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // "card" chooses Cardiff BC, whose number 0012 comes back without its leading zeros as 12.
        QCOMPARE(dialog.chosen().number, std::string("12"));
        // The common folder is shared across cases, so the club file is removed afterwards.
        std::filesystem::remove(common / "ClubsWBU.csv");
    }
};

QTEST_MAIN(EventDetailsTest)
#include "tst_eventdetails.moc"
