/*
 * Checks typed match results against the event's unit and scale, keeps the grid of one round's
 * matches, and writes the grid back into the in-memory event records. chooseRound drives the flow:
 * it stores the grid shown, builds rows from the round's table assignments, loads stored results
 * into them, and gathers each team's total up to the previous round into previous_. An entry goes
 * through selectTeam, then enterResult or enterSplit, which both reach confirmAndWrite; that call
 * asks a "confirm" question first and writes the row only when run again with the answer. Results
 * stay in rows_ until storeResults runs, on a round change or ok(); cancel reloads the saved event
 * instead.
 */
#include "entry/MatchResults.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/Settings.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/EventRecord.h"
#include "events/EventRounds.h"
#include "players/Names.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"
#include "standings/MatchComputation.h"
#include "standings/Totals.h"

namespace kestrova::entry {

using namespace scoring;
using namespace standings;

namespace {

// The 1e-9 tolerance absorbs floating error from parsing or scaling, so 3.0000000001 counts as
// whole and 2.5 does not.
bool isWhole(double v) { return std::fabs(v - std::round(v)) < 1e-9; }

/// The scale's full score and the VPs a match shares: 20/20, 25/30 or 30/30; a code no scale has
/// scores as the 20-point scales.
int fullScore(const events::EventRecord& ev) {
    // A null scale info falls back to 20 for both the full and the shared score, so an unknown
    // code behaves as a 20/20 scale.
    const auto* scale = events::vpScaleInfo(ev.VPScale);
    return scale ? scale->fullScore : 20;
}
int sharedScore(const events::EventRecord& ev) {
    const auto* scale = events::vpScaleInfo(ev.VPScale);
    // The shared total is twice the draw score: a scale whose draw gives 15 VPs shares 30.
    return scale ? 2 * scale->drawVPs : 20;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The rules of a result

ResultUnit resultUnit(const events::EventRecord& ev) {
    // IMPs mode wins over the scoring method; only outside it does point-a-board scoring make the
    // unit Points.
    if (ev.ResultsMode == events::ResultsMode::MatchImps) return ResultUnit::Imps;
    return ev.ScoringMethod == MethodPointABoard ? ResultUnit::Points : ResultUnit::VPs;
}

std::string resultLabel(ResultUnit unit) {
    switch (unit) {
        case ResultUnit::Imps:
            return "IMPs";
        case ResultUnit::VPs:
            return "VPs";
        case ResultUnit::Points:
            return "Points";
    }
    // Reached only for a value outside the enum's three members.
    return "";
}

// Example: point-a-board with 8 boards gives 16, and a short-triple row gives 10 whatever the
// scale.
double largestResult(const events::EventRecord& ev, int boards, bool shortTriple) {
    if (ev.ScoringMethod == MethodPointABoard) return 2.0 * boards;
    if (shortTriple) return 10;
    return fullScore(ev);
}

double opponentResult(const events::EventRecord& ev, int boards, bool shortTriple, double result) {
    // Point-a-board example: with 8 boards a result of 5.5 leaves the opponents 16 - 5.5 = 10.5.
    if (ev.ScoringMethod == MethodPointABoard) return roundDecimal(2.0 * boards - result, 2);
    if (shortTriple) return roundDecimal(10 - result, 2);
    // On the 25-point scales a match shares 30 VPs, and neither team takes more than 25.
    const int shared = sharedScore(ev), full = fullScore(ev);
    double v = shared - result;
    // With full 25 and shared 30, a result of 3 gives 27, which is capped to 25; a result of 12
    // gives 18 unchanged.
    if (shared > full) v = std::min<double>(v, full);
    return roundDecimal(v, 2);
}

ResultCheck checkResult(const events::EventRecord& ev, int boards, bool shortTriple,
                        const std::string& text) {
    ResultCheck c;
    auto v = app::parseDouble(text);
    // Anything that does not parse, or whose magnitude reaches 32768, is refused as non-numeric
    // before any unit rule is tried.
    if (!v || std::fabs(*v) >= 32768) {
        c.message = kNonNumericInput;
        return c;
    }
    ResultUnit unit = resultUnit(ev);
    if (unit == ResultUnit::Imps) {
        // IMPs skip the 0..largest range check because a margin may be negative; only the
        // -200..200 bound and wholeness apply.
        if (std::fabs(*v) > 200) {
            c.message = kImpsRange;
            return c;
        }
        if (!isWhole(*v)) {
            c.message = kImpsUnit;
            return c;
        }
        // Adding 0.0 turns a rounded -0 into +0, so a margin typed as -0 is kept as 0.
        c.value = std::round(*v) + 0.0;
        return c;
    }
    // Scale codes below ScaleWBFC need half-VP steps: 12.5 passes because 25 is whole, while 12.3
    // fails because 24.6 is not. Points and other scales skip this rule.
    if (unit == ResultUnit::VPs && ev.VPScale < ScaleWBFC && !isWhole(*v * 2)) {
        c.message = kVPsUnit;
        return c;
    }
    double largest = largestResult(ev, boards, shortTriple);
    if (*v < 0 || *v > largest) {
        // The upper bound goes through formatValue, so a limit of 16 reads "16" rather than a
        // fixed-decimal string.
        c.message = resultLabel(unit) + " must be between 0 and " + MatchResults::formatValue(largest);
        return c;
    }
    // Results are stored in hundredths.
    c.value = roundDecimal(*v, 2) + 0.0;
    return c;
}

int vpHundredths(double vps) {
    int h = static_cast<int>(roundDecimal(vps * 100.0, 0));
    // A value landing exactly on events::kNoVPs is moved up one hundredth so it is not read back
    // as "no result".
    return h == events::kNoVPs ? events::kNoVPs + 1 : h;
}

// ---------------------------------------------------------------------------------------------
// The screen's state

MatchResults::MatchResults(app::Context& ctx, events::OpenEvent& open, standings::Standings& standings,
                           players::Names& names, app::ErrorReport reportError)
    : settings_(ctx.settings),
      open_(open),
      standings_(standings),
      names_(names),
      reportError_(std::move(reportError)),
      slot_(open.slot()),
      previous_(events::kMaxTeams + 1, 0.0) {}

const events::EventRecord& MatchResults::event() const {
    // Every accessor needing the record goes through here, so an out-of-range slot throws
    // KestrovaError instead of indexing the store.
    if (slot_ < 1 || slot_ > events::kMaxSlots) throw app::KestrovaError("No event is open");
    return open_.store().slot(slot_).event;
}

ResultUnit MatchResults::unit() const { return resultUnit(event()); }

std::vector<int> MatchResults::rounds() const {
    std::vector<int> out;
    // A CurrentRound of 0 gives an empty list; a value above kMaxRounds is capped.
    for (int r = 1; r <= std::min<int>(event().CurrentRound, events::kMaxRounds); ++r) out.push_back(r);
    return out;
}

void MatchResults::open(bool saveFirst) {
    // Called only for its throw: open fails before saving or changing any state when no event is
    // open.
    event();  // an event must be open
    if (saveFirst) events::saveEvent(open_.store(), slot_);
    bigScreen = app::read(settings_, app::settings::kMatchResultsBigScreen);
    names_.combineNames(open_.store(), slot_);
    // round_ is zeroed before chooseRound so that chooseRound does not store the old grid into the
    // records.
    round_ = 0;
    rows_.clear();
    selection_.reset();
    bigScreenLines_.clear();
    auto list = rounds();
    // With no round drawn, the grid stays empty and round_ stays 0.
    if (!list.empty()) chooseRound(list.back());
}

void MatchResults::chooseRound(int r) {
    if (r < 1 || r > events::kMaxRounds) throw std::out_of_range("round out of range");
    // The shown grid is written back before rows_ is replaced; otherwise its unsaved entries would
    // be lost.
    if (round_ != 0) storeResults();
    selection_.reset();
    bigScreenLines_.clear();
    round_ = r;
    // round_ must be set and rows built before loadResults fills them; loadResults and
    // loadPreviousTotals both read round_.
    buildRows(r);
    loadResults();
    loadPreviousTotals();
}

void MatchResults::buildRows(int r) {
    rows_.clear();
    const auto& ctl = event();
    auto& store = open_.store();
    // Each section of the round yields one row per table of its line-1 component; the line-2 slot
    // only adds its name and, later, the second team's stored values.
    for (const auto& sec : events::sectionsOfRound(store, slot_, r)) {
        const auto& e1 = store.slot(sec.line1).event;
        std::string section = app::trim(e1.SectionName);
        // A two-component section shows as both names joined by a hyphen, e.g. "A-B".
        if (sec.line2) section += "-" + app::trim(store.slot(sec.line2).event.SectionName);
        for (int t = 1; t <= std::min<int>(e1.NumTables, events::kMaxTables); ++t) {
            MatchRow row;
            row.line1 = sec.line1;
            row.line2 = sec.line2;
            row.table = t;
            // Both teams come from the line-1 assignment: team1 is its North-South team, team2 its
            // East-West team.
            const events::TableMatch m = events::tableMatch(e1, t, r);
            row.team1 = m.ns;
            row.team2 = m.ew;
            // A table with only one team seated is kept, so that team can still take a result.
            if (row.team1 <= 0 && row.team2 <= 0) continue;  // a table not in play this round
            row.triple = isTripleTable(e1, t, r);
            // RoundTriple[r] equal to 2 marks the triple as short; any other value on a triple
            // table gives a long triple.
            row.shortTriple = row.triple && e1.RoundTriple[r] == 2;
            row.section = row.triple ? (row.shortTriple ? "Short Triple" : "Long Triple") : section;
            // Short-triple matches play ShortSetBoards boards; every other row plays the event's
            // BoardsPerRound.
            row.boards = row.shortTriple ? e1.ShortSetBoards : ctl.BoardsPerRound;
            rows_.push_back(row);
        }
    }
}

const MatchRow& MatchResults::row(int i) const {
    // Both overloads throw std::out_of_range for an index outside rows_.
    if (i < 0 || i >= static_cast<int>(rows_.size())) throw std::out_of_range("match row out of range");
    return rows_[static_cast<size_t>(i)];
}

MatchRow& MatchResults::row(int i) {
    if (i < 0 || i >= static_cast<int>(rows_.size())) throw std::out_of_range("match row out of range");
    return rows_[static_cast<size_t>(i)];
}

double MatchResults::impsToVPs(const MatchRow& r, double imps) const {
    auto p = scoring::impsToVPs(event(), imps, r.boards, r.shortTriple, reportError_);
    // When the scale yields nothing the VPs are 0; reportError_ is handed to the scoring call for
    // that case.
    return p ? roundDecimal(p->team, 2) : 0.0;
}

std::optional<double> MatchResults::sideVPs(const MatchRow& r, int side) const {
    // Without a first result the side has no VPs, even when result2 is set.
    if (!r.result1) return std::nullopt;
    // In IMPs mode the results are margins, so the VP fields answer; in the other modes the
    // results are themselves VPs or points.
    if (unit() == ResultUnit::Imps) return side == 1 ? r.vps1 : r.vps2;
    return side == 1 ? r.result1 : r.result2;
}

// ---------------------------------------------------------------------------------------------
// Stored results

void MatchResults::loadResults() {
    auto& store = open_.store();
    bool imps = impsMode();
    for (auto& rw : rows_) {
        // Every row is cleared first, so a table with nothing stored shows empty instead of
        // keeping values from an earlier load.
        rw.result1.reset();
        rw.result2.reset();
        rw.vps1.reset();
        rw.vps2.reset();
        const auto& e1 = store.slot(rw.line1).event;
        const events::EventRecord* e2 = rw.line2 ? &store.slot(rw.line2).event : nullptr;
        int t = rw.table, r = round_;
        if (imps) {
            int i1 = e1.TeamIMPResult(t, r);
            // The line-1 IMP field alone decides whether a match has a result; the line-2 field
            // only replaces the mirrored margin.
            if (i1 == events::kNoResult) continue;
            int i2 = e2 ? e2->TeamIMPResult(t, r) : events::kNoResult;
            rw.result1 = i1;
            // Without a stored second margin the first is mirrored: 12 gives -12.
            rw.result2 = i2 == events::kNoResult ? -i1 : i2;
            int v1 = e1.TeamVPResult(t, r), v2 = e2 ? e2->TeamVPResult(t, r) : events::kNoVPs;
            // A stored VP equal to kNoVPs is recomputed from the margin; any other value is in
            // hundredths, so 1250 reads as 12.5.
            rw.vps1 = v1 == events::kNoVPs ? impsToVPs(rw, *rw.result1) : v1 / 100.0;
            rw.vps2 = v2 == events::kNoVPs ? impsToVPs(rw, *rw.result2) : v2 / 100.0;
        } else {
            int v1 = e1.TeamVPResult(t, r);
            if (v1 == events::kNoVPs) continue;
            int v2 = e2 ? e2->TeamVPResult(t, r) : events::kNoVPs;
            rw.result1 = v1 / 100.0;
            // A missing second value is derived by the opponent rule, e.g. 14 on a 20-point scale
            // gives 6.
            rw.result2 = v2 == events::kNoVPs
                             ? opponentResult(event(), rw.boards, rw.shortTriple, *rw.result1)
                             : v2 / 100.0;
        }
    }
}

void MatchResults::storeResults() {
    if (round_ == 0) return;
    auto& store = open_.store();
    bool imps = impsMode();
    int r = round_;
    for (auto& rw : rows_) {
        auto& e1 = store.slot(rw.line1).event;
        events::EventRecord* e2 = rw.line2 ? &store.slot(rw.line2).event : nullptr;
        int t = rw.table;
        if (!rw.result1) {
            // A row without a result clears both records' fields, which erases any result stored
            // earlier for that table.
            e1.TeamIMPResult(t, r) = events::kNoResult;
            e1.TeamVPResult(t, r) = events::kNoVPs;
            if (e2) {
                e2->TeamIMPResult(t, r) = events::kNoResult;
                e2->TeamVPResult(t, r) = events::kNoVPs;
            }
            // The VP fields are reset too, so the grid matches what was just stored.
            rw.vps1.reset();
            rw.vps2.reset();
            continue;
        }
        // A row holding only result1 is completed by setResult before writing; the index is the
        // row's offset in rows_.
        if (!rw.result2) setResult(static_cast<int>(&rw - rows_.data()), false);
        double second = *rw.result2;
        double vp1 = *rw.result1, vp2 = second;
        if (imps) {
            // VPs missing from the grid are filled from the scale before storing.
            if (!rw.vps1) rw.vps1 = impsToVPs(rw, *rw.result1);
            if (!rw.vps2) rw.vps2 = impsToVPs(rw, second);
            vp1 = *rw.vps1;
            vp2 = *rw.vps2;
            // Margins are whole, so lround then the int16_t cast stores them exactly; VPs in every
            // mode go through vpHundredths.
            e1.TeamIMPResult(t, r) = static_cast<int16_t>(std::lround(*rw.result1));
            if (e2) e2->TeamIMPResult(t, r) = static_cast<int16_t>(std::lround(second));
        }
        // Outside IMPs mode vp1 and vp2 are the entered results themselves.
        e1.TeamVPResult(t, r) = static_cast<int16_t>(vpHundredths(vp1));
        // The second team's value has a field only in the line-2 record; a section without one
        // stores only team1's.
        if (e2) e2->TeamVPResult(t, r) = static_cast<int16_t>(vpHundredths(vp2));
    }
}

void MatchResults::setResult(int index, bool bothGiven) {
    MatchRow& rw = row(index);
    // A row without a first result is left untouched, big-screen lines included.
    if (!rw.result1) return;
    if (impsMode()) {
        // The second margin is the negated first unless both were given; +0.0 keeps a 0 margin
        // from becoming -0.
        if (!bothGiven || !rw.result2) rw.result2 = -*rw.result1 + 0.0;
        // Both VPs are recomputed on every call, even when both margins were given.
        rw.vps1 = impsToVPs(rw, *rw.result1);
        rw.vps2 = impsToVPs(rw, *rw.result2);
    } else if (!bothGiven || !rw.result2) {
        rw.result2 = opponentResult(event(), rw.boards, rw.shortTriple, *rw.result1);
    }
    // The big-screen lines describe only the row just set.
    bigScreenLines_.clear();
    const auto& names = names_.event();
    for (int side : {1, 2}) {
        int team = side == 1 ? rw.team1 : rw.team2;
        // A side with no team adds no line.
        if (team <= 0) continue;
        std::string line = std::to_string(team);
        std::string name = names.teamName(team);
        if (!app::trim(name).empty()) line += " " + app::trim(name);
        line += ": ";
        if (impsMode()) line += formatValue(side == 1 ? *rw.result1 : *rw.result2) + " IMPs, ";
        // The total comes from teamTotal, which reads the row just updated, e.g. "7: 12 IMPs, 15.5
        // VPs, TOTAL  48.5".
        line += formatValue(sideVPs(rw, side).value_or(0)) + " VPs, TOTAL  " + formatValue(teamTotal(team));
        bigScreenLines_.push_back(line);
    }
}

bool MatchResults::validEntry(int index) {
    MatchRow& rw = row(index);
    if (!rw.hasTeams() || !rw.result1) return false;
    // The stored value is turned back into text and checked as if typed, so a value breaking the
    // unit's rules makes the entry invalid.
    auto c = checkResult(event(), rw.boards, rw.shortTriple, formatValue(*rw.result1));
    if (!c.ok()) return false;
    // A row that already has both results keeps them; otherwise the second is derived.
    setResult(index, rw.result2.has_value());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Entry

app::Expected<double> MatchResults::validResult(int index, const std::string& text) const {
    const MatchRow& rw = row(index);
    ResultCheck c = checkResult(event(), rw.boards, rw.shortTriple, text);
    if (!c.ok()) return app::Outcome::refused(app::Reason::Invalid, c.message, app::Icon::Warning);
    return *c.value;
}

app::Outcome MatchResults::selectTeam(const std::string& text) {
    selection_.reset();
    auto n = app::parseInt(text);
    // Zero, negative and non-numeric input is refused; large numbers are clamped to 1,000,000
    // before the narrowing cast and then are not found.
    if (!n || *n <= 0) return app::Outcome::refused(app::Reason::Invalid, kInvalidTeamNumber);
    int team = static_cast<int>(std::min<long>(*n, 1'000'000));
    int found = -1, side = 0;
    for (int s : {1, 2}) {
        // The whole first column is searched before the second, so a team seated in both is chosen
        // on side 1.
        for (size_t i = 0; i < rows_.size() && found < 0; ++i) {
            const auto& rw = rows_[i];
            // A team sitting alone is found too: its result is entered as any other.
            if ((s == 1 ? rw.team1 : rw.team2) == team) {
                found = static_cast<int>(i);
                side = s;
            }
        }
        if (found >= 0) break;
    }
    if (found < 0)
        return app::Outcome::refused(app::Reason::NotFound, "Team " + std::to_string(*n) + " not found");
    const auto& rw = rows_[static_cast<size_t>(found)];
    TeamSelection sel;
    sel.row = found;
    sel.side = side;
    sel.team = team;
    sel.opponent = side == 1 ? rw.team2 : rw.team1;
    // The totals shown start from previous_ alone; an opponent of 0 reads index 0, which
    // loadPreviousTotals leaves at 0.
    sel.teamTotal = roundDecimal(previous_.at(static_cast<size_t>(team)), 2);
    sel.opponentTotal = roundDecimal(previous_.at(static_cast<size_t>(sel.opponent)), 2);
    selection_ = sel;
    // The team stays selected even when its match has a result, so the next entry overwrites it.
    if (rw.hasResult()) return app::Outcome::done(kResultAlreadyEntered, app::Icon::Warning);
    return app::Outcome::done();
}

app::Expected<double> MatchResults::checked(const std::string& text) const {
    // Precondition: a team is selected; both callers check selection_ before calling.
    const MatchRow& rw = row(selection_->row);
    ResultCheck c = checkResult(event(), rw.boards, rw.shortTriple, text);
    if (!c.ok()) return app::Outcome::refused(app::Reason::Invalid, c.message);
    return *c.value;
}

app::Step<> MatchResults::enterResult(const std::string& text, const app::Answers& answers) {
    if (!selection_) return app::Outcome::refused(app::Reason::NotAllowed, kPleaseEnterTeam);
    const MatchRow& rw = row(selection_->row);
    auto v = checked(text);
    if (!v) return v.refusal();
    // The opponents get the negated margin in IMPs mode, otherwise the scale's complement from
    // opponentResult.
    double opp = impsMode() ? -*v + 0.0 : opponentResult(event(), rw.boards, rw.shortTriple, *v);
    return confirmAndWrite({*v, opp}, answers);
}

app::Step<> MatchResults::enterSplit(const std::string& teamText, const std::string& opponentText,
                                     const app::Answers& answers) {
    if (!selection_) return app::Outcome::refused(app::Reason::NotAllowed, kPleaseEnterTeam);
    auto v1 = checked(teamText);
    if (!v1) return v1.refusal();
    auto v2 = checked(opponentText);
    if (!v2) return v2.refusal();
    // Both values go on as given, with no opponent rule applied.
    return confirmAndWrite({*v1, *v2}, answers);
}

app::Step<> MatchResults::confirmAndWrite(const std::vector<double>& values, const app::Answers& answers) {
    // Copied because selection_ is reset below while sel is still read.
    TeamSelection sel = *selection_;
    MatchRow& rw = row(sel.row);
    double teamValue = values[0], oppValue = values[1];
    bool imps = impsMode();
    const auto answer = answers.of("confirm");
    // The VPs are worked out in the run that asks; the run with the answer takes them from there, so
    // that a scale that cannot give them is reported once.
    if (!answer || !asked_ || asked_->row != sel.row || asked_->team != sel.team ||
        asked_->teamValue != teamValue || asked_->oppValue != oppValue) {
        // Recomputed when there is no answer, or when the cached entry differs in row, team or
        // either value, so an answer never confirms VPs worked out for another entry.
        asked_ = AskedEntry{sel.row,
                            sel.team,
                            teamValue,
                            oppValue,
                            imps ? impsToVPs(rw, teamValue) : teamValue,
                            imps ? impsToVPs(rw, oppValue) : oppValue};
    }
    const double teamVPs = asked_->teamVPs, oppVPs = asked_->oppVPs;
    // The shown totals count this row at its new VPs in place of whatever the row held before.
    selection_->teamTotal = totalWith(sel.team, sel.row, teamVPs);
    selection_->opponentTotal = totalWith(sel.opponent, sel.row, oppVPs);

    std::string unitText = imps ? " imps" : " vps";
    auto line = [&](int team, double value, double vps, double total) {
        return "TEAM " + std::to_string(team) + "  " + formatValue(value) + unitText +
               "  VPs = " + formatValue(vps) + "    Total = " + formatValue(total);
    };
    // Example: "TEAM 7  -12 imps  VPs = 4.5    Total = 40.5"; the opponent's line is added only
    // when there is an opponent, and the text ends with " ?".
    lastConfirmation_ =
        line(sel.team, teamValue, teamVPs, selection_->teamTotal) +
        (sel.opponent > 0 ? "\n" + line(sel.opponent, oppValue, oppVPs, selection_->opponentTotal)
                          : std::string()) +
        " ?";
    // On the first run the question is returned and nothing is written; the caller runs again with
    // the answer.
    if (!answer)
        return app::Question{"confirm", lastConfirmation_, true, app::Icon::Question, app::Choices::OkCancel};
    // The cache is dropped once answered, so a later identical entry recomputes its VPs.
    asked_.reset();
    if (!*answer) {
        // Declining leaves the row unchanged; the totals changed above are discarded with the
        // selection.
        selection_.reset();
        return app::Outcome::declined();
    }
    // Values are placed by side: for a team found in the second column its value goes to result2.
    rw.result1 = sel.side == 1 ? teamValue : oppValue;
    rw.result2 = sel.side == 1 ? oppValue : teamValue;
    // bothGiven is true so both values stand; in IMPs mode their VPs are recomputed.
    setResult(sel.row, true);
    selection_.reset();
    return app::Outcome::done();
}

// ---------------------------------------------------------------------------------------------
// Totals and panels

void MatchResults::loadPreviousTotals() {
    // Zeroed first so slot 0 and any team not set below read as 0.
    std::fill(previous_.begin(), previous_.end(), 0.0);
    auto& s = standings_;
    standings::Totals totals(open_.store(), slot_, s, nullptr);
    totals.setArrayAdjust(1, 1, false);
    // The Totals pass has to run before CumVPs and AdjustVPs are read from the standings.
    totals.computeMatchVPs();
    for (int team = 1; team <= events::kMaxTeams; ++team) {
        // Round 1 has no earlier cumulative VPs; round r reads the cumulative VPs after round r -
        // 1, plus the adjustment in every case.
        double cum = round_ > 1 ? s.CumVPs(round_ - 1, team) : 0.0;
        previous_[static_cast<size_t>(team)] = cum + s.AdjustVPs[team];
    }
}

double MatchResults::totalWith(int team, int rowIndex, std::optional<double> rowVPs) const {
    // Team numbers outside 1..kMaxTeams total 0, which also covers an absent opponent.
    if (team <= 0 || team > events::kMaxTeams) return 0;
    double total = previous_[static_cast<size_t>(team)];
    for (size_t i = 0; i < rows_.size(); ++i) {
        const auto& rw = rows_[i];
        int side = rw.sideOf(team);
        if (side == 0) continue;
        // The given row counts rowVPs instead of what sideVPs reads, and nothing when rowVPs is
        // empty; rowIndex -1 matches no row, so teamTotal counts every row as the grid holds it.
        if (static_cast<int>(i) == rowIndex) {
            if (rowVPs) total += *rowVPs;
        } else if (auto v = sideVPs(rw, side)) {
            total += *v;
        }
    }
    return roundDecimal(total, 2) + 0.0;
}

double MatchResults::teamTotal(int team) const { return totalWith(team, -1, std::nullopt); }

std::vector<TotalLine> MatchResults::totalsList() const {
    int teams = std::clamp<int>(event().NumTeams, 0, events::kMaxTeams);
    // The count is the larger of NumTeams and every team number seated in the grid, capped at
    // kMaxTeams.
    for (const auto& rw : rows_) teams = std::max({teams, rw.team1, rw.team2});
    teams = std::min(teams, events::kMaxTeams);
    std::vector<TotalLine> out;
    for (int team = 1; team <= teams; ++team) out.push_back({team, teamTotal(team)});
    return out;
}

bool MatchResults::roundComplete(int r) const {
    // A row without two teams counts as complete; the others need result2.
    if (r == round_) {
        // The round shown: its grid, which is stored only when the round changes or on "OK".
        return std::all_of(rows_.begin(), rows_.end(),
                           [](const MatchRow& rw) { return !rw.hasTeams() || rw.result2.has_value(); });
    }
    // Rounds not shown are judged from the stored records.
    return events::missingResults(open_.store(), slot_, r) == 0;
}

RoundInfo MatchResults::roundInfo() const {
    const auto& ev = event();
    RoundInfo info;
    info.totalRounds = ev.NumRounds;
    info.assignedRounds = std::min<int>(ev.CurrentRound, events::kMaxRounds);
    // playedRounds stops at the first incomplete round: rounds 1 and 2 complete and 3 incomplete
    // give 2, even if round 4 is complete.
    for (int k = 1; k <= info.assignedRounds && roundComplete(k); ++k) info.playedRounds = k;
    if (impsMode()) {
        int highest = 0;
        for (const auto& rw : rows_)
            for (const auto& v : {rw.result1, rw.result2})
                if (v) highest = std::max(highest, static_cast<int>(std::lround(std::fabs(*v))));
        info.highestImps = highest;
    }
    return info;
}

std::vector<std::pair<std::string, std::string>> RoundInfo::lines() const {
    std::vector<std::pair<std::string, std::string>> out{{"Total Rounds", std::to_string(totalRounds)},
                                                         {"Played Rounds", std::to_string(playedRounds)},
                                                         {"Assigned Rounds", std::to_string(assignedRounds)}};
    // The "Highest IMPs" line appears only in IMPs mode.
    if (highestImps) out.emplace_back("Highest IMPs", std::to_string(*highestImps));
    return out;
}

AwaitedList MatchResults::missingScores() const {
    AwaitedList list;
    bool australian = event().Australian != 0;
    std::vector<std::pair<int, int>> pairs;
    for (const auto& rw : rows_) {
        // Only rows with two teams and no second result are awaited.
        if (!rw.hasTeams() || rw.result2) continue;
        // Australian events list team pairs sorted by first team, e.g. "3/8"; others list "section
        // Table n" in grid order.
        if (australian)
            pairs.emplace_back(rw.team1, rw.team2);
        else
            list.items.push_back(rw.section + " Table " + std::to_string(rw.table));
    }
    if (australian) {
        std::sort(pairs.begin(), pairs.end());
        for (auto [a, b] : pairs) list.items.push_back(std::to_string(a) + "/" + std::to_string(b));
    }
    // The head counts the items listed, e.g. "Await 3 Scores".
    list.head = "Await " + std::to_string(list.items.size()) + " Scores";
    return list;
}

// ---------------------------------------------------------------------------------------------
// The grid as text

std::string MatchResults::formatValue(double v) {
    // Whole values print without decimals: 12.0 gives "12".
    if (isWhole(v)) return std::to_string(std::lround(v));
    std::string s = app::formatFixed(v, 2);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Trailing zeros are trimmed, then a bare point: "12.50" gives "12.5".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::vector<std::string> MatchResults::columnHeads() const {
    std::vector<std::string> heads{"Section", "Table", "Team", "Team"};
    if (impsMode()) {
        // IMPs mode shows one VP column holding both sides' VPs, then two IMP columns.
        heads.insert(heads.end(), {"VPs", "IMPs", "IMPs"});
    } else {
        std::string label = resultLabel(unit());
        heads.insert(heads.end(), {label, label});
    }
    return heads;
}

std::vector<std::string> MatchResults::rowCells(int index) const {
    const MatchRow& rw = row(index);
    auto team = [](int t) { return t > 0 ? std::to_string(t) : std::string(); };
    auto value = [](const std::optional<double>& v) { return v ? formatValue(*v) : std::string(); };
    std::vector<std::string> cells{rw.section, std::to_string(rw.table), team(rw.team1), team(rw.team2)};
    if (impsMode()) {
        // The VP cell is filled only when both sides' VPs exist, e.g. "15.5 - 4.5".
        std::string vps = rw.vps1 && rw.vps2 ? formatValue(*rw.vps1) + " - " + formatValue(*rw.vps2) : "";
        cells.insert(cells.end(), {vps, value(rw.result1), value(rw.result2)});
    } else {
        cells.insert(cells.end(), {value(rw.result1), value(rw.result2)});
    }
    return cells;
}

// ---------------------------------------------------------------------------------------------
// OK and Cancel

void MatchResults::ok() {
    // The grid must be written into the records before the event is saved, or the save would miss
    // the round shown.
    storeResults();
    events::saveEvent(open_.store(), slot_);
    app::write(settings_, app::settings::kMatchResultsBigScreen, bigScreen);
}

app::Step<> MatchResults::cancel(const app::Answers& answers) {
    // Anything other than a Yes returns here without changing any state.
    if (auto stop = app::unlessYes(answers, {"cancel", kConfirmCancel})) return *stop;
    // Reloading drops the grid and every result stored by round changes since the event was last
    // saved.
    events::loadEvent(open_, slot_);
    // round_ is zeroed so a later chooseRound does not store the discarded grid.
    round_ = 0;
    rows_.clear();
    selection_.reset();
    bigScreenLines_.clear();
    return app::Outcome::done();
}

}  // namespace kestrova::entry
