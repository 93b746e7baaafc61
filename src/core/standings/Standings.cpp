/*
 * Keeps the computed board results of the open event and rebuilds its opponent tables. ScoreMatrix
 * holds each board's North-South scores in an open-addressed hash keyed by the East-West and
 * North-South teams. Each board carries a generation stamp, so clearing it costs nothing per cell.
 * Standings creates each component's board-IMPs grid on first use and drops them all on reset, and
 * setOpponents rereads the table assignments into Opponent and SecondOpponent.
 */
#include "standings/Standings.h"

#include "events/EventRounds.h"

namespace kestrova::standings {

namespace {
// Packs the low 16 bits of each team, so team numbers up to 1000 give distinct keys.
uint32_t pairKey(int ew, int ns) {
    return (static_cast<uint32_t>(ew & 0xFFFF) << 16) | static_cast<uint32_t>(ns & 0xFFFF);
}
// Mixes the key's bits so that neighbouring team pairs spread over the table, since the mask keeps
// only the low bits.
uint32_t hashOf(uint32_t key) {
    key ^= key >> 16;
    key *= 0x7feb352dU;
    key ^= key >> 15;
    key *= 0x846ca68bU;
    key ^= key >> 16;
    return key;
}
}  // namespace

ScoreMatrix::ScoreMatrix() {
    // Each board starts with 64 cells, a power of two. Every index is masked with size - 1, and
    // growth doubles the size, so this stays true.
    for (auto& b : boards_) b.cells.resize(64);
}

void ScoreMatrix::clearBoard(int board) {
    auto& b = boards_.at(static_cast<size_t>(board));
    // An entry is live only while its stamp equals the board's, so raising the stamp empties the
    // board without touching its cells.
    ++b.gen;
    b.used = 0;
    if (b.gen == 0) {  // the stamp wrapped: wipe for real
        for (auto& e : b.cells) e = Entry{};
        b.gen = 1;
    }
}

void ScoreMatrix::clearAll() {
    for (int i = 0; i <= events::kMaxBoards; ++i) clearBoard(i);
}

void ScoreMatrix::grow(Board& b) {
    std::vector<Entry> old;
    old.swap(b.cells);
    // Only entries carrying the current stamp are reinserted into the doubled table; stale ones
    // are dropped.
    b.cells.assign(old.size() * 2, Entry{});
    size_t mask = b.cells.size() - 1;
    for (auto& e : old) {
        if (e.gen != b.gen) continue;
        size_t i = hashOf(e.key) & mask;
        while (b.cells[i].gen == b.gen) i = (i + 1) & mask;
        b.cells[i] = e;
    }
}

void ScoreMatrix::set(int ew, int ns, int board, int16_t score) {
    auto& b = boards_.at(static_cast<size_t>(board));
    // The table is kept at most half full, so every probe reaches an empty cell. For example, with
    // 64 cells and 32 used, the next new pair first grows it to 128.
    if ((b.used + 1) * 2 > b.cells.size()) grow(b);
    uint32_t key = pairKey(ew, ns);
    size_t mask = b.cells.size() - 1;
    size_t i = hashOf(key) & mask;
    while (b.cells[i].gen == b.gen) {
        // A pair already present has its score replaced and the used count stays.
        if (b.cells[i].key == key) {
            b.cells[i].score = score;
            return;
        }
        i = (i + 1) & mask;
    }
    b.cells[i] = Entry{key, b.gen, score};
    ++b.used;
}

int16_t ScoreMatrix::get(int ew, int ns, int board) const {
    const auto& b = boards_.at(static_cast<size_t>(board));
    uint32_t key = pairKey(ew, ns);
    size_t mask = b.cells.size() - 1;
    size_t i = hashOf(key) & mask;
    while (b.cells[i].gen == b.gen) {
        if (b.cells[i].key == key) return b.cells[i].score;
        i = (i + 1) & mask;
    }
    // A pair that never met on this board reads as 1, the same as an entry's default score.
    return 1;
}

Standings::Standings() = default;

BoardImpsGrid& Standings::boardImps(int slot) {
    auto& p = boardImps_.at(static_cast<size_t>(slot));
    // The grid is created on first use, and at() throws for a slot past kMaxSlots.
    if (!p) p = std::make_unique<BoardImpsGrid>();
    return *p;
}

const BoardImpsGrid* Standings::findBoardImps(int slot) const {
    // Returns null for a slot out of range or one whose grid was never created.
    if (slot < 0 || slot > events::kMaxSlots) return nullptr;
    return boardImps_[static_cast<size_t>(slot)].get();
}

void Standings::reset() {
    RoundImps.clear();
    RoundVPs.clear();
    CumVPs.clear();
    MatchUnfinished.clear();
    BoardsPlayed.clear();
    RankHistory.clear();
    Opponent.clear();
    SecondOpponent.clear();
    ImpsVersus.clear();
    VPsVersus.clear();
    AdjustVPs.clear();
    CarryForward.clear();
    RankVPs.clear();
    MatchWins.clear();
    MatchDraws.clear();
    TieBreakPoints.clear();
    ImpQuotient.clear();
    TotalBoards.clear();
    TeamMissing.clear();
    CompRanked.clear();
    RankTied.clear();
    EqualCompRank.clear();
    RankTotal.clear();
    atRound = 0;
    Scores.clearAll();
    Pairs.clear(0);
    // Releasing the grids means the next boardImps call starts again from all kNoResult.
    for (auto& p : boardImps_) p.reset();
}

void setOpponents(Standings& s, events::EventStore& store, int eventSlot) {
    s.Opponent.clear();
    s.SecondOpponent.clear();
    const auto& ev = store.slot(eventSlot).event;
    for (int k = 1; k <= ev.NumComponents && k <= events::kMaxComponents; ++k) {
        int slot = ev.Components[k];
        if (slot < 1 || slot > events::kMaxSlots) continue;
        const auto& c = store.slot(slot).event;
        int last = std::min<int>(c.LastRound, kMaxRounds);
        int tables = std::min<int>(c.NumTables, events::kMaxTables);
        for (int r = std::max<int>(c.FirstRound, 1); r <= last; ++r) {
            for (int t = 1; t <= tables; ++t) {
                const events::TableMatch m = events::tableMatch(c, t, r);
                int n = m.ns;
                int e = m.ew;
                // Only the North-South team's row is written, and a table without a North-South
                // team in 1..kMaxTeams is skipped.
                if (n <= 0 || n > kMaxTeams) continue;
                // A team that already has an opponent this round takes the next one as
                // SecondOpponent, which is how a three-team match shows.
                if (s.Opponent(r, n) != 0)
                    s.SecondOpponent(r, n) = static_cast<int16_t>(e);
                else
                    s.Opponent(r, n) = static_cast<int16_t>(e);
            }
        }
    }
}

}  // namespace kestrova::standings
