// Board results stored at the table the view shows, and the view around them.
#include <gtest/gtest.h>

#include "EntryAsking.h"
#include "entry/BoardEditor.h"
#include "entry/TableView.h"
#include "events/EventDetails.h"
#include "events/EventRounds.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::test;
using entry::BoardEditor;
using entry::TableView;

namespace {

struct EntryWorld : ResultsWorld {
    std::unique_ptr<TableView> se;
    std::unique_ptr<BoardEditor> ed;
    EntryWorld() {
        build(4, 2, 4);
        assign(1, {{1, 2}, {3, 4}});
        se = std::make_unique<TableView>(ctx(), open(), w().standings());
        ed = std::make_unique<BoardEditor>(ctx(), open(), *se);
    }
    events::ContractCell& cell(int board, int table = 1, int line = 1) {
        return comp(line).contracts.at(board, table);
    }
    /// Enters on the row of stored board `board` of table 1, line A.
    entry::EntryResult type(int board, const std::string& typed) {
        se->setCursorRow(board - 1);
        return enter(typed);
    }
    entry::EntryResult enter(const std::string& typed, const std::function<void()>& shown = {}) {
        return entry::enterAsking(prompter, *ed, typed, shown);
    }
    app::Outcome enterResults(const std::vector<std::string>& entries) {
        return entry::enterResultsAsking(prompter, *ed, entries);
    }
    bool clearScores() {
        return app::runAsking(prompter, [&](const app::Answers& a) { return ed->clearScores(a); }).ok;
    }
};

}  // namespace

TEST(BoardEditor, AnAcceptedEntryIsStoredAndMovesOnARefusedOneStays) {
    struct Case {
        const char* typed;
        int board;
        bool omitLastZero, omitVulCheck;
        int stored;           // the score afterwards (1 = left unscored)
        const char* message;  // the refusal, "" when accepted
    };
    const Case cases[] = {
        {"42", 1, true, false, 420, ""},
        {"42", 1, false, false, 1, "42 is an Illegal Score"},
        {"620", 1, false, true, 620, ""},
        {"100-", 4, false, false, -100, ""},
        {"7S+1N", 1, false, false, 1, "Invalid contract details"},
    };
    EntryWorld ew;
    for (const auto& c : cases) {
        ew.cell(c.board).NSScore = events::kUnscored;
        ew.se->updateTable();
        ew.ed->settings.omitLastZero = c.omitLastZero;
        ew.ed->settings.omitVulCheck = c.omitVulCheck;
        auto r = ew.type(c.board, c.typed);
        EXPECT_EQ(ew.cell(c.board).NSScore, c.stored) << c.typed;
        EXPECT_EQ(r.message, c.message) << c.typed;
        EXPECT_EQ(r.stored, !*c.message) << c.typed;
        if (*c.message)
            EXPECT_EQ(r.row, c.board - 1) << "a refused entry stays on its row";
        else
            EXPECT_EQ(r.row, c.board % 4) << "an accepted entry moves on, wrapping at the end";
    }
    EXPECT_TRUE(ew.prompter.messages().empty()) << "refusals are the caller's to show";
}

// The command line's list of results for one table: only result forms, at most one per board, all
// stored or none, and saved once.
TEST(BoardEditor, AListOfResultsIsStoredWholeOrNotAtAll) {
    EntryWorld ew;
    int saves = 0;
    ew.ed->save = [&](const std::vector<int>&) { ++saves; };
    struct Case {
        int table, round;
        std::vector<std::string> entries;
        const char* refusal;
    };
    const Case refused[] = {
        {2, 1, {"P", "7NT=S"}, "Invalid contract details (entry 1: P)"},
        {1, 1, {"PASS", "1NT=N"}, "Invalid contract details (entry 1: PASS)"},
        {1, 1, {"420", "N"}, "Invalid contract details (entry 2: N)"},
        {1, 1, {"R"}, "Invalid contract details (entry 1: R)"},
        {1, 1, {"NP"}, "Invalid contract details (entry 1: NP)"},
        {1, 1, {"AA"}, "Invalid contract details (entry 1: AA)"},
        {1, 1, {"420", "-100", "A"}, "Invalid contract details (entry 3: A)"},
        {1, 1, {"W"}, "Invalid contract details (entry 1: W)"},
        {1, 1, {""}, "Invalid contract details (entry 1: )"},
        {1,
         1,
         {"420", "-100", "-50", "50", "3NT=N", "4S=N"},
         "Too many entries: table 1 has 4 boards, entry 5 is 3NT=N"},
        {1, 1, {"1NT=N", "R", "R", "420"}, "420 is an Illegal Score"},
        {3, 1, {"420"}, "Table 3 of section A has no match in round 1"},
        {1, 2, {"420"}, "Round 2 is not drawn in section A"},
    };
    const auto before = ew.comp(1).contracts;
    const auto partner = ew.comp(2).contracts;
    for (const auto& c : refused) {
        ew.se->selectRound(c.round);
        ew.se->selectTable(c.table);
        EXPECT_EQ(ew.enterResults(c.entries).message, c.refusal);
        EXPECT_TRUE(ew.comp(1).contracts == before && ew.comp(2).contracts == partner)
            << c.refusal << ": nothing is stored";
        EXPECT_EQ(ew.se->table(), c.table) << "the named table stays chosen";
    }
    EXPECT_EQ(saves, 0);

    ew.se->selectRound(1);
    ew.se->selectTable(1);
    ew.cell(4).NSScore = 420;
    ew.se->updateTable();
    // Board 4's result goes only when its delete is agreed to; a No keeps the whole list out.
    ew.prompter.no();
    EXPECT_EQ(ew.enterResults({"1NT=N", "R", "", "D"}).message,
              "Board 4 holds NS 420. Nothing was stored: the results are kept.");
    EXPECT_EQ(ew.prompter.questions().back(),
              "Board 4 at table 1 of section A, round 1, holds NS 420. Delete it?");
    EXPECT_EQ(ew.cell(1).NSScore, events::kUnscored);
    EXPECT_EQ(saves, 0);
    ew.prompter.yes();
    EXPECT_TRUE(ew.enterResults({"1NT=N", "R", "", "D"}));
    EXPECT_EQ(saves, 1);
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(ew.cell(b).NSScore, 90) << b;
    EXPECT_EQ(ew.cell(4).NSScore, events::kUnscored);
    // The same results again ask nothing; an empty entry leaves a scored board.
    EXPECT_TRUE(ew.enterResults({"1NT=N", "1NT=N", "", "D"}));
    ew.prompter.yes();
    EXPECT_TRUE(ew.enterResults({"", "-100"}));
    EXPECT_EQ(ew.prompter.questions().size(), 3u);
    EXPECT_EQ(ew.cell(1).NSScore, 90);
    EXPECT_EQ(ew.cell(2).NSScore, -100);
}

TEST(BoardEditor, AContractIsStoredWithItsCodes) {
    EntryWorld ew;
    ew.type(2, "4S=N");
    const auto& c = ew.cell(2);
    EXPECT_EQ(c.NSScore, 620);
    EXPECT_EQ(c.Contract, scoring::encodeContract("4S"));
    EXPECT_EQ(c.Declarer, 'N');
    EXPECT_EQ(ew.comp(1).boards.at(2, 1).ResultFlag, 14);
    const auto& row = ew.se->rows()[1];
    EXPECT_EQ(row.contract, "4S=");
    EXPECT_EQ(row.by, "N");
    EXPECT_EQ(row.nsPlus, "620");
    EXPECT_EQ(row.vul, "NS");
    // The entry was saved at once.
    auto onDisk = ew.store().readSlot(ew.ev().Components[1]);
    EXPECT_EQ(onDisk.contracts.at(2, 1).NSScore, 620);
}

TEST(TableView, AdjustedAndPassedOutBoardsShowTheirTexts) {
    EntryWorld ew;
    ew.type(1, "60/40");
    ew.type(2, "0");
    EXPECT_EQ(ew.se->rows()[0].nsPlus, "60%");
    EXPECT_EQ(ew.se->rows()[0].nsMinus, "40%");
    EXPECT_EQ(ew.se->rows()[1].nsPlus, "Pass");
    EXPECT_EQ(ew.se->rows()[1].nsMinus, "Out");
}

// The grids head their figures by what they count: IMPs, or in a point-a-board event board points
// (the info grid keeps "MPs", match points, for them).
TEST(TableView, TheInfoGridHeadsTheMatchFigureByWhatItCounts) {
    EntryWorld ew;
    using Heads = std::vector<std::string>;
    EXPECT_EQ(ew.se->infoHeads(), (Heads{"", "TEAM", "IMPs", "VPs", "ADJ"}));
    EXPECT_EQ(ew.se->scoreHeads().at(7), "NSIMPs");
    ew.ev().ScoringMethod = scoring::MethodPointABoard;
    ew.se->updateTable();
    EXPECT_EQ(ew.se->infoHeads(), (Heads{"", "TEAM", "MPs", "VPs", "ADJ"}));
    EXPECT_EQ(ew.se->scoreHeads().at(7), "NSPts");
}

TEST(BoardEditor, RepeatUntilAnotherTableIsChosen) {
    EntryWorld ew;
    ew.type(1, "110");
    EXPECT_EQ(ew.se->cursorRow(), 1);
    auto r = ew.enter("");
    EXPECT_TRUE(r.stored);
    EXPECT_EQ(ew.cell(2).NSScore, 110) << "an empty entry on an unscored board repeats";
    ew.enter("R");
    EXPECT_EQ(ew.cell(3).NSScore, 110) << "\"R\" repeats too";
    // An empty entry on a scored board only moves on.
    ew.se->setCursorRow(0);
    r = ew.enter("");
    EXPECT_FALSE(r.stored);
    EXPECT_EQ(r.row, 1);

    ew.se->selectTable(2);
    ew.se->setCursorRow(0);
    r = ew.enter("");
    EXPECT_FALSE(r.stored);
    EXPECT_EQ(ew.cell(1, 2).NSScore, 1) << "choosing another table forgets the last entry";
    ew.se->selectTable(1);
    r = ew.enter("R");
    EXPECT_FALSE(r.stored) << "and coming back does not bring it back";
    EXPECT_EQ(r.message, "Invalid contract details") << "a typed R with nothing to repeat says so";

    // A delete is the last entry too: Enter on the next unscored board repeats it, not the score
    // typed before it.
    ew.prompter.yes().yes();  // replacing 110, then deleting 120
    ew.se->setCursorRow(1);
    ew.enter("120");
    ew.se->setCursorRow(1);
    ew.enter("D");
    ASSERT_EQ(ew.cell(2).NSScore, 1);
    ew.se->setCursorRow(3);
    EXPECT_TRUE(ew.enter("").stored);
    EXPECT_EQ(ew.cell(4).NSScore, 1);
}

TEST(BoardEditor, DeleteAndArrowSwitch) {
    EntryWorld ew;
    ew.cell(1, 1, 2).NSScore = 420;  // the other table of the match
    ew.type(1, "450");
    EXPECT_EQ(ew.se->rows()[0].nsImp, "1.00");
    EXPECT_EQ(ew.se->rows()[0].ewImp, "-1.00");

    ew.prompter.no();
    ew.type(1, "A");
    EXPECT_EQ(ew.comp(1).boards.at(1, 1).NSTeam, 1) << "No keeps the seats";
    // The scorer switches the board at both tables of the match.
    auto& twin = ew.comp(2).boards.at(1, 1);
    std::swap(twin.NSTeam, twin.EWTeam);
    ew.prompter.yes();
    auto r = ew.type(1, "a");
    EXPECT_TRUE(r.stored);
    EXPECT_EQ(ew.prompter.questions().back(), "Pls confirm Arrowswitch");
    EXPECT_EQ(ew.comp(1).boards.at(1, 1).NSTeam, 2);
    EXPECT_EQ(ew.comp(1).boards.at(1, 1).EWTeam, 1);
    EXPECT_EQ(ew.se->rows()[0].nsImp, "1.00A");

    ew.prompter.yes();  // "... holds NS 450. Delete it?"
    ew.type(1, "D");
    EXPECT_EQ(ew.cell(1).NSScore, 1);
    EXPECT_TRUE(ew.se->rows()[0].nsImp.empty()) << "no result any more";
    EXPECT_EQ(ew.w().standings().boardImps(ew.ev().Components[1]).ns(1, 1), events::kNoResult);
}

// Typing over a board that holds a result: the same result again is no question; any other result, a
// delete or a weighted score stops at a question that names the board and what it holds, and stores
// only when it is answered Yes.
TEST(BoardEditor, AnEntryOverADifferentStoredResultAsksFirst) {
    const std::string holds = "Board 1 at table 1 of section A, round 1, holds 4S= by N, NS 420. ";
    struct Case {
        const char* typed;
        std::string question;  // "" when the entry is stored without one
        int stored;            // the score once it is stored
    };
    const Case cases[] = {
        {"4S=N", "", 420},
        {"4s = n", "", 420},
        {"", "", 420},  // Enter on a scored board moves on
        {"420", holds + "Replace it with NS 420?", 420},
        {"4S=S", holds + "Replace it with 4S= by S, NS 420?", 420},
        {"4S+1N", holds + "Replace it with 4S+1 by N, NS 450?", 450},
        {"4S=NAH", holds + "Replace it with 4S= by N, lead AH, NS 420?", 420},
        {"-50", holds + "Replace it with NS -50?", -50},
        {"0", holds + "Replace it with passed out?", 0},
        {"60/40", holds + "Replace it with 60%/40%?", 16040},
        {"D", holds + "Delete it?", 1},
        {"W", holds + "Replace it with a weighted score?", 8001},
        {"R", holds + "Replace it with NS 110?", 110},  // the entry typed last, on board 2
    };
    EntryWorld ew;
    ew.ed->panel.rows[0] = {100, "420", "Both"};
    for (const auto& c : cases) {
        // Board 1 holds 4S= by N; 110 on board 2 is the entry a repeat gives.
        auto& ev = ew.comp(1).event;
        scoring::splitScoreDelete(ev, 1, 1);
        ew.cell(1) = {};
        ew.cell(1).NSScore = 420;
        ew.cell(1).Contract = static_cast<uint8_t>(scoring::encodeContract("4S"));
        ew.cell(1).Declarer = 'N';
        ew.comp(1).boards.at(1, 1).ResultFlag = static_cast<uint8_t>(scoring::resultIndex("="));
        ew.se->setCursorRow(1);
        ASSERT_TRUE(ew.enter("110").stored);
        ew.se->setCursorRow(0);
        const auto held = ew.comp(1).contracts;

        auto s = ew.ed->step(c.typed, {});
        if (c.question.empty()) {
            EXPECT_FALSE(s.question) << c.typed << ": " << s.question->text;
            EXPECT_EQ(ew.cell(1).NSScore, c.stored) << c.typed;
            continue;
        }
        ASSERT_TRUE(s.question) << c.typed;
        EXPECT_EQ(s.question->kind, entry::EntryQuestion::Kind::Replace);
        EXPECT_EQ(s.question->text, c.question);
        EXPECT_EQ(s.question->board, 1);
        EXPECT_EQ(s.question->stored, "4S= by N, NS 420");
        EXPECT_TRUE(ew.comp(1).contracts == held) << c.typed << ": nothing is stored before the answer";
        EXPECT_EQ(ew.comp(1).event.SplitScores[1].InUse, 0) << c.typed << ": the panel is not written either";
        EXPECT_EQ(ew.se->cursorRow(), 0);

        ew.prompter.no();  // the scorer's way: No keeps what is stored and the cursor where it is
        auto r = ew.enter(c.typed);
        EXPECT_FALSE(r.stored) << c.typed;
        EXPECT_EQ(r.row, 0) << c.typed;
        EXPECT_TRUE(ew.comp(1).contracts == held) << c.typed;
        EXPECT_EQ(ew.prompter.questions().back(), c.question);

        ew.prompter.yes();
        r = ew.enter(c.typed);
        EXPECT_TRUE(r.stored) << c.typed;
        EXPECT_EQ(ew.cell(1).NSScore, c.stored) << c.typed;
        EXPECT_EQ(r.row, 1) << c.typed;
    }
    EXPECT_TRUE(ew.prompter.answers.empty());
}

TEST(BoardEditor, NextAndPreviousTableWrapRound) {
    EntryWorld ew;
    EXPECT_EQ(ew.se->tables(), (std::vector<int>{1, 2, 3}));
    ew.enter("N");
    EXPECT_EQ(ew.se->table(), 2);
    ew.enter("P");
    ew.enter("p");
    EXPECT_EQ(ew.se->table(), 3) << "previous wraps round";
}

TEST(BoardEditor, AutoNextTableAndClearScores) {
    EntryWorld ew;
    ew.ed->settings.autoNextTable = true;
    // The last board first: the table is not finished, so nothing is offered.
    for (int b : {4, 1, 2}) {
        ew.se->setCursorRow(b - 1);
        auto s = ew.ed->step(b == 4 ? "140" : "110", {});
        EXPECT_TRUE(s.result.stored);
        EXPECT_EQ(s.nextTable, 0) << "board 3 of this table is still open";
        EXPECT_EQ(ew.se->table(), 1);
    }
    EXPECT_TRUE(ew.prompter.texts().empty());
    // The board that finishes the table is shown with its result before the next table is offered.
    std::string shownThen;
    ew.se->setCursorRow(2);
    ew.prompter.no();
    auto r = ew.enter("110", [&] {
        shownThen = ew.se->rows()[2].nsPlus;
        EXPECT_TRUE(ew.prompter.texts().empty()) << "nothing asked yet";
    });
    EXPECT_EQ(shownThen, "110");
    EXPECT_EQ(ew.prompter.questions(), std::vector<std::string>{"Move to next unscored Table?"});
    EXPECT_EQ(ew.se->table(), 1) << "No stays";
    EXPECT_EQ(r.row, 3);
    // Typing on after the No lands on the table's stored results, each only after its question.
    const auto held = ew.comp(1).contracts;
    ew.prompter.no();
    r = ew.enter("-100");
    EXPECT_FALSE(r.stored);
    EXPECT_EQ(ew.prompter.questions().back(),
              "Board 4 at table 1 of section A, round 1, holds NS 140. Replace it with NS -100?");
    EXPECT_TRUE(ew.comp(1).contracts == held);

    ew.prompter.yes();
    ew.type(3, "D");
    ew.prompter.yes();
    ew.type(3, "110");
    EXPECT_EQ(ew.prompter.questions().back(), "Move to next unscored Table?");
    EXPECT_EQ(ew.se->table(), 2);
    EXPECT_EQ(ew.se->cursorRow(), 0) << "on the first board of table 2 without a result";

    ew.se->selectTable(1);
    ew.prompter.no();
    EXPECT_FALSE(ew.clearScores());
    EXPECT_EQ(ew.cell(1).NSScore, 110);
    ew.prompter.yes();
    EXPECT_TRUE(ew.clearScores());
    EXPECT_EQ(ew.prompter.questions().back(), "Pls confirm you want to clear all the displayed scores?");
    for (int b = 1; b <= 4; ++b) EXPECT_EQ(ew.cell(b).NSScore, 1);
    EXPECT_EQ(ew.se->missingScores(true, 1).size(), 16u) << "every board of both lines is open again";
    EXPECT_EQ(ew.se->missingScores(false, 0).size(), 16u);
}

TEST(BoardEditor, MatchAdjustmentAddsToTheTableVPs) {
    EntryWorld ew;
    ew.cell(1, 1, 2).NSScore = 420;
    ew.type(1, "420");  // a tie on the one board played: 10-10
    EXPECT_EQ(ew.se->info()[0].vps, "10");
    EXPECT_EQ(ew.se->adjustItems().front(), "0");
    EXPECT_EQ(ew.se->adjustItems()[1], "20");
    ew.ed->chooseAdjust("1.5", "0");
    EXPECT_EQ(ew.se->info()[0].vps, "11.50");
    EXPECT_EQ(ew.se->info()[0].adj, "1.50");
    EXPECT_EQ(ew.comp(1).event.TeamVPResult(1, 1), 1150);
    auto out = ew.ed->chooseAdjust("1.5", "-12");
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.messages, std::vector<std::string>{"Invalid EW Adjust"});
}

TEST(BoardEditor, WeightedScoreFromThePanel) {
    EntryWorld ew;
    ew.ed->panel.rows[0] = {50, "420", "Both"};
    ew.ed->panel.rows[1] = {50, "450", "Both"};
    ew.type(1, "W");
    EXPECT_EQ(ew.cell(1).NSScore, 8001);
    EXPECT_EQ(ew.se->rows()[0].nsPlus, "Artf");
    ew.ed->panel = {};
    ew.type(1, "S");
    EXPECT_EQ(ew.ed->panel.rows[1].score, "450");
    ew.prompter.yes();  // "... holds a weighted score. Replace it with NS 110?"
    ew.type(1, "110");
    EXPECT_EQ(ew.comp(1).event.SplitScores[1].InUse, 0) << "an ordinary score frees the weighted entry";
}

// At the second table of a triple the block's boards carry other numbers than the stored ones; a
// weighted score was checked against the stored board's vulnerability, so a score that the same row
// accepts typed plainly was refused.
TEST(BoardEditor, AWeightedScoreIsLegalOnTheBoardAsShownAtTheTable) {
    ResultsWorld rw;
    rw.build(3, 2, 4);  // short set of 2 boards
    rw.assign(1, {}, ResultsWorld::Triple{1, 2, 3, true});
    TableView se(rw.ctx(), rw.open(), rw.w().standings());
    BoardEditor ed(rw.ctx(), rw.open(), se);
    se.selectTable(2);
    ASSERT_EQ(se.rows()[0].storedBoard, 1);
    ASSERT_EQ(se.rows()[0].shownBoard, 3);  // East-West vulnerable: -620 is legal, on board 1 it is not
    se.setCursorRow(0);
    EXPECT_EQ(entry::enterAsking(rw.prompter, ed, "-620").message, "");
    se.setCursorRow(0);
    rw.prompter.yes();  // the weighted score replaces the -620 typed before
    ed.panel.rows[0] = {100, "-620", "Both"};
    auto r = entry::enterAsking(rw.prompter, ed, "W");
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(rw.comp(1).contracts.at(1, 2).NSScore, 8001);
    se.setCursorRow(1);  // shown board 4, both vulnerable: -420 is refused either way
    ed.panel.rows[0] = {100, "-420", "Both"};
    EXPECT_EQ(entry::enterAsking(rw.prompter, ed, "W").message, "-420 is an Illegal Score");
}

// Choosing a session of a two-session event lists that session's sections and leaves the control
// event's records whole, so everything else (the ranking, the draw) still sees both sessions.
TEST(TableView, ChoosingASessionLeavesTheEventWhole) {
    TestWorld t;
    events::NewEventSetup setup;
    setup.sessionRounds = {2, 2};
    setup.sections = {{"A", "B", "3"}};
    setup.boardsPerRound = 4;
    setup.shortSet = 2;
    auto o = events::createNewEvent(t.ctx(), t.open(), t.w().eventCodes(), setup);
    ASSERT_TRUE(o.ok) << o.message;
    TableView se(t.ctx(), t.open(), t.w().standings());
    ASSERT_EQ(se.sessions(), (std::vector<int>{1, 2}));
    se.selectSession(2);
    EXPECT_EQ(se.sections().size(), 2u);
    EXPECT_EQ(se.componentRecord().SessionNo, 2);
    EXPECT_EQ(t.store().slot(o.slot).event.NumComponents, 4);
    EXPECT_EQ(events::eventComponents(t.store(), o.slot).size(), 4u);
}
