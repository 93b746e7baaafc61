/*
 * Keeps the score view's choices and builds what it shows from the open event. The choices are the
 * session, the component (section) by its 1-based position in the list in force, the table and the
 * round. updateTable reads the chosen component's stored boards and contracts into the score grid,
 * writes the match into the shared Standings and fills the info grid and adjustment panel from the
 * result. Each chooser ends by redrawing and putting the cursor on the first unscored row.
 * choices_ counts the choices that may change the table in front of the scorer.
 */
#include "entry/TableView.h"

#include <algorithm>
#include <cmath>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"

namespace kestrova::entry {

using namespace scoring;
using namespace standings;

namespace {

std::string twoDecimals(float v) { return app::formatFixed(v, 2); }

// Shows a whole number without decimals when within 0.005 of it, else two decimals: 12.004 gives
// "12", 12.5 gives "12.50".
std::string vpsText(float v) {
    double whole = std::round(v);
    return std::fabs(v - whole) < 0.005 ? app::formatFixed(whole, 0) : app::formatFixed(v, 2);
}

}  // namespace

TableView::TableView(app::Context& ctx, events::OpenEvent& open, standings::Standings& standings)
    : ctx_(ctx), open_(open), standings_(standings) {
    // Nothing else is set up without an open event, so construction stops here with an exception.
    if (open_.slot() == 0) throw app::KestrovaError("No event is open");
    const auto& ev = open_.event();
    // With no maximum for this method and scale, adjustItems_ stays empty, which hides the
    // adjustment lists. The warning is kept in opened_ and construction goes on.
    if (auto max = matchAdjustMax(ev.ScoringMethod, ev.VPScale)) {
        adjustMax_ = *max;
        adjustItems_ = matchAdjustItems(*max);
    } else {
        opened_ = app::Outcome::refused(app::Reason::Invalid, "Unrecognised VP Scale?");
    }
    auto& st = ctx_.settings;
    // The stored session is used only when it is among those offered; otherwise the first offered,
    // or 1 when none are.
    int s = app::read(st, app::settings::kLastEnteredSession);
    auto ss = sessions();
    int session = ss.empty() ? 1 : ss.front();
    if (std::find(ss.begin(), ss.end(), s) != ss.end()) session = s;
    open_.setSession(session);
    std::string last = app::read(st, app::settings::kLastEnteredSection);
    // selectSection calls selectComponent when it finds the name, so either branch fills the table
    // and round and redraws.
    if (last.empty() || !selectSection(last)) selectComponent(1);
}

std::vector<int> TableView::sessions() const {
    const auto& ev = open_.event();
    std::vector<int> out;
    if (ev.EventKind == events::kKindMultiSession) {
        for (int s = 1; s <= ev.NumSessions; ++s) out.push_back(s);
    } else {
        // A session number below 1 is offered as 1.
        out.push_back(std::max<int>(ev.SessionNo, 1));
    }
    return out;
}

void TableView::selectSession(int session) {
    open_.setSession(session);
    selectComponent(1);
}

std::vector<int> TableView::componentList() const { return open_.sessionComponents(); }

std::vector<std::string> TableView::sections() const {
    std::vector<std::string> out;
    for (int slot : componentList()) out.push_back(open_.store().slot(slot).event.SectionName);
    return out;
}

int TableView::componentSlot() const {
    auto list = componentList();
    // 0 stands for "no component", for example when the list in force is empty.
    if (comp_ < 1 || comp_ > static_cast<int>(list.size())) return 0;
    return list[static_cast<size_t>(comp_ - 1)];
}

const events::EventRecord& TableView::componentRecord() const {
    return open_.store().slot(componentSlot()).event;
}

std::string TableView::sectionName() const { return componentSlot() ? componentRecord().SectionName : ""; }

int TableView::partnerPosition() const {
    int n = static_cast<int>(componentList().size());
    // Components pair up in list order, 1 with 2 and 3 with 4: position 3 gives 4 and 4 gives 3.
    // The last of an odd count has no partner and gives 0.
    int g = (comp_ % 2 == 1) ? comp_ + 1 : comp_ - 1;
    return (g >= 1 && g <= n) ? g : 0;
}

bool TableView::selectSection(const std::string& name) {
    auto names = sections();
    for (size_t i = 0; i < names.size(); ++i) {
        // Names match after trimming both sides, ignoring case.
        if (app::iequals(app::trim(names[i]), app::trim(name))) {
            selectComponent(static_cast<int>(i) + 1);
            return true;
        }
    }
    return false;
}

void TableView::selectComponent(int position) {
    int n = static_cast<int>(componentList().size());
    // With no components the clamp range is 0..0, so comp_ becomes 0 and componentSlot() gives 0.
    comp_ = std::clamp(position, n > 0 ? 1 : 0, n);
    fillTableAndRound();
}

std::vector<int> TableView::tables() const {
    std::vector<int> out;
    if (!componentSlot()) return out;
    const auto& c = componentRecord();
    int count = c.NumTables;
    // Australian components add half the component count as extra tables: 6 tables with 4
    // components give 8, capped at kMaxTables.
    if (c.Australian != 0) count += static_cast<int>(componentList().size()) / 2;
    for (int t = 1; t <= std::min(count, events::kMaxTables); ++t) out.push_back(t);
    return out;
}

std::vector<int> TableView::rounds() const {
    std::vector<int> out;
    if (!componentSlot()) return out;
    const auto& c = componentRecord();
    for (int r = std::max<int>(c.FirstRound, 1); r <= std::min<int>(c.LastRound, events::kMaxRounds); ++r)
        out.push_back(r);
    return out;
}

void TableView::fillTableAndRound() {
    auto ts = tables();
    auto rs = rounds();
    // A table or round still valid in the new component is kept; otherwise the first one, or 0
    // when there is none.
    if (std::find(ts.begin(), ts.end(), table_) == ts.end()) table_ = ts.empty() ? 0 : ts.front();
    if (std::find(rs.begin(), rs.end(), round_) == rs.end()) round_ = rs.empty() ? 0 : rs.front();
    // Counted as a choice even when the table number stays the same, because the component may
    // have changed.
    chosen();
    updateTable();
    cursor_ = firstUnscoredRow();
}

void TableView::selectTable(int table) {
    // Only a different table counts as a choice; changing the round never does.
    if (table != table_) chosen();
    table_ = table;
    updateTable();
    cursor_ = firstUnscoredRow();
}

void TableView::selectRound(int round) {
    round_ = round;
    updateTable();
    cursor_ = firstUnscoredRow();
}

app::Outcome TableView::selectAustralianTeam(int number) {
    const auto& ev = open_.event();
    auto list = componentList();
    int r = round_;
    // Numbers above the event's table count less the component count name triple-table teams, in
    // groups of three per even component. With extra 10, number 14 gives e=4, group 2, component
    // 4, and table TripleTable[r] + 0.
    int extra = ev.NumTables - static_cast<int>(list.size());
    if (number > extra) {
        int e = number - extra;
        int group = (e + 2) / 3;
        int k = 2 * group;
        if (k >= 1 && k <= static_cast<int>(list.size())) {
            const auto& c = open_.store().slot(list[static_cast<size_t>(k - 1)]).event;
            // The jump is taken only when that component has a triple-table start for the current
            // round; otherwise the plain search below runs.
            if (r >= 1 && r <= events::kMaxRounds && c.TripleTable[r] >= 1) {
                comp_ = k;
                table_ = c.TripleTable[r] + (e - 1) % 3;
                chosen();
                updateTable();
                cursor_ = firstUnscoredRow();
                return app::Outcome::done();
            }
        }
    }
    // Otherwise the first table, in any component whose round range covers the current round, with
    // `number` as its NS team is chosen. EW teams are not searched.
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& c = open_.store().slot(list[i]).event;
        if (r < c.FirstRound || r > c.LastRound) continue;
        for (int t = 1; t <= std::min<int>(c.NumTables, events::kMaxTables); ++t) {
            if (events::tableMatch(c, t, r).ns == number) {
                comp_ = static_cast<int>(i) + 1;
                table_ = t;
                chosen();
                updateTable();
                cursor_ = firstUnscoredRow();
                return app::Outcome::done();
            }
        }
    }
    // Nothing is changed when the team is not found.
    return app::Outcome::refused(app::Reason::NotFound, "Table unused", app::Icon::Information);
}

void TableView::setCursorRow(int row) {
    // An empty grid puts the cursor on 0.
    cursor_ = rows_.empty() ? 0 : std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
}

int TableView::firstUnscoredRow() const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].scored) return static_cast<int>(i);
    return 0;
}

std::vector<std::string> TableView::infoHeads() const {
    const bool pab = open_.event().ScoringMethod == MethodPointABoard;
    return {"", "TEAM", pab ? "MPs" : "IMPs", "VPs", "ADJ"};
}

void TableView::updateTable() {
    // Everything is reset first, so an early return leaves an empty score grid, blank NS/EW info
    // rows, a default match and a "0"/"0" panel for the current table and round.
    heads_.clear();
    rows_.clear();
    info_ = {InfoRow{"NS", "", "", "", ""}, InfoRow{"EW", "", "", "", ""}};
    match_ = MatchOutcome{};
    adjPanel_ = MatchAdjustPanel{table_, round_, "0", "0"};
    int slot = componentSlot();
    if (!slot || table_ < 1 || table_ > events::kMaxTables || round_ < 1 || round_ > events::kMaxRounds)
        return;
    auto& rec = open_.store().slot(slot);
    const auto& c = rec.event;
    const auto& ev = open_.event();
    const events::TableMatch m = events::tableMatch(c, table_, round_);
    // A team number of 0 or less means the side is empty; its team cell stays blank.
    int b = m.ns, d = m.ew;
    info_[0].team = b > 0 ? std::to_string(b) : "";
    info_[1].team = d > 0 ? std::to_string(d) : "";

    MatchComputation mc(open_.store(), open_.slot(), standings_);
    mc.setComponents(componentList());
    auto& s = standings_;
    // Score rows are built only when both sides have a team.
    if (b > 0 && d > 0) {
        bool pab = ev.ScoringMethod == MethodPointABoard;
        heads_ = {"Bd",
                  "Vul",
                  "Contract",
                  "By",
                  "Lead",
                  "NS+",
                  "NS-",
                  pab ? "NSPts" : "NSIMPs",
                  pab ? "EWPts" : "EWIMPs",
                  "Score"};
        auto blk = boardBlock(c, table_, round_);
        const auto& grid = s.boardImps(slot);
        for (int j = blk.first; blk.count > 0 && j < blk.first + blk.count; ++j) {
            mc.setBoardIMPs(j);
            ScoreRow row;
            row.storedBoard = j;
            row.shownBoard = shownBoardNumber(c, table_, round_, j);
            row.vul = vulShort(row.shownBoard);
            const auto& cc = rec.contracts.at(j, table_);
            const auto& bc = rec.boards.at(j, table_);
            std::string contract = contractText(cc.Contract);
            // A single blank from contractText or resultText means nothing stored and becomes
            // empty text.
            if (contract == " ") contract.clear();
            std::string result = resultText(bc.ResultFlag);
            if (result == " ") result.clear();
            row.contract = contract + result;
            row.by = cc.Declarer > ' ' ? std::string(1, cc.Declarer) : std::string();
            row.lead = app::trim(leadText(cc.Lead));
            int score = cc.NSScore;
            row.scored = score != Unscored;
            // An actual 0 shows as "Pass"/"Out". Positive scores go under NS+ and negative ones as
            // their size under NS-: -420 shows "420" under NS-.
            switch (classifyScore(score)) {
                case ScoreKind::NotScored:
                    break;
                case ScoreKind::Actual:
                    if (score == 0) {
                        row.nsPlus = "Pass";
                        row.nsMinus = "Out";
                    } else if (score > 0) {
                        row.nsPlus = std::to_string(score);
                    } else {
                        row.nsMinus = std::to_string(-score);
                    }
                    break;
                case ScoreKind::Weighted:
                    row.nsPlus = "Artf";
                    row.nsMinus = "Score";
                    break;
                case ScoreKind::Adjusted:
                    row.nsPlus = std::to_string(adjustedNSPercent(score)) + "%";
                    row.nsMinus = std::to_string(adjustedEWPercent(score)) + "%";
                    break;
                case ScoreKind::Invalid:
                    row.nsPlus = std::to_string(score);
                    break;
            }
            // The raw stored value is kept even for weighted and adjusted codes.
            if (row.scored) row.score = std::to_string(score);
            float nsI = grid.ns(j, table_), ewI = grid.ew(j, table_);
            // "A" marks a board whose stored NS team differs from the table's NS team this round.
            std::string arrow = bc.NSTeam != b ? "A" : "";
            if (nsI != events::kNoResult) row.nsImp = twoDecimals(nsI) + arrow;
            if (ewI != events::kNoResult) row.ewImp = twoDecimals(ewI) + arrow;
            rows_.push_back(row);
        }
    }
    int pos = comp_;
    mc.setComponents(componentList());
    bool longTriple = isTripleTable(c, table_, round_) && c.RoundTriple[round_] == 1;
    // Both teams' round VPs are cleared before the match is recomputed. For a long triple round
    // the EW team's entry is in the following round.
    if (b > 0 && b <= events::kMaxTeams) s.RoundVPs(round_, b) = 0;
    if (d > 0 && d <= events::kMaxTeams) s.RoundVPs(longTriple ? round_ + 1 : round_, d) = 0;
    match_ = mc.setMatchVPs(pos, table_, round_);
    // A bye shows only VPs; a full match also shows IMPs (or points) and needs both teams.
    if (match_.bye) {
        if (b > 0) info_[0].vps = vpsText(match_.nsVPs);
        if (d > 0) info_[1].vps = vpsText(match_.ewVPs);
    } else if (b > 0 && d > 0) {
        info_[0].mps = vpsText(match_.nsImps);
        info_[1].mps = vpsText(match_.ewImps);
        info_[0].vps = vpsText(match_.nsVPs);
        info_[1].vps = vpsText(match_.ewVPs);
    }
    // Adjustments are shown only when nonzero.
    if (match_.nsAdjust != 0) info_[0].adj = vpsText(match_.nsAdjust);
    if (match_.ewAdjust != 0) info_[1].adj = vpsText(match_.ewAdjust);
    if (adjustListsShown()) matchAdjustShow(c, adjPanel_, adjustMax_);
    // The cursor goes back to row 0 when the new grid is shorter than its old position.
    if (cursor_ >= static_cast<int>(rows_.size())) cursor_ = 0;
}

bool TableView::adjustListsShown() const {
    // Line-2 components and events with an unknown scale get no adjustment lists.
    return componentSlot() && componentRecord().LinePart != 2 && !adjustItems_.empty();
}

std::vector<MissingRow> TableView::missingScores(bool missingOnly, int round) const {
    std::vector<MissingRow> out;
    int position = 0;
    // position is 1-based in list order, the same numbering selectComponent takes.
    for (int slot : componentList()) {
        ++position;
        const auto& rec = open_.store().slot(slot);
        const auto& c = rec.event;
        for (int r = std::max<int>(c.FirstRound, 1); r <= std::min<int>(c.LastRound, events::kMaxRounds);
             ++r) {
            if (round != 0 && r != round) continue;
            for (int t = 1; t <= std::min<int>(c.NumTables, events::kMaxTables); ++t) {
                auto blk = boardBlock(c, t, r);
                if (blk.count == 0) continue;
                std::string triple;
                // RoundTriple 1 marks the long triple and 2 the short one; other values leave no
                // tag.
                if (blk.triple) triple = c.RoundTriple[r] == 1 ? " Lg" : c.RoundTriple[r] == 2 ? " Sh" : "";
                for (int j = blk.first; j < blk.first + blk.count; ++j) {
                    const auto& cell = rec.boards.at(j, t);
                    // Boards without both teams are not in play and are skipped whatever their
                    // score.
                    if (cell.NSTeam <= 0 || cell.EWTeam <= 0) continue;
                    if (missingOnly && rec.contracts.at(j, t).NSScore != Unscored) continue;
                    out.push_back({app::trim(c.SectionName) + " " + std::to_string(t), r, cell.NSTeam,
                                   cell.EWTeam, shownBoardNumber(c, t, r, j), triple, position, t});
                }
            }
        }
    }
    return out;
}

// Counts always use the chosen component's record.
std::pair<int, int> TableView::seatedAndUnscored(int t, int r) const {
    const auto& rec = open_.store().slot(componentSlot());
    const auto blk = boardBlock(rec.event, t, r);
    int seated = 0, unscored = 0;
    for (int j = blk.first; j < blk.first + blk.count; ++j) {
        const auto& cell = rec.boards.at(j, t);
        if (cell.NSTeam <= 0 || cell.EWTeam <= 0) continue;
        ++seated;
        if (rec.contracts.at(j, t).NSScore == Unscored) ++unscored;
    }
    return {seated, unscored};
}

void TableView::selectRoundInPlay() {
    if (!componentSlot()) return;
    const auto rs = rounds();
    const auto ts = tables();
    if (rs.empty() || ts.empty()) return;
    int round = rs.front();
    // The break ends only the table loop, so the scan goes on and the last round with any seated
    // board wins. With teams seated in rounds 1-3 of 1-5, round 3 is chosen.
    for (int r : rs)
        for (int t : ts)
            if (seatedAndUnscored(t, r).first > 0) {
                round = r;
                break;
            }
    int table = ts.front();
    // The first table of that round with an unscored board; the first table when every board is
    // scored.
    for (int t : ts)
        if (seatedAndUnscored(t, round).second > 0) {
            table = t;
            break;
        }
    if (table != table_) chosen();
    table_ = table;
    // selectRound stores the round, redraws and places the cursor.
    selectRound(round);
}

// The count only grows; callers compare it with an earlier value.
void TableView::chosen() { ++choices_; }

void TableView::stepTable(bool next) {
    auto ts = tables();
    if (ts.empty()) return;
    auto it = std::find(ts.begin(), ts.end(), table_);
    // A table not in the list counts as the first, so stepping from it lands on the second or the
    // last table.
    size_t i = it == ts.end() ? 0 : static_cast<size_t>(it - ts.begin());
    // Wraps both ways: next after the last gives the first, previous before the first gives the
    // last.
    i = next ? (i + 1) % ts.size() : (i + ts.size() - 1) % ts.size();
    selectTable(ts[i]);
}

const ScoreRow* TableView::cursorBoard() const {
    // Null when the table has no boards.
    if (cursor_ < 0 || cursor_ >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<size_t>(cursor_)];
}

std::vector<int> TableView::changedSlots() const {
    // The chosen slot comes first, then the partner's slot when there is one. With no component
    // the list holds only slot 0.
    std::vector<int> slots{componentSlot()};
    auto list = componentList();
    if (int g = partnerPosition()) slots.push_back(list[static_cast<size_t>(g - 1)]);
    return slots;
}

void TableView::rememberChoice(app::SettingsStore& settings) const {
    app::write(settings, app::settings::kLastEnteredSession, session());
    // The section is saved trimmed; the constructor's selectSection trims before comparing as
    // well.
    app::write(settings, app::settings::kLastEnteredSection, app::trim(sectionName()));
}

}  // namespace kestrova::entry
