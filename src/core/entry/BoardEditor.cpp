#include "entry/BoardEditor.h"

#include <algorithm>

#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "scoring/Scores.h"

namespace kestrova::entry {

using namespace scoring;
using Kind = ParsedEntry::Kind;

namespace {

const char* kSection = "Scoring";

}  // namespace

EntrySettings EntrySettings::load(app::SettingsStore& st) {
    EntrySettings s;
    s.omitLastZero = st.getInt(app::kVortell, kSection, "NoTrailZeros", 0) == 1;
    s.autoNextTable = st.getInt(app::kVortell, kSection, "AutoBoard", 0) == 1;
    s.omitVulCheck = st.getInt(app::kVortell, kSection, "OmitVulCheck", 0) == 1;
    s.usStyle = st.getInt(app::kVortell, kSection, "USStyle", 0) == 1;
    return s;
}

void EntrySettings::save(app::SettingsStore& st) const {
    st.saveInt(app::kVortell, kSection, "NoTrailZeros", omitLastZero ? 1 : 0);
    st.saveInt(app::kVortell, kSection, "AutoBoard", autoNextTable ? 1 : 0);
    st.saveInt(app::kVortell, kSection, "OmitVulCheck", omitVulCheck ? 1 : 0);
    st.saveInt(app::kVortell, kSection, "USStyle", usStyle ? 1 : 0);
}

BoardEditor::BoardEditor(app::Context& ctx, events::OpenEvent& open, TableView& view)
    : settings(EntrySettings::load(ctx.settings)), ctx_(ctx), open_(open), view_(view) {
    save = [this](const std::vector<int>& slots) { open_.store().saveSlots(slots); };
}

const BoardEditor::LastEntry* BoardEditor::last() const {
    return last_ && lastChoice_ == view_.choiceCount() ? &*last_ : nullptr;
}

EntryResult BoardEditor::refuse(const std::string& message) const {
    EntryResult r;
    r.message = message;
    r.row = view_.cursorRow();
    return r;
}

EntryResult BoardEditor::enter(const std::string& text) {
    EntryResult r;
    r.row = view_.cursorRow();
    const int row = view_.cursorRow();
    const ScoreRow* board = view_.cursorBoard();
    const int boards = static_cast<int>(view_.rows().size());
    const int shown = board ? board->shownBoard : 0;
    // Enter on an empty box repeats the last entry on a board without a score.
    const bool repeat = board && !board->scored && app::trim(text).empty();
    auto parsed = parseEntry(repeat ? "R" : text, shown, settings.options());
    if (!board && !(parsed && (parsed->kind == Kind::NextTable || parsed->kind == Kind::PreviousTable)))
        return r;
    if (!parsed) return refuse(parsed.refusal().message);

    LastEntry e;
    switch (parsed->kind) {
        case Kind::Move:
            view_.setCursorRow((row + 1) % boards);
            r.row = view_.cursorRow();
            return r;
        case Kind::NextTable:
        case Kind::PreviousTable:
            view_.stepTable(parsed->kind == Kind::NextTable);
            r.row = view_.cursorRow();
            return r;
        case Kind::ArrowSwitch: {
            if (!ctx_.prompter.yes("Pls confirm Arrowswitch")) return r;
            auto& cell =
                open_.store().slot(view_.componentSlot()).boards.at(board->storedBoard, view_.table());
            std::swap(cell.NSTeam, cell.EWTeam);
            view_.UpdateTable();
            saveChosen();
            r.stored = true;
            r.row = view_.cursorRow();
            return r;
        }
        case Kind::ShowWeighted: {
            auto& rec = open_.store().slot(view_.componentSlot());
            std::string m = SplitScoreShow(rec.event, board->storedBoard, view_.table(), panel);
            if (!m.empty()) ctx_.prompter.message(m, app::Icon::Information);
            return r;
        }
        case Kind::Repeat:
            if (!last()) return r;  // nothing to repeat yet
            if (!last()->weighted) {
                e = *last();
                if (classifyScore(e.score) == ScoreKind::Actual)
                    if (auto bad = illegalScore(e.score, shown, settings.omitVulCheck))
                        return refuse(bad->message);
                break;
            }
            [[fallthrough]];
        case Kind::Weighted: {
            auto& rec = open_.store().slot(view_.componentSlot());
            auto out = SplitScoreSet(rec.event, board->storedBoard, view_.table(), settings.omitVulCheck,
                                     panel, shown);
            if (!out.ok()) return refuse(out.message);
            e.score = static_cast<int>(app::parseInt(out.scoreText).value_or(Unscored));
            e.weighted = true;
            break;
        }
        case Kind::Delete:
            e.score = Unscored;
            break;
        case Kind::Score:
            e.score = parsed->score;
            e.contract = parsed->contract;
            e.declarer = parsed->declarer;
            e.lead = parsed->lead;
            e.result = parsed->result;
            break;
    }

    store(row, e, parsed->kind != Kind::Delete);
    r.stored = true;
    if (settings.autoNextTable) autoNext();
    const int now = static_cast<int>(view_.rows().size());
    if (now > 0) view_.setCursorRow((row + 1) % now);
    r.row = view_.cursorRow();
    return r;
}

void BoardEditor::store(int row, const LastEntry& e, bool remember) {
    int slot = view_.componentSlot();
    if (row < 0 || row >= static_cast<int>(view_.rows().size()) || !slot) return;
    const int board = view_.rows()[static_cast<size_t>(row)].storedBoard;
    if (!board) return;
    const int table = view_.table();
    auto& rec = open_.store().slot(slot);
    auto& cc = rec.contracts.at(board, table);
    cc.NSScore = static_cast<int16_t>(e.score);
    cc.Contract = static_cast<uint8_t>(EncodeContract(e.contract));
    cc.Declarer = e.declarer.empty() ? ' ' : e.declarer[0];
    cc.Lead = static_cast<uint8_t>(LeadIndex(e.lead));
    rec.boards.at(board, table).ResultFlag = static_cast<uint8_t>(ResultIndex(e.result));
    if (!e.weighted) SplitScoreDelete(rec.event, board, table);
    if (remember) {
        last_ = e;
        lastChoice_ = view_.choiceCount();
    }
    view_.UpdateTable();
    saveChosen();
}

void BoardEditor::saveChosen() {
    if (save) save(view_.changedSlots());
}

void BoardEditor::autoNext() {
    auto ts = view_.tables();
    if (ts.empty()) return;
    const auto& rec = open_.store().slot(view_.componentSlot());
    const int table = view_.table(), round = view_.round();
    int len = boardBlock(rec.event, table, round).count;
    auto it = std::find(ts.begin(), ts.end(), table);
    size_t start = it == ts.end() ? 0 : static_cast<size_t>(it - ts.begin());
    for (size_t n = 0; n < ts.size(); ++n) {
        int t = ts[(start + n) % ts.size()];
        if (t > events::kMaxTables) continue;
        int first = events::tableMatch(rec.event, t, round).firstBoard;
        if (first <= 0) continue;
        bool open = false;
        for (int j = first; j < first + len && j <= events::kMaxBoards; ++j)
            if (rec.contracts.at(j, t).NSScore == Unscored) open = true;
        if (!open) continue;
        if (t == table) return;
        if (ctx_.prompter.yes("Move to next unscored Table?")) view_.selectTable(t);
        return;
    }
    ctx_.prompter.message(
        "All Tables in Section " + view_.sectionName() + " scored for Round " + std::to_string(round),
        app::Icon::Information);
}

bool BoardEditor::clearScores() {
    if (!ctx_.prompter.yes("Pls confirm you want to clear all the displayed scores?")) return false;
    int slot = view_.componentSlot();
    if (!slot) return false;
    const int table = view_.table();
    auto& rec = open_.store().slot(slot);
    auto blk = boardBlock(rec.event, table, view_.round());
    for (int j = blk.first; blk.count > 0 && j < blk.first + blk.count; ++j) {
        SplitScoreDelete(rec.event, j, table);
        auto& cc = rec.contracts.at(j, table);
        cc.NSScore = Unscored;
        cc.Contract = 0;
        cc.Declarer = ' ';
        cc.Lead = 0;
        rec.boards.at(j, table).ResultFlag = 0;
    }
    view_.UpdateTable();
    saveChosen();
    return true;
}

MatchAdjustOutcome BoardEditor::chooseAdjust(const std::string& nsValue, const std::string& ewValue) {
    MatchAdjustOutcome out;
    if (!view_.adjustListsShown()) return out;
    MatchAdjustPanel p = view_.adjustPanel();
    p.table = view_.table();
    p.round = view_.round();
    p.nsAdjust = nsValue;
    p.ewAdjust = ewValue;
    auto& rec = open_.store().slot(view_.componentSlot());
    const auto& m = view_.match();
    out = MatchAdjustSet(rec.event, p, m.nsVPs - m.nsAdjust, m.ewVPs - m.ewAdjust, view_.adjustMax());
    view_.UpdateTable();
    if (out.changed) saveChosen();
    return out;
}

void BoardEditor::returnToMenu() {
    settings.save(ctx_.settings);
    view_.rememberChoice(ctx_.settings);
    events::saveEvent(open_.store(), open_.slot());
}

}  // namespace kestrova::entry
