#pragma once
// The player database's "Events" tab: the events of the events file, the players of the one clicked
// split into NBO members and the others, their lists printed, and a seeding file written from them.
#include <string>

#include "ScreenTab.h"
#include "players/EventMembers.h"

namespace kestrova::ui {

class PlayerEventsTab : public ScreenTab {
  public:
    explicit PlayerEventsTab(Screen& screen);

    /// The events of the events file listed, none chosen.
    void fillEvents();
    /// The headings of NBO `code`.
    void showNbo(const QString& code);

  private:
    void eventClicked(int row);
    void fillMembership();
    void printEventList(bool members);
    void setSeedingFile();

    QTableWidget* events_ = nullptr;
    QTableWidget* eventMembers_ = nullptr;
    QTableWidget* eventNonMembers_ = nullptr;
    players::EventMembership membership_;
    int eventSlot_ = 0;  ///< the event clicked, 0 for none
};

}  // namespace kestrova::ui
