/*
 * Builds the main menu: a title, a button for each club-wide screen, a guide button and an exit
 * button. Each screen button is enabled when screenAvailable accepts its name and opens that
 * screen through the shell. The Masterpoints button shows an information message before opening
 * its screen. Exit runs the backup check and then unloads every screen.
 */
#include "frmMainMenu.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "MainWindow.h"
#include "World.h"
#include "app/Startup.h"
#include "frmGuide.h"

namespace kestrova::ui {

frmMainMenu::frmMainMenu(MainWindow& shell) : Screen(shell, "frmMainMenu") {
    setGuideSection("the-first-start-and-where-data-lives");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(80, 30, 80, 30);
    layout->setSpacing(12);
    auto* title = new QLabel("MAIN MENU");
    title->setObjectName("titleLabel");
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    addCommand("Swiss Teams Events", "eventsButton", "EventList");
    addCommand("Player Database", "playerDatabaseButton", "PlayerDatabase");
    addCommand("Import/Export Event", "importExportButton", "ImportEvent");
    auto* mp = addCommand("Masterpoints", "masterpointsButton", "Masterpoints");
    // Drops the generic connection so the message comes before the screen opens. Left in place,
    // the screen would open once before the message and once after it.
    disconnect(mp, nullptr, nullptr, nullptr);
    connect(mp, &QPushButton::clicked, this, [this] {
        this->shell().prompter().message(
            "This Master Point facility has long been redundant for EBU clubs.\nIt is retained for possible "
            "use by "
            "other Unions, for Holiday companies\nor for general use only",
            app::Icon::Information);
        this->shell().openScreen("Masterpoints");
    });
    addCommand("Administration", "administrationButton", "Administration");
    auto* guide = new QPushButton("Director's Guide");
    guide->setObjectName("guideButton");
    guide->setMinimumHeight(36);
    layout->addWidget(guide);
    connect(guide, &QPushButton::clicked, this, [this] { openGuide(this->shell(), {}); });
    auto* exit = new QPushButton("Exit");
    exit->setObjectName("exitButton");
    exit->setMinimumHeight(36);
    layout->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, [this] { exitProgram(); });
    layout->addStretch();

    // The icon path is built from the program folder. The window icon is set only when that file
    // exists, and otherwise the window keeps its current icon.
    QString icon = QString::fromStdString((world().ctx().programFolder / "Pell.ico").string());
    if (QFile::exists(icon)) shell.setWindowIcon(QIcon(icon));
}

QString frmMainMenu::caption() const {
    return QString("Kestrova Swiss Teams %1 - scoring for bridge clubs, support from the Kestrova team")
        .arg(QString::fromStdString(world().ctx().versionString));
}

QPushButton* frmMainMenu::addCommand(const QString& text, const char* objectName, const std::string& screen) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setMinimumHeight(36);
    b->setEnabled(screenAvailable(screen));
    // As in the event menu, this cast needs the constructor to have set the vertical layout before
    // the first addCommand call.
    static_cast<QVBoxLayout*>(layout())->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, screen] { shell().openScreen(screen); });
    return b;
}

void frmMainMenu::exitProgram() {
    // The backup check runs through guarded under the name cmdExit_Click. unloadAll follows it in
    // the same call.
    guarded("cmdExit_Click", [&] { app::exitBackupCheck(world().ctx()); });
    shell().unloadAll();
}

}  // namespace kestrova::ui
