// The player database screen offscreen: a player added, found by the search as it is typed, changed
// and saved, and deleted; pictures of each state for review.

// clang-format off
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "players/MembersFile.h"
// clang-format on

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "MainWindow.h"
#include "UiTestSupport.h"
#include "frmEventMenu.h"
#include "frmMainMenu.h"
#include "frmMembers.h"
#include "frmNames.h"
#include "support/TestEvent.h"

using namespace kestrova;

namespace {

void setDetail(ui::frmMembers* screen, int row, const QString& text) {
    screen->details()->item(row, 1)->setText(text);
}

QStringList listed(ui::frmMembers* screen) {
    QStringList out;
    for (int r = 0; r < screen->list()->rowCount(); ++r)
        out << screen->list()->item(r, 1)->text() + " " + screen->list()->item(r, 2)->text();
    return out;
}

}  // namespace

class MembersScreenTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void addSearchSaveDelete() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        for (auto [first, surname, number] :
             {std::tuple{"Ann", "Able", "11"}, {"Bob", "Baker", "22"}, {"Cat", "Cole", "33"}}) {
            players::MemberRecord r = players::InitialiseMember();
            r.FirstName = first;
            r.Surname = surname;
            r.NBONumber = number;
            w.members().addMember(r);
        }
        ui::MainWindow win(w, tw.prompter);
        win.confirmOnClose = false;
        win.resize(1300, 760);
        win.showMainMenu();
        win.show();
        auto* menu = qobject_cast<ui::frmMainMenu*>(win.current());
        QVERIFY(menu);
        auto* open = menu->findChild<QPushButton*>("playerDatabaseButton");
        QVERIFY(open && open->isEnabled());
        open->click();
        auto* screen = qobject_cast<ui::frmMembers*>(win.current());
        QVERIFY(screen);
        QCOMPARE(listed(screen), (QStringList{"Ann Able", "Bob Baker", "Cat Cole"}));
        QCOMPARE(screen->button("setNboDetailsButton")->text(), QString("Set EBU Details"));
        QVERIFY(!screen->button("copyBcsButton")->isEnabled());
        uitest::savePng(&win, "members_open");

        // Add: the first free id, nothing written until saved.
        screen->button("addPlayerButton")->click();
        QCOMPARE(screen->details()->item(0, 1)->text(), QString("4"));
        QVERIFY(!w.members().readRecord(4));
        setDetail(screen, 3, "Renée");
        setDetail(screen, 4, "Walker");
        setDetail(screen, 5, "0044");
        setDetail(screen, 2, "RW");
        screen->findChild<QCheckBox*>("clubMemberCheck")->setChecked(true);
        screen->findChild<QComboBox*>("rankCombo")->setCurrentIndex(6);
        uitest::savePng(&win, "members_add");
        screen->button("savePlayerButton")->click();
        auto saved = w.members().readRecord(4);
        QVERIFY(saved);
        QCOMPARE(QString::fromStdString(saved->fullName()), QString("Renée Walker"));
        QCOMPARE(QString::fromStdString(saved->NBONumber), QString("44"));
        QCOMPARE(saved->MPRank, int16_t(6));
        QCOMPARE(QString::fromStdString(saved->ClubMember), QString("Y"));
        QVERIFY(tw.prompter.messages.empty());

        // Search as it is typed: surname, tag and number.
        QTest::keyClicks(screen->search(), "wa");
        QCOMPARE(listed(screen), (QStringList{"Renée Walker"}));
        screen->search()->setText("rw");
        QCOMPARE(listed(screen), (QStringList{"Renée Walker"}));
        screen->search()->setText("2");
        QCOMPARE(listed(screen), (QStringList{"Bob Baker"}));
        uitest::savePng(&win, "members_search");

        // A change is saved when another player is chosen and the question is answered Yes.
        screen->search()->clear();
        screen->showPlayer(2);
        setDetail(screen, 13, "Plays on Tuesdays");
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->list()->cellClicked(0, 0);
        QCOMPARE(QString::fromStdString(w.members().readRecord(2)->Notes), QString("Plays on Tuesdays"));
        QCOMPARE(tw.prompter.questions.back(), std::string("Save the changes for Bob Baker?"));

        // Delete after Yes; the record is freed.
        screen->showPlayer(4);
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->button("deletePlayerButton")->click();
        QCOMPARE(tw.prompter.questions.back(),
                 std::string("Delete Renée Walker from the Player's Database?"));
        QVERIFY(!w.members().readRecord(4));
        QCOMPARE(listed(screen), (QStringList{"Ann Able", "Bob Baker", "Cat Cole"}));
        uitest::savePng(&win, "members_deleted");
        QVERIFY(!tw.prompter.unscripted);

        screen->button("returnButton")->click();
        QVERIFY(qobject_cast<ui::frmMainMenu*>(win.current()));
    }

    void reachedFromTheNamesScreenAndBack() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        int slot = kestrova::test::makeTestEvent(w, 6, 3, 4);
        events::SetEventHeaders(w.openEvent(), slot);
        ui::MainWindow win(w, tw.prompter);
        win.confirmOnClose = false;
        win.resize(1200, 650);
        win.showEventMenu();
        win.show();
        auto* menu = qobject_cast<ui::frmEventMenu*>(win.current());
        QVERIFY(menu);
        menu->button("playerNamesButton")->click();
        auto* names = qobject_cast<ui::frmNames*>(win.current());
        QVERIFY(names);
        auto* database = names->findChild<QPushButton*>("playerDatabaseButton");
        QVERIFY(database->isEnabled());
        QVERIFY(names->findChild<QPushButton*>("addVisitorsButton")->isEnabled());
        QVERIFY(names->findChild<QPushButton*>("updatePlayerButton")->isEnabled());
        database->click();
        auto* screen = qobject_cast<ui::frmMembers*>(win.current());
        QVERIFY(screen);
        screen->button("returnButton")->click();
        QVERIFY(qobject_cast<ui::frmNames*>(win.current()));
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(MembersScreenTest)
#include "tst_members.moc"
