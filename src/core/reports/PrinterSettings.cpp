#include "reports/PrinterSettings.h"

#include <cctype>

#include "app/TextUtil.h"

namespace kestrova::reports {

namespace {

constexpr const char* kSection = "Printer";

struct PresetRow {
    int size;
    bool landscape;
};
// Per kind in PrintKind order: A4, A3 and fan-fold paper.
constexpr PresetRow kA4[kPrintKinds] = {{11, true}, {10, true}, {9, true},   {8, false}, {10, true},
                                        {9, true},  {10, true}, {12, false}, {11, false}};
constexpr PresetRow kA3[kPrintKinds] = {{11, false}, {11, true},  {10, false}, {11, true}, {11, true},
                                        {11, true},  {11, false}, {10, false}, {12, false}};
constexpr PresetRow kFanFold[kPrintKinds] = {{14, false}, {14, true},  {10, false}, {14, true}, {11, true},
                                             {11, true},  {14, false}, {10, false}, {13, false}};

std::string text(const app::SettingsStore& s, const char* app, const std::string& key,
                 const std::string& fallback) {
    std::string v = app::trim(s.get(app, kSection, key, ""));
    return v.empty() ? fallback : v;
}

}  // namespace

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

PrinterSettings screenDefaults() {
    PrinterSettings s = reportDefaults();
    applyPaperPreset(s, PaperPreset::A4);
    s.leftMargin = 0.1;
    return s;
}

PrinterSettings loadPrinterSettings(const app::SettingsStore& st, const PrinterSettings& d) {
    using app::kVortell;
    using app::kWex;
    PrinterSettings s = d;
    s.htmTable = text(st, kVortell, "HTMTable", d.htmTable);
    s.htmRow = text(st, kVortell, "HTMRow", d.htmRow);
    s.htmCol = text(st, kVortell, "HTMCol", d.htmCol);
    s.htmBgd = text(st, kVortell, "HTMBgd", d.htmBgd);
    s.moveCardColor = text(st, kVortell, "MoveCardColor", d.moveCardColor);
    s.htmRanksFont = text(st, kVortell, "HTMRanksFont", d.htmRanksFont);
    s.htmRanksFontSize = st.getInt(kVortell, kSection, "HTMRanksFontSize", d.htmRanksFontSize);
    s.htmNormalFont = text(st, kVortell, "HTMNormalFont", d.htmNormalFont);
    s.htmNormalFontSize = st.getInt(kVortell, kSection, "HTMNormalFontSize", d.htmNormalFontSize);
    s.notePadFont = text(st, kVortell, "NotePadFont", d.notePadFont);
    s.notePadFontSize = st.getInt(kVortell, kSection, "NotePadFontSize", d.notePadFontSize);
    s.leftMargin = st.getDouble(kVortell, kSection, "LeftMargin", d.leftMargin);
    s.scrollLines = st.getInt(kVortell, kSection, "ScrollLines", d.scrollLines);
    s.scrollSpeed = st.getInt(kVortell, kSection, "ScrollSpeed", d.scrollSpeed);
    s.scrollWaitS = st.getInt(kVortell, kSection, "ScrollWaitS", d.scrollWaitS);
    s.scrollTimeS = st.getInt(kVortell, kSection, "ScrollTimeS", d.scrollTimeS);
    for (int k = 0; k < kPrintKinds; ++k) {
        const auto kind = static_cast<PrintKind>(k);
        const std::string key = printKindKey(kind);
        auto& f = s.font(kind);
        f.name = text(st, kWex, key + "Font", d.font(kind).name);
        f.size = st.getInt(kWex, kSection, key + "FontSize", d.font(kind).size);
        f.landscape = st.getInt(kWex, kSection, key + "Ort", d.font(kind).landscape ? 1 : 0) == 1;
    }
    s.checkPerPage = st.getInt(kWex, kSection, "CheckPerPage", d.checkPerPage);
    s.assignsPerPage = st.getInt(kWex, kSection, "AssignsPerPage", d.assignsPerPage);
    return s;
}

PrinterSettings loadReportSettings(const app::SettingsStore& store) {
    return loadPrinterSettings(store, reportDefaults());
}

void savePrinterSettings(app::SettingsStore& st, const PrinterSettings& s) {
    using app::kVortell;
    using app::kWex;
    st.save(kVortell, kSection, "HTMTable", s.htmTable);
    st.save(kVortell, kSection, "HTMRow", s.htmRow);
    st.save(kVortell, kSection, "HTMCol", s.htmCol);
    st.save(kVortell, kSection, "HTMBgd", s.htmBgd);
    st.save(kVortell, kSection, "MoveCardColor", s.moveCardColor);
    st.save(kVortell, kSection, "HTMRanksFont", s.htmRanksFont);
    st.saveInt(kVortell, kSection, "HTMRanksFontSize", s.htmRanksFontSize);
    st.save(kVortell, kSection, "HTMNormalFont", s.htmNormalFont);
    st.saveInt(kVortell, kSection, "HTMNormalFontSize", s.htmNormalFontSize);
    st.save(kVortell, kSection, "NotePadFont", s.notePadFont);
    st.saveInt(kVortell, kSection, "NotePadFontSize", s.notePadFontSize);
    st.save(kVortell, kSection, "LeftMargin", app::formatFixed(s.leftMargin, 1));
    st.saveInt(kVortell, kSection, "ScrollLines", s.scrollLines);
    st.saveInt(kVortell, kSection, "ScrollSpeed", s.scrollSpeed);
    st.saveInt(kVortell, kSection, "ScrollWaitS", s.scrollWaitS);
    st.saveInt(kVortell, kSection, "ScrollTimeS", s.scrollTimeS);
    for (int k = 0; k < kPrintKinds; ++k) {
        const auto kind = static_cast<PrintKind>(k);
        const std::string key = printKindKey(kind);
        st.save(kWex, kSection, key + "Font", s.font(kind).name);
        st.saveInt(kWex, kSection, key + "FontSize", s.font(kind).size);
        st.saveInt(kWex, kSection, key + "Ort", s.font(kind).landscape ? 1 : 0);
    }
    st.saveInt(kWex, kSection, "CheckPerPage", s.checkPerPage);
    st.saveInt(kWex, kSection, "AssignsPerPage", s.assignsPerPage);
}

void forgetPrinterSettings(app::SettingsStore& st) {
    for (const char* key :
         {"HTMTable", "HTMRow", "HTMCol", "HTMBgd", "MoveCardColor", "HTMRanksFont", "HTMRanksFontSize",
          "HTMNormalFont", "HTMNormalFontSize", "NotePadFont", "NotePadFontSize", "LeftMargin", "ScrollLines",
          "ScrollSpeed", "ScrollWaitS", "ScrollTimeS"})
        st.save(app::kVortell, kSection, key, "");
}

void applyPaperPreset(PrinterSettings& s, PaperPreset preset) {
    const PresetRow* rows = preset == PaperPreset::A4 ? kA4 : preset == PaperPreset::A3 ? kA3 : kFanFold;
    for (int k = 0; k < kPrintKinds; ++k) {
        auto& f = s.font(static_cast<PrintKind>(k));
        f.name = "Courier New";
        f.size = rows[k].size;
        f.landscape = rows[k].landscape;
    }
    s.checkPerPage = preset == PaperPreset::A4 ? 5 : 6;
    s.assignsPerPage = 20;
    s.leftMargin = 0.1;
}

void restoreHtmColours(PrinterSettings& s) {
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

std::optional<uint32_t> colourValue(const std::string& t) {
    if (t.size() != 7 || t[0] != '#') return std::nullopt;
    for (size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    auto pair = [&](size_t at) { return static_cast<uint32_t>(std::stoul(t.substr(at, 2), nullptr, 16)); };
    return pair(5) << 16 | pair(3) << 8 | pair(1);
}

}  // namespace kestrova::reports
