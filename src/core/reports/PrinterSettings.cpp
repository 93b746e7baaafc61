/*
 * Defaults, paper presets and storage for report printing settings. These cover per-kind report
 * fonts (name, size, orientation), HTML colours and fonts, scroll timings, the left margin and
 * per-page counts. Kinds are handled by index in PrintKind order, and printKindKey prefixes the
 * stored names "<Key>Font", "<Key>FontSize" and "<Key>Ort" in the report-fonts section.
 * loadPrinterSettings lays stored values over a given set of defaults, and savePrinterSettings
 * writes the same values back. forgetPrinterSettings clears only the page, notepad, scroll and
 * margin values.
 */
#include "reports/PrinterSettings.h"

#include <cctype>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"

namespace kestrova::reports {

namespace {

// One report kind's font size in points and orientation under a paper preset.
struct PresetRow {
    int size;
    bool landscape;
};
// Per kind in PrintKind order: A4, A3 and fan-fold paper.
constexpr PresetRow kA4[kPrintKinds] = {{11, true}, {10, true}, {9, true},   {8, false}, {10, true},
                                        {9, true},  {10, true}, {12, false}, {11, false}};
// Each preset table is indexed by the PrintKind value, like the key and caption arrays, so its
// entries must stay in that order.
constexpr PresetRow kA3[kPrintKinds] = {{11, false}, {11, true},  {10, false}, {11, true}, {11, true},
                                        {11, true},  {11, false}, {10, false}, {12, false}};
constexpr PresetRow kFanFold[kPrintKinds] = {{14, false}, {14, true},  {10, false}, {14, true}, {11, true},
                                             {11, true},  {14, false}, {10, false}, {13, false}};

/// A text setting; blank reads as `fallback`.
std::string text(const app::SettingsStore& s, const app::TextSetting& setting, const std::string& fallback) {
    // The value is trimmed first, so a setting of only blanks also reads as the fallback.
    std::string v = app::trim(app::read(s, setting, ""));
    return v.empty() ? fallback : v;
}

// Same rule for a named key in the report-fonts section, used for the per-kind font names.
std::string text(const app::SettingsStore& s, const std::string& key, const std::string& fallback) {
    std::string v = app::trim(app::read(s, app::settings::kReportFonts, key, ""));
    return v.empty() ? fallback : v;
}

}  // namespace

// Indexed by the kind's integer value; these strings form the stored setting names, so renaming
// one loses that kind's saved fonts.
std::string printKindKey(PrintKind kind) {
    static const char* keys[kPrintKinds] = {"Ranks",   "Match",   "Check", "Table",  "Boards",
                                            "Seating", "Assigns", "Move",  "History"};
    return keys[static_cast<int>(kind)];
}

std::string printKindCaption(PrintKind kind) {
    static const char* captions[kPrintKinds] = {"Ranks",        "Match Scores", "Check Slips",
                                                "Table Scores", "Boards",       "Start Lineup",
                                                "Assigns",      "Movement",     "History"};
    return captions[static_cast<int>(kind)];
}

// Courier New for every kind, 11 points except the movement at 12, and landscape except match
// scores, check slips and boards.
PrinterSettings reportDefaults() {
    PrinterSettings s;
    for (int k = 0; k < kPrintKinds; ++k) {
        auto kind = static_cast<PrintKind>(k);
        auto& f = s.font(kind);
        f.name = "Courier New";
        f.size = kind == PrintKind::Move ? 12 : 11;
        f.landscape = !(kind == PrintKind::Match || kind == PrintKind::Check || kind == PrintKind::Boards);
    }
    s.checkPerPage = 5;
    s.assignsPerPage = 50;
    return s;
}

// The A4 preset then replaces every font, the check-slip count (5), the assigns count (20) and the
// margin.
PrinterSettings screenDefaults() {
    PrinterSettings s = reportDefaults();
    applyPaperPreset(s, PaperPreset::A4);
    s.leftMargin = 0.1;
    return s;
}

// Every value falls back to the matching value in `d`, so a missing or blank setting keeps the
// caller's default.
PrinterSettings loadPrinterSettings(const app::SettingsStore& st, const PrinterSettings& d) {
    PrinterSettings s = d;
    s.htmTable = text(st, app::settings::kPageTableColour, d.htmTable);
    s.htmRow = text(st, app::settings::kPageRowColour, d.htmRow);
    s.htmCol = text(st, app::settings::kPageColumnColour, d.htmCol);
    s.htmBgd = text(st, app::settings::kPageBackgroundColour, d.htmBgd);
    s.moveCardColor = text(st, app::settings::kMovementCardColour, d.moveCardColor);
    s.htmRanksFont = text(st, app::settings::kPageRanksFont, d.htmRanksFont);
    s.htmRanksFontSize = app::read(st, app::settings::kPageRanksFontSize, d.htmRanksFontSize);
    s.htmNormalFont = text(st, app::settings::kPageNormalFont, d.htmNormalFont);
    s.htmNormalFontSize = app::read(st, app::settings::kPageNormalFontSize, d.htmNormalFontSize);
    s.notePadFont = text(st, app::settings::kNotepadFont, d.notePadFont);
    s.notePadFontSize = app::read(st, app::settings::kNotepadFontSize, d.notePadFontSize);
    s.leftMargin = app::read(st, app::settings::kLeftMargin, d.leftMargin);
    s.scrollLines = app::read(st, app::settings::kScrollLines, d.scrollLines);
    s.scrollSpeed = app::read(st, app::settings::kScrollSpeed, d.scrollSpeed);
    s.scrollWaitS = app::read(st, app::settings::kScrollWaitSeconds, d.scrollWaitS);
    s.scrollTimeS = app::read(st, app::settings::kScrollTimeSeconds, d.scrollTimeS);
    for (int k = 0; k < kPrintKinds; ++k) {
        const auto kind = static_cast<PrintKind>(k);
        const std::string key = printKindKey(kind);
        auto& f = s.font(kind);
        f.name = text(st, key + "Font", d.font(kind).name);
        f.size = app::readInt(st, app::settings::kReportFonts, key + "FontSize", d.font(kind).size);
        // Orientation is stored as 1 or 0; any stored number other than 1 reads as upright.
        f.landscape =
            app::readInt(st, app::settings::kReportFonts, key + "Ort", d.font(kind).landscape ? 1 : 0) == 1;
    }
    s.checkPerPage = app::read(st, app::settings::kCheckSlipsPerPage, d.checkPerPage);
    s.assignsPerPage = app::read(st, app::settings::kAssignsPerPage, d.assignsPerPage);
    return s;
}

PrinterSettings loadReportSettings(const app::SettingsStore& store) {
    return loadPrinterSettings(store, reportDefaults());
}

void savePrinterSettings(app::SettingsStore& st, const PrinterSettings& s) {
    app::write(st, app::settings::kPageTableColour, s.htmTable);
    app::write(st, app::settings::kPageRowColour, s.htmRow);
    app::write(st, app::settings::kPageColumnColour, s.htmCol);
    app::write(st, app::settings::kPageBackgroundColour, s.htmBgd);
    app::write(st, app::settings::kMovementCardColour, s.moveCardColor);
    app::write(st, app::settings::kPageRanksFont, s.htmRanksFont);
    app::write(st, app::settings::kPageRanksFontSize, s.htmRanksFontSize);
    app::write(st, app::settings::kPageNormalFont, s.htmNormalFont);
    app::write(st, app::settings::kPageNormalFontSize, s.htmNormalFontSize);
    app::write(st, app::settings::kNotepadFont, s.notePadFont);
    app::write(st, app::settings::kNotepadFontSize, s.notePadFontSize);
    app::write(st, app::settings::kLeftMargin, s.leftMargin);
    app::write(st, app::settings::kScrollLines, s.scrollLines);
    app::write(st, app::settings::kScrollSpeed, s.scrollSpeed);
    app::write(st, app::settings::kScrollWaitSeconds, s.scrollWaitS);
    app::write(st, app::settings::kScrollTimeSeconds, s.scrollTimeS);
    for (int k = 0; k < kPrintKinds; ++k) {
        const auto kind = static_cast<PrintKind>(k);
        const std::string key = printKindKey(kind);
        app::write(st, app::settings::kReportFonts, key + "Font", s.font(kind).name);
        // Size and orientation are written as text "1" or "0", the form readInt reads back above.
        app::write(st, app::settings::kReportFonts, key + "FontSize", std::to_string(s.font(kind).size));
        app::write(st, app::settings::kReportFonts, key + "Ort", s.font(kind).landscape ? "1" : "0");
    }
    app::write(st, app::settings::kCheckSlipsPerPage, s.checkPerPage);
    app::write(st, app::settings::kAssignsPerPage, s.assignsPerPage);
}

// Report fonts and per-page counts are not cleared here, so they keep their saved values.
void forgetPrinterSettings(app::SettingsStore& st) {
    namespace s = app::settings;
    for (const auto* setting :
         {&s::kPageTableColour, &s::kPageRowColour, &s::kPageColumnColour, &s::kPageBackgroundColour,
          &s::kMovementCardColour, &s::kPageRanksFont, &s::kPageNormalFont, &s::kNotepadFont})
        app::clear(st, *setting);
    for (const auto* setting :
         {&s::kPageRanksFontSize, &s::kPageNormalFontSize, &s::kNotepadFontSize, &s::kScrollLines,
          &s::kScrollSpeed, &s::kScrollWaitSeconds, &s::kScrollTimeSeconds})
        app::clear(st, *setting);
    app::clear(st, s::kLeftMargin);
}

void applyPaperPreset(PrinterSettings& s, PaperPreset preset) {
    // Any preset other than A4 or A3 uses the fan-fold rows.
    const PresetRow* rows = preset == PaperPreset::A4 ? kA4 : preset == PaperPreset::A3 ? kA3 : kFanFold;
    for (int k = 0; k < kPrintKinds; ++k) {
        auto& f = s.font(static_cast<PrintKind>(k));
        f.name = "Courier New";
        f.size = rows[k].size;
        f.landscape = rows[k].landscape;
    }
    // A4 takes 5 check slips a page; A3 and fan-fold take 6.
    s.checkPerPage = preset == PaperPreset::A4 ? 5 : 6;
    s.assignsPerPage = 20;
    s.leftMargin = 0.1;
}

void restoreHtmColours(PrinterSettings& s) {
    // The colours come from a default-constructed PrinterSettings, so they follow that type's
    // initial values.
    const PrinterSettings d;
    s.htmTable = d.htmTable;
    s.htmRow = d.htmRow;
    s.htmCol = d.htmCol;
    s.htmBgd = d.htmBgd;
    s.moveCardColor = d.moveCardColor;
}

void restoreHtmFonts(PrinterSettings& s) {
    s.htmRanksFont = "Arial";
    s.htmRanksFontSize = 11;
    s.htmNormalFont = "Arial";
    s.htmNormalFontSize = 10;
}

void restoreScrollDefaults(PrinterSettings& s) {
    s.scrollLines = 2;
    s.scrollSpeed = 20;
    s.scrollWaitS = 20;
    s.scrollTimeS = 20;
}

// Accepts exactly "#" plus six hex digits, upper or lower case, and returns anything else as
// empty. The pairs are swapped, so "#102030" gives 0x302010, red in the low byte.
std::optional<uint32_t> colourValue(const std::string& t) {
    if (t.size() != 7 || t[0] != '#') return std::nullopt;
    for (size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    auto pair = [&](size_t at) { return static_cast<uint32_t>(std::stoul(t.substr(at, 2), nullptr, 16)); };
    return pair(5) << 16 | pair(3) << 8 | pair(1);
}

}  // namespace kestrova::reports
