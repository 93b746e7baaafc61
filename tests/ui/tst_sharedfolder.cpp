// The desktop program beside the real command line on one data folder. Started while a command-line
// poller holds the folder's lock, the desktop says who holds it, saves nothing while another program
// has the lock, and never writes over what the command line wrote meanwhile.

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DesktopStart.h"
#include "EventMenuScreen.h"
#include "MainWindow.h"
#include "NamesScreen.h"
#include "UiTestSupport.h"
#include "events/EventList.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

struct Run {
    int code;
    QString out, err;
};

/// Runs the built command line on `home` to its end.
Run cli(const fs::path& home, QStringList args) {
    QProcess p;
    args.prepend(QString::fromStdString(home.string()));
    args.prepend("--home");
    p.start(KESTROVA_CLI_EXE, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// What the lock file says of its holder.
QString lockHolder(const fs::path& home) { return QString::fromStdString(bytesOf(home / "kestrova.lock")); }

ui::NamesScreen* openNames(ui::MainWindow& win) {
    win.showEventMenu();
    auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
    if (!menu) return nullptr;
    menu->button("playerNamesButton")->click();
    return qobject_cast<ui::NamesScreen*>(win.current());
}

}  // namespace

class SharedFolderTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void theDesktopWithoutTheLockNeverWritesOverTheCommandLine() {
        QTemporaryDir dir;
        const fs::path home = fs::path(dir.path().toStdString()) / "data";
        qputenv("KESTROVA_COMMON_DATA", (dir.path() + "/common").toUtf8());
        Run demo = cli(home, {"demo", "--teams", "8", "--rounds", "4", "--boards", "2"});
        QCOMPARE(demo.code, 0);
        auto m = QRegularExpression("Event (\\d+): ").match(demo.out);
        QVERIFY(m.hasMatch());
        const QString slot = m.captured(1);
        QCOMPARE(cli(home, {"units", "create", slot}).code, 0);

        // A poller holds the folder's lock.
        QProcess poller;
        poller.start(KESTROVA_CLI_EXE, {"--home", QString::fromStdString(home.string()), "units", "poll",
                                        slot, "--watch", "--interval", "50"});
        QVERIFY(poller.waitForStarted());
        const QString pollerName = QString("kestrova-cli (process %1)").arg(poller.processId());
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(home), pollerName, 20000);

        // The desktop starts beside it: the question names the holder, and Yes continues.
        uitest::ScriptedPrompter prompter;
        prompter.answers.push_back(app::Answer::Yes);
        auto world = startDesktopWorld(std::make_unique<app::MemorySettingsStore>(), prompter, home,
                                       "kestrova", "", 200);
        QVERIFY(world);
        QCOMPARE(prompter.questions.size(), size_t(1));
        QCOMPARE(QString::fromStdString(prompter.questions[0]),
                 "kestrova is already running on this PC - Do you wish to continue?\n\nThe data folder " +
                     QString::fromStdString(home.string()) + " is in use by " + pollerName +
                     "; nothing is saved while it is.");

        QVERIFY(app::runAsking(prompter, [&](const app::Answers& a) {
                    return events::retrieveEvent(world->openEvent(), slot.toInt(), a);
                }).ok);
        uitest::TestWindow win(*world, prompter, {1200, 650});
        auto* screen = openNames(win);
        QVERIFY(screen);
        auto* grid = screen->findChild<QTableWidget*>("namesGrid");
        QVERIFY(grid);
        QCOMPARE(grid->item(0, 0)->text(), QString("1"));

        // While the poller runs, OK saves nothing and says who holds the folder.
        const std::string names0 = bytesOf(home / "WexNames.dat");
        uitest::typeInCell(grid, 0, 2, "Alice Desk");
        screen->findChild<QPushButton*>("okButton")->click();
        QVERIFY(qobject_cast<ui::NamesScreen*>(win.current()));
        QVERIFY(!prompter.messages.empty());
        QVERIFY2(QString::fromStdString(prompter.messages.back()).contains("is in use by " + pollerName),
                 prompter.messages.back().c_str());
        QVERIFY(bytesOf(home / "WexNames.dat") == names0);

        // The poller stops; the command line enters a table's scores and names a team.
        poller.terminate();
        QVERIFY(poller.waitForFinished(20000));
        // The demonstration scored this table already: the command line replaces its results.
        Run scores = cli(home, {"--yes", "scores", "enter", slot, "--round", "1", "--section", "A", "--table",
                                "1", "--any-vul", "--", "420", "-50"});
        QVERIFY2(scores.code == 0, qPrintable(scores.err));
        Run named = cli(home, {"names", slot, "1", "--team-name", "Winners"});
        QVERIFY2(named.code == 0, qPrintable(named.err));
        const std::string namesCli = bytesOf(home / "WexNames.dat"),
                          contractsCli = bytesOf(home / "WexContracts.dat");

        // OK on the desktop now would undo them: refused, and the files keep what the command line wrote.
        prompter.messages.clear();
        screen->findChild<QPushButton*>("okButton")->click();
        QVERIFY(qobject_cast<ui::NamesScreen*>(win.current()));
        QCOMPARE(prompter.messages.size(), size_t(1));
        QVERIFY2(QString::fromStdString(prompter.messages[0]).contains("changed by another program"),
                 prompter.messages[0].c_str());
        QVERIFY(bytesOf(home / "WexNames.dat") == namesCli);
        QVERIFY(bytesOf(home / "WexContracts.dat") == contractsCli);

        // Opened again, the event shows both, and the desktop's names go in beside them.
        QVERIFY(app::runAsking(prompter, [&](const app::Answers& a) {
                    return events::retrieveEvent(world->openEvent(), slot.toInt(), a);
                }).ok);
        screen = openNames(win);
        QVERIFY(screen);
        grid = screen->findChild<QTableWidget*>("namesGrid");
        QCOMPARE(grid->item(0, 1)->text(), QString("Winners"));
        uitest::typeInCell(grid, 0, 2, "Alice Desk");
        screen->findChild<QPushButton*>("okButton")->click();
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(win.current()));
        Run list = cli(home, {"names", slot, "--list"});
        QCOMPARE(list.code, 0);
        QVERIFY2(list.out.contains("Winners") && list.out.contains("Alice Desk"), qPrintable(list.out));
        Run shown = cli(home, {"scores", "show", slot, "--round", "1", "--section", "A", "--table", "1"});
        QVERIFY2(shown.out.contains(" 420 "), qPrintable(shown.out));

        // The desktop holds the lock from its first save on: the command line waits, then names it.
        qputenv("KESTROVA_LOCK_WAIT_MS", "100");
        Run refused = cli(home, {"names", slot, "2", "--team-name", "Late"});
        qunsetenv("KESTROVA_LOCK_WAIT_MS");
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(
                     QString("is in use by kestrova (process %1)").arg(QCoreApplication::applicationPid())),
                 qPrintable(refused.err));
        QVERIFY(!prompter.unscripted);
    }
};

QTEST_MAIN(SharedFolderTest)
#include "tst_sharedfolder.moc"
