// Numbers read from what users type and files hold, and numbers written: the same in every locale.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/TextUtil.h"

using namespace kestrova;

namespace {

// Runs the checks under the C locale and again under a locale that writes a decimal comma, as the
// desktop program does once Qt has set the locale of its environment.
class EveryLocale : public ::testing::TestWithParam<const char*> {
  protected:
    // A missing locale fails the test instead of quietly running under C; for the other locale the
    // decimal point must really be a comma, or the run would prove nothing.
    void SetUp() override {
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr)
            << "the locale " << GetParam() << " is not installed (scripts/install-deps generates it)";
        if (std::string(GetParam()) != "C") {
            ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        }
    }
    // Puts back the C locale so later tests in the same process are not affected.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

}  // namespace

// Accepted: an optional sign, surrounding whitespace, and digits with at most one point and at
// least one digit on either side of it; rejected: hex, exponents, nan and infinity, commas,
// grouping, stray signs and trailing text.
TEST_P(EveryLocale, OnlyPlainDecimalsAreRead) {
    const std::vector<std::pair<const char*, double>> numbers = {{"12", 12},
                                                                 {" -3.5 ", -3.5},
                                                                 {"+1.5", 1.5},
                                                                 {".5", 0.5},
                                                                 {"5.", 5},
                                                                 {"-0.25", -0.25},
                                                                 {"007", 7},
                                                                 {"32768", 32768},
                                                                 {"1.5", 1.5},
                                                                 {"\t2.345\n", 2.345},
                                                                 {"123456789012.5", 123456789012.5}};
    for (const auto& [text, value] : numbers) {
        auto v = app::parseDouble(text);
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_EQ(*v, value) << text;
        // Every text parseDouble accepts must also count as numeric.
        EXPECT_TRUE(app::isNumeric(text)) << text;
    }
    for (const char* text : {"0x10",
                             "0x1p3",
                             "nan",
                             "NAN",
                             "inf",
                             "-infinity",
                             "abc",
                             "1,5",
                             "1e400",
                             "1e3",
                             "1E3",
                             "1.2.3",
                             "",
                             " ",
                             "-",
                             "+",
                             ".",
                             "1 000",
                             "12abc",
                             "--1",
                             "+-1",
                             "1-",
                             "1_000",
                             "\xef\xbc\x91",
                             std::string(400, '9').c_str()})
        EXPECT_FALSE(app::parseDouble(text).has_value()) << text;
    // parseInt accepts a sign and surrounding spaces, but neither hex nor a decimal point.
    EXPECT_EQ(app::parseInt(" +42 "), 42);
    EXPECT_EQ(app::parseInt("0x10"), std::nullopt);
    EXPECT_EQ(app::parseInt("1.0"), std::nullopt);
}

TEST_P(EveryLocale, FiguresAreWrittenWithAPointAndRoundedAsDecimals) {
    // Halves away from zero, taking the decimal the double stands for (2.345 and 1011.095 are a
    // little below in binary).
    const std::vector<std::tuple<double, int, std::string>> figures = {
        {16, 2, "16.00"},         {-2.345, 2, "-2.35"},        {2.345, 2, "2.35"},
        {1011.095, 2, "1011.10"}, {-1011.095, 2, "-1011.10"},  {0.5, 0, "1"},
        {-0.5, 0, "-1"},          {-0.001, 2, "0.00"},         {1.005, 2, "1.01"},
        {0.125, 2, "0.13"},       {1234567.5, 1, "1234567.5"}, {3, 0, "3"},
        {2.345f, 2, "2.35"},      {10.35f, 2, "10.35"},        {0.28499999, 2, "0.28"}};
    // Each figure is checked twice: as text, and as a rounded double equal to parsing that text,
    // so 2.345 to 2 decimals must give both "2.35" and 2.35; -0.001 gives "0.00" without a minus
    // sign.
    for (const auto& [value, decimals, text] : figures) {
        EXPECT_EQ(app::formatFixed(value, decimals), text) << value;
        EXPECT_EQ(app::roundDecimal(value, decimals), *app::parseDouble(text)) << value;
    }
}

// Test names may hold only letters, digits and underscores, so "de_DE.UTF-8" cannot name an
// instance itself; any locale starting with C is named "C".
std::string localeName(const ::testing::TestParamInfo<const char*>& param) {
    return param.param[0] == 'C' ? "C" : "DecimalComma";
}

// Every test of the suite runs once under each of the two locales.
INSTANTIATE_TEST_SUITE_P(Locales, EveryLocale, ::testing::Values("C", "de_DE.UTF-8"), localeName);
