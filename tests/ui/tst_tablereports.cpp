// The reports of the tables on the reports screen offscreen: travellers in suit order in the text
// viewer, check slips asked for while the previous round is unfinished, and the history's chart on
// the screen saved as a PNG picture.

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

#include "DrawAsking.h"
#include "MainWindow.h"
#include "RankHistoryChart.h"
#include "ReportsScreen.h"
#include "TextViewer.h"
#include "UiTestSupport.h"
#include "draw/RoundDraw.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "support/TestEvent.h"

using namespace kestrova;

namespace {

/// Eight teams, three rounds of two boards; rounds 1 and 2 drawn and scored, then one score of round 1
/// taken back.
int makeEvent(uitest::TestWorld& tw) {
    World& w = *tw.world;
    const int slot = test::makeTestEvent(w, 8, 3, 2);
    for (int round = 1; round <= 2; ++round) {
        for (int i = 0; i < 4; ++i) tw.prompter.answers.push_back(app::Answer::Yes);
        if (!draw::drawRoundAsking(tw.prompter, w.openEvent(), w.standings(), w.names(), round,
                                   draw::DrawChoices{}))
            throw std::runtime_error("round not drawn");
        for (int s : events::componentsOfRound(w.store(), slot, round)) {
            auto& rec = w.store().slot(s);
            const bool line2 = rec.event.LinePart == 2;
            for (int t = rec.event.NumTables; t >= 1; --t) {
                const int ns = rec.event.TableAssign(t, round, 1), ew = rec.event.TableAssign(t, round, 2);
                const int first = rec.event.TableAssign(t, round, 3);
                if (ns <= 0 || ew <= 0 || first <= 0) continue;
                for (int b = first; b < first + rec.event.BoardsPerRound; ++b)
                    rec.contracts.at(b, t).NSScore =
                        static_cast<int16_t>(ns < ew ? (line2 ? 50 : 420) : (line2 ? -420 : -50));
            }
        }
        tw.prompter.answers.clear();
    }
    auto& line1 = w.store().slot(events::componentsOfRound(w.store(), slot, 1).front());
    line1.contracts.at(line1.event.TableAssign(1, 1, 3), 1).NSScore = events::kUnscored;
    events::saveEvent(w.store(), slot);
    events::setEventHeaders(w.openEvent(), slot);
    tw.prompter.messages.clear();
    tw.prompter.questions.clear();
    return slot;
}

template <class T>
T* child(QWidget* w, const char* name) {
    auto* c = w->findChild<T*>(name);
    if (!c) qWarning("no %s", name);
    return c;
}

}  // namespace

class TableReportsScreenTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void travellersCheckSlipsAndTheHistoryChart() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        const int slot = makeEvent(tw);
        uitest::TestWindow win(tw);
        win.resize(1100, 700);
        win.open<ui::ReportsScreen>();
        win.show();
        auto* screen = qobject_cast<ui::ReportsScreen*>(win.current());
        QVERIFY(screen);

        // Travellers of round 1 in suit order, in the text viewer.
        child<QRadioButton>(screen, "travellersRadio")->setChecked(true);
        QVERIFY(child<QCheckBox>(screen, "suitOrderCheck")->isVisible());
        QVERIFY(child<QComboBox>(screen, "fromBoardCombo")->isEnabled());
        child<QCheckBox>(screen, "suitOrderCheck")->setChecked(true);
        child<QComboBox>(screen, "roundCombo")->setCurrentIndex(1);
        uitest::savePng(&win, "reports-travellers");
        child<QPushButton>(screen, "displayButton")->click();
        auto* text = win.findChildren<ui::TextViewer*>().value(0);
        QVERIFY(text);
        QCOMPARE(text->windowTitle(), QString("Travellers%1.txt").arg(slot));
        QVERIFY(text->editor()->toPlainText().contains("BOARD 1"));
        text->close();

        // Check slips of round 2 while round 1 still lacks a score: asked first, No makes nothing;
        // round 1's slips ask nothing.
        child<QRadioButton>(screen, "checkSlipsRadio")->setChecked(true);
        QVERIFY(child<QCheckBox>(screen, "collatedCheck")->isVisible());
        child<QComboBox>(screen, "roundCombo")->setCurrentIndex(2);
        tw.prompter.answers = {app::Answer::No};
        QVERIFY(!screen->run(reports::OutputCommand::DisplayOnScreen));
        QCOMPARE(tw.prompter.questions.size(), size_t(1));
        QCOMPARE(tw.prompter.questions.back(),
                 std::string("Round 1 not yet finished - Confirm you still want to display ?"));
        child<QComboBox>(screen, "roundCombo")->setCurrentIndex(1);
        QVERIFY(screen->run(reports::OutputCommand::DisplayOnScreen));
        QCOMPARE(tw.prompter.questions.size(), size_t(1));
        auto* slips = win.findChildren<ui::TextViewer*>().last();
        QVERIFY(slips->editor()->toPlainText().contains("MATCH 1 TABLE "));
        slips->close();

        // The history's chart on the screen, one line per team, saved as a PNG picture.
        child<QRadioButton>(screen, "historyRadio")->setChecked(true);
        child<QComboBox>(screen, "roundCombo")->setCurrentIndex(0);
        child<QPushButton>(screen, "showChartButton")->click();
        auto* chart = screen->historyChart();
        QVERIFY(chart);
        QVERIFY(chart->isVisible());
        QCOMPARE(chart->view()->chart()->series().size(), 8);
        // Each team's line its own colour and dash.
        QSet<QString> pens;
        for (auto* series : chart->view()->chart()->series()) {
            const QPen pen = static_cast<QLineSeries*>(series)->pen();
            pens.insert(pen.color().name() + QString::number(int(pen.style())));
        }
        QCOMPARE(pens.size(), 8);
        uitest::savePng(chart, "history-chart");
        QTemporaryDir dir;
        tw.prompter.paths.push_back(dir.filePath("places.png").toStdString());
        child<QPushButton>(chart, "savePngButton")->click();
        QVERIFY(QFileInfo(dir.filePath("places.png")).size() > 1000);
        chart->close();

        // Find Player: nothing typed, a name nobody has, then a squad member's name in the viewer.
        child<QPushButton>(screen, "findPlayerButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("Pls specify part of/full Player Name"));
        child<QLineEdit>(screen, "findPlayerEdit")->setText("Zebedee");
        child<QPushButton>(screen, "findPlayerButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("No match with any player name"));
        w.store().slot(w.store().slot(slot).event.Components[1]).names.PlayerName(4, 2) = "Jo Pike";
        child<QLineEdit>(screen, "findPlayerEdit")->setText("pike");
        child<QPushButton>(screen, "findPlayerButton")->click();
        auto* found = win.findChildren<ui::TextViewer*>().last();
        QVERIFY(found->editor()->toPlainText().contains("Team 4: Jo Pike"));
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(TableReportsScreenTest)
#include "tst_tablereports.moc"
