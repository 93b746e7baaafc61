#pragma once
// A tab of a screen: a widget that builds its own controls, runs the commands of its own buttons and
// refreshes its own lists, with its screen's window, world and error reports. The screen holds the
// tabs and the wiring between them.
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "Screen.h"

class QBoxLayout;
class QPushButton;
class QTableWidget;
class QTreeWidget;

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

/// A push button named `name` added to `row`.
QPushButton* addButton(QBoxLayout* row, const QString& text, const char* name);
/// A sortable list without a tree, named `name`, with the column headings `heads`.
QTreeWidget* makeList(const QStringList& heads, const char* name);
/// A table named `objectName` without row numbers, its columns as wide as what they hold and the last
/// one stretched.
QTableWidget* makeTable(const char* objectName, const QStringList& heads);

}  // namespace kestrova::ui
