/*
 * Converts text between Windows-1252 bytes, as stored in record fields, and UTF-8. Decoding maps
 * bytes 0x80..0x9F through the kHigh table and all other bytes directly. Encoding checks each
 * UTF-8 sequence with utf8At and maps its code point back through toByte, writing "?" for anything
 * the page lacks. charactersOutsideCp1252 uses the same helpers to list what encoding would lose,
 * and storedFieldText round-trips text through a field width.
 */
#include "events/Cp1252.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kestrova::events {

namespace {

// Code points of the bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only forms of up to three bytes are written; every code point passed in here is below 0x10000.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char toByte(char32_t cp) {
    // Bytes 0x80..0x9F are not identity mappings; they are reached only through the table search
    // below.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
    // Code points with no byte become "?", which is why callers must tell a real "?" apart from
    // this result.
    return '?';
}

}  // namespace

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Reserves the input size; each non-ASCII byte grows to two or three bytes.
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        if (b < 0x80)
            out += static_cast<char>(b);
        else if (b < 0xA0)
            appendUtf8(out, kHigh[b - 0x80]);
        else
            appendUtf8(out, b);
    }
    return out;
}

namespace {

/// The length of the UTF-8 sequence starting at `i` and its code point; length 0 when the byte
/// there starts no valid sequence (an over-long form, such as C0 80 for a NUL, included).
std::pair<size_t, char32_t> utf8At(std::string_view s, size_t i) {
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return {1, c};
    // The lead byte decides the length: 110xxxxx gives two, 1110xxxx three and 11110xxx four.
    // Continuation bytes and F8..FF as leads give 0.
    size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return {0, 0};
    char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Example: C0 80 decodes to 0, which is below the two-byte least of 0x80, so it is rejected.
    // Surrogates and values past 0x10FFFF are rejected as well.
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {len, cp};
}

}  // namespace

std::vector<std::string> charactersOutsideCp1252(std::string_view s) {
    std::vector<std::string> out;
    auto add = [&](std::string c) {
        // Each character is listed once, in order of its first appearance.
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(std::move(c));
    };
    size_t i = 0;
    while (i < s.size()) {
        auto [len, cp] = utf8At(s, i);
        if (len == 0) {
            static const char* hex = "0123456789ABCDEF";
            auto b = static_cast<unsigned char>(s[i]);
            // A byte that starts no valid sequence is listed as "\x" and two hex digits, and only
            // that byte is skipped.
            add(std::string("\\x") + hex[b >> 4] + hex[b & 15]);
            ++i;
            continue;
        }
        // A literal "?" maps to itself, so toByte's "?" means "no byte" only for other code
        // points.
        if (toByte(cp) == '?' && cp != '?') add(std::string(s.substr(i, len)));
        i += len;
    }
    return out;
}

std::string storedFieldText(std::string_view text, size_t width) {
    // Truncation counts encoded bytes, so each character takes one byte of width; the trailing
    // blanks and NULs of a padded field are then dropped.
    std::string bytes = utf8ToCp1252(text).substr(0, width);
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.pop_back();
    return cp1252ToUtf8(bytes);
}

std::string utf8ToCp1252(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            // A run of plain ASCII goes across as it is; the run is found eight bytes at a time.
            size_t end = i + 1;
            while (end + 8 <= s.size()) {
                uint64_t word;
                std::memcpy(&word, s.data() + end, 8);
                // Any byte with its high bit set ends the fast scan, and the byte loop below finds
                // exactly where the run stops.
                if (word & 0x8080808080808080ull) break;
                end += 8;
            }
            while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80) ++end;
            out.append(s, i, end - i);
            i = end;
            continue;
        }
        auto [len, cp] = utf8At(s, i);
        // A bad sequence becomes "?" and only its first byte is consumed, so decoding picks up
        // again at the next byte.
        out += len == 0 ? '?' : toByte(cp);
        i += len == 0 ? 1 : len;
    }
    return out;
}

}  // namespace kestrova::events
