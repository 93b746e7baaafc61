/*
 * Builds what the units screen shows for one report. unitReportRound picks the round, and the
 * report is always produced as text first. Then, by the chosen display, it is either produced
 * again as a web table or turned into a scrolling page by writeScrollPageBeside. The chosen
 * display lives in three boolean settings: loadUnitDisplay reads them in a fixed precedence, and
 * saveUnitDisplay rewrites all of them together.
 */
#include "publish/UnitDisplays.h"

#include <algorithm>

#include "app/SettingKeys.h"
#include "events/EventRounds.h"
#include "publish/ScrollPage.h"

namespace kestrova::publish {

namespace {

// Ranks has no case result of its own; it, and any value outside the enum, falls through to the
// Ranks kind after the switch.
reports::ReportKind kindOf(UnitReport r) {
    switch (r) {
        case UnitReport::Assignments:
            return reports::ReportKind::Assignments;
        case UnitReport::Travellers:
            return reports::ReportKind::Travellers;
        case UnitReport::MatchScores:
            return reports::ReportKind::MatchScores;
        case UnitReport::Ranks:
            break;
    }
    return reports::ReportKind::Ranks;
}

}  // namespace

UnitDisplay loadUnitDisplay(const app::SettingsStore& settings) {
    const auto& ticks = app::settings::kUnitDisplayTicks;
    // The ticks are indexed by the enum's value; when several are set, WebTable wins over Scroll,
    // and Scroll over Notepad.
    if (app::read(settings, ticks[static_cast<int>(UnitDisplay::WebTable)])) return UnitDisplay::WebTable;
    if (app::read(settings, ticks[static_cast<int>(UnitDisplay::Scroll)])) return UnitDisplay::Scroll;
    return UnitDisplay::Notepad;
}

void saveUnitDisplay(app::SettingsStore& settings, UnitDisplay display) {
    // Three is the number of UnitDisplay values; every tick is written, so a save also clears a
    // stale tick left by another display.
    for (int i = 0; i < 3; ++i)
        app::write(settings, app::settings::kUnitDisplayTicks[i], i == static_cast<int>(display));
}

int unitReportRound(events::EventStore& store, int slot, UnitReport report) {
    const auto& ev = store.slot(slot).event;
    const int lastAssigned =
        std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, events::kMaxRounds));
    if (report == UnitReport::Assignments) return lastAssigned;
    int round = 0;
    // Keeps the last started round, not the first gap: with CurrentRound 5 and rounds 1 to 3
    // started, the result is 3.
    for (int r = 1; r <= lastAssigned; ++r)
        if (events::roundStarted(store, slot, r)) round = r;
    return round;
}

UnitDisplayOutcome makeUnitDisplay(const reports::ReportSources& src, UnitReport report, UnitDisplay display,
                                   const UnitRanksOptions& options) {
    UnitDisplayOutcome out;
    out.display = display;
    const int round = unitReportRound(src.store, src.slot, report);
    if (round == 0) return out;  // nothing played (or assigned) yet: nothing to show

    reports::ReportRequest req;
    req.kind = kindOf(report);
    req.round = round;
    req.ranks.assigns = options.assigns;
    req.ranks.teamOrder = options.teamOrder;
    req.ranks.teamOnly = options.teamOnly;
    req.ranks.excAdjusts = options.excAdjusts;
    req.ranks.omitMatchInPlay = options.omitMatchInPlay;
    // The text comes first: the Notepad and Scroll displays show it, and the ranking's text is what
    // a live upload sends.
    req.destination = reports::Destination::Notepad;
    const auto text = reports::produceReport(src, req);
    if (!text.ok) {
        out.message = text.message;
        return out;
    }
    // A successful produceReport may still carry a message, which is passed on as a warning.
    out.message = text.message;
    out.path = text.path;
    if (display == UnitDisplay::WebTable) {
        req.destination = reports::Destination::WebTable;
        const auto page = reports::produceReport(src, req);
        if (!page.ok) {
            out.message = page.message;
            return out;
        }
        out.path = page.path;
    } else if (display == UnitDisplay::Scroll) {
        auto page = writeScrollPageBeside(src.ctx, text.path, true);
        if (!page) {
            out.message = page.refusal().message;
            return out;
        }
        out.path = *page;
        // A negative minimum scrolling time becomes 0; 30 seconds gives 30000 ms.
        out.scrollMs = std::max(0, reports::loadReportSettings(src.ctx.settings).scrollTimeS) * 1000;
    }
    out.ok = true;
    return out;
}

}  // namespace kestrova::publish
