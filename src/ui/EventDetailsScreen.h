#pragma once
#include "Screen.h"
#include "events/EventDetails.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace kestrova::ui {

/// "Enter Details": a new event's club, event, scoring and movement, or an existing event's details.
class EventDetailsScreen : public Screen {
    Q_OBJECT
  public:
    explicit EventDetailsScreen(MainWindow& shell);
    QString caption() const override;

    /// Shows `form` on the screen.
    void setForm(const events::EventDetailsForm& form);
    /// The values on the screen.
    events::EventDetailsForm form() const;

    void ok();
    void cancel();
    void storeClubDefaults();
    void restoreClubDefaults();
    void clubLookup();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// "Print VP Scale": the scale chosen on screen, for the board sets on screen, in the grid viewer.
    void printVPScale();
    void countryChanged();
    void styleChanged();
    void fillChargeCodes();

    events::EventDetailsForm form_;
    bool loading_ = false;

    QTabWidget* tabs_ = nullptr;
    QLabel* headerLabel_ = nullptr;
    // Club and event
    QLineEdit *clubName_ = nullptr, *clubNumber_ = nullptr, *contactName_ = nullptr, *contactPhone_ = nullptr,
              *contactEmail_ = nullptr, *webSite_ = nullptr, *eventName_ = nullptr, *director_ = nullptr,
              *scorer_ = nullptr, *bwClub_ = nullptr, *bwPassword_ = nullptr, *sectionName_ = nullptr;
    QComboBox *country_ = nullptr, *chargeCode_ = nullptr, *scoringMethod_ = nullptr, *vpScale_ = nullptr;
    QLabel* chargeCodeLabel_ = nullptr;
    QDateEdit* date_ = nullptr;
    QRadioButton* results_[3] = {};
    // Movement
    QGroupBox *movementFrame_ = nullptr, *sectionFrame_ = nullptr, *ukTriple_ = nullptr, *usTeams_ = nullptr;
    QRadioButton* style_[4] = {};
    QTableWidget *sessionGrid_ = nullptr, *sectionGrid_ = nullptr;
    QComboBox *normalSet_ = nullptr, *shortSet_ = nullptr, *t3Low_ = nullptr, *highBoard_ = nullptr,
              *t1Low_ = nullptr, *numTables_ = nullptr;
    QCheckBox* roundRobin_ = nullptr;
    QLabel* movementNote_ = nullptr;
    // Commands of later screens
    QPushButton *importDeal_ = nullptr, *setPrizes_ = nullptr, *masterpoints_ = nullptr,
                *printScale_ = nullptr;
};

}  // namespace kestrova::ui
