#pragma once
// Small text helpers shared by the whole core.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::app {

std::string trim(std::string_view s);
std::string trimRight(std::string_view s);
std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
bool startsWithI(std::string_view s, std::string_view prefix);
std::vector<std::string> split(std::string_view s, char sep);
std::string replaceAll(std::string s, std::string_view from, std::string_view to);
/// The text with "&", "<", ">", '"' and "'" written as HTML entities, to stand in a page as typed.
std::string htmlEscape(std::string_view text);

/// The number a person typed or a file holds, read the same in every locale: blanks around it, an
/// optional sign, digits with at most one decimal point ("12", " -3.5 ", ".5", "5."). Nothing else is a
/// number: no hexadecimal, exponent, "inf" or "nan", decimal comma, thousands separator or text after
/// it, and none too large for a double. Every number read from what a user types or a file holds goes
/// through here (or parseInt for whole numbers).
std::optional<double> parseDouble(std::string_view s);
/// True when parseDouble reads `s`.
bool isNumeric(std::string_view s);
/// The whole number in `s` (blanks around it and a sign allowed), or nullopt when it is not one.
std::optional<long> parseInt(std::string_view s);

/// `s` with blanks in front to make it `width` characters; longer text is kept whole.
std::string padLeft(std::string_view s, size_t width);

/// The stored text forms of settings: "True"/"False" for yes/no values.
std::string boolText(bool b);
/// Reads "True", "False", "-1", "1", "0" and the like; anything else gives `fallback`.
bool textBool(std::string_view s, bool fallback = false);

/// `x` rounded to `places` decimals, halves away from zero, as the decimal it stands for: its first 15
/// significant digits are taken as exact, so 2.345 (a double a little below) gives 2.35.
double roundDecimal(double x, int places);

/// A number with `decimals` places (0 … 15) rounded by roundDecimal, with a decimal point in every
/// locale ("12.50", "-3.1").
std::string formatFixed(double v, int decimals);

}  // namespace kestrova::app
