// A director's evening driven through the desktop's screens: a 14-team event created on the new-event
// screen, the team names typed, each round drawn with the assignments screen's button and its boards
// typed key by key into the score screen, the ranking looked at, printed to a PDF and exported as a
// spreadsheet. The standings are checked against totals this test works out from the scores it typed.

// The core's event headers come before Qt's, whose "slots" keyword they would otherwise meet.
// clang-format off
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "scoring/VPScales.h"
// clang-format on

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>

#include "AssignmentsScreen.h"
#include "EventDetailsScreen.h"
#include "EventListScreen.h"
#include "EventMenuScreen.h"
#include "MainWindow.h"
#include "NamesScreen.h"
#include "QtPrompter.h"
#include "ReportsScreen.h"
#include "ScoresScreen.h"
#include "TextViewer.h"
#include "UiTestSupport.h"
#include "support/Tools.h"

using namespace kestrova;

namespace {

constexpr int kTeams = 14, kTables = 7, kRounds = 7, kBoards = 2;

const std::array<QString, kTeams> kNames{"Aces",    "Bears",  "Comets",   "Dolphins", "Eagles",
                                         "Falcons", "Giants", "Hornets",  "Ibises",   "Jaguars",
                                         "Kites",   "Lynxes", "Mustangs", "Nomads"};

/// The IMPs of a score difference, from the scale's bands.
int imps(int difference) {
    static const std::array<int, 24> upTo{20,   50,   90,   130,  170,  220,  270,  320,
                                          370,  430,  500,  600,  750,  900,  1100, 1300,
                                          1500, 1750, 2000, 2250, 2500, 3000, 3500, 4000};
    const int d = std::abs(difference);
    int i = 0;
    while (i < 24 && d >= upTo[static_cast<size_t>(i)]) ++i;
    return difference < 0 ? -i : i;
}

/// North-South's score of a board, part scores only (so legal whatever the vulnerability).
int scoreFor(int round, int table, int board, int line) {
    static const std::array<int, 14> parts{70,  80,  90,  110,  120,  130,  140,
                                           -70, -80, -90, -110, -120, -130, -140};
    const unsigned h =
        static_cast<unsigned>(round * 7919 + table * 104729 + board * 1299709 + line * 15485863);
    return parts[(h ^ (h >> 7)) % parts.size()];
}

/// The scripted prompter, which also shows the message that says where a report was written as the
/// desktop shows it, for its picture.
class EveningPrompter : public uitest::ScriptedPrompter {
  public:
    QWidget* parent = nullptr;
    bool pictured = false;
    void message(const std::string& text, app::Icon icon) override {
        ScriptedPrompter::message(text, icon);
        if (text.rfind("The report was written to ", 0) != 0 || pictured) return;
        pictured = true;
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            uitest::savePng(box, "reports-written");
            box->accept();
        });
        ui::QtPrompter(parent).message(text, icon);
    }
};

/// A control of the screen now shown (screens left behind may not be deleted yet).
template <class T>
T* child(ui::MainWindow& w, const char* name) {
    T* c = w.current()->findChild<T*>(name);
    if (!c) qFatal("no %s", name);
    return c;
}

QString text(QTableWidget* t, int row, int col) {
    return t->item(row, col) ? t->item(row, col)->text() : QString();
}

void typeKeys(QLineEdit* edit, const QString& keys) {
    QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Return);
}

struct Match {
    int home = 0, away = 0;  ///< North-South and East-West at the table of line A
};

struct Standing {
    int team = 0;
    int vps = 0;
};

}  // namespace

class EveningTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        qputenv("KESTROVA_COMMON_DATA", QDir::tempPath().toUtf8() + "/kestrova-ui-common");
    }

    void fourteenTeamsFromTheNewEventToTheSpreadsheet() {
        QTemporaryDir dir;
        EveningPrompter prompter;
        World world(std::make_unique<app::MemorySettingsStore>(), dir.path().toStdString(), app::KobarLine{},
                    events::StoreAccess::Write, app::progressOf(prompter), app::reportingTo(prompter));
        ui::MainWindow win(world, prompter);
        prompter.parent = &win;
        win.confirmOnClose = false;
        win.resize(1200, 720);
        QStringList opened;
        win.openExternal = [&](const QString& path) {
            opened << path;
            return true;
        };
        win.show();

        // ---- The event: two lines of 7 tables, 7 rounds of 2 boards on the EBU scale ----
        QVERIFY(win.open<ui::EventListScreen>());
        child<QPushButton>(win, "createButton")->click();
        QVERIFY(qobject_cast<ui::EventDetailsScreen*>(win.current()));
        child<QLineEdit>(win, "eventNameEdit")->setText("Winter Swiss");
        child<QLineEdit>(win, "clubNameEdit")->setText("Riverside");
        auto* scale = child<QComboBox>(win, "vpScaleCombo");
        scale->setCurrentIndex(scale->findText("EBU", Qt::MatchStartsWith));
        QVERIFY(scale->currentIndex() >= 0);
        child<QTabWidget>(win, "detailsTabs")->setCurrentIndex(1);
        auto* sessions = child<QTableWidget>(win, "sessionGrid");
        auto* sections = child<QTableWidget>(win, "sectionGrid");
        sessions->setItem(0, 0, new QTableWidgetItem(QString::number(kRounds)));
        sections->setItem(0, 0, new QTableWidgetItem("A"));
        sections->setItem(0, 1, new QTableWidgetItem("B"));
        sections->setItem(0, 2, new QTableWidgetItem(QString::number(kTables)));
        child<QComboBox>(win, "normalSetCombo")->setCurrentText(QString::number(kBoards));
        child<QComboBox>(win, "shortSetCombo")->setCurrentText("1");
        prompter.answers.push_back(app::Answer::Yes);  // the movement confirmed
        child<QPushButton>(win, "okButton")->click();
        QCOMPARE(prompter.messages.back(),
                 std::string("Events 1 2 combined to Multi Event 3 which will control the Event"));
        auto* list = qobject_cast<ui::EventListScreen*>(win.current());
        QVERIFY(list);
        QCOMPARE(list->selectedSlots(), std::vector<int>{3});
        child<QPushButton>(win, "retrieveButton")->click();
        auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
        QVERIFY(menu);
        const auto& control = world.store().slot(3).event;
        QCOMPARE(int(control.NumRounds), kRounds);
        QCOMPARE(int(control.VPScale), int(scoring::ScaleEBU));

        // ---- The team names ----
        menu->button("playerNamesButton")->click();
        QVERIFY(qobject_cast<ui::NamesScreen*>(win.current()));
        child<QCheckBox>(win, "allowTeamNamesCheck")->click();
        auto* names = child<QTableWidget>(win, "namesGrid");
        QCOMPARE(names->rowCount(), kTeams);
        for (int t = 0; t < kTeams; ++t) {
            QCOMPARE(text(names, t, 0), QString::number(t + 1));
            uitest::typeInCell(names, t, 1, kNames[static_cast<size_t>(t)]);
            QCOMPARE(text(names, t, 1), kNames[static_cast<size_t>(t)]);
        }
        child<QPushButton>(win, "okButton")->click();
        menu = qobject_cast<ui::EventMenuScreen*>(win.current());
        QVERIFY(menu);

        // ---- The rounds: the draw, then every board typed at the score screen ----
        std::map<int, double> vps;          // the test's own totals
        std::set<std::pair<int, int>> met;  // no two teams meet twice
        for (int round = 1; round <= kRounds; ++round) {
            menu->button("assignmentsButton")->click();
            QVERIFY(qobject_cast<ui::AssignmentsScreen*>(win.current()));
            auto* draw = child<QPushButton>(win, "drawButton");
            QCOMPARE(draw->text(), QString("Do Round %1 Draw").arg(round));
            draw->click();
            QCOMPARE(prompter.messages.back(),
                     "Round " + std::to_string(round) + " drawn (Over All Sections)");
            auto* grid = child<QTableWidget>(win, "assignGrid");
            QVERIFY(grid->rowCount() >= kTables);
            std::vector<Match> matches;
            std::set<int> seated;
            for (int t = kTables; t < grid->rowCount(); ++t)  // a spare table stays empty
                QVERIFY(text(grid, t, 1).isEmpty() && text(grid, t, 2).isEmpty());
            for (int t = 0; t < kTables; ++t) {
                QCOMPARE(text(grid, t, 0), QString("A/B - Table %1").arg(t + 1));
                const Match m{text(grid, t, 1).toInt(), text(grid, t, 2).toInt()};
                QVERIFY(m.home >= 1 && m.home <= kTeams && m.away >= 1 && m.away <= kTeams);
                QVERIFY2(met.insert(std::minmax(m.home, m.away)).second, "a pair met twice");
                seated.insert(m.home);
                seated.insert(m.away);
                matches.push_back(m);
            }
            QCOMPARE(int(seated.size()), kTeams);
            child<QPushButton>(win, "returnButton")->click();
            menu = qobject_cast<ui::EventMenuScreen*>(win.current());
            QVERIFY(menu);

            menu->button("enterScoresButton")->click();
            auto* scores = qobject_cast<ui::ScoresScreen*>(win.current());
            QVERIFY(scores);
            auto* roundCombo = child<QComboBox>(win, "roundCombo");
            auto* section = child<QComboBox>(win, "sectionCombo");
            auto* table = child<QComboBox>(win, "tableCombo");
            auto* info = child<QTableWidget>(win, "infoGrid");
            auto* edit = child<QLineEdit>(win, "scoreEdit");
            QCOMPARE(roundCombo->currentText(), QString::number(round));  // the round in play
            QCOMPARE(info->horizontalHeaderItem(2)->text(), QString("IMPs"));
            for (int line = 1; line <= 2; ++line) {
                // The director picks the line and its first table (the screen remembers the line).
                section->setCurrentText(line == 1 ? "A" : "B");
                table->setCurrentText("1");
                QCOMPARE(section->currentText(), line == 1 ? QString("A") : QString("B"));
                for (int t = 1; t <= kTables; ++t) {
                    QCOMPARE(table->currentText(), QString::number(t));
                    const Match& m = matches[static_cast<size_t>(t - 1)];
                    // The mirror line seats the teams the other way round.
                    QCOMPARE(text(info, 0, 1), QString::number(line == 1 ? m.home : m.away));
                    QCOMPARE(text(info, 1, 1), QString::number(line == 1 ? m.away : m.home));
                    edit->setFocus();
                    for (int b = 1; b <= kBoards; ++b)
                        typeKeys(edit, QString::number(scoreFor(round, t, b, line)));
                    if (line == 2) {
                        // Both halves in: the home team's margin, and its VPs by the event's scale.
                        int margin = 0;
                        for (int b = 1; b <= kBoards; ++b)
                            margin += imps(scoreFor(round, t, b, 1) - scoreFor(round, t, b, 2));
                        const auto v = scoring::impsToVPs(margin, kBoards, false, scoring::MethodImps,
                                                          scoring::ScaleEBU);
                        QVERIFY(v);
                        vps[m.home] += v->team;
                        vps[m.away] += v->opponents;
                        // Line B's North-South team is the away team.
                        QCOMPARE(text(info, 0, 2), QString::number(-margin));
                        QCOMPARE(text(info, 1, 2), QString::number(margin));
                        QCOMPARE(text(info, 0, 3), QString::number(v->opponents));
                        QCOMPARE(text(info, 1, 3), QString::number(v->team));
                    }
                    if (t < kTables) QTest::keyClicks(edit, "*");  // the next table
                }
            }
            if (round == kRounds) uitest::savePng(&win, "evening-scores-last-round");
            child<QPushButton>(win, "returnButton")->click();
            menu = qobject_cast<ui::EventMenuScreen*>(win.current());
            QVERIFY(menu);
        }

        // The test's ranking: by VPs; teams level share the place.
        std::vector<Standing> expected;
        for (int t = 1; t <= kTeams; ++t) expected.push_back({t, static_cast<int>(vps[t])});
        const auto placeOf = [&](int points) {
            int above = 0, level = 0;
            for (const auto& s : expected) {
                above += s.vps > points;
                level += s.vps == points;
            }
            return (level > 1 ? "=" : "") + std::to_string(above + 1);
        };

        // ---- The ranking on the screen ----
        menu->button("reportsButton")->click();
        auto* reportsScreen = qobject_cast<ui::ReportsScreen*>(win.current());
        QVERIFY(reportsScreen);
        child<QRadioButton>(win, "ranksRadio")->setChecked(true);
        child<QRadioButton>(win, "notepadRadio")->setChecked(true);
        child<QPushButton>(win, "displayButton")->click();
        auto* viewer = win.findChildren<ui::TextViewer*>().value(0);
        QVERIFY(viewer);
        const std::string ranking = viewer->editor()->toPlainText().toStdString();
        viewer->close();
        QVERIFY2(ranking.find("RANKINGS after Round 7") != std::string::npos, ranking.c_str());
        const std::regex row(R"(^\s*(=?\d+)\s+(\d+)\s+(\S.*?)\s+(-?\d+)\s*$)");
        std::vector<std::string> rowsShown;
        int lastVps = 1000;
        std::set<int> ranked;
        for (const auto& line : QString::fromStdString(ranking).split('\n')) {
            std::smatch m;
            const std::string l = line.toStdString();
            if (!std::regex_match(l, m, row)) continue;
            const int team = std::stoi(m[2]), points = std::stoi(m[4]);
            QVERIFY2(team >= 1 && team <= kTeams, l.c_str());
            QCOMPARE(points, static_cast<int>(vps[team]));
            QCOMPARE(m[1].str(), placeOf(points));
            QCOMPARE(QString::fromStdString(m[3]), kNames[static_cast<size_t>(team - 1)]);
            QVERIFY2(points <= lastVps, l.c_str());  // from the top down
            lastVps = points;
            ranked.insert(team);
        }
        QCOMPARE(int(ranked.size()), kTeams);

        // ---- The ranking printed to a PDF through the desktop's print path ----
        QTemporaryDir out;
        const QString pdf = out.filePath("ranks.pdf");
        QRectF printable;  // the part of the page the printer prints on, in points
        reportsScreen->choosePrinter = [&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            printable = p.pageLayout().paintRect(QPageLayout::Point);
            return true;
        };
        child<QPushButton>(win, "printerButton")->click();
        const auto printed = test::runTool("pdftotext -layout " + test::quoted(pdf.toStdString()) + " -");
        QCOMPARE(printed.code, 0);
        for (int t = 1; t <= kTeams; ++t) {
            const std::regex teamRow("\\n\\s*=?\\d+\\s+" + std::to_string(t) + "\\s+" +
                                     kNames[static_cast<size_t>(t - 1)].toStdString() + "\\s+" +
                                     std::to_string(static_cast<int>(vps[t])) + "\\n");
            QVERIFY2(std::regex_search(printed.out, teamRow), printed.out.c_str());
        }
        // Every word of every page lies inside its page, where the printer prints (the box of a word
        // is the font's, which may stand a fraction of a point above the line's ascent).
        const auto boxes = test::runTool("pdftotext -bbox " + test::quoted(pdf.toStdString()) + " -");
        QCOMPARE(boxes.code, 0);
        const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
        const std::regex word(
            R"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="([0-9.-]+)">([^<]*)</word>)re");
        double width = 0, height = 0;
        int words = 0;
        for (const auto& line : QString::fromStdString(boxes.out).split('\n')) {
            const std::string l = line.toStdString();
            std::smatch m;
            if (std::regex_search(l, m, page)) {
                width = std::stod(m[1]);
                height = std::stod(m[2]);
            } else if (std::regex_search(l, m, word)) {
                ++words;
                const QRectF box(QPointF(std::stod(m[1]), std::stod(m[2])),
                                 QPointF(std::stod(m[3]), std::stod(m[4])));
                QVERIFY2(QRectF(0, 0, width, height).contains(box), l.c_str());
                QVERIFY2(printable.adjusted(-1, -1, 1, 1).contains(box), l.c_str());
            }
        }
        QVERIFY(words > 3 * kTeams);

        // ---- The ranking as a spreadsheet, and where it went ----
        child<QRadioButton>(win, "xlsxRadio")->setChecked(true);
        child<QPushButton>(win, "displayButton")->click();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].endsWith(".xlsx"));
        QCOMPARE(prompter.messages.back(), "The report was written to " + opened[0].toStdString());
        QVERIFY(prompter.pictured);
        const auto sheet = test::runPython("read_xlsx.py", opened[0].toStdString());
        QCOMPARE(sheet.code, 0);
        std::vector<std::vector<std::string>> sheets;
        for (const auto& line : QString::fromStdString(sheet.out).split('\n')) {
            if (line.startsWith("sheet\t")) sheets.emplace_back();
            if (line.startsWith("row\t") && !sheets.empty()) sheets.back().push_back(line.toStdString());
        }
        QVERIFY(!sheets.empty());
        for (const auto& rows : sheets)
            for (int t = 1; t <= kTeams; ++t) {
                const std::string cells = "\tn:" + std::to_string(t) +
                                          ":0\ts:" + kNames[static_cast<size_t>(t - 1)].toStdString() +
                                          "\tn:" + std::to_string(static_cast<int>(vps[t])) + ":";
                QVERIFY2(
                    std::any_of(rows.begin(), rows.end(),
                                [&](const std::string& r) { return r.find(cells) != std::string::npos; }),
                    (cells + "\n" + sheet.out).c_str());
            }
        QVERIFY(!prompter.unscripted);
    }
};

QTEST_MAIN(EveningTest)
#include "tst_evening.moc"
