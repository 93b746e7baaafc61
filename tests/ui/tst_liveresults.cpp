// The live results screen offscreen: the server started from the event menu on the machine itself,
// its address and QR code shown, a phone following counted, the server kept while the scorer works
// elsewhere, and stopped.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpSocket>
#include <QtTest>

#include "DrawAsking.h"
#include "EventMenuScreen.h"
#include "LiveResultsScreen.h"
#include "MainWindow.h"
#include "UiTestSupport.h"
#include "draw/RoundDraw.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "live/LiveServer.h"
#include "support/TestEvent.h"

using namespace kestrova;

// Each private slot runs as its own test case under QTest.
class LiveResultsScreenTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // One server's whole life in a single case. It is started on loopback, followed by a raw
    // socket, kept across a return to the menu, and then stopped, so each step relies on the state
    // the earlier steps left behind.
    void startsShowsCountsAndStops() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        const int slot = test::makeTestEvent(w, 8, 3, 2);
        // Four Yes answers are queued before the round is drawn. This lets drawRoundAsking get its
        // answers from the prompter. The queue is cleared afterwards so that an answer left over
        // cannot satisfy a later prompt by accident.
        for (int i = 0; i < 4; ++i) tw.prompter.answers.push_back(app::Answer::Yes);
        QVERIFY(draw::drawRoundAsking(tw.prompter, w.openEvent(), w.standings(), w.names(), 1,
                                      draw::DrawChoices{}));
        // The drawn event is saved and its headers set before the window opens. The event menu is
        // then expected to have the live results button enabled.
        events::saveEvent(w.store(), slot);
        events::setEventHeaders(w.openEvent(), slot);
        tw.prompter.answers.clear();

        uitest::TestWindow win(tw, {900, 700}, uitest::Start::EventMenu);
        auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
        QVERIFY(menu && menu->button("liveResultsButton")->isEnabled());
        menu->button("liveResultsButton")->click();
        auto* screen = qobject_cast<ui::LiveResultsScreen*>(win.current());
        QVERIFY(screen);
        QCOMPARE(screen->findChild<QLabel*>("addressLabel")->text(), QString("Not serving"));

        screen->networks()->setCurrentIndex(0);  // this computer only
        QCOMPARE(screen->networks()->currentData().toString(), QString("127.0.0.1"));
        // Port 0 is set, and the port actually used is read back from the server after Start. The
        // address checks therefore never depend on a fixed number.
        screen->port()->setValue(0);
        screen->findChild<QPushButton*>("startButton")->click();
        QVERIFY(screen->server() && screen->server()->running());
        const int port = screen->server()->port();
        QCOMPARE(screen->findChild<QLabel*>("addressLabel")->text(),
                 QString("http://127.0.0.1:%1/").arg(port));
        QVERIFY(!screen->qrLabel()->pixmap().isNull());
        // While serving, Start is expected to be disabled.
        QVERIFY(!screen->findChild<QPushButton*>("startButton")->isEnabled());

        // A phone follows the live stream.
        QTcpSocket phone;
        phone.connectToHost("127.0.0.1", static_cast<quint16>(port));
        QVERIFY(phone.waitForConnected(3000));
        // A hand-written HTTP request for the stream. The loop below reads until a "data: " line
        // arrives, which is the server-sent events framing.
        phone.write("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray got;
        QTRY_VERIFY_WITH_TIMEOUT(
            (phone.waitForReadyRead(100), got += phone.readAll(), got.contains("data: ")), 5000);
        // The follower count can change after the first data arrives, so it is polled rather than
        // read once.
        QTRY_COMPARE_WITH_TIMEOUT(screen->followersLabel()->text(), QString("1 phone following"), 3000);
        uitest::savePng(&win, "live-results");

        // The server stays while the scorer goes back to the menu, and the screen finds it again.
        screen->findChild<QPushButton*>("returnButton")->click();
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(win.current()));
        qobject_cast<ui::EventMenuScreen*>(win.current())->button("liveResultsButton")->click();
        screen = qobject_cast<ui::LiveResultsScreen*>(win.current());
        QVERIFY(screen && screen->server() && screen->server()->running());
        QCOMPARE(screen->address(), QString("http://127.0.0.1:%1/").arg(port));

        // Stopping clears the screen's server. The phone must then lose its connection.
        screen->findChild<QPushButton*>("stopButton")->click();
        QVERIFY(!screen->server());
        QCOMPARE(screen->findChild<QLabel*>("addressLabel")->text(), QString("Not serving"));
        // Either the socket already reports unconnected, or a short read finds no more data and
        // the socket is no longer connected. The second branch lets the check pass whichever way
        // the close reaches the socket.
        QTRY_VERIFY_WITH_TIMEOUT(phone.state() == QAbstractSocket::UnconnectedState ||
                                     (phone.waitForReadyRead(100),
                                      phone.atEnd() && phone.state() != QAbstractSocket::ConnectedState),
                                 5000);
        QVERIFY(!tw.prompter.unscripted);
    }
};

// QTEST_MAIN supplies main() and creates the application object the widgets need.
QTEST_MAIN(LiveResultsScreenTest)
#include "tst_liveresults.moc"
