// The match results screen offscreen: opened from the event menu, a result typed by team number,
// a refused value, the big screen, OK back to the event menu with the results saved, and Cancel.

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "EventMenuScreen.h"
#include "MainWindow.h"
#include "MatchResultsScreen.h"
#include "UiTestSupport.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "scoring/VPScales.h"
#include "support/TestEvent.h"

using namespace kestrova;

namespace {

/// An IMPs event on the EBU scale with round 1 drawn: 1-2, 3-4 and 5-6 at tables 1 to 3.
int makeEvent(World& w, events::ResultsMode resultsMode) {
    // Six teams in the given results mode. The event's Components[1] and Components[2] are the two
    // lines filled below.
    int slot = kestrova::test::makeTestEvent(w, 6, 7, 7, resultsMode);
    auto& store = w.store();
    auto& ctl = store.slot(slot).event;
    // Index 0 stands for the control slot itself, and 1 and 2 for its component lines. All three
    // get the EBU scale.
    for (int k : {0, 1, 2}) {
        int s = k == 0 ? slot : ctl.Components[k];
        store.slot(s).event.VPScale = scoring::ScaleEBU;
    }
    std::vector<std::pair<int, int>> pairs{{1, 2}, {3, 4}, {5, 6}};
    for (int line : {1, 2}) {
        auto& c = store.slot(ctl.Components[line]).event;
        for (int t = 1; t <= 3; ++t) {
            auto [a, b] = pairs[static_cast<size_t>(t - 1)];
            c.TableAssign(t, 1, 1) = static_cast<int16_t>(line == 1 ? a : b);
            c.TableAssign(t, 1, 2) = static_cast<int16_t>(line == 1 ? b : a);
            c.TableAssign(t, 1, 3) = 1;
        }
        c.CurrentRound = 1;
    }
    // The control and both lines are set to round 1, which the screen shows in its round box.
    ctl.CurrentRound = 1;
    events::saveEvent(w.store(), slot);
    events::setEventHeaders(w.openEvent(), slot);
    return slot;
}

// Focus, clear, type and then Return, because the screen acts on a field only when Return is
// pressed, not on each keystroke.
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

class MatchResultsScreenTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void entersAResultAndSavesOnOk() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        int slot = makeEvent(w, events::ResultsMode::MatchImps);
        int line1 = w.store().slot(slot).event.Components[1];
        uitest::TestWindow win(tw, {1100, 650}, uitest::Start::EventMenu);
        auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
        QVERIFY(menu);
        QVERIFY(menu->button("matchResultsButton")->isEnabled());
        menu->button("matchResultsButton")->click();
        auto* screen = qobject_cast<ui::MatchResultsScreen*>(win.current());
        QVERIFY(screen);

        auto* grid = screen->findChild<QTableWidget*>("resultsGrid");
        auto* teamEdit = screen->findChild<QLineEdit*>("teamEdit");
        auto* resultEdit = screen->findChild<QLineEdit*>("resultEdit");
        QCOMPARE(screen->findChild<QLabel*>("resultLabel")->text(), QString("IMPs"));
        QCOMPARE(screen->findChild<QComboBox*>("roundCombo")->currentText(), QString("1"));
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->horizontalHeaderItem(5)->text(), QString("IMPs"));
        QCOMPARE(screen->findChild<QLabel*>("awaitLabel")->text(), QString("Await 3 Scores"));

        // A refused value leaves the grid as it was.
        type(teamEdit, "3");
        QCOMPARE(screen->findChild<QLabel*>("opponentLabel")->text(), QString("v Team 4"));
        // 250 is beyond the ±200 IMP limit. It is refused with a message and row 1's IMPs stay
        // empty.
        type(resultEdit, "250");
        QCOMPARE(tw.prompter.messages.back(),
                 std::string("Invalid Entry - Imps must be between -200 and 200"));
        QCOMPARE(grid->item(1, 5)->text(), QString());

        screen->findChild<QCheckBox*>("bigScreenCheck")->setChecked(true);
        // With the big screen on, entering the result raises a prompt. The queued Ok answers it.
        tw.prompter.answers.push_back(app::Answer::Ok);
        type(resultEdit, "-12");
        QCOMPARE(grid->item(1, 4)->text(), QString("5 - 15"));
        QCOMPARE(grid->item(1, 5)->text(), QString("-12"));
        QCOMPARE(grid->item(1, 6)->text(), QString("12"));
        QCOMPARE(screen->findChild<QTableWidget*>("totalsTable")->item(3, 1)->text(), QString("15"));
        // One of three tables is scored, so two remain awaited, in the label and in the list
        // alike.
        QCOMPARE(screen->findChild<QLabel*>("awaitLabel")->text(), QString("Await 2 Scores"));
        QCOMPARE(screen->findChild<QListWidget*>("awaitingList")->count(), 2);
        QVERIFY(screen->bigScreenWindow() && screen->bigScreenWindow()->isVisible());
        QVERIFY(
            screen->bigScreenWindow()->findChild<QLabel*>("bigScreenLabel")->text().contains("TOTAL  15"));
        // The team field is emptied after a result is accepted, ready for the next team.
        QVERIFY(teamEdit->text().isEmpty());
        uitest::savePng(&win, "match_results");

        // "Print Scores" prints the grid; here to a PDF file.
        QTemporaryDir out;
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("MatchScores.pdf"));
        // printTo is called directly with a PDF printer, so no dialog opens. A file over 1000
        // bytes is taken as something having been drawn.
        screen->printTo(printer);
        QVERIFY(QFileInfo(out.filePath("MatchScores.pdf")).size() > 1000);

        screen->findChild<QPushButton*>("okButton")->click();
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(win.current()));
        // OK writes the results to the store. They are read back from the stored first line, not
        // from memory.
        auto stored = w.store().readSlot(line1).event;
        QCOMPARE(int(stored.TeamIMPResult(2, 1)), -12);
        QCOMPARE(int(stored.TeamVPResult(2, 1)), 500);
        // The big screen choice is remembered as a setting.
        QCOMPARE(w.settings().get(app::kWex, "MatchResults", "BigScreen"), std::string("1"));
        QVERIFY(!tw.prompter.unscripted);
    }

    // In VP mode the screen expects VPs. Cancel after a Yes must leave no result in the line.
    void cancelDropsTheNewResults() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        int slot = makeEvent(w, events::ResultsMode::MatchVPs);
        int line1 = w.store().slot(slot).event.Components[1];
        uitest::TestWindow win(tw);
        QVERIFY(win.open<ui::MatchResultsScreen>());
        auto* screen = qobject_cast<ui::MatchResultsScreen*>(win.current());
        QVERIFY(screen);
        QCOMPARE(screen->findChild<QLabel*>("resultLabel")->text(), QString("VPs"));

        // A split result: both sides as typed.
        type(screen->findChild<QLineEdit*>("teamEdit"), "1");
        // The team's side is set without Return. Return on the opponent's side then enters the
        // split with both values, and the queued Ok answers the prompt it raises.
        screen->findChild<QLineEdit*>("splitTeamEdit")->setText("12");
        tw.prompter.answers.push_back(app::Answer::Ok);
        type(screen->findChild<QLineEdit*>("splitOpponentEdit"), "6");
        QCOMPARE(screen->findChild<QTableWidget*>("resultsGrid")->item(0, 5)->text(), QString("6"));

        // Yes confirms the cancel question. The line in memory is then expected to hold kNoVPs
        // again.
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QPushButton*>("cancelButton")->click();
        QCOMPARE(tw.prompter.questions.back(), std::string(entry::kConfirmCancel));
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(win.current()));
        QCOMPARE(int(w.store().slot(line1).event.TeamVPResult(1, 1)), events::kNoVPs);
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(MatchResultsScreenTest)
#include "tst_matchresults.moc"
