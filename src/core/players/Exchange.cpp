/*
 * Moves the member file to and from CSV and XML. Exports walk the records `forEachInUse` reports,
 * writing each as a line of quoted Windows-1252 values or as a MEMBER element. The CSV import
 * reads the text as UTF-8 or Windows-1252 and maps the header tags to columns. It writes each
 * line's values straight into encoded record bytes at places found by probing the record layout.
 * It tests names, NBO numbers and tags for duplicates with open-addressing key sets, and replaces
 * the old file only once every line is through. The XML import builds records by MEMBER_ID and
 * replaces the file after copying the old one aside.
 */
#include "players/Exchange.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "events/Cp1252.h"
#include "players/MemberCodec.h"
#include "players/PlayerDatabase.h"
#include "players/Ranks.h"

namespace kestrova::players {

namespace fs = std::filesystem;
using app::Outcome;
using app::Reason;

namespace {

// Checks only the byte structure: a lead byte of 0xC2–0xDF, 0xE0–0xEF or 0xF0–0xF4 must be
// followed by 1, 2 or 3 bytes of the form 10xxxxxx. Any other byte from 0x80 up fails the text.
bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        // Plain ASCII goes eight bytes at a time.
        if (i + 8 <= s.size()) {
            uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            // No byte of the eight has its high bit set, so all eight are ASCII.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n;
        if (c < 0x80)
            n = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        // A sequence cut off by the end fails. For example, a text ending in a lone 0xC3 has `i +
        // 1 == size`.
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

// Example: `Smith, J "Jo"` becomes `"Smith; J 'Jo'"`. NULs are dropped and the value is trimmed
// before the swaps, and the result is always quoted.
std::string csvValue(std::string v) {
    v = app::trim(app::replaceAll(std::move(v), std::string(1, '\0'), ""));
    // A comma or a double quote inside a value would shift or merge the fields when the file is read
    // back, so they are kept out of it.
    v = app::replaceAll(std::move(v), ",", ";");
    v = app::replaceAll(std::move(v), "\"", "'");
    std::string out(1, '"');
    out += events::utf8ToCp1252(v);
    out += '"';
    return out;
}

/// Asks the processor to bring `p`'s cache line in ahead of its use: a look-up in a table of a
/// hundred thousand keys otherwise waits on memory.
void fetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    // `firstSlot` gives null while a set has no slots, so nothing is fetched then.
    if (p) __builtin_prefetch(p);
#else
    (void)p;
#endif
}

/// A set of keys for the duplicate tests of an import: open addressing over one array, the keys'
/// characters side by side in one more, so that a hundred thousand lines cost a few allocations
/// rather than one or two per key.
class KeySet {
  public:
    // The slot count is the first power of two of at least 16 and at least twice `n`. For example,
    // `n = 100` gives 256, so the table starts at most half full. The 16 characters per key are
    // only a size estimate.
    void reserve(size_t n) {
        spans_.reserve(n);
        chars_.reserve(n * 16);
        size_t want = 16;
        while (want < n * 2) want *= 2;
        if (want > slots_.size()) rehash(want);
    }
    static size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
    /// Where a key of hash `h` is looked for first (null while the set has no room).
    const void* firstSlot(size_t h) const {
        // The slot count is always a power of two, so the mask picks the slot.
        return slots_.empty() ? nullptr : &slots_[h & (slots_.size() - 1)];
    }
    /// Adds `key`, whose hash is `h`; false when it was there already.
    bool insert(std::string_view key, size_t h) {
        // There is no removal: once inserted, a key stays for the set's life.
        if (found(key, h)) return false;
        // Doubling before the count passes half the slots keeps empty slots in the table, which
        // the probe loops in `found` and `place` need in order to end.
        if ((spans_.size() + 1) * 2 > slots_.size()) rehash(std::max<size_t>(16, slots_.size() * 2));
        // Keys are numbered from 1 by their position in `spans_`, so 0 can mark an empty slot.
        spans_.push_back({chars_.size(), key.size()});
        chars_.append(key);
        place(h, spans_.size());
        return true;
    }

  private:
    // A slot holds the key's number (from 1; 0 empty) and its hash, which is compared first.
    struct Slot {
        uint32_t index = 0;
        uint32_t hash = 0;
    };
    struct Span {
        size_t at, size;
    };
    std::string_view key(size_t index) const {
        const Span& k = spans_[index - 1];
        return std::string_view(chars_).substr(k.at, k.size);
    }
    bool found(std::string_view key, size_t h) const {
        if (slots_.empty()) return false;
        // The upper 32 bits of the hash act as a tag that is compared before the strings. The
        // lower bits already chose the slot.
        const auto tag = static_cast<uint32_t>(h >> 32);
        for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            if (s.index == 0) return false;
            // A tag match alone is not proof of a duplicate; the stored characters are compared
            // too.
            if (s.hash == tag && this->key(s.index) == key) return true;
        }
    }
    // Linear probing to the first empty slot. `insert` has already ruled out a duplicate.
    void place(size_t h, size_t index) {
        for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1))
            if (slots_[i].index == 0) {
                slots_[i] = {static_cast<uint32_t>(index), static_cast<uint32_t>(h >> 32)};
                return;
            }
    }
    // Slots keep only half of each hash, so every key's hash is computed again from its stored
    // characters.
    void rehash(size_t size) {
        slots_.assign(size, Slot{});
        for (size_t k = 1; k <= spans_.size(); ++k) place(hashOf(key(k)), k);
    }
    std::vector<Span> spans_;
    std::string chars_;
    std::vector<Slot> slots_;
};

// Space, and the control characters tab through carriage return (9 to 13).
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view v) {
    while (!v.empty() && blank(v.front())) v.remove_prefix(1);
    while (!v.empty() && blank(v.back())) v.remove_suffix(1);
    return v;
}

/// Where a field sits in the record.
struct Place {
    size_t at = 0;
    size_t width = 0;
};

/// The places of the record's fields, found by walking the layout over one record and noting where
/// each field it names lives: the import writes its fields straight into the record's bytes.
class FieldPlaces {
  public:
    // `describeMember` walks the layout over `probe_`, calling `num`, `text` or `fill` with each
    // field's offset. Each field call notes the address of the probe's member together with its
    // place.
    FieldPlaces() { layout::describeMember(*this, probe_); }
    template <class T>
    void num(size_t at, const T& field, const char*) {
        seen_.push_back({&field, {at, sizeof(T)}});
    }
    void text(size_t at, size_t width, const std::string& field, const char*) {
        seen_.push_back({&field, {at, width}});
    }
    // Filler bytes belong to no field, so they are not noted.
    void fill(size_t, size_t, uint8_t, const char*) {}
    template <class F>
    Place of(F MemberRecord::*field) const {
        // The member pointer is matched by the address it gives inside `probe_`. A field the
        // layout never reported throws.
        for (const auto& [where, place] : seen_)
            if (where == &(probe_.*field)) return place;
        throw std::logic_error("the record layout has no such field");
    }

  private:
    MemberRecord probe_;
    std::vector<std::pair<const void*, Place>> seen_;
};

struct Places {
    Place status, first, surname, tag, number, county, house, postCode, telHome, telMobile, email, member,
        emailResults, handicap, strat, rank, partner, notes, pid;
};

// Worked out once, on the first call, and shared by every later caller.
const Places& places() {
    static const Places p = [] {
        const FieldPlaces f;
        using R = MemberRecord;
        return Places{f.of(&R::RecordStatus), f.of(&R::FirstName), f.of(&R::Surname),    f.of(&R::Tag),
                      f.of(&R::NBONumber),    f.of(&R::County),    f.of(&R::House),      f.of(&R::PostCode),
                      f.of(&R::TelHome),      f.of(&R::TelMobile), f.of(&R::Email),      f.of(&R::ClubMember),
                      f.of(&R::EmailResults), f.of(&R::Handicap),  f.of(&R::StratLevel), f.of(&R::MPRank),
                      f.of(&R::Partner),      f.of(&R::Notes),     f.of(&R::PID)};
    }();
    return p;
}

bool ascii(std::string_view v) {
    for (char c : v)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

/// Writes the trimmed value `v` into its text field as the record keeps it: in Windows-1252, cut to
/// the field's width, without trailing blanks, padded with spaces.
void putText(uint8_t* record, Place p, std::string_view v) {
    std::string converted;
    // Only non-ASCII text is converted, and `converted` keeps the bytes alive while `v` views
    // them.
    if (!ascii(v)) v = converted = events::utf8ToCp1252(v);
    // The cut is made after conversion, so it counts Windows-1252 bytes. For example, "abc de" in
    // a 4-byte field cuts to "abc ", drops the trailing blank and is padded back to "abc ".
    v = v.substr(0, std::min(v.size(), p.width));
    while (!v.empty() && blank(v.back())) v.remove_suffix(1);
    std::memcpy(record + p.at, v.data(), v.size());
    std::memset(record + p.at + v.size(), ' ', p.width - v.size());
}

template <class T>
void putNumber(uint8_t* record, Place p, T value) {
    // Written little-endian whatever the host's byte order; an `int16_t` of -1 becomes FF FF.
    auto u = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i) record[p.at + i] = static_cast<uint8_t>(u >> (8 * i));
}

/// A text field's bytes without the spaces, NULs and blanks around them.
std::string_view fieldOf(const uint8_t* record, Place p) {
    std::string_view v(reinterpret_cast<const char*>(record + p.at), p.width);
    while (!v.empty() && (v.back() == '\0' || blank(v.back()))) v.remove_suffix(1);
    while (!v.empty() && (v.front() == '\0' || blank(v.front()))) v.remove_prefix(1);
    return v;
}

/// Appends a field's Windows-1252 bytes to `out` as UTF-8.
void appendUtf8(std::string& out, std::string_view bytes) {
    if (ascii(bytes))
        out.append(bytes);
    else
        out.append(events::cp1252ToUtf8(bytes));
}

/// A key of the duplicate tests: trimmed and in capitals, built from a record's bytes without an
/// allocation (a name key is at most a first name, a space and a surname).
class Key {
  public:
    /// The name key: first name, a space, surname.
    static Key name(const uint8_t* record) {
        Key k;
        // The key takes the record's stored bytes. Only a to z are raised to capitals, so
        // Windows-1252 letters keep their case.
        k.add(fieldOf(record, places().first));
        const std::string_view surname = fieldOf(record, places().surname);
        // The space goes in only between two non-empty parts, so an empty first name with "SMITH"
        // gives "SMITH".
        if (k.size_ && !surname.empty()) k.text_[k.size_++] = ' ';
        k.add(surname);
        return k;
    }
    /// The number key: the NBO number without its leading zeros.
    static Key number(const uint8_t* record) {
        std::string_view v = fieldOf(record, places().number);
        while (!v.empty() && v.front() == '0') v.remove_prefix(1);
        Key k;
        // Trimmed again because the zeros may have hidden blanks; for example, "00 5" gives " 5",
        // which becomes "5".
        k.add(trimmed(v));
        return k;
    }
    static Key tag(const uint8_t* record) {
        Key k;
        k.add(fieldOf(record, places().tag));
        return k;
    }
    std::string_view view() const { return {text_.data(), size_}; }
    bool empty() const { return size_ == 0; }

  private:
    void add(std::string_view v) {
        // Characters beyond the 32 the key holds are dropped without notice, so two names that
        // differ only after that point collide.
        for (char c : v.substr(0, std::min(v.size(), text_.size() - size_)))
            text_[size_++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    std::array<char, 32> text_{};
    size_t size_ = 0;
};

/// No NBO number: none given, or the placeholder 88888888.
bool noNumber(const Key& k) { return k.empty() || k.view() == "88888888"; }

/// Splits lines of the CSV at commas, leaving out double quotes, NULs and carriage returns. The fields
/// are views into the splitter's own room, good until the next line is split. One pass over the bytes
/// does the whole line without a branch per byte: each byte is written and only the kept ones move
/// on, and each byte notes where it is while only the commas move the list of commas on. The room is
/// reused line after line.
class Splitter {
  public:
    /// At most `most` fields; the last keeps the rest of the line.
    const std::vector<std::string_view>& split(std::string_view line, size_t most) {
        // The buffers only ever grow and are reused, which is why the returned views die with the
        // next call.
        if (room_.size() < line.size()) room_.resize(line.size());
        if (commas_.size() < line.size() + 1) commas_.resize(line.size() + 1);
        char* out = room_.data();
        size_t n = 0, found = 0;
        for (char c : line) {
            // Each byte is written at `n`, but `n` moves on only for a kept byte, so a dropped
            // byte is overwritten by the next one.
            out[n] = c;
            // `commas_[found]` takes the output position of every byte, but `found` moves on only
            // after a comma. `commas_[k]` therefore ends up as the output position of the k-th
            // comma. For example, `"a",b` gives "a,b" with `commas_[0] = 1`.
            commas_[found] = n;
            found += static_cast<size_t>(c == ',');
            n += static_cast<size_t>(c != '"') & static_cast<size_t>(c != '\0') &
                 static_cast<size_t>(c != '\r');
        }
        fields_.clear();
        size_t start = 0;
        // Commas inside quotes split fields like any other; the exports never write one, because
        // `csvValue` swaps them for ";".
        for (size_t k = 0; k < found && fields_.size() + 1 < most; ++k) {
            fields_.emplace_back(out + start, commas_[k] - start);
            start = commas_[k] + 1;
        }
        // There is always at least one field, even for an empty line.
        fields_.emplace_back(out + start, n - start);
        return fields_;
    }

  private:
    std::string room_;
    std::vector<size_t> commas_;
    std::vector<std::string_view> fields_;
};

/// A line with nothing but blanks, quotes and NULs in it.
bool emptyLine(std::string_view line) {
    for (char c : line)
        if (!blank(c) && c != '"' && c != '\0') return false;
    return true;
}

enum class Column {
    None,
    Number,
    First,
    Surname,
    Tag,
    County,
    House,
    PostCode,
    TelH,
    TelM,
    Email,
    Member,
    EmailList,
    Handicap,
    Strat,
    Rank,
    Partner,
    Notes,
    Pid
};

Column columnOf(const std::string& tag) {
    // An unknown tag maps to `None`, and its column is ignored on every line.
    static const std::map<std::string, Column> tags = {{"NBONO", Column::Number},
                                                       {"EBU", Column::Number},
                                                       {"WBUNUM", Column::Number},
                                                       {"NBO", Column::Number},
                                                       {"CBF", Column::Number},
                                                       {"MASTER POINT NUMBER", Column::Number},
                                                       {"SCBANO", Column::Number},
                                                       {"FIRSTNAME", Column::First},
                                                       {"CHRISTIAN", Column::First},
                                                       {"FORENAME", Column::First},
                                                       {"F", Column::First},
                                                       {"SURNAME", Column::Surname},
                                                       {"S", Column::Surname},
                                                       {"TAG", Column::Tag},
                                                       {"COUNTY", Column::County},
                                                       {"HOME CLUB", Column::County},
                                                       {"CLUBCODE", Column::County},
                                                       {"HOUSE", Column::House},
                                                       {"HOUSEID", Column::House},
                                                       {"ADDRESS", Column::House},
                                                       {"POSTCODE", Column::PostCode},
                                                       {"PC", Column::PostCode},
                                                       {"POST CODE", Column::PostCode},
                                                       {"TELH", Column::TelH},
                                                       {"PHONE", Column::TelH},
                                                       {"TELM", Column::TelM},
                                                       {"MOBILE", Column::TelM},
                                                       {"EMAIL", Column::Email},
                                                       {"E", Column::Email},
                                                       {"MEMBER", Column::Member},
                                                       {"STATUS", Column::Member},
                                                       {"CM", Column::Member},
                                                       {"EMAILLIST", Column::EmailList},
                                                       {"OPTOUT_E", Column::EmailList},
                                                       {"HCP", Column::Handicap},
                                                       {"HCAP", Column::Handicap},
                                                       {"HANDICAP", Column::Handicap},
                                                       {"STRAT", Column::Strat},
                                                       {"STL", Column::Strat},
                                                       {"MPRANK", Column::Rank},
                                                       {"RANK", Column::Rank},
                                                       {"PARTNER", Column::Partner},
                                                       {"NOTES", Column::Notes},
                                                       {"PID", Column::Pid},
                                                       {"CID", Column::Pid},
                                                       {"MNO", Column::Pid}};
    // Tags are matched after trimming and raising to capitals, so " nbono" finds `Number`.
    auto it = tags.find(app::toUpper(app::trim(tag)));
    return it == tags.end() ? Column::None : it->second;
}

/// Writes the value of column `c` into its field of `record`.
void putColumn(uint8_t* record, const Places& at, Column c, std::string_view raw, std::string_view nbo) {
    const std::string_view v = trimmed(raw);
    switch (c) {
        case Column::Number: {
            // The number without its leading zeros.
            std::string_view number = v;
            while (!number.empty() && number.front() == '0') number.remove_prefix(1);
            // Trimmed again because blanks may follow the removed zeros, as in `Key::number`.
            putText(record, at.number, trimmed(number));
            break;
        }
        case Column::First:
            putText(record, at.first, v);
            break;
        case Column::Surname:
            putText(record, at.surname, v);
            break;
        case Column::Tag:
            putText(record, at.tag, v);
            break;
        case Column::County:
            putText(record, at.county, v);
            break;
        case Column::House:
            putText(record, at.house, v);
            break;
        case Column::PostCode:
            putText(record, at.postCode, v);
            break;
        case Column::TelH:
            putText(record, at.telHome, v);
            break;
        case Column::TelM:
            putText(record, at.telMobile, v);
            break;
        case Column::Email:
            putText(record, at.email, v);
            break;
        case Column::Member:
            // Only "Member", "Y" or "y" mark a club member. Anything else, including an empty
            // value, gives "N".
            putText(record, at.member, (v == "Member" || v == "Y" || v == "y") ? "Y" : "N");
            break;
        case Column::EmailList:
            putNumber(record, at.emailResults,
                      static_cast<uint8_t>(std::clamp<long>(leadingNumber(v), 0, 255)));
            break;
        case Column::Handicap:
            putNumber(record, at.handicap,
                      static_cast<int16_t>(std::clamp<long>(leadingNumber(v), -32768, 32767)));
            break;
        case Column::Strat:
            // Only the first character is kept.
            putText(record, at.strat, v.substr(0, std::min<size_t>(1, v.size())));
            break;
        case Column::Rank: {
            auto code = app::parseInt(v);
            // The value is read as a rank code and stored as that code's index for the NBO. A
            // value that does not parse gives 0.
            putNumber(record, at.rank, static_cast<int16_t>(code ? mplIndex(nbo, *code) : 0));
            break;
        }
        case Column::Partner:
            putText(record, at.partner, v);
            break;
        case Column::Notes:
            putText(record, at.notes, v);
            break;
        case Column::Pid:
        // The PID is handled by the caller, and unknown columns are skipped.
        case Column::None:
            break;
    }
}

/// Starts a line of the import log: the player's name and a colon, padded to 31 characters.
void startLogLine(std::string& log, const uint8_t* record) {
    const size_t start = log.size();
    appendUtf8(log, fieldOf(record, places().first));
    log += ' ';
    appendUtf8(log, fieldOf(record, places().surname));
    log += ":  ";
    // The padding counts UTF-8 bytes. For example, "Jo Smith:  " takes 11, so 20 spaces follow.
    if (log.size() - start < 31) log.append(31 - (log.size() - start), ' ');
}

void copyAside(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // A missing source is no error: there is nothing to back up.
    if (!fs::exists(from, ec)) return;
    fs::create_directories(to.parent_path(), ec);
    // `copy_file` resets `ec`, so only a failed copy throws; a failure to create the folder shows
    // up through the copy.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) throw app::FileError("Cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
}

std::vector<uint8_t> bytesOf(const std::vector<MemberRecord>& records) {
    // Records are laid end to end in the given order, each encoded at its fixed length.
    std::vector<uint8_t> bytes(records.size() * layout::kMemberRecordLength);
    for (size_t i = 0; i < records.size(); ++i) {
        MemberBytes b = encodeMember(records[i]);
        std::copy(b.begin(), b.end(), bytes.begin() + static_cast<long>(i * layout::kMemberRecordLength));
    }
    return bytes;
}

}  // namespace

// Valid UTF-8 is returned as it is; anything else is read as Windows-1252.
std::string asUtf8(const std::string& text) { return validUtf8(text) ? text : events::cp1252ToUtf8(text); }

std::string exportCsvText(const MembersFile& file, std::string_view nbo) {
    std::string out = std::string(kCsvHeader) + "\r\n";
    file.forEachInUse([&](const MemberRecord& r) {
        // Eighteen values in a fixed order, which the import's header tags must name to read them
        // back. The rank goes out as its code for the NBO, not as its stored index.
        const std::vector<std::string> values = {r.NBONumber,
                                                 r.FirstName,
                                                 r.Surname,
                                                 r.Tag,
                                                 r.County,
                                                 r.House,
                                                 r.PostCode,
                                                 r.TelHome,
                                                 r.TelMobile,
                                                 r.Email,
                                                 r.ClubMember,
                                                 std::to_string(r.EmailResults),
                                                 std::to_string(r.Handicap),
                                                 r.StratLevel,
                                                 mpCode(nbo, r.MPRank),
                                                 r.Partner,
                                                 r.Notes,
                                                 std::to_string(r.PID)};
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) out += ',';
            out += csvValue(values[i]);
        }
        out += "\r\n";
    });
    return out;
}

Outcome exportCSV(const MembersFile& file, std::string_view nbo, const fs::path& path) {
    const std::string text = exportCsvText(file, nbo);
    std::error_code ec;
    // A failure to create the folder is not reported here; it shows up as the write failing.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // The stream's state after `close` catches both a failed open and a failed write.
    if (!out) return Outcome::refused(Reason::Failed, "Cannot write " + path.string());
    return Outcome::done("Completed Export to " + path.string());
}

app::Step<> importCSV(app::Context& ctx, MembersFile& file, const std::string& text, bool replace,
                      const app::Answers& answers, ImportReport* report, const BeforeImport& before) {
    ImportReport local;
    // With no report given, a local one takes the results and is discarded.
    ImportReport& rep = report ? *report : local;
    // The report is cleared so that a call after a question starts from nothing.
    rep = {};
    std::string converted;
    // The text is decoded once. `converted` is only filled, and `utf8` only refers to it, when the
    // text is not UTF-8.
    const std::string& utf8 = validUtf8(text) ? text : (converted = events::cp1252ToUtf8(text));
    // Lines are views into the text, blank ones dropped.
    std::vector<std::string_view> lines;
    // `<=` lets a last line with no newline be read. `at` then passes the end, and the loop stops.
    for (size_t at = 0; at <= utf8.size();) {
        const void* newline = std::memchr(utf8.data() + at, '\n', utf8.size() - at);
        const size_t end =
            newline ? static_cast<size_t>(static_cast<const char*>(newline) - utf8.data()) : utf8.size();
        const std::string_view line(utf8.data() + at, end - at);
        if (!emptyLine(line)) lines.push_back(line);
        at = end + 1;
    }
    // A header and at least one member line must survive the removal of blank lines.
    if (lines.size() < 2) return Outcome::refused(Reason::Invalid, "Import File has no Member Entries?");
    Splitter splitter;
    // A first field of "Version" puts the header on the third non-blank line, skipping that line
    // and the one after it.
    const size_t headerAt = trimmed(splitter.split(lines[0], 2)[0]) == "Version" ? 2 : 0;
    if (headerAt >= lines.size())
        return Outcome::refused(Reason::Invalid, "Import File has no Member Entries?");
    // More than 50 columns fold into the 50th field.
    const std::vector<std::string_view>& header = splitter.split(lines[headerAt], 50);
    if (header.size() < 2)
        return Outcome::refused(Reason::Invalid,
                                "Invalid Header Line - Must contain comma separated entries");
    // A numeric first field means the first line is already member data.
    if (trimmed(header[0]).empty() || app::isNumeric(header[0]))
        return Outcome::refused(Reason::Invalid,
                                "Header Line is mandatory.\nValid Header Tags (FIRSTNAME, SURNAME mandatory) "
                                "are:\nNBONO, FIRSTNAME, "
                                "SURNAME, TAG, COUNTY, HOUSE, POSTCODE, TELH, TELM, EMAIL, MEMBER, "
                                "EMAILLIST, HCP, STRAT, MPRANK, "
                                "PARTNER, NOTES, PID");
    std::vector<Column> columns;
    bool hasFirst = false, hasSurname = false;
    int pidColumn = -1;
    for (size_t i = 0; i < header.size(); ++i) {
        columns.push_back(columnOf(std::string(header[i])));
        hasFirst = hasFirst || columns.back() == Column::First;
        hasSurname = hasSurname || columns.back() == Column::Surname;
        // Only the first PID column is read; any later one is left alone.
        if (columns.back() == Column::Pid && pidColumn < 0) pidColumn = static_cast<int>(i);
    }
    if (!hasFirst || !hasSurname)
        return Outcome::refused(Reason::Invalid, "Heading Tag for FIRSTNAME,SURNAME are mandatory");

    // With PIDs the new file is built in memory, each player at its place; otherwise the records go to
    // the new file as they are read. Either way it replaces the old file whole at the end, and an
    // import refused half-way leaves the old one as it was.
    constexpr size_t kLength = layout::kMemberRecordLength;
    const Places& at = places();
    // PIDs place the players only when the import replaces the file. A merge reads a PID column
    // but numbers its players after the existing ones.
    const bool useIds = pidColumn >= 0 && replace;
    std::vector<uint8_t> bytes;
    std::unique_ptr<MembersFile::Rewrite> newFile;
    size_t written = 0;
    KeySet names, numbers, tags;
    if (useIds) {
        long largest = 0;
        // Every PID is checked before anything is written, so one bad line refuses the whole
        // import. `n` counts non-blank lines from 0, not lines of the file.
        for (size_t n = headerAt + 1; n < lines.size(); ++n) {
            const std::vector<std::string_view>& f = splitter.split(lines[n], 50);
            const std::string_view v =
                static_cast<size_t>(pidColumn) < f.size() ? trimmed(f[static_cast<size_t>(pidColumn)]) : "";
            auto id = app::parseInt(v);
            if (!id || *id <= 0)
                return Outcome::refused(Reason::Invalid,
                                        "Invalid PID on Line " + std::to_string(n) + " " +
                                            std::string(f.size() > 1 ? f[1] : "") + " " +
                                            std::string(f.size() > 2 ? f[2] : "") +
                                            "\nEither omit PID Header or specify the PID for every player");
            largest = std::max(largest, *id);
        }
        if (largest > kMaxPlayerId)
            return Outcome::refused(Reason::Invalid,
                                    "The file has an invalid PID > " + std::to_string(kMaxPlayerId));
        // Every record up to the largest PID starts free, holding its own number.
        bytes.resize(static_cast<size_t>(largest) * kLength);
        const MemberBytes free = encodeMember(freeRecord(0));
        for (size_t i = 0; i < static_cast<size_t>(largest); ++i) {
            std::memcpy(bytes.data() + i * kLength, free.data(), kLength);
            putNumber(bytes.data() + i * kLength, at.pid, static_cast<int32_t>(i + 1));
        }
    } else if (!replace) {
        // A merge starts from the old records, and its new PIDs continue after their count.
        bytes = bytesOf(file.readAll());
        const size_t count = bytes.size() / kLength;
        written = count;
        for (auto* set : {&names, &numbers, &tags}) set->reserve(count + lines.size());
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* record = bytes.data() + i * kLength;
            // Only records whose status field reads "N" enter the duplicate tables.
            if (fieldOf(record, at.status) != "N") continue;
            const Key name = Key::name(record), number = Key::number(record), tag = Key::tag(record);
            names.insert(name.view(), KeySet::hashOf(name.view()));
            if (!noNumber(number)) numbers.insert(number.view(), KeySet::hashOf(number.view()));
            if (!tag.empty()) tags.insert(tag.view(), KeySet::hashOf(tag.view()));
        }
    }
    // `reserve` only ever grows the tables, so it is a no-op when the merge branch above has
    // already made room.
    for (auto* set : {&names, &numbers, &tags}) set->reserve(lines.size());
    if (!useIds) {
        // The old records go to the new file first, and their bytes are then freed.
        newFile = file.rewrite();
        newFile->write(bytes);
        bytes = {};
    }

    // A line read into its record, waiting for the duplicate tests.
    struct Line {
        MemberBytes record;
        size_t number = 0;
        long id = 0;
        bool named = false;
        Key name, nbo, tag;
        size_t nameHash = 0, nboHash = 0, tagHash = 0;
    };
    // Lines go in blocks: each line of a block is read and its keys' slots fetched, then the block's
    // duplicate tests run in line order, by which time those slots are in the cache.
    constexpr size_t kBlock = 64;
    // The block is reused, so every field of a line is reset before it is read.
    std::vector<Line> block(kBlock);
    const MemberBytes blank = encodeMember(initialiseMember());
    const std::string nbo = ctx.nbo;
    const int total = static_cast<int>(lines.size() - headerAt - 1);
    std::string& log = rep.log;
    for (size_t from = headerAt + 1; from < lines.size(); from += kBlock) {
        const size_t count = std::min(kBlock, lines.size() - from);
        for (size_t k = 0; k < count; ++k) {
            Line& line = block[k];
            line.number = from + k;
            line.record = blank;
            line.id = 0;
            uint8_t* record = line.record.data();
            const std::vector<std::string_view>& f = splitter.split(lines[line.number], 50);
            // Values past the last header column are ignored.
            for (size_t i = 0; i < f.size() && i < columns.size(); ++i)
                if (static_cast<int>(i) == pidColumn)
                    line.id = app::parseInt(trimmed(f[i])).value_or(0);
                else
                    putColumn(record, at, columns[i], f[i], nbo);
            line.named = !fieldOf(record, at.first).empty() && !fieldOf(record, at.surname).empty();
            if (!line.named) {
                std::string who;
                appendUtf8(who, fieldOf(record, at.first));
                who += ',';
                appendUtf8(who, fieldOf(record, at.surname));
                // Asked while nothing but the new file, never kept unless the import ends, is written.
                const std::string id = "line " + std::to_string(line.number);
                // An unanswered question ends the step so the caller can ask it. Cancel refuses
                // the import, and OK skips the line, which the second pass then logs.
                const auto skip = answers.of(id);
                if (!skip)
                    return app::Question{id,
                                         "Error - Missing FirstName or Surname on Line " +
                                             std::to_string(line.number) + "(" + who + ")",
                                         true, app::Icon::Warning, app::Choices::OkCancel};
                if (!*skip)
                    return Outcome::refused(
                        Reason::Declined,
                        "Import stopped on Line " + std::to_string(line.number) + ": nothing was imported");
                continue;
            }
            line.name = Key::name(record);
            line.nbo = Key::number(record);
            line.tag = Key::tag(record);
            line.nameHash = KeySet::hashOf(line.name.view());
            line.nboHash = KeySet::hashOf(line.nbo.view());
            line.tagHash = KeySet::hashOf(line.tag.view());
            // The tag's slot is not fetched; most lines have no tag.
            fetch(names.firstSlot(line.nameHash));
            fetch(numbers.firstSlot(line.nboHash));
        }
        for (size_t k = 0; k < count; ++k) {
            Line& line = block[k];
            uint8_t* record = line.record.data();
            if (!line.named) {
                startLogLine(log, record);
                log.append("Not Added. Line ").append(std::to_string(line.number));
                log.append(" has no FirstName or Surname\r\n");
                continue;
            }
            // A number already taken refuses the line; a new one is taken by it at once.
            if (!noNumber(line.nbo) && !numbers.insert(line.nbo.view(), line.nboHash)) {
                startLogLine(log, record);
                log.append("Not Added. NBO No ");
                appendUtf8(log, fieldOf(record, at.number));
                log.append(" duplicated\r\n");
                continue;
            }
            // A line that is added enters the duplicate tables; a name or tag already there is logged.
            if (!names.insert(line.name.view(), line.nameHash)) {
                startLogLine(log, record);
                log.append("Warning. '");
                appendUtf8(log, fieldOf(record, at.first));
                log += ' ';
                appendUtf8(log, fieldOf(record, at.surname));
                log.append("' already exists in the Player Database\r\n");
            }
            if (!line.tag.empty() && !tags.insert(line.tag.view(), line.tagHash)) {
                startLogLine(log, record);
                log.append("Warning. Tag ");
                appendUtf8(log, fieldOf(record, at.tag));
                log.append(" duplicated\r\n");
            }
            if (useIds) {
                putNumber(record, at.pid, static_cast<int32_t>(line.id));
                // Two lines with the same PID both count as added, and the later one overwrites
                // the earlier.
                std::memcpy(bytes.data() + static_cast<size_t>(line.id - 1) * kLength, record, kLength);
            } else {
                // A merge numbers each new player after the last, and the limit counts the old
                // players too.
                if (written + 1 > static_cast<size_t>(kMaxPlayerId))
                    return Outcome::refused(Reason::NotAllowed, "Player Database Full");
                putNumber(record, at.pid, static_cast<int32_t>(++written));
                newFile->write(line.record);
            }
            ++rep.added;
            // Progress is reported every 5000 added players, and the count is of lines read.
            if (rep.added % 5000 == 0)
                ctx.progress("Import", static_cast<int>(line.number - headerAt), total);
        }
    }

    if (before) {
        // The caller may still refuse here, before the old file is backed up or replaced.
        if (Outcome o = before(); !o) return o;
    }
    if (replace) {
        // Only a replacing import backs up the old file, since a merge keeps its records.
        rep.backup = membersBackupPath(ctx, "");
        copyAside(file.path(), rep.backup);
    }
    // A streamed import commits its rewrite; a PID import writes its in-memory image.
    if (newFile)
        newFile->commit();
    else
        file.replaceBytes(bytes);

    const fs::path logPath = ctx.reportsFolder / "Import.txt";
    std::error_code ec;
    if (!rep.log.empty()) {
        fs::create_directories(logPath.parent_path(), ec);
        std::ofstream logFile(logPath, std::ios::binary | std::ios::trunc);
        logFile.write(rep.log.data(), static_cast<std::streamsize>(rep.log.size()));
    } else {
        // With nothing to log, an old log is removed so a stale one is not left behind. Errors
        // here are ignored.
        fs::remove(logPath, ec);
    }
    return Outcome::done(std::to_string(rep.added) + " entry(s) added to Player Database");
}

Outcome exportXmlFile(const MembersFile& file, std::string_view nbo, const fs::path& path,
                      const std::string& clubNumber, const std::string& clubName, int* count) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    // The declared encoding matches the `encoding_latin1` the file is saved in.
    decl.append_attribute("encoding") = "iso-8859-1";
    auto list = doc.append_child("MEMBERLIST");
    list.append_attribute("club") = clubNumber.c_str();
    list.append_attribute("name") = clubName.c_str();
    int n = 0;
    file.forEachInUse([&](const MemberRecord& r) {
        auto m = list.append_child("MEMBER");
        auto add = [&](const char* name, const std::string& value) {
            // NULs are removed and the value trimmed, and an empty value leaves its element out.
            // The numbers always appear, since "0" is not empty.
            const std::string v = app::trim(app::replaceAll(value, std::string(1, '\0'), ""));
            if (!v.empty()) m.append_child(name).text() = v.c_str();
        };
        add("FIRST_NAME", r.FirstName);
        add("SURNAME", r.Surname);
        add("CLUB_MEMBER", r.ClubMember);
        add("COUNTY", r.County);
        add("EMAIL", r.Email);
        add("EMAIL_LIST", std::to_string(r.EmailResults));
        add("GRADE", r.NGSGrade);
        add("GRADEBAND", gradeBandLabel(r.GradeBand));
        add("HANDICAP", std::to_string(r.Handicap));
        add("HOUSE", r.House);
        add("MEMBER_ID", std::to_string(r.PID));
        add("NATIONAL_ID_NUMBER", r.NBONumber);
        add("NOTES", r.Notes);
        add("PARTNER", r.Partner);
        add("POSTCODE", r.PostCode);
        add("RANK", mpCode(nbo, r.MPRank));
        add("STRAT_LEVEL", r.StratLevel);
        add("TAG", r.Tag);
        add("TELH", r.TelHome);
        add("TELM", r.TelMobile);
        ++n;
    });
    // The count is set even when no member was found.
    if (count) *count = n;
    // Nothing is written when there are no members.
    if (n == 0) return Outcome::refused(Reason::NotFound, "No Members found!");
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (!doc.save_file(path.c_str(), "  ", pugi::format_default, pugi::encoding_latin1))
        return Outcome::refused(Reason::Failed, "Cannot write " + path.string());
    return Outcome::done(std::to_string(n) + " Members in Pianola Member List file created in \n\n" +
                         path.string());
}

Outcome importXML(app::Context& ctx, MembersFile& file, const fs::path& path, int* count) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return Outcome::refused(Reason::Invalid, "XML File Load failed");
    // Takes the first MEMBERLIST anywhere in the document; it must have at least one child node.
    pugi::xml_node list = doc.select_node("//MEMBERLIST").node();
    if (!list || !list.first_child()) return Outcome::refused(Reason::Invalid, "Unexpected XML format");
    std::vector<pugi::xml_node> members;
    for (auto m : list.children("MEMBER")) {
        if (!m.first_child())
            return Outcome::refused(Reason::Invalid, "Unexpected XML format - Member has no child nodes");
        members.push_back(m);
    }
    if (members.empty()) return Outcome::refused(Reason::Invalid, "Unexpected XML format");
    auto idOf = [](pugi::xml_node m) { return app::parseInt(app::trim(m.child_value("MEMBER_ID"))); };
    std::vector<MemberRecord> records;
    const auto last = idOf(members.back());
    const std::string nbo = ctx.nbo;
    for (size_t i = 0; i < members.size(); ++i) {
        auto id = idOf(members[i]);
        // Every MEMBER_ID is checked before any record is built, so `*last` and `*idOf(m)` below
        // always hold a value.
        if (!id || *id < 1 || *id > kMaxPlayerId)
            return Outcome::refused(Reason::Invalid,
                                    "Unexpected XML format - member " + std::to_string(i + 1) +
                                        " has no MEMBER_ID from 1 to " + std::to_string(kMaxPlayerId));
    }
    for (int i = 1; i <= *last; ++i) records.push_back(freeRecord(i));
    for (auto m : members) {
        MemberRecord r = initialiseMember();
        auto v = [&](const char* name) { return app::trim(m.child_value(name)); };
        r.FirstName = fitField(v("FIRST_NAME"), 11);
        r.Surname = fitField(v("SURNAME"), 16);
        // An empty CLUB_MEMBER gives "N", and an empty STRAT_LEVEL further down gives "A"; other
        // values are cut to one character.
        r.ClubMember = v("CLUB_MEMBER").empty() ? "N" : fitField(v("CLUB_MEMBER"), 1);
        r.County = fitField(v("COUNTY"), 19);
        r.Email = fitField(v("EMAIL"), 50);
        r.EmailResults = static_cast<uint8_t>(std::clamp<long>(leadingNumber(v("EMAIL_LIST")), 0, 255));
        r.NGSGrade = fitField(v("GRADE"), 8);
        r.GradeBand = static_cast<uint8_t>(gradeBandNumber(v("GRADEBAND")));
        r.Handicap = static_cast<int16_t>(std::clamp<long>(leadingNumber(v("HANDICAP")), -32768, 32767));
        r.House = fitField(v("HOUSE"), 20);
        // The number is passed through `cleanNumber` before it is cut to 8 characters.
        r.NBONumber = fitField(cleanNumber(v("NATIONAL_ID_NUMBER")), 8);
        r.Notes = fitField(v("NOTES"), 30);
        r.Partner = fitField(v("PARTNER"), 27);
        r.PostCode = fitField(v("POSTCODE"), 8);
        auto rank = app::parseInt(v("RANK"));
        r.MPRank = static_cast<int16_t>(rank ? mplIndex(nbo, *rank) : 0);
        r.StratLevel = v("STRAT_LEVEL").empty() ? "A" : fitField(v("STRAT_LEVEL"), 1);
        r.Tag = fitField(v("TAG"), 4);
        r.TelHome = fitField(v("TELH"), 16);
        r.TelMobile = fitField(v("TELM"), 16);
        r.PID = static_cast<int32_t>(*idOf(m));
        if (static_cast<size_t>(r.PID) > records.size())
            for (int i = static_cast<int>(records.size()) + 1; i <= r.PID; ++i)
                records.push_back(freeRecord(i));
        // A repeated MEMBER_ID overwrites the earlier member, yet both count in the result.
        records[static_cast<size_t>(r.PID - 1)] = r;
    }
    // The old file is copied aside before it is replaced, and an existing copy is overwritten.
    copyAside(file.path(), ctx.programFolder / "OldWexMembers.dat");
    file.replaceBytes(bytesOf(records));
    if (count) *count = static_cast<int>(members.size());
    return Outcome::done(std::to_string(members.size()) + " members imported");
}

}  // namespace kestrova::players
