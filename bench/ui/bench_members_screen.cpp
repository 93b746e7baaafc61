// The player database screen with 100,000 players, offscreen: how long it takes to open, until its
// look-up is ready when left alone, to list everybody ("All") and to answer a key in the search box
// with the look-up and (opened again and used at once) before it, and to sort the whole list on a
// heading. Each figure is the best of --runs runs (default 5).
// Run: make build JOBS=2 && build/bench/ui/bench_members_screen [--runs N]
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

#include "MainMenuScreen.h"
#include "MainWindow.h"
#include "PlayerDatabaseScreen.h"
#include "World.h"
#include "app/QuietPrompter.h"
#include "app/Settings.h"

using namespace kestrova;

namespace {

// Processor time of the whole program (every thread), in ms: on a busy machine the steadier figure.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double lastCpu = 0;  // the processor time of the last step timed by ms()

double ms(const std::function<void()>& f) {
    QElapsedTimer t;
    const double cpu0 = cpuMs();
    t.start();
    f();
    lastCpu = cpuMs() - cpu0;
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

struct Best {
    const char* what;
    double value = 1e300, cpu = 1e300;
    // A step timed by ms(): its processor time is the last one ms() took.
    void add(double v) { add(v, lastCpu); }
    void add(double v, double c) {
        value = std::min(value, v);
        cpu = std::min(cpu, c);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    app::QuietPrompter prompter;
    World world(std::make_unique<app::MemorySettingsStore>(), dir.path().toStdString());

    const int n = 100000;
    static const char* stems[] = {"Smith", "Jones", "Brown", "Taylor", "Wilson", "Evans", "Walker", "Wright"};
    static const char* firsts[] = {"John", "Mary", "Peter", "Anne", "David", "Susan"};
    std::vector<players::MemberRecord> all;
    unsigned seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
    for (int pid = 1; pid <= n; ++pid) {
        players::MemberRecord r = players::initialiseMember();
        r.PID = pid;
        r.Surname = stems[next() % 8] + std::to_string(next() % 20000);
        r.FirstName = firsts[next() % 6];
        r.Tag = "T" + std::to_string(next() % 997);
        r.NBONumber = std::to_string(100000 + pid);
        all.push_back(r);
    }
    world.members().replaceAll(all);

    ui::MainWindow win(world, prompter);
    win.confirmOnClose = false;
    win.resize(1300, 760);
    win.showMainMenu();
    win.show();

    Best open{"open the screen (list of the letter A)"}, fill{"\"All\", before the look-up is built"},
        keyBefore{"a key in the search box, before the look-up is built"},
        built{"look-up ready, from opening (built on another thread)"},
        keyAfter{"a key in the search box, with the look-up"}, sort{"sort the whole list on a heading"},
        allAfter{"\"All\": every player listed, with the look-up"};
    int rows = 0;
    auto openScreen = [&] {
        ui::PlayerDatabaseScreen* screen = nullptr;
        open.add(ms([&] {
            qobject_cast<ui::MainMenuScreen*>(win.current())
                ->findChild<QPushButton*>("playerDatabaseButton")
                ->click();
            screen = qobject_cast<ui::PlayerDatabaseScreen*>(win.current());
            QApplication::processEvents();
        }));
        return screen;
    };
    auto leave = [&](ui::PlayerDatabaseScreen* screen) {
        screen->button("returnButton")->click();
        QApplication::processEvents();
    };
    for (int run = 0; run < runs; ++run) {
        // Opened and left alone until the look-up is there: how long it takes on its own.
        QElapsedTimer since;
        const double cpu0 = cpuMs();
        since.start();
        ui::PlayerDatabaseScreen* screen = openScreen();
        while (!screen->lookupReady()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        built.add(static_cast<double>(since.nsecsElapsed()) / 1e6, cpuMs() - cpu0);
        for (const char* key : {"w", "wa", "wal", "walk", "walke", "walker"})
            keyAfter.add(ms([&] {
                screen->search()->setText(key);
                QApplication::processEvents();
            }));
        allAfter.add(ms([&] {
            screen->search()->clear();
            screen->button("allLettersButton")->click();
            QApplication::processEvents();
        }));
        rows = screen->list()->model()->rowCount();
        sort.add(ms([&] {
            Q_EMIT screen->list()->horizontalHeader()->sectionClicked(2);
            QApplication::processEvents();
        }));
        leave(screen);

        // Used at once, while the look-up is built on the other thread.
        screen = openScreen();
        keyBefore.add(ms([&] {
            screen->search()->setText("wa");
            QApplication::processEvents();
        }));
        fill.add(ms([&] {
            screen->search()->clear();
            screen->button("allLettersButton")->click();
            QApplication::processEvents();
        }));
        leave(screen);
    }
    std::printf(
        "Player database screen, %d players, offscreen (best of %d runs; wall, and processor time of "
        "all threads):\n",
        n, runs);
    for (const Best* b : {&open, &keyBefore, &fill, &built, &keyAfter, &allAfter, &sort})
        std::printf("  %-56s %8.1f ms %8.1f ms cpu\n", b->what, b->value, b->cpu);
    std::printf("  rows listed by \"All\": %d\n", rows);
    return rows == n ? 0 : 1;
}
