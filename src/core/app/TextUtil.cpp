/*
 * Text helpers used across the core: trimming, case folding and case-blind comparison, splitting
 * and replacing, locale-independent number parsing and fixed-point formatting, and HTML escaping.
 * The number routines rest on std::from_chars and std::to_chars, so results never depend on the C
 * locale. parseDouble runs its own character check before from_chars, and isNumeric and textBool
 * reuse it, while formatFixed rounds through roundDecimal before printing.
 */
#include "app/TextUtil.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kestrova::app {

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Unlike trim, only spaces and NUL characters are stripped, and only from the end; tabs, newlines
// and leading blanks stay.
std::string trimRight(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
    return std::string(s.substr(0, e));
}

std::string toLower(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string toUpper(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool startsWithI(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

// Each separator ends a piece, and the pass at i == size closes the last one, so empty pieces are
// kept: "a,,b" gives "a", "", "b"; "a," gives "a", ""; and empty input gives one empty string.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            out.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    if (from.empty()) return s;
    size_t pos = s.find(from);
    if (pos == std::string::npos) return s;
    // Built afresh in one pass: replacing in place would move the rest of the text at every match.
    std::string out;
    out.reserve(to.size() > from.size() ? s.size() + s.size() / from.size() * (to.size() - from.size())
                                        : s.size());
    size_t done = 0;
    // Each search starts after the previous match, so matches never overlap and inserted text is
    // not searched again: "aaa" with "aa" replaced by "b" gives "ba".
    for (; pos != std::string::npos; pos = s.find(from, done)) {
        out.append(s, done, pos - done);
        out.append(to);
        done = pos + from.size();
    }
    out.append(s, done, std::string::npos);
    return out;
}

std::optional<double> parseDouble(std::string_view s) {
    std::string t = trim(s);
    size_t i = t.empty() || (t[0] != '+' && t[0] != '-') ? 0 : 1;
    size_t digits = 0, points = 0;
    for (size_t j = i; j < t.size(); ++j) {
        if (t[j] >= '0' && t[j] <= '9')
            ++digits;
        else if (t[j] == '.')
            ++points;
        else
            return std::nullopt;
    }
    // This rejects "", a lone sign and a lone point; since at least one digit was seen, t is not
    // empty when t[0] is read below.
    if (digits == 0 || points > 1) return std::nullopt;
    // from_chars takes no plus sign; it reads the decimal the same whatever the locale.
    if (t[0] == '+') t.erase(0, 1);
    double v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool isNumeric(std::string_view s) { return parseDouble(s).has_value(); }

std::optional<long> parseInt(std::string_view s) {
    std::string t = trim(s);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    long v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Empty text, trailing characters and values outside the range of long (result_out_of_range)
    // all give nullopt.
    if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

std::string boolText(bool b) { return b ? "True" : "False"; }

bool textBool(std::string_view s, bool fallback) {
    std::string t = toLower(trim(s));
    if (t == "true" || t == "yes") return true;
    if (t == "false" || t == "no") return false;
    // Any other number counts by whether it is zero: "-1" and "2.5" give true, "0" and "0.00" give
    // false.
    if (auto n = parseDouble(t)) return *n != 0;
    return fallback;
}

std::string padLeft(std::string_view s, size_t width) {
    std::string out;
    if (s.size() < width) out.assign(width - s.size(), ' ');
    return out.append(s);
}

double roundDecimal(double x, int places) {
    // Zero, including negative zero, comes back as positive 0.0; infinities and NaN are returned
    // unchanged.
    if (!std::isfinite(x) || x == 0) return x == 0 ? 0.0 : x;
    // The magnitude to 15 significant digits: d.dddddddddddddde±XX.
    char buf[40];
    auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    const std::string_view text(buf, static_cast<size_t>(written.ptr - buf));
    const size_t e = text.find('e');
    std::string digits(1, text[0]);
    digits.append(text.substr(2, e - 2));
    int exponent = 0;
    // The exponent starts after the 'e'; a '+' is skipped because from_chars reads a minus sign
    // but not a plus.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // value = 0.<digits> x 10^(exponent + 1); keep the digits down to 10^-places.
    const int keep = exponent + 1 + places;
    // All 15 digits lie within the kept places, so nothing is rounded; the 15-digit text itself is
    // read back.
    if (keep >= static_cast<int>(digits.size())) {
        double v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        return x < 0 ? -v : v;
    }
    long long kept = 0;
    for (int i = 0; i < keep; ++i) kept = kept * 10 + (digits[static_cast<size_t>(i)] - '0');
    // A keep of 0 rounds on the first digit alone: 0.006 at 2 places has exponent -3, so kept goes
    // from 0 to 1 and the result is 0.01. A negative keep means the value is below half a unit of
    // the last place, and it gives 0.
    if (keep >= 0 && digits[static_cast<size_t>(keep)] >= '5') ++kept;
    if (kept == 0) return 0.0;
    // The nearest double to kept × 10^-places.
    const std::string decimal = std::to_string(kept) + "e" + std::to_string(-places);
    double v = 0;
    std::from_chars(decimal.data(), decimal.data() + decimal.size(), v);
    return x < 0 ? -v : v;
}

std::string formatFixed(double v, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    double r = roundDecimal(v, decimals);
    if (r == 0) r = 0;  // no "-0.00"
    // The widest fixed text of a finite double is about 309 integer digits plus a sign, a point
    // and 15 decimals, which fits in 400 characters.
    char buf[400];
    auto written = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, decimals);
    if (written.ec != std::errc()) return "0";
    return std::string(buf, written.ptr);
}

std::string htmlEscape(std::string_view text) {
    auto special = [](char ch) { return ch == '&' || ch == '<' || ch == '>' || ch == '"' || ch == '\''; };
    // Text with nothing to escape is copied as it is, skipping the character-by-character rebuild.
    if (std::none_of(text.begin(), text.end(), special)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

}  // namespace kestrova::app
