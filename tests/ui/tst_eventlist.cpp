// The event list screen: its rows and columns, the selection without the control key, sorting, and
// creating, retrieving, deleting and compressing events; the import screen.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "EventDetailsScreen.h"
#include "EventListScreen.h"
#include "EventMenuScreen.h"
#include "ImportEventScreen.h"
#include "MainWindow.h"
#include "UiTestSupport.h"
#include "events/EventDetails.h"
#include "events/EventList.h"

using namespace kestrova;

namespace {

/// Two events of one section each: components 1, 2 with control 3, and 4, 5 with control 6.
void twoEvents(World& w) {
    events::NewEventSetup setup;
    setup.name = "Spring Swiss";
    setup.date = "05/01/2018";
    setup.club = "Club";
    QVERIFY(events::createNewEvent(w.ctx(), w.openEvent(), w.eventCodes(), setup).ok);
    setup.name = "New Year Swiss";
    setup.date = "01/01/2018";
    QVERIFY(events::createNewEvent(w.ctx(), w.openEvent(), w.eventCodes(), setup).ok);
}

void clickRow(QTableWidget* t, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QRect r = t->visualItemRect(t->item(row, 1));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, modifiers, r.center());
}

ui::EventListScreen* openList(ui::MainWindow& w) {
    w.resize(1000, 600);
    w.show();
    w.open<ui::EventListScreen>();
    return qobject_cast<ui::EventListScreen*>(w.current());
}

}  // namespace

class EventListTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        qputenv("KESTROVA_COMMON_DATA", QDir::tempPath().toUtf8() + "/kestrova-ui-common");
    }

    void rowsSelectionAndSorting() {
        uitest::TestWorld tw;
        twoEvents(*tw.world);
        uitest::TestWindow w(tw);
        auto* list = openList(w);
        QVERIFY(list);
        QCOMPARE(w.windowTitle(), QString("Event History"));
        QTableWidget* t = list->table();
        QCOMPARE(t->rowCount(), 6);
        QCOMPARE(t->horizontalHeaderItem(events::kColTyp)->text(), QString("Typ"));
        // The short headings say what they stand for when the pointer rests on them.
        for (int c : {events::kColBpr, events::kColAtR, events::kColTyp, events::kColUpl})
            QVERIFY(!t->horizontalHeaderItem(c)->toolTip().isEmpty());
        QVERIFY(t->isColumnHidden(events::kColRevDate));
        QCOMPARE(t->item(2, events::kColComponents)->text(), QString(" 1 2"));
        QCOMPARE(t->item(0, events::kColDate)->text(), QString("05/01/18"));

        // Clicks add rows to the selection and take them out again; shift-click adds a range.
        clickRow(t, 0);
        clickRow(t, 2);
        QCOMPARE(list->selectedSlots(), (std::vector<int>{1, 3}));
        clickRow(t, 0);
        QCOMPARE(list->selectedSlots(), (std::vector<int>{3}));
        clickRow(t, 3);
        clickRow(t, 5, Qt::ShiftModifier);
        QCOMPARE(list->selectedSlots(), (std::vector<int>{3, 4, 5, 6}));
        uitest::savePng(&w, "event_list");

        // The date column sorts by the hidden key; the first click reverses the direction.
        t->horizontalHeader()->sectionClicked(events::kColDate);
        t->horizontalHeader()->sectionClicked(events::kColDate);
        QCOMPARE(t->item(0, events::kColNo)->text(), QString("  4"));
        QCOMPARE(t->item(5, events::kColNo)->text(), QString("  3"));
        QVERIFY(list->selectedSlots().empty());
    }

    void retrieveDeleteAndCompress() {
        uitest::TestWorld tw;
        twoEvents(*tw.world);
        uitest::TestWindow w(tw);
        auto* list = openList(w);
        QTableWidget* t = list->table();

        w.findChild<QPushButton*>("retrieveButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("Please select an Event Record"));

        // A component of a control event cannot go; the control event can, after a Yes.
        clickRow(t, 0);
        w.findChild<QPushButton*>("deleteButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("Cannot delete Event 1 as it is used by Event 3"));
        clickRow(t, 0);
        clickRow(t, 5);
        tw.prompter.answers.push_back(app::Answer::Yes);
        w.findChild<QPushButton*>("deleteButton")->click();
        QCOMPARE(tw.prompter.questions.back(), std::string("Confirm you want to delete Event 6?"));
        QCOMPARE(t->rowCount(), 5);

        // Compression without a backup puts the two remaining events of 1 January first.
        tw.prompter.answers.push_back(app::Answer::No);
        w.findChild<QPushButton*>("compressButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("Compression complete. "));
        QCOMPARE(t->rowCount(), 5);
        QCOMPARE(t->item(0, events::kColEventName)->text(), QString("New Year Swiss"));
        QCOMPARE(t->item(4, events::kColComponents)->text(), QString(" 3 4"));

        // Retrieve the control event: the event menu opens on it.
        clickRow(t, 4);
        w.findChild<QPushButton*>("retrieveButton")->click();
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(w.current()));
        QCOMPARE(tw.open().slot(), 5);
    }

    // Enter on a row retrieves that event, whatever rows were ticked before; a double click too.
    void enterOrADoubleClickRetrievesTheRow() {
        for (bool enter : {true, false}) {
            uitest::TestWorld tw;
            twoEvents(*tw.world);
            uitest::TestWindow w(tw);
            auto* list = openList(w);
            QTableWidget* t = list->table();
            const int row = t->rowCount() - 1;
            const int slot = t->item(row, events::kColNo)->text().trimmed().toInt();
            clickRow(t, 0);  // another row ticked first
            if (enter) {
                t->setFocus();
                t->setCurrentCell(row, 1, QItemSelectionModel::NoUpdate);
                QTest::keyClick(t, Qt::Key_Return);
            } else {
                const QRect r = t->visualItemRect(t->item(row, 1));
                // A double click as the system sends it: a click, then the second press as a double click.
                QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
            }
            QVERIFY2(qobject_cast<ui::EventMenuScreen*>(w.current()), enter ? "Enter" : "double click");
            QCOMPARE(tw.open().slot(), slot);
            QVERIFY(!tw.prompter.unscripted);
        }
    }

    void createOpensTheDetailsScreen() {
        uitest::TestWorld tw;
        uitest::TestWindow w(tw);
        openList(w);
        w.findChild<QPushButton*>("createButton")->click();
        QVERIFY(qobject_cast<ui::EventDetailsScreen*>(w.current()));
        QCOMPARE(tw.open().slot(), 1);
        QCOMPARE(w.windowTitle(), QString("Event 1"));
    }

    void importScreenAddsAnEvent() {
        uitest::TestWorld tw, other;
        twoEvents(*other.world);
        uitest::TestWindow w(tw, {1000, 600});
        QVERIFY(w.open<ui::ImportEventScreen>());
        auto* screen = qobject_cast<ui::ImportEventScreen*>(w.current());
        QVERIFY(screen);
        QVERIFY(!w.findChild<QPushButton*>("addButton")->isEnabled());
        screen->listFolder(other.dir.path().toStdString());
        QCOMPARE(screen->selectedTable()->rowCount(), 4);  // the control events are not offered
        screen->selectedTable()->selectRow(1);
        tw.prompter.answers.push_back(app::Answer::Yes);
        w.findChild<QPushButton*>("addButton")->click();
        QCOMPARE(tw.prompter.questions.back(),
                 std::string("Add  Selected Event 2 to the current Events File?"));
        QCOMPARE(tw.prompter.messages.back(), std::string("Selected Event 2 copied to Current Event 1"));
        QCOMPARE(screen->currentTable()->rowCount(), 1);
        QCOMPARE(screen->currentTable()->item(0, 1)->text(), QString("Spring Swiss"));
        uitest::savePng(&w, "import_event");
    }
};

QTEST_MAIN(EventListTest)
#include "tst_eventlist.moc"
