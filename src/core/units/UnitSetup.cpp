/*
 * Creates and refills the units' database for the open event, and signals the units by writing
 * codes into the Tables table. createUnitDatabase checks the event, asks what to do with an
 * existing database, backs it up and removes it, creates the tables from unitTables and fills them
 * through addNewRecords. updateMovement backs the database up and calls addNewRecords with update
 * set. addNewRecords runs the filling steps of Filler in a fixed order, each on a new connection:
 * a failed Clients or Session step ends the run, while later steps only record the first failure.
 * HomeTables maps the teams of Australian movements to home tables, and the RoundData, Tables,
 * Section and HandRecord steps use that mapping.
 */
#include "units/UnitSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "app/UnitLog.h"
#include "deals/Deals.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "platform/Platform.h"
#include "units/ResultPoller.h"
#include "units/UnitOptions.h"
#include "units/UnitSchema.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kestrova::units {

namespace {

// On Windows the name comes from COMPUTERNAME; elsewhere it comes from gethostname. Either way the
// result is "PC" when the name is empty or cannot be read.
std::string computerName() {
#ifdef _WIN32
    const char* n = std::getenv("COMPUTERNAME");
    return n && *n ? n : "PC";
#else
    char buf[256] = {};
    // The buffer is zeroed and one byte shorter is passed, so the name stays terminated even when
    // it is truncated.
    if (gethostname(buf, sizeof buf - 1) == 0 && buf[0]) return buf;
    return "PC";
#endif
}

void log(app::Context& ctx, const std::string& text) { app::unitLog(ctx, text); }

// Each Filler calls this anew, so it reflects the session createUnitDatabase or updateMovement
// selected with open.setSession beforehand.
std::vector<int> componentsInForce(events::OpenEvent& open) { return open.sessionComponents(); }

/// All the section letters: A..Z, AA..ZZ, AAA..ZZZ.
const std::vector<std::string>& allLetters() {
    // 78 entries built on the first call: index 0 is "A", index 25 is "Z", index 26 is "AA" and
    // index 77 is "ZZZ".
    static const std::vector<std::string> v = [] {
        std::vector<std::string> out;
        for (int n = 1; n <= 3; ++n)
            for (char c = 'A'; c <= 'Z'; ++c) out.push_back(std::string(static_cast<size_t>(n), c));
        return out;
    }();
    return v;
}

/// The rows of one filling step, added in one transaction.
void addRows(UnitConnection& c, const std::string& table, const std::vector<Row>& rows) {
    // All the inserts of one filling step run inside one transaction call on the same connection.
    c.transaction([&] {
        for (const auto& r : rows) c.insert(table, r);
    });
}

// The message names the step and the exception text. It is logged here, and the caller returns it
// as the step's result.
std::string stepFailed(app::Context& ctx, const std::string& step, const std::exception& e) {
    std::string m = "Error (" + std::string(e.what()) + ") in procedure " + step + " of Module modBridgemate";
    log(ctx, m);
    return m;
}

bool isMultiSession(events::OpenEvent& open) { return open.event().EventKind == events::kKindMultiSession; }

// Each step of addNewRecords builds its own Filler on a fresh connection. clientId therefore does
// not carry over by itself: addNewRecords copies it from the Clients step into each later Filler.
struct Filler {
    app::Context& ctx;
    events::OpenEvent& open;
    UnitConnection& db;
    const UnitRequest& req;
    std::vector<int> comps;
    long long clientId = 0;
    // The home tables of the Australian movements.
    const HomeTables homes{open};

    events::EventStore& store() { return open.store(); }
    // Positions are 1-based: comp(1) is the first component slot in force, comps[0].
    const events::EventRecord& comp(size_t i) { return store().slot(comps[i - 1]).event; }

    // A new database first gets a row holding this computer's name. One row is then read back, and
    // its ID becomes clientId. The Tables step writes clientId as ComputerID on the sections this
    // computer runs.
    std::string clients(bool update) {
        if (!update) db.insert("Clients", Row{{"Computer", Value{computerName()}}});
        auto rows = db.select(Query{"Clients", {}, {"ID"}, 1});
        if (rows.empty()) return "Error - No Client Id set in Clients Table?";
        clientId = asInt(rows.front().get("ID"));
        return {};
    }

    // An update adds nothing here and only checks that a Session row exists.
    std::string session(bool update) {
        if (update) return db.count("Session") == 0 ? "Error - No GUID set in Session Table?" : "";
        const auto& ev = open.event();
        std::string date = app::trim(ev.EventDate);
        // The event date is dd/mm/yyyy; the database keeps dates as yyyy-mm-dd.
        Value when;
        // Characters 6 to 9 give the year, 3 and 4 the month and 0 and 1 the day. A trimmed date
        // of any other length leaves Date unset.
        if (date.size() == 10)
            when = Value{date.substr(6, 4) + "-" + date.substr(3, 2) + "-" + date.substr(0, 2)};
        // The name is cut to 40 characters, the length of Session.Name. GUID is left empty.
        db.insert("Session", Row{{"ID", Value{1LL}},
                                 {"Name", Value{app::trim(ev.EventName).substr(0, 40)}},
                                 {"Date", when},
                                 {"GUID", Value{std::string()}},
                                 {"Status", Value{0LL}},
                                 {"ShowInApp", Value{0LL}}});
        return {};
    }

    void sections() {
        auto letters = sectionLetters(ctx, open);
        const auto& ev = open.event();
        std::vector<Row> rows;
        // The Australian movements are one section of home tables for the units.
        const size_t sections = homes.australian() ? std::min<size_t>(1, comps.size()) : comps.size();
        for (size_t i = 1; i <= sections; ++i) {
            const auto& c = comp(i);
            std::string desc = app::trim(ev.EventName) + " " + ev.EventDate + " " + " Session " +
                               std::to_string(c.SessionNo) + " Section " + c.SectionName;
            rows.push_back(Row{{"ID", Value{static_cast<long long>(i)}},
                               {"Letter", Value{letters[i - 1]}},
                               {"Tables", Value{static_cast<long long>(homes.australian() ? homes.tableCount()
                                                                                          : c.NumTables)}},
                               {"Description", Value{desc}},
                               {"MissingPair", Value{0LL}},
                               {"EWMoveBeforePlay", Value{0LL}},
                               {"Session", Value{1LL}},
                               {"ScoringType", Value{4LL}},
                               {"Winners", Value{2LL}}});
        }
        addRows(db, "Section", rows);
    }

    static Row roundRow(long long section, long long table, int round, long long ns, long long ew,
                        long long low, long long high) {
        return Row{{"Section", Value{section}},
                   {"Table", Value{table}},
                   {"Round", Value{static_cast<long long>(round)}},
                   {"NSPair", Value{ns}},
                   {"EWPair", Value{ew}},
                   {"LowBoard", Value{low}},
                   {"HighBoard", Value{high}},
                   {"CustomBoards", Value{std::string()}}};
    }

    // current is the event's current round, capped at kMaxRounds. All RoundData rows are deleted
    // and rewritten in one transaction, so an update replaces the whole movement up to that round.
    void roundData() {
        const int current = std::min<int>(open.event().CurrentRound, events::kMaxRounds);
        std::vector<Row> rows;
        std::set<std::pair<int, int>> written;  // (table, round), Australian movements
        for (size_t i = 1; i <= comps.size(); ++i) {
            const auto& c = comp(i);
            for (int j = 1; j <= std::min<int>(c.NumTables, events::kMaxTables); ++j)
                for (int k = 1; k <= current; ++k) {
                    const auto m = events::tableMatch(c, j, k);
                    long long section = static_cast<long long>(i), table = j, ns = m.ns, ew = m.ew;
                    if (homes.australian()) {
                        // The units know a team by its home table, where it plays North-South.
                        if (m.ns == 0) continue;
                        section = 1;
                        table = homes.unitTable(static_cast<int>(i), j, k);
                        ns = homes.homeOf(m.ns);
                        ew = homes.homeOf(m.ew);
                        // Records each unit table and round pair that has a row, so the fill after
                        // the loop adds only the missing pairs, each with all pairs and boards at
                        // 0.
                        written.insert({static_cast<int>(table), k});
                    }
                    const auto blk = events::boardBlock(c, j, k);
                    long long low = 0, high = 0;
                    // The boards stay 0 to 0 when the table has no first board or its block is
                    // empty. For example, a block of 3 whose first board is shown as 7 gives
                    // LowBoard 7 and HighBoard 9.
                    if (m.firstBoard >= 1 && blk.count > 0) {
                        // The boards as numbered at the table: the units ask for these.
                        low = events::shownBoardNumber(c, j, k, blk.first);
                        high = low + blk.count - 1;
                    }
                    rows.push_back(roundRow(section, table, k, ns, ew, low, high));
                }
        }
        // Every other table and round of the Australian movements is there, empty.
        if (homes.australian())
            for (int t = 1; t <= homes.tableCount(); ++t)
                for (int k = 1; k <= current; ++k)
                    if (!written.count({t, k})) rows.push_back(roundRow(1, t, k, 0, 0, 0, 0));
        db.transaction([&] {
            db.deleteAll("RoundData");
            for (const auto& r : rows) db.insert("RoundData", r);
        });
    }

    // The groups follow round r, the requested start round clamped to 1..kMaxRounds.
    void tables(bool update) {
        const int r = std::clamp(req.fromRound, 1, events::kMaxRounds);
        // The two lines of a section share a group for each match of round r.
        // In the Australian movements the home tables of the two teams share it.
        std::map<std::pair<int, int>, int> group;  // (section, table) -> group
        int g = 1;
        // The components come in pairs of lines, so j visits the first line of each pair. Table k
        // of line j and table k of line j+1 get the same group.
        for (size_t j = 1; j <= comps.size(); j += 2) {
            const auto& c = comp(j);
            for (int k = 1; k <= std::min<int>(c.NumTables, events::kMaxTables); ++k) {
                const auto m = events::tableMatch(c, k, r);
                // Groups are numbered from 1, and a new group is opened only while g is below 128.
                // Tables with a bye, and those past that limit, end up with kUnusedGroup through
                // groupOf.
                if (m.ns > 0 && m.ew > 0 && g < 128) {
                    if (homes.australian()) {
                        group[{1, homes.homeOf(m.ns)}] = g;
                        group[{1, homes.homeOf(m.ew)}] = g;
                    } else {
                        group[{static_cast<int>(j), k}] = g;
                        group[{static_cast<int>(j) + 1, k}] = g;
                    }
                    ++g;
                }
            }
        }
        auto groupOf = [&](long long section, long long table) {
            auto it = group.find({static_cast<int>(section), static_cast<int>(table)});
            return static_cast<long long>(it != group.end() && it->second >= 1 ? it->second : kUnusedGroup);
        };
        long long code = 0;
        // Only a "BRIDGEMATE" unit type, compared in upper case, gets a code; any other type
        // writes 0. A new database gets kNewMovement. An update gets r itself when r has reached
        // the first component's LastRound, or when there are no components, and r + 256 otherwise:
        // for r 3 and LastRound 7 that is 259.
        if (app::toUpper(unitType(ctx.settings)) == "BRIDGEMATE") {
            if (!update)
                code = kNewMovement;
            else
                code = comps.empty() || r >= comp(1).LastRound ? r : r + 256;
        }
        // An update writes the code into every Tables row and rewrites the Groups for Australian
        // movements. It then records r as the event's UnitsRound, which the next update question
        // quotes.
        if (update) {
            db.transaction([&] {
                db.update("Tables", Row{{"UpdateFromRound", Value{code}}}, {});
                // The matches of the new round group other home tables.
                if (homes.australian())
                    for (const auto& row : db.select(Query{"Tables", {}, {}, 0})) {
                        const long long sec = asInt(row.get("Section")), t = asInt(row.get("Table"));
                        db.update("Tables", Row{{"Group", Value{groupOf(sec, t)}}},
                                  {{"Section", "=", Value{sec}}, {"Table", "=", Value{t}}});
                    }
            });
            open.event().UnitsRound = static_cast<uint8_t>(r);
            return;
        }
        // The section sizes come from the Section rows already written. The old LogOnOff values
        // are read before the rows are deleted and are reused by row position n, across all
        // sections in order. A value below 1, or a row that did not exist before, gives 2.
        std::vector<long long> sizes;
        for (const auto& row : db.select(Query{"Section", {}, {}, 0}))
            sizes.push_back(asInt(row.get("Tables")));
        std::vector<long long> oldLog;
        for (const auto& row : db.select(Query{"Tables", {}, {}, 0}))
            oldLog.push_back(asInt(row.get("LogOnOff")));
        db.transaction([&] {
            db.deleteAll("Tables");
            size_t n = 0;
            for (size_t k = 1; k <= sizes.size(); ++k) {
                for (long long l = 1; l <= sizes[k - 1]; ++l, ++n) {
                    const int c = req.section;
                    // A request section of 0 gives every table to this computer. Otherwise only
                    // the two lines of that match do: section 2 gives sections 3 and 4 clientId,
                    // and all the others get 0.
                    bool mine = c == 0 || static_cast<int>(k) == 2 * c - 1 || static_cast<int>(k) == 2 * c;
                    long long logOn = n < oldLog.size() && oldLog[n] >= 1 ? oldLog[n] : 2;
                    db.insert("Tables", Row{{"Section", Value{static_cast<long long>(k)}},
                                            {"Table", Value{l}},
                                            {"ComputerID", Value{mine ? clientId : 0LL}},
                                            {"Status", Value{1LL}},
                                            {"LogOnOff", Value{logOn}},
                                            {"UpdateFromRound", Value{code}},
                                            {"Group", Value{groupOf(static_cast<long long>(k), l)}}});
                }
            }
        });
        for (size_t k = 1; k <= sizes.size(); ++k)
            log(ctx, "Initial movement created for Section " + std::to_string(k));
    }

    // Four empty rows, N, S, E and W, for each table of each Section row. Section takes the
    // Section row's ID.
    void playerNumbers() {
        std::vector<Row> rows;
        for (const auto& sec : db.select(Query{"Section", {}, {}, 0}))
            for (long long k = 1; k <= asInt(sec.get("Tables")); ++k)
                for (const char* d : {"N", "S", "E", "W"})
                    rows.push_back(Row{{"Section", sec.get("ID")},
                                       {"Table", Value{k}},
                                       {"Direction", Value{std::string(d)}},
                                       {"Number", Value{std::string()}},
                                       {"Name", Value{std::string()}},
                                       {"Round", Value{0LL}},
                                       {"Updated", Value{0LL}}});
        addRows(db, "PlayerNumbers", rows);
    }

    // With no members file in the request, PlayerNames stays empty.
    void playerNames() {
        if (!req.members) return;
        // With the kPidCheckOff setting on, the NBO number is the key whenever parseInt accepts
        // it. Otherwise the key is the PID. ID stores the key as a number and strID stores it as
        // text.
        const bool nboKeys = app::read(ctx.settings, app::settings::kPidCheckOff);
        std::vector<Row> rows;
        req.members->forEachInUse([&](const players::MemberRecord& m) {
            std::string nbo = app::trim(m.NBONumber);
            std::string key = nboKeys && app::parseInt(nbo) ? nbo : std::to_string(m.PID);
            if (key.empty()) return;
            std::string name = (app::trim(m.FirstName) + " " + app::trim(m.Surname)).substr(0, 18);
            rows.push_back(
                Row{{"ID", Value{asInt(Value{key})}}, {"Name", Value{name}}, {"strID", Value{key}}});
        });
        addRows(db, "PlayerNames", rows);
    }

    void settings() {
        db.transaction([&] {
            db.deleteAll("Settings");
            db.insert("Settings", settingsRow(ctx.settings));
        });
    }

    // Without components, a deal file name on the first component, or that file under the program
    // folder's "Deals", the step writes nothing and reports nothing.
    void handRecords() {
        if (comps.empty()) return;
        std::string dealFile = app::trim(comp(1).DealFile);
        if (dealFile.empty()) return;
        auto file = ctx.programFolder / "Deals" / dealFile;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return;
        auto set = deals::readDeals(file);
        static const char* suits[] = {"Spades", "Hearts", "Diamonds", "Clubs"};
        static const char* hands[] = {"North", "East", "South", "West"};
        std::vector<Row> rows;
        const size_t sections = homes.australian() ? 1 : comps.size();
        for (size_t j = 1; j <= sections; ++j)
            for (int b = set.firstBoard; b >= 1 && b <= set.lastBoard; ++b) {
                if (!set.present(b)) continue;
                Row r{{"Section", Value{static_cast<long long>(j)}},
                      {"Board", Value{static_cast<long long>(b)}}};
                for (int h = 0; h < 4; ++h)
                    for (int s = 0; s < 4; ++s) {
                        // The holding index is 4 × hand + suit: East Hearts is 4 × 1 + 1 = 5. A
                        // holding of "-" is stored empty, and any other holding is cut to 13
                        // characters.
                        std::string holding = set.holding(4 * h + s, b);
                        r.set(std::string(hands[h]) + suits[s],
                              Value{holding == "-" ? std::string() : holding.substr(0, 13)});
                    }
                rows.push_back(r);
            }
        addRows(db, "HandRecord", rows);
    }
};

}  // namespace

// tableCount_ is the teams plus 3 tables per pair of lines, with the pair count rounded up: 10
// teams over 3 components give 10 + 3 × 2 = 16. Teams are renumbered only when AustMulti is set
// and the first component's session is after the first. The new home numbers then follow the order
// in which teams first appear at the first round of the first-line components of that session.
HomeTables::HomeTables(events::OpenEvent& open) : open_(open), comps_(open.sessionComponents()) {
    const auto& ev = open.event();
    australian_ = ev.Australian != 0;
    if (!australian_) return;
    teams_ = std::clamp<int>(ev.NumTeams, 0, events::kMaxTeams);
    tableCount_ = teams_ + 3 * static_cast<int>((comps_.size() + 1) / 2);
    if (ev.AustMulti == 0 || comps_.empty()) return;
    const int session = open.store().slot(comps_.front()).event.SessionNo;
    if (session <= 1) return;
    mapped_ = true;
    int h = 1;
    for (size_t i = 0; i < comps_.size(); i += 2) {
        const auto& c = open.store().slot(comps_[i]).event;
        if (c.SessionNo != session) continue;
        const int first = std::clamp<int>(c.FirstRound, 1, events::kMaxRounds);
        for (int t = 1; t <= std::min<int>(c.NumTables, events::kMaxTables); ++t) {
            const auto m = events::tableMatch(c, t, first);
            for (int team : {m.ns, m.ew})
                if (team > 0 && !homeOf_.count(team)) {
                    homeOf_[team] = h;
                    teamAt_[h] = team;
                    ++h;
                }
        }
    }
}

// Zero or negative teams give 0. Without renumbering the home table is the team number itself, and
// a team the mapping never met gives 0.
int HomeTables::homeOf(int team) const {
    if (team <= 0) return 0;
    if (!mapped_) return team;
    auto it = homeOf_.find(team);
    return it == homeOf_.end() ? 0 : it->second;
}

// The inverse of homeOf: without renumbering it returns the table number itself, and an unknown
// table gives 0.
int HomeTables::teamAt(int table) const {
    if (table <= 0) return 0;
    if (!mapped_) return table;
    auto it = teamAt_.find(table);
    return it == teamAt_.end() ? 0 : it->second;
}

// Position is the 1-based component. A triple table of a second line lies beyond the home tables:
// with 10 teams, position 2 and t equal to TripleTable[r], the result is 10 + 3 × 2 / 2 − 2 + 0 =
// 11. Any other table is the home of its North-South team, and a bye gives 0.
int HomeTables::unitTable(int position, int t, int r) const {
    if (position < 1 || position > static_cast<int>(comps_.size())) return 0;
    const auto& c = open_.store().slot(comps_[static_cast<size_t>(position - 1)]).event;
    const auto m = events::tableMatch(c, t, r);
    if (m.ns <= 0) return 0;
    if (position % 2 == 0 && events::isTripleTable(c, t, r))
        return teams_ + 3 * position / 2 - 2 + (t - c.TripleTable[r]);
    return homeOf(m.ns);
}

// Turns two unit tables back into the 1-based component and table where their teams meet in round
// r. It gives {0, 0} for an unknown table, a round out of range or a meeting that is not found.
std::pair<int, int> HomeTables::matchAt(int nsTable, int ewTable, int r) const {
    const int ns = teamAt(nsTable), ew = teamAt(ewTable);
    if (ns <= 0 || ew <= 0 || r < 1 || r > events::kMaxRounds) return {0, 0};
    for (size_t i = 0; i < comps_.size(); ++i) {
        const auto& c = open_.store().slot(comps_[i]).event;
        for (int t = 1; t <= std::min<int>(c.NumTables, events::kMaxTables); ++t) {
            const auto m = events::tableMatch(c, t, r);
            if (m.ns == ns && m.ew == ew) return {static_cast<int>(i) + 1, t};
        }
    }
    return {0, 0};
}

// The East-West team at the table whose home team sits North-South in round r. The second line's
// triple tables (odd i) are skipped because they are no team's home.
int HomeTables::visitorAt(int table, int r) const {
    const int team = teamAt(table);
    if (team <= 0 || r < 1 || r > events::kMaxRounds) return 0;
    for (size_t i = 0; i < comps_.size(); ++i) {
        const auto& c = open_.store().slot(comps_[i]).event;
        for (int t = 1; t <= std::min<int>(c.NumTables, events::kMaxTables); ++t) {
            const auto m = events::tableMatch(c, t, r);
            // A line-2 triple table is not the North-South team's home.
            if (m.ns == team && !(i % 2 == 1 && events::isTripleTable(c, t, r))) return m.ew;
        }
    }
    return 0;
}

// The comparison is exact, so a type spelled with different case, or one not in the list, falls
// back to "Bridgemate".
std::string unitType(const app::SettingsStore& settings) {
    std::string t = app::read(settings, app::settings::kUnitKind);
    const auto& types = unitTypes();
    return std::find(types.begin(), types.end(), t) != types.end() ? t : "Bridgemate";
}

// The extension is compared in upper case: ".bws" and ".mdb" in any case open the Access reader,
// and every other extension opens SQLite.
std::unique_ptr<UnitDatabase> unitDatabase(const std::filesystem::path& path) {
    std::string ext = app::toUpper(path.extension().string());
    if (ext == ".BWS" || ext == ".MDB") return accessDatabase(path);
    return sqliteDatabase(path);
}

// Outside Kobar mode the name is "Event" plus the slot, plus "-S" and the session for a
// multi-session event, then the date as month name, day text and year. An unreadable date gives
// "--" instead. Kobar mode uses the Kobar event name and never adds the date.
std::string unitBaseName(const app::Context& ctx, const events::EventRecord& ev, int slot, int session) {
    std::string base = ctx.kobarMode ? ctx.kobarEventName : "Event" + std::to_string(slot);
    if (ev.EventKind == events::kKindMultiSession) base += "-S" + std::to_string(session);
    if (ctx.kobarMode) return base;
    const auto d = events::EventDate::read(ev.EventDate);
    if (!d.valid()) return base + "--";
    return base + "-" + d.monthName() + d.dayText() + "-" + std::to_string(d.year);
}

std::filesystem::path unitDatabasePath(const app::Context& ctx, const events::EventRecord& ev, int slot,
                                       int session) {
    // The database is always a ".sqlite" file. In Kobar mode it goes in the event's "data" folder
    // under the Kobar folder, otherwise in the databases folder.
    std::string name = unitBaseName(ctx, ev, slot, session) + ".sqlite";
    if (ctx.kobarMode) return ctx.kobarFolder / ctx.kobarEventName / "data" / name;
    return ctx.databasesFolder / name;
}

// The backup inserts the local time as "-%H%M-%S" between stem and extension. Both callers copy
// with overwrite_existing, so two backups in the same second replace each other.
std::filesystem::path unitBackupPath(const app::Context& ctx, const std::filesystem::path& database) {
    return ctx.backupsFolder /
           (database.stem().string() + ctx.localTime("-%H%M-%S") + database.extension().string());
}

// The events' own section names are used only when the setting is on and every name, upper-cased,
// is one of allLetters. They are then cut to three characters in their original case. Otherwise
// sections get A, B, C… by position, and any position past 77 keeps "ZZZ".
std::vector<std::string> sectionLetters(const app::Context& ctx, events::OpenEvent& open) {
    auto comps = componentsInForce(open);
    std::vector<std::string> names;
    for (int s : comps) names.push_back(app::trim(open.store().slot(s).event.SectionName));
    bool valid = std::all_of(names.begin(), names.end(), [](const std::string& n) {
        const auto& all = allLetters();
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& l) { return l == app::toUpper(n); });
    });
    const bool own = app::read(ctx.settings, app::settings::kSectionLetters) && valid;
    std::vector<std::string> out;
    for (size_t i = 0; i < names.size(); ++i)
        out.push_back(own ? names[i].substr(0, 3) : allLetters()[std::min(i, allLetters().size() - 1)]);
    return out;
}

// Each step opens its own connection, and any exception becomes the stepFailed message for that
// step's name. The Clients and Session steps end the run on failure. The later steps always all
// run, and the first failure among them is what the function returns.
std::string addNewRecords(app::Context& ctx, events::OpenEvent& open, const std::filesystem::path& path,
                          bool update, const UnitRequest& req) {
    auto dbFile = unitDatabase(path);
    auto step = [&](const char* name, auto work) -> std::string {
        try {
            auto c = dbFile->open();
            Filler f{ctx, open, *c, req, componentsInForce(open)};
            return work(f);
        } catch (const std::exception& e) {
            return stepFailed(ctx, name, e);
        }
    };
    // client carries the Clients row's ID into the Fillers of the later steps.
    long long client = 0;
    std::string m = step("BMSetClientsTable", [&](Filler& f) {
        auto r = f.clients(update);
        client = f.clientId;
        return r;
    });
    if (!m.empty()) return m;
    m = step("BMSetSessionTable", [&](Filler& f) { return f.session(update); });
    if (!m.empty()) return m;
    // A failed step is reported and logged; the sequence goes on with the next one.
    std::string failed;
    auto run = [&](const char* name, auto work) {
        std::string r = step(name, [&](Filler& f) {
            f.clientId = client;
            work(f);
            return std::string();
        });
        if (failed.empty()) failed = r;
        return r.empty();
    };
    if (!update) run("BMSetSectionTable", [](Filler& f) { f.sections(); });
    run("BMSetRoundDataTable", [](Filler& f) { f.roundData(); });
    run("BMSetTablesTable", [&](Filler& f) { f.tables(update); });
    if (!update) {
        run("BMSetPlayerNumbersTable", [](Filler& f) { f.playerNumbers(); });
        // For the NBO this test names, PlayerNames is left empty when the units take names from
        // elsewhere, or when the control program loads the player database itself.
        const bool acblNames =
            ctx.nbo == "ACBL" && (app::read(ctx.settings, app::settings::kUnitNameSource) >= 1 ||
                                  app::read(ctx.settings, app::settings::kControlProgramLoadsPlayerDatabase));
        if (!acblNames) run("BMSetPlayerNamesTable", [](Filler& f) { f.playerNames(); });
        // Options that cannot be written are dropped, so that every option has its default next time.
        if (!run("BMSetSettingsTable", [](Filler& f) { f.settings(); }))
            app::clear(ctx.settings, app::settings::kUnitOptions);
        // Hand records are written only when a new database is filled, never on an update.
        run("BMSetHandRecordsTable", [](Filler& f) { f.handRecords(); });
    }
    return failed;
}

// Only a run that passes every check and has nothing left to ask reaches the log lines and the
// file work. A new database is then filled with update false.
app::Step<CreateResult> createUnitDatabase(app::Context& ctx, events::OpenEvent& open, const UnitRequest& req,
                                           const app::Answers& answers) {
    CreateResult res;
    auto& ev = open.event();
    // The checks and the question come before the first line of the log: a run that stops at the
    // question writes nothing, and the run with its answer writes every line once.
    std::string refusal, refusalLogged;
    // Only the first two refusals have a log line of their own. The section count and the event
    // date are refused with just the "clicked" line logged.
    if (ev.CurrentRound == 0) {
        refusalLogged = "Error - Please assign the first round";
        refusal = "Pls assign the first round";
    } else if (isMultiSession(open) && (req.session < 1 || req.session > ev.NumSessions)) {
        refusalLogged = "Error - Please set Session Number";
        refusal = "Please set Session Number";
    } else {
        // The session is selected before the components are counted, so the limit of 40 applies to
        // the sections of that one session.
        if (isMultiSession(open)) open.setSession(req.session);
        if (componentsInForce(open).size() > 40)
            refusal = "Error - Too many sections...> 40";
        else if (app::trim(ev.EventDate).empty())
            refusal = "Pls set valid event date on Event Details screen";
    }
    std::optional<bool> startNew;
    if (refusal.empty()) {
        res.path = unitDatabasePath(ctx, ev, open.slot(), isMultiSession(open) ? req.session : 0);
        // An existing database needs the "existing" answer: true starts a new session and false
        // resumes the existing one.
        if (unitDatabase(res.path)->exists()) {
            startNew = answers.of("existing");
            if (!startNew)
                return app::Question{"existing",
                                     "Warning - The Database already exists!",
                                     false,
                                     app::Icon::Question,
                                     app::Choices::Captions,
                                     "Start a New Session",
                                     "Resume Existing Session"};
        }
    }
    log(ctx, "Command Create Database clicked");
    if (!refusal.empty()) {
        if (!refusalLogged.empty()) log(ctx, refusalLogged);
        res.message = refusal;
        return res;
    }
    auto db = unitDatabase(res.path);
    // Resuming leaves the file untouched and returns created false with its path.
    if (startNew) {
        if (!*startNew) {
            log(ctx, "Database already exists - Resume Existing Event");
            res.created = false;
            log(ctx, "Movement Database: " + res.path.string());
            return res;
        }
        log(ctx, "Database already exists - Start a New Event");
        std::error_code ec;
        std::filesystem::create_directories(ctx.backupsFolder, ec);
        const auto backup = unitBackupPath(ctx, res.path);
        // A copy that fails is ignored through ec; the removal below still decides whether
        // creation goes on.
        std::filesystem::copy_file(res.path, backup, std::filesystem::copy_options::overwrite_existing, ec);
        // The ledger of the rows received belongs to the database it was made for: it goes with the
        // backup, and the new database, whose rows are numbered from 1 again, starts a new one.
        bool removed = moveLedger(res.path, backup);
        if (removed) {
            // The write-ahead log belongs to the file it goes with.
            for (const char* extra : {"-wal", "-shm"}) std::filesystem::remove(res.path.string() + extra, ec);
            std::filesystem::remove(res.path, ec);
            // The old database counts as removed only when the removal raised no error and the
            // file no longer exists. Otherwise the ledger is moved back to it.
            removed = !ec && !db->exists();
            if (!removed) moveLedger(backup, res.path);
        }
        if (!removed) {
            res.message =
                "Cannot create database - Database file already open? or Tabulon still running with it ???";
            log(ctx, res.message);
            return res;
        }
    }
    try {
        std::error_code ec;
        std::filesystem::create_directories(res.path.parent_path(), ec);
        // The Results table is created only when the unit type is exactly "Veltrix".
        db->create(unitTables(unitType(ctx.settings) == "Veltrix"));
        log(ctx, "Created New Database");
    } catch (const std::exception& e) {
        res.message = stepFailed(ctx, "BMCreateDatabase", e);
        return res;
    }
    res.message = addNewRecords(ctx, open, res.path, false, req);
    if (res.message.empty())
        log(ctx, "Movement Database: " + res.path.string());
    else
        log(ctx, res.message);
    return res;
}

app::Step<> updateMovement(app::Context& ctx, events::OpenEvent& open, const UnitRequest& req,
                           bool controlRunning, const app::Answers& answers) {
    using app::Outcome;
    using app::Reason;
    const std::string type = unitType(ctx.settings);
    auto& ev = open.event();
    // The question is asked only when the control program is running, a round is assigned and
    // "update" has no answer yet. The icon turns to a warning when results of the start round have
    // already arrived.
    const auto agreed = answers.of("update");
    // The question comes before the first line of the log, so that the run with its answer writes
    // each line once.
    if (controlRunning && ev.CurrentRound != 0 && !agreed) {
        std::string q;
        if (ev.UnitsRound != 0)
            q += "Previous Update was for Round " + std::to_string(ev.UnitsRound) + " onwards\r\n";
        bool started = events::roundStarted(open.store(), open.slot(), req.fromRound);
        if (started)
            q += "\r\n*** WARNING ***Round " + std::to_string(req.fromRound) +
                 " results already received !\r\nIf you update, " + type +
                 "s will request those results again ! \r\n";
        q += "\r\nUpdate movement data from Round " + std::to_string(req.fromRound) +
             " onwards?\r\n\r\n(You must close any BCS Report which appears, to complete the update) ";
        return app::Question{"update", q, false, started ? app::Icon::Warning : app::Icon::Question};
    }
    log(ctx, "Command Update Movement clicked - From Round " + std::to_string(req.fromRound));
    if (!controlRunning) {
        log(ctx, "No update - BCS not running");
        return Outcome::refused(Reason::NotAllowed,
                                "Movement may only be updated when " + type + " Control Software is running");
    }
    // The start round itself is taken from the request and is not checked here; Filler::tables
    // clamps it.
    if (ev.CurrentRound == 0) return Outcome::refused(Reason::NotAllowed, "Pls assign first round");
    // agreed always holds an answer here: when it had none, the question was returned above.
    if (!*agreed) {
        log(ctx, "User declined Update Confirmation");
        return Outcome::refused(Reason::Declined, "");
    }
    if (isMultiSession(open)) {
        if (req.session < 1 || req.session > ev.NumSessions)
            return Outcome::refused(Reason::NotAllowed, "Please set Session Number");
        open.setSession(req.session);
    }
    // The same path createUnitDatabase builds, so an update finds the database only for the same
    // slot, session and event date.
    auto path = unitDatabasePath(ctx, ev, open.slot(), isMultiSession(open) ? req.session : 0);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return Outcome::refused(Reason::NotFound,
                                "Database File does not exist? - BMPro still running with it ??");
    // The backup is taken before any row changes, and a failed copy does not stop the update.
    std::filesystem::create_directories(ctx.backupsFolder, ec);
    std::filesystem::copy_file(path, unitBackupPath(ctx, path),
                               std::filesystem::copy_options::overwrite_existing, ec);
    std::string m = addNewRecords(ctx, open, path, true, req);
    if (!m.empty()) {
        log(ctx, m);
        return Outcome::refused(Reason::Failed, m);
    }
    log(ctx, "Movement updated from Round " + std::to_string(req.fromRound));
    // On success the outcome carries the database's path.
    return Outcome::done(path.string());
}

// The order of the checks is: a database must exist, then "reset" must be answered yes, then the
// control program must be running. Only after all three is kResetUnits written into every Tables
// row.
app::Step<> resetUnits(app::Context& ctx, const std::filesystem::path& database, bool controlRunning,
                       const app::Answers& answers) {
    using app::Outcome;
    if (database.empty()) return Outcome::refused(app::Reason::NotFound, "Please create the database first");
    if (auto stop = app::unlessYes(
            answers, {"reset", "Confirm you wish to Reset All Bridgemates (Note BCS Report on completion)?"}))
        return *stop;
    if (!controlRunning)
        return Outcome::refused(app::Reason::NotAllowed, unitType(ctx.settings) + " Scorer not yet running");
    log(ctx, "Reset Bridgemates");
    unitDatabase(database)->open()->update(
        "Tables", Row{{"UpdateFromRound", Value{static_cast<long long>(kResetUnits)}}}, {});
    return Outcome::done();
}

// Writes kOptionsChanged into every Tables row, with no check and no question.
void signalOptionsChanged(app::Context& ctx, const std::filesystem::path& database) {
    log(ctx, "Update BCS Settings");
    unitDatabase(database)->open()->update(
        "Tables", Row{{"UpdateFromRound", Value{static_cast<long long>(kOptionsChanged)}}}, {});
}

// The options are saved, and written into the Settings table whenever a database is known, before
// any check. The change is signalled only when the control program is running. saveFinalOptions
// runs only when no refusal or question returned first.
app::Step<> saveUnitOptions(app::Context& ctx, const OptionValues& values,
                            const std::filesystem::path& database, bool controlRunning,
                            const app::Answers& answers) {
    using app::Outcome;
    saveOptions(ctx.settings, values, ctx.nbo);
    if (!database.empty()) writeSettingsTable(ctx, database);
    if (controlRunning) {
        if (database.empty())
            return Outcome::refused(app::Reason::NotFound, "BCS running but no Database exists?");
        if (unitType(ctx.settings) == "Bridgemate" &&
            !versionAtLeast(app::read(ctx.settings, app::settings::kControlProgramVersion), "3.2.0.18"))
            return Outcome::refused(
                app::Reason::NotAllowed,
                "The BCS version you are running does not allow BM Settings updates in Swiss "
                "programs - Fixed in BCS 3.2.18 or later");
        if (auto stop =
                app::unlessYes(answers, {"reload",
                                         "BCS Running - Confirm you wish to update BCS Settings?\r\n\r\n(If "
                                         "so, wait for BCS screen \"REPORT\" before any further action)?"}))
            return *stop;
        signalOptionsChanged(ctx, database);
    }
    saveFinalOptions(ctx.settings, values);
    return Outcome::done();
}

// Any failure clears the unit options and is rethrown, so it leaves saveUnitOptions too.
void writeSettingsTable(app::Context& ctx, const std::filesystem::path& database) {
    try {
        auto c = unitDatabase(database)->open();
        c->transaction([&] {
            c->deleteAll("Settings");
            c->insert("Settings", settingsRow(ctx.settings));
        });
    } catch (const std::exception&) {
        // As when the database is filled: the options go, and take their defaults next time.
        app::clear(ctx.settings, app::settings::kUnitOptions);
        throw;
    }
}

// The setting wins. Without it the path is the default install path under Program Files.
std::string controlProgramPath(const app::Context& ctx) {
    // Where the control program installs itself on this system: under Program Files on Windows.
    return app::read(ctx.settings, app::settings::kControlProgramFile,
                     (platform::programFilesFolder() / "Bridgemate Pro" / "BMPro.exe").string());
}

// Compares the program's file name, upper-cased, with the file name of each process's first
// argument in /proc. Only Linux looks at processes; on every other system the result is always
// false.
bool controlProgramRunning(const app::Context& ctx) {
    std::string path = controlProgramPath(ctx);
    auto cut = path.find_last_of("\\/");
    std::string name = app::toUpper(cut == std::string::npos ? path : path.substr(cut + 1));
    if (name.empty()) return false;
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::string pid = entry.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string arg0;
        std::getline(in, arg0, '\0');
        auto slash = arg0.find_last_of("\\/");
        if (app::toUpper(slash == std::string::npos ? arg0 : arg0.substr(slash + 1)) == name) return true;
    }
#endif
    return false;
}

}  // namespace kestrova::units
