// The lineup screen offscreen: opened from the event menu, a squad member chosen into the
// North-South pair in place of another, that lineup copied to the end of play, and the event saved on
// return.

// The core's event headers come before Qt's, whose "slots" keyword they would otherwise meet.
// clang-format off
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "players/Lineups.h"
// clang-format on

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "MainWindow.h"
#include "UiTestSupport.h"
#include "frmEventMenu.h"
#include "frmLineup.h"
#include "support/TestEvent.h"

using namespace kestrova;

namespace {

QStringList itemsOf(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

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
        const int slot = kestrova::test::makeTestEvent(w, 6, 4, 4);
        events::SetEventHeaders(w.openEvent(), slot);
        auto& line1 = w.store().slot(w.store().slot(slot).event.Components[1]);
        line1.names.TeamName[2] = "Harriers";
        const char* squad[] = {"Ann Lee", "Bob Hart", "Cy Dunn", "Di Moss", "Eve Lamb"};
        for (int m = 1; m <= 5; ++m) line1.names.PlayerName(2, m) = squad[m - 1];

        ui::MainWindow win(w, tw.prompter);
        win.confirmOnClose = false;
        win.resize(1100, 620);
        win.showEventMenu();
        win.show();
        auto* menu = qobject_cast<ui::frmEventMenu*>(win.current());
        QVERIFY(menu);
        QVERIFY(menu->button("seatingLineupButton")->isEnabled());
        menu->button("seatingLineupButton")->click();
        auto* screen = qobject_cast<ui::frmLineup*>(win.current());
        QVERIFY(screen);

        auto* teams = screen->list("teamList");
        auto* rounds = screen->list("roundList");
        QCOMPARE(teams->item(1)->text(), QString("  2  Harriers"));
        QCOMPARE(rounds->count(), 4);
        teams->setCurrentRow(1);
        rounds->setCurrentRow(1);  // round 2

        auto* nsSquad = screen->list("nsSquadList");
        auto* nsPlayers = screen->list("nsPlayersList");
        auto* ewSquad = screen->list("ewSquadList");
        QCOMPARE(itemsOf(nsPlayers), (QStringList{" 1 Ann Lee", " 2 Bob Hart"}));
        QCOMPARE(itemsOf(screen->list("ewPlayersList")), (QStringList{" 3 Cy Dunn", " 4 Di Moss"}));
        QVERIFY(!nsSquad->isEnabled());

        // Bob Hart goes back to both squads; Eve Lamb takes his seat and leaves both squads.
        clickItem(nsPlayers, 1);
        QVERIFY(nsSquad->isEnabled());
        QVERIFY(itemsOf(ewSquad).contains(" 2 Bob Hart"));
        const auto eve = nsSquad->findItems(" 5 Eve Lamb", Qt::MatchExactly);
        QCOMPARE(eve.size(), 1);
        clickItem(nsSquad, nsSquad->row(eve[0]));
        QCOMPARE(itemsOf(nsPlayers), (QStringList{" 1 Ann Lee", " 5 Eve Lamb"}));
        QVERIFY(!itemsOf(ewSquad).contains(" 5 Eve Lamb"));
        QVERIFY(!nsSquad->isEnabled());

        players::Lineups lu(w.store(), slot);
        QCOMPARE(lu.seats(2, 2), (players::LineupSeats{1, 5, 3, 4}));
        uitest::savePng(&win, "lineup_chosen");

        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QPushButton*>("copyAboveButton")->click();
        QCOMPARE(tw.prompter.questions.back(), std::string("Copy above Lineup up to End of Play ?"));
        QCOMPARE(tw.prompter.messages.back(), std::string("Copying Complete"));
        QCOMPARE(lu.seats(2, 1), (players::LineupSeats{1, 2, 3, 4}));
        for (int r = 2; r <= 4; ++r) QCOMPARE(lu.seats(2, r), (players::LineupSeats{1, 5, 3, 4}));
        rounds->setCurrentRow(3);
        QCOMPARE(itemsOf(nsPlayers), (QStringList{" 1 Ann Lee", " 5 Eve Lamb"}));
        uitest::savePng(&win, "lineup_copied");

        screen->findChild<QPushButton*>("returnButton")->click();
        QVERIFY(qobject_cast<ui::frmEventMenu*>(win.current()));
        // Saved: read back from the files.
        const auto onDisk = w.store().readSlot(line1.event.SlotNo);
        QCOMPARE(static_cast<int>(onDisk.event.lineup(2, 4, 2)), 5);
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(LineupScreenTest)
#include "tst_lineup.moc"
