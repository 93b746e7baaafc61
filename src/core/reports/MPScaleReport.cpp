#include "reports/MPScaleReport.h"

#include <algorithm>

#include "app/TextUtil.h"
#include "masterpoints/Awards.h"
#include "reports/Reports.h"

namespace kestrova::reports {

namespace {

void list(ReportWriter& w, const std::vector<masterpoints::PlaceAward>& awards) {
    w.PrintHeadCell("Place");
    w.PrintHeadCell("  Green Pts");
    w.PrintHeadCell("  Local Pts");
    w.printHeaderLine();
    for (const auto& a : awards) {
        w.PrintCell(rightIn(std::to_string(a.place), 5));
        w.PrintCell(rightIn(a.green > 0 ? app::formatFixed(a.green, 2) : "", 11));
        w.PrintCell(rightIn(a.local > 0 ? std::to_string(a.local) : "", 11));
        w.EndLine();
    }
    w.EndLine();
}

}  // namespace

app::Expected<std::string> PrintMPScale(const events::EventRecord& ev, const std::string& code,
                                        OutputMode mode) {
    const std::string c = app::toUpper(app::trim(code));
    std::string name;
    for (const auto& choice : masterpoints::scaleChoices())
        if (c == choice.code) {
            name = app::trim(std::string(choice.description).substr(2));
            if (const auto ref = name.find(" (ref"); ref != std::string::npos) name.erase(ref);
            if (c == "CG") name = "County One Day GP Swiss Event";
            break;
        }
    auto first = masterpoints::scaleAwardList(ev, c, 0);
    if (!first) return first.refusal();
    ReportWriter w(mode);
    if (w.isHtml()) w.PrintHTMHeader("MP Scale", false, ev.Country);
    w.PrintTitle(eventHeadingLine(ev));
    w.EndLine();
    w.PrintSubTitle(name + " - " + std::to_string(masterpoints::awardListTables(ev)) + " Tables");
    w.EndLine();
    w.EndLine();
    if (c == "EB") {
        // A stratified event has a list for each stratum row with a percent of the field.
        for (int s = 0; s < (ev.Stratified != 0 ? 4 : 1); ++s) {
            if (s > 0 && ev.EBUScale[s].PercentOfField <= 0) continue;
            auto awards = s == 0 ? first : masterpoints::scaleAwardList(ev, c, s);
            if (!awards) return awards.refusal();
            if (ev.Stratified != 0) {
                w.PrintSubTitle(std::string("Strat ") + static_cast<char>('A' + s));
                w.EndLine();
            }
            list(w, *awards);
        }
    } else {
        list(w, *first);
    }
    if (c == "CG") {
        const double won = masterpoints::roundUpTo(ev.BoardsPerRound / 29.0, 0.01);
        w.PrintSubTitle("Green Pts per Match Won " + app::formatFixed(won, 2) + ", per Match Drawn " +
                        app::formatFixed(masterpoints::roundUpTo(won / 2, 0.01), 2));
        w.EndLine();
    }
    if (w.isHtml()) w.PrintHTMFooter();
    return w.takeText();
}

}  // namespace kestrova::reports
