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

/// True when `s` is a number in the loose sense of a typed field ("12", " -3.5 ").
bool isNumeric(std::string_view s);
/// The whole number in `s`, or nullopt when it is not one.
std::optional<long> parseInt(std::string_view s);
std::optional<double> parseDouble(std::string_view s);

/// `s` with blanks in front to make it `width` characters; longer text is kept whole.
std::string padLeft(std::string_view s, size_t width);

/// The stored text forms of settings: "True"/"False" for yes/no values.
std::string boolText(bool b);
/// Reads "True", "False", "-1", "1", "0" and the like; anything else gives `fallback`.
bool textBool(std::string_view s, bool fallback = false);

/// A number with `decimals` places, halves away from zero ("12.50").
std::string formatFixed(double v, int decimals);

}  // namespace kestrova::app
