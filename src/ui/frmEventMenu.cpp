/*
 * Builds the event menu: a title, the open event's caption, and a button for each event screen and
 * one to leave the event. Each screen button opens its screen through the shell. It is enabled
 * only when events::eventMenuState allows that command and screenAvailable accepts the screen's
 * name. The state is worked out once, in the constructor, so the buttons keep the state the menu
 * was built with.
 */
#include "frmEventMenu.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "MainWindow.h"
#include "World.h"
#include "app/UnitLog.h"
#include "events/EventMenu.h"

namespace kestrova::ui {

frmEventMenu::frmEventMenu(MainWindow& shell) : Screen(shell, "frmEventMenu") {
    setGuideSection("the-event-menu");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(80, 20, 80, 20);
    layout->setSpacing(8);
    auto* title = new QLabel("EVENT MENU");
    title->setObjectName("titleLabel");
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    auto* header = new QLabel(caption());
    header->setObjectName("headerLabel");
    header->setAlignment(Qt::AlignCenter);
    layout->addWidget(header);

    events::OpenEvent& open = world().openEvent();
    events::EventRecord none;
    none.EventKind = events::kKindCreated;
    // When no slot is open (slot 0 or below), the state is taken from a blank record marked as
    // created, and open.event() is not read.
    const events::EventRecord& event = open.slot() > 0 ? open.event() : none;
    events::EventMenuState s = events::eventMenuState(event, world().ctx().bridgeUnit);

    addCommand("Event Details", "eventDetailsButton", "EventDetails", s.eventDetails);
    addCommand("Player Names", "playerNamesButton", "Names", s.playerNames);
    addCommand("Seating Lineup", "seatingLineupButton", "Lineup", s.seatingLineup);
    addCommand("Assignments", "assignmentsButton", "Assignments", s.assignments);
    addCommand("Enter Scores", "enterScoresButton", "Scores", s.enterScores);
    addCommand("Match Results", "matchResultsButton", "MatchResults", s.matchResults);
    auto* units =
        addCommand(QString::fromStdString(s.unitScoringCaption), "unitScoringButton", "Units", s.unitScoring);
    // Removes the open-screen connection addCommand made, so that a click logs first and then
    // opens Units once. Without it the screen would be opened twice.
    disconnect(units, nullptr, nullptr, nullptr);
    connect(units, &QPushButton::clicked, this, [this] { unitScoring(); });
    addCommand("Properties", "propertiesButton", "Properties", s.properties);
    addCommand("Reports", "reportsButton", "Reports", s.reports);
    // This button is enabled by the same flag as Reports.
    addCommand("Live results on the local network", "liveResultsButton", "LiveResults", s.reports);
    auto* exit = new QPushButton("Exit Event");
    exit->setObjectName("exitEventButton");
    exit->setMinimumHeight(32);
    layout->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, [this] { exitEvent(); });
    layout->addStretch();
}

QString frmEventMenu::caption() const { return QString::fromStdString(world().openEvent().caption()); }

QPushButton* frmEventMenu::addCommand(const QString& text, const char* objectName, const std::string& screen,
                                      bool allowed) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setMinimumHeight(32);
    // A disabled button is still connected; it simply cannot be clicked.
    b->setEnabled(allowed && screenAvailable(screen));
    // The cast relies on the constructor having set a QVBoxLayout on this screen before any call
    // here. Called earlier, layout() would be null.
    static_cast<QVBoxLayout*>(layout())->addWidget(b);
    // The screen name is captured by value, so the lambda keeps its own copy after the argument is
    // gone.
    connect(b, &QPushButton::clicked, this, [this, screen] { shell().openScreen(screen); });
    return b;
}

void frmEventMenu::unitScoring() {
    app::unitLog(world().ctx(), "Command Bridge Unit clicked");
    shell().openScreen("Units");
}

void frmEventMenu::exitEvent() {
    // The log line names the slot being left, for example "Command Exit Event 3 clicked".
    app::unitLog(world().ctx(),
                 "Command Exit Event " + std::to_string(world().openEvent().slot()) + " clicked");
    // If openScreen reports that the event list did not open, the main menu is shown instead.
    if (!shell().openScreen("EventList")) shell().showMainMenu();
}

}  // namespace kestrova::ui
