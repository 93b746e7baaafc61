/*
 * Works out an event's sessions and section pairs from its component events, formats VP figures,
 * and supplies the pieces the reports share: headings with a staff line, player-name lists, the
 * footer stamp and a guard that scores the event by cross-IMPs for one report. sessionsOf merges
 * components by session number, and sessionOfRound and sessionComponents build on it. sectionPairs
 * pairs the consecutive components of one session. CrossImpsScoring edits the event record held in
 * the store, so the switch of scoring method lasts exactly as long as the guard object.
 */
#include "reports/ReportParts.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/Startup.h"
#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "scoring/VPScales.h"
#include "standings/MatchComputation.h"
#include "standings/Totals.h"

namespace kestrova::reports {

// Session number and first round are raised to at least 1, and the last round to at least the
// first. Components with the same session widen one span: session 2 with rounds 1–3 and 4–6 gives
// {2,1,6}. The map returns the spans sorted by session number.
std::vector<SessionSpan> sessionsOf(events::EventStore& store, int slot) {
    std::map<int, SessionSpan> bySession;
    for (int c : events::eventComponents(store, slot)) {
        const auto& e = store.slot(c).event;
        const int s = std::max<int>(e.SessionNo, 1);
        const int first = std::max<int>(e.FirstRound, 1);
        const int last = std::max<int>(e.LastRound, first);
        auto it = bySession.find(s);
        if (it == bySession.end()) {
            bySession[s] = {s, first, last};
        } else {
            it->second.firstRound = std::min(it->second.firstRound, first);
            it->second.lastRound = std::max(it->second.lastRound, last);
        }
    }
    std::vector<SessionSpan> out;
    for (auto& [s, span] : bySession) out.push_back(span);
    // With no components there is one session over rounds 1..NumRounds (at least 1), so the result
    // is never empty.
    if (out.empty()) {
        const auto& e = store.slot(slot).event;
        out.push_back({1, 1, std::max<int>(e.NumRounds, 1)});
    }
    return out;
}

// A round in no span, such as one beyond the last round, falls to the last session; back() is
// valid because sessionsOf never returns an empty list. Where spans overlap, the lowest session
// number wins.
SessionSpan sessionOfRound(events::EventStore& store, int slot, int round) {
    const auto all = sessionsOf(store, slot);
    for (const auto& s : all)
        if (round >= s.firstRound && round <= s.lastRound) return s;
    return all.back();
}

// Session 0 selects every component, and so does any event that is not multi-session; otherwise
// only components with that SessionNo are kept, in component order.
std::vector<int> sessionComponents(events::EventStore& store, int slot, int session) {
    std::vector<int> out;
    const bool multi = store.slot(slot).event.EventKind == events::kKindMultiSession;
    for (int c : events::eventComponents(store, slot))
        if (session == 0 || !multi || store.slot(c).event.SessionNo == session) out.push_back(c);
    return out;
}

// Consecutive components form a pair, and a lone last one gets 0 as its second line: components
// {5,6,7} give {5,6} and {7,0}.
std::vector<SectionPair> sectionPairs(events::EventStore& store, int slot, int session) {
    const auto comps = sessionComponents(store, slot, session);
    std::vector<SectionPair> out;
    for (size_t i = 0; i < comps.size(); i += 2)
        out.push_back({comps[i], i + 1 < comps.size() ? comps[i + 1] : 0});
    return out;
}

std::string vpText(double value, const events::EventRecord& ev) {
    // Whole figures, by far the most of them, without the formatting of decimals.
    const bool twoDecimals = ev.ScoringMethod == scoring::MethodImps && ev.VPScale == scoring::ScaleWBFC;
    // Only whole values below 1e15 in magnitude take this path, which keeps the cast within long
    // long: 12.0 prints as "12".
    if (!twoDecimals && value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    return standings::formatRankVPs(value, ev);
}

namespace detail {
// saved_ is declared after ev_, so it reads the method only after the reference is bound. Because
// ev_ refers into the store, every reader of the event sees the cross-IMP method until the method
// is restored.
CrossImpsScoring::CrossImpsScoring(const ReportSources& src)
    : src_(src), ev_(src.store.slot(src.slot).event), saved_(ev_.ScoringMethod) {
    ev_.ScoringMethod = scoring::MethodCrossImps;
}

CrossImpsScoring::~CrossImpsScoring() { ev_.ScoringMethod = saved_; }

// The event is recomputed with the restored method, so board IMPs left over from the cross-IMP
// scoring do not remain. The destructor's later write of the same value changes nothing.
void CrossImpsScoring::restore() {
    ev_.ScoringMethod = saved_;
    standings::MatchComputation mc(src_.store, src_.slot, src_.standings);
    mc.setBoardIMPs(0);
}

// Time comes before the date, and the date is in day/month/year order.
std::string footerStamp(const app::Context& ctx) {
    return ctx.localTime("%H:%M:%S") + " " + ctx.localTime("%d/%m/%Y") + " Kestrova " +
           app::runningVersion(ctx);
}

// In HTML the H2 element brings its own spacing. Text and CSV get blank lines around the sub-title
// instead, and each endLine also flushes the captured grid row.
void printHeader(ReportWriter& w, events::EventStore& store, int slot, int session, const SectionPair& pair,
                 bool both) {
    const std::string text = printHeaderText(store, slot, session, pair.line1, pair.line2, both);
    if (w.isHtml()) {
        w.printSubTitle(text);
        return;
    }
    w.endLine();
    w.printSubTitle(text);
    w.endLine();
    w.endLine();
}

// Staff pieces after the director start with two spaces, so a blank director makes the line begin
// with "  Scorer:". When all three fields are blank, nothing is printed.
void printHeaderAndStaff(ReportWriter& w, events::EventStore& store, int slot, int session,
                         const SectionPair& pair) {
    printHeader(w, store, slot, session, pair, true);
    const auto& ev = store.slot(slot).event;
    std::string staff;
    if (!app::trim(ev.Director).empty()) staff += "Director: " + app::trim(ev.Director);
    if (!app::trim(ev.Scorer).empty()) staff += "  Scorer: " + app::trim(ev.Scorer);
    if (!app::trim(ev.RanksNote).empty()) staff += "  Note: " + app::trim(ev.RanksNote);
    if (!staff.empty()) {
        w.printSubTitle(staff);
        w.endLine();
    }
}

// Members run from first to last inclusive. Blank names are skipped without doubling the
// separator: "A", "", "B" with ", " give "A, B".
std::string playerNames(const players::EventNames& names, int team, int first, int last,
                        const std::string& sep) {
    std::string out;
    for (int m = first; m <= last; ++m) {
        std::string n = app::trim(names.playerName(team, m));
        if (n.empty()) continue;
        if (!out.empty()) out += sep;
        out += n;
    }
    return out;
}

// Only printer and preview output keeps page markers; files and HTML do not.
bool linePrint(Destination d) { return d == Destination::Printer || d == Destination::Preview; }

}  // namespace detail
}  // namespace kestrova::reports
