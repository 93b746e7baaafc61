#include "players/PlayerDatabase.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "players/MemberCodec.h"

namespace kestrova::players {

namespace fs = std::filesystem;
using app::Outcome;
using app::Reason;

namespace {

std::string upper(const std::string& s) { return app::toUpper(app::trim(s)); }

bool isNoNumber(const std::string& cleaned) { return cleaned.empty() || cleaned == "88888888"; }

const std::vector<std::string> kEmailChoices = {"Only if Player", "Never", "Always"};

}  // namespace

const std::vector<std::string>& memberFieldNames() {
    static const std::vector<std::string> v = {
        "PID",      "ClubMember", "Tag",   "FirstName", "Surname",   "NBONumber",   "County",
        "House",    "PostCode",   "TelH",  "TelM",      "Email",     "Partner",     "Notes",
        "Handicap", "Rank",       "Strat", "NGS",       "GradeBand", "EmailResults"};
    return v;
}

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
        r.ClubMember = (u == "Y" || u == "YES" || u == "MEMBER" || u == "1") ? "Y" : "N";
    } else if (f == "TAG") {
        r.Tag = fitField(v, 4);
    } else if (f == "FIRSTNAME") {
        r.FirstName = fitField(v, 11);
    } else if (f == "SURNAME") {
        r.Surname = fitField(v, 16);
    } else if (f == "NBONUMBER" || f == "NBONO") {
        r.NBONumber = fitField(Clean(v), 8);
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
        if (!v.empty() && (v.find('@') == std::string::npos || v.find('.') == std::string::npos))
            return bad("Warning - Invalid Email Address (must have an @ and .)");
        r.Email = fitField(v, 50);
    } else if (f == "PARTNER") {
        r.Partner = fitField(v, 27);
    } else if (f == "NOTES") {
        r.Notes = fitField(v, 30);
    } else if (f == "HANDICAP") {
        auto n = app::parseInt(v);
        if (!n || *n < -32768 || *n > 32767) return bad("a whole number");
        r.Handicap = static_cast<int16_t>(*n);
    } else if (f == "RANK" || f == "MPRANK") {
        const auto& titles = rankTitles(nbo);
        auto n = app::parseInt(v);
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
        int band = n ? static_cast<int>(*n) : GradeBandNumber(v);
        if (band < 0 || band > 16 || (!n && band == 0 && !app::iequals(v, "None") && v != "--" && !v.empty()))
            return bad("a grade band (Ace-S ... Two)");
        r.GradeBand = static_cast<uint8_t>(band);
    } else if (f == "EMAILRESULTS") {
        auto n = app::parseInt(v);
        int choice = n ? static_cast<int>(*n) : -1;
        for (size_t i = 0; i < kEmailChoices.size() && !n; ++i)
            if (app::iequals(v, kEmailChoices[i])) choice = static_cast<int>(i);
        if (choice < 0 || choice > 2) return bad("Only if Player, Never or Always");
        r.EmailResults = static_cast<uint8_t>(choice);
    } else {
        std::string known;
        for (auto& n : memberFieldNames()) known += (known.empty() ? "" : ", ") + n;
        return Outcome::refused(Reason::Invalid, "Unknown field " + name + " (fields: " + known + ")");
    }
    return Outcome::done();
}

std::string memberField(const MemberRecord& r, const std::string& name, std::string_view nbo) {
    const std::string f = app::toUpper(name);
    if (f == "PID") return std::to_string(r.PID);
    if (f == "CLUBMEMBER") return r.ClubMember;
    if (f == "TAG") return r.Tag;
    if (f == "FIRSTNAME") return r.FirstName;
    if (f == "SURNAME") return r.Surname;
    if (f == "NBONUMBER") return r.NBONumber;
    if (f == "COUNTY") return CountyName(r.County);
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
    if (f == "GRADEBAND") return GradeBand(r.GradeBand);
    if (f == "EMAILRESULTS") return r.EmailResults < 3 ? kEmailChoices[r.EmailResults] : "";
    return {};
}

bool DuplicatedName(const MembersFile& file, const std::string& first, const std::string& surname, int pid) {
    const std::string f = upper(first), s = upper(surname);
    bool found = false;
    file.forEachInUse([&](const MemberRecord& r) {
        if (!found && r.PID != pid && upper(r.FirstName) == f && upper(r.Surname) == s) found = true;
    });
    return found;
}

Validity ValidDetails(const std::vector<MemberRecord>& players, const std::string& first,
                      const std::string& surname, const std::string& tag, const std::string& nboNumber,
                      int pid) {
    Validity v;
    if (app::trim(first).empty() || app::trim(surname).empty()) {
        v.code = -1;
        return v;
    }
    const std::string number = Clean(nboNumber);
    const std::string t = upper(tag);
    for (const auto& r : players) {
        if (!r.inUse() || r.PID == pid) continue;
        int code = 0;
        if (!isNoNumber(number) && Clean(r.NBONumber) == number)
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

Outcome SavePlayer(app::Context& ctx, MembersFile& file, MemberRecord r, const std::string& handicapText,
                   bool confirm) {
    if (r.PID <= 0)
        return Outcome::refused(Reason::Invalid,
                                "You must edit current Player entry or Create New Player to set a Player ID");
    for (std::string* s : {&r.FirstName, &r.Surname, &r.Tag, &r.County, &r.House, &r.PostCode, &r.TelHome,
                           &r.TelMobile, &r.Email, &r.Notes, &r.Partner, &r.NGSGrade})
        *s = app::trim(*s);
    r.NBONumber = Clean(r.NBONumber);
    if (r.FirstName.empty() || r.Surname.empty())
        return Outcome::refused(Reason::Invalid, "Please supply Surname and Firstname");
    Validity v = ValidDetails(file.players(), r.FirstName, r.Surname, r.Tag, r.NBONumber, r.PID);
    if (v.code == 1)
        return Outcome::refused(Reason::NotAllowed, "Player " + std::to_string(v.otherPid) + " " +
                                                        v.otherFirst + " " + v.otherSurname +
                                                        " already has " + ctx.nbo + " No " + r.NBONumber);
    if (v.code == 3 &&
        !ctx.prompter.yes("Player " + std::to_string(v.otherPid) + " " + v.otherFirst + " " + v.otherSurname +
                          " already has Tag " + r.Tag + ".\nConfirm you wish to save " + r.FirstName + " " +
                          r.Surname + " with the same Tag?"))
        return Outcome::declined();
    if (confirm && !ctx.prompter.yes("Save " + r.FirstName + " " + r.Surname + " Details ?", true))
        return Outcome::declined();
    if (!r.Email.empty() &&
        (r.Email.find('@') == std::string::npos || r.Email.find('.') == std::string::npos)) {
        ctx.prompter.message("Warning - Invalid Email Address (must have an @ and .)", app::Icon::Warning);
        r.Email.clear();
    }
    const std::string h = app::trim(handicapText);
    if (!h.empty() && !app::parseInt(h))
        ctx.prompter.message("Warning - Invalid Handicap - will be set to 0", app::Icon::Warning);
    r.Handicap = static_cast<int16_t>(std::clamp<long>(leadingNumber(h), -32768, 32767));
    file.SaveMember(r);
    return Outcome::done();
}

Outcome ChangePid(app::Context& ctx, MembersFile& file, int oldPid, const std::string& answer) {
    const std::string a = app::trim(answer);
    if (a.empty()) return Outcome::declined();
    auto n = app::parseInt(a);
    if (!n) return Outcome::refused(Reason::Invalid, "Please enter a numeric PID number");
    if (*n < 1 || *n > kMaxPlayerId || *n == oldPid)
        return Outcome::refused(Reason::Invalid, "Please enter a valid new PID number");
    const int to = static_cast<int>(*n);
    MemberRecord target = file.GetMember(to);
    if (target.inUse() &&
        !ctx.prompter.yes(target.FirstName + " " + target.Surname + " already has this PID - Overwrite?"))
        return Outcome::declined();
    file.movePlayer(oldPid, to);
    return Outcome::done(std::to_string(to));
}

fs::path membersBackupPath(const app::Context& ctx, const std::string& ext) {
    return ctx.backupsFolder / ("Members" + ctx.localTime("%Y-%m-%d-%H%M") + ext);
}

Outcome AssignPidsOnSurname(app::Context& ctx, MembersFile& file) {
    if (!ctx.prompter.yes("Reassign Player Ids in alphabetic surname order?")) return Outcome::declined();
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
        return a.Surname + " " + a.FirstName < b.Surname + " " + b.FirstName;
    });
    for (size_t i = 0; i < players.size(); ++i) players[i].PID = static_cast<int32_t>(i + 1);
    file.replaceAll(players);
    return Outcome::done("Reassignment complete - Previous Member File saved in\n" + backup.string());
}

Outcome ChangeDatabase(app::Context& ctx, MembersFile& file, const fs::path& candidate) {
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
    const fs::path chosen = fs::absolute(candidate);
    app::write(ctx.settings, ctx.programApp(), app::settings::kPlayerDatabaseFile, chosen.string());
    ctx.membersFileName = chosen;
    file.setPath(chosen);
    return Outcome::done();
}

Outcome SetHandicapFile(app::Context& ctx, const MembersFile& file, fs::path* written) {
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

void applyStrat(MemberRecord& r, const StratSettings& s, bool byRank) {
    r.StratLevel = byRank ? s.levelByRank(r.MPRank) : s.levelByGrade(r.GradeBand);
    if (s.setHandicaps) r.Handicap = static_cast<int16_t>(handicapForBand(r.GradeBand));
}

namespace {

// The keys players are looked up by: the field trimmed, in upper case (the C locale's, as toUpper).
std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

void appendKey(std::string& out, std::string_view field) {
    for (char c : trimmed(field)) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// upper(field) starts with `prefix` (already upper case), without building upper(field).
bool keyStartsWith(std::string_view field, std::string_view prefix) {
    const std::string_view t = trimmed(field);
    if (t.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (static_cast<char>(std::toupper(static_cast<unsigned char>(t[i]))) != prefix[i]) return false;
    return true;
}

// What a search looks for: the text in upper case, and the number it may be (leading zeros dropped).
struct Wanted {
    std::string text, number;
    bool surnameOnly = false;
    Wanted(const std::string& t, bool surname) : text(upper(t)), number(Clean(text)), surnameOnly(surname) {}
    bool matches(const MemberRecord& r) const {
        if (text.empty() || keyStartsWith(r.Surname, text)) return true;
        if (surnameOnly) return false;
        return keyStartsWith(r.FirstName, text) || keyStartsWith(r.Tag, text) ||
               (!number.empty() && keyStartsWith(Clean(r.NBONumber), number));
    }
};

}  // namespace

void sortBySurname(std::vector<MemberRecord>& players) {
    // Every key in one piece of memory: upper surname, a 1 and upper first name.
    std::string keys;
    std::vector<std::pair<uint32_t, uint32_t>> at(players.size());
    for (size_t i = 0; i < players.size(); ++i) {
        const size_t from = keys.size();
        appendKey(keys, players[i].Surname);
        keys += '\x01';
        appendKey(keys, players[i].FirstName);
        at[i] = {static_cast<uint32_t>(from), static_cast<uint32_t>(keys.size() - from)};
    }
    const std::string_view all = keys;
    std::vector<uint32_t> order(players.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const int c = all.substr(at[a].first, at[a].second).compare(all.substr(at[b].first, at[b].second));
        return c < 0 || (c == 0 && a < b);
    });
    std::vector<MemberRecord> sorted;
    sorted.reserve(players.size());
    for (uint32_t i : order) sorted.push_back(std::move(players[i]));
    players = std::move(sorted);
}

PlayerIndex::PlayerIndex(std::vector<MemberRecord> players) : players_(std::move(players)) {
    sortBySurname(players_);
    // The keys of each kind, in one piece of memory that is not grown once viewed.
    struct Span {
        uint32_t from, size, at;
    };
    std::vector<Span> spans[4];
    std::string keys;
    for (uint32_t i = 0; i < players_.size(); ++i) {
        const auto& r = players_[i];
        auto add = [&](int kind, std::string_view field) {
            const size_t from = keys.size();
            appendKey(keys, field);
            if (keys.size() > from || kind == 0)
                spans[kind].push_back(
                    {static_cast<uint32_t>(from), static_cast<uint32_t>(keys.size() - from), i});
        };
        add(0, r.Surname);
        add(1, r.FirstName);
        add(2, r.Tag);
        add(3, Clean(r.NBONumber));
    }
    // Shared and never changed: the keys' views stay good when the index is moved or copied.
    keys_ = std::make_shared<const std::string>(std::move(keys));
    const std::string_view all = *keys_;
    auto byText = [](const Key& a, const Key& b) {
        return a.text < b.text || (a.text == b.text && a.at < b.at);
    };
    std::vector<Key>* kinds[4] = {&surnames_, &firstNames_, &tags_, &numbers_};
    for (int k = 0; k < 4; ++k) {
        auto& v = *kinds[k];
        v.reserve(spans[k].size());
        for (const Span& sp : spans[k]) v.push_back({all.substr(sp.from, sp.size), sp.at});
        // Surnames come in order already: the players are sorted by them.
        if (!std::is_sorted(v.begin(), v.end(), byText)) std::sort(v.begin(), v.end(), byText);
    }
}

PlayerIndex PlayerIndex::fromBytes(std::span<const uint8_t> records) {
    std::vector<MemberRecord> players;
    players.reserve(records.size() / layout::kMemberRecordLength);
    for (size_t at = 0; at + layout::kMemberRecordLength <= records.size();
         at += layout::kMemberRecordLength) {
        MemberRecord r = decodeMember(records.subspan(at, layout::kMemberRecordLength));
        if (r.inUse()) players.push_back(std::move(r));
    }
    return PlayerIndex(std::move(players));
}

std::vector<const MemberRecord*> PlayerIndex::search(const std::string& text) const {
    std::vector<const MemberRecord*> out;
    const std::string want = upper(text);
    if (want.empty()) {
        out.reserve(players_.size());
        for (const auto& r : players_) out.push_back(&r);
        return out;
    }
    std::vector<uint32_t> hits;
    auto collect = [&](const std::vector<Key>& keys, const std::string& prefix) {
        if (prefix.empty()) return;
        auto it = std::lower_bound(keys.begin(), keys.end(), prefix,
                                   [](const Key& k, const std::string& p) { return k.text < p; });
        for (; it != keys.end() && it->text.compare(0, prefix.size(), prefix) == 0; ++it)
            hits.push_back(it->at);
    };
    collect(surnames_, want);
    collect(firstNames_, want);
    collect(tags_, want);
    collect(numbers_, Clean(want));
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    out.reserve(hits.size());
    for (uint32_t i : hits) out.push_back(&players_[i]);
    return out;
}

std::vector<const MemberRecord*> PlayerIndex::byLetter(const std::string& letter) const {
    std::vector<const MemberRecord*> out;
    const std::string l = upper(letter);
    if (l.empty()) return search("");
    auto it = std::lower_bound(surnames_.begin(), surnames_.end(), l,
                               [](const Key& k, const std::string& p) { return k.text < p; });
    std::vector<uint32_t> hits;
    for (; it != surnames_.end() && it->text.compare(0, l.size(), l) == 0; ++it) hits.push_back(it->at);
    std::sort(hits.begin(), hits.end());
    out.reserve(hits.size());
    for (uint32_t i : hits) out.push_back(&players_[i]);
    return out;
}

FoundPlayers findPlayers(std::span<const uint8_t> records, const std::string& text, bool surnameOnly) {
    FoundPlayers out;
    const Wanted wanted(text, surnameOnly);
    MemberRecord keys;
    for (size_t at = 0; at + layout::kMemberRecordLength <= records.size();
         at += layout::kMemberRecordLength) {
        const auto bytes = records.subspan(at).first<layout::kMemberRecordLength>();
        decodeMemberKeys(bytes, keys);
        if (!keys.inUse()) continue;
        ++out.inUse;
        if (wanted.matches(keys)) out.players.push_back(decodeMember(bytes));
    }
    sortBySurname(out.players);
    return out;
}

FoundPlayers findPlayers(const MembersFile& file, const std::string& text, bool surnameOnly) {
    return findPlayers(file.readBytes(), text, surnameOnly);
}

std::shared_ptr<const std::vector<uint8_t>> PlayerSearch::records() {
    const uint64_t rev = file_.revision();
    if (!records_ || recordsRevision_ != rev) {
        records_ = std::make_shared<const std::vector<uint8_t>>(file_.readBytes());
        recordsRevision_ = rev;
    }
    return records_;
}

std::shared_ptr<const PlayerIndex> PlayerSearch::current() {
    return index_ && indexRevision_ == file_.revision() ? index_ : nullptr;
}

std::shared_ptr<const PlayerIndex> PlayerSearch::index() {
    if (auto i = current()) return i;
    auto recs = records();
    index_ = std::make_shared<const PlayerIndex>(PlayerIndex::fromBytes(*recs));
    indexRevision_ = recordsRevision_;
    return index_;
}

PlayerSearch::Build PlayerSearch::pendingBuild() {
    if (current()) return {};
    auto recs = records();
    if (handedOut_ == recordsRevision_) return {};
    handedOut_ = recordsRevision_;
    return {[recs] { return std::make_shared<const PlayerIndex>(PlayerIndex::fromBytes(*recs)); },
            recordsRevision_};
}

bool PlayerSearch::adopt(std::shared_ptr<const PlayerIndex> index, uint64_t revision) {
    if (!index || revision != file_.revision()) return false;
    index_ = std::move(index);
    indexRevision_ = revision;
    return true;
}

PlayerSearch::Listing PlayerSearch::list(const std::string& text, const std::string& letter) {
    Listing out;
    const bool byText = !app::trim(text).empty();
    if (auto idx = current()) {
        out.players = byText ? idx->search(text) : idx->byLetter(letter);
        out.inUse = idx->size();
        out.fromIndex = true;
        out.keep = idx;
        return out;
    }
    auto found = std::make_shared<FoundPlayers>(findPlayers(*records(), byText ? text : letter, !byText));
    out.players.reserve(found->players.size());
    for (const auto& r : found->players) out.players.push_back(&r);
    out.inUse = found->inUse;
    out.keep = found;
    return out;
}

}  // namespace kestrova::players
