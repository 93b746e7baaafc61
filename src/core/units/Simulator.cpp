/*
 * Fills a unit database with random results, as the units at the tables would write them, so that
 * polling can be tried without real play. One open first reads the sections, the round data and
 * the rows already received. Rows are then written round by round, with the boards of each round
 * in random order, skipping cells that already stand. Some cells can get a faulty row first, or an
 * entered-then-erased pair, before their final result. Each row goes in through an open of its own
 * and is retried while locked; blank player numbers can be filled at the end, and the report
 * gathers counts, the faulty row IDs and the final result of each cell.
 */
#include "units/Simulator.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "app/TextUtil.h"
#include "units/UnitSetup.h"

namespace kestrova::units {

namespace {

// The strains run from clubs up to notrump and are chosen by index 0 to 4.
const char* kStrains[] = {"C", "D", "H", "S", "NT"};
const char* kSeats[] = {"N", "E", "S", "W"};
const char* kSuits = "SHDC";
const char* kRanks = "AKQJT98765432";

// Both ends are inclusive: pick(rng, 0, 3) gives 0, 1, 2 or 3.
int pick(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
// True with chance percent/100; a percent of zero or less never fires and draws nothing from the
// generator.
bool chance(std::mt19937& rng, double percent) {
    return percent > 0 && std::uniform_real_distribution<double>(0, 100)(rng) < percent;
}

/// A random result that can be scored: most contracts make, part scores and games more than slams.
SimulatedResult randomResult(std::mt19937& rng) {
    SimulatedResult r;
    // One deal in 60 is passed out; it has a side but no result or lead.
    if (pick(rng, 0, 59) == 0) {
        r.contract = "PASS";
        r.side = kSeats[pick(rng, 0, 3)];
        return r;
    }
    // One in 80 is an arbitral score, marked only by the ARB remark and a side.
    if (pick(rng, 0, 79) == 0) {
        r.remarks = "ARB";
        r.side = kSeats[pick(rng, 0, 3)];
        return r;
    }
    int level = pick(rng, 1, 7);
    // Three times in four a slam level drops by three (6 becomes 3, 7 becomes 4), so slams stay
    // rarer than games and part scores.
    if (level >= 6 && pick(rng, 0, 3) != 0) level -= 3;
    r.contract = std::to_string(level) + " " + kStrains[pick(rng, 0, 4)];
    // One in 20 is redoubled, two in 20 doubled, the rest undoubled.
    int doubled = pick(rng, 0, 19);
    if (doubled == 0)
        r.contract += " xx";
    else if (doubled < 3)
        r.contract += " x";
    // Six in ten make; overtricks are capped at 7 minus the level, so 6 with a draw of 2 gives
    // "+1" and 7 always gives "=".
    if (pick(rng, 0, 9) < 6) {
        int over = std::min(7 - level, pick(rng, 0, 2));
        r.result = over == 0 ? "=" : "+" + std::to_string(over);
    } else {
        // The level is at least 1, so the cap of level plus 6 is never below 3: the contract goes
        // one to three down.
        r.result = "-" + std::to_string(pick(rng, 1, std::min(3, level + 6)));
    }
    r.side = kSeats[pick(rng, 0, 3)];
    // A suit letter then a rank character, such as "SA" or "H7".
    r.lead = std::string(1, kSuits[pick(rng, 0, 3)]) + kRanks[pick(rng, 0, 12)];
    return r;
}

// The local time as "YYYY-MM-DD HH:MM:SS"; its first ten characters serve as the date column.
std::string now() {
    auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// One RoundData row: the table's section, number and round, its boards low to high, and the two
// teams.
struct Play {
    int section, table, round, low, high, ns, ew;
};

}  // namespace

// The result as it would be keyed: "50/50" for ARB, "0" for a pass, otherwise the contract without
// spaces, then result, side and lead: "4 H x", "-1", "N", "SA" gives "4Hx-1NSA".
std::string keyedEntry(const SimulatedResult& r) {
    if (r.remarks == "ARB") return "50/50";
    if (r.contract == "PASS") return "0";
    std::string c;
    for (char ch : r.contract)
        if (ch != ' ') c += ch;
    return c + r.result + r.side + r.lead;
}

SimulatorReport simulateUnits(const std::filesystem::path& database, const SimulatorOptions& o,
                              const std::function<void(const std::string&)>& progress) {
    SimulatorReport rep;
    // The same seed with the same database contents writes the same rows.
    std::mt19937 rng(o.seed);
    auto db = unitDatabase(database);
    std::vector<Play> plays;
    std::set<CellKey> standing;
    {
        auto c = db->open(true);
        std::set<long long> sections;
        // Only sections in Tables count; round data of any other section is dropped below.
        for (const auto& t : c->select(Query{"Tables", {}, {}, 0})) sections.insert(asInt(t.get("Section")));
        for (const auto& r : c->select(Query{"RoundData", {}, {"Round", "Section", "Table"}, 0})) {
            Play p{static_cast<int>(asInt(r.get("Section"))),   static_cast<int>(asInt(r.get("Table"))),
                   static_cast<int>(asInt(r.get("Round"))),     static_cast<int>(asInt(r.get("LowBoard"))),
                   static_cast<int>(asInt(r.get("HighBoard"))), static_cast<int>(asInt(r.get("NSPair"))),
                   static_cast<int>(asInt(r.get("EWPair")))};
            // A table is played only with both teams set and a board range that is positive and
            // not reversed.
            if (p.ns > 0 && p.ew > 0 && p.low > 0 && p.high >= p.low && sections.count(p.section))
                plays.push_back(p);
        }
        // What the units entered before stands unless erased since.
        for (const auto& r : c->select(Query{"ReceivedData", {}, {"ID"}, 0})) {
            CellKey k{static_cast<int>(asInt(r.get("Section"))), static_cast<int>(asInt(r.get("Table"))),
                      static_cast<int>(asInt(r.get("Round"))), static_cast<int>(asInt(r.get("Board")))};
            if (asBool(r.get("Erased")))
                standing.erase(k);
            else
                standing.insert(k);
        }
    }
    // The rate is in rows per second; zero or less writes with no pause.
    const auto pause = [&] {
        if (o.rate > 0) std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / o.rate));
    };
    // The stop flag is checked between rows, never during one, so every row started is written
    // whole.
    const auto stopped = [&] { return o.stop && o.stop->load(); };
    // Each row is written in an open of its own, as the control program does while the program polls.
    const auto write = [&](const Play& p, int board, const SimulatedResult& r, bool erased, int ns, int ew) {
        Row row{{"Section", Value{static_cast<long long>(p.section)}},
                {"Table", Value{static_cast<long long>(p.table)}},
                {"Round", Value{static_cast<long long>(p.round)}},
                {"Board", Value{static_cast<long long>(board)}},
                {"PairNS", Value{static_cast<long long>(ns)}},
                {"PairEW", Value{static_cast<long long>(ew)}},
                {"Declarer", Value{0LL}},
                {"NS/EW", Value{r.side}},
                {"Contract", Value{r.contract}},
                {"Result", Value{r.result}},
                {"LeadCard", Value{r.lead}},
                {"Remarks", Value{r.remarks}},
                {"DateLog", Value{now().substr(0, 10)}},
                {"TimeLog", Value{now()}},
                {"Processed", Value{0LL}},
                {"ExternalUpdate", Value{0LL}},
                {"Processed1", Value{0LL}},
                {"Processed2", Value{0LL}},
                {"Processed3", Value{0LL}},
                {"Processed4", Value{0LL}},
                {"Erased", Value{erased ? 1LL : 0LL}}};
        long long id = 0;
        // Attempts 0 to 51, 20 ms apart, are made while the file is locked; any other error is
        // thrown at once.
        for (int attempt = 0;; ++attempt) {
            try {
                id = db->open()->insert("ReceivedData", row);
                break;
            } catch (const UnitDbError& e) {
                if (!e.locked() || attempt > 50) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ++rep.rowsWritten;
        if (progress)
            progress("Section " + std::to_string(p.section) + " Table " + std::to_string(p.table) +
                     " Round " + std::to_string(p.round) + " Board " + std::to_string(board) + ": " +
                     (erased              ? "erased"
                      : r.remarks.empty() ? r.contract + " " + r.result + " by " + r.side
                                          : r.remarks));
        pause();
        return id;
    };

    // Round by round; the tables of a round finish their boards in no fixed order.
    std::stable_sort(plays.begin(), plays.end(),
                     [](const Play& a, const Play& b) { return a.round < b.round; });
    // [from, to) is the run of plays of one round.
    for (size_t from = 0; from < plays.size() && !stopped();) {
        size_t to = from;
        while (to < plays.size() && plays[to].round == plays[from].round) ++to;
        std::vector<std::pair<size_t, int>> boards;
        for (size_t i = from; i < to; ++i)
            for (int b = plays[i].low; b <= plays[i].high; ++b) boards.push_back({i, b});
        // The boards of all tables of the round are mixed, so tables finish in no fixed order.
        std::shuffle(boards.begin(), boards.end(), rng);
        for (const auto& [i, b] : boards) {
            if (stopped()) break;
            const Play& p = plays[i];
            CellKey key{p.section, p.table, p.round, b};
            // A cell already standing gets nothing and no entry in the report's results.
            if (standing.count(key)) continue;
            // A faulty row for the same table goes in first, with one of three faults; the cell
            // still gets its proper result after it.
            if (chance(rng, o.badRowsPercent)) {
                SimulatedResult bad = randomResult(rng);
                int board = b, ns = p.ns, ew = p.ew;
                switch (pick(rng, 0, 2)) {
                    case 0:
                        board = p.high + pick(rng, 1, 5);  // a board the table does not play
                        break;
                    case 1:
                        std::swap(ns, ew);  // the teams the wrong way round
                        break;
                    default:
                        bad.contract = std::to_string(pick(rng, 8, 9)) + " S";  // no such contract
                        bad.result = "=";
                        bad.remarks.clear();
                        break;
                }
                rep.badRowIds.push_back(write(p, board, bad, false, ns, ew));
                ++rep.badRows;
            }
            SimulatedResult r = randomResult(rng);
            r.pairNS = p.ns;
            r.pairEW = p.ew;
            // The first result is entered and then erased, and a fresh result becomes the final
            // one; only that last one enters the report.
            if (chance(rng, o.erasedPercent)) {
                write(p, b, r, false, p.ns, p.ew);
                write(p, b, r, true, p.ns, p.ew);
                r = randomResult(rng);
                r.pairNS = p.ns;
                r.pairEW = p.ew;
            }
            write(p, b, r, false, p.ns, p.ew);
            rep.results[key] = r;
        }
        from = to;
    }

    // Player numbers are filled only when asked and only if play was not stopped.
    if (o.players && !stopped()) {
        auto c = db->open();
        auto seats = c->select(Query{"PlayerNumbers", {}, {"Section", "Table"}, 0});
        // The reading connection is released before the updates, each of which opens its own.
        c.reset();
        std::set<std::pair<long long, long long>> inPlay;
        for (const auto& p : plays) inPlay.insert({p.section, p.table});
        for (const auto& s : seats) {
            if (stopped()) break;
            if (!inPlay.count({asInt(s.get("Section")), asInt(s.get("Table"))})) continue;
            // Seats that already have a number keep it.
            if (!app::trim(asText(s.get("Number"))).empty()) continue;
            long long section = asInt(s.get("Section")), table = asInt(s.get("Table"));
            std::string dir = asText(s.get("Direction"));
            // 1000 + section × 400 + table × 4 + seat index: section 1, table 2, seat E gives 1000
            // + 400 + 8 + 2 = 1410.
            std::string number =
                std::to_string(1000 + section * 400 + table * 4 + std::string("NSEW").find(dir));
            // The seat is matched on section, table and direction, and the update writes round 1
            // with Processed set to 0.
            db->open()->update("PlayerNumbers",
                               Row{{"Number", Value{number}},
                                   {"TimeLog", Value{now()}},
                                   {"Processed", Value{0LL}},
                                   {"Round", Value{1LL}}},
                               {{"Section", "=", Value{section}},
                                {"Table", "=", Value{table}},
                                {"Direction", "=", Value{dir}}});
            ++rep.playerNumbers;
            pause();
        }
    }
    return rep;
}

}  // namespace kestrova::units
