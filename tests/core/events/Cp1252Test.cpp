// The text fields of the event files: what Windows-1252 cannot hold, and what a field keeps.
#include <gtest/gtest.h>

#include "events/Cp1252.h"

using namespace kestrova::events;

TEST(Cp1252, CharactersItCannotHoldAreNamedOnceEach) {
    struct Case {
        std::string text;
        std::vector<std::string> outside;
    } cases[] = {
        {"Zoë Brontë €5 – “quoted”", {}},
        {"Łódź", {"Ł", "ź"}},
        {"李 and 李 😀", {"李", "😀"}},
        {"a?b", {}},
        // Bytes that are not UTF-8, an over-long NUL and a lone surrogate among them.
        {"x\xC0\x80y", {"\\xC0", "\\x80"}},
        {"\xED\xA0\x80", {"\\xED", "\\xA0", "\\x80"}},
        {"\xFF", {"\\xFF"}},
    };
    for (const auto& c : cases) EXPECT_EQ(charactersOutsideCp1252(c.text), c.outside) << c.text;
    // What is named is what would be stored as "?": an over-long NUL never reaches a field as a NUL.
    EXPECT_EQ(utf8ToCp1252("x\xC0\x80y"), "x??y");
}

TEST(Cp1252, AFieldKeepsTheTextCutToItsWidthInCharacters) {
    EXPECT_EQ(storedFieldText("Zoë Brontë", 5), "Zoë B");
    EXPECT_EQ(storedFieldText("The Extraordinarily Long Team", 25), "The Extraordinarily Long");
    EXPECT_EQ(storedFieldText("short", 25), "short");
    EXPECT_EQ(storedFieldText("", 25), "");
}
