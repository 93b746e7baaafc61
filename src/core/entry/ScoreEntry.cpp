/*
 * Drives score entry for one open event, from choosing what to show to storing what is typed. The
 * selection runs session, then component (section), then table and round. Each change ends in
 * UpdateTable, which rebuilds the board rows, team info and match outcome from the component's
 * stored contracts and the standings grid, and then the cursor moves to the first unscored row.
 * Typed text goes through typeEntry or keyPress into act, which turns it into a LastEntry. store
 * writes that into the component record, refreshes the display and saves the component slot
 * together with its partner slot. comp_, table_, round_, rows_, cursor_, last_ and match_ are
 * shared state that every selector and entry path reads and resets.
 */
#include "entry/ScoreEntry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"

namespace kestrova::entry {

using namespace scoring;
using namespace standings;

namespace {

// Settings section shared by loadSettings, saveSettings, the constructor's restore and
// returnToMenu, so saved values round-trip.
const char* kSection = "Scoring";

std::string twoDecimals(float v) { return app::formatFixed(v, 2); }

// Values within 0.005 of a whole number print with no decimals and all others print with two, e.g.
// 12.003 gives "12" and 11.5 gives "11.50".
std::string vpsText(float v) {
    double whole = std::round(v);
    return std::fabs(v - whole) < 0.005 ? app::formatFixed(whole, 0) : app::formatFixed(v, 2);
}

// One optional leading sign followed by at least one digit and nothing else: "-7" passes, while
// "+", "" and "12a" fail.
bool isPlainNumber(const std::string& s) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i >= s.size()) return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i), s.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Exactly two digits, a slash and two digits, e.g. "60/40"; "6/40" and "100/0" fail.
bool isAdjustedForm(const std::string& s) {
    return s.size() == 5 && s[2] == '/' && std::isdigit(static_cast<unsigned char>(s[0])) &&
           std::isdigit(static_cast<unsigned char>(s[1])) && std::isdigit(static_cast<unsigned char>(s[3])) &&
           std::isdigit(static_cast<unsigned char>(s[4]));
}

// Removes only space characters; tabs and other whitespace stay.
std::string withoutBlanks(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != ' ') r += c;
    return r;
}

}  // namespace

// Requires an open event (slot not 0) or throws. The default save callback stores the given slots
// through the open event's store; it is a public member and can be replaced.
ScoreEntry::ScoreEntry(app::Context& ctx, events::OpenEvent& open, standings::Standings& standings)
    : ctx_(ctx), open_(open), standings_(standings) {
    if (open_.slot() == 0) throw app::KestrovaError("No event is open");
    save = [this](const std::vector<int>& slots) { open_.store().saveSlots(slots); };
    loadSettings();
    const auto& ev = open_.event();
    // When no maximum is found for the scoring method and VP scale, only a warning is shown and
    // the adjust members are not set here.
    if (auto max = matchAdjustMax(ev.ScoringMethod, ev.VPScale)) {
        adjustMax_ = *max;
        adjustItems_ = matchAdjustItems(*max);
    } else {
        ctx_.prompter.message("Unrecognised VP Scale?", app::Icon::Warning);
    }
    auto& st = ctx_.settings;
    // A remembered session is used only if the event still has it; otherwise the first listed
    // session is used.
    int s = st.getInt(app::kVortell, kSection, "LastSession", 0);
    auto ss = sessions();
    int session = ss.empty() ? 1 : ss.front();
    if (std::find(ss.begin(), ss.end(), s) != ss.end()) session = s;
    open_.setSession(session);
    std::string last = st.get(app::kVortell, kSection, "LastSection", "");
    // Falls back to the first component when no section was remembered or the remembered name no
    // longer matches one.
    if (last.empty() || !selectSection(last)) selectComponent(1);
}

void ScoreEntry::loadSettings() {
    auto& st = ctx_.settings;
    omitLastZero = st.getInt(app::kVortell, kSection, "NoTrailZeros", 0) == 1;
    autoNextTable = st.getInt(app::kVortell, kSection, "AutoBoard", 0) == 1;
    omitVulCheck = st.getInt(app::kVortell, kSection, "OmitVulCheck", 0) == 1;
    usStyle = st.getInt(app::kVortell, kSection, "USStyle", 0) == 1;
}

void ScoreEntry::saveSettings() {
    auto& st = ctx_.settings;
    st.saveInt(app::kVortell, kSection, "NoTrailZeros", omitLastZero ? 1 : 0);
    st.saveInt(app::kVortell, kSection, "AutoBoard", autoNextTable ? 1 : 0);
    st.saveInt(app::kVortell, kSection, "OmitVulCheck", omitVulCheck ? 1 : 0);
    st.saveInt(app::kVortell, kSection, "USStyle", usStyle ? 1 : 0);
}

// A multi-session event lists 1..NumSessions, e.g. 3 gives {1,2,3}. Any other event lists just its
// SessionNo, raised to at least 1, so 0 gives {1}.
std::vector<int> ScoreEntry::sessions() const {
    const auto& ev = open_.event();
    std::vector<int> out;
    if (ev.EventKind == events::kKindMultiSession) {
        for (int s = 1; s <= ev.NumSessions; ++s) out.push_back(s);
    } else {
        out.push_back(std::max<int>(ev.SessionNo, 1));
    }
    return out;
}

// The component list depends on the session, so the selection restarts at the first component.
void ScoreEntry::selectSession(int session) {
    open_.setSession(session);
    selectComponent(1);
}

std::vector<int> ScoreEntry::componentList() const { return open_.sessionComponents(); }

std::vector<std::string> ScoreEntry::sections() const {
    std::vector<std::string> out;
    for (int slot : componentList()) out.push_back(open_.store().slot(slot).event.SectionName);
    return out;
}

// comp_ is a 1-based position in componentList; out of range gives 0, which callers treat as no
// component.
int ScoreEntry::componentSlot() const {
    auto list = componentList();
    if (comp_ < 1 || comp_ > static_cast<int>(list.size())) return 0;
    return list[static_cast<size_t>(comp_ - 1)];
}

// Does no range check of its own; the callers test componentSlot() first.
const events::EventRecord& ScoreEntry::componentRecord() const {
    return open_.store().slot(componentSlot()).event;
}

std::string ScoreEntry::sectionName() const { return componentSlot() ? componentRecord().SectionName : ""; }

// Components pair as 1-2, 3-4 and so on: an odd position's partner is the next one and an even
// position's is the previous one. With 3 components, position 3 points at 4, which does not exist,
// so the result is 0.
int ScoreEntry::partnerPosition() const {
    int n = static_cast<int>(componentList().size());
    int g = (comp_ % 2 == 1) ? comp_ + 1 : comp_ - 1;
    return (g >= 1 && g <= n) ? g : 0;
}

// Both names are trimmed and compared ignoring case, and the first match wins.
bool ScoreEntry::selectSection(const std::string& name) {
    auto names = sections();
    for (size_t i = 0; i < names.size(); ++i) {
        if (app::iequals(app::trim(names[i]), app::trim(name))) {
            selectComponent(static_cast<int>(i) + 1);
            return true;
        }
    }
    return false;
}

void ScoreEntry::selectComponent(int position) {
    int n = static_cast<int>(componentList().size());
    // Clamps to 1..n, or to 0 when the session has no components.
    comp_ = std::clamp(position, n > 0 ? 1 : 0, n);
    fillTableAndRound();
}

// When Australian is nonzero, one extra table is added for each pair of components, e.g. NumTables
// 6 with 4 components gives tables 1..8. The list is capped at kMaxTables.
std::vector<int> ScoreEntry::tables() const {
    std::vector<int> out;
    if (!componentSlot()) return out;
    const auto& c = componentRecord();
    int count = c.NumTables;
    if (c.Australian != 0) count += static_cast<int>(componentList().size()) / 2;
    for (int t = 1; t <= std::min(count, events::kMaxTables); ++t) out.push_back(t);
    return out;
}

// FirstRound..LastRound clipped to 1..kMaxRounds; empty when FirstRound exceeds LastRound.
std::vector<int> ScoreEntry::rounds() const {
    std::vector<int> out;
    if (!componentSlot()) return out;
    const auto& c = componentRecord();
    for (int r = std::max<int>(c.FirstRound, 1); r <= std::min<int>(c.LastRound, events::kMaxRounds); ++r)
        out.push_back(r);
    return out;
}

// Keeps the current table and round if the new component has them, and otherwise takes the first
// available one, or 0. last_ is dropped so that R cannot repeat an entry made on another
// component.
void ScoreEntry::fillTableAndRound() {
    auto ts = tables();
    auto rs = rounds();
    if (std::find(ts.begin(), ts.end(), table_) == ts.end()) table_ = ts.empty() ? 0 : ts.front();
    if (std::find(rs.begin(), rs.end(), round_) == rs.end()) round_ = rs.empty() ? 0 : rs.front();
    last_.reset();
    UpdateTable();
    cursor_ = firstUnscoredRow();
}

void ScoreEntry::selectTable(int table) {
    // last_ survives reselecting the same table, so R still repeats there.
    if (table != table_) last_.reset();
    table_ = table;
    UpdateTable();
    cursor_ = firstUnscoredRow();
}

void ScoreEntry::selectRound(int round) {
    round_ = round;
    UpdateTable();
    cursor_ = firstUnscoredRow();
}

// Numbers above extra (the event's NumTables minus the number of components) map onto triple
// tables in groups of three. The group picks the even component position k = 2*group, and the
// table is that component's TripleTable for the round plus (e-1)%3. Example: NumTables 10 and 4
// components give extra 6; number 8 gives e 2, group 1, k 2 and table TripleTable[r]+1. Otherwise
// each component playing the round is searched for a table whose NS team equals number.
bool ScoreEntry::selectAustralianTeam(int number) {
    const auto& ev = open_.event();
    auto list = componentList();
    int r = round_;
    int extra = ev.NumTables - static_cast<int>(list.size());
    if (number > extra) {
        int e = number - extra;
        int group = (e + 2) / 3;
        int k = 2 * group;
        if (k >= 1 && k <= static_cast<int>(list.size())) {
            const auto& c = open_.store().slot(list[static_cast<size_t>(k - 1)]).event;
            // TripleTable below 1 means no triple table this round, so the ordinary search below
            // runs instead.
            if (r >= 1 && r <= events::kMaxRounds && c.TripleTable[r] >= 1) {
                comp_ = k;
                table_ = c.TripleTable[r] + (e - 1) % 3;
                last_.reset();
                UpdateTable();
                cursor_ = firstUnscoredRow();
                return true;
            }
        }
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& c = open_.store().slot(list[i]).event;
        // Components that do not play the current round are skipped.
        if (r < c.FirstRound || r > c.LastRound) continue;
        for (int t = 1; t <= std::min<int>(c.NumTables, events::kMaxTables); ++t) {
            if (events::tableMatch(c, t, r).ns == number) {
                comp_ = static_cast<int>(i) + 1;
                table_ = t;
                last_.reset();
                UpdateTable();
                cursor_ = firstUnscoredRow();
                return true;
            }
        }
    }
    // Reached only when neither lookup found the number; the selection is left unchanged.
    ctx_.prompter.message("Table unused", app::Icon::Information);
    return false;
}

// An out-of-range row yields board 0, which store rejects.
int ScoreEntry::storedBoardOfRow(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return 0;
    return rows_[static_cast<size_t>(row)].storedBoard;
}

int ScoreEntry::shownBoardOfRow(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return 0;
    return rows_[static_cast<size_t>(row)].shownBoard;
}

void ScoreEntry::setCursorRow(int row) {
    cursor_ = rows_.empty() ? 0 : std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
}

// When every row is scored, or there are no rows, this returns 0 rather than a position past the
// end.
int ScoreEntry::firstUnscoredRow() const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].scored) return static_cast<int>(i);
    return 0;
}

// Resets all display state first, so an invalid component, table or round leaves an empty display.
// When both teams are present it builds one row per board of the block. Each row splits NSScore
// into the NS+ and NS- columns and reads IMPs or points from the standings grid. It then
// recomputes the match VPs and fills the info rows and the adjust panel.
void ScoreEntry::UpdateTable() {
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
    // b is the NS team and d the EW team; 0 means no team is seated.
    int b = m.ns, d = m.ew;
    info_[0].team = b > 0 ? std::to_string(b) : "";
    info_[1].team = d > 0 ? std::to_string(d) : "";

    MatchComputation mc(open_.store(), open_.slot(), standings_);
    mc.setComponents(componentList());
    auto& s = standings_;
    if (b > 0 && d > 0) {
        // Point-a-board events relabel the two per-board columns as points instead of IMPs.
        bool pab = ev.ScoringMethod == MethodPointABoard;
        heads_ = {"Bd",
                  "Vul",
                  "Contract",
                  "By",
                  "Lead",
                  "NS+",
                  "NS-",
                  pab ? "NSPts" : "NSImp",
                  pab ? "EWPts" : "EWImp",
                  "Score"};
        auto blk = boardBlock(c, table_, round_);
        const auto& grid = s.boardImps(slot);
        for (int j = blk.first; blk.count > 0 && j < blk.first + blk.count; ++j) {
            // Runs for each board before that board's grid cells are read further down.
            mc.SetBoardIMPs(j);
            ScoreRow row;
            row.storedBoard = j;
            row.shownBoard = shownBoardNumber(c, table_, round_, j);
            row.vul = vulShort(row.shownBoard);
            const auto& cc = rec.contracts.at(j, table_);
            const auto& bc = rec.boards.at(j, table_);
            std::string contract = contractText(cc.Contract);
            // A single space from these helpers means none, so it becomes an empty string.
            if (contract == " ") contract.clear();
            std::string result = resultText(bc.ResultFlag);
            if (result == " ") result.clear();
            row.contract = contract + result;
            row.by = cc.Declarer > ' ' ? std::string(1, cc.Declarer) : std::string();
            row.lead = app::trim(leadText(cc.Lead));
            int score = cc.NSScore;
            // scored depends only on NSScore differing from Unscored; classifyScore below decides
            // how the score is shown.
            row.scored = score != Unscored;
            switch (classifyScore(score)) {
                case ScoreKind::NotScored:
                    break;
                case ScoreKind::Actual:
                    // A zero score is a passed-out board and shows as "Pass" over "Out".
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
                    // An adjusted entry such as "60/40" (stored as AdjustedBase + 6040) shows as
                    // NS and EW percentages.
                    row.nsPlus = std::to_string(adjustedNSPercent(score)) + "%";
                    row.nsMinus = std::to_string(adjustedEWPercent(score)) + "%";
                    break;
                case ScoreKind::Invalid:
                    row.nsPlus = std::to_string(score);
                    break;
            }
            if (row.scored) row.score = std::to_string(score);
            float nsI = grid.ns(j, table_), ewI = grid.ew(j, table_);
            // "A" marks boards whose stored NS team differs from this table's NS team, as after an
            // "A" arrow switch.
            std::string arrow = bc.NSTeam != b ? "A" : "";
            if (nsI != events::kNoResult) row.nsImp = twoDecimals(nsI) + arrow;
            if (ewI != events::kNoResult) row.ewImp = twoDecimals(ewI) + arrow;
            rows_.push_back(row);
        }
    }
    int pos = comp_;
    mc.setComponents(componentList());
    // On the long leg of a triple table the EW team's VPs sit in the next round's slot, so that
    // slot is the one cleared.
    bool longTriple = isTripleTable(c, table_, round_) && c.RoundTriple[round_] == 1;
    // Clears this match's round VPs for both teams before SetMatchVPs fills match_.
    if (b > 0 && b <= events::kMaxTeams) s.RoundVPs(round_, b) = 0;
    if (d > 0 && d <= events::kMaxTeams) s.RoundVPs(longTriple ? round_ + 1 : round_, d) = 0;
    match_ = mc.SetMatchVPs(pos, table_, round_);
    // A bye shows only VPs. A played match shows its IMP totals in the mps column and its VPs.
    // When one team is missing and it is not a bye, nothing is shown.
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
    if (adjustListsShown()) MatchAdjustShow(c, adjPanel_, adjustMax_);
    // Keeps the cursor inside the rebuilt rows; the selectors then move it to the first unscored
    // row.
    if (cursor_ >= static_cast<int>(rows_.size())) cursor_ = 0;
}

// Components with LinePart 2, and scales with no adjust items, never show the adjust lists.
bool ScoreEntry::adjustListsShown() const {
    return componentSlot() && componentRecord().LinePart != 2 && !adjustItems_.empty();
}

MatchAdjustOutcome ScoreEntry::chooseAdjust(const std::string& nsValue, const std::string& ewValue) {
    MatchAdjustOutcome out;
    if (!adjustListsShown()) return out;
    adjPanel_.table = table_;
    adjPanel_.round = round_;
    adjPanel_.nsAdjust = nsValue;
    adjPanel_.ewAdjust = ewValue;
    auto& rec = open_.store().slot(componentSlot());
    // Passes VPs with the current adjustments removed, so MatchAdjustSet starts from the
    // unadjusted values and not from figures already adjusted once.
    out = MatchAdjustSet(rec.event, adjPanel_, match_.nsVPs - match_.nsAdjust, match_.ewVPs - match_.ewAdjust,
                         adjustMax_);
    for (const auto& m : out.messages) ctx_.prompter.message(m, app::Icon::Warning);
    UpdateTable();
    // The display is refreshed on every call, but saving happens only when something changed.
    if (out.changed) saveChosen();
    return out;
}

// Saves the current component's slot and, if there is one, its partner's slot.
void ScoreEntry::saveChosen() {
    std::vector<int> slots{componentSlot()};
    auto list = componentList();
    if (int g = partnerPosition()) slots.push_back(list[static_cast<size_t>(g - 1)]);
    if (save) save(slots);
}

// Marks the key as acted with a message and leaves the cursor where it is. typeEntry stops at such
// a result, and the message pops up only when showRefusals is set.
EntryResult ScoreEntry::refuse(const std::string& message) {
    if (showRefusals) ctx_.prompter.message(message, app::Icon::Warning);
    EntryResult r;
    r.acted = true;
    r.message = message;
    r.row = cursor_;
    return r;
}

EntryResult ScoreEntry::keyPress(const std::string& text, char key) {
    EntryResult r;
    r.row = cursor_;
    std::string t = app::trim(text);
    // Enter on blank text repeats the last entry (R) only on an unscored row; on a scored row it
    // just moves to the next row.
    if (key == '\r' || key == '\n') {
        if (t.empty()) {
            int row = cursor_;
            bool unscored = row < static_cast<int>(rows_.size()) && !rows_[static_cast<size_t>(row)].scored;
            return act(unscored ? "R" : "", true);
        }
        return act(t, true);
    }
    // A trailing sign after an unsigned number completes the entry: "100-" becomes "-100" and
    // "420+" becomes "420".
    if ((key == '-' || key == '+') && !t.empty() && isPlainNumber(t) && t[0] != '-' && t[0] != '+')
        return act(key == '-' ? "-" + t : t, true);
    // Shortcut keys act at once only when nothing has been typed yet, so the letters in "1N+1W"
    // are collected as text instead.
    if (t.empty()) {
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
        if (key == '.') return act("R", false);
        if (key == '*') return act("N", false);
        if (key == '/') return act("P", false);
        if (std::string("RNPDWSA").find(u) != std::string::npos && u != '\0')
            return act(std::string(1, u), false);
    }
    // Any other key is appended and returned unacted for the caller to keep.
    r.text = text + key;
    return r;
}

// Feeds each character through keyPress, gathering the unacted text and clearing it after each
// action. It stops at the first result that carries a message. Leftover text, or empty input, is
// finished with Enter. Example: "420+" gathers "420", and then '+' acts with "420".
EntryResult ScoreEntry::typeEntry(const std::string& typed) {
    std::string text;
    EntryResult r;
    r.row = cursor_;
    bool pending = false;
    for (char k : typed) {
        r = keyPress(text, k);
        if (r.acted) {
            text.clear();
            pending = false;
            if (!r.message.empty()) return r;
        } else {
            text = r.text;
            pending = true;
        }
    }
    if (pending || typed.empty()) r = keyPress(text, '\r');
    return r;
}

EntryResult ScoreEntry::enter(const std::string& entry) { return keyPress(entry, '\r'); }

// Only N and P work without a current board. Empty input moves the cursor to the next row,
// wrapping to 0. Every other input becomes a LastEntry that is checked, stored and followed by the
// cursor advancing.
EntryResult ScoreEntry::act(const std::string& rawEntry, bool /*fromEnter*/) {
    std::string entry = app::toUpper(app::trim(rawEntry));
    EntryResult r;
    r.acted = true;
    r.row = cursor_;
    int row = cursor_;
    bool hasBoard = row >= 0 && row < static_cast<int>(rows_.size());
    if (!hasBoard && entry != "N" && entry != "P") return r;
    if (entry.empty()) {
        if (hasBoard) cursor_ = (row + 1) % static_cast<int>(rows_.size());
        r.row = cursor_;
        return r;
    }
    auto ts = tables();
    if (entry == "N" || entry == "P") {
        if (ts.empty()) return r;
        auto it = std::find(ts.begin(), ts.end(), table_);
        size_t i = it == ts.end() ? 0 : static_cast<size_t>(it - ts.begin());
        // With tables {1,2,3}, N from table 3 gives (2+1)%3 = 0, which is table 1, and P from
        // table 1 gives (0+3-1)%3 = 2, which is table 3.
        i = entry == "N" ? (i + 1) % ts.size() : (i + ts.size() - 1) % ts.size();
        selectTable(ts[i]);
        r.row = cursor_;
        return r;
    }
    int board = storedBoardOfRow(row);
    int shown = shownBoardOfRow(row);
    int slot = componentSlot();
    auto& rec = open_.store().slot(slot);
    if (entry == "A") {
        // The swap changes only this board's cell, and only after confirmation.
        if (!ctx_.prompter.yes("Pls confirm Arrowswitch")) return r;
        auto& cell = rec.boards.at(board, table_);
        std::swap(cell.NSTeam, cell.EWTeam);
        UpdateTable();
        saveChosen();
        r.stored = true;
        r.row = cursor_;
        return r;
    }
    if (entry == "S") {
        std::string m = SplitScoreShow(rec.event, board, table_, panel);
        if (!m.empty()) ctx_.prompter.message(m, app::Icon::Information);
        return r;
    }
    LastEntry e;
    bool check = false;
    // R after a weighted entry reruns SplitScoreSet with the current panel, so the weighted score
    // is read again for this board.
    if (entry == "W" || (entry == "R" && last_ && last_->weighted)) {
        auto out = SplitScoreSet(rec.event, board, table_, omitVulCheck, panel, shown);
        if (!out.ok()) return refuse(out.message);
        // A score text that does not parse is stored as Unscored.
        e.score = static_cast<int>(app::parseInt(out.scoreText).value_or(Unscored));
        e.weighted = true;
    } else if (entry == "D") {
        // Delete stores Unscored with empty contract fields; store is told not to remember it, so
        // last_ still holds the previous entry.
        e.score = Unscored;
    } else if (entry == "R") {
        if (!last_) return r;  // nothing to repeat yet
        e = *last_;
        // A repeated actual score is checked again against this board's number.
        check = classifyScore(e.score) == ScoreKind::Actual;
    } else if (isAdjustedForm(entry)) {
        int nn = std::stoi(entry.substr(0, 2)), mm = std::stoi(entry.substr(3, 2));
        // Example: "60/40" gives AdjustedBase + 6040.
        e.score = AdjustedBase + 100 * nn + mm;
    } else if (isPlainNumber(entry)) {
        auto v = app::parseInt(entry);
        // Digits too many for a number, or for the added zero, make an illegal score as typed: no
        // typed number may wrap into a legal one.
        constexpr long kWidest = std::numeric_limits<long>::max() / 10;
        if (!v || (omitLastZero && (*v > kWidest || *v < -kWidest)))
            return refuse((omitLastZero ? entry + "0" : entry) + " is an Illegal Score");
        // With omitLastZero, a typed "42" becomes 420.
        const long score = omitLastZero ? *v * 10 : *v;
        if (score > MaxScore || score < -MaxScore)
            return refuse(std::to_string(score) + " is an Illegal Score");
        e.score = static_cast<int>(score);
        check = true;
    } else if (entry.size() >= 3 && std::isdigit(static_cast<unsigned char>(entry[0]))) {
        auto ce = scoreContractEntry(shown, withoutBlanks(entry), usStyle);
        if (!ce.message.empty()) return refuse(ce.message);
        e.score = ce.score;
        e.contract = ce.decoded.contract;
        e.declarer = ce.decoded.declarer;
        e.lead = ce.decoded.lead;
        e.result = ce.decoded.result;
        check = true;
    } else {
        return refuse("Invalid contract details");
    }
    if (check && (std::abs(e.score) > MaxScore || !Legal(e.score, shown, omitVulCheck)))
        return refuse(std::to_string(e.score) + " is an Illegal Score");

    store(row, e, entry != "D");
    r.stored = true;
    if (autoNextTable) autoNext();
    // The cursor moves to the next row and wraps to the first row after the last one.
    if (!rows_.empty()) cursor_ = (row + 1) % static_cast<int>(rows_.size());
    r.row = cursor_;
    return r;
}

// Writes the score, encoded contract, declarer (a space if none), lead and result for this board
// and table. Any non-weighted entry deletes the board's weighted split score. Returns false
// without touching anything when there is no board or component.
bool ScoreEntry::store(int row, const LastEntry& e, bool remember) {
    int board = storedBoardOfRow(row);
    int slot = componentSlot();
    if (!board || !slot) return false;
    auto& rec = open_.store().slot(slot);
    auto& cc = rec.contracts.at(board, table_);
    cc.NSScore = static_cast<int16_t>(e.score);
    cc.Contract = static_cast<uint8_t>(EncodeContract(e.contract));
    cc.Declarer = e.declarer.empty() ? ' ' : e.declarer[0];
    cc.Lead = static_cast<uint8_t>(LeadIndex(e.lead));
    rec.boards.at(board, table_).ResultFlag = static_cast<uint8_t>(ResultIndex(e.result));
    if (!e.weighted) SplitScoreDelete(rec.event, board, table_);
    if (remember) last_ = e;
    UpdateTable();
    saveChosen();
    return true;
}

// Searches the tables from the current one, wrapping round, for the first with an unscored board
// in this round, using the current table's block length for every table. It stays put if that
// table is the current one and asks before moving to any other. If none is found, it reports the
// round as fully scored.
void ScoreEntry::autoNext() {
    auto ts = tables();
    if (ts.empty()) return;
    const auto& rec = open_.store().slot(componentSlot());
    int len = boardBlock(rec.event, table_, round_).count;
    auto it = std::find(ts.begin(), ts.end(), table_);
    size_t start = it == ts.end() ? 0 : static_cast<size_t>(it - ts.begin());
    for (size_t n = 0; n < ts.size(); ++n) {
        int t = ts[(start + n) % ts.size()];
        if (t > events::kMaxTables) continue;
        int first = events::tableMatch(rec.event, t, round_).firstBoard;
        if (first <= 0) continue;
        bool open = false;
        // Also capped at kMaxBoards so that a block near the end stays in bounds.
        for (int j = first; j < first + len && j <= events::kMaxBoards; ++j)
            if (rec.contracts.at(j, t).NSScore == Unscored) open = true;
        if (!open) continue;
        if (t == table_) return;
        if (ctx_.prompter.yes("Move to next unscored Table?")) selectTable(t);
        return;
    }
    ctx_.prompter.message(
        "All Tables in Section " + sectionName() + " scored for Round " + std::to_string(round_),
        app::Icon::Information);
}

// Nothing changes unless the user confirms. Every board of the shown block is reset to Unscored,
// with its weighted split score removed as well.
bool ScoreEntry::clearScores() {
    if (!ctx_.prompter.yes("Pls confirm you want to clear all the displayed scores?")) return false;
    int slot = componentSlot();
    if (!slot) return false;
    auto& rec = open_.store().slot(slot);
    auto blk = boardBlock(rec.event, table_, round_);
    for (int j = blk.first; blk.count > 0 && j < blk.first + blk.count; ++j) {
        SplitScoreDelete(rec.event, j, table_);
        auto& cc = rec.contracts.at(j, table_);
        cc.NSScore = Unscored;
        cc.Contract = 0;
        cc.Declarer = ' ';
        cc.Lead = 0;
        rec.boards.at(j, table_).ResultFlag = 0;
    }
    UpdateTable();
    saveChosen();
    return true;
}

// Lists boards by component, round (0 means all rounds), table and board. missingOnly keeps only
// boards still Unscored, and triple tables are tagged " Lg" or " Sh" for RoundTriple 1 or 2.
std::vector<MissingRow> ScoreEntry::missingScores(bool missingOnly, int round) const {
    std::vector<MissingRow> out;
    for (int slot : componentList()) {
        const auto& rec = open_.store().slot(slot);
        const auto& c = rec.event;
        for (int r = std::max<int>(c.FirstRound, 1); r <= std::min<int>(c.LastRound, events::kMaxRounds);
             ++r) {
            if (round != 0 && r != round) continue;
            for (int t = 1; t <= std::min<int>(c.NumTables, events::kMaxTables); ++t) {
                auto blk = boardBlock(c, t, r);
                if (blk.count == 0) continue;
                std::string triple;
                if (blk.triple) triple = c.RoundTriple[r] == 1 ? " Lg" : c.RoundTriple[r] == 2 ? " Sh" : "";
                for (int j = blk.first; j < blk.first + blk.count; ++j) {
                    const auto& cell = rec.boards.at(j, t);
                    // Boards without both an NS and an EW team assigned are left out.
                    if (cell.NSTeam <= 0 || cell.EWTeam <= 0) continue;
                    if (missingOnly && rec.contracts.at(j, t).NSScore != Unscored) continue;
                    out.push_back({app::trim(c.SectionName) + " " + std::to_string(t), r, cell.NSTeam,
                                   cell.EWTeam, shownBoardNumber(c, t, r, j), triple});
                }
            }
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> ScoreEntry::helpRows() {
    std::vector<std::pair<std::string, std::string>> rows = {
        {"0", "Pass"},
        {"D", "Delete"},
        {"Enter, R or \".\"", "Repeat - (Enter only repeats if blank score)"},
        {"N or \"*\"", "Next Board in nonSwiss, Next Table in Swiss"},
        {"P or \"/\"", "Previous Table in Swiss"},
        {"A", "ArrowSwitches"},
        {"W", "Weighted Score (specified in Weighted Score Table)"},
        {"S", "Show Weighted Score (in Weighted Score Table)"},
        {"F", "Fouled Board (Pairs Only)"},
        {"420 or 420+", "Bridge Result of 420 to NS"},
        {"-100 or 100-", "Bridge result of 100 to EW"},
        {"50/50", "Av to Both Sides"},
        {"60/40", "Av+ to NS, Av- to EW"},
        {"<Level><Denomination><Result><Declarer><Optional Lead>", "  Spaces/Case ignored"},
        {"1N+1W6H", "1N by W, making 8 Tricks, 6H led"},
        {"4H=S AC", "4H by S, making 10 Tricks, AC led"},
        {"3Nx-2N", "3Nx by N, making 7 Tricks"},
        {"2S10E", "2S by E, making 10 Tricks"},
        {"6Dxx13W", "6Dxx by W, making 13 Tricks"},
        {"3NT**-2E", "3NTxx by E, making 7 Tricks"},
        {"US Style", ""},
        {"1N2N", "1N by N, making 8 Tricks"},
        {"4H4SS3", "4H by S, making 10 Tricks, S3 led"},
        {"6Dx-2N", "6Dx by N, making 10 Tricks"},
    };
    // Both columns get a leading space for display.
    for (auto& [a, b] : rows) {
        a = " " + a;
        b = " " + b;
    }
    return rows;
}

// Persists the entry options, the session and the trimmed section name for the constructor to
// restore next time, then saves the event.
void ScoreEntry::returnToMenu() {
    saveSettings();
    auto& st = ctx_.settings;
    st.saveInt(app::kVortell, kSection, "LastSession", session());
    st.save(app::kVortell, kSection, "LastSection", app::trim(sectionName()));
    events::saveEvent(open_.store(), open_.slot());
}

}  // namespace kestrova::entry
