/*
 * Hosts one screen at a time in a stacked widget and keeps the window position in the settings
 * across every screen change and on close. Screens are built through openScreen, which reports a
 * factory that throws as a load error and leaves the current screen in place. showScreen swaps the
 * new screen in before it removes the old one. closeEvent asks for confirmation unless unloading
 * has already started or confirmOnClose is off; once a close is accepted it sets unloading_, so
 * the window closes that follow go straight through.
 */
#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenuBar>
#include <QStackedWidget>
#include <QUrl>

#include "EventMenuScreen.h"
#include "GuideWindow.h"
#include "MainMenuScreen.h"
#include "World.h"
#include "app/SettingKeys.h"

namespace kestrova::ui {

MainWindow::MainWindow(World& world, app::Prompter& prompter) : world_(world), prompter_(prompter) {
    setObjectName("mainWindow");
    stack_ = new QStackedWidget(this);
    setCentralWidget(stack_);
    // Only the Qt prompter is reparented onto this window; any other prompter is left as it is.
    if (auto* qt = dynamic_cast<QtPrompter*>(&prompter_)) qt->setParent(this);
    resize(900, 640);
    // Help: the director's guide, at its start or at the section about the screen shown.
    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("helpMenu");
    QAction* screenHelp = help->addAction("Help on this screen", this, [this] {
        openGuide(*this, current_ ? current_->guideSection() : QString());
    });
    screenHelp->setObjectName("screenHelpAction");
    screenHelp->setShortcut(QKeySequence::HelpContents);
    help->addAction("Director's Guide", this, [this] { openGuide(*this, {}); })->setObjectName("guideAction");
    restorePosition();
    // An existing path opens as a local file; any other text is handed over as a URL.
    openExternal = [](const QString& target) {
        const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target);
        return QDesktopServices::openUrl(url);
    };
}

void MainWindow::savePosition() {
    auto& s = world_.settings();
    app::write(s, app::settings::kMainWindowLeft, x());
    app::write(s, app::settings::kMainWindowTop, y());
}

void MainWindow::restorePosition() {
    auto& s = world_.settings();
    move(app::read(s, app::settings::kMainWindowLeft), app::read(s, app::settings::kMainWindowTop));
}

void MainWindow::showScreen(Screen* screen) {
    // The position is saved before the swap, so the next screen starts from the window's current
    // place.
    savePosition();
    Screen* old = current_;
    stack_->addWidget(screen);
    stack_->setCurrentWidget(screen);
    current_ = screen;
    setWindowTitle(screen->caption());
    // The old screen leaves the stack only after the new one is current, and deleteLater defers
    // its deletion, because this call may come from one of the old screen's own handlers.
    if (old) {
        stack_->removeWidget(old);
        old->deleteLater();
    }
    // activated runs last, after the title is set and the old screen is gone.
    screen->activated();
}

void MainWindow::showMainMenu() { open<MainMenuScreen>(); }
void MainWindow::showEventMenu() { open<EventMenuScreen>(); }

bool MainWindow::openScreen(const ScreenFactory& make, const char* formName) {
    Screen* s = nullptr;
    try {
        s = make(*this);
    } catch (const std::exception& e) {
        std::string name = formName;
        // Only the part after the last colon is reported, so "kestrova::ui::MainMenuScreen"
        // becomes "MainMenuScreen".
        if (auto colon = name.rfind(':'); colon != std::string::npos) name.erase(0, colon + 1);
        prompter_.reportError(e, "Form_Load", name, true);
        return false;
    }
    // A factory that returns null fails without any report.
    if (!s) return false;
    showScreen(s);
    return true;
}

void MainWindow::unloadAll() {
    // unloading_ is set before close() so that closeEvent skips the confirmation.
    unloading_ = true;
    savePosition();
    close();
    QApplication::closeAllWindows();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Any close after unloading has begun, or with confirmation turned off, is accepted without
    // asking.
    if (unloading_ || !confirmOnClose) {
        savePosition();
        event->accept();
        return;
    }
    bool yes = prompter_.ask("Confirm you wish to exit the program?", app::Buttons::YesNo, app::Answer::No,
                             app::Icon::Critical) == app::Answer::Yes;
    if (!yes) {
        event->ignore();
        return;
    }
    // From here the other windows' closes are not questioned again.
    unloading_ = true;
    savePosition();
    event->accept();
    QApplication::closeAllWindows();
}

}  // namespace kestrova::ui
