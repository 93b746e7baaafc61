// The player database screen offscreen: a player added, found by the search as it is typed, changed
// and saved, and deleted; pictures of each state for review.

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "EventMenuScreen.h"
#include "MainMenuScreen.h"
#include "MainWindow.h"
#include "NamesScreen.h"
#include "PlayerDatabaseScreen.h"
#include "UiTestSupport.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "players/MembersFile.h"
#include "support/LocalServer.h"
#include "support/TestEvent.h"
#include "units/UnitDatabase.h"
#include "units/UnitSchema.h"

using namespace kestrova;

namespace {

// Column 1 of the details table holds the values. Rows are fields, each given by its index.
void setDetail(ui::PlayerDatabaseScreen* screen, int row, const QString& text) {
    screen->details()->item(row, 1)->setText(text);
}

// Reads through the list's model, so the check does not depend on what the view has painted.
QString cell(ui::PlayerDatabaseScreen* screen, int row, int column) {
    return screen->list()->model()->index(row, column).data().toString();
}

// Column 1 is the first name and column 2 the surname, so each entry reads "First Surname".
QStringList listed(ui::PlayerDatabaseScreen* screen) {
    QStringList out;
    for (int r = 0; r < screen->list()->model()->rowCount(); ++r)
        out << cell(screen, r, 1) + " " + cell(screen, r, 2);
    return out;
}

/// Opens the Player Database screen from the main menu shown.
ui::PlayerDatabaseScreen* openFromTheMainMenu(ui::MainWindow& win) {
    // qobject_cast yields null if the click did not switch screens, and callers check for that.
    qobject_cast<ui::MainMenuScreen*>(win.current())
        ->findChild<QPushButton*>("playerDatabaseButton")
        ->click();
    return qobject_cast<ui::PlayerDatabaseScreen*>(win.current());
}

}  // namespace

class MembersScreenTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void addSearchSaveDelete() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        // Three members are added through the members file. The next free id is then expected to
        // be 4.
        for (auto [first, surname, number] :
             {std::tuple{"Ann", "Able", "11"}, {"Bob", "Baker", "22"}, {"Cat", "Cole", "33"}}) {
            players::MemberRecord r = players::initialiseMember();
            r.FirstName = first;
            r.Surname = surname;
            r.NBONumber = number;
            w.members().addMember(r);
        }
        uitest::TestWindow win(tw, {1300, 760}, uitest::Start::MainMenu);
        auto* menu = qobject_cast<ui::MainMenuScreen*>(win.current());
        QVERIFY(menu);
        auto* open = menu->findChild<QPushButton*>("playerDatabaseButton");
        QVERIFY(open && open->isEnabled());
        open->click();
        auto* screen = qobject_cast<ui::PlayerDatabaseScreen*>(win.current());
        QVERIFY(screen);
        QCOMPARE(listed(screen), (QStringList{"Ann Able", "Bob Baker", "Cat Cole"}));
        QCOMPARE(screen->button("setNboDetailsButton")->text(), QString("Set EBU Details"));
        QVERIFY(screen->button("copyBcsButton")->isEnabled());
        uitest::savePng(&win, "members_open");

        // Add: the first free id, nothing written until saved; typing goes straight into the first
        // name, and Tab moves down the values to the surname.
        screen->button("addPlayerButton")->click();
        QCOMPARE(screen->details()->item(0, 1)->text(), QString("4"));
        QVERIFY(!w.members().readRecord(4));
        // The only line edit under the details table is the cell editor opened by Add, on the
        // first name.
        auto* firstName = screen->details()->findChild<QLineEdit*>();
        QVERIFY2(firstName && firstName->isVisible(), "no editor open on the first name");
        QTest::keyClicks(firstName, "Rita");
        QTest::keyClick(firstName, Qt::Key_Tab);
        // QTRY because the editor's Tab may be handled after keyClick returns.
        QTRY_COMPARE(screen->details()->currentColumn(), 1);
        QCOMPARE(screen->details()->currentRow(), 4);
        QCOMPARE(screen->details()->item(3, 1)->text(), QString("Rita"));
        // Rows 2 to 5 hold the tag, first name, surname and number. The accented first name must
        // survive the save.
        setDetail(screen, 3, "Renée");
        setDetail(screen, 4, "Walker");
        // "0044" is expected to be stored as "44", with its leading zeros dropped.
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
        // Bob is shown and his notes row changed, with nothing saved yet.
        screen->showPlayer(2);
        setDetail(screen, 13, "Plays on Tuesdays");
        tw.prompter.answers.push_back(app::Answer::Yes);
        // The clicked signal is emitted directly so the selection is taken as a row pick. Row 0 is
        // Ann, and leaving Bob with a change asks whether to save.
        Q_EMIT screen->list()->clicked(screen->list()->model()->index(0, 0));
        QCOMPARE(QString::fromStdString(w.members().readRecord(2)->Notes), QString("Plays on Tuesdays"));
        QCOMPARE(tw.prompter.questions.back(), std::string("Save the changes for Bob Baker?"));

        // Delete after Yes; the record is freed.
        screen->showPlayer(4);
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->button("deletePlayerButton")->click();
        QCOMPARE(tw.prompter.questions.back(),
                 std::string("Delete Renée Walker from the Player's Database?"));
        // After the Yes the record can no longer be read, and the list is back to the three first
        // players.
        QVERIFY(!w.members().readRecord(4));
        QCOMPARE(listed(screen), (QStringList{"Ann Able", "Bob Baker", "Cat Cole"}));
        uitest::savePng(&win, "members_deleted");
        QVERIFY(!tw.prompter.unscripted);

        screen->button("returnButton")->click();
        QVERIFY(qobject_cast<ui::MainMenuScreen*>(win.current()));
    }

    // A national list's size: the screen lists every player, in surname then first-name order, finds
    // them as the scorer types and sorts on a heading, whether its look-up is built yet or not.
    void listsAHundredThousandPlayers() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        const int n = 100000;
        static const char* stems[] = {"Smith", "Able", "Jones", "Amos", "brown", "Walker", "Ødegård", "Weiß"};
        static const char* firsts[] = {"Ann", "bob", "Cat", "Dan", "Eve", "Renée"};
        std::vector<players::MemberRecord> all;
        uint32_t seed = 12345;
        // A fixed-seed linear congruential generator, so every run builds the same hundred
        // thousand players. Each call advances the seed and returns a value below 100000.
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 100000u; };
        for (int pid = 1; pid <= n; ++pid) {
            players::MemberRecord r = players::initialiseMember();
            r.RecordStatus = "N";
            r.PID = pid;
            // Whatever order the two next() calls take inside this expression, the expected lists
            // below are computed from all itself, so the checks hold.
            r.Surname = stems[next() % 8] + std::to_string(next() % 3000);
            r.FirstName = firsts[next() % 6];
            // Numbers run from 100000 to 199999, always six digits.
            r.NBONumber = std::to_string(100000 + next());
            all.push_back(r);
        }
        w.members().replaceAll(all);

        // The order the list must have, worked out here: surname, then first name, in capitals (the
        // first 128 characters only), the player id last.
        auto key = [](const players::MemberRecord& r) {
            // \x01 sorts below every printable character. "ABLE1" then comes before "ABLE12"
            // whatever first names follow, because \x01 is compared with '2'.
            std::string k = r.Surname + '\x01' + r.FirstName;
            for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return k;
        };
        std::vector<const players::MemberRecord*> order;
        for (auto& r : all) order.push_back(&r);
        // Equal keys, such as the same surname and first name, are ordered by PID, so the expected
        // order is total.
        std::sort(order.begin(), order.end(),
                  [&](auto* a, auto* b) { return std::pair(key(*a), a->PID) < std::pair(key(*b), b->PID); });
        // Filters the expected order with a predicate, keeping that order.
        auto pids = [&](auto pick) {
            QList<int> out;
            for (auto* r : order)
                if (pick(*r)) out << r->PID;
            return out;
        };
        auto shown = [](ui::PlayerDatabaseScreen* screen) {
            QList<int> out;
            for (int row = 0; row < screen->list()->model()->rowCount(); ++row) out << screen->listedPid(row);
            return out;
        };

        uitest::TestWindow win(tw, {1300, 760}, uitest::Start::MainMenu);
        auto* screen = openFromTheMainMenu(win);
        QVERIFY(screen);
        // Above 40,000 players the list opens on the letter A.
        QCOMPARE(shown(screen),
                 pids([](auto& r) { return std::toupper(static_cast<unsigned char>(r.Surname[0])) == 'A'; }));
        QCOMPARE(screen->findChild<QLabel*>("entriesLabel")->text(), QString("100000 Entries"));
        // Typed before the look-up is there, and again once it is: the same players.
        QTest::keyClicks(screen->search(), "wei");
        // Only the Weiß surnames begin with "Wei", so the results of this search are known
        // exactly.
        const QList<int> wei =
            pids([](auto& r) { return QString::fromStdString(r.Surname).startsWith("Wei"); });
        QCOMPARE(shown(screen), wei);
        screen->search()->clear();
        screen->button("allLettersButton")->click();
        QCOMPARE(screen->list()->model()->rowCount(), n);
        QCOMPARE(shown(screen), pids([](auto&) { return true; }));
        // The look-up is built without blocking the screen. The test waits up to 20 s for it, then
        // repeats the same search.
        QTRY_VERIFY_WITH_TIMEOUT(screen->lookupReady(), 20000);
        QTest::keyClicks(screen->search(), "wei");
        QCOMPARE(shown(screen), wei);
        screen->search()->setText("1000");
        // A numeric search matches number prefixes. With six-digit numbers, "1000" selects 100000
        // to 100099.
        QCOMPARE(shown(screen), pids([](auto& r) { return r.NBONumber.rfind("1000", 0) == 0; }));

        // A heading sorts the whole list: the player id by number.
        screen->search()->clear();
        screen->button("allLettersButton")->click();
        auto* header = screen->list()->horizontalHeader();
        // A real click 5 pixels into section 0 of the header sorts by player id.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QList<int> byId;
        for (int pid = 1; pid <= n; ++pid) byId << pid;
        // The first sort direction is not assumed. The expected list follows whatever indicator
        // the header shows.
        if (header->sortIndicatorOrder() == Qt::DescendingOrder) std::reverse(byId.begin(), byId.end());
        QCOMPARE(shown(screen), byId);
        Q_EMIT header->sectionClicked(0);  // again (a second click at once would be a double click)
        std::reverse(byId.begin(), byId.end());
        QCOMPARE(shown(screen), byId);
        uitest::savePng(&win, "members_100000");

        // A row clicked shows its player.
        const int pid = byId[41];
        Q_EMIT screen->list()->clicked(screen->list()->model()->index(41, 2));
        QCOMPARE(screen->shownPid(), pid);
        QCOMPARE(screen->details()->item(4, 1)->text(),
                 QString::fromStdString(all[static_cast<size_t>(pid - 1)].Surname));
        QVERIFY(!tw.prompter.unscripted);
    }

    void eventsTabSplitsPlayersAndWritesTheSeedingFile() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        players::MemberRecord r = players::initialiseMember();
        r.FirstName = "Ann";
        r.Surname = "Able";
        r.NBONumber = "1234567";
        w.members().addMember(r);
        int slot = kestrova::test::makeTestEvent(w, 6, 3, 4);
        auto& names = w.store().slot(w.openEvent().event().Components[1]).names;
        // The first name of team 1 is a number that matches Ann's NBO number, so Ann counts as a
        // member. Bob Baker and Cat Cole are not in the database and make up the two non-members.
        names.PlayerName(1, 1) = "1234567";
        names.PlayerName(1, 2) = "Bob Baker";
        names.PlayerName(2, 1) = "Cat Cole";
        events::saveEvent(w.store(), slot);
        // The event is closed before the window opens. The open event is later checked to still be
        // slot 0, so choosing it on this tab must not open it.
        w.openEvent().close();

        uitest::TestWindow win(tw, {1300, 760}, uitest::Start::MainMenu);
        auto* screen = openFromTheMainMenu(win);
        QVERIFY(screen);
        auto* tabs = screen->findChild<QTabWidget*>("membersTabs");
        tabs->setCurrentIndex(2);
        auto* events = screen->findChild<QTableWidget*>("eventsTable");
        int row = -1;
        for (int i = 0; i < events->rowCount(); ++i)
            if (events->item(i, 0)->data(Qt::UserRole).toInt() == slot) row = i;
        QVERIFY(row >= 0);

        // Without an event chosen the seeding file asks for one.
        screen->findChild<QPushButton*>("seedingFileButton")->click();
        QCOMPARE(QString::fromStdString(tw.prompter.messages.back()),
                 QString("Please select an Event from the Listbox above"));

        // A real mouse click on a cell of that row chooses the event and fills both tables.
        QTest::mouseClick(events->viewport(), Qt::LeftButton, {},
                          events->visualItemRect(events->item(row, 2)).center());
        auto* members = screen->findChild<QTableWidget*>("eventMembersTable");
        auto* others = screen->findChild<QTableWidget*>("eventNonMembersTable");
        QCOMPARE(members->rowCount(), 1);
        QCOMPARE(members->item(0, 0)->text(), QString("Ann Able"));
        QCOMPARE(members->item(0, 1)->text(), QString("1234567"));
        QCOMPARE(members->horizontalHeaderItem(1)->text(), QString("EBU No."));
        QCOMPARE(others->rowCount(), 2);
        QCOMPARE(w.openEvent().slot(), 0);  // the open event stays as it was
        uitest::savePng(&win, "members_events");

        const QString seed = tw.dir.filePath("SeedFile.csv");
        tw.prompter.answers.push_back(app::Answer::Yes);
        tw.prompter.paths.push_back(seed.toStdString());
        screen->findChild<QPushButton*>("seedingFileButton")->click();
        QFile f(seed);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Each team block starts with an ST line, then one line per named player: the number when
        // known, the surname and the first name. Lines end in CRLF and a blank line separates the
        // teams.
        QVERIFY2(text.startsWith("ST,N,1,2,\r\n1234567,Able,Ann,,,,,\r\n,Baker,Bob,,,,,\r\n\r\nST,N,2,1,"),
                 qPrintable(text));
        QCOMPARE(QString::fromStdString(tw.prompter.messages.back()), "Seeding file created in " + seed);
        QVERIFY(!tw.prompter.unscripted);
    }

    void warnsWhenTheEbuListIsOutOfDate() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        const std::filesystem::path site = std::filesystem::path(tw.dir.path().toStdString()) / "site";
        // A local HTTP server serves the site folder. Port 0 here would mean it did not start.
        kestrova::test::LocalServer server(site);
        QVERIFY(server.port() != 0);
        std::ofstream(site / "list.csv") << "12345,Ann,Able\n";
        w.settings().save(app::kVortell, "Members", "MemberListAddressEBU", server.url("list.csv"));
        // The download time is set far in the past, so the published list counts as newer and the
        // warning shows.
        w.settings().save(app::kVortell, "Members", "EBUTime", "2012-01-01");

        uitest::TestWindow win(tw, {1300, 760}, uitest::Start::MainMenu);
        auto* screen = openFromTheMainMenu(win);
        QVERIFY(screen);
        auto* warning = screen->findChild<QLabel*>("listWarningLabel");
        // The check runs after the screen opens, so the label is polled.
        QTRY_VERIFY(warning->isVisible());
        const QStringList lines = warning->text().split("\n");
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[1], QString("EBU Member List out of date "));
        QCOMPARE(lines[2], QString("Downloaded 2012-01-01"));
        QVERIFY(lines[3].startsWith(" Updated " + QString::number(QDate::currentDate().year())));
        uitest::savePng(&win, "members_list_out_of_date");
        screen->button("returnButton")->click();

        // Once the list downloaded is as new as the one published, no warning.
        w.settings().save(app::kVortell, "Members", "EBUTime", "9999-12-31");
        qobject_cast<ui::MainMenuScreen*>(win.current())
            ->findChild<QPushButton*>("playerDatabaseButton")
            ->click();
        screen = qobject_cast<ui::PlayerDatabaseScreen*>(win.current());
        // No change can be polled for here, so the test waits half a second to give any late check
        // time to show the label before asserting it stayed hidden.
        QTest::qWait(500);
        QVERIFY(!screen->findChild<QLabel*>("listWarningLabel")->isVisible());
        QVERIFY(!tw.prompter.unscripted);
    }

    void copiesTheNamesOfAUnitDatabase() {
        uitest::TestWorld tw;
        const std::string unitDb = tw.dir.filePath("Event1.sqlite").toStdString();
        auto db = units::sqliteDatabase(unitDb);
        // Creates the unit schema and inserts one name with ID 101. Copying it must list Ann Smith
        // with 101 in column 4.
        db->create(units::unitTables(false));
        db->open()->insert("PlayerNames", units::Row{{"ID", units::Value{101LL}},
                                                     {"Name", units::Value{std::string("Ann Smith")}}});
        uitest::TestWindow win(tw, {1300, 760}, uitest::Start::MainMenu);
        auto* screen = openFromTheMainMenu(win);
        QVERIFY(screen);
        tw.prompter.answers.push_back(app::Answer::Yes);
        tw.prompter.paths.push_back(unitDb);
        screen->button("copyBcsButton")->click();
        QCOMPARE(listed(screen), (QStringList{"Ann Smith"}));
        QCOMPARE(cell(screen, 0, 4), QString("101"));

        // The national database of the control program: a message when it is not there, before
        // anything is asked.
        const size_t asked = tw.prompter.questions.size();
        screen->button("copyNboDatabaseButton")->click();
        QVERIFY(QString::fromStdString(tw.prompter.messages.back()).contains("does not exist?"));
        QCOMPARE(tw.prompter.questions.size(), asked);
        QVERIFY(!tw.prompter.unscripted);
    }

    void sendsThePlayerDatabaseToTheResultsPages() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        players::MemberRecord r = players::initialiseMember();
        r.FirstName = "Ann";
        r.Surname = "Able";
        w.members().addMember(r);
        const std::filesystem::path site = std::filesystem::path(tw.dir.path().toStdString()) / "pages";
        // The second argument serves over TLS, and the certificate is saved below as the CA file
        // so that the connection is accepted.
        kestrova::test::LocalServer server(site, true);  // the password goes only over TLS
        QVERIFY(server.port() != 0);
        // answer.txt holds the text the final message is expected to contain.
        std::ofstream(site / "answer.txt") << "Successful";
        w.settings().save("Wex", "BridgeWebs", "Address", server.url("cgi-bin/bwx/bw.cgi"));
        w.settings().save("Vortell", "Internet", "CAFile", server.certificate());

        uitest::TestWindow win(tw, {1300, 760}, uitest::Start::MainMenu);
        auto* screen = openFromTheMainMenu(win);
        QVERIFY(screen);
        // Without a club and password the export stops with a message and sends nothing.
        screen->button("exportBridgeWebsButton")->click();
        QCOMPARE(QString::fromStdString(tw.prompter.messages.back()),
                 QString("Pls set Bridgewebs Club & Password"));
        screen->findChild<QLineEdit*>("bridgeWebsClubEdit")->setText("testclub");
        screen->findChild<QLineEdit*>("bridgeWebsPasswordEdit")->setText("bw-secret");
        screen->button("exportBridgeWebsButton")->click();
        // The local server keeps what it received in posted.txt. It must include the club and the
        // player's surname.
        std::ifstream in(site / "posted.txt");
        std::stringstream posted;
        posted << in.rdbuf();
        QVERIFY(posted.str().find("testclub") != std::string::npos);
        QVERIFY(posted.str().find("Able") != std::string::npos);
        QVERIFY2(QString::fromStdString(tw.prompter.messages.back()).contains("Successful"),
                 tw.prompter.messages.back().c_str());
        // The club used for the export is remembered in the program's settings.
        QCOMPARE(w.settings().get(w.ctx().programApp(), "Event Details", "BridgeWebsClub", ""),
                 std::string("testclub"));
        QVERIFY(!tw.prompter.unscripted);
    }

    void reachedFromTheNamesScreenAndBack() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        int slot = kestrova::test::makeTestEvent(w, 6, 3, 4);
        events::setEventHeaders(w.openEvent(), slot);
        uitest::TestWindow win(tw, {1200, 650}, uitest::Start::EventMenu);
        auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
        QVERIFY(menu);
        menu->button("playerNamesButton")->click();
        auto* names = qobject_cast<ui::NamesScreen*>(win.current());
        QVERIFY(names);
        auto* database = names->findChild<QPushButton*>("playerDatabaseButton");
        // From the names screen of an open event, the database, visitor and update buttons are all
        // expected to be enabled. Return from the database goes back to the names screen, not to
        // the main menu.
        QVERIFY(database->isEnabled());
        QVERIFY(names->findChild<QPushButton*>("addVisitorsButton")->isEnabled());
        QVERIFY(names->findChild<QPushButton*>("updatePlayerButton")->isEnabled());
        database->click();
        auto* screen = qobject_cast<ui::PlayerDatabaseScreen*>(win.current());
        QVERIFY(screen);
        screen->button("returnButton")->click();
        QVERIFY(qobject_cast<ui::NamesScreen*>(win.current()));
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(MembersScreenTest)
#include "tst_members.moc"
