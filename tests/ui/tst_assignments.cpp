// The assignments screen offscreen: opened from the event menu, round 1 drawn, a manual change, a
// missing team and a sitter, with a picture of each tab.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include "AssignmentsScreen.h"
#include "EventMenuScreen.h"
#include "GridViewer.h"
#include "MainWindow.h"
#include "TextViewer.h"
#include "UiTestSupport.h"
#include "draw/ManualAssign.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "support/TestEvent.h"

using namespace kestrova;

namespace {

// Returns an empty string for a cell with no item, so checks of empty cells need no null test.
QString text(QTableWidget* t, int row, int col) {
    return t->item(row, col) ? t->item(row, col)->text() : QString();
}

}  // namespace

// Two tests of the assignments screen, each with its own world, event and window opened at the
// event menu.
class AssignmentsScreenTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // An event with 8 teams is made, its headers set on the open event, and the screen is reached
    // through the event menu's button.
    void drawsChangesAndSeatsASitter() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        int slot = kestrova::test::makeTestEvent(w, 8, 5, 4);
        events::setEventHeaders(w.openEvent(), slot);
        uitest::TestWindow win(tw, {1150, 700}, uitest::Start::EventMenu);
        auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
        QVERIFY(menu);
        QVERIFY(menu->button("assignmentsButton")->isEnabled());
        menu->button("assignmentsButton")->click();
        auto* screen = qobject_cast<ui::AssignmentsScreen*>(win.current());
        QVERIFY(screen);

        auto* draw = screen->findChild<QPushButton*>("drawButton");
        auto* status = screen->findChild<QLabel*>("statusLabel");
        auto* grid = screen->findChild<QTableWidget*>("assignGrid");
        QCOMPARE(draw->text(), QString("Do Round 1 Draw"));
        QCOMPARE(status->text(), QString("Round 1 Draw over all Sections (New Session)"));
        // The within-sections choice is disabled while the status reads a round 1 draw over all
        // sections.
        QVERIFY(!screen->findChild<QRadioButton*>("withinRadio")->isEnabled());

        // The draw.
        draw->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("Round 1 drawn (Over All Sections)"));
        // Five rows on the grid; the second row seats teams 3 and 4, and the assigned count reads
        // 1.
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(text(grid, 0, 0), QString("A/B - Table 1"));
        QCOMPARE(text(grid, 1, 1), QString("3"));
        QCOMPARE(text(grid, 1, 2), QString("4"));
        QCOMPARE(screen->findChild<QLabel*>("assignedValue")->text(), QString("1"));
        QCOMPARE(draw->text(), QString("Do Round 1 Draw"));  // not started: it may be drawn again
        uitest::savePng(&win, "assignments_draw");

        // "Print Grid" copies the grid into the grid viewer, titled and named for its files.
        screen->findChild<QPushButton*>("printGridButton")->click();
        // Print Grid opens a GridViewer as a child of the window; its saveName "Assigns" names its
        // files.
        auto* flex = win.findChild<ui::GridViewer*>();
        QVERIFY(flex);
        QCOMPARE(flex->grid().saveName, std::string("Assigns"));
        QCOMPARE(text(flex->table(), 0, 0), QString("Assignments"));
        QCOMPARE(text(flex->table(), 1, 1), QString("NS"));
        // The viewer puts a title row and a header row above the grid, so table 1 sits in its row
        // 2 and table 2 in row 3, where East-West is 4 as on the grid.
        QCOMPARE(text(flex->table(), 3, 0), QString("A/B - Table 2"));
        QCOMPARE(text(flex->table(), 3, 2), QString("4"));
        flex->close();
        // "Show Ranks at Selected Round": the ranking after the round shown, as text.
        screen->findChild<QPushButton*>("showRanksButton")->click();
        auto* ranks = win.findChild<ui::TextViewer*>();
        QVERIFY(ranks);
        QVERIFY(ranks->fileName().endsWith("/Ranks.txt"));
        QVERIFY(ranks->editor()->toPlainText().contains("RANKINGS - Round 1 awaiting"));
        ranks->close();

        // A manual change: 1-3 and 2-4 instead of 1-2 and 3-4, cut and pasted in the grid.
        grid->setCurrentCell(1, 1);
        // Cut team 3 from table 2's North-South cell, then paste it at table 1's East-West cell
        // over team 2, then type 2 into the emptied cell: 1 v 3 and 2 v 4.
        grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
        screen->copyCells(true);
        QCOMPARE(text(grid, 1, 1), QString());
        grid->clearSelection();
        grid->setCurrentCell(0, 2);
        screen->pasteCells();
        grid->item(1, 1)->setText("2");
        QCOMPARE(text(grid, 0, 2), QString("3"));
        // Yes confirms the change before the assignments are stored.
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QPushButton*>("changeAssignsButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("Assignments set OK"));
        // The stored event of the control's second component is read back, showing 3 and 2 in the
        // cells swapped on the grid.
        const auto& line1 = w.store().slot(w.store().slot(slot).event.Components[1]).event;
        QCOMPARE(int(line1.TableAssign(1, 1, 2)), 3);
        QCOMPARE(int(line1.TableAssign(2, 1, 1)), 2);
        QCOMPARE(text(grid, 0, 2), QString("3"));
        uitest::savePng(&win, "assignments_manual");

        // A missing team, and back.
        auto* tabs = screen->findChild<QTabWidget*>("assignmentTabs");
        // Tab 1 lists the present and missing teams.
        tabs->setCurrentIndex(1);
        auto* present = screen->findChild<QListWidget*>("presentList");
        auto* missing = screen->findChild<QListWidget*>("missingList");
        QCOMPARE(present->count(), 8);
        tw.prompter.answers.push_back(app::Answer::No);
        // Clicking the eighth item moves team 8 to the missing list; the queued No refuses the
        // offer to draw round 1 again.
        QTest::mouseClick(present->viewport(), Qt::LeftButton, {},
                          present->visualItemRect(present->item(7)).center());
        QCOMPARE(missing->count(), 1);
        QCOMPARE(missing->item(0)->text(), QString("   8  "));
        QCOMPARE(screen->findChild<QLabel*>("teamsValue")->text(), QString("7"));
        // Round 1 still seats team 8: the screen offers to draw it again (No keeps the draw).
        QCOMPARE(tw.prompter.questions.back(),
                 std::string(
                     "Round 1 is drawn with team 8, now missing, in it. Do you wish to draw round 1 again?"));
        QCOMPARE(tw.prompter.messages.back(), std::string("The draw of round 1 still holds a missing team"));
        // With No, the draw still seats team 7 at the fourth table.
        QCOMPARE(text(grid, 3, 1), QString("7"));
        uitest::savePng(&win, "assignments_missing");
        // Clicking the missing team brings it back, so all 8 are present again.
        QTest::mouseClick(missing->viewport(), Qt::LeftButton, {},
                          missing->visualItemRect(missing->item(0)).center());
        QCOMPARE(present->count(), 8);

        // A sitter: a team, then a free table.
        tabs->setCurrentIndex(2);
        auto* teams = screen->findChild<QTableWidget*>("sitterTeamGrid");
        auto* tables = screen->findChild<QTableWidget*>("freeTableGrid");
        auto* sitters = screen->findChild<QTableWidget*>("sitterGrid");
        // The free tables stay disabled until a team is picked.
        QVERIFY(!tables->isEnabled());
        // Row 4 holds team 5 and row 2 of the free tables holds table 3, giving the sitter row 5
        // and 3 and leaving 7 teams to choose from.
        QTest::mouseClick(teams->viewport(), Qt::LeftButton, {},
                          teams->visualItemRect(teams->item(4, 0)).center());
        QVERIFY(tables->isEnabled());
        QTest::mouseClick(tables->viewport(), Qt::LeftButton, {},
                          tables->visualItemRect(tables->item(2, 0)).center());
        QCOMPARE(sitters->rowCount(), 1);
        QCOMPARE(text(sitters, 0, 0), QString("5"));
        QCOMPARE(text(sitters, 0, 1), QString("3"));
        QCOMPARE(teams->rowCount(), 7);
        // The sitter is written to the stored event at once, without OK.
        QCOMPARE(int(w.store().readSlot(slot).event.SitterTeam[1]), 5);
        uitest::savePng(&win, "assignments_sitters");

        // Back to the event menu, remembering the ticks.
        tabs->setCurrentIndex(0);
        screen->findChild<QCheckBox*>("danishCheck")->setChecked(true);
        // Returning saves the Danish tick as "1" under Assigns.
        screen->findChild<QPushButton*>("returnButton")->click();
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(win.current()));
        QCOMPARE(w.settings().get(app::kWex, "Assigns", "Danish", "0"), std::string("1"));
        QVERIFY(!tw.prompter.unscripted);
    }

    // Four teams that have all met: the draw's refusal carries the button that draws with the fewest
    // repeats, and that draw names them.
    void aJammedDrawOffersTheFewestRepeats() {
        // Four teams drawn four times with the selected-round button, so by round 4 every pairing
        // has already met.
        uitest::TestWorld tw;
        World& w = *tw.world;
        int slot = kestrova::test::makeTestEvent(w, 4, 4, 2);
        events::setEventHeaders(w.openEvent(), slot);
        uitest::TestWindow win(tw, {1150, 700}, uitest::Start::EventMenu);
        qobject_cast<ui::EventMenuScreen*>(win.current())->button("assignmentsButton")->click();
        auto* screen = qobject_cast<ui::AssignmentsScreen*>(win.current());
        QVERIFY(screen);
        auto* combo = screen->findChild<QComboBox*>("roundCombo");
        auto* drawSelected = screen->findChild<QPushButton*>("drawSelectedButton");
        for (int r = 1; r <= 4; ++r) {
            combo->setCurrentIndex(combo->findData(r));
            tw.prompter.answers.push_back(app::Answer::Yes);             // confirm the round
            // From round 2 on, a second Yes answers the question about outstanding results.
            if (r > 1) tw.prompter.answers.push_back(app::Answer::Yes);  // results outstanding
            if (r == 4) {
                // No picks the refusal's second button, the draw with fewest repeats, which asks
                // the round and results questions again.
                tw.prompter.answers.push_back(app::Answer::No);   // the second button of the refusal
                tw.prompter.answers.push_back(app::Answer::Yes);  // confirm the round again
                tw.prompter.answers.push_back(app::Answer::Yes);  // results outstanding
            }
            drawSelected->click();
        }
        QVERIFY(tw.prompter.questions.size() >= 3);
        // The refusal is the third question from the end, since the confirmations of the second
        // try follow it.
        QVERIFY(tw.prompter.questions[tw.prompter.questions.size() - 3].starts_with(
            "Sorry - Unable to do an Assignment."));
        QCOMPARE(
            tw.prompter.messages.back(),
            std::string("Round 4 drawn (Over All Sections) with 2 repeat meetings: 1 v 2 (round 1), 3 v 4 "
                        "(round 1)"));
        // After the fewest-repeats draw, table 1's North-South is team 1.
        QCOMPARE(text(screen->findChild<QTableWidget*>("assignGrid"), 0, 1), QString("1"));
        uitest::savePng(&win, "assignments_fewest_repeats");
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(AssignmentsScreenTest)
#include "tst_assignments.moc"
