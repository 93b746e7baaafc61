/*
 * Converts a member record between its MemberRecord fields and its fixed 263-byte form. Each job
 * is a small visitor handed to layout::describeMember, which walks the fields in file order:
 * Decoder reads fields, Encoder writes them, KeyViewer takes only the searched fields as views
 * without building a record, KeyFieldFinder notes their offsets and Coverage checks the layout
 * itself. KeyViewer and KeyFieldFinder recognise a field by its address, so the record given to
 * describeMember must be the one the visitor holds. Text is Windows-1252 in the bytes and UTF-8 in
 * memory, converted only when a byte above ASCII is present.
 */
#include "players/MemberCodec.h"

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "app/TextUtil.h"
#include "events/Cp1252.h"

namespace kestrova::players {

namespace {

template <class T>
T loadLE(const uint8_t* p) {
    // Bytes are combined in the unsigned type and cast back at the end, so a sign bit lands
    // correctly: 0xFE 0xFF read as int16_t gives 0xFFFE, that is -2.
    std::make_unsigned_t<T> u = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        u = static_cast<decltype(u)>(u | (static_cast<decltype(u)>(p[i]) << (8 * i)));
    return static_cast<T>(u);
}

template <class T>
void storeLE(uint8_t* p, T v) {
    // The inverse of loadLE: the lowest byte goes first, so -2 as int16_t becomes 0xFE 0xFF.
    auto u = static_cast<std::make_unsigned_t<T>>(v);
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// A text field as stored: trailing spaces and zero bytes and leading spaces dropped; a field with a
// byte of the code page above ASCII is converted into `spare`, a plain one is viewed where it lies.
std::string_view textView(const uint8_t* p, size_t width, std::string& spare) {
    const char* b = reinterpret_cast<const char*>(p);
    size_t n = width;
    while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\0')) --n;
    size_t s = 0;
    while (s < n && b[s] == ' ') ++s;
    // Only the trimmed range is checked, and the first byte of 0x80 or above sends the whole
    // trimmed text through the conversion into `spare`; the returned view then points into
    // `spare`, which must outlive it.
    for (size_t i = s; i < n; ++i)
        if (static_cast<unsigned char>(b[i]) >= 0x80) {
            spare = events::cp1252ToUtf8(std::string_view(b + s, n - s));
            return spare;
        }
    return std::string_view(b + s, n - s);
}

std::string decodeText(const uint8_t* p, size_t width) {
    std::string spare;
    const std::string_view v = textView(p, width, spare);
    // The view's address tells where the text lies: if it is in `spare`, the converted string is
    // moved out, otherwise the bytes are copied.
    return v.data() == spare.data() ? std::move(spare) : std::string(v);
}

struct Decoder {
    const uint8_t* p;
    template <class T>
    void num(size_t off, T& f, const char*) {
        f = loadLE<T>(p + off);
    }
    void text(size_t off, size_t width, std::string& f, const char*) { f = decodeText(p + off, width); }
    // Reserved bytes have no field, so decoding drops them.
    void fill(size_t, size_t, uint8_t, const char*) {}
};

// Views of the fields a search looks at: status, first name, surname, tag and NBO number.
struct KeyViewer {
    const uint8_t* p;
    const MemberRecord& r;
    MemberKeyViews& out;
    std::array<std::string, 6>& spare;
    template <class T>
    void num(size_t off, const T& f, const char*) {
        // Only the PID field is wanted among the numbers, found by comparing its address with the
        // record's member.
        if constexpr (std::is_same_v<T, int32_t>)
            if (&f == &r.PID) out.pid = loadLE<int32_t>(p + off);
    }
    // Each field has its own slot in `spare`, so a converted field never overwrites the storage
    // another view points into.
    void text(size_t off, size_t width, const std::string& f, const char*) {
        if (&f == &r.RecordStatus)
            out.status = textView(p + off, width, spare[0]);
        else if (&f == &r.FirstName)
            out.firstName = textView(p + off, width, spare[1]);
        else if (&f == &r.Surname)
            out.surname = textView(p + off, width, spare[2]);
        else if (&f == &r.Tag)
            out.tag = textView(p + off, width, spare[3]);
        else if (&f == &r.NBONumber)
            out.number = textView(p + off, width, spare[4]);
        else if (&f == &r.ClubMember)
            out.clubMember = textView(p + off, width, spare[5]);
    }
    void fill(size_t, size_t, uint8_t, const char*) {}
};

struct Encoder {
    // The C locale's white space, without a call per character: a large import encodes every field.
    static bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    uint8_t* p;
    template <class T>
    void num(size_t off, const T& f, const char*) {
        storeLE<T>(p + off, f);
    }
    // Leading and trailing white space is stripped, the text is converted only if it has a byte
    // above ASCII, and it is cut to `width` bytes after conversion. The rest is padded with
    // spaces, so "Smith" in a 16-byte field becomes 5 letters and 11 spaces.
    void text(size_t off, size_t width, const std::string& f, const char*) {
        std::string_view t = f;
        while (!t.empty() && space(t.front())) t.remove_prefix(1);
        while (!t.empty() && space(t.back())) t.remove_suffix(1);
        bool ascii = true;
        for (char c : t) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        std::string converted;
        if (!ascii) t = converted = events::utf8ToCp1252(t);
        const size_t n = std::min(t.size(), width);
        std::memcpy(p + off, t.data(), n);
        std::memset(p + off + n, ' ', width - n);
    }
    // Reserved bytes are always set to the layout's byte, whatever the bytes held before.
    void fill(size_t off, size_t width, uint8_t byte, const char*) { std::memset(p + off, byte, width); }
};

// `used` counts how many fields claim each byte, and `next` is where the following field should
// start, so gaps, overlaps and fields out of order are all reported.
struct Coverage {
    std::vector<int> used = std::vector<int>(layout::kMemberRecordLength, 0);
    std::vector<std::string> problems;
    size_t next = 0;
    void mark(size_t off, size_t width, const char* name) {
        if (off != next)
            problems.push_back(std::string(name) + " starts at " + std::to_string(off) + ", expected " +
                               std::to_string(next));
        for (size_t i = off; i < off + width; ++i) {
            if (i >= used.size()) {
                problems.push_back(std::string(name) + " runs past the record");
                break;
            }
            ++used[i];
        }
        // A field at 14 that is 6 wide sets `next` to 20, where the layout's Surname must begin.
        next = off + width;
    }
    template <class T>
    void num(size_t off, const T&, const char* name) {
        mark(off, sizeof(T), name);
    }
    void text(size_t off, size_t width, const std::string&, const char* name) { mark(off, width, name); }
    void fill(size_t off, size_t width, uint8_t, const char* name) { mark(off, width, name); }
};

}  // namespace

// `b` is not zeroed, so this relies on the layout writing every byte; checkMemberLayout tests
// that.
MemberBytes encodeMember(const MemberRecord& r) {
    MemberBytes b;
    encodeMemberInto(r, b);
    return b;
}

void encodeMemberInto(const MemberRecord& r, std::span<uint8_t, layout::kMemberRecordLength> out) {
    Encoder e{out.data()};
    layout::describeMember(e, r);
}

MemberRecord decodeMember(std::span<const uint8_t> bytes) {
    // The length is checked first because Decoder reads at fixed offsets with no bounds of its
    // own.
    if (bytes.size() != layout::kMemberRecordLength)
        throw std::invalid_argument("a member record is " + std::to_string(layout::kMemberRecordLength) +
                                    " bytes, not " + std::to_string(bytes.size()));
    MemberRecord r;
    Decoder d{bytes.data()};
    layout::describeMember(d, r);
    return r;
}

namespace {
// The offsets of the searched fields, taken from the layout.
struct KeyFieldFinder {
    const MemberRecord& r;
    MemberKeyFields& out;
    template <class T>
    void num(size_t, const T&, const char*) {}
    void text(size_t off, size_t width, const std::string& f, const char*) {
        const FieldSpan s{off, width};
        if (&f == &r.RecordStatus)
            out.status = s;
        else if (&f == &r.FirstName)
            out.firstName = s;
        else if (&f == &r.Surname)
            out.surname = s;
        else if (&f == &r.Tag)
            out.tag = s;
        else if (&f == &r.NBONumber)
            out.number = s;
    }
    void fill(size_t, size_t, uint8_t, const char*) {}
};
}  // namespace

const MemberKeyFields& memberKeyFields() {
    // The offsets are found once, from a default record, on the first call; a function-local
    // static is initialised only once, even when several threads call it.
    static const MemberKeyFields fields = [] {
        const MemberRecord r;
        MemberKeyFields out;
        KeyFieldFinder finder{r, out};
        layout::describeMember(finder, r);
        return out;
    }();
    return fields;
}

MemberKeyViews memberKeyViews(std::span<const uint8_t, layout::kMemberRecordLength> bytes,
                              std::array<std::string, 6>& spare) {
    // Kept static so the record is built once and not on every call; KeyViewer compares only
    // member addresses.
    static const MemberRecord fields;  // only the addresses of its fields are looked at
    MemberKeyViews out;
    KeyViewer v{bytes.data(), fields, out, spare};
    layout::describeMember(v, fields);
    return out;
}

std::vector<std::string> checkMemberLayout() {
    Coverage c;
    MemberRecord r;
    layout::describeMember(c, r);
    // Fields that stop short of the record length leave bytes no field covers.
    if (c.next != layout::kMemberRecordLength)
        c.problems.push_back("the fields end at " + std::to_string(c.next) + ", not at " +
                             std::to_string(layout::kMemberRecordLength));
    // Any byte not covered exactly once is reported, whether it is covered 0 times or 2 or more.
    for (size_t i = 0; i < c.used.size(); ++i)
        if (c.used[i] != 1)
            c.problems.push_back("byte " + std::to_string(i) + " is covered " + std::to_string(c.used[i]) +
                                 " times");
    return c.problems;
}

std::string fitField(const std::string& text, size_t width) {
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // ASCII text is cut by characters, since each is one byte. After the cut, spaces exposed at
    // the end are dropped: "Ann Marie" at width 4 becomes "Ann " and then "Ann".
    if (ascii) {
        std::string t = app::trim(text);
        if (t.size() > width) t.resize(width);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }
    // Text above ASCII is measured in Windows-1252 bytes, as the file stores it, then cut,
    // stripped of trailing spaces and converted back to UTF-8.
    std::string b = events::utf8ToCp1252(app::trim(text));
    if (b.size() > width) b.resize(width);
    while (!b.empty() && b.back() == ' ') b.pop_back();
    return events::cp1252ToUtf8(b);
}

}  // namespace kestrova::players
