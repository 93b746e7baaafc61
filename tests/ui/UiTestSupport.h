#pragma once
// Helpers for screen tests: a world in a temporary folder, a prompter that answers from a script, and
// the main window over them.
#include <QDir>
#include <QLineEdit>
#include <QSize>
#include <QString>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <clocale>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainWindow.h"
#include "World.h"
#include "app/Prompter.h"
#include "app/Settings.h"

namespace kestrova::uitest {

/// The "_comma" runs of the screen tests set KESTROVA_DECIMAL_COMMA and a locale that writes a decimal
/// comma; once the application has taken the locale of its environment, a run whose locale is missing
/// stops here instead of passing under the C locale.
inline void requireDecimalCommaLocale() {
    if (qEnvironmentVariableIsSet("KESTROVA_DECIMAL_COMMA") &&
        std::strcmp(std::localeconv()->decimal_point, ","))
        qFatal(
            "KESTROVA_DECIMAL_COMMA is set but the locale in use writes \"%s\": install the locale "
            "(scripts/install-deps)",
            std::localeconv()->decimal_point);
}
Q_COREAPP_STARTUP_FUNCTION(requireDecimalCommaLocale)

/// Records every message and question; answers from the queue; an unscripted question fails the test
/// (it answers No so the code under test goes on).
class ScriptedPrompter : public app::Prompter {
  public:
    std::vector<std::string> messages, questions;
    std::deque<app::Answer> answers;
    std::deque<std::optional<std::string>> paths;
    bool unscripted = false;
    /// Called with each question as it is asked, before it is answered (to look at the screen then).
    std::function<void(const std::string&)> onAsk;

    void message(const std::string& text, app::Icon) override { messages.push_back(text); }
    app::Answer ask(const std::string& text, app::Buttons, app::Answer, app::Icon) override {
        questions.push_back(text);
        if (onAsk) onAsk(text);
        if (answers.empty()) {
            unscripted = true;
            qWarning("Unscripted question: %s", text.c_str());
            return app::Answer::No;
        }
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    app::BoxChoice messBox(const std::string& text, const std::string&, const std::string&) override {
        return ask(text, app::Buttons::YesNo, app::Answer::Yes, app::Icon::Question) == app::Answer::Yes
                   ? app::BoxChoice::First
                   : app::BoxChoice::Second;
    }
    std::vector<std::string> chooserTitles;
    std::optional<std::string> chooseFile(const std::string& title, const std::string&, const std::string&,
                                          bool) override {
        chooserTitles.push_back(title);
        if (paths.empty()) return std::nullopt;
        auto p = paths.front();
        paths.pop_front();
        return p;
    }
    std::optional<std::string> chooseFolder(const std::string& t, const std::string& s) override {
        return chooseFile(t, "", s, false);
    }
};

/// A world over a temporary data folder, with in-memory settings.
struct TestWorld {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<World> world;
    TestWorld() {
        world = std::make_unique<World>(
            std::make_unique<app::MemorySettingsStore>(), dir.path().toStdString(), app::KobarLine{},
            events::StoreAccess::Write, app::progressOf(prompter), app::reportingTo(prompter));
    }
    app::Context& ctx() { return world->ctx(); }
    events::OpenEvent& open() { return world->openEvent(); }
};

/// The screen a test's window opens at.
enum class Start { None, MainMenu, EventMenu };

/// The main window of a screen test: closing it asks nothing. It opens at `start`; given a size, it
/// is sized first and shown after, as the user finds it.
class TestWindow : public ui::MainWindow {
  public:
    TestWindow(World& world, app::Prompter& prompter, QSize size = {}, Start start = Start::None)
        : ui::MainWindow(world, prompter) {
        confirmOnClose = false;
        if (size.isValid()) resize(size);
        if (start == Start::MainMenu) showMainMenu();
        if (start == Start::EventMenu) showEventMenu();
        if (size.isValid()) show();
    }
    explicit TestWindow(TestWorld& tw, QSize size = {}, Start start = Start::None)
        : TestWindow(*tw.world, tw.prompter, size, start) {}
};

/// Saves a picture of `w` as <build>/guide/screens/<name>.png, for review and for the guide.
inline void savePng(QWidget* w, const QString& name) {
    if (qEnvironmentVariableIsSet("KESTROVA_DECIMAL_COMMA")) return;  // the plain run takes them
    QDir().mkpath(KESTROVA_PNG_DIR);
    w->grab().save(QString(KESTROVA_PNG_DIR) + "/" + name + ".png");
}

/// Types into a cell of a grid as a director does: the editor opened, the text, Enter.
inline void typeInCell(QTableWidget* grid, int row, int col, const QString& text) {
    // Editors of earlier cells go at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->setCurrentCell(row, col);
    grid->editItem(grid->item(row, col));
    auto* editor = grid->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(20);  // the editor commits and closes at the next turn of the event loop
}

}  // namespace kestrova::uitest
