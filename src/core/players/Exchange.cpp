#include "players/Exchange.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>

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

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        // Plain ASCII goes eight bytes at a time.
        if (i + 8 <= s.size()) {
            uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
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
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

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

/// A key of the duplicate tests, trimmed and in capitals, built into `out` (whose room is reused: an
/// import builds three keys per line).
void upperKey(std::string_view s, std::string& out) {
    while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r'))) s.remove_suffix(1);
    out.assign(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

/// The key of a player's name: first name, a space, surname, in capitals.
void nameKey(const std::string& first, const std::string& surname, std::string& out, std::string& room) {
    room.assign(first).append(" ").append(surname);
    upperKey(room, out);
}

/// A set of keys for the duplicate tests of an import: open addressing over one array, the keys'
/// characters side by side in one more, so that a hundred thousand lines cost a few allocations
/// rather than one or two per key.
class KeySet {
  public:
    void reserve(size_t n) {
        spans_.reserve(n);
        chars_.reserve(n * 16);
        size_t want = 16;
        while (want < n * 2) want *= 2;
        if (want > slots_.size()) rehash(want);
    }
    /// Adds `key`; false when it was there already.
    bool insert(std::string_view key) {
        const size_t h = hashOf(key);
        if (found(key, h)) return false;
        if ((spans_.size() + 1) * 2 > slots_.size()) rehash(std::max<size_t>(16, slots_.size() * 2));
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
    static size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
    std::string_view key(size_t index) const {
        const Span& k = spans_[index - 1];
        return std::string_view(chars_).substr(k.at, k.size);
    }
    bool found(std::string_view key, size_t h) const {
        if (slots_.empty()) return false;
        const auto tag = static_cast<uint32_t>(h >> 32);
        for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            if (s.index == 0) return false;
            if (s.hash == tag && this->key(s.index) == key) return true;
        }
    }
    void place(size_t h, size_t index) {
        for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1))
            if (slots_[i].index == 0) {
                slots_[i] = {static_cast<uint32_t>(index), static_cast<uint32_t>(h >> 32)};
                return;
            }
    }
    void rehash(size_t size) {
        slots_.assign(size, Slot{});
        for (size_t k = 1; k <= spans_.size(); ++k) place(hashOf(key(k)), k);
    }
    std::vector<Span> spans_;
    std::string chars_;
    std::vector<Slot> slots_;
};

bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view v) {
    while (!v.empty() && blank(v.front())) v.remove_prefix(1);
    while (!v.empty() && blank(v.back())) v.remove_suffix(1);
    return v;
}

/// Puts into `to` a trimmed value as a text field `width` bytes wide keeps it (reusing `to`'s room).
void putCut(std::string& to, std::string_view v, size_t width) {
    for (char c : v)
        if (static_cast<unsigned char>(c) >= 0x80) {
            to = fitField(std::string(v), width);
            return;
        }
    v = v.substr(0, std::min(v.size(), width));
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    to.assign(v);
}

/// Splits `line` at commas into at most `most` fields (the last keeps the rest), into `out`.
void splitViews(std::string_view line, size_t most, std::vector<std::string_view>& out) {
    out.clear();
    size_t start = 0;
    while (out.size() + 1 < most) {
        size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) break;
        out.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    out.push_back(line.substr(start));
}

bool noNumber(const std::string& n) { return n.empty() || n == "88888888"; }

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
    auto it = tags.find(app::toUpper(app::trim(tag)));
    return it == tags.end() ? Column::None : it->second;
}

void setColumn(MemberRecord& r, Column c, std::string_view raw, std::string_view nbo) {
    const std::string_view v = trimmed(raw);
    switch (c) {
        case Column::Number:
            putCut(r.NBONumber, Clean(v), 8);
            break;
        case Column::First:
            putCut(r.FirstName, v, 11);
            break;
        case Column::Surname:
            putCut(r.Surname, v, 16);
            break;
        case Column::Tag:
            putCut(r.Tag, v, 4);
            break;
        case Column::County:
            putCut(r.County, v, 19);
            break;
        case Column::House:
            putCut(r.House, v, 20);
            break;
        case Column::PostCode:
            putCut(r.PostCode, v, 8);
            break;
        case Column::TelH:
            putCut(r.TelHome, v, 16);
            break;
        case Column::TelM:
            putCut(r.TelMobile, v, 16);
            break;
        case Column::Email:
            putCut(r.Email, v, 50);
            break;
        case Column::Member:
            r.ClubMember = (v == "Member" || v == "Y" || v == "y") ? "Y" : "N";
            break;
        case Column::EmailList:
            r.EmailResults = static_cast<uint8_t>(std::clamp<long>(leadingNumber(v), 0, 255));
            break;
        case Column::Handicap:
            r.Handicap = static_cast<int16_t>(std::clamp<long>(leadingNumber(v), -32768, 32767));
            break;
        case Column::Strat:
            r.StratLevel = std::string(v.substr(0, std::min<size_t>(1, v.size())));
            break;
        case Column::Rank: {
            auto code = app::parseInt(v);
            r.MPRank = static_cast<int16_t>(code ? MPLIndex(nbo, *code) : 0);
            break;
        }
        case Column::Partner:
            putCut(r.Partner, v, 27);
            break;
        case Column::Notes:
            putCut(r.Notes, v, 30);
            break;
        case Column::Pid:
        case Column::None:
            break;
    }
}

/// A line of the import log: the player's name and a colon, padded to 31 characters, then the
/// warning's parts. Built in one string: an import of a national list may log a line for most players.
std::string logLine(const MemberRecord& r, std::initializer_list<std::string_view> warning) {
    std::string line;
    line.reserve(64 + r.FirstName.size() + r.Surname.size());
    line.append(r.FirstName).append(" ").append(r.Surname).append(":  ");
    if (line.size() < 31) line.append(31 - line.size(), ' ');
    for (std::string_view part : warning) line.append(part);
    return line;
}

void copyAside(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::exists(from, ec)) return;
    fs::create_directories(to.parent_path(), ec);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) throw app::FileError("Cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
}

std::vector<uint8_t> bytesOf(const std::vector<MemberRecord>& records) {
    std::vector<uint8_t> bytes(records.size() * layout::kMemberRecordLength);
    for (size_t i = 0; i < records.size(); ++i) {
        MemberBytes b = encodeMember(records[i]);
        std::copy(b.begin(), b.end(), bytes.begin() + static_cast<long>(i * layout::kMemberRecordLength));
    }
    return bytes;
}

}  // namespace

std::string asUtf8(const std::string& text) { return validUtf8(text) ? text : events::cp1252ToUtf8(text); }

std::string exportCsvText(const MembersFile& file, std::string_view nbo) {
    std::string out = std::string(kCsvHeader) + "\r\n";
    file.forEachInUse([&](const MemberRecord& r) {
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
                                                 MPCode(nbo, r.MPRank),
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

Outcome ExportCSV(const MembersFile& file, std::string_view nbo, const fs::path& path) {
    const std::string text = exportCsvText(file, nbo);
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return Outcome::refused(Reason::Failed, "Cannot write " + path.string());
    return Outcome::done("Completed Export to " + path.string());
}

Outcome ImportCSV(app::Context& ctx, MembersFile& file, const std::string& text, bool replace,
                  ImportReport* report) {
    ImportReport local;
    ImportReport& rep = report ? *report : local;
    rep = {};
    std::string clean;
    {
        std::string converted;
        const std::string& utf8 = validUtf8(text) ? text : (converted = events::cp1252ToUtf8(text));
        clean.resize(utf8.size());
        size_t n = 0;
        for (char c : utf8)
            if (c != '"' && c != '\0' && c != '\r') clean[n++] = c;
        clean.resize(n);
    }
    // Lines are views into `clean`, blank ones dropped.
    std::vector<std::string_view> lines;
    for (size_t at = 0; at <= clean.size();) {
        size_t end = clean.find('\n', at);
        if (end == std::string::npos) end = clean.size();
        std::string_view line(clean.data() + at, end - at);
        if (!trimmed(line).empty()) lines.push_back(line);
        at = end + 1;
    }
    if (lines.size() < 2) return Outcome::refused(Reason::Invalid, "Import File has no Member Entries?");
    std::vector<std::string_view> f;
    splitViews(lines[0], 2, f);
    const size_t headerAt = trimmed(f[0]) == "Version" ? 2 : 0;
    if (headerAt >= lines.size())
        return Outcome::refused(Reason::Invalid, "Import File has no Member Entries?");
    std::vector<std::string_view> header;
    splitViews(lines[headerAt], 50, header);
    if (header.size() < 2)
        return Outcome::refused(Reason::Invalid,
                                "Invalid Header Line - Must contain comma separated entries");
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
        if (columns.back() == Column::Pid && pidColumn < 0) pidColumn = static_cast<int>(i);
    }
    if (!hasFirst || !hasSurname)
        return Outcome::refused(Reason::Invalid, "Heading Tag for FIRSTNAME,SURNAME are mandatory");

    // The new file is built in memory and replaces the old one whole at the end.
    const bool useIds = pidColumn >= 0 && replace;
    std::vector<uint8_t> bytes;
    KeySet names, numbers, tags;
    std::string nameKeyText, numberKey, tagKey, room;
    if (useIds) {
        long largest = 0;
        for (size_t n = headerAt + 1; n < lines.size(); ++n) {
            splitViews(lines[n], 50, f);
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
        bytes.resize(static_cast<size_t>(largest) * layout::kMemberRecordLength);
        for (int i = 1; i <= largest; ++i) {
            const MemberBytes b = encodeMember(freeRecord(i));
            std::copy(b.begin(), b.end(),
                      bytes.begin() + static_cast<long>((i - 1) * layout::kMemberRecordLength));
        }
    } else if (!replace) {
        const std::vector<MemberRecord> existing = file.readAll();
        bytes = bytesOf(existing);
        for (auto* set : {&names, &numbers, &tags}) set->reserve(existing.size() + lines.size());
        for (const auto& r : existing)
            if (r.inUse()) {
                nameKey(r.FirstName, r.Surname, nameKeyText, room);
                names.insert(nameKeyText);
                upperKey(Clean(r.NBONumber), numberKey);
                if (!noNumber(numberKey)) numbers.insert(numberKey);
                upperKey(r.Tag, tagKey);
                if (!tagKey.empty()) tags.insert(tagKey);
            }
    }
    for (auto* set : {&names, &numbers, &tags}) set->reserve(lines.size());
    if (!useIds) bytes.reserve(bytes.size() + lines.size() * layout::kMemberRecordLength);

    const std::string nbo = ctx.nbo;
    const int total = static_cast<int>(lines.size() - headerAt - 1);
    MemberRecord blank = InitialiseMember();
    MemberRecord r;
    for (size_t n = headerAt + 1; n < lines.size(); ++n) {
        splitViews(lines[n], 50, f);
        r = blank;
        long id = 0;
        for (size_t i = 0; i < f.size() && i < columns.size(); ++i) {
            if (columns[i] == Column::Pid)
                id = app::parseInt(trimmed(f[i])).value_or(0);
            else if (columns[i] != Column::None)
                setColumn(r, columns[i], f[i], nbo);
        }
        if (r.FirstName.empty() || r.Surname.empty()) {
            const auto a = ctx.prompter.ask("Error - Missing FirstName or Surname on Line " +
                                                std::to_string(n) + "(" + r.FirstName + "," + r.Surname + ")",
                                            app::Buttons::OkCancel, app::Answer::Ok, app::Icon::Warning);
            if (a != app::Answer::Ok)
                return Outcome::refused(Reason::Declined, "Import stopped on Line " + std::to_string(n) +
                                                              ": nothing was imported");
            rep.log.push_back(
                logLine(r, {"Not Added. Line ", std::to_string(n), " has no FirstName or Surname"}));
            continue;
        }
        nameKey(r.FirstName, r.Surname, nameKeyText, room);
        upperKey(r.NBONumber, numberKey);
        upperKey(r.Tag, tagKey);
        // A number already taken refuses the line; a new one is taken by it at once.
        if (!noNumber(numberKey) && !numbers.insert(numberKey)) {
            rep.log.push_back(logLine(r, {"Not Added. NBO No ", r.NBONumber, " duplicated"}));
            continue;
        }
        // A line that is added enters the duplicate tables; a name or tag already there is logged.
        if (!names.insert(nameKeyText))
            rep.log.push_back(logLine(
                r, {"Warning. '", r.FirstName, " ", r.Surname, "' already exists in the Player Database"}));
        if (!tagKey.empty() && !tags.insert(tagKey))
            rep.log.push_back(logLine(r, {"Warning. Tag ", r.Tag, " duplicated"}));
        size_t at;
        if (useIds) {
            r.PID = static_cast<int32_t>(id);
            at = static_cast<size_t>(id - 1) * layout::kMemberRecordLength;
        } else {
            at = bytes.size();
            if (at / layout::kMemberRecordLength + 1 > static_cast<size_t>(kMaxPlayerId))
                return Outcome::refused(Reason::NotAllowed, "Player Database Full");
            r.PID = static_cast<int32_t>(at / layout::kMemberRecordLength + 1);
            bytes.resize(at + layout::kMemberRecordLength);
        }
        encodeMemberInto(r, std::span<uint8_t, layout::kMemberRecordLength>(bytes.data() + at,
                                                                            layout::kMemberRecordLength));
        ++rep.added;
        if (rep.added % 5000 == 0) ctx.prompter.progress("Import", static_cast<int>(n - headerAt), total);
    }

    if (replace) {
        rep.backup = membersBackupPath(ctx, "");
        copyAside(file.path(), rep.backup);
    }
    file.replaceBytes(bytes);

    const fs::path logPath = ctx.reportsFolder / "Import.txt";
    std::error_code ec;
    if (!rep.log.empty()) {
        fs::create_directories(logPath.parent_path(), ec);
        std::ofstream out(logPath, std::ios::binary | std::ios::trunc);
        for (auto& l : rep.log) out << l << "\r\n";
    } else {
        fs::remove(logPath, ec);
    }
    return Outcome::done(std::to_string(rep.added) + " entry(s) added to Player Database");
}

Outcome SetXMLFile(const MembersFile& file, std::string_view nbo, const fs::path& path,
                   const std::string& clubNumber, const std::string& clubName, int* count) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "iso-8859-1";
    auto list = doc.append_child("MEMBERLIST");
    list.append_attribute("club") = clubNumber.c_str();
    list.append_attribute("name") = clubName.c_str();
    int n = 0;
    file.forEachInUse([&](const MemberRecord& r) {
        auto m = list.append_child("MEMBER");
        auto add = [&](const char* name, const std::string& value) {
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
        add("GRADEBAND", GradeBand(r.GradeBand));
        add("HANDICAP", std::to_string(r.Handicap));
        add("HOUSE", r.House);
        add("MEMBER_ID", std::to_string(r.PID));
        add("NATIONAL_ID_NUMBER", r.NBONumber);
        add("NOTES", r.Notes);
        add("PARTNER", r.Partner);
        add("POSTCODE", r.PostCode);
        add("RANK", MPCode(nbo, r.MPRank));
        add("STRAT_LEVEL", r.StratLevel);
        add("TAG", r.Tag);
        add("TELH", r.TelHome);
        add("TELM", r.TelMobile);
        ++n;
    });
    if (count) *count = n;
    if (n == 0) return Outcome::refused(Reason::NotFound, "No Members found!");
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (!doc.save_file(path.c_str(), "  ", pugi::format_default, pugi::encoding_latin1))
        return Outcome::refused(Reason::Failed, "Cannot write " + path.string());
    return Outcome::done(std::to_string(n) + " Members in Pianola Member List file created in \n\n" +
                         path.string());
}

Outcome ImportXML(app::Context& ctx, MembersFile& file, const fs::path& path, int* count) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return Outcome::refused(Reason::Invalid, "XML File Load failed");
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
        if (!id || *id < 1 || *id > kMaxPlayerId)
            return Outcome::refused(Reason::Invalid,
                                    "Unexpected XML format - member " + std::to_string(i + 1) +
                                        " has no MEMBER_ID from 1 to " + std::to_string(kMaxPlayerId));
    }
    for (int i = 1; i <= *last; ++i) records.push_back(freeRecord(i));
    for (auto m : members) {
        MemberRecord r = InitialiseMember();
        auto v = [&](const char* name) { return app::trim(m.child_value(name)); };
        r.FirstName = fitField(v("FIRST_NAME"), 11);
        r.Surname = fitField(v("SURNAME"), 16);
        r.ClubMember = v("CLUB_MEMBER").empty() ? "N" : fitField(v("CLUB_MEMBER"), 1);
        r.County = fitField(v("COUNTY"), 19);
        r.Email = fitField(v("EMAIL"), 50);
        r.EmailResults = static_cast<uint8_t>(std::clamp<long>(leadingNumber(v("EMAIL_LIST")), 0, 255));
        r.NGSGrade = fitField(v("GRADE"), 8);
        r.GradeBand = static_cast<uint8_t>(GradeBandNumber(v("GRADEBAND")));
        r.Handicap = static_cast<int16_t>(std::clamp<long>(leadingNumber(v("HANDICAP")), -32768, 32767));
        r.House = fitField(v("HOUSE"), 20);
        r.NBONumber = fitField(Clean(v("NATIONAL_ID_NUMBER")), 8);
        r.Notes = fitField(v("NOTES"), 30);
        r.Partner = fitField(v("PARTNER"), 27);
        r.PostCode = fitField(v("POSTCODE"), 8);
        auto rank = app::parseInt(v("RANK"));
        r.MPRank = static_cast<int16_t>(rank ? MPLIndex(nbo, *rank) : 0);
        r.StratLevel = v("STRAT_LEVEL").empty() ? "A" : fitField(v("STRAT_LEVEL"), 1);
        r.Tag = fitField(v("TAG"), 4);
        r.TelHome = fitField(v("TELH"), 16);
        r.TelMobile = fitField(v("TELM"), 16);
        r.PID = static_cast<int32_t>(*idOf(m));
        if (static_cast<size_t>(r.PID) > records.size())
            for (int i = static_cast<int>(records.size()) + 1; i <= r.PID; ++i)
                records.push_back(freeRecord(i));
        records[static_cast<size_t>(r.PID - 1)] = r;
    }
    copyAside(file.path(), ctx.programFolder / "OldWexMembers.dat");
    file.replaceBytes(bytesOf(records));
    if (count) *count = static_cast<int>(members.size());
    return Outcome::done(std::to_string(members.size()) + " members imported");
}

}  // namespace kestrova::players
