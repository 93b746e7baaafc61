// The names screen offscreen: opened from the event menu, a number typed into a squad cell becomes
// the player's name and Enter moves on, a visitor is coloured, and OK stores the names.

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "EventMenuScreen.h"
#include "MainWindow.h"
#include "NamesScreen.h"
#include "UiTestSupport.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "players/PlayerLookup.h"
#include "support/TestEvent.h"

using namespace kestrova;

namespace {

/// Types into the open editor of the current cell and ends the edit with `key`, then lets the event
/// loop run as it does between the scorer's key presses.
void typeAndEnd(QTableWidget* grid, const QString& text, Qt::Key key) {
    grid->editItem(grid->currentItem());
    auto* editor = grid->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, key);
    QTest::qWait(20);
}

ui::NamesScreen* openNames(ui::MainWindow& win) {
    auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
    if (!menu) return nullptr;
    menu->button("playerNamesButton")->click();
    return qobject_cast<ui::NamesScreen*>(win.current());
}

}  // namespace

class NamesScreenTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void typesNamesAndStoresThem() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        int slot = kestrova::test::makeTestEvent(w, 6, 3, 4);
        events::setEventHeaders(w.openEvent(), slot);
        auto db = std::make_shared<players::MemoryPlayerLookup>();
        players::MemberRecord john = players::initialiseMember();
        john.FirstName = "John";
        john.Surname = "Smith";
        john.NBONumber = "12345";
        john.ClubMember = "Y";
        john.Partner = "Mary Jones";
        db->addMember(john);
        w.names().setDatabase(db);

        uitest::TestWindow win(tw, {1200, 650}, uitest::Start::EventMenu);
        auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
        QVERIFY(menu);
        QVERIFY(menu->button("playerNamesButton")->isEnabled());
        menu->button("playerNamesButton")->click();
        auto* screen = qobject_cast<ui::NamesScreen*>(win.current());
        QVERIFY(screen);

        auto* grid = screen->findChild<QTableWidget*>("namesGrid");
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 6);
        QCOMPARE(grid->item(2, 0)->text(), QString("3"));

        uitest::typeInCell(grid, 0, 2, "12345");
        QCOMPARE(grid->item(0, 2)->text(), QString("John Smith"));
        QCOMPARE(grid->currentColumn(), 3);  // Enter moved on
        QCOMPARE(grid->item(0, 2)->background().color(), QColor(Qt::white));
        uitest::typeInCell(grid, 0, 3, "JANE MCBRIDE");
        QCOMPARE(grid->item(0, 3)->text(), QString("Jane McBride"));
        QCOMPARE(grid->item(0, 3)->background().color(), QColor(255, 255, 128));  // a visitor
        uitest::typeInCell(grid, 0, 5, "Ann Lee");
        QCOMPARE(grid->currentRow(), 1);  // from the last column to the next row's first player
        QCOMPARE(grid->currentColumn(), 2);

        grid->setCurrentCell(0, 2);
        auto* partner = screen->findChild<QPushButton*>("partnerButton");
        QCOMPARE(partner->text(), QString("Mary Jones"));
        auto* details = screen->findChild<QTableWidget*>("detailsTable");
        QCOMPARE(details->item(2, 1)->text(), QString("12345"));

        uitest::savePng(&win, "names");
        screen->findChild<QPushButton*>("okButton")->click();
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(win.current()));
        const auto& names = w.store().slot(w.store().slot(slot).event.Components[1]).names;
        QCOMPARE(QString::fromStdString(names.PlayerName(1, 1)), QString("12345"));  // the number stays
        QCOMPARE(QString::fromStdString(names.PlayerName(1, 2)), QString("Jane McBride"));
        QCOMPARE(QString::fromStdString(names.PlayerName(1, 4)), QString("Ann Lee"));
        QVERIFY(!tw.prompter.unscripted);
    }

    // Enter in a cell editor once moved two cells on (the grid took the key as well), so every other
    // squad member was skipped; Up and Down moved right instead of up and down.
    void enterMovesOneCellAndArrowsMoveUpAndDown() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        int slot = kestrova::test::makeTestEvent(w, 6, 3, 4);
        events::setEventHeaders(w.openEvent(), slot);
        uitest::TestWindow win(tw, {1200, 650}, uitest::Start::EventMenu);
        auto* screen = openNames(win);
        QVERIFY(screen);
        auto* grid = screen->findChild<QTableWidget*>("namesGrid");
        QVERIFY(grid);

        grid->setCurrentCell(0, 2);
        typeAndEnd(grid, "alice smith", Qt::Key_Return);
        QCOMPARE(grid->item(0, 2)->text(), QString("Alice Smith"));
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(grid->currentColumn(), 3);
        typeAndEnd(grid, "bob jones", Qt::Key_Return);
        QCOMPARE(grid->item(0, 3)->text(), QString("Bob Jones"));
        QCOMPARE(grid->currentColumn(), 4);
        typeAndEnd(grid, "carol king", Qt::Key_Down);
        QCOMPARE(grid->item(0, 4)->text(), QString("Carol King"));
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(grid->currentColumn(), 4);
        typeAndEnd(grid, "dan brown", Qt::Key_Up);
        QCOMPARE(grid->item(1, 4)->text(), QString("Dan Brown"));
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(grid->currentColumn(), 4);

        // Enter on the grid itself, with no editor open, moves one cell too.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::qWait(20);
        QCOMPARE(grid->currentColumn(), 5);
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(NamesScreenTest)
#include "tst_names.moc"
