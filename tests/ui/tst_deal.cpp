// The deal screen: a deal file imported for a session shows its diagrams and its problems, and OK
// stores it with the event.
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QtTest>
#include <fstream>

#include "DealImportScreen.h"
#include "MainWindow.h"
#include "UiTestSupport.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "support/TestEvent.h"

using namespace kestrova;

namespace {
// Three boards: board 1 carries an optimum result table, each hand of board 2 holds one full suit,
// and board 3 gives North 14 cards, so it is reported as unsound.
const char* kPbn = R"([Board "1"]
[Deal "N:AKQJ.T98.765.432 T98.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98.AKQJ"]
[OptimumResultTable "Declarer;Denomination\2R;Result\2R"]
N NT 7
N S 9
N H 4
N D 6
N C 13
S NT 7
S S 9
S H 4
S D 6
S C 6
E NT 6
E S 4
E H 9
E D 7
E C 6
W NT 6
W S 4
W H 9
W D 7
W C 6
[Board "2"]
[Deal "E:.AKQJT98765432.. ..AKQJT98765432. ...AKQJT98765432 AKQJT98765432..."]
[Board "3"]
[Deal "N:AKQJ2.T98.765.432 T98.AKQJ.432.765 765.432.AKQJ.T98 432.765.T98.AKQJ"]
)";
}  // namespace

// One test of importing a deal file for a retrieved event and storing it on OK.
class DealTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void importShowsDiagramsAndProblems() {
        uitest::TestWorld tw;
        int control = kestrova::test::makeTestEvent(*tw.world, 8, 5, 4);
        // The control event is retrieved through the scripted prompter first; the screen's session
        // table needs an open event.
        QVERIFY(app::runAsking(tw.prompter, [&](const app::Answers& a) {
                    return events::retrieveEvent(tw.open(), control, a);
                }).ok);
        uitest::TestWindow w(tw, {1200, 800});
        QVERIFY(w.open<ui::DealImportScreen>());
        auto* screen = qobject_cast<ui::DealImportScreen*>(w.current());
        QVERIFY(screen);
        auto* sessions = screen->findChild<QTableWidget*>("sessionsTable");
        QCOMPARE(sessions->rowCount(), 1);

        // The file lies outside the data folder; importing copies it into the Deals folder.
        QTemporaryDir outside;
        const std::string file = (outside.path() + "/Night.pbn").toStdString();
        std::ofstream(file, std::ios::binary) << kPbn;
        tw.prompter.paths.push_back(file);
        screen->findChild<QPushButton*>("importDealButton")->click();
        QCOMPARE(screen->names().front(), std::string("Night.pbn"));
        QCOMPARE(sessions->item(0, 1)->text(), QString("Night.pbn"));
        QVERIFY(QFile::exists(tw.dir.path() + "/Deals/Night.pbn"));

        auto* view = screen->findChild<QTextBrowser*>("diagramView");
        const QString shown = view->toPlainText();
        QVERIFY(shown.contains("Board 1"));
        // The thirteen-card suit comes from board 2's diagram.
        QVERIFY(shown.contains("AKQJT98765432"));
        QVERIFY(shown.contains("Board 3 is not a sound deal"));
        auto* problems = screen->findChild<QListWidget*>("problemsList");
        QVERIFY(problems->count() >= 2);
        // The unsound deal comes first among the problems.
        QCOMPARE(problems->item(0)->text(), QString("Board 3: North holds 14 cards"));
        uitest::savePng(&w, "deal_screen");
        // Enlarged so the picture holds the whole diagram text.
        view->resize(900, 1400);
        uitest::savePng(view, "deal_diagram");

        // A text file is refused with the program's words; the session keeps its file.
        const std::string text = (outside.path() + "/night.txt").toStdString();
        std::ofstream(text) << kPbn;
        tw.prompter.paths.push_back(text);
        // A .txt file is refused by its extension, and the name already imported stays.
        screen->findChild<QPushButton*>("importDealButton")->click();
        QCOMPARE(tw.prompter.messages.back(),
                 std::string("Filename must have file type .pbn, .dlm, .dup or .bri"));
        QCOMPARE(screen->names().front(), std::string("Night.pbn"));

        screen->findChild<QPushButton*>("okButton")->click();
        // OK writes the deal file name into every component of the control event.
        for (int c : events::eventComponents(tw.world->store(), control))
            QCOMPARE(tw.world->store().readSlot(c).event.DealFile, std::string("Night.pbn"));
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(DealTest)
#include "tst_deal.moc"
