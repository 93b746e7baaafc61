#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "DesktopStart.h"
#include "EventDetailsScreen.h"
#include "MainWindow.h"
#include "QtPrompter.h"
#include "World.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "events/Kobar.h"

using namespace kestrova;

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Kestrova");
    // The desktop entry the package installs: the desktop shows its name and icon for the window.
    QGuiApplication::setDesktopFileName("org.kestrova.Kestrova");
    ui::QtPrompter prompter;

    std::filesystem::path folder = app::defaultProgramFolder();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    // The data folder's lock, the one every program that writes the folder holds (the command line
    // too): it names this program to the others.
    const std::string name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
    auto started = startDesktopWorld(std::make_unique<app::IniSettingsStore>(app::defaultSettingsFolder()),
                                     prompter, folder, name, commandLine, app::FolderLock::writerWaitMs());
    if (!started) return 0;
    World& world = *started;

    ui::MainWindow window(world, prompter);
    auto first = events::KobarScreen::MainMenu;
    if (world.ctx().kobarMode) {
        const auto kobar = events::kobarStart(world.ctx(), world.openEvent());
        kobar.told.show(prompter);
        first = kobar.screen;
    }
    if (first == events::KobarScreen::EventDetails && window.open<ui::EventDetailsScreen>()) {
    } else if (first != events::KobarScreen::MainMenu) {
        window.showEventMenu();
    } else {
        window.showMainMenu();
    }
    window.show();
    return qapp.exec();
}
