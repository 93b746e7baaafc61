/*
 * Reads, checks and changes the player records of a MembersFile, and finds players in it quickly.
 * Fields are set and read by name, details are checked for clashing numbers and tags, and saves,
 * deletions, id changes and re-numbering ask their questions through app::Answers before touching
 * the file. Searching works on raw record bytes: a cheap byte test skips most records before only
 * the key fields are decoded. Results are sorted by case-free surname and first name using packed
 * integer heads. PlayerSearch caches the file's bytes and a PlayerIndex by file revision, so an
 * index built elsewhere through pendingBuild is kept by adopt only while the file is unchanged.
 */
#include "players/PlayerDatabase.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "players/Exchange.h"
#include "players/MemberCodec.h"

namespace kestrova::players {

namespace fs = std::filesystem;
using app::Outcome;
using app::Reason;

namespace {

// The comparison form of names and tags: trimmed and upper-cased, so " smith" and "SMITH" compare
// equal.
std::string upper(const std::string& s) { return app::toUpper(app::trim(s)); }

// Takes an already cleaned number; an empty one or 88888888 is treated as no number, so
// validDetails never reports two players as sharing it.
bool isNoNumber(const std::string& cleaned) { return cleaned.empty() || cleaned == "88888888"; }

// The position in this list is the stored EmailResults value (0, 1, 2); setMemberField and
// memberField both convert through it, so the order must not change.
const std::vector<std::string> kEmailChoices = {"Only if Player", "Never", "Always"};

}  // namespace

// Built once on first call; these are exactly the upper-case names memberField answers to, and
// setMemberField lists them when it refuses an unknown field.
const std::vector<std::string>& memberFieldNames() {
    static const std::vector<std::string> v = {
        "PID",      "ClubMember", "Tag",   "FirstName", "Surname",   "NBONumber",   "County",
        "House",    "PostCode",   "TelH",  "TelM",      "Email",     "Partner",     "Notes",
        "Handicap", "Rank",       "Strat", "NGS",       "GradeBand", "EmailResults"};
    return v;
}

// The name is trimmed and upper-cased, so " firstname" works, and aliases such as MEMBER, NBONO,
// MPRANK, STRATLEVEL and NGSGRADE are accepted. Every branch refuses before it assigns, so a
// refused value leaves `r` unchanged. Text fields are cut to their record width by fitField.
Outcome setMemberField(MemberRecord& r, const std::string& name, const std::string& value,
                       std::string_view nbo) {
    const std::string f = app::toUpper(app::trim(name));
    const std::string v = app::trim(value);
    auto bad = [&](const std::string& why) { return Outcome::refused(Reason::Invalid, name + ": " + why); };
    if (f == "PID") {
        auto n = app::parseInt(v);
        if (!n || *n < 1 || *n > kMaxPlayerId)
            return bad("a player id is 1 to " + std::to_string(kMaxPlayerId));
        r.PID = static_cast<int32_t>(*n);
    } else if (f == "CLUBMEMBER" || f == "MEMBER") {
        const std::string u = app::toUpper(v);
        // Never refused: anything but Y, YES, MEMBER or 1 (in any case) is stored as "N".
        r.ClubMember = (u == "Y" || u == "YES" || u == "MEMBER" || u == "1") ? "Y" : "N";
    } else if (f == "TAG") {
        r.Tag = fitField(v, 4);
    } else if (f == "FIRSTNAME") {
        r.FirstName = fitField(v, 11);
    } else if (f == "SURNAME") {
        r.Surname = fitField(v, 16);
    } else if (f == "NBONUMBER" || f == "NBONO") {
        // The number is cleaned first and only then cut to 8, so the stored form matches what
        // validDetails and searches compare against.
        r.NBONumber = fitField(cleanNumber(v), 8);
    } else if (f == "COUNTY") {
        r.County = fitField(v, 19);
    } else if (f == "HOUSE") {
        r.House = fitField(v, 20);
    } else if (f == "POSTCODE") {
        r.PostCode = fitField(v, 8);
    } else if (f == "TELH") {
        r.TelHome = fitField(v, 16);
    } else if (f == "TELM") {
        r.TelMobile = fitField(v, 16);
    } else if (f == "EMAIL") {
        // An empty address is allowed and clears the field; otherwise it needs an '@' and a '.'
        // anywhere, in any order.
        if (!v.empty() && (v.find('@') == std::string::npos || v.find('.') == std::string::npos))
            return bad("Warning - Invalid Email Address (must have an @ and .)");
        r.Email = fitField(v, 50);
    } else if (f == "PARTNER") {
        r.Partner = fitField(v, 27);
    } else if (f == "NOTES") {
        r.Notes = fitField(v, 30);
    } else if (f == "HANDICAP") {
        auto n = app::parseInt(v);
        // Kept within int16_t, so "40000" is refused rather than wrapped into a negative handicap.
        if (!n || *n < -32768 || *n > 32767) return bad("a whole number");
        r.Handicap = static_cast<int16_t>(*n);
    } else if (f == "RANK" || f == "MPRANK") {
        const auto& titles = rankTitles(nbo);
        auto n = app::parseInt(v);
        // A number is taken as the position itself; other text is looked up with rankPosition. The
        // bound uses at least 1, so position 0 is accepted even when the NBO has no titles; with 5
        // titles only 0..4 pass.
        int pos = n ? static_cast<int>(*n) : rankPosition(nbo, v);
        if (pos < 0 || pos >= static_cast<int>(std::max<size_t>(titles.size(), 1)))
            return bad("not a rank of the " + std::string(nbo));
        r.MPRank = static_cast<int16_t>(pos);
    } else if (f == "STRAT" || f == "STRATLEVEL") {
        const std::string u = app::toUpper(v);
        if (u != "A" && u != "B" && u != "C" && u != "D") return bad("A, B, C or D");
        r.StratLevel = u;
    } else if (f == "NGS" || f == "NGSGRADE") {
        r.NGSGrade = fitField(v, 8);
    } else if (f == "GRADEBAND") {
        auto n = app::parseInt(v);
        int band = n ? static_cast<int>(*n) : gradeBandNumber(v);
        // Text that gradeBandNumber turns into 0 is accepted only when it is "None", "--" or
        // empty, so an unrecognised label such as "foo" is refused rather than stored as band 0.
        if (band < 0 || band > 16 || (!n && band == 0 && !app::iequals(v, "None") && v != "--" && !v.empty()))
            return bad("a grade band (Ace-S ... Two)");
        r.GradeBand = static_cast<uint8_t>(band);
    } else if (f == "EMAILRESULTS") {
        auto n = app::parseInt(v);
        int choice = n ? static_cast<int>(*n) : -1;
        // The loop runs only when the value is not numeric (the `!n` in its condition); a label
        // matches in any case.
        for (size_t i = 0; i < kEmailChoices.size() && !n; ++i)
            if (app::iequals(v, kEmailChoices[i])) choice = static_cast<int>(i);
        if (choice < 0 || choice > 2) return bad("Only if Player, Never or Always");
        r.EmailResults = static_cast<uint8_t>(choice);
    } else {
        // Builds the field list joined by ", " for the refusal text.
        std::string known;
        for (auto& n : memberFieldNames()) known += (known.empty() ? "" : ", ") + n;
        return Outcome::refused(Reason::Invalid, "Unknown field " + name + " (fields: " + known + ")");
    }
    return Outcome::done();
}

// Unlike setMemberField, the name is not trimmed and no aliases are accepted; an unknown name
// gives an empty string. County, rank, grade band and EmailResults come back as display text, and
// an EmailResults above 2 gives "".
std::string memberField(const MemberRecord& r, const std::string& name, std::string_view nbo) {
    const std::string f = app::toUpper(name);
    if (f == "PID") return std::to_string(r.PID);
    if (f == "CLUBMEMBER") return r.ClubMember;
    if (f == "TAG") return r.Tag;
    if (f == "FIRSTNAME") return r.FirstName;
    if (f == "SURNAME") return r.Surname;
    if (f == "NBONUMBER") return r.NBONumber;
    if (f == "COUNTY") return countyName(r.County);
    if (f == "HOUSE") return r.House;
    if (f == "POSTCODE") return r.PostCode;
    if (f == "TELH") return r.TelHome;
    if (f == "TELM") return r.TelMobile;
    if (f == "EMAIL") return r.Email;
    if (f == "PARTNER") return r.Partner;
    if (f == "NOTES") return r.Notes;
    if (f == "HANDICAP") return std::to_string(r.Handicap);
    if (f == "RANK") return rankTitle(nbo, r.MPRank);
    if (f == "STRAT") return r.StratLevel;
    if (f == "NGS") return r.NGSGrade;
    if (f == "GRADEBAND") return gradeBandLabel(r.GradeBand);
    if (f == "EMAILRESULTS") return r.EmailResults < 3 ? kEmailChoices[r.EmailResults] : "";
    return {};
}

// Compares trimmed, upper-cased names and skips record `pid` itself, so editing a player's own
// record is not a duplicate. forEachInUse still visits every record; `found` only stops further
// comparing.
bool duplicatedName(const MembersFile& file, const std::string& first, const std::string& surname, int pid) {
    const std::string f = upper(first), s = upper(surname);
    bool found = false;
    file.forEachInUse([&](const MemberRecord& r) {
        if (!found && r.PID != pid && upper(r.FirstName) == f && upper(r.Surname) == s) found = true;
    });
    return found;
}

// Gives code -1 when either name is blank, 1 when another record in use has the same cleaned
// number, 3 when it has the same non-empty tag (any case), and 0 otherwise. The first clashing
// record in vector order wins, so a tag clash on an earlier record is reported before a number
// clash on a later one.
Validity validDetails(const std::vector<MemberRecord>& players, const std::string& first,
                      const std::string& surname, const std::string& tag, const std::string& nboNumber,
                      int pid) {
    Validity v;
    if (app::trim(first).empty() || app::trim(surname).empty()) {
        v.code = -1;
        return v;
    }
    const std::string number = cleanNumber(nboNumber);
    const std::string t = upper(tag);
    for (const auto& r : players) {
        if (!r.inUse() || r.PID == pid) continue;
        int code = 0;
        if (!isNoNumber(number) && cleanNumber(r.NBONumber) == number)
            code = 1;
        else if (!t.empty() && upper(r.Tag) == t)
            code = 3;
        if (code != 0) {
            v.code = code;
            v.otherFirst = r.FirstName;
            v.otherSurname = r.Surname;
            v.otherPid = r.PID;
            return v;
        }
    }
    return v;
}

// `r` is taken by value, so the caller's record is untouched. The order is: id check, trimming,
// names required, a number clash refused outright, a tag clash asked as "tag", then "save" only
// when `confirm`. A bad email or handicap only warns and is corrected; the save still happens.
app::Step<app::Told> savePlayer(app::Context& ctx, MembersFile& file, MemberRecord r,
                                const std::string& handicapText, bool confirm, const app::Answers& answers) {
    using app::Told;
    if (r.PID <= 0)
        return Outcome::refused(Reason::Invalid,
                                "You must edit current Player entry or Create New Player to set a Player ID");
    for (std::string* s : {&r.FirstName, &r.Surname, &r.Tag, &r.County, &r.House, &r.PostCode, &r.TelHome,
                           &r.TelMobile, &r.Email, &r.Notes, &r.Partner, &r.NGSGrade})
        *s = app::trim(*s);
    // Cleaned before validDetails so the clash test compares the same form that is stored.
    r.NBONumber = cleanNumber(r.NBONumber);
    if (r.FirstName.empty() || r.Surname.empty())
        return Outcome::refused(Reason::Invalid, "Please supply Surname and Firstname");
    Validity v = validDetails(file.players(), r.FirstName, r.Surname, r.Tag, r.NBONumber, r.PID);
    if (v.code == 1)
        return Outcome::refused(Reason::NotAllowed, "Player " + std::to_string(v.otherPid) + " " +
                                                        v.otherFirst + " " + v.otherSurname +
                                                        " already has " + ctx.nbo + " No " + r.NBONumber);
    if (v.code == 3) {
        // A shared tag only asks. Any step unlessYes yields is returned as is, and nothing is
        // written.
        if (auto stop = app::unlessYes<Told>(
                answers,
                {"tag", "Player " + std::to_string(v.otherPid) + " " + v.otherFirst + " " + v.otherSurname +
                            " already has Tag " + r.Tag + ".\nConfirm you wish to save " + r.FirstName + " " +
                            r.Surname + " with the same Tag?"}))
            return *stop;
    }
    if (confirm) {
        if (auto stop = app::unlessYes<Told>(
                answers, {"save", "Save " + r.FirstName + " " + r.Surname + " Details ?", true}))
            return *stop;
    }
    Told told;
    // The invalid address is cleared rather than refused, so the save goes on with an empty email.
    if (!r.Email.empty() &&
        (r.Email.find('@') == std::string::npos || r.Email.find('.') == std::string::npos)) {
        told.tell("Warning - Invalid Email Address (must have an @ and .)", app::Icon::Warning);
        r.Email.clear();
    }
    const std::string h = app::trim(handicapText);
    if (!h.empty() && !app::parseInt(h))
        told.tell("Warning - Invalid Handicap - will be set to 0", app::Icon::Warning);
    // The value comes from leadingNumber and is clamped to the int16_t range, so 99999 is stored
    // as 32767 instead of wrapping.
    r.Handicap = static_cast<int16_t>(std::clamp<long>(leadingNumber(h), -32768, 32767));
    file.saveMember(r);
    told.outcome = Outcome::done();
    return told;
}

Outcome playerDatabaseFull() {
    return Outcome::refused(Reason::NotAllowed, "Player Database Full: = " + std::to_string(kMaxPlayerId));
}

// A negative id from allocatePid means no free id is left, which becomes the "Database Full"
// refusal.
app::Expected<int> newPlayerId(MembersFile& file) {
    const int pid = file.allocatePid();
    if (pid < 0) return playerDatabaseFull();
    return pid;
}

app::Step<> deletePlayer(MembersFile& file, int pid, const app::Answers& answers) {
    // A pid of 0 or below is never read; it is refused as no player selected.
    const auto r = pid > 0 ? file.readRecord(pid) : std::nullopt;
    if (!r) return Outcome::refused(Reason::NotFound, "Please select Player from List");
    if (auto stop = app::unlessYes(answers, {"delete", "Delete " + r->FirstName + " " + r->Surname +
                                                           " from the Player's Database?"}))
        return *stop;
    file.deleteMember(pid);
    return Outcome::done();
}

// Succeeds only when `pid` is positive and readRecord finds a record for it.
Outcome playerForNewPid(const MembersFile& file, int pid) {
    if (pid <= 0 || !file.readRecord(pid))
        return Outcome::refused(Reason::NotFound, "Please select an entry");
    return Outcome::done();
}

app::Expected<MemberRecord> playerToMatch(const MembersFile& file, int pid) {
    auto r = pid > 0 ? file.readRecord(pid) : std::nullopt;
    if (!r) return Outcome::refused(Reason::NotFound, "Please select player from listbox");
    return *r;
}

// Only checks that the file exists, not its content or age.
Outcome memberListDownloaded(const std::string& nbo, const fs::path& list) {
    if (!fs::exists(list))
        return Outcome::refused(Reason::NotFound,
                                "Please download the latest National " + nbo + " Member Database first");
    return Outcome::done();
}

// The confirmation comes first; importXML runs only after a Yes.
app::Step<> importPianola(app::Context& ctx, MembersFile& file, const fs::path& path,
                          const app::Answers& answers) {
    if (auto stop = app::unlessYes(answers, {"import", "Import Players from a Pianola File?"})) return *stop;
    return importXML(ctx, file, path);
}

// A blank entry gives declined, not refused, so it reads as a cancel. The new id must be
// 1..kMaxPlayerId and differ from the old one. Replacing a record in use asks "overwrite", and
// done carries the new id as text.
app::Step<> changePid(MembersFile& file, int oldPid, const std::string& typed, const app::Answers& answers) {
    if (Outcome o = playerForNewPid(file, oldPid); !o) return o;
    const std::string a = app::trim(typed);
    if (a.empty()) return Outcome::declined();
    auto n = app::parseInt(a);
    if (!n) return Outcome::refused(Reason::Invalid, "Please enter a numeric PID number");
    if (*n < 1 || *n > kMaxPlayerId || *n == oldPid)
        return Outcome::refused(Reason::Invalid, "Please enter a valid new PID number");
    const int to = static_cast<int>(*n);
    MemberRecord target = file.getMember(to);
    if (target.inUse()) {
        if (auto stop = app::unlessYes(answers, {"overwrite", target.FirstName + " " + target.Surname +
                                                                  " already has this PID - Overwrite?"}))
            return *stop;
    }
    file.movePlayer(oldPid, to);
    return Outcome::done(std::to_string(to));
}

fs::path membersBackupPath(const app::Context& ctx, const std::string& ext) {
    // Named to the minute in local time, so two backups in the same minute get the same name and
    // the later copy overwrites the earlier one.
    return ctx.backupsFolder / ("Members" + ctx.localTime("%Y-%m-%d-%H%M") + ext);
}

// The file is copied to a backup before any change: a failed folder creation is ignored, but a
// failed copy throws and nothing is re-numbered. Records are then given ids 1..n in sorted order,
// closing gaps; ids 4, 9 and 12 become 1, 2 and 3.
app::Step<> assignPidsOnSurname(app::Context& ctx, MembersFile& file, const app::Answers& answers) {
    if (auto stop = app::unlessYes(answers, {"reassign", "Reassign Player Ids in alphabetic surname order?"}))
        return *stop;
    const fs::path backup = membersBackupPath(ctx, ".dat");
    std::error_code ec;
    fs::create_directories(backup.parent_path(), ec);
    if (fs::exists(file.path())) {
        fs::copy_file(file.path(), backup, fs::copy_options::overwrite_existing, ec);
        if (ec)
            throw app::FileError("Cannot copy " + file.path().string() + " to " + backup.string() + ": " +
                                 ec.message());
    }
    std::vector<MemberRecord> players = file.players();
    std::stable_sort(players.begin(), players.end(), [](const MemberRecord& a, const MemberRecord& b) {
        // A byte-wise, case-sensitive order on "Surname FirstName", unlike sortBySurname: "de
        // Vere" sorts after "Zed" because 'd' comes after 'Z'. stable_sort keeps equal names in
        // their old order.
        return a.Surname + " " + a.FirstName < b.Surname + " " + b.FirstName;
    });
    for (size_t i = 0; i < players.size(); ++i) players[i].PID = static_cast<int32_t>(i + 1);
    file.replaceAll(players);
    return Outcome::done("Reassignment complete - Previous Member File saved in\n" + backup.string());
}

// Each record must be full length and hold its own 1-based position as its PID before the file is
// adopted. The loop stops at the first empty read, so an empty file passes the check.
Outcome changeDatabase(app::Context& ctx, MembersFile& file, const fs::path& candidate) {
    std::ifstream in(candidate, std::ios::binary);
    if (!in) return Outcome::refused(Reason::NotFound, "Cannot open " + candidate.string());
    MemberBytes b;
    for (int n = 1;; ++n) {
        in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
        const auto got = in.gcount();
        if (got == 0) break;
        // A short last record cannot hold its own number.
        if (got != static_cast<std::streamsize>(b.size()) || decodeMember(b).PID != n)
            return Outcome::refused(Reason::Invalid,
                                    "Error: This does not have correct structure for a valid Members File!");
    }
    // Stored as an absolute path so the setting still names the same file whatever the working
    // folder is later.
    const fs::path chosen = fs::absolute(candidate);
    app::write(ctx.settings, ctx.programApp(), app::settings::kPlayerDatabaseFile, chosen.string());
    ctx.membersFileName = chosen;
    file.setPath(chosen);
    return Outcome::done();
}

// Writes one line per player in use, "number,pid,first,surname,handicap", ending in CRLF. The name
// carries only the date, so a second run on the same day truncates the first file. The stream is
// checked again after close so that failed writes are reported.
Outcome writeHandicapFile(app::Context& ctx, const MembersFile& file, fs::path* written) {
    const fs::path folder = ctx.programFolder / "Handicaps";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path path = folder / ("Handicaps" + ctx.isoDate());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Outcome::refused(Reason::Failed, "Cannot write " + path.string());
    file.forEachInUse([&](const MemberRecord& r) {
        out << r.NBONumber << "," << r.PID << "," << r.FirstName << "," << r.Surname << "," << r.Handicap
            << "\r\n";
    });
    out.close();
    if (!out) return Outcome::refused(Reason::Failed, "Cannot write " + path.string());
    if (written) *written = path;
    return Outcome::done("Handicap File has been stored in " + path.string());
}

// `byRank` picks the level from MPRank or from GradeBand; the handicap follows the grade band only
// when the settings ask for it.
void applyStrat(MemberRecord& r, const StratSettings& s, bool byRank) {
    r.StratLevel = byRank ? s.levelByRank(r.MPRank) : s.levelByGrade(r.GradeBand);
    if (s.setHandicaps) r.Handicap = static_cast<int16_t>(handicapForBand(r.GradeBand));
}

namespace {

// The keys players are looked up by: the field trimmed, in upper case (the C locale's white space and
// capitals, as toUpper, whatever the program's locale).
bool isSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Only a..z change, so bytes of 0x80 and above pass through, matching the C-locale upper case
// whatever the program's locale.
char asciiUpper(uint8_t c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c); }

// Returns a view into `s`; nothing is copied.
std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(static_cast<uint8_t>(s[b]))) ++b;
    while (e > b && isSpace(static_cast<uint8_t>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Upper-cases only the part just appended, leaving earlier keys in `out` as they were.
void appendKey(std::string& out, std::string_view field) {
    const std::string_view t = trimmed(field);
    const size_t from = out.size();
    out += t;
    for (size_t i = from; i < out.size(); ++i) out[i] = asciiUpper(static_cast<uint8_t>(out[i]));
}

// upper(field) starts with `prefix` (already upper case), without building upper(field).
bool keyStartsWith(std::string_view field, std::string_view prefix) {
    // `prefix` must already be upper case; the field is trimmed first, so "  smith" starts with
    // "SM".
    const std::string_view t = trimmed(field);
    if (t.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (asciiUpper(static_cast<uint8_t>(t[i])) != prefix[i]) return false;
    return true;
}

// Whether a text field, read from its bytes, may start with `prefix` (in upper case) once it is decoded,
// trimmed and put in upper case: false only when it surely does not. A byte the full test reads
// otherwise (a letter of the code page, white space or a zero byte after the start) leaves the answer to
// it. `number` also passes over the zeros and zero bytes a number's key drops.
bool mayStartWithFrom(const uint8_t* p, size_t width, std::string_view prefix, bool number) {
    // Leading white space (and, for a number, zeros and zero bytes) is passed over, then bytes are
    // compared to the prefix. For example, "  Smith" with "SM" gives true, "Jones" gives false,
    // and "00123" with number prefix "12" gives true. A field that runs out before the prefix ends
    // gives false.
    size_t i = 0;
    while (i < width && (isSpace(p[i]) || (number && (p[i] == '0' || p[i] == '\0')))) ++i;
    for (const char want : prefix) {
        if (i == width) return false;
        const uint8_t b = p[i++];
        if (b >= 0x80 || b == '\0' || isSpace(b)) return true;
        if (asciiUpper(b) != want) return false;
    }
    return true;
}

// The same, settled by the first byte for most fields: they start with a letter or a digit.
inline bool mayStartWith(const uint8_t* p, size_t width, std::string_view prefix, bool number = false) {
    const uint8_t b = p[0];
    // Only a printable ASCII first byte, other than a number's leading zero, can decide alone;
    // white space, control and high bytes go to the full walk. `prefix` must not be empty, which
    // every caller checks first.
    if (b > ' ' && b < 0x80 && !(number && b == '0') && asciiUpper(b) != prefix[0]) return false;
    return mayStartWithFrom(p, width, prefix, number);
}

// Whether the record status field reads "N" (the record is in use), from its bytes.
bool inUseBytes(const uint8_t* p, size_t width) {
    // Trailing spaces and zero bytes and leading spaces are dropped, and exactly one 'N' must
    // remain: "N  " counts as in use, while "NN" and "Y" do not.
    size_t n = width, s = 0;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
    while (s < n && p[s] == ' ') ++s;
    return n - s == 1 && p[s] == 'N';
}

// What a search looks for: the text in upper case, and the number it may be (leading zeros dropped).
struct Wanted {
    std::string text, number;
    bool surnameOnly = false;
    Wanted(const std::string& t, bool surname)
        : text(upper(t)), number(cleanNumber(text)), surnameOnly(surname) {}
    // A quick look at a record's bytes: false only when `matches` would surely be false, so most
    // records of a large file are passed over without being decoded.
    bool mayMatch(const uint8_t* p, const MemberKeyFields& f) const {
        // An empty search takes every record. A number starting with '0' cannot be tested on
        // bytes, because the byte test skips zeros, so that case is left to `matches`.
        if (text.empty() || mayStartWith(p + f.surname.at, f.surname.width, text)) return true;
        if (surnameOnly) return false;
        return mayStartWith(p + f.firstName.at, f.firstName.width, text) ||
               mayStartWith(p + f.tag.at, f.tag.width, text) ||
               (!number.empty() &&
                (number[0] == '0' || mayStartWith(p + f.number.at, f.number.width, number, true)));
    }
    bool matches(const MemberKeyViews& r) const {
        // Must never be true where mayMatch is false, or records would silently drop out of
        // scanRecords' results.
        if (text.empty() || keyStartsWith(r.surname, text)) return true;
        if (surnameOnly) return false;
        return keyStartsWith(r.firstName, text) || keyStartsWith(r.tag, text) ||
               (!number.empty() && keyStartsWith(cleanNumber(r.number), number));
    }
};

// A key to sort by, with the first 16 bytes of its text as two numbers that order as the text does
// (bytes unsigned, a shorter text first): most comparisons never look at the text itself.
struct SortKey {
    // Two texts with different heads are ordered without reading the keys; `item` breaks ties so
    // std::sort gives a stable result.
    uint64_t head0, head1;
    uint32_t at, size;  // the text in the keys
    uint32_t item;      // whose key it is: equal texts keep the order of their items
};

uint64_t bigEndian(std::string_view s, size_t from) {
    // "AB" gives 0x4142000000000000: bytes beyond the text count as zero, so "AB" orders before
    // "ABC".
    uint64_t v = 0;
    for (size_t i = from; i < from + 8; ++i)
        v = v << 8 | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
    return v;
}

SortKey sortKey(std::string_view keys, size_t at, size_t size, uint32_t item) {
    const std::string_view t = keys.substr(at, size);
    return {bigEndian(t, 0), bigEndian(t, 8), static_cast<uint32_t>(at), static_cast<uint32_t>(size), item};
}

void sortKeys(std::vector<SortKey>& v, std::string_view keys) {
    std::sort(v.begin(), v.end(), [keys](const SortKey& a, const SortKey& b) {
        if (a.head0 != b.head0) return a.head0 < b.head0;
        if (a.head1 != b.head1) return a.head1 < b.head1;
        // Both texts within their heads: equal heads leave only a shorter text (padded with zeros).
        if (a.size <= 16 && b.size <= 16) return a.size < b.size || (a.size == b.size && a.item < b.item);
        const int c = keys.substr(a.at, a.size).compare(keys.substr(b.at, b.size));
        return c < 0 || (c == 0 && a.item < b.item);
    });
}

// The order of `n` players by surname, then first name, without regard to case; players of the same
// names keep their order. `names(i)` gives player i's surname and first name.
template <class Names>
std::vector<uint32_t> surnameOrder(size_t n, Names names) {
    // Each key is upper surname, byte 0x01, upper first name; 0x01 sorts below any printable byte,
    // so "SMITH\x01JOHN" comes before "SMITHSON\x01ANN".
    std::string keys;
    keys.reserve(n * 24);
    std::vector<SortKey> order;
    order.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const size_t from = keys.size();
        const auto [surname, first] = names(i);
        appendKey(keys, surname);
        keys += '\x01';
        appendKey(keys, first);
        // The heads are left at zero here and filled in by the loop after all keys are appended.
        order.push_back({0, 0, static_cast<uint32_t>(from), static_cast<uint32_t>(keys.size() - from), i});
    }
    for (auto& k : order) k = sortKey(keys, k.at, k.size, k.item);
    sortKeys(order, keys);
    std::vector<uint32_t> items;
    items.reserve(n);
    for (const auto& k : order) items.push_back(k.item);
    return items;
}

// `order` must name each index of `v` exactly once; elements are moved, so `v` is rebuilt and the
// old slots are left moved-from.
template <class T>
void reorder(std::vector<T>& v, const std::vector<uint32_t>& order) {
    std::vector<T> sorted;
    sorted.reserve(v.size());
    for (uint32_t i : order) sorted.push_back(std::move(v[i]));
    v = std::move(sorted);
}

// The key views point into the record bytes or into scanRecords' spare buffers, both reused for
// the next record, so the fields are copied into strings.
ListedPlayer listedPlayer(const MemberKeyViews& k) {
    return {k.pid,
            std::string(k.firstName),
            std::string(k.surname),
            std::string(k.tag),
            std::string(k.number),
            std::string(k.clubMember)};
}

// Visits the records in use among `records`, `take(bytes, keys)` those the search finds; the records in
// use. Only the searched fields are looked at, where they lie.
template <class Take>
size_t scanRecords(std::span<const uint8_t> records, const Wanted& wanted, Take take) {
    // Checks in increasing cost: the status bytes, then the byte test, then decoding the key
    // fields, then the full match. A trailing part-record is ignored. The returned count covers
    // every record in use, not only those taken.
    size_t inUse = 0;
    std::array<std::string, 6> spare;
    const MemberKeyFields& fields = memberKeyFields();
    for (size_t at = 0; at + layout::kMemberRecordLength <= records.size();
         at += layout::kMemberRecordLength) {
        const auto bytes = records.subspan(at).first<layout::kMemberRecordLength>();
        if (!inUseBytes(bytes.data() + fields.status.at, fields.status.width)) continue;
        ++inUse;
        if (!wanted.mayMatch(bytes.data(), fields)) continue;
        const MemberKeyViews keys = memberKeyViews(bytes, spare);
        if (wanted.matches(keys)) take(bytes, keys);
    }
    return inUse;
}

}  // namespace

void sortBySurname(std::vector<MemberRecord>& players) {
    reorder(players, surnameOrder(players.size(), [&](uint32_t i) {
                return std::pair<std::string_view, std::string_view>(players[i].Surname,
                                                                     players[i].FirstName);
            }));
}

namespace {
void sortListedBySurname(std::vector<ListedPlayer>& players) {
    reorder(players, surnameOrder(players.size(), [&](uint32_t i) {
                return std::pair<std::string_view, std::string_view>(players[i].Surname,
                                                                     players[i].FirstName);
            }));
}
}  // namespace

// Copies only the listed fields of each record; build does the sorting and keys.
PlayerIndex::PlayerIndex(const std::vector<MemberRecord>& players) {
    std::vector<ListedPlayer> list;
    list.reserve(players.size());
    for (const auto& r : players)
        list.push_back({r.PID, r.FirstName, r.Surname, r.Tag, r.NBONumber, r.ClubMember});
    build(std::move(list));
}

// `order_` holds player indices in surname order, and the keys are laid out in that order:
// surname, first name, tag, cleaned number. Four bounds per player plus one final end bound let
// key(p, k) run from bounds_[4p+k] to bounds_[4p+k+1]; two players need 9 bounds.
void PlayerIndex::build(std::vector<ListedPlayer> players) {
    players_ = std::move(players);
    order_ = surnameOrder(players_.size(), [&](uint32_t i) {
        return std::pair<std::string_view, std::string_view>(players_[i].Surname, players_[i].FirstName);
    });
    // The four keys of each player in list order, one after the other in one piece of memory.
    keys_.clear();
    keys_.reserve(players_.size() * 28);
    bounds_.clear();
    bounds_.reserve(players_.size() * 4 + 1);
    for (uint32_t i : order_) {
        const auto& r = players_[i];
        for (std::string_view field :
             {std::string_view(r.Surname), std::string_view(r.FirstName), std::string_view(r.Tag)}) {
            bounds_.push_back(static_cast<uint32_t>(keys_.size()));
            appendKey(keys_, field);
        }
        bounds_.push_back(static_cast<uint32_t>(keys_.size()));
        // The number key is cleaned, the same form listed() derives from the search text.
        appendKey(keys_, cleanNumber(r.NBONumber));
    }
    bounds_.push_back(static_cast<uint32_t>(keys_.size()));
}

PlayerIndex PlayerIndex::fromBytes(std::span<const uint8_t> records) {
    std::vector<ListedPlayer> players;
    players.reserve(records.size() / layout::kMemberRecordLength);
    // An empty Wanted takes every record in use.
    scanRecords(records, Wanted("", false),
                [&](auto, const MemberKeyViews& keys) { players.push_back(listedPlayer(keys)); });
    PlayerIndex index;
    index.build(std::move(players));
    return index;
}

// `position` is a place in surname order, not an index into players_; `kind` 0..3 is surname,
// first name, tag, number.
std::string_view PlayerIndex::key(size_t position, int kind) const {
    const size_t k = position * 4 + static_cast<size_t>(kind);
    return std::string_view(keys_).substr(bounds_[k], bounds_[k + 1] - bounds_[k]);
}

// An empty search lists everyone in surname order. `starts` is false for an empty prefix, so a
// text with no number form never matches on the number key. The pointers stay valid only while
// this index lives.
std::vector<const ListedPlayer*> PlayerIndex::listed(const std::string& text, bool surnameOnly) const {
    std::vector<const ListedPlayer*> out;
    const std::string want = upper(text), number = cleanNumber(want);
    auto starts = [](std::string_view key, std::string_view prefix) {
        return !prefix.empty() && key.substr(0, prefix.size()) == prefix;
    };
    for (size_t p = 0; p < order_.size(); ++p)
        if (want.empty() || starts(key(p, 0), want) ||
            (!surnameOnly &&
             (starts(key(p, 1), want) || starts(key(p, 2), want) || starts(key(p, 3), number))))
            out.push_back(&players_[order_[p]]);
    return out;
}

std::vector<const ListedPlayer*> PlayerIndex::search(const std::string& text) const {
    return listed(text, false);
}

std::vector<const ListedPlayer*> PlayerIndex::byLetter(const std::string& letter) const {
    return listed(letter, true);
}

// Results are sorted by surname after the scan, since records come in file order.
FoundPlayers findPlayers(std::span<const uint8_t> records, const std::string& text, bool surnameOnly) {
    FoundPlayers out;
    out.inUse = scanRecords(records, Wanted(text, surnameOnly), [&](auto, const MemberKeyViews& keys) {
        out.players.push_back(listedPlayer(keys));
    });
    sortListedBySurname(out.players);
    return out;
}

FoundPlayers findPlayers(const MembersFile& file, const std::string& text, bool surnameOnly) {
    // Read a block of records at a time: the file is never held whole. An unfinished write is read
    // as the file reads it, with the write laid over the records.
    std::error_code ec;
    // When a journal exists, or its existence cannot be checked, readBytes reads the file whole
    // with the write applied; otherwise the file is streamed.
    if (fs::exists(file.journalPath(), ec) || ec) return findPlayers(file.readBytes(), text, surnameOnly);
    FoundPlayers out;
    const Wanted wanted(text, surnameOnly);
    std::ifstream in(file.path(), std::ios::binary);
    // Called before the first read, as unbuffered mode must be set before any input.
    in.rdbuf()->pubsetbuf(nullptr, 0);  // each read goes straight into the block
    // A block that stays in the processor's cache while it is scanned: the copy out of the system's
    // cache and the scan that follows are then both fast.
    std::vector<uint8_t> block(256 * layout::kMemberRecordLength);
    while (in) {
        in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        // The block is a whole number of records, so only the last read can end mid-record, and
        // that tail is dropped. A short read fails the stream and ends the loop.
        const auto whole = static_cast<size_t>(in.gcount()) / layout::kMemberRecordLength;
        out.inUse +=
            scanRecords(std::span<const uint8_t>(block.data(), whole * layout::kMemberRecordLength), wanted,
                        [&](auto, const MemberKeyViews& keys) { out.players.push_back(listedPlayer(keys)); });
    }
    sortListedBySurname(out.players);
    return out;
}

std::shared_ptr<const std::vector<uint8_t>> PlayerSearch::records() {
    // Bytes are re-read only when the file's revision has changed; shared ownership lets a build
    // in progress keep using older bytes.
    const uint64_t rev = file_.revision();
    if (!records_ || recordsRevision_ != rev) {
        records_ = std::make_shared<const std::vector<uint8_t>>(file_.readBytes());
        recordsRevision_ = rev;
    }
    return records_;
}

std::shared_ptr<const PlayerIndex> PlayerSearch::current() {
    // Gives null for an index built at an older revision, so callers never list from stale data.
    return index_ && indexRevision_ == file_.revision() ? index_ : nullptr;
}

std::shared_ptr<const PlayerIndex> PlayerSearch::index() {
    if (auto i = current()) return i;
    auto recs = records();
    // Builds synchronously, tagging the index with the revision its bytes were read at, not a
    // later one.
    index_ = std::make_shared<const PlayerIndex>(PlayerIndex::fromBytes(*recs));
    indexRevision_ = recordsRevision_;
    return index_;
}

// Hands out one build per records revision: nothing is returned when the index is current or this
// revision's build is already out. The job holds its own bytes, so it can run on another thread,
// and its result goes back through adopt.
PlayerSearch::Build PlayerSearch::pendingBuild() {
    if (current()) return {};
    auto recs = records();
    if (handedOut_ == recordsRevision_) return {};
    handedOut_ = recordsRevision_;
    return {[recs] { return std::make_shared<const PlayerIndex>(PlayerIndex::fromBytes(*recs)); },
            recordsRevision_};
}

bool PlayerSearch::adopt(std::shared_ptr<const PlayerIndex> index, uint64_t revision) {
    // A build whose revision is no longer the file's is dropped, so a change made during the build
    // is never hidden.
    if (!index || revision != file_.revision()) return false;
    index_ = std::move(index);
    indexRevision_ = revision;
    return true;
}

PlayerSearch::Listing PlayerSearch::list(const std::string& text, const std::string& letter) {
    Listing out;
    // Non-blank text searches surname, first name, tag and number; otherwise the letter is
    // searched in surnames only.
    const bool byText = !app::trim(text).empty();
    if (auto idx = current()) {
        out.players = byText ? idx->search(text) : idx->byLetter(letter);
        out.inUse = idx->size();
        out.fromIndex = true;
        // `keep` holds the index alive, since the listed pointers point into it.
        out.keep = idx;
        return out;
    }
    // Until the index is there, straight from the file's records: only the fields listed are taken.
    auto found = std::make_shared<std::vector<ListedPlayer>>();
    // Without a current index the cached bytes are scanned and sorted directly; the vector is not
    // resized after the pointers are taken, and `keep` holds it.
    out.inUse = scanRecords(*records(), Wanted(byText ? text : letter, !byText),
                            [&](auto, const MemberKeyViews& keys) { found->push_back(listedPlayer(keys)); });
    reorder(*found, surnameOrder(found->size(), [&](uint32_t i) {
        return std::pair<std::string_view, std::string_view>((*found)[i].Surname, (*found)[i].FirstName);
    }));
    out.players.reserve(found->size());
    for (const auto& r : *found) out.players.push_back(&r);
    out.keep = found;
    return out;
}

}  // namespace kestrova::players
