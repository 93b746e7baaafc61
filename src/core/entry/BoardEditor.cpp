/*
 * Turns typed entries into board results at the table the view shows. `step` parses one entry and
 * acts on its kind. Before anything is written, `replacement` builds a Replace question whenever
 * the board already holds a different result. `store` then writes the contract cell and result
 * flag, remembers the entry for "R", refreshes the view and saves through the replaceable `save`
 * callback. `enterResults` runs `step` over a list with saving and auto-next switched off, and
 * puts back snapshots of the changed slots when an entry is refused or asks a question.
 * `clearScores`, `chooseAdjust` and `returnToMenu` work on the same table, its adjustments and the
 * stored ticks.
 */
#include "entry/BoardEditor.h"

#include <algorithm>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "scoring/Scores.h"

namespace kestrova::entry {

using namespace scoring;
using Kind = ParsedEntry::Kind;

// Each tick is read with its key from the setting keys, and `save` below writes the same four keys
// back. The constructor loads them once, so a later change in the store reaches an editor only
// through `settings`.
EntrySettings EntrySettings::load(app::SettingsStore& st) {
    EntrySettings s;
    s.omitLastZero = app::read(st, app::settings::kOmitTrailingZero);
    s.autoNextTable = app::read(st, app::settings::kMoveToNextTableAutomatically);
    s.omitVulCheck = app::read(st, app::settings::kOmitVulnerabilityCheck);
    s.usStyle = app::read(st, app::settings::kUsStyleScoreEntry);
    return s;
}

void EntrySettings::save(app::SettingsStore& st) const {
    app::write(st, app::settings::kOmitTrailingZero, omitLastZero);
    app::write(st, app::settings::kMoveToNextTableAutomatically, autoNextTable);
    app::write(st, app::settings::kOmitVulnerabilityCheck, omitVulCheck);
    app::write(st, app::settings::kUsStyleScoreEntry, usStyle);
}

// The default `save` writes the given slots through the open event's store; `enterResults` swaps
// it for a flag setter while a list runs.
BoardEditor::BoardEditor(app::Context& ctx, events::OpenEvent& open, TableView& view)
    : settings(EntrySettings::load(ctx.settings)), ctx_(ctx), open_(open), view_(view) {
    save = [this](const std::vector<int>& slots) { open_.store().saveSlots(slots); };
}

// The last entry counts only while the view's choiceCount still equals the value `store` recorded
// with it. After any other table choice, "R" has nothing to repeat.
const BoardEditor::LastEntry* BoardEditor::last() const {
    return last_ && lastChoice_ == view_.choiceCount() ? &*last_ : nullptr;
}

// A refusal leaves `stored` false and the cursor on its current row.
EntryResult BoardEditor::refuse(const std::string& message) const {
    EntryResult r;
    r.message = message;
    r.row = view_.cursorRow();
    return r;
}

// A contract or result code whose text is a single space is dropped. With neither, the output is
// only the score part, e.g. "NS 420" or "passed out" for an actual 0. Otherwise the declarer is
// added only when above a space and the lead only when not blank, then ", " before the score.
// Adjusted scores show both percentages, and any other kind shows the raw number.
std::string describeResult(int score, int contractCode, char declarer, int leadCode, int resultCode) {
    std::string contract = contractText(contractCode);
    std::string result = resultText(resultCode);
    std::string out = app::trim((contract == " " ? "" : contract) + (result == " " ? "" : result));
    if (!out.empty()) {
        if (declarer > ' ') out += " by " + std::string(1, declarer);
        const std::string lead = app::trim(leadText(leadCode));
        if (!lead.empty()) out += ", lead " + lead;
        out += ", ";
    }
    switch (classifyScore(score)) {
        case ScoreKind::Actual:
            out += score == 0 ? "passed out" : "NS " + std::to_string(score);
            break;
        case ScoreKind::Weighted:
            out += "a weighted score";
            break;
        case ScoreKind::Adjusted:
            out += std::to_string(adjustedNSPercent(score)) + "%/" +
                   std::to_string(adjustedEWPercent(score)) + "%";
            break;
        default:
            out += std::to_string(score);
            break;
    }
    return out;
}

// Gives nothing for an unscored board. A null `e` stands for a weighted-panel entry. A typed entry
// that matches the stored score, encoded contract, declarer, lead index and result index gives
// nothing, so retyping the same result asks nothing.
std::optional<EntryQuestion> BoardEditor::replacement(const ScoreRow& row, const LastEntry* e) const {
    const auto& rec = open_.store().slot(view_.componentSlot());
    const int table = view_.table();
    const auto& cc = rec.contracts.at(row.storedBoard, table);
    const auto& bc = rec.boards.at(row.storedBoard, table);
    if (cc.NSScore == Unscored) return std::nullopt;
    // The stored declarer is brought to a space when not above one, so it compares equal to an
    // empty typed declarer.
    const char declarer = cc.Declarer > ' ' ? cc.Declarer : ' ';
    EntryQuestion q;
    q.board = row.shownBoard;
    q.stored = describeResult(cc.NSScore, cc.Contract, declarer, cc.Lead, bc.ResultFlag);
    q.text = "Board " + std::to_string(row.shownBoard) + " at table " + std::to_string(table) +
             " of section " + app::trim(view_.sectionName()) + ", round " + std::to_string(view_.round()) +
             ", holds " + q.stored + ". ";
    if (!e) {
        // A weighted score typed over a weighted score is that score's panel being changed.
        if (classifyScore(cc.NSScore) == ScoreKind::Weighted) return std::nullopt;
        q.text += "Replace it with a weighted score?";
    } else if (e->score == Unscored) {
        q.text += "Delete it?";
    } else {
        const int contract = encodeContract(e->contract), lead = leadIndex(e->lead),
                  result = resultIndex(e->result);
        const char by = e->declarer.empty() ? ' ' : e->declarer[0];
        if (e->score == cc.NSScore && contract == cc.Contract && by == declarer && lead == cc.Lead &&
            result == bc.ResultFlag)
            return std::nullopt;
        q.text += "Replace it with " + describeResult(e->score, contract, by, lead, result) + "?";
    }
    return q;
}

EntryStep BoardEditor::step(const std::string& text, const EntryAnswers& answers) {
    EntryStep s;
    EntryResult& r = s.result;
    r.row = view_.cursorRow();
    const int row = view_.cursorRow();
    const ScoreRow* board = view_.cursorBoard();
    const int boards = static_cast<int>(view_.rows().size());
    const int shown = board ? board->shownBoard : 0;
    // Enter on an empty box repeats the last entry on a board without a score.
    const bool repeat = board && !board->scored && app::trim(text).empty();
    auto parsed = parseEntry(repeat ? "R" : text, shown, settings.options());
    // Without a cursor board, every entry other than next/previous table returns an empty step.
    if (!board && !(parsed && (parsed->kind == Kind::NextTable || parsed->kind == Kind::PreviousTable)))
        return s;
    if (!parsed) {
        r = refuse(parsed.refusal().message);
        return s;
    }

    LastEntry e;
    switch (parsed->kind) {
        case Kind::Move:
            // Wraps to row 0 after the last row; `boards` is not 0 here because a cursor board
            // exists.
            view_.setCursorRow((row + 1) % boards);
            r.row = view_.cursorRow();
            return s;
        case Kind::NextTable:
        case Kind::PreviousTable:
            view_.stepTable(parsed->kind == Kind::NextTable);
            r.row = view_.cursorRow();
            return s;
        case Kind::ArrowSwitch: {
            if (!answers.arrowSwitchConfirmed) {
                s.question =
                    EntryQuestion{EntryQuestion::Kind::ArrowSwitch, "Pls confirm Arrowswitch", 0, ""};
                return s;
            }
            // The switch swaps the NS and EW teams of this board's cell, with no Replace question.
            auto& cell =
                open_.store().slot(view_.componentSlot()).boards.at(board->storedBoard, view_.table());
            std::swap(cell.NSTeam, cell.EWTeam);
            view_.updateTable();
            saveChosen();
            r.stored = true;
            r.row = view_.cursorRow();
            return s;
        }
        case Kind::ShowWeighted: {
            auto& rec = open_.store().slot(view_.componentSlot());
            // Only fills the panel with the board's weighted score; a note is set only when the
            // call returns a message, and nothing is stored.
            std::string m = splitScoreShow(rec.event, board->storedBoard, view_.table(), panel);
            if (!m.empty()) s.note = m;
            return s;
        }
        case Kind::Repeat:
            // Enter on an empty box with nothing to repeat stores nothing; a typed "R" is refused.
            if (!last()) {
                if (!repeat) r = refuse("Invalid contract details");
                return s;
            }
            // A plain last entry is copied as it stands. An actual score is checked again on this
            // board, since the legality check takes the board number (vulnerability unless the
            // check is omitted). A weighted last entry falls through so the panel is written to
            // this board.
            if (!last()->weighted) {
                e = *last();
                if (classifyScore(e.score) == ScoreKind::Actual)
                    if (auto bad = illegalScore(e.score, shown, settings.omitVulCheck)) {
                        r = refuse(bad->message);
                        return s;
                    }
                break;
            }
            [[fallthrough]];
        case Kind::Weighted: {
            // Asked before the panel is written into the event's weighted scores.
            if (!answers.replaceConfirmed)
                if (auto q = replacement(*board, nullptr)) {
                    s.question = std::move(q);
                    return s;
                }
            auto& rec = open_.store().slot(view_.componentSlot());
            // This writes the panel into the event's weighted scores, which is why the Replace
            // question comes before it. A score text that is not a number becomes Unscored.
            auto out = splitScoreSet(rec.event, board->storedBoard, view_.table(), settings.omitVulCheck,
                                     panel, shown);
            if (!out.ok()) {
                r = refuse(out.message);
                return s;
            }
            e.score = static_cast<int>(app::parseInt(out.scoreText).value_or(Unscored));
            e.weighted = true;
            break;
        }
        case Kind::Delete:
            // The other fields stay empty, so `store` also clears the contract, declarer, lead and
            // result flag.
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
    // Weighted entries were asked before their panel was written, so only the others are asked
    // here.
    if (!e.weighted && !answers.replaceConfirmed)
        if (auto q = replacement(*board, &e)) {
            s.question = std::move(q);
            return s;
        }

    store(row, e);
    r.stored = true;
    // The row count is read again after storing; when it is 0 the cursor is left where `store` put
    // it.
    const int now = static_cast<int>(view_.rows().size());
    if (now > 0) view_.setCursorRow((row + 1) % now);
    r.row = view_.cursorRow();
    if (settings.autoNextTable) autoNext(s);
    return s;
}

void BoardEditor::store(int row, const LastEntry& e) {
    int slot = view_.componentSlot();
    // Nothing is written for a row out of range, no component slot, or a row with no stored board.
    if (row < 0 || row >= static_cast<int>(view_.rows().size()) || !slot) return;
    const int board = view_.rows()[static_cast<size_t>(row)].storedBoard;
    if (!board) return;
    const int table = view_.table();
    auto& rec = open_.store().slot(slot);
    auto& cc = rec.contracts.at(board, table);
    cc.NSScore = static_cast<int16_t>(e.score);
    cc.Contract = static_cast<uint8_t>(encodeContract(e.contract));
    cc.Declarer = e.declarer.empty() ? ' ' : e.declarer[0];
    cc.Lead = static_cast<uint8_t>(leadIndex(e.lead));
    rec.boards.at(board, table).ResultFlag = static_cast<uint8_t>(resultIndex(e.result));
    // A typed result or delete removes any weighted score split for this board and table, so no
    // old panel stays behind the new cell.
    if (!e.weighted) splitScoreDelete(rec.event, board, table);
    // Every entry stored is the one a repeat gives next, a delete too.
    last_ = e;
    lastChoice_ = view_.choiceCount();
    view_.updateTable();
    saveChosen();
}

void BoardEditor::saveChosen() {
    // Saves only the view's changed slots, and only when a `save` callback is set.
    if (save) save(view_.changedSlots());
}

// Walks the view's tables from the current one, wrapping, e.g. tables 1,2,3 with current 2 gives
// 2,3,1. Every table is checked for the same board count as the current table's block. Tables past
// kMaxTables or without a first board are skipped. The first table with an unscored board ends the
// walk, and it is offered only when it differs from the current table.
void BoardEditor::autoNext(EntryStep& s) const {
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
        // A board of this table still without a result: nothing is offered until it has one.
        if (t != table) s.nextTable = t;
        return;
    }
    // Reached only when every table walked has all its boards scored.
    s.note = "All Tables in Section " + view_.sectionName() + " scored for Round " + std::to_string(round);
}

app::Outcome replacementRefused(const EntryQuestion& question) {
    return app::Outcome::refused(
        app::Reason::NotAllowed,
        "Board " + std::to_string(question.board) + " holds " + question.stored + ". " + kStoredResultsKept);
}

BoardEditor::ResultsStep BoardEditor::enterResults(const std::vector<std::string>& entries,
                                                   const std::set<int>& replaceConfirmed) {
    using app::Reason;
    const int slot = view_.componentSlot();
    const int table = view_.table(), round = view_.round();
    const std::string section = app::trim(view_.sectionName());
    const auto refused = [](Reason why, std::string text) {
        return ResultsStep{app::Outcome::refused(why, std::move(text)), std::nullopt, 0};
    };
    if (!slot) return refused(Reason::NotFound, "No section is chosen");
    const int boards = static_cast<int>(view_.rows().size());
    // With no rows, any table of the component with a match separates "round not drawn in the
    // section" from "this table has no match".
    if (boards == 0) {
        const auto& c = view_.componentRecord();
        bool drawn = false;
        for (int t = 1; t <= std::clamp<int>(c.NumTables, 0, events::kMaxTables) && !drawn; ++t)
            drawn = events::tableMatch(c, t, round).firstBoard > 0;
        if (!drawn)
            return refused(Reason::NotAllowed,
                           "Round " + std::to_string(round) + " is not drawn in section " + section);
        return refused(Reason::NotFound, "Table " + std::to_string(table) + " of section " + section +
                                             " has no match in round " + std::to_string(round));
    }
    // The refusal names the first extra entry, e.g. 3 boards and 4 entries gives "entry 4 is"
    // followed by its text.
    if (static_cast<int>(entries.size()) > boards)
        return refused(Reason::Invalid, "Too many entries: table " + std::to_string(table) + " has " +
                                            std::to_string(boards) + " boards, entry " +
                                            std::to_string(boards + 1) + " is " +
                                            entries[static_cast<size_t>(boards)]);

    // The records as they were, to put back when an entry is refused; saved once when all are stored.
    const std::vector<int> slots = view_.changedSlots();
    std::vector<events::SlotRecords> before;
    for (int s : slots) before.push_back(open_.store().slot(s));
    const auto keptSave = save;
    const bool keptAutoNext = settings.autoNextTable;
    bool changed = false;
    // While the list runs, each step only flags a change. Auto-next is off so no table offer or
    // note interrupts the list; `restore` puts both back on every path.
    save = [&changed](const std::vector<int>&) { changed = true; };
    settings.autoNextTable = false;
    const auto restore = [&] {
        save = keptSave;
        settings.autoNextTable = keptAutoNext;
    };

    ResultsStep out{app::Outcome::done(), std::nullopt, 0};
    bool repeatable = false;  // an entry of this list that "R" repeats
    view_.setCursorRow(0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& text = entries[i];
        const ScoreRow& row = view_.rows()[i];
        auto parsed = parseEntry(text, row.shownBoard, settings.options());
        bool result = true;
        if (parsed) {
            switch (parsed->kind) {
                case Kind::Score:
                case Kind::Delete:
                    break;
                // An empty entry passes on a scored board, where step just moves on, or after an
                // earlier score or delete in the list, which step repeats. On an unscored board
                // with nothing earlier it is refused.
                case Kind::Move:  // an empty entry: a repeat on a board without a score
                    result = row.scored || repeatable;
                    break;
                case Kind::Repeat:
                    // "R" repeats only an entry of this list, never a last entry kept from before
                    // the list.
                    result = repeatable;
                    break;
                default:
                    result = false;
                    break;
            }
        }
        std::string refusal;
        if (!parsed) {
            refusal = parsed.refusal().message;
        } else if (!result) {
            refusal = "Invalid contract details";
        } else {
            EntryAnswers answers;
            answers.replaceConfirmed = replaceConfirmed.count(static_cast<int>(i)) > 0;
            EntryStep st = step(text, answers);
            if (st.question) {
                // Asked with the records as they were: nothing of the list is kept until it is answered.
                out = {app::Outcome::declined(), std::move(st.question), static_cast<int>(i)};
                break;
            }
            refusal = st.result.message;
        }
        if (!refusal.empty()) {
            // Only this message is given its place, e.g. entry 3 "XYZ" gives "Invalid contract
            // details (entry 3: XYZ)".
            if (refusal == "Invalid contract details")
                refusal += " (entry " + std::to_string(i + 1) + ": " + text + ")";
            out.outcome = app::Outcome::refused(Reason::Invalid, refusal);
            break;
        }
        if (parsed->kind == Kind::Score || parsed->kind == Kind::Delete) repeatable = true;
        // Sets the cursor to row i+1 whatever step did with it, so entry i+1 always lands on board
        // i+1.
        view_.setCursorRow(static_cast<int>(i + 1) % boards);
    }
    restore();
    if (!out.outcome.ok) {
        // Every snapshot slot is put back before the view is refreshed, so it shows the records as
        // they were.
        for (size_t k = 0; k < slots.size(); ++k) open_.store().slot(slots[k]) = before[k];
        view_.updateTable();
        return out;
    }
    // The restored `save` runs once, over all snapshot slots, and only if some entry was stored.
    if (changed && save) save(slots);
    return out;
}

app::Step<> BoardEditor::clearScores(const app::Answers& answers) {
    if (auto stop =
            app::unlessYes(answers, {"clear", "Pls confirm you want to clear all the displayed scores?"}))
        return *stop;
    int slot = view_.componentSlot();
    if (!slot) return app::Outcome::refused(app::Reason::NotFound, "");
    const int table = view_.table();
    auto& rec = open_.store().slot(slot);
    auto blk = boardBlock(rec.event, table, view_.round());
    // A block count of 0 clears nothing, yet the call still saves and reports done.
    for (int j = blk.first; blk.count > 0 && j < blk.first + blk.count; ++j) {
        splitScoreDelete(rec.event, j, table);
        auto& cc = rec.contracts.at(j, table);
        cc.NSScore = Unscored;
        cc.Contract = 0;
        cc.Declarer = ' ';
        cc.Lead = 0;
        rec.boards.at(j, table).ResultFlag = 0;
    }
    view_.updateTable();
    saveChosen();
    return app::Outcome::done();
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
    // The VPs passed exclude the current adjustments, so the chosen value replaces the old one
    // rather than adding to it; e.g. 12 NS VPs holding a 2 adjustment pass 10.
    out = matchAdjustSet(rec.event, p, m.nsVPs - m.nsAdjust, m.ewVPs - m.ewAdjust, view_.adjustMax());
    view_.updateTable();
    if (out.changed) saveChosen();
    return out;
}

void BoardEditor::returnToMenu() {
    // The ticks, the view's chosen session and section, and then the whole event are written.
    settings.save(ctx_.settings);
    view_.rememberChoice(ctx_.settings);
    events::saveEvent(open_.store(), open_.slot());
}

}  // namespace kestrova::entry
