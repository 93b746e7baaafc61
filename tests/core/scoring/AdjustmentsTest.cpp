/*
 * Exercises adjusted and weighted scores and match adjustments. Adjusted codes such as 16040 (the
 * score box's "60/40") are compared by teamOf4Imps, teamOf4Pab and adjImps. Weighted entries are
 * stored by splitScoreSet in the component's SplitScores slots, come back as codes from 8001, and
 * are shown, replaced and deleted. VP adjustments go through a panel into MatchAdjusts, and
 * assignedScoreLines prints a board range. Several tests change one EventRecord step by step, so
 * later checks rely on earlier ones. The refusal tests instead copy a filled record and compare
 * the copy afterwards to show nothing changed.
 */
#include <gtest/gtest.h>

#include "events/EventRecord.h"
#include "scoring/Adjustments.h"
#include "scoring/BoardComparisons.h"

using namespace kestrova::scoring;
using kestrova::events::BoardsRecord;
using kestrova::events::EventRecord;

namespace {

// Copies the rows into panel slots 0, 1, 2… in order. Slots after the last row keep their
// defaults, so an empty list gives a blank panel.
WeightedScoresPanel panelOf(std::initializer_list<WeightedRow> rows) {
    WeightedScoresPanel p;
    size_t i = 0;
    for (const WeightedRow& r : rows) p.rows[i++] = r;
    return p;
}

/// Stores a weighted score for `board` at table 1 and returns its code.
int weighted(EventRecord& comp, int board, std::initializer_list<WeightedRow> rows) {
    // anyVul true lets the test rows through whatever the board's vulnerability. scoreText holds
    // the code, such as "8001", and is turned into the int form that the comparison functions
    // take.
    SplitScoreOutcome o = splitScoreSet(comp, board, 1, true, panelOf(rows));
    EXPECT_TRUE(o.ok()) << o.message;
    return std::stoi(o.scoreText);
}

}  // namespace

// Each adjusted code carries the two sides' percentages in the digits after its leading 1. Each
// side is judged on its own, so 16060 gives +3 to both sides and 10000 gives -15 to both. A mixed
// code such as 15545 (55/45) gives 1.25 and 0.75 at Board-a-Match.
TEST(AdjustedScores, ImpsAndBoardAMatchPoints) {
    struct Case {
        int a, b;
        BoardResult imps, pab;
    } cases[] = {
        {16040, 420, {3, -3}, {1.5, 0.5}},   {420, 16040, {-3, 3}, {0.5, 1.5}},
        {16040, 15050, {2, -2}, {1.5, 0.5}}, {15050, 15050, {0, 0}, {1, 1}},
        {16040, 16040, {0, 0}, {1, 1}},      {17030, -420, {6, -6}, {2, 0}},
        {18020, 420, {9, -9}, {2, 0}},       {13070, 420, {-6, 6}, {0, 2}},
        {15545, 420, {2, -2}, {1.25, 0.75}}, {16060, 420, {3, 3}, {1.5, 1.5}},
        {14040, 420, {-3, -3}, {0.5, 0.5}},  {16565, 8001, {5, 5}, {1.75, 1.75}},
        {10000, 420, {-15, -15}, {0, 0}},    {19999, 420, {15, 15}, {2, 2}},
    };
    EventRecord comp;
    for (const Case& c : cases) {
        // The same empty record is passed for both tables, since adjusted codes need no stored
        // entry.
        EXPECT_EQ(teamOf4Imps(comp, c.a, comp, c.b), c.imps) << c.a << " v " << c.b;
        EXPECT_EQ(teamOf4Pab(comp, c.a, comp, c.b), c.pab) << c.a << " v " << c.b;
    }
    // Cross-IMPs count an adjusted score at 2 IMPs a step.
    EXPECT_EQ(adjImps(2, 16040, Unscored), (BoardResult{2, -2}));
}

// Three weighted entries are stored in order in one record, so they take codes 8001, 8002 and
// 8003. Each result weighs the outcome of every part by its percentage and then rounds.
TEST(WeightedScores, ImpsAtEitherTable) {
    EventRecord comp;
    // Both sides share the same mix of 50% 420 and 50% 450.
    const int both = weighted(comp, 1, {{50, "420", "Both"}, {50, "450", "Both"}});
    // Per-side rows: NS is scored as if 420 and EW as if -100, and each side's percentages total
    // 100.
    const int sides = weighted(comp, 2, {{100, "420", "NS"}, {100, "-100", "EW"}});
    // Against 420, the 620 part wins 5 IMPs and the -100 part loses 11.
    const int mixed = weighted(comp, 3, {{60, "620", "Both"}, {40, "-100", "Both"}});
    struct Case {
        int a, b;
        BoardResult imps;
    } cases[] = {
        // 0.5 x 0 + 0.5 x 1 = 0.5 rounds away from zero.
        {both, 420, {1, -1}},
        // At table B the weighted North-South team is the other team.
        {420, both, {-1, 1}},
        // Each side gets its own outcome: NS 420 v 420, EW -100 v 420 (11 IMPs to the other team).
        {sides, 420, {0, 11}},
        {420, sides, {11, 0}},
        {mixed, 420, {-1, 1}},  // 0.6 x 5 + 0.4 x -11 = -1.4
        {both, 8002, {}},
        {both, 1, {}},
        {8005, 420, {}},  // an entry that is not in use
    };
    for (const Case& c : cases) EXPECT_EQ(teamOf4Imps(comp, c.a, comp, c.b), c.imps) << c.a << " v " << c.b;
    // The weighted score is found in the component of its own table.
    EventRecord other;
    // A weighted code is looked up in the record given for the table where that score stands. comp
    // holds 8001, so it is found when comp is that table's record.
    EXPECT_EQ(teamOf4Imps(comp, both, other, 420), (BoardResult{1, -1}));
    // Here the empty record is asked for 8001, finds no entry, and the whole comparison has no
    // result.
    EXPECT_FALSE(teamOf4Imps(other, both, comp, 420).hasResult());
}

// At Board-a-Match each weighted part is scored against the other table, and a difference of ten
// points or less counts as a tie. For example, 50% of 430 (a tie, 1) plus 50% of 450 (a win, 2)
// gives 1.5 against 0.5.
TEST(WeightedScores, BoardAMatchTiesWithinTenPoints) {
    EventRecord comp;
    struct Case {
        std::initializer_list<WeightedRow> rows;
        int other;
        BoardResult atA, atB;
    } cases[] = {
        {{{100, "430", "Both"}}, 420, {1, 1}, {1, 1}},
        {{{100, "450", "Both"}}, 420, {2, 0}, {0, 2}},
        {{{100, "400", "Both"}}, 420, {0, 2}, {2, 0}},
        {{{50, "430", "Both"}, {50, "450", "Both"}}, 420, {1.5, 0.5}, {0.5, 1.5}},
        {{{100, "450", "NS"}, {100, "400", "EW"}}, 420, {2, 2}, {2, 2}},
    };
    // Each case gets a fresh record, so its code is always 8001 and the board number only labels
    // failures.
    int board = 1;
    for (const Case& c : cases) {
        EventRecord fresh;
        const int code = weighted(fresh, board, c.rows);
        // At table B the scores swap roles, so the results come back mirrored.
        EXPECT_EQ(teamOf4Pab(fresh, code, fresh, c.other), c.atA) << board;
        EXPECT_EQ(teamOf4Pab(fresh, c.other, fresh, code), c.atB) << board;
        ++board;
    }
    // Eleven points above the other table is a win, ten a tie.
    auto& e = comp.SplitScores[1];
    e.InUse = -1;
    e.Parts[1] = {100, 431, "Both"};
    EXPECT_EQ(splitScorePab(comp, 8001, 420), (BoardResult{2, 0}));
    e.Parts[1] = {100, 410, "Both"};
    EXPECT_EQ(splitScorePab(comp, 8001, 420), (BoardResult{1, 1}));
    e.Parts[1] = {100, 409, "Both"};
    EXPECT_EQ(splitScorePab(comp, 8001, 420), (BoardResult{0, 2}));
}

TEST(SplitScoreSet, StoresShowsReplacesAndDeletes) {
    EventRecord comp;
    // The leading space in " 420" is accepted, and the part is stored as the number 420.
    SplitScoreOutcome o =
        splitScoreSet(comp, 3, 2, false, panelOf({{50, " 420", "Both"}, {50, "450", "Both"}}));
    ASSERT_TRUE(o.ok()) << o.message;
    EXPECT_EQ(o.scoreText, "8001");
    const auto& e = comp.SplitScores[1];
    // Parts are indexed from 1, and a Pct of 0 marks a part as unused (see Parts[3]).
    EXPECT_EQ(e.InUse, -1);
    EXPECT_EQ(e.Board, 3);
    EXPECT_EQ(e.Table, 2);
    EXPECT_EQ(e.Parts[1], (kestrova::events::SplitPart{50, 420, "Both"}));
    EXPECT_EQ(e.Parts[3].Pct, 0);

    WeightedScoresPanel shown;
    EXPECT_EQ(splitScoreShow(comp, 3, 2, shown), "");
    EXPECT_EQ(shown.rows[0], (WeightedRow{50, "420", "Both"}));
    EXPECT_EQ(shown.rows[1], (WeightedRow{50, "450", "Both"}));
    // Rows after the stored parts come back blank: no percentage, an empty score, and the side set
    // to "Both".
    EXPECT_EQ(shown.rows[2], (WeightedRow{std::nullopt, "", "Both"}));

    // The same board and table again replaces its entry; another board takes the next one. Rows
    // without a percentage, a side or a numeric score do not count.
    o = splitScoreSet(
        comp, 3, 2, false,
        panelOf({{100, "420", "Both"}, {std::nullopt, "620", "Both"}, {50, "450", ""}, {50, "abc", "NS"}}));
    // Only the 100% row counts in this panel, so the entry for board 3 at table 2 keeps slot 1 and
    // code 8001, and its second part is cleared.
    EXPECT_EQ(o.scoreText, "8001");
    EXPECT_EQ(comp.SplitScores[1].Parts[2].Pct, 0);
    EXPECT_EQ(splitScoreSet(comp, 5, 2, false, panelOf({{100, "-100", "Both"}})).scoreText, "8002");

    // A refused show returns its message and leaves the panel exactly as it was.
    WeightedScoresPanel untouched = shown;
    EXPECT_EQ(splitScoreShow(comp, 6, 2, untouched), "This is not an Assigned Score");
    EXPECT_EQ(untouched, shown);
    EXPECT_TRUE(splitScoreDelete(comp, 3, 2));
    EXPECT_FALSE(splitScoreDelete(comp, 3, 2));
    // Deleting succeeds once and then reports false, because no entry is left for that board and
    // table.
    EXPECT_EQ(splitScoreShow(comp, 3, 2, shown), "This is not an Assigned Score");
    // The freed entry is the lowest free one again.
    EXPECT_EQ(splitScoreSet(comp, 9, 1, false, panelOf({{100, "420", "Both"}})).scoreText, "8001");
}

// Five stored entries fill the component. Each case runs on a copy, must return its message with
// an empty scoreText, and must leave the copy equal to full.
TEST(SplitScoreSet, RefusalsLeaveTheComponentUnchanged) {
    EventRecord full;
    // Boards 1 to 5 at table 1 take codes 8001 to 8005.
    for (int board = 1; board <= 5; ++board) weighted(full, board, {{100, "420", "Both"}});
    struct Case {
        int board;
        bool anyVul;
        WeightedScoresPanel panel;
        const char* message;
    } cases[] = {
        {1, false, panelOf({{100, "620", "Both"}}), "620 is an Illegal Score"},
        {1, false, panelOf({{50, "420", "Both"}, {50, "425", "Both"}}), "425 is an Illegal Score"},
        {1, false, panelOf({{100, "420.5", "Both"}}), "420.5 is an Illegal Score"},
        {1, true, panelOf({{100, "99999", "Both"}}), "99999 is an Illegal Score"},
        {1, false, panelOf({{45, "420", "Both"}, {50, "450", "NS"}, {55, "450", "EW"}}),
         "Please assign NS/EW Percents to 100% in the Weighted Scores box"},
        {1, false, panelOf({{100, "420", "NS"}}),
         "Please assign NS/EW Percents to 100% in the Weighted Scores box"},
        {1, false, panelOf({}), "Please assign NS/EW Percents to 100% in the Weighted Scores box"},
        {6, false, panelOf({{100, "420", "Both"}}), "Maximum of 5 artificial scores"},
    };
    for (const Case& c : cases) {
        EventRecord comp = full;
        SplitScoreOutcome o = splitScoreSet(comp, c.board, 1, c.anyVul, c.panel);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.scoreText, "");
        // Percentages are checked per side, with a "Both" row counting for each. In the first
        // percentage case NS totals 45 + 50 = 95 while EW totals 100, and that is refused.
        EXPECT_TRUE(comp == full) << c.message;
    }
    // Any vulnerability lets 620 through on board 1; a full component still replaces its own entries.
    EventRecord comp = full;
    // Board 1 at table 1 already has slot 1, so it is replaced even though all five slots are
    // taken.
    EXPECT_EQ(splitScoreSet(comp, 1, 1, true, panelOf({{100, "620", "Both"}})).scoreText, "8001");
    EXPECT_EQ(comp.SplitScores[1].Parts[1].Score, 620);
}

// matchAdjustMax gives the largest adjustment for a method and scale, or none for scale 8. Scale 7
// allows 20 under method 0 but 30 under method 1.
TEST(MatchAdjust, ListsOfTheScoreScreen) {
    struct Case {
        int method, scale;
        std::optional<double> max;
    } cases[] = {{0, 0, 20}, {0, 1, 20}, {0, 2, 30}, {0, 3, 30}, {0, 4, 20},
                 {0, 5, 30}, {0, 6, 20}, {0, 7, 20}, {1, 7, 30}, {0, 8, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(matchAdjustMax(c.method, c.scale), c.max) << c.scale;
    auto items = matchAdjustItems(20);
    // For a maximum of 20 the list holds "0", then 20 down to 0.5 in half steps (40 items), then
    // -0.5 down to -20 (40 items): 1 + 40 + 40 = 81.
    ASSERT_EQ(items.size(), 81u);
    EXPECT_EQ(items[0], "0");
    EXPECT_EQ(items[1], "20");
    EXPECT_EQ(items[2], "19.5");
    EXPECT_EQ(items[40], "0.5");
    EXPECT_EQ(items[41], "-0.5");
    EXPECT_EQ(items.back(), "-20");
}

// An entry is keyed by the panel's first two fields, the same pair that findMatchAdjust takes. The
// arguments after the panel are the NS VPs, the EW VPs and the scale maximum.
TEST(MatchAdjust, SetShowReplaceAndDelete) {
    EventRecord comp;
    MatchAdjustPanel panel{3, 2, "2.5", "-1"};
    // With 12 and 8 VPs, 12 + 2.5 and 8 - 1 both stay within 0 to 20, so the entry is stored.
    MatchAdjustOutcome o = matchAdjustSet(comp, panel, 12, 8, 20);
    EXPECT_FALSE(o.failed);
    EXPECT_TRUE(o.changed);
    const auto* e = findMatchAdjust(comp, 3, 2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->NSAdj, 2.5f);
    EXPECT_EQ(e->EWAdj, -1.0f);

    MatchAdjustPanel shown{3, 2, "7", "7"};
    matchAdjustShow(comp, shown, 20);
    EXPECT_EQ(shown.nsAdjust, "2.5");
    EXPECT_EQ(shown.ewAdjust, "-1");
    MatchAdjustPanel elsewhere{3, 3, "7", "7"};
    matchAdjustShow(comp, elsewhere, 20);
    // No entry exists for the pair 3, 3, so the panel shows "0".
    EXPECT_EQ(elsewhere.nsAdjust, "0");

    // Replacing keeps one entry; both lists back at "0" remove it.
    panel = {3, 2, "0", "1.5"};
    matchAdjustSet(comp, panel, 12, 8, 20);
    int used = 0;
    // All 14 slots are counted to show that the replacement reused the existing entry.
    for (int n = 1; n <= 14; ++n) used += comp.MatchAdjusts[n].InUse != 0;
    EXPECT_EQ(used, 1);
    EXPECT_EQ(findMatchAdjust(comp, 3, 2)->EWAdj, 1.5f);
    panel = {3, 2, "0", "0"};
    o = matchAdjustSet(comp, panel, 12, 8, 20);
    EXPECT_TRUE(o.changed);
    EXPECT_EQ(findMatchAdjust(comp, 3, 2), nullptr);
    o = matchAdjustSet(comp, panel, 12, 8, 20);
    EXPECT_FALSE(o.changed);

    // Values the lists cannot show stay at "0".
    auto& raw = comp.MatchAdjusts[1];
    // The raw slot holds values the lists cannot show: NS 25 is above the maximum of 20, and EW
    // 1.25 is not a half step.
    raw = {-1, 4, 1, 25.0f, 1.25f};
    MatchAdjustPanel odd{4, 1, "", ""};
    matchAdjustShow(comp, odd, 20);
    EXPECT_EQ(odd.nsAdjust, "0");
    EXPECT_EQ(odd.ewAdjust, "0");
    EXPECT_TRUE(matchAdjustDelete(comp, 4, 1));
    EXPECT_FALSE(matchAdjustDelete(comp, 4, 1));
}

// Fourteen entries fill the section. Each side's VPs plus its adjustment must stay between 0 and
// the maximum; for example, 19 + 1.5 = 20.5 is refused.
TEST(MatchAdjust, RefusalsLeaveTheComponentUnchanged) {
    EventRecord full;
    // Tables 1 to 14 each get NS +1 with 10 VPs a side, which fills the 14 allowed entries.
    for (int t = 1; t <= 14; ++t) {
        MatchAdjustPanel p{t, 1, "1", "0"};
        ASSERT_FALSE(matchAdjustSet(full, p, 10, 10, 20).failed);
    }
    struct Case {
        int table;
        const char *ns, *ew;
        double nsVPs, ewVPs;
        std::vector<std::string> messages;
        const char *nsAfter, *ewAfter;
    } cases[] = {
        {1, "1.5", "0", 19, 1, {"Invalid NS Adjust"}, "0", "0"},
        {1, "-1.5", "0", 1, 19, {"Invalid NS Adjust"}, "0", "0"},
        {1, "0", "2", 10, 19, {"Invalid EW Adjust"}, "0", "0"},
        {1, "21", "-11", 0, 10, {"Invalid NS Adjust", "Invalid EW Adjust"}, "0", "0"},
        {1, "3", "-11", 10, 10, {"Invalid EW Adjust"}, "3", "0"},
        {15, "1", "0", 10, 10, {"Exceeded maximum Match adjusts per Section - 14"}, "1", "0"},
    };
    for (const Case& c : cases) {
        EventRecord comp = full;
        MatchAdjustPanel panel{c.table, 1, c.ns, c.ew};
        // On refusal, every invalid field in the panel is reset to "0" while the valid ones keep
        // their text; see "3" kept beside a refused "-11".
        MatchAdjustOutcome o = matchAdjustSet(comp, panel, c.nsVPs, c.ewVPs, 20);
        EXPECT_TRUE(o.failed);
        EXPECT_EQ(o.messages, c.messages);
        // Table 15 is a new entry in a full section, so only the count message comes back and the
        // panel stays as typed.
        EXPECT_EQ(panel.nsAdjust, c.nsAfter);
        EXPECT_EQ(panel.ewAdjust, c.ewAfter);
        EXPECT_TRUE(comp == full) << c.table;
    }
    // The edges of the scale are allowed, and a full component still replaces its own entries.
    EventRecord comp = full;
    // 19.5 + 0.5 reaches exactly 20 and 10 - 10 reaches exactly 0, so both ends are inclusive.
    // Table 2 already has an entry, which is replaced.
    MatchAdjustPanel edge{2, 1, "0.5", "-10"};
    MatchAdjustOutcome o = matchAdjustSet(comp, edge, 19.5, 10, 20);
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(findMatchAdjust(comp, 2, 1)->NSAdj, 0.5f);
}

// Prints a header, then one line per weighted entry with the pair numbers for its board and table,
// then one line per part. A range with no entries gives no lines at all, not even the header.
TEST(PrintAssignedScores, LinesOfABoardRange) {
    EventRecord comp;
    BoardsRecord boards;
    // For board 3 at table 2, pair 5 is listed as NS and pair 6 as EW.
    boards.at(3, 2) = {5, 6, 0};
    boards.at(9, 1) = {7, 8, 0};
    ASSERT_TRUE(splitScoreSet(comp, 3, 2, false, panelOf({{50, "420", "Both"}, {50, "450", "Both"}})).ok());
    ASSERT_TRUE(splitScoreSet(comp, 9, 1, false, panelOf({{100, "-100", "NS"}, {100, "-50", "EW"}})).ok());

    const std::vector<std::string> first = {"Assigned Scores: ", "Board 3  Table 2  5  NS  6  EW",
                                            "  50% Score = 420 to Both", "  50% Score = 450 to Both"};
    // Boards 1 to 5 take in board 3 only: header, board line and two parts.
    EXPECT_EQ(assignedScoreLines(comp, boards, 1, 5), first);
    auto all = assignedScoreLines(comp, boards, 1, 16);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[4], "Board 9  Table 1  7  NS  8  EW");
    EXPECT_EQ(all[6], "  100% Score = -50 to EW");
    // Neither stored board falls in 10 to 16, so the result is empty.
    EXPECT_TRUE(assignedScoreLines(comp, boards, 10, 16).empty());
    splitScoreDelete(comp, 3, 2);
    // With board 3 deleted, the full range gives the header, board 9's line and its two parts: 4
    // lines.
    EXPECT_EQ(assignedScoreLines(comp, boards, 1, 16).front(), "Assigned Scores: ");
    EXPECT_EQ(assignedScoreLines(comp, boards, 1, 16).size(), 4u);
}
