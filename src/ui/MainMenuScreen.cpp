/*
 * Builds the main menu: a column of buttons, most of which open another screen through the shell's
 * open, plus the guide and Exit. addCommand appends each button to the vertical layout the
 * constructor installs first, so it may only be called after that layout exists. The caption shows
 * the program's version string. Exit runs the backup check and then unloads everything.
 */
#include "MainMenuScreen.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "AdministrationScreen.h"
#include "EventListScreen.h"
#include "GuideWindow.h"
#include "ImportEventScreen.h"
#include "MainWindow.h"
#include "MasterpointsScreen.h"
#include "PlayerDatabaseScreen.h"
#include "World.h"
#include "app/Startup.h"

namespace kestrova::ui {

MainMenuScreen::MainMenuScreen(MainWindow& shell) : Screen(shell, "frmMainMenu") {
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

    addCommand("Swiss Teams Events", "eventsButton", [this] { this->shell().open<EventListScreen>(); });
    addCommand("Player Database", "playerDatabaseButton",
               [this] { this->shell().open<PlayerDatabaseScreen>(); });
    addCommand("Import/Export Event", "importExportButton",
               [this] { this->shell().open<ImportEventScreen>(); });
    // An information message is shown first, and then the masterpoints screen is opened.
    addCommand("Masterpoints", "masterpointsButton", [this] {
        this->shell().prompter().message(
            "This Master Point facility has long been redundant for EBU clubs.\nIt is retained for possible "
            "use by "
            "other Unions, for Holiday companies\nor for general use only",
            app::Icon::Information);
        this->shell().open<MasterpointsScreen>();
    });
    addCommand("Administration", "administrationButton",
               [this] { this->shell().open<AdministrationScreen>(); });
    auto* guide = new QPushButton("Director's Guide");
    guide->setObjectName("guideButton");
    guide->setMinimumHeight(36);
    layout->addWidget(guide);
    // The guide is opened with an empty section argument.
    connect(guide, &QPushButton::clicked, this, [this] { openGuide(this->shell(), {}); });
    auto* exit = new QPushButton("Exit");
    exit->setObjectName("exitButton");
    exit->setMinimumHeight(36);
    layout->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, [this] { exitProgram(); });
    layout->addStretch();

    QString icon = QString::fromStdString((world().ctx().programFolder / "Pell.ico").string());
    // The icon comes from the program folder and is set only when the file exists; otherwise the
    // window icon is left unchanged.
    if (QFile::exists(icon)) shell.setWindowIcon(QIcon(icon));
}

QString MainMenuScreen::caption() const {
    return QString("Kestrova Swiss Teams %1 - scoring for bridge clubs, support from the Kestrova team")
        .arg(QString::fromStdString(world().ctx().versionString));
}

QPushButton* MainMenuScreen::addCommand(const QString& text, const char* objectName,
                                        std::function<void()> open) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setMinimumHeight(36);
    // The cast is valid because the constructor installs a QVBoxLayout on this screen before any
    // addCommand call.
    static_cast<QVBoxLayout*>(layout())->addWidget(b);
    connect(b, &QPushButton::clicked, this, std::move(open));
    return b;
}

void MainMenuScreen::exitProgram() {
    guarded("cmdExit_Click", [&] { app::exitBackupCheck(world().ctx()); });
    // unloadAll runs whatever guarded reports, so the program still unloads if the backup check
    // fails.
    shell().unloadAll();
}

}  // namespace kestrova::ui
