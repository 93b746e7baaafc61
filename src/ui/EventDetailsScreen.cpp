/*
 * Edits the open event's club, event, scoring, movement and BridgeWebs details, held as an
 * events::EventDetailsForm. setForm copies a form into the widgets and keeps the whole form in
 * form_. form() starts from form_ and overlays every value the widgets hold, so fields with no
 * widget pass through unchanged. ok, storeClubDefaults and restoreClubDefaults pass that form to
 * events functions, several of them through runAsking so questions can be put to the user. A
 * country change, or a club lookup for Scotland, reloads the charge codes into form_. The flag
 * loading_ stops the country signals raised by setForm from triggering that reload.
 */
#include "EventDetailsScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Asking.h"
#include "ClubLookupDialog.h"
#include "DealImportScreen.h"
#include "EventListScreen.h"
#include "GridViewer.h"
#include "MainWindow.h"
#include "MasterpointScaleScreen.h"
#include "PrizesScreen.h"
#include "World.h"
#include "reports/VPScaleReport.h"

namespace kestrova::ui {

namespace {

QLineEdit* lineEdit(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    return e;
}

// An optional first item shifts every number down by one index. For example, "=Triple Table 1"
// sits at index 0, so index n stands for board n.
QComboBox* numberCombo(const char* name, int from, int to, const QString& first = QString()) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    if (!first.isEmpty()) c->addItem(first);
    for (int i = from; i <= to; ++i) c->addItem(QString::number(i));
    return c;
}

// Returns an empty string for a cell that has never been given an item.
QString cellText(const QTableWidget* t, int row, int col) {
    auto* item = t->item(row, col);
    return item ? item->text() : QString();
}

void setCellText(QTableWidget* t, int row, int col, const std::string& text) {
    t->setItem(row, col, new QTableWidgetItem(q(text)));
}

// This is the fixed number of rows in the section grid. Sections in a form beyond this count are
// neither shown nor read back.
constexpr int kSectionRows = 20;

}  // namespace

EventDetailsScreen::EventDetailsScreen(MainWindow& shell) : Screen(shell, "frmEventDetails") {
    setGuideSection("setting-up-a-swiss-teams-evening");
    setScalesOnResize(false);
    setEnterMovesFocus(true);
    auto* layout = new QVBoxLayout(this);
    headerLabel_ = new QLabel;
    headerLabel_->setObjectName("headerLabel");
    headerLabel_->setAlignment(Qt::AlignCenter);
    QFont hf = headerLabel_->font();
    hf.setBold(true);
    headerLabel_->setFont(hf);
    layout->addWidget(headerLabel_);

    tabs_ = new QTabWidget;
    tabs_->setObjectName("detailsTabs");
    layout->addWidget(tabs_, 1);

    // --- Club and event -----------------------------------------------------------------------
    auto* details = new QWidget;
    auto* dl = new QGridLayout(details);
    auto* club = new QGroupBox("Club Details");
    auto* cf = new QFormLayout(club);
    clubName_ = lineEdit("clubNameEdit");
    auto* lookup = new QPushButton("Club Lookup");
    lookup->setObjectName("clubLookupButton");
    connect(lookup, &QPushButton::clicked, this, [this] { clubLookup(); });
    auto* clubRow = new QHBoxLayout;
    clubRow->addWidget(clubName_, 1);
    clubRow->addWidget(lookup);
    cf->addRow("Club Name", clubRow);
    clubNumber_ = lineEdit("clubNumberEdit");
    clubNumber_->setMaxLength(6);
    cf->addRow("Club Number", clubNumber_);
    country_ = new QComboBox;
    country_->setObjectName("countryCombo");
    for (auto& c : events::countryList()) country_->addItem(q(c));
    // A country change reloads the charge codes, except while setForm is filling the widgets.
    connect(country_, &QComboBox::currentTextChanged, this, [this] { countryChanged(); });
    cf->addRow("Country", country_);
    contactName_ = lineEdit("contactNameEdit");
    cf->addRow("Contact Name", contactName_);
    contactPhone_ = lineEdit("contactPhoneEdit");
    cf->addRow("Contact Phone", contactPhone_);
    contactEmail_ = lineEdit("contactEmailEdit");
    cf->addRow("Contact Email", contactEmail_);
    webSite_ = lineEdit("webSiteEdit");
    cf->addRow("Web Site", webSite_);
    dl->addWidget(club, 0, 0);

    auto* event = new QGroupBox("Event Details");
    auto* ef = new QFormLayout(event);
    eventName_ = lineEdit("eventNameEdit");
    eventName_->setMaxLength(30);
    ef->addRow("Event Name", eventName_);
    date_ = new QDateEdit;
    date_->setObjectName("dateEdit");
    date_->setDisplayFormat("dd/MM/yyyy");
    date_->setCalendarPopup(true);
    ef->addRow("Date", date_);
    director_ = lineEdit("directorEdit");
    ef->addRow("Director", director_);
    scorer_ = lineEdit("scorerEdit");
    ef->addRow("Scorer", scorer_);
    chargeCodeLabel_ = new QLabel("EBU Charge Code");
    chargeCodeLabel_->setObjectName("chargeCodeLabel");
    chargeCode_ = new QComboBox;
    chargeCode_->setObjectName("chargeCodeCombo");
    ef->addRow(chargeCodeLabel_, chargeCode_);
    dl->addWidget(event, 0, 1);

    auto* scoring = new QGroupBox("Scoring");
    auto* sf = new QFormLayout(scoring);
    scoringMethod_ = new QComboBox;
    scoringMethod_->setObjectName("scoringMethodCombo");
    for (auto& m : events::scoringMethodItems()) scoringMethod_->addItem(q(m));
    sf->addRow("Method", scoringMethod_);
    vpScale_ = new QComboBox;
    vpScale_->setObjectName("vpScaleCombo");
    // The items follow vpScalesInListOrder, and form() maps the selected index back through the
    // same list to a scale code.
    for (const auto& s : events::vpScalesInListOrder()) vpScale_->addItem(QString::fromUtf8(s.listItem));
    sf->addRow("VP Scale", vpScale_);
    auto* modes = new QHBoxLayout;
    const char* modeNames[3] = {"boardScoresRadio", "impsRadio", "vpsRadio"};
    for (int i = 0; i < 3; ++i) {
        // The button index equals the ResultsMode value, because setForm and form() convert
        // between the two by casting.
        results_[i] = new QRadioButton(q(events::resultsModeItems()[static_cast<size_t>(i)]));
        results_[i]->setObjectName(modeNames[i]);
        modes->addWidget(results_[i]);
    }
    sf->addRow("Results Mode", modes);
    printScale_ = new QPushButton("Print VP Scale");
    printScale_->setObjectName("printScaleButton");
    connect(printScale_, &QPushButton::clicked, this, [this] { printVPScale(); });
    sf->addRow(printScale_);
    dl->addWidget(scoring, 1, 0);

    auto* bw = new QGroupBox("BridgeWebs");
    auto* bf = new QFormLayout(bw);
    bwClub_ = lineEdit("bwClubEdit");
    bf->addRow("Club Code", bwClub_);
    bwPassword_ = lineEdit("bwPasswordEdit");
    bwPassword_->setEchoMode(QLineEdit::Password);
    bf->addRow("Password", bwPassword_);
    dl->addWidget(bw, 1, 1);
    tabs_->addTab(details, "Club / Event");

    // --- Movement -----------------------------------------------------------------------------
    auto* movement = new QWidget;
    auto* ml = new QVBoxLayout(movement);
    movementFrame_ = new QGroupBox("Movement");
    movementFrame_->setObjectName("movementFrame");
    auto* mf = new QGridLayout(movementFrame_);
    auto* styles = new QHBoxLayout;
    const char* styleNames[4] = {"ukRadio", "usaRadio", "australianRadio", "australianMultiRadio"};
    const char* styleCaptions[4] = {"UK", "USA", "Australian", "Australian MultiSection"};
    for (int i = 0; i < 4; ++i) {
        style_[i] = new QRadioButton(styleCaptions[i]);
        style_[i]->setObjectName(styleNames[i]);
        styles->addWidget(style_[i]);
        // Only the button being checked calls styleChanged, so one switch of style runs it once
        // rather than twice.
        connect(style_[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) styleChanged();
        });
    }
    styles->addStretch();
    mf->addLayout(styles, 0, 0, 1, 3);

    sessionGrid_ = new QTableWidget(1, events::kMaxSessions);
    sessionGrid_->setObjectName("sessionGrid");
    QStringList sessions;
    for (int i = 1; i <= events::kMaxSessions; ++i) sessions << QString::number(i);
    sessionGrid_->setHorizontalHeaderLabels(sessions);
    sessionGrid_->setVerticalHeaderLabels({"Rounds"});
    sessionGrid_->setCornerButtonEnabled(false);
    sessionGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The height fits the header plus one row, so the single Rounds row shows without scrolling.
    sessionGrid_->setFixedHeight(sessionGrid_->horizontalHeader()->sizeHint().height() +
                                 sessionGrid_->verticalHeader()->defaultSectionSize() + 6);
    // Both grids are filtered so that Delete clears the current cell; see eventFilter.
    sessionGrid_->installEventFilter(this);
    auto* sessionBox = new QGroupBox("Session");
    sessionBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* sb = new QVBoxLayout(sessionBox);
    sb->addWidget(sessionGrid_);
    mf->addWidget(sessionBox, 1, 0, 1, 3);

    sectionGrid_ = new QTableWidget(kSectionRows, 3);
    sectionGrid_->setObjectName("sectionGrid");
    sectionGrid_->setHorizontalHeaderLabels({"Primary Section", "Mirror Section", "Tables per Section"});
    sectionGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    sectionGrid_->installEventFilter(this);
    mf->addWidget(sectionGrid_, 2, 0, 3, 1);

    auto* boards = new QGroupBox("Boards per Round");
    auto* bl = new QFormLayout(boards);
    // Both board-set combos start at 1, so the index is the board count minus one.
    normalSet_ = numberCombo("normalSetCombo", 1, events::kMaxMatchBoards);
    bl->addRow("Normal", normalSet_);
    shortSet_ = numberCombo("shortSetCombo", 1, events::kMaxMatchBoards);
    bl->addRow("Short Triple", shortSet_);
    mf->addWidget(boards, 2, 1);
    ukTriple_ = new QGroupBox("UK/Australian Triple");
    auto* ul = new QFormLayout(ukTriple_);
    t3Low_ = numberCombo("t3LowCombo", 1, 53, "=Triple Table 1");
    ul->addRow("First Board for Triple Table 3", t3Low_);
    mf->addWidget(ukTriple_, 3, 1);
    usTeams_ = new QGroupBox("US Swiss Teams");
    auto* usl = new QFormLayout(usTeams_);
    // This list starts at 20, so the index is the high board minus 20.
    highBoard_ = numberCombo("highBoardCombo", 20, events::kMaxBoards);
    usl->addRow("High Board", highBoard_);
    t1Low_ = numberCombo("t1LowCombo", 1, 48);
    usl->addRow("Triple Table 1 Low Board", t1Low_);
    mf->addWidget(usTeams_, 4, 1);
    roundRobin_ = new QCheckBox("Round Robin");
    roundRobin_->setObjectName("roundRobinCheck");
    mf->addWidget(roundRobin_, 5, 1);

    auto* notes = new QLabel(
        "UK / USA - Set max required tables for each section. An extra table will be added to each section "
        "to "
        "cater for a Triple.\n"
        "AUSTRALIAN - Set max required tables for the section. This is rounded up to an even number and "
        "three "
        "extra tables will be added to cater for a Triple Part II.\n"
        "AUSTRALIAN MULTISECTION - As Australian but teams are assigned within sections and a new Home Table "
        "is "
        "allocated at the start of each Session\n"
        "You can mark unused tables on Assignment Screen later");
    notes->setObjectName("notesLabel");
    notes->setWordWrap(true);
    mf->addWidget(notes, 5, 0);
    mf->setRowStretch(2, 1);
    mf->setColumnStretch(0, 3);
    mf->setColumnStretch(1, 1);
    ml->addWidget(movementFrame_, 1);

    sectionFrame_ = new QGroupBox("Section Details");
    sectionFrame_->setObjectName("sectionFrame");
    auto* sl = new QFormLayout(sectionFrame_);
    sectionName_ = lineEdit("sectionNameEdit");
    sl->addRow("Section", sectionName_);
    // This list starts at 0, so the index equals the number of tables.
    numTables_ = numberCombo("numTablesCombo", 0, events::kMaxTables);
    sl->addRow("No. of Tables", numTables_);
    ml->addWidget(sectionFrame_);
    tabs_->addTab(movement, "Movement");

    // --- Masterpoints -------------------------------------------------------------------------
    auto* mp = new QWidget;
    auto* mpl = new QVBoxLayout(mp);
    masterpoints_ = new QPushButton("Masterpoints");
    masterpoints_->setObjectName("masterpointsButton");
    connect(masterpoints_, &QPushButton::clicked, this,
            [this] { this->shell().open<MasterpointScaleScreen>(); });
    mpl->addWidget(masterpoints_);
    mpl->addStretch();
    tabs_->addTab(mp, "Masterpoints");

    movementNote_ =
        new QLabel("NB You must set the Movement before you can do Masterpoints, Import Deal or Set Prizes");
    movementNote_->setObjectName("movementNoteLabel");
    layout->addWidget(movementNote_);

    // --- Commands -----------------------------------------------------------------------------
    auto* buttons = new QHBoxLayout;
    // Returns the created button, so Cancel can get a tooltip and the later-screen buttons can be
    // enabled or disabled in setForm.
    auto add = [&](const QString& text, const char* name, std::function<void()> slot) {
        return commandButton(buttons, text, name, std::move(slot));
    };
    add("OK", "okButton", [this] { ok(); });
    auto* cancelButton = add("Cancel", "cancelButton", [this] { cancel(); });
    cancelButton->setToolTip("Return without saving details");
    add("Store as Club Defaults", "storeDefaultsButton", [this] { storeClubDefaults(); });
    add("Restore Club Defaults", "restoreDefaultsButton", [this] { restoreClubDefaults(); });
    // Import Deal, Set Prizes and Masterpoints are enabled only when the form reports
    // laterScreensEnabled.
    importDeal_ = add("Import Deal", "importDealButton", [this] { this->shell().open<DealImportScreen>(); });
    setPrizes_ = add("Set Prizes", "setPrizesButton", [this] { this->shell().open<PrizesScreen>(); });
    layout->addLayout(buttons);

    guarded("Form_Load", [&] {
        World& w = world();
        // The starting form is built from the program context, the open event and the event codes.
        // A failure there is handled by guarded.
        setForm(events::loadEventDetails(w.ctx(), w.openEvent(), w.eventCodes()));
    });
}

QString EventDetailsScreen::caption() const { return QString::fromStdString(world().openEvent().caption()); }

void EventDetailsScreen::setForm(const events::EventDetailsForm& f) {
    // loading_ stays set while the widgets are filled, so the country box's change signal does not
    // reload charge codes and reset the chosen code.
    loading_ = true;
    form_ = f;
    headerLabel_->setText(caption());
    setWindowTitle(caption());
    clubName_->setText(q(f.clubName));
    clubNumber_->setText(q(f.clubNumber));
    int c = country_->findText(q(f.country));
    // A country missing from the list falls back to England.
    country_->setCurrentIndex(c < 0 ? country_->findText("England") : c);
    contactName_->setText(q(f.contactName));
    contactPhone_->setText(q(f.contactPhone));
    contactEmail_->setText(q(f.contactEmail));
    webSite_->setText(q(f.webSite));
    eventName_->setText(q(f.eventName));
    date_->setDate(QDate(static_cast<int>(f.date.year()),
                         static_cast<int>(static_cast<unsigned>(f.date.month())),
                         static_cast<int>(static_cast<unsigned>(f.date.day()))));
    director_->setText(q(f.director));
    scorer_->setText(q(f.scorer));
    sectionName_->setText(q(f.sectionName));
    // The list is filled before the index is set. The clamp turns an out-of-range index into the
    // last code; for example, index 9 with 5 codes becomes 4.
    fillChargeCodes();
    chargeCode_->setCurrentIndex(std::clamp(f.chargeCodeIndex, 0, std::max(0, chargeCode_->count() - 1)));
    // Only method 1 is kept as 1; any other value shows as method 0.
    scoringMethod_->setCurrentIndex(f.scoringMethod == 1 ? 1 : 0);
    vpScale_->setCurrentIndex(events::vpScaleListIndex(f.vpScale));
    results_[std::clamp(static_cast<int>(f.resultsMode), 0, 2)]->setChecked(true);
    bwClub_->setText(q(f.bwClub));
    bwPassword_->setText(q(f.bwPassword));

    style_[static_cast<int>(f.style)]->setChecked(true);
    // Cells are emptied first, so grid rows beyond the form's sections come out blank.
    sessionGrid_->clearContents();
    for (int s = 0; s < events::kMaxSessions; ++s)
        setCellText(sessionGrid_, 0, s, f.sessionRounds[static_cast<size_t>(s)]);
    sectionGrid_->clearContents();
    for (size_t r = 0; r < f.sections.size() && r < static_cast<size_t>(kSectionRows); ++r) {
        setCellText(sectionGrid_, static_cast<int>(r), 0, f.sections[r].primary);
        setCellText(sectionGrid_, static_cast<int>(r), 1, f.sections[r].mirror);
        setCellText(sectionGrid_, static_cast<int>(r), 2, f.sections[r].tables);
    }
    // Values are clamped to the list's range before being turned into indices. For example, a
    // normalSet of 0 shows as 1 at index 0.
    normalSet_->setCurrentIndex(std::clamp(f.normalSet, 1, events::kMaxMatchBoards) - 1);
    shortSet_->setCurrentIndex(std::clamp(f.shortSet, 1, events::kMaxMatchBoards) - 1);
    // Index 0 is "=Triple Table 1", so the index equals the stored board number.
    t3Low_->setCurrentIndex(std::clamp(f.t3LowBoard, 0, 53));
    // For example, a stored high board of 18 is clamped to 20 and shows at index 0.
    highBoard_->setCurrentIndex(std::clamp(f.highBoard, 20, events::kMaxBoards) - 20);
    t1Low_->setCurrentIndex(std::clamp(f.t1LowBoard, 1, 48) - 1);
    roundRobin_->setChecked(f.roundRobin);
    numTables_->setCurrentIndex(std::clamp(f.numTables, 0, events::kMaxTables));

    movementFrame_->setEnabled(f.movementEnabled);
    // The movement frame and the section details frame are shown as alternatives, chosen by
    // sectionDetails.
    movementFrame_->setVisible(!f.sectionDetails);
    sectionFrame_->setVisible(f.sectionDetails);
    // The movement note is shown only while the later screens are unavailable, in step with their
    // three buttons.
    movementNote_->setVisible(!f.laterScreensEnabled);
    importDeal_->setEnabled(f.laterScreensEnabled);
    setPrizes_->setEnabled(f.laterScreensEnabled);
    masterpoints_->setEnabled(f.laterScreensEnabled);
    // Checking an already checked style button emits nothing, so the triple boxes and grid columns
    // are refreshed explicitly here.
    styleChanged();
    tabs_->setCurrentIndex(0);
    loading_ = false;
}

events::EventDetailsForm EventDetailsScreen::form() const {
    // Starting from form_ keeps every field that has no widget, such as kind, movementEnabled and
    // the charge-code list.
    events::EventDetailsForm f = form_;
    f.clubName = clubName_->text().toStdString();
    f.clubNumber = clubNumber_->text().toStdString();
    f.country = country_->currentText().toStdString();
    f.contactName = contactName_->text().toStdString();
    f.contactPhone = contactPhone_->text().toStdString();
    f.contactEmail = contactEmail_->text().toStdString();
    f.webSite = webSite_->text().toStdString();
    f.eventName = eventName_->text().toStdString();
    QDate d = date_->date();
    f.date = std::chrono::year_month_day{std::chrono::year(d.year()),
                                         std::chrono::month(static_cast<unsigned>(d.month())),
                                         std::chrono::day(static_cast<unsigned>(d.day()))};
    f.director = director_->text().toStdString();
    f.scorer = scorer_->text().toStdString();
    f.sectionName = sectionName_->text().toStdString();
    // A combo with no items gives index -1, which is stored as 0.
    f.chargeCodeIndex = std::max(0, chargeCode_->currentIndex());
    f.scoringMethod = scoringMethod_->currentIndex();
    // The index maps back through the same list that filled the combo, with -1 taken as 0.
    f.vpScale =
        events::vpScalesInListOrder()[static_cast<size_t>(std::max(0, vpScale_->currentIndex()))].code;
    // If no results button is checked, the mode from form_ stays.
    for (int i = 0; i < 3; ++i)
        if (results_[i]->isChecked()) f.resultsMode = static_cast<events::ResultsMode>(i);
    f.bwClub = bwClub_->text().toStdString();
    f.bwPassword = bwPassword_->text().toStdString();
    for (int i = 0; i < 4; ++i)
        if (style_[i]->isChecked()) f.style = static_cast<events::MovementStyle>(i);
    for (int s = 0; s < events::kMaxSessions; ++s)
        f.sessionRounds[static_cast<size_t>(s)] = cellText(sessionGrid_, 0, s).toStdString();
    // Sections are re-read only when the movement is editable; otherwise form_'s sections pass
    // through. Reading stops at the first fully blank row. For example, with rows 1 and 2 filled,
    // row 3 blank and row 4 filled, two sections are read.
    if (f.movementEnabled) {
        f.sections.clear();
        for (int r = 0; r < kSectionRows; ++r) {
            events::SectionRow row{cellText(sectionGrid_, r, 0).toStdString(),
                                   cellText(sectionGrid_, r, 1).toStdString(),
                                   cellText(sectionGrid_, r, 2).toStdString()};
            if (row.primary.empty() && row.mirror.empty() && row.tables.empty()) break;
            f.sections.push_back(row);
        }
    }
    // Each of these reverses the index mapping that setForm used.
    f.normalSet = normalSet_->currentIndex() + 1;
    f.shortSet = shortSet_->currentIndex() + 1;
    f.t3LowBoard = t3Low_->currentIndex();
    f.highBoard = highBoard_->currentIndex() + 20;
    f.t1LowBoard = t1Low_->currentIndex() + 1;
    f.roundRobin = roundRobin_->isChecked();
    f.numTables = numTables_->currentIndex();
    return f;
}

void EventDetailsScreen::fillChargeCodes() {
    chargeCode_->clear();
    for (auto& item : form_.chargeCodes.items) chargeCode_->addItem(q(item));
    chargeCodeLabel_->setText(q(form_.chargeCodes.label));
}

void EventDetailsScreen::countryChanged() {
    if (loading_) return;
    // reloadChargeCodes works on form_, which otherwise still holds the country and club name from
    // the last setForm. So the current widget values are copied in first.
    form_.country = country_->currentText().toStdString();
    form_.clubName = clubName_->text().toStdString();
    events::reloadChargeCodes(form_, world().eventCodes());
    fillChargeCodes();
    // After a reload the first charge code is selected.
    chargeCode_->setCurrentIndex(0);
}

void EventDetailsScreen::styleChanged() {
    // The style_ buttons are, in order, UK, USA, Australian and Australian MultiSection.
    bool usa = style_[1]->isChecked();
    bool aust = style_[2]->isChecked() || style_[3]->isChecked();
    ukTriple_->setVisible(!usa);
    usTeams_->setVisible(usa);
    // The mirror column is hidden for both Australian styles, and only the plain Australian style
    // also hides rows 2 onward.
    sectionGrid_->setColumnHidden(1, aust);
    // The plain Australian movement has one section.
    for (int r = 1; r < kSectionRows; ++r) sectionGrid_->setRowHidden(r, style_[2]->isChecked());
}

bool EventDetailsScreen::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == sessionGrid_ || watched == sectionGrid_) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        auto* grid = static_cast<QTableWidget*>(watched);
        // Delete clears the current cell's text. The key is consumed even when there is no current
        // cell, so the grid never sees it.
        if (auto* item = grid->currentItem()) item->setText("");
        return true;
    }
    return Screen::eventFilter(watched, event);
}

void EventDetailsScreen::ok() {
    events::EventDetailsForm f = form();
    events::Outcome o;
    // A new event goes through runAsking, so okNewEvent can put questions to the user before it
    // returns an outcome.
    if (f.kind == events::kKindCreated) {
        if (!guarded("cmdOK_Click", [&] {
                o = runAsking(shell().prompter(), [&](const app::Answers& a) {
                    return events::okNewEvent(world().ctx(), world().openEvent(), world().eventCodes(), f, a);
                });
            }))
            return;
        o.show(shell().prompter());
        if (!o.ok) return;
        // On success the event list is opened and the new event's slot selected, provided the list
        // opened and became the current screen.
        if (shell().open<EventListScreen>())
            if (auto* list = qobject_cast<EventListScreen*>(shell().current())) list->selectSlot(o.slot);
        return;
    }
    if (!guarded("cmdOK_Click", [&] {
            o = events::okExistingEvent(world().ctx(), world().openEvent(), world().eventCodes(), f);
        }))
        return;
    o.show(shell().prompter());
    // For an existing event, success returns to the event menu. Otherwise the outcome's message is
    // shown and the screen stays open.
    if (o.ok) shell().showEventMenu();
}

void EventDetailsScreen::cancel() {
    if (form_.kind == events::kKindCreated) {
        // Cancelling a new event goes back to the event list, or to the main menu if the list
        // cannot be opened.
        if (!shell().open<EventListScreen>()) shell().showMainMenu();
    } else {
        shell().showEventMenu();
    }
}

void EventDetailsScreen::storeClubDefaults() {
    guarded("cmdStoreDefaults_Click", [&] {
        // The defaults are stored from the widgets' current values, including any changes not yet
        // saved with OK.
        const events::EventDetailsForm f = form();
        runAsking(shell().prompter(),
                  [&](const app::Answers& a) { return events::storeClubDefaults(world().ctx(), f, a); });
    });
}

void EventDetailsScreen::restoreClubDefaults() {
    guarded("cmdRestoreDefaults_Click", [&] {
        events::EventDetailsForm f = form();
        // restoreClubDefaults fills f in place, and the widgets are refreshed from it only when
        // the restore reports success.
        const auto restored = runAsking(shell().prompter(), [&](const app::Answers& a) {
            return events::restoreClubDefaults(world().ctx(), world().eventCodes(), f, a);
        });
        if (restored.ok) setForm(f);
    });
}

void EventDetailsScreen::clubLookup() {
    guarded("cmdClubLookup_Click", [&] {
        std::string country = country_->currentText().toStdString();
        std::filesystem::path file;
        // clubListFile finds the club list for the country and writes its path into file. A
        // failure is shown and ends the lookup.
        events::Outcome o = events::clubListFile(world().ctx(), country, file);
        if (!o.ok) {
            o.show(shell().prompter());
            return;
        }
        ClubLookupDialog dialog(events::readClubList(file, country), shell().prompter(), this);
        // A cancelled lookup leaves the club name and number as they were.
        if (dialog.exec() != QDialog::Accepted) return;
        clubName_->setText(q(dialog.chosen().name));
        clubNumber_->setText(q(dialog.chosen().number));
        // For Scotland only, the chosen club name is placed in form_ and the charge codes are
        // reloaded. Unlike countryChanged, the selected code index is not reset here.
        if (country == "Scotland") {
            form_.clubName = dialog.chosen().name;
            events::reloadChargeCodes(form_, world().eventCodes());
            fillChargeCodes();
        }
    });
}

}  // namespace kestrova::ui

namespace kestrova::ui {

void EventDetailsScreen::printVPScale() {
    guarded("cmdPrintVPScale_Click", [&] {
        const events::EventDetailsForm f = form();
        // The grid is built from the form's current scoring settings, and only method 0 gets the
        // "Imps->VPs" title.
        const auto scale = reports::vpScaleGrid(f.scoringMethod, f.vpScale, f.normalSet, f.shortSet,
                                                f.scoringMethod == 0 ? "Imps->VPs" : "");
        // When no grid is built, the reason is shown as an information message instead of the
        // viewer.
        if (!scale.ok())
            shell().prompter().message(scale.message, app::Icon::Information);
        else
            GridViewer::showGrid(shell(), *scale.grid);
    });
}

}  // namespace kestrova::ui
