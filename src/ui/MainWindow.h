#pragma once
// The one main window: it shows the current screen and keeps the shared window position.
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QtPrompter.h"
#include "Screen.h"
#include "units/UnitsScreen.h"

class QStackedWidget;

namespace kestrova::ui {

/// What the units screen keeps for the rest of the program run: the database in use and whether it
/// was receiving, and the suspicious scores the scorer ticked.
struct UnitsRun {
    std::filesystem::path database;
    int slot = 0;
    bool polling = false;
    std::vector<units::ExcludedScore> excluded;
};

/// What the desktop program keeps for the whole run, beside the screens that come and go.
struct RunState {
    /// Where the player database's "Return" goes (the names screen or the main menu when empty).
    ScreenFactory playerDatabaseReturn;
    /// The mail server password typed on the send-mail screen, kept for the run and never stored.
    QString mailPassword;
    UnitsRun units;
    /// The internet screen's "open the file written" ticks (test purposes).
    bool openBridgeWebsFile = false, openNboFile = false;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow(World& world, app::Prompter& prompter);

    World& world() { return world_; }
    const World& world() const { return world_; }
    app::Prompter& prompter() { return prompter_; }

    /// Saves the window position, shows `screen` and closes the current one.
    void showScreen(Screen* screen);
    /// Builds and shows a screen; false (with the error reported) when building it failed.
    bool openScreen(const ScreenFactory& make, const char* formName);
    template <class S>
    bool open() {
        return openScreen(screenOf<S>(), S::staticMetaObject.className());
    }
    Screen* current() const { return current_; }

    void showMainMenu();
    void showEventMenu();

    /// State that lives as long as the program runs.
    RunState& run() { return run_; }
    const RunState& run() const { return run_; }

    /// Opens a file or web address with the program the system gives it (the PC's browser, the
    /// spreadsheet program...); false when it could not be opened. Tests put a recorder here.
    std::function<bool(const QString&)> openExternal;

    /// The program's browser window, reused for every page it shows.
    QPointer<QWidget> browserWindow;
    /// The program's scroll window, reused for every self-scrolling page.
    QPointer<QWidget> scrollWindow;

    /// The close box asks "Confirm you wish to exit the program?"; tests may turn that off.
    bool confirmOnClose = true;

    /// Closes every window and ends the program.
    void unloadAll();

    void savePosition();
    void restorePosition();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    World& world_;
    app::Prompter& prompter_;
    QStackedWidget* stack_;
    QPointer<Screen> current_;
    bool unloading_ = false;
    RunState run_;
};

}  // namespace kestrova::ui
