/*
 * Keeps an editable grid of the open event's names, with the columns No, TEAMNAME and four member
 * columns. Each team gets one row, or two when more than four players are allowed; the second row
 * holds members 5 to 8. A cell keeps the display text and the stored entry. Edits decode through
 * Names::decodeName and change only the grid until storeNames writes it to the event store. ok
 * checks duplicates, stores, saves and rebuilds the names with combineNames; cancel reloads the
 * event instead.
 */
#include "players/NamesSheet.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventList.h"

namespace kestrova::players {

const std::array<const char*, NamesSheet::kColumns>& NamesSheet::headings() {
    static const std::array<const char*, kColumns> h = {"No", "TEAMNAME", "N", "S", "E", "W"};
    return h;
}

NamesSheet::NamesSheet(app::Context& ctx, events::OpenEvent& open, Names& names)
    : ctx_(ctx), open_(open), names_(names) {
    int slot = open_.slot();
    // Throws when no event is open, because every step after this reads the event's slot.
    if (slot == 0) throw app::KestrovaError("No event is open");
    if (open_.store().writing()) events::saveEvent(open_.store(), slot);
    auto& ev = openEvent();
    // A MaxPlayers value outside 4..kMaxPlayers falls back to 4.
    maxPlayers_ = (ev.MaxPlayers >= 4 && ev.MaxPlayers <= events::kMaxPlayers) ? ev.MaxPlayers : 4;
    allowTeamNames_ = ev.AllowTeamNames != 0;
    auto& st = ctx_.settings;
    properCase = app::read(st, app::settings::kNamesInProperCase);
    azOrder = app::read(st, app::settings::kNamesInAlphabeticalOrder);
    build();
}

events::EventRecord& NamesSheet::openEvent() { return open_.store().slot(open_.slot()).event; }

std::string NamesSheet::pidCheckLabel() const {
    return app::read(ctx_.settings, app::settings::kPidCheckOff) ? "PID Check Disabled" : "PID Check Enabled";
}

// Rows are capped at teams × perTeam. For example, 3 teams with 6 players gives perTeam 2 and 6
// rows: team 2 gets a "2" row for members 1 to 4 and a blank-No row for members 5 to 8. A
// component event other than the control counts its tables as teams.
void NamesSheet::build() {
    rows_.clear();
    auto& store = open_.store();
    int slot = open_.slot();
    const auto& ev = store.slot(slot).event;
    int perTeam = maxPlayers_ > 4 ? 2 : 1;
    int teams = ev.NumTeams > 0 ? ev.NumTeams : 0;
    if (ev.EventKind == events::kKindComponent && !ev.isControl()) teams = ev.NumTables;
    size_t wanted = static_cast<size_t>(teams) * static_cast<size_t>(perTeam);
    for (const auto& p : eventTeamPlaces(store, slot)) {
        if (rows_.size() >= wanted) break;
        const auto& rec = store.slot(p.slot);
        for (int part = 0; part < perTeam && rows_.size() < wanted; ++part) {
            NamesRow row;
            row.no = part == 0 ? std::to_string(p.team) : "";
            row.team = p.team;
            row.slot = p.slot;
            row.t = p.t;
            row.firstMember = part == 0 ? 1 : 5;
            row.teamName = part == 0 ? app::trim(rec.names.TeamName[p.t]) : "";
            for (int i = 0; i < 4; ++i) {
                std::string e = app::trim(rec.names.PlayerName(p.t, row.firstMember + i));
                e.erase(std::remove(e.begin(), e.end(), '\0'), e.end());
                // Cell text is the decoded display name; entry is the raw stored form that
                // storeNames may keep.
                row.cells[static_cast<size_t>(i)] = {e.empty() ? "" : names_.decodeNumber(e), e};
            }
            rows_.push_back(row);
        }
    }
}

NameCell& NamesSheet::cell(int row, int col) {
    // Both at() calls throw std::out_of_range for a bad row or for a column outside the member
    // columns.
    return rows_.at(static_cast<size_t>(row)).cells.at(static_cast<size_t>(col - kFirstPlayerColumn));
}
const NameCell& NamesSheet::cell(int row, int col) const {
    return rows_.at(static_cast<size_t>(row)).cells.at(static_cast<size_t>(col - kFirstPlayerColumn));
}

std::string NamesSheet::cellText(int row, int col) const {
    const auto& r = rows_.at(static_cast<size_t>(row));
    if (col == 0) return r.no;
    if (col == 1) return r.teamName;
    return cell(row, col).text;
}

// A team name changes only on a team's first row and only when team names are allowed; the value
// shown is returned either way.
std::string NamesSheet::finishEdit(int row, int col, const std::string& text) {
    auto& r = rows_.at(static_cast<size_t>(row));
    if (col == 1) {
        if (allowTeamNames_ && !r.no.empty()) r.teamName = app::trim(text);
        return r.teamName;
    }
    if (col < kFirstPlayerColumn || col >= kColumns) return cellText(row, col);
    auto& c = cell(row, col);
    // Adds numbers found only outside the database to the database. The entry is replaced only
    // when a number was found, so a typed name keeps the old entry for storeNames to compare.
    auto d = names_.decodeName(text, properCase, true);
    c.text = d.name;
    if (!d.number.empty()) c.entry = d.number;
    return c.text;
}

void NamesSheet::setTeamName(int row, const std::string& text) {
    auto& r = rows_.at(static_cast<size_t>(row));
    // Only a team's first row holds the team name.
    if (r.firstMember == 1) r.teamName = app::trim(text);
}

void NamesSheet::clearCell(int row, int col) {
    if (col == 1) {
        if (allowTeamNames_) rows_.at(static_cast<size_t>(row)).teamName.clear();
        return;
    }
    // Only the text is cleared. storeNames then stores "" because the empty text no longer equals
    // the decoded entry.
    if (col >= kFirstPlayerColumn && col < kColumns) cell(row, col).text.clear();
}

void NamesSheet::pickPlayer(int row, int col, const MemberRecord& player) {
    if (col < kFirstPlayerColumn || col >= kColumns) return;
    auto& c = cell(row, col);
    c.text = player.fullName();
    std::string number = app::trim(player.NBONumber);
    // Keeping the number lets storeNames store it while the text still matches its decoding.
    if (!number.empty()) c.entry = number;
}

void NamesSheet::pickText(int row, int col, const std::string& text) {
    if (col < kFirstPlayerColumn || col >= kColumns) return;
    cell(row, col).text = app::trim(text);
}

// Moves right along the row, then wraps to the first member column of the next row; the last cell
// stays put.
std::pair<int, int> NamesSheet::nextCell(int row, int col) const {
    if (col + 1 < kColumns) return {row, col + 1};
    if (row + 1 < static_cast<int>(rows_.size())) return {row + 1, kFirstPlayerColumn};
    return {row, col};
}

MemberRecord NamesSheet::details(int row, int col) {
    if (col < kFirstPlayerColumn || col >= kColumns) return initialiseMember();
    return names_.getNameDetails(cell(row, col).text);
}

// Empty cells are white, names not in the database are yellow, club members ("Y") are white, and
// other known players are cyan.
CellColour NamesSheet::colour(int row, int col) {
    if (col < kFirstPlayerColumn || col >= kColumns) return CellColour::White;
    if (app::trim(cell(row, col).text).empty()) return CellColour::White;
    auto r = details(row, col);
    if (r.PID == 0) return CellColour::Yellow;
    return app::trim(r.ClubMember) == "Y" ? CellColour::White : CellColour::Cyan;
}

std::vector<std::pair<std::string, std::string>> NamesSheet::detailLines(int row, int col) {
    auto r = details(row, col);
    auto& db = names_.database();
    std::string grade = app::trim(r.NGSGrade);
    std::string band = db.gradeBandName(r.GradeBand);
    if (!band.empty()) grade += "  " + band;
    std::string rank = db.rankTitle(r.MPRank);
    // Club Id, Strat Level and Handicap are blank for a name not in the database (PID 0).
    return {{"Name", cellText(row, col)},
            {"Club Id", r.PID ? std::to_string(r.PID) : ""},
            {ctx_.nbo + " No", app::trim(r.NBONumber)},
            {"County", app::trim(r.County)},
            {"MPRank", rank},
            {"Grade", grade},
            {"Strat Level", r.PID ? app::trim(r.StratLevel) : ""},
            {"Handicap", r.PID ? std::to_string(r.Handicap) : ""}};
}

std::string NamesSheet::partner(int row, int col) { return app::trim(details(row, col).Partner); }

// Leading spaces of a surname are skipped before the prefix test. An empty letter lists every
// record in use. stable_sort keeps database order among equal surnames.
std::vector<MemberRecord> NamesSheet::playerList(const std::string& letter) {
    std::vector<MemberRecord> out;
    std::string l = app::toUpper(letter);
    names_.database().forEachInUse([&](const MemberRecord& r) {
        std::string s = r.Surname;
        s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
        if (l.empty() || app::startsWithI(s, l)) out.push_back(r);
    });
    std::stable_sort(out.begin(), out.end(), [](const MemberRecord& a, const MemberRecord& b) {
        return app::toUpper(app::trim(a.Surname)) < app::toUpper(app::trim(b.Surname));
    });
    return out;
}

// Databases above 40000 records open at "A" instead of listing every player.
std::string NamesSheet::startLetter() { return names_.database().recordCount() > 40000 ? "A" : ""; }

// Compares trimmed, upper-cased display texts over all cells and reports the first repeat. A
// second row is labelled by its team number.
std::optional<std::string> NamesSheet::duplicateWarning() const {
    std::vector<std::string> seen;
    for (const auto& r : rows_) {
        for (const auto& c : r.cells) {
            std::string key = app::toUpper(app::trim(c.text));
            if (key.empty()) continue;
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
                std::string team = r.no.empty() ? std::to_string(r.team) : r.no;
                return "Warning: The name " + key + " (Team " + team + ") has been duplicated ?";
            }
            seen.push_back(key);
        }
    }
    return std::nullopt;
}

// Keeps the stored number while the text still equals its decoding, and otherwise stores the typed
// text. For example, entry "12345" decoding to "Ann Lee" stays "12345", but text edited to "Ann
// Leigh" is stored as "Ann Leigh".
void NamesSheet::storeNames() {
    auto& store = open_.store();
    for (const auto& r : rows_) {
        auto& rec = store.slot(r.slot);
        if (r.firstMember == 1) rec.names.TeamName[r.t] = app::trim(r.teamName);
        for (int i = 0; i < 4; ++i) {
            const auto& c = r.cells[static_cast<size_t>(i)];
            std::string stored;
            if (!c.entry.empty() && c.text == names_.decodeNumber(c.entry))
                stored = c.entry;
            else
                stored = app::trim(c.text);
            rec.names.PlayerName(r.t, r.firstMember + i) = stored;
        }
    }
}

app::Step<> NamesSheet::ok(const app::Answers& answers) {
    // When the duplicate warning is not confirmed, the returned step ends here before anything is
    // stored.
    if (auto w = duplicateWarning()) {
        if (auto stop =
                app::unlessYes(answers, {"duplicate", *w, false, app::Icon::Warning, app::Choices::OkCancel}))
            return *stop;
    }
    storeNames();
    events::saveEvent(open_.store(), open_.slot());
    auto& st = ctx_.settings;
    app::write(st, app::settings::kNamesInProperCase, properCase);
    app::write(st, app::settings::kNamesInAlphabeticalOrder, azOrder);
    app::write(st, app::settings::kRoundOneLineup, app::read(st, app::settings::kRoundOneLineup));
    // Rebuilt after saving, so event() reflects the stored names.
    names_.combineNames(open_.store(), open_.slot());
    return app::Outcome::done();
}

app::Step<> NamesSheet::cancel(const app::Answers& answers) {
    if (auto stop =
            app::unlessYes(answers, {"cancel", "Confirm you wish to Cancel... All changes will be lost ?"}))
        return *stop;
    // The grid's edits live only in rows_ until storeNames, so reloading the event drops them.
    events::loadNewEvent(open_, open_.slot());
    return app::Outcome::done();
}

void NamesSheet::setMaxPlayers(int n) {
    // Stores the grid first, so the edits survive the rebuild that rereads the store.
    storeNames();
    maxPlayers_ = std::clamp(n, 4, events::kMaxPlayers);
    openEvent().MaxPlayers = static_cast<uint8_t>(maxPlayers_);
    build();
}

void NamesSheet::setAllowTeamNames(bool allow) {
    allowTeamNames_ = allow;
    // Written to the event record at once, not only at ok.
    openEvent().AllowTeamNames = allow ? events::kTrue : events::kFalse;
}

app::Step<> NamesSheet::setTeamNames(const app::Answers& answers) {
    if (auto stop = app::unlessYes(answers,
                                   {"team names", "Set the TeamNames to the first Player Name of the Team?"}))
        return *stop;
    for (auto& r : rows_)
        if (!r.no.empty() && app::parseInt(r.no)) r.teamName = r.cells[0].text;
    return app::Outcome::done();
}

app::Step<> NamesSheet::clearNames(const app::Answers& answers) {
    if (auto stop =
            app::unlessYes(answers, {"clear", "Pls confirm you want to clear all the Displayed Names?"}))
        return *stop;
    // Clears only the display texts; entries stay, and storeNames then stores blanks.
    for (auto& r : rows_)
        for (auto& c : r.cells) c.text.clear();
    return app::Outcome::done();
}

// Only asks for confirmation; importNamesFrom does the reading.
app::Step<> NamesSheet::confirmImportNames(const app::Answers& answers) {
    if (auto stop = app::unlessYes(
            answers,
            {"import",
             "The file should contain 'First Name, Surname' entries separated by newlines or commas.", true,
             app::Icon::Information, app::Choices::OkCancel}))
        return *stop;
    return app::Outcome::done();
}

ImportedNames NamesSheet::importNamesFrom(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable file throws FileError before the grid is touched.
    if (!in) throw app::FileError("Cannot read " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // The values as they stand, empty ones kept so that the pairs never shift: every field of every
    // line (a line break of any kind ends a line; a blank line holds no value).
    std::vector<std::string> values;
    std::string line;
    auto endLine = [&] {
        if (!app::trim(line).empty()) {
            for (std::string v : app::split(line, ',')) {
                v.erase(std::remove(v.begin(), v.end(), '"'), v.end());
                values.push_back(app::trim(v));
            }
        }
        line.clear();
    };
    // CR and LF each end a line, so CRLF leaves a blank line that endLine skips.
    for (char ch : text) {
        if (ch == '\n' || ch == '\r')
            endLine();
        else
            line += ch;
    }
    endLine();
    // A first name left without its surname is a name still.
    size_t names = (values.size() + 1) / 2;
    // Four cells per row. With 3 rows, 15 names fill 12 cells and the warning reports 15.
    size_t capacity = rows_.size() * 4;
    size_t done = 0;
    for (size_t i = 0; i < names && done < capacity; ++i, ++done) {
        // Cells fill row by row from the first grid cell, overwriting what was there.
        auto& r = rows_[done / 4];
        auto& c = r.cells[done % 4];
        const std::string surname = 2 * i + 1 < values.size() ? values[2 * i + 1] : std::string();
        c.text = app::trim(values[2 * i] + " " + surname);
    }
    ImportedNames imported;
    imported.count = static_cast<int>(done);
    if (names > capacity)
        imported.told.tell("Too many Names (" + std::to_string(names) + ") supplied in csv file?",
                           app::Icon::Warning);
    imported.told.outcome = app::Outcome::done(std::to_string(done) + " names have been imported");
    return imported;
}

}  // namespace kestrova::players
