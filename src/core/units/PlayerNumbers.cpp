/*
 * Reads the player numbers keyed in at the tables from the PlayerNumbers rows of the unit database
 * and turns each into a name. It registers each player in the squad of the team sitting at that
 * seat and sets the team's lineup. It can also do the reverse: write each team's first four names
 * back as rows for the units to show. readPlayerNumbersLogging does all the reading work;
 * readPlayerNumbers and readNamesFromUnits differ only in the row filter and in the first log
 * line. A question about a full squad returns with the event and names records put back as they
 * were, so the caller can rerun the whole batch with the answer.
 */
#include "units/PlayerNumbers.h"

#include <algorithm>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "app/UnitLog.h"
#include "events/EventRounds.h"
#include "players/Lineups.h"
#include "units/UnitSchema.h"
#include "units/UnitSetup.h"

namespace kestrova::units {

namespace {

// Cap on rows taken in one read: the forEach callback returns false once the count reaches 3999,
// which ends the walk.
constexpr int kMaxEntries = 3999;

// Case-insensitive position of the first letter in "NSEW": "n" gives 0, "West" gives 3, "" or "X"
// gives -1. Seats 0 and 1 are the North-South pair, which later code tests with seat < 2.
int seatIndex(const std::string& d) {
    static const std::string order = "NSEW";
    auto i = d.empty() ? std::string::npos
                       : order.find(static_cast<char>(std::toupper(static_cast<unsigned char>(d[0]))));
    return i == std::string::npos ? -1 : static_cast<int>(i);
}

// Trimmed, upper-cased key used to compare squad entries with a row's number or name.
std::string upper(const std::string& s) { return app::toUpper(app::trim(s)); }

/// readPlayerNumbers, with `firstLine` (when not empty) written to the unit log before every other
/// line of the run that goes on past the questions.
app::Step<PlayerNumbersResult> readPlayerNumbersLogging(
    app::Context& ctx, events::OpenEvent& open, players::Names& names, const std::filesystem::path& database,
    bool unprocessedOnly, bool addVisitors, const app::Answers& answers, const std::string& firstLine) {
    PlayerNumbersResult out;
    // The questions come before the first line of the log: a run that stops at one writes nothing, and
    // the run with the answers writes every line once.
    const auto startLog = [&] {
        if (!firstLine.empty()) app::unitLog(ctx, firstLine);
    };
    std::vector<PlayerEntry> entries;
    try {
        auto db = unitDatabase(database)->open(true);
        Query q{"PlayerNumbers", {}, {}, 0};
        // Only the fields read below (a unit database of an older control program may lack some): rows
        // of every field cost a first poll most of its time on a full table.
        for (const char* f : {"Section", "Table", "Direction", "Number", "Name", "Round"})
            if (db->fieldExists("PlayerNumbers", f)) q.fields.push_back(f);
        // Without unprocessedOnly every row is read, including rows already marked.
        if (unprocessedOnly) q.where = {{"Processed", "=", Value{0LL}}};
        db->forEach(q, [&](const Row& row) {
            // A row whose Number is null is passed over and does not count towards the cap.
            if (isNull(row.get("Number"))) return true;
            const std::string number = app::trim(asText(row.get("Number")));
            const std::string name = app::trim(asText(row.get("Name")));
            auto numeric = app::parseInt(number);
            const bool named = !name.empty() && app::toUpper(name) != "N/A";
            // Rows with neither a name (non-empty and not "N/A") nor a non-zero number are
            // dropped. For example, Number "0" with Name "N/A" is dropped, while Number "abc" with
            // Name "Smith" is kept with number "0".
            if (!named && !(numeric && *numeric != 0)) return true;
            PlayerEntry e;
            e.section = static_cast<int>(asInt(row.get("Section")));
            e.table = static_cast<int>(asInt(row.get("Table")));
            e.direction = app::trim(asText(row.get("Direction"))).substr(0, 2);
            // The number is rebuilt from the parsed value, or is "0" when the text did not parse.
            // rowNumber keeps the raw text, because marking the row later matches on that text.
            e.number = numeric ? std::to_string(*numeric) : "0";
            e.rowNumber = asText(row.get("Number"));
            e.rowId = row.id();
            // Only an entry without a usable number keeps the typed name, cut to 28 characters;
            // numbered entries get their name from decodeName below.
            if (!numeric || *numeric == 0) e.name = name.substr(0, 28);
            long long round = asInt(row.get("Round"), 0);
            // A negative round is treated as 0, which means no round was given.
            e.round = round < 0 ? 0 : static_cast<int>(round);
            entries.push_back(e);
            return static_cast<int>(entries.size()) < kMaxEntries;
        });
    } catch (const UnitDbError& e) {
        // When the database is locked, error stays empty and only locked is set; taken stays 0.
        out.locked = e.locked();
        if (!e.locked()) out.error = e.what();
        startLog();
        app::unitLog(ctx, std::string("Player numbers not read: ") + e.what());
        return out;
    }
    out.taken = static_cast<int>(entries.size());
    if (entries.empty()) {
        startLog();
        return out;
    }
    // The names of the whole batch from one reading of the settings and of the player database.
    players::Names::Batch batch(names);

    const auto comps = open.sessionComponents();
    for (auto& e : entries) {
        // e.number is always the text of a parsed integer or "0", so stol reads it; only positive
        // numbers are looked up. decodeName may also replace the number.
        if (std::stol(e.number) > 0) {
            auto d = names.decodeName(e.number, false, addVisitors);
            e.name = d.name;
            if (!d.number.empty()) e.number = d.number;
        }
        std::string section;
        // A section out of range leaves the section name empty in the list line rather than
        // refusing the entry here.
        if (e.section >= 1 && e.section <= static_cast<int>(comps.size()))
            section =
                app::trim(open.store().slot(comps[static_cast<size_t>(e.section - 1)]).event.SectionName);
        out.namesList.push_back(e.name + " " + e.number + " = " + e.direction + " " +
                                std::to_string(e.round ? e.round : 1) + " Rd " + std::to_string(e.table) +
                                " " + section);
    }

    auto& store = open.store();
    // The event's own slot plus its components: these records are snapshotted below and saved
    // together at the end.
    std::vector<int> slots{open.slot()};
    for (int s : events::eventComponents(store, open.slot())) slots.push_back(s);
    // The squads and lineups as they were: a run that stops at a question leaves them so.
    std::vector<std::pair<events::EventRecord, events::NamesRecord>> before;
    for (int s : slots) before.emplace_back(store.slot(s).event, store.slot(s).names);
    // With entry at the home table the players of a team key in at its own table before play; an entry
    // with a round is a player keyed in at the seat of a later round, and from there on the batch is
    // read seat by seat.
    bool homeTable = app::read(ctx.settings, app::settings::kHomeTableEntry);
    const HomeTables homes(open);
    const auto places = players::eventTeamPlaces(store, open.slot());
    players::Lineups lineups(store, open.slot());
    std::vector<PlayerEntry> done;
    for (const auto& e : entries) {
        // Entries with no valid seat are still put in done, so their rows get marked and are not
        // read again.
        const int seat = seatIndex(e.direction);
        if (e.section < 1 || e.section > static_cast<int>(comps.size()) || seat < 0 || e.table < 1 ||
            e.table > events::kMaxTables) {
            out.refused.push_back(e.name + " at no seat of the movement");
            done.push_back(e);
            continue;
        }
        const auto& c = store.slot(comps[static_cast<size_t>(e.section - 1)]).event;
        // Once any entry gives a round, homeTable stays false for every later entry in read order.
        if (e.round > 0) homeTable = false;
        const int round = e.round > 0 ? e.round : std::max<int>(c.FirstRound, 1);
        // A round past kMaxRounds is skipped without going into done, so its row stays
        // unprocessed.
        if (round > events::kMaxRounds) continue;
        int team = 0;
        if (homes.australian()) {
            // The tables after the home tables repeat players seen at their home tables.
            if (e.table > homes.homeTableCount()) {
                done.push_back(e);
                continue;
            }
            // North and South are the home table's own team, East and West its visitors that round.
            if (homeTable || seat < 2) {
                team = homes.teamAt(e.table);
            } else {
                team = homes.visitorAt(e.table, round);
            }
        } else {
            const auto m = events::tableMatch(c, e.table, round);
            // Outside the Australian movements, homeTable sends all four seats to the North-South
            // team of the table's match.
            team = homeTable || seat < 2 ? m.ns : m.ew;
        }
        auto place =
            std::find_if(places.begin(), places.end(), [&](const auto& p) { return p.team == team; });
        if (team <= 0 || place == places.end()) {
            out.refused.push_back(e.name + " at a table without a team in round " + std::to_string(round));
            done.push_back(e);
            continue;
        }
        auto& squad = store.slot(place->slot).names;
        // The squad stores the number when there is one, otherwise the name.
        const std::string entry = std::stol(e.number) > 0 ? e.number : e.name;
        int member = 0;
        // In the first round of the first session, the seat fixes the squad position directly (N=1
        // … W=4), overwriting whatever is there.
        if (round == 1 && c.SessionNo <= 1) {
            member = seat + 1;
        } else {
            const std::string entryKey = upper(entry), nameKey = upper(e.name);
            // A player already in the squad is found either by the same entry or by a stored
            // number that decodes to the same name. This way a rerun of rows left unmarked reuses
            // that position instead of adding the player again.
            for (int d = 1; d <= events::kMaxPlayers && !member; ++d) {
                std::string stored = app::trim(squad.PlayerName(place->t, d));
                if (!stored.empty() &&
                    (upper(stored) == entryKey || upper(names.decodeNumber(stored)) == nameKey))
                    member = d;
            }
            // A new player takes the first empty position from 5 upward; positions 1–4 are filled
            // only in the first round.
            for (int d = 5; d <= events::kMaxPlayers && !member; ++d)
                if (app::trim(squad.PlayerName(place->t, d)).empty()) member = d;
            if (!member) {
                const std::string full = e.name +
                                         " cannot be registered. 8 players already registered for team " +
                                         std::to_string(team);
                // OK goes on with the batch, Cancel leaves the rest of it.
                const std::string id = "full " + std::to_string(e.section) + " " + std::to_string(e.table) +
                                       " " + e.direction + " " + e.rowNumber;
                // No answer yet means every record is restored and the question is returned, and
                // nothing has been logged or marked. OK records a refusal and carries on with the
                // batch; Cancel records it and stops there.
                const auto goOn = answers.of(id);
                if (!goOn) {
                    for (size_t k = 0; k < slots.size(); ++k) {
                        store.slot(slots[k]).event = before[k].first;
                        store.slot(slots[k]).names = before[k].second;
                    }
                    return app::Question{id, full, true, app::Icon::Warning, app::Choices::OkCancel};
                }
                out.refused.push_back(full);
                done.push_back(e);
                if (!*goOn) break;
                continue;
            }
        }
        squad.PlayerName(place->t, member) = entry;
        lineups.seatFrom(team, round, seat + 1, member);
        done.push_back(e);
    }
    // Logging starts only after the loop, so a run that returned a question above wrote no log
    // line.
    startLog();
    app::unitLog(ctx, "Process " + std::to_string(entries.size()) + " Player Numbers");
    names.invalidate();
    // The squads and lineups are saved before rows are marked. If marking fails, the rows are read
    // again, and the squad lookup above matches them to the entries already stored.
    store.saveSlots(slots);

    // A read of all rows never marks them.
    if (unprocessedOnly) {
        try {
            auto db = unitDatabase(database)->open();
            db->transaction([&] {
                // Each row's key is section, table, direction and raw Number text, alongside the
                // engine's row id.
                std::vector<std::vector<Value>> keys;
                std::vector<long long> ids;
                keys.reserve(done.size());
                for (const auto& e : done) {
                    keys.push_back({Value{static_cast<long long>(e.section)},
                                    Value{static_cast<long long>(e.table)}, Value{e.direction},
                                    Value{e.rowNumber}});
                    ids.push_back(e.rowId);
                }
                // The rows read are marked themselves where the engine numbers them; else by their
                // keys, through an index that a database made before the rows were indexed gets here.
                if (std::find(ids.begin(), ids.end(), 0) != ids.end()) {
                    ids.clear();
                    db->addIndex("PlayerNumbers", playerNumberKey());
                }
                db->updateEach("PlayerNumbers", Row{{"Processed", Value{1LL}}}, playerNumberKey(), keys, ids);
            });
        } catch (const UnitDbError& e) {
            // On a lock, the squads are already saved and the rows stay unprocessed for the next
            // timer read.
            out.locked = e.locked();
            app::unitLog(ctx, std::string("Player numbers marked at the next read: ") + e.what());
        }
    }
    return out;
}

}  // namespace

app::Step<PlayerNumbersResult> readPlayerNumbers(app::Context& ctx, events::OpenEvent& open,
                                                 players::Names& names, const std::filesystem::path& database,
                                                 bool unprocessedOnly, bool addVisitors,
                                                 const app::Answers& answers) {
    // An empty first line means no header line is logged before the others.
    return readPlayerNumbersLogging(ctx, open, names, database, unprocessedOnly, addVisitors, answers, "");
}

std::string writeNamesToUnits(app::Context& ctx, events::OpenEvent& open, players::Names& names,
                              const std::filesystem::path& database) {
    app::unitLog(ctx, "Command Write Names to BCS clicked");
    auto& store = open.store();
    const auto comps = open.sessionComponents();
    const auto places = players::eventTeamPlaces(store, open.slot());
    const HomeTables homes(open);
    std::vector<Row> rows;
    // Section numbers written are the 1-based component positions.
    for (size_t i = 0; i < comps.size(); ++i) {
        const auto& c = store.slot(comps[i]).event;
        const int round = std::max<int>(c.FirstRound, 1);
        // Tables before the first one with a team are skipped. After that, a table with no teams
        // still gets four rows with empty names.
        bool started = false;
        for (int t = 1; t <= std::min<int>(c.NumTables, events::kMaxTables); ++t) {
            const auto m = events::tableMatch(c, t, round);
            long long section = static_cast<long long>(i + 1), table = t;
            if (homes.australian()) {
                // Each team's names go to its home table; a line-2 triple's teams are there already.
                if (m.ns <= 0 || (i % 2 == 1 && events::isTripleTable(c, t, round))) break;
                section = 1;
                table = homes.homeOf(m.ns);
            }
            if (m.ns > 0 || m.ew > 0) started = true;
            if (!started) continue;
            for (int seat = 0; seat < 4; ++seat) {
                const int team = seat < 2 ? m.ns : m.ew;
                std::string name, number;
                auto place =
                    std::find_if(places.begin(), places.end(), [&](const auto& p) { return p.team == team; });
                // The names screen sets a team's first four players as North, South, East and West.
                if (team > 0 && place != places.end()) {
                    std::string entry =
                        app::trim(store.slot(place->slot).names.PlayerName(place->t, seat + 1));
                    if (!entry.empty()) {
                        // The name is the decoded entry cut to 18 characters. Number is filled
                        // only for a number entry of at least 1, otherwise it is left empty.
                        name = names.decodeNumber(entry).substr(0, 18);
                        if (players::isNumberEntry(entry) && app::parseInt(entry).value_or(0) >= 1)
                            number = entry;
                    }
                }
                // Rows go in already marked Processed, and with Round 0, so a later read treats
                // them as carrying no round.
                rows.push_back(Row{{"Section", Value{section}},
                                   {"Table", Value{table}},
                                   {"Direction", Value{std::string(1, "NSEW"[seat])}},
                                   {"Number", Value{number.substr(0, 16)}},
                                   {"Round", Value{0LL}},
                                   {"Name", Value{name}},
                                   {"Processed", Value{1LL}},
                                   {"Updated", Value{1LL}}});
            }
        }
    }
    // With no rows, the unit database is left untouched.
    if (rows.empty()) return "Warning - No names sent as Initial Round Lineup has not yet been defined";
    auto db = unitDatabase(database)->open();
    // All existing rows are deleted and the new ones inserted in one transaction, so a failure
    // leaves the old rows in place.
    db->transaction([&] {
        db->deleteAll("PlayerNumbers");
        for (const auto& r : rows) db->insert("PlayerNumbers", r);
    });
    return "Names have been sent to BCS";
}

app::Step<app::Expected<NamesRead>> readNamesFromUnits(app::Context& ctx, events::OpenEvent& open,
                                                       players::Names& names,
                                                       const std::filesystem::path& database,
                                                       bool addVisitors, const app::Answers& answers) {
    using Result = app::Expected<NamesRead>;
    if (auto stop = app::unlessYes<Result>(answers, {"read", "Read Player Numbers from BCS?\r\n"}))
        return *stop;
    NamesRead r;
    // All rows are read, so none are marked afterwards; the log opens with the command line.
    auto numbers = readPlayerNumbersLogging(ctx, open, names, database, false, addVisitors, answers,
                                            "Command Read Player Numbers clicked");
    // A full-squad question is handed back unchanged, and the caller reruns with the answer added.
    if (auto* q = std::get_if<app::Question>(&numbers)) return *q;
    r.numbers = std::get<PlayerNumbersResult>(std::move(numbers));
    // taken counts rows accepted from the database, including ones later refused for having no
    // seat or team.
    r.summary = r.numbers.taken == 0 ? "No Player Number Entries available"
                                     : std::to_string(r.numbers.taken) + " Player Number Entry(s) processed";
    return Result(std::move(r));
}

app::Step<> writeNamesFromScreen(app::Context& ctx, events::OpenEvent& open, players::Names& names,
                                 const std::filesystem::path& database, const app::Answers& answers) {
    // writeNamesToUnits runs only after the "write" question has been answered yes; otherwise the
    // step from unlessYes is returned.
    if (auto stop =
            app::unlessYes(answers, {"write",
                                     "Send preset or corrected Player Names to BCS?\r\nThe names first set "
                                     "as N,S,E,W on the Names screen will be sent"}))
        return *stop;
    return app::Outcome::done(writeNamesToUnits(ctx, open, names, database));
}

}  // namespace kestrova::units
