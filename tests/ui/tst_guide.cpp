// The director's guide: where the program finds it, the main menu's command that opens it, and the
// help of a screen opening the guide at the screen's own section.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include "EventListScreen.h"
#include "GuideWindow.h"
#include "MainWindow.h"
#include "UiTestSupport.h"

using namespace kestrova;

namespace {
void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The text of the first line of the browser's visible area.
QString topVisibleLine(QTextBrowser* b) { return b->cursorForPosition(QPoint(4, 4)).block().text(); }
}  // namespace

class GuideTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void findsTheInstalledGuideBeforeTheBuildFolders() {
        QTemporaryDir root;
        const QString r = root.path();
        // An installed program: <prefix>/bin beside <prefix>/share/kestrova/guide.
        writeFile(r + "/usr/share/kestrova/guide/guide.md", "# Installed\n");
        QDir().mkpath(r + "/usr/bin");
        QCOMPARE(ui::findGuideFolder(r + "/usr/bin"), QDir::cleanPath(r + "/usr/share/kestrova/guide"));

        // A program in a build folder: the nearest folder above it with CMakeCache.txt holds guide/.
        writeFile(r + "/build/CMakeCache.txt", "");
        writeFile(r + "/build/guide/guide.md", "# Built\n");
        QDir().mkpath(r + "/build/src/ui");
        QCOMPARE(ui::findGuideFolder(r + "/build/src/ui"), QDir::cleanPath(r + "/build/guide"));

        // Installed under a build folder (a staging install): the installed guide comes first.
        writeFile(r + "/build/stage/share/kestrova/guide/guide.md", "# Staged\n");
        QDir().mkpath(r + "/build/stage/bin");
        QCOMPARE(ui::findGuideFolder(r + "/build/stage/bin"),
                 QDir::cleanPath(r + "/build/stage/share/kestrova/guide"));

        // Neither: nothing, and the window says where it looked.
        QDir().mkpath(r + "/elsewhere/bin");
        QVERIFY(ui::findGuideFolder(r + "/elsewhere/bin").isEmpty());
        ui::GuideWindow missing(ui::findGuideFolder(r + "/elsewhere/bin"));
        QVERIFY(missing.browser()->toPlainText().startsWith("The guide was not found"));
    }

    void anchorsAreTheHeadingsAsMarkdownReadersNameThem_data() {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("words") << "Entering scores by keyboard"
                               << "entering-scores-by-keyboard";
        QTest::newRow("punctuation") << "Kestrova Swiss Teams: the director's guide"
                                     << "kestrova-swiss-teams-the-directors-guide";
        QTest::newRow("hyphens and slashes") << "Multi-session and Primary/Mirror sections"
                                             << "multi-session-and-primarymirror-sections";
    }
    void anchorsAreTheHeadingsAsMarkdownReadersNameThem() {
        QFETCH(QString, heading);
        QFETCH(QString, anchor);
        QCOMPARE(ui::guideAnchor(heading), anchor);
    }

    void mainMenuOpensTheGuideAtItsFirstHeading() {
        uitest::TestWorld tw;
        ui::MainWindow w(*tw.world, tw.prompter);
        w.showMainMenu();
        w.resize(800, 600);
        w.show();
        auto* button = w.findChild<QPushButton*>("guideButton");
        QVERIFY(button && button->isEnabled());
        button->click();
        auto* guide = w.findChild<ui::GuideWindow*>("guideWindow");
        QVERIFY(guide && guide->isVisible());
        // The guide of this build folder, rendered from its Markdown: the first block is its title.
        QTextBlock first = guide->browser()->document()->begin();
        QCOMPARE(first.blockFormat().headingLevel(), 1);
        QCOMPARE(first.text(), QString("Kestrova Swiss Teams: the director's guide"));
        QCOMPARE(topVisibleLine(guide->browser()), first.text());
        uitest::savePng(guide, "guide");
        // Opening it again reuses the window.
        button->click();
        QCOMPARE(w.findChildren<ui::GuideWindow*>("guideWindow").size(), 1);
    }

    void screenHelpOpensTheScreensSection() {
        uitest::TestWorld tw;
        ui::MainWindow w(*tw.world, tw.prompter);
        w.open<ui::EventListScreen>();
        w.resize(800, 600);
        w.show();
        QCOMPARE(w.current()->guideSection(), QString("the-event-list"));
        auto* help = w.findChild<QAction*>("screenHelpAction");
        QVERIFY(help);
        QCOMPARE(help->shortcut(), QKeySequence(QKeySequence::HelpContents));
        help->trigger();
        auto* guide = w.findChild<ui::GuideWindow*>("guideWindow");
        QVERIFY(guide);
        QTRY_COMPARE(topVisibleLine(guide->browser()), QString("The event list"));
        QVERIFY(guide->browser()->verticalScrollBar()->value() > 0);
        uitest::savePng(guide, "guide-event-list");

        // A link inside the guide moves to its heading too.
        guide->browser()->setSource(QUrl("#glossary"));
        QTRY_COMPARE(topVisibleLine(guide->browser()), QString("Glossary"));
        // A section the guide lacks opens it at the start.
        QVERIFY(!guide->showSection("no-such-section"));
    }
};

QTEST_MAIN(GuideTest)
#include "tst_guide.moc"
