// One entry of the score box read into a score, a command or a refusal.
#include <gtest/gtest.h>

#include "scoring/EntryParser.h"

using namespace kestrova::scoring;
using Kind = ParsedEntry::Kind;

// Each case types one entry at a board and checks either the score that is read or the exact
// refusal text.
TEST(EntryParser, ScoresAndRefusals) {
    struct Case {
        const char* typed;
        int board;  // as numbered at the table: board 1 none vulnerable, 2 NS, 4 both
        bool omitLastZero, omitVulCheck;
        int score;            // the score read (when accepted)
        const char* message;  // the refusal, "" when accepted
    };
    // omitLastZero appends a zero, so "42" reads as 420 and "42-" as -420. A trailing sign only
    // flips a score that has no leading minus: "-100-" stays -100. Refusals echo the entry after
    // the zero is added, so 922337203685477577 is reported as 9223372036854775770. "60/40" becomes
    // the adjusted code 16040, and contract forms such as "3NX-2E" are scored on their board.
    const Case cases[] = {
        {"42", 1, true, false, 420, ""},
        {"42", 1, false, false, 0, "42 is an Illegal Score"},
        {"620", 1, false, false, 0, "620 is an Illegal Score"},
        {"620", 1, false, true, 620, ""},
        {"620", 2, false, false, 620, ""},
        {"420+", 1, false, false, 420, ""},
        {"100-", 1, false, false, -100, ""},
        {"42-", 1, true, false, -420, ""},
        {"-100", 1, false, false, -100, ""},
        {"-100-", 1, false, false, -100, ""},
        {"-420+", 1, false, false, -420, ""},
        {"0", 1, false, false, 0, ""},
        {"60/40", 1, false, false, 16040, ""},
        {"3NX-2E", 4, false, false, 500, ""},
        {" 3n x -2 e ", 4, false, false, 500, ""},
        {"4S=NZZ", 2, false, false, 0, "ZZ is an invalid lead"},
        {"7S+1N", 1, false, false, 0, "Invalid contract details"},
        {"xyz", 1, false, false, 0, "Invalid contract details"},
        {"8000", 1, false, false, 0, "8000 is an Illegal Score"},
        // Numbers that once wrapped into legal scores: a pass out, and -420 from the added zero.
        {"-9223372036854775808", 1, false, false, 0, "-9223372036854775808 is an Illegal Score"},
        {"9223372036854775766", 1, true, false, 0, "92233720368547757660 is an Illegal Score"},
        {"922337203685477577", 1, true, false, 0, "9223372036854775770 is an Illegal Score"},
        {"99999999999999999999", 1, false, false, 0, "99999999999999999999 is an Illegal Score"},
    };
    // Options start from their defaults, and only the two flags under test are set.
    for (const auto& c : cases) {
        EntryOptions options;
        options.omitLastZero = c.omitLastZero;
        options.omitVulCheck = c.omitVulCheck;
        // The result converts to false on refusal. refusal() then carries the message; otherwise
        // the result reads like a pointer to the parsed entry.
        auto p = parseEntry(c.typed, c.board, options);
        if (*c.message) {
            ASSERT_FALSE(p) << c.typed;
            EXPECT_EQ(p.refusal().message, c.message) << c.typed;
        } else {
            ASSERT_TRUE(p) << c.typed << ": " << p.refusal().message;
            EXPECT_EQ(p->kind, Kind::Score) << c.typed;
            EXPECT_EQ(p->score, c.score) << c.typed;
        }
    }
}

// A contract entry also returns its parts in spaced form: "4S=N" on board 2, where NS is
// vulnerable, gives 620, contract "4 S", declarer "N" and result "=".
TEST(EntryParser, ContractDetailsAndCommands) {
    auto p = parseEntry("4S=N", 2, {});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->score, 620);
    EXPECT_EQ(p->contract, "4 S");
    EXPECT_EQ(p->declarer, "N");
    EXPECT_EQ(p->result, "=");

    // Commands ignore case and surrounding spaces. An empty entry means Move, "." is the same as
    // "r", and "*" and "/" are the same as "n" and "p".
    const std::pair<const char*, Kind> commands[] = {
        {"", Kind::Move},         {"n", Kind::NextTable},     {"P", Kind::PreviousTable},
        {"a", Kind::ArrowSwitch}, {"S", Kind::ShowWeighted},  {"w", Kind::Weighted},
        {"D", Kind::Delete},      {" r ", Kind::Repeat},      {".", Kind::Repeat},
        {"*", Kind::NextTable},   {"/", Kind::PreviousTable},
    };
    for (const auto& [typed, kind] : commands) {
        auto c = parseEntry(typed, 1, {});
        ASSERT_TRUE(c) << typed;
        EXPECT_EQ(c->kind, kind) << typed;
    }
}
