/*
 * Builds the event menu: a title, the open event's caption, one button per event command, and an
 * Exit Event button. Which buttons are enabled comes from eventMenuState, computed once in the
 * constructor from the open event and the bridge unit setting. A change to the event therefore
 * shows only when the screen is built again. Each command button opens its screen through the
 * shell; unit scoring and exit also write a line to the unit log first.
 */
#include "EventMenuScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "AssignmentsScreen.h"
#include "EventDetailsScreen.h"
#include "EventListScreen.h"
#include "LineupScreen.h"
#include "LiveResultsScreen.h"
#include "MainWindow.h"
#include "MatchResultsScreen.h"
#include "NamesScreen.h"
#include "PropertiesScreen.h"
#include "ReportsScreen.h"
#include "ScoresScreen.h"
#include "UnitsScreen.h"
#include "World.h"
#include "app/UnitLog.h"
#include "events/EventMenu.h"

namespace kestrova::ui {

EventMenuScreen::EventMenuScreen(MainWindow& shell) : Screen(shell, "frmEventMenu") {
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
    // With no open slot (slot 0 or below), the menu state is taken from a default record whose
    // kind is kKindCreated.
    events::EventRecord none;
    none.EventKind = events::kKindCreated;
    const events::EventRecord& event = open.slot() > 0 ? open.event() : none;
    events::EventMenuState s = events::eventMenuState(event, world().ctx().bridgeUnit);

    addCommand(
        "Event Details", "eventDetailsButton", [this] { this->shell().open<EventDetailsScreen>(); },
        s.eventDetails);
    addCommand(
        "Player Names", "playerNamesButton", [this] { this->shell().open<NamesScreen>(); }, s.playerNames);
    addCommand(
        "Seating Lineup", "seatingLineupButton", [this] { this->shell().open<LineupScreen>(); },
        s.seatingLineup);
    addCommand(
        "Assignments", "assignmentsButton", [this] { this->shell().open<AssignmentsScreen>(); },
        s.assignments);
    addCommand(
        "Enter Scores", "enterScoresButton", [this] { this->shell().open<ScoresScreen>(); }, s.enterScores);
    addCommand(
        "Match Results", "matchResultsButton", [this] { this->shell().open<MatchResultsScreen>(); },
        s.matchResults);
    // This button's text comes from the menu state rather than a fixed caption.
    addCommand(
        QString::fromStdString(s.unitScoringCaption), "unitScoringButton", [this] { unitScoring(); },
        s.unitScoring);
    addCommand(
        "Properties", "propertiesButton", [this] { this->shell().open<PropertiesScreen>(); }, s.properties);
    addCommand(
        "Reports", "reportsButton", [this] { this->shell().open<ReportsScreen>(); }, s.reports);
    // The live results button is enabled by the same flag as Reports.
    addCommand(
        "Live results on the local network", "liveResultsButton",
        [this] { this->shell().open<LiveResultsScreen>(); }, s.reports);
    auto* exit = new QPushButton("Exit Event");
    exit->setObjectName("exitEventButton");
    exit->setMinimumHeight(32);
    layout->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, [this] { exitEvent(); });
    layout->addStretch();
}

QString EventMenuScreen::caption() const { return QString::fromStdString(world().openEvent().caption()); }

QPushButton* EventMenuScreen::addCommand(const QString& text, const char* objectName,
                                         std::function<void()> open, bool allowed) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setMinimumHeight(32);
    b->setEnabled(allowed);
    // The cast relies on the constructor having set a QVBoxLayout on this screen before the first
    // addCommand call.
    static_cast<QVBoxLayout*>(layout())->addWidget(b);
    // The connection uses this screen as context, so it ends when the screen is destroyed.
    connect(b, &QPushButton::clicked, this, std::move(open));
    return b;
}

void EventMenuScreen::unitScoring() {
    app::unitLog(world().ctx(), "Command Bridge Unit clicked");
    shell().open<UnitsScreen>();
}

void EventMenuScreen::exitEvent() {
    app::unitLog(world().ctx(),
                 "Command Exit Event " + std::to_string(world().openEvent().slot()) + " clicked");
    // The log line names the slot being left. If opening the event list returns false, the shell
    // shows the main menu instead.
    if (!shell().open<EventListScreen>()) shell().showMainMenu();
}

}  // namespace kestrova::ui
