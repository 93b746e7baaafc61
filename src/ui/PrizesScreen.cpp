/*
 * Shows and edits the open event's prize rows in a fixed grid of 12 rows, each holding a category
 * letter and a number of places. The constructor fills the grid from readPrizes, leaving any rows
 * after the stored ones blank, and shows no more than 12. ok hands all 12 rows to storePrizes as
 * raw text; on success it saves the event and returns to the event details, and on failure it
 * shows the outcome and stays. Cancel and Clear never write anything.
 */
#include "PrizesScreen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "EventDetailsScreen.h"
#include "MainWindow.h"
#include "World.h"
#include "events/EventList.h"
#include "masterpoints/Prizes.h"

namespace kestrova::ui {

PrizesScreen::PrizesScreen(MainWindow& shell) : Screen(shell, "frmPrizes") {
    setGuideSection("team-properties-and-prizes");
    setScalesOnResize(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());
    auto* title = new QLabel("PRIZE AWARDS / QUALIFIERS");
    title->setObjectName("titleLabel");
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    auto* body = new QHBoxLayout;
    grid_ = new QTableWidget(12, 2);
    grid_->setObjectName("prizesGrid");
    grid_->setHorizontalHeaderLabels({"CATEGORY", "NUMBER OF PLACES"});
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    body->addWidget(grid_, 1);
    auto* notes = new QLabel(
        "Category P reserved as prizes for leading places\n"
        "Category 1,2,3 reserved for qualifying places in flights Q1,Q2,Q3\n\n"
        "Other suggested Categories:\n"
        "F = Flitch (married couples)\nI = Intermediate\nJ = Juniors\nL = Ladies\nM = Mens\nN = NonExpert\n"
        "S = Seniors\nT = Below Tourny Master\nV = Veterans\nX = Mixed\netc\n\n"
        "Assign categories to contestants on the Properties screen\n\n"
        "Prize Awards should be specified in priority order to cater for competitors with more than one "
        "category.");
    notes->setObjectName("notesLabel");
    notes->setWordWrap(true);
    body->addWidget(notes, 1);
    layout->addLayout(body, 1);

    const auto rows = masterpoints::readPrizes(world().openEvent().event());
    // Every cell gets an item, even when blank, which clear relies on when it sets text without
    // checking for a missing item.
    for (int r = 0; r < 12; ++r) {
        const bool has = r < static_cast<int>(rows.size());
        grid_->setItem(r, 0, new QTableWidgetItem(has ? q(rows[static_cast<size_t>(r)].letter) : QString()));
        grid_->setItem(
            r, 1,
            new QTableWidgetItem(has ? QString::number(rows[static_cast<size_t>(r)].places) : QString()));
    }

    auto* buttons = new QHBoxLayout;
    commandButton(buttons, "OK", "okButton", [this] { ok(); });
    commandButton(buttons, "Cancel", "cancelButton", [this] { cancel(); });
    commandButton(buttons, "Clear Prize Grid Entries", "clearButton", [this] { clear(); });
    layout->addLayout(buttons);
}

QString PrizesScreen::caption() const { return q(world().openEvent().caption()); }

void PrizesScreen::ok() {
    guarded("cmdOK_Click", [&] {
        std::vector<masterpoints::TypedPrizeRow> rows;
        for (int r = 0; r < 12; ++r) {
            // A missing item reads as an empty string.
            auto text = [&](int c) {
                return grid_->item(r, c) ? grid_->item(r, c)->text().toStdString() : "";
            };
            // Blank rows are passed as well; storePrizes decides what the text means and which
            // rows count.
            rows.push_back({text(0), text(1)});
        }
        auto& open = world().openEvent();
        // The rows go into the event held in the store's slot, and saveEvent runs only after they
        // are accepted, so a rejected grid leaves the stored file as it was.
        const auto o = masterpoints::storePrizes(world().store().slot(open.slot()).event, rows);
        if (!o) {
            o.show(shell().prompter());
            return;
        }
        events::saveEvent(world().store(), open.slot());
        shell().open<EventDetailsScreen>();
    });
}

void PrizesScreen::cancel() { shell().open<EventDetailsScreen>(); }

void PrizesScreen::clear() {
    // The default answer is No, and any answer other than Yes leaves the grid untouched.
    if (shell().prompter().ask("Clear out all the entries in the grid?", app::Buttons::YesNo, app::Answer::No,
                               app::Icon::Question) != app::Answer::Yes)
        return;
    // Only the grid is blanked; nothing is stored until OK.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 2; ++c) grid_->item(r, c)->setText(QString());
}

}  // namespace kestrova::ui
