/*
 * Prints a masterpoint scale's award list as a text or HTML report. printMPScale resolves the
 * scale's display name from masterpoints::scaleChoices, then fetches the award list for stratum 0,
 * returning its refusal if there is one. It then writes the heading and one list per stratum
 * through the local list helper. A ReportWriter is created per call, and its text is taken at the
 * end.
 */
#include "reports/MPScaleReport.h"

#include <algorithm>

#include "app/TextUtil.h"
#include "masterpoints/Awards.h"
#include "reports/Reports.h"

namespace kestrova::reports {

namespace {

// Writes the three heads and one row per place. A green or local award of 0 or less prints as a
// blank cell, and a blank line follows the list.
void list(ReportWriter& w, const std::vector<masterpoints::PlaceAward>& awards) {
    w.printHeadCell("Place");
    w.printHeadCell("  Green Pts");
    w.printHeadCell("  Local Pts");
    w.printHeaderLine();
    for (const auto& a : awards) {
        w.printCell(rightIn(std::to_string(a.place), 5));
        w.printCell(rightIn(a.green > 0 ? app::formatFixed(a.green, 2) : "", 11));
        w.printCell(rightIn(a.local > 0 ? std::to_string(a.local) : "", 11));
        w.endLine();
    }
    w.endLine();
}

}  // namespace

app::Expected<std::string> printMPScale(const events::EventRecord& ev, const std::string& code,
                                        OutputMode mode) {
    const std::string c = app::toUpper(app::trim(code));
    std::string name;
    for (const auto& choice : masterpoints::scaleChoices())
        if (c == choice.code) {
            // The name is the choice's description after its first two characters, trimmed, with
            // anything from " (ref" onward cut. An unknown code leaves the name empty, so the
            // subtitle then starts with " - ".
            name = app::trim(std::string(choice.description).substr(2));
            if (const auto ref = name.find(" (ref"); ref != std::string::npos) name.erase(ref);
            if (c == "CG") name = "County One Day GP Swiss Event";
            break;
        }
    auto first = masterpoints::scaleAwardList(ev, c, 0);
    if (!first) return first.refusal();
    ReportWriter w(mode);
    if (w.isHtml()) w.printHTMHeader("MP Scale", false, ev.Country);
    w.printTitle(eventHeadingLine(ev));
    w.endLine();
    w.printSubTitle(name + " - " + std::to_string(masterpoints::awardListTables(ev)) + " Tables");
    w.endLine();
    w.endLine();
    if (c == "EB") {
        // A stratified event has a list for each stratum row with a percent of the field.
        for (int s = 0; s < (ev.Stratified != 0 ? 4 : 1); ++s) {
            // Strata B to D are skipped when their PercentOfField is 0 or less. Stratum A always
            // prints and reuses the list already fetched.
            if (s > 0 && ev.EBUScale[s].PercentOfField <= 0) continue;
            auto awards = s == 0 ? first : masterpoints::scaleAwardList(ev, c, s);
            if (!awards) return awards.refusal();
            if (ev.Stratified != 0) {
                w.printSubTitle(std::string("Strat ") + static_cast<char>('A' + s));
                w.endLine();
            }
            list(w, *awards);
        }
    } else {
        list(w, *first);
    }
    if (c == "CG") {
        // With BoardsPerRound 8 the quotient is about 0.276 before roundUpTo to a 0.01 step. The
        // drawn figure is half of that stepped result, stepped again.
        const double won = masterpoints::roundUpTo(ev.BoardsPerRound / 29.0, 0.01);
        w.printSubTitle("Green Pts per Match Won " + app::formatFixed(won, 2) + ", per Match Drawn " +
                        app::formatFixed(masterpoints::roundUpTo(won / 2, 0.01), 2));
        w.endLine();
    }
    if (w.isHtml()) w.printHTMFooter();
    return w.takeText();
}

}  // namespace kestrova::reports
