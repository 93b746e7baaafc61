/*
 * Implements team lineup storage, board-seat derivation and the lineup sheet. Lineups computes the
 * list of event team places once, in its constructor, and every read or write goes through cell,
 * which bounds-checks team, round and seat before reaching the store's in-memory lineup bytes of
 * the component holding that team. setAllPlayers turns the per-round lineups into per-board seats
 * using each component's first round, table matches and board blocks, and fullLineupKnown checks
 * those seats against the scored boards. LineupSheet keeps squad and player lists as text entries
 * and writes a pair back through Lineups::setPair after each choose or release, so show must run
 * first to set the team and round it writes to.
 */
#include "players/Lineups.h"

#include <algorithm>
#include <stdexcept>

#include "app/TextUtil.h"
#include "events/EventRounds.h"

namespace kestrova::players {

// Team numbers below 1 return at once; any other team is found by a linear search of the places,
// so a team past the last place also yields nothing.
std::optional<TeamPlace> findTeamPlace(events::EventStore& store, int eventSlot, int team) {
    if (team < 1) return std::nullopt;
    for (const auto& p : eventTeamPlaces(store, eventSlot))
        if (p.team == team) return p;
    return std::nullopt;
}

Lineups::Lineups(events::EventStore& store, int eventSlot)
    : store_(store), slot_(eventSlot), places_(eventTeamPlaces(store, eventSlot)) {}

int Lineups::roundCount() const {
    // Clamping keeps a negative or oversized stored round count from driving the loops that use it
    // past the stored rounds.
    return std::clamp<int>(store_.slot(slot_).event.NumRounds, 0, events::kMaxRounds);
}

// The round is bounded by kMaxRounds rather than roundCount, so stored rounds beyond the event's
// count can still be read and written.
uint8_t* Lineups::cell(int team, int round, int seat) {
    if (team < 1 || team > teamCount() || round < 1 || round > events::kMaxRounds || seat < 1 || seat > 4)
        return nullptr;
    const auto& p = places_[static_cast<size_t>(team - 1)];
    return &store_.slot(p.slot).event.lineup(p.t, round, seat);
}

const uint8_t* Lineups::cell(int team, int round, int seat) const {
    // The const overload reuses the non-const one only to obtain the pointer; nothing is written
    // through it.
    return const_cast<Lineups*>(this)->cell(team, round, seat);
}

LineupSeats Lineups::seats(int team, int round) const {
    LineupSeats out{};
    // Checking seat 1 of cell serves only as the team and round test.
    if (!cell(team, round, 1)) return out;
    const auto& p = places_[static_cast<size_t>(team - 1)];
    const auto& event = store_.slot(p.slot).event;
    for (int s = 1; s <= 4; ++s) out[static_cast<size_t>(s - 1)] = event.lineup(p.t, round, s);
    return out;
}

bool Lineups::setSeats(int team, int round, const LineupSeats& seats) {
    if (!cell(team, round, 1)) return false;
    // Every value is checked before the first write, so a rejected lineup leaves the round exactly
    // as it was.
    for (int v : seats)
        if (v < 0 || v > events::kMaxPlayers) return false;
    const auto& p = places_[static_cast<size_t>(team - 1)];
    auto& event = store_.slot(p.slot).event;
    for (int s = 1; s <= 4; ++s)
        event.lineup(p.t, round, s) = static_cast<uint8_t>(seats[static_cast<size_t>(s - 1)]);
    return true;
}

bool Lineups::setPair(int team, int round, Pair pair, int first, int second) {
    LineupSeats s = seats(team, round);
    // For EastWest, at is 2, so first goes to seat 3 and second to seat 4, while seats 1 and 2 are
    // written back unchanged.
    const size_t at = pair == Pair::NorthSouth ? 0 : 2;
    s[at] = first;
    s[at + 1] = second;
    return setSeats(team, round, s);
}

bool Lineups::seatFrom(int team, int round, int seat, int member) {
    if (!cell(team, round, seat) || member < 0 || member > events::kMaxPlayers) return false;
    const auto& p = places_[static_cast<size_t>(team - 1)];
    auto& event = store_.slot(p.slot).event;
    const int last = roundCount();
    // When round is beyond roundCount the loop does nothing, yet true is still returned.
    for (int r = round; r <= last; ++r) {
        LineupSeats now{};
        bool valid = true;
        for (int s = 1; s <= 4; ++s) {
            const int held = event.lineup(p.t, r, s);
            // Example: seating member 5 at seat 1 of a round holding {3,5,0,0} gives {5,0,0,0};
            // seat 2 is cleared because it held 5, and member 3 is displaced from seat 1.
            const int value = s == seat ? member : held == member ? 0 : held;
            now[static_cast<size_t>(s - 1)] = value;
            valid = valid && value <= events::kMaxPlayers;
        }
        // member is already known to be in range, so only a stored byte above kMaxPlayers can fail
        // the check, and that round is skipped whole.
        if (!valid) continue;
        for (int s = 1; s <= 4; ++s)
            event.lineup(p.t, r, s) = static_cast<uint8_t>(now[static_cast<size_t>(s - 1)]);
    }
    return true;
}

void Lineups::copyLineup(int team, int round) {
    if (!cell(team, round, 1)) return;
    const LineupSeats s = seats(team, round);
    // Each copy goes through setSeats, so a source round holding a value above kMaxPlayers copies
    // into no round.
    for (int r = round + 1; r <= roundCount(); ++r) setSeats(team, r, s);
}

void Lineups::initialiseAll() {
    for (int team = 1; team <= teamCount(); ++team) {
        setSeats(team, 1, {1, 2, 3, 4});
        copyLineup(team, 1);
    }
}

void Lineups::copyRound1All() {
    for (int team = 1; team <= teamCount(); ++team) copyLineup(team, 1);
}

// Index 0 is accepted for board and table, and anything outside the array throws instead of
// clamping. Example: board 1, table 2, seat 3 gives (1*(kMaxTables+1)+2)*4+2.
size_t BoardSeats::index(int board, int table, int seat) {
    if (board < 0 || board > events::kMaxBoards || table < 0 || table > events::kMaxTables || seat < 1 ||
        seat > 4)
        throw std::out_of_range("board seats index");
    return (static_cast<size_t>(board) * (events::kMaxTables + 1) + static_cast<size_t>(table)) * 4 +
           static_cast<size_t>(seat - 1);
}

std::map<int, BoardSeats> setAllPlayers(events::EventStore& store, int eventSlot) {
    std::map<int, BoardSeats> out;
    const Lineups lineups(store, eventSlot);
    // out[slot] default-constructs an all-zero BoardSeats, so a component that plays no rounds
    // still gets an entry.
    for (int slot : events::eventComponents(store, eventSlot)) {
        const auto& c = store.slot(slot).event;
        BoardSeats& seats = out[slot];
        const int tables = std::clamp<int>(c.NumTables, 0, events::kMaxTables);
        for (int j = 1; j <= c.NumRounds; ++j) {
            // Lineups are kept by event round: with FirstRound 4, the component's round j=2 is
            // event round h=5.
            const int h = c.FirstRound + j - 1;
            if (h < 1 || h > events::kMaxRounds) continue;
            for (int k = 1; k <= tables; ++k) {
                const events::BoardBlock blk = events::boardBlock(c, k, h);
                if (blk.count <= 0) continue;
                const events::TableMatch m = events::tableMatch(c, k, h);
                // A match side of 0 gives all-zero seats, and the guards below then leave that
                // side's board seats unwritten.
                const LineupSeats ns = lineups.seats(m.ns, h), ew = lineups.seats(m.ew, h);
                // Boards come from the block; a board above kMaxBoards makes at throw
                // out_of_range.
                for (int b = blk.first; b < blk.first + blk.count; ++b) {
                    if (m.ns > 0) {
                        seats.at(b, k, 1) = static_cast<uint8_t>(ns[0]);
                        seats.at(b, k, 2) = static_cast<uint8_t>(ns[1]);
                    }
                    if (m.ew > 0) {
                        // The East-West team supplies its own seats 3 and 4, and the North-South
                        // team its seats 1 and 2.
                        seats.at(b, k, 3) = static_cast<uint8_t>(ew[2]);
                        seats.at(b, k, 4) = static_cast<uint8_t>(ew[3]);
                    }
                }
            }
        }
    }
    return out;
}

bool fullLineupKnown(events::EventStore& store, const std::map<int, BoardSeats>& seats) {
    for (const auto& [slot, s] : seats) {
        const auto& rec = store.slot(slot);
        const int tables = std::clamp<int>(rec.event.NumTables, 0, events::kMaxTables);
        // Every board up to kMaxBoards is scanned; only those with both teams set and a score
        // other than kUnscored must have all four seats known.
        for (int b = 1; b <= events::kMaxBoards; ++b)
            for (int t = 1; t <= tables; ++t) {
                const auto& cell = rec.boards.at(b, t);
                if (cell.NSTeam <= 0 || cell.EWTeam <= 0 ||
                    rec.contracts.at(b, t).NSScore == events::kUnscored)
                    continue;
                for (int p = 1; p <= 4; ++p)
                    if (s.at(b, t, p) == 0) return false;
            }
    }
    return true;
}

app::Step<> initialiseAllLineups(Lineups& lineups, const app::Answers& answers) {
    // Until the "confirmed" answer is yes, unlessYes returns the stop and nothing changes.
    if (auto stop = app::unlessYes(answers, {"confirmed", kInitialiseQuestion})) return *stop;
    lineups.initialiseAll();
    return app::Outcome::done(kInitialiseDone);
}

app::Step<> copyRound1Lineups(Lineups& lineups, const app::Answers& answers) {
    if (auto stop = app::unlessYes(answers, {"confirmed", kCopyRound1Question})) return *stop;
    lineups.copyRound1All();
    return app::Outcome::done(kCopyDone);
}

app::Step<> copyAboveLineup(Lineups& lineups, int team, int round, const app::Answers& answers) {
    // These refusals are given here because copyLineup silently ignores a team or round it cannot
    // use.
    if (team < 1 || team > lineups.teamCount())
        return app::Outcome::refused(app::Reason::NotFound,
                                     "Team " + std::to_string(team) + " is not in the event");
    if (round < 1 || round > lineups.roundCount())
        return app::Outcome::refused(app::Reason::NotFound,
                                     "Round " + std::to_string(round) + " is not in the event");
    if (auto stop = app::unlessYes(answers, {"confirmed", kCopyAboveQuestion})) return *stop;
    lineups.copyLineup(team, round);
    return app::Outcome::done(kCopyDone);
}

std::string squadEntry(int member, const std::string& name) {
    std::string n = std::to_string(member);
    // Padding to two characters lets memberOfEntry read the number back and keeps single digits in
    // numeric order when the lists are sorted as text; member 5 named Smith gives " 5 Smith".
    if (n.size() < 2) n.insert(0, 2 - n.size(), ' ');
    return n + " " + name;
}

int memberOfEntry(const std::string& entry) {
    // Text that does not parse, or a number outside 1..kMaxPlayers, gives 0.
    const auto v = app::parseInt(app::trim(entry.substr(0, std::min<size_t>(2, entry.size()))));
    return v && *v >= 1 && *v <= events::kMaxPlayers ? static_cast<int>(*v) : 0;
}

LineupSheet::LineupSheet(Lineups& lineups, const EventNames& names) : lineups_(lineups), names_(names) {}

std::vector<std::string> LineupSheet::teamList() const {
    std::vector<std::string> out;
    for (int t = 1; t <= lineups_.teamCount(); ++t) {
        std::string n = std::to_string(t);
        if (n.size() < 3) n.insert(0, 3 - n.size(), ' ');
        std::string name = names_.teamName(t);
        // A team without a name is shown by its member 1's name followed by "..".
        if (name.empty()) name = names_.playerName(t, 1) + "..";
        out.push_back(n + "  " + name);
    }
    return out;
}

std::string LineupSheet::entryOf(int member) const {
    return squadEntry(member, names_.playerName(team_, member));
}

void LineupSheet::show(int team, int round) {
    team_ = team;
    round_ = round;
    nsSquad_.clear();
    // Entries are built for every member number 1..kMaxPlayers, whether or not the member has a
    // name.
    for (int m = 1; m <= events::kMaxPlayers; ++m) nsSquad_.push_back(entryOf(m));
    std::sort(nsSquad_.begin(), nsSquad_.end());
    ewSquad_ = nsSquad_;
    nsPlayers_.clear();
    ewPlayers_.clear();
    const LineupSeats s = lineups_.seats(team, round);
    // Seat values of 0 (unset) or out of range are dropped; a taken member leaves both squads, so
    // the same member cannot be chosen for both pairs.
    auto take = [&](int member, std::vector<std::string>& players) {
        if (member < 1 || member > events::kMaxPlayers) return;
        const std::string e = entryOf(member);
        players.push_back(e);
        std::erase(nsSquad_, e);
        std::erase(ewSquad_, e);
    };
    take(s[0], nsPlayers_);
    take(s[1], nsPlayers_);
    take(s[2], ewPlayers_);
    take(s[3], ewPlayers_);
}

int LineupSheet::squadIndex(int member) const {
    for (size_t i = 0; i < nsSquad_.size(); ++i)
        if (memberOfEntry(nsSquad_[i]) == member) return static_cast<int>(i);
    return -1;
}

bool LineupSheet::choose(Pair p, int index) {
    auto& squad = p == Pair::NorthSouth ? nsSquad_ : ewSquad_;
    auto& players = p == Pair::NorthSouth ? nsPlayers_ : ewPlayers_;
    // A pair holds at most two players, which squadEnabled reports to the screen.
    if (players.size() >= 2 || index < 0 || index >= static_cast<int>(squad.size())) return false;
    const std::string e = squad[static_cast<size_t>(index)];
    players.push_back(e);
    std::erase(nsSquad_, e);
    std::erase(ewSquad_, e);
    store(p);
    return true;
}

bool LineupSheet::release(Pair p, int index) {
    auto& players = p == Pair::NorthSouth ? nsPlayers_ : ewPlayers_;
    if (index < 0 || index >= static_cast<int>(players.size())) return false;
    const std::string e = players[static_cast<size_t>(index)];
    players.erase(players.begin() + index);
    for (auto* squad : {&nsSquad_, &ewSquad_}) {
        // An entry is added back only when absent, then the list is resorted into the same text
        // order that show builds.
        if (std::find(squad->begin(), squad->end(), e) == squad->end()) squad->push_back(e);
        std::sort(squad->begin(), squad->end());
    }
    store(p);
    return true;
}

void LineupSheet::store(Pair p) {
    const auto& players = p == Pair::NorthSouth ? nsPlayers_ : ewPlayers_;
    // Empty player places are stored as 0; releasing the first of " 5 A" and " 6 B" stores 6 then
    // 0.
    const int first = players.size() > 0 ? memberOfEntry(players[0]) : 0;
    const int second = players.size() > 1 ? memberOfEntry(players[1]) : 0;
    lineups_.setPair(team_, round_, p, first, second);
}

}  // namespace kestrova::players
