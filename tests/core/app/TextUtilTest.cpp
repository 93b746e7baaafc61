// Replacing every occurrence of a text: matches do not overlap and a replacement is never searched
// again.
#include <gtest/gtest.h>

#include "app/TextUtil.h"

using kestrova::app::replaceAll;

TEST(ReplaceAll, EveryOccurrenceLeftToRightAndNeverTheReplacement) {
    struct Case {
        std::string text, from, to, want;
    };
    const Case cases[] = {
        {"a\r\nb\r\n\r\nc", "\r\n", "\n", "a\nb\n\nc"},
        {"\r\n", "\r\n", "\n", "\n"},
        {"no match", "\r\n", "\n", "no match"},
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"x.y.z", ".", "...", "x...y...z"},
        {"abab", "ab", "ab", "abab"},
        {"keep", "", "x", "keep"},
        {"", "a", "b", ""},
        {"a-b-", "-", "", "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(replaceAll(c.text, c.from, c.to), c.want) << c.text;

    // A long log of short lines comes out whole.
    std::string log, want;
    for (int i = 0; i < 200000; ++i) {
        log += "Line " + std::to_string(i) + "\r\n";
        want += "Line " + std::to_string(i) + "\n";
    }
    EXPECT_EQ(replaceAll(log, "\r\n", "\n"), want);
}
