#pragma once
// The one main window: it shows the current screen and keeps the shared window position.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <string>

#include "QtPrompter.h"
#include "Screen.h"

class QStackedWidget;

namespace kestrova::ui {

/// Builds a screen by its name. Screens of the program are listed in Screens.cpp.
using ScreenFactory = std::function<Screen*(MainWindow&)>;
const std::map<std::string, ScreenFactory>& screenFactories();
bool screenAvailable(const std::string& name);

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow(World& world, app::Prompter& prompter);

    World& world() { return world_; }
    const World& world() const { return world_; }
    app::Prompter& prompter() { return prompter_; }

    /// Saves the window position, shows `screen` and closes the current one.
    void showScreen(Screen* screen);
    /// Builds and shows a registered screen; false when the program has no such screen.
    bool openScreen(const std::string& name);
    Screen* current() const { return current_; }

    void showMainMenu() { openScreen("MainMenu"); }
    void showEventMenu() { openScreen("EventMenu"); }

    /// Opens a file or web address with the program the system gives it (the PC's browser, the
    /// spreadsheet program...); false when it could not be opened. Tests put a recorder here.
    std::function<bool(const QString&)> openExternal;

    /// The program's browser window, reused for every page it shows.
    QPointer<QWidget> browserWindow;
    /// The program's scroll window, reused for every self-scrolling page.
    QPointer<QWidget> scrollWindow;

    /// The close box asks "Confirm you wish to exit the program?"; tests may turn that off.
    bool confirmOnClose = true;

    /// Closes every window and ends the program (`UnloadAllForms` with no window kept).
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
};

}  // namespace kestrova::ui
