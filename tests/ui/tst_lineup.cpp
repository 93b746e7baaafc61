// The lineup screen offscreen: opened from the event menu, a squad member chosen into the
// North-South pair in place of another, that lineup copied to the end of play, and the event saved on
// return. The reports screen then ranks the players by cross-IMPs and writes the start line-ups.

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

#include "DrawAsking.h"
#include "EventMenuScreen.h"
#include "LineupScreen.h"
#include "MainWindow.h"
#include "ReportsScreen.h"
#include "TextViewer.h"
#include "UiTestSupport.h"
#include "draw/RoundDraw.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "players/Lineups.h"
#include "support/TestEvent.h"

using namespace kestrova;

namespace {

QStringList itemsOf(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

// The click goes to the viewport at the item's centre, so the list reacts as it would to a user. A
// failing QVERIFY returns from this helper only, not from the test.
void clickItem(QListWidget* l, int row) {
    QVERIFY(row >= 0 && row < l->count());
    const QRect r = l->visualItemRect(l->item(row));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

class LineupScreenTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void choosesAMemberAndCopiesToTheEndOfPlay() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        // The test event is then given headers so the lineup screen can show it.
        const int slot = kestrova::test::makeTestEvent(w, 6, 4, 4);
        events::setEventHeaders(w.openEvent(), slot);
        // line1 is the record of the event's first component slot. Team 2 in it is named Harriers
        // and given five squad members.
        auto& line1 = w.store().slot(w.store().slot(slot).event.Components[1]);
        line1.names.TeamName[2] = "Harriers";
        const char* squad[] = {"Ann Lee", "Bob Hart", "Cy Dunn", "Di Moss", "Eve Lamb"};
        for (int m = 1; m <= 5; ++m) line1.names.PlayerName(2, m) = squad[m - 1];

        // The window starts at the event menu, where the lineup button must be enabled.
        uitest::TestWindow win(tw, {1100, 620}, uitest::Start::EventMenu);
        auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
        QVERIFY(menu);
        QVERIFY(menu->button("seatingLineupButton")->isEnabled());
        menu->button("seatingLineupButton")->click();
        auto* screen = qobject_cast<ui::LineupScreen*>(win.current());
        QVERIFY(screen);

        auto* teams = screen->list("teamList");
        auto* rounds = screen->list("roundList");
        QCOMPARE(teams->item(1)->text(), QString("  2  Harriers"));
        QCOMPARE(rounds->count(), 4);
        // Rows are zero-based, so row 1 selects team 2 and round 2.
        teams->setCurrentRow(1);
        rounds->setCurrentRow(1);  // round 2

        auto* nsSquad = screen->list("nsSquadList");
        auto* nsPlayers = screen->list("nsPlayersList");
        auto* ewSquad = screen->list("ewSquadList");
        // With no lineup chosen, members 1 and 2 sit North-South and members 3 and 4 sit
        // East-West.
        QCOMPARE(itemsOf(nsPlayers), (QStringList{" 1 Ann Lee", " 2 Bob Hart"}));
        QCOMPARE(itemsOf(screen->list("ewPlayersList")), (QStringList{" 3 Cy Dunn", " 4 Di Moss"}));
        // The North-South squad is disabled while that pair is full.
        QVERIFY(!nsSquad->isEnabled());

        // Bob Hart goes back to both squads; Eve Lamb takes his seat and leaves both squads.
        clickItem(nsPlayers, 1);
        QVERIFY(nsSquad->isEnabled());
        QVERIFY(itemsOf(ewSquad).contains(" 2 Bob Hart"));
        // The exact match must find Eve once, so the click lands on her row only.
        const auto eve = nsSquad->findItems(" 5 Eve Lamb", Qt::MatchExactly);
        QCOMPARE(eve.size(), 1);
        clickItem(nsSquad, nsSquad->row(eve[0]));
        QCOMPARE(itemsOf(nsPlayers), (QStringList{" 1 Ann Lee", " 5 Eve Lamb"}));
        QVERIFY(!itemsOf(ewSquad).contains(" 5 Eve Lamb"));
        QVERIFY(!nsSquad->isEnabled());

        players::Lineups lu(w.store(), slot);
        // For team 2 in round 2, the seats now hold members 1, 5, 3 and 4.
        QCOMPARE(lu.seats(2, 2), (players::LineupSeats{1, 5, 3, 4}));
        uitest::savePng(&win, "lineup_chosen");

        tw.prompter.answers.push_back(app::Answer::Yes);
        // The Yes is queued before this click because the copy is confirmed inside it.
        screen->findChild<QPushButton*>("copyAboveButton")->click();
        QCOMPARE(tw.prompter.questions.back(), std::string("Copy above Lineup up to End of Play ?"));
        QCOMPARE(tw.prompter.messages.back(), std::string("Copying Complete"));
        // Round 1 is left unchanged, while rounds 2 to 4 take the chosen lineup.
        QCOMPARE(lu.seats(2, 1), (players::LineupSeats{1, 2, 3, 4}));
        for (int r = 2; r <= 4; ++r) QCOMPARE(lu.seats(2, r), (players::LineupSeats{1, 5, 3, 4}));
        // Row 3 is round 4, and it shows the copied North-South pair.
        rounds->setCurrentRow(3);
        QCOMPARE(itemsOf(nsPlayers), (QStringList{" 1 Ann Lee", " 5 Eve Lamb"}));
        uitest::savePng(&win, "lineup_copied");

        // Return saves the event, and the test then reads it back from the files.
        screen->findChild<QPushButton*>("returnButton")->click();
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(win.current()));
        // Saved: read back from the files.
        const auto onDisk = w.store().readSlot(line1.event.SlotNo);
        // The saved lineup holds member 5, Eve Lamb, who sits only in the copied lineups.
        QCOMPARE(static_cast<int>(onDisk.event.lineup(2, 4, 2)), 5);
        QVERIFY(!tw.prompter.unscripted);
    }

    void theReportsScreenRanksThePlayersAndWritesTheLineUps() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        const int slot = kestrova::test::makeTestEvent(w, 8, 3, 2);
        // Four Yes answers go to the draw's questions, and the script is cleared once scoring is
        // saved.
        for (int i = 0; i < 4; ++i) tw.prompter.answers.push_back(app::Answer::Yes);
        QVERIFY(draw::drawRoundAsking(tw.prompter, w.openEvent(), w.standings(), w.names(), 1,
                                      draw::DrawChoices{}));
        // Every board scored: the lower team number's North-South pair makes 420 in line 1, its
        // East-West pair holds the other room to 50.
        for (int s : events::componentsOfRound(w.store(), slot, 1)) {
            auto& rec = w.store().slot(s);
            const bool line2 = rec.event.LinePart == 2;
            for (int t = 1; t <= rec.event.NumTables; ++t) {
                const int ns = rec.event.TableAssign(t, 1, 1), ew = rec.event.TableAssign(t, 1, 2);
                const int first = rec.event.TableAssign(t, 1, 3);
                // Tables lacking either pair or a first board are skipped.
                if (ns <= 0 || ew <= 0 || first <= 0) continue;
                for (int b = first; b < first + rec.event.BoardsPerRound; ++b)
                    rec.contracts.at(b, t).NSScore =
                        static_cast<int16_t>(ns < ew ? (line2 ? 50 : 420) : (line2 ? -420 : -50));
            }
        }
        // Saving and setting headers come before the window opens, so the reports screen reads the
        // scored round.
        events::saveEvent(w.store(), slot);
        events::setEventHeaders(w.openEvent(), slot);
        tw.prompter.answers.clear();

        uitest::TestWindow win(tw, {1100, 700}, uitest::Start::EventMenu);
        qobject_cast<ui::EventMenuScreen*>(win.current())->button("reportsButton")->click();
        auto* screen = qobject_cast<ui::ReportsScreen*>(win.current());
        QVERIFY(screen);
        // The cross-IMP ranking checkbox is enabled only once there are scores to rank.
        auto* ximp = screen->findChild<QCheckBox*>("ximpPairsCheck");
        QVERIFY(ximp && ximp->isEnabled());
        ximp->setChecked(true);
        screen->findChild<QPushButton*>("displayButton")->click();
        auto* text = win.findChild<ui::TextViewer*>();
        QVERIFY(text);
        const QString ranking = text->editor()->toPlainText();
        QVERIFY2(ranking.contains("XIMPs/Bd"), qPrintable(ranking));
        // The line ranked first, possibly tied and then marked with '=', starts with the entry
        // 1/1.
        QVERIFY2(ranking.contains(QRegularExpression("\\n\\s*=?1\\s+1/1 ")), qPrintable(ranking));
        // Closing the viewer does not remove it from the window's children, so the next viewer is
        // taken as the last one found.
        text->close();
        QVERIFY(tw.prompter.messages.empty());  // every seat known

        auto* lineups = screen->findChild<QRadioButton*>("startLineupRadio");
        QVERIFY(lineups && lineups->isEnabled());
        lineups->setChecked(true);
        screen->findChild<QPushButton*>("displayButton")->click();
        text = win.findChildren<ui::TextViewer*>().last();
        // The start line-ups viewer has a title beginning LineUp and lists the seats, for example
        // N 1, S 2.
        QVERIFY(text->windowTitle().startsWith("LineUp"));
        QVERIFY(text->editor()->toPlainText().contains("TEAMS SEATING POSITIONS"));
        QVERIFY(text->editor()->toPlainText().contains("N 1, S 2"));
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(LineupScreenTest)
#include "tst_lineup.moc"
