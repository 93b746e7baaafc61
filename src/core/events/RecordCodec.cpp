/*
 * Converts the four fixed-length slot records between structs and bytes by running visitor objects
 * over the describe functions of RecordLayout.h: Decoder fills a record, Encoder writes one,
 * Dumper formats it and Coverage checks each layout. Entry points that take bytes first demand the
 * exact record length and throw std::invalid_argument otherwise, which lets the visitors index the
 * buffer unchecked. The raw accessors reach single event fields through offsets the layout shares.
 */
#include "events/RecordCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "app/TextUtil.h"
#include "events/Cp1252.h"
#include "events/RecordLayout.h"

namespace kestrova::events {

namespace {

// Goes through memcpy so any alignment works, and reverses the bytes on a big-endian host: bytes
// 34 12 read as uint16_t give 0x1234 on either kind of host.
template <class T>
T loadLE(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
        std::memcpy(&v, b, sizeof(T));
    }
    return v;
}

template <class T>
void storeLE(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof(T));
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1)
        for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(p[i], p[sizeof(T) - 1 - i]);
}

// Fills a record from `p`, whose length the caller has checked; like Encoder it never calls the
// name callable, so no names are built.
struct Decoder {
    const uint8_t* p;
    template <class T, class N>
    void num(size_t off, T& f, N&&) {
        f = loadLE<T>(p + off);
    }
    // Trims trailing spaces and NULs only: width 6 holding "Ann" and three spaces gives "Ann", and
    // an all-blank field gives "". Pure ASCII is copied as is; any byte of 0x80 or more sends the
    // whole field through cp1252ToUtf8.
    template <class N>
    void text(size_t off, size_t width, std::string& f, N&&) {
        const char* b = reinterpret_cast<const char*>(p + off);
        size_t n = width;
        while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\0')) --n;
        bool ascii = true;
        for (size_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(b[i]) < 0x80;
        if (ascii)
            f.assign(b, n);
        else
            f = cp1252ToUtf8(std::string_view(b, n));
    }
    template <class N>
    void letter(size_t off, char& f, N&&) {
        f = static_cast<char>(p[off]);
    }
    // Reserved bytes are kept as read, so encoding writes them back unchanged.
    template <size_t S, class N>
    void raw(size_t off, std::array<uint8_t, S>& f, N&&) {
        std::memcpy(f.data(), p + off, S);
    }
};

struct Encoder {
    uint8_t* p;
    template <class T, class N>
    void num(size_t off, const T& f, N&&) {
        storeLE<T>(p + off, f);
    }
    // Non-ASCII text is converted to Windows-1252 before it is cut, so `width` counts single-byte
    // characters; the remainder is filled with spaces, e.g. "Ann" in width 6 becomes Ann and three
    // spaces. Decoding trims trailing blanks, so a value's own trailing spaces do not survive a
    // round trip.
    template <class N>
    void text(size_t off, size_t width, const std::string& f, N&&) {
        bool ascii = true;
        for (char c : f) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        size_t n;
        if (ascii) {
            n = std::min(f.size(), width);
            std::memcpy(p + off, f.data(), n);
        } else {
            std::string b = utf8ToCp1252(f);
            n = std::min(b.size(), width);
            std::memcpy(p + off, b.data(), n);
        }
        std::memset(p + off + n, ' ', width - n);
    }
    template <class N>
    void letter(size_t off, const char& f, N&&) {
        p[off] = static_cast<uint8_t>(f);
    }
    template <size_t S, class N>
    void raw(size_t off, const std::array<uint8_t, S>& f, N&&) {
        std::memcpy(p + off, f.data(), S);
    }
};

struct Dumper {
    std::vector<std::string> lines;
    // Integers go out through long so one-byte fields print as numbers, not characters.
    template <class T, class N>
    void num(size_t, const T& f, N&& name) {
        std::ostringstream s;
        s << name() << " = ";
        if constexpr (std::is_floating_point_v<T>)
            s << f;
        else
            s << static_cast<long>(f);
        lines.push_back(s.str());
    }
    template <class N>
    void text(size_t, size_t, const std::string& f, N&& name) {
        lines.push_back(name() + " = " + f);
    }
    // A space or control byte prints as an empty value.
    template <class N>
    void letter(size_t, const char& f, N&& name) {
        lines.push_back(name() + " = " + (f > ' ' ? std::string(1, f) : std::string()));
    }
    // All-zero reserved bytes print as "S zero bytes"; otherwise two upper-case hex digits per
    // byte, e.g. {0x0A, 0xFF} gives 0AFF.
    template <size_t S, class N>
    void raw(size_t, const std::array<uint8_t, S>& f, N&& name) {
        std::string hex;
        static const char* digits = "0123456789ABCDEF";
        bool allZero = true;
        for (auto b : f) allZero = allZero && b == 0;
        if (allZero) {
            lines.push_back(name() + " = " + std::to_string(S) + " zero bytes");
            return;
        }
        for (auto b : f) {
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        lines.push_back(name() + " = " + hex);
    }
};

// Marks every byte a layout claims, to prove the layout has no gap and no overlap.
struct Coverage {
    // One counter per record byte: after the walk, 0 marks a gap and 2 or more an overlap.
    std::vector<int> claims;
    std::vector<std::string> problems;
    const char* record;
    // A field past the end is reported but not counted, so `claims` is never indexed beyond its
    // size.
    void claim(size_t off, size_t size, const std::string& name) {
        if (off + size > claims.size()) {
            problems.push_back(std::string(record) + ": " + name + " runs past the record end");
            return;
        }
        for (size_t i = off; i < off + size; ++i) ++claims[i];
    }
    template <class T, class N>
    void num(size_t off, const T&, N&& name) {
        claim(off, sizeof(T), name());
    }
    template <class N>
    void text(size_t off, size_t width, const std::string&, N&& name) {
        claim(off, width, name());
    }
    template <class N>
    void letter(size_t off, const char&, N&& name) {
        claim(off, 1, name());
    }
    template <size_t S, class N>
    void raw(size_t off, const std::array<uint8_t, S>&, N&& name) {
        claim(off, S, name());
    }
    // Reports only the first bad byte, giving one line per broken layout.
    void finish() {
        for (size_t i = 0; i < claims.size(); ++i)
            if (claims[i] != 1) {
                problems.push_back(std::string(record) + ": byte " + std::to_string(i) + " claimed " +
                                   std::to_string(claims[i]) + " times");
                return;
            }
    }
};

// Demands an exact match, so a longer span is rejected just as a shorter one is.
void requireLength(std::span<const uint8_t> bytes, size_t expected, const char* what) {
    if (bytes.size() != expected)
        throw std::invalid_argument(std::string(what) + " record must be " + std::to_string(expected) +
                                    " bytes, got " + std::to_string(bytes.size()));
}

}  // namespace

namespace {
// The length check runs before the Decoder reads a byte. `describe` is a generic lambda because
// the describe functions are templates and cannot be passed by name.
template <class R, class Describe>
void decodeRecord(std::span<const uint8_t> bytes, R& r, size_t length, const char* what, Describe describe) {
    requireLength(bytes, length, what);
    Decoder d{bytes.data()};
    describe(d, r);
}
}  // namespace

void decodeInto(std::span<const uint8_t> bytes, EventRecord& r) {
    decodeRecord(bytes, r, kEventRecordLength, "Event",
                 [](auto& v, auto& x) { layout::describeEvent(v, x); });
}
void decodeInto(std::span<const uint8_t> bytes, BoardsRecord& r) {
    decodeRecord(bytes, r, kBoardsRecordLength, "Boards",
                 [](auto& v, auto& x) { layout::describeBoards(v, x); });
}
void decodeInto(std::span<const uint8_t> bytes, ContractsRecord& r) {
    decodeRecord(bytes, r, kContractsRecordLength, "Contracts",
                 [](auto& v, auto& x) { layout::describeContracts(v, x); });
}
void decodeInto(std::span<const uint8_t> bytes, NamesRecord& r) {
    decodeRecord(bytes, r, kNamesRecordLength, "Names",
                 [](auto& v, auto& x) { layout::describeNames(v, x); });
}

EventRecord decodeEvent(std::span<const uint8_t> bytes) {
    EventRecord r;
    decodeInto(bytes, r);
    return r;
}

BoardsRecord decodeBoards(std::span<const uint8_t> bytes) {
    BoardsRecord r;
    decodeInto(bytes, r);
    return r;
}

ContractsRecord decodeContracts(std::span<const uint8_t> bytes) {
    ContractsRecord r;
    decodeInto(bytes, r);
    return r;
}

NamesRecord decodeNames(std::span<const uint8_t> bytes) {
    NamesRecord r;
    decodeInto(bytes, r);
    return r;
}

// Bytes(length) starts zeroed; checkLayouts shows that the layout then writes every byte.
Bytes encode(const EventRecord& r) {
    Bytes b(kEventRecordLength);
    Encoder e{b.data()};
    layout::describeEvent(e, r);
    return b;
}

Bytes encode(const BoardsRecord& r) {
    Bytes b(kBoardsRecordLength);
    Encoder e{b.data()};
    layout::describeBoards(e, r);
    return b;
}

Bytes encode(const ContractsRecord& r) {
    Bytes b(kContractsRecordLength);
    Encoder e{b.data()};
    layout::describeContracts(e, r);
    return b;
}

Bytes encode(const NamesRecord& r) {
    Bytes b(kNamesRecordLength);
    Encoder e{b.data()};
    layout::describeNames(e, r);
    return b;
}

// Reads the one byte where describeEvent puts SlotNo, without decoding the rest.
uint8_t rawSlotNo(std::span<const uint8_t> record) {
    requireLength(record, kEventRecordLength, "Event");
    return record[layout::kSlotNoAt];
}

void setRawSlotNo(std::span<uint8_t> record, uint8_t slot) {
    requireLength(record, kEventRecordLength, "Event");
    record[layout::kSlotNoAt] = slot;
}

// All kEventDateWidth bytes verbatim: unlike a decode, there is no trimming and no code page
// conversion.
std::string rawEventDate(std::span<const uint8_t> record) {
    requireLength(record, kEventRecordLength, "Event");
    return std::string(reinterpret_cast<const char*>(record.data() + layout::kEventDateAt),
                       layout::kEventDateWidth);
}

// The span points into `record`, so writes through it change the caller's bytes.
std::span<uint8_t, kMaxComponents + 1> rawComponents(std::span<uint8_t> record) {
    requireLength(record, kEventRecordLength, "Event");
    return record.subspan(layout::kComponentsAt).first<kMaxComponents + 1>();
}

std::vector<std::string> dumpEvent(const EventRecord& r) {
    Dumper d;
    layout::describeEvent(d, r);
    return std::move(d.lines);
}

// Each layout is walked over a default-constructed record, used only for its field types, with
// zeroed counters; an empty result means all four layouts cover their records exactly once.
std::vector<std::string> checkLayouts() {
    std::vector<std::string> problems;
    auto run = [&](const char* name, size_t length, auto describe) {
        Coverage c{std::vector<int>(length, 0), {}, name};
        describe(c);
        c.finish();
        problems.insert(problems.end(), c.problems.begin(), c.problems.end());
    };
    EventRecord e;
    BoardsRecord b;
    ContractsRecord c;
    NamesRecord n;
    run("EventRecord", kEventRecordLength, [&](Coverage& v) { layout::describeEvent(v, e); });
    run("BoardsRecord", kBoardsRecordLength, [&](Coverage& v) { layout::describeBoards(v, b); });
    run("ContractsRecord", kContractsRecordLength, [&](Coverage& v) { layout::describeContracts(v, c); });
    run("NamesRecord", kNamesRecordLength, [&](Coverage& v) { layout::describeNames(v, n); });
    return problems;
}

}  // namespace kestrova::events
