// The printer and HTML settings of the reports: defaults, paper presets, storage and colours.
#include <gtest/gtest.h>

#include "reports/PrinterSettings.h"

using namespace kestrova;
using namespace kestrova::reports;

TEST(PrinterSettings, ReportsAndTheSettingsScreenHaveTheirOwnDefaults) {
    // A report with nothing stored: 11 points (Movement 12), portrait only for Match, Check and Boards.
    const PrinterSettings r = reportDefaults();
    const PrinterSettings s = screenDefaults();
    const int screenSizes[] = {11, 10, 9, 8, 10, 9, 10, 12, 11};
    for (int k = 0; k < kPrintKinds; ++k) {
        const auto kind = static_cast<PrintKind>(k);
        EXPECT_EQ(r.font(kind).size, kind == PrintKind::Move ? 12 : 11) << printKindKey(kind);
        EXPECT_EQ(r.font(kind).landscape,
                  !(kind == PrintKind::Match || kind == PrintKind::Check || kind == PrintKind::Boards));
        EXPECT_EQ(s.font(kind).size, screenSizes[k]) << printKindCaption(kind);
        EXPECT_EQ(s.font(kind).landscape,
                  !(kind == PrintKind::Table || kind == PrintKind::Move || kind == PrintKind::History));
    }
    EXPECT_EQ(r.assignsPerPage, 50);
    EXPECT_EQ(s.assignsPerPage, 20);
    EXPECT_EQ(r.checkPerPage, 5);
    EXPECT_EQ(s.checkPerPage, 5);
}

TEST(PrinterSettings, PresetsStorageAndRestores) {
    PrinterSettings s = reportDefaults();
    applyPaperPreset(s, PaperPreset::FanFold);
    EXPECT_EQ(s.font(PrintKind::Ranks), (PrintFont{"Courier New", 14, false}));
    EXPECT_EQ(s.font(PrintKind::History), (PrintFont{"Courier New", 13, false}));
    EXPECT_EQ(s.checkPerPage, 6);
    applyPaperPreset(s, PaperPreset::A3);
    EXPECT_EQ(s.font(PrintKind::Table), (PrintFont{"Courier New", 11, true}));

    // Saved and read back whole; the per-kind values live under Wex, the rest under Vortell.
    app::MemorySettingsStore store;
    s.htmTable = "#102030";
    s.leftMargin = 0.3;
    s.htmRanksFont = "Verdana";
    savePrinterSettings(store, s);
    EXPECT_EQ(loadReportSettings(store), s);
    EXPECT_EQ(store.get(app::kWex, "Printer", "TableOrt"), "1");
    EXPECT_EQ(store.get(app::kVortell, "Printer", "HTMTable"), "#102030");
    // A value that does not read as its type keeps the default.
    store.save(app::kWex, "Printer", "RanksFontSize", "big");
    EXPECT_EQ(loadReportSettings(store).font(PrintKind::Ranks).size, 11);

    restoreHtmColours(s);
    restoreHtmFonts(s);
    restoreScrollDefaults(s);
    EXPECT_EQ(s.htmTable, "#FFB0B0");
    EXPECT_EQ(s.moveCardColor, "#96F5FF");
    EXPECT_EQ(s.htmNormalFontSize, 10);
    EXPECT_EQ(s.htmRanksFont, "Arial");
    EXPECT_EQ(s.scrollSpeed, 20);
}

TEST(PrinterSettings, ColoursTurnIntoBlueGreenRedValues) {
    EXPECT_EQ(colourValue("#FFB0B0"), 0xB0B0FFu);
    EXPECT_EQ(colourValue("#102030"), 0x302010u);
    EXPECT_EQ(colourValue("FFB0B0"), std::nullopt);
    EXPECT_EQ(colourValue("#FFB0BG"), std::nullopt);
}
