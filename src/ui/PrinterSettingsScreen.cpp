/*
 * Edits a copy of the printer settings (s_), loaded when the screen opens, across four tabs, and
 * writes that copy back only through returnToReports. Each widget writes its own value into s_
 * from a signal handler that does nothing while filling_ is set. show_ sets filling_ and copies s_
 * into every widget, so its own setValue and setCurrentIndex calls do not echo back into s_.
 * Presets, restores and font or colour choices change s_ first and then call show_. The printer
 * choice is the exception: it goes straight into world().reportChoices() and is not part of s_.
 */
#include "PrinterSettingsScreen.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "MainWindow.h"
#include "ReportsScreen.h"
#include "World.h"

namespace kestrova::ui {

namespace {

// The caption is the family name, a space and the point size, as in "Arial 10".
QString fontText(const std::string& name, int size) { return q(name) + " " + QString::number(size); }

// Each item's data holds its number, and "Auto" has data 0, so a stored 0 selects "Auto". From 5
// to 100 in steps of 5 gives 20 items.
QComboBox* numberCombo(const char* name, int from, int to, int step, bool autoFirst = false) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    if (autoFirst) c->addItem("Auto", 0);
    for (int v = from; v <= to; v += step) c->addItem(QString::number(v), v);
    return c;
}

// A value that no item holds leaves the combo's current item unchanged, while s_ keeps the
// unlisted value until the scorer picks another: a wait of 7 against the steps of 5 stays 7 in s_.
void selectData(QComboBox* c, int value) {
    const int i = c->findData(value);
    if (i >= 0) c->setCurrentIndex(i);
}

}  // namespace

PrinterSettingsScreen::PrinterSettingsScreen(MainWindow& shell) : Screen(shell, "frmPrinterSettings") {
    setGuideSection("printing-and-exporting");
    setScalesOnResize(false);
    // The platform dialog returns an invalid colour when it is cancelled, which becomes nullopt so
    // that setHtmColour leaves the value alone.
    chooseColour = [this](const QColor& start, const QString& title) -> std::optional<QColor> {
        QColor c = QColorDialog::getColor(start, this, title);
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    };
    chooseFont = [this](const QFont& start, const QString& title) -> std::optional<QFont> {
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, start, this, title);
        return ok ? std::optional<QFont>(f) : std::nullopt;
    };
    // When guarded reports that the load failed, the stored printer settings are removed and this
    // visit uses the screen defaults.
    const bool loaded = guarded("Form_Load", [&] {
        s_ = reports::loadPrinterSettings(world().settings(), reports::screenDefaults());
    });
    if (!loaded) {
        // The next visit starts from the defaults.
        reports::forgetPrinterSettings(world().settings());
        s_ = reports::screenDefaults();
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());
    auto* tabs = new QTabWidget;
    tabs->setObjectName("tabs");
    layout->addWidget(tabs, 1);

    // ---- Printers ----
    auto* printerTab = new QWidget;
    auto* pl = new QHBoxLayout(printerTab);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Printers"));
    printers_ = new QListWidget;
    printers_->setObjectName("printerList");
    const QString chosen = q(world().reportChoices().printerName);
    // With no printer chosen yet, the system default is highlighted; if neither name is among the
    // available printers, no row is selected.
    const QString current = chosen.isEmpty() ? QPrinterInfo::defaultPrinterName() : chosen;
    for (const auto& name : QPrinterInfo::availablePrinterNames()) {
        printers_->addItem(name);
        // The first selection is made before the signal is connected, so opening the screen never
        // writes reportChoices.
        if (name == current) printers_->setCurrentRow(printers_->count() - 1);
    }
    connect(printers_, &QListWidget::currentTextChanged, this,
            [this](const QString& name) { world().reportChoices().printerName = name.toStdString(); });
    left->addWidget(printers_);
    auto* marginRow = new QFormLayout;
    margin_ = new QDoubleSpinBox;
    margin_->setObjectName("leftMarginSpin");
    // From 0 to 1 inch in steps of 0.1. show_ clamps a stored margin outside this range on screen,
    // but s_ keeps the stored value because filling_ is set.
    margin_->setRange(0, 1.0);
    margin_->setSingleStep(0.1);
    margin_->setDecimals(1);
    marginRow->addRow("Printer Left Margin in Inches", margin_);
    left->addLayout(marginRow);
    auto* perPage = new QGroupBox("Entries Per Page");
    auto* pp = new QFormLayout(perPage);
    // A leading "Auto" (data 0) means automatic paging for that report.
    checkPerPage_ = numberCombo("checkPerPageCombo", 1, 20, 1, true);
    assignsPerPage_ = numberCombo("assignsPerPageCombo", 1, 60, 1, true);
    pp->addRow("CheckSlips", checkPerPage_);
    pp->addRow("Assign Groups", assignsPerPage_);
    pp->addRow(new QLabel("Automatic Paging otherwise"));
    left->addWidget(perPage);
    pl->addLayout(left, 1);

    auto* kinds = new QGroupBox("Report Fonts");
    auto* kg = new QGridLayout(kinds);
    // One row per print kind. k and kind are captured by value, so each button and orientation
    // combo edits only its own kind.
    for (int k = 0; k < reports::kPrintKinds; ++k) {
        const auto kind = static_cast<reports::PrintKind>(k);
        const std::string key = reports::printKindKey(kind);
        kg->addWidget(new QLabel(q(reports::printKindCaption(kind))), k, 0);
        auto* label = fontLabels_[static_cast<size_t>(k)] = new QLabel;
        label->setObjectName(q(key + "FontLabel"));
        label->setMinimumWidth(140);
        kg->addWidget(label, k, 1);
        auto* set = new QPushButton("Set Font");
        set->setObjectName(q(key + "FontButton"));
        connect(set, &QPushButton::clicked, this, [this, k] { setKindFont(k); });
        kg->addWidget(set, k, 2);
        auto* ort = orientations_[static_cast<size_t>(k)] = new QComboBox;
        ort->setObjectName(q(key + "OrientationCombo"));
        ort->addItems({"Portrait", "Landscape"});
        connect(ort, &QComboBox::currentIndexChanged, this, [this, kind](int i) {
            // Index 1 is "Landscape"; any other index stores portrait.
            if (!filling_) s_.font(kind).landscape = i == 1;
        });
        kg->addWidget(ort, k, 3);
    }
    auto* presets = new QHBoxLayout;
    commandButton(presets, "Set A4 Defaults", "a4Button", [this] { setPreset(reports::PaperPreset::A4); });
    commandButton(presets, "Set A3 Defaults", "a3Button", [this] { setPreset(reports::PaperPreset::A3); });
    commandButton(presets, "Set Fan-Fold Paper Defaults  (14.5 x 11 )", "fanFoldButton",
                  [this] { setPreset(reports::PaperPreset::FanFold); });
    // The preset buttons sit on the row after the last kind and span all four columns.
    kg->addLayout(presets, reports::kPrintKinds, 0, 1, 4);
    pl->addWidget(kinds, 2);
    tabs->addTab(printerTab, "Printers");

    // ---- HTM colours ----
    auto* colourTab = new QWidget;
    auto* cl = new QGridLayout(colourTab);
    const char* sampleCaptions[5] = {"Title", "Header", "Row", "Background", "Movement Card"};
    const char* sampleNames[5] = {"titleSample", "headerSample", "rowSample", "backgroundSample",
                                  "moveCardSample"};
    const char* buttonCaptions[5] = {"HTM Table Title", "HTM Table Header", "HTM Table Row", "HTM Background",
                                     "Set Movement Card Background"};
    const char* buttonNames[5] = {"htmTitleButton", "htmHeaderButton", "htmRowButton", "htmBackgroundButton",
                                  "moveCardButton"};
    // These pointers to members run in the same order as the caption and name arrays above, and as
    // the list in show_, so index i ties one sample label, one button and one stored colour
    // together.
    std::string reports::PrinterSettings::*colours[5] = {
        &reports::PrinterSettings::htmTable, &reports::PrinterSettings::htmCol,
        &reports::PrinterSettings::htmRow, &reports::PrinterSettings::htmBgd,
        &reports::PrinterSettings::moveCardColor};
    for (int i = 0; i < 5; ++i) {
        auto* sample = samples_[static_cast<size_t>(i)] = new QLabel(sampleCaptions[i]);
        sample->setObjectName(sampleNames[i]);
        sample->setAlignment(Qt::AlignCenter);
        sample->setMinimumSize(140, 36);
        sample->setAutoFillBackground(true);
        sample->setFrameShape(QFrame::Box);
        cl->addWidget(sample, i, 0);
        auto* b = new QPushButton(buttonCaptions[i]);
        b->setObjectName(buttonNames[i]);
        auto member = colours[i];
        const QString title = buttonCaptions[i];
        // Each button captures its own member and title, so one handler serves all five colours.
        connect(b, &QPushButton::clicked, this, [this, member, title] { setHtmColour(member, title); });
        cl->addWidget(b, i, 1);
    }
    auto* restoreColours = new QPushButton("Restore HTM Colors");
    restoreColours->setObjectName("restoreColoursButton");
    connect(restoreColours, &QPushButton::clicked, this, [this] {
        // The default answer is No, so pressing Enter keeps the current colours.
        if (!this->shell().prompter().yes("Restore the default HTM Color values?", false)) return;
        reports::restoreHtmColours(s_);
        show_();
    });
    cl->addWidget(restoreColours, 5, 1);
    cl->setRowStretch(6, 1);
    cl->setColumnStretch(2, 1);
    tabs->addTab(colourTab, "HTM Colours");

    // ---- Fonts ----
    auto* fontTab = new QWidget;
    auto* fl = new QGridLayout(fontTab);
    // The label is passed by reference so the member pointer is set, and its object name comes
    // from the button's: "ranksFontButton" gives "ranksFontLabel".
    auto fontRow = [&](int row, const char* caption, const char* name, QLabel*& label, auto onClick) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, onClick);
        fl->addWidget(b, row, 0);
        label = new QLabel;
        label->setObjectName(QString(name).replace("Button", "Label"));
        fl->addWidget(label, row, 1);
    };
    using PS = reports::PrinterSettings;
    fontRow(0, "NotePad Font/FontSize", "notePadFontButton", notePadLabel_,
            [this] { setHtmFont(&PS::notePadFont, &PS::notePadFontSize, "NotePad Font"); });
    fontRow(1, "Ranks Font", "ranksFontButton", ranksFontLabel_,
            [this] { setHtmFont(&PS::htmRanksFont, &PS::htmRanksFontSize, "Ranks Font"); });
    fontRow(2, "Normal Font", "normalFontButton", normalFontLabel_,
            [this] { setHtmFont(&PS::htmNormalFont, &PS::htmNormalFontSize, "Normal Font"); });
    auto* restoreFonts = new QPushButton("Restore Fonts");
    restoreFonts->setObjectName("restoreFontsButton");
    connect(restoreFonts, &QPushButton::clicked, this, [this] {
        if (!this->shell().prompter().yes("Restore the default Font values?", false)) return;
        reports::restoreHtmFonts(s_);
        show_();
    });
    fl->addWidget(restoreFonts, 3, 0);
    fl->setRowStretch(4, 1);
    fl->setColumnStretch(2, 1);
    tabs->addTab(fontTab, "Fonts");

    // ---- Scrolling ----
    auto* scrollTab = new QWidget;
    auto* sl = new QFormLayout(scrollTab);
    scrollLines_ = numberCombo("scrollLinesCombo", 1, 5, 1);
    scrollSpeed_ = numberCombo("scrollSpeedCombo", 1, 40, 1);
    scrollWait_ = numberCombo("scrollWaitCombo", 5, 100, 5);
    scrollTime_ = numberCombo("scrollTimeCombo", 5, 65, 5);
    sl->addRow("Lines Per Second", scrollLines_);
    sl->addRow("Speed", scrollSpeed_);
    sl->addRow("Delay before Scroll (re)starts (secs)", scrollWait_);
    sl->addRow("Minimum Scrolling Time (secs)", scrollTime_);
    auto* restoreScroll = new QPushButton("Restore Scroll defaults");
    restoreScroll->setObjectName("restoreScrollButton");
    // Unlike the colour and font restores, this one asks for no confirmation.
    connect(restoreScroll, &QPushButton::clicked, this, [this] {
        reports::restoreScrollDefaults(s_);
        show_();
    });
    sl->addRow(restoreScroll);
    tabs->addTab(scrollTab, "Scrolling");

    // The item's data is stored, not its text, so "Auto" writes 0 into the member.
    auto connectNumber = [this](QComboBox* c, int reports::PrinterSettings::*member) {
        connect(c, &QComboBox::currentIndexChanged, this, [this, c, member](int) {
            if (!filling_) s_.*member = c->currentData().toInt();
        });
    };
    connectNumber(checkPerPage_, &PS::checkPerPage);
    connectNumber(assignsPerPage_, &PS::assignsPerPage);
    connectNumber(scrollLines_, &PS::scrollLines);
    connectNumber(scrollSpeed_, &PS::scrollSpeed);
    connectNumber(scrollWait_, &PS::scrollWaitS);
    connectNumber(scrollTime_, &PS::scrollTimeS);
    // The margin goes straight into s_ as a double, in inches.
    connect(margin_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!filling_) s_.leftMargin = v;
    });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    commandButton(bottom, "Return to Display Reports", "returnButton", [this] { returnToReports(); });
    layout->addLayout(bottom);
    // Called last, once every widget exists and every handler is connected, so all of them show
    // s_.
    show_();
}

void PrinterSettingsScreen::show_() {
    filling_ = true;
    for (int k = 0; k < reports::kPrintKinds; ++k) {
        const auto& f = s_.font(static_cast<reports::PrintKind>(k));
        fontLabels_[static_cast<size_t>(k)]->setText(fontText(f.name, f.size));
        orientations_[static_cast<size_t>(k)]->setCurrentIndex(f.landscape ? 1 : 0);
    }
    selectData(checkPerPage_, s_.checkPerPage);
    selectData(assignsPerPage_, s_.assignsPerPage);
    margin_->setValue(s_.leftMargin);
    const std::string* colours[5] = {&s_.htmTable, &s_.htmCol, &s_.htmRow, &s_.htmBgd, &s_.moveCardColor};
    for (int i = 0; i < 5; ++i) {
        QPalette p = samples_[static_cast<size_t>(i)]->palette();
        // The sample's background is the stored colour, and its tool tip shows the stored text as
        // it is.
        p.setColor(QPalette::Window, QColor(q(*colours[i])));
        samples_[static_cast<size_t>(i)]->setPalette(p);
        samples_[static_cast<size_t>(i)]->setToolTip(q(*colours[i]));
    }
    notePadLabel_->setText(fontText(s_.notePadFont, s_.notePadFontSize));
    ranksFontLabel_->setText(fontText(s_.htmRanksFont, s_.htmRanksFontSize));
    normalFontLabel_->setText(fontText(s_.htmNormalFont, s_.htmNormalFontSize));
    selectData(scrollLines_, s_.scrollLines);
    selectData(scrollSpeed_, s_.scrollSpeed);
    selectData(scrollWait_, s_.scrollWaitS);
    selectData(scrollTime_, s_.scrollTimeS);
    filling_ = false;
}

void PrinterSettingsScreen::setPreset(reports::PaperPreset preset) {
    reports::applyPaperPreset(s_, preset);
    show_();
}

void PrinterSettingsScreen::setKindFont(int k) {
    auto& f = s_.font(static_cast<reports::PrintKind>(k));
    QFont start(q(f.name));
    start.setPointSize(f.size);
    auto chosen = chooseFont ? chooseFont(start, "Set Font") : std::nullopt;
    if (!chosen) return;
    f.name = chosen->family().toStdString();
    // QFont::pointSize returns -1 for a font sized in pixels, so the size is kept at 1 or more.
    f.size = std::max(1, chosen->pointSize());
    show_();
}

void PrinterSettingsScreen::setHtmColour(std::string reports::PrinterSettings::*colour,
                                         const QString& title) {
    auto chosen = chooseColour ? chooseColour(QColor(q(s_.*colour)), title) : std::nullopt;
    if (!chosen) return;
    // Stored as upper-case "#RRGGBB": a pick of "#1a2b3c" is kept as "#1A2B3C".
    s_.*colour = chosen->name(QColor::HexRgb).toUpper().toStdString();
    show_();
}

void PrinterSettingsScreen::setHtmFont(std::string reports::PrinterSettings::*name,
                                       int reports::PrinterSettings::*size, const QString& title) {
    QFont start(q(s_.*name));
    start.setPointSize(s_.*size);
    auto chosen = chooseFont ? chooseFont(start, title) : std::nullopt;
    if (!chosen) return;
    s_.*name = chosen->family().toStdString();
    s_.*size = std::max(1, chosen->pointSize());
    show_();
}

void PrinterSettingsScreen::returnToReports() {
    // If the save fails, the screen stays open with the edits still on it. Otherwise the reports
    // screen opens, or the event menu when it cannot.
    if (!guarded("cmdReturn_Click", [&] { reports::savePrinterSettings(world().settings(), s_); })) return;
    if (!shell().open<ReportsScreen>()) shell().showEventMenu();
}

}  // namespace kestrova::ui
