// The units screen offscreen: opened from the event menu, the unit database created, the units
// simulated, results polled into the event with one bad row listed, the boards list emptied, the
// database's tables viewed, and the unit options screen with the Swiss Teams defaults.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "BrowserWindow.h"
#include "EventMenuScreen.h"
#include "MainWindow.h"
#include "ScrollWindow.h"
#include "TextViewer.h"
#include "UiTestSupport.h"
#include "UnitSettingsScreen.h"
#include "UnitsScreen.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "support/LocalServer.h"
#include "support/LocalServices.h"
#include "support/TestEvent.h"
#include "units/Simulator.h"
#include "units/UnitDatabase.h"

using namespace kestrova;

namespace {

/// Eight teams, round 1 drawn: 1-2, 3-4, 5-6, 7-8 at tables 1-4 of both lines, boards 1-4.
int makeEvent(World& w) {
    // The three numbers follow the other helper's pattern of teams, rounds and boards per round,
    // so this event has eight teams, three rounds and four boards a round, and only round 1 is
    // filled in below.
    int slot = kestrova::test::makeTestEvent(w, 8, 3, 4);
    auto& store = w.store();
    auto& ctl = store.slot(slot).event;
    for (int line : {1, 2}) {
        auto& c = store.slot(ctl.Components[line]);
        for (int t = 1; t <= 4; ++t) {
            int a = 2 * t - 1, b = 2 * t;
            int ns = line == 1 ? a : b, ew = line == 1 ? b : a;
            // The third index of TableAssign picks NS team (1), EW team (2) or first board (3). A
            // first board of 1 at every table makes boards 1 to 4 the round's boards at all four
            // tables.
            c.event.TableAssign(t, 1, 1) = static_cast<int16_t>(ns);
            c.event.TableAssign(t, 1, 2) = static_cast<int16_t>(ew);
            c.event.TableAssign(t, 1, 3) = 1;
            // Each board record at each table also names the table's teams, so every board row
            // matches the table assignment above.
            for (int j = 1; j <= 4; ++j) {
                c.boards.at(j, t).NSTeam = static_cast<int16_t>(ns);
                c.boards.at(j, t).EWTeam = static_cast<int16_t>(ew);
            }
        }
        // Each line is marked as being in round 1 with round 1 drawn, and the control event gets
        // the same current round.
        c.event.CurrentRound = 1;
        c.event.RoundDrawn[1] = 1;
    }
    ctl.CurrentRound = 1;
    // The event is saved to the store first, then the open event's headers are set from that slot.
    events::saveEvent(w.store(), slot);
    events::setEventHeaders(w.openEvent(), slot);
    return slot;
}

}  // namespace

// QtTest runs each private slot as its own test, and every test builds a fresh TestWorld and
// event, so no state passes from one test to the next.
class UnitsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void createPollAndAnomalies() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        int slot = makeEvent(w);
        // The window opens at 1200 by 760 on the event menu, so the units screen is reached the
        // way a user reaches it.
        uitest::TestWindow win(tw, {1200, 760}, uitest::Start::EventMenu);
        auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
        QVERIFY(menu);
        QVERIFY(menu->button("unitScoringButton")->isEnabled());
        QCOMPARE(menu->button("unitScoringButton")->text(), QString("Bridgemate Scoring"));
        menu->button("unitScoringButton")->click();
        auto* screen = qobject_cast<ui::UnitsScreen*>(win.current());
        QVERIFY(screen);
        auto* status = screen->findChild<QLabel*>("statusLabel");
        // Before any database exists the status reads Inactive and launching is disabled, while
        // the test upload is already offered.
        QCOMPARE(status->text(), QString("Inactive"));
        QVERIFY(!screen->findChild<QPushButton*>("launchButton")->isEnabled());
        auto* tabs = screen->findChild<QTabWidget*>("tabs");
        QCOMPARE(tabs->tabText(3), QString("Bridgemate Database"));
        QVERIFY(screen->findChild<QPushButton*>("testUploadButton")->isEnabled());
        uitest::savePng(&win, "units-start");

        // Creating the database switches the status to Active and disables the create button. The
        // database path is then read from the window's run state.
        screen->findChild<QPushButton*>("createDatabaseButton")->click();
        QCOMPARE(status->text(), QString("Active"));
        const auto database = win.run().units.database;
        QVERIFY(std::filesystem::exists(database));
        QVERIFY(!screen->findChild<QPushButton*>("createDatabaseButton")->isEnabled());
        auto* results = screen->findChild<QTreeWidget*>("resultsList");
        // Column 3 holds 16, which equals four tables times four boards. Column 4 is the received
        // count, zero before any result arrives.
        QCOMPARE(results->topLevelItem(0)->text(3), QString("16"));
        QCOMPARE(results->topLevelItem(0)->text(4).trimmed(), QString("0"));
        {
            // At the window's first size every column of the results list shows, the received
            // count ("Rx") included, with nothing behind a scroll bar.
            const QSize was = win.size();
            // The window is shrunk so the results list has to fit. processEvents lets the layout
            // apply before the horizontal scroll bar's maximum is checked. A maximum of 0 means no
            // column is hidden behind the scroll bar. The old size is then restored.
            win.resize(900, 640);
            QApplication::processEvents();
            QCOMPARE(results->horizontalScrollBar()->maximum(), 0);
            uitest::savePng(&win, "units-opening-size");
            win.resize(was);
        }
        auto* boards = screen->findChild<QTreeWidget*>("boardsList");
        // The boards list has eight entries before polling, and the test expects it to be empty
        // after the results are received.
        QCOMPARE(boards->topLevelItemCount(), 8);

        // No control program here: the screen says so and offers the simulator.
        w.settings().save("Vortell", "Bridgemate", "SimulatorRate", "200");
        // The Yes answers the question offering the simulator. rfind with position 0 tests that
        // the message starts with the given text.
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QPushButton*>("launchButton")->click();
        QVERIFY(tw.prompter.messages.back().rfind("BCS Program File does not exist?", 0) == 0);
        QVERIFY(tw.prompter.questions.back().find("simulator") != std::string::npos);
        // The test blocks here until the simulator has written its rows, so the poll below sees
        // all of them.
        screen->waitForSimulator();  // 32 results and a few erased
        // One bad row beside them: a board table 1 does not play.
        units::sqliteDatabase(database)->open()->insert(
            "ReceivedData", units::Row{{"Section", units::Value{1LL}},
                                       {"Table", units::Value{1LL}},
                                       {"Round", units::Value{1LL}},
                                       {"Board", units::Value{9LL}},
                                       {"PairNS", units::Value{1LL}},
                                       {"PairEW", units::Value{2LL}},
                                       {"NS/EW", units::Value{std::string("N")}},
                                       {"Contract", units::Value{std::string("3 NT")}},
                                       {"Result", units::Value{std::string("=")}},
                                       {"Processed", units::Value{0LL}},
                                       {"Erased", units::Value{0LL}}});
        // Without this scripted Ok, the anomaly box would be an unscripted prompt and the final
        // unscripted check would fail.
        tw.prompter.answers.push_back(app::Answer::Ok);  // the anomaly's OK/Cancel box
        // The row sent for board 9 lies outside boards 1 to 4 of table 1. Polling therefore raises
        // an error whose text starts with section 1 shown as "Section A".
        screen->receiveResults();
        QVERIFY(tw.prompter.questions.back().rfind("Error: Section A Table 1", 0) == 0);
        // Rows 0 and 3 both reach 16 received, a full set of four boards at four tables, and the
        // boards list is then empty.
        QCOMPARE(results->topLevelItem(0)->text(4).trimmed(), QString("16"));
        QCOMPARE(results->topLevelItem(3)->text(4).trimmed(), QString("16"));
        QCOMPARE(boards->topLevelItemCount(), 0);
        QVERIFY(screen->findChild<QLabel*>("latestLabel")->text().startsWith("Latest Result at "));
        uitest::savePng(&win, "units-polled");

        // The suspicious scores and the table viewer.
        tabs->setCurrentIndex(2);
        uitest::savePng(&win, "units-reports");
        tabs->setCurrentIndex(3);
        auto* table = screen->findChild<QComboBox*>("cboTable");
        table->setCurrentIndex(table->findText("Received Data"));
        auto* grid = screen->findChild<QTableWidget*>("tableGrid");
        // The grid must show at least the 32 simulated results plus the one bad row. The bound is
        // a lower one because the simulator also leaves erased rows.
        QVERIFY(grid->rowCount() >= 33);
        uitest::savePng(&win, "units-database");
        QCOMPARE(w.store().slot(w.store().slot(slot).event.Components[1]).contracts.at(1, 1).NSScore != 1,
                 true);

        // The options screen: the Swiss Teams defaults put on the screen, saved with OK.
        tabs->setCurrentIndex(1);
        // The options screen replaces the units screen as the window's current screen.
        screen->findChild<QPushButton*>("optionsButton")->click();
        auto* options = qobject_cast<ui::UnitSettingsScreen*>(win.current());
        QVERIFY(options);
        // The screen opens showing 25, and BM2NextSeatings starts disabled.
        QCOMPARE(options->findChild<QComboBox*>("AutopoweroffTime")->currentText(), QString("25"));
        QVERIFY(!options->findChild<QCheckBox*>("BM2NextSeatings")->isEnabled());
        // The Yes answers the question that Swiss Teams defaults asks before it changes the
        // fields, and after that the combo shows 30.
        tw.prompter.answers.push_back(app::Answer::Yes);
        options->findChild<QPushButton*>("swissDefaultsButton")->click();
        QCOMPARE(options->findChild<QComboBox*>("AutopoweroffTime")->currentText(), QString("30"));
        uitest::savePng(&win, "units-options");
        options->findChild<QPushButton*>("okButton")->click();
        // After OK the test reads the value in two places: the program's settings, and the
        // Settings table of the unit database read back through units::sqliteDatabase.
        QCOMPARE(w.settings().get("Wex", "Settings", "AutopoweroffTime", ""), std::string("25"));
        auto settings =
            units::sqliteDatabase(database)->open(true)->select(units::Query{"Settings", {}, {}, 0});
        QCOMPARE(units::asInt(settings[0].get("AutopoweroffTime")), 25LL);
        // OK returns to the units screen, which is still Active.
        QVERIFY(qobject_cast<ui::UnitsScreen*>(win.current()));
        QCOMPARE(win.current()->findChild<QLabel*>("statusLabel")->text(), QString("Active"));

        // A false unscripted flag at the end means every prompt met a scripted answer.
        win.current()->findChild<QPushButton*>("returnButton")->click();
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(win.current()));
        QVERIFY(!tw.prompter.unscripted);
    }

    void aNewSessionStoresWhatTheUnitsSend() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        int slot = makeEvent(w);
        // An empty size leaves the window at its default size.
        uitest::TestWindow win(tw, {}, uitest::Start::EventMenu);
        qobject_cast<ui::EventMenuScreen*>(win.current())->button("unitScoringButton")->click();
        auto* screen = qobject_cast<ui::UnitsScreen*>(win.current());
        QVERIFY(screen);
        // send writes one unprocessed, unerased row for board 1 at table 1, with teams 1 and 2
        // sitting NS and EW. The test expects 1 back from each insert.
        auto send = [&](const char* contract, const char* made) {
            return units::sqliteDatabase(win.run().units.database)
                ->open()
                ->insert("ReceivedData", units::Row{{"Section", units::Value{1LL}},
                                                    {"Table", units::Value{1LL}},
                                                    {"Round", units::Value{1LL}},
                                                    {"Board", units::Value{1LL}},
                                                    {"PairNS", units::Value{1LL}},
                                                    {"PairEW", units::Value{2LL}},
                                                    {"NS/EW", units::Value{std::string("N")}},
                                                    {"Contract", units::Value{std::string(contract)}},
                                                    {"Result", units::Value{std::string(made)}},
                                                    {"Processed", units::Value{0LL}},
                                                    {"Erased", units::Value{0LL}}});
        };
        // cell reads the NS score of board 1 at table 1 in line A, where the received result
        // lands.
        auto cell = [&] {
            return w.store().slot(w.store().slot(slot).event.Components[1]).contracts.at(1, 1).NSScore;
        };
        // restart answers Yes to the confirmation the restart button asks for.
        auto restart = [&] {
            tw.prompter.answers.push_back(app::Answer::Yes);
            screen->findChild<QPushButton*>("restartButton")->click();
        };
        // The screen resumes receiving when it was left receiving in this program run.
        if (!screen->findChild<QPushButton*>("createDatabaseButton")->isEnabled()) restart();
        screen->findChild<QPushButton*>("createDatabaseButton")->click();
        // North's 4 H made scores 420 on board 1, which is not vulnerable: 4 × 30 = 120, plus the
        // 300 game bonus.
        QCOMPARE(send("4 H", "="), 1LL);
        screen->receiveResults();
        QCOMPARE(cell(), int16_t(420));

        // Restart, then "Create Database" again and "Start a New Session".
        restart();
        // This Yes answers the "already exists" question and starts a new session. The status
        // stays Active.
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QPushButton*>("createDatabaseButton")->click();
        QVERIFY(tw.prompter.questions.back().find("The Database already exists") != std::string::npos);
        QCOMPARE(screen->findChild<QLabel*>("statusLabel")->text(), QString("Active"));
        QCOMPARE(send("3 NT", "+1"), 1LL);
        screen->receiveResults();
        // 3 NT with one overtrick scores 430: 40 + 30 + 30 = 100, plus 30 for the overtrick, plus
        // the 300 game bonus. The received count of 1 shows that only the new session's row is
        // counted.
        QCOMPARE(cell(), int16_t(430));
        auto results = screen->findChild<QTreeWidget*>("resultsList");
        QCOMPARE(results->topLevelItem(0)->text(4).trimmed(), QString("1"));
        QVERIFY(!tw.prompter.unscripted);
    }

    void liveRanksGoToTheWebPageAndTheResultsPages() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        makeEvent(w);
        const std::filesystem::path dir = tw.dir.path().toStdString();
        // The certificate, the FTP server and the pages server all live under the test's temporary
        // directory. The FTP account "club" uses the password the test types later.
        kestrova::test::TestCertificate cert(dir / "cert");
        QVERIFY(!cert.cert.empty());
        kestrova::test::FtpServer ftp(dir / "ftp", "club", "ftp-secret", "elradfmw", cert.both);
        QVERIFY(ftp.port() > 0);
        // The pages server serves over TLS, so the Bridgewebs password is sent only over an
        // encrypted link.
        kestrova::test::LocalServer pages(dir / "pages", true);  // the password goes only over TLS
        QVERIFY(pages.port() > 0);
        std::ofstream(dir / "pages" / "answer.txt") << "Successful";
        // One file trusting both servers' certificates.
        {
            // The braces close the bundle file, writing it out fully before CAFile points at it.
            std::ofstream bundle(dir / "trusted.pem");
            bundle << std::ifstream(cert.cert).rdbuf() << std::ifstream(pages.certificate()).rdbuf();
        }
        // CAFile points at the bundle so both servers' certificates verify. The Bridgewebs address
        // is aimed at the local pages server.
        w.settings().save("Vortell", "Internet", "CAFile", (dir / "trusted.pem").string());
        w.settings().save("Wex", "BridgeWebs", "Address", pages.url("cgi-bin/bwx/bw.cgi"));
        // The club name and password on the open event are what the Bridgewebs upload posts.
        auto& e = w.openEvent().event();
        e.BWClub = "testclub";
        e.BWPassword = "bw-secret";

        uitest::TestWindow win(tw, {1200, 760}, uitest::Start::EventMenu);
        qobject_cast<ui::EventMenuScreen*>(win.current())->button("unitScoringButton")->click();
        auto* screen = qobject_cast<ui::UnitsScreen*>(win.current());
        QVERIFY(screen);
        screen->findChild<QTabWidget*>("tabs")->setCurrentIndex(1);
        auto* log = screen->findChild<QPlainTextEdit*>("uploadLog");
        auto type = [&](const char* name, const QString& text) {
            screen->findChild<QLineEdit*>(name)->setText(text);
        };
        // The host field takes address and port together.
        type("hostEdit", QString("127.0.0.1:%1").arg(ftp.port()));
        type("userEdit", "club");
        type("pageEdit", "live/ranks.htm");

        // A wrong password: the server's refusal in the log, never the password.
        type("passwordEdit", "wrong-secret");
        // With only Web Update ticked, the test upload goes to the FTP page.
        screen->findChild<QCheckBox*>("chkWebUpdate")->setChecked(true);
        screen->findChild<QPushButton*>("testUploadButton")->click();
        // Neither a success line nor the typed password may reach the log.
        QVERIFY2(!log->toPlainText().contains("Uploaded"), qPrintable(log->toPlainText()));
        QVERIFY(!log->toPlainText().contains("wrong-secret"));

        type("passwordEdit", "ftp-secret");
        screen->findChild<QPushButton*>("testUploadButton")->click();
        QVERIFY2(log->toPlainText().contains("Uploaded to Web Page in "), qPrintable(log->toPlainText()));
        // The page path from pageEdit becomes the file's path under the FTP server's root.
        QVERIFY(std::filesystem::exists(dir / "ftp" / "live" / "ranks.htm"));

        // Ticking Bridgewebs unticks Web Update, so the next upload goes to Bridgewebs alone.
        screen->findChild<QCheckBox*>("chkBridgeWebs")->setChecked(true);
        QVERIFY(!screen->findChild<QCheckBox*>("chkWebUpdate")->isChecked());
        screen->findChild<QPushButton*>("testUploadButton")->click();
        QVERIFY2(log->toPlainText().contains("Uploaded to Bridgewebs in "), qPrintable(log->toPlainText()));
        // The pages server keeps the posted body in posted.txt. That body must carry the club
        // name.
        std::ifstream posted(dir / "pages" / "posted.txt");
        std::stringstream body;
        body << posted.rdbuf();
        QVERIFY(body.str().find("testclub") != std::string::npos);
        uitest::savePng(&win, "units-live-ranks");
        QVERIFY(!tw.prompter.unscripted);
    }

    void optionsThatCannotBeReadAreDeleted() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        makeEvent(w);
        auto& st = w.settings();
        // "soon" cannot be read as a number. LeadCard is readable, yet the test expects it to be
        // deleted along with the rest of the stored options.
        st.save("Wex", "Settings", "AutopoweroffTime", "soon");
        st.save("Wex", "Settings", "LeadCard", "1");
        uitest::TestWindow win(tw, {1200, 760}, uitest::Start::EventMenu);
        qobject_cast<ui::EventMenuScreen*>(win.current())->button("unitScoringButton")->click();
        win.current()->findChild<QPushButton*>("optionsButton")->click();
        auto* options = qobject_cast<ui::UnitSettingsScreen*>(win.current());
        QVERIFY(options);
        // The error is told, the stored options are gone and the screen shows the defaults.
        QVERIFY(!tw.prompter.messages.empty());
        QVERIFY2(QString::fromStdString(tw.prompter.messages.back()).contains("AutopoweroffTime"),
                 tw.prompter.messages.back().c_str());
        // The "gone" default is returned only when the key no longer exists.
        QCOMPARE(st.get("Wex", "Settings", "LeadCard", "gone"), std::string("gone"));
        QCOMPARE(options->findChild<QComboBox*>("AutopoweroffTime")->currentText(), QString("25"));
        uitest::savePng(&win, "units-options-unreadable");

        // Club defaults that cannot be read: told, deleted, and the screen left as it was.
        options->findChild<QComboBox*>("AutopoweroffTime")->setCurrentText("30");
        // "many" makes the club defaults unreadable, and the readable club AutopoweroffTime is
        // expected to be deleted with it.
        st.save("Wex", "ClubSettings", "MaximumResults", "many");
        st.save("Wex", "ClubSettings", "AutopoweroffTime", "30");
        tw.prompter.answers.push_back(app::Answer::Yes);
        // Counting the messages first proves that the restore adds exactly one message.
        const size_t told = tw.prompter.messages.size();
        options->findChild<QPushButton*>("restoreClubButton")->click();
        QCOMPARE(tw.prompter.messages.size(), told + 1);
        QCOMPARE(st.get("Wex", "ClubSettings", "AutopoweroffTime", "gone"), std::string("gone"));
        QCOMPARE(options->findChild<QComboBox*>("AutopoweroffTime")->currentText(), QString("30"));
        QVERIFY(!tw.prompter.unscripted);
    }

    void displaysFollowTheCycleChoice() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        const int slot = makeEvent(w);
        // Round 1 played: the North-South team of each table of line A wins by 300 a board.
        for (int line : {1, 2})
            for (int t = 1; t <= 4; ++t)
                for (int b = 1; b <= 4; ++b)
                    w.store().slot(w.store().slot(slot).event.Components[line]).contracts.at(b, t).NSScore =
                        static_cast<int16_t>(line == 1 ? 300 : -300);
        // A scroll time of 3 seconds should become a timer interval of 3000 ms.
        w.settings().saveInt(app::kVortell, "Printer", "ScrollTimeS", 3);
        // With optHTM set to 1, the cycle choice opens on Web Table.
        w.settings().save("Vortell", "Bridgemate", "optHTM", "1");  // the Web Table kept from before

        uitest::TestWindow win(tw, {1200, 760}, uitest::Start::EventMenu);
        auto open = [&] {
            qobject_cast<ui::EventMenuScreen*>(win.current())->button("unitScoringButton")->click();
            return qobject_cast<ui::UnitsScreen*>(win.current());
        };
        auto* screen = open();
        QVERIFY(screen);
        screen->findChild<QTabWidget*>("tabs")->setCurrentIndex(2);
        auto* cycle = screen->findChild<QComboBox*>("cboCycle");
        QCOMPARE(cycle->currentText(), QString("Web Table"));
        auto click = [&](const char* name) { screen->findChild<QPushButton*>(name)->click(); };
        const QString ev = QString::number(slot);

        // Web Table: the ranking's web table in the program's browser window.
        click("showRanksButton");
        // In Web Table mode the ranks open in the window's single browser window, and the match
        // scores replace them in that same window.
        auto* browser = qobject_cast<ui::BrowserWindow*>(win.browserWindow.data());
        QVERIFY(browser);
        QVERIFY(browser->fileName().endsWith("Ranks" + ev + ".htm"));
        QVERIFY(browser->view()->toPlainText().contains("RANKINGS after Round 1"));
        uitest::savePng(browser, "units-ranks-web-table");
        // The match scores the same way.
        click("showMatchScoresButton");
        QVERIFY(browser->fileName().endsWith("MatchScores" + ev + ".htm"));
        browser->close();

        // Notepad: the text in a viewer, with the ranking options ticked.
        cycle->setCurrentText("Notepad");
        screen->findChild<QCheckBox*>("chkTeamOrder")->setChecked(true);
        click("showRanksButton");
        auto* text = win.findChildren<ui::TextViewer*>().last();
        // In Notepad mode each display opens a new text viewer, titled with the event's slot
        // number.
        QCOMPARE(text->windowTitle(), "Ranks" + ev + ".txt");
        const QString ranking = text->editor()->toPlainText();
        QVERIFY(ranking.contains("RANKINGS after Round 1"));
        // Team 3 won and team 2 lost, yet team 2 comes first in team number order.
        auto row = [&](int team) {
            // The pattern finds a line with optional spaces, an optional "=" for a tie, the
            // position digits, then the team number followed by space. For example "\n  4   2 "
            // matches team 2.
            return ranking.indexOf(QRegularExpression(QString("\\n\\s*=?\\d+\\s+%1\\s").arg(team)));
        };
        // With team order ticked, team 2 is listed before team 3 even though team 3 ranks higher.
        QVERIFY(row(2) > 0 && row(3) > row(2));
        uitest::savePng(text, "units-ranks-notepad");
        text->close();

        // Scroll: the page scrolls in the scroll window and holds the scroll timer for its time.
        cycle->setCurrentText("Scroll");
        // In Scroll mode every display reuses one scroll window, and only its title and page
        // change.
        click("showTravellersButton");
        auto* scroll = qobject_cast<ui::ScrollWindow*>(win.scrollWindow.data());
        QVERIFY(scroll);
        QVERIFY(scroll->windowTitle().endsWith("Travellers" + ev + ".htm"));
        click("scrollAssignmentsButton");
        QVERIFY(scroll->windowTitle().endsWith("Assigns" + ev + ".htm"));
        click("showRanksButton");
        QVERIFY(scroll->windowTitle().endsWith("Ranks" + ev + ".htm"));
        QVERIFY(scroll->view()->toPlainText().contains("RANKINGS after Round 1"));
        // The scroll timer stays active with 3 × 1000 ms, and the ranks button stays usable while
        // the page scrolls.
        QVERIFY(screen->scrollTimer().isActive());
        QCOMPARE(screen->scrollTimer().interval(), 3000);
        QVERIFY(screen->findChild<QPushButton*>("showRanksButton")->isEnabled());
        uitest::savePng(scroll, "units-ranks-scroll");
        scroll->close();

        // The choice is kept when the screen is left and found again.
        click("returnButton");
        // Leaving the screen stores the Scroll choice and clears optHTM. Reopening the screen then
        // restores Scroll in the combo.
        QCOMPARE(w.settings().get("Vortell", "Bridgemate", "optScroll", ""), std::string("1"));
        QCOMPARE(w.settings().get("Vortell", "Bridgemate", "optHTM", ""), std::string("0"));
        screen = open();
        QCOMPARE(screen->findChild<QComboBox*>("cboCycle")->currentText(), QString("Scroll"));
        QVERIFY(!tw.prompter.unscripted);
    }
};

// QTEST_MAIN builds the application and runs the slots. The moc include is needed because the
// Q_OBJECT class sits in this .cpp file.
QTEST_MAIN(UnitsTest)
#include "tst_units.moc"
