#pragma once
// A tab of a screen: a widget that builds its own controls, runs the commands of its own buttons and
// refreshes its own lists, with its screen's window, world and error reports. The screen holds the
// tabs and the wiring between them.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "Screen.h"
#include "Widgets.h"

namespace kestrova::ui {

class ScreenTab : public QWidget {
  public:
    explicit ScreenTab(Screen& screen) : screen_(screen) {}

    MainWindow& shell() { return screen_.shell(); }
    const MainWindow& shell() const { return screen_.shell(); }
    World& world() { return screen_.world(); }
    const World& world() const { return screen_.world(); }
    std::function<void(const std::string&)> warning() { return screen_.warning(); }
    /// The screen's `guarded`: an exception is reported naming `procedure` and the screen.
    template <class F>
    bool guarded(const char* procedure, F&& f) {
        return screen_.guarded(procedure, std::forward<F>(f));
    }

  protected:
    /// Shows a text file the tab wrote in the text viewer (Courier New 10), captioned by its name.
    void openTextFile(const std::filesystem::path& p);

  private:
    Screen& screen_;
};

}  // namespace kestrova::ui
