/*
 * Turns a squad member's stored entry, which is either a membership number or a typed name, into a
 * display name, and builds the event-wide name tables. Look-ups read hash maps filled from the
 * player database (setDictPDList) and from the NBO list file (setDictNBOList). ensureTables builds
 * these maps on first use and rebuilds the database ones when the database revision changes.
 * Inside a Batch, the settings and the revision are read only once. combineNames walks the teams
 * given by eventTeamPlaces and fills EventNames through decodeNumber.
 */
#include "players/Names.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "app/SettingKeys.h"
#include "app/Settings.h"
#include "app/TextUtil.h"
#include "events/Cp1252.h"
#include "players/Ranks.h"

namespace kestrova::players {

namespace {

// Removes every NUL byte wherever it sits, not only trailing ones.
std::string removeNuls(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

// Stream extraction splits on any whitespace, so runs of spaces count as one; blank text gives an
// empty vector.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Checks only the lead-byte and continuation-byte patterns, where n is the number of continuation
// bytes expected after the lead byte.
bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // A sequence cut short by the end fails: a lone "\xC3" has i=0, n=1, and 0+1 >= 1.
        if (n < 0 || (n > 0 && i + static_cast<size_t>(n) >= s.size())) return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
        i += static_cast<size_t>(n) + 1;
    }
    return true;
}

// Trims, strips one enclosing pair of double quotes, then trims again, so `" Lee "` gives Lee.
std::string unquote(std::string s) {
    s = app::trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return app::trim(s);
}

}  // namespace

// Only ASCII digits count, after trimming: " 123 " is true, while "" and "12a" are false.
bool isNumberEntry(const std::string& text) {
    std::string t = app::trim(text);
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Example: "Anna Maria de la Cruz" takes Maria into the first name and stops at the particle "de",
// giving ("Anna Maria", "de la Cruz"). The last word always belongs to the surname, and word 1 is
// never tested as a particle.
std::pair<std::string, std::string> splitName(const std::string& fullName) {
    auto w = words(fullName);
    if (w.empty()) return {"", ""};
    if (w.size() == 1) return {"", w[0]};
    static const char* particles[] = {"DE", "DEL", "DELLA", "VAN", "LE", "LA", "VON", "DI"};
    auto isParticle = [](const std::string& s) {
        std::string u = app::toUpper(s);
        return std::any_of(std::begin(particles), std::end(particles), [&](const char* p) { return u == p; });
    };
    std::string first = w[0];
    size_t i = 1;
    while (i + 1 < w.size() && !isParticle(w[i])) first += " " + w[i++];
    std::string surname = w[i];
    for (size_t j = i + 1; j < w.size(); ++j) surname += " " + w[j];
    return {first, surname};
}

std::string firstNameOf(const std::string& fullName) { return splitName(fullName).first; }
std::string surnameOf(const std::string& fullName) { return splitName(fullName).second; }

// First pass: the first letter of each space-separated word goes to upper case and every other
// letter to lower. Only the last word then gets the Mc/O'/D' and hyphen fixes. Example: "mary
// o'brien-smith" becomes "Mary O'brien-smith", then "O'Brien-Smith".
std::string properCelt(const std::string& name) {
    std::string s = name;
    bool start = true;
    for (auto& c : s) {
        auto u = static_cast<unsigned char>(c);
        if (std::isspace(u)) {
            start = true;
            continue;
        }
        c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
        start = false;
    }
    // Names of zero or one character have no surname to fix.
    if (s.size() <= 1) return s;
    // Only a space splits off the surname. With no space, before is empty and the trim below drops
    // the joining space.
    size_t sp = s.rfind(' ');
    std::string before = sp == std::string::npos ? "" : s.substr(0, sp);
    std::string surname = sp == std::string::npos ? s : s.substr(sp + 1);
    if (surname.size() > 2 &&
        (surname.starts_with("Mc") || surname.starts_with("O'") || surname.starts_with("D'")))
        surname[2] = static_cast<char>(std::toupper(static_cast<unsigned char>(surname[2])));
    // Only the letter after the first hyphen is raised.
    if (size_t dash = surname.find('-'); dash != std::string::npos && dash + 1 < surname.size())
        surname[dash + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(surname[dash + 1])));
    return app::trim(before + " " + surname);
}

// Index 0 is unused because the vectors are sized teams+1, so valid team numbers run from 1 to
// teams.
std::string EventNames::teamName(int t) const {
    if (t < 1 || t > teams) return {};
    return teamNames[static_cast<size_t>(t)];
}

std::string EventNames::playerName(int t, int m) const {
    if (t < 1 || t > teams || m < 1 || m > events::kMaxPlayers) return {};
    return displayNames[static_cast<size_t>(t)][static_cast<size_t>(m)];
}

// Numbers teams across components by a running offset. With 5 and 4 tables, the first component
// gives teams 1..5 and the second gives t 1..4 as teams 6..9. Teams above kMaxTeams are dropped,
// but the offset still advances.
std::vector<TeamPlace> eventTeamPlaces(events::EventStore& store, int eventSlot) {
    std::vector<TeamPlace> out;
    int offset = 0;
    for (int slot : nameComponents(store, eventSlot)) {
        const auto& c = store.slot(slot).event;
        int tables = std::clamp<int>(c.NumTables, 0, events::kMaxTables);
        for (int t = 1; t <= tables; ++t)
            if (offset + t <= events::kMaxTeams) out.push_back({slot, t, offset + t});
        offset += tables;
    }
    return out;
}

// An out-of-range event slot gives an empty list. Component slots out of range are skipped. A
// multi-session event keeps only the components whose SessionNo is 1.
std::vector<int> nameComponents(events::EventStore& store, int eventSlot) {
    std::vector<int> out;
    if (eventSlot < 1 || eventSlot > events::kMaxSlots) return out;
    const auto& ev = store.slot(eventSlot).event;
    bool multiSession = ev.EventKind == events::kKindMultiSession;
    std::vector<int> list;
    for (int k = 1; k <= ev.NumComponents && k <= events::kMaxComponents; ++k)
        list.push_back(ev.Components[k]);
    for (int slot : list) {
        if (slot < 1 || slot > events::kMaxSlots) continue;
        if (multiSession && store.slot(slot).event.SessionNo != 1) continue;
        out.push_back(slot);
    }
    return out;
}

// Starts with an empty in-memory database, so db_ is never null.
Names::Names(app::Context& ctx) : ctx_(ctx), db_(std::make_shared<MemoryPlayerLookup>()) {}

// A null argument falls back to a fresh in-memory database. Clearing pdBuilt_ forces the database
// maps to be rebuilt at the next look-up, while the NBO list maps are kept.
void Names::setDatabase(std::shared_ptr<PlayerLookup> db) {
    db_ = db ? std::move(db) : std::make_shared<MemoryPlayerLookup>();
    pdBuilt_ = false;
}

// Inside a batch, the first read is cached in the mutable optional until the outermost Batch ends.
// Outside a batch, the setting is read at every call.
bool Names::properCaseSetting() const {
    if (batch_ > 0 && batchProperCase_) return *batchProperCase_;
    const bool v = app::read(ctx_.settings, app::settings::kNamesInProperCase);
    if (batch_ > 0) batchProperCase_ = v;
    return v;
}

bool Names::pidCheckOff() const {
    if (batch_ > 0 && batchPidCheckOff_) return *batchPidCheckOff_;
    const bool v = app::read(ctx_.settings, app::settings::kPidCheckOff);
    if (batch_ > 0) batchPidCheckOff_ = v;
    return v;
}

// Batches nest by depth count, so only the outermost one ends the cached state.
Names::Batch::Batch(Names& names) : names_(names) { ++names_.batch_; }

Names::Batch::~Batch() {
    // An inner batch ending leaves the cache and batchChecked_ in place for the outer one.
    if (--names_.batch_ > 0) return;
    names_.batchChecked_ = false;
    names_.batchProperCase_.reset();
    names_.batchPidCheckOff_.reset();
}

// Clearing both flags makes the next ensureTables rebuild the database maps and reread the NBO
// list.
void Names::invalidate() {
    pdBuilt_ = false;
    nboBuilt_ = false;
    byPid_.clear();
    nameByNumber_.clear();
    nameByTag_.clear();
    idByNumber_.clear();
    idByName_.clear();
    nboList_.clear();
}

void Names::setDictPDList() {
    nameByNumber_.clear();
    nameByTag_.clear();
    idByNumber_.clear();
    idByName_.clear();
    byPid_.clear();
    int done = 0;
    int total = db_->recordCount();
    // Sized count+1 so that PIDs 1..count index directly. A negative count gives size 1, and every
    // slot starts empty.
    byPid_.resize(static_cast<size_t>(std::max(total, 0)) + 1);
    db_->forEachInUse([&](const MemberRecord& r) {
        std::string full = app::trim(r.FirstName) + " " + app::trim(r.Surname);
        // A player is found by his id: the record of the file that holds it.
        if (r.PID >= 1 && r.PID <= total)
            byPid_[static_cast<size_t>(r.PID)].emplace(full, cleanNumber(r.NBONumber));
        // Map keys are upper-cased to match the upper-cased queries. byPid_ keeps the cleaned
        // number in its own case.
        std::string number = app::toUpper(cleanNumber(r.NBONumber));
        std::string tag = app::toUpper(app::trim(r.Tag));
        std::string nameKey = app::toUpper(full);
        if (!number.empty()) {
            // try_emplace keeps the first record seen, so a duplicate number, tag or name resolves
            // to the earliest record in iteration order.
            nameByNumber_.try_emplace(number, full);
            idByNumber_.try_emplace(number, r.PID);
        }
        if (!tag.empty()) nameByTag_.try_emplace(tag, full);
        // A record with both names blank gives the key " ", which is skipped.
        if (!app::trim(nameKey).empty()) idByName_.try_emplace(nameKey, r.PID);
        if (++done % 1000 == 0) ctx_.progress("Player Database", done, total);
    });
    pdBuilt_ = true;
    // The revision is remembered so ensureTables can tell when the database has changed.
    pdRevision_ = db_->revision();
}

void Names::setDictNBOList() {
    nboList_.clear();
    // Marked built before the file check, so a missing file is not looked for again at every
    // look-up.
    nboBuilt_ = true;
    const auto& path = ctx_.nboListFile;
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Drops the CR of CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines that fail the UTF-8 check are taken as CP1252 and converted.
        if (!validUtf8(line)) line = events::cp1252ToUtf8(line);
        // At most four fields: the fourth keeps the rest of the line.
        std::vector<std::string> f;
        size_t start = 0;
        for (int i = 0; i < 3; ++i) {
            size_t c = line.find(',', start);
            if (c == std::string::npos) break;
            f.push_back(line.substr(start, c - start));
            start = c + 1;
        }
        f.push_back(line.substr(start));
        // Example: `"12345","Ann","Lee",x` maps "12345" to ("Ann", "Lee"); the fourth field is
        // ignored and the first line with a key wins.
        std::string key = app::toUpper(unquote(f[0]));
        if (key.empty()) continue;
        nboList_.try_emplace(key, unquote(f.size() > 1 ? f[1] : ""), unquote(f.size() > 2 ? f[2] : ""));
    }
}

void Names::ensureTables() {
    // In a batch the database is looked at once; what the batch itself adds drops the tables.
    if (!pdBuilt_ || (!(batch_ > 0 && batchChecked_) && pdRevision_ != db_->revision())) setDictPDList();
    // Marks the database as checked for the rest of the batch, after the first look-up.
    if (batch_ > 0) batchChecked_ = true;
    // The NBO list is read once and reread only after invalidate.
    if (!nboBuilt_) setDictNBOList();
}

std::optional<std::string> Names::nameByNumber(const std::string& number) {
    ensureTables();
    auto it = nameByNumber_.find(app::toUpper(number));
    if (it == nameByNumber_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> Names::nboListName(const std::string& number) {
    ensureTables();
    auto it = nboList_.find(app::toUpper(number));
    if (it == nboList_.end()) return std::nullopt;
    // Joined with a space even when a part is empty; decodeNumber trims the result.
    return it->second.first + " " + it->second.second;
}

// Numbers go to the database map, then to the NBO list. A number found in neither stays as its
// digits, and a typed name stays as typed. Proper case follows the setting.
std::string Names::decodeNumber(const std::string& entry) {
    std::string e = app::trim(removeNuls(entry));
    std::string name = e;
    if (isNumberEntry(e)) {
        if (auto n = nameByNumber(e))
            name = *n;
        else if (auto l = nboListName(e))
            name = *l;
    }
    return properCaseSetting() ? properCelt(name) : app::trim(name);
}

// The text is upper-cased first, so an unresolved name comes back in upper case unless properCase
// is set.
DecodedName Names::decodeName(const std::string& text, bool properCase, bool addToDatabase) {
    DecodedName out;
    std::string t = app::toUpper(cleanNumber(text));
    if (t.empty()) return out;
    ensureTables();
    bool found = false;
    if (isNumberEntry(t)) {
        // Unless the check is off, a number is first read as a player id. For "42" with a record
        // of PID 42, that record's name and number win, even if "42" is also someone's NBO number.
        if (!pidCheckOff()) {
            auto pid = app::parseInt(t);
            if (pid && *pid >= 1 && static_cast<size_t>(*pid) < byPid_.size()) {
                if (const auto& r = byPid_[static_cast<size_t>(*pid)]) {
                    out.name = r->first;
                    out.number = r->second;
                    found = true;
                }
            }
        }
        if (!found) {
            if (auto n = nameByNumber(t)) {
                out.name = *n;
                out.number = t;
                found = true;
            }
        }
        std::string addFirst, addSurname;
        bool outside = false;
        if (!found) {
            auto it = nboList_.find(t);
            if (it != nboList_.end()) {
                out.name = it->second.first + " " + it->second.second;
                out.number = t;
                addFirst = it->second.first;
                addSurname = it->second.second;
                found = outside = true;
            }
        }
        // The units' table is only consulted when the NBO is "ACBL" and the callback is set.
        if (!found && ctx_.nbo == "ACBL" && unitPlayerName) {
            if (auto n = unitPlayerName(t)) {
                out.name = *n;
                out.number = t;
                auto [f, s] = splitName(*n);
                addFirst = f;
                addSurname = s;
                found = outside = true;
            }
        }
        // Only names found outside the database are added; numbers already in it are not added
        // again.
        if (outside && addToDatabase) {
            MemberRecord r = initialiseMember();
            r.FirstName = addFirst;
            r.Surname = addSurname;
            r.NBONumber = t;
            db_->addMember(r);
            pdBuilt_ = false;  // the tables are read again, with the player added
        }
        // An unresolved number becomes both the name and the number.
        if (!found) {
            out.name = t;
            out.number = t;
        }
    } else {
        // Non-numbers are matched against tags; when none matches, the name is the upper-cased
        // text and the number stays empty.
        auto it = nameByTag_.find(t);
        out.name = it != nameByTag_.end() ? it->second : t;
    }
    if (properCase) out.name = properCelt(out.name);
    return out;
}

// PID 0 marks a text with no match in the database. For a number, the record keeps the text as
// Surname and also as NBONumber.
MemberRecord Names::getNameDetails(const std::string& text) {
    MemberRecord r = initialiseMember();
    r.PID = 0;
    std::string t = app::trim(removeNuls(text));
    r.Surname = t;
    ensureTables();
    if (isNumberEntry(t)) {
        auto it = idByNumber_.find(app::toUpper(t));
        if (it != idByNumber_.end()) {
            // If the record cannot be read, the default record below is returned.
            if (auto rec = db_->readRecord(it->second)) return *rec;
        }
        r.NBONumber = t;
    } else {
        // The key is rebuilt as first + " " + surname to match setDictPDList. One word "Smith"
        // gives " SMITH" on both sides.
        auto [first, surname] = splitName(t);
        r.FirstName = first;
        r.Surname = surname;
        auto it = idByName_.find(app::toUpper(first + " " + surname));
        if (it != idByName_.end()) {
            if (auto rec = db_->readRecord(it->second)) return *rec;
        }
    }
    return r;
}

const EventNames& Names::combineNames(events::EventStore& store, int eventSlot) {
    EventNames n;
    auto places = eventTeamPlaces(store, eventSlot);
    // Places come in ascending team order, so the last one holds the highest team number. No
    // places gives teams 0 and vectors of size 1.
    int teams = places.empty() ? 0 : places.back().team;
    n.teams = teams;
    n.teamNames.assign(static_cast<size_t>(teams) + 1, "");
    n.entries.assign(static_cast<size_t>(teams) + 1, {});
    n.numbers.assign(static_cast<size_t>(teams) + 1, {});
    n.displayNames.assign(static_cast<size_t>(teams) + 1, {});
    for (const auto& p : places) {
        const auto& rec = store.slot(p.slot);
        auto i = static_cast<size_t>(p.team);
        n.teamNames[i] = app::trim(rec.names.TeamName[p.t]);
        for (int m = 1; m <= events::kMaxPlayers; ++m) {
            std::string e = app::trim(removeNuls(rec.names.PlayerName(p.t, m)));
            n.entries[i][static_cast<size_t>(m)] = e;
            long num = 0;
            if (isNumberEntry(e)) {
                // A digit entry that parseInt rejects keeps the number 0.
                if (auto v = app::parseInt(e)) num = *v;
            }
            n.numbers[i][static_cast<size_t>(m)] = num;
            n.displayNames[i][static_cast<size_t>(m)] = e.empty() ? "" : decodeNumber(e);
        }
    }
    event_ = std::move(n);
    // The reference is to event_, whose contents the next combineNames replaces.
    return event_;
}

}  // namespace kestrova::players
