// The board score screen offscreen: opened from the event menu, entries typed key by key into the
// entry box ("420" and Enter, a refused "62", "4S=N", "100-" acting at the minus), a match computed,
// the missing-scores list and help, and back to the event menu.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "EventMenuScreen.h"
#include "MainWindow.h"
#include "ScoresScreen.h"
#include "UiTestSupport.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "scoring/VPScales.h"
#include "support/TestEvent.h"

using namespace kestrova;

namespace {

/// Four teams on the EBU scale, round 1 drawn: 1-2 and 3-4 at tables 1 and 2 of both lines.
int makeEvent(World& w) {
    int slot = kestrova::test::makeTestEvent(w, 4, 2, 4);
    auto& store = w.store();
    auto& ctl = store.slot(slot).event;
    ctl.VPScale = scoring::ScaleEBU;
    std::vector<std::pair<int, int>> pairs{{1, 2}, {3, 4}};
    for (int line : {1, 2}) {
        auto& c = store.slot(ctl.Components[line]);
        c.event.VPScale = scoring::ScaleEBU;
        for (int t = 1; t <= 2; ++t) {
            auto [a, b] = pairs[static_cast<size_t>(t - 1)];
            int ns = line == 1 ? a : b, ew = line == 1 ? b : a;
            c.event.TableAssign(t, 1, 1) = static_cast<int16_t>(ns);
            c.event.TableAssign(t, 1, 2) = static_cast<int16_t>(ew);
            c.event.TableAssign(t, 1, 3) = 1;
            for (int j = 1; j <= 4; ++j) {
                c.boards.at(j, t).NSTeam = static_cast<int16_t>(ns);
                c.boards.at(j, t).EWTeam = static_cast<int16_t>(ew);
            }
        }
        c.event.CurrentRound = 1;
    }
    // The other line's board 1 of table 1, so that the first entry makes IMPs.
    store.slot(ctl.Components[2]).contracts.at(1, 1).NSScore = 420;
    ctl.CurrentRound = 1;
    events::saveEvent(w.store(), slot);
    events::setEventHeaders(w.openEvent(), slot);
    return slot;
}

void typeKeys(QLineEdit* edit, const QString& keys, bool enter = true) {
    edit->setFocus();
    QTest::keyClicks(edit, keys);
    if (enter) QTest::keyClick(edit, Qt::Key_Return);
}

QString cell(QTableWidget* t, int row, int col) {
    auto* item = t->item(row, col);
    return item ? item->text() : QString();
}

}  // namespace

class ScoresScreenTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void entersScoresKeyByKey() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        int slot = makeEvent(w);
        uitest::TestWindow win(tw, {1200, 700}, uitest::Start::EventMenu);
        auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
        QVERIFY(menu);
        QVERIFY(menu->button("enterScoresButton")->isEnabled());
        menu->button("enterScoresButton")->click();
        auto* screen = qobject_cast<ui::ScoresScreen*>(win.current());
        QVERIFY(screen);

        auto* grid = screen->findChild<QTableWidget*>("scoreGrid");
        auto* info = screen->findChild<QTableWidget*>("infoGrid");
        auto* edit = screen->findChild<QLineEdit*>("scoreEdit");
        QVERIFY(grid && info && edit);
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(screen->findChild<QComboBox*>("sectionCombo")->currentText(), QString("A"));
        QCOMPARE(cell(info, 0, 1), QString("1"));
        QCOMPARE(screen->findChild<QLabel*>("boardLabel")->text(), QString("Board 1"));

        typeKeys(edit, "450");
        QCOMPARE(cell(grid, 0, 5), QString("450"));
        QCOMPARE(cell(grid, 0, 7), QString("1.00"));
        QCOMPARE(cell(info, 0, 2), QString("1"));   // MPs of the North-South team
        QCOMPARE(cell(info, 0, 3), QString("11"));  // 1 IMP: 11-9 on the EBU scale, 4 boards
        QCOMPARE(screen->findChild<QLabel*>("boardLabel")->text(), QString("Board 2"));

        typeKeys(edit, "62");  // refused: not a score on board 2
        QCOMPARE(tw.prompter.messages.back(), std::string("62 is an Illegal Score"));
        QCOMPARE(cell(grid, 1, 5), QString());
        QCOMPARE(edit->text(), QString());
        QCOMPARE(screen->findChild<QLabel*>("boardLabel")->text(), QString("Board 2"));

        typeKeys(edit, "4s=n");
        QCOMPARE(cell(grid, 1, 2), QString("4S="));
        QCOMPARE(cell(grid, 1, 5), QString("620"));

        typeKeys(edit, "100-", false);  // the minus acts as Enter
        QCOMPARE(cell(grid, 2, 6), QString("100"));
        QCOMPARE(edit->text(), QString());

        typeKeys(edit, "60/40");
        QCOMPARE(cell(grid, 3, 5), QString("60%"));
        QCOMPARE(cell(grid, 3, 6), QString("40%"));

        uitest::savePng(&win, "scores");

        screen->findChild<QPushButton*>("missingScoresButton")->click();
        auto* missing = screen->findChild<QTableWidget*>("missingList");
        QVERIFY(missing);
        QCOMPARE(missing->rowCount(), 11);  // 16 boards in play, 5 scored
        uitest::savePng(screen->missingWindow(), "scores-missing");
        screen->findChild<QPushButton*>("helpButton")->click();
        auto* help = screen->findChild<QTableWidget*>("helpTable");
        QVERIFY(help);
        QCOMPARE(cell(help, 0, 1), QString(" Pass"));

        typeKeys(edit, "*", false);  // next table
        QCOMPARE(screen->findChild<QComboBox*>("tableCombo")->currentText(), QString("2"));
        typeKeys(edit, "110");
        typeKeys(edit, ".", false);  // repeats on the next board
        QCOMPARE(cell(grid, 1, 5), QString("110"));
        typeKeys(edit, "4S-", false);  // a minus after a contract is part of it
        QCOMPARE(edit->text(), QString("4S-"));
        edit->clear();
        typeKeys(edit, "/", false);  // previous table
        QCOMPARE(screen->findChild<QComboBox*>("tableCombo")->currentText(), QString("1"));

        screen->findChild<QPushButton*>("returnButton")->click();
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(win.current()));
        auto onDisk = w.store().readSlot(w.store().slot(slot).event.Components[1]);
        QCOMPARE(onDisk.contracts.at(2, 1).NSScore, int16_t(620));
        QVERIFY(!tw.prompter.unscripted);
    }

    // The screen opens where the evening is: the round in play and its first table with boards to
    // score. The missing-scores window offers the event's rounds, goes to a table on a double click
    // and follows each entry; the help button shows and hides one window.
    void opensAtTheRoundInPlayAndFollowsTheMissingScores() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        const int slot = makeEvent(w);
        auto& store = w.store();
        auto& ctl = store.slot(slot).event;
        // Round 2 drawn as round 1 was; line A's table 1 has all four of its boards scored.
        for (int line : {1, 2}) {
            auto& c = store.slot(ctl.Components[line]);
            for (int t = 1; t <= 2; ++t) {
                for (int k = 1; k <= 3; ++k) c.event.TableAssign(t, 2, k) = c.event.TableAssign(t, 1, k);
                const auto blk = events::boardBlock(c.event, t, 2);
                QCOMPARE(blk.count, 4);
                for (int j = blk.first; j < blk.first + blk.count; ++j) {
                    c.boards.at(j, t) = c.boards.at(j - blk.first + 1, t);
                    if (line == 1 && t == 1) c.contracts.at(j, t).NSScore = 100;
                }
            }
            c.event.CurrentRound = 2;
        }
        ctl.CurrentRound = 2;
        events::saveEvent(store, slot);
        events::setEventHeaders(w.openEvent(), slot);

        uitest::TestWindow win(tw, {1200, 700}, uitest::Start::EventMenu);
        qobject_cast<ui::EventMenuScreen*>(win.current())->button("enterScoresButton")->click();
        auto* screen = qobject_cast<ui::ScoresScreen*>(win.current());
        QVERIFY(screen);
        auto* round = screen->findChild<QComboBox*>("roundCombo");
        auto* table = screen->findChild<QComboBox*>("tableCombo");
        QCOMPARE(round->currentText(), QString("2"));
        QCOMPARE(table->currentText(), QString("2"));
        uitest::savePng(&win, "scores-round-in-play");

        screen->findChild<QPushButton*>("missingScoresButton")->click();
        auto* rounds = screen->findChild<QComboBox*>("missingRoundCombo");
        QCOMPARE(rounds->count(), 3);  // "Round All", 1 and 2
        QCOMPARE(rounds->itemText(2), QString("2"));
        auto* missing = screen->findChild<QTableWidget*>("missingList");
        // Every seated board of both lines and rounds without a score, counted from the records.
        auto unscoredBoards = [&] {
            int n = 0;
            for (int line : {1, 2}) {
                const auto& c = store.slot(ctl.Components[line]);
                for (int r : {1, 2})
                    for (int t = 1; t <= 2; ++t) {
                        const auto blk = events::boardBlock(c.event, t, r);
                        for (int j = blk.first; j < blk.first + blk.count; ++j)
                            if (c.boards.at(j, t).NSTeam > 0 &&
                                c.contracts.at(j, t).NSScore == events::kUnscored)
                                ++n;
                    }
            }
            return n;
        };
        const int unscored = unscoredBoards();
        QVERIFY(unscored > 4);
        QCOMPARE(missing->rowCount(), unscored);
        // Enter on the first row (as a double click does) puts its table and round in front of the scorer.
        const QString rowTable = cell(missing, 0, 0), rowRound = cell(missing, 0, 1);
        QVERIFY(rowTable.startsWith("A "));
        missing->setFocus();
        missing->setCurrentCell(0, 0);
        QTest::keyClick(missing, Qt::Key_Return);
        QCOMPARE(round->currentText(), rowRound);
        QCOMPARE(table->currentText(), rowTable.mid(2));
        typeKeys(screen->findChild<QLineEdit*>("scoreEdit"), "450");
        QVERIFY(unscoredBoards() < unscored);
        QCOMPARE(missing->rowCount(), unscoredBoards());

        auto* helpButton = screen->findChild<QPushButton*>("helpButton");
        helpButton->click();
        QVERIFY(screen->helpWindow() && screen->helpWindow()->isVisible());
        helpButton->click();
        QVERIFY(!screen->helpWindow()->isVisible());
        helpButton->click();
        QVERIFY(screen->helpWindow()->isVisible());
        QCOMPARE(screen->findChildren<QDialog*>("helpWindow").size(), 1);
        QVERIFY(!tw.prompter.unscripted);
    }

    // A director types a table's results with "Auto Next Table" ticked and goes on typing the next
    // table's: the question about the next table comes with the last board shown, and Enter (No)
    // leaves the cursor over the table's stored results, which the typing that follows must not
    // replace without a question of its own (answered No by the same Enter).
    void autoNextTableTypingOnOverwritesNothing() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        int slot = makeEvent(w);
        uitest::TestWindow win(tw, {1200, 700}, uitest::Start::EventMenu);
        qobject_cast<ui::EventMenuScreen*>(win.current())->button("enterScoresButton")->click();
        auto* screen = qobject_cast<ui::ScoresScreen*>(win.current());
        QVERIFY(screen);
        auto* grid = screen->findChild<QTableWidget*>("scoreGrid");
        auto* edit = screen->findChild<QLineEdit*>("scoreEdit");
        screen->findChild<QCheckBox*>("autoNextTableCheck")->setChecked(true);

        QString lastBoardWhenAsked = "not asked";
        tw.prompter.onAsk = [&](const std::string& q) {
            if (q == "Move to next unscored Table?") lastBoardWhenAsked = cell(grid, 3, 5);
        };
        const QStringList table1{"420", "110", "140", "170"};
        for (int i = 0; i < 3; ++i) typeKeys(edit, table1[i]);
        QVERIFY(tw.prompter.questions.empty());
        tw.prompter.answers.push_back(app::Answer::No);  // Enter answers the question: No
        typeKeys(edit, table1[3]);
        QCOMPARE(tw.prompter.questions.back(), std::string("Move to next unscored Table?"));
        QCOMPARE(lastBoardWhenAsked, QString("170"));
        QCOMPARE(screen->findChild<QComboBox*>("tableCombo")->currentText(), QString("1"));

        // Typing on: the next table's results, each Enter answering No again.
        const QStringList table2{"450", "-50", "150", "-100"};
        for (int i = 0; i < 4; ++i) {
            tw.prompter.answers.push_back(app::Answer::No);
            typeKeys(edit, table2[i]);
        }
        QCOMPARE(tw.prompter.questions.size(), size_t(5));
        QCOMPARE(
            tw.prompter.questions[1],
            std::string("Board 1 at table 1 of section A, round 1, holds NS 420. Replace it with NS 450?"));
        // A No keeps the cursor on the board, so each entry asks about board 1 again.
        QCOMPARE(
            tw.prompter.questions[4],
            std::string("Board 1 at table 1 of section A, round 1, holds NS 420. Replace it with NS -100?"));
        QVERIFY(tw.prompter.answers.empty());
        auto onDisk = w.store().readSlot(w.store().slot(slot).event.Components[1]);
        for (int b = 1; b <= 4; ++b) {
            QCOMPARE(onDisk.contracts.at(b, 1).NSScore, int16_t(table1[b - 1].toInt()));
            QCOMPARE(cell(grid, b - 1, 5), table1[b - 1]);
        }
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(ScoresScreenTest)
#include "tst_scores.moc"
