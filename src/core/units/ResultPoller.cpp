#include "units/ResultPoller.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "app/TextUtil.h"
#include "app/UnitLog.h"
#include "events/EventRounds.h"
#include "scoring/Adjustments.h"
#include "scoring/Scores.h"
#include "standings/MatchComputation.h"
#include "units/UnitSetup.h"

namespace kestrova::units {

namespace {

constexpr int kMaxRead = 8000;

std::vector<TableDef> ledgerTables() {
    // Each row once, the row's ID the key of both tables. A handled row is kept with what it held, so
    // that it is passed over only as that very row: a row of another database under the same ID, or a
    // row the control program changed since, is read as the new row it is.
    return {TableDef{"HandledRows",
                     {FieldDef{"RowId", FieldType::Long, 0, true, false},
                      FieldDef{"Content", FieldType::Text, 0, false, true}}},
            TableDef{
                "Anomalies",
                {FieldDef{"RowId", FieldType::Long, 0, true, false}, FieldDef{"Section", FieldType::Integer},
                 FieldDef{"Table", FieldType::Integer}, FieldDef{"Round", FieldType::Integer},
                 FieldDef{"Board", FieldType::Integer}, FieldDef{"Reason", FieldType::Text, 255, false, true},
                 FieldDef{"Text", FieldType::Text, 0, false, true}}}};
}

std::unique_ptr<UnitConnection> openLedger(const std::filesystem::path& database) {
    auto ledger = sqliteDatabase(ledgerPath(database), 2000, true);
    if (ledger->exists()) {
        auto c = ledger->open();
        if (!c->tables().empty()) {
            // A ledger of an earlier version knew its rows by their IDs alone ("Handled"): those are
            // not trusted to pass a row over, and the rows are known by what they hold from now on.
            c->transaction([&] {
                for (const auto& t : ledgerTables()) c->addTable(t);
            });
            return c;
        }
        // A poller stopped while it created the ledger left the file without its tables (they are
        // created in one transaction): nothing was recorded in it, so it is made again.
        c.reset();
        std::error_code ec;
        for (const char* extra : {"-wal", "-shm", ""})
            std::filesystem::remove(ledgerPath(database).string() + extra, ec);
    }
    ledger->create(ledgerTables());
    return ledger->open();
}

ReceivedResult readRow(const Row& row) {
    ReceivedResult r;
    r.id = asInt(row.get("ID"));
    r.section = static_cast<int>(asInt(row.get("Section")));
    r.table = static_cast<int>(asInt(row.get("Table")));
    r.round = static_cast<int>(asInt(row.get("Round")));
    r.board = static_cast<int>(asInt(row.get("Board")));
    r.pairNS = static_cast<int>(asInt(row.get("PairNS")));
    r.pairEW = static_cast<int>(asInt(row.get("PairEW")));
    r.side = app::trim(asText(row.get("NS/EW"))).substr(0, 2);
    r.contract = asText(row.get("Contract")).substr(0, 10);
    r.result = asText(row.get("Result")).substr(0, 10);
    r.lead = asText(row.get("LeadCard")).substr(0, 10);
    r.remarks = app::toUpper(asText(row.get("Remarks")).substr(0, 255));
    r.erased = asBool(row.get("Erased"));
    r.timeLog = asText(row.get("TimeLog"));
    return r;
}

/// Why the place of a row cannot be read: a field that places it empty, not a whole number or beyond
/// what the field holds, or a round no event has. "" when it can be read.
std::string keyFault(const Row& row) {
    for (const char* field : {"Section", "Table", "Round", "Board", "PairNS", "PairEW"}) {
        const Value& v = row.get(field);
        if (isNull(v)) return std::string(field) + " is empty";
        // A number the text cannot be read as gives the fallback: two fallbacks tell it.
        if (asInt(v, 0) != asInt(v, 1)) return std::string(field) + " is not a whole number";
        const long long n = asInt(v);
        if (n < -32768 || n > 32767 || (field == std::string("Round") && (n < 1 || n > events::kMaxRounds)))
            return std::string(field) + " " + std::to_string(n) + " is out of range";
    }
    return {};
}

/// What a row holds, as the ledger keeps it: every field but the marks that programs set on it.
std::string rowContent(const Row& row) {
    std::string out;
    for (const auto& [name, v] : row.cells()) {
        const std::string n = app::toUpper(name);
        if (n.rfind("PROCESSED", 0) == 0 || n == "EXTERNALUPDATE") continue;
        out += name;
        out += isNull(v) ? '~' : std::holds_alternative<long long>(v) ? '#' : '=';
        out += asText(v);
        out += '\x1f';
    }
    return out;
}

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

}  // namespace

std::filesystem::path ledgerPath(const std::filesystem::path& database) {
    return database.parent_path() / (database.stem().string() + "-Received.sqlite");
}

bool moveLedger(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    const std::string src = ledgerPath(from).string(), dst = ledgerPath(to).string();
    std::error_code ec;
    if (!fs::exists(src, ec)) return true;
    // Copied whole (the file with its journal) before the old one goes: a failure leaves it in place.
    const char* parts[] = {"", "-wal", "-shm"};
    for (const char* extra : parts) {
        fs::remove(dst + extra, ec);
        if (fs::exists(src + extra, ec) && !fs::copy_file(src + extra, dst + extra, ec)) {
            for (const char* made : parts) fs::remove(dst + made, ec);
            return false;
        }
    }
    // The journal goes first: one left behind would be read into the next ledger made here.
    for (const char* extra : {"-wal", "-shm", ""}) {
        fs::remove(src + extra, ec);
        if (fs::exists(src + extra, ec)) return false;
    }
    return true;
}

std::vector<Anomaly> recordedAnomalies(const std::filesystem::path& database) {
    std::vector<Anomaly> out;
    auto ledger = sqliteDatabase(ledgerPath(database), 2000, true);
    if (!ledger->exists()) return out;
    for (const auto& row : ledger->open(true)->select(Query{"Anomalies", {}, {"RowId"}, 0})) {
        Anomaly a;
        a.rowId = asInt(row.get("RowId"));
        a.section = static_cast<int>(asInt(row.get("Section")));
        a.table = static_cast<int>(asInt(row.get("Table")));
        a.round = static_cast<int>(asInt(row.get("Round")));
        a.board = static_cast<int>(asInt(row.get("Board")));
        a.reason = asText(row.get("Reason"));
        a.text = asText(row.get("Text"));
        out.push_back(a);
    }
    return out;
}

ResultPoller::ResultPoller(app::Context& ctx, events::OpenEvent& open, standings::Standings& standings,
                           std::filesystem::path database)
    : ctx_(ctx),
      open_(open),
      standings_(standings),
      database_(std::move(database)),
      comps_(open.sessionComponents()) {}

std::string ResultPoller::describe(const ReceivedResult& r) const {
    std::string section;
    if (r.section >= 1 && r.section <= static_cast<int>(comps_.size()))
        section = app::trim(open_.store().slot(comps_[static_cast<size_t>(r.section - 1)]).event.SectionName);
    std::string contract;
    for (char c : r.contract)
        if (c != ' ') contract += c;
    return section + " Table " + std::to_string(r.table) + ", NS" + std::to_string(r.pairNS) + "-EW" +
           std::to_string(r.pairEW) + ",  Round " + std::to_string(r.round) + ",  Board " +
           std::to_string(r.board) + ", " + contract + app::trim(r.result) + " by " + r.side + r.remarks;
}

ResultPoller::Stored ResultPoller::store(const ReceivedResult& r, std::vector<std::array<int, 3>>& matches,
                                         std::vector<int>& slots) {
    using namespace scoring;
    // The component and table of the row, and the teams it names.
    int pos = r.section, table = r.table, pairNS = r.pairNS, pairEW = r.pairEW;
    if (homes_ && homes_->australian()) {
        // The units name the teams by their home tables: the match is where they meet.
        if (r.section != 1) return {false, "No such section"};
        if (r.round < 1 || r.round > events::kMaxRounds || r.round > open_.event().CurrentRound)
            return {false, "The table has no match in that round"};
        std::tie(pos, table) = homes_->matchAt(r.pairNS, r.pairEW, r.round);
        // The teams the other way round meet at the other team's table: a row from a table that is
        // not the match's own was entered at the wrong table.
        if (pos == 0 || homes_->unitTable(pos, table, r.round) != r.table)
            return {false, "The teams do not match the movement"};
        pairNS = homes_->teamAt(r.pairNS);
        pairEW = homes_->teamAt(r.pairEW);
    }
    if (pos < 1 || pos > static_cast<int>(comps_.size())) return {false, "No such section"};
    const int slot = comps_[static_cast<size_t>(pos - 1)];
    auto& rec = open_.store().slot(slot);
    const auto& c = rec.event;
    if (table < 1 || table > std::min<int>(c.NumTables, events::kMaxTables)) return {false, "No such table"};
    if (r.round < 1 || r.round > events::kMaxRounds || r.round > open_.event().CurrentRound ||
        events::tableMatch(c, table, r.round).firstBoard <= 0)
        return {false, "The table has no match in that round"};
    const int cell = events::storedBoardNumber(c, table, r.round, r.board);
    if (cell <= 0) return {false, "The board is not played at that table in that round"};
    const auto& bc = rec.boards.at(cell, table);
    if (bc.NSTeam != pairNS || bc.EWTeam != pairEW) return {false, "The teams do not match the movement"};

    const std::string contract = app::trim(r.contract);
    if (startsWith(r.remarks, "NOT PLAYED") || contract == "N P" || contract == "L P") return {true, ""};
    auto& cc = rec.contracts.at(cell, table);
    auto& flag = rec.boards.at(cell, table).ResultFlag;
    const char declarer = r.side.empty() ? ' ' : r.side[0];
    int score = Unscored;
    int contractCode = 0, leadCode = 0, resultCode = 0;
    if (r.erased) {
        score = Unscored;
    } else if (startsWith(r.remarks, "ARB")) {
        score = 15050;
    } else if (r.remarks.size() >= 7 && r.remarks.substr(1, 3) == "0%-" && r.remarks.substr(5, 2) == "0%" &&
               std::isdigit(static_cast<unsigned char>(r.remarks[0])) &&
               std::isdigit(static_cast<unsigned char>(r.remarks[4]))) {
        score = 10000 + 1000 * (r.remarks[0] - '0') + 10 * (r.remarks[4] - '0');
    } else {
        auto cs = calculateScore(r.board, contract, r.side, app::trim(r.result));
        // A row that cannot be scored leaves the cell as it was: storing "not scored" over it would
        // throw away a good result already there.
        if (cs.score == Unscored) return {false, "The contract or result cannot be scored"};
        score = cs.score;
        contractCode = encodeContract(contract);
        leadCode = leadIndex(app::trim(r.lead));
        resultCode = app::toUpper(contract) == "PASS" ? 0 : resultIndex(app::trim(r.result));
    }
    cc.NSScore = static_cast<int16_t>(score);
    cc.Contract = static_cast<uint8_t>(contractCode);
    cc.Declarer = r.erased ? ' ' : declarer;
    cc.Lead = static_cast<uint8_t>(leadCode);
    flag = static_cast<uint8_t>(resultCode);
    splitScoreDelete(rec.event, cell, table);

    // The match of the table is computed again, and the section (both lines) saved.
    matches.push_back({pos, table, r.round});
    slots.push_back(slot);
    const int partner = pos % 2 == 1 ? pos + 1 : pos - 1;
    if (partner >= 1 && partner <= static_cast<int>(comps_.size()))
        slots.push_back(comps_[static_cast<size_t>(partner - 1)]);
    return {true, ""};
}

void ResultPoller::recompute(const std::vector<std::array<int, 3>>& matches) {
    if (matches.empty()) return;
    standings::MatchComputation mc(open_.store(), open_.slot(), standings_);
    mc.setComponents(comps_);
    // Each board's IMPs are worked over every table at once: once a board, then each match.
    std::set<int> boards;
    for (const auto& [pos, table, round] : matches) {
        const auto& c = open_.store().slot(comps_[static_cast<size_t>(pos - 1)]).event;
        const auto blk = events::boardBlock(c, table, round);
        for (int j = blk.first; blk.count > 0 && j < blk.first + blk.count; ++j) boards.insert(j);
    }
    for (int j : boards) mc.setBoardIMPs(j);
    std::set<std::array<int, 3>> done;
    for (const auto& m : matches) {
        if (!done.insert(m).second) continue;
        const auto [pos, table, round] = m;
        const auto& c = open_.store().slot(comps_[static_cast<size_t>(pos - 1)]).event;
        const auto tm = events::tableMatch(c, table, round);
        const bool longTriple = events::isTripleTable(c, table, round) && c.RoundTriple[round] == 1;
        if (tm.ns > 0 && tm.ns <= events::kMaxTeams) standings_.RoundVPs(round, tm.ns) = 0;
        if (tm.ew > 0 && tm.ew <= events::kMaxTeams)
            standings_.RoundVPs(longTriple ? round + 1 : round, tm.ew) = 0;
        mc.setMatchVPs(pos, table, round);
    }
}

PollResult ResultPoller::poll(int upToRound, bool all) {
    PollResult out;
    struct Read {
        ReceivedResult r;
        std::string fault;    ///< why its place cannot be read
        std::string content;  ///< as the ledger keeps it
    };
    std::vector<Read> rows;
    // The home tables of the session's first round (the Australian movements).
    homes_ = std::make_unique<HomeTables>(open_);
    try {
        auto db = unitDatabase(database_)->open(true);
        // Every row not yet processed is looked at: a row of a round after "Receive Up To" waits for
        // it, and every other row is taken, one whose round cannot be read too, as no round would ever
        // take it.
        Query q{"ReceivedData", {}, {"ID"}, all ? kMaxRead : 0};
        if (!all) q.where = {{"Processed", "=", Value{0LL}}};
        for (const auto& row : db->select(q)) {
            Read x{readRow(row), keyFault(row), rowContent(row)};
            if (!all && x.fault.empty() && x.r.round > upToRound) continue;
            rows.push_back(std::move(x));
            if (rows.size() >= static_cast<size_t>(kMaxRead)) break;
        }
    } catch (const UnitDbError& e) {
        out.locked = e.locked();
        if (!e.locked()) out.error = e.what();
        app::unitLog(
            ctx_,
            std::string(e.locked() ? "Database locked - try again: " : "Error reading results: ") + e.what());
        return out;
    }
    out.read = static_cast<int>(rows.size());
    if (rows.empty()) {
        if (all) out.error = "No results yet available";
        return out;
    }
    for (const auto& x : rows)
        if (!app::trim(x.r.timeLog).empty()) out.latest = "Latest Result at " + x.r.timeLog;

    // Rows a poll cut short handled already: their results are saved, only the mark is missing.
    auto ledger = openLedger(database_);
    const Condition fromFirst{"RowId", ">=", Value{rows.front().r.id}};
    std::map<long long, std::string> known;
    for (const auto& h : ledger->select(Query{"HandledRows", {fromFirst}, {}, 0}))
        known[asInt(h.get("RowId"))] = asText(h.get("Content"));
    std::vector<std::array<int, 3>> matches;
    std::vector<int> slots;
    std::vector<const Read*> newlyHandled;
    for (const auto& x : rows) {
        const auto k = known.find(x.r.id);
        if (!all && k != known.end() && k->second == x.content) {
            ++out.alreadyHandled;
            continue;
        }
        const Stored s = x.fault.empty() ? store(x.r, matches, slots) : Stored{false, x.fault};
        newlyHandled.push_back(&x);
        if (s.stored) {
            out.stored.push_back(describe(x.r));
            app::unitLog(ctx_, out.stored.back());
        } else {
            const auto& r = x.r;
            Anomaly a{r.id, r.section, r.table, r.round, r.board, s.reason, "Error: Section " + describe(r)};
            app::unitLog(ctx_, a.text + " - " + a.reason);
            out.anomalies.push_back(a);
        }
    }
    recompute(matches);
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    if (!slots.empty()) open_.store().saveSlots(slots);

    std::set<long long> listed;
    for (const auto& a : ledger->select(Query{"Anomalies", {fromFirst}, {}, 0}))
        listed.insert(asInt(a.get("RowId")));
    ledger->transaction([&] {
        for (const Read* x : newlyHandled) {
            const auto k = known.find(x->r.id);
            if (k == known.end())
                ledger->insert("HandledRows", Row{{"RowId", Value{x->r.id}}, {"Content", Value{x->content}}});
            else if (k->second != x->content)
                ledger->update("HandledRows", Row{{"Content", Value{x->content}}},
                               {{"RowId", "=", Value{x->r.id}}});
        }
        for (const auto& a : out.anomalies) {
            Row values{{"Section", Value{static_cast<long long>(a.section)}},
                       {"Table", Value{static_cast<long long>(a.table)}},
                       {"Round", Value{static_cast<long long>(a.round)}},
                       {"Board", Value{static_cast<long long>(a.board)}},
                       {"Reason", Value{a.reason}},
                       {"Text", Value{a.text}}};
            if (listed.count(a.rowId)) {
                ledger->update("Anomalies", values, {{"RowId", "=", Value{a.rowId}}});
            } else {
                values.set("RowId", Value{a.rowId});
                ledger->insert("Anomalies", values);
            }
        }
    });

    try {
        // Only the rows read are marked, each by its ID: a row the control program adds meanwhile,
        // or one that waits for its round, is left for a later poll.
        auto db = unitDatabase(database_)->open();
        db->transaction([&] {
            for (const auto& x : rows)
                db->update("ReceivedData", Row{{"Processed", Value{1LL}}}, {{"ID", "=", Value{x.r.id}}});
        });
    } catch (const UnitDbError& e) {
        // The results are saved and the ledger knows the rows: the next poll only marks them, or, on a
        // file this program only reads, passes over them.
        out.locked = e.locked();
        app::unitLog(ctx_, std::string(e.locked() ? "Database locked - rows marked at the next poll: "
                                                  : "Rows not marked as read: ") +
                               e.what());
    }
    return out;
}

std::vector<ReceivedCount> ResultPoller::receivedCounts() {
    std::vector<ReceivedCount> out;
    auto letters = sectionLetters(ctx_, open_);
    for (size_t i = 0; i < comps_.size(); ++i) {
        const auto& rec = open_.store().slot(comps_[i]);
        const auto& c = rec.event;
        for (int r = std::max<int>(c.FirstRound, 1); r <= std::min<int>(c.LastRound, events::kMaxRounds);
             ++r) {
            ReceivedCount rc{c.SessionNo, letters[i], r, 0, 0};
            for (int t = 1; t <= std::min<int>(c.NumTables, events::kMaxTables); ++t) {
                const auto m = events::tableMatch(c, t, r);
                if (m.ns <= 0 && m.ew <= 0) continue;
                const auto blk = events::boardBlock(c, t, r);
                if (blk.count == 0) break;  // counting stops at a table with teams but no first board
                for (int j = blk.first; j < blk.first + blk.count; ++j) {
                    const auto& bc = rec.boards.at(j, t);
                    if (bc.NSTeam <= 0 || bc.EWTeam <= 0) continue;
                    ++rc.expected;
                    if (rec.contracts.at(j, t).NSScore != scoring::Unscored) ++rc.received;
                }
            }
            out.push_back(rc);
        }
    }
    // The Australian movements are one section of home tables: every line counts in the first.
    if (HomeTables(open_).australian() && !out.empty()) {
        std::vector<ReceivedCount> first;
        for (const auto& rc : out) {
            auto it =
                std::find_if(first.begin(), first.end(), [&](const auto& f) { return f.round == rc.round; });
            if (it == first.end()) {
                first.push_back(rc);
                first.back().section = out.front().section;
            } else {
                it->expected += rc.expected;
                it->received += rc.received;
            }
        }
        out = std::move(first);
    }
    return out;
}

std::vector<BoardsInPlay> ResultPoller::boardsInPlay(bool roundInPlay, bool allRoundData) {
    std::vector<BoardsInPlay> out;
    const HomeTables homes(open_);
    int pos = 0;
    for (int slot : comps_) {
        ++pos;
        const auto& rec = open_.store().slot(slot);
        const auto& c = rec.event;
        for (int r = std::max<int>(c.FirstRound, 1); r <= std::min<int>(c.LastRound, events::kMaxRounds); ++r)
            for (int t = 1; t <= std::min<int>(c.NumTables, events::kMaxTables); ++t) {
                const auto m = events::tableMatch(c, t, r);
                const auto blk = events::boardBlock(c, t, r);
                if (blk.count == 0) continue;
                BoardsInPlay b;
                b.session = c.SessionNo;
                // The Australian movements show the units' table: the North-South team's home.
                std::string num = std::to_string(homes.australian() ? homes.unitTable(pos, t, r) : t);
                b.table = app::trim(c.SectionName) + " " +
                          std::string(num.size() < 3 ? 3 - num.size() : 0, ' ') + num +
                          (blk.triple ? (blk.shortMatch ? " Sh" : " Lg") : "");
                b.round = r + (blk.triple && !blk.shortMatch && c.LinePart == 2 ? 1 : 0);
                b.ns = m.ns;
                b.ew = m.ew;
                auto shown = [&](int team) {
                    return std::to_string(team) +
                           (homes.renumbered() ? "  [" + std::to_string(homes.homeOf(team)) + "]" : "");
                };
                b.nsShown = shown(m.ns);
                b.ewShown = shown(m.ew);
                for (int j = blk.first; j < blk.first + blk.count; ++j) {
                    const auto& bc = rec.boards.at(j, t);
                    if (bc.NSTeam <= 0 || bc.EWTeam <= 0) continue;
                    if (!allRoundData && rec.contracts.at(j, t).NSScore != scoring::Unscored) continue;
                    b.boards.push_back(events::shownBoardNumber(c, t, r, j));
                }
                if (!b.boards.empty()) out.push_back(b);
            }
    }
    if (homes.australian())
        std::stable_sort(out.begin(), out.end(),
                         [](const auto& a, const auto& b) { return a.table < b.table; });
    if (roundInPlay && !out.empty()) {
        int first = std::min_element(out.begin(), out.end(), [](auto& a, auto& b) {
                        return a.round < b.round;
                    })->round;
        out.erase(std::remove_if(out.begin(), out.end(), [&](auto& b) { return b.round != first; }),
                  out.end());
    }
    return out;
}

app::Step<app::Expected<PollResult>> readAllResults(app::Context& ctx, ResultPoller& poller, int upToRound,
                                                    const app::Answers& answers) {
    const auto yes = answers.of("readAll");
    if (!yes)
        return app::Question{
            "readAll", "Read all results from the Database?\r\n(Manually entered results will  be lost)"};
    app::unitLog(ctx, "Command Read All Results clicked");
    if (!*yes) return app::Expected<PollResult>(app::Outcome::declined());
    app::unitLog(ctx, "Read All Results");
    return app::Expected<PollResult>(poller.poll(upToRound, true));
}

}  // namespace kestrova::units
